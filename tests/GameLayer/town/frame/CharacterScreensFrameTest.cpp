// The character screens in the booted game, opened from the town: the status
// screen with its two skill lists, its detail popup, its kept-character view
// and the omoi-broken flag it shows and restores; each against its picture.
#include "TownGame.h"

#include "FrameCapture.h"

#include <cstring>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/VxSkillInfo.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/mainMenu/Status.h"
#include "GameLayer/myRoom/VorlanthInfo.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ChrTableWriters.h"

using namespace towngame;

namespace {

// Drives the status screen and the boss information screen with key presses and compares their
// work data, their layout parts and whole pictures with known values. The fixture gives the player
// 27 skills from a generated table. The status tests set the player's state, open the screen from
// the town and then read its work through a reference that holds only until the screen closes. The
// boss test opens its screen directly through a link and builds its own boss data, which it also
// cleans up itself.
constexpr const char* kCharacterFolder = "GameLayer/town/frame";
constexpr int kCharacterTolerance = 16;
constexpr int kUsageJ = 13;         // pad 0x100
constexpr int kUsageTab = 43;       // pad 0x20

// Gives each test a player with a known skill set, so list counts, cursor positions and skill ids
// can be worked out by hand. Skill id n sits in entry n - 1.
class CharacterScreens : public TownTest {
protected:
    void SetUp() override
    {
        TownTest::SetUp();
        // Skills 1..25 active of category 1, 26 and 27 passive; 25 is mastered.
        std::vector<SkillRecordFields> fields(28);
        // Record 0 stays blank because the ids start at 1. The remainders vary level and icon:
        // skill 25 gets level 5 and icon 2.
        for (int id = 1; id < 28; ++id) {
            fields[id].name = "skill " + std::to_string(id);
            fields[id].menu = id <= 25 ? 2 : 1;
            fields[id].kind = 1;
            fields[id].level = static_cast<std::uint8_t>(id % 10);
            fields[id].icon = static_cast<std::uint8_t>(id % 8 + 1);
            fields[id].abilityKey = static_cast<std::uint16_t>(id);
        }
        skills_ = skillRecords(fields);
        // Sets one byte directly in the finished records, which are 616 bytes apart: 25 x 616 +
        // 161 = 15561. It has to come after the records are built and before they are loaded.
        skills_[25 * 616 + 161] = 1;
        ASSERT_TRUE(skillTable().Load(skills_.data(), skills_.size()));
        PC_CHR& player = *chrGetPlayer();
        player.ClearAll();
        player.SetCapacity(CHR_SKILL::kMaxEntries);
        for (std::uint16_t id = 1; id < 28; ++id)
            ASSERT_TRUE(player.SetEntryById(id - 1, id));
    }
    // The player's entries go before the skill table they refer to. The trip result is put back
    // because one of the tests changes it for the whole program.
    void TearDown() override
    {
        chrGetPlayer()->ClearAll();
        static const std::uint8_t none = 0;
        skillTable().Load(&none, 0);
        progSetTripResult(0, 1);
        TownTest::TearDown();
    }
    static ::testing::AssertionResult picture(const char* name)
    {
        return framecapture::nextFrameMatches([] { frame(); }, kCharacterFolder, name, kCharacterTolerance);
    }
    // Looks for the part inside its group, since names such as "icon" recur. The status screen
    // must be open, as its work is used without a null check.
    static TiPart* statusPart(const char* group, const char* name)
    {
        return tiFindPart(tiFindLayoutPart(statusGetWork()->layout, group), name);
    }
    // The status screen from the town's main menu, shown and idle.
    static ::testing::AssertionResult openStatus()
    {
        // Failures are returned with their reason, because the ASSERT macros can only be used in
        // functions that return void; callers wrap the call in ASSERT_TRUE.
        if (!enterTown())
            return ::testing::AssertionFailure() << "no town";
        press({kUsageI});
        if (!framesUntil([] {
                const StatusWork* work = statusGetWork();
                return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
            }))
            return ::testing::AssertionFailure() << "no status screen";
        frame();
        return ::testing::AssertionSuccess();
    }
    std::vector<std::uint8_t> skills_;
};

TEST_F(CharacterScreens, TheStatusScreenShowsThePlayerAndBrowsesEachSkillListWithItsOwnCursor)
{
    PC_CHR& player = *chrGetPlayer();
    // Points above 0 together with a set flag are the case under test: the open screen clears the
    // flag on the player itself, and closing puts it back.
    player.SetOmoi(5, 0);
    player.SetOmoiBroken(1);
    player.SetCondition(3, 2);
    player.SetCondition(5, 4);
    ASSERT_TRUE(openStatus());
    const StatusWork& work = *statusGetWork();
    EXPECT_EQ(player.GetOmoiBroken(), 0) << "omoi points above 0 show the flag cleared";
    EXPECT_EQ(work.activeSkills.count, 25);
    EXPECT_EQ(work.passiveSkills.count, 2);
    frames(10); // the portrait loads
    EXPECT_TRUE(picture("status_overview"));

    press({kUsageSemicolon});
    ASSERT_EQ(work.state, kStatusSkillList);
    // List 0 is the passive one and list 1 the active one; J switches between them.
    EXPECT_EQ(work.shownList, 0);
    press({kUsageJ});
    ASSERT_EQ(work.shownList, 1);
    for (int i = 0; i < 9; ++i)
        press({kUsageDown});
    // The offset counts rows and the cursor counts cells. Three columns turn 25 skills into 9
    // rows, of which 8 fit, so the last skill is at 1 x 3 + 21 = index 24, which is skill 25.
    EXPECT_EQ(work.activeCursor.top, 1) << "25 skills scroll by one row";
    EXPECT_EQ(work.activeCursor.row, 21);
    frame();
    TiPart* bar = tiFindPart(tiFindPart(tiFindLayoutPart(work.layout, "skill_list"), "list1"), "scroll_bar");
    const std::uint8_t* gauge = tiGetPartParams(bar);
    ASSERT_NE(gauge, nullptr);
    // The bar's length is the visible share of the rows, 8 of 9.
    EXPECT_FLOAT_EQ(ti::f32(gauge, 8), 8.0f / 9.0f);
    EXPECT_TRUE(picture("status_skill_list"));

    press({kUsageJ});
    EXPECT_EQ(work.shownList, 0);
    EXPECT_EQ(work.passiveCursor.top, 0);
    EXPECT_EQ(work.passiveCursor.row, 0);
    // Moves the passive cursor to the second of its two skills, so that both lists hold a position
    // other than the start when they are switched again.
    press({kUsageRight});
    press({kUsageJ});
    EXPECT_EQ(work.activeCursor.row, 21) << "each list keeps its cursor";
    EXPECT_EQ(work.passiveCursor.row, 1);

    press({kUsageI}); // 0x8000: the detail of skill 25
    ASSERT_TRUE(framesUntil([] { return VxSkillInfoGetWork() != nullptr; }));
    EXPECT_EQ(VxSkillInfoGetWork()->skill, 25);
    EXPECT_EQ(work.state, kStatusSkillDetail);
    frames(5);
    // The popup over the skill lists, not under them.
    EXPECT_TRUE(picture("status_skill_detail"));
    // Each Backspace goes back one level: from the popup to the lists, to the overview, and out of
    // the screen.
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([&work] { return work.state == kStatusSkillList; }));
    press({kUsageBackspace});
    EXPECT_EQ(work.state, kStatusOverview);
    press({kUsageBackspace});
    // The work reference is dead once this holds, so the checks below read only the player and the
    // town.
    ASSERT_TRUE(framesUntil([] { return statusGetWork() == nullptr; }));
    EXPECT_EQ(player.GetOmoiBroken(), 1) << "restored at the close";
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr && townState() == kTownStateMainMenu; }));
}

