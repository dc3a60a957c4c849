// Touch and mouse on the world map: the gesture tracker that keeps the pad
// layer's touch messages as per-touch records for one frame, the lookups
// that pick the gesture to act on, and the two handlers Roam runs each
// frame (tap and pinch zoom, wheel zoom, touch or click a point to select or
// walk, drag to pan).
#include <cmath>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/VxWorldmap.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// Touch positions arrive as fractions of the screen and are multiplied by these, so a report at x
// 0.5 is kept as 960.
constexpr float kVxWorldmapInputScreenWidth = 1920.0f, kVxWorldmapInputScreenHeight = 1080.0f;
constexpr std::int32_t kVxWorldmapInputSoundDecide = 0, kVxWorldmapInputSoundCursor = 3;
constexpr float kWheelStep = 1.1f;

// Byte offsets of the platform's gesture records.
constexpr int kIdOffset = 8;
constexpr int kPointX = 16, kPointY = 20;
constexpr int kDragRaw = 12, kDragX = 20, kDragY = 24, kDragStartX = 28, kDragStartY = 32;
constexpr int kPinchAx = 12, kPinchAy = 16, kPinchBx = 40, kPinchBy = 44, kPinchValue = 64;

template <typename T>
T field(std::uintptr_t record, int offset)
{
    T value{};
    // The record is only an address, so the value is copied out byte by byte; that works at any
    // alignment, which a cast pointer would not. Nothing here tests for a zero record: Message
    // does that before any field is read.
    std::memcpy(&value, reinterpret_cast<const void*>(record + static_cast<std::uintptr_t>(offset)), sizeof value);
    return value;
}

// The fresh byte of each gesture.
int freshIndex(std::uint32_t flag)
{
    switch (flag) {
    case kVxGesturePress: return 0;
    case kVxGestureTap: return 1;
    case kVxGestureDrag: return 2;
    // Pinch has no case of its own and takes byte 3 through the default, so a further gesture flag
    // needs its case before this line.
    default: return 3;
    }
}

// Returns a slot to its unused state. The id must be -1 rather than the zero memset leaves,
// because the scans take any id from 0 up as a live record. The fresh bytes are set here, while
// the slot is free, so whatever gesture claims it next reads as new until Age has run once.
void freeRecord(VxGestureRecord& r)
{
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.id = -1;
    for (std::uint8_t& fresh : r.fresh)
        fresh = 1;
}

// Bridges the pad layer's plain callback to the object: Init passes the tracker's own address as
// the context, and it comes back here to be cast again.
int trackerMessage(int message, std::uintptr_t context, std::uintptr_t a, std::uintptr_t record)
{
    if (context != 0)
        reinterpret_cast<VxGestureTracker*>(context)->Message(message, a, record);
    return 0;
}

// The cached record while it keeps the flag, else the first live one with
// it; a cached record that lost its flag answers none for this frame.
std::int32_t findGesture(VxWorldmapWork* work, std::int32_t* cached, std::uint32_t flag)
{
    VxGestureRecord* records = work->gestures.records;
    if (*cached >= 0) {
        const VxGestureRecord& r = records[*cached];
        // Staying with the cached slot keeps one finger in charge. With drags live in slots 1 and
        // 3 and 3 cached, 3 goes on answering although 1 comes first in the array.
        if (r.id >= 0 && (r.flags & flag) != 0)
            return *cached;
        *cached = -1;
        // No search is made in this call, even if another record has the flag. The caller thus
        // sees a frame without the gesture and can end its zoom or drag before another finger
        // takes over.
        return -1;
    }
    for (std::int32_t i = 0; i < kVxGestureSlots; ++i)
        if (records[i].id >= 0 && (records[i].flags & flag) != 0) {
            *cached = i;
            return i;
        }
    return -1;
}

bool panelTouched(const VxWorldmapWork* work, float screenX, float screenY)
{
    // The panel's slots are tested in layout units while the gestures are kept in screen units, so
    // the point is converted once for the whole loop.
    const float x = screenToLayoutX(screenX), y = screenToLayoutY(screenY);
    for (std::int32_t slot = 0; slot < kVxTouchSlotCount; ++slot)
        if (work->panel.HitTest(slot, x, y))
            return true;
    return false;
}

