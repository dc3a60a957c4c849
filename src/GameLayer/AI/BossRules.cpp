/*
 * Decides which parts of the great boss may act. aiLoadRules takes the rule blocks from the boss's
 * data and starts a fresh state, bossComputeActionFlags turns them, the condition of the body
 * parts and one random roll into a flag per action, and bossPartMayAct joins a part's flag with
 * the readiness table and the guard and break marks. The tables are a single shared set, so
 * loading another boss replaces them. Rules must be loaded before flags are computed, and flags
 * computed before parts are asked.
 */
#include "GameLayer/AI/BossRules.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "GameLayer/AI/BossAi.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/RecordBytes.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

constexpr std::size_t kWeightEntrySize = 112;
constexpr std::size_t kReadinessRowSize = 48;
// One signed byte per flag gives its first row and another its number of rows. Rows are 9 bytes
// long, of which the first 8 are read as codes; row 2 begins at 293 + 18 = 311.
constexpr std::size_t kFlagFirstRowAt = 196;
constexpr std::size_t kFlagRowCountAt = 244;
constexpr std::size_t kFlagRowsAt = 293;
constexpr std::size_t kFlagRowSize = 9;
constexpr int kFlagInputs = 8;
constexpr int kPartInputs = 10;

// The tables of the one great boss whose rules are loaded.
struct RuleTables {
    RecordBytes flagRules;  // block 6
    RecordBytes weights;    // block 5
    RecordBytes readiness;  // block 7
    // Kept between computations, because a flag without rows goes on with its last result.
    int flagResults[kBossActionFlags] = {};
    // Actions marked through bossMarkActed. The next weight roll reads them and then wipes them.
    int flagMemory[kBossActionFlags] = {};
    int actionFlags[kBossActionFlags] = {};
};

RuleTables& rules()
{
    static RuleTables r;
    return r;
}

std::unordered_map<const CHR_BASE*, BossAiState>& aiStates()
{
    static std::unordered_map<const CHR_BASE*, BossAiState> states;
    return states;
}

const VorlanthDataEntry& entryOf(const CHR_BASE* chr)
{
    return vorlanthDataTable().GetEntry(chrGetVorlanthIndexOf(chr));
}

int weightEntryCount()
{
    // The division drops an incomplete entry at the end: 230 bytes make 2 entries.
    return static_cast<int>(rules().weights.size() / kWeightEntrySize);
}

int readinessRowCount()
{
    return static_cast<int>(rules().readiness.size() / kReadinessRowSize);
}

// The weight an entry rolls against: its base weight, replaced by each
// matching sub-rule in turn.
float entryWeight(const RecordBytes& entry, const int* memory, const bool* inputs, float hpPercent)
{
    float weight = entry.f32(8);
    for (int s = 0; s < 5; ++s) {
        // Five sub-rules of 20 bytes follow the base weight and fill the entry exactly, 12 + 5 *
        // 20 = 112. The last match wins: a base of 30 with matches giving 60 and then 0 ends at 0.
        const std::size_t at = 12 + 20 * static_cast<std::size_t>(s);
        const int kind = entry.s32(at);
        const float subWeight = entry.f32(at + 4);
        auto param = [&](int k) { return static_cast<int>(entry.s8(at + 8 + static_cast<std::size_t>(k))); };
        bool match = false;
        if (kind == 1) {
            // One remembered action among the ten is enough. A parameter of 0 or less names no
            // action and is passed over.
            for (int k = 0; k < 10 && !match; ++k) {
                const int p = param(k);
                match = p > 0 && p < kBossActionFlags && memory[p] == 1;
            }
        } else if (kind == 2) {
            // Matches when the hp percentage is at or below the parameter: 50 matches at 50
            // percent and at 20, but not at 51.
            match = static_cast<float>(param(0)) >= hpPercent;
        } else if (kind == 3) {
            match = true;
            for (int j = 0; j < kPartInputs && match; ++j) {
                const int p = param(j);
                if (p == 1)
                    match = false;
                else if (p != 2)
                    match = inputs[j];
            }
        }
        if (match)
            weight = subWeight;
    }
    return weight;
}

} // namespace

