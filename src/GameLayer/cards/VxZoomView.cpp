/*
 * Turns stick, touch and flick input into a smoothed view position and scale for a large picture.
 * Each update lets the inputs change only the target values, then eases the current values towards
 * them, and last applies the bounds to both. A shared "moved" mark ranks the inputs: sticks come
 * before the pinch, the pinch before a drag, and inertia runs only when none of them acted. A view
 * must be initialised before its first update, since its sizes and scales are used as divisors.
 * Apart from the replaceable clock, all state lives in the view itself.
 */
#include "GameLayer/cards/VxZoomView.h"

#include <algorithm>
#include <cmath>

#include "GameLayer/cards/ScreenRotate.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

constexpr float kFrameUs = 16666.0f;
constexpr float kStickDeadZone = 0.001f;
constexpr float kStickPanSpeed = 32.0f;
constexpr float kStickZoomSpeed = 0.1f;
constexpr float kPinchZoomSpeed = 0.005f;
constexpr float kInertiaKeep = 0.9f;
constexpr float kScaleSmoothing = 0.8f;

VxZoomViewClock g_clock = nullptr;

std::uint64_t nowUs() { return g_clock != nullptr ? g_clock() : mgsTimeMicroseconds(); }

// At this scale the picture's height just fills the view: 1080 over a height of 2160 gives 0.5.
float minScale(const VxZoomView* view) { return view->viewHeight / view->contentHeight; }

// std::clamp needs its bounds in order, so maxScale must not be below the minimum scale.
float clampScale(const VxZoomView* view, float scale) { return std::clamp(scale, minScale(view), view->maxScale); }

// The panel keeps touches where the turned layouts see them; the picture is
// drawn on the unturned screen, so a drag or flick is turned back first.
// (Pinch points are kept as the screen had them.)
void toScreenVector(float (&vector)[2])
{
    if (!vxRotatedView)
        return;
    Vec4 turned;
    // The fourth component is 0, so the vector is only turned and no translation in the matrix can
    // shift it.
    mgsMatrixTransformXYZW(&turned, getScreenRotate90Matrix(), vector[0], vector[1], 0.0f, 0.0f);
    vector[0] = turned.x;
    vector[1] = turned.y;
}

// The target position that keeps the anchor under its fraction of the view.
void followAnchor(VxZoomView* view)
{
    // For example, anchor 500 at fraction 0.5 of a 1920 view at scale 2 gives 500 - 480 = 20.
    view->targetX = view->anchorX - view->anchorFractionX * view->viewWidth / view->scale;
    view->targetY = view->anchorY - view->anchorFractionY * view->viewHeight / view->scale;
}

void centreAnchor(VxZoomView* view)
{
    view->anchorFractionX = 0.5f;
    view->anchorFractionY = 0.5f;
    // The inverse of followAnchor at fraction 0.5: with the scale unchanged, following this anchor
    // gives the same target back.
    view->anchorX = view->targetX + view->viewWidth * 0.5f / view->scale;
    view->anchorY = view->targetY + view->viewHeight * 0.5f / view->scale;
}

// One axis of the bounds: centred when the scaled picture is narrower than
// the view, else clamped to 0 .. the last position that still fills it.
void bound(float& current, float& target, float content, float viewSize, float scale)
{
    // Content 2000 in a 1920 view at scale 2 gives a limit of 1040. Content 800 at scale 1 gives
    // -1120, whose half, -560, leaves equal margins of 560. The target is set along with the
    // current value, or easing would pull the picture out of bounds again.
    const float limit = content - viewSize / scale;
    if (viewSize > content * scale) {
        current = target = limit * 0.5f;
    } else if (current < 0.0f) {
        current = target = 0.0f;
    } else if (current > limit) {
        current = target = limit;
    }
}

} // namespace

void VxZoomViewInit(VxZoomView* view, std::uint32_t flags, float contentWidth, float contentHeight, float viewWidth,
                    float viewHeight, float x, float y, float maxScale, float scale)
{
    *view = VxZoomView{};
    view->flags = flags;
    view->contentWidth = contentWidth;
    view->contentHeight = contentHeight;
    view->viewWidth = viewWidth;
    view->viewHeight = viewHeight;
    // Current and target start equal, so the first update has no distance to ease over.
    view->targetX = view->x = x;
    view->targetY = view->y = y;
    view->maxScale = maxScale;
    view->targetScale = view->scale = scale;
    view->rate = 1.0f;
}

void VxZoomViewSetRate(VxZoomView* view, float rate) { view->rate = rate; }

void VxZoomViewSetFlags(VxZoomView* view, std::uint32_t flags) { view->flags = flags; }

void VxZoomViewSetFlag(VxZoomView* view, std::uint32_t bits, bool on)
{
    if (on)
        view->flags |= bits;
    else
        view->flags &= ~bits;
}

void VxZoomViewSetScale(VxZoomView* view, float scale)
{
    // Has to come before the scale is overwritten, because the centre point is worked out with the
    // old one.
    centreAnchor(view);
    view->targetScale = view->scale = scale;
    view->targetX = view->x = view->anchorX - view->viewWidth * 0.5f / scale;
    view->targetY = view->y = view->anchorY - view->viewHeight * 0.5f / scale;
}

