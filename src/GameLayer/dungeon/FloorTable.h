// The floor definition table and the records beside it, from the master
// table "table.cl3":
//   sub-file 4   floor records, 200 bytes each, at most 415 (record 0 answers
//                for ids the table does not hold)
//   sub-file 5   up to 16 records of 1024 bytes, kept only
//   sub-file 6   the floor progress record, exactly 800 bytes
//   sub-file 35  the dungeon settings record, 1280 bytes (one kept)
// and the floor state with the floor's condition bits and the banner step.
//
// Floor record (little-endian):
//   0 i32 id             4 i32 floor value      8 u8 map look number
//   10 name[28]          44 u8 item-drop row    45 u8 extra-item limit
//   46 u8 listed flag    49 u8 model set        50 u8 model kind
//   51 u8 random flag    52 u8 generator rows   53 u8 generator columns
//   57/58 enemies        59/60 treasure boxes   61/62 breakables
//   63 i8 drop rows      64 u8 loop value       65/66 panels
//   67 u8 no-warp        87 u8 loop value       88 i32 drop rows[16]
//   152 f32 clear colour[3]                     180 u8 mark A, 184 u8 mark B
//   192 i32 event kind   196 i32 event id
//
// Floor progress record:
//   0   i32 grid[6][6]   cell indices, 0 ends a row
//   144 cells[32][16]    u16 +6 start floor of dungeon kind 2, +10 of kind 5
//   656 i32[12]          start floors of dungeon kind 3 in visit order
//   704 i32[12]          start floors of dungeon kind 4
//   752 i32[12]          start floors once progress flag 0 is set
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kFloorRecordSize = 200;
inline constexpr int kFloorCapacity = 415;
inline constexpr int kFloorProgressSize = 800;
inline constexpr int kDungeonSettingsSize = 1280;
inline constexpr int kRecordTableSize = 1024;
inline constexpr int kRecordTableCapacity = 16;
inline constexpr int kFloorDropRows = 16;
inline constexpr int kFloorNameSize = 28;

class FloorTable {
public:
    // The record index of id, 0 when absent; a repeated id is not searched again.
    int Find(int id);
    int GetCount() const { return count_; }

    int GetLookNumber(int id);
    int GetFloorValue(int id);
    // The name, terminated within its 28 bytes, into out[29].
    void GetName(int id, char out[kFloorNameSize + 1]);
    int GetItemTableIndex(int id);
    int GetExtraItemLimit(int id);
    int GetModelSet(int id);
    int GetModelKind(int id);
    int GetRandomFlag(int id);
    int GetGeneratorRows(int id);
    int GetGeneratorColumns(int id);
    int GetEnemyMin(int id);
    int GetEnemyMax(int id);
    int GetBoxMin(int id);
    int GetBoxMax(int id);
    int GetBreakableMin(int id);
    int GetBreakableMax(int id);
    int GetPanelMin(int id);
    int GetPanelMax(int id);
    // The number of drop rows, 0..16.
    int GetDropRowCount(int id);
    // Drop row i below the count, else 0.
    int GetDropRow(int id, int i);
    int GetEventKind(int id);
    int GetEventId(int id);
    int GetNoWarp(int id);
    int GetValue64(int id);
    int GetValue87(int id);

    void SetCurrent(int id);
    const std::uint8_t* GetCurrent() const { return current_; }
    int GetCurrentRows() const;
    int GetCurrentColumns() const;
    // Component i < 3 of the current floor's clear colour, else 1.0.
    float GetClearColour(int i) const;

    int GetListedCount() const { return listedCount_; }
    int GetListedLook(int i) const;
    int GetMarkA() const { return markA_; }
    int GetMarkB() const { return markB_; }

    // The progress cell the grid names at (row, column): zeros for a position
    // outside the 6 x 6 grid or an index outside 0..31.
    void GetProgressCell(int row, int column, std::uint8_t out[16]) const;
    // Steps to the next filled grid position; (-1, -1) and 0 at the end.
    int NextProgressBlock(int* row, int* column) const;
    int GetKind4Floor(int i) const;
    int GetFlaggedFloor(int i) const;
    int GetKind3Count() const { return kind3Count_; }
    int GetKind3Floor(int i) const;

    // Handlers.
    bool LoadRecords(const std::uint8_t* image, std::int64_t size);
    bool LoadProgress(const std::uint8_t* image, std::int64_t size);

private:
    const std::uint8_t* record(int id);
    int progressGrid(int row, int column) const;

    std::uint8_t records_[kFloorCapacity][kFloorRecordSize] = {};
    int count_ = 0;
    bool cached_ = false;
    int cachedId_ = 0;
    int cachedIndex_ = 0;
    std::uint8_t current_[kFloorRecordSize] = {};
    std::uint8_t progress_[kFloorProgressSize] = {};
    std::int32_t kind3Floors_[12] = {};
    int kind3Count_ = 0;
    std::uint8_t listedLooks_[kFloorCapacity] = {};
    std::uint8_t listedZeros_[kFloorCapacity] = {};
    int listedCount_ = 0;
    int markA_ = 0;
    int markB_ = 0;
};

FloorTable& floorTable();

// Master-table handlers.
bool dunLoadFloorTable(const void* image, std::int32_t size);     // 4: always true
bool dunLoadFloorProgress(const void* image, std::int32_t size);  // 6: exactly 800 bytes
bool dunLoadDungeonSettings(const void* image, std::int32_t size); // 35: a multiple of 1280
bool dunLoadRecordTable(const void* image, std::int32_t size);    // 5: always true

// The dungeon settings record (1280 bytes, zeros until loaded).
const std::uint8_t* dunGetDungeonSettings();
// The 1024-byte records of sub-file 5.
int dunGetRecordTableCount();
const std::uint8_t* dunGetRecordTableRecord(int i);

// The first floor of a run, by the run's dungeon kind and progress.
int dunGetStartFloor();

// The floor state: the floor's condition bits and the banner shown when a
// floor starts.
struct FloorState {
    std::uint8_t floorBits;
    std::int32_t repeatCount;
    std::int32_t lastLook;
    std::int32_t frames;
    std::int32_t showing;
    std::int32_t lastField;
};

FloorState& floorState();
// Condition bit n of the floor (bit n & 7 of floorBits).
bool floorBitTest(int n);
void floorBitSet(int n);
void dunBannerInit();
void dunBannerReset(int lookNumber);
// 1 while the banner runs, 0 once it has closed.
int dunBannerStep();
