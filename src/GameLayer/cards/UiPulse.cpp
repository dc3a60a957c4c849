/*
 * Draws the pulsing frame and the gauge as textured rectangles. Each drawing first checks that its
 * sheet is ready, then works out its places and passes the pieces to sysDrawTexels. The pulse
 * stores no phase: its colour follows from the clock, so highlights drawn at the same moment pulse
 * together.
 */
#include "GameLayer/cards/UiPulse.h"

#include <algorithm>
#include <cmath>

#include "GameLayer/cards/SysDraw.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

UiPulseClock g_clock = nullptr;

std::uint64_t now() { return g_clock != nullptr ? g_clock() : mgsTimeMicroseconds(); }

// Falls from 1 at frame 0 to 0.5 at half the period and rises again: with period 40, frame 10
// gives 0.75 and frame 20 gives 0.5. The modulo comes before the cast because a float cannot hold
// a large frame count exactly.
float wave(std::uint64_t frame, std::uint32_t period)
{
    constexpr float kPi = 3.14159f;
    const float half = static_cast<float>(period) / 2.0f;
    return 0.75f + 0.25f * std::cos(kPi * static_cast<float>(frame % period) / half);
}

// The frame cell of the card parts sheet.
constexpr float kCellU = 0.0f;
constexpr float kCellV = 320.0f;

} // namespace

UiPulseClock uiPulseSetClock(UiPulseClock clock)
{
    UiPulseClock previous = g_clock;
    g_clock = clock;
    return previous;
}

void uiPulseColour(std::uint64_t frame, float alpha, float r, float g, float b, float out[4])
{
    out[0] = r < 0.0f ? wave(frame, 128) : r;
    out[1] = g < 0.0f ? wave(frame, 96) : g;
    out[2] = b < 0.0f ? wave(frame, 112) : b;
    out[3] = alpha * wave(frame, 40);
}

void uiPulseHighlight(float x, float y, float z, float w, float h, float alpha, float r, float g, float b)
{
    GptTexture* sheet = sysCardPartsSheet();
    if (!sysTextureReady(sheet, false))
        return;
    float c[4];
    // 16666 microseconds are about one frame at 60 per second, so the pulse keeps its speed
    // however often it is drawn.
    uiPulseColour(now() / 16666u, alpha, r, g, b, c);
    auto piece = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
        sysDrawTexels(sheet, x0, y0, x1, y1, kCellU + u0, kCellV + v0, kCellU + u1, kCellV + v1, z, c[0], c[1], c[2],
                      c[3]);
    };
    // At a side of 32 the 16-pixel corners already meet, and below that they would overlap.
    if (!(w > 32.0f && h > 32.0f)) {
        piece(x, y, x + w, y + h, 0, 0, 32, 32);
        return;
    }
    const float right = x + w, bottom = y + h;
    piece(x, y, x + 16, y + 16, 0, 0, 16, 16);                       // corners
    piece(right - 16, y, right, y + 16, 16, 0, 32, 16);
    piece(x, bottom - 16, x + 16, bottom, 0, 16, 16, 32);
    piece(right - 16, bottom - 16, right, bottom, 16, 16, 32, 32);
    piece(x + 16, y, right - 16, y + 16, 14, 0, 18, 16);             // top and bottom edges
    piece(x + 16, bottom - 16, right - 16, bottom, 14, 16, 18, 32);
    piece(x, y + 16, x + 16, bottom - 16, 0, 14, 16, 18);            // left and right edges
    piece(right - 16, y + 16, right, bottom - 16, 16, 14, 32, 18);
}

void uiGaugeDraw(float x, float y, float z, float, float length, float fill, float start, std::uint32_t flags)
{
    if ((flags & kUiGaugeHideWhenFull) && fill >= 1.0f)
        return;
    GptTexture* sheet = wndGetSkinTexture(0);
    if (!sysTextureReady(sheet, false))
        return;
    float left = x, top = y;
    if (flags & kUiGaugeCentred) {
        left = x - 8.0f;
        top = y - length / 2.0f;
    }
    float trackTop = top, trackLength = length;
    // A length of 320 leaves a track of 272 that starts 24 lower, with room for both caps. At 48
    // or less no track would be left, so the caps stay outside.
    if ((flags & kUiGaugeCapsInside) && length > 48.0f) {
        trackLength = length - 48.0f;
        trackTop = top + 24.0f;
    }
    const float trackBottom = trackTop + trackLength;
    auto piece = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
        sysDrawTexels(sheet, x0, y0, x1, y1, u0, v0, u1, v1, z, 1.0f, 1.0f, 1.0f, 1.0f);
    };
    piece(left, trackTop, left + 16, trackBottom, 2, 196, 18, 212);
    piece(left, trackTop - 24, left + 16, trackTop, 2, 167, 18, 191);
    piece(left, trackBottom, left + 16, trackBottom + 24, 2, 215, 18, 239);

    // The fill bar's cells: a rounded top end, a plain middle and a rounded
    // bottom end in the strip u 26-30.
    float barTop = trackTop;
    if (start > 0.0f)
        barTop += trackLength * start;
    // Cut off at the track's end when start and fill add up to more than 1. On a track of 272,
    // start 0.25 and fill 0.5 put the bar from 68 to 204.
    const float barBottom = std::min(barTop + trackLength * fill, trackBottom);
    if (barBottom <= barTop)
        return;
    const float barLeft = left + 6, barRight = left + 10;
    // A short bar squeezes the whole strip into one piece and has no separate 6-pixel ends.
    if (barBottom - barTop <= 24.0f) {
        piece(barLeft, barTop, barRight, barBottom, 26, 167, 30, 239);
        return;
    }
    piece(barLeft, barTop, barRight, barTop + 6, 26, 167, 30, 173);
    piece(barLeft, barTop + 6, barRight, barBottom - 6, 26, 196, 30, 212);
    piece(barLeft, barBottom - 6, barRight, barBottom, 26, 233, 30, 239);
}

void uiGaugeDrawUnlessHidden(std::int32_t hidden, float x, float y, float z, float w, float length, float fill,
                             float start, std::uint32_t flags)
{
    if (hidden == 0)
        uiGaugeDraw(x, y, z, w, length, fill, start, flags);
}
