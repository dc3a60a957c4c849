// What the rules show of hits and skills through the character effects:
// the effect and its size for a character, the sounds, voices and delays of
// a hit, the numbers in their lists, the miss and one-more marks, the status
// auras a character carries and the delayed effects. The effects are queued
// requests of the effect manager; no effect files are needed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "support/ChrTableWriters.h"
#include "support/ItemTableWriter.h"
#include "support/MapCameraWriter.h"
#include "support/PresentationRecorder.h"
#include "support/TuningParamTable.h"

using namespace testsupport;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Plays hits, misses, skills, auras and delayed effects on made-up characters and reads back what
// they left in the effect manager's requests, the popup pools and the recorder of sounds and
// voices. SetUp fills the status, player, skill, item and camera tables with a few chosen records,
// so an expected delay or effect id can be traced to the record that gave it. Tables, pools and
// switches are shared, so loops over cases call SetUp again or clear what the case before left.
// Requests stay queued until the manager is updated, stopped or reset, which lets a test count
// them afterwards.
constexpr int kBoss = 9;     // status record 9 is a great boss
// These numbers are places in the tables SetUp builds, which are sized by the highest one, as in
// kPotion + 1 and kQuietSkill + 1. A higher constant needs the size changed with it.
constexpr int kSword = 1;    // item kinds 1 and 2, hit sounds 9 and none
constexpr int kSpear = 2;
constexpr int kPotion = 3;   // a use effect of 12
constexpr int kSelfSkill = 4; // attacker effect 77 on the user itself
constexpr int kTargetSkill = 5; // target effect 88, voice 6
constexpr int kQuietSkill = 6;  // target effect 89, skill kind byte 2

class EffectPlayTest : public ::testing::Test {
protected:
    // Loops inside tests call this too, so what it sets must not depend on what an earlier case
    // left. The recorder and the shared player's id are not reset here; tests that change them see
    // to that themselves.
    void SetUp() override
    {
        effectMgr().Reset();
        efcClearDelayed();
        // With these two switches off, auras and damage numbers are not queued.
        efcEnableChrEffects(1);
        dmgPopupEnable(1);
        damagePcPool() = DamagePool{};
        damageEnemyPool() = DamagePool{};
        missPopup() = MissPopup{};
        extraMovePopup() = ExtraMovePopup{};
        criticalPopup() = CriticalPopup{};
        // At 1 this option drops the hit effect of kQuietSkill, so tests start from 0.
        progSetOption(6, 0);

        std::vector<StatusRecordFields> status(kBoss + 1);
        status[3].word242 = 5; // a slime: plain hits 5 frames late, skills 7
        status[3].word244 = 7;
        status[4].word242 = 40; // the table's longest delay
        status[kBoss].bossIndex = 1;
        const std::vector<std::uint8_t> statusBytes = statusTable(status);
        ASSERT_TRUE(chrLoadStatusRecords(statusBytes.data(), statusBytes.size()));
        std::vector<PlayerRecordFields> players(13);
        // 4 frames for a plain hit and 6 for a skill; the different numbers show which field was
        // read.
        players[8].hitDelay56 = 4;
        players[8].hitDelay58 = 6;
        // A hit uses the 50 as it stands, but a miss is held to the 40 of status record 4.
        players[12].hitDelay56 = 50; // past the table's longest
        const std::vector<std::uint8_t> playerBytes = playerRecords(players);
        ASSERT_TRUE(chrLoadPlayerRecords(playerBytes.data(), playerBytes.size()));
        std::vector<SkillRecordFields> skills(kQuietSkill + 1);
        skills[kSelfSkill].effect348 = 77;
        // With side 4 the hit lands on the attacker and shows the attacker effect, 77.
        skills[kSelfSkill].side = 4;
        skills[kTargetSkill].effect348 = 66;
        skills[kTargetSkill].effect350 = 88;
        skills[kTargetSkill].voice352 = 6;
        skills[kQuietSkill].effect350 = 89;
        skills[kQuietSkill].menu = 2;
        skillBytes_ = skillRecords(skills);
        ASSERT_TRUE(skillTable().Load(skillBytes_.data(), skillBytes_.size()));
        std::vector<ItemDefinitionFields> items(kPotion + 1);
        items[kSword].kind = 1;
        items[kSword].hitSound = 9;
        items[kSpear].kind = 2;
        items[kPotion].kind = 5;
        items[kPotion].visualEffect = 12;
        const std::vector<std::uint8_t> itemBytes = itemDefinitionFile(items);
        ASSERT_TRUE(itemLoadDefinitions(itemBytes.data(), static_cast<std::int32_t>(itemBytes.size())));
        itemGetBag()->Clear();
        // Popup places are projected through the map camera, so it needs its settings and a fixed
        // view, here from (5, 12, -6) towards (5, 0, 5).
        const std::vector<std::uint8_t> settings = dungeonSettingsWithCamera(plainCameraEntries());
        ASSERT_TRUE(dunLoadDungeonSettings(settings.data(), static_cast<std::int32_t>(settings.size())));
        *mapCamGet() = CMapCamEx{};
        mapCamGet()->init();
        const float eye[3] = {5.0f, 12.0f, -6.0f}, look[3] = {5.0f, 0.0f, 5.0f};
        mapCamApply(eye, look);
    }
    void TearDown() override
    {
        // The current character and the queued requests can point at characters that lived in the
        // test body; both are dropped before another test could reach them.
        efcSetCurrentChr(nullptr);
        efcEnableChrEffects(0);
        effectMgr().Reset();
        itemGetBag()->Clear();
        skillTable().Load(nullptr, 0);
        efcClearBossPartEffects();
        // Removes parameters 531 and 532, which the counter test sets.
        loadTuningParams({});
    }

