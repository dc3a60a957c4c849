// The game records over the real characters: the save carries the player,
// the run state reads the player's skills, and the achievement triggers read
// the characters in battle.
#include "CharacterFixture.h"

#include <cstring>

#include "GameLayer/chr/ChrImage.h"
#include "GameLayer/system/GameSave.h"
#include "support/ChrTableWriters.h"

namespace {

class CharacterRecords : public CharacterWorld {
protected:
    std::vector<std::uint8_t> playerImage()
    {
        std::vector<std::uint8_t> image(kPcChrImageSize);
        EXPECT_TRUE(pcChrWriteImage(*chrGetPlayer(), image.data()));
        return image;
    }

    std::vector<std::uint8_t> names_;
    std::vector<std::uint8_t> status_;
};

} // namespace

TEST_F(CharacterRecords, TheSaveCarriesThePlayerAndTheProgressKeepsItsCopy)
{
    names_ = testsupport::nameRecords({"", "", "Aster"});
    ASSERT_TRUE(chrLoadNames(names_.data(), names_.size()));
    PC_CHR& player = *chrGetPlayer();
    player.SetChrId(2);
    player.SetName("Aster");
    player.SetOmoi(1234, 0);
    player.SetStrength(50);
    player.SetHeart(40);
    player.SetCapacity(300);
    ASSERT_TRUE(player.AddSkill(5));
    const std::vector<std::uint8_t> saved = playerImage();

    ASSERT_TRUE(saveBuildRecord());
    EXPECT_EQ(0, std::memcmp(saveRecord() + kSavePlayerAt, saved.data(), kPcChrImageSize));

    player = PC_CHR();
    player.SetName("someone else");
    ASSERT_TRUE(saveApplyLoaded());
    EXPECT_EQ(playerImage(), saved) << "the player comes back whole, named from the table";
    EXPECT_EQ(runGetOmoiAtStart(), 1234u);

    // The progress record's own copy goes through the same image.
    progSetPcChr(player);
    EXPECT_EQ(0, std::memcmp(progGetPcChrImage(), saved.data(), kPcChrImageSize));
    PC_CHR copy;
    PC_CHR_copyFromProgress(copy);
    EXPECT_STREQ(copy.GetName(), "Aster");
    EXPECT_EQ(copy.GetStrength(), 50);

    // A new cycle's training comes from the carry-over block, clamped by the character.
    std::uint8_t* block = saveRecord() + kCarryBlockAt;
    const std::uint64_t totals[6] = {99999, 10, 19, 0, 5000, 123};
    for (int j = 0; j < 6; ++j)
        std::memcpy(block + 8 * j, &totals[j], 8);
    saveCarryBlockApplyGrowth();
    EXPECT_EQ(player.GetStrength(), 9999);
    EXPECT_EQ(player.GetMind(), 1);
    EXPECT_EQ(player.GetTechnique(), 1);
    EXPECT_EQ(player.GetCharm(), 0);
    EXPECT_EQ(player.GetSense(), 500);
    EXPECT_EQ(player.GetAgility(), 12);
}

TEST_F(CharacterRecords, RunTotalsReadThePlayersSkills)
{
    skill(200).abilityKey = 144; // heart bonus: its first value is the percentage
    skill(200).values[0] = 50;
    skill(200).kind = 1;
    skill(201).abilityKey = 76; // scaled gains
    skill(201).values[0] = 20;
    skill(201).kind = 2;
    loadSkillTable();
    PC_CHR& player = *chrGetPlayer();
    player.SetCapacity(300);

    EXPECT_EQ(runCalcAbilityBonus(10), 0) << "without the skill";
    EXPECT_FLOAT_EQ(calcAbilityScaled(10), 10.0f);

    ASSERT_TRUE(player.AddSkill(200));
    ASSERT_TRUE(player.AddSkill(201));
    player.SetHeart(60);
    EXPECT_EQ(runCalcAbilityBonus(10), 30);
    EXPECT_FLOAT_EQ(calcAbilityScaled(10), 12.0f);

    runAddUniqueEntry(200);
    EXPECT_EQ(runCountLearnedKind(1), 1) << "kinds come from the skill table";
    EXPECT_EQ(runCountLearnedKind(2), 0);
}

TEST_F(CharacterRecords, TriggersReadTheCharactersInBattle)
{
    std::vector<testsupport::StatusRecordFields> records(10);
    records[9].bossIndex = 4;
    status_ = testsupport::statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
    setParam(272, 5000);

    // A hit of the player's counts, a hit of anyone else's does not.
    PC_CHR& player = *chrGetPlayer();
    player.SetObjKind(1);
    CHR_BASE& target = enemy(0, 3, 100, 100);
    CHR_BASE& other = enemy(2, 3, 100, 100);
    target.RecordDamage(5000, false);
    achTrigger07(&other, &target);
    EXPECT_EQ(progTestAchievement(7), 0);
    achTrigger07(&player, &target);
    EXPECT_EQ(progTestAchievement(7), 1);

    // One blow on the great boss of map slot 1 at full hit points.
    runSetDungeonKind(2);
    CHR_BASE& boss = enemy(1, 9, 800, 800);
    EXPECT_FALSE(achBossAtFullHp()) << "the slot is not in use";
    boss.SetActive(1);
    EXPECT_TRUE(achBossAtFullHp());
    boss.RecordDamage(799, false);
    achTrigger13(&boss, true);
    EXPECT_EQ(progTestAchievement(13), 0) << "short of the maximum";
    boss.RecordDamage(800, false);
    achTrigger13(&boss, true);
    EXPECT_EQ(progTestAchievement(13), 1);
    boss.SetHp(799, 0);
    EXPECT_FALSE(achBossAtFullHp());
}
