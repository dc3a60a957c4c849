/*
 * Turns touch, pinch and motion messages from the pad layer into per-panel state that the game
 * queries. Reports arrive through touchPanelFeed or touchPanelReportPointer and only mark points
 * as seen; touchPanelUpdate then ages the points that were not reported and advances one gesture
 * per panel. The getters read the state left by that update, so reports must come before the
 * update and queries after it. Both panels live in one block, created by touchPanelInit and freed
 * by touchPanelTerm.
 */
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"

#include <cmath>
#include <new>

#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

constexpr const char* kTouchLabel = "Root\\SystemLayer\\highend\\mgs\\SystemWrap\\PSP2\\SW_Tuch";
// Bounds the frame counters in both directions, so a long hold or a long idle time cannot overflow
// them.
constexpr std::int32_t kFramesLimit = 999999;
constexpr float kMoveThreshold = 5.0f;
constexpr float kFlickThreshold = 10.0f;

// The two panels and the pad message entry that feeds them, in one block.
struct TouchPanels {
    TouchPanel panels[2];
    VxPadMessageEntry* entry;
};

// Null until touchPanelInit; the entry points that use it check this and do nothing without it.
TouchPanels* g_touch = nullptr;

// A point through the quarter-turn matrix of the rotated view: a layout
// point to where it shows on the screen.
void turnQuarter(float& x, float& y)
{
    Vec4 turned;
    mgsMatrixTransformXYZW(&turned, getScreenRotate90Matrix(), x, y, 0.0f, 1.0f);
    x = turned.x;
    y = turned.y;
}

// A screen point back through the inverse: the layout point shown there.
// The turned layouts test their parts against the panel's points, so a
// touch is kept where the layouts see it; reading it with the view turns it
// back onto the screen.
void turnQuarterBack(float& x, float& y)
{
    float inverse[16];
    mgsMatrixInverse(inverse, getScreenRotate90Matrix());
    Vec4 turned;
    mgsMatrixTransformXYZW(&turned, inverse, x, y, 0.0f, 1.0f);
    x = turned.x;
    y = turned.y;
}

bool validPoint(const TouchPanel* panel, int i) { return panel && i >= 0 && i < kTouchPointCount; }

// The length itself, not its square, so it compares directly with the thresholds above.
float length2(float x, float y) { return std::sqrt(x * x + y * y); }

} // namespace

// Returns 1, or -1 when memory runs out. A repeated call reuses the block and starts from a fresh
// state.
int touchPanelInit()
{
    if (!g_touch) {
        void* block = mgsMemAlloc(sizeof(TouchPanels), 0, 0, kTouchLabel);
        if (!block)
            return -1;
        g_touch = new (block) TouchPanels{};
    } else if (g_touch->entry) {
        // Clearing the block below forgets the entry, so unlink it first: a
        // second registration would feed every touch twice.
        VxPad_RemoveMessageFunction(g_touch->entry);
    }
    *g_touch = TouchPanels{}; // no point held (id -1), no gesture
    g_touch->entry = VxPad_AddMessageFunction(touchPanelFeed, 0);
    return 1;
}

void touchPanelTerm()
{
    if (!g_touch)
        return;
    // The entry is stored in the block, so it must be unlinked before the block is freed.
    if (g_touch->entry)
        VxPad_RemoveMessageFunction(g_touch->entry);
    g_touch->~TouchPanels();
    mgsMemFree(g_touch);
    g_touch = nullptr;
}

TouchPanel* touchPanelGet(int n)
{
    if (!g_touch || n < 0 || n > 1)
        return nullptr;
    return &g_touch->panels[n];
}

void touchPanelUpdate()
{
    if (!g_touch)
        return;
    touchPanelUpdateOne(g_touch->panels[0]);
    touchPanelUpdateOne(g_touch->panels[1]);
}

// Feeds the held first button into panel 0 as touch id 0 with value 1. It has to be called for
// every update while the button is down, because a missing report counts as a lift.
void touchPanelReportPointer(const MouseState& pointer)
{
    if (!g_touch || !pointer.held[0] || pointer.x < 0.0f || pointer.y < 0.0f)
        return;
    touchPanelReport(g_touch->panels[0], pointer.x, pointer.y, 1.0f, 0);
}

