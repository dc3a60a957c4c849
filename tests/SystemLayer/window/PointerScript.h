// Sets the program's pointer record to what the mouse does in one frame, for
// tests of code that reads it.
#pragma once

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"

namespace windowtest {

struct PointerFrame {
    float x, y;           // 1920x1080 units
    bool moved = false;
    bool pressed = false; // the left button went down this frame
    bool held = false;    // held since an earlier frame (a drag)
};

inline void setPointer(const PointerFrame& p)
{
    MouseState& m = mouseStateGet();
    m.x = p.x;
    m.y = p.y;
    m.moved = p.moved;
    m.pressed[0] = p.pressed;
    m.held[0] = p.held || p.pressed;
    m.up[0] = !m.held[0];
    m.dragging = p.held && !p.pressed;
}

} // namespace windowtest
