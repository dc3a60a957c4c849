/*
 * Reads worlds, map points and events from the database tables as raw records at fixed byte
 * offsets, and keeps what changes about them in the game save and the flag areas.
 * dbCreateEventList empties the place list and the current world's event marks, then offers the
 * event records to dbSetEventData, which puts a qualifying event in a place slot or marks a point
 * entry with its id. dbRunEventActions marks an event played and runs its actions, which may open
 * worlds or change the flags and parameters that conditions read. Such changes reach the place
 * list at the next dbCreateEventList.
 */
#include "GameLayer/system/database/DataBaseWorld.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/system/ImageFields.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"

namespace {

// A null record reads as 0, so the getters built on this take null without a check of their own. 0
// is also what dbSetEventData treats as no kind or no place.
std::uint32_t dataBaseWorldU32At(const std::uint8_t* r, std::size_t offset) { return r != nullptr ? image::get<std::uint32_t>(r, offset) : 0; }

// Event record fields.
constexpr std::size_t kEventKind = 4, kEventArgs = 8, kEventPlace = 20, kEventWorld = 24, kEventPoint = 28,
                      kEventConditions = 32, kEventActions = 112, kClauseSize = 20;
// Event kinds 3 to 8 are refused by dbSetEventData once their system bit is set.
constexpr std::uint32_t kPlacedOnceFirst = 3, kPlacedOnceLast = 8;
// Places 8 and 9 lie on a map point, not in a slot of the place list: the event's world and point
// fields choose the entry to mark.
constexpr std::uint32_t kPlaceWorldPoint1 = 8, kPlaceWorldPoint2 = 9;
// World w owns system flag 40 + w, so opening world 3 sets flag 43.
constexpr std::uint32_t kSystemFlagWorldBase = 40;

bool isPointPlace(std::uint32_t place) { return place == kPlaceWorldPoint1 || place == kPlaceWorldPoint2; }
// Events at places 1, 2, 8 and 9 belong to one world. Places 3 to 7 take an event whatever world
// is current.
bool isWorldPlace(std::uint32_t place) { return place == 1 || place == 2 || isPointPlace(place); }

// Mode 1: value <= actual; 2: actual <= value; 3: equal; any other passes.
bool compare(std::uint32_t mode, std::int64_t actual, std::int64_t value)
{
    // With value 5 and actual 7, mode 1 passes (5 <= 7) while modes 2 and 3 fail.
    switch (mode) {
    case 1: return value <= actual;
    case 2: return actual <= value;
    case 3: return actual == value;
    default: return true;
    }
}

// Mode 1 needs the flag set, mode 0 clear; any other passes.
bool flagTest(std::uint32_t mode, bool set) { return mode == 1 ? set : mode == 0 ? !set : true; }

// Tests one clause of five words, usually type, argument, mode and signed value. Type 0 is an
// empty clause and passes, so unused clauses never block an event; an unknown type fails and keeps
// the event from being placed.
bool conditionPasses(const std::uint8_t* c)
{
    std::uint32_t type = dataBaseWorldU32At(c, 0), argument = dataBaseWorldU32At(c, 4), mode = dataBaseWorldU32At(c, 8);
    std::int64_t value = static_cast<std::int32_t>(dataBaseWorldU32At(c, 12));
    switch (type) {
    case 0: return true;
    case 1: return flagTest(mode, dbGetGameFlag(argument));
    case 2: return flagTest(mode, dbGetGlobalFlag(argument));
    case 3: return compare(mode, dbGetGlobalParam(argument), value);
    case 4: return flagTest(mode, dbTestEventFlag(argument));
    case 5: return compare(mode, dbGetEventParam(argument), value);
    case 6: return flagTest(mode, dbGetSystemFlag(argument));
    case 7: return compare(mode, 0, value);
    case 8: {
        // No entry counts as owning none: mode 1 with value 1 fails, mode 2 with value 0 passes.
        const OwnedEntry* entry = dbGetOwnedEntry(argument);
        return compare(mode, entry != nullptr ? entry->count : 0, value);
    }
    case 9:
    case 10: {
        // Two comparisons give a range. Words 9, 1, 100, 2, 500 pass while the money is 100 to
        // 500; a mode of 0 leaves that side open.
        std::int64_t actual = type == 9 ? dbGetMoney() : dbGetRubp();
        // Words: type, mode, value, second mode, second value.
        return compare(dataBaseWorldU32At(c, 4), actual, static_cast<std::int32_t>(dataBaseWorldU32At(c, 8))) &&
               compare(dataBaseWorldU32At(c, 12), actual, static_cast<std::int32_t>(dataBaseWorldU32At(c, 16)));
    }
    // The range is tested before the cast, and an argument outside it fails even with a mode that
    // would pass anything.
    case 11: return argument < kStoneCount && compare(mode, dbGetStone(static_cast<std::int32_t>(argument)), value);
    default: return false;
    }
}

// Walks the world's point records and opens the save entry with the same id, or just the one for
// id when onlyId is set. A record without a save entry is passed over, because dbPointOpen ignores
// null.
void refreshPoints(std::int32_t w, bool onlyId, std::uint32_t id)
{
    WorldSave* world = dbGetWorldSave(w);
    if (world == nullptr)
        return;
    std::uint32_t count = dbGetMapPointCount(w);
    for (std::uint32_t n = 0; n < count; ++n) {
        std::uint32_t pointId = getRecordId(dbGetMapPoint(w, n));
        if (onlyId && pointId != id)
            continue;
        dbPointOpen(dbFindWorldSavePoint(w, pointId));
    }
}

// Runs one action clause. True means the clause counts for the caller of dbRunEventActions, which
// gets it back; actions finished here answer false.
bool runAction(const std::uint8_t* a)
{
    std::uint32_t type = dataBaseWorldU32At(a, 0), argument = dataBaseWorldU32At(a, 4), third = dataBaseWorldU32At(a, 8);
    switch (type) {
    case 1:
        // Just 1 and 0 act; another third word leaves the flag as it was. The answer of the flag
        // call is dropped.
        third == 1 ? dbSetGameFlagOn(argument) : third == 0 ? dbSetGameFlagOff(argument) : false;
        return false;
    case 2:
        third == 1 ? dbSetGlobalFlagOn(argument) : third == 0 ? dbSetGlobalFlagOff(argument) : false;
        return false;
    case 3:
        // A non-zero fourth word adds the third word instead of storing it. The sum is unsigned,
        // so overflow wraps and a negative step works: 10 plus 0xFFFFFFFF gives 9.
        if (dataBaseWorldU32At(a, 12) != 0)
            dbSetGlobalParam(argument, static_cast<std::int32_t>(static_cast<std::uint32_t>(dbGetGlobalParam(argument)) + third));
        else
            dbSetGlobalParam(argument, static_cast<std::int32_t>(third));
        return false;
    case 4:
    case 5:
        // Nothing is changed for these two types; their whole effect is that the clause is handed
        // back.
        return true;
    case 6:
        dbOpenWorld(static_cast<std::int32_t>(argument));
        refreshPoints(static_cast<std::int32_t>(argument), true, third);
        return false;
    case 7:
        // System flag 2 serves as a latch: the first such action sets it and counts, later ones do
        // nothing while it stays on.
        if (dbGetSystemFlag(2))
            return false;
        dbSetSystemFlagOn(2);
        return true;
    case 8:
        third == 1 ? dbSetSystemFlagOn(argument) : third == 0 ? dbSetSystemFlagOff(argument) : false;
        return false;
    default:
        return false;
    }
}

} // namespace

