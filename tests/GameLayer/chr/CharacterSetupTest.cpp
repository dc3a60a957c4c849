/*
 * Sets characters up from small record tables and checks what set-up and reset leave behind. The
 * constructor loads the skill table, the player and support records, the names and a few
 * parameters; the tests then build the player, the supports and the ghost from them and compare
 * field by field. Skill capacity ties these together: a skill is stored only where the capacity in
 * force at that moment has room, so the order of setting capacity and running a set-up decides
 * which skills a character ends up with.
 */
#include "CharacterFixture.h"

#include <cstring>

#include "GameLayer/chr/ChrImage.h"

namespace {

class CharacterSetup : public CharacterWorld {
protected:
    CharacterSetup()
    {
        // The cost is twice the id, so a cost found in a skill entry shows which table row it was
        // copied from: skill 11 gives 22.
        for (int id : {11, 12, 13})
            skill(id).costWord = static_cast<std::uint16_t>(id * 2);
        loadSkillTable();
        testsupport::PlayerRecordFields hero;
        hero.hp = 350;
        hero.mp = 40;
        hero.atk = 31;
        hero.def = 32;
        hero.intel = 33;
        hero.res = 34;
        hero.spd = 35;
        hero.cap = 36;
        // Training, stamina, omoi and heart include values outside their ranges on purpose, so
        // that the set-up has to clamp them.
        hero.training = {10, 20, 30, 40, 12000, -4};
        hero.stamina = 150;
        hero.omoi = -5;
        hero.heart = 120;
        hero.skills = {11, 0, 12, -1, 0, 0, 0, 13};
        hero.modelScale = 1.5f;
        // Record 0 is blank and the hero is record 1, matching name 1, so Setup(1) finds both by
        // the same id.
        players_ = testsupport::playerRecords({testsupport::PlayerRecordFields{}, hero});
        EXPECT_TRUE(chrLoadPlayerRecords(players_.data(), players_.size()));
        names_ = testsupport::nameRecords({"nobody", "Hero", "Aide"});
        EXPECT_TRUE(chrLoadNames(names_.data(), names_.size()));

        testsupport::SupRecordFields aide;
        aide.hp = 120;
        aide.mp = 30;
        aide.atk = 12;
        aide.skills = {12, 0, 11, 0, 0, 0, 0, 0};
        aide.modelValue = 77;
        aide.modelScale = 0.75f;
        aide.aiProgram = 6;
        aide.moveAi = 2;
        supports_ = testsupport::supRecords({testsupport::SupRecordFields{}, aide});
        EXPECT_TRUE(chrLoadSupRecords(supports_.data(), supports_.size()));
        // These values equal the revive counts that PlayerFromItsRecord expects in turn: 1 at
        // first, 2 with flag 26 set, 3 with clear state 1.
        setParam(260, 1);
        setParam(261, 2);
        setParam(262, 3);
    }

    PC_CHR& player = *chrGetPlayer();
    std::vector<std::uint8_t> players_, names_, supports_;
};

} // namespace

