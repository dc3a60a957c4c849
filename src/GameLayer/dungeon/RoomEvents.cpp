/*
 * Runs the special rooms of generated floors, the turn limit of a trip and the goal line of the
 * great boss. While a floor is built, SetUp claims a room for each special room through one shared
 * list of used rooms. dunTurnEndCheck then turns the player's position and the turn count into a
 * loop state, and that state's handler does its starting work on frame 0 and its update on each
 * frame until it names the next state. All working data sits in file-level objects, so a floor
 * change or a new run has to go through the matching reset functions.
 */
#include "GameLayer/dungeon/RoomEvents.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/PartyTurn.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/Sys3d.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"

namespace {

// A draw above this of 1..1000 gives the floor no such room (8 %).
constexpr int kRoomChance = 80;
constexpr int kRoomPickSwaps = 100;
constexpr int kEnemyAttempts = 5;
constexpr int kCellTries = 16;
constexpr int kRoomItems = 5;
constexpr int kEnemySlots = 50;
constexpr int kItemSlotFirst = 90;
// An item's character slot minus 90 is its object index: slot 90 is object 0, slot 109 would be
// object 19.
constexpr int kItemSlotEnd = 110;
constexpr int kRoomEventMusic = 17;
constexpr int kTurnLimitKind = 4;
constexpr float kGoalRouteHeight = 0.05f;

CMapEveIHouse itemHouse;
CMapEveMHouse monsterHouse;

// Shared by the item room and the monster room, which is what keeps them from claiming the same
// room. The entries are indices into the floor's DunRoomList and mean nothing once another floor's
// list is built.
struct UsedRooms {
    std::int32_t rooms[kUsedRoomCapacity] = {-1, -1, -1, -1};
    std::int32_t count = 0;
} used;

// The monster room's work: the spawned slots and the model loading.
struct MonsterRoom {
    // The first spawnCount entries hold map slots and the rest hold -1. The zeros given here would
    // read as slot 0, a real slot, so clearSpawnList has to run before the list is used.
    std::int32_t spawn[kRoomSpawnCapacity] = {};
    std::int32_t spawnCount = 0;
    std::int32_t modelStep = 0;
    std::int32_t cursor = 0;
    std::int32_t waitFrames = 0;
    // What the sound helper reported as playing when the event began; it is kept apart from
    // floorMusic, which is what gets written back.
    std::int32_t storedBgm = -1;
    // The floor music's number before the room's music replaced it; -1 while
    // the floor plays its own.
    std::int32_t floorMusic = -1;
} monster;

// loadModelsStep goes from start to next, alternates between next and wait once per model, then
// goes through place to done.
enum ModelStep { kModelsStart = 0, kModelsNext = 1, kModelsWait = 2, kModelsPlace = 3, kModelsDone = 4 };

// The turn limit of a town-started trip.
struct TripLimit {
    // Set by the turn-end check and consumed by dunTripEventStart, which carries the outcome over
    // into endsTrip.
    std::int32_t pending = 0;
    // Keeps one turn count from being examined twice, since the check can run again before the
    // count moves on.
    std::int32_t lastCount = 0;
    bool endsTrip = false;
    ChrEveRequest request;
} trip;

struct GoalRoute {
    // Tested for null only; the route's cells come from the grid's marked list.
    const DungeonMap* map = nullptr;
    bool shown = false;
} goal;

void clearSpawnList()
{
    std::fill(std::begin(monster.spawn), std::end(monster.spawn), -1);
    monster.spawnCount = 0;
}

// ---- the monster room's spawns ----

// One attempt: an enemy of the floor's appearance row (entry 0 when the
// drawn one is at its limit) on a suitable free cell of the room.
void spawnOneEnemy(const int area[4])
{
    const int floorId = runGetFloorId();
    const int n = groupGetEnemyCount(floorId);
    // An empty appearance row takes entry 0 without a draw, as a draw from 0 to -1 would have no
    // valid range.
    const int entry = n <= 0 ? 0 : mgsRandInt(0, n - 1);
    int enemyId = groupGetEnemyId(floorId, entry);
    if (!dunEnemyLimitOk(enemyId))
        enemyId = groupGetEnemyId(floorId, 0);
    if (enemyId == 0)
        return;
    // The map slot and a free cell on the floor are both required before the cell search begins,
    // so a full map costs no tries.
    const int slot = mapFindFreeChrSlot(0, kEnemySlots);
    if (slot < 0 || !dunHasFreeCell())
        return;
    // A try is used up by a free cell that does not suit this enemy; after 16 of them the attempt
    // ends with nothing spawned.
    for (int tries = 0; tries < kCellTries; ++tries) {
        int x = 0, z = 0;
        // A room without a free cell ends the attempt.
        if (!dunPickRandomCell(&x, &z, area[0], area[1], area[2], area[3]))
            return;
        if (!dunCellSuitsEnemy(x, z, enemyId))
            continue;
        dunCreateEnemy(x, z, enemyId, slot, slot + 7, 0, 0, 0);
        // Five attempts on a cleared list cannot fill its 20 places; the test guards the array
        // should the attempts be raised.
        if (monster.spawnCount < kRoomSpawnCapacity)
            monster.spawn[monster.spawnCount++] = slot;
        return;
    }
}

void dunRoomSpawnEnemies()
{
    int area[4];
    monsterHouse.GetInnerRect(area);
    for (int i = 0; i < kEnemyAttempts; ++i)
        spawnOneEnemy(area);
}

// Up to five items on free cells anywhere on the floor, while item slots
// are free.
void dunRoomSpawnItems()
{
    const int floorId = runGetFloorId();
    for (int i = 0; i < kRoomItems; ++i) {
        const int slot = mapFindFreeChrSlot(kItemSlotFirst, kItemSlotEnd);
        if (slot < 0)
            return;
        int x = 0, z = 0;
        // A failed pick uses up one of the five passes, so fewer items may appear even with slots
        // free.
        if (!dunPickRandomCell(&x, &z, 0, 0, kMapSide - 1, kMapSide - 1))
            continue;
        ItemRecord item;
        dunPickFloorItem(floorId, &item);
        dunPlaceItemObject(slot - kItemSlotFirst, x, z, item);
    }
}

// A spawned enemy whose model has loaded joins the scene at its place,
// playing motion 0.
void showSpawned(CHR_BASE* chr)
{
    if (dunStandSlotModel(chr))
        chr->SetMotion(0);
}

// The models of the spawn list, one after the other.
void loadModelsStep()
{
    // Each call makes at most one change of step, which spreads the loading over frames. One model
    // is requested at a time, because mapObjectModelLoaded takes no slot and so cannot tell two
    // pending loads apart.
    switch (monster.modelStep) {
    case kModelsStart:
        monster.cursor = 0;
        monster.modelStep = kModelsNext;
        return;
    case kModelsNext:
        // Walks the whole capacity, passing over -1 entries, empty slots and characters whose load
        // does not start. The cursor stays on the entry being loaded until the wait step moves it
        // on.
        while (monster.cursor < kRoomSpawnCapacity) {
            const int slot = monster.spawn[monster.cursor];
            CHR_BASE* chr = slot >= 0 ? mapGetChrSlot(slot) : nullptr;
            if (chr != nullptr) {
                if (CModel* model = chrGetModel(chr))
                    model->init();
                if (dunLoadChrModel(chr)) {
                    monster.waitFrames = 0;
                    monster.modelStep = kModelsWait;
                    return;
                }
            }
            ++monster.cursor;
        }
        monster.modelStep = kModelsPlace;
        return;
    case kModelsWait:
        // Still loading: come back next frame until the limit is reached. At the limit the slot is
        // reported and passed over, so one model that never arrives cannot hold the loop in state
        // 25.
        if (!mapObjectModelLoaded()) {
            if (++monster.waitFrames < kWaitLimitFrames)
                return;
            diagPrint("room event: the model of map slot %d did not load in time; skipped\n",
                      monster.spawn[monster.cursor]);
        }
        ++monster.cursor;
        monster.modelStep = kModelsNext;
        return;
    case kModelsPlace:
        // Runs over every spawned slot, including those whose load was skipped; showSpawned sets
        // the motion only where dunStandSlotModel succeeds.
        for (int i = 0; i < monster.spawnCount; ++i)
            if (CHR_BASE* chr = mapGetChrSlot(monster.spawn[i]))
                showSpawned(chr);
        monster.modelStep = kModelsDone;
        return;
    default:
        return;
    }
}

void endPlayersTurn()
{
    chrGetPlayer()->SetTurnActive(1);
    playerSetAction(kActIdle);
}

} // namespace

