// Two small screen services: the system message box, a layout popup
// ("/vorlanth/TI_GUI/systemwindow.CL3" in the GAME archive) showing one
// text that closes on decide or after a timeout and can have lines appended
// while it is open; and the plain "font_window" text window of the window
// system for screens that need a single line of text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/PopupAnim.h"

struct TiLayout;
struct TiPart;
struct Wnd;

inline constexpr std::int32_t kSystemMessageBoxNoTimeout = -1000;
inline constexpr std::size_t kSystemMessageBoxTextSize = 512;

struct SystemMessageBoxWork {
    std::uint16_t closed;
    std::int32_t result; // 0 running, 1 closed
    PopupAnim anim;
    char text[kSystemMessageBoxTextSize];
    std::int32_t timeout;
    std::uint8_t hasTimeout;
    std::uint8_t decideCloses;
    std::uint8_t layoutBusy;
    TiLayout* layout; // once built (tests)
};

// Nothing while a box is open or when memory is short; a layout that cannot
// be loaded ends the box at once (result 1).
void systemMessageBoxOpen(const char* text, std::int32_t timeout, bool decideCloses);
std::int32_t systemMessageBoxResult();
void systemMessageBoxSetValue(bool decideCloses);
// Starts closing (result 1) unless an animation runs.
void systemMessageBoxClose();
// "old#nnew" with newLine, else the new text; bounded by the box's text,
// never cutting a double-byte character. The length written, 0 without a box.
std::size_t systemMessageBoxAppend(const char* text, bool newLine);

std::int32_t systemMessageBoxLayoutCallback(TiLayout* layout, std::int32_t event, void* argument,
                                            std::intptr_t user, TiPart* part);
SystemMessageBoxWork* systemMessageBoxGetWork(); // tests

// ---- the plain text window -----------------------------------------------------------------------
// "font_window", style 0x60, at (x, y): colour 29, no letter delay, no
// shadow, font slot 0 at the glyph size; stored in *window.
void fontWindowCreate(Wnd** window, float x, float y, const char* text, float glyphWidth, float glyphHeight);
void fontWindowClose(Wnd** window);
void fontWindowSetColor(Wnd* window, std::int32_t colorIndex);
void fontWindowSetPos(Wnd* window, float x, float y);
void fontWindowSetText(Wnd* window, const char* text);