TEST_F(CharacterScreens, AfterATripOfResultThreeTheViewSwitchShowsTheKeptCharacter)
{
    // A copy, so the changes below leave the player's 27 skills alone. The kept character has
    // skill 26 only, which is passive: 0 active and 1 passive in its view.
    PC_CHR kept = *chrGetPlayer();
    kept.SetChrId(7);
    kept.ClearAll();
    kept.SetCapacity(CHR_SKILL::kMaxEntries);
    ASSERT_TRUE(kept.SetEntryById(0, 26));
    progSetPcChr(kept);
    // Set on the player after the copy was taken; the kept character does not carry this
    // condition.
    chrGetPlayer()->SetCondition(3, 2);
    progSetTripResult(3, 1);
    ASSERT_TRUE(openStatus());
    const StatusWork& work = *statusGetWork();
    EXPECT_EQ(work.activeSkills.count, 25);
    press({kUsageTab});
    EXPECT_EQ(work.view, 1);
    EXPECT_EQ(work.activeSkills.count, 0);
    EXPECT_EQ(work.passiveSkills.count, 1);
    frame();
    EXPECT_EQ(shownNumber(tiFindPart(statusPart("window01", "hp_number"), "common_number2")), 9999);
    EXPECT_EQ(shownNumber(tiFindPart(statusPart("window01", "hp_number_max"), "common_number2")), 9999);
    EXPECT_EQ(shownNumber(tiFindPart(statusPart("parameter_number", "strength_number"), "common_number")), 0);
    // A nonzero result means hidden: in this view guid4 takes the place of guid3.
    EXPECT_NE(tiIsPartHidden(statusPart("guid", "guid3")), 0);
    EXPECT_EQ(tiIsPartHidden(statusPart("guid", "guid4")), 0);
    EXPECT_NE(tiIsPartHidden(tiFindPart(statusPart("condition", "1"), "icon")), 0) << "no conditions in view 1";
    press({kUsageTab});
    EXPECT_EQ(work.view, 0);
    EXPECT_EQ(work.activeSkills.count, 25);
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return statusGetWork() == nullptr; }));
}

