// The dungeon loop's event and ending states, run through the loop itself:
// the death check with its revivals, the death's road to the results with
// the penalty, leaving, giving up, the goal and the boss's goal, the floor
// started again, the key items that go to the storage at the goal, the
// last-resort skill and the great boss's defeat with its next form.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "DungeonEvents.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DungeonEndings.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/window/Fade.h"
#include "support/ObjectModelFake.h"
#include "support/ChrTableWriters.h"
#include "support/DataTableWriter.h"
#include "support/ItemTableWriter.h"
#include "support/MapFileWriter.h"
#include "support/PresentationRecorder.h"
#include "support/TuningParamTable.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

using namespace testsupport;

namespace {

// The request events on file: the floor start of floor 12 and the death
// event, each marking that it ran with a flag of its own.
constexpr int kEventFloor = 12;
constexpr int kFloorEventFlag = 3112;
constexpr int kDeathEventFlag = 3102;

} // namespace

std::vector<EvtFile> dungeonEndingsEventFiles()
{
    return {{3, kEventFloor, EvtWriter().op(kHvStart).op(kHvFlagOn, {kFloorEventFlag}).end().build()},
            {8, 2, EvtWriter().op(kHvStart).op(kHvFlagOn, {kDeathEventFlag}).end().build()}};
}

