// The enemy body-shape table (table.cl3 sub-file 28): per shape row and
// facing direction, the cell offsets a large enemy's body covers. It is kept
// whole and read in place, little-endian:
//   0              i32, not read
//   4              i32 row count R
//   8 + 4 * r      i32 offset of row r from the start of the table
// a row:
//   0              i32 cell bound B: cell indexes at or above it are refused
//   4              i32 cells per direction N
//   8 + 4 * i      cell i: i16 x offset, i16 y offset; direction d holds
//                  the N cells from index d * N
// Every offset, count and cell is checked against the table's length: a row
// that does not lie in it reads as an empty row.
#pragma once

#include <cstddef>
#include <cstdint>

class BodyShapeTable {
public:
    // Refers to the data (not copied); false, and nothing stored, for null.
    bool Attach(const std::uint8_t* data, std::size_t length);
    // N of the row; 0 for a row the table does not hold.
    int GetCellCount(int row) const;
    // The cell at index direction * N + index of the row, when the row exists,
    // the index is below its bound and the cell lies in the table; otherwise
    // zeros and false. Either output may be null.
    bool GetCell(int row, int direction, int index, int* x, int* y) const;

private:
    // The row's offset when its header lies in the table.
    bool rowAt(int row, std::size_t* offset) const;

    const std::uint8_t* data_ = nullptr;
    const std::uint8_t* header_ = nullptr;
    std::size_t length_ = 0;
};

// The program's table.
BodyShapeTable& bodyShapeTable();
// Master-table handler of sub-file 28: keeps the sub-file whole ("RegData")
// and attaches the table to it; false when there is nothing to keep.
bool bodyShapeLoad(const void* data, std::int32_t length);