void VxZoomViewUpdate(VxZoomView* view)
{
    const std::uint64_t now = nowUs();
    // Elapsed time in sixtieths of a second: 33332 microseconds give 2. The first update has no
    // earlier time and counts as one frame.
    const float f = view->lastTimeUs == 0 ? 1.0f : static_cast<float>(now - view->lastTimeUs) / kFrameUs;
    view->lastTimeUs = now;
    const VxPadState* pad = VxPad_Get(0);
    const TouchPanel* panel = touchPanelGet(0);
    const std::uint32_t flags = view->flags;
    bool moved = false;

    if (flags & (kVxZoomStick1Pan | kVxZoomStick0Pan)) {
        const int stick = (flags & kVxZoomStick1Pan) ? 1 : 0;
        const float sx = VxPad_GetStick(pad, stick, 0);
        const float sy = VxPad_GetStick(pad, stick, 1);
        if (std::fabs(sx) > kStickDeadZone || std::fabs(sy) > kStickDeadZone) {
            // Dividing by the scale keeps the speed on screen equal at every zoom: a stick value
            // of 1 moves 32 screen units per frame, which is 16 picture units at scale 2.
            view->targetX += f * sx * kStickPanSpeed / view->targetScale;
            view->targetY += f * sy * kStickPanSpeed / view->targetScale;
            moved = true;
        }
    }

    if (flags & (kVxZoomStick0Zoom | kVxZoomStick1Zoom)) {
        const int stick = (flags & kVxZoomStick0Zoom) ? 0 : 1;
        const float g = VxPad_GetStick(pad, stick, 0) * kStickZoomSpeed;
        // The dead zone is tested after the speed factor, so the stick itself must pass 0.01
        // before it zooms.
        if (std::fabs(g) > kStickDeadZone) {
            view->targetScale = clampScale(view, view->targetScale + g);
            followAnchor(view);
            moved = true;
        } else if (touchPanelGetExtraTouchCount(panel) == 0) {
            // The anchor returns to the centre only with no extra touches down, so an idle stick
            // does not overwrite the one a pinch has set.
            centreAnchor(view);
        }
    }

    if ((flags & kVxZoomPinch) && !moved) {
        const std::int32_t extra = touchPanelGetExtraTouchCount(panel);
        // A count of exactly 2 only records which picture point lies under the pinch centre;
        // higher counts then zoom about that stored point.
        if (extra == 2) {
            float centre[2];
            touchPanelGetPinchCenter(panel, centre);
            view->anchorFractionX = centre[0] / view->viewWidth;
            view->anchorFractionY = centre[1] / view->viewHeight;
            view->anchorX = view->targetX + centre[0] / view->scale;
            view->anchorY = view->targetY + centre[1] / view->scale;
            moved = true;
        } else if (extra > 2) {
            view->targetScale = clampScale(view, view->targetScale + touchPanelGetPinchDelta(panel) * kPinchZoomSpeed);
            followAnchor(view);
            moved = true;
        }
    }

    if (flags & kVxZoomDrag) {
        // On the frame a touch ends the panel still counts its frames; that
        // frame is the flick's, not a drag's.
        if (!moved && touchPanelGetState(panel) != kTouchEnded) {
            const std::int32_t value = touchPanelGetValue(panel);
            if (value == 1) {
                view->dragStartX = view->targetX;
                view->dragStartY = view->targetY;
                moved = true;
            } else if (value > 1) {
                float drag[2];
                touchPanelGetDrag(panel, drag);
                toScreenVector(drag);
                // The drag is subtracted from the position stored at its start, not added up frame
                // by frame, so rounding does not build up.
                view->targetX = view->dragStartX - drag[0] / view->targetScale;
                view->targetY = view->dragStartY - drag[1] / view->targetScale;
                moved = true;
            }
        }
        if (moved) {
            // Any stick, pinch or drag movement stops a glide that is still running.
            view->inertiaX = view->inertiaY = 0.0f;
        } else {
            float flick[2];
            if (touchPanelGetFlick(panel, flick)) {
                toScreenVector(flick);
                view->inertiaX = -flick[0];
                view->inertiaY = -flick[1];
            }
            view->targetX += view->inertiaX;
            view->targetY += view->inertiaY;
            // Each update keeps nine tenths of the speed: a flick of 20 moves 20, 18, 16.2 and so
            // on, towards 200 in total.
            view->inertiaX *= kInertiaKeep;
            view->inertiaY *= kInertiaKeep;
        }
    } else {
        view->inertiaX = view->inertiaY = 0.0f;
    }

    float g = view->rate * f;
    // Capped at 1, since a long frame would otherwise carry the view past its target.
    if (g >= 1.0f) {
        g = 1.0f;
        view->x = view->targetX;
        view->y = view->targetY;
    } else {
        view->x += (view->targetX - view->x) * g;
        view->y += (view->targetY - view->y) * g;
    }
    // The scale covers at most 0.8 of its remaining distance: from 1 towards 2 it goes to 1.8,
    // then 1.96.
    view->scale += (view->targetScale - view->scale) * g * kScaleSmoothing;

    // Runs last because the limits depend on the scale just eased.
    if (flags & kVxZoomBounds) {
        bound(view->x, view->targetX, view->contentWidth, view->viewWidth, view->scale);
        bound(view->y, view->targetY, view->contentHeight, view->viewHeight, view->scale);
    }
}

VxZoomViewClock VxZoomViewSetClock(VxZoomViewClock clock)
{
    const VxZoomViewClock previous = g_clock;
    g_clock = clock;
    return previous;
}
