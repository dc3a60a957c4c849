#include "GameLayer/system/DataTables.h"

#include <cstring>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/Cl3.h"

namespace {

constexpr std::size_t kGroupOffsetsAt = 8;
constexpr std::size_t kGroupHeaderSize = 16;
constexpr std::size_t kCellSize = 4;

constexpr DataTableHeader kEmptyTable{nullptr, 0, 0};

// The eight tables and the spare slot that takes the collection's later files.
DataTableHeader g_tables[kDataTableCount + 1] = {kEmptyTable, kEmptyTable, kEmptyTable, kEmptyTable, kEmptyTable,
                                                 kEmptyTable, kEmptyTable, kEmptyTable, kEmptyTable};
RegDataSlot g_regData;

// The group's block, when it exists: its offset in the file.
bool groupOffset(const DataTableHeader* header, std::uint32_t group, std::size_t* offset)
{
    if (header == nullptr || header->file == nullptr || group >= header->groupCount)
        return false;
    *offset = bytes::load_le32(header->file + kGroupOffsetsAt + kCellSize * group);
    return true;
}

// The cell's bytes, or null when the column is not below the column count or
// the cell lies outside the file.
const std::uint8_t* cellAt(const DataTableHeader* header, std::size_t group, std::int32_t line, std::uint32_t column)
{
    if (line < 0)
        return nullptr;
    const std::uint8_t* block = header->file + group;
    std::uint32_t columns = bytes::load_le32(block);
    std::uint32_t stride = bytes::load_le32(block + 4);
    if (column >= columns)
        return nullptr;
    // The check of the group header left at least 16 bytes from the group on.
    std::uint64_t cells = (header->size - group - kGroupHeaderSize) / kCellSize;
    std::uint64_t index = std::uint64_t(column) + std::uint64_t(line) * stride;
    if (index >= cells)
        return nullptr;
    return block + kGroupHeaderSize + kCellSize * index;
}

} // namespace

void dataTablesInit()
{
    for (DataTableHeader& table : g_tables)
        table = kEmptyTable;
}

const DataTableHeader* dataTableGet(int i)
{
    return &g_tables[i >= 0 && i < kDataTableCount ? i : 0];
}

bool dataTableGetCell(const DataTableHeader* header, std::uint32_t group, std::int32_t line, std::uint32_t column,
                      std::int16_t* first, std::int16_t* second)
{
    std::size_t offset = 0;
    const std::uint8_t* cell = groupOffset(header, group, &offset) ? cellAt(header, offset, line, column) : nullptr;
    std::int16_t a = cell != nullptr ? static_cast<std::int16_t>(bytes::load_le16(cell)) : 0;
    std::int16_t b = cell != nullptr ? static_cast<std::int16_t>(bytes::load_le16(cell + 2)) : 0;
    if (first != nullptr)
        *first = a;
    if (second != nullptr)
        *second = b;
    return cell != nullptr;
}

int dataTableCountFilled(const DataTableHeader* header, std::uint32_t group, std::int32_t line)
{
    std::size_t offset = 0;
    if (!groupOffset(header, group, &offset))
        return 0;
    std::uint32_t stride = bytes::load_le32(header->file + offset + 4);
    int filled = 0;
    for (std::uint32_t column = 0; column < stride; ++column) {
        const std::uint8_t* cell = cellAt(header, offset, line, column);
        // Cells run on through the line: the first one past the column count
        // or the file ends it.
        if (cell == nullptr)
            break;
        if (static_cast<std::int16_t>(bytes::load_le16(cell)) != kDataTableEmptyCell &&
            static_cast<std::int16_t>(bytes::load_le16(cell + 2)) != kDataTableEmptyCell)
            ++filled;
    }
    return filled;
}

bool dataTableCheck(const std::uint8_t* file, std::size_t size)
{
    if (file == nullptr || size < kGroupOffsetsAt || size > UINT32_MAX)
        return false;
    std::uint32_t groups = bytes::load_le32(file + 4);
    if (groups > (size - kGroupOffsetsAt) / kCellSize)
        return false;
    for (std::uint32_t g = 0; g < groups; ++g) {
        std::size_t offset = bytes::load_le32(file + kGroupOffsetsAt + kCellSize * g);
        if (offset > size || kGroupHeaderSize > size - offset)
            return false;
    }
    return true;
}

RegDataSlot::~RegDataSlot()
{
    if (block_ != nullptr)
        hookFree(block_);
}

const std::uint8_t* RegDataSlot::keep(const void* data, std::int32_t length)
{
    if (data == nullptr || length <= 0)
        return nullptr;
    std::uint32_t size = static_cast<std::uint32_t>(length);
    if (block_ == nullptr || length_ != size) {
        // The new block is taken before the old one goes: on failure the
        // tables that point into the old block keep it.
        auto* fresh = static_cast<std::uint8_t*>(hookAlloc(size, "RegData"));
        if (fresh == nullptr)
            return nullptr;
        if (block_ != nullptr)
            hookFree(block_);
        block_ = fresh;
        length_ = size;
    }
    std::memcpy(block_, data, size);
    return block_;
}

bool dataTablesLoadRegData(const void* data, std::int32_t length)
{
    if (data == nullptr || length <= 0)
        return false;
    // Look at the collection before taking a copy: a refused sub-file leaves
    // the tables (and the block they point into) as they were.
    Cl3Files files;
    if (!cl3GetFiles(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(length), &files)) {
        diagPrint("RegData: the sub-file is no file collection\n");
        return false;
    }
    const std::uint8_t* block = g_regData.keep(data, length);
    if (block == nullptr)
        return false;
    cl3GetFiles(block, g_regData.length(), &files);

    bool accepted = true;
    dataTablesInit();
    for (std::uint32_t file = 0; file < files.count; ++file) {
        // Files past the eighth all go to the spare slot; the last one stays.
        std::uint32_t slot = file < kDataTableCount ? file : kDataTableCount;
        const std::uint8_t* bytesIn = cl3GetFileData(files, file);
        std::uint32_t size = cl3GetFileSize(files, file);
        if (dataTableCheck(bytesIn, size)) {
            g_tables[slot] = {bytesIn, size, bytes::load_le32(bytesIn + 4)};
            continue;
        }
        g_tables[slot] = kEmptyTable;
        if (slot < kDataTableCount) {
            diagPrint("RegData: data table %u is malformed and reads as empty\n", file);
            accepted = false;
        }
    }
    return accepted;
}