// A touch or click at a screen position: the cursor's own point sends the
// walker there, another point takes the cursor, and empty map starts a
// drag of the device (`by`) unless a button is under it.
void pointAt(VxWorldmapWork* work, float x, float y, std::uint8_t by)
{
    const std::int32_t hit = work->table.HitTest(x, y, work->camera.GetViewRect(), work->camera.GetViewFactor(),
                                                 kVxTouchHitRadius);
    if (hit >= 0) {
        // Selecting and walking take two touches: with the cursor on point 4, touching 7 moves the
        // cursor to 7, and touching 7 again sends the walker there.
        if (hit == work->cursor.GetSnapped()) {
            VxWorldmapWalkTo(work, hit);
            wndPlaySound(kVxWorldmapInputSoundDecide);
        } else {
            work->cursor.SnapTo(hit);
            wndPlaySound(kVxWorldmapInputSoundCursor);
        }
        return;
    }
    // The drag flag is set only when neither a map point nor a panel slot was hit. A finger that
    // came down on either can then slide without moving the map.
    if (!panelTouched(work, x, y))
        work->dragActive = by;
}

// A zoom or drag flag is ended only by the handler of the device that set it.
void endOwn(std::uint8_t* flag, std::uint8_t by)
{
    // Both handlers call this on frames when their own device is idle; without the comparison an
    // idle touch panel would cut off a mouse drag, and the reverse.
    if (*flag == by)
        *flag = 0;
}

void zoomKeepingCursor(VxWorldmapWork* work, float factor)
{
    float mx = 0.0f, my = 0.0f;
    // The cursor's spot has to be read before the camera changes, since it is handed back
    // afterwards to hold the cursor there under the new view.
    VxWorldmapCursorSpot(work, &mx, &my);
    work->camera.ZoomScale(factor);
    VxWorldmapKeepCursorSpot(work, mx, my);
}

void panKeepingCursor(VxWorldmapWork* work, float dx, float dy)
{
    float mx = 0.0f, my = 0.0f;
    VxWorldmapCursorSpot(work, &mx, &my);
    const float scale = work->camera.GetViewFactor();
    // The view factor turns screen pixels into map distance, and the minus sign makes the map
    // follow the finger: at factor 2, a move of 10 pixels to the right scrolls the camera by -20.
    work->camera.ScrollBy(-scale * dx, -scale * dy);
    VxWorldmapKeepCursorSpot(work, mx, my);
}

} // namespace

// ---- the tracker ------------------------------------------------------------------------------

void VxGestureTracker::Init()
{
    // The pad layer holds this object's address from here on, so the tracker must neither move nor
    // be destroyed before Release.
    entry = VxPad_AddMessageFunction(trackerMessage, reinterpret_cast<std::uintptr_t>(this));
    for (VxGesturePoint& p : points) {
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        p.id = -1;
    }
    for (VxGestureRecord& r : records)
        freeRecord(r);
}

void VxGestureTracker::Release()
{
    // Clearing the entry afterwards makes a second Release do nothing.
    if (entry != nullptr)
        VxPad_RemoveMessageFunction(entry);
    entry = nullptr;
}