    static CHR_BASE character(int kind, int objKind, int chrId, float x = 2.0f, float z = 3.0f)
    {
        CHR_BASE chr;
        chr.SetKind(kind);
        chr.SetObjKind(objKind);
        chr.SetChrId(chrId);
        chr.position[0] = x;
        chr.position[2] = z;
        // The cell is the position with its fraction cut off: 1.9 gives 1 and 4.0 gives 4.
        chr.cellX = static_cast<std::int16_t>(x);
        chr.cellZ = static_cast<std::int16_t>(z);
        return chr;
    }
    // The requests queued, as (effect id, scale).
    static std::vector<std::pair<int, float>> requested()
    {
        // Entries come in table order, not in the order of the calls: a request that reuses a
        // freed entry shows up at the old place.
        std::vector<std::pair<int, float>> out;
        for (const EffectRequest& r : effectMgr().requests)
            if (r.active != 0)
                out.emplace_back(r.effectId, r.scale);
        return out;
    }
    static void equip(int id)
    {
        ItemRecord record;
        record.InitFromId(static_cast<std::uint16_t>(id));
        record.equipped = 1;
        // A failed assertion here leaves this helper, not the test that called it, though the test
        // is still marked as failed.
        ASSERT_TRUE(itemGetBag()->Add(record, false, 1));
    }

    // A member and not a local of SetUp, so the bytes last as long as the skill table may read
    // them. TearDown loads null into the table before they are destroyed.
    std::vector<std::uint8_t> skillBytes_;
    PresentationRecorder shown_;
};

TEST_F(EffectPlayTest, AnEffectOnACharacterOfTwoByTwoCellsIsRequestedAtTwice)
{
    CHR_BASE small = character(3, 3, 3);
    CHR_BASE large = character(3, 3, 3);
    // Body size 1 doubles the scale, which is what separates the two requests for effect 56.
    large.SetBodySize(1);
    EXPECT_GE(efcPlayOnChr(56, &small), 0);
    EXPECT_GE(efcPlayOnChr(56, &large), 0);
    // Ids of 0 and below and a null character give -1 and queue nothing, as the exact list at the
    // end confirms.
    EXPECT_EQ(efcPlayOnChr(0, &small), -1);
    EXPECT_EQ(efcPlayOnChr(-3, &small), -1);
    EXPECT_EQ(efcPlayOnChr(5, nullptr), -1);
    EXPECT_EQ(requested(), (std::vector<std::pair<int, float>>{{56, 1.0f}, {56, 2.0f}}));
}

