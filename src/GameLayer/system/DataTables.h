// The eight row-and-column data tables of the master table's "RegData"
// sub-file, and the kept-whole blocks ("RegData") that master-table handlers
// copy their sub-files into.
//
// The sub-file is a CL3 FILE_COLLECTION; its file i (i < 8) is data table i.
// A table file, little-endian:
//   0              u32, not read
//   4              u32 group count
//   8 + 4 * g      u32 offset of group g from the start of the file
// a group block:
//   0              u32 column count
//   4              u32 line stride (cells per line)
//   8              8 bytes, not read
//   16 + 4 * (column + line * stride)
//                  cell: two signed 16-bit values (first, second);
//                  9999 in either half marks an empty cell
//
// A group carries no line count, so every cell is checked against the file
// when it is read: a cell outside the file reads as absent.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kDataTableCount = 8;
inline constexpr std::int16_t kDataTableEmptyCell = 9999;

// One table as the hand-over left it: the file and its size, and the group
// count, already checked against the file (0 for the empty table).
struct DataTableHeader {
    const std::uint8_t* file;
    std::uint32_t size;
    std::uint32_t groupCount;
};

// Points all eight headers at the empty table (program start).
void dataTablesInit();

// Header i for i below 8, header 0 otherwise.
const DataTableHeader* dataTableGet(int i);

// Writes the cell's two values (either output may be null) and returns true
// when the group exists, the column is below its column count and the cell
// lies in the file; otherwise writes 0 to both and returns false.
bool dataTableGetCell(const DataTableHeader* header, std::uint32_t group, std::int32_t line, std::uint32_t column,
                      std::int16_t* first, std::int16_t* second);

// The number of columns of the line (below the stride and the column count)
// whose two values are both not 9999; 0 when the group does not exist.
int dataTableCountFilled(const DataTableHeader* header, std::uint32_t group, std::int32_t line);

// Checks one table file: the group count and every group header must lie in
// it. True for a table the lookups may use.
bool dataTableCheck(const std::uint8_t* file, std::size_t size);

// A kept-whole block of a master-table handler: the sub-file copied into a
// block of its own labelled "RegData" from the allocation hooks, reused when
// the next sub-file has the same length.
class RegDataSlot {
public:
    RegDataSlot() = default;
    ~RegDataSlot();
    RegDataSlot(const RegDataSlot&) = delete;
    RegDataSlot& operator=(const RegDataSlot&) = delete;

    // Copies the sub-file in; null (the slot keeps what it had) when the data
    // is missing or empty or no block can be had.
    const std::uint8_t* keep(const void* data, std::int32_t length);
    const std::uint8_t* block() const { return block_; }
    std::uint32_t length() const { return length_; }

private:
    std::uint8_t* block_ = nullptr;
    std::uint32_t length_ = 0;
};

// Master-table handler of the "RegData" sub-file: keeps it whole and hands
// its files to the eight tables. A table file that fails dataTableCheck is
// reported and reads as the empty table. False when the sub-file cannot be
// kept or is no FILE_COLLECTION (the tables then stay as they were), or when
// any of its first eight files was refused.
bool dataTablesLoadRegData(const void* data, std::int32_t length);