// ---- the room list and the special rooms ----

DunRoomList dunRoomListFrom(const FloorGenerator& generator)
{
    DunRoomList list;
    // A negative count becomes 0 and anything above 30 is cut, so the copy stays inside both the
    // list and its capacity.
    list.count = std::clamp(generator.rangeCount, 0, kRoomListCapacity);
    for (int i = 0; i < list.count; ++i) {
        const GenRange& range = generator.ranges[i];
        list.rooms[i] = DunRoom{range.roomColStart, range.roomRowStart, range.roomColEnd, range.roomRowEnd,
                                range.hasStart};
    }
    return list;
}

void CMapRoomEveBase::Init()
{
    active = 0;
    armed = 0;
    std::fill(std::begin(rect), std::end(rect), -1);
    std::fill(std::begin(inner), std::end(inner), -1);
}

// The bounds are inclusive. The active test comes first because a cleared rectangle of -1 values
// would otherwise contain the cell (-1, -1).
bool CMapRoomEveBase::Contains(int x, int y) const
{
    return active != 0 && rect[0] <= x && x <= rect[2] && rect[1] <= y && y <= rect[3];
}

bool CMapRoomEveBase::ContainsArmed(int x, int y) const
{
    return armed != 0 && Contains(x, y);
}

// Leaves active set: the room still counts for Contains and dunHasRoomEvents after the player has
// stepped in, until Init clears it.
void CMapRoomEveBase::Disarm()
{
    armed = 0;
}

