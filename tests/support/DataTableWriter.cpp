/*
 * Turns rows of (dx, dz) pairs into table groups, one group a row, and wraps them as a numbered
 * table in a collection.
 */
#include "support/DataTableWriter.h"

#include <algorithm>

namespace testsupport {

std::vector<std::uint8_t> rangeTableRegData(int table, const std::vector<RangeRowCells>& rows)
{
    std::vector<DataTableGroup> groups;
    for (const RangeRowCells& row : rows) {
        // At least one column, so an empty row still gives eight lines of a single (9999, 9999)
        // cell; a row of 3 cells gives 24.
        const std::uint32_t stride = static_cast<std::uint32_t>(std::max<std::size_t>(row.size(), 1));
        DataTableGroup group{stride, stride, {}};
        for (int direction = 0; direction < 8; ++direction)
            for (std::uint32_t i = 0; i < stride; ++i)
                group.cells.push_back(i < row.size() ? std::pair<std::int16_t, std::int16_t>(
                                                           static_cast<std::int16_t>(row[i].first),
                                                           static_cast<std::int16_t>(row[i].second))
                                                     : std::pair<std::int16_t, std::int16_t>(9999, 9999));
        groups.push_back(group);
    }
    std::vector<std::vector<std::uint8_t>> files;
    // Empty tables take the lower indices: table 2 puts the rows in the third file.
    for (int t = 0; t < table; ++t)
        files.push_back(dataTableFile({}));
    files.push_back(dataTableFile(groups));
    return regDataCollection(files);
}

} // namespace testsupport
