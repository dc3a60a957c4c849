/*
 * Looks up signed cell offsets by row, direction and index in a binary block that is read in
 * place. bodyShapeLoad has g_block keep the data and attaches the one g_table to it; from then on
 * rowAt finds a row's header and both readers go through it. Before a load the pointers are null
 * and lookups come back empty.
 */
#include "GameLayer/battle/BodyShapeTable.h"

#include "GameLayer/system/DataTables.h"
#include "SystemLayer/core/ByteOrder.h"

namespace {

constexpr std::size_t kRowOffsetsAt = 8;
constexpr std::size_t kRowHeaderSize = 8;
constexpr std::size_t kCellSize = 4;

BodyShapeTable g_table;
RegDataSlot g_block;

} // namespace

bool BodyShapeTable::Attach(const std::uint8_t* data, std::size_t length)
{
    if (data == nullptr)
        return false;
    data_ = data;
    header_ = data;
    length_ = length;
    return true;
}

bool BodyShapeTable::rowAt(int row, std::size_t* offset) const
{
    if (header_ == nullptr || row < 0 || length_ < kRowOffsetsAt)
        return false;
    auto rows = static_cast<std::int32_t>(bytes::load_le32(header_ + 4));
    if (row >= rows)
        return false;
    std::size_t slot = kRowOffsetsAt + kCellSize * static_cast<std::size_t>(row);
    // Subtracting from the length, once the first test has shown that the difference cannot wrap,
    // avoids a sum that could overflow. The row header is tested the same way.
    if (slot > length_ || kCellSize > length_ - slot)
        return false;
    std::size_t at = bytes::load_le32(header_ + slot);
    if (at > length_ || kRowHeaderSize > length_ - at)
        return false;
    *offset = at;
    return true;
}

int BodyShapeTable::GetCellCount(int row) const
{
    std::size_t at = 0;
    if (!rowAt(row, &at))
        return 0;
    return static_cast<std::int32_t>(bytes::load_le32(data_ + at + 4));
}

bool BodyShapeTable::GetCell(int row, int direction, int index, int* x, int* y) const
{
    if (x != nullptr)
        *x = 0;
    if (y != nullptr)
        *y = 0;
    std::size_t at = 0;
    if (!rowAt(row, &at) || direction < 0 || index < 0)
        return false;
    auto bound = static_cast<std::int32_t>(bytes::load_le32(data_ + at));
    auto perDirection = static_cast<std::int32_t>(bytes::load_le32(data_ + at + 4));
    if (index >= bound || perDirection < 0)
        return false;
    // Two non-negative 32-bit factors cannot overflow 64 bits. With direction 2, N 5 and index 3
    // the cell is 13, read 8 + 52 bytes past the row's start.
    std::uint64_t cell = std::uint64_t(direction) * std::uint64_t(perDirection) + std::uint64_t(index);
    std::size_t cells = (length_ - at - kRowHeaderSize) / kCellSize;
    if (cell >= cells)
        return false;
    const std::uint8_t* p = data_ + at + kRowHeaderSize + kCellSize * cell;
    if (x != nullptr)
        *x = static_cast<std::int16_t>(bytes::load_le16(p));
    if (y != nullptr)
        *y = static_cast<std::int16_t>(bytes::load_le16(p + 2));
    return true;
}

BodyShapeTable& bodyShapeTable()
{
    return g_table;
}

bool bodyShapeLoad(const void* data, std::int32_t length)
{
    const std::uint8_t* block = g_block.keep(data, length);
    if (block == nullptr)
        return false;
    return g_table.Attach(block, g_block.length());
}