void CMapRoomEveBase::GetInnerRect(int out[4]) const
{
    std::copy(std::begin(inner), std::end(inner), out);
}

// A false return leaves the rectangles, the flags and the used list as they were. A room from an
// earlier floor would therefore stay active unless Init ran first.
bool CMapRoomEveBase::SetUpIn(const DunRoomList& rooms, bool shrink)
{
    if (mgsRandInt(1, 1000) > kRoomChance)
        return false;
    // The pick shuffles 30 positions: a list never holds more rooms.
    const int count = std::clamp(rooms.count, 0, kRoomListCapacity);
    // Stops when every room is already taken or the used list is full; the second limit also
    // protects the write to used.rooms at the end.
    if (count == 0 || used.count >= count || used.count >= kUsedRoomCapacity)
        return false;
    // Indexed by room number, not by shuffled position. With three rooms, room 1 used and room 0
    // excluded, only room 2 can be picked.
    bool marked[kRoomListCapacity] = {};
    for (int i = 0; i < used.count; ++i)
        if (used.rooms[i] >= 0 && used.rooms[i] < kRoomListCapacity)
            marked[used.rooms[i]] = true;
    for (int i = 0; i < count; ++i)
        if (rooms.rooms[i].excluded == 1)
            marked[i] = true;
    // All 30 positions are filled, but the swaps stay below count, so the first count entries
    // remain a permutation of the valid room numbers.
    int order[kRoomListCapacity];
    for (int i = 0; i < kRoomListCapacity; ++i)
        order[i] = i;
    for (int i = 0; i < kRoomPickSwaps; ++i) {
        const int a = mgsRandInt(0, count - 1);
        const int b = mgsRandInt(0, count - 1);
        std::swap(order[a], order[b]);
    }
    int picked = -1;
    // The first unmarked room in shuffled order wins, so a free room is found whenever one exists;
    // picked stays -1 when all are marked.
    for (int i = 0; i < count && picked < 0; ++i)
        if (!marked[order[i]])
            picked = order[i];
    if (picked < 0)
        return false;
    const DunRoom& room = rooms.rooms[picked];
    // Room ends are exclusive while Contains is inclusive, so the cut makes the bound the last
    // cell: columns 4 to 9 become 4 to 8.
    const int cut = shrink ? 1 : 0;
    const std::int32_t area[4] = {room.x0, room.y0, room.x1 - cut, room.y1 - cut};
    std::copy(std::begin(area), std::end(area), rect);
    std::copy(std::begin(area), std::end(area), inner);
    active = 1;
    armed = 1;
    used.rooms[used.count++] = picked;
    return true;
}

bool CMapEveIHouse::SetUp(const DunRoomList& rooms)
{
    return SetUpIn(rooms, false);
}

bool CMapEveMHouse::SetUp(const DunRoomList& rooms)
{
    return SetUpIn(rooms, true);
}

CMapEveIHouse& roomEveItemHouse()
{
    return itemHouse;
}

CMapEveMHouse& roomEveMonsterHouse()
{
    return monsterHouse;
}

// Frees the room numbers only; the two special rooms keep their own rectangles and flags.
void roomEveResetUsedRooms()
{
    used = UsedRooms{};
}

int roomEveUsedCount()
{
    return used.count;
}

int roomEveUsedRoom(int i)
{
    return i >= 0 && i < used.count ? used.rooms[i] : -1;
}

bool dunHasRoomEvents()
{
    return monsterHouse.IsActive();
}

// ---- the turn-end check ----

