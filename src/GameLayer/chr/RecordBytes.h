// A read-only view of one fixed-size table record, read field by field at
// byte offsets, little-endian. A field that does not lie wholly inside the
// record reads as 0, so a short or missing record never leads outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "SystemLayer/core/ByteOrder.h"

class RecordBytes {
public:
    constexpr RecordBytes() = default;
    constexpr RecordBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    std::uint8_t u8(std::size_t at) const { return fits(at, 1) ? data_[at] : 0; }
    std::int8_t s8(std::size_t at) const { return static_cast<std::int8_t>(u8(at)); }
    std::uint16_t u16(std::size_t at) const { return fits(at, 2) ? bytes::load_le16(data_ + at) : 0; }
    std::int16_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return fits(at, 4) ? bytes::load_le32(data_ + at) : 0; }
    std::int32_t s32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    float f32(std::size_t at) const
    {
        std::uint32_t bits = u32(at);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A text field of at most `length` bytes: up to its terminator, the end of
    // the field or the end of the record.
    std::string text(std::size_t at, std::size_t length) const
    {
        std::string out;
        for (std::size_t i = 0; i < length && u8(at + i) != 0; ++i)
            out.push_back(static_cast<char>(u8(at + i)));
        return out;
    }

private:
    bool fits(std::size_t at, std::size_t length) const { return at <= size_ && length <= size_ - at; }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};