// ---- worlds ----------------------------------------------------------------------------------------

const std::uint8_t* dbGetWorldRootData(std::uint32_t i) { return dbGetRecord(kDbWorldRoot, i); }
std::uint32_t dbGetWorldRootCount() { return dbGetTableCount(kDbWorldRoot); }
const char* dbGetWorldRootName(const std::uint8_t* world) { return dbGetRecordText(kDbWorldRoot, world, 4); }
std::uint32_t dbGetWorldRootStartPoint(const std::uint8_t* world) { return dataBaseWorldU32At(world, 8); }
int dbGetWorldRootWidth(const std::uint8_t* world) { return world != nullptr ? image::get<std::uint16_t>(world, 12) : 0; }
int dbGetWorldRootHeight(const std::uint8_t* world) { return world != nullptr ? image::get<std::uint16_t>(world, 14) : 0; }
const std::uint8_t* dbGetCurrentWorldRoot()
{
    std::int32_t w = dbGetWorldId();
    // Tested before the cast, since a negative id would become a huge index.
    return w >= 0 ? dbGetWorldRootData(static_cast<std::uint32_t>(w)) : nullptr;
}

// ---- map points ------------------------------------------------------------------------------------

const std::uint8_t* dbGetMapPoint(int world, std::uint32_t n)
{
    if (n >= dbGetBaseWorldBucketCount(world))
        return nullptr;
    // n is a position among the world's own points; the bucket turns it into an index into the
    // whole table.
    return dbGetRecord(kDbMapPointRoot, dbGetBaseWorldNth(world, n));
}
std::uint32_t dbGetMapPointCount(int world) { return dbGetBaseWorldBucketCount(world); }
// Searches by id, because the save keeps the point's id and not its position. Null when the
// current world has no point with that id.
const std::uint8_t* dbGetCurrentMapPoint()
{
    std::int32_t w = dbGetWorldId();
    std::uint32_t id = static_cast<std::uint32_t>(dbGetPointId());
    std::uint32_t count = dbGetMapPointCount(w);
    for (std::uint32_t n = 0; n < count; ++n)
        if (getRecordId(dbGetMapPoint(w, n)) == id)
            return dbGetMapPoint(w, n);
    return nullptr;
}
const char* dbGetMapPointName(const std::uint8_t* point) { return dbGetRecordText(kDbMapPointRoot, point, 8); }
int dbGetMapPointKind(const std::uint8_t* point) { return point != nullptr ? image::get<std::uint16_t>(point, 12) : 0; }
int dbGetMapPointX(const std::uint8_t* point) { return point != nullptr ? image::get<std::uint16_t>(point, 14) : 0; }
int dbGetMapPointY(const std::uint8_t* point) { return point != nullptr ? image::get<std::uint16_t>(point, 16) : 0; }
std::uint32_t dbGetMapPointEventFlag(const std::uint8_t* point) { return dataBaseWorldU32At(point, 20); }
std::uint32_t dbGetMapPointNeighbour(const std::uint8_t* point, int slot)
{
    return slot >= 0 && slot < 4 ? dataBaseWorldU32At(point, 24 + 4 * std::size_t(slot)) : 0;
}
bool dbIsMapPointCleared(const std::uint8_t* point)
{
    std::uint32_t flag = dbGetMapPointEventFlag(point);
    // Flag number 0 means the point has no event, so such a point never counts as cleared,
    // whatever flag 0 holds.
    return flag != 0 && dbTestEventFlag(flag);
}

