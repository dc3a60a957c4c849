/*
 * Takes in four kinds of model data and serves single entries from them: motion timing, weapon
 * offsets, joint names and character slots. Timing and offsets are decoded from little-endian
 * bytes into fixed arrays in g_tables, while the joint and slot tables stay raw blocks that
 * g_tables only points into. The handlers at the end feed the set functions, which check sizes and
 * bounds once; the getters rely on that and check only indices. A record or row that is not loaded
 * yields a null, zero or empty result.
 */
#include "GameLayer/model/ModelTables.h"

#include <cstring>

#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/system/DataTables.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

using bytes::load_le16;
using bytes::load_le32;

struct Tables {
    MotionTimingRecord timing[kMotionTimingRecords];
    int timingCount;
    WeaponPlacement offsets[kWeaponOffsetTables][kWeaponOffsetRecords * kWeaponPlacements];
    int offsetCount[kWeaponOffsetTables];
    const std::uint8_t* joints;
    std::size_t jointLength;
    std::uint32_t jointRows;
    const std::uint8_t* slots;
    std::uint32_t slotWord;
    std::uint32_t slotRecords;
};
Tables g_tables{};

// Long enough for either entry type, so a failed lookup in both tables can return it: names read
// as empty and numbers as 0.
const std::uint8_t kEmptyTableEntry[kChrSlotEntrySize > kJointEntrySize ? kChrSlotEntrySize : kJointEntrySize] = {};
// These hold the blocks that the joints and slots pointers in g_tables refer to, so a block must
// stay here while its table is in use.
RegDataSlot g_jointBlock;
RegDataSlot g_slotBlock;

float loadFloat(const std::uint8_t* p)
{
    // The bits go through memcpy because p need not be aligned for a float.
    const std::uint32_t bits = load_le32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool wholeRecords(std::int32_t length, std::size_t size)
{
    return length > 0 && static_cast<std::size_t>(length) % size == 0;
}

const MotionTimingEntry* timingEntry(int record, int i)
{
    if (record < 0 || record >= g_tables.timingCount || i < 0 || i >= kMotionTimingEntries)
        return nullptr;
    return &g_tables.timing[record].entries[i];
}

// The row's offset and entry count, or false.
bool jointRow(int row, std::uint32_t* offset, std::uint32_t* count)
{
    // The offset and count are read without bounds tests here, because jointTableSet accepts a
    // block only after testing each row.
    if (g_tables.joints == nullptr || row < 0 || static_cast<std::uint32_t>(row) >= g_tables.jointRows)
        return false;
    *offset = load_le32(g_tables.joints + 8 + 4 * static_cast<std::size_t>(row));
    *count = load_le32(g_tables.joints + *offset);
    return true;
}

} // namespace

// ---- motion timing ----------------------------------------------------------------------

bool motionTimingSet(const void* data, std::int32_t length)
{
    // A refused block leaves the old records in place; surplus records are cut off with a message.
    if (data == nullptr || !wholeRecords(length, kMotionTimingRecordSize))
        return false;
    std::size_t records = static_cast<std::size_t>(length) / kMotionTimingRecordSize;
    if (records > kMotionTimingRecords) {
        diagPrint("motion timing: %zu records, the table holds %d\n", records, kMotionTimingRecords);
        records = kMotionTimingRecords;
    }
    // A shorter table must not leave records of a longer one behind its end.
    std::memset(g_tables.timing, 0, sizeof g_tables.timing);
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t r = 0; r < records; ++r)
        for (int i = 0; i < kMotionTimingEntries; ++i) {
            // An entry is 8 bytes: float speed at 0, unsigned value at 4, signed frames at 6.
            // Entry 3 of record 0 starts at byte 24.
            const std::uint8_t* e = p + r * kMotionTimingRecordSize + static_cast<std::size_t>(i) * 8;
            g_tables.timing[r].entries[i] = {loadFloat(e), load_le16(e + 4), static_cast<std::int16_t>(load_le16(e + 6))};
        }
    g_tables.timingCount = static_cast<int>(records);
    return true;
}

const MotionTimingRecord* motionTimingGetRecord(int i)
{
    return i >= 0 && i < g_tables.timingCount ? &g_tables.timing[i] : nullptr;
}

float motionTimingGetSpeed(int record, int i)
{
    const MotionTimingEntry* e = timingEntry(record, i);
    return e != nullptr ? e->speed : 0.0f;
}

int motionTimingGetFrames(int record, int i)
{
    const MotionTimingEntry* e = timingEntry(record, i);
    return e != nullptr ? e->frames : 0;
}

