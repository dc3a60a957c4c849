// Little-endian fields of the game's fixed-size images (the progress record,
// the game save): written and read at their offsets, one field at a time, so
// a record's memory layout never leaks into a stored image. The callers own
// images of the full size; the offsets are constants checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "SystemLayer/core/ByteOrder.h"

namespace image {

template <typename T>
void put(std::uint8_t* image, std::size_t offset, T value)
{
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        image[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(bits) >> (8 * i));
}

template <typename T>
T get(const std::uint8_t* image, std::size_t offset)
{
    static_assert(std::is_integral_v<T>);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<std::uint64_t>(image[offset + i]) << (8 * i);
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
}

template <typename T, std::size_t N>
void putArray(std::uint8_t* image, std::size_t offset, const T (&values)[N])
{
    if constexpr (sizeof(T) == 1) {
        std::memcpy(image + offset, values, N);
    } else {
        for (std::size_t i = 0; i < N; ++i)
            put<T>(image, offset + i * sizeof(T), values[i]);
    }
}

template <typename T, std::size_t N>
void getArray(const std::uint8_t* image, std::size_t offset, T (&values)[N])
{
    if constexpr (sizeof(T) == 1) {
        std::memcpy(values, image + offset, N);
    } else {
        for (std::size_t i = 0; i < N; ++i)
            values[i] = get<T>(image, offset + i * sizeof(T));
    }
}

} // namespace image