int chrLifeByte(const CHR_BASE* chr, int byte)
{
    return chr && byte >= 0 && byte < static_cast<int>(CHR_BASE::kLifeWorkSize) ? chr->GetLifeWork()[byte] : 0;
}

void chrSetLifeByte(CHR_BASE* chr, int byte, int value)
{
    // A byte outside the range is ignored here and reads as 0 in chrLifeByte. The cast keeps the
    // low 8 bits, so 300 would be stored as 44.
    if (chr && byte >= 0 && byte < static_cast<int>(CHR_BASE::kLifeWorkSize))
        chr->GetLifeWork()[byte] = static_cast<std::uint8_t>(value);
}

bool chrHoldsPart(const CHR_BASE* chr)
{
    return chrLifeByte(chr, kHoldFlag1Byte) != 0 || chrLifeByte(chr, kHoldFlag2Byte) != 0;
}

CHR_BASE* bossRootOf(CHR_BASE* part)
{
    return chrGetLinkRoot(part);
}

const CHR_BASE* bossRootOf(const CHR_BASE* part)
{
    return bossRootOf(const_cast<CHR_BASE*>(part));
}

BossAiState& bossAiState(const CHR_BASE* chr)
{
    // Asking for an unknown character creates its entry with default values. A reference stays
    // valid while other entries are added, but not past aiClearRules.
    return aiStates()[chr];
}

BossPartWork& bossPartWork(const CHR_BASE* part)
{
    static std::unordered_map<const CHR_BASE*, BossPartWork> work;
    return work[part];
}

BossActionSlot& bossActionSlot(const CHR_BASE* part, int i)
{
    static BossActionSlot empty;
    BossAiState& state = bossAiState(bossRootOf(part));
    if (!part || i < 0 || i >= state.slotCount) {
        // Reset on each invalid request, so something written to the spare slot is not read back
        // by a later one. All such requests share this one slot.
        empty = BossActionSlot{};
        return empty;
    }
    return state.slots[i];
}

void aiClearRules()
{
    rules() = RuleTables{};
    aiStates().clear();
}

void aiLoadRules(CHR_BASE* part)
{
    if (!part)
        return;
    // The state belongs to the root, so loading through any linked part gives the same result.
    CHR_BASE* root = bossRootOf(part);
    const VorlanthDataEntry& entry = entryOf(root);
    RuleTables& r = rules();
    r = RuleTables{};
    r.flagRules = entry.GetBlock(6);
    r.weights = entry.GetBlock(5);
    r.readiness = entry.GetBlock(7);

    BossAiState& state = bossAiState(root);
    state = BossAiState{};

    int count = bodyPattern(root->GetRangeTable(), root->GetRangeRow(), 0).count;
    if (count >= kBossActionSlots) {
        std::fprintf(stderr, "Error!  %d>%d\n", count, kBossActionSlots);
        count = kBossActionSlots;
    }
    const int block3Entries = static_cast<int>(entry.GetBlock(3).size() / 2);
    // A block 3 entry takes two bytes, so 30 bytes allow 15 slots. The smaller count wins, and
    // each slot in use has a value behind it.
    count = std::min(count, block3Entries);
    for (int i = 0; i < count; ++i) {
        state.slots[i].state = 0;
        state.slots[i].value = entry.GetBlock3Value(i);
    }
    state.slotCount = static_cast<std::int8_t>(count);

    bool kind17 = root->GetActKind() == 17;
    int guard = 0;
    // The walk handles a chain that ends in null as well as one that leads back to the root; the
    // limit of 256 stops a loop that misses the root.
    for (CHR_BASE* p = root->GetNextPart(); p && p != root && guard < 256; p = p->GetNextPart(), ++guard) {
        bossAiState(p) = BossAiState{};
        kind17 = kind17 || p->GetActKind() == 17;
    }
    state.actionNumber = 0;
    root->SetAiAction(0);
    runSetBossFactor(entry.GetBlock4().f32(4));
    state.kind17Flag = kind17 ? 1 : 0;
}