namespace {

constexpr int kBossId = 2;
constexpr int kReviveSkill = 1;
constexpr std::uint16_t kPotion = 1;
constexpr std::uint16_t kKeyItem = 2;   // definition kind 21
constexpr std::uint16_t kLastKeyItem = 3; // definition kind 27

// A question box that answers as the test says, once asked.
struct ScriptedQuestion : DunQuestionPort {
    std::vector<int> asked;  // kinds, in order
    int answer = 1;          // 1 yes / OK, 6 no
    void open(int kind, const char*) override { asked.push_back(kind); }
    int result() override { return asked.empty() ? 0 : answer; }
};

class DungeonEndings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mountDungeonTestEvents());
        clear();
        dunQuestionInstall(&question);
        ASSERT_GE(VxPad_Init(2), 0); // the player update reads the pad
    }
    void TearDown() override
    {
        VxPad_Term();
        dunQuestionInstall(nullptr);
        clear();
        skillTable().Load(nullptr, 0);
        loadTuningParams({});
    }

    static void clear()
    {
        dunFloorLoadJoin();
        reqEveClose();
        dunLoopReset();
        dunMenuRequestClear();
        dunEndingsReset();
        playerWorkReset();
        dunTurnWorkReset();
        mapReleaseAllChrSlots();
        for (int i = 0; i < kMapChrSlots; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
        *chrGetPlayer() = PC_CHR();
        for (int i = 0; i < kSupportSlots; ++i)
            *chrGetSupport(i) = SUP_CHR();
        chrSetVorlanth(nullptr);
        dunRoomEventsReset();
        dataTablesInit();
        dunMapReset();
        runReset();
        progReset();
        itemBoxResetAll();
        optChrGetPartyStock()->Clear();
        optChrGetOwnedStock()->Clear();
        fadeResetAll();
        dunSetReturnToTitle(0);
        dunSetDefeatedBossId(-1);
        TurnPhaseCtrl::Init(turnDefaultCallbacks());
        TurnPhaseCtrl::Reset(false);
    }

    // Status records 0..2 (2 is great boss 1), the revive skill, three
    // items; hit points up to the base maximum (parameter 249, percent).
    void loadTables()
    {
        ASSERT_TRUE(loadTuningParams({{249, 100.0f}}));
        std::vector<StatusRecordFields> records(3);
        records[kBossId].bossIndex = 1;
        status_ = statusTable(records);
        ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
        std::vector<SkillRecordFields> skills(2);
        skills[kReviveSkill].abilityKey = 13;
        skills[kReviveSkill].values[0] = 50; // half the hit points
        skills_ = skillRecords(skills);
        ASSERT_TRUE(skillTable().Load(skills_.data(), skills_.size()));
        std::vector<ItemDefinitionFields> items(4);
        items[kPotion].kind = 5;
        items[kKeyItem].kind = 21;
        items[kLastKeyItem].kind = 27;
        items_ = itemDefinitionFile(items);
        ASSERT_TRUE(itemLoadDefinitions(items_.data(), static_cast<std::int32_t>(items_.size())));
    }

    // The player down: no hit points left and its death motion run.
    static PC_CHR& fallenPlayer(int dungeonKind)
    {
        runSetDungeonKind(dungeonKind);
        PC_CHR& player = *chrGetPlayer();
        player.SetKind(kChrPlayer);
        player.SetBaseMaxHp(200);
        player.SetHp(0, 0);
        player.SetChrId(1);
        player.SetState(99);
        player.stateTimer = 45;
        player.SetCapacity(10);
        return player;
    }

    // The great boss in map slot 0 at (x, z).
    static CHR_BASE& boss(int x, int z, std::uint64_t hp)
    {
        CHR_BASE& chr = *mapGetChrSlot(0);
        chr.SetChrId(kBossId);
        chr.SetKind(kChrEnemy);
        chr.SetObjKind(3);
        chr.SetBaseMaxHp(1000);
        chr.SetHp(hp, 0);
        chr.active = 1;
        chr.cellX = static_cast<std::int16_t>(x);
        chr.cellZ = static_cast<std::int16_t>(z);
        chrSetVorlanth(&chr);
        return chr;
    }

    // The boss's attack range (range table 0, row 0) reaches two rows on, to
    // a goal route that begins on row 12.
    void bossAtGoal()
    {
        regData_ = rangeTableRegData(0, {{{0, 2}}});
        ASSERT_TRUE(dataTablesLoadRegData(regData_.data(), static_cast<std::int32_t>(regData_.size())));
        DungeonMap* map = dunGetMap();
        map->markedCells[0][0] = 10;
        map->markedCells[0][1] = 12;
        map->markedCount = 1;
        dunGoalRouteInit(map);
    }

    static void bagAdd(std::uint16_t id, int n)
    {
        ASSERT_TRUE(itemGetBag()->AddById(id, false, n));
    }

    static int countIn(ItemBox* box, std::uint16_t id)
    {
        int n = 0;
        for (int i = 0; i < box->GetLength(); ++i)
            if (box->GetItem(i)->id == id)
                n += box->GetCount(i);
        return n;
    }

    // Runs frames of the loop from a state until it reaches one of the
    // stops (or 82 ends the run); the states passed through, each once. The
    // file layer is pumped each frame, as the frame loop does, and a read it
    // has under way is waited for.
    static std::vector<int> road(int from, std::initializer_list<int> stops = {}, int limit = 400)
    {
        dunLoopSetState(from);
        std::vector<int> states{from};
        for (int i = 0; i < limit; ++i) {
            pumpFiles();
            if (dunMainLoop() == 0)
                break;
            const int s = dunLoopGetState();
            if (s != states.back())
                states.push_back(s);
            bool stop = false;
            for (int t : stops)
                stop = stop || s == t;
            if (stop)
                break;
        }
        return states;
    }

    ScriptedQuestion question;
    std::vector<std::uint8_t> status_, skills_, items_, regData_;
};

TEST_F(DungeonEndings, TheDeathCheckRevivesOrLetsThePlayerDie)
{
    loadTables();
    struct Case {
        const char* what;
        bool reviveSkill;
        bool reviveUsed;  // the skill saved the player once already
        bool effect27;
        bool motionDone;
        int state;        // after the frame
        std::uint64_t hp; // after the frame
    } const cases[] = {
        {"the revive skill brings half the hit points back", true, false, false, true, 28, 100},
        {"effect 27 brings all of them back, also after the skill was used", true, true, true, true, 28, 200},
        {"effect 27 without the skill", false, false, true, true, 28, 200},
        {"nothing left: the player dies", true, true, false, true, 39, 0},
        {"nothing happens before the death motion has run", false, false, false, false, 28, 0},
    };
    for (const Case& c : cases) {
        clear();
        PC_CHR& player = fallenPlayer(2);
        if (c.reviveSkill) {
            ASSERT_TRUE(player.AddSkill(kReviveSkill));
        }
        if (c.reviveUsed) {
            // The first death uses the skill up.
            dunLoopSetState(28);
            dunMainLoop();
            ASSERT_TRUE(dunReviveSkillUsed());
            player.SetHp(0, 0);
            player.SetState(99);
        }
        if (c.effect27)
            player.AddEffect(27, 1, 99, 2);
        // The frame's player update counts the death motion on by one
        // before the check: 44 frames run after it, the motion needs 45.
        player.stateTimer = c.motionDone ? 45 : 43;
        dunLoopSetState(28);
        dunMainLoop();
        EXPECT_EQ(dunLoopGetState(), c.state) << c.what;
        EXPECT_EQ(player.GetHp(), c.hp) << c.what;
        EXPECT_FALSE(player.HasEffect(27)) << c.what;
        if (c.state == 28 && c.motionDone) {
            EXPECT_EQ(player.GetState(), 0) << c.what;
        }
    }
}