int dunTurnEndCheck(int state)
{
    if (playerGetActionState() != 0 || state != 28)
        return 0;
    PC_CHR& player = *chrGetPlayer();
    bool fired = false;
    if (runGetDungeonKind() == 3 && !gameModeTestBit(49) && progTestFlag(0) == 0) {
        const int turns = TurnPhaseCtrl::GetTurnCount();
        // Turn 0 and a count already examined are passed over. Once the limit is reached, each new
        // count fires again, not just the first.
        if (turns != 0 && turns != trip.lastCount) {
            trip.lastCount = turns;
            // The cast drops the fraction: a parameter of 120.9 would fire at turn 120.
            if (turns >= static_cast<int>(paramGetFloat(207))) {
                trip.pending = kTurnLimitKind;
                player.SetDashing(0);
                fired = true;
            }
        }
    }
    if (fired)
        return 26;
    if (monsterHouse.ContainsArmed(player.cellX, player.cellZ)) {
        player.SetDashing(0);
        return 25;
    }
    return 28;
}

int dunTripEventPending() { return trip.pending; }
int dunTripLimitLastCount() { return trip.lastCount; }

// Clears the two counters of the check; endsTrip and the sequence request are left for
// dunTripEventStart to set.
void dunTripLimitReset()
{
    trip.pending = 0;
    trip.lastCount = 0;
}

// ---- the monster room ----

void dunRoomEventStart()
{
    battle_rules::say(267);
    // Disarming comes first so that the turn-end check cannot start the same room again once the
    // loop is back in state 28.
    monsterHouse.Disarm();
    clearSpawnList();
    // The spawns draw from one seed, as the floor's population does.
    mgsRandSeed();
    dunRoomSpawnEnemies();
    dunRoomSpawnItems();
    // The step is still at done after an earlier room event; without this the first update would
    // end the event with no model loaded.
    monster.modelStep = kModelsStart;
}

bool dunRoomEventUpdate()
{
    playerUpdate(1);
    partyTurnUpdate();
    // Tested before the loading step, so the call that reaches done still answers true. With
    // nothing spawned, three calls go through start, next and place, and the fourth answers false.
    if (monster.modelStep == kModelsDone)
        return false;
    loadModelsStep();
    return true;
}

int dunRoomSpawnCount() { return monster.spawnCount; }

int dunRoomSpawnSlot(int i)
{
    // Bounded by the capacity, not the count: places past the count answer -1 from the cleared
    // list.
    return i >= 0 && i < kRoomSpawnCapacity ? monster.spawn[i] : -1;
}

int dunRoomEventStoredBgm() { return monster.storedBgm; }

void dunRoomEventFloorLeft()
{
    monsterHouse.Init();
    // A number is saved only if a room event ran on this floor. Clearing it afterwards keeps it
    // from overwriting the music number of a later floor.
    if (monster.floorMusic >= 0)
        dunFloorMusic().musicNumber = monster.floorMusic;
    monster.floorMusic = -1;
}

// ---- the trip event ----

void dunTripEventStart()
{
    // Has to be read before pending is cleared on the next line.
    trip.endsTrip = trip.pending == kTurnLimitKind;
    trip.pending = 0;
    // A fresh request drops the done mark of an earlier sequence, which the update would otherwise
    // take as this one's end.
    trip.request = ChrEveRequest{};
    chrEveSeqRequest(&trip.request, chrEveFile049002(), chrGetPlayer(), 2);
}

bool dunTripEventUpdate()
{
    chrEveSeqPoll(&trip.request);
    return trip.request.done == 0;
}

bool dunTripEventEndsTrip()
{
    return trip.endsTrip;
}

// ---- the loop's states ----

int dunStateRoomEvent()
{
    if (dunLoopGetFrames() == 0) {
        // Read before the stop, while the floor's music is still the current one.
        monster.storedBgm = sndGetCurrentBgm();
        sndStopBgm();
        sndPlayBgm(kRoomEventMusic);
        // The floor's music update keeps the room's music until the floor
        // is left; otherwise it would put the floor's back the next frame.
        if (monster.floorMusic < 0)
            monster.floorMusic = dunFloorMusic().musicNumber;
        // The number saved just above is kept if one is already held, so a second event on the
        // floor cannot store the room's music as the floor's.
        dunFloorMusic().musicNumber = kRoomEventMusic;
        dunCloseGates(-1);
        dunRoomEventStart();
    }
    // Also runs on frame 0, right after the start. Returning 25 keeps the loop in this state.
    if (dunRoomEventUpdate())
        return 25;
    endPlayersTurn();
    return 28;
}