void bossMarkActed(int i, int value)
{
    if (i >= 0 && i < kBossActionFlags)
        rules().flagMemory[i] = value;
}

int bossGetFlagMemory(int i)
{
    return i >= 0 && i < kBossActionFlags ? rules().flagMemory[i] : 0;
}

int bossGetActionFlag(int i)
{
    return i >= 0 && i < kBossActionFlags ? rules().actionFlags[i] : 0;
}

void bossComputeActionFlags()
{
    CHR_BASE* boss = chrGetVorlanth();
    RuleTables& r = rules();
    if (!boss)
        return;

    bool inputs[kPartInputs];
    const VorlanthRecord& record = runGet().head;
    for (int j = 0; j < kPartInputs; ++j)
        inputs[j] = record.GetPartValue(j) > 0;
    // For the boss with index 2, inputs 4 and 5 tell whether its parts 1 and 2 are found, in place
    // of the values in the run record.
    if (chrGetVorlanthIndexOf(boss) == 2) {
        inputs[4] = chrGetVorlanthPart(1) != nullptr;
        inputs[5] = chrGetVorlanthPart(2) != nullptr;
    }

    // A: the flag rules; a flag without rows keeps its previous value.
    for (int i = 0; i < kBossActionFlags; ++i) {
        const int first = r.flagRules.s8(kFlagFirstRowAt + static_cast<std::size_t>(i));
        const int rows = r.flagRules.s8(kFlagRowCountAt + static_cast<std::size_t>(i));
        // Each row overwrites the result of the one before, so with several rows the last one
        // decides.
        for (int k = 0; k < rows; ++k) {
            const int row = first + k;
            bool holds = true;
            for (int j = 0; j < kFlagInputs; ++j) {
                // A row outside the block reads as codes 0 (no requirement).
                const int code = row < 0 ? 0 : r.flagRules.u8(kFlagRowsAt + kFlagRowSize * static_cast<std::size_t>(row) +
                                                               static_cast<std::size_t>(j));
                // Code 1 needs the input to be true and code 2 needs it to be false; other codes
                // ask for nothing.
                if ((code == 1 && !inputs[j]) || (code == 2 && inputs[j]))
                    holds = false;
            }
            r.flagResults[i] = holds ? 1 : 0;
        }
    }

    // B: the enable marks of the boss's action records.
    int enabled[kBossActionFlags] = {};
    const VorlanthDataEntry& entry = entryOf(boss);
    const int records = static_cast<int>(entry.GetBlock(0).size() / VorlanthDataEntry::kActionRecordSize);
    for (int n = 0; n < records; ++n) {
        const RecordBytes action = entry.GetActionRecord(n);
        const int flag = action.u8(boss_action::kTriggerMode);
        // Records that share a flag overwrite each other, so the last one sets the mark.
        if (flag < kBossActionFlags)
            enabled[flag] = action.u8(boss_action::kEnable) != 0 ? 1 : 0;
    }

    // W: the weight roll over the flag memory, drawn once.
    const std::uint64_t maxHp = boss->GetMaxHp();
    // A maximum of 0 counts as full hp, which avoids a division by zero. 450 of 1800 gives 25
    // percent.
    const float hpPercent =
        maxHp == 0 ? 100.0f : static_cast<float>(boss->GetHp()) / static_cast<float>(maxHp) * 100.0f;
    int memory[kBossActionFlags];
    std::copy(std::begin(r.flagMemory), std::end(r.flagMemory), memory);
    memory[0] = 0;
    // All entries are compared with this one number, so several can pass together. Weights 30 and
    // 60 both pass on a roll of 20, just the second on 45 and neither on 70.
    const int roll = mgsRand() % 100 + 1;
    int chosen[kBossActionFlags] = {};
    int chosenCount = 0;
    const int entries = weightEntryCount();
    for (int e = 0; e < entries && chosenCount < kBossActionFlags; ++e) {
        const RecordBytes weightEntry(r.weights.data() + kWeightEntrySize * static_cast<std::size_t>(e), kWeightEntrySize);
        if (entryWeight(weightEntry, memory, inputs, hpPercent) >= static_cast<float>(roll))
            chosen[chosenCount++] = weightEntry.s32(0);
    }
    // Wiped after the roll has used it, so a marked action influences one computation.
    std::fill(std::begin(r.flagMemory), std::end(r.flagMemory), 0);
    int rolled[kBossActionFlags] = {};
    for (int c = 0; c < chosenCount; ++c)
        if (chosen[c] >= 0 && chosen[c] < kBossActionFlags)
            rolled[chosen[c]] = 1;

    // The flag rule must hold in either case; beyond that, the enable mark or the roll is enough.
    for (int i = 0; i < kBossActionFlags; ++i)
        r.actionFlags[i] = r.flagResults[i] != 0 && (enabled[i] != 0 || rolled[i] != 0) ? 1 : 0;
}

