// The ring window "draw_master_ring": the six ring stones won so far, owned
// ones in full colour and the rest at half brightness, on a panel under a
// caption. The record belongs to the screen that shows the window; the
// stones come from window skin texture 0. Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/window/Wnd.h"

constexpr std::size_t kRingCaptionSize = 256;
constexpr std::uint8_t kRingNoHighlight = 255;

struct RingInfo {
    std::int32_t mode;           // 0 or 1: caption from the system texts; above 1: the caption given at open
    std::int32_t x, y;           // the window's centre x and top
    std::uint32_t stoneMask;     // bit i: stone i (0-5) is owned
    Wnd* window;                 // null while closed
    char caption[kRingCaptionSize];
    std::uint8_t stones[3];      // kept for the owner
    std::uint8_t highlighted;    // 0-5, 255 none
};

// Clears the record, no stone highlighted; mode 0 takes the stone mask from
// the prize bits of the save data.
void ringInfoInit(RingInfo* ring, std::int32_t mode);
void ringInfoSetPos(RingInfo* ring, std::int32_t x, std::int32_t y);
void ringInfoSetStones(RingInfo* ring, std::uint8_t a, std::uint8_t b, std::uint8_t c);
// Opens the window (closing one already open for the record): 240 x 240,
// style extra | 0x800080, frame kind 0, the animation given or one that ends
// at once. Caption: modes 0 and 1 "%s#n%s%d" of system texts 181 and 182 and
// system parameter 2, proportional; above 1 the caption given in fixed-width
// letters, else system text 181.
void ringInfoWindowOpen(RingInfo* ring, const char* caption, WndAnimFunc anim, std::uint32_t extraStyle);
void ringInfoWindowClose(RingInfo* ring);
// One 64 x 64 stone cell at (x, y); nothing for index -1.
void ringStoneDraw(float x, float y, float alpha, std::int32_t index);
