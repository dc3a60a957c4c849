// Great bosses: enemies whose status record carries a great-boss index
// (byte +179, 1..5). This holds their bookkeeping in the character layer:
// the boss block (the current boss, its part slots, the character id of each
// great-boss index and the ids a run's boss index selects), the boss
// hit-point tables and formula, the 304-byte VorlanthRecord of a boss's state
// with the table of eight, the per-boss data collection of the master data
// (sub-file 38) and the tally the AI keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/chr/RecordBytes.h"

class CHR_BASE;

// Class of a great-boss index: 0..5 give 0, 1, 2, 3, 1, 2; others 0.
int chrGetVorlanthClass(int index);
// Tier of an index: 0..5 give 0, 1, 1, 1, 2, 2; others 0.
int chrGetVorlanthTier(int index);

// Tests and lookups by character id (status record byte +179).
bool chrIsVorlanth(int id);
int chrGetVorlanthIndex(int id);
int chrGetVorlanthClassOf(int id);
// The tier of the id's great-boss index.
int chrGetVorlanthValue(int id);

// Tests by character.
// An enemy on the map (map-object kind 3) whose id is a great boss.
bool chrIsVorlanthEnemy(const CHR_BASE* chr);
int chrGetVorlanthIndexOf(const CHR_BASE* chr);
// Byte +239 of the character's status record, and whether it is set.
bool chrIsRoleChr(const CHR_BASE* chr);
int chrGetRole(const CHR_BASE* chr);
// For a great-boss enemy: its root body's motion goes to motion, and the
// answer is whether that is the pose of its class (1: 10 or 15, 2: 15 or 29,
// 3: 29). False, motion untouched, for anything else.
bool chrIsVorlanthPose(const CHR_BASE* chr, int* motion);
// A great-boss enemy's hit points with the pool after them, at most the
// pool cap, for the run's boss; 0 for others. The cap alone.
std::uint64_t chrGetVorlanthHpTotal(CHR_BASE* chr);
std::uint64_t chrGetVorlanthHpCap(const CHR_BASE* chr);
// The boss data's action record of the character's action index, and the
// bytes from 32 into it (empty when it does not fit).
RecordBytes chrGetActionRecord(const CHR_BASE* chr);
RecordBytes chrGetActionRecordBody(const CHR_BASE* chr);

// The boss block.
CHR_BASE* chrGetVorlanth();
void chrSetVorlanth(CHR_BASE* chr);
bool chrHasVorlanth();
constexpr int kVorlanthPartSlots = 5;
// Part slot i (0..4; other slots hold nothing).
CHR_BASE* chrGetVorlanthPart(int i);
void chrSetVorlanthPart(int i, CHR_BASE* chr);
// The character id of great-boss index i (0 for i of 6 or more).
int chrGetVorlanthChrId(int i);
// Value j (0..2) of run boss index i (0..3); 0 outside.
int chrGetVorlanthParam(int i, int j);
// The last status record id whose +238 (A) or +234 (B) is 1.
int chrGetMarkedChrA();
int chrGetMarkedChrB();
// The last status record id of role i (0..4; role 0 reads 0).
int chrGetRoleChr(int i);
// The run's great boss: value 1 of the run's boss index, value 2 in dungeon kind 2.
int chrGetRunBossChrId();

// Builds the boss block over status group 0 and computes the hit-point tables.
void chrBuildVorlanthBlock();
// Hit points of a boss for the current trip counter and tuning parameters.
std::uint64_t chrComputeVorlanthHp();
// Starts a boss fight's hit points: the computed value becomes the run's boss
// hit points, the pool cap and the saved phase value of the id's index;
// returns that index.
int chrStartVorlanthHp(int id);
std::uint64_t chrGetPhaseHp(int k);
std::uint64_t chrGetPhaseHpSaved(int k);
std::uint64_t chrGetPoolAfter(int k);
std::uint64_t chrGetPoolCap(int k);
// Back to the compiled-in hit-point tables.
void chrResetVorlanthHpTables();

// One part effect of a great boss.
struct VorlanthPartEffect {
    std::int32_t active = 0;
    std::int32_t part = 0;
    std::int32_t value = 0;
};

