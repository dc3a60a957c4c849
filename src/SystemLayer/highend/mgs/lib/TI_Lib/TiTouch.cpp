// Touch and pad input of layouts, spread over one frame of tiLayoutUpdate:
// the frame starts by clearing the candidate; each touch part tests the
// front panel while it handles message 1, in drawing order, so the topmost
// part that passes becomes the candidate; after the parts have drawn, the
// candidate becomes the captured press. From then on only the captured part
// sees that touch, until it ends, slides off or the part disappears.
#include <cmath>

#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"

namespace {

// Parts with an evaluated alpha below this cannot start a press or receive a flick.
constexpr float kTiTouchDrawnAlpha = 0.05f;
// A touch that has dragged this far or further on a list row ends without a tap, so dragging
// across rows does not choose one.
constexpr float kListTapDrag = 64.0f;
constexpr float kFlickLength = 16.0f;

// The logical input mask of a pad button number; 0 never fires.
std::uint32_t padMask(std::int32_t number)
{
    switch (number) {
    case 1: return 0x1;
    case 2: return 0x2;
    case 3: return 0x8;
    case 4: return 0x4;
    case 5:
    case 17: return vxPadDecideMask;
    case 6:
    case 18: return vxPadCancelMask;
    case 7: return 0x8000;
    case 8: return 0x4000;
    case 9: return 0x10;
    case 10: return 0x20;
    case 11:
    case 12: return 0x200;
    case 13: return 0x80;
    case 14:
    case 15: return 0x100;
    case 16: return 0x40;
    case 19: return 0xFFFFFFFFu;
    default: return 0;
    }
}

// The zero mask is rejected before the pad is asked, so a part with an unlisted button number does
// not respond to the pad.
bool padFires(std::int32_t number)
{
    const std::uint32_t mask = padMask(number);
    const VxPadState* pad = VxPad_Get(0);
    return mask != 0 && pad && VxPad_IsTriggered(pad, mask) != 0;
}

// The record lives on the stack, so a receiver has to copy what it wants to keep.
void sendTouch(TiPart* part, std::int32_t phase, std::int32_t value, float x, float y, void* item)
{
    TiTouchRecord record{part, tiDefName(tiPartDefinition(part)), phase, value, x, y, item};
    tiLayoutEvent(part->layout, kTiEventTouch, &record, part);
}

// Setting kTiCaptureSeen as well as dropping the capture blocks the parts handled later in the
// same frame from becoming a candidate with the touch that just ended.
void release(TiTouchCapture& touch)
{
    touch.flags &= ~kTiCaptured;
    touch.flags |= kTiCaptureSeen;
    touch.captured = nullptr;
    touch.capturedItem = nullptr;
}

} // namespace

// Transforms the part's rectangle by its matrix, then tests the point against each edge, using the
// direction from the edge's midpoint to the centre as the inward normal. That direction is
// perpendicular to the edge as long as the matrix keeps right angles. For a 100 by 50 part with an
// identity matrix, the first edge has midpoint (50,0) and normal (0,1), so y = -1 gives -1 and is
// outside, while y = 0 gives 0 and counts as inside.
bool tiPartContains(const TiPart* part, float x, float y)
{
    const float w = part->evaluated.size[0];
    const float h = part->evaluated.size[1];
    const float local[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    float corners[4][2];
    float cx = 0.0f;
    float cy = 0.0f;
    const float* m = part->matrix;
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = m[0] * local[i][0] + m[4] * local[i][1] + m[12];
        corners[i][1] = m[1] * local[i][0] + m[5] * local[i][1] + m[13];
        cx += corners[i][0] * 0.25f;
        cy += corners[i][1] * 0.25f;
    }
    for (int i = 0; i < 4; ++i) {
        const float* a = corners[i];
        const float* b = corners[(i + 1) % 4];
        const float mx = (a[0] + b[0]) * 0.5f;
        const float my = (a[1] + b[1]) * 0.5f;
        float nx = cx - mx;
        float ny = cy - my;
        const float length = std::sqrt(nx * nx + ny * ny);
        if (length > 0.0f) {
            nx /= length;
            ny /= length;
        }
        if ((x - mx) * nx + (y - my) * ny < 0.0f)
            return false;
    }
    return true;
}

// kTiCaptured is left alone because a press lasts over many frames; the captured part has to prove
// itself again in each one by setting kTiCaptureSeen.
void tiTouchFrameStart(TiLayout* layout)
{
    layout->touch.flags &= ~(kTiCaptureSeen | kTiCandidateFound);
    layout->touch.candidate = nullptr;
    layout->touch.candidateItem = nullptr;
}

