// Writes binary fixtures field by field, in either byte order, so a test's
// fixture builder reads like the format's layout.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace testsupport {

// Appends fields to one growing byte vector, and the append calls return the writer so that fields
// chain in file order. Multi-byte values pass through put, which applies the byte order chosen at
// construction; floats go in as their bit pattern, while raw bytes and text are copied unchanged.
// An offset known only later is reserved with placeholder32 and filled in by patch32 once size()
// gives its value.
class ByteWriter {
public:
    explicit ByteWriter(bool bigEndian = false) : bigEndian_(bigEndian) {}

    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    bool bigEndian() const { return bigEndian_; }

    ByteWriter& u8(std::uint32_t v)
    {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    ByteWriter& u16(std::uint32_t v)
    {
        std::size_t at = bytes_.size();
        bytes_.resize(at + 2);
        put(at, v, 2);
        return *this;
    }
    ByteWriter& u32(std::uint32_t v)
    {
        std::size_t at = bytes_.size();
        bytes_.resize(at + 4);
        put(at, v, 4);
        return *this;
    }
    ByteWriter& s32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    ByteWriter& f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(bits);
    }
    ByteWriter& raw(const void* data, std::size_t length)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + length);
        return *this;
    }
    ByteWriter& raw(const std::vector<std::uint8_t>& data) { return raw(data.data(), data.size()); }
    // The text and its terminator, zero-padded to fieldSize (0: just terminated).
    ByteWriter& text(std::string_view text, std::size_t fieldSize = 0)
    {
        raw(text.data(), text.size());
        std::size_t written = text.size();
        // The loop body runs at least once, so the terminator is written even when the text fills
        // the field: "abc" with fieldSize 3 takes 4 bytes, with 8 it takes 8.
        do {
            bytes_.push_back(0);
            ++written;
        } while (written < fieldSize);
        return *this;
    }
    ByteWriter& zeros(std::size_t count)
    {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    ByteWriter& alignTo(std::size_t alignment)
    {
        // Counts from the start of the buffer, so 5 bytes aligned to 4 grow to 8; alignment must
        // not be zero.
        while (bytes_.size() % alignment != 0)
            bytes_.push_back(0);
        return *this;
    }

    // Reserve a 32-bit field to patch later (an offset not known yet).
    std::size_t placeholder32()
    {
        std::size_t at = bytes_.size();
        u32(0);
        return at;
    }
    // Overwrites bytes that already exist, so at + 4 must not exceed size().
    void patch32(std::size_t at, std::uint32_t v) { put(at, v, 4); }
    void patch16(std::size_t at, std::uint32_t v) { put(at, v, 2); }
    void patch8(std::size_t at, std::uint32_t v) { bytes_[at] = static_cast<std::uint8_t>(v); }

private:
    void put(std::size_t at, std::uint32_t v, int width)
    {
        for (int i = 0; i < width; ++i) {
            // Big-endian puts the top byte first: 0x1234 at width 2 shifts by 8, then 0, giving 12
            // 34; little-endian gives 34 12.
            int shift = bigEndian_ ? 8 * (width - 1 - i) : 8 * i;
            bytes_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> shift);
        }
    }

    std::vector<std::uint8_t> bytes_;
    bool bigEndian_;
};

} // namespace testsupport
