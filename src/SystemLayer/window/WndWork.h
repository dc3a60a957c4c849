// The window system's one work block and the helpers its parts share. Only
// the window system's own sources include this.
#pragma once

#include <cmath>
#include <cstdint>

#include "SystemLayer/window/Font.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

class CLibAmasNamed;

// A '#' command: the handler gets the text just after the command's name and
// returns the text just after its argument.
using TextCommandHandler = const char* (*)(const char* text, Wnd* window, WndTextState* state);
struct TextCommand {
    const char* name;
    std::uint32_t length;
    TextCommandHandler handler;
};

// The compose buffer: the text, and right after it the row record procedures
// read at the buffer's address + 16384 during message 9.
struct WndComposeBuffer {
    char text[kWndComposeSize];
    WndListRow row;
};

struct WndSystemWork {
    Wnd windows[kWndPoolSize];
    GlyphNode glyphs[kWndGlyphPoolSize];
    GlyphNode* freeGlyphs;
    std::int32_t freeGlyphCount;
    FontSlot fonts[kFontSlotCount];
    TextCommand commands[32];
    Wnd* head;
    float paletteA[kWndPaletteSize][4];
    float paletteB[kWndPaletteSize][4];
    float fontFace[kWndFontPaletteSize][4];
    float fontEdge[kWndFontPaletteSize][4];
    float textShadow[4];
    float ruleColor[kWndFrameKinds][4];
    float margins[kWndFrameKinds][4];
    float scrollWidth[kWndFrameKinds];
    float byteToFloat[256];
    GptTexture* skinTextures[kWndSkinTextures];
    WndSkinKind skinKinds[kWndSkinKinds];
    WndIcon icons[kWndIconCount];
    WndComposeBuffer compose;
    WndListRow listRow;
    float cursorPhase;
    float cursorPulse;
    float patternTimer;
    CLibAmasNamed* cacheHeap;
    CLibAmasNamed* fileHeap;
    float screenWidth;
    float screenHeight;
    WndInputFunc inputFunc;
    WndSoundFunc soundFunc;
    std::uint8_t twoByteMode;
    float openLength;
    float closeLength;
    // The frame step (60 / frame rate) of the pass running.
    float step;
};

// The running system's block (null before wndInit).
WndSystemWork* wndWork();
// For tests: forget the running system so that wndInit may run again.
void wndResetForTests();

// ---- shared by the window system's parts ------------------------------------------------
void wndSend(Wnd* window, std::int32_t message, std::intptr_t a = 0, std::intptr_t b = 0);
void wndUnlink(Wnd* window);
void wndReturnGlyphs(Wnd* window);
GlyphNode* wndTakeGlyph();
void wndRegisterTextCommands(WndSystemWork* work);
// The margins of a frame kind (zeros outside 0-35).
const float* wndKindMargins(std::int32_t frameKind);
std::uint32_t wndPackColor(const float* rgba);
void wndUnpackColor(std::uint32_t packed, float* rgba);
// 60 / frame rate (1 for a rate of 0 or less).
float wndStepOf(float frameRate);
// A length or position truncated to whole pixels, saturating at the ends of
// the 32-bit range (NaN gives 0): text commands, fonts and row counts come
// from data, and their sizes and products can be anything.
inline std::int32_t wndTruncPixels(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483648.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// Quads and lines in the current screen space at the window depth.
void wndDrawRect(float x, float y, float w, float h, const float* rgba);
// Corners from the top left clockwise.
void wndDrawQuadColors(const float* xy, const float (*colors)[4], GptTexture* texture = nullptr,
                       const float* uv = nullptr);
void wndDrawTexturedRect(float x0, float y0, float x1, float y1, GptTexture* texture, const WndUvRect& uv,
                         const float* rgba);

// Glyph node drawing (the node's position already includes the content
// origin, the view offset and the ticker).
void wndDrawCharacterNode(GlyphNode* node, float x, float y, float alpha);
void wndDrawCustomNode(GlyphNode* node, float x, float y, float alpha);
void wndDrawRuleNode(GlyphNode* node, float x, float y, float alpha);
void wndDrawIconNode(GlyphNode* node, float x, float y, float alpha);
// The font of a text state's slot.
FontSlot* wndTextFont(const WndTextState& state);
// Line height of the text: glyph height x scale + line spacing.
float wndLineHeight(const WndTextState& state);
