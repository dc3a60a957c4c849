// Text windows of layout text parts: a string with '#' markup is laid out
// once, when it is set, into positioned glyph records, and drawn every frame
// with an optional type-writer reveal, a scrolling marquee and fit-to-box
// scaling, on the window system's fonts, icons and text palette.
//
// Markup: "##" prints '#'; "#n", "\n" (backslash, n), CR LF, CR and LF end
// the line; "#Scale[s]", "#ScaleX[s]", "#ScaleY[s]", "#Pos[x,y]", "#PosX[x]",
// "#PosY[y]", "#Type[n]" / "#FontType[n]", "#Effect[n]", "#Speed[s]",
// "#Color[n]" / "#FontColor[n]" / "#FC[n]", "#Align[n]", "#Ruby[base,ruby]",
// "#Icon[n]"; '#' before anything else is printed. A command runs to the
// next ']' (or the end of the text).
//
// Setup (52 bytes, a text part's parameter block from byte 2048; fields
// missing from a short block take the defaults in brackets):
//   0 flags [0]: 0x2 room for ruby, 0x4 no scale commands and size factor 1,
//     0x10 marquee, 0x20 the same text again does nothing, 0x40 no markup,
//     0x80 / 0x100 may shrink to the box width / height, 0x200 / 0x400 may grow
//   4 font 0-3 [0]   8 colour [0]   12 line mode [2] (1 fixed pitch; 3 means 2, 0, 0)
//  16 column pitch [0]   20 line pitch [0]   24 scale x [1]   28 scale y [1]
//  32 effect [0]   36 alignment [0] (0 left, 1 right, 2 centre, 3 vertical from
//     the top, 4 from the bottom, 5 centred)   40 reveal speed [0] (frames a glyph)
//  44 ruby scale [0.5]   48 font size [25]
#pragma once

#include <cstddef>
#include <cstdint>

struct FontSlot;
struct GptTexture;

constexpr int kTiTextFonts = 4;
constexpr int kTiTextIcons = 256;
constexpr std::size_t kTiTextSetupSize = 52;

enum : std::uint32_t {
    kTiTextRubyRoom = 0x2,
    kTiTextNoScale = 0x4,
    kTiTextMarquee = 0x10,
    kTiTextKeepSame = 0x20,
    kTiTextNoMarkup = 0x40,
    kTiTextShrinkWidth = 0x80,
    kTiTextShrinkHeight = 0x100,
    kTiTextGrowWidth = 0x200,
    kTiTextGrowHeight = 0x400,
};

struct TiTextFont {
    std::int32_t kind; // 5: borrowed from the window system
    FontSlot* font;
    std::int32_t slot;
    void* data[2];     // owned by fonts of other kinds
};

struct TiTextIcon {
    GptTexture* texture;
    float u0, v0, uExtent, vExtent;
    float width, height;
};

struct TiTextSystem {
    TiTextFont fonts[kTiTextFonts];
    TiTextIcon icons[kTiTextIcons];
};

struct TiTextSetup {
    std::uint32_t flags = 0;
    std::int32_t font = 0;
    std::int32_t colour = 0;
    std::int32_t lineMode = 2;
    std::int32_t columnPitch = 0;
    std::int32_t linePitch = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    std::int32_t effect = 0;
    std::int32_t alignment = 0;
    float revealSpeed = 0.0f;
    float rubyScale = 0.5f;
    std::int32_t fontSize = 25;
};

struct TiGlyph {
    bool icon;
    float revealStart;
    std::int32_t font;
    float x0, y0, x1, y1;  // corner offsets: minus and plus half the glyph's size
    float sizeX, sizeY;    // 2 x size factor x scale
    float centreX, centreY;
    std::int32_t colour;   // 0-63
    std::int32_t iconNumber;
    std::uint32_t code;
    std::int32_t length;   // bytes
};

struct TiTextWindow {
    TiGlyph* glyphs;       // owned, followed by the text copy
    char* text;
    std::int32_t glyphCount;
    std::int32_t lineCount;
    TiTextSystem* system;
    TiTextSetup setup;
    float time;
    float boxWidth, boxHeight;
    float speedFactor;
    float minX, minY, maxX, maxY;
    float fitX, fitY;
    float marquee;
    std::int32_t marqueeWait;
    const char* label;
};

// Reads a setup from `size` bytes (defaults for what is missing).
TiTextSetup tiTextReadSetup(const std::uint8_t* bytes, std::size_t size);

// Clears the record, borrows fonts 0 to 3 and icons 0 to 255 from the window
// system, and installs the record for text parts.
void tiTextSystemInit(TiTextSystem* system);
// Releases fonts the record owns (not borrowed ones) and clears the slots.
void tiTextSystemTerm(TiTextSystem* system);
// -1 for n above 3.
std::int32_t tiTextSetFont(TiTextSystem* system, std::int32_t n, FontSlot* font);
// -1 for n above 255 or no texture.
std::int32_t tiTextSetIcon(TiTextSystem* system, std::int32_t n, GptTexture* texture, float u0, float v0,
                           float uExtent, float vExtent, float width, float height);

// A window with the setup (null: the defaults); null when memory runs out.
TiTextWindow* tiTextCreateWindow(TiTextSystem* system, const TiTextSetup* setup, const char* label);
void tiTextFreeWindow(TiTextWindow* window);
// Frees the glyphs; count, time and bounds 0.
void tiTextClear(TiTextWindow* window);
void tiTextSetBox(TiTextWindow* window, float width, float height);
void tiTextSetFlags(TiTextWindow* window, std::uint32_t bits);
// 1, or -1 without a window or when memory runs out (the window is then
// empty); a null text clears.
std::int32_t tiTextSetText(TiTextWindow* window, const char* text);
// -1 without a window, without glyphs or without fonts, else 1.
std::int32_t tiTextDraw(TiTextWindow* window, float r, float g, float b, float a, std::int32_t priority,
                        const float* matrix);
