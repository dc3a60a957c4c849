/*
 * Copies the master table's images into static stores and answers floor questions from them. A
 * lookup goes from an id through Find to a record index, and the getters then read fixed byte
 * offsets in that record, while SetCurrent takes a copy of one record for the floor being played.
 * The progress record is a grid of cell indices plus lists of floors, from which dunGetStartFloor
 * picks by dungeon kind. The floor bits and the banner counters share one FloorState, which has to
 * be initialised or reset before the banner can run again.
 */
#include "GameLayer/dungeon/FloorTable.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/ByteOrder.h"

namespace {

// The blocks follow each other without gaps: 36 grid entries of 4 bytes end at 144, 32 cells of 16
// bytes end at 656, and the three lists take 48 bytes each.
constexpr std::size_t kProgressGridAt = 0;
constexpr std::size_t kProgressCellsAt = 144;
constexpr std::size_t kProgressCellSize = 16;
constexpr int kProgressCells = 32;
constexpr int kProgressSide = 6;
constexpr std::size_t kKind3At = 656;
constexpr std::size_t kKind4At = 704;
constexpr std::size_t kFlaggedAt = 752;
constexpr int kListEntries = 12;

FloorTable g_floors;
std::uint8_t g_settings[kDungeonSettingsSize];
std::uint8_t g_recordTable[kRecordTableCapacity][kRecordTableSize];
int g_recordCount = 0;
FloorState g_state{};

std::int32_t s32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(bytes::load_le32(p));
}

float f32(const std::uint8_t* p)
{
    return bytes::loadFloat(p, false);
}

} // namespace

// ---- the floor records ------------------------------------------------------------------------

FloorTable& floorTable()
{
    return g_floors;
}

bool FloorTable::LoadRecords(const std::uint8_t* image, std::int64_t size)
{
    std::memset(records_, 0, sizeof records_);
    count_ = 0;
    // The division drops an incomplete last record: 1050 bytes give 5 records, and the remaining
    // 50 bytes are not copied.
    if (image != nullptr && size > 0)
        count_ = static_cast<int>(std::min<std::int64_t>(size / kFloorRecordSize, kFloorCapacity));
    if (count_ > 0)
        std::memcpy(records_, image, static_cast<std::size_t>(count_) * kFloorRecordSize);
    // Indices cached for the old records mean nothing now.
    cached_ = false;
    listedCount_ = 0;
    markA_ = 0;
    markB_ = 0;
    // The first record carrying a mark wins. With none, the mark index stays 0, which is also the
    // index of the fallback record.
    bool foundA = false;
    bool foundB = false;
    for (int i = 0; i < count_; ++i) {
        const std::uint8_t* r = records_[i];
        if (r[46] != 0) {
            listedLooks_[listedCount_] = r[8];
            listedZeros_[listedCount_] = 0;
            ++listedCount_;
        }
        if (!foundA && r[180] == 1) {
            markA_ = i;
            foundA = true;
        }
        if (!foundB && r[184] == 1) {
            markB_ = i;
            foundB = true;
        }
    }
    return true;
}

// A linear search that remembers its last answer, a miss included. It starts at 1 because 0
// already means absent, and the first of several equal ids wins. The loader clears the table
// first, so with no records an id reads as zeros.
int FloorTable::Find(int id)
{
    if (cached_ && id == cachedId_)
        return cachedIndex_;
    int index = 0;
    for (int i = 1; i < count_; ++i)
        if (s32(records_[i]) == id) {
            index = i;
            break;
        }
    cached_ = true;
    cachedId_ = id;
    cachedIndex_ = index;
    return index;
}

const std::uint8_t* FloorTable::record(int id)
{
    return records_[Find(id)];
}

int FloorTable::GetLookNumber(int id) { return record(id)[8]; }
int FloorTable::GetFloorValue(int id) { return s32(record(id) + 4); }
int FloorTable::GetItemTableIndex(int id) { return record(id)[44]; }
int FloorTable::GetExtraItemLimit(int id) { return record(id)[45]; }
int FloorTable::GetModelSet(int id) { return record(id)[49]; }
int FloorTable::GetModelKind(int id) { return record(id)[50]; }
int FloorTable::GetRandomFlag(int id) { return record(id)[51]; }
int FloorTable::GetGeneratorRows(int id) { return record(id)[52]; }
int FloorTable::GetGeneratorColumns(int id) { return record(id)[53]; }
int FloorTable::GetEnemyMin(int id) { return record(id)[57]; }
int FloorTable::GetEnemyMax(int id) { return record(id)[58]; }
int FloorTable::GetBoxMin(int id) { return record(id)[59]; }
int FloorTable::GetBoxMax(int id) { return record(id)[60]; }
int FloorTable::GetBreakableMin(int id) { return record(id)[61]; }
int FloorTable::GetBreakableMax(int id) { return record(id)[62]; }
int FloorTable::GetValue64(int id) { return record(id)[64]; }
int FloorTable::GetPanelMin(int id) { return record(id)[65]; }
int FloorTable::GetPanelMax(int id) { return record(id)[66]; }
int FloorTable::GetNoWarp(int id) { return record(id)[67]; }
int FloorTable::GetValue87(int id) { return record(id)[87]; }
int FloorTable::GetEventKind(int id) { return s32(record(id) + 192); }
int FloorTable::GetEventId(int id) { return s32(record(id) + 196); }

