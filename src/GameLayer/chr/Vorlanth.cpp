/*
 * Keeps the bookkeeping of great bosses, which are found by the boss index in a character's status
 * record. chrBuildVorlanthBlock scans status group 0 for the boss ids and fills the hit-point
 * tables from tuning parameters, while Parse makes the data table point into the loaded
 * collection. Both must run before VorlanthRecordTable::Build, because each record's Reset takes
 * its id from the block, its parts from the data and its hp from the phase table. During a run,
 * part effects drive the part values, and those drive the part flags. The block, the tables and
 * the records are single static objects shared by all the functions here.
 */
#include "GameLayer/chr/Vorlanth.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/chr/ChrTables.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/highend/loader/Cl3.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/model/ModelTables.h"

// These checks tie the layout in memory to the offsets of the stored form, so inserting or
// resizing a field stops the build instead of silently shifting the fields after it.
static_assert(sizeof(VorlanthRecord) == VorlanthRecord::kSize);
static_assert(offsetof(VorlanthRecord, partFlags) == 120);
static_assert(offsetof(VorlanthRecord, partValues) == 248);
static_assert(offsetof(VorlanthRecord, factor) == 288);
static_assert(offsetof(VorlanthRecord, chrId) == 292);
static_assert(offsetof(VorlanthRecord, hp) == 296);

namespace {

constexpr int kIndices = 6; // great-boss indices 0..5
constexpr std::uint64_t kHundredMillion = 100000000;

// The character pointers are borrowed: they are set from outside, and chrBuildVorlanthBlock leaves
// them as they are. Row 0 and column 0 of bossParam are never filled, so a lookup there gives 0.
struct BossBlock {
    CHR_BASE* currentBoss = nullptr;
    CHR_BASE* parts[kVorlanthPartSlots] = {};
    int bossChrId[kIndices] = {};
    int bossParam[4][3] = {};
    int markedChrA = 0;
    int markedChrB = 0;
    int roleChr[5] = {};
};

// phaseHp holds the configured value of each index. phaseHpSaved starts as a copy, but
// chrStartVorlanthHp replaces it along with poolCap, so the two can differ once a fight has
// started.
struct HpTables {
    std::uint64_t phaseHp[kIndices];
    std::uint64_t phaseHpSaved[kIndices];
    std::uint64_t poolAfter[kIndices];
    std::uint64_t poolCap[kIndices];
};

// The third row is what remains of the cap after each phase: 1,000,000,000,000 less
// 500,000,000,000 leaves 500,000,000,000, less 200,000,000,000 leaves 300,000,000,000, and the
// third phase uses up the rest.
constexpr HpTables kDefaultHp = {
    {0, 500000000000, 200000000000, 300000000000, 500000000, 500000000},
    {0, 500000000000, 200000000000, 300000000000, 500000000, 500000000},
    {0, 500000000000, 300000000000, 0, 0, 0},
    {0, 1000000000000, 1000000000000, 1000000000000, 500000000, 500000000},
};

BossBlock bossBlock;
HpTables hpTables = kDefaultHp;
VorlanthRecordTable recordTable;
VorlanthDataTable dataTable;
const VorlanthDataEntry emptyEntry;

// A boss index as a table index: indices outside 0..5 count as 0.
int tableIndex(int k)
{
    // Slot 0 doubles as the catch-all for characters that are no great boss, so indices 1..5 hold
    // only real matches.
    return k >= 0 && k < kIndices ? k : 0;
}

// The value of a tuning-parameter pair: trunc(p) x 100,000,000 + trunc(q).
// The master table may hold any float: like the truncations, the pair
// saturates at the ends of the 64-bit range rather than overflow.
std::int64_t paramPair(int p, int q)
{
    // Two parameters are needed because a float cannot hold every large integer exactly. For
    // example, 5000 and 250 give 5000 x 100,000,000 + 250 = 500,000,000,250.
    const std::int64_t high = truncToInt64(paramGetFloat(p));
    const std::int64_t low = truncToInt64(paramGetFloat(q));
    std::int64_t value = 0;
    if (__builtin_mul_overflow(high, static_cast<std::int64_t>(kHundredMillion), &value))
        return high < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    // A sum can only overflow when both terms have the same sign, so the sign of low alone tells
    // which end of the range was passed.
    if (__builtin_add_overflow(value, low, &value))
        return low < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return value;
}

} // namespace

