// Character slot tables (master-table row 29) written from named fields:
// records of a 64-byte head and 32 entries of 112 bytes {used, group, ...}.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

struct SlotEntryPlan {
    std::uint8_t used = 0;
    std::uint8_t group = 0;
};

struct SlotRecordPlan {
    std::array<SlotEntryPlan, 32> entries{};
};

struct SlotTablePlan {
    std::uint32_t word = 0;
    std::vector<SlotRecordPlan> records;
    std::int64_t storedCount = -1; // -1: the number of records
};

inline std::vector<std::uint8_t> writeSlotTable(const SlotTablePlan& plan)
{
    ByteWriter out;
    out.u32(plan.word).u32(static_cast<std::uint32_t>(plan.storedCount >= 0 ? plan.storedCount : plan.records.size()));
    for (const SlotRecordPlan& record : plan.records) {
        out.zeros(64);
        for (const SlotEntryPlan& e : record.entries)
            out.u8(e.used).u8(e.group).zeros(110);
    }
    return out.bytes();
}

} // namespace testsupport