// The state of one great boss; the head of the run state and the element of
// the save array. 304 bytes stored, little-endian:
//   0 part effects [10] x 12 (i32 active, i32 part, i32 value)
//   120 part flags [32] x i32     248 part values [10] x i32
//   288 f32 factor   292 i16 chrId, 2 reserved bytes   296 u64 hp
struct VorlanthRecord {
    static constexpr std::size_t kSize = 304;
    static constexpr int kPartEffects = 10;
    static constexpr int kPartFlags = 32;
    static constexpr int kPartValues = 10;

    VorlanthPartEffect partEffects[kPartEffects];
    std::int32_t partFlags[kPartFlags] = {};
    std::int32_t partValues[kPartValues] = {};
    float factor = 0.0f;
    std::int16_t chrId = 0;
    std::uint8_t reserved[2] = {};
    std::uint64_t hp = 0;

    int GetChrId() const { return chrId; }
    void SetChrId(int id) { chrId = static_cast<std::int16_t>(id); }
    std::uint64_t GetHp() const { return hp; }
    void SetHp(std::uint64_t value) { hp = value; }
    void SetFactor(float value) { factor = value; }
    // Part value i (0 for i of 10 or more).
    int GetPartValue(int i) const;
    // Part value i; indices outside 0..9 change nothing.
    void SetPartValue(int i, int value);
    // Part flag i, a zero word for i outside 0..31.
    void GetPartFlag(int i, std::int32_t* out) const;
    // Ignored for i outside 0..31 or a null value.
    void SetPartFlag(int i, const std::int32_t* value);
    // Part effect i, zeros for i outside 0..9.
    void GetPartEffect(int i, VorlanthPartEffect* out) const;
    // Ignored for i outside 0..9 or a null entry.
    void SetPartEffect(int i, const VorlanthPartEffect* entry);
    // Fresh state for the current chrId: part values from the boss data,
    // part flags from the part-slot table, hp from the phase table.
    void Reset();

    void WriteBytes(std::uint8_t out[kSize]) const;
    void ReadBytes(const std::uint8_t in[kSize]);
};

// Rebuilds the part values and flags of the run's boss record from its part
// effects: destroyed parts (an active part effect names them) get value 0.
void chrRebuildBossParts(VorlanthRecord& record);

// The eight boss records, slot k for great-boss index k.
class VorlanthRecordTable {
public:
    static constexpr int kRecords = 8;
    static constexpr std::size_t kSaveSize = kRecords * VorlanthRecord::kSize; // 2432

    // chrId of each slot from the boss block, each Reset; then built.
    void Build();
    bool IsBuilt() const { return built != 0; }
    // Record k (record 0 for k outside 0..7).
    VorlanthRecord& GetRecord(int k);
    // Copies the record into the slot of its chrId's index (slot 0 for an
    // index of 8 or more).
    void StoreRecord(const VorlanthRecord& record);
    // Copies the slot of id's index out.
    void CopyOut(int id, VorlanthRecord* out) const;
    void SaveTo(std::uint8_t out[kSaveSize]) const;
    void LoadFrom(const std::uint8_t in[kSaveSize]);

    std::uint32_t built = 0;
    VorlanthRecord records[kRecords];
};

VorlanthRecordTable& vorlanthRecordTable();

// One great boss's data of sub-file 38: eight blocks, each with its first
// u32 and the bytes after it.
class VorlanthDataEntry {
public:
    static constexpr int kBlocks = 8;
    static constexpr std::size_t kActionRecordSize = 120;
    static constexpr std::size_t kBlock2RecordSize = 18;
    static constexpr int kMaxParts = 10;

    std::uint32_t GetIndex() const { return index; }
    // The bytes of block i after its first u32 (empty outside 0..7).
    RecordBytes GetBlock(int i) const;
    // The whole size of block i, first u32 included.
    std::uint32_t GetBlockSize(int i) const;
    std::uint32_t GetBlockFirstWord(int i) const;

    // Block 1: the number of parts (at most 10) and part i's initial value.
    int GetPartCount() const;
    int GetPartInitialValue(int i) const;
    // Block 0: action record n (120 bytes; empty when it does not fit).
    RecordBytes GetActionRecord(int n) const;
    // Block 2: record j's bytes from +4, and its i16 at +2.
    RecordBytes GetBlock2Data(int j) const;
    int GetBlock2Word(int j) const;
    // Block 3: u16 value i.
    int GetBlock3Value(int i) const;
    // Block 4: the boss parameter block.
    RecordBytes GetBlock4() const;

