// Endian loads and stores on raw bytes. File data is never reached through
// pointer casts: every multi-byte field goes through these helpers.
#pragma once

#include <cstdint>
#include <cstring>

namespace bytes {

constexpr std::uint16_t load_le16(const std::uint8_t* p)
{
    // The bytes promote to int, so the shift loses nothing: 34 12 gives 0x1234.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr std::uint32_t load_le32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; as a promoted int, a byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr std::uint64_t load_le64(const std::uint8_t* p)
{
    // The upper half is widened first, because shifting a 32-bit value by 32 is undefined.
    return static_cast<std::uint64_t>(load_le32(p)) | (static_cast<std::uint64_t>(load_le32(p + 4)) << 32);
}
constexpr std::uint16_t load_be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
constexpr std::uint32_t load_be32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
constexpr std::uint64_t load_be64(const std::uint8_t* p)
{
    return (static_cast<std::uint64_t>(load_be32(p)) << 32) | static_cast<std::uint64_t>(load_be32(p + 4));
}

constexpr void store_le16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void store_le32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
constexpr void store_be16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
constexpr void store_be32(std::uint8_t* p, std::uint32_t v)
{
    // The shifts run 24, 16, 8, 0, so the most significant byte lands in p[0].
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Either byte order, chosen at run time (formats with a big-endian flag).
constexpr std::uint16_t load16(const std::uint8_t* p, bool bigEndian)
{
    return bigEndian ? load_be16(p) : load_le16(p);
}
constexpr std::uint32_t load32(const std::uint8_t* p, bool bigEndian)
{
    return bigEndian ? load_be32(p) : load_le32(p);
}
inline float loadFloat(const std::uint8_t* p, bool bigEndian)
{
    // The integer load settles the byte order, then memcpy moves the bit pattern without breaking
    // aliasing rules: little-endian 00 00 80 3F becomes 0x3F800000, which is 1.0f.
    std::uint32_t bits = load32(p, bigEndian);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
constexpr void store32(std::uint8_t* p, std::uint32_t v, bool bigEndian)
{
    if (bigEndian)
        store_be32(p, v);
    else
        store_le32(p, v);
}

constexpr std::uint16_t swap16(std::uint16_t v)
{
    // The left shift happens in int and leaves bits above the low 16, which the cast drops: 0x1234
    // becomes 0x3412.
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}
constexpr std::uint32_t swap32(std::uint32_t v)
{
    // The masks keep one middle byte each, so the four terms never overlap: 0x11223344 becomes
    // 0x44332211.
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

} // namespace bytes
