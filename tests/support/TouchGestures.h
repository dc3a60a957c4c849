// Touch gestures as a gesture source would post them: records written from
// named fields at the offsets the touch tracking reads, posted as pad
// messages 7 (front panel) and 8 (back panel).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"

namespace testsupport {

// A gesture as the platform would post it; only the fields of its kind are written.
struct GesturePlan {
    int kind = kSysTouchTouch;
    std::int16_t id = 0;
    float x = 0, y = 0;             // touch, tap, hold, drag current, pinch point a
    float startX = 0, startY = 0;   // drag start
    float dx = 0, dy = 0;           // drag step
    float bx = 0, by = 0;           // pinch point b
    float value = 0;                // pinch and value events
    std::uint32_t word = 0;         // touch and tap value
    std::int16_t tapCount = 1;
};

using GestureRecord = std::array<std::uint8_t, kSysTouchGestureRecordSize>;

template <typename T>
void put(GestureRecord& r, int offset, T value)
{
    std::memcpy(r.data() + offset, &value, sizeof value);
}

inline GestureRecord gestureRecord(const GesturePlan& g)
{
    GestureRecord r{};
    put(r, 8, g.id);
    switch (g.kind) {
    case kSysTouchTouch:
        put(r, 12, g.word), put(r, 16, g.x), put(r, 20, g.y);
        break;
    case kSysTouchTap:
        put(r, 10, g.tapCount), put(r, 12, g.word), put(r, 16, g.x), put(r, 20, g.y);
        break;
    case kSysTouchHold:
        put(r, 12, g.x), put(r, 16, g.y);
        break;
    case kSysTouchDrag:
        put(r, 12, g.dx), put(r, 16, g.dy), put(r, 20, g.x), put(r, 24, g.y), put(r, 28, g.startX),
            put(r, 32, g.startY);
        break;
    case kSysTouchPinch:
        put(r, 12, g.x), put(r, 16, g.y), put(r, 40, g.bx), put(r, 44, g.by), put(r, 64, g.value);
        break;
    default:
        put(r, 64, g.value);
        break;
    }
    return r;
}

inline void post(int panel, const GesturePlan& g)
{
    GestureRecord r = gestureRecord(g);
    VxPad_DispatchMessage(panel == kSysTouchFront ? kSysTouchMessageFront : kSysTouchMessageBack, 0,
                          static_cast<std::uintptr_t>(g.kind), reinterpret_cast<std::uintptr_t>(r.data()));
}

// A front-panel drag of the id between two points of the card layer's layout
// space, with its vertical velocity, as the platform posts it (fractions of
// the 1920 x 1080 screen).
inline void postLayoutDrag(std::int16_t id, float startX, float startY, float x, float y, float velocityY)
{
    GesturePlan g;
    g.kind = kSysTouchDrag;
    g.id = id;
    g.startX = layoutToScreenX(startX) / 1920.0f;
    g.startY = layoutToScreenY(startY) / 1080.0f;
    g.x = layoutToScreenX(x) / 1920.0f;
    g.y = layoutToScreenY(y) / 1080.0f;
    g.dy = velocityY;
    post(kSysTouchFront, g);
}

// One frame of the active touch block: the last frame's events end, the
// gestures (panel, plan) arrive, the lists are sorted.
inline void touchFrame(std::initializer_list<std::pair<int, GesturePlan>> gestures)
{
    sysTouchFrameEnd();
    for (const auto& [panel, g] : gestures)
        post(panel, g);
    sysTouchFrameBegin();
}

} // namespace testsupport