// Runs once per part and item between tiTouchFrameStart and tiTouchFrameEnd. A plain tap goes like
// this: the touch begins and the part becomes candidate, the frame end sends Pressed, later frames
// set kTiPartHeld, and the lift sends Tapped and then Ended.
void tiTouchPart(TiPart* part, const TiDrawContext& context, void* item)
{
    TiLayout* layout = part->layout;
    const std::uint8_t* def = tiPartDefinition(part);
    // Leaving here also leaves kTiCaptureSeen unset, which is how a captured part that gets hidden
    // loses its press at the frame end.
    if (!(tiDefFlags(def) & kTiDefTouch) || tiPartHidden(part) || !layout->callback)
        return;
    const bool touchable = tiPartTouchable(part);
    const bool selectable = tiPartSelectable(part);
    if (!touchable && !selectable)
        return;
    // The held mark is valid for one pass only and is set again below while the captured touch
    // stays inside.
    part->flags &= ~kTiPartHeld;

    const TouchPanel* panel = touchPanelGet(0);
    const std::int32_t state = touchPanelGetState(panel);
    float current[2] = {0.0f, 0.0f};
    touchPanelGetPointA(panel, current);
    const float alpha = part->evaluated.alpha;
    TiTouchCapture& touch = layout->touch;

    if (!(touch.flags & (kTiCaptured | kTiCaptureSeen))) {
        // A pad press has no position or duration, so all three phases go out at once with value 1
        // and point (0,0), and no capture is taken.
        if (selectable && !(context.flags & kTiDrawNotCursorRow) && padFires(tiDefPadButton(def))) {
            sendTouch(part, kTiTouchPressed, 1, 0.0f, 0.0f, item);
            sendTouch(part, kTiTouchTapped, 1, 0.0f, 0.0f, item);
            sendTouch(part, kTiTouchEnded, 1, 0.0f, 0.0f, item);
        }
        if (touchable && panel && state == kTouchBegan && alpha >= kTiTouchDrawnAlpha &&
            tiPartContains(part, current[0], current[1])) {
            touch.candidate = part;
            touch.candidateItem = item;
            touch.candidateX = current[0];
            touch.candidateY = current[1];
            touch.candidateValue = touchPanelGetValue(panel);
            touch.flags |= kTiCandidateFound;
        }
    } else if (touchable && touch.captured == part && touch.capturedItem == item) {
        touch.flags |= kTiCaptureSeen;
        const bool inside = tiPartContains(part, current[0], current[1]);
        if (state == kTouchEnded) {
            const std::int32_t value = touchPanelGetValue(panel);
            bool tap = inside;
            if (context.flags & kTiDrawListRow)
                tap = tap && touchPanelGetDragLength(panel) < kListTapDrag && alpha >= kTiTouchDrawnAlpha;
            // Tapped is sent while the capture still stands, Ended only after it has been
            // released, so a handler of Ended finds the layout free. A lift outside the part gives
            // Ended alone.
            if (tap)
                sendTouch(part, kTiTouchTapped, value, current[0], current[1], item);
            release(touch);
            sendTouch(part, kTiTouchEnded, value, current[0], current[1], item);
        } else if (inside) {
            part->flags |= kTiPartHeld;
        } else {
            release(touch);
            sendTouch(part, kTiTouchEnded, touchPanelGetValue(panel), current[0], current[1], item);
        }
    }

    float flick[2];
    float start[2];
    // Flicks ignore the capture: each touchable part under the start point gets the event,
    // whichever part holds the press.
    if (touchable && alpha >= kTiTouchDrawnAlpha && touchPanelGetFlick(panel, flick)) {
        touchPanelGetPointB(panel, start);
        if (!tiPartContains(part, start[0], start[1]))
            return;
        const float ax = std::fabs(flick[0]);
        const float ay = std::fabs(flick[1]);
        std::int32_t direction;
        // The longer axis decides, a tie counts as vertical, and a length of exactly 16 is still
        // too short. A flick of (20,-30) has ay = 30, so it passes and gives direction 2.
        if (ax > ay) {
            if (ax <= kFlickLength)
                return;
            direction = flick[0] > 0.0f ? 0 : 1;
        } else {
            if (ay <= kFlickLength)
                return;
            direction = flick[1] > 0.0f ? 3 : 2;
        }
        TiFlickRecord record{flick[0], flick[1], direction};
        tiLayoutEvent(layout, kTiEventFlick, &record, part);
    }
}

// Has to run after the parts, since it relies on the candidate and the seen flag they leave
// behind.
void tiTouchFrameEnd(TiLayout* layout)
{
    TiTouchCapture& touch = layout->touch;
    if (!(touch.flags & kTiCaptured) && (touch.flags & kTiCandidateFound)) {
        // The capture is in place before Pressed is sent, and the position is the one stored when
        // the part was tested.
        touch.flags |= kTiCaptured;
        touch.captured = touch.candidate;
        touch.capturedItem = touch.candidateItem;
        TiTouchRecord record{touch.candidate, tiDefName(tiPartDefinition(touch.candidate)), kTiTouchPressed,
                             touch.candidateValue, touch.candidateX, touch.candidateY, touch.candidateItem};
        tiLayoutEvent(layout, kTiEventTouch, &record, touch.candidate);
        touch.flags &= ~kTiCandidateFound;
        // The new capture counts as seen, otherwise the check below would drop it in the frame it
        // was made.
        touch.flags |= kTiCaptureSeen;
    }
    // No part claimed the capture in this frame, so it is dropped without an Ended event.
    if (!(touch.flags & kTiCaptureSeen)) {
        touch.flags &= ~kTiCaptured;
        touch.captured = nullptr;
        touch.capturedItem = nullptr;
        touch.flags |= kTiCaptureSeen;
    }
}
