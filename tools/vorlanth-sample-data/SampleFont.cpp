#include "SampleFont.h"

#include <cstddef>

// VORLANTH_SAMPLE_FONT is defined for this file alone, so that the sample
// data's other sources compile without the source tree's absolute path and a
// clone in another folder reuses them from the compiler cache.
const char* sampledata::sampleFontPath() { return VORLANTH_SAMPLE_FONT; }

namespace {

constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kRangeSize = 12;
constexpr std::uint32_t kFullWidthZero = 0x824F;

std::uint32_t load(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

void store(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> sampledata::withFullWidthDigits(std::vector<std::uint8_t> font)
{
    if (font.size() < kHeaderSize || font[0] != 'U' || font[1] != 'F')
        return font;
    const std::uint32_t count = load(font, 2, 2);
    const std::size_t table = load(font, 20, 4);
    if (table > font.size() || std::size_t{count} * kRangeSize > font.size() - table)
        return font;
    // The glyph index of '0' in the one-byte ranges.
    std::uint32_t zero = 0;
    bool found = false;
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::size_t at = table + r * kRangeSize;
        const std::uint32_t first = load(font, at, 4), end = load(font, at + 4, 4);
        if (first <= kFullWidthZero + 9 && kFullWidthZero < end)
            return font;
        if (first <= '0' && '9' < end) {
            zero = load(font, at + 8, 4) + ('0' - first);
            found = true;
        }
    }
    if (!found)
        return font;
    // The ranges stay in order of their first code, the new one among them.
    std::vector<std::uint8_t> ranges;
    bool added = false;
    auto addRange = [&](std::uint32_t first, std::uint32_t end, std::uint32_t index) {
        const std::size_t at = ranges.size();
        ranges.resize(at + kRangeSize);
        store(ranges, at, first, 4);
        store(ranges, at + 4, end, 4);
        store(ranges, at + 8, index, 4);
    };
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::size_t at = table + r * kRangeSize;
        if (!added && load(font, at, 4) > kFullWidthZero) {
            addRange(kFullWidthZero, kFullWidthZero + 10, zero);
            added = true;
        }
        ranges.insert(ranges.end(), font.begin() + static_cast<std::ptrdiff_t>(at),
                      font.begin() + static_cast<std::ptrdiff_t>(at + kRangeSize));
    }
    if (!added)
        addRange(kFullWidthZero, kFullWidthZero + 10, zero);
    font.resize((font.size() + 3) / 4 * 4, 0);
    store(font, 20, static_cast<std::uint32_t>(font.size()), 4);
    store(font, 2, count + 1, 2);
    font.insert(font.end(), ranges.begin(), ranges.end());
    return font;
}