// Indices 4 and 5 repeat classes 1 and 2; the tier tells them apart. Index 4 is class 1 of tier 2,
// while index 1 is class 1 of tier 1.
int chrGetVorlanthClass(int index)
{
    static constexpr int kClass[kIndices] = {0, 1, 2, 3, 1, 2};
    return index >= 0 && index < kIndices ? kClass[index] : 0;
}

int chrGetVorlanthTier(int index)
{
    static constexpr int kTier[kIndices] = {0, 1, 1, 1, 2, 2};
    return index >= 0 && index < kIndices ? kTier[index] : 0;
}

bool chrIsVorlanth(int id)
{
    return chrGetStatusRecord(id).bossIndex() != 0;
}

int chrGetVorlanthIndex(int id)
{
    return chrGetStatusRecord(id).bossIndex();
}

int chrGetVorlanthClassOf(int id)
{
    return chrGetVorlanthClass(chrGetVorlanthIndex(id));
}

int chrGetVorlanthValue(int id)
{
    return chrGetVorlanthTier(chrGetVorlanthIndex(id));
}

CHR_BASE* chrGetVorlanth()
{
    return bossBlock.currentBoss;
}

// Only the pointer is kept, and null means there is no current boss. Whoever destroys the
// character has to clear it here, or chrHasVorlanth keeps answering true.
void chrSetVorlanth(CHR_BASE* chr)
{
    bossBlock.currentBoss = chr;
}

bool chrHasVorlanth()
{
    return bossBlock.currentBoss != nullptr;
}

CHR_BASE* chrGetVorlanthPart(int i)
{
    return i >= 0 && i < kVorlanthPartSlots ? bossBlock.parts[i] : nullptr;
}

void chrSetVorlanthPart(int i, CHR_BASE* chr)
{
    if (i >= 0 && i < kVorlanthPartSlots)
        bossBlock.parts[i] = chr;
}

int chrGetVorlanthChrId(int i)
{
    return i >= 0 && i < kIndices ? bossBlock.bossChrId[i] : 0;
}

int chrGetVorlanthParam(int i, int j)
{
    return i >= 0 && i < 4 && j >= 0 && j < 3 ? bossBlock.bossParam[i][j] : 0;
}

int chrGetMarkedChrA()
{
    return bossBlock.markedChrA;
}

int chrGetMarkedChrB()
{
    return bossBlock.markedChrB;
}

int chrGetRoleChr(int i)
{
    return i >= 0 && i < 5 ? bossBlock.roleChr[i] : 0;
}

// Column 2 of bossParam serves dungeon kind 2 and column 1 all other kinds. A run boss index
// outside 1..3 gives id 0.
int chrGetRunBossChrId()
{
    int b = runGetBossIndex();
    return chrGetVorlanthParam(b, runGetDungeonKind() == 2 ? 2 : 1);
}

