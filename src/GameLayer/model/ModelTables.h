// The master table's model tables: motion timing (row 11), the weapon
// offsets of the three great bosses (rows 41-43), the joint table (row 22)
// and the character slot table (row 29). Every count and offset is checked
// when the sub-file is handed over; accessors answer a fallback for any
// index outside what was checked.
//
// Motion timing, 256-byte records: 32 entries of {f32 speed factor, u16
// value, i16 frame count}; at most 14 records are kept.
// Weapon offsets, 180-byte records: 10 placements of 18 bytes {i16 position
// x, y, z (hundredths), rotation x, y, z (degrees), scale x, y, z
// (hundredths)}; at most 12 records a table.
// Joint table: u32 word, u32 row count, row count x u32 row offsets (from
// the start), rows of {u32 entry count, entries of 68 bytes beginning with a
// zero-terminated joint name}.
// Character slot table: u32 word, u32 record count, records of a 64-byte
// head and 32 entries of 112 bytes. The head holds the record's table name,
// the folder of its part models. An entry: byte 0 in use, byte 1 group
// 0..9, the part's model file at 4 and the node it hangs on at 36 (32
// bytes each), i16 rotation x, y, z (degrees) at 68 and i16 position x, y,
// z (hundredths) at 74. Names end at a zero or fill their field.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMotionTimingRecords = 14;
constexpr int kMotionTimingEntries = 32;
constexpr std::size_t kMotionTimingRecordSize = 256;
constexpr int kWeaponOffsetTables = 3;
constexpr int kWeaponOffsetRecords = 12;
constexpr int kWeaponPlacements = 10;
constexpr std::size_t kWeaponOffsetRecordSize = 180;
constexpr std::size_t kJointEntrySize = 68;
constexpr int kChrSlotEntries = 32;
constexpr std::size_t kChrSlotHeadSize = 64;
constexpr std::size_t kChrSlotEntrySize = 112;
constexpr std::size_t kChrSlotRecordSize = kChrSlotHeadSize + kChrSlotEntries * kChrSlotEntrySize;
static_assert(kChrSlotRecordSize == 3648);

// A slot-table entry's fields, its names zero-terminated.
struct ChrSlotEntry {
    static constexpr std::size_t kNameSize = 32;
    bool used = false;
    int group = 0;
    char model[kNameSize + 1] = {};
    char node[kNameSize + 1] = {};
    std::int16_t rotation[3] = {};
    std::int16_t position[3] = {};
};

struct MotionTimingEntry {
    float speed;
    std::uint16_t value;
    std::int16_t frames;
};

struct MotionTimingRecord {
    MotionTimingEntry entries[kMotionTimingEntries];
};

struct WeaponPlacement {
    std::int16_t position[3]; // hundredths
    std::int16_t rotation[3]; // degrees
    std::int16_t scale[3];    // hundredths
};

// Row 11: whole records only (false otherwise); the table is cleared and
// refilled, records past 14 are dropped.
bool motionTimingSet(const void* data, std::int32_t length);
// Record i, null outside the records loaded.
const MotionTimingRecord* motionTimingGetRecord(int i);
// Entry i of record r; 0 for either outside.
float motionTimingGetSpeed(int record, int i);
int motionTimingGetFrames(int record, int i);
// The 32-bit word holding the value (low half) and the frame count.
std::uint32_t motionTimingGetWord(int record, int i);
void motionTimingClear(int record);
int motionTimingGetCount();

// Rows 41-43 into table 0..2: whole records only; cleared before the copy,
// records past 12 dropped.
bool weaponOffsetSet(int table, const void* data, std::int32_t length);
int weaponOffsetGetCount(int table);
// The placement at slot * 10 + kind of the table of the character's great
// boss (1, 2, 3 give tables 0, 1, 2; any other id table 0); a kind outside
// 0..9 counts as 0; past the table's records, the zero placement.
WeaponPlacement weaponOffsetGet(int chrId, int slot, int kind);

// Row 22: remembers the block when every row and entry lies inside it and
// every name ends inside its entry; false (the table empty) otherwise.
bool jointTableSet(const std::uint8_t* block, std::size_t length);
// Entry i of the row, or the first entry of the empty row.
const std::uint8_t* jointTableGetEntry(int row, int i);
const char* jointTableGetName(int row, int i);
int jointTableGetCount(int row);
int jointTableGetRowCount();

// Row 29: takes the word and the records when the count fits the block;
// false for an empty or short table (the table is then empty).
bool chrSlotTableSet(const std::uint8_t* block, std::size_t length);
// The 112-byte entry, or the zero fallback for a record outside the count or
// an entry outside 0..31.
const std::uint8_t* chrSlotTableGetEntry(int record, int entry);
const std::uint8_t* chrSlotTableGetRecord(int record);
int chrSlotTableGetCount();
int chrSlotTableGetRecordCount();
// The fields of an entry (all zero where chrSlotTableGetEntry falls back).
ChrSlotEntry chrSlotTableReadEntry(int record, int entry);
// The record's table name, "" for a record outside the count.
void chrSlotTableGetName(int record, char out[kChrSlotHeadSize + 1]);

// The master-table handlers of rows 11, 22, 29 and 41-43.
bool modelTablesLoadMotionTiming(const void* data, std::int32_t length);
bool modelTablesLoadJointTable(const void* data, std::int32_t length);
bool modelTablesLoadSlotTable(const void* data, std::int32_t length);
bool modelTablesLoadWeaponOffsets0(const void* data, std::int32_t length);
bool modelTablesLoadWeaponOffsets1(const void* data, std::int32_t length);
bool modelTablesLoadWeaponOffsets2(const void* data, std::int32_t length);
// Every table empty.
void modelTablesReset();
