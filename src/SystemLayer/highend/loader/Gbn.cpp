#include "SystemLayer/highend/loader/Gbn.h"

#include <cstring>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/loader/RecordTable.h"

namespace {

bool hasFooter(const std::uint8_t* data, std::size_t size)
{
    return data != nullptr && size >= kGbnFooterSize && std::memcmp(data + size - kGbnFooterSize, "GBN", 3) == 0;
}

} // namespace

int gbnPrepare(std::uint8_t* data, std::size_t size, std::uint8_t* footerOut)
{
    if (!hasFooter(data, size))
        return 1;
    std::uint8_t* footer = data + size - kGbnFooterSize;
    if (footer[6] & recordtable::kStatePrepared)
        return 0;

    // Everything is checked before the first byte changes, so a damaged table
    // stays as it was loaded. Records, descriptors and pool lie before the footer.
    recordtable::Layout layout;
    if (!recordtable::readLayout(data, size, size - kGbnFooterSize, size - kGbnFooterSize, true, &layout)) {
        diagPrint("gbnPrepare: damaged table (%zu bytes)\n", size);
        return 1;
    }
    if (footer[3] == 'B' && (footer[6] & recordtable::kStateSwapped) == 0)
        recordtable::swapTable(layout);
    footer[6] |= recordtable::kStatePrepared;
    if (footerOut)
        std::memcpy(footerOut, footer, kGbnFooterSize);
    return 0;
}

bool gbnIsLittleEndian(const std::uint8_t* footer)
{
    return footer != nullptr && footer[3] == 'L';
}

bool gbnGetTable(const std::uint8_t* data, std::size_t size, GbnTable* table)
{
    if (!hasFooter(data, size))
        return false;
    const std::uint8_t* footer = data + size - kGbnFooterSize;
    if ((footer[6] & recordtable::kStatePrepared) == 0)
        return false;
    // The layout is read again rather than trusted: a file may arrive with the
    // prepared bit already set. Strings are checked when they are read.
    recordtable::Layout layout;
    if (!recordtable::readLayout(const_cast<std::uint8_t*>(data), size, size - kGbnFooterSize, size - kGbnFooterSize,
                                 false, &layout))
        return false;
    table->data = data;
    table->size = size;
    table->records = data + layout.recordsOffset;
    table->recordCount = layout.recordCount;
    table->recordSize = layout.recordSize;
    table->stringPool = layout.poolOffset;
    table->stringWidth = layout.width;
    return true;
}

const std::uint8_t* gbnGetRecord(const GbnTable& table, std::uint32_t n)
{
    if (!table.records || n >= table.recordCount)
        return nullptr;
    return table.records + std::size_t{n} * table.recordSize;
}

const char* gbnGetString(const GbnTable& table, const std::uint8_t* record, std::uint32_t fieldOffset)
{
    std::uint32_t width = table.stringWidth;
    if (!record || (width != 1 && width != 2 && width != 4 && width != 8) || fieldOffset > table.recordSize ||
        width > table.recordSize - fieldOffset)
        return nullptr;
    // A prepared table is in the machine's (little-endian) order.
    std::int64_t offset = recordtable::readStringOffset(record + fieldOffset, width, false);
    return recordtable::resolveString(table.data, table.size, table.stringPool, offset);
}
