// The special rooms' pick over a generated floor's rooms, the turn-end check
// with the trip's turn limit and the monster room, the switch cell, the
// great boss's goal and the threat check after a move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DungeonTestSupport.h"
#include "GameLayer/AI/BossRules.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "support/DataTableWriter.h"
#include "support/PresentationRecorder.h"
#include "support/TuningParamTable.h"

namespace {

using namespace testsupport;

class RoomEvents : public DungeonTest {
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        clear();
    }
    void TearDown() override
    {
        clear();
        loadTuningParams({});
        DungeonTest::TearDown();
    }
    static void clear()
    {
        dunRoomEventsReset();
        mapReleaseAllChrSlots();
        *chrGetPlayer() = PC_CHR();
        chrSetVorlanth(nullptr);
        playerWorkReset();
        runReset();
        progReset();
        gameModeReset();
        dataTablesInit();
        dunLoopReset();
        TurnPhaseCtrl::Init(TurnCallbacks{});
        TurnPhaseCtrl::Reset(false);
    }

    // Three rooms side by side, none excluded.
    static DunRoomList threeRooms()
    {
        DunRoomList list;
        list.count = 3;
        list.rooms[0] = {1, 1, 5, 5, 0};
        list.rooms[1] = {10, 1, 15, 6, 0};
        list.rooms[2] = {20, 2, 24, 8, 0};
        return list;
    }

    // The next mgsRandInt (1, 1000) answers the draw; the swaps after it
    // come from the fixture's seed.
    static void drawNext(int draw)
    {
        const int raw[] = {draw - 1};
        mgsRandTestQueue(raw, 1);
    }

    // The turn order after n player turns, every phase ending at once.
    static void playerTurns(int n)
    {
        TurnCallbacks quick;
        quick.playerDone = [] { return true; };
        quick.partyDone = [] { return true; };
        quick.enemiesDone = [] { return true; };
        TurnPhaseCtrl::Init(quick);
        for (int i = 0; i < n; ++i)
            TurnPhaseCtrl::Update();
        ASSERT_EQ(TurnPhaseCtrl::GetTurnCount(), n);
    }

    std::vector<std::uint8_t> regData_;
};

TEST_F(RoomEvents, ASpecialRoomOnEightPercentOfFloorsInARoomNotUsedYet)
{
    const DunRoomList rooms = threeRooms();
    struct Case {
        int draw;
        bool setUp;
    } const cases[] = {{80, true}, {81, false}, {1, true}, {1000, false}};
    for (const Case& c : cases) {
        clear();
        drawNext(c.draw);
        CMapEveIHouse& items = roomEveItemHouse();
        EXPECT_EQ(items.SetUp(rooms), c.setUp) << c.draw;
        EXPECT_EQ(items.IsActive(), c.setUp);
        EXPECT_EQ(items.IsArmed(), c.setUp);
        EXPECT_EQ(roomEveUsedCount(), c.setUp ? 1 : 0);
    }

    // The item room takes its room's rectangle as it is; the monster room
    // ends one cell before it in both directions, and a second pick never
    // takes a used room.
    clear();
    drawNext(1);
    ASSERT_TRUE(roomEveItemHouse().SetUp(rooms));
    const int itemRoom = roomEveUsedRoom(0);
    const DunRoom& first = rooms.rooms[itemRoom];
    int area[4];
    roomEveItemHouse().GetInnerRect(area);
    EXPECT_EQ((std::vector<int>(area, area + 4)), (std::vector<int>{first.x0, first.y0, first.x1, first.y1}));
    drawNext(1);
    ASSERT_TRUE(roomEveMonsterHouse().SetUp(rooms));
    const int monsterRoom = roomEveUsedRoom(1);
    EXPECT_NE(monsterRoom, itemRoom);
    const DunRoom& second = rooms.rooms[monsterRoom];
    roomEveMonsterHouse().GetInnerRect(area);
    EXPECT_EQ((std::vector<int>(area, area + 4)), (std::vector<int>{second.x0, second.y0, second.x1 - 1, second.y1 - 1}));
    CMapEveMHouse& monster = roomEveMonsterHouse();
    EXPECT_TRUE(monster.ContainsArmed(second.x0, second.y1 - 1));
    EXPECT_FALSE(monster.Contains(second.x1, second.y0)) << "one before the room's end";
    monster.Disarm();
    EXPECT_FALSE(monster.ContainsArmed(second.x0, second.y0));
    EXPECT_TRUE(monster.Contains(second.x0, second.y0));

    // A floor whose rooms are all used, all excluded, or that has none.
    drawNext(1);
    CMapEveIHouse third;
    third.Init();
    EXPECT_TRUE(third.SetUp(rooms));
    drawNext(1);
    CMapEveIHouse fourth;
    fourth.Init();
    EXPECT_FALSE(fourth.SetUp(rooms)) << "3 rooms, 3 used";
    EXPECT_FALSE(fourth.IsActive());
    roomEveResetUsedRooms();
    DunRoomList excluded = threeRooms();
    for (int i = 0; i < 3; ++i)
        excluded.rooms[i].excluded = 1;
    drawNext(1);
    EXPECT_FALSE(fourth.SetUp(excluded));
    drawNext(1);
    EXPECT_FALSE(fourth.SetUp(DunRoomList{}));
    // Only the room left open is ever picked.
    excluded.rooms[1].excluded = 0;
    for (int i = 0; i < 5; ++i) {
        roomEveResetUsedRooms();
        drawNext(1);
        ASSERT_TRUE(fourth.SetUp(excluded));
        EXPECT_EQ(roomEveUsedRoom(0), 1);
    }
}

