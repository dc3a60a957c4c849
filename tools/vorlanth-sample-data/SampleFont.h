// Where the sample data's font is read from: the window tests' fixture font
// in the source tree.
#pragma once

#include <cstdint>
#include <vector>

namespace sampledata {

const char* sampleFontPath();

// The font with the full-width digits (Shift-JIS 0x824F-0x8258) drawn with
// its own digits' glyphs: the card layer writes prices and money in
// full-width digits, which the fixture font does not hold. A new range table
// is appended and the header pointed at it; the glyphs and the old table stay
// where they are. A font that already holds them, or that cannot be read,
// comes back as it was.
std::vector<std::uint8_t> withFullWidthDigits(std::vector<std::uint8_t> font);

} // namespace sampledata