TEST_F(DungeonEndings, BeforeAGreatBossTheLastResortSkillComesFirst)
{
    loadTables();
    struct Case {
        const char* what;
        int kind;
        bool effect27;
        bool reviveSkill;
        int state;
    } const cases[] = {
        {"kind 1, nothing left", 1, false, false, 53},
        {"effect 27 revives instead", 1, true, false, 29},
        {"the revive skill blocks it", 1, false, true, 29},
        {"no last resort outside kind 1", 2, false, false, 39},
    };
    for (const Case& c : cases) {
        clear();
        PC_CHR& player = fallenPlayer(c.kind);
        boss(10, 10, 500);
        if (c.effect27)
            player.AddEffect(27, 1, 99, 2);
        if (c.reviveSkill) {
            ASSERT_TRUE(player.AddSkill(kReviveSkill));
        }
        dunLoopSetState(29);
        dunMainLoop();
        EXPECT_EQ(dunLoopGetState(), c.state) << c.what;
    }
}

TEST_F(DungeonEndings, AKindOneDeathPaysThePenaltyOnceThenShowsTheResult)
{
    loadTables();
    fallenPlayer(1);
    progSetCharaFlag(1, 1);
    progSetCharaFlag(4, 1); // a partner is left
    bagAdd(kPotion, 3);
    itemGetBag()->GetItem(0)->SetDamaged(true);
    runAddMoneyPicked(500);
    const std::vector<int> states = road(39, {48});
    EXPECT_EQ(states, (std::vector<int>{39, 64, 66, 48}));
    EXPECT_EQ(runGetOutcome(), 1);
    EXPECT_TRUE(progTestFlag(228));
    EXPECT_EQ(itemGetBag()->GetLength(), 0);
    EXPECT_EQ(runGetMoneyPicked(), 0u);
    EXPECT_EQ(progIsCharaFlagSet(1), 0);
    EXPECT_EQ(chrGetPlayer()->GetReviveCount(), 0);
    // The death event (kind 8, id 2) ran on the way.
    EXPECT_EQ(reqEveGetRequest().kind, 8);
    EXPECT_EQ(reqEveGetRequest().id, 2);
    EXPECT_TRUE(progTestFlag(kDeathEventFlag));
}

