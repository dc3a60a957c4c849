// The one bounds-checked reader for binary file data.
//
// It knows the buffer, the file name (for diagnostics) and the current offset.
// Every read of a count, offset or size is checked before use, each operand on
// its own, in the form `length > size - position` so that large bogus values
// cannot overflow the check. A failed read leaves the reader in the failed
// state: later reads return zero and ok() stays false, so a parser can read a
// whole header and test once. Ranges validated once may then be read fast
// through span().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "SystemLayer/core/ByteOrder.h"

class BinaryReader {
public:
    BinaryReader(const std::uint8_t* data, std::size_t size, std::string_view name = {}, bool bigEndian = false)
        : data_(data), size_(data ? size : 0), name_(name), bigEndian_(bigEndian)
    {
    }

    bool ok() const { return ok_; }
    std::size_t size() const { return size_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return ok_ ? size_ - position_ : 0; }
    std::string_view name() const { return name_; }
    bool bigEndian() const { return bigEndian_; }
    void setBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }
    const std::uint8_t* data() const { return data_; }

    // True when [offset, offset + length) lies inside the buffer.
    bool contains(std::size_t offset, std::size_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }
    // True when count records of recordSize bytes fit at offset (no overflow).
    bool containsArray(std::size_t offset, std::size_t count, std::size_t recordSize) const
    {
        if (offset > size_)
            return false;
        if (recordSize != 0 && count > (size_ - offset) / recordSize)
            return false;
        return true;
    }

    bool seek(std::size_t offset)
    {
        if (!ok_ || offset > size_)
            return fail();
        position_ = offset;
        return true;
    }
    bool skip(std::size_t length)
    {
        if (!ok_ || length > size_ - position_)
            return fail();
        position_ += length;
        return true;
    }

    std::uint8_t u8()
    {
        const std::uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    std::uint16_t u16()
    {
        const std::uint8_t* p = take(2);
        return p ? bytes::load16(p, bigEndian_) : 0;
    }
    std::uint32_t u32()
    {
        const std::uint8_t* p = take(4);
        return p ? bytes::load32(p, bigEndian_) : 0;
    }
    std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t s32() { return static_cast<std::int32_t>(u32()); }
    float f32()
    {
        const std::uint8_t* p = take(4);
        return p ? bytes::loadFloat(p, bigEndian_) : 0.0f;
    }

    // Copies length bytes out; on failure the destination is zero-filled.
    bool read(void* destination, std::size_t length)
    {
        const std::uint8_t* p = take(length);
        if (!p) {
            std::memset(destination, 0, length);
            return false;
        }
        std::memcpy(destination, p, length);
        return true;
    }

    // A pointer to length bytes at the current position, advancing past them;
    // null (and the failed state) when they are not all inside the buffer.
    const std::uint8_t* take(std::size_t length)
    {
        if (!ok_ || length > size_ - position_) {
            fail();
            return nullptr;
        }
        const std::uint8_t* p = data_ + position_;
        position_ += length;
        return p;
    }

    // A pointer to [offset, offset + length) without moving; null when outside.
    const std::uint8_t* span(std::size_t offset, std::size_t length) const
    {
        return contains(offset, length) ? data_ + offset : nullptr;
    }

    // A text stored in a fixed field of fieldSize bytes; it must be terminated
    // inside the field, else the read fails and an empty view is returned.
    std::string_view fixedString(std::size_t fieldSize)
    {
        const std::uint8_t* p = take(fieldSize);
        if (!p)
            return {};
        const void* end = std::memchr(p, 0, fieldSize);
        if (!end) {
            fail();
            return {};
        }
        return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - p)};
    }

    // A terminated text at an absolute offset, which must end inside the buffer.
    std::string_view stringAt(std::size_t offset) const
    {
        if (offset >= size_)
            return {};
        const void* end = std::memchr(data_ + offset, 0, size_ - offset);
        if (!end)
            return {};
        return {reinterpret_cast<const char*>(data_ + offset),
                static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (data_ + offset))};
    }

    bool fail()
    {
        ok_ = false;
        return false;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    std::string_view name_;
    bool bigEndian_;
    bool ok_ = true;
};
