/*
 * Copies blocks of character data into one program-wide set of fixed-size tables and answers
 * lookups by id from them. Most loaders check the block's length first, then clear their table and
 * copy as many records as fit, so a refused block leaves the earlier contents in place. Lookups
 * accept any index and fall back to a substitute entry, but which one differs: the last record,
 * the first of a group, record 0 or an empty row. Before loading, the tables read as zeros.
 */
#include "GameLayer/chr/ChrTables.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "GameLayer/chr/Vorlanth.h"
#include "SystemLayer/core/ByteOrder.h"

namespace {

// A copy table of fixed-size records.
template <std::size_t RecordSize, int Capacity>
struct CopyTable {
    // Has no initialiser, so clear() must run before the first lookup; the Tables constructor sees
    // to that.
    std::uint8_t records[Capacity][RecordSize];
    int count = 0;

    void clear()
    {
        std::memset(records, 0, sizeof records);
        count = 0;
    }
    // Refuses 0 or a length that is not a whole number of records; keeps the
    // first Capacity records of a longer block.
    bool load(const std::uint8_t* block, std::size_t length)
    {
        if (!block || length == 0 || length % RecordSize != 0)
            return false;
        // Clearing first keeps records of a longer earlier block from surviving behind a shorter
        // new one.
        clear();
        std::size_t taken = std::min<std::size_t>(length / RecordSize, Capacity);
        std::memcpy(records, block, taken * RecordSize);
        count = static_cast<int>(taken);
        return true;
    }
    // Record id below the count, else the last one (record 0 when empty).
    const std::uint8_t* clampedRecord(int id) const
    {
        // Without this case an empty table would index record -1 below. With 10 records, ids 12
        // and -1 both give record 9.
        if (count == 0)
            return records[0];
        return records[id >= 0 && id < count ? id : count - 1];
    }
};

struct NameTable {
    static constexpr std::size_t kTextSize = 32;
    char texts[kSupNameCapacity][kTextSize + 1]; // each terminated, whatever the file holds
    int count = 0;
    // The array is sized for the larger use, and this limits how much of it a table fills. It must
    // not exceed kSupNameCapacity; clear() leaves it alone so that it survives a reload.
    int capacity = 0;

    void clear()
    {
        std::memset(texts, 0, sizeof texts);
        count = 0;
    }
    bool load(const std::uint8_t* block, std::size_t length)
    {
        if (!block || length == 0 || length % kChrNameRecordSize != 0)
            return false;
        clear();
        std::size_t taken = std::min<std::size_t>(length / kChrNameRecordSize, static_cast<std::size_t>(capacity));
        // The text starts 2 bytes into the record. Only 32 bytes are copied, so the last byte of
        // each text keeps the zero from clear() and ends the string.
        for (std::size_t i = 0; i < taken; ++i)
            std::memcpy(texts[i], block + i * kChrNameRecordSize + 2, kTextSize);
        count = static_cast<int>(taken);
        return true;
    }
    const char* text(int id) const
    {
        if (count == 0)
            return texts[0];
        return texts[id >= 0 && id < count ? id : count - 1];
    }
};

// All groups share one record array: a group is the run of groupSize records that starts at
// groupFirst. Both numbers are stored as the file gives them, so lookups go through record(),
// which checks the final index.
struct StatusTable {
    std::uint16_t groupCount = 0;
    std::uint16_t groupSize[kChrStatusGroups] = {};
    std::uint16_t groupFirst[kChrStatusGroups] = {};
    std::uint8_t records[kChrStatusCapacity][kChrStatusRecordSize];
    int count = 0;
    int maxWord = 0;

    void clear()
    {
        groupCount = 0;
        std::fill(std::begin(groupSize), std::end(groupSize), 0);
        std::fill(std::begin(groupFirst), std::end(groupFirst), 0);
        std::memset(records, 0, sizeof records);
        count = 0;
        maxWord = 0;
    }
    // The group count as read: a count above 6 reads as 6.
    int groups() const { return std::min<int>(groupCount, kChrStatusGroups); }
    ChrStatusRecord record(int index) const
    {
        if (index < 0 || index >= count)
            index = 0;
        return ChrStatusRecord(records[index], kChrStatusRecordSize);
    }
};

struct Tables {
    StatusTable status;
    CopyTable<kPlayerRecordSize, kPlayerRecordCapacity> players;
    NameTable names;
    NameTable supNames;
    CopyTable<kSupRecordSize, kSupRecordCapacity> supRecords;
    // One entry more than the capacity: an index equal to a full table's
    // count reads that empty entry.
    std::uint16_t linkedValue[kLinkedItemCapacity + 1] = {};
    std::uint16_t linkedItemId[kLinkedItemCapacity + 1] = {};
    int linkedCount = 0;
    SpeedRow speedRows[kSpeedRowCapacity];
    int speedCount = 0;

