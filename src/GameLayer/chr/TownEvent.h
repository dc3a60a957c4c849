// Town events: at each town activity the town screens ask whether a scripted
// request event (kind 7) happens, drawn from the event table by category,
// chance and conditions; some events also start a dungeon run on a floor of
// their own. The daily training queues tiredness and injury events directly.
//
// Event table (master-table sub-file 34, at most 200 rows of 104 bytes):
//    0 u16 code           2 u16 category (lists 1..5)   4 u16 activity mask
//    6 u16 condition A    8 u16 condition B            10 u16 starts a run
//   28 u16 event id      30 u16 run floor (0 = normal)  32 i32 money needed
//   36 u16 only while game flag 465 is set             38 u16 also for character 11
// The other bytes belong to the event scripts and screens.
#pragma once

#include <cstddef>
#include <cstdint>

struct TownEventRow {
    static constexpr std::size_t kSize = 104;
    std::uint16_t code;
    std::uint16_t category;
    std::uint16_t activityMask;
    std::uint16_t conditionA;
    std::uint16_t conditionB;
    std::uint16_t startsRun;
    std::uint8_t scriptBytes12[16];
    std::uint16_t eventId;
    std::uint16_t runFloor;
    std::int32_t money;
    std::uint16_t needsFlag465;
    std::uint16_t forChr11;
    std::uint8_t scriptBytes40[64];
};
static_assert(sizeof(TownEventRow) == TownEventRow::kSize);

constexpr int kTownEventCapacity = 200;
constexpr int kTownEventLists = 5;
constexpr int kTownEventListCapacity = 50;

// The picker (one static record).
struct TownEventPicker {
    std::int16_t picks[kTownEventLists]; // the row drawn last in each category, -1 none
    std::uint16_t activity;
    std::int16_t pendingId;              // event waiting to start, -1 none
    std::uint8_t startRun;
    std::int16_t runFloor;
    std::int16_t chance;                 // percent
    std::uint8_t skipNext;
    std::int16_t special;                // 12, 3 or 4 for the screens

    int GetSpecial() const { return special; }
    void SetSpecial(int value) { special = static_cast<std::int16_t>(value); }
    int GetStartRun() const { return startRun; }
    void SetStartRun(int value) { startRun = static_cast<std::uint8_t>(value); }
    int GetSkipNext() const { return skipNext; }
};

TownEventPicker& townEventGetPicker();

// Sub-file 34: a null block, a length of 0 or one that is no multiple of 104
// is refused (the table stays); otherwise the table is cleared and its first
// 200 rows copied and counted.
bool townEventLoad(const void* block, std::int32_t length);
int townEventGetCount();
// Row i (row 0 out of range).
const TownEventRow& townEventGetRow(int i);

// Rebuilds the five category lists from the table in order (the first 50
// rows of a category): for a player of character id 11 only the rows marked
// for it, rows needing game flag 465 only while it is set.
void townEventBuildLists();
int townEventListLength(int category);
// Row index of entry i of a category's list, -1 out of range.
int townEventListRow(int category, int i);

void townEventReset();
// Stores the chance; 100 while system flag 52 is set.
void townEventSetChance(int percent);
// Condition code: 0 or less true; 99, 100, 101, 102 game flags; 8 and any
// other code the per-character state byte of that number.
bool townEventCondition(int code);
// Whether a drawn row may happen now; on success it becomes pending.
bool townEventValidate(int row);
// Whether an event starts at town activity 0..3; on true it has started.
bool townEventChoose(int activity);
// 2 when nothing is pending, 0 while its request event runs, else 1 (the
// picker is cleared for the next one).
int townEventFinish();
// Makes table row `row`'s event pending when nothing is.
void townEventQueue(int row);
// The floor of an event run: in dungeon kind 4 events 84..89 go deeper with
// the progress level (by parameter 330, at most parameter 331 - 1 floors).
int townEventFloor(int id, int floor);