void FloorTable::GetName(int id, char out[kFloorNameSize + 1])
{
    // A name may fill all 28 bytes and bring no terminator, so out needs a 29th byte for the one
    // added here.
    std::memcpy(out, record(id) + 10, kFloorNameSize);
    out[kFloorNameSize] = '\0';
}

int FloorTable::GetDropRowCount(int id)
{
    // The record holds 16 rows; a count outside 0..16 would index past them.
    return std::clamp<int>(static_cast<std::int8_t>(record(id)[63]), 0, kFloorDropRows);
}

int FloorTable::GetDropRow(int id, int i)
{
    if (i < 0 || i >= GetDropRowCount(id))
        return 0;
    // Row 3, for example, is read at byte 88 + 12 = 100.
    return s32(record(id) + 88 + 4 * static_cast<std::size_t>(i));
}

// Takes a copy, so the current floor keeps its values when other ids are looked up or the table is
// loaded again.
void FloorTable::SetCurrent(int id)
{
    // With no records the floor starts from a zeroed one.
    if (count_ == 0)
        std::memset(current_, 0, sizeof current_);
    else
        std::memcpy(current_, record(id), sizeof current_);
}

int FloorTable::GetCurrentRows() const { return current_[52]; }
int FloorTable::GetCurrentColumns() const { return current_[53]; }

float FloorTable::GetClearColour(int i) const
{
    return i >= 0 && i < 3 ? f32(current_ + 152 + 4 * static_cast<std::size_t>(i)) : 1.0f;
}

int FloorTable::GetListedLook(int i) const
{
    return i >= 0 && i < listedCount_ ? listedLooks_[i] : 0;
}

// ---- progress -----------------------------------------------------------------------------------

bool FloorTable::LoadProgress(const std::uint8_t* image, std::int64_t size)
{
    // The old progress is wiped before the size is checked, so a refused image leaves zeros and an
    // empty list, not the earlier data.
    std::memset(progress_, 0, sizeof progress_);
    kind3Count_ = 0;
    if (image == nullptr || size != kFloorProgressSize)
        return false;
    std::memcpy(progress_, image, sizeof progress_);
    // Packs the positive entries together, so a gap in the image does not count as a visit: 12, 0,
    // 15 becomes 12, 15 with a count of 2.
    for (int i = 0; i < kListEntries; ++i) {
        std::int32_t floor = s32(progress_ + kKind3At + 4 * static_cast<std::size_t>(i));
        if (floor > 0)
            kind3Floors_[kind3Count_++] = floor;
    }
    return true;
}

int FloorTable::progressGrid(int row, int column) const
{
    if (row < 0 || row >= kProgressSide || column < 0 || column >= kProgressSide)
        return 0;
    return s32(progress_ + kProgressGridAt + 4 * static_cast<std::size_t>(row * kProgressSide + column));
}

void FloorTable::GetProgressCell(int row, int column, std::uint8_t out[16]) const
{
    std::memset(out, 0, kProgressCellSize);
    if (row < 0 || row >= kProgressSide || column < 0 || column >= kProgressSide)
        return;
    int index = progressGrid(row, column);
    if (index < 0 || index >= kProgressCells)
        return;
    std::memcpy(out, progress_ + kProgressCellsAt + kProgressCellSize * static_cast<std::size_t>(index),
                kProgressCellSize);
}

// Tries the entry to the right, then column 0 of the next row. If (0, 2) holds 0, a step from (0,
// 1) goes to (1, 0). A zero there ends the walk, even when later rows are filled. Calling again
// from (-1, -1) answers 0 once more, because row -1 lies outside the grid.
int FloorTable::NextProgressBlock(int* row, int* column) const
{
    if (*column < 5) {
        int entry = progressGrid(*row, *column + 1);
        if (entry != 0) {
            ++*column;
            return entry;
        }
    } else if (*row == 5) {
        *row = -1;
        *column = -1;
        return 0;
    }
    int entry = *row >= 0 && *row < 5 ? progressGrid(*row + 1, 0) : 0;
    if (entry != 0) {
        ++*row;
        *column = 0;
        return entry;
    }
    *row = -1;
    *column = -1;
    return 0;
}

int FloorTable::GetKind4Floor(int i) const
{
    return i >= 0 && i < kListEntries ? s32(progress_ + kKind4At + 4 * static_cast<std::size_t>(i)) : 0;
}

int FloorTable::GetFlaggedFloor(int i) const
{
    return i >= 0 && i < kListEntries ? s32(progress_ + kFlaggedAt + 4 * static_cast<std::size_t>(i)) : 0;
}