void VxGestureTracker::Message(int message, std::uintptr_t a, std::uintptr_t record)
{
    if (record == 0)
        return;
    if (message == kVxPadMessageTouchPoint) {
        const TouchReportRecord report = field<TouchReportRecord>(record, 0);
        VxGesturePoint* slot = nullptr;
        // All slots are searched for the id before a free one is taken. In a single pass, a free
        // slot 0 would be claimed although the same touch already sits in slot 1, and it would be
        // tracked twice.
        for (VxGesturePoint& p : points)
            if (p.id == report.id) {
                slot = &p;
                break;
            }
        const bool fresh = slot == nullptr;
        if (slot == nullptr)
            for (VxGesturePoint& p : points)
                if (p.id < 0) {
                    slot = &p;
                    break;
                }
        // With every slot in use a further touch is dropped; the ones already tracked keep their
        // places.
        if (slot == nullptr)
            return;
        const float x = report.x * kVxWorldmapInputScreenWidth, y = report.y * kVxWorldmapInputScreenHeight;
        slot->id = report.id;
        ++slot->updates;
        slot->aged = 0;
        // A new touch takes its own position as the previous one, so its first movement is 0 and
        // not a jump from the cleared slot's origin.
        slot->previousX = fresh ? x : slot->x;
        slot->previousY = fresh ? y : slot->y;
        slot->x = x;
        slot->y = y;
        return;
    }
    if (message != kSysTouchMessageFront)
        return;
    const std::int32_t kind = static_cast<std::int32_t>(a);
    std::uint32_t flag = 0;
    switch (kind) {
    case kSysTouchTouch: flag = kVxGesturePress; break;
    case kSysTouchTap: flag = kVxGestureTap; break;
    case kSysTouchDrag: flag = kVxGestureDrag; break;
    case kSysTouchPinch: flag = kVxGesturePinch; break;
    // Other kinds leave before a record is claimed, so they can neither use up a slot nor keep an
    // old one alive.
    default: return;
    }
    const std::int32_t id = field<std::int16_t>(record, kIdOffset);
    VxGestureRecord* r = nullptr;
    for (VxGestureRecord& candidate : records)
        if (candidate.id == id) {
            r = &candidate;
            break;
        }
    if (r == nullptr)
        for (VxGestureRecord& candidate : records)
            if (candidate.id < 0) {
                r = &candidate;
                break;
            }
    if (r == nullptr)
        return;
    r->id = id;
    r->aged = 0;
    // Flags are added, not replaced, as one id can report several gestures between two calls of
    // Age, and each lookup tests only its own bit.
    r->flags |= flag;
    switch (kind) {
    case kSysTouchTouch:
    case kSysTouchTap:
        r->x = field<float>(record, kPointX) * kVxWorldmapInputScreenWidth;
        r->y = field<float>(record, kPointY) * kVxWorldmapInputScreenHeight;
        break;
    case kSysTouchDrag: {
        const float x = field<float>(record, kDragX) * kVxWorldmapInputScreenWidth, y = field<float>(record, kDragY) * kVxWorldmapInputScreenHeight;
        // previousFlags holds what the record had before the last Age, so a delta is measured only
        // when the drag was already there. A drag first seen at x 900 gives 0, and 912 in the next
        // frame gives 12.
        const bool continued = (r->previousFlags & kVxGestureDrag) != 0;
        r->dragDx = continued ? x - r->dragX : 0.0f;
        r->dragDy = continued ? y - r->dragY : 0.0f;
        r->dragX = x;
        r->dragY = y;
        r->dragStartX = field<float>(record, kDragStartX) * kVxWorldmapInputScreenWidth;
        r->dragStartY = field<float>(record, kDragStartY) * kVxWorldmapInputScreenHeight;
        r->dragRaw[0] = field<float>(record, kDragRaw);
        r->dragRaw[1] = field<float>(record, kDragRaw + 4);
        break;
    }
    default: {
        const float ax = field<float>(record, kPinchAx), ay = field<float>(record, kPinchAy);
        const float bx = field<float>(record, kPinchBx), by = field<float>(record, kPinchBy);
        const float value = field<float>(record, kPinchValue);
        r->pinchX = (ax + bx) / 2 * kVxWorldmapInputScreenWidth;
        r->pinchY = (ay + by) / 2 * kVxWorldmapInputScreenHeight;
        // A cleared record has scale 0, which stands for 1 here and avoids a division by zero. The
        // reported value is the total since the pinch began, the ratio just the latest step:
        // values 1.2 then 1.5 give ratios 1.2 and 1.25, which multiply back to 1.5.
        const float previous = r->pinchScale != 0.0f ? r->pinchScale : 1.0f;
        r->pinchRatio = value / previous;
        r->pinchScale = value;
        break;
    }
    }
}

// Must run after the frame's handlers, because it clears the flags the lookups test. An entry is
// marked aged on the first call and freed on the next, unless a message in between has set aged
// back to 0; so it outlives its last message by one call.
void VxGestureTracker::Age()
{
    for (VxGesturePoint& p : points) {
        if (p.id < 0)
            continue;
        if (p.aged != 0) {
            std::memset(static_cast<void*>(&p), 0, sizeof p);
            p.id = -1;
        } else {
            p.aged = 1;
        }
    }
    for (VxGestureRecord& r : records) {
        if (r.id < 0)
            continue;
        if (r.aged != 0) {
            freeRecord(r);
            continue;
        }
        r.aged = 1;
        r.previousFlags = r.flags;
        r.flags = 0;
        for (std::uint8_t& fresh : r.fresh)
            fresh = 0;
    }
}

// ---- lookups ------------------------------------------------------------------------------------