// Can be run again: the ids are cleared first and the hit-point values are computed afresh, which
// also discards what chrStartVorlanthHp stored for indices 1..4.
void chrBuildVorlanthBlock()
{
    BossBlock& b = bossBlock;
    b.markedChrA = b.markedChrB = 0;
    std::fill(std::begin(b.bossChrId), std::end(b.bossChrId), 0);
    std::fill(std::begin(b.roleChr), std::end(b.roleChr), 0);
    int ids = chrGetStatusGroupCount(0);
    for (int id = 0; id < ids; ++id) {
        ChrStatusRecord r = chrGetStatusRecordIn(0, id);
        // Later ids overwrite earlier ones, so with two records of the same boss index the higher
        // id is kept. The marks and roles below work the same way.
        b.bossChrId[tableIndex(r.bossIndex())] = id;
        if (r.markA() == 1)
            b.markedChrA = id;
        if (r.markB() == 1)
            b.markedChrB = id;
        b.roleChr[r.role() < 5 ? r.role() : 0] = id;
    }
    // Rows are run boss indices 1..3. Column 1 takes great-boss indices 1, 2 and 3, column 2 takes
    // 4, 5 and 5, so rows 2 and 3 share one boss in dungeon kind 2.
    b.bossParam[1][1] = b.bossChrId[1];
    b.bossParam[2][1] = b.bossChrId[2];
    b.bossParam[3][1] = b.bossChrId[3];
    b.bossParam[1][2] = b.bossChrId[4];
    b.bossParam[2][2] = b.bossChrId[5];
    b.bossParam[3][2] = b.bossChrId[5];
    // Slot 0 collected every record with role 0 or a role of 5 and above during the scan, so its
    // id means nothing and is dropped.
    b.roleChr[0] = 0;

    HpTables& t = hpTables;
    // Bosses 1..3 draw on one common pool, which is why they get the same cap and why the
    // remainders below are chained from this total.
    std::uint64_t total = static_cast<std::uint64_t>(paramPair(292, 293));
    t.poolCap[1] = t.poolCap[2] = t.poolCap[3] = total;
    t.poolCap[4] = static_cast<std::uint64_t>(paramPair(294, 295));
    t.phaseHp[1] = static_cast<std::uint64_t>(paramPair(296, 297));
    t.phaseHp[2] = static_cast<std::uint64_t>(paramPair(298, 299));
    t.phaseHp[3] = static_cast<std::uint64_t>(paramPair(300, 301));
    t.phaseHp[4] = t.phaseHp[5] = static_cast<std::uint64_t>(paramPair(294, 295));
    for (int k = 1; k < kIndices; ++k)
        t.phaseHpSaved[k] = t.phaseHp[k];
    // The difference is taken unsigned, where wrapping is well defined, and then read as signed to
    // detect a result below zero. A phase larger than what is left, such as 300 less 500,
    // therefore gives 0 instead of a huge number.
    auto lessOrZero = [](std::uint64_t a, std::uint64_t b) {
        std::int64_t d = static_cast<std::int64_t>(a - b);
        return d < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(d);
    };
    t.poolAfter[1] = lessOrZero(total, t.phaseHp[1]);
    // Each remainder starts from the previous one, so the order 1, 2, 3 matters.
    t.poolAfter[2] = lessOrZero(t.poolAfter[1], t.phaseHp[2]);
    t.poolAfter[3] = lessOrZero(t.poolAfter[2], t.phaseHp[3]);
    t.poolAfter[4] = t.poolAfter[5] = 0;
}

// Works in percent: 100 plus parameter 266 for each counted trip, with the trips capped by
// parameter 269. The result scales parameter 265, which is in units of 100,000,000.
std::uint64_t chrComputeVorlanthHp()
{
    std::uint32_t trips = static_cast<std::uint32_t>(progGetTripCounter());
    std::uint32_t tripCap = static_cast<std::uint32_t>(truncToInt32(paramGetFloat(269)));
    trips = std::min(trips, tripCap);
    std::uint64_t t = truncToUint64(paramGetFloat(266) * static_cast<float>(trips) + 100.0f);
    // The multiplier has to come before the division by 100, which drops the fraction. With 25
    // percent per trip and 3 trips, t is 175 and ends as 1; with a multiplier of 2 it is 350 and
    // ends as 3. If parameter 265 is 5000, those give 500,000,000,000 and 1,500,000,000,000.
    if (progTestFlag(366))
        t *= static_cast<std::uint64_t>(truncToInt64(paramGetFloat(534)));
    t /= 100;
    return t * static_cast<std::uint64_t>(truncToInt64(paramGetFloat(265))) * kHundredMillion;
}

// phaseHp is left alone, so a later VorlanthRecord::Reset still takes the configured phase value
// and not the one computed here. An id that is no great boss has index 0 and writes slot 0.
int chrStartVorlanthHp(int id)
{
    std::uint64_t hp = chrComputeVorlanthHp();
    runSetBossHp(hp);
    int k = chrGetVorlanthIndex(id);
    if (k < kIndices) {
        hpTables.poolCap[k] = hp;
        hpTables.phaseHpSaved[k] = hp;
    }
    return k;
}

std::uint64_t chrGetPhaseHp(int k)
{
    return k >= 0 && k < kIndices ? hpTables.phaseHp[k] : 0;
}

std::uint64_t chrGetPhaseHpSaved(int k)
{
    return k >= 0 && k < kIndices ? hpTables.phaseHpSaved[k] : 0;
}

