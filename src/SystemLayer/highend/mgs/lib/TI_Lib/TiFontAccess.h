// What text windows need of the window system's font engine, icon registry
// and text palette, in one narrow contract (TiFontWindow.cpp).
#pragma once

#include <cstdint>

struct FontSlot;
struct GptTexture;

struct TiFontChar {
    std::uint32_t code;
    std::int32_t length; // bytes
};

struct TiGlyphQuad {
    GptTexture* page;
    float u0, v0, u1, v1; // texture coordinates of the glyph's rectangle
};

struct TiIconInfo {
    float width, height;
    GptTexture* texture;
    float u0, v0, u1, v1;
};

// Font slot n (0 to 3) of the window system, null for 4 or more; it holds a
// font once the window system has installed one (fonts load after start-up).
FontSlot* tiFontSlot(std::int32_t n);
bool tiFontReady(const FontSlot* font);
// 1 at the end of the text, -1 for a byte that starts no character (skip
// one byte), 0 with the character's code and length.
int tiFontDecodeChar(const FontSlot* font, const char* text, TiFontChar* out);
// 0 with the glyph's cell and width, -1 when the font has no glyph for the code.
int tiFontGetGlyph(FontSlot* font, std::uint32_t code, std::int32_t* cell, std::int32_t* width);
// The page and rectangle of a glyph made ready by tiFontGetGlyph; false when it is not in a page.
bool tiFontGetGlyphQuad(FontSlot* font, std::uint32_t code, std::int32_t cell, TiGlyphQuad* out);
std::int32_t tiFontCellWidth(const FontSlot* font);
std::int32_t tiFontCellHeight(const FontSlot* font);
std::int32_t tiFontBandTop(const FontSlot* font);
std::int32_t tiFontBandBottom(const FontSlot* font);
void tiFontUploadDirtyPages(FontSlot* font);
// False when the icon number is not registered.
bool tiFontIconInfo(std::int32_t number, TiIconInfo* out);
// Face and edge colour of palette entry n (0 to 63), r, g, b, a from 0 to 1.
void tiFontFaceColor(std::int32_t n, float out[4]);
void tiFontEdgeColor(std::int32_t n, float out[4]);
