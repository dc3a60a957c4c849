// The ability frame: which ability fires and what it costs, the card faces'
// figures, the 18 steps over frames with their camera poses, the death
// scan's order and repeats, the target marks and the item check.
#include "AbilityFixture.h"
#include "GameLayer/cards/BatUnit.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleDeathScan.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "SystemLayer/window/Wnd.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleUnit.h"

namespace battletest {
namespace {

class AbilitySystemTest : public AbilityTest {
protected:
    SysState* state() { return &batGetPartState()->state; }
    // Runs the ability in the work until it finishes; the step at the start
    // of each frame, as "frame:step" at each change ("1:0 2:1 ...").
    std::string runSteps(int limit = 400)
    {
        AbilityWork* work = batGetAbilityWork();
        sysStateSet(state(), nullptr);
        std::string out;
        int last = -1;
        for (int frame = 1; frame <= limit; ++frame) {
            if (work->step != last) {
                out += (out.empty() ? "" : " ") + std::to_string(frame) + ":" + std::to_string(work->step);
                last = work->step;
            }
            batUpdateCamera(); // as the battle task does before its state
            if (batAbilityRun(state())) {
                out += " done@" + std::to_string(frame);
                return out;
            }
        }
        return out + " unfinished";
    }
    void start(const std::uint8_t* ability, int side, BattleUnit* source, std::int32_t trigger = kAbilitySummon)
    {
        begin(ability, side, source != nullptr ? source->column : 0, source != nullptr ? source->row : 0, trigger, source);
    }
    // Frames (camera, then the ability) until the step is reached.
    void runToStep(int step)
    {
        AbilityWork* work = batGetAbilityWork();
        for (int frame = 0; frame < 400 && work->step != step; ++frame) {
            batUpdateCamera();
            ASSERT_FALSE(batAbilityRun(state()));
        }
        ASSERT_EQ(work->step, step);
    }
    static float tween(int i) { return batGetCameraData()->tweens[i].target; }
    static std::uint32_t frames(int i) { return batGetCameraData()->tweens[i].duration; }
};

TEST_F(AbilitySystemTest, TheFirstAffordableAbilityOfTheTriggerIsPaid)
{
    BattleUnit* unit = placeUnit(0, kSummoner, 1, 1);
    BattleStatus* mana = batGetStatus0();
    mana->maxMana = 50;
    mana->mana = 5;
    const std::uint8_t* a = batGetUnitAbility(kAbilitySummon, 0, unit);
    EXPECT_EQ(a, dbFindAbilityRoot(62)) << "the first summon ability costs 30: the second fires";
    EXPECT_EQ(batGetMana(mana), 3);
    EXPECT_EQ(batGetUnitAbility(kAbilitySummon, 0, unit), dbFindAbilityRoot(62));
    EXPECT_EQ(batGetUnitAbility(kAbilitySummon, 0, unit), nullptr) << "1 left: neither is paid";
    EXPECT_EQ(batGetMana(mana), 1);
    EXPECT_EQ(batGetUnitAbility(kAbilityDestruction, 0, unit), dbFindAbilityRoot(61));
    EXPECT_EQ(batGetMana(mana), 0);
    mana->mana = 40;
    EXPECT_EQ(batGetUnitAbility(kAbilitySummon, 0, unit), dbFindAbilityRoot(60));
    EXPECT_EQ(batGetMana(mana), 10);
    EXPECT_EQ(batGetUnitAbility(kAbilityCastleMarch, 0, unit), nullptr);
    EXPECT_EQ(batGetUnitAbility(kAbilitySummon, 0, nullptr), nullptr);
    batGetRule0()->flags |= 1u << 6;
    EXPECT_EQ(batGetUnitAbility(kAbilitySummon, 0, unit), nullptr) << "rule flag 6";
    EXPECT_EQ(batGetMana(mana), 10);
}

TEST_F(AbilitySystemTest, TheCardFaceFiguresInAndOutsideABattle)
{
    const std::uint8_t* summoner = dbGetCardRootData(kSummoner);
    const std::uint8_t* plain = dbGetCardRootData(kFire1);
    std::int32_t total = -5, mana = -5;
    batGetStatus0()->mana = 7;
    EXPECT_EQ(batGetCardAbilityInfo(summoner, &total, &mana), 30) << "the first summon ability, whatever its cost";
    EXPECT_EQ(total, 31);
    EXPECT_EQ(mana, 7) << "player 0's mana in a battle";
    EXPECT_EQ(batGetCardAbilityInfo(plain, &total, &mana), -1);
    EXPECT_EQ(total, 0);
    batGetRule0()->flags |= 1u << 6;
    EXPECT_EQ(batGetCardAbilityInfo(summoner, &total, &mana), -1) << "rule flag 6";
    EXPECT_EQ(batGetCardSummonAbility(summoner), nullptr);
    EXPECT_EQ(mana, 7);
    batDeleteMainData();
    EXPECT_EQ(batGetCardAbilityInfo(summoner, &total, &mana), 30);
    EXPECT_EQ(mana, 999) << "outside a battle";
    EXPECT_EQ(batGetCardAbilityInfo(nullptr, &total, &mana), -1);
    EXPECT_EQ(batGetCardAbilityInfo(summoner, nullptr, nullptr), 30);
}

TEST_F(AbilitySystemTest, TheStepsOverFramesWithTheirCameraPoses)
{
    BattleUnit* source = placeUnit(0, kFire1, 1, 1);
    BattleUnit* target = placeUnit(1, kFire1, 2, 1); // combined (4, 1), in front of the source... three cells on
    testsupport::AbilityPlan plan = abilityPlan(1, 2, 0, 0x2, 18); // Atk + 2 on player 1's units of row 1
    plan.effects[0] = {kAbilityPlaceCenter, 401, 2000};
    plan.effects[1] = {kAbilityPlaceUnit, 402, 5};
    start(setAbility(plan), 0, source);
    // 0 announces, 1 waits for the cut-in, 2 waits for frame 40, 5 passes
    // (no network peer), 9 the loads, 10/11 per effect slot (10 waits for
    // the slot's 20-frame camera move), 12 runs the executor, 13 waits for
    // the camera's way home, 15 passes, 17 ends.
    EXPECT_EQ(runSteps(), "1:0 2:1 3:2 41:5 42:9 43:10 63:11 64:10 84:11 85:12 86:13 126:15 127:17 done@127");
    EXPECT_EQ(batGetUnitAtk(target), 12);
    Wnd* const* names = batGetScreenData()->abilityName;
    ASSERT_NE(names[0], nullptr) << "the ability's name and text are shown";
    ASSERT_NE(names[1], nullptr);
    EXPECT_EQ(wndGetValue(names[0]), 1) << "in player 0's panel style";
    EXPECT_TRUE(batIsUnitAbilityTarget(target));
    // Something happened: home over 40 frames (86 to 126) to (0, 4, 5.5), zoom 1.
    EXPECT_EQ(tween(kCameraEyeY), 4.0f);
    EXPECT_EQ(tween(kCameraEyeZ), 5.5f);
    EXPECT_EQ(tween(kCameraZoom), 1.0f);
    batAbilityRelease();
    EXPECT_EQ(names[0], nullptr);
    EXPECT_EQ(names[1], nullptr);

    // Nothing happened (no target): home over 20 frames; an ability whose
    // first slot has no place goes straight from the loads to its executor.
    start(setAbility(abilityPlan(1, 2, 0, 0x2, 3)), 0, source);
    EXPECT_EQ(runSteps(), "1:0 2:1 3:2 41:5 42:9 43:12 44:13 64:15 65:17 done@65") << "home over 20 frames";
}

TEST_F(AbilitySystemTest, TheUnitPlaceZoomsOnASingleTargetAndTheAreasLookAcross)
{
    BattleUnit* source = placeUnit(1, kFire1, 1, 1);
    BattleUnit* target = placeUnit(0, kFire1, 2, 2);
    testsupport::AbilityPlan plan = abilityPlan(1, 1, 0, 0x2, 20);
    plan.effects[0] = {kAbilityPlaceUnit, 402, 5};
    plan.effects[1] = {kAbilityPlaceMyArea, 403, 6};
    plan.effects[2] = {kAbilityPlaceEnemyCastle, 404, 7};
    start(setAbility(plan), 1, source);
    AbilityWork* work = batGetAbilityWork();
    sysStateSet(state(), nullptr);
    runToStep(10);
    EXPECT_EQ(work->targetCount, 1);
    EXPECT_FLOAT_EQ(tween(kCameraZoom), 0.55f);
    EXPECT_FLOAT_EQ(tween(kCameraEyeY), 3.0f);
    EXPECT_FLOAT_EQ(tween(kCameraLookX), batGetUnitX(target));
    EXPECT_FLOAT_EQ(tween(kCameraLookY), 0.5f);
    EXPECT_FLOAT_EQ(tween(kCameraLookZ), batGetUnitZ(target));
    EXPECT_EQ(frames(kCameraZoom), 20u) << "moving to the slot's pose over 20 frames";
    runToStep(11); // 10 waits for the camera, then starts slot 0; 11 sets the camera of slot 1
    runToStep(10);
    EXPECT_FLOAT_EQ(tween(kCameraLookX), 2.375f) << "player 1's own area lies right";
    EXPECT_FLOAT_EQ(tween(kCameraEyeY), 3.5f);
    runToStep(11);
    runToStep(10);
    EXPECT_FLOAT_EQ(tween(kCameraLookX), -4.0f) << "player 1's enemy castle lies left";
    EXPECT_FLOAT_EQ(tween(kCameraZoom), 0.75f);

    // Two targets: the unit place stays wide.
    placeUnit(0, kFire1, 0, 0);
    start(setAbility(plan), 1, source);
    runToStep(10);
    EXPECT_EQ(work->targetCount, 2);
    EXPECT_FLOAT_EQ(tween(kCameraZoom), 1.0f);
    EXPECT_FLOAT_EQ(tween(kCameraEyeY), 4.0f);
    EXPECT_FLOAT_EQ(tween(kCameraLookX), 0.0f);
}

TEST_F(AbilitySystemTest, MovedUnitsAreWaitedForAndItemsHaveNoCutin)
{
    BattleUnit* source = placeUnit(0, kFire1, 1, 1);
    BattleUnit* pushed = placeUnit(0, kFire1, 2, 1);
    start(setAbility(abilityPlan(31, 2, 0, 0x1, 1)), 0, source); // push the unit in front by 2
    // 14 waits for the 24-frame slide and the camera's 30 frames home.
    EXPECT_EQ(runSteps(), "1:0 2:1 3:2 41:5 42:9 43:12 44:14 74:15 75:17 done@75");
    EXPECT_EQ(pushed->column, 4);
    EXPECT_EQ(pushed->state & kUnitSliding, 0u);

    // An item: no source unit and no cut-in.
    start(setAbility(abilityPlan(290, 3, 0, 0x1, 0)), 0, nullptr, kAbilityItem);
    batGetStatus0()->mana = 0;
    EXPECT_EQ(runSteps(), "1:0 2:1 3:2 41:5 42:9 43:12 44:13 64:15 65:17 done@65");
    EXPECT_EQ(batGetMana(batGetStatus0()), 3);
    EXPECT_EQ(batGetCutin(0)->number, 1u) << "the player's cut-in was loaded for the summon only";
}

TEST_F(AbilitySystemTest, ChoicesHoldTheStepsUntilDecided)
{
    BattleCardList* hand = batGetHand0();
    for (std::uint32_t row : {kFire1, kFire2, kWater}) {
        const BattleCardEntry e = entryOf(row);
        batAddCard(hand, &e);
    }
    start(setAbility(abilityPlan(304 + 1, 1, 0, 0x4000 | 0x1, 0)), 0, placeUnit(0, kFire1, 0, 0));
    AbilityWork* work = batGetAbilityWork();
    sysStateSet(state(), nullptr);
    for (int frame = 0; frame < 45; ++frame)
        batAbilityRun(state());
    EXPECT_EQ(work->step, 3) << "the hand choice is open";
    withChoice(kHandChooseCard, 2, [&] { return batAbilityRun(state()); });
    EXPECT_EQ(work->step, 5);
    EXPECT_EQ(work->cardCount, 1);
    EXPECT_EQ(work->cards[0], 200001u);
}

TEST_F(AbilitySystemTest, ClearingTheWorkUnmarksBothFields)
{
    fillField();
    AbilityWork* work = prepare(setAbility(abilityPlan(1, 1, 0, 0x3, 20)), 0, 3, 1);
    EXPECT_EQ(work->targetCount, 21);
    batAbilityClear(work);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_FALSE(batIsUnitAbilityTarget(batGetFieldUnit(c, r)));
    EXPECT_EQ(work->ability, nullptr);
    EXPECT_EQ(work->step, 0);
}

// ---- death scan ------------------------------------------------------------------------------------

std::int32_t abilityScanContinued(void*) { return 0; }

class DeathScanTest : public AbilitySystemTest {
protected:
    // Enters the scan with its continuation and runs frames until it resumes;
    // the units whose death ability ran, in order, by their cell "cr".
    std::string scan(int* framesOut, int limit = 2000)
    {
        BattleMainData* battle = batGetMainData();
        batSetReturnProc(battle, abilityScanContinued);
        batSetNextProc(battle, batProcAbilityScan);
        std::string order;
        for (int frame = 1; frame <= limit; ++frame) {
            const SysStateFn before = batGetCurrentProc();
            batUpdateCamera();
            sysStateRun(state(), battle);
            if (before == batDeathAbility && batGetCurrentProc() == batDeathAbilityRun) {
                const BattleDeathScan* s = batGetDeathScan();
                order += (order.empty() ? "" : " ") + std::to_string(s->column) + std::to_string(s->row);
            }
            if (batGetCurrentProc() == abilityScanContinued) {
                *framesOut = frame;
                return order;
            }
        }
        *framesOut = -1;
        return order;
    }
    BattleUnit* dying(int p, std::uint32_t row, int c, int r)
    {
        BattleUnit* unit = placeUnit(p, row, c, r);
        batAddUnitDamage(unit, 99);
        return unit;
    }
};

TEST_F(DeathScanTest, AFieldWithoutDeathsResumesInTheSameFrame)
{
    placeUnit(0, kFire1, 1, 1);
    int frames = 0;
    EXPECT_EQ(scan(&frames), "");
    EXPECT_EQ(frames, 1);
}

TEST_F(DeathScanTest, DeathAbilitiesRunInScanOrderAndTheUnitsLeaveTogether)
{
    // Ability 61 (destruction, cost 1): player 1 loses 1 life.
    batGetStatus0()->mana = 5;
    batGetStatus1()->mana = 5;
    batGetStatus1()->life = 9;
    BattleUnit* a = dying(0, kSummoner, 2, 1);
    BattleUnit* b = dying(0, kSummoner, 0, 1);
    BattleUnit* c = dying(1, kSummoner, 1, 0); // combined (5, 0)
    BattleUnit* alive = placeUnit(0, kFire1, 3, 2);
    int frames = 0;
    EXPECT_EQ(scan(&frames), "50 01 21") << "row 0 first, then row 1 from column 0 on player 0's turn";
    EXPECT_TRUE(batIsUnitFree(a) && batIsUnitFree(b) && batIsUnitFree(c));
    EXPECT_FALSE(batIsUnitFree(alive));
    EXPECT_EQ(batGetLife(batGetStatus1()), 7) << "player 0's two abilities hit player 1; its own hit player 0";
    EXPECT_EQ(idsOf(batGetDiscard0()), "400001 400001");
    EXPECT_EQ(idsOf(batGetDiscard1()), "400001");
    // The scan's first frame; per unit a frame to find it, one to take its
    // ability and the ability's 65 (its camera goes home over 20 frames); a
    // frame to find none left; 16 and 32 frames; the removal; the empty
    // rescan resumes.
    EXPECT_EQ(frames, 1 + 3 * (1 + 1 + 65) + 1 + 16 + 32 + 1 + 1);

    // On player 1's turn each row is walked from column 6.
    batDeleteMainData();
    startBattle();
    batSetCurrentPlayer(1);
    dying(0, kFire1, 2, 1);
    dying(0, kSummoner, 0, 1);
    dying(1, kSummoner, 1, 1); // combined (5, 1)
    batGetStatus0()->mana = 5;
    batGetStatus1()->mana = 5;
    EXPECT_EQ(scan(&frames), "51 01");
}

TEST_F(DeathScanTest, ADeathAbilityThatKillsStartsTheScanAgain)
{
    // Ability 61 now damages every unit of the opponent by 99.
    testsupport::AbilityPlan last = abilityPlan(25, 99, 0, 0x2, 20);
    last.key = 61;
    last.kind = kAbilityDestruction;
    setAbilities({last});
    batGetStatus0()->mana = 5;
    batGetStatus1()->mana = 5;
    BattleUnit* first = dying(0, kSummoner, 1, 1);
    BattleUnit* victim = placeUnit(1, kSummoner, 1, 2); // combined (5, 2)
    BattleUnit* victimsVictim = placeUnit(0, kFire1, 0, 0);
    int frames = 0;
    EXPECT_EQ(scan(&frames), "11 52") << "the second death is handled by the scan's next round";
    EXPECT_TRUE(batIsUnitFree(first));
    EXPECT_TRUE(batIsUnitFree(victim));
    EXPECT_TRUE(batIsUnitFree(victimsVictim)) << "killed by the victim's own death ability";
}

// ---- marks and items -------------------------------------------------------------------------------

TEST_F(AbilitySystemTest, TargetMarksFollowTheKindsTest)
{
    placeUnit(0, kFire1, 0, 0);
    placeUnit(0, kFire2, 2, 1);
    placeUnit(1, kFire2, 1, 2); // combined (5, 2)
    const BattleFieldView* view = batGetFieldView();
    auto marked = [view] {
        std::string out;
        for (int cell = 0; cell < kBattleCells; ++cell)
            if (view->targetMarks[cell] & 1)
                out += (out.empty() ? "" : " ") + std::to_string(cell / 3) + std::to_string(cell % 3);
        return out;
    };
    EXPECT_TRUE(batMarkAbilityTargets(setAbility(abilityPlan(50, 0, 0, 0x401, 12))));
    EXPECT_EQ(marked(), "00 21") << "kind 50 with 0x401: every cell of player 0's units";
    EXPECT_EQ(view->targetIndex, 12);
    EXPECT_TRUE(batMarkAbilityTargets(setAbility(abilityPlan(83, 5, 0, 0x403, 7))));
    EXPECT_EQ(marked(), "21 52") << "kinds 83..108: skill type parameter 1 on either side";
    EXPECT_FALSE(batMarkAbilityTargets(setAbility(abilityPlan(161, 3, 0, 0x403, 7)))) << "no unit of race 3";
    EXPECT_EQ(marked(), "");
    EXPECT_FALSE(batMarkAbilityTargets(setAbility(abilityPlan(50, 0, 0, 0x3, 7)))) << "no cell target";
    EXPECT_EQ(view->targetIndex, 0);
}

TEST_F(AbilitySystemTest, ItemChecks)
{
    testsupport::Tables t = abilityTables();
    auto item = [](std::uint32_t id, std::uint32_t kind, std::uint32_t a0, std::uint32_t a1) {
        testsupport::ItemPlan plan;
        plan.id = id;
        plan.kind = kind;
        plan.args = {a0, a1, 0, 0};
        return plan;
    };
    t.items = {item(1, 4, 0, 71), item(2, 4, 0, 72), item(3, 4, 0, 73), item(4, 4, 0, 74), item(5, 4, 1, 71),
               item(6, 3, 0, 71)};
    const std::vector<std::uint8_t> items = t.table(kDbItemRoot);
    ASSERT_TRUE(dbInstallTableImage(kDbItemRoot, dbtest::heapCopy(items), items.size()));
    auto ability = [](std::uint32_t key, std::uint32_t flags, std::uint32_t index) {
        testsupport::AbilityPlan a = abilityPlan(50, 0, 0, flags, index);
        a.key = key;
        a.kind = kAbilityItem;
        return a;
    };
    setAbilities({ability(71, 0x1, 20), ability(72, 0x401, 5), ability(73, 0x401, 21), ability(74, 0x401, 5)});
    EXPECT_EQ(batCheckItemUse(1), 1) << "no cell target";
    EXPECT_EQ(batCheckItemUse(2), 16) << "no cell could be marked";
    placeUnit(0, kFire1, 1, 1);
    EXPECT_EQ(batCheckItemUse(3), 0) << "target index 21";
    EXPECT_EQ(batCheckItemUse(4), 3);
    EXPECT_EQ(batCheckItemUse(5), 32) << "first argument not 0";
    EXPECT_EQ(batCheckItemUse(6), 32) << "not kind 4";
    EXPECT_EQ(batCheckItemUse(99), 32) << "no record";
}

} // namespace
} // namespace battletest
