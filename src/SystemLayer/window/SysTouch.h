// Touch tracking of the card layer's screens: the gesture messages of the two
// touch panels (pad messages 7 front and 8 back) sorted into per-frame lists
// of touches that were touched, tapped, held, dragged or pinched.
//
// A screen owns one SysTouch block and starts it; the block's listener then
// collects the gestures the message pump delivers. Each frame the owner runs
//   sysTouchFrameBegin  (events -> the 16 lists)
//   queries             (counts, records, taking entries)
//   sysTouchFrameEnd    (a touch without events this frame is freed)
// and stops the block when it ends. One block is active at a time: the last
// one started. This platform's gesture source posts nothing, so the lists
// stay empty unless something posts gestures (the tests do); the pointer
// paths of the screens do the work meanwhile. Main thread only.
#pragma once

#include <cstdint>

struct VxPadMessageEntry;

inline constexpr int kSysTouchRecords = 8;
inline constexpr int kSysTouchKinds = 8;
inline constexpr int kSysTouchFront = 0;
inline constexpr int kSysTouchBack = 1;

// Gesture kinds (the message's first value) and their event bits.
enum SysTouchKind : int {
    kSysTouchTouch = 1,
    kSysTouchTap = 2,
    kSysTouchHold = 3,
    kSysTouchDrag = 4,
    kSysTouchPinch = 5,
    kSysTouchValue = 7,
};

// Pad messages that carry gestures.
inline constexpr int kSysTouchMessageFront = 7;
inline constexpr int kSysTouchMessageBack = 8;

// One tracked touch. Positions are fractions 0..1 of the panel.
struct TouchRecord {
    std::int16_t id;     // the platform's touch id; -1 free
    std::uint32_t events; // bit k: an event of kind k arrived since the last frame end
    float touchX, touchY;
    std::uint32_t touchValue;
    float tapX, tapY;
    std::uint32_t tapValue;
    std::int32_t tapCount; // 1 single, 2 or more multiple taps
    float holdX, holdY;
    float holdTime; // frames held, accumulated
    float dragStartX, dragStartY;
    float dragX, dragY;
    float dragDx, dragDy; // the last step, in pixels
    float pinchAx, pinchAy, pinchBx, pinchBy;
    float pinchValue;
    float kind7Value;
};

struct TouchEventList {
    std::int16_t count;
    std::int16_t taken;         // bit n: entry n was taken
    std::uint8_t index[kSysTouchRecords]; // into the panel's records
};

struct SysTouch {
    VxPadMessageEntry* listener; // null while tracking is off
    TouchRecord touches[2][kSysTouchRecords]; // front, back
    TouchEventList lists[2][kSysTouchKinds];
};

// Gesture records as the platform posts them (byte offsets from the start).
//   1 touch  id i16 @8, value @12, x f32 @16, y f32 @20
//   2 tap    id i16 @8, count i16 @10, value @12, x @16, y @20
//   3 hold   id i16 @8, x @12, y @16
//   4 drag   id i16 @8, dx @12, dy @16, x @20, y @24, start x @28, start y @32
//   5 pinch  id i16 @8, a x @12, a y @16, b x @40, b y @44, value f32 @64
//   7 value  id i16 @8, value f32 @64
inline constexpr int kSysTouchGestureRecordSize = 68;

// Makes the block active (stopping the one active before), frees its
// touches, empties its lists and registers its listener; false for null.
bool sysTouchStart(SysTouch* block);
// Removes the active block's listener; no block is active afterwards.
void sysTouchStop();
SysTouch* sysTouchGetActive();

// The pad message function: messages 7 and 8 go to the handler of the
// gesture kind (record = the gesture record); everything else is ignored.
int sysTouchListener(int message, std::uintptr_t context, std::uintptr_t kind, std::uintptr_t record);

void sysTouchFrameBegin();
void sysTouchFrameEnd();

// Queries of the active block's lists (kind 0..7, panel 0 or 1); 0 or null
// without a block or for bad arguments.
int sysTouchEventCount(int kind, int panel);
TouchRecord* sysTouchGetEvent(int kind, int panel, int n);
// The entry of that touch id, marked taken; null when the list has none.
TouchRecord* sysTouchTakeEvent(int kind, int panel, int id);
// The first entry not taken yet, marked taken; null when none is left.
TouchRecord* sysTouchTakeNext(int kind, int panel);

// Readers of a record, positions in 1920 x 1080 units; zeros (-1 for the id)
// for a null record.
int sysTouchGetId(const TouchRecord* record);
void sysTouchGetTouchPos(const TouchRecord* record, float* x, float* y);
void sysTouchGetTapPos(const TouchRecord* record, float* x, float* y);
int sysTouchGetTapCount(const TouchRecord* record);
void sysTouchGetHoldPos(const TouchRecord* record, float* x, float* y);
int sysTouchGetHoldTime(const TouchRecord* record); // whole frames
void sysTouchGetPos(const TouchRecord* record, float* x, float* y);      // drag, current
void sysTouchGetStartPos(const TouchRecord* record, float* x, float* y); // drag, start
void sysTouchGetDragStep(const TouchRecord* record, float* dx, float* dy); // unscaled
void sysTouchGetPinchCenter(const TouchRecord* record, float* x, float* y);
float sysTouchGetPinchValue(const TouchRecord* record);

// The first record of the panel with a touch event (event bit 0 or 1) and
// the id (any with -1): its stored position when raw, else scaled (x by 1920;
// y by 1080 on the front panel, by 391 and then + 54 on the back). The id,
// or -1 when there is none or no block is active.
int sysTouchGetPoint(int panel, float* x, float* y, int id, bool raw);

// A front-panel touch this frame, pad 0's decide, or a left press of the mouse.
bool sysTouchAnyActive();
