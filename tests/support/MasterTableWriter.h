// The master table "table.cl3": a CL3 file collection whose sub-files are
// taken by position. A test names the sub-files it fills by row; every other
// row up to the count is an empty file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/ByteWriter.h"
#include "support/Cl3Writer.h"

namespace testsupport {

inline std::vector<std::uint8_t> masterTable(const std::map<int, std::vector<std::uint8_t>>& rows, int count = 53)
{
    Cl3Writer writer;
    writer.withoutLinks();
    for (int i = 0; i < count; ++i) {
        auto row = rows.find(i);
        writer.addFile("table" + std::to_string(i) + ".bin", row != rows.end() ? row->second : std::vector<std::uint8_t>{});
    }
    return writer.build();
}

// n records of the given size; record r is filled with the byte r + first.
inline std::vector<std::uint8_t> tableRecords(std::size_t recordSize, std::size_t n, std::uint8_t first = 1)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t r = 0; r < n; ++r)
        bytes.insert(bytes.end(), recordSize, static_cast<std::uint8_t>(first + r));
    return bytes;
}

} // namespace testsupport