TEST_F(RoomEvents, TheGeneratorsRoomsWithTheStartRoomExcluded)
{
    FloorGenerator generator;
    generator.rangeCount = 2;
    generator.ranges[0].roomColStart = 2;
    generator.ranges[0].roomRowStart = 3;
    generator.ranges[0].roomColEnd = 8;
    generator.ranges[0].roomRowEnd = 9;
    generator.ranges[1].hasStart = 1;
    const DunRoomList list = dunRoomListFrom(generator);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.rooms[0].x0, 2);
    EXPECT_EQ(list.rooms[0].y1, 9);
    EXPECT_EQ(list.rooms[0].excluded, 0);
    EXPECT_EQ(list.rooms[1].excluded, 1);
}

TEST_F(RoomEvents, TheTurnEndCheckStartsTheTripEventAndTheMonsterRoom)
{
    PC_CHR& player = *chrGetPlayer();
    loadTuningParams({{207, 20.0f}});
    struct Case {
        const char* what;
        int kind;
        int turns;
        int modeBit49;
        int flag0;
        int state;
        int action;
        int expected;
    } const cases[] = {
        {"a town trip reaches 20 turns, mid-floor", 3, 20, 0, 0, 28, 0, 26},
        {"past 20 as well", 3, 23, 0, 0, 28, 0, 26},
        {"19 turns", 3, 19, 0, 0, 28, 0, 28},
        {"not a town trip", 1, 20, 0, 0, 28, 0, 28},
        {"mode bit 49", 3, 20, 1, 0, 28, 0, 28},
        {"game flag 0", 3, 20, 0, 1, 28, 0, 28},
        {"the player acts", 3, 20, 0, 0, 28, kActWalk, 0},
        {"not the command state", 3, 20, 0, 0, 29, 0, 0},
        {"no turn yet", 3, 0, 0, 0, 28, 0, 28},
    };
    for (const Case& c : cases) {
        clear();
        loadTuningParams({{207, 20.0f}});
        runSetDungeonKind(c.kind);
        if (c.modeBit49)
            gameModeGet().modeBits[49 >> 3] |= 1u << (49 & 7);
        if (c.flag0)
            progSetFlag(0);
        playerTurns(c.turns);
        playerSetAction(c.action);
        player.SetDashing(1);
        EXPECT_EQ(dunTurnEndCheck(c.state), c.expected) << c.what;
        EXPECT_EQ(dunTripEventPending(), c.expected == 26 ? 4 : 0) << c.what;
        EXPECT_EQ(player.IsDashing(), c.expected == 26 ? 0 : 1) << c.what;
    }
    // A count is examined once: the same count again gives no event.
    clear();
    loadTuningParams({{207, 20.0f}});
    runSetDungeonKind(3);
    playerTurns(20);
    EXPECT_EQ(dunTurnEndCheck(28), 26);
    dunTripEventStart();
    EXPECT_TRUE(dunTripEventEndsTrip());
    EXPECT_EQ(dunTripEventPending(), 0) << "taken";
    EXPECT_EQ(dunTurnEndCheck(28), 28);
    EXPECT_EQ(dunTripLimitLastCount(), 20);

    // The armed monster room under the player: 25, once.
    clear();
    CMapEveMHouse& room = roomEveMonsterHouse();
    room.active = room.armed = 1;
    room.rect[0] = room.rect[1] = 2;
    room.rect[2] = room.rect[3] = 4;
    player.cellX = 3;
    player.cellZ = 4;
    player.SetDashing(1);
    EXPECT_EQ(dunTurnEndCheck(28), 25);
    EXPECT_EQ(player.IsDashing(), 0);
    room.Disarm();
    EXPECT_EQ(dunTurnEndCheck(28), 28) << "entering a second time does nothing";
}

