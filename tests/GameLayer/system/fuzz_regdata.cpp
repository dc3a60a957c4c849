// Fuzzes the "RegData" hand-over and the table lookups behind it: the input
// is the sub-file; every table's groups are then read at a spread of lines
// and columns, and counted.
#include <cstddef>
#include <cstdint>

#include "GameLayer/system/DataTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 24)
        return 0;
    dataTablesLoadRegData(data, static_cast<std::int32_t>(size));
    int sum = 0;
    static const std::int32_t lines[] = {-1, 0, 1, 2, 7, 100, 65535, 0x7FFFFFFF};
    static const std::uint32_t columns[] = {0, 1, 3, 31, 0xFFFFFFFFu};
    for (int table = 0; table < kDataTableCount; ++table) {
        const DataTableHeader* header = dataTableGet(table);
        for (std::uint32_t group = 0; group < header->groupCount + 1 && group < 64; ++group) {
            for (std::int32_t line : lines) {
                sum += dataTableCountFilled(header, group, line);
                for (std::uint32_t column : columns) {
                    std::int16_t first = 0, second = 0;
                    if (dataTableGetCell(header, group, line, column, &first, &second))
                        sum += first + second;
                }
            }
        }
    }
    return sum == 0x7FFFFFFF ? 1 : 0;
}