TEST_F(DungeonEndings, TheRunOverHasOneWayOutAndRunsThePenaltyOnce)
{
    loadTables();
    struct Case {
        const char* what;
        int kind;
        std::uint64_t bossHp; // -1 no boss
        int bossIndex;
        bool partnerLeft;
        bool prologue;
        int next;
    } const cases[] = {
        {"kind 1, boss alive, a partner left", 1, 500, 1, true, false, 48},
        {"kind 1, boss alive, prologue", 1, 500, 1, true, true, 49},
        {"kind 1, boss alive, nobody left", 1, 500, 1, false, false, 82},
        {"kind 1, the last boss down", 1, 0, 3, true, false, 82},
        {"kind 1, a boss other than the last at 0", 1, 0, 1, true, false, 48},
        {"kind 1 without a boss", 1, ~0ull, 1, true, false, 48},
        {"kind 2", 2, 500, 1, true, false, 47},
        {"kind 5", 5, 500, 1, true, false, 48},
    };
    for (const Case& c : cases) {
        clear();
        fallenPlayer(c.kind);
        if (c.bossHp != ~0ull)
            boss(10, 10, c.bossHp);
        runSetBossIndex(c.bossIndex);
        if (c.partnerLeft)
            progSetCharaFlag(4, 1);
        if (c.prologue)
            progSetFlag(0);
        bagAdd(kPotion, 2);
        itemCopyBagForRun();
        const std::vector<int> states = road(66, {47, 48, 49});
        ASSERT_GE(states.size(), 2u) << c.what;
        EXPECT_EQ(states[1], c.next) << c.what;
        EXPECT_EQ(std::count(states.begin(), states.end(), 67), 0) << c.what;
        EXPECT_EQ(runGetOutcome(), 1) << c.what;
        EXPECT_TRUE(progTestFlag(228)) << c.what;
        // Kinds 1 and 5 lose the bag, others get back the bag they set out with.
        EXPECT_EQ(countIn(itemGetBag(), kPotion), c.kind == 2 ? 2 : 0) << c.what;
        EXPECT_EQ(runGetExitKind(), c.kind == 2 ? 2 : 0) << c.what;
    }
}

TEST_F(DungeonEndings, CharacterElevenWithFlag96RetriesTheFloorWithoutAPenalty)
{
    loadTables();
    PC_CHR& player = fallenPlayer(1);
    player.SetChrId(11);
    progSetFlag(96);
    bagAdd(kPotion, 2);
    EXPECT_EQ(road(66, {81}), (std::vector<int>{66, 81}));
    EXPECT_EQ(countIn(itemGetBag(), kPotion), 2);
    EXPECT_FALSE(progTestFlag(228));
}

TEST_F(DungeonEndings, LeavingThroughTheMenu)
{
    struct Case {
        const char* what;
        int kind;
        bool flag197;
        bool flag17;
        int answer;
        std::vector<int> road;
        int outcome;
    } const cases[] = {
        {"flag 197 refuses without a question", 1, true, false, 1, {43, 29}, -1},
        {"no goes back to the map", 1, false, false, 6, {43, 29}, -1},
        {"yes leaves", 1, false, false, 1, {43, 47}, 2},
        {"after the leave event, yes asks the event again and leaves", 1, false, true, 1, {43, 62, 47}, 2},
        {"after the leave event, no goes back to the map", 1, false, true, 6, {43, 62, 29}, -1},
    };
    for (const Case& c : cases) {
        clear();
        runSetDungeonKind(c.kind);
        runSetOutcome(-1);
        if (c.flag197)
            progSetFlag(197);
        if (c.flag17)
            progSetFlag(17);
        question.asked.clear();
        question.answer = c.answer;
        EXPECT_EQ(road(43, {29, 47}), c.road) << c.what;
        EXPECT_EQ(runGetOutcome(), c.outcome) << c.what;
        EXPECT_EQ(question.asked.size(), c.flag197 ? 0u : 1u) << c.what;
        EXPECT_FALSE(progTestFlag(18) || progTestFlag(19)) << c.what;
    }
}

TEST_F(DungeonEndings, GivingUpFadesOutAndReturnsToTheTitle)
{
    runSetDungeonKind(1);
    question.answer = 1;
    dunLoopSetState(45);
    int frames = 0;
    while (dunMainLoop() != 0 && frames < 100) {
        fadeDrawFrame();
        ++frames;
    }
    // The question's frame, the answer's, the 10-frame fade, the frame that
    // sees it end and 10 frames after it.
    EXPECT_EQ(frames, 23);
    EXPECT_EQ(dunGetReturnToTitle(), 1);
    EXPECT_TRUE(fadeIsOpaque(kFadeScreenSlot));
    EXPECT_EQ(dunNextPart(), 60);

    // No keeps the run going.
    clear();
    question.asked.clear();
    question.answer = 6;
    EXPECT_EQ(road(45, {29}), (std::vector<int>{45, 29}));
    EXPECT_EQ(dunGetReturnToTitle(), 0);
}

