/*
 * Checks the layout block of a record table, swaps the table's bytes in place and resolves its
 * strings. readLayout turns the block and the descriptors into a Layout with verified ranges;
 * swapTable walks that Layout without checking again, so it must get one that readLayout filled.
 * String fields are widened by readStringOffset and turned into pointers by resolveString, which
 * does its own bounds checks.
 */
#include "SystemLayer/highend/loader/RecordTable.h"

#include <algorithm>
#include <cstring>

#include "SystemLayer/core/BinaryReader.h"

namespace recordtable {

namespace {

void reverse(std::uint8_t* p, std::size_t width)
{
    std::reverse(p, p + width);
}

// The wide types take their width from the block, so it can be any number, zero included;
// readLayout drops fields of width zero.
std::uint32_t fieldWidth(std::uint16_t type, std::uint32_t wideWidth)
{
    switch (type) {
    case kFieldWide:
    case kFieldWide2:
    case kFieldString:
        return wideWidth;
    case kFieldByte:
        return 1;
    case kField16:
        return 2;
    case kField32:
    case kField32b:
        return 4;
    case kField64:
        return 8;
    default:
        return 0; // other types are neither swapped nor read
    }
}

bool knownType(std::uint16_t type)
{
    return type <= kField32b;
}

// A signed value of 1, 2, 4 or 8 bytes in the given order.
std::int64_t readSigned(const std::uint8_t* p, std::uint32_t width, bool bigEndian)
{
    // Bytes are gathered from the most significant down, which in little-endian order means from
    // the last one back. FE FF with width 2 gives 0xFFFE; its top bit is set, so the bits above 16
    // are filled and the result is -2.
    std::uint64_t v = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        std::uint32_t at = bigEndian ? i : width - 1 - i;
        v = (v << 8) | p[at];
    }
    // Eight bytes already fill the value, and a shift by 64 would be undefined, so the sign fill
    // is skipped for them.
    std::uint32_t bits = width * 8;
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): every caller passes a width of 1, 2, 4 or 8, checked where the field is read
    if (bits < 64 && (v >> (bits - 1)) != 0)
        v |= ~std::uint64_t{0} << bits;
    return static_cast<std::int64_t>(v);
}

} // namespace