TEST_F(EffectPlayTest, TheSmallEffectOperationsChooseTheirId)
{
    CHR_BASE player = character(1, 1, 1);
    struct Case {
        const char* what;
        // Runs after the bag is emptied, so the weapon it equips is the one item there; null
        // leaves the character unarmed.
        void (*setUp)();
        int (*play)(const CHR_BASE*);
        int id; // 0: nothing
    };
    // 0x10005 keeps its low 16 bits and plays 5. 0x8001 read as a signed 16-bit number is -32767
    // and plays nothing. The attack effect goes from 56 unarmed to 57 and 58 by the weapon's kind.
    const Case cases[] = {
        {"an item's use effect", nullptr, [](const CHR_BASE* c) { return efcPlayItemEffect(c, kPotion); }, 12},
        {"an item without one", nullptr, [](const CHR_BASE* c) { return efcPlayItemEffect(c, kSword); }, 0},
        {"a side effect as 16 bits", nullptr, [](const CHR_BASE* c) { return efcPlaySideEffect(c, 0x10005); }, 5},
        {"a negative side effect", nullptr, [](const CHR_BASE* c) { return efcPlaySideEffect(c, 0x8001); }, 0},
        {"a trap effect", nullptr, [](const CHR_BASE* c) { return efcPlayTrapEffect(7, c); }, 7},
        {"a trap without one", nullptr, [](const CHR_BASE* c) { return efcPlayTrapEffect(0, c); }, 0},
        {"an attack without a weapon", nullptr, [](const CHR_BASE* c) { return efcPlayAttackEffect(c); }, 56},
        {"an attack with a kind-1 weapon", [] { equip(kSword); }, [](const CHR_BASE* c) { return efcPlayAttackEffect(c); },
         57},
        {"an attack with a kind-2 weapon", [] { equip(kSpear); }, [](const CHR_BASE* c) { return efcPlayAttackEffect(c); },
         58},
    };
    for (const Case& c : cases) {
        effectMgr().Reset();
        itemGetBag()->Clear();
        if (c.setUp != nullptr)
            c.setUp();
        const int handle = c.play(&player);
        // A handle of 0 or more must come back exactly when an id is expected.
        EXPECT_EQ(handle >= 0, c.id != 0) << c.what;
        const std::vector<std::pair<int, float>> expected =
            c.id != 0 ? std::vector<std::pair<int, float>>{{c.id, 1.0f}} : std::vector<std::pair<int, float>>{};
        EXPECT_EQ(requested(), expected) << c.what;
    }
}

TEST_F(EffectPlayTest, TheSwingAndTheActionEffectPlayTheirSounds)
{
    CHR_BASE player = character(1, 1, 1);
    CHR_BASE support = character(2, 2, 3);
    // An unarmed swing plays sound 0 but requests no effect; with the sword its own hit sound 9
    // comes with effect 36.
    efcPlayWeaponSound(&player);
    EXPECT_THAT(shown_.lines(), ElementsAre("se 0")) << "unarmed";
    EXPECT_THAT(requested(), IsEmpty());
    shown_.clear();
    equip(kSword);
    efcPlayWeaponSound(&player);
    EXPECT_THAT(shown_.lines(), ElementsAre("se 9"));
    EXPECT_EQ(requested(), (std::vector<std::pair<int, float>>{{36, 1.0f}}));
    shown_.clear();
    effectMgr().Reset();
    itemGetBag()->Clear();
    equip(kSpear); // no hit sound
    // The spear's swing is silent yet still queues an effect. The skill swing after it adds none,
    // hence the single request below.
    efcPlayWeaponSound(&player);
    player.SetCurrentSkill(5);
    efcPlayWeaponSound(&player); // a skill's swing plays nothing here
    EXPECT_THAT(shown_.lines(), IsEmpty());
    EXPECT_EQ(requested().size(), 1u);
    efcPlayActionEffect(&support);
    EXPECT_THAT(shown_.lines(), IsEmpty()) << "a support on the map plays no action effect";
    // The player still carries the spear and has skill 5 set, and the action effect is 56 with
    // sound 0 all the same.
    efcPlayActionEffect(&player);
    EXPECT_THAT(shown_.lines(), ElementsAre("se 0"));
    EXPECT_EQ(requested().back().first, 56);
}