    Tables()
    {
        // Capacities have to be set before any load, because a capacity of 0 would take no names.
        names.capacity = kChrNameCapacity;
        supNames.capacity = kSupNameCapacity;
        status.clear();
        players.clear();
        names.clear();
        supNames.clear();
        supRecords.clear();
    }
};

Tables& tables()
{
    static Tables* instance = new Tables; // lives for the program, like the game's static tables
    return *instance;
}

const SpeedRow kZeroSpeedRow{};

} // namespace

// A header alone is accepted and gives an empty table. A length of 578 is 26 + 2 x 276, so it
// holds two records; for group 3 the size is read at offset 8 and the first index at 20.
bool chrLoadStatusRecords(const std::uint8_t* block, std::size_t length)
{
    //   header (26)  u16 group count, u16 count[6], u16 first[6]
    //   records      276 bytes each
    // A length below the header's is refused.
    if (!block || length < kChrStatusHeaderSize || (length - kChrStatusHeaderSize) % kChrStatusRecordSize != 0)
        return false;
    StatusTable& t = tables().status;
    t.clear();
    t.groupCount = bytes::load_le16(block);
    for (int g = 0; g < kChrStatusGroups; ++g) {
        t.groupSize[g] = bytes::load_le16(block + 2 + 2 * g);
        t.groupFirst[g] = bytes::load_le16(block + 14 + 2 * g);
    }
    std::size_t taken = std::min<std::size_t>((length - kChrStatusHeaderSize) / kChrStatusRecordSize, kChrStatusCapacity);
    std::memcpy(t.records, block + kChrStatusHeaderSize, taken * kChrStatusRecordSize);
    t.count = static_cast<int>(taken);
    int largest = 0;
    // Covers the whole capacity rather than count; the unused records are zero and can't raise the
    // maximum.
    for (int i = 0; i < kChrStatusCapacity; ++i) {
        ChrStatusRecord r(t.records[i], kChrStatusRecordSize);
        largest = std::max({largest, static_cast<int>(r.word242()), static_cast<int>(r.word244())});
    }
    t.maxWord = largest;
    return true;
}

bool chrLoadPlayerRecords(const std::uint8_t* block, std::size_t length)
{
    return tables().players.load(block, length);
}

bool chrLoadNames(const std::uint8_t* block, std::size_t length)
{
    return tables().names.load(block, length);
}

bool chrLoadSupNames(const std::uint8_t* block, std::size_t length)
{
    return tables().supNames.load(block, length);
}

bool chrLoadSupRecords(const std::uint8_t* block, std::size_t length)
{
    return tables().supRecords.load(block, length);
}

bool chrLoadLinkedItems(const std::uint8_t* block, std::size_t length)
{
    if (!block || length == 0 || length % kLinkedItemSize != 0)
        return false;
    linkedItemsClear();
    Tables& t = tables();
    std::size_t taken = std::min<std::size_t>(length / kLinkedItemSize, kLinkedItemCapacity);
    for (std::size_t i = 0; i < taken; ++i) {
        t.linkedValue[i] = bytes::load_le16(block + i * kLinkedItemSize);
        t.linkedItemId[i] = bytes::load_le16(block + i * kLinkedItemSize + 2);
    }
    t.linkedCount = static_cast<int>(taken);
    return true;
}

// Never refuses: a null or short block leaves an empty table and still returns true. A block of 46
// bytes that announces 5 rows gives 3, since (46 - 4) / 14 is 3.
bool chrLoadSpeedRows(const std::uint8_t* block, std::size_t length)
{
    // u32 row count, then 14-byte rows: at most 32 rows, and no more than
    // the sub-file holds.
    Tables& t = tables();
    std::size_t rows = block && length >= 4 ? bytes::load_le32(block) : 0;
    rows = std::min<std::size_t>(rows, kSpeedRowCapacity);
    // The length test guards the subtraction, which is unsigned and would wrap to a huge row count
    // below 4.
    rows = std::min<std::size_t>(rows, length >= 4 ? (length - 4) / kSpeedRowSize : 0);
    for (SpeedRow& row : t.speedRows)
        row = SpeedRow{};
    for (std::size_t i = 0; i < rows; ++i) {
        RecordBytes r(block + 4 + i * kSpeedRowSize, kSpeedRowSize);
        SpeedRow& row = t.speedRows[i];
        row.lowestSpd = r.s16(0);
        row.highestSpd = r.s16(2);
        row.speedValue = r.s16(4);
        for (int c = 0; c < 4; ++c)
            row.rangeOffset[c] = r.s16(6 + 2 * static_cast<std::size_t>(c));
    }
    t.speedCount = static_cast<int>(rows);
    return true;
}

// Linked items and speed rows are not touched; linkedItemsClear empties the former, and loading
// replaces the latter.
void chrClearTables()
{
    Tables& t = tables();
    t.status.clear();
    t.players.clear();
    t.names.clear();
    t.supNames.clear();
    t.supRecords.clear();
}

