// The master table's rule for the handlers that copy a sub-file of
// fixed-size records into a table of their own: a null block, a length of 0
// or one cut inside a record is refused and the table keeps what it had;
// otherwise the table is cleared and the records copied, the first ones up
// to its capacity when the sub-file holds more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The records a sub-file gives a table of the capacity; -1 when it is refused.
inline int copyTableRecords(const void* block, std::int64_t length, std::size_t recordSize, int capacity)
{
    if (!block || length <= 0 || static_cast<std::uint64_t>(length) % recordSize != 0)
        return -1;
    std::uint64_t records = static_cast<std::uint64_t>(length) / recordSize;
    return records > static_cast<std::uint64_t>(capacity) ? capacity : static_cast<int>(records);
}

// Applies the rule to a table of Row records and its count; false when refused.
template <typename Row, int Capacity, typename Count>
bool copyTableLoad(Row (&table)[Capacity], Count* count, const void* block, std::int64_t length)
{
    int records = copyTableRecords(block, length, sizeof(Row), Capacity);
    if (records < 0)
        return false;
    std::memset(table, 0, sizeof table);
    std::memcpy(table, block, static_cast<std::size_t>(records) * sizeof(Row));
    *count = static_cast<Count>(records);
    return true;
}