TEST_F(DungeonEndings, TheGoalMovesKeyItemsAndTheRunsGainsToTheStorage)
{
    loadTables();
    // The run set out with 2 potions and came back with 9, a key item and
    // two of the last key kind. The storage keeps one stack of at most 9.
    struct Case {
        int stored;  // potions in the storage before
        int bagLeft; // potions in the bag after
    } const cases[] = {{0, 2}, {5, 5}, {9, 9}};
    for (const Case& c : cases) {
        clear();
        runSetDungeonKind(1);
        chrGetPlayer()->SetKind(kChrPlayer);
        chrGetPlayer()->SetBaseMaxHp(10);
        chrGetPlayer()->SetHp(10, 0);
        bagAdd(kPotion, 2);
        itemCopyBagForRun();
        ItemBox* bag = itemGetBag();
        bag->Clear();
        bagAdd(kPotion, 9);
        bagAdd(kKeyItem, 1);
        bagAdd(kLastKeyItem, 2);
        ItemBox* storage = itemGetStorage();
        if (c.stored > 0) {
            ASSERT_TRUE(storage->AddById(kPotion, false, c.stored));
        }

        EXPECT_EQ(road(40, {47}), (std::vector<int>{40, 47}));
        EXPECT_EQ(runGetOutcome(), 0);
        EXPECT_TRUE(progTestFlag(216));
        EXPECT_EQ(countIn(bag, kKeyItem), 0);
        EXPECT_EQ(countIn(bag, kLastKeyItem), 0);
        EXPECT_EQ(countIn(storage, kKeyItem), 1);
        EXPECT_EQ(countIn(storage, kLastKeyItem), 2);
        EXPECT_EQ(countIn(bag, kPotion), c.bagLeft) << c.stored;
        EXPECT_EQ(countIn(storage, kPotion), c.stored + 9 - c.bagLeft) << c.stored;
        for (int i = 0; i < storage->GetLength(); ++i)
            EXPECT_LE(storage->GetCount(i), 9);
    }
}

TEST_F(DungeonEndings, TheGreatBossAtItsGoalLine)
{
    loadTables();
    struct Case {
        const char* what;
        int kind;
        int revives;
        int bossState;
        int state;
    } const cases[] = {
        {"revives left: the message", 1, 1, 0, 71},
        {"no revives left in kind 1: the boss's goal sequence", 1, 0, 0, 72},
        {"another dungeon kind", 2, 0, 0, 71},
        {"the boss busy in its action", 1, 1, 2, 28},
    };
    for (const Case& c : cases) {
        clear();
        runSetDungeonKind(c.kind);
        chrGetPlayer()->SetKind(kChrPlayer);
        chrGetPlayer()->SetBaseMaxHp(10);
        chrGetPlayer()->SetHp(10, 0);
        chrGetPlayer()->SetReviveCount(c.revives);
        chrGetPlayer()->SetDashing(1);
        boss(10, 10, 500).SetState(c.bossState);
        bossAtGoal();
        dunLoopSetState(28);
        dunMainLoop();
        EXPECT_EQ(dunLoopGetState(), c.state) << c.what;
        EXPECT_EQ(chrGetPlayer()->IsDashing(), c.state == 72 ? 0 : 1) << c.what;
    }
    // The message ends the run with outcome 4.
    clear();
    runSetDungeonKind(1);
    EXPECT_EQ(road(71, {47}), (std::vector<int>{71, 47}));
    EXPECT_EQ(runGetOutcome(), 4);
    // Kind 1 plays the boss's goal sequence and goes on.
    clear();
    runSetDungeonKind(1);
    chrGetPlayer()->SetKind(kChrPlayer);
    chrGetPlayer()->SetBaseMaxHp(10);
    chrGetPlayer()->SetHp(10, 0);
    const CHR_BASE* goal = &boss(10, 10, 500);
    testsupport::PresentationRecorder shown;
    EXPECT_EQ(road(72, {28}), (std::vector<int>{72, 28}));
    // Effect 114 plays on the boss as it reaches the line.
    int goalEffects = 0;
    for (const testsupport::PresentationRecorder::Event& e : shown.events())
        goalEffects += e.kind == testsupport::PresentationRecorder::Kind::EffectPlay && e.a == 114 && e.chr == goal;
    EXPECT_EQ(goalEffects, 1);
}