TEST_F(CharacterScreens, TheBossInformationShowsTheFormItsLostPartAndTheMissingCharacters)
{
    // Great boss 2 with three parts; party slot 1 lost character 5 to its part 1.
    VorlanthDataFields boss;
    // Block 1 holds the parts' values and block 2 their names; the two must describe the same
    // three parts.
    boss.blocks.resize(8);
    boss.blocks[1] = VorlanthDataFields::partValues({10, 20, 30});
    ByteWriter names;
    std::uint8_t number = 0;
    for (const char* name : {"head", "wing", "tail"}) {
        // A name record has 18 bytes, with the part's number from 1 at byte 2 and the name from
        // byte 4. The zero fill ends the name, so it must stay shorter than 14 characters.
        std::vector<std::uint8_t> record(18, 0);
        record[2] = ++number;
        std::memcpy(record.data() + 4, name, std::strlen(name));
        names.raw(record);
    }
    boss.blocks[2].body = names.bytes();
    // The blank first entry places the boss at indexes 1 and 2.
    std::vector<std::uint8_t> data = vorlanthData({VorlanthDataFields{}, boss, boss});
    ASSERT_TRUE(chrLoadVorlanthData(data.data(), data.size()));
    for (VorlanthRecord& record : vorlanthRecordTable().records)
        record.SetHp(123456789012ULL);
    runSetBossIndex(2);
    runSetStage(4);
    progSetPartySlot(5, 1, 2);
    for (int id = 2; id <= 11; ++id)
        progSetCharaFlag(id, id == 3 || id == 6 || id == 9 ? 1 : 0); // seven missing: 2, 4, 5, 7, 8, 10, 11
    // The link is a local that has to outlive the screen, which reports its closing through done.
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    ASSERT_TRUE(mrVorlanthInfoOpen(&link));
    ASSERT_TRUE(framesUntil([] {
        const VorlanthInfoWork* work = mrVorlanthInfoGetWork();
        return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
    }));
    const VorlanthInfoWork& work = *mrVorlanthInfoGetWork();
    EXPECT_EQ(work.bossIndex, 2);
    ASSERT_EQ(work.partCount, 3);
    EXPECT_EQ(work.parts[1].lost, 1);
    EXPECT_EQ(work.parts[0].lost, 0);
    // The expected note is built from whatever name is loaded for character 5, with an empty one
    // in place of null.
    EXPECT_STREQ(work.parts[1].note, ("<731 " + std::string(chrGetName(5) != nullptr ? chrGetName(5) : "") + ">").c_str());
    EXPECT_STREQ(work.parts[2].name, "tail");
    EXPECT_EQ(work.parts[2].number, 3);
    // The argument counts from 0, so 6 is the seventh missing character, number 11.
    EXPECT_EQ(mrVorlanthInfoMissingSlot(6), 8) << "the seventh missing character takes slot 8";
    press({kUsageDown});
    EXPECT_EQ(work.partCursor.row, 1);
    frame();
    TiLayout* layout = work.layout;
    EXPECT_EQ(tiIsPartHidden(tiFindPart(tiFindLayoutPart(layout, "vorlanto_image"), "step2")), 0);
    EXPECT_NE(tiIsPartHidden(tiFindPart(tiFindLayoutPart(layout, "vorlanto_image"), "step1")), 0);
    EXPECT_NE(tiIsPartHidden(tiFindLayoutPart(layout, "cursol")), 0);
    // The shown HP is the boss's own record plus the pool that chrGetPoolAfter gives for boss 2.
    // These totals exceed 32 bits, hence the 64-bit comparison.
    EXPECT_EQ(shownNumber(tiFindPart(tiFindLayoutPart(layout, "_HP"), "common_number")),
              static_cast<std::int64_t>(chrGetPoolAfter(2) + 123456789012ULL));
    EXPECT_EQ(shownNumber(tiFindPart(tiFindLayoutPart(layout, "maxHP"), "common_number")), 1000000000000LL);
    EXPECT_EQ(shownNumber(tiFindPart(tiFindLayoutPart(layout, "parts"), "common_number")), 2);
    EXPECT_TRUE(picture("boss_info_form2"));
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([&link] { return link.done == 1; }));
    EXPECT_EQ(mrVorlanthInfoGetWork(), nullptr);
    // The fixture's TearDown does not touch the party slot or the boss index, so the test resets
    // them itself.
    progSetPartySlot(0, 1, 0);
    runSetBossIndex(0);
    static const std::uint8_t none = 0;
    chrLoadVorlanthData(&none, 0);
}

} // namespace