// ---- world saves -----------------------------------------------------------------------------------

WorldSave* dbGetWorldSave(std::int32_t w)
{
    SaveDataGame* game = dbGetSaveDataGame();
    // Null too while there is no game save area, so callers must test the answer even for a valid
    // number.
    return game != nullptr && w >= 0 && w < kWorldSaveCount ? &game->worlds[w] : nullptr;
}
WorldSave* dbGetCurrentWorldSave() { return dbGetWorldSave(dbGetWorldId()); }

// Scans the whole array and not just the first pointCount entries; the first entry with the id
// wins.
PointEntry* dbFindWorldSavePoint(std::int32_t w, std::uint32_t pointId)
{
    WorldSave* world = dbGetWorldSave(w);
    if (world == nullptr)
        return nullptr;
    for (PointEntry& entry : world->points)
        if (entry.pointId == pointId)
            return &entry;
    return nullptr;
}

// Fills the save from the records, starting at world 1. Point entries are overwritten with their
// other fields at zero, so a second call loses their open and new bits and event marks, while the
// world's own flags are kept and only gain kWorldPresent.
void dbInitWorldSaves()
{
    // Bounded by the records and by the save: with 70 world records the loop still ends at world
    // 63.
    std::int32_t last = static_cast<std::int32_t>(std::min<std::uint32_t>(dbGetWorldRootCount(), kWorldSaveCount));
    for (std::int32_t w = 1; w < last; ++w) {
        WorldSave* world = dbGetWorldSave(w);
        if (world == nullptr)
            return;
        world->number = static_cast<std::uint32_t>(w);
        world->flags |= kWorldPresent;
        // Points beyond the array get no entry, so they can neither be opened nor hold an event.
        std::uint32_t count = std::min<std::uint32_t>(dbGetMapPointCount(w), kWorldPointCount);
        for (std::uint32_t n = 0; n < count; ++n)
            world->points[n] = PointEntry{getRecordId(dbGetMapPoint(w, n)), 0, 0};
        world->pointCount = count;
    }
}

