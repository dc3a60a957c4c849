// The master table's rule for the handlers that copy a sub-file of
// fixed-size records into a table of their own: a null block, a length of 0
// or one cut inside a record is refused and the table keeps what it had;
// otherwise the table is cleared and the records copied, the first ones up
// to its capacity when the sub-file holds more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SystemLayer/core/Diagnostics.h"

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

// The same rule for a table whose records are read field by field: parse
// (record bytes, record) fills each record from its recordSize bytes. A
// sub-file longer than the table is reported.
template <typename Record, int Capacity, typename Count, typename Parse>
bool readTableRecords(Record (&table)[Capacity], Count* count, const void* block, std::int64_t length,
                      std::size_t recordSize, const char* name, Parse parse)
{
    int records = copyTableRecords(block, length, recordSize, Capacity);
    if (records < 0)
        return false;
    if (static_cast<std::uint64_t>(length) / recordSize > static_cast<std::uint64_t>(Capacity))
        diagPrint("%s: %lld records, the table holds %d; the rest are dropped\n", name,
                  static_cast<long long>(static_cast<std::uint64_t>(length) / recordSize), Capacity);
    std::memset(static_cast<void*>(table), 0, sizeof table);
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    for (int i = 0; i < records; ++i)
        parse(bytes + static_cast<std::size_t>(i) * recordSize, table[i]);
    *count = static_cast<Count>(records);
    return true;
}

// A text field of `length` bytes copied up to its terminator into out (at
// least length + 1 bytes), always terminated.
inline void copyTextField(char* out, const std::uint8_t* field, std::size_t length)
{
    std::size_t n = 0;
    while (n < length && field[n] != 0) {
        out[n] = static_cast<char>(field[n]);
        ++n;
    }
    out[n] = '\0';
}