TEST_F(RoomEvents, ASwitchClosesTheGatesOfItsIdAndShowsItsText)
{
    build(asciiMap({"......", "......"}));
    PresentationRecorder shown;
    struct Gate {
        int x;
        int id;
    } const gates[] = {{0, 3}, {1, 3}, {2, 4}};
    for (const Gate& g : gates) {
        DunCell* cell = dunGetCellRecord(0, g.x);
        cell->kind = kCellKindGate;
        cell->param0 = static_cast<std::uint16_t>(g.id);
        cell->param1 = 0;
    }
    DunCell* sw = dunGetCellRecord(1, 4);
    sw->kind = 11;
    sw->param0 = 3;
    sw->param1 = 5;
    PC_CHR& player = *chrGetPlayer();
    player.cellX = 4;
    player.cellZ = 1;
    player.SetTurnActive(0);
    playerSetAction(kActArrived);
    dunLoopSetFrames(0);
    EXPECT_EQ(dunStateSwitchCell(), 28);
    EXPECT_EQ(dunGetCellRecord(0, 0)->param1, 1);
    EXPECT_EQ(dunGetCellRecord(0, 1)->param1, 1);
    EXPECT_EQ(dunGetCellRecord(0, 2)->param1, 0) << "another id";
    EXPECT_EQ(sw->kind, 0) << "used";
    EXPECT_EQ(shown.lines("log"), std::vector<std::string>{"log 374"});
    EXPECT_EQ(player.IsTurnActive(), 1);
    EXPECT_EQ(playerGetActionState(), kActIdle);
    // A switch without a text shows none.
    sw->kind = 11;
    sw->param1 = 0;
    shown.clear();
    dunStateSwitchCell();
    EXPECT_TRUE(shown.lines("log").empty());
}