std::uint64_t chrGetPoolAfter(int k)
{
    return k >= 0 && k < kIndices ? hpTables.poolAfter[k] : 0;
}

std::uint64_t chrGetPoolCap(int k)
{
    return k >= 0 && k < kIndices ? hpTables.poolCap[k] : 0;
}

// Drops both the values read from the tuning parameters and those of a started fight;
// chrBuildVorlanthBlock has to run again to bring the former back.
void chrResetVorlanthHpTables()
{
    hpTables = kDefaultHp;
}

// ---- VorlanthRecord -----------------------------------------------------------

int VorlanthRecord::GetPartValue(int i) const
{
    return i >= 0 && i < kPartValues ? partValues[i] : 0;
}

void VorlanthRecord::SetPartValue(int i, int value)
{
    if (i >= 0 && i < kPartValues)
        partValues[i] = value;
}

// An index out of range still writes 0 to out, so the caller never reads a stale word; a null out
// is ignored.
void VorlanthRecord::GetPartFlag(int i, std::int32_t* out) const
{
    if (out)
        *out = i >= 0 && i < kPartFlags ? partFlags[i] : 0;
}

void VorlanthRecord::SetPartFlag(int i, const std::int32_t* value)
{
    if (value && i >= 0 && i < kPartFlags)
        partFlags[i] = *value;
}

void VorlanthRecord::GetPartEffect(int i, VorlanthPartEffect* out) const
{
    if (out)
        *out = i >= 0 && i < kPartEffects ? partEffects[i] : VorlanthPartEffect{};
}

void VorlanthRecord::SetPartEffect(int i, const VorlanthPartEffect* entry)
{
    if (entry && i >= 0 && i < kPartEffects)
        partEffects[i] = *entry;
}

namespace {

// The part flags from the current part values: a part-slot row in use that
// names a part below the count is flagged when that part's value is 0 or less.
void recomputePartFlags(VorlanthRecord& record, int bossIndex, int partCount)
{
    int rows = std::min(chrSlotTableGetCount(), VorlanthRecord::kPartFlags);
    for (int j = 0; j < rows; ++j) {
        const std::uint8_t* row = chrSlotTableGetEntry(bossIndex, j);
        if (row[0] != 0 && row[1] < partCount)
            record.partFlags[j] = record.partValues[row[1]] <= 0 ? 1 : 0;
    }
}

} // namespace

// chrId must be set beforehand, since it selects the boss data and the phase hp; it is kept, as
// are factor and the reserved bytes. Without loaded boss data the part count is 0, so all part
// values and flags stay 0.
void VorlanthRecord::Reset()
{
    for (VorlanthPartEffect& e : partEffects)
        e = VorlanthPartEffect{};
    std::fill(std::begin(partFlags), std::end(partFlags), 0);
    std::fill(std::begin(partValues), std::end(partValues), 0);
    int k = chrGetVorlanthIndex(chrId);
    const VorlanthDataEntry& data = vorlanthDataTable().GetEntry(k);
    int parts = data.GetPartCount();
    for (int i = 0; i < parts; ++i)
        partValues[i] = data.GetPartInitialValue(i);
    // Must follow the part values, because a flag is set from a value of 0 or less.
    recomputePartFlags(*this, k, parts);
    hp = chrGetPhaseHp(k);
}

// The fields are written one by one in little-endian order, so the stored form does not depend on
// the machine. ReadBytes must walk the same order: 120 bytes of effects, 128 of flags and 40 of
// values bring p to 288, and the last 16 bytes complete the 304.
void VorlanthRecord::WriteBytes(std::uint8_t out[kSize]) const
{
    std::uint8_t* p = out;
    for (const VorlanthPartEffect& e : partEffects) {
        bytes::store_le32(p, static_cast<std::uint32_t>(e.active));
        bytes::store_le32(p + 4, static_cast<std::uint32_t>(e.part));
        bytes::store_le32(p + 8, static_cast<std::uint32_t>(e.value));
        p += 12;
    }
    for (std::int32_t flag : partFlags) {
        bytes::store_le32(p, static_cast<std::uint32_t>(flag));
        p += 4;
    }
    for (std::int32_t value : partValues) {
        bytes::store_le32(p, static_cast<std::uint32_t>(value));
        p += 4;
    }
    std::uint32_t factorBits;
    // Copying the bits keeps the exact float, which a conversion to an integer would round.
    std::memcpy(&factorBits, &factor, sizeof factorBits);
    bytes::store_le32(p, factorBits);
    bytes::store_le16(p + 4, static_cast<std::uint16_t>(chrId));
    p[6] = reserved[0];
    p[7] = reserved[1];
    bytes::store_le32(p + 8, static_cast<std::uint32_t>(hp));
    bytes::store_le32(p + 12, static_cast<std::uint32_t>(hp >> 32));
}

