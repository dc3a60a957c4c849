// Character slot tables (master-table row 29) written from named fields:
// records of a 64-byte head (the table name) and 32 entries of 112 bytes
// {used, group, 2 zero bytes, model name 32, node name 32, rotation i16 x 3,
// position i16 x 3, 32 zero bytes}.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

struct SlotEntryPlan {
    SlotEntryPlan(std::uint8_t u = 0, std::uint8_t g = 0, std::string m = {}, std::string n = {},
                  std::array<std::int16_t, 3> r = {}, std::array<std::int16_t, 3> p = {})
        : used(u), group(g), model(std::move(m)), node(std::move(n)), rotation(r), position(p)
    {
    }
    std::uint8_t used = 0;
    std::uint8_t group = 0;
    std::string model;
    std::string node;
    std::array<std::int16_t, 3> rotation{};
    std::array<std::int16_t, 3> position{};
};

struct SlotRecordPlan {
    std::string name;
    std::array<SlotEntryPlan, 32> entries{};
};

struct SlotTablePlan {
    std::uint32_t word = 0;
    std::vector<SlotRecordPlan> records;
    std::int64_t storedCount = -1; // -1: the number of records
};

// A name field: the text cut to the field, zero-padded.
inline void slotText(ByteWriter& out, const std::string& s, std::size_t size)
{
    const std::size_t n = s.size() < size ? s.size() : size;
    out.raw(s.data(), n).zeros(size - n);
}

inline std::vector<std::uint8_t> writeSlotTable(const SlotTablePlan& plan)
{
    ByteWriter out;
    out.u32(plan.word).u32(static_cast<std::uint32_t>(plan.storedCount >= 0 ? plan.storedCount : plan.records.size()));
    for (const SlotRecordPlan& record : plan.records) {
        slotText(out, record.name, 64);
        for (const SlotEntryPlan& e : record.entries) {
            out.u8(e.used).u8(e.group).zeros(2);
            slotText(out, e.model, 32);
            slotText(out, e.node, 32);
            for (std::int16_t v : e.rotation)
                out.u16(static_cast<std::uint16_t>(v));
            for (std::int16_t v : e.position)
                out.u16(static_cast<std::uint16_t>(v));
            out.zeros(32);
        }
    }
    return out.bytes();
}

} // namespace testsupport