// Puts the two 16-bit fields back into one word, value low and frames high: value 5 with frames -1
// gives 0xFFFF0005.
std::uint32_t motionTimingGetWord(int record, int i)
{
    const MotionTimingEntry* e = timingEntry(record, i);
    return e != nullptr ? e->value | static_cast<std::uint32_t>(static_cast<std::uint16_t>(e->frames)) << 16 : 0;
}

// The range is the array's, not the loaded count, and the count does not change, so a cleared
// record can still be fetched.
void motionTimingClear(int record)
{
    if (record >= 0 && record < kMotionTimingRecords)
        g_tables.timing[record] = MotionTimingRecord{};
}

int motionTimingGetCount() { return g_tables.timingCount; }

// ---- weapon offsets ---------------------------------------------------------------------

bool weaponOffsetSet(int table, const void* data, std::int32_t length)
{
    if (table < 0 || table >= kWeaponOffsetTables || data == nullptr || !wholeRecords(length, kWeaponOffsetRecordSize))
        return false;
    std::size_t records = static_cast<std::size_t>(length) / kWeaponOffsetRecordSize;
    if (records > kWeaponOffsetRecords) {
        diagPrint("weapon offsets %d: %zu records, the table holds %d\n", table, records, kWeaponOffsetRecords);
        records = kWeaponOffsetRecords;
    }
    std::memset(g_tables.offsets[table], 0, sizeof g_tables.offsets[table]);
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < records * kWeaponPlacements; ++i) {
        WeaponPlacement& w = g_tables.offsets[table][i];
        // A placement is nine signed 16-bit numbers in 18 bytes: position from 0, rotation from 6,
        // scale from 12. Placement 2 starts at byte 36, its scale at 48.
        const std::uint8_t* e = p + i * 18;
        for (int k = 0; k < 3; ++k) {
            w.position[k] = static_cast<std::int16_t>(load_le16(e + 2 * k));
            w.rotation[k] = static_cast<std::int16_t>(load_le16(e + 6 + 2 * k));
            w.scale[k] = static_cast<std::int16_t>(load_le16(e + 12 + 2 * k));
        }
    }
    g_tables.offsetCount[table] = static_cast<int>(records);
    return true;
}

int weaponOffsetGetCount(int table)
{
    return table >= 0 && table < kWeaponOffsetTables ? g_tables.offsetCount[table] : 0;
}

WeaponPlacement weaponOffsetGet(int chrId, int slot, int kind)
{
    // Boss indices 1 to 3 use tables 0 to 2; other characters and other boss indices use table 0.
    int table = 0;
    if (chrIsVorlanth(chrId)) {
        const int boss = chrGetVorlanthIndex(chrId);
        table = boss >= 1 && boss <= 3 ? boss - 1 : 0;
    }
    // Corrected before the index is formed: a kind past the end would otherwise reach into the
    // next slot's record.
    if (kind < 0 || kind >= kWeaponPlacements)
        kind = 0;
    const long index = static_cast<long>(slot) * kWeaponPlacements + kind;
    if (slot < 0 || index >= static_cast<long>(g_tables.offsetCount[table]) * kWeaponPlacements)
        return WeaponPlacement{};
    return g_tables.offsets[table][index];
}

// ---- joint table ------------------------------------------------------------------------

bool jointTableSet(const std::uint8_t* block, std::size_t length)
{
    // Cleared first, so unlike the timing table a refused block leaves no joint table at all.
    g_tables.joints = nullptr;
    g_tables.jointRows = 0;
    if (block == nullptr || length < 8)
        return false;
    const std::uint32_t rows = load_le32(block + 4);
    // Dividing the room that is left avoids the overflow that multiplying a block's row count
    // could bring: 48 bytes leave 40, room for 10 row offsets.
    if (rows > (length - 8) / 4)
        return false;
    for (std::uint32_t r = 0; r < rows; ++r) {
        // Offsets count from the start of the block and must leave room for the row's 4-byte entry
        // count.
        const std::uint32_t offset = load_le32(block + 8 + 4 * static_cast<std::size_t>(r));
        if (length < 4 || offset > length - 4)
            return false;
        const std::uint32_t count = load_le32(block + offset);
        if (count > (length - offset - 4) / kJointEntrySize)
            return false;
        // Every name needs a zero inside its entry, because jointTableGetName hands out the raw
        // bytes as a C string.
        for (std::uint32_t i = 0; i < count; ++i)
            if (std::memchr(block + offset + 4 + i * kJointEntrySize, 0, kJointEntrySize) == nullptr)
                return false;
    }
    // Set only after every row has passed. The block is not copied here and must stay alive while
    // the table is used.
    g_tables.joints = block;
    g_tables.jointLength = length;
    g_tables.jointRows = rows;
    return true;
}