void VorlanthRecord::ReadBytes(const std::uint8_t in[kSize])
{
    const std::uint8_t* p = in;
    for (VorlanthPartEffect& e : partEffects) {
        e.active = static_cast<std::int32_t>(bytes::load_le32(p));
        e.part = static_cast<std::int32_t>(bytes::load_le32(p + 4));
        e.value = static_cast<std::int32_t>(bytes::load_le32(p + 8));
        p += 12;
    }
    for (std::int32_t& flag : partFlags) {
        flag = static_cast<std::int32_t>(bytes::load_le32(p));
        p += 4;
    }
    for (std::int32_t& value : partValues) {
        value = static_cast<std::int32_t>(bytes::load_le32(p));
        p += 4;
    }
    std::uint32_t factorBits = bytes::load_le32(p);
    std::memcpy(&factor, &factorBits, sizeof factor);
    chrId = static_cast<std::int16_t>(bytes::load_le16(p + 4));
    reserved[0] = p[6];
    reserved[1] = p[7];
    hp = bytes::load_le64(p + 8);
}

// The boss is chosen by the current run and not by record.chrId, so the run state must be set up
// first. hp, factor and the part effects are not changed.
void chrRebuildBossParts(VorlanthRecord& record)
{
    bool destroyed[VorlanthRecord::kPartValues] = {};
    // Part numbers are checked because the effects may come from stored data. Several effects
    // naming the same part count once.
    for (const VorlanthPartEffect& e : record.partEffects)
        if (e.active == 1 && e.part >= 0 && e.part < VorlanthRecord::kPartValues)
            destroyed[e.part] = true;
    int k = chrGetVorlanthIndex(chrGetRunBossChrId());
    const VorlanthDataEntry& data = vorlanthDataTable().GetEntry(k);
    int parts = data.GetPartCount();
    for (int i = 0; i < parts; ++i)
        record.partValues[i] = data.GetPartInitialValue(i);
    // Has to come after the initial values, which would otherwise bring destroyed parts back. An
    // active effect on part 3 leaves partValues[3] at 0, and the slot rows naming part 3 are then
    // flagged.
    for (int i = 0; i < VorlanthRecord::kPartValues; ++i)
        if (destroyed[i])
            record.partValues[i] = 0;
    recomputePartFlags(record, k, parts);
}

// ---- VorlanthRecordTable --------------------------------------------------------

void VorlanthRecordTable::Build()
{
    for (int k = 0; k < kRecords; ++k) {
        records[k].chrId = static_cast<std::int16_t>(chrGetVorlanthChrId(k));
        records[k].Reset();
    }
    built = 1;
}

// The reference is to the live record, so a write through an index out of range changes slot 0.
VorlanthRecord& VorlanthRecordTable::GetRecord(int k)
{
    return records[k >= 0 && k < kRecords ? k : 0];
}

void VorlanthRecordTable::StoreRecord(const VorlanthRecord& record)
{
    int k = chrGetVorlanthIndex(record.chrId);
    records[k < kRecords ? k : 0] = record;
}

void VorlanthRecordTable::CopyOut(int id, VorlanthRecord* out) const
{
    if (!out)
        return;
    int k = chrGetVorlanthIndex(id);
    *out = records[k < kRecords ? k : 0];
}

void VorlanthRecordTable::SaveTo(std::uint8_t out[kSaveSize]) const
{
    for (int k = 0; k < kRecords; ++k)
        records[k].WriteBytes(out + static_cast<std::size_t>(k) * VorlanthRecord::kSize);
}

// Replaces all eight records by position and leaves built unchanged, as that mark is not part of
// the saved bytes.
void VorlanthRecordTable::LoadFrom(const std::uint8_t in[kSaveSize])
{
    for (int k = 0; k < kRecords; ++k)
        records[k].ReadBytes(in + static_cast<std::size_t>(k) * VorlanthRecord::kSize);
}

