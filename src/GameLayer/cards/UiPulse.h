// Small drawings of the card layer: the pulsing highlight frame that marks
// the focused button, card or stone, and the vertical gauge used as a scroll
// bar or a fill meter. The frame comes from the card parts sheet of the card
// layer's common work, the gauge from window skin texture 0; nothing is drawn
// while the texture is missing or still loading. Main thread only.
#pragma once

#include <cstdint>

// The pulse frame over (x, y, w, h) at depth z: eight pieces of the 32 x 32
// frame cell (16-pixel corners, stretched edges, empty inside) when both
// sides exceed 32, else the whole cell stretched. Its alpha pulses over 40
// frames; a negative r, g or b pulses that channel between 0.5 and 1 over
// 128, 96 or 112 frames. Frames are counted on the microsecond clock.
void uiPulseHighlight(float x, float y, float z, float w, float h, float alpha, float r, float g, float b);
// The colour the pulse frame draws with at the given frame count: r, g, b, a.
void uiPulseColour(std::uint64_t frame, float alpha, float r, float g, float b, float out[4]);
// The clock the pulse follows (microseconds): null restores the program's
// clock. Returns the previous one.
using UiPulseClock = std::uint64_t (*)();
UiPulseClock uiPulseSetClock(UiPulseClock clock);

enum UiGaugeFlags : std::uint32_t {
    kUiGaugeCentred = 0x1,      // (x, y) is the gauge's centre
    kUiGaugeCapsInside = 0x2,   // the end caps fit inside the length
    kUiGaugeHideWhenFull = 0x4, // nothing when the fill reaches 1
};

// A 16-pixel track of the given length with end caps and a 4-pixel fill bar
// from start to start + fill (fractions of the track); w is not used.
void uiGaugeDraw(float x, float y, float z, float w, float length, float fill, float start, std::uint32_t flags);
// The same, only while hidden is 0.
void uiGaugeDrawUnlessHidden(std::int32_t hidden, float x, float y, float z, float w, float length, float fill,
                             float start, std::uint32_t flags);
