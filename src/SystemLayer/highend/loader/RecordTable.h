// The table layout shared by GBN record tables and GST string tables.
//
// Both are arrays of fixed-size records described by typed field descriptors,
// with a pool of NUL-terminated strings. A 64-byte block says where everything
// is: a GBN table keeps it as a footer in its last 64 bytes, a GST table as a
// header in its first 64 bytes. Offsets are from the start of the table.
//
//   0 magic[3]  3 byte order 'B' or 'L'  4 u16  6 state (bit 0 swapped,
//   bit 1 prepared)  7 unused  8 u32  12 width of field types 0, 4, 5
//   16 flags (bit 0 string fields)  20 first record  24 record count
//   28 record size  32 descriptor count (low 16 bits, signed)
//   36 descriptor table  40 u32  44 string pool  48..63 unused
//   descriptor (4 bytes): u16 type, s16 field offset within a record
//
// Preparing swaps a big-endian table to the machine's order once and marks it.
// String fields keep their pool offsets (-1 for none): addresses do not fit in
// the 32-bit fields on this machine, so strings are resolved when read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace recordtable {

constexpr std::size_t kLayoutSize = 64;
constexpr std::uint8_t kStateSwapped = 1;
constexpr std::uint8_t kStatePrepared = 2;

enum FieldType : std::uint16_t {
    kFieldWide = 0,
    kFieldByte = 1,
    kField16 = 2,
    kField32 = 3,
    kFieldWide2 = 4,
    kFieldString = 5,
    kField64 = 6,
    kField32b = 7,
};

struct Field {
    std::uint16_t type;
    std::uint16_t offset; // inside a record, checked to fit
    std::uint32_t width;  // bytes the field occupies and is swapped over
};

// A table's layout block read and checked against the table's size.
struct Layout {
    std::uint8_t* data = nullptr; // the table
    std::size_t size = 0;
    std::uint8_t* block = nullptr; // the 64-byte header or footer
    bool bigEndian = false;        // fields still in big-endian order
    std::uint32_t width = 0;
    std::uint32_t flags = 0;
    std::uint32_t recordsOffset = 0;
    std::uint32_t recordCount = 0;
    std::uint32_t recordSize = 0;
    std::uint32_t descriptorOffset = 0;
    std::uint32_t descriptorCount = 0;
    std::uint32_t poolOffset = 0;
    std::vector<Field> fields; // descriptors of the known types, checked

    std::uint8_t* record(std::uint32_t n) const { return data + recordsOffset + std::size_t{n} * recordSize; }
};

// Reads the layout block at blockOffset. Checks that the descriptors and the
// records lie inside [0, limit) and that every known field fits in a record;
// false for any damage. With checkStrings, every string field must be -1 or
// name a terminated string inside the table.
bool readLayout(std::uint8_t* data, std::size_t size, std::size_t blockOffset, std::size_t limit,
                bool checkStrings, Layout* layout);

// Swaps a big-endian table whose layout was read by readLayout to the
// machine's order (block, descriptors, every known field) and marks it
// swapped. The byte-order letter stays as it was.
void swapTable(const Layout& layout);

// A string field's pool offset of 1, 2, 4 or 8 bytes in the given order,
// widened to 64 bits, -1 for none.
std::int64_t readStringOffset(const std::uint8_t* field, std::uint32_t width, bool bigEndian);

// The string a field names, or null for none or one outside the table.
const char* resolveString(const std::uint8_t* data, std::size_t size, std::uint32_t poolOffset, std::int64_t offset);

} // namespace recordtable
