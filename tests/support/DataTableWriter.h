// Row-and-column data tables as the master table's "RegData" collection holds
// them: a table file of groups, each group a column count, a line stride
// and its cells line by line (two signed 16-bit values each).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "support/ByteWriter.h"
#include "support/Cl3Writer.h"

namespace testsupport {

struct DataTableGroup {
    std::uint32_t columns;
    std::uint32_t stride;
    std::vector<std::pair<std::int16_t, std::int16_t>> cells; // line-major, stride cells a line
};

inline std::vector<std::uint8_t> dataTableFile(const std::vector<DataTableGroup>& groups)
{
    ByteWriter out;
    out.u32(0).u32(static_cast<std::uint32_t>(groups.size()));
    std::vector<std::size_t> offsetAt;
    for (std::size_t g = 0; g < groups.size(); ++g)
        offsetAt.push_back(out.placeholder32());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        out.patch32(offsetAt[g], static_cast<std::uint32_t>(out.size()));
        out.u32(groups[g].columns).u32(groups[g].stride).zeros(8);
        for (const auto& [first, second] : groups[g].cells)
            out.u16(static_cast<std::uint16_t>(first)).u16(static_cast<std::uint16_t>(second));
    }
    return out.bytes();
}

// The "RegData" sub-file: a CL3 collection of the given table files.
inline std::vector<std::uint8_t> regDataCollection(const std::vector<std::vector<std::uint8_t>>& tables)
{
    Cl3Writer writer;
    writer.withoutLinks();
    for (std::size_t i = 0; i < tables.size(); ++i)
        writer.addFile("table" + std::to_string(i) + ".bin", tables[i]);
    return writer.build();
}

// The cells of one range-table row, (dx, dz) each, the same in all eight
// direction columns.
using RangeRowCells = std::vector<std::pair<int, int>>;
// A "RegData" collection whose table `table` holds the rows (row i the i-th
// entry) and whose tables before it are empty.
std::vector<std::uint8_t> rangeTableRegData(int table, const std::vector<RangeRowCells>& rows);

} // namespace testsupport
