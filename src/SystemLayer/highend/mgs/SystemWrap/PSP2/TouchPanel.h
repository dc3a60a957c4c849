// The handheld's two touch panels (front and back) with their gesture state.
// Touches arrive as pad messages 5 to 9 (touchPanelFeed); no device of this
// platform sends them, so the panels normally see only their per-frame
// update. Positions are in virtual-screen units (1920x1080).
#pragma once

#include <cstdint>

struct MouseState;

constexpr int kTouchPointCount = 7;

struct TouchPoint {
    std::int32_t reported = 0; // reported this frame
    // Above 0 the frames held (1 on the first report, at most 999999); 0 on
    // the frame of release; below 0 the frames since release (down to -999999).
    std::int32_t frames = 0;
    float x = 0.0f, y = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;
    float value = 0.0f;
    std::int32_t id = -1;
};

// Gesture states.
constexpr std::int32_t kTouchIdle = 0;
constexpr std::int32_t kTouchBegan = 1;
constexpr std::int32_t kTouchStill = 2;
constexpr std::int32_t kTouchMoving = 3;
constexpr std::int32_t kTouchEnded = 4;

struct TouchPanel {
    TouchPoint points[kTouchPointCount];
    std::int32_t reports = 0;
    std::int32_t nextSlot = 0;
    std::int32_t gesturePoint = -1;
    std::int32_t gestureFrames = 0;
    std::int32_t gestureState = kTouchIdle;
    float startX = 0.0f, startY = 0.0f;
    float lastX = 0.0f, lastY = 0.0f;
    float currentX = 0.0f, currentY = 0.0f;
    float moveDeltaX = 0.0f, moveDeltaY = 0.0f;

    std::int32_t pinchReported = 0;
    std::int32_t pinchFrames = 0;
    float pinchValue = 1.0f, pinchPreviousValue = 1.0f;
    float pinchPoints[2][2] = {};
    float pinchStart[2][2] = {};
    float pinchDistance = 0.0f, pinchPreviousDistance = 0.0f;

    float motion[3] = {};
    float motionLength = 0.0f;
    float motionResult[3] = {};
};

// Message records (pad messages 5 to 9; positions as fractions 0 .. 1).
struct TouchReportRecord {
    std::int32_t id;
    float value;
    float x, y;
};
struct PinchReportRecord {
    float x1, y1, x2, y2;
    float value;
};
struct MotionReportRecord {
    float values[3];
    float orientation[16];
};

// 1, or -1 when the panels cannot be allocated. A second call reuses and
// clears them.
int touchPanelInit();
void touchPanelTerm();
// Panel 0 (front) or 1 (back); null before touchPanelInit or for n > 1.
TouchPanel* touchPanelGet(int n);
// The per-frame update of both panels.
void touchPanelUpdate();
// Mouse presses and releases handed over by layouts and card screens; they
// have no effect.
void touchPanelNoteEvent(TouchPanel* panel, float x, float y, float value, std::uint32_t time, std::int32_t id);
// The pad message listener: 5/6 touch on the front/back panel, 7/8 pinch,
// 9 motion; other messages are ignored.
int touchPanelFeed(int message, std::uintptr_t context, std::uintptr_t a, std::uintptr_t b);

// The mouse is this platform's touch: while button 0 is held over the
// picture, the pointer is reported on the front panel as touch 0 (value 1).
// The framework's input step calls it before touchPanelUpdate; nothing
// before touchPanelInit.
void touchPanelReportPointer(const MouseState& pointer);

// The reports themselves, positions in virtual-screen units. While the
// rotated view is on, a touch report is kept where the turned layouts show
// that screen point (through the inverse of the quarter-turn matrix), so
// layouts hit-test it as drawn.
void touchPanelReport(TouchPanel& panel, float x, float y, float value, std::int32_t id);
void touchPanelPinchReport(TouchPanel& panel, float x1, float y1, float x2, float y2, float value);
void touchPanelMotionReport(TouchPanel& panel, const float (&values)[3], const float (&results)[3]);
void touchPanelUpdateOne(TouchPanel& panel);

// Getters (null panel: zeros or -1). Point indices run 0 .. 6.
// Position of point i; with useView while the rotated view is on, turned by
// the quarter-turn screen matrix (back onto the screen where it was
// touched). 1, or -1 for a bad index (out zeroed).
int touchPanelGetTouchPos(const TouchPanel* panel, int i, float (&out)[2], bool useView);
// Movement of point i since the last frame; returns its length.
float touchPanelGetTouchDelta(const TouchPanel* panel, int i, float (&out)[2]);
std::int32_t touchPanelGetTouchFrames(const TouchPanel* panel, int i);
std::int32_t touchPanelGetState(const TouchPanel* panel);
std::int32_t touchPanelGetValue(const TouchPanel* panel);
// current - start while a gesture runs, else zeros.
void touchPanelGetDrag(const TouchPanel* panel, float (&out)[2]);
float touchPanelGetDragLength(const TouchPanel* panel);
// 1 and the last move when a gesture ended with a move longer than 10.
int touchPanelGetFlick(const TouchPanel* panel, float (&out)[2]);
void touchPanelGetSwipePoints(const TouchPanel* panel, float (&out)[2]);
void touchPanelGetPointA(const TouchPanel* panel, float (&out)[2]);
void touchPanelGetPointB(const TouchPanel* panel, float (&out)[2]);
float touchPanelGetPinchDelta(const TouchPanel* panel);
void touchPanelGetPinchCenter(const TouchPanel* panel, float (&out)[2]);
std::int32_t touchPanelGetExtraTouchCount(const TouchPanel* panel);
void touchPanelGetMotion(const TouchPanel* panel, float (&out)[3]);