int dunStateTripEvent()
{
    if (dunLoopGetFrames() == 0)
        dunTripEventStart();
    if (dunTripEventUpdate())
        return 26;
    if (!dunTripEventEndsTrip())
        return 28;
    // A fade already running on the screen slot is not restarted; state 46 follows either way.
    if (fadeIsIdle(kFadeScreenSlot))
        fadeInScreen(5, 0.0f, 0.0f, 0.0f);
    return 46;
}

int dunStateSwitchCell()
{
    if (dunLoopGetFrames() == 0) {
        const PC_CHR& player = *chrGetPlayer();
        // Cell records are addressed row first, so z comes before x here, unlike in most calls of
        // this code.
        DunCell* cell = dunGetCellRecord(player.cellZ, player.cellX);
        // The record is written below, so a read-only one is left untouched.
        if (cell->readOnly == 0 && cell->kind == 11) {
            dunCloseGates(cell->param0);
            // Clearing the kind makes the switch work once; stepping on the cell again finds no
            // kind 11.
            cell->kind = 0;
            // A param1 of 0 means no text; 1 gives text 370, 2 gives text 371.
            if (cell->param1 != 0)
                battle_rules::say(cell->param1 + 369);
        }
    }
    endPlayersTurn();
    return 28;
}

// ---- the enemy goal ----

void dunGoalRouteInit(const DungeonMap* map)
{
    goal.map = map;
    goal.shown = false;
}

void dunGoalRouteSetShown(bool on)
{
    goal.shown = on;
}

void dunGoalRouteDraw()
{
    const int count = dunGetMarkedCount();
    if (!goal.shown || goal.map == nullptr || count <= 0)
        return;
    const float size = dunGetCellSize();
    // With four marked cells, 0 gets overlay 11, 3 gets 12, and 1 and 2 get 10. With a single
    // cell, first and last coincide: it gets both 11 and 12 and the loop does not run.
    const int last = count - 1;
    gridOverlayDrawCell(11, dunGetMarkedColumn(0), kGoalRouteHeight, dunGetMarkedRow(0), size);
    gridOverlayDrawCell(12, dunGetMarkedColumn(last), kGoalRouteHeight, dunGetMarkedRow(last), size);
    for (int i = 1; i < last; ++i)
        gridOverlayDrawCell(10, dunGetMarkedColumn(i), kGoalRouteHeight, dunGetMarkedRow(i), size);
}

bool dunCellIsGoal(int x, int y)
{
    // The flag test takes row then column, the reverse of this function's parameters.
    return dunTestCellFlagBit(y, x, 5);
}

bool dunBossReachesGoal()
{
    CHR_BASE* boss = chrGetVorlanth();
    if (boss == nullptr || boss->IsActive() == 0)
        return false;
    bool onGoal = false;
    // The lowest possible value, so a range that covers no cell can never count as having reached
    // the line.
    int furthestRow = INT_MIN;
    enemyForEachRowCell(boss->GetRangeTable(), boss->GetRangeRow(), 4, boss->cellX, boss->cellZ,
                        [&](int x, int z) {
                            onGoal = onGoal || dunCellIsGoal(x, z);
                            furthestRow = std::max(furthestRow, z);
                        });
    if (onGoal)
        return true;
    // Without a route there is no line to reach: its first cell is unset.
    if (goal.map == nullptr || dunGetMarkedCount() <= 0)
        return false;
    // Rows count upwards towards the goal: with the first marked cell in row 20, a range reaching
    // row 20 counts and one ending in row 19 does not.
    return furthestRow >= dunGetMarkedRow(0);
}

// ---- the threat check ----

bool dunThreatApply(CHR_BASE* chr)
{
    if (chr == nullptr || !chrInThreatArea(chr))
        return false;
    const std::int32_t damage = chrGetThreatDamage(chr);
    // The skill exemption is for the player alone; other characters take the damage even while
    // using one.
    if (damage <= 0 || (chr->GetKind() == kChrPlayer && chr->GetCurrentSkill() != 0))
        return false;
    chrApplyThreatDamage(chr, damage);
    return true;
}

void dunThreatCheck(CHR_BASE* chr)
{
    // The result decides on the second test after the guard push, so one check applies threat
    // damage at most once.
    const bool applied = dunThreatApply(chr);
    bossGuardPush(chr);
    if (!applied)
        dunThreatApply(chr);
}

void dunRoomEventsReset()
{
    itemHouse.Init();
    monsterHouse.Init();
    used = UsedRooms{};
    monster = MonsterRoom{};
    // Needed after the fresh MonsterRoom, whose spawn list starts as zeros and would name slot 0
    // twenty times.
    clearSpawnList();
    trip = TripLimit{};
    goal = GoalRoute{};
}