void touchPanelNoteEvent(TouchPanel* panel, float x, float y, float value, std::uint32_t time, std::int32_t id) {}

// Messages 5 and 6 are touches and 7 and 8 pinches, for panel 0 and 1 in turn; 9 is motion and
// goes to panel 0. The last argument carries the address of the record. Positions are scaled to
// 1920 by 1080, so 0.5, 0.5 becomes 960, 540.
int touchPanelFeed(int message, std::uintptr_t context, std::uintptr_t a, std::uintptr_t b)
{
    if (!g_touch)
        return 0;
    switch (message) {
    case 5:
    case 6: {
        const auto* record = reinterpret_cast<const TouchReportRecord*>(b);
        if (record)
            touchPanelReport(g_touch->panels[message - 5], record->x * 1920.0f, record->y * 1080.0f, record->value,
                             record->id);
        break;
    }
    case 7:
    case 8: {
        const auto* record = reinterpret_cast<const PinchReportRecord*>(b);
        if (record)
            touchPanelPinchReport(g_touch->panels[message - 7], record->x1 * 1920.0f, record->y1 * 1080.0f,
                                  record->x2 * 1920.0f, record->y2 * 1080.0f, record->value);
        break;
    }
    case 9: {
        const auto* record = reinterpret_cast<const MotionReportRecord*>(b);
        if (record) {
            // The device's orientation applied to the backward direction.
            Vec4 back;
            mgsMatrixTransformXYZW(&back, record->orientation, 0.0f, 0.0f, -1.0f, 1.0f);
            const float results[3] = {back.x, back.y, back.z};
            touchPanelMotionReport(g_touch->panels[0], record->values, results);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Continues the held point with the same id, or else opens a new one. The frame count rises with
// each report, not with each update.
void touchPanelReport(TouchPanel& panel, float x, float y, float value, std::int32_t id)
{
    if (vxRotatedView)
        turnQuarterBack(x, y);
    for (TouchPoint& point : panel.points) {
        if (point.frames > 0 && point.id == id) {
            point.previousX = point.x;
            point.previousY = point.y;
            point.x = x;
            point.y = y;
            if (point.frames < kFramesLimit)
                ++point.frames;
            point.value = value;
            point.reported = 1;
            ++panel.reports;
            return;
        }
    }
    for (int tries = 0; tries < kTouchPointCount; ++tries) {
        TouchPoint& point = panel.points[panel.nextSlot];
        // A slot with 0 frames was lifted in the last update and is not reused yet, so readers can
        // still see the release. The search starts after the slot used last, which spreads touches
        // over all slots.
        if (point.frames <= -1) {
            // Previous and current position start equal, so a new touch has no movement.
            point.x = point.previousX = x;
            point.y = point.previousY = y;
            point.value = value;
            point.frames = 1;
            point.reported = 1;
            point.id = id;
            ++panel.reports;
            panel.nextSlot = (panel.nextSlot + 1) % kTouchPointCount;
            return;
        }
        panel.nextSlot = (panel.nextSlot + 1) % kTouchPointCount;
    }
    // Every point is busy: the report is dropped.
}

void touchPanelPinchReport(TouchPanel& panel, float x1, float y1, float x2, float y2, float value)
{
    panel.pinchPreviousValue = panel.pinchValue;
    panel.pinchValue = value;
    panel.pinchPoints[0][0] = x1;
    panel.pinchPoints[0][1] = y1;
    panel.pinchPoints[1][0] = x2;
    panel.pinchPoints[1][1] = y2;
    // pinchFrames only rises in touchPanelUpdateOne, so it is 1 when the second frame's report
    // arrives; the start points are therefore taken from that report and not from the first.
    if (panel.pinchFrames == 1) {
        panel.pinchStart[0][0] = x1;
        panel.pinchStart[0][1] = y1;
        panel.pinchStart[1][0] = x2;
        panel.pinchStart[1][1] = y2;
    }
    panel.pinchPreviousDistance = panel.pinchDistance;
    panel.pinchDistance = length2(x1 - x2, y1 - y2);
    panel.pinchReported = 1;
}

// Keeps the raw values with their length and, separately, the turned direction, which is the part
// touchPanelGetMotion returns.
void touchPanelMotionReport(TouchPanel& panel, const float (&values)[3], const float (&results)[3])
{
    for (int i = 0; i < 3; ++i) {
        panel.motion[i] = values[i];
        panel.motionResult[i] = results[i];
    }
    panel.motionLength = std::sqrt(values[0] * values[0] + values[1] * values[1] + values[2] * values[2]);
}

// Ages the points first, then handles the pinch, then the gesture. The gesture step relies on this
// order: a lifted finger already has 0 frames when it looks, so the gesture ends in the same
// update.
void touchPanelUpdateOne(TouchPanel& panel)
{
    panel.reports = 0;
    for (TouchPoint& point : panel.points) {
        if (point.reported) {
            point.reported = 0;
            continue;
        }
        // Positive frames mean held, 0 means lifted in this update, and negative values count the
        // updates since. A touch held for 12 frames goes 12, 0, -1, -2.
        if (point.frames > 0)
            point.frames = 0;
        else if (point.frames > -kFramesLimit)
            --point.frames;
        point.id = -1;
    }

    if (panel.pinchReported) {
        ++panel.pinchFrames;
    } else {
        // The values return to 1 but the distances stay, which is why touchPanelGetPinchDelta
        // waits for several frames.
        panel.pinchValue = panel.pinchPreviousValue = 1.0f;
        panel.pinchFrames = 0;
    }
    const bool pinching = panel.pinchReported != 0;
    panel.pinchReported = 0;
    // A running gesture still passes through the ended state for one update before it becomes
    // idle, so readers see its end during a pinch too.
    if (pinching) {
        // A second finger ends any single-touch gesture.
        if (panel.gestureState == kTouchEnded) {
            panel.gestureState = kTouchIdle;
            panel.gestureFrames = 0;
        } else if (panel.gestureState != kTouchIdle) {
            panel.gestureState = kTouchEnded;
        }
        panel.gesturePoint = -1;
        return;
    }

    switch (panel.gestureState) {
    case kTouchIdle:
        panel.gestureFrames = 0;
        for (int i = 0; i < kTouchPointCount; ++i) {
            const TouchPoint& point = panel.points[i];
            // Only a fresh touch starts a gesture. A finger that stays down after a pinch has a
            // higher count and has to be lifted first.
            if (point.frames == 1) {
                panel.gesturePoint = i;
                panel.gestureState = kTouchBegan;
                panel.startX = panel.lastX = panel.currentX = point.x;
                panel.startY = panel.lastY = panel.currentY = point.y;
                panel.moveDeltaX = panel.moveDeltaY = 0.0f;
                break;
            }
        }
        break;
    case kTouchBegan:
    case kTouchStill:
    case kTouchMoving: {
        const int index = panel.gesturePoint;
        if (index < 0 || index >= kTouchPointCount || panel.points[index].frames <= 0) {
            panel.gestureState = kTouchEnded;
            panel.gesturePoint = -1;
            break;
        }
        panel.currentX = panel.points[index].x;
        panel.currentY = panel.points[index].y;
        // The last position moves only when the threshold is passed, so slow movement adds up: at
        // 3 units per update the first step is still, and the second, now 6 away, counts as moving
        // with a delta of 6.
        if (length2(panel.currentX - panel.lastX, panel.currentY - panel.lastY) > kMoveThreshold) {
            panel.gestureState = kTouchMoving;
            panel.moveDeltaX = panel.currentX - panel.lastX;
            panel.moveDeltaY = panel.currentY - panel.lastY;
            panel.lastX = panel.currentX;
            panel.lastY = panel.currentY;
        } else {
            panel.gestureState = kTouchStill;
        }
        ++panel.gestureFrames;
        break;
    }
    // The ended state lasts one update and then falls back to idle, so a flick can be read only in
    // that update.
    default:
        panel.gestureState = kTouchIdle;
        panel.gestureFrames = 0;
        panel.gesturePoint = -1;
        break;
    }
}

// Returns -1 and a zero position for a bad panel or index. With useView the stored layout position
// is turned back to where the finger is on a rotated screen.
int touchPanelGetTouchPos(const TouchPanel* panel, int i, float (&out)[2], bool useView)
{
    out[0] = out[1] = 0.0f;
    if (!validPoint(panel, i))
        return -1;
    out[0] = panel->points[i].x;
    out[1] = panel->points[i].y;
    if (useView && vxRotatedView)
        turnQuarter(out[0], out[1]);
    return 1;
}

// Movement between the point's last two reports, in stored layout coordinates, with its length as
// the result.
float touchPanelGetTouchDelta(const TouchPanel* panel, int i, float (&out)[2])
{
    out[0] = out[1] = 0.0f;
    if (!validPoint(panel, i))
        return 0.0f;
    out[0] = panel->points[i].x - panel->points[i].previousX;
    out[1] = panel->points[i].y - panel->points[i].previousY;
    return length2(out[0], out[1]);
}

std::int32_t touchPanelGetTouchFrames(const TouchPanel* panel, int i)
{
    return validPoint(panel, i) ? panel->points[i].frames : 0;
}

std::int32_t touchPanelGetState(const TouchPanel* panel) { return panel ? panel->gestureState : 0; }

// The number of updates the gesture has gone on since it began, not the pressure value of a touch.
std::int32_t touchPanelGetValue(const TouchPanel* panel) { return panel ? panel->gestureFrames : 0; }

// Total way from the start of the gesture; it is still readable in the ended state and zero once
// idle.
void touchPanelGetDrag(const TouchPanel* panel, float (&out)[2])
{
    out[0] = out[1] = 0.0f;
    if (!panel || panel->gestureState == kTouchIdle)
        return;
    out[0] = panel->currentX - panel->startX;
    out[1] = panel->currentY - panel->startY;
}

float touchPanelGetDragLength(const TouchPanel* panel)
{
    float drag[2];
    touchPanelGetDrag(panel, drag);
    return length2(drag[0], drag[1]);
}

// Uses the last step that passed the move threshold, which stays stored when the finger then
// rests. The comparison is strict: a step of 6, 8 has length 10 and is no flick, while 6, 9 is
// one.
int touchPanelGetFlick(const TouchPanel* panel, float (&out)[2])
{
    out[0] = out[1] = 0.0f;
    if (!panel || panel->gestureState != kTouchEnded ||
        !(length2(panel->moveDeltaX, panel->moveDeltaY) > kFlickThreshold))
        return 0;
    out[0] = panel->moveDeltaX;
    out[1] = panel->moveDeltaY;
    return 1;
}

// The latest step, given only while the state is moving; a still or ended gesture gives zero.
void touchPanelGetSwipePoints(const TouchPanel* panel, float (&out)[2])
{
    out[0] = out[1] = 0.0f;
    if (!panel || panel->gestureState != kTouchMoving)
        return;
    out[0] = panel->moveDeltaX;
    out[1] = panel->moveDeltaY;
}

void touchPanelGetPointA(const TouchPanel* panel, float (&out)[2])
{
    out[0] = panel ? panel->currentX : 0.0f;
    out[1] = panel ? panel->currentY : 0.0f;
}

void touchPanelGetPointB(const TouchPanel* panel, float (&out)[2])
{
    out[0] = panel ? panel->startX : 0.0f;
    out[1] = panel ? panel->startY : 0.0f;
}

float touchPanelGetPinchDelta(const TouchPanel* panel)
{
    // On the first frame the previous distance still belongs to an earlier pinch, and the wait
    // until frame 3 keeps that jump out of the result.
    if (!panel || panel->pinchFrames < 3)
        return 0.0f;
    return panel->pinchDistance - panel->pinchPreviousDistance;
}

// Midpoint of where the pinch started, not of the present fingers: starts at 100, 200 and 300, 400
// give 200, 300. It keeps its value after the pinch ends.
void touchPanelGetPinchCenter(const TouchPanel* panel, float (&out)[2])
{
    out[0] = out[1] = 0.0f;
    if (!panel)
        return;
    out[0] = (panel->pinchStart[0][0] + panel->pinchStart[1][0]) * 0.5f;
    out[1] = (panel->pinchStart[0][1] + panel->pinchStart[1][1]) * 0.5f;
}

// Counts pinch updates after the first, not fingers: a pinch seen for 4 updates gives 3.
std::int32_t touchPanelGetExtraTouchCount(const TouchPanel* panel)
{
    return (panel && panel->pinchFrames > 0) ? panel->pinchFrames - 1 : 0;
}

void touchPanelGetMotion(const TouchPanel* panel, float (&out)[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = panel ? panel->motionResult[i] : 0.0f;
}