int FloorTable::GetKind3Floor(int i) const
{
    return i >= 0 && i < kind3Count_ ? kind3Floors_[i] : 0;
}

// ---- handlers -----------------------------------------------------------------------------------

bool dunLoadFloorTable(const void* image, std::int32_t size)
{
    return g_floors.LoadRecords(static_cast<const std::uint8_t*>(image), size);
}

bool dunLoadFloorProgress(const void* image, std::int32_t size)
{
    return g_floors.LoadProgress(static_cast<const std::uint8_t*>(image), size);
}

bool dunLoadDungeonSettings(const void* image, std::int32_t size)
{
    // A refused image leaves the settings already stored as they were.
    if (image == nullptr || size <= 0 || size % kDungeonSettingsSize != 0)
        return false;
    // The store holds one record; later ones are left out.
    std::memcpy(g_settings, image, kDungeonSettingsSize);
    return true;
}

bool dunLoadRecordTable(const void* image, std::int32_t size)
{
    std::memset(g_recordTable, 0, sizeof g_recordTable);
    g_recordCount = 0;
    if (image == nullptr || size <= 0)
        return true;
    // Counts whole records only, while the copy takes the bytes of an incomplete last one too, up
    // to the size of the store: 2500 bytes count as 2 records.
    g_recordCount = std::min(size / kRecordTableSize, kRecordTableCapacity);
    std::memcpy(g_recordTable, image, std::min<std::size_t>(static_cast<std::size_t>(size), sizeof g_recordTable));
    return true;
}

const std::uint8_t* dunGetDungeonSettings()
{
    return g_settings;
}

int dunGetRecordTableCount()
{
    return g_recordCount;
}

const std::uint8_t* dunGetRecordTableRecord(int i)
{
    // The check is against the capacity, not the loaded count, so an index past the loaded records
    // still reads inside the store. An index outside it answers record 0.
    return g_recordTable[i >= 0 && i < kRecordTableCapacity ? i : 0];
}

int dunGetStartFloor()
{
    std::uint8_t cell[16];
    switch (runGetDungeonKind()) {
    case 1:
        // With progress flag 0 set, kind 1 takes its floor from the flagged list; otherwise it
        // shares the cell lookup of kind 2.
        if (progTestFlag(0))
            return g_floors.GetFlaggedFloor(1);
        [[fallthrough]];
    case 2:
        // The stage is the grid row and the step its column. A position outside the grid gives a
        // zeroed cell and so floor 0.
        g_floors.GetProgressCell(runGetStage(), runGetStageStep(), cell);
        return bytes::load_le16(cell + 6);
    case 3: {
        if (progTestFlag(0))
            return g_floors.GetFlaggedFloor(0);
        int count = g_floors.GetKind3Count();
        if (count == 0)
            return 0;
        int visits = progGetTownVisits();
        int limit = static_cast<int>(paramGetFloat(282));
        // Holds the visits below the limit before the list length is applied. With a limit of 3
        // and 5 floors, 7 visits become index 2; a limit of 0 gives -1, which the clamp raises to
        // 0.
        if (visits >= limit)
            visits = limit - 1;
        // The list ends the walk: later visits stay on its last floor.
        return g_floors.GetKind3Floor(std::clamp(visits, 0, count - 1));
    }
    case 4:
        return g_floors.GetKind4Floor(0);
    case 5:
        g_floors.GetProgressCell(runGetStage(), runGetStageStep(), cell);
        return bytes::load_le16(cell + 10);
    default:
        return 0;
    }
}

// ---- floor state and banner ------------------------------------------------------------------

FloorState& floorState()
{
    return g_state;
}

bool floorBitTest(int n)
{
    return n >= 0 && n < 8 && (g_state.floorBits & (1u << n)) != 0;
}

void floorBitSet(int n)
{
    if (n >= 0 && n < 8)
        g_state.floorBits = static_cast<std::uint8_t>(g_state.floorBits | (1u << n));
}

void dunBannerInit()
{
    g_state.floorBits = 0;
    g_state.frames = 0;
    g_state.showing = 0;
}

// Unlike dunBannerInit, this also clears the repeat count and notes the look number. Both zero
// frames and showing, which lets the next dunBannerStep open the banner.
void dunBannerReset(int lookNumber)
{
    g_state.repeatCount = 0;
    if (lookNumber != g_state.lastLook)
        g_state.lastLook = lookNumber;
    g_state.floorBits = 0;
    g_state.frames = 0;
    g_state.showing = 0;
}

int dunBannerStep()
{
    // Both are zero only before the banner has run. After a running frame the frame count stays
    // above 0, so a closed banner is not opened again until an init or reset.
    if (g_state.frames == 0 && g_state.showing == 0) {
        g_state.showing = 1;
        dunBattleStartBanner(0);
        g_state.lastField = 0;
    }
    if (dunBannerClosed()) {
        g_state.showing = 0;
        return 0;
    }
    // Stops at the largest int, since signed overflow is undefined.
    if (g_state.frames < INT_MAX)
        ++g_state.frames;
    return 1;
}