std::int32_t VxWorldmapFindTap(VxWorldmapWork* work) { return findGesture(work, &work->tapRecord, kVxGestureTap); }
std::int32_t VxWorldmapFindPinch(VxWorldmapWork* work)
{
    return findGesture(work, &work->pinchRecord, kVxGesturePinch);
}
std::int32_t VxWorldmapFindDrag(VxWorldmapWork* work) { return findGesture(work, &work->dragRecord, kVxGestureDrag); }
std::int32_t VxWorldmapFindPress(VxWorldmapWork* work)
{
    return findGesture(work, &work->pressRecord, kVxGesturePress);
}

// ---- handlers -----------------------------------------------------------------------------------

bool VxWorldmapTouchInput(VxWorldmapWork* work)
{
    // Disabling input drops zoom and drag whichever device owns them, so neither resumes by itself
    // when input comes back.
    if (work->inputEnabled == 0) {
        work->zoomActive = 0;
        work->dragActive = 0;
        return false;
    }
    // The order sets the priority: a tap hides a pinch, and a pinch hides a drag. The return value
    // tells whether a touch gesture took the frame.
    if (VxWorldmapFindTap(work) >= 0) {
        work->camera.ToggleZoom();
        work->cursor.EdgeScroll();
        return true;
    }
    const std::int32_t pinch = VxWorldmapFindPinch(work);
    if (pinch >= 0) {
        const VxGestureRecord& r = work->gestures.records[pinch];
        // A new pinch takes the zoom over even from the wheel. A pinch that is no longer fresh
        // zooms only while touch still owns the flag.
        if (r.fresh[freshIndex(kVxGesturePinch)] != 0)
            work->zoomActive = kVxByTouch;
        if (work->zoomActive == kVxByTouch)
            zoomKeepingCursor(work, r.pinchRatio);
        return true;
    }
    endOwn(&work->zoomActive, kVxByTouch);
    const std::int32_t drag = VxWorldmapFindDrag(work);
    if (drag < 0) {
        endOwn(&work->dragActive, kVxByTouch);
        return false;
    }
    const VxGestureRecord& r = work->gestures.records[drag];
    if (r.fresh[freshIndex(kVxGestureDrag)] != 0 && work->dragActive != kVxByTouch) {
        // The place where the finger came down decides what was touched, not where it has slid to
        // since. Panning begins on a later frame, once pointAt has granted the drag.
        pointAt(work, r.dragStartX, r.dragStartY, kVxByTouch);
        return true;
    }
    if (work->dragActive == kVxByTouch)
        panKeepingCursor(work, r.dragDx, r.dragDy);
    return true;
}

bool VxWorldmapMouseInput(VxWorldmapWork* work)
{
    // The pointer's movement since the last frame, from the position kept
    // here (the pointer state's previous position is its current one).
    const MouseState* pointer = VxPad_GetPointer();
    // The position is stored before any early return, so it stays current while input is disabled
    // and the first pan afterwards does not jump. An absent pointer is stored as -1.
    const float lastX = work->pointerX, lastY = work->pointerY;
    work->pointerX = pointer != nullptr ? pointer->x : -1.0f;
    work->pointerY = pointer != nullptr ? pointer->y : -1.0f;
    if (work->inputEnabled == 0) {
        work->zoomActive = 0;
        work->dragActive = 0;
        return false;
    }
    if (pointer == nullptr)
        return false;
    if (pointer->wheel != 0) {
        work->zoomActive = kVxByMouse;
        // Each wheel step multiplies the zoom by 1.1, with the sign reversed: wheel -2 gives a
        // factor of 1.21, wheel 1 about 0.91.
        zoomKeepingCursor(work, std::pow(kWheelStep, static_cast<float>(-pointer->wheel)));
        return true;
    }
    endOwn(&work->zoomActive, kVxByMouse);
    if (pointer->held[0] == 0) {
        endOwn(&work->dragActive, kVxByMouse);
        return false;
    }
    if (pointer->pressed[0] != 0) {
        pointAt(work, pointer->x, pointer->y, kVxByMouse);
        return true;
    }
    // Both positions must be real ones. If the pointer was absent last frame, lastX is -1, and a
    // pointer back at x 800 would otherwise pan by 801 pixels at once.
    if (work->dragActive == kVxByMouse && lastX >= 0.0f && pointer->x >= 0.0f)
        panKeepingCursor(work, pointer->x - lastX, pointer->y - lastY);
    return true;
}
