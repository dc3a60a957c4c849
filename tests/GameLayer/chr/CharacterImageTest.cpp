#include "CharacterFixture.h"

#include "GameLayer/chr/ChrImage.h"
#include "support/TestSupport.h"

namespace {

// The bytes of the 32-bit layout that a load does not carry: the pointer
// words (the status effects' table word, the enmity entries, the turn
// record's owner, target, targetRef, linkedChr, parentPart, nextPart) and
// the alignment padding between members.
constexpr std::pair<std::size_t, std::size_t> kUncarried[] = {
    {120, 8},   {2920, 80}, {3001, 7},  {3061, 3}, {3250, 2}, {3257, 7}, {3284, 4}, {3637, 1}, {3658, 2},
    {3668, 4},  {3849, 3},  {3897, 1},  {4061, 3}, {4118, 2}, {4138, 10}, {4286, 6}, {4297, 1}, {4307, 1},
    {4350, 2},  {5216, 8},  {5230, 2},  {5259, 1}, {7092, 4}, {7129, 3}, {7140, 4},
};

// Where the counts lie: the pending visuals, the skill list's count,
// capacity and set count, the enmity list's count.
constexpr std::size_t kPendingVisualCountAt = 432;
constexpr std::size_t kSkillCountAt = 2904;
constexpr std::size_t kSetCountAt = 2918;
constexpr std::size_t kEnmityCountAt = 3000;

bool carried(std::size_t at)
{
    for (const auto& [from, length] : kUncarried)
        if (at >= from && at < from + length)
            return false;
    return true;
}

class CharacterImage : public CharacterWorld {};

} // namespace

TEST_F(CharacterImage, ThePlayerImageTravelsWhole)
{
    // Every member set distinctly: a patterned image read in.
    std::vector<std::uint8_t> pattern = testsupport::patternedBytes(kPcChrImageSize, 7144);
    // The counts that index arrays hold values within them (a load cuts others).
    const std::pair<std::size_t, std::uint8_t> counts[] = {
        {kPendingVisualCountAt, 9}, {kPendingVisualCountAt + 1, 0}, {kPendingVisualCountAt + 2, 0},
        {kPendingVisualCountAt + 3, 0}, {kSkillCountAt, 5}, {kSkillCountAt + 1, 0},
        {kSkillCountAt + 2, 0x2C}, {kSkillCountAt + 3, 0x01}, {kSetCountAt, 3}, {kSetCountAt + 1, 0},
        {kEnmityCountAt, 7},
    };
    for (const auto& [at, value] : counts)
        pattern[at] = value;
    PC_CHR loaded;
    ASSERT_TRUE(pcChrReadImage(loaded, pattern.data()));
    std::vector<std::uint8_t> saved(kPcChrImageSize, 0xEE);
    ASSERT_TRUE(pcChrWriteImage(loaded, saved.data()));

    // Written again, the image is the same; a copy and an assignment write it too.
    std::vector<std::uint8_t> again(kPcChrImageSize);
    PC_CHR reloaded;
    ASSERT_TRUE(pcChrReadImage(reloaded, saved.data()));
    ASSERT_TRUE(pcChrWriteImage(reloaded, again.data()));
    EXPECT_EQ(again, saved);
    PC_CHR copied(loaded);
    ASSERT_TRUE(pcChrWriteImage(copied, again.data()));
    EXPECT_EQ(again, saved);
    PC_CHR assigned;
    assigned = loaded;
    ASSERT_TRUE(pcChrWriteImage(assigned, again.data()));
    EXPECT_EQ(again, saved);

    // Every member's bytes come back; pointers and padding save as 0.
    std::vector<std::size_t> wrong;
    for (std::size_t i = 0; i < kPcChrImageSize; ++i)
        if (saved[i] != (carried(i) ? pattern[i] : 0))
            wrong.push_back(i);
    EXPECT_THAT(wrong, testing::IsEmpty());
}