void linkedItemsClear()
{
    Tables& t = tables();
    std::fill(std::begin(t.linkedValue), std::end(t.linkedValue), 0);
    std::fill(std::begin(t.linkedItemId), std::end(t.linkedItemId), 0);
    t.linkedCount = 0;
}

void chrBuildIndices()
{
    chrBuildVorlanthBlock();
}

// Looks in group 0 only. With first 10 and size 5, id 3 gives record 13 and id 7 gives record 10;
// an index past the loaded records ends at record 0.
ChrStatusRecord chrGetStatusRecord(int id)
{
    const StatusTable& t = tables().status;
    if (t.groups() <= 0)
        return t.record(0);
    int first = t.groupFirst[0];
    return t.record(id >= 0 && id < t.groupSize[0] ? first + id : first);
}

void chrCopyStatusRecord(std::uint8_t out[kChrStatusRecordSize], int id)
{
    if (out)
        std::memcpy(out, chrGetStatusRecord(id).data(), kChrStatusRecordSize);
}

// A bad j falls back to the first record of its group, but a bad group falls back to record 0 of
// the whole table.
ChrStatusRecord chrGetStatusRecordIn(int group, int j)
{
    const StatusTable& t = tables().status;
    if (group < 0 || group >= t.groups())
        return t.record(0);
    int first = t.groupFirst[group];
    return t.record(j >= 0 && j < t.groupSize[group] ? first + j : first);
}

// An unknown group answers with the size of group 0. The size is the header's figure, not a count
// of records loaded.
int chrGetStatusGroupCount(int group)
{
    const StatusTable& t = tables().status;
    if (group < 0 || group >= t.groups())
        return t.groupSize[0];
    return t.groupSize[group];
}

int chrGetStatusRecordCount()
{
    return tables().status.count;
}

int chrGetStatusMaxWord()
{
    return tables().status.maxWord;
}

std::int8_t chrGetStatusByte235(int id)
{
    return chrGetStatusRecord(id).byte235();
}

// An id outside group 0 gets the answer for that group's first record.
bool chrIsOrdinaryId(int id)
{
    return chrGetStatusRecord(id).byte236() == 0;
}

void chrCopyPlayerRecord(std::uint8_t out[kPlayerRecordSize], int id)
{
    if (out)
        std::memcpy(out, tables().players.clampedRecord(id), kPlayerRecordSize);
}

int chrGetPlayerRecordCount()
{
    return tables().players.count;
}

// Points into the table itself, so a later load or clear changes the text behind the pointer.
const char* chrGetName(int id)
{
    return tables().names.text(id);
}

const char* chrGetSupName(int id)
{
    return tables().supNames.text(id);
}

void chrCopySupRecord(std::uint8_t out[kSupRecordSize], int id)
{
    if (out)
        std::memcpy(out, tables().supRecords.clampedRecord(id), kSupRecordSize);
}

// Falls back to record 0, unlike chrCopySupRecord, which takes the last one: with 20 records, id
// 25 reads record 0 here and record 19 there.
SupRecord chrGetSupRecord(int id)
{
    const auto& t = tables().supRecords;
    return SupRecord(t.records[id >= 0 && id < t.count ? id : 0], kSupRecordSize);
}

int chrGetSupRecordCount()
{
    return tables().supRecords.count;
}

namespace {

// With 3 items, index 3 gives the empty entry, while 4 and -1 give entry 0. In an empty table
// index 0 equals the count, so it gives the empty entry too. The loader never writes that entry.
int linkedIndex(int i)
{
    const Tables& t = tables();
    if (i == t.linkedCount)
        return kLinkedItemCapacity; // the empty entry
    return i >= 0 && i < t.linkedCount ? i : 0;
}

} // namespace

std::uint32_t getLinkedItemEntry(int i)
{
    const Tables& t = tables();
    int at = linkedIndex(i);
    // The id goes in the upper 16 bits and the value in the lower: id 5 with value 7 gives
    // 0x00050007. The cast keeps a large id from shifting into the sign bit of an int.
    return static_cast<std::uint32_t>(t.linkedItemId[at]) << 16 | t.linkedValue[at];
}

const std::uint16_t* getLinkedItemIdPtr(int i)
{
    return &tables().linkedItemId[linkedIndex(i)];
}

int getLinkedItemCount()
{
    return tables().linkedCount;
}

const SpeedRow* chrGetSpeedRowPtr(int i)
{
    const Tables& t = tables();
    return i >= 0 && i < t.speedCount ? &t.speedRows[i] : &kZeroSpeedRow;
}

int chrGetSpeedRowCount()
{
    return tables().speedCount;
}

// Both ends of a range are included and the first match wins. With rows 0..49 and 50..99, 50 gives
// row 1. No match gives 0, the same as a hit on the first row, so the result can't tell the two
// apart.
int chrFindSpeedRow(int spd)
{
    const Tables& t = tables();
    for (int i = 0; i < t.speedCount; ++i)
        if (t.speedRows[i].lowestSpd <= spd && t.speedRows[i].highestSpd >= spd)
            return i;
    return 0;
}