bool readLayout(std::uint8_t* data, std::size_t size, std::size_t blockOffset, std::size_t limit,
                bool checkStrings, Layout* layout)
{
    // blockOffset is compared with size first so that the subtraction cannot wrap.
    if (data == nullptr || blockOffset > size || kLayoutSize > size - blockOffset || limit > size)
        return false;
    std::uint8_t* block = data + blockOffset;
    // The letter stays 'B' after a swap, so the state bit decides whether the bytes are still in
    // big-endian order.
    bool bigEndian = block[3] == 'B' && (block[6] & kStateSwapped) == 0;
    BinaryReader reader(block, kLayoutSize, "table", bigEndian);
    reader.seek(12);
    Layout out;
    out.data = data;
    out.size = size;
    out.block = block;
    out.bigEndian = bigEndian;
    out.width = reader.u32();
    out.flags = reader.u32();
    out.recordsOffset = reader.u32();
    out.recordCount = reader.u32();
    out.recordSize = reader.u32();
    // Only the low 16 bits count, as a signed number: 0x00010003 gives 3, while 0xFFFF is -1 and
    // becomes 0 descriptors.
    std::int16_t descriptors = static_cast<std::int16_t>(reader.u32() & 0xFFFF);
    out.descriptorCount = descriptors > 0 ? static_cast<std::uint32_t>(descriptors) : 0;
    out.descriptorOffset = reader.u32();
    // Steps over the word at 40 so that the next read lands on the pool offset at 44.
    reader.u32();
    out.poolOffset = reader.u32();

    BinaryReader table(data, limit, "table", bigEndian);
    if (!table.containsArray(out.descriptorOffset, out.descriptorCount, 4))
        return false;
    if (!table.containsArray(out.recordsOffset, out.recordCount, out.recordSize))
        return false;
    table.seek(out.descriptorOffset);
    for (std::uint32_t i = 0; i < out.descriptorCount; ++i) {
        std::uint16_t type = table.u16();
        std::int16_t offset = table.s16();
        std::uint32_t width = fieldWidth(type, out.width);
        // Fields of no width are neither swapped nor read. Every kept field
        // occupies a byte of each record, which bounds the record count by
        // the table's size before any loop runs over the records.
        if (!knownType(type) || width == 0)
            continue;
        // The offset is known to be within the record before it is subtracted, so the remainder
        // cannot wrap. With records of 12 bytes, offset 10 leaves 2, and a field of width 4 is
        // refused.
        if (offset < 0 || static_cast<std::uint32_t>(offset) > out.recordSize ||
            width > out.recordSize - static_cast<std::uint32_t>(offset))
            return false;
        // A string offset is read as a signed value, which needs a whole width.
        if (type == kFieldString && width != 1 && width != 2 && width != 4 && width != 8)
            return false;
        out.fields.push_back({type, static_cast<std::uint16_t>(offset), width});
    }

    bool hasStrings = false;
    for (const Field& field : out.fields)
        hasStrings = hasStrings || field.type == kFieldString;
    if (checkStrings && hasStrings && (out.flags & 1) != 0) {
        // A string is terminated when a NUL follows its start anywhere in the
        // table: one scan for the last NUL answers that for every string.
        const void* lastNul = memrchr(data, 0, size);
        std::size_t lastNulAt = lastNul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lastNul) - data) : 0;
        for (std::uint32_t n = 0; n < out.recordCount; ++n) {
            const std::uint8_t* record = out.record(n);
            for (const Field& field : out.fields) {
                if (field.type != kFieldString)
                    continue;
                std::int64_t offset = readStringOffset(record + field.offset, field.width, out.bigEndian);
                if (offset == -1)
                    continue;
                // With the last NUL at 99 and the pool at 80, offsets 0 to 19 pass and 20 fails.
                if (offset < 0 || !lastNul || out.poolOffset > lastNulAt ||
                    static_cast<std::uint64_t>(offset) > lastNulAt - out.poolOffset)
                    return false;
            }
        }
    }
    *layout = std::move(out);
    return true;
}

// Works from the values held in the Layout, because the block's own copies are being reversed.
// Reversing is its own inverse and the Layout's bigEndian is not updated, so a second call with
// the same Layout would undo the first.
void swapTable(const Layout& layout)
{
    std::uint8_t* block = layout.block;
    reverse(block + 4, 2);
    for (std::size_t at = 8; at <= 44; at += 4)
        reverse(block + at, 4);
    for (std::uint32_t i = 0; i < layout.descriptorCount; ++i) {
        std::uint8_t* descriptor = layout.data + layout.descriptorOffset + std::size_t{i} * 4;
        reverse(descriptor, 2);
        reverse(descriptor + 2, 2);
    }
    // Without a kept field nothing bounds recordCount: records of size 0 could claim billions, so
    // the loop is not entered.
    if (!layout.fields.empty()) {
        for (std::uint32_t n = 0; n < layout.recordCount; ++n) {
            std::uint8_t* record = layout.record(n);
            for (const Field& field : layout.fields)
                reverse(record + field.offset, field.width);
        }
    }
    // Makes a later readLayout take the block as little-endian.
    block[6] |= kStateSwapped;
}

std::int64_t readStringOffset(const std::uint8_t* field, std::uint32_t width, bool bigEndian)
{
    return readSigned(field, width, bigEndian);
}

const char* resolveString(const std::uint8_t* data, std::size_t size, std::uint32_t poolOffset, std::int64_t offset)
{
    // The -1 of an absent string ends here too. The pool is tested before the subtraction, which
    // would otherwise wrap.
    if (offset < 0 || poolOffset >= size || static_cast<std::uint64_t>(offset) >= size - poolOffset)
        return nullptr;
    std::size_t at = poolOffset + static_cast<std::size_t>(offset);
    if (!std::memchr(data + at, 0, size - at))
        return nullptr;
    return reinterpret_cast<const char*>(data + at);
}

} // namespace recordtable