TEST_F(DungeonEndings, TheFloorStartsAgainWithBossAndPartyInPlace)
{
    loadTables();
    for (bool startCell : {true, false}) {
        clear();
        runSetDungeonKind(1);
        runSetEntryPoint(0);
        MapFilePlan plan = asciiMap({"##########",
                                     "#........#",
                                     "#........#",
                                     "#........#",
                                     "#........#",
                                     "##########"});
        plan.at(1, 1).kind = 1; // the entry cell, index 0
        if (startCell) {
            plan.at(2, 6).kind = 3;
            plan.at(2, 6).param[0] = 999;
        }
        const std::vector<std::uint8_t> map = mapFile(plan);
        ASSERT_TRUE(dunBuildGridFromMapFile(map.data(), map.size(), 1.0f));

        PC_CHR& player = *chrGetPlayer();
        player.SetKind(kChrPlayer);
        player.SetBaseMaxHp(10);
        player.SetHp(10, 0);
        player.SetObjKind(1);
        player.active = 1;
        player.cellX = 4;
        player.cellZ = 4;
        player.SetTurnActive(1);
        CHR_BASE& great = boss(2, 4, 500);
        // A support halfway through a step.
        SUP_CHR& support = *chrGetSupport(0);
        support.active = 1;
        support.moveTo[0] = 3.5f;
        support.moveTo[2] = 2.5f;
        support.position[0] = 3.0f;
        support.position[2] = 2.5f;
        support.SetState(1);
        support.CChrTurn::SetHold(1);

        dunLoopSetState(81);
        int frames = 0;
        while (dunLoopGetState() == 81 && frames < 60) {
            dunMainLoop();
            fadeDrawFrame();
            ++frames;
        }
        EXPECT_EQ(dunLoopGetState(), 29);
        EXPECT_EQ(player.cellX, 1);
        EXPECT_EQ(player.cellZ, 1);
        EXPECT_EQ(dunGetCellChr(1, 1), &player);
        EXPECT_EQ(player.IsTurnActive(), 0);
        EXPECT_EQ(player.GetDashState(), 1);
        EXPECT_EQ(support.position[0], 3.5f);
        EXPECT_EQ(support.GetState(), 0);
        EXPECT_EQ(support.IsTurnActive(), 1);
        EXPECT_EQ(support.hold, 0);
        if (startCell) {
            EXPECT_EQ(great.cellX, 6);
            EXPECT_EQ(great.cellZ, 2);
            EXPECT_EQ(great.position[0], dunCellToWorld(6));
        } else {
            // No start cell on the floor: the boss stays where it stood.
            EXPECT_EQ(great.cellX, 2);
            EXPECT_EQ(great.cellZ, 4);
        }
    }
}

TEST_F(DungeonEndings, TheFloorStartEventRunsOrTheRunGoesOn)
{
    runSetFloorId(kEventFloor + 1); // no event on file
    dunLoopSetReturnState(21);
    dunSetDefeatedBossId(5);
    EXPECT_EQ(road(58, {21}), (std::vector<int>{58, 21}));
    EXPECT_EQ(dunLoopGetReturnState(), 28);
    EXPECT_EQ(dunGetDefeatedBossId(), -1);

    clear();
    runSetFloorId(kEventFloor);
    dunLoopSetState(58);
    dunMainLoop();
    EXPECT_EQ(dunLoopGetState(), 60);
    EXPECT_EQ(reqEveGetRequest().kind, 3);
    EXPECT_EQ(reqEveGetRequest().id, kEventFloor);
    EXPECT_EQ(dunMenuRequest().hidden, 1) << "the HUD slides out for the event";
    // States 60 and 61 run it: here the runner is asked directly.
    pumpFiles();
    EXPECT_TRUE(reqEveUpdate());
    EXPECT_TRUE(progTestFlag(kFloorEventFlag));
}