    std::uint32_t index = 0;
    const std::uint8_t* blocks[kBlocks] = {}; // each 4 bytes into its block
    std::uint32_t firstWords[kBlocks] = {};
    std::uint32_t sizes[kBlocks] = {};
};

class VorlanthDataTable {
public:
    static constexpr int kEntries = 8;

    // The collection (a CL3 container whose files are per-boss CL3
    // containers of eight blocks): entry a for element a. A collection that
    // cannot be read, or an element that is not a container, refuses the
    // whole and leaves every entry empty; elements past the eighth are
    // ignored. The entries point into the collection, which must stay as long
    // as they are used.
    bool Parse(const std::uint8_t* collection, std::size_t length);
    // Entry k; an empty entry outside 0..7.
    const VorlanthDataEntry& GetEntry(int k) const;
    void Clear();

private:
    VorlanthDataEntry entries_[kEntries];
};

VorlanthDataTable& vorlanthDataTable();

// The fields of a block-0 action record (120 bytes) as the game reads them:
// the name, and the action a part takes from it (CChrAtk) with the part it
// stands for. A part of the boss is spawned for every record whose enable
// mark is set, in record order (the boss's part list).
namespace boss_action {
inline constexpr std::size_t kName = 0;          // text, NUL-terminated within 64 bytes
inline constexpr std::size_t kPartNumber = 64;   // u8: the body part (0..9) the part holds
inline constexpr std::size_t kTriggerMode = 65;  // s8; also the action-flag number
inline constexpr std::size_t kActKind = 66;      // u8
inline constexpr std::size_t kAreaMode = 67;     // s8
inline constexpr std::size_t kRangeRow = 68;     // u8
inline constexpr std::size_t kTriggerCount = 69; // u8
inline constexpr std::size_t kSkillId = 70;      // u8
inline constexpr std::size_t kTripThreshold = 71; // s8: spawned while negative or not above the trip counter
inline constexpr std::size_t kRangeBase = 72;    // u8: the AI range base
inline constexpr std::size_t kKnockback = 73;    // s8
inline constexpr std::size_t kHitCycle = 74;     // s8
inline constexpr std::size_t kEnable = 75;       // u8: non-zero enables the action and its part
inline constexpr std::size_t kMoveKind = 77;     // u8
inline constexpr std::size_t kMoveRow = 78;      // u8
inline constexpr std::size_t kParams = 80;       // 8 x i16: p0..p7
inline constexpr std::size_t kPartOffsetX = 96;  // s8: the part's cell offset from the body
inline constexpr std::size_t kPartOffsetZ = 97;  // s8
inline constexpr std::size_t kResetMark = 116;   // u8: 1 resets the boss's running actions on a start
inline constexpr std::size_t kAttackSeq = 117;   // u8
} // namespace boss_action

// One entry of a great boss's part list: action record `actionIndex` of its
// data, with the enable mark, trip threshold and body part read from it.
struct BossPartEntry {
    bool enabled = false;
    int tripThreshold = -1; // spawns while negative or not above the trip counter
    int partNumber = 0;
    int actionIndex = 0;
};
// The part list of a great-boss index: one entry per block-0 action record
// of its data (0 entries for an index without data).
int bossPartListCount(int bossIndex);
// Entry i; a disabled entry outside the list.
BossPartEntry bossPartListEntry(int bossIndex, int i);
// Sub-file 38 as the framework hands it over.
bool chrLoadVorlanthData(const std::uint8_t* block, std::size_t length);
int chrGetVorlanthBlock2Word(int k, int j);
RecordBytes chrGetVorlanthBlock2Data(int k, int j);

// Forty-eight (key, value) pairs kept by the AI; the key is status byte +268.
class VorlanthTally {
public:
    static constexpr int kPairs = 48;

    void Clear();
    // Pair i = (byte +268 of id's status record, v); i outside 0..47 is ignored.
    void Set(int i, int id, int v);
    void ClearValue(int i);
    int GetValue(int i) const;
    // The sum of the values whose key is byte +268 of id's status record.
    std::int64_t SumFor(int id) const;

    std::int32_t keys[kPairs] = {};
    std::int32_t values[kPairs] = {};
};
