// A font whose every glyph is a box, for text windows' tests: cells 24 x 24,
// glyphs 16 wide with a one-pixel margin, the printable ASCII codes and two
// Shift-JIS characters (82 A0, 82 A2).
#pragma once

#include "FfuWriter.h"

inline ffuwriter::Font tiTestBoxFont()
{
    ffuwriter::Font font;
    font.coding = ffuwriter::kCodingMono;
    font.encoding = ffuwriter::kEncodingTwoByte;
    font.cellWidth = 24;
    font.cellHeight = 24;
    std::vector<std::uint32_t> codes;
    for (std::uint32_t code = 0x20; code < 0x7F; ++code)
        codes.push_back(code);
    codes.push_back(0x82A0);
    codes.push_back(0x82A2);
    for (std::uint32_t code : codes) {
        ffuwriter::Glyph glyph;
        glyph.code = code;
        glyph.width = 16;
        glyph.rows = 24;
        for (int row = 0; row < 24; ++row) {
            const bool inside = row >= 1 && row <= 22;
            glyph.bitmap.push_back(inside ? 0x7F : 0x00);
            glyph.bitmap.push_back(inside ? 0xFE : 0x00);
        }
        font.glyphs.push_back(glyph);
    }
    return font;
}
