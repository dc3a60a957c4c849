// Character tables of the master data. Each handler takes one sub-file as
// the framework hands it over (block, length), checks the length against its
// record size, copies the records into a static table and sets the count;
// a sub-file longer than its table keeps the table's capacity of records.
// Lookups never fail: a bad id reads record 0, the last record or a zeroed
// record, as each lookup says.
//
//   sub-file 3   status records: 26-byte header (u16 group count, u16 count[6],
//                u16 first[6]), then 276-byte records; 300 records
//   sub-file 18  player records, 64 bytes; 20 records
//   sub-file 19  character names, 34 bytes (u16, name[32]); 20 records
//   sub-file 26  linked items, 4 bytes (u16, u16 item id); 200 entries
//   sub-file 30  support names, 34 bytes; 30 records
//   sub-file 31  support records, 232 bytes; 30 records
//   sub-file 51  speed rows: u32 row count, then 14-byte rows
//                (i16 lowest SPD, i16 highest SPD, i16 speed value,
//                i16 range offset[4]); 32 rows
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/chr/RecordBytes.h"

class CHR_BASE;

constexpr std::size_t kChrStatusHeaderSize = 26;
constexpr std::size_t kChrStatusRecordSize = 276;
constexpr int kChrStatusCapacity = 300;
constexpr int kChrStatusGroups = 6;
constexpr std::size_t kPlayerRecordSize = 64;
constexpr int kPlayerRecordCapacity = 20;
constexpr std::size_t kChrNameRecordSize = 34;
constexpr int kChrNameCapacity = 20;
constexpr int kSupNameCapacity = 30;
constexpr std::size_t kSupRecordSize = 232;
constexpr int kSupRecordCapacity = 30;
constexpr std::size_t kLinkedItemSize = 4;
constexpr int kLinkedItemCapacity = 200;
constexpr std::size_t kSpeedRowSize = 14;
constexpr int kSpeedRowCapacity = 32;

// A status record (one per character id in group 0; other groups hold
// variants such as a great boss's bodies).
class ChrStatusRecord : public RecordBytes {
public:
    using RecordBytes::RecordBytes;

    // +120: the enemy's movement AI word; +122 the movement AI while engaged.
    std::uint16_t moveAiWord() const { return u16(120); }
    std::uint8_t faction() const { return u8(177); }
    // +179: the great-boss index, 0 for an ordinary character.
    std::uint8_t bossIndex() const { return u8(179); }
    std::int32_t pairA() const { return s32(220); }
    std::int32_t pairB() const { return s32(224); }
    std::uint8_t byte233() const { return u8(233); }
    std::uint8_t markB() const { return u8(234); } // +234
    std::int8_t byte235() const { return s8(235); }
    // +236: 0 for ordinary characters.
    std::uint8_t byte236() const { return u8(236); }
    std::uint8_t markA() const { return u8(238); } // +238
    // +239: the special role 0..4 (a great boss's part slot).
    std::uint8_t role() const { return u8(239); }
    std::uint8_t firstEncounter() const { return u8(241); }
    std::int16_t word242() const { return s16(242); }
    std::int16_t word244() const { return s16(244); }
    std::int8_t enemyEventFlag() const { return s8(250); }
    std::uint8_t byte251() const { return u8(251); }
    // +252, +256, +260: the three model values.
    float modelValue(int i) const { return i >= 0 && i < 3 ? f32(252 + 4 * static_cast<std::size_t>(i)) : 0.0f; }
    std::int16_t word264() const { return s16(264); }
    std::int16_t word266() const { return s16(266); }
    std::uint8_t tallyKey() const { return u8(268); }
    // +269: 0 ATK-based, 1 INT-based.
    std::uint8_t attackType() const { return u8(269); }
    std::uint8_t rangeClass() const { return u8(270); }
    std::uint8_t byte272() const { return u8(272); }
};

// The statistics that player and support records both begin with.
class StatisticsRecord : public RecordBytes {
public:
    using RecordBytes::RecordBytes;
    std::int16_t hp() const { return s16(4); }
    std::int16_t mp() const { return s16(8); }
    std::int16_t atk() const { return s16(10); }
    std::int16_t def() const { return s16(12); }
    std::int16_t intel() const { return s16(14); }
    std::int16_t res() const { return s16(16); }
    std::int16_t spd() const { return s16(18); }
    std::int16_t cap() const { return s16(20); }
};

// A player record.
class PlayerRecord : public StatisticsRecord {
public:
    using StatisticsRecord::StatisticsRecord;
    // Training parameter j (0 strength, 1 mind, 2 technique, 3 charm, 4 sense, 5 agility).
    std::int16_t training(int j) const { return j >= 0 && j < 6 ? s16(22 + 2 * static_cast<std::size_t>(j)) : 0; }
    std::int16_t stamina() const { return s16(34); }
    std::int16_t omoi() const { return s16(36); }
    std::int16_t heart() const { return s16(38); }
    std::int16_t skill(int i) const { return i >= 0 && i < 8 ? s16(40 + 2 * static_cast<std::size_t>(i)) : 0; }
    float modelScale() const { return f32(60); }
};