TEST_F(EffectPlayTest, ACounterPlaysTheTunedEffectAndSound)
{
    CHR_BASE large = character(1, 1, 1);
    large.SetBodySize(1);
    struct Case {
        const char* what;
        float effect, sound; // tuning parameters 531 and 532
        std::vector<std::pair<int, float>> requests;
        std::vector<std::string> lines;
    };
    // Parameter 531 is taken as the effect id and 532 as the sound. Values of 0 and -1 switch
    // their part off, and body size 1 gives the scale of 2.
    const Case cases[] = {
        {"both tuned", 41.0f, 12.0f, {{41, 2.0f}}, {"se 12"}},
        {"no sound", 41.0f, 0.0f, {{41, 2.0f}}, {}},
        {"neither", 0.0f, -1.0f, {}, {}},
    };
    for (const Case& c : cases) {
        effectMgr().Reset();
        shown_.clear();
        ASSERT_TRUE(loadTuningParams({{531, c.effect}, {532, c.sound}}));
        efcPlayCounterEffect(&large);
        // A null character must add nothing to what the call before queued.
        efcPlayCounterEffect(nullptr);
        EXPECT_EQ(requested(), c.requests) << c.what;
        EXPECT_EQ(shown_.lines(), c.lines) << c.what;
    }
}

TEST_F(EffectPlayTest, BossPartEffectsTakeTenPlacesThatFreeAsTheirEffectsEnd)
{
    CHR_BASE boss = character(3, 3, kBoss);
    boss.SetBodySize(1);
    // The result is the place taken, 0 to 9, and the effect ids follow it, so place 3 holds effect
    // 33 until it is replaced.
    for (int i = 0; i < kBossPartEffects; ++i)
        EXPECT_EQ(efcStartBossPartEffect(&boss, 30 + i), i);
    EXPECT_EQ(requested().size(), 10u);
    EXPECT_EQ(requested().front(), (std::pair<int, float>{30, 2.0f}));
    // A refusal returns 0, the same as a start in place 0, so the request count after it is what
    // shows that nothing began.
    EXPECT_EQ(efcStartBossPartEffect(&boss, 50), 0) << "all ten play: nothing starts";
    EXPECT_EQ(requested().size(), 10u);

    // A stopped effect frees its place at once.
    const int handle = efcBossPartEffectHandle(3);
    ASSERT_GE(handle, 0);
    effectMgr().Stop(handle);
    EXPECT_EQ(efcStartBossPartEffect(&boss, 51), 3);
    EXPECT_EQ(requested().at(3).first, 51) << "in the request the stop ended";
    // Without a data table every request ends in its first update, its
    // group with it: all ten places are free again.
    effectMgr().Update();
    EXPECT_EQ(efcStartBossPartEffect(&boss, 0), 0) << "nothing to play keeps the place free";
    EXPECT_EQ(efcBossPartEffectHandle(0), -1);
    EXPECT_EQ(efcStartBossPartEffect(&boss, 52), 0);
    EXPECT_GE(efcBossPartEffectHandle(0), 0);
    // Place 10 is one past the last and reads as -1, like an empty place.
    EXPECT_EQ(efcBossPartEffectHandle(kBossPartEffects), -1);
    efcClearBossPartEffects();
    EXPECT_EQ(efcBossPartEffectHandle(0), -1);
}

TEST_F(EffectPlayTest, ASkillPlaysThePlayersVoiceAndItsTwoEffects)
{
    // The id belongs to the shared player, which SetUp does not touch, so the test puts it back to
    // 0 at its end.
    chrGetPlayer()->SetChrId(2);
    CHR_BASE player = character(1, 1, 2);
    CHR_BASE enemy = character(3, 3, 3);
    efcPlaySkillEffects(&player, &enemy, kTargetSkill);
    // The 6 is the skill's voice352; the bank is looked up for character 2.
    const std::string voice = "voice bank " + std::to_string(voiceBankOfSpeaker(2)) + " 6 1000";
    EXPECT_THAT(shown_.lines(), ElementsAre(voice));
    EXPECT_EQ(requested(), (std::vector<std::pair<int, float>>{{66, 1.0f}, {88, 1.0f}}));
    shown_.clear();
    effectMgr().Reset();
    efcPlaySkillEffects(&enemy, &player, kTargetSkill);
    EXPECT_THAT(shown_.lines(), IsEmpty()) << "only the player speaks";
    // kQuietSkill has no effect348, so the count stays at the two requests of the enemy's skill.
    efcPlaySkillStart(&enemy, kQuietSkill);
    EXPECT_EQ(requested().size(), 2u) << "no attacker effect: nothing more";
    chrGetPlayer()->SetChrId(0);
}