bool bossPartMayAct(CHR_BASE* part)
{
    if (!part)
        return false;
    CHR_BASE* root = bossRootOf(part);
    if (part == root)
        return true;
    const int slot = part->GetActionIndex();
    if (slot == 0)
        return false;
    const BossAiState& state = bossAiState(root);
    const int kind = part->GetActKind();
    // These marks belong to actions already begun and return before the guard and break rules
    // below, so a running action is not cut off by them.
    if ((kind == 8 && state.rushMark != 0) || ((kind == 14 || kind == 16) && state.chargeCounter > 0) ||
        (kind == 15 && state.summonCountdown > 0) || (kind == 18 && state.breakMark != 0))
        return true;

    bool started[kBossActionFlags] = {};
    bool underWay[kBossActionFlags] = {};
    int guard = 0;
    for (CHR_BASE* p = root; p && guard < 256; p = p->GetNextPart(), ++guard) {
        const int s = p->GetActionIndex();
        if (s >= 0 && s < kBossActionFlags) {
            // Started means a phase other than 0 with the frame still at 0. If two parts share a
            // slot, the later one in the chain sets both values.
            started[s] = p->GetActionPhase() != 0 && p->GetActionFrame() == 0;
            underWay[s] = bossActionUnderWay(p);
        }
        if (p->GetNextPart() == root)
            break;
    }

    const RuleTables& r = rules();
    const int rows = readinessRowCount();
    const int n = std::min(kBossActionFlags, rows);
    auto rowHolds = [&](int k) {
        for (int j = 0; j < n; ++j) {
            const int code = r.readiness.u8(kReadinessRowSize * static_cast<std::size_t>(k) + static_cast<std::size_t>(j));
            // Code 1 needs the other action to be under way, code 2 forbids that it has just
            // started and code 3 forbids that it is under way.
            if ((code == 1 && !underWay[j]) || (code == 2 && started[j]) || (code == 3 && underWay[j]))
                return false;
        }
        return true;
    };
    // An empty readiness table holds no row.
    bool ready = false;
    // A slot without a row of its own is judged by row 0.
    if (rows > 0)
        ready = rowHolds(slot < rows && slot < n ? slot : 0);

    bool may = part->GetActionPhase() == 2 || (bossGetActionFlag(slot) != 0 && ready);
    // The three tests replace the answer outright, even for a part in phase 2, and the later one
    // wins: with a break mark set, a kind 16 part that the running charge would allow is refused.
    if (state.guardValue < 0)
        may = kind == 14 || kind == 15;
    if (state.guardValue > 0 && state.chargeCounter > 0)
        may = kind == 16;
    if (state.breakMark != 0)
        may = kind == 18;
    return may;
}