// The open state is kept in three places that must agree: the world's flag word, system flag 40 +
// w and game flag w. The world's points open along with it.
void dbOpenWorld(std::int32_t w)
{
    WorldSave* world = dbGetWorldSave(w);
    if (world == nullptr)
        return;
    world->flags |= kWorldOpen;
    dbSetSystemFlagOn(static_cast<std::uint32_t>(w) + kSystemFlagWorldBase);
    dbSetGameFlagOn(static_cast<std::uint32_t>(w));
    refreshPoints(w, false, 0);
}

// Adds kWorldClosed beside kWorldOpen and turns off game flag w only. System flag 40 + w and the
// points keep their state, so dbIsWorldOpen still answers true for the save of a world that was
// open.
void dbCloseWorld(std::int32_t w)
{
    WorldSave* world = dbGetWorldSave(w);
    if (world == nullptr)
        return;
    world->flags |= kWorldClosed;
    dbSetGameFlagOff(static_cast<std::uint32_t>(w));
}

// Moves the current position without opening anything. A world whose record can't be read gives
// point id 0.
void dbSetWorldAndPoint(std::int32_t w)
{
    dbSetWorldId(w);
    dbSetPointId(static_cast<std::int32_t>(dbGetWorldRootStartPoint(dbGetWorldRootData(static_cast<std::uint32_t>(w)))));
}

bool dbIsWorldOpen(const void* record)
{
    // The flag word is the second word of a world save and of a point entry.
    return record != nullptr && (image::get<std::uint32_t>(static_cast<const std::uint8_t*>(record), 4) & kWorldOpen) != 0;
}
bool dbPointIsNew(const PointEntry* entry) { return entry != nullptr && (entry->flags & kPointNew) != 0; }
bool dbPointTestNewAndNotShown(PointEntry* entry)
{
    if (entry == nullptr)
        return false;
    // dbPointClearNew leaves kPointNotShown behind, and this query tidies it up. An entry at 0x32
    // answers true; once cleared to 0x22 it answers false and is left at 0x02.
    if ((entry->flags & kPointNew) == 0) {
        entry->flags &= ~kPointNotShown;
        return false;
    }
    return (entry->flags & kPointNotShown) != 0;
}
void dbPointClearNotShown(PointEntry* entry)
{
    if (entry != nullptr)
        entry->flags &= ~kPointNotShown;
}
void dbPointClearNew(PointEntry* entry)
{
    if (entry != nullptr)
        entry->flags &= ~kPointNew;
}
void dbPointSetEventMark(PointEntry* entry, std::uint32_t eventId)
{
    if (entry != nullptr)
        entry->eventMark = eventId;
}
void dbPointOpen(PointEntry* entry)
{
    // An open entry is left alone, so opening a world again does not make points already seen new
    // again. A fresh entry goes from 0 to 0x32.
    if (entry != nullptr && (entry->flags & kPointOpen) == 0)
        entry->flags |= kPointOpen | kPointNew | kPointNotShown;
}

