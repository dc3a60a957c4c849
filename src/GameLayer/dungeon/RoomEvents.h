// The special rooms of generated floors, the turn limit of a town-started
// trip and the great boss's goal.
//
// A generated floor may hold an item room, filled with items when the floor
// is populated, and a monster room, which fills with enemies and scatters
// items over the floor when the player first steps into it (loop state 25).
// A trip started from the town ends when its turn allowance is used up (the
// trip event, state 26). On floors with an enemy goal, the goal cells are the
// grid's marked list: the route drawn on the floor and the line the great
// boss must not reach.
#pragma once

#include <cstdint>

class CHR_BASE;
struct DungeonMap;
struct FloorGenerator;

inline constexpr int kRoomListCapacity = 30;
inline constexpr int kUsedRoomCapacity = 4;
inline constexpr int kRoomSpawnCapacity = 20;

// One room of a generated floor: its rectangle and whether it may never be a
// special room.
struct DunRoom {
    std::int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    std::int32_t excluded = 0;
};

// The rooms of a generated floor, at most 30.
struct DunRoomList {
    DunRoom rooms[kRoomListCapacity];
    std::int32_t count = 0;
};

// The generator's rooms: each range's room, [start, end) as (x0, y0, x1,
// y1); the room the floor starts in is never a special room.
DunRoomList dunRoomListFrom(const FloorGenerator& generator);

class CMapRoomEveBase {
public:
    virtual ~CMapRoomEveBase() = default;
    // Inactive, disarmed, no rectangle.
    void Init();
    // Sets the room up while a generated floor is built: 8 % of floors get
    // one, in a room not used yet by another special room. False when none.
    virtual bool SetUp(const DunRoomList& rooms) = 0;

    // Active and x0 <= x <= x1, y0 <= y <= y1.
    bool Contains(int x, int y) const;
    // The same while still armed (the player has not stepped in yet).
    bool ContainsArmed(int x, int y) const;
    void Disarm();
    // The inner rectangle (x0, y0, x1, y1).
    void GetInnerRect(int out[4]) const;
    bool IsActive() const { return active != 0; }
    bool IsArmed() const { return armed != 0; }

    std::uint8_t active = 0;
    std::uint8_t armed = 0;
    std::int32_t rect[4] = {-1, -1, -1, -1};
    std::int32_t inner[4] = {-1, -1, -1, -1};

protected:
    // The pick and the rectangles; shrink takes one from x1 and y1.
    bool SetUpIn(const DunRoomList& rooms, bool shrink);
};

// The item room.
class CMapEveIHouse : public CMapRoomEveBase {
public:
    bool SetUp(const DunRoomList& rooms) override;
};

// The monster room: its rectangle ends one cell before the room's end.
class CMapEveMHouse : public CMapRoomEveBase {
public:
    bool SetUp(const DunRoomList& rooms) override;
};

CMapEveIHouse& roomEveItemHouse();
CMapEveMHouse& roomEveMonsterHouse();
// The rooms marked used on this floor (at most 4); forgotten when a floor's
// grid is built.
void roomEveResetUsedRooms();
int roomEveUsedCount();
int roomEveUsedRoom(int i);
// Whether the floor holds a monster room (the enemies' room check then asks
// about the player's room).
bool dunHasRoomEvents();

// ---- the turn-end check (the turn flow in state 28) ----
// 26 when the trip's turn allowance ran out in this check, 25 when the
// player stands in the armed monster room (its dashing then stops), 28
// otherwise; 0 while the player acts or in any other state.
int dunTurnEndCheck(int state);
// The pending trip event (0 none, 4 the turn allowance is used up) and the
// turn count last examined, as the check left them.
int dunTripEventPending();
int dunTripLimitLastCount();
// Both back to 0 (a new run).
void dunTripLimitReset();

// ---- the monster room (state 25) ----
// The start: text 267, the room disarmed, five enemy attempts inside it and
// up to five items anywhere on the floor.
void dunRoomEventStart();
// One frame: the player and the party move on and the spawned enemies'
// models load one after the other and are shown; false on the frame after
// that, when the room event is over.
bool dunRoomEventUpdate();
// The spawn list: slots of the enemies the room spawned (-1 none).
int dunRoomSpawnCount();
int dunRoomSpawnSlot(int i);
// The music that played when the room event began.
int dunRoomEventStoredBgm();
// The floor is left: its monster room goes, and the floor music that a room
// event replaced comes back.
void dunRoomEventFloorLeft();

// ---- the trip event (state 26) ----
void dunTripEventStart();
// False once the turn-limit sequence has ended.
bool dunTripEventUpdate();
// Whether the trip event ends the trip.
bool dunTripEventEndsTrip();

// ---- the loop's states of this file ----
int dunStateRoomEvent();   // 25
int dunStateTripEvent();   // 26
int dunStateSwitchCell();  // 68

// ---- the enemy goal ----
// The floor whose goal route is drawn; the show switch off.
void dunGoalRouteInit(const DungeonMap* map);
// The show switch (the dungeon's common update: on above state 21).
void dunGoalRouteSetShown(bool on);
// The route: its first cell with overlay 11, its last with 12, the cells
// between with 10, at height 0.05; nothing while hidden or empty.
void dunGoalRouteDraw();
// Bit 5 (0x20) of the cell's flags.
bool dunCellIsGoal(int x, int y);
// Whether the great boss on the map reaches a goal cell or the route's first
// row with its current attack range; false without a route.
bool dunBossReachesGoal();

// ---- the threat check after a character's move ----
// A character standing in a threat area takes its damage (not the player
// while it uses a skill); the great boss answers the move (the guard push);
// a character that took nothing is tested once more.
void dunThreatCheck(CHR_BASE* chr);
// The first step alone; true when damage was applied.
bool dunThreatApply(CHR_BASE* chr);

// Back to the state at program start (the room events, the spawn list, the
// trip event and the goal route).
void dunRoomEventsReset();
