#include "GameLayer/system/FrameworkHelpers.h"

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/memory/MemMan.h"

RangeCursor rangeInit(const std::uint8_t* table)
{
    if (table == nullptr)
        return {nullptr, nullptr, nullptr};
    return {table, table, table + bytes::load_le32(table)};
}

void rangeClear(RangeCursor* cursor)
{
    if (cursor != nullptr)
        *cursor = RangeCursor{nullptr, nullptr, nullptr};
}

std::size_t memStatTotal(const CMemManBase& manager) { return manager.getTotalSize(); }

std::size_t memStatListSum(CMemManBase& manager) { return manager.getUsedSize(); }