TEST_F(DungeonEndings, TheEntrySequenceEndsWithTheBannerAndTheDeathEventWaitsForItsEvent)
{
    // No entry sequence on file: the banner opens at once, and with no banner
    // layout to load (reported) it is over on that frame.
    {
        static std::vector<std::string> reports;
        reports.clear();
        const DiagnosticSink previous = diagSetSink([](const char* text) { reports.emplace_back(text); });
        EXPECT_EQ(road(24, {28}), (std::vector<int>{24, 28}));
        diagSetSink(previous);
        EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                                [](const std::string& line) {
                                    return line.find("dunBattleStartBanner") != std::string::npos;
                                }),
                  1)
            << "the banner opened once";
    }

    // The death event keeps state 64 while its file loads and while it runs
    // (its closing frame still reports it running); then the run-over follows.
    clear();
    runSetDungeonKind(2);
    dunLoopSetState(64);
    for (int frame = 0; frame < 5; ++frame)
        dunMainLoop();
    EXPECT_EQ(dunLoopGetState(), 64);
    EXPECT_FALSE(progTestFlag(kDeathEventFlag));
    pumpFiles();
    dunMainLoop();
    EXPECT_EQ(dunLoopGetState(), 64);
    EXPECT_TRUE(progTestFlag(kDeathEventFlag));
    dunMainLoop();
    EXPECT_EQ(dunLoopGetState(), 66);
    EXPECT_EQ(reqEveGetRequest().kind, 8);
    EXPECT_EQ(reqEveGetRequest().id, 2);
    EXPECT_EQ(dunOverlayWork().master, 1);
}

