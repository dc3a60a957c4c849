// Writes .ffu bitmap fonts in the layout the font engine reads (see
// src/SystemLayer/window/Font.h): header, optional 16-colour palette, code
// range table, glyph table and bitmap area, in either byte order. Used by the
// vorlanth-ffu tool and by tests for fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ffuwriter {

constexpr std::uint8_t kCodingMono = 1;   // one bit a pixel, most significant bit first
constexpr std::uint8_t kCodingNibble = 3; // four bits a pixel, high nibble first

constexpr std::uint8_t kEncodingTwoByte = 0; // codes: a byte, or lead byte x 256 + trail byte
constexpr std::uint8_t kEncodingUtf8 = 1;    // codes: the UTF-8 bytes packed big-endian

struct Glyph {
    std::uint32_t code = 0;
    std::uint8_t width = 0;           // pixels, also the advance
    std::uint8_t rows = 0;            // bitmap rows
    std::vector<std::uint8_t> bitmap; // rows of whole bytes, top row first
};

struct Range {
    std::uint32_t first = 0;
    std::uint32_t end = 0;        // exclusive
    std::uint32_t glyphIndex = 0; // glyph of the first code
};

struct Font {
    std::uint8_t coding = kCodingMono;
    std::uint8_t cellWidth = 0;
    std::uint8_t cellHeight = 0;
    std::uint8_t encoding = kEncodingTwoByte;
    std::uint8_t bandTop = 0;
    std::uint8_t bandBottom = 0;
    bool bigEndian = false;
    // 16 entries of {blue, green, red, alpha}, as the file stores them.
    std::optional<std::array<std::uint8_t, 64>> palette;
    // In glyph-table order. Without explicit ranges they are sorted by code
    // and every run of consecutive codes becomes one range.
    std::vector<Glyph> glyphs;
    std::vector<Range> ranges;
};

std::vector<std::uint8_t> write(const Font& font);

// Packs a coverage raster (one byte a pixel, 0-255, rows top first) into the
// bitmap of a glyph in the given coding: mono sets a bit for coverage of 128
// or more, nibble keeps coverage / 17.
std::vector<std::uint8_t> packBitmap(const std::uint8_t* coverage, int width, int rows, std::uint8_t coding);

} // namespace ffuwriter