VorlanthRecordTable& vorlanthRecordTable()
{
    return recordTable;
}

// ---- VorlanthDataTable ----------------------------------------------------------

RecordBytes VorlanthDataEntry::GetBlock(int i) const
{
    if (i < 0 || i >= kBlocks || !blocks[i])
        return {};
    return RecordBytes(blocks[i], sizes[i] - 4);
}

std::uint32_t VorlanthDataEntry::GetBlockSize(int i) const
{
    return i >= 0 && i < kBlocks ? sizes[i] : 0;
}

std::uint32_t VorlanthDataEntry::GetBlockFirstWord(int i) const
{
    return i >= 0 && i < kBlocks ? firstWords[i] : 0;
}

// The limit is applied while the count is still unsigned, so a word such as 0xFFFFFFFF gives 10
// and not a negative count. Callers rely on this to index the ten part values.
int VorlanthDataEntry::GetPartCount() const
{
    return static_cast<int>(std::min<std::uint32_t>(firstWords[1], kMaxParts));
}

// The values stand 4 bytes apart, with the i16 in the first two bytes of each step.
int VorlanthDataEntry::GetPartInitialValue(int i) const
{
    return i >= 0 ? GetBlock(1).s16(4 * static_cast<std::size_t>(i)) : 0;
}

RecordBytes VorlanthDataEntry::GetActionRecord(int n) const
{
    RecordBytes block = GetBlock(0);
    std::size_t at = static_cast<std::size_t>(n) * kActionRecordSize;
    // Comparing with what is left after the offset avoids an overflowing sum. In a block of 250
    // bytes record 1 starts at 120 and fits, while record 2 starts at 240 with only 10 bytes left
    // and comes back empty.
    if (n < 0 || at > block.size() || kActionRecordSize > block.size() - at)
        return {};
    return RecordBytes(block.data() + at, kActionRecordSize);
}

// A trailing piece shorter than 120 bytes is not counted, so each index below the count has a full
// action record.
int bossPartListCount(int bossIndex)
{
    if (bossIndex < 0 || bossIndex >= VorlanthDataTable::kEntries)
        return 0;
    const RecordBytes block = vorlanthDataTable().GetEntry(bossIndex).GetBlock(0);
    return static_cast<int>(block.size() / VorlanthDataEntry::kActionRecordSize);
}

BossPartEntry bossPartListEntry(int bossIndex, int i)
{
    // The default entry returned here is disabled, so a caller walking too far spawns nothing from
    // it.
    if (i < 0 || i >= bossPartListCount(bossIndex))
        return {};
    const RecordBytes record = vorlanthDataTable().GetEntry(bossIndex).GetActionRecord(i);
    BossPartEntry entry;
    entry.enabled = record.u8(boss_action::kEnable) != 0;
    entry.tripThreshold = record.s8(boss_action::kTripThreshold);
    entry.partNumber = record.u8(boss_action::kPartNumber);
    entry.actionIndex = i;
    return entry;
}

// Skips the first 4 bytes of an 18-byte record and gives the other 14, or fewer when the block
// ends early. With 30 bytes in the block, record 1 has its data at 22 and yields 8 bytes.
RecordBytes VorlanthDataEntry::GetBlock2Data(int j) const
{
    RecordBytes block = GetBlock(2);
    std::size_t at = static_cast<std::size_t>(j) * kBlock2RecordSize + 4;
    if (j < 0 || at > block.size())
        return {};
    return RecordBytes(block.data() + at, std::min<std::size_t>(kBlock2RecordSize - 4, block.size() - at));
}

int VorlanthDataEntry::GetBlock2Word(int j) const
{
    return j >= 0 ? GetBlock(2).s16(static_cast<std::size_t>(j) * kBlock2RecordSize + 2) : 0;
}

int VorlanthDataEntry::GetBlock3Value(int i) const
{
    return i >= 0 ? GetBlock(3).u16(2 * static_cast<std::size_t>(i)) : 0;
}

RecordBytes VorlanthDataEntry::GetBlock4() const
{
    return GetBlock(4);
}

