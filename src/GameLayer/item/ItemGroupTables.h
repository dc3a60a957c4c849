// The item and enemy group tables of the master data: the treasure rows of
// chests (sub-file 7), the weighted item groups that floors place and enemies
// drop (sub-file 8) and the enemy lists of floors (sub-file 9). The handlers
// copy each sub-file into one fixed buffer; every accessor reads it with
// bounded indexes, so stored values out of range never reach past the tables.
//
// Layout (little-endian):
//   treasure block (sub-file 7, at most 15,200 bytes): 200 rows of 76 bytes:
//     +2 i8 chest kind, +3 i8 chest value,
//     +4 + 8 i i32 item id and +8 + 8 i f32 chance (%) of slot i 0..8
//   group block:
//     0       item groups (sub-file 8, at most 10,616 bytes):
//             150 rows of 16 bytes: i32 first pair, i32 pair count,
//                                   i32 money minimum, i32 money maximum;
//             one unaddressed row at 2,400;
//             1,024 pairs of 8 bytes from 2,416: i32 item id, f32 weight
//     10,720  enemy lists (sub-file 9): records 1..450 of 28 bytes:
//             i16 (not read), i16 count, i16 enemy ids[12]
#pragma once

#include <cstdint>

constexpr int kTreasureRows = 200;
constexpr int kTreasureSlots = 9;
constexpr int kItemGroups = 150;
constexpr int kItemGroupPairs = 1024;
constexpr int kEnemyLists = 450;
constexpr int kEnemyListIds = 12;

// Sub-files 7 and 8: refused when null or longer than their block (and
// then the block keeps what it had); otherwise the block is cleared and the
// sub-file copied to its start.
bool groupLoadTreasureTable(const void* data, std::int32_t length);
bool groupLoadItemGroups(const void* data, std::int32_t length);
// Sub-file 9: refused when null, empty or cut inside a record; otherwise the
// lists are cleared and the first 450 records kept.
bool groupLoadEnemyLists(const void* data, std::int32_t length);

// Treasure slots: row 0, slot 0 when the row is outside 0..199 or the slot
// outside 0..8.
std::int32_t groupGetTreasureItem(int row, int slot);
float groupGetTreasureChance(int row, int slot);
// The signed chest kind and value bytes of a row (row 0 outside 0..199).
int groupGetChestKind(int row);
int groupGetChestValue(int row);

// Group rows; group 0's values for a group outside 0..149.
std::int32_t groupGetPairCount(int group);
std::int32_t groupGetMoneyMin(int group);
std::int32_t groupGetMoneyMax(int group);
// Pair i of a group (its first pair index + i); pair 0 when that index lies
// outside 0..1023.
std::int32_t groupGetPairItem(int group, int i);
float groupGetPairWeight(int group, int i);

// The enemy list of a floor (1..450): its count, limited to 0..12, and enemy
// id i (0..11). Every floor outside 1..450 and every other index reads 0.
int groupGetEnemyCount(int floor);
int groupGetEnemyId(int floor, int i);

// A weighted choice from a group: r = mgsRandInt (1, 1000); the group's pairs
// are walked in order, summing their weights (truncated); the first pair at
// which the sum reaches r gives its item id. 0 when the pairs end first (the
// walk never passes pair 1023). For the money item the amount is drawn with
// mgsRandInt (money minimum, money maximum) into *money (when given).
std::int32_t groupChooseItem(int group, std::int32_t* money);