TEST_F(CharacterSetup, PlayerFromItsRecord)
{
    // The run's growth amounts: partner 3's totals at a rate of 100 %.
    progAddCharaValue(3, 0, 5);
    progAddCharaValue(3, 5, 9);
    // The snapshot takes partner 3's totals, 5 for value 0 and 9 for value 5. At 100 % they reach
    // strength and agility undiminished.
    runLoadGrowthSnapshot(3);
    setParam(208, 100);
    // The capacity has to be there before Setup, or the record's skills find no room, as
    // ANewPlayerStartsWithoutSkills shows.
    player.SetCapacity(300);
    player.Setup(1);
    EXPECT_STREQ(player.GetName(), "Hero");
    EXPECT_EQ(player.GetChrId(), 1);
    EXPECT_EQ(player.GetHp(), 350u);
    EXPECT_EQ(player.GetMaxHp(), 350u);
    EXPECT_EQ(player.GetMp(), 40);
    EXPECT_EQ(player.atk, 31);
    EXPECT_EQ(player.cap, 36);
    EXPECT_EQ(player.GetStrength(), 15); // 10 and a growth of 5
    // The record's 12000 is cut to the training maximum.
    EXPECT_EQ(player.GetSense(), 9999);
    EXPECT_EQ(player.GetAgility(), 9);   // -4 clamps to 0, then the growth of 9
    // The applied growth is tallied under the new character's id, and the snapshot is used up so
    // that it cannot be applied a second time.
    EXPECT_EQ(progGetCharaValue(1, 5), 9);
    EXPECT_EQ(runGetGrowthSnapshot(5), 0);
    EXPECT_EQ(player.GetStamina(), 100);
    EXPECT_EQ(player.GetOmoi(), 0u);      // a record omoi of -5
    EXPECT_EQ(player.GetHeart(), 100);    // 120: trigger 24 runs once
    EXPECT_EQ(store.queued[24], 1);
    EXPECT_EQ(player.GetModelScale(), 1.5f);
    EXPECT_EQ(player.GetReviveCount(), 1);
    EXPECT_EQ(player.GetWeapon().id, 1);
    EXPECT_EQ(player.GetWeapon().abilities[0], 0);
    // The record's skills at their own entries; ids 0 and -1 store nothing.
    EXPECT_EQ(player.CHR_SKILL::entries[0].id, 11);
    EXPECT_EQ(player.CHR_SKILL::entries[0].costWord, 22);
    EXPECT_EQ(player.CHR_SKILL::entries[2].id, 12);
    // Set-up leaves gaps where the record has no skill; it does not close them up or sort. The
    // count below covers the filled entries, 0, 2 and 7.
    EXPECT_EQ(player.CHR_SKILL::entries[3].id, 0);
    EXPECT_EQ(player.CHR_SKILL::entries[7].id, 13);
    EXPECT_EQ(player.CHR_SKILL::GetCount(), 3);

    progSetFlag(26);
    player.Setup(1);
    EXPECT_EQ(player.GetReviveCount(), 2);
    progSetClearState(1);
    player.Setup(1);
    EXPECT_EQ(player.GetReviveCount(), 3);
}

TEST_F(CharacterSetup, ANewPlayerStartsWithoutSkills)
{
    chrInitPlayer();
    EXPECT_EQ(player.GetKind(), kChrPlayer);
    EXPECT_EQ(player.GetCapacity(), 300);
    EXPECT_EQ(player.CHR_SKILL::GetCount(), 0); // the capacity came after the set-up's skill stores
    EXPECT_EQ(player.playerFlags[0], 1);
    EXPECT_STREQ(player.GetName(), "Hero");

    player.AddSkill(12);
    // The hero's record lists skill 12 too, so neither the one added by hand nor the record's own
    // may remain after a second start.
    player.InitAsPlayer();
    EXPECT_FALSE(player.HasSkill(12));
}

TEST_F(CharacterSetup, ResetForCycleDoublesTheBonuses)
{
    // Both values are doubled in 16 bits and then clamped, the bonus to -9999..9999 and the
    // regeneration to 0..9999. 6000 gives 12000, cut to 9999; -3 gives -6, raised to 0. 20000
    // gives 40000, which is -25536 in 16 bits, so the bonus ends at -9999 and the regeneration at
    // 0.
    struct Case {
        int bonus, regen, bonusAfter, regenAfter;
    } cases[] = {{6000, 6000, 9999, 9999}, {-6000, -3, -9999, 0}, {100, 7, 200, 14}, {20000, 20000, -9999, 0}};
    for (const Case& c : cases) {
        CHR_BASE& chr = *mapGetChrSlot(0);
        chr.maxHpBonus = static_cast<std::int16_t>(c.bonus);
        chr.hpRegen = static_cast<std::int16_t>(c.regen);
        chr.SetName("old");
        chr.SetKind(kChrEnemy);
        // The capacity comes first so that the skill has room; the reset has to take away both.
        chr.SetCapacity(4);
        chr.AddSkill(11);
        chr.ResetForCycle();
        EXPECT_EQ(chr.GetMaxHpBonus(), c.bonusAfter) << c.bonus;
        EXPECT_EQ(chr.GetHpRegen(), c.regenAfter) << c.regen;
        EXPECT_STREQ(chr.GetName(), "");
        EXPECT_EQ(chr.GetKind(), 0);
        EXPECT_EQ(chr.GetCapacity(), 0);
        EXPECT_FALSE(chr.HasSkill(11));
    }
}