const std::uint8_t* jointTableGetEntry(int row, int i)
{
    std::uint32_t offset = 0;
    std::uint32_t count = 0;
    if (!jointRow(row, &offset, &count) || i < 0 || static_cast<std::uint32_t>(i) >= count)
        return kEmptyTableEntry;
    return g_tables.joints + offset + 4 + static_cast<std::size_t>(i) * kJointEntrySize;
}

const char* jointTableGetName(int row, int i) { return reinterpret_cast<const char*>(jointTableGetEntry(row, i)); }

int jointTableGetCount(int row)
{
    std::uint32_t offset = 0;
    std::uint32_t count = 0;
    return jointRow(row, &offset, &count) ? static_cast<int>(count) : 0;
}

int jointTableGetRowCount() { return static_cast<int>(g_tables.jointRows); }

// ---- character slot table -----------------------------------------------------------------

bool chrSlotTableSet(const std::uint8_t* block, std::size_t length)
{
    g_tables.slots = nullptr;
    g_tables.slotRecords = 0;
    if (block == nullptr || length < 8)
        return false;
    const std::uint32_t count = load_le32(block + 4);
    // An empty table is refused, while bytes after the last record are accepted.
    if (count == 0 || count > (length - 8) / kChrSlotRecordSize)
        return false;
    g_tables.slotWord = load_le32(block);
    g_tables.slots = block + 8;
    g_tables.slotRecords = count;
    return true;
}

const std::uint8_t* chrSlotTableGetRecord(int record)
{
    if (g_tables.slots == nullptr || record < 0 || static_cast<std::uint32_t>(record) >= g_tables.slotRecords)
        return nullptr;
    return g_tables.slots + static_cast<std::size_t>(record) * kChrSlotRecordSize;
}

const std::uint8_t* chrSlotTableGetEntry(int record, int entry)
{
    const std::uint8_t* r = chrSlotTableGetRecord(record);
    if (r == nullptr || entry < 0 || entry >= kChrSlotEntries)
        return kEmptyTableEntry;
    return r + kChrSlotHeadSize + static_cast<std::size_t>(entry) * kChrSlotEntrySize;
}

// The entries in one record, which is fixed; chrSlotTableGetRecordCount gives the records loaded.
int chrSlotTableGetCount() { return kChrSlotEntries; }

namespace {

// A name field of the table: up to its size, or to its first zero.
void copyField(char* out, const std::uint8_t* field, std::size_t size)
{
    // out needs size + 1 bytes: a field filled to the end has no zero of its own, and one is added
    // after it.
    std::size_t n = 0;
    while (n < size && field[n] != 0)
        ++n;
    std::memcpy(out, field, n);
    out[n] = 0;
}

} // namespace

ChrSlotEntry chrSlotTableReadEntry(int record, int entry)
{
    // A bad index reads the all-zero entry, so the result is unused, in group 0 and with empty
    // names.
    const std::uint8_t* e = chrSlotTableGetEntry(record, entry);
    ChrSlotEntry out;
    out.used = e[0] != 0;
    out.group = e[1];
    copyField(out.model, e + 4, ChrSlotEntry::kNameSize);
    copyField(out.node, e + 36, ChrSlotEntry::kNameSize);
    for (int i = 0; i < 3; ++i) {
        out.rotation[i] = static_cast<std::int16_t>(load_le16(e + 68 + 2 * i));
        out.position[i] = static_cast<std::int16_t>(load_le16(e + 74 + 2 * i));
    }
    return out;
}

void chrSlotTableGetName(int record, char out[kChrSlotHeadSize + 1])
{
    const std::uint8_t* r = chrSlotTableGetRecord(record);
    out[0] = 0;
    if (r != nullptr)
        copyField(out, r, kChrSlotHeadSize);
}
int chrSlotTableGetRecordCount() { return static_cast<int>(g_tables.slotRecords); }

// ---- handlers -----------------------------------------------------------------------------

bool modelTablesLoadMotionTiming(const void* data, std::int32_t length) { return motionTimingSet(data, length); }

bool modelTablesLoadJointTable(const void* data, std::int32_t length)
{
    const std::uint8_t* block = g_jointBlock.keep(data, length);
    return block != nullptr && jointTableSet(block, g_jointBlock.length());
}

bool modelTablesLoadSlotTable(const void* data, std::int32_t length)
{
    const std::uint8_t* block = g_slotBlock.keep(data, length);
    return block != nullptr && chrSlotTableSet(block, g_slotBlock.length());
}

bool modelTablesLoadWeaponOffsets0(const void* data, std::int32_t length) { return weaponOffsetSet(0, data, length); }
bool modelTablesLoadWeaponOffsets1(const void* data, std::int32_t length) { return weaponOffsetSet(1, data, length); }
bool modelTablesLoadWeaponOffsets2(const void* data, std::int32_t length) { return weaponOffsetSet(2, data, length); }

void modelTablesReset()
{
    g_tables = Tables{};
}
