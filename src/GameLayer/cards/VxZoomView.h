// The pan-and-zoom camera of the card layer's large card pictures (the
// scratch game's card and the full-screen card view): the picture point shown
// at the view's top-left corner and a scale (screen units per picture unit),
// moved by the sticks, a drag, a flick with inertia and a two-finger pinch,
// smoothed over time whatever the frame rate and kept on the screen.
//
// Inputs each update: the microsecond clock, pad 0's sticks and touch panel 0
// (its drag, flick, extra touches, pinch centre and delta). While the
// rotated view is on, the panel's gesture vectors and points are turned back
// into screen units, where the picture is drawn. Outputs: current x, y and
// scale, which the owner reads to build its drawing matrix. Everything is in
// 1920 x 1080 units. Main thread only.
#pragma once

#include <cstdint>

// Flags.
inline constexpr std::uint32_t kVxZoomDrag = 0x1;       // drag and flick pan
inline constexpr std::uint32_t kVxZoomStick1Pan = 0x2;  // pan with stick 1
inline constexpr std::uint32_t kVxZoomStick0Pan = 0x4;  // pan with stick 0 (when 0x2 is clear)
inline constexpr std::uint32_t kVxZoomPinch = 0x8;      // two-finger zoom
inline constexpr std::uint32_t kVxZoomStick0Zoom = 0x10; // zoom with stick 0
inline constexpr std::uint32_t kVxZoomStick1Zoom = 0x20; // zoom with stick 1 (when 0x10 is clear)
inline constexpr std::uint32_t kVxZoomBounds = 0x40;    // keep the picture within the view

struct VxZoomView {
    std::uint32_t flags;
    float contentWidth, contentHeight; // picture units
    float targetScale, scale;          // screen units per picture unit
    float maxScale;                    // the minimum is view height / content height
    float rate;                        // fraction of the remaining distance covered per 1/60 s
    float targetX, targetY;            // picture point at the view's top-left corner
    float x, y;
    float viewWidth, viewHeight;       // screen units
    float anchorX, anchorY;            // picture point kept under the anchor fraction while zooming
    float anchorFractionX, anchorFractionY;
    float dragStartX, dragStartY;      // picture units
    float inertiaX, inertiaY;
    std::uint64_t lastTimeUs;          // 0 before the first update
};

void VxZoomViewInit(VxZoomView* view, std::uint32_t flags, float contentWidth, float contentHeight, float viewWidth,
                    float viewHeight, float x, float y, float maxScale, float scale);
void VxZoomViewSetRate(VxZoomView* view, float rate);
void VxZoomViewSetFlags(VxZoomView* view, std::uint32_t flags);
void VxZoomViewSetFlag(VxZoomView* view, std::uint32_t bits, bool on);
// Zooms at once about the view's centre: the picture point there stays.
void VxZoomViewSetScale(VxZoomView* view, float scale);
// One update a frame: sticks, pinch, drag and flick, smoothing, bounds.
void VxZoomViewUpdate(VxZoomView* view);

// The clock the views measure their time factor on (microseconds): null
// restores the program's clock. Returns the previous one.
using VxZoomViewClock = std::uint64_t (*)();
VxZoomViewClock VxZoomViewSetClock(VxZoomViewClock clock);
