/*
 * Decides whether a row of skill conditions holds for a character and a list of targets. Loading
 * decodes little-endian bytes into one static table, replacing it as a whole; evaluation tests the
 * eight conditions of a row one by one and then joins them by pairs and halves. The percent roll
 * is shared state that changes only when aiRollPercent is called, so all conditions evaluated
 * between two calls compare against the same number. The target list of each character is kept
 * here too, keyed by its address.
 */
#include "GameLayer/AI/AiConditions.h"

#include <unordered_map>

#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrTables.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

struct ConditionTable {
    AiConditionRow rows[kAiConditionRowCapacity];
    int count = 0;
};

ConditionTable& table()
{
    static ConditionTable t;
    return t;
}

int& percentRoll()
{
    static int roll = 0;
    return roll;
}

// Hit points as a whole percent of the maximum; false when the maximum is 0,
// so a character without a maximum never meets an HP condition.
bool hpPercent(CHR_BASE* chr, std::int64_t* out)
{
    const std::uint64_t maxHp = chr->GetMaxHp();
    if (maxHp == 0)
        return false;
    // The division rounds down: 199 of 200 hit points give 99, so 100 means completely full.
    const std::uint64_t hp = chr->GetHp();
    // Hit points stay below 10^12, so hp x 100 fits.
    *out = static_cast<std::int64_t>(hp * 100 / maxHp);
    return true;
}

bool inRange(std::int64_t v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

} // namespace

ChrTargetList& chrTargetList(const CHR_BASE* chr)
{
    static std::unordered_map<const CHR_BASE*, ChrTargetList> lists;
    // Indexing creates an empty list on first use, and the reference stays valid when other
    // characters' lists are added later.
    return lists[chr];
}

bool aiLoadConditionRows(const std::uint8_t* data, std::size_t length)
{
    if (!data || length == 0 || length % kAiConditionRowSize != 0)
        return false;
    // More rows than the table holds would overrun it: refused like a bad length.
    if (length / kAiConditionRowSize > static_cast<std::size_t>(kAiConditionRowCapacity))
        return false;
    ConditionTable& t = table();
    // The refusals above come first, so bad data leaves the old table untouched; from here on,
    // rows beyond the new count are zero.
    t = ConditionTable{};
    t.count = static_cast<int>(length / kAiConditionRowSize);
    for (int r = 0; r < t.count; ++r)
        for (int c = 0; c < AiConditionRow::kConditions; ++c) {
            // For example, condition 3 of row 2 starts at byte 2 x 64 + 3 x 8 = 152.
            const std::uint8_t* p = data + r * kAiConditionRowSize + c * 8;
            AiCondition& condition = t.rows[r].conditions[c];
            condition.code = static_cast<std::int16_t>(bytes::load_le16(p));
            condition.first = static_cast<std::int16_t>(bytes::load_le16(p + 2));
            condition.second = static_cast<std::int16_t>(bytes::load_le16(p + 4));
            condition.reserved = static_cast<std::int16_t>(bytes::load_le16(p + 6));
        }
    return true;
}

int aiConditionRowCount()
{
    return table().count;
}

void aiClearConditionRows()
{
    table() = ConditionTable{};
}

void aiRollPercent()
{
    // The unsigned remainder keeps the roll within 0 to 99 even for a negative draw.
    percentRoll() = static_cast<int>(static_cast<unsigned>(mgsRand()) % 100u);
}

int aiPercentRoll()
{
    return percentRoll();
}

bool aiEvalCondition(CHR_BASE* chr, const ChrTargetList* list, const AiCondition& condition)
{
    if (!chr || !list)
        return false;
    // The count is a public field, so it is limited to 0 to 30 before it bounds the loops over the
    // array.
    const int count = list->count < 0 ? 0 : list->count > ChrTargetList::kCapacity ? ChrTargetList::kCapacity : list->count;
    switch (condition.code) {
    case 0:
        return true;
    case 1:
        // With first = 30 the rolls 0 to 29 pass; 0 never passes and 100 always does.
        return percentRoll() < condition.first;
    case 2: {
        std::int64_t p = 0;
        return hpPercent(chr, &p) && inRange(p, condition.first, condition.second);
    }
    case 3:
        // One target within the range is enough; null entries and targets without a maximum are
        // passed over.
        for (int i = 0; i < count; ++i) {
            std::int64_t p = 0;
            if (list->chr[i] && hpPercent(list->chr[i], &p) && inRange(p, condition.first, condition.second))
                return true;
        }
        return false;
    case 4:
    case 5:
        for (int i = 0; i < count; ++i) {
            if (!list->chr[i])
                continue;
            const int d = battle_rules::cellDistance(chr, list->chr[i]);
            // Code 4 needs one target at least first cells away, code 5 one target at most that
            // far.
            if (condition.code == 4 ? d >= condition.first : d <= condition.first)
                return true;
        }
        return false;
    case 6:
        return inRange(count, condition.first, condition.second);
    case 7:
        return count >= condition.first;
    case 8:
        return count <= condition.first;
    case 9: {
        if (chr->GetKind() != kChrEnemy || chr->GetAiProgram() == 0)
            return false;
        const ChrStatusRecord record = chrGetStatusRecord(chr->GetChrId());
        // Holds while the enemy runs the program its status record names at byte 108, or at byte
        // 110 when first is not 0.
        const int program = record.s16(condition.first == 0 ? 108 : 110);
        return chr->GetAiProgram() == program;
    }
    default:
        return false;
    }
}

bool aiEvalConditionRow(CHR_BASE* chr, const ChrTargetList* list, int row)
{
    const ConditionTable& t = table();
    if (row < 0 || row >= t.count)
        return false;
    const AiConditionRow& r = t.rows[row];
    // Every condition is evaluated, without short-cut, as the rows expect.
    bool holds[AiConditionRow::kConditions];
    for (int c = 0; c < AiConditionRow::kConditions; ++c)
        holds[c] = aiEvalCondition(chr, list, r.conditions[c]);
    bool result = true;
    for (int half = 0; half < 2; ++half) {
        bool anyPair = false;
        bool halfHolds = false;
        for (int pair = 0; pair < 2; ++pair) {
            const int c = half * 4 + pair * 2;
            // An empty pair must not count as holding, although code 0 evaluates to true. With
            // codes 1, 0 in the first pair and zeros elsewhere, the first half follows condition 0
            // alone and the second half, having no pair, cannot fail the row.
            if (r.conditions[c].code == 0 && r.conditions[c + 1].code == 0)
                continue;
            anyPair = true;
            if (holds[c] && holds[c + 1])
                halfHolds = true;
        }
        if (anyPair && !halfHolds)
            result = false;
    }
    return result;
}