TEST_F(CharacterImage, MembersLandAtTheirStoredOffsets)
{
    PC_CHR chr;
    chr.statHp = 0x0102030405060708ull;
    chr.activeEffects = 0x1122334455667788ull;
    chr.CHR_SKILL::entries[0].id = 0xA1A2;
    chr.TARGET_ENMITY::count = 0x33;
    chr.position[0] = 1.0f;
    chr.SetRangeRow(0x4455);
    chr.holdCount = 0x5566;
    chr.handles[0] = 0x6677;
    chr.SetName("N");
    chr.baseMaxHp = 0x0A0B;
    chr.aiPattern = 0x0C0D;
    chr.lastCellX = 0x0E0F;
    chr.playerFlags[0] = 0x1011;
    chr.weapon.id = 0x1213;
    chr.accessories[3].id = 0x1415;
    chr.conditions = 0x16;
    chr.omoiSaved = 0x1718;
    chr.floorWork5 = 0x191A;
    std::vector<std::uint8_t> image(kPcChrImageSize);
    ASSERT_TRUE(pcChrWriteImage(chr, image.data()));
    struct Place {
        std::size_t at;
        std::uint8_t low;
    } places[] = {
        {0, 0x08},    {128, 0x88},   {504, 0xA2},   {3000, 0x33},  {3008 + 3, 0x3F}, {3600, 0x55},
        {3704, 0x66}, {3708, 0x77},  {3784, 'N'},   {3856, 0x0B},  {5852, 0x0D},     {5856, 0x0F},
        {6028, 0x11}, {6240, 0x13},  {6404 + 3 * 164, 0x15}, {7060, 0x16}, {7096, 0x18}, {7136, 0x1A},
    };
    for (const Place& p : places)
        EXPECT_EQ(image[p.at], p.low) << "offset " << p.at;
}

TEST_F(CharacterImage, SupportAndMapRecordsCopyEveryField)
{
    std::vector<std::uint8_t> pattern = testsupport::patternedBytes(kPcChrImageSize, 31);
    PC_CHR source;
    ASSERT_TRUE(pcChrReadImage(source, pattern.data()));
    // The character record part and a support's own fields survive assignment
    // into the static records.
    SUP_CHR& support = *chrGetSupport(2);
    static_cast<CHR_BASE&>(support) = static_cast<const CHR_BASE&>(source);
    support.supWork = 12;
    support.item = source.weapon;
    SUP_CHR copy(support);
    *chrGetSupport(3) = copy;
    PC_CHR back;
    static_cast<CHR_BASE&>(back) = static_cast<const CHR_BASE&>(*chrGetSupport(3));
    std::vector<std::uint8_t> a(kPcChrImageSize), b(kPcChrImageSize);
    ASSERT_TRUE(pcChrWriteImage(source, a.data()));
    ASSERT_TRUE(pcChrWriteImage(back, b.data()));
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + kChrBaseImageSize, b.begin()));
    EXPECT_EQ(chrGetSupport(3)->supWork, 12);
    EXPECT_TRUE(chrGetSupport(3)->item.Equals(source.weapon));
}

TEST_F(CharacterImage, CountsBeyondTheirArraysAreCutOnLoad)
{
    std::vector<std::uint8_t> image(kPcChrImageSize, 0);
    image[kSkillCountAt + 2] = 0xFF; // capacity 0xFFFF
    image[kSkillCountAt + 3] = 0xFF;
    image[kSkillCountAt] = 0xFF;
    image[kEnmityCountAt] = 200;
    image[kPendingVisualCountAt] = 99;
    PC_CHR chr;
    ASSERT_TRUE(pcChrReadImage(chr, image.data()));
    EXPECT_EQ(chr.GetCapacity(), 300);
    EXPECT_LE(chr.CHR_SKILL::GetCount(), 300);
    EXPECT_EQ(chr.TARGET_ENMITY::GetCount(), 20);
    EXPECT_EQ(chr.GetPendingVisualCount(), 32);
    EXPECT_FALSE(chr.HasSkill(7)); // and every list walk stays inside its array
}