TEST_F(DungeonEndings, TheLastResortSkillStrikesTheBossAndEndsInDeath)
{
    loadTables();
    // Skills 495..499 are set skills (kind 4); the player's statistics are 0,
    // so skill 495 deals 6 x 9,999,999 = 59,999,994 before its cap.
    std::vector<SkillRecordFields> skills(500);
    skills[kReviveSkill].abilityKey = 13;
    for (int id = 495; id <= 499; ++id)
        skills[id].kind = 4;
    skills_ = skillRecords(skills);
    ASSERT_TRUE(skillTable().Load(skills_.data(), skills_.size()));
    ASSERT_TRUE(loadTuningParams({{249, 100.0f}, {250, 100.0f}, {251, 0.0f}}));
    struct Case {
        const char* what;
        std::uint64_t bossHp;
        std::uint64_t bossHpAfter;
        const char* dealt;
    } const cases[] = {
        {"a boss that stands it", 100'000'000, 40'000'006, "59,999,994"},
        {"the damage is capped at the boss's hit points", 1'000, 0, "1,000"},
    };
    for (const Case& c : cases) {
        clear();
        testsupport::PresentationRecorder shown;
        fallenPlayer(1);
        CHR_BASE& great = boss(10, 10, 0);
        great.SetBaseMaxHp(c.bossHp);
        great.SetHp(c.bossHp, 0);
        const std::vector<int> states = road(28, {39});
        EXPECT_EQ(states, (std::vector<int>{28, 53, 39})) << c.what;
        EXPECT_EQ(dunLastResortChosenSkill(), 495) << c.what;
        EXPECT_EQ(great.GetHp(), c.bossHpAfter) << c.what;
        EXPECT_EQ(shown.lines("log 14"), std::vector<std::string>{std::string("log 14 ") + c.dealt}) << c.what;
        EXPECT_EQ(progGetTripResult(), 1) << c.what;
        EXPECT_EQ(runGetMarker(0), 495) << c.what;
        // The event of the skill was asked for (none is on file); the HUD went out.
        EXPECT_EQ(reqEveGetRequest().kind, 8) << c.what;
        EXPECT_EQ(reqEveGetRequest().id, 1) << c.what;
    }
}

TEST_F(DungeonEndings, TheLastResortSkillFollowsThePreferredFlag)
{
    loadTables();
    std::vector<SkillRecordFields> skills(500);
    for (int id = 495; id <= 499; ++id)
        skills[id].kind = 4;
    skills_ = skillRecords(skills);
    ASSERT_TRUE(skillTable().Load(skills_.data(), skills_.size()));
    struct Case {
        std::vector<int> held;
        int flag; // 0 none
        int chosen;
    } const cases[] = {
        {{}, 0, 495},              // none set: 495 is learned
        {{499, 497}, 0, 497},      // the first listed (the set is sorted)
        {{495, 499}, 185, 499},    // the preferred one
        {{495, 497}, 185, 495},    // a preference not held
    };
    for (const Case& c : cases) {
        clear();
        PC_CHR& player = fallenPlayer(1);
        for (int id : c.held)
            ASSERT_TRUE(player.AddSkill(static_cast<std::uint16_t>(id)));
        if (c.flag)
            progSetFlag(c.flag);
        boss(10, 10, 500);
        road(53, {39}, 1000);
        EXPECT_EQ(dunLastResortChosenSkill(), c.chosen) << c.held.size() << " " << c.flag;
        EXPECT_EQ(dunLoopGetState(), 39);
        EXPECT_EQ(player.GetCurrentSkill(), c.chosen);
    }
}

TEST_F(DungeonEndings, AGreatBossDefeatedTakesItsNextFormOrEndsTheRun)
{
    loadTables();
    ASSERT_TRUE(loadTuningParams({{249, 100.0f}, {339, 1000.0f}})); // the trip counter's bound
    struct Case {
        const char* what;
        int kind;
        int bossIndex;
        bool modelHangs;
        int bossIdAfter;
        int tripCounterAfter;
        int exitKind;
    } const cases[] = {
        {"kind 1, not the last: the next form", 1, 1, false, kBossId + 1, 0, 0},
        {"a next form whose model never loads", 1, 1, true, kBossId + 1, 0, 0},
        {"kind 1, the last boss", 1, 3, false, kBossId, 0, 0},
        {"kind 2 counts the trip", 2, 1, false, kBossId, 1, 1},
    };
    for (const Case& c : cases) {
        clear();
        runSetDungeonKind(c.kind);
        runSetBossIndex(c.bossIndex);
        chrGetPlayer()->SetKind(kChrPlayer);
        chrGetPlayer()->SetBaseMaxHp(10);
        chrGetPlayer()->SetHp(10, 0);
        CHR_BASE& great = boss(10, 10, 0);
        CHR_BASE& minion = *mapGetChrSlot(1);
        minion.SetObjKind(3);
        minion.active = 1;
        // Both in motion when the boss falls.
        great.SetMotion(4);
        minion.SetMotion(5);
        testsupport::ObjectModelFakeScope loader;
        loader.fake().hangs = c.modelHangs;
        question.answer = 1;
        testsupport::PresentationRecorder shown;
        dunLoopSetState(59);
        int frames = 0;
        while (dunLoopGetState() == 59 && frames < 2000) {
            dunMainLoop();
            ++frames;
        }
        EXPECT_EQ(dunLoopGetState(), 47) << c.what;
        // A model that never loads holds the form change for its time-out, reported once.
        EXPECT_EQ(frames >= kWaitLimitFrames, c.modelHangs) << c.what << " " << frames;
        EXPECT_EQ(shown.lines("debug").size(), c.modelHangs ? 1u : 0u) << c.what;
        EXPECT_EQ(runGetOutcome(), 0) << c.what;
        EXPECT_EQ(great.GetChrId(), c.bossIdAfter) << c.what;
        EXPECT_EQ(progGetTripCounter(), c.tripCounterAfter) << c.what;
        EXPECT_EQ(runGetExitKind(), c.exitKind) << c.what;
        // The other enemies leave when a boss other than the last falls.
        EXPECT_EQ(minion.GetState(), c.kind == 1 && c.bossIndex != 3 ? 99 : 0) << c.what;
        // The next form starts the enemies on the map over at motion 0; the
        // time-out of a load that hangs outlasts the minion's leaving.
        const bool nextForm = c.bossIdAfter != kBossId;
        EXPECT_EQ(great.GetMotion(), nextForm ? 0 : 4) << c.what;
        EXPECT_EQ(minion.GetMotion(), nextForm && !c.modelHangs ? 0 : 5) << c.what;
        EXPECT_EQ(minion.IsActive() != 0, !c.modelHangs) << c.what;
    }
}

} // namespace