// A hit's number, effect, sound and delay by who strikes whom.
TEST_F(EffectPlayTest, AHitsNumberCarriesItsEffectAndSoundAfterItsDelay)
{
    // With withDelay at 0 the delay is 0 whatever the tables say. enemiesList names the pool that
    // is to hold the number.
    struct Case {
        const char* what;
        int attackerKind, attackerId, targetKind, targetId, skill, mode, withDelay;
        int delay, sound, effect;
        bool enemiesList;
    };
    // Outside mode 1 the delay is the attacker's: 4 or 6 for character 8, 5 or 7 for enemy 3, 0
    // for a support. In mode 1 it is the target's plus 10: player 8 gives 4 + 10 = 14, or 6 + 10 =
    // 16 with a skill, and enemy 3 gives 5 + 10 = 15, while a support stays at 0. Without a skill
    // the effect is 56, except on the great boss, where none shows.
    const Case cases[] = {
        {"a plain attack by character 8", 1, 8, 3, 3, -1, 0, 1, 4, 60, 56, false},
        {"a plain attack by character 12", 1, 12, 3, 3, -1, 0, 1, 50, 69, 56, false},
        {"a plain attack by character 1", 1, 1, 3, 3, -1, 0, 1, 0, 59, 56, false},
        {"a skill of character 8", 1, 8, 3, 3, kTargetSkill, 0, 1, 6, 69, 88, false},
        {"without the delay", 1, 8, 3, 3, -1, 0, 0, 0, 60, 56, false},
        {"an enemy's plain attack on the player", 3, 3, 1, 8, -1, 0, 1, 5, 69, 56, true},
        {"an enemy's skill", 3, 3, 1, 8, kTargetSkill, 0, 1, 7, 69, 88, true},
        {"mode 1 on the player", 3, 3, 1, 8, -1, 1, 1, 14, 69, 56, true},
        {"mode 1 on the player with a skill", 3, 3, 1, 8, kTargetSkill, 1, 1, 16, 69, 88, true},
        {"mode 1 on an enemy", 1, 8, 3, 3, -1, 1, 1, 15, 69, 56, false},
        {"mode 1 on a support", 1, 8, 2, 3, -1, 1, 1, 0, 69, 56, true},
        {"a support's plain attack", 2, 3, 3, 3, -1, 0, 1, 0, 69, 56, false},
        {"a plain attack on the great boss", 1, 8, 3, kBoss, -1, 0, 1, 4, 60, 0, false},
    };
    for (const Case& c : cases) {
        // Empties both pools, so that records[0] belongs to this case.
        SetUp();
        CHR_BASE attacker = character(c.attackerKind, c.attackerKind, c.attackerId, 1.0f, 1.0f);
        CHR_BASE target = character(c.targetKind, c.targetKind, c.targetId);
        EXPECT_EQ(efcPlaySkillHit(12, 0, &attacker, &target, c.skill, c.mode, c.withDelay), c.delay) << c.what;
        const DamagePopup& r = (c.enemiesList ? damageEnemyPool() : damagePcPool()).records[0];
        EXPECT_EQ(r.chr, &target) << c.what;
        EXPECT_EQ(r.head.delay, c.delay) << c.what;
        EXPECT_EQ(r.sound, c.sound) << c.what;
        EXPECT_EQ(r.effect, c.effect) << c.what;
        // Only an enemy's skill outside mode 1 raises the enemy-skill flag:
        // mode 1 takes its delay from the target.
        EXPECT_EQ(r.effectNow, c.attackerKind == 3 && c.skill >= 0 && c.mode != 1 ? 1 : 0) << c.what;
        // Numbers in the enemies' list are scaled by 10000, so 12 becomes 120000.
        EXPECT_EQ(r.number, c.enemiesList ? 120000 : 12) << c.what;
        float x = 0.0f, y = 0.0f;
        // The expected place comes from the default position of character(), (2, 3), at height 0.
        efcPopupPlace(2.0f, 0.0f, 3.0f, &x, &y);
        if (c.targetId != kBoss) {
            EXPECT_FLOAT_EQ(r.x, x) << c.what;
            EXPECT_FLOAT_EQ(r.y, y) << c.what;
        }
    }
}

