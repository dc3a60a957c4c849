// Builders of the AI's data, written from named fields:
//   sub-file 44   conditionRows({ConditionRowFields...})
//   sub-file 38   BossRulePlan: one great boss's blocks 0-7 (action records,
//                 part values, slot values, the parameter block, weights,
//                 flag rules, readiness rows) as VorlanthDataFields
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ByteWriter.h"
#include "support/ChrTableWriters.h"

namespace testsupport {

// ---- sub-file 44 -------------------------------------------------------------------

struct ConditionFields {
    std::int16_t code = 0;
    std::int16_t first = 0;
    std::int16_t second = 0;
};

// Eight conditions: 0-1 pair 0, 2-3 pair 1 (half 0), 4-5 pair 2, 6-7 pair 3 (half 1).
struct ConditionRowFields {
    std::array<ConditionFields, 8> conditions{};
};

inline std::vector<std::uint8_t> conditionRows(const std::vector<ConditionRowFields>& rows)
{
    ByteWriter w;
    for (const ConditionRowFields& row : rows)
        for (const ConditionFields& c : row.conditions)
            w.u16(static_cast<std::uint16_t>(c.code))
                .u16(static_cast<std::uint16_t>(c.first))
                .u16(static_cast<std::uint16_t>(c.second))
                .u16(0);
    return w.bytes();
}

// ---- a great boss's rule blocks ----------------------------------------------------

// One 120-byte action record of block 0.
struct BossActionFields {
    std::string name;            // +0
    std::uint8_t triggerMode = 0; // +65, also the action-flag number
    std::uint8_t skillId = 0;     // +70
    std::uint8_t rangeBase = 0;   // +72
    std::uint8_t enable = 0;      // +75
    std::uint8_t moveKind = 0;    // +77
    std::uint8_t moveRow = 0;     // +78
    std::uint8_t resetMark = 0;   // +116
    std::uint8_t attackSeq = 0;   // +117
    // What a part spawned for the record takes besides.
    std::uint8_t partNumber = 0;     // +64
    std::uint8_t actKind = 0;        // +66
    std::int8_t areaMode = 0;        // +67
    std::uint8_t rangeRow = 0;       // +68
    std::uint8_t triggerCount = 0;   // +69
    std::int8_t tripThreshold = -1;  // +71
    std::int8_t knockback = 0;       // +73
    std::int8_t hitCycle = 0;        // +74
    std::array<std::int16_t, 8> params{}; // +80
    std::int8_t partOffsetX = 0;     // +96
    std::int8_t partOffsetZ = 0;     // +97

    std::vector<std::uint8_t> bytes() const
    {
        RecordWriter r(120);
        r.text(0, name.substr(0, 63)).u8(65, triggerMode).u8(70, skillId).u8(72, rangeBase).u8(75, enable);
        r.u8(77, moveKind).u8(78, moveRow).u8(116, resetMark).u8(117, attackSeq);
        r.u8(64, partNumber).u8(66, actKind).u8(67, static_cast<std::uint8_t>(areaMode)).u8(68, rangeRow);
        r.u8(69, triggerCount).u8(71, static_cast<std::uint8_t>(tripThreshold));
        r.u8(73, static_cast<std::uint8_t>(knockback)).u8(74, static_cast<std::uint8_t>(hitCycle));
        for (std::size_t p = 0; p < params.size(); ++p)
            r.u16(80 + 2 * p, static_cast<std::uint16_t>(params[p]));
        r.u8(96, static_cast<std::uint8_t>(partOffsetX)).u8(97, static_cast<std::uint8_t>(partOffsetZ));
        return r.bytes();
    }
};

struct BossSubRuleFields {
    std::int32_t kind = 0; // 1 flag memory, 2 HP percent, 3 part values
    float weight = 0.0f;
    std::array<std::int8_t, 10> params{};
};

// One 112-byte entry of block 5.
struct BossWeightFields {
    std::int32_t flag = 0;
    float baseWeight = 0.0f;
    std::vector<BossSubRuleFields> subRules; // at most 5

    std::vector<std::uint8_t> bytes() const
    {
        RecordWriter r(112);
        r.u32(0, static_cast<std::uint32_t>(flag)).f32(8, baseWeight);
        for (std::size_t s = 0; s < subRules.size() && s < 5; ++s) {
            const std::size_t at = 12 + 20 * s;
            r.u32(at, static_cast<std::uint32_t>(subRules[s].kind)).f32(at + 4, subRules[s].weight);
            for (std::size_t k = 0; k < 10; ++k)
                r.u8(at + 8 + k, static_cast<std::uint8_t>(subRules[s].params[k]));
        }
        return r.bytes();
    }
};

// The rule rows of one action flag: each row holds eight codes for inputs
// 0-7 (0 ignore, 1 must be true, 2 must be false).
struct BossFlagFields {
    int flag = 0;
    std::vector<std::array<std::uint8_t, 8>> rows;
};

struct BossRulePlan {
    std::vector<BossActionFields> actions;   // block 0
    std::vector<std::int16_t> partValues;    // block 1
    std::vector<std::uint8_t> block2;        // block 2 as it stands
    std::vector<std::uint16_t> slotValues;   // block 3
    std::int32_t idleLimit = 0;              // block 4 +0
    float factor = 0.0f;                     // block 4 +4
    std::int32_t bodyHitLimit = 0;           // block 4 +36
    std::vector<BossWeightFields> weights;   // block 5
    std::vector<BossFlagFields> flags;       // block 6
    std::vector<std::array<std::uint8_t, 48>> readiness; // block 7

    VorlanthDataFields fields() const
    {
        VorlanthDataFields f;
        f.blocks.resize(8);
        for (const BossActionFields& a : actions)
            append(f.blocks[0].body, a.bytes());
        f.blocks[1] = VorlanthDataFields::partValues(partValues);
        f.blocks[2].body = block2;
        for (std::uint16_t v : slotValues)
            append(f.blocks[3].body, {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)});
        RecordWriter block4(120);
        block4.u32(0, static_cast<std::uint32_t>(idleLimit)).f32(4, factor).u32(36, static_cast<std::uint32_t>(bodyHitLimit));
        f.blocks[4].body = block4.bytes();
        for (const BossWeightFields& w : weights)
            append(f.blocks[5].body, w.bytes());
        // Block 6: the first row and row count of each flag, then the rows.
        int rowCount = 0;
        for (const BossFlagFields& flag : flags)
            rowCount += static_cast<int>(flag.rows.size());
        RecordWriter block6(293 + 9 * static_cast<std::size_t>(rowCount));
        int next = 0;
        for (const BossFlagFields& flag : flags) {
            block6.u8(196 + static_cast<std::size_t>(flag.flag), static_cast<std::uint8_t>(next));
            block6.u8(244 + static_cast<std::size_t>(flag.flag), static_cast<std::uint8_t>(flag.rows.size()));
            for (const std::array<std::uint8_t, 8>& row : flag.rows) {
                for (std::size_t j = 0; j < 8; ++j)
                    block6.u8(293 + 9 * static_cast<std::size_t>(next) + j, row[j]);
                ++next;
            }
        }
        f.blocks[6].body = block6.bytes();
        for (const std::array<std::uint8_t, 48>& row : readiness)
            f.blocks[7].body.insert(f.blocks[7].body.end(), row.begin(), row.end());
        return f;
    }
};

} // namespace testsupport