TEST_F(CharacterSetup, SupportsFromTheirRecords)
{
    // A current support other than 0, so that the return to 0 is visible.
    chrSetCurrentSupport(3);
    chrInitSupports();
    EXPECT_EQ(chrGetCurrentSupport(), chrGetSupport(0));
    // The first support, the last one and the ghost stand for the group: one call sets them all up
    // from the same record.
    for (SUP_CHR* chr : {chrGetSupport(0), chrGetSupport(5), chrGetGhost()}) {
        EXPECT_STREQ(chr->GetName(), ""); // system text 1: no text table is loaded here
        EXPECT_EQ(chr->GetKind(), kChrSupport);
        EXPECT_EQ(chr->GetCapacity(), 4);
        EXPECT_EQ(chr->GetChrId(), 1);
        EXPECT_EQ(chr->GetHp(), 120u);
        EXPECT_EQ(chr->GetMp(), 30);
        EXPECT_EQ(chr->GetAiProgram(), 6);
        EXPECT_EQ(chr->GetMoveAi(), 2);
        EXPECT_EQ(chr->GetModelValue(), 77);
        EXPECT_EQ(chr->GetModelScale(), 0.75f);
        EXPECT_EQ(chr->GetRangeRow(), 100);
        EXPECT_EQ(chr->GetSupWork(), 1);
        // Entries 0..3 of the record (the capacity is 4): 12, empty, 11, empty.
        EXPECT_EQ(chr->CHR_SKILL::entries[0].id, 12);
        EXPECT_EQ(chr->CHR_SKILL::entries[2].id, 11);
        EXPECT_EQ(chr->CHR_SKILL::GetCount(), 2);
    }
}

TEST_F(CharacterSetup, TheGhostCopiesAStoredPlayer)
{
    player.Setup(1);
    player.SetCapacity(300);
    for (int i = 0; i < 200; ++i)
        player.CHR_SKILL::entries[i] = SkillEntry{static_cast<std::uint16_t>(100 + i), 0, 2, 0, 0};
    // The entries were written directly, past AddSkill, so the list is told of the change before
    // it is used.
    player.EntriesChanged();
    player.GetWeapon() = item(2);
    SUP_CHR& ghost = *chrGetGhost();
    ghost.SetCapacity(8);
    ghost.AddSkill(150); // held before at entry 0; the copy still lands at entry 50
    ghost.SetupAsGhost(0);
    // The ghost holds 120 skills, so the first 120 of the player's 200 are copied to the same
    // places, ids 100 to 219, and id 220 is the first left out.
    EXPECT_EQ(ghost.GetCapacity(), 120);
    EXPECT_EQ(ghost.CHR_SKILL::GetCount(), 120);
    EXPECT_EQ(ghost.CHR_SKILL::entries[0].id, 100);
    EXPECT_EQ(ghost.CHR_SKILL::entries[50].id, 150);
    EXPECT_EQ(ghost.CHR_SKILL::entries[119].id, 219);
    EXPECT_EQ(ghost.CHR_SKILL::entries[119].state, 1);
    EXPECT_FALSE(ghost.HasSkill(220));
    EXPECT_STREQ(ghost.GetName(), "Hero");
    EXPECT_EQ(ghost.GetHp(), 350u);
    EXPECT_EQ(ghost.GetRegenBonus(), 1.0f);
    EXPECT_EQ(ghost.GetItem().id, 2);
    EXPECT_EQ(ghost.IsGhost(), 1);
    EXPECT_EQ(ghost.GetHitGroup(), 2);
    EXPECT_EQ(ghost.GetModelValue(), 49);
    EXPECT_EQ(ghost.GetAiProgram(), 1);
    EXPECT_EQ(ghost.GetMoveAi(), 3);

    // Mode 1 copies the player kept with the progress; character 10 after a
    // trip of result 5 shows model 60.
    PC_CHR stored;
    stored.chrId = 10;
    stored.SetName("Kept");
    // The progress keeps its player as an image, so the character is written there in that form
    // for mode 1 to read.
    ASSERT_TRUE(pcChrWriteImage(stored, progGetPcChrImage()));
    progSetPrevTripResult(5);
    ghost.SetupAsGhost(1);
    EXPECT_STREQ(ghost.GetName(), "Kept");
    EXPECT_EQ(ghost.GetModelValue(), 60);
    // The stored player has no skills, and the 120 from the earlier copy must not linger.
    EXPECT_EQ(ghost.CHR_SKILL::GetCount(), 0);

    chrCopyGhostToSlot5();
    EXPECT_STREQ(chrGetSupportSlot5()->GetName(), "Kept");
}