TEST_F(EffectPlayTest, ASkillOnItsUserAndTheEffectOptionChooseTheHitsEffect)
{
    CHR_BASE attacker = character(1, 1, 8);
    CHR_BASE target = character(3, 3, 3);
    // Side 4 turns the hit onto the attacker. He is the player, so the number goes where hits on
    // the player go, and the other pool stays empty.
    efcPlaySkillHit(10, 0, &attacker, &target, kSelfSkill, 0, 1);
    const DamagePopup& self = damageEnemyPool().records[0]; // the player's list
    EXPECT_EQ(self.chr, &attacker) << "the number stands over the user";
    EXPECT_EQ(self.effect, 77);
    EXPECT_EQ(damagePcPool().records[0].chr, nullptr);

    for (const int option : {0, 1}) {
        SetUp();
        // Must follow SetUp, which sets the option back to 0. At 1 the skill whose menu byte is 2
        // loses its effect 89.
        progSetOption(6, option);
        efcPlaySkillHit(10, 0, &attacker, &target, kQuietSkill, 0, 1);
        EXPECT_EQ(damagePcPool().records[0].effect, option == 1 ? 0 : 89) << option;
    }
}

TEST_F(EffectPlayTest, ASkillOnTheGreatBossShowsItsEffectOnlyForAGuestFromElsewhere)
{
    CHR_BASE boss = character(3, 3, kBoss, 6.0f, 6.0f);
    // A shared support character, placed here for this test and replaced by a fresh one at the
    // end. The SetUp calls in the loop leave it standing.
    SUP_CHR* guest = chrGetSupport(5);
    guest->position[0] = 1.5f;
    guest->position[2] = 1.5f;
    struct Case {
        const char* what;
        int objKind;
        float x;
        int skill;
        int effect;
    };
    // 1.9 and 1.5 both fall in cell 1, so that attacker stands where the guest does, while 4.0 is
    // cell 4.
    const Case cases[] = {
        {"a support elsewhere", 2, 4.0f, kTargetSkill, 88},
        {"a support where the guest stands", 2, 1.9f, kTargetSkill, 0},
        {"the player", 1, 4.0f, kTargetSkill, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // Kind is 2 in all three rows; the object kind alone makes the last one the player.
        CHR_BASE attacker = character(2, c.objKind, 3, c.x, 1.2f);
        efcPlaySkillHit(3, 0, &attacker, &boss, c.skill, 0, 1);
        EXPECT_EQ(damagePcPool().records[0].effect, c.effect) << c.what;
    }
    *guest = SUP_CHR();
}

TEST_F(EffectPlayTest, WithPopupsOffNothingIsQueued)
{
    CHR_BASE attacker = character(1, 1, 8);
    CHR_BASE target = character(3, 3, 3);
    // SetUp had switched popups on. The hit below has its critical flag set, so the critical mark
    // is tested along with the number.
    dmgPopupEnable(0);
    efcPlaySkillHit(10, 1, &attacker, &target, -1, 0, 1);
    dmgPopupAtChr(&target, 5, 0, 0);
    dmgPopupAtPos(1.0f, 1.0f, 3, 0, 0, 5, 0, 0);
    EXPECT_EQ(damagePcPool().records[0].head.showRequest, 0);
    EXPECT_EQ(criticalPopup().head.showRequest, 0);
    // The index still at 0 shows that not even a place in the pool was used up.
    EXPECT_EQ(damagePcPool().next, 0);
    EXPECT_THAT(requested(), IsEmpty());
}

TEST_F(EffectPlayTest, NumbersGoToTheirListsAtTheirScaleAndACriticalMarksThePlace)
{
    struct Case {
        const char* what;
        int kind, mine, lifeLimit;
        bool enemiesList;
        std::int64_t shown;
    };
    // Numbers over the player and supports go to the enemies' list times 10000, unless the support
    // is mine. Numbers over enemies go to the other list as they are; a life limit brings the
    // factor back without changing the list, so 12 is stored as 120000.
    const Case cases[] = {
        {"damage of 12 to the player", 1, 0, 0, true, 120000},
        {"a support", 2, 0, 0, true, 120000},
        {"a support that is mine", 2, 1, 0, false, 12},
        {"an enemy", 3, 0, 0, false, 12},
        {"a life-limited enemy", 3, 0, 1, false, 120000},
        {"an enemy that is mine", 3, 1, 0, false, 12},
    };
    for (const Case& c : cases) {
        SetUp();
        dmgPopupAtPos(4.0f, 6.0f, c.kind, c.mine, c.lifeLimit, 12, 1, 3);
        const DamagePopup& r = (c.enemiesList ? damageEnemyPool() : damagePcPool()).records[0];
        EXPECT_EQ(r.number, c.shown) << c.what;
        EXPECT_EQ(r.chr, nullptr) << c.what;
        EXPECT_EQ(r.head.delay, 3) << c.what;
        float x = 0.0f, y = 0.0f;
        efcPopupPlace(4.0f, 0.0f, 6.0f, &x, &y);
        EXPECT_FLOAT_EQ(r.x, x) << c.what;
        EXPECT_EQ(criticalPopup().head.showRequest, 1) << c.what;
        EXPECT_EQ(criticalPopup().values[0], 12) << "the critical mark keeps the value as it came";
        EXPECT_FLOAT_EQ(criticalPopup().x, x) << c.what;
    }
    // The place is relative to the screen's centre.
    float x = 0.0f, y = 0.0f, sx = 0.0f, sy = 0.0f;
    // The height is raised by 1.5 before projecting: 0.5 becomes the 2.0 given to mapCamProject.
    // 960 and 540 are the halves of 1920 and 1080.
    efcPopupPlace(4.0f, 0.5f, 6.0f, &x, &y);
    mapCamProject(4.0f, 2.0f, 6.0f, &sx, &sy);
    EXPECT_FLOAT_EQ(x, sx - 960.0f);
    EXPECT_FLOAT_EQ(y, sy - 540.0f);
}

TEST_F(EffectPlayTest, AMissWaitsForTheHitDelayWithinTheTablesLongestAndAOneMoreShowsAtOnce)
{
    CHR_BASE target = character(3, 3, 3);
    struct Case {
        const char* what;
        int attackerKind, attackerId, skill;
        int delay;
    };
    // The delay is found as for a hit and then held to 40, so character 12's 50 becomes 40 here.
    const Case cases[] = {
        {"character 8's plain attack", 1, 8, -1, 4},
        {"character 8's skill", 1, 8, kTargetSkill, 6},
        {"character 12's, past the longest", 1, 12, -1, 40},
        {"an enemy's skill", 3, 3, kTargetSkill, 7},
        {"a support's", 2, 3, -1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        CHR_BASE attacker = character(c.attackerKind, c.attackerKind, c.attackerId);
        efcPlayMiss(&attacker, &target, c.skill);
        EXPECT_EQ(missPopup().countdown, c.delay) << c.what;
        EXPECT_EQ(missPopup().head.showRequest, 1) << c.what;
        // The mark's own delay is the wait plus 30 frames: 4 gives 34, and the capped 40 gives 70.
        EXPECT_EQ(missPopup().head.delay, c.delay + 30) << c.what;
    }
    // The popup of the last case is still there, over a target at (2, 3).
    float x = 0.0f, y = 0.0f;
    efcPopupPlace(2.0f, 0.0f, 3.0f, &x, &y);
    EXPECT_FLOAT_EQ(missPopup().x, x);
    // No attacker is given, so there is no hit delay to add and the plain 30 remains.
    efcShowOneMore(&target);
    EXPECT_EQ(extraMovePopup().head.showRequest, 1);
    EXPECT_EQ(extraMovePopup().head.delay, 30);
    EXPECT_FLOAT_EQ(extraMovePopup().y, y);
}

TEST_F(EffectPlayTest, AurasStartByIconAtMostThreeGroupedAndOnceEach)
{
    // Status effects by icon: 10 → 1, 14 → 3, 12 → 5, 16 → 7 (grouped);
    // 11 → 2, 5 → 11.
    CHR_BASE enemy = character(3, 3, 3);
    efcSetCurrentChr(&enemy);
    // The handle is kept in the character's handles at the icon's place, and the icon is also the
    // effect id requested: status 10 fills handles[1] and asks for effect 1.
    for (int effect : {10, 14, 12})
        efcRegisterOnCurrentChr(effect);
    efcRegisterOnCurrentChr(16); // a fourth grouped aura
    EXPECT_EQ(enemy.handles[7], -1);
    efcRegisterOnCurrentChr(11); // an ungrouped one still starts
    EXPECT_GE(enemy.handles[2], 0);
    efcRegisterOnCurrentChr(5); // icon 11 is never shown on an enemy
    EXPECT_EQ(enemy.handles[11], -1);
    // The same handle after a repeat shows that no second aura began and that the first can still
    // be stopped through it.
    const int first = enemy.handles[1];
    efcRegisterOnCurrentChr(10); // the same status again
    EXPECT_EQ(enemy.handles[1], first);
    EXPECT_EQ(requested(), (std::vector<std::pair<int, float>>{{1, 1.0f}, {3, 1.0f}, {5, 1.0f}, {2, 1.0f}}));

    // The stop is given the status, not the icon: 10 ends icon 1, sets its handle to -1 and makes
    // room for one grouped aura.
    efcStopOnCurrentChr(10);
    EXPECT_EQ(enemy.handles[1], -1);
    EXPECT_EQ(effectMgr().requests[0].active, 0) << "the stopped aura's request ends";
    EXPECT_EQ(effectMgr().requests[1].active, 1) << "the others go on";
    efcRegisterOnCurrentChr(16);
    EXPECT_GE(enemy.handles[7], 0) << "room among the grouped again";

    CHR_BASE player = character(1, 1, 1);
    player.SetBodySize(1);
    efcSetCurrentChr(&player);
    efcRegisterOnCurrentChr(5);
    EXPECT_GE(player.handles[11], 0) << "icon 11 on the player";
    // The last entry in table order is the player's aura, at twice the scale for body size 1.
    EXPECT_FLOAT_EQ(requested().back().second, 2.0f);
    // Switching off holds back new auras; the one already in handles[11] stays.
    efcEnableChrEffects(0);
    efcRegisterOnCurrentChr(11);
    EXPECT_EQ(player.handles[2], -1) << "switched off";
    efcEnableChrEffects(1);
    efcSetCurrentChr(nullptr);
    efcRegisterOnCurrentChr(11);
    efcStopOnCurrentChr(5);
    EXPECT_GE(player.handles[11], 0) << "no current character: nothing";

    // After a model reload the auras are requested again at scale 1.
    effectMgr().Reset();
    // The reset emptied the requests but not the player's handles. A handle of 0 or more marks an
    // aura to request again, so just icon 11 comes back, at 1.0 although the body size is 1.
    efcRequestAttachedAgain(&player);
    EXPECT_EQ(requested(), (std::vector<std::pair<int, float>>{{11, 1.0f}}));
    EXPECT_GE(player.handles[11], 0);
}

TEST_F(EffectPlayTest, ANinthDelayedEffectIsDroppedAndEachPlaysWhenItsDelayIsReached)
{
    CHR_BASE chr = character(3, 3, 3);
    // Delays 0 to 7 fill the eight places, and the place is the result. A full list answers 8, one
    // past the last place, and not -1.
    for (int i = 0; i < kDelayedEffects; ++i)
        EXPECT_EQ(efcAddDelayed(20 + i, &chr, i), i);
    EXPECT_EQ(efcAddDelayed(99, &chr, 0), kDelayedEffects) << "all eight wait: dropped";
    std::vector<int> played;
    // Delay 0 plays in the first update and delay 7 in the eighth, so the count climbs by one and
    // then stays at 8. The manager is not updated in this loop, so requests already played remain
    // and can be counted.
    for (int frame = 0; frame < 10; ++frame) {
        efcUpdateDelayed();
        played.push_back(static_cast<int>(requested().size()));
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 8, 8}));
    EXPECT_EQ(requested().back().first, 27);
    EXPECT_EQ(efcAddDelayed(99, &chr, 0), 0) << "room again";
    // Drops the waiting 99, so the update after it adds nothing to the eight requests.
    efcClearDelayed();
    efcUpdateDelayed();
    EXPECT_EQ(requested().size(), 8u);
}

} // namespace