// ---- events ------------------------------------------------------------------------------------------

const std::uint8_t* dbGetEventRootData(std::uint32_t i) { return dbGetRecord(kDbEventRoot, i); }
std::uint32_t dbGetEventRootCount() { return dbGetTableCount(kDbEventRoot); }
const std::uint8_t* dbFindEventRoot(std::uint32_t eventId) { return dbFindRecordByKey(kDbEventRoot, eventId); }

// The kind is the return value and decides what the three arguments mean. Null outputs are
// skipped; a null event gives kind 0 and zeros.
std::uint32_t dbGetEventRecordArgs(const std::uint8_t* event, std::uint32_t* a1, std::uint32_t* a2,
                                   std::uint32_t* a3)
{
    std::uint32_t* outs[3] = {a1, a2, a3};
    for (int i = 0; i < 3; ++i)
        if (outs[i] != nullptr)
            *outs[i] = dataBaseWorldU32At(event, kEventArgs + 4 * std::size_t(i));
    return dataBaseWorldU32At(event, kEventKind);
}
std::uint32_t dbGetEventPlace(const std::uint8_t* event) { return dataBaseWorldU32At(event, kEventPlace); }
std::uint32_t dbGetEventWorld(const std::uint8_t* event) { return dataBaseWorldU32At(event, kEventWorld); }
std::uint32_t dbGetEventPoint(const std::uint8_t* event) { return dataBaseWorldU32At(event, kEventPoint); }

const std::uint8_t* dbGetEventCondition(const std::uint8_t* event, int i)
{
    // Four clauses of 20 bytes fill offsets 32 to 111, right up to the actions, which fill 112 to
    // 191 and end the 192-byte record.
    return event != nullptr && i >= 0 && i <= 3 ? event + kEventConditions + kClauseSize * std::size_t(i) : nullptr;
}
const std::uint8_t* dbGetEventAction(const std::uint8_t* event, int i)
{
    return event != nullptr && i >= 0 && i <= 3 ? event + kEventActions + kClauseSize * std::size_t(i) : nullptr;
}
const std::uint8_t* dbGetEventEnemy(const std::uint8_t* event)
{
    std::uint32_t argument = 0;
    // Kind 1 carries the enemy's record index in its first argument; other kinds have no enemy.
    return dbGetEventRecordArgs(event, &argument, nullptr, nullptr) == 1 ? dbGetEnemyRootData(argument) : nullptr;
}
// Reads the system bit, which is separate from the event flag that dbCreateEventList tests.
// dbRunEventActions sets both.
bool dbIsEventDone(const std::uint8_t* event) { return event != nullptr && dbGetSystemBit(getRecordId(event)); }

const std::uint8_t** dbGetEventPlaceList()
{
    DataBaseCore* core = dbGetCore();
    return core != nullptr ? core->eventPlaces : nullptr;
}

void dbClearEventPlaces()
{
    const std::uint8_t** places = dbGetEventPlaceList();
    if (places == nullptr)
        return;
    std::fill(places, places + kDbEventPlaceCount, nullptr);
    // Marks are wiped for the current world only, the one world whose point events
    // dbCreateEventList places.
    if (WorldSave* world = dbGetCurrentWorldSave())
        for (PointEntry& entry : world->points)
            entry.eventMark = 0;
}

