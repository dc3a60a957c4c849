// Writes the growth and town-event sub-files of the master table from named
// fields: training menus (122-byte rows), growth rows (22), learning rows
// (146) and town events (104).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

struct TrainingMenuFields {
    std::int16_t staminaChange = 0;
    // {minimum, maximum} per training parameter: Strength .. Agility.
    std::array<std::array<std::int16_t, 2>, 6> gains{};
};

// Each menu takes 122 bytes: three 16-bit words, six minimum and maximum pairs (24 bytes) and 92
// zero bytes.
inline std::vector<std::uint8_t> trainingMenuFile(const std::vector<TrainingMenuFields>& rows)
{
    ByteWriter w;
    for (const TrainingMenuFields& row : rows) {
        // The cast keeps the two's complement bits, so a change of -12 is written as 0xFFF4.
        w.u16(0).u16(0).u16(static_cast<std::uint16_t>(row.staminaChange));
        for (const auto& range : row.gains)
            w.u16(static_cast<std::uint16_t>(range[0])).u16(static_cast<std::uint16_t>(range[1]));
        w.zeros(92);
    }
    return w.bytes();
}

struct GrowthRowFields {
    std::uint16_t kind = 0; // 1 HP .. 8 CAP
    std::uint16_t bound = 0;
    std::array<std::uint16_t, 6> costs{};
    std::uint16_t gain = 0;
    std::int16_t grade = 0;
};

// Each row is eleven 16-bit words, 22 bytes: a zero word, kind, bound, six costs, gain and grade.
// The fields carry no tags, so the order of the writes is the layout.
inline std::vector<std::uint8_t> growthRowFile(const std::vector<GrowthRowFields>& rows)
{
    ByteWriter w;
    for (const GrowthRowFields& row : rows) {
        w.u16(0).u16(row.kind).u16(row.bound);
        for (std::uint16_t cost : row.costs)
            w.u16(cost);
        w.u16(row.gain).u16(static_cast<std::uint16_t>(row.grade));
    }
    return w.bytes();
}

struct LearningRowFields {
    std::uint16_t skill = 0;
    // Costs per character id 0..11; ids not given cost nothing.
    std::array<std::array<std::int16_t, 6>, 12> costs{};
};

// The skill word is followed by 12 blocks of six costs: 2 + 12 * 6 * 2 = 146 bytes. The outer
// index is the character id, so cost n of character c starts at byte 2 + 12 * c + 2 * n.
inline std::vector<std::uint8_t> learningFile(const std::vector<LearningRowFields>& rows)
{
    ByteWriter w;
    for (const LearningRowFields& row : rows) {
        w.u16(row.skill);
        for (const auto& perCharacter : row.costs)
            for (std::int16_t cost : perCharacter)
                w.u16(static_cast<std::uint16_t>(cost));
    }
    return w.bytes();
}

struct TownEventFields {
    std::uint16_t code = 0;
    std::uint16_t category = 0;
    // Not zero by default, so a default-built event differs from an all-zero row in this word.
    std::uint16_t activityMask = 0xF;
    std::uint16_t conditionA = 0;
    std::uint16_t conditionB = 0;
    std::uint16_t startsRun = 0;
    std::uint16_t eventId = 0;
    std::uint16_t runFloor = 0;
    std::int32_t money = 0;
    std::uint16_t needsFlag465 = 0;
    std::uint16_t forChr11 = 0;
};

inline std::vector<std::uint8_t> townEventFile(const std::vector<TownEventFields>& rows)
{
    ByteWriter w;
    for (const TownEventFields& row : rows) {
        // The 16 zero bytes put eventId at byte 28 and money at byte 32; the 64 at the end fill
        // the row up to 104.
        w.u16(row.code).u16(row.category).u16(row.activityMask).u16(row.conditionA).u16(row.conditionB);
        w.u16(row.startsRun).zeros(16).u16(row.eventId).u16(row.runFloor).s32(row.money);
        w.u16(row.needsFlag465).u16(row.forChr11).zeros(64);
    }
    return w.bytes();
}

} // namespace testsupport
