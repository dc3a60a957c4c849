// Text windows' fonts, icons and palette: the window system's.
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiFontAccess.h"
#include "SystemLayer/window/Font.h"
#include "SystemLayer/window/WndSystem.h"

FontSlot* tiFontSlot(std::int32_t n) { return wndGetFontSlot(n); }

// A slot can exist before a font is installed in it, so both the pointer and the installed state
// are tested.
bool tiFontReady(const FontSlot* font) { return font && wndFontInstalled(font); }

int tiFontDecodeChar(const FontSlot* font, const char* text, TiFontChar* out)
{
    // Without a font each byte counts as one character, so a caller's walk still advances and
    // still ends: 'A' gives code 65, length 1 and result 0, while the terminator gives length 0
    // and result 1.
    if (!font) {
        // No font yet: single bytes (none of them has a glyph).
        const auto byte = static_cast<std::uint8_t>(text[0]);
        *out = {byte, byte ? 1 : 0};
        return byte ? 0 : 1;
    }
    FontChar c{};
    const int result = fontDecodeChar(font, text, &c);
    *out = {c.code, c.length};
    return result;
}

int tiFontGetGlyph(FontSlot* font, std::uint32_t code, std::int32_t* cell, std::int32_t* width)
{
    // Both outputs are set even on failure, so a caller that ignores the result doesn't read
    // uninitialised values.
    if (!font) {
        *cell = -2;
        *width = 0;
        return -1;
    }
    return fontGetGlyph(font, code, cell, width);
}

bool tiFontGetGlyphQuad(FontSlot* font, std::uint32_t code, std::int32_t cell, TiGlyphQuad* out)
{
    std::int32_t x = 0, y = 0, width = 0, height = 0, pageWidth = 0, pageHeight = 0;
    // A null font takes the same path as a glyph without a page: -1 here becomes a null texture
    // below, and one test refuses both.
    const std::int32_t page = font ? fontGetGlyphQuad(font, code, cell, &x, &y, &width, &height, &pageWidth, &pageHeight)
                                   : -1;
    GptTexture* texture = page >= 0 ? wndGetFontPage(font, page) : nullptr;
    // The page sizes are divisors below, so zero or negative ones are refused first.
    if (!texture || pageWidth <= 0 || pageHeight <= 0)
        return false;
    // Pixels become fractions of the page: a glyph at x 32, 16 wide, on a 256 wide page gives u0 =
    // 0.125 and u1 = 0.1875.
    const float pw = static_cast<float>(pageWidth);
    const float ph = static_cast<float>(pageHeight);
    *out = {texture, static_cast<float>(x) / pw, static_cast<float>(y) / ph, static_cast<float>(x + width) / pw,
            static_cast<float>(y + height) / ph};
    return true;
}

std::int32_t tiFontCellWidth(const FontSlot* font) { return font ? fontGetCellWidth(font) : 0; }
std::int32_t tiFontCellHeight(const FontSlot* font) { return font ? fontGetCellHeight(font) : 0; }
std::int32_t tiFontBandTop(const FontSlot* font) { return font ? fontGetBandTop(font) : 0; }
std::int32_t tiFontBandBottom(const FontSlot* font) { return font ? fontGetBandBottom(font) : 0; }

void tiFontUploadDirtyPages(FontSlot* font)
{
    if (font)
        fontUploadDirtyPages(font);
}

bool tiFontIconInfo(std::int32_t number, TiIconInfo* out)
{
    WndIconInfo info{};
    // On failure the caller's structure is left untouched.
    if (!wndGetIconInfo(number, &info))
        return false;
    *out = {info.width, info.height, info.texture, info.ul, info.vt, info.ur, info.vb};
    return true;
}

void tiFontFaceColor(std::int32_t n, float out[4])
{
    // An entry the window system refuses becomes opaque white, with all four components replaced
    // together.
    if (!wndGetFontFaceColor(n, &out[0], &out[1], &out[2], &out[3]))
        out[0] = out[1] = out[2] = out[3] = 1.0f;
}

void tiFontEdgeColor(std::int32_t n, float out[4])
{
    if (!wndGetFontEdgeColor(n, &out[0], &out[1], &out[2], &out[3]))
        out[0] = out[1] = out[2] = out[3] = 1.0f;
}