TEST_F(CharacterSetup, ResetStateClearsItsFieldsAndKeepsTheOthers)
{
    // Almost every field below gets a value unlike the one a reset gives, so that a field skipped
    // by the reset, or one cleared that should be kept, shows up.
    CHR_BASE& chr = *mapGetChrSlot(4);
    chr.SetName("Kept");
    chr.SetKind(kChrEnemy);
    chr.SetCapacity(4);
    chr.AddSkill(11);
    chr.maxHpBonus = 5;
    chr.maxMpBonus = 6;
    chr.hpRegen = 7;
    chr.regenBonus = 8.0f;
    chr.hitGroup = 9;
    chr.SetBaseMaxHp(500);
    chr.SetHp(400, 0);
    chr.SetAtk(50);
    chr.SetStrength(60);
    chr.stayCounters[3] = 4;
    chr.hitMarks[149] = 1;
    chr.SetMotion(12);
    chr.SetModelOffset(1, 2, 3);
    chr.color[2] = 0.5f;
    chr.aiShorts[0] = 11;  // an AI counter ResetState leaves alone
    chr.aiShorts[21] = 12; // aiRangeBase, which it clears
    chr.lifeWork[100] = 13;
    chr.SetSpawnKind(2);
    chr.SetActKind(13);
    chr.SetTurnCount(5);
    chr.SetCooldown(3);
    // With the hold on and a count of 8, the outcome of 1 shows that the old count is dropped and
    // the held turn is then counted from 0; otherwise it would be 9 or 0.
    chr.hold = 1;
    chr.holdCount = 8;
    chr.AddEffect(10, 1, 3, 2);
    chr.Add(chrGetPlayer());
    chr.SetObjKind(3);
    chr.cellX = 7;
    chr.handles[0] = 33;
    chr.CChrCurCtrl::value = 30;
    chr.stepA = 5;
    chr.faction = 0;
    chr.aiFlag = 0;
    chr.specialDrop = 1;
    chr.SetThinkCount(9);
    // Drops the output of the preparation, so that the lines checked next come from ResetState
    // alone.
    shown.clear();

    chr.ResetState();
    EXPECT_THAT(shown.lines(), testing::ElementsAre("effect stop 33"));
    // Cleared and set.
    EXPECT_EQ(chr.GetHp(), 0u);
    // The base maximum goes to its lower limit of 1, while the hit points themselves go to 0.
    EXPECT_EQ(chr.GetBaseMaxHp(), 1u);
    EXPECT_EQ(chr.atk, 0);
    EXPECT_EQ(chr.GetStrength(), 0);
    EXPECT_EQ(chr.stayCounters[3], 0);
    EXPECT_EQ(chr.GetHitMark(149), 0);
    EXPECT_EQ(chr.GetMotion(), 0);
    // Starts at 9 so that the 0 read back must have been written by the call.
    float x = 9, z = 9;
    chr.GetModelOffset(&x, nullptr, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(chr.color[2], 1.0f);
    EXPECT_EQ(chr.GetAiRangeBase(), 0);
    EXPECT_EQ(chr.lifeWork[100], 0);
    EXPECT_EQ(chr.GetSpawnKind(), 0);
    EXPECT_EQ(chr.GetActKind(), 0);
    EXPECT_EQ(chr.GetTriggerMode(), 1);
    EXPECT_EQ(chr.holdCount, 1); // the turn record's reset counted the held turn
    EXPECT_EQ(chr.hold, 0);
    EXPECT_EQ(chr.IsTurnActive(), 1);
    EXPECT_FALSE(chr.HasEffect(10));
    EXPECT_EQ(chr.TARGET_ENMITY::GetCount(), 0);
    EXPECT_EQ(chr.GetObjKind(), 0);
    EXPECT_EQ(chr.cellX, 0);
    EXPECT_EQ(chr.modelSlot, -1);
    // The handle is released as well as stopped: -1 marks it as empty, so effect 33 is not stopped
    // again through it.
    EXPECT_EQ(chr.handles[0], -1);
    EXPECT_EQ(chr.CChrCurCtrl::value, 0);
    EXPECT_EQ(chr.stepA, 1);
    EXPECT_EQ(chr.GetFaction(), 1);
    EXPECT_EQ(chr.GetAiFlag(), 1);
    EXPECT_EQ(chr.hasShadow, 1);
    // Kept.
    EXPECT_STREQ(chr.GetName(), "Kept");
    EXPECT_EQ(chr.GetKind(), kChrEnemy);
    EXPECT_TRUE(chr.HasSkill(11));
    EXPECT_EQ(chr.maxHpBonus, 5);
    EXPECT_EQ(chr.maxMpBonus, 6);
    EXPECT_EQ(chr.hpRegen, 7);
    EXPECT_EQ(chr.regenBonus, 8.0f);
    EXPECT_EQ(chr.hitGroup, 9);
    EXPECT_EQ(chr.aiShorts[0], 11);
    EXPECT_EQ(chr.GetTurnCount(), 5);
    EXPECT_EQ(chr.GetCooldown(), 3);
    EXPECT_EQ(chr.specialDrop, 1);
    EXPECT_EQ(chr.GetThinkCount(), 9);
}

TEST_F(CharacterSetup, RunCountersClear)
{
    player.SetKind(kChrPlayer);
    player.stayCounters[4] = 3;
    player.holdCount = 5;
    player.comboCounter = 2;
    player.SetChainWork(77);
    player.ability50Count = 4;
    player.SetOmoiBroken(1);
    player.enemyPhaseWork = 3;
    player.SetThinkCount(6);
    // Clears the counters of one run, including the broken mark, after which progress flag 315
    // reads as unset too. The think count is not among them and keeps its 6.
    player.ClearRunCounters();
    EXPECT_EQ(player.stayCounters[4], 0);
    EXPECT_EQ(player.holdCount, 0);
    EXPECT_EQ(player.GetComboCounter(), 0);
    EXPECT_EQ(player.GetChainWork(), 0u);
    EXPECT_EQ(player.ability50Count, 0);
    EXPECT_EQ(player.GetOmoiBroken(), 0);
    EXPECT_FALSE(progTestFlag(315));
    EXPECT_EQ(player.enemyPhaseWork, 0);
    EXPECT_EQ(player.GetThinkCount(), 6);
}
