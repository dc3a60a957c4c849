// Worlds of the card layer's map, their map points as the game save keeps
// them, and the events: where each waits (a place slot of a facility or a
// world point), when it may appear, and what playing it does.
#pragma once

#include <cstdint>

#include "GameLayer/system/database/DataBaseAreas.h"

inline constexpr std::uint32_t kWorldPresent = 0x1;
inline constexpr std::uint32_t kWorldOpen = 0x2;
inline constexpr std::uint32_t kWorldClosed = 0x4;
inline constexpr std::uint32_t kPointOpen = 0x2;
inline constexpr std::uint32_t kPointNew = 0x10;
inline constexpr std::uint32_t kPointNotShown = 0x20;

// ---- worlds (mWorldRoot, 16 bytes: id, name, start point, u16 width, u16 height) ----
const std::uint8_t* dbGetWorldRootData(std::uint32_t i);
std::uint32_t dbGetWorldRootCount();
const char* dbGetWorldRootName(const std::uint8_t* world);
std::uint32_t dbGetWorldRootStartPoint(const std::uint8_t* world);
int dbGetWorldRootWidth(const std::uint8_t* world);
int dbGetWorldRootHeight(const std::uint8_t* world);
const std::uint8_t* dbGetCurrentWorldRoot();

// ---- map points (mMapPointRoot: id, world, name, u16 kind, x, y, event flag, four neighbours) ----
// Point n of a world in record order; null past the world's points.
const std::uint8_t* dbGetMapPoint(int world, std::uint32_t n);
std::uint32_t dbGetMapPointCount(int world);
const std::uint8_t* dbGetCurrentMapPoint();
const char* dbGetMapPointName(const std::uint8_t* point);
int dbGetMapPointKind(const std::uint8_t* point);
int dbGetMapPointX(const std::uint8_t* point);
int dbGetMapPointY(const std::uint8_t* point);
std::uint32_t dbGetMapPointEventFlag(const std::uint8_t* point);
std::uint32_t dbGetMapPointNeighbour(const std::uint8_t* point, int slot); // slot 0..3
// The point's event flag is non-zero and on.
bool dbIsMapPointCleared(const std::uint8_t* point);

// ---- world saves ---------------------------------------------------------------------------
WorldSave* dbGetWorldSave(std::int32_t w); // null outside 0..63
WorldSave* dbGetCurrentWorldSave();
PointEntry* dbFindWorldSavePoint(std::int32_t w, std::uint32_t pointId);
void dbInitWorldSaves();
void dbOpenWorld(std::int32_t w);
void dbCloseWorld(std::int32_t w);
void dbSetWorldAndPoint(std::int32_t w);
// Bit 1 of the flag word of a world record or a point entry.
bool dbIsWorldOpen(const void* record);
bool dbPointIsNew(const PointEntry* entry);
// Bits 4 and 5 both set; with bit 4 clear, bit 5 is cleared.
bool dbPointTestNewAndNotShown(PointEntry* entry);
void dbPointClearNotShown(PointEntry* entry);
void dbPointClearNew(PointEntry* entry);
void dbPointSetEventMark(PointEntry* entry, std::uint32_t eventId);
void dbPointOpen(PointEntry* entry);

// ---- events (mEventRoot, 192 bytes) ---------------------------------------------------------
const std::uint8_t* dbGetEventRootData(std::uint32_t i);
std::uint32_t dbGetEventRootCount();
const std::uint8_t* dbFindEventRoot(std::uint32_t eventId);
std::uint32_t dbGetEventRecordArgs(const std::uint8_t* event, std::uint32_t* a1, std::uint32_t* a2,
                                   std::uint32_t* a3);
std::uint32_t dbGetEventPlace(const std::uint8_t* event);
std::uint32_t dbGetEventWorld(const std::uint8_t* event);
std::uint32_t dbGetEventPoint(const std::uint8_t* event);
// Condition or action i (0..3): five words; null otherwise.
const std::uint8_t* dbGetEventCondition(const std::uint8_t* event, int i);
const std::uint8_t* dbGetEventAction(const std::uint8_t* event, int i);
const std::uint8_t* dbGetEventEnemy(const std::uint8_t* event);
bool dbIsEventDone(const std::uint8_t* event);

// The place list: event records at places 1..7 (entry 0 unused).
const std::uint8_t** dbGetEventPlaceList();
void dbCreateEventList();
void dbClearEventPlaces();
// Places one event when it qualifies; true when it was placed.
bool dbSetEventData(const std::uint8_t** places, const std::uint8_t* event, std::int32_t world,
                    std::uint32_t index);
const std::uint8_t* dbGetEventAtPlace(std::int32_t slot);
// Marks the event played, runs its actions; the first action that counts, or null.
const std::uint8_t* dbRunEventActions(const std::uint8_t* event);
