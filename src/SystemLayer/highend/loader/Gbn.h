// GBN record tables: fixed-size records described by typed field
// descriptors, a string pool, and a 64-byte footer in the last 64 bytes of the
// file (layout in RecordTable.h). Stored in either byte order and prepared
// once in place after loading.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kGbnFooterSize = 64;

// Prepares a loaded table in place: swaps a big-endian table to the machine's
// order and marks it prepared, so a second call does nothing. Returns 1 when
// the footer is not "GBN" or the table is damaged (an offset, count or size
// outside the file, a field outside its record, a string outside the table);
// the data is then left untouched. Returns 0 otherwise, and then copies the
// 64 footer bytes to footerOut when given (not on an already prepared table).
int gbnPrepare(std::uint8_t* data, std::size_t size, std::uint8_t* footerOut = nullptr);

// True when the footer's byte-order letter is 'L'.
bool gbnIsLittleEndian(const std::uint8_t* footer);

// A prepared table's records, read in place.
struct GbnTable {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    const std::uint8_t* records = nullptr;
    std::uint32_t recordCount = 0;
    std::uint32_t recordSize = 0;
    std::uint32_t stringPool = 0;  // offset of the string pool
    std::uint32_t stringWidth = 0; // width of string fields
};

// The records of a prepared table; false when it is not a prepared GBN table
// or its records do not lie inside it.
bool gbnGetTable(const std::uint8_t* data, std::size_t size, GbnTable* table);

// Record n, or null when n is not below the count.
const std::uint8_t* gbnGetRecord(const GbnTable& table, std::uint32_t n);

// The string held by the string field at fieldOffset of a record; null for
// none (-1), for a field outside the record or a string outside the table.
const char* gbnGetString(const GbnTable& table, const std::uint8_t* record, std::uint32_t fieldOffset);