void dbCreateEventList()
{
    if (!partIsShiftFlagSet())
        return;
    // Must come before the loop, since dbSetEventData refuses a slot or point that is already
    // taken.
    dbClearEventPlaces();
    const std::uint8_t** places = dbGetEventPlaceList();
    std::uint32_t count = dbGetEventRootCount();
    // Record 0 is skipped. When two events qualify for the same place, the one with the lower
    // index gets it.
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint8_t* event = dbGetEventRootData(i);
        if (!dbTestEventFlag(getRecordId(event)))
            dbSetEventData(places, event, dbGetWorldId(), i);
    }
}

// Makes every check before the first write, so a refused event leaves the places and the save as
// they were.
bool dbSetEventData(const std::uint8_t** places, const std::uint8_t* event, std::int32_t world, std::uint32_t)
{
    if (places == nullptr || event == nullptr)
        return false;
    std::uint32_t kind = dataBaseWorldU32At(event, kEventKind);
    std::uint32_t place = dbGetEventPlace(event);
    if (kind == 0 || place == 0)
        return false;
    // dbCreateEventList has already dropped events whose event flag is on. This also keeps kinds 3
    // to 8 away when the flag is off but the system bit is set.
    if (kind >= kPlacedOnceFirst && kind <= kPlacedOnceLast && dbIsEventDone(event))
        return false;
    if (isWorldPlace(place) && dbGetEventWorld(event) != static_cast<std::uint32_t>(world))
        return false;
    PointEntry* entry = nullptr;
    if (isPointPlace(place)) {
        entry = dbFindWorldSavePoint(static_cast<std::int32_t>(dbGetEventWorld(event)), dbGetEventPoint(event));
        // One event per point: a mark left by an earlier event blocks this one. The point itself
        // need not be open.
        if (entry == nullptr || entry->eventMark != 0)
            return false;
    } else if (place <= 7 && places[place] != nullptr) {
        return false;
    }
    // All four clauses must pass.
    for (int i = 0; i < 4; ++i)
        if (!conditionPasses(dbGetEventCondition(event, i)))
            return false;
    // A point keeps the event's id in the save, while a slot keeps the pointer to the record
    // itself.
    if (entry != nullptr)
        entry->eventMark = getRecordId(event);
    else if (place <= 7)
        places[place] = event;
    // A place above 9 gets this far but has nowhere to be stored, so it answers false.
    return entry != nullptr || place <= 7;
}

const std::uint8_t* dbGetEventAtPlace(std::int32_t slot)
{
    const std::uint8_t** places = dbGetEventPlaceList();
    // Needs the same shift flag as dbCreateEventList. Events at places 8 and 9 are not found here
    // but through the mark of their point entry.
    if (places == nullptr || slot < 1 || slot > 7 || !partIsShiftFlagSet())
        return nullptr;
    return places[slot];
}

const std::uint8_t* dbRunEventActions(const std::uint8_t* event)
{
    if (event == nullptr)
        return nullptr;
    std::uint32_t id = getRecordId(event);
    dbSetEventFlagOn(id);
    // From here on scrIsReplay answers true for this event, so a script bound to it must make its
    // grants before this call.
    dbSetSystemBit(id);
    // Frees the point at once. A slot in the place list keeps its pointer until the list is next
    // cleared.
    if (isPointPlace(dbGetEventPlace(event)))
        dbPointSetEventMark(dbFindWorldSavePoint(static_cast<std::int32_t>(dbGetEventWorld(event)), dbGetEventPoint(event)), 0);
    const std::uint8_t* first = nullptr;
    // All four actions run even after one has counted. With types 4 and 7 the first clause is
    // returned, yet system flag 2 is still set.
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* action = dbGetEventAction(event, i);
        if (runAction(action) && first == nullptr)
            first = action;
    }
    return first;
}
