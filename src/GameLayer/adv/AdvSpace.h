// The event scenes' double space: backgrounds, characters, stills and the
// talk and backlog windows are given in 3840 x 2160 units, twice the
// 1920 x 1080 screen. Draw tasks switch the renderer's screen space around
// their drawing; windows of the space are made double-space windows of the
// window system (kWndSpaceDouble), which draws them in it and doubles the
// pointer for their hit tests.
#pragma once

#include "SystemLayer/window/Wnd.h"

inline constexpr float kAdvSpaceWidth = kWndDoubleSpaceWidth;
inline constexpr float kAdvSpaceHeight = kWndDoubleSpaceHeight;

// The descriptor makes a window given and drawn in the double space.
inline WndDesc* advDoubleWindow(WndDesc* desc)
{
    desc->layoutSpace = kWndSpaceDouble;
    return desc;
}

// A window of the event scenes with no opening or closing animation and no
// frame: in the double space, or in 1920 x 1080 units when doubleSpace is false.
Wnd* advCreatePlainWindow(const char* name, float x, float y, float w, float h, WndProc proc, bool doubleSpace,
                          std::uint32_t style = 0);

// A draw task's drawing in the double space, and back to 1920 x 1080.
void advBeginDoubleSpace();
void advEndDoubleSpace();