void VorlanthDataTable::Clear()
{
    for (VorlanthDataEntry& entry : entries_)
        entry = VorlanthDataEntry{};
}

bool VorlanthDataTable::Parse(const std::uint8_t* collection, std::size_t length)
{
    // collection: a CL3 file collection, one element per great-boss index;
    // element: a CL3 file collection of up to eight blocks, each beginning
    // with a u32. The entries of an earlier collection point into a block the
    // framework may have freed by now, so every entry is replaced, and a
    // refused collection leaves them all empty.
    Clear();
    Cl3Files outer;
    if (!collection || !cl3GetFiles(collection, length, &outer))
        return false;
    // The entries are gathered in a local array and copied only once the whole collection has been
    // read, so a bad element halfway through leaves the table empty rather than partly filled.
    VorlanthDataEntry parsed[kEntries];
    std::uint32_t elements = std::min<std::uint32_t>(outer.count, kEntries);
    for (std::uint32_t a = 0; a < elements; ++a) {
        const std::uint8_t* element = cl3GetFileData(outer, a);
        Cl3Files inner;
        if (!element || !cl3GetFiles(element, cl3GetFileSize(outer, a), &inner))
            return false;
        VorlanthDataEntry& entry = parsed[a];
        entry.index = a;
        std::uint32_t blocks = std::min<std::uint32_t>(inner.count, VorlanthDataEntry::kBlocks);
        for (std::uint32_t i = 0; i < blocks; ++i) {
            const std::uint8_t* data = cl3GetFileData(inner, i);
            std::uint32_t size = cl3GetFileSize(inner, i);
            // An empty block may have no data pointer; a missing pointer with a size above 0
            // refuses the collection.
            if (!data && size != 0)
                return false;
            // The size is recorded even when it is below 4. Such a block has no first word, so its
            // pointer stays null and GetBlock gives nothing.
            entry.sizes[i] = size;
            if (size >= 4) {
                entry.firstWords[i] = bytes::load_le32(data);
                entry.blocks[i] = data + 4;
            }
        }
    }
    for (int k = 0; k < kEntries; ++k)
        entries_[k] = parsed[k];
    return true;
}

// The reference stays valid after another Parse, but its contents are replaced, so block pointers
// taken from it earlier must not be kept.
const VorlanthDataEntry& VorlanthDataTable::GetEntry(int k) const
{
    return k >= 0 && k < kEntries ? entries_[k] : emptyEntry;
}

VorlanthDataTable& vorlanthDataTable()
{
    return dataTable;
}

bool chrLoadVorlanthData(const std::uint8_t* block, std::size_t length)
{
    return dataTable.Parse(block, length);
}

int chrGetVorlanthBlock2Word(int k, int j)
{
    return dataTable.GetEntry(k).GetBlock2Word(j);
}

RecordBytes chrGetVorlanthBlock2Data(int k, int j)
{
    return dataTable.GetEntry(k).GetBlock2Data(j);
}

// ---- VorlanthTally ------------------------------------------------------------------

void VorlanthTally::Clear()
{
    std::fill(std::begin(keys), std::end(keys), 0);
    std::fill(std::begin(values), std::end(values), 0);
}

// The key is read from the status record now and stored, so characters that share a tally key are
// counted together by SumFor.
void VorlanthTally::Set(int i, int id, int v)
{
    if (i < 0 || i >= kPairs)
        return;
    keys[i] = chrGetStatusRecord(id).tallyKey();
    values[i] = v;
}

// The key stays in place; with a value of 0 the pair adds nothing to a sum.
void VorlanthTally::ClearValue(int i)
{
    if (i >= 0 && i < kPairs)
        values[i] = 0;
}

int VorlanthTally::GetValue(int i) const
{
    return i >= 0 && i < kPairs ? values[i] : 0;
}

// Two pairs with the same key and values 5 and 7 give 12 for any id with that key. The sum is
// 64-bit because 48 full 32-bit values would not fit in an int. Cleared pairs have key 0 and match
// ids with that key, but add 0.
std::int64_t VorlanthTally::SumFor(int id) const
{
    int key = chrGetStatusRecord(id).tallyKey();
    std::int64_t sum = 0;
    for (int i = 0; i < kPairs; ++i)
        if (keys[i] == key)
            sum += values[i];
    return sum;
}