TEST_F(RoomEvents, TheGreatBossReachesItsGoalOnAGoalCellOrTheRoutesFirstRow)
{
    // Range table 0, row 0: the boss's own cell and the two cells ahead.
    regData_ = rangeTableRegData(0, {{{0, 0}, {0, 1}, {0, 2}}});
    ASSERT_TRUE(dataTablesLoadRegData(regData_.data(), static_cast<std::int32_t>(regData_.size())));
    MapFilePlan plan = asciiMap({"........", "........", "........", "........", "........", "........"});
    plan.at(4, 1).flags |= kCellMarked;
    plan.at(4, 6).flags |= kCellMarked;
    build(plan);
    CHR_BASE& boss = putOnCell(0, 3, 0, kChrEnemy);
    boss.SetObjKind(3);
    struct Case {
        const char* what;
        bool present;
        bool onMap;
        bool routeSet;
        int row;
        bool reaches;
    } const cases[] = {
        {"two rows short of the route's first row", true, true, true, 0, false},
        {"its reach ends on the route's row", true, true, true, 2, true},
        {"past it", true, true, true, 3, true},
        {"no great boss", false, true, true, 3, false},
        {"the boss off the map", true, false, true, 3, false},
        {"no route set", true, true, false, 3, false},
    };
    for (const Case& c : cases) {
        dunGoalRouteInit(c.routeSet ? dunGetMap() : nullptr);
        boss.cellZ = static_cast<std::int16_t>(c.row);
        boss.SetActive(c.onMap ? 1 : 0);
        chrSetVorlanth(c.present ? &boss : nullptr);
        EXPECT_EQ(dunBossReachesGoal(), c.reaches) << c.what;
    }
    // A goal cell inside the reach is enough without the route's row.
    chrSetVorlanth(&boss);
    boss.SetActive(1);
    boss.cellX = 7;
    boss.cellZ = 0;
    dunGoalRouteInit(dunGetMap());
    EXPECT_FALSE(dunBossReachesGoal());
    dunSetCellFlagBit(2, 7, 5);
    EXPECT_TRUE(dunCellIsGoal(7, 2));
    EXPECT_TRUE(dunBossReachesGoal());
    // An empty route: no first cell to read, the goal is never reached.
    build(asciiMap({"........", "........", "........"}));
    dunGoalRouteInit(dunGetMap());
    ASSERT_EQ(dunGetMarkedCount(), 0);
    boss.cellX = 3;
    boss.cellZ = 2;
    EXPECT_FALSE(dunBossReachesGoal());
}

TEST_F(RoomEvents, TheThreatCheckSparesAPlayerUsingASkillButTheBossStillAnswers)
{
    // Range table 0, row 0: a 3 x 3 block round the character.
    std::vector<std::pair<int, int>> block;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            block.push_back({dx, dz});
    regData_ = rangeTableRegData(0, {block});
    ASSERT_TRUE(dataTablesLoadRegData(regData_.data(), static_cast<std::int32_t>(regData_.size())));
    loadTuningParams({{249, 100.0f}});
    build(asciiMap({"..........", "..........", "..........", "..........", "..........", ".........."}));
    PresentationRecorder shown;
    // An enemy follower whose area covers the player; the player stands on
    // a cell that carries its kind's route mark.
    CHR_BASE& follower = putOnCell(1, 5, 2, kChrEnemy);
    follower.SetKind(kChrEnemy);
    follower.SetSpawnKind(2);
    follower.atk = 50;
    PC_CHR& player = *chrGetPlayer();
    player.SetKind(kChrPlayer);
    player.SetObjKind(1);
    player.SetBaseMaxHp(200);
    player.cellX = 5;
    player.cellZ = 3;
    dunSetCellOccupant(3, 5, 1, &player);
    dunSetRouteMark(3, 5, 1);
    struct Case {
        int skill;
        std::uint64_t hpAfter;
    } const cases[] = {{0, 100}, {7, 200}};
    for (const Case& c : cases) {
        player.SetHp(200, 0);
        player.SetCurrentSkill(c.skill);
        dunThreatCheck(&player);
        EXPECT_EQ(player.GetHp(), c.hpAfter) << "skill " << c.skill;
    }
    // With a great boss holding a guard, the boss pushes the player on even
    // while the skill spares it the damage.
    CHR_BASE& boss = putOnCell(2, 9, 5, kChrEnemy);
    chrSetVorlanth(&boss);
    CHR_BASE& holder = putOnCell(3, 5, 0, kChrEnemy);
    holder.GetParams()[0] = 1; // one cell away from the holder
    bossAiState(&boss).guardHolder = &holder;
    player.SetHp(200, 0);
    shown.clear();
    dunThreatCheck(&player);
    EXPECT_EQ(player.GetHp(), 200u);
    EXPECT_EQ(player.cellZ, 4) << "pushed along the line from the holder";
    // The push, then the guard ends: the holder's push was its last.
    EXPECT_EQ(shown.lines("log"), (std::vector<std::string>{"log 671", "log 672"}));
    bossAiState(&boss).guardHolder = nullptr;
}

} // namespace
