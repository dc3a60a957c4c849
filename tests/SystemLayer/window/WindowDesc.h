// Window descriptors for tests.
#pragma once

#include <cstdint>

#include "SystemLayer/window/Wnd.h"

namespace windowtest {

inline WndDesc windowDesc(float x, float y, float w, float h, std::uint32_t style = 0, std::int32_t kind = 0)
{
    WndDesc d;
    wndDescInit(&d);
    d.x = x;
    d.y = y;
    d.w = w;
    d.h = h;
    d.style = style;
    d.frameKind = kind;
    return d;
}

// An open and close animation that is done at once and draws nothing.
inline bool openAtOnce(Wnd*, std::int32_t phase) { return phase == 0; }

} // namespace windowtest