// A support-character record.
class SupRecord : public StatisticsRecord {
public:
    using StatisticsRecord::StatisticsRecord;
    std::int16_t skill(int i) const { return i >= 0 && i < 8 ? s16(40 + 4 * static_cast<std::size_t>(i)) : 0; }
    std::uint16_t capacityCost() const { return u16(76); }
    std::int16_t modelValue() const { return s16(78); }
    float modelScale() const { return f32(84); }
    std::int16_t aiProgram() const { return s16(216); }
    std::uint16_t moveAi() const { return u16(224); }
};

struct SpeedRow {
    std::int16_t lowestSpd = 0;
    std::int16_t highestSpd = 0;
    std::int16_t speedValue = 0;
    std::int16_t rangeOffset[4] = {}; // by range class
};

// Handlers; each returns true when it took the sub-file.
bool chrLoadStatusRecords(const std::uint8_t* block, std::size_t length); // 3
bool chrLoadPlayerRecords(const std::uint8_t* block, std::size_t length); // 18
bool chrLoadNames(const std::uint8_t* block, std::size_t length);         // 19
bool chrLoadLinkedItems(const std::uint8_t* block, std::size_t length);   // 26
bool chrLoadSupNames(const std::uint8_t* block, std::size_t length);      // 30
bool chrLoadSupRecords(const std::uint8_t* block, std::size_t length);    // 31
bool chrLoadSpeedRows(const std::uint8_t* block, std::size_t length);     // 51

// Empties the tables of sub-files 3, 18, 19, 30 and 31 and their counts.
void chrClearTables();
// Empties the linked-item table.
void linkedItemsClear();
// The framework's indexing step after the master data is dispatched: builds
// the great-boss block over the status records.
void chrBuildIndices();

// Status records. The group count reads at most 6; an index past the loaded
// records reads record 0.
ChrStatusRecord chrGetStatusRecord(int id);
void chrCopyStatusRecord(std::uint8_t out[kChrStatusRecordSize], int id);
ChrStatusRecord chrGetStatusRecordIn(int group, int j);
int chrGetStatusGroupCount(int group);
int chrGetStatusRecordCount();
// The largest i16 at +242 or +244 over the 300 records.
int chrGetStatusMaxWord();
std::int8_t chrGetStatusByte235(int id);
// Byte +236 of the id's record is 0.
bool chrIsOrdinaryId(int id);

// Player records: an id at or above the count copies the last record
// (record 0 when empty).
void chrCopyPlayerRecord(std::uint8_t out[kPlayerRecordSize], int id);
int chrGetPlayerRecordCount();
// Names: the text of record id, the last record's at or above the count,
// record 0's (empty) when none are loaded. Always terminated.
const char* chrGetName(int id);
const char* chrGetSupName(int id);
// Support records: the copy clamps like the player records; the lookup
// reads record 0 for an id at or above the count.
void chrCopySupRecord(std::uint8_t out[kSupRecordSize], int id);
SupRecord chrGetSupRecord(int id);
int chrGetSupRecordCount();

// Linked items: entry i as (item id << 16 | value); an index above the count
// reads entry 0, an index equal to the count an empty entry.
std::uint32_t getLinkedItemEntry(int i);
const std::uint16_t* getLinkedItemIdPtr(int i);
int getLinkedItemCount();

// Speed rows: row i below the count, else a zeroed row.
const SpeedRow* chrGetSpeedRowPtr(int i);
int chrGetSpeedRowCount();
// The index of the first row whose SPD range holds spd, else 0.
int chrFindSpeedRow(int spd);

// Shortcuts that read a character's own status record (by its chrId).
// The speed row of the character's SPD, and its speed value.
int chrGetSpeedRow(CHR_BASE& chr);
int chrGetSpeedValue(CHR_BASE& chr);
// 0 for none, 1 for a character that is not an enemy, else byte +250.
int chrGetEnemyEventFlag(const CHR_BASE* chr);
int chrGetStatusByte251(const CHR_BASE& chr);
int chrGetStatusByte272(const CHR_BASE& chr);
// The three model values; each out may be null.
void chrGetModelValues(const CHR_BASE& chr, float* a, float* b, float* c);
void chrGetStatusPair(const CHR_BASE& chr, std::int32_t* a, std::int32_t* b);
int chrGetStatusWord264(const CHR_BASE& chr);
int chrGetStatusWord266(const CHR_BASE& chr);
