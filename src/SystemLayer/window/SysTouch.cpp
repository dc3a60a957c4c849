/*
 * Gathers the platform's gesture messages into records per touch and panel, and offers them as
 * event lists by kind. sysTouchListener writes into the active block as messages arrive,
 * sysTouchFrameBegin builds the lists from the event bits, the getters and takers read them, and
 * sysTouchFrameEnd clears the bits and frees records that got no message. List reads therefore
 * belong between the two frame calls. One block is active at a time; without one, the list queries
 * report no events.
 */
#include "SystemLayer/window/SysTouch.h"

#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

// The caller owns the block, which must stay alive until sysTouchStop or a start with another
// block.
SysTouch* g_active = nullptr;

constexpr std::uint32_t kTouchEventBits = 0x3; // kinds 0 and 1

// Fields of a gesture record, read at their byte offsets.
template <typename T>
T field(const std::uint8_t* record, int offset)
{
    T value;
    // Copied bytewise, since the record is a plain byte pointer and a direct typed read could
    // break alignment or aliasing rules.
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

void freeRecord(TouchRecord& r)
{
    r = TouchRecord{};
    // A cleared record would carry id 0, which is a valid touch, so free slots are marked with -1.
    r.id = -1;
}

// Checked before kind and panel are used as array indices.
bool validList(int kind, int panel) { return kind >= 0 && kind < kSysTouchKinds && (panel == 0 || panel == 1); }

// The record of the id on the panel, else the first free one; null when all
// eight are taken by other touches.
TouchRecord* recordFor(SysTouch& block, int panel, std::int16_t id)
{
    // The scan goes on past a free slot, because the touch may already have a record further back,
    // and a second one would split its data.
    TouchRecord* free = nullptr;
    for (TouchRecord& r : block.touches[panel]) {
        if (r.id == id && id >= 0)
            return &r;
        if (free == nullptr && r.id < 0)
            free = &r;
    }
    return free;
}

void arrive(SysTouch& block, int panel, int kind, const std::uint8_t* record)
{
    const std::int16_t id = field<std::int16_t>(record, 8);
    TouchRecord* r = recordFor(block, panel, id);
    if (r == nullptr)
        return; // more simultaneous touches than the panel tracks
    // One touch can report several kinds in a frame, so the bits are collected: bit n stands for
    // kind n.
    r->events |= 1u << kind;
    r->id = id;
    switch (kind) {
    case kSysTouchTouch:
        r->touchValue = field<std::uint32_t>(record, 12);
        r->touchX = field<float>(record, 16);
        r->touchY = field<float>(record, 20);
        break;
    case kSysTouchTap:
        r->tapCount = field<std::int16_t>(record, 10);
        r->tapValue = field<std::uint32_t>(record, 12);
        r->tapX = field<float>(record, 16);
        r->tapY = field<float>(record, 20);
        break;
    case kSysTouchHold: {
        r->holdX = field<float>(record, 12);
        r->holdY = field<float>(record, 16);
        const float rate = gfxGetAverageFps();
        // Counts in sixtieths of a second: a message adds 1 at 60 fps and 2 at 30 fps. At a rate
        // of 1 or less it adds a plain 1, which also avoids dividing by zero. The sum grows for as
        // long as the record lives and starts again from 0 with a new touch.
        r->holdTime += rate > 1.0f ? 60.0f / rate : 1.0f;
        break;
    }
    case kSysTouchDrag:
        r->dragDx = field<float>(record, 12);
        r->dragDy = field<float>(record, 16);
        r->dragX = field<float>(record, 20);
        r->dragY = field<float>(record, 24);
        r->dragStartX = field<float>(record, 28);
        r->dragStartY = field<float>(record, 32);
        break;
    case kSysTouchPinch:
        r->pinchAx = field<float>(record, 12);
        r->pinchAy = field<float>(record, 16);
        r->pinchBx = field<float>(record, 40);
        r->pinchBy = field<float>(record, 44);
        r->pinchValue = field<float>(record, 64);
        break;
    default: // kSysTouchValue
        r->kind7Value = field<float>(record, 64);
        break;
    }
}

// Turns fractions of the panel into 1920x1080 screen units, so 0.5 across becomes 960. Either
// target may be null.
void scaled(float fx, float fy, float* x, float* y)
{
    if (x != nullptr)
        *x = fx * 1920.0f;
    if (y != nullptr)
        *y = fy * 1080.0f;
}

TouchEventList* listOf(int kind, int panel)
{
    if (g_active == nullptr || !validList(kind, panel))
        return nullptr;
    return &g_active->lists[panel][kind];
}

// Uses g_active unchecked, so it may only be called with a list that listOf returned and an n
// below its count.
TouchRecord* entryRecord(int panel, const TouchEventList& list, int n)
{
    return &g_active->touches[panel][list.index[n]];
}

} // namespace

bool sysTouchStart(SysTouch* block)
{
    if (block == nullptr)
        return false;
    // Must come before the listener field is written: when the same block is started again, its
    // old handle would be lost and the old listener could no longer be removed.
    sysTouchStop();
    for (auto& panel : block->touches)
        for (TouchRecord& r : panel)
            freeRecord(r);
    std::memset(block->lists, 0, sizeof block->lists);
    // The block's address travels as the context, which lets the listener compare it with the
    // active block.
    block->listener = VxPad_AddMessageFunction(sysTouchListener, reinterpret_cast<std::uintptr_t>(block));
    g_active = block;
    return true;
}

// Removes the listener and lets go of the block, but leaves its records as they are; sysTouchStart
// clears them.
void sysTouchStop()
{
    if (g_active == nullptr)
        return;
    if (g_active->listener != nullptr)
        VxPad_RemoveMessageFunction(g_active->listener);
    g_active->listener = nullptr;
    g_active = nullptr;
}

SysTouch* sysTouchGetActive() { return g_active; }

int sysTouchListener(int message, std::uintptr_t context, std::uintptr_t kind, std::uintptr_t record)
{
    auto* block = reinterpret_cast<SysTouch*>(context);
    if (message != kSysTouchMessageFront && message != kSysTouchMessageBack)
        return 0;
    // Only the active block collects; a listener left behind by a block that
    // is no longer active hears nothing.
    if (block == nullptr || block != g_active || record == 0)
        return 0;
    // The kind later becomes a shift count and a list index, so unknown values are dropped here,
    // before the narrowing to int.
    const bool known = (kind >= kSysTouchTouch && kind <= kSysTouchPinch) || kind == kSysTouchValue;
    if (!known)
        return 0;
    arrive(*block, message == kSysTouchMessageFront ? kSysTouchFront : kSysTouchBack, static_cast<int>(kind),
           reinterpret_cast<const std::uint8_t*>(record));
    return 0;
}

// Clearing the lists also clears their taken bits, so a take lasts until the next call. Entries
// follow slot order, not arrival: drags in slots 0 and 3 give a drag list of 0, 3 with count 2. A
// slot enters a list at most once per kind.
void sysTouchFrameBegin()
{
    if (g_active == nullptr)
        return;
    std::memset(g_active->lists, 0, sizeof g_active->lists);
    for (int panel = 0; panel < 2; ++panel)
        for (int i = 0; i < kSysTouchRecords; ++i) {
            const std::uint32_t events = g_active->touches[panel][i].events;
            for (int kind = 0; kind < kSysTouchKinds; ++kind) {
                if ((events & (1u << kind)) == 0)
                    continue;
                TouchEventList& list = g_active->lists[panel][kind];
                list.index[list.count++] = static_cast<std::uint8_t>(i);
            }
        }
}

void sysTouchFrameEnd()
{
    if (g_active == nullptr)
        return;
    // A touch lives while the platform reports it every frame.
    for (auto& panel : g_active->touches)
        for (TouchRecord& r : panel) {
            // Clearing the bits starts the test for the next frame: a record still without bits at
            // the next call had no message in between and is freed, and its hold time goes with
            // it.
            if (r.id < 0 || r.events == 0)
                freeRecord(r);
            else
                r.events = 0;
        }
}

int sysTouchEventCount(int kind, int panel)
{
    const TouchEventList* list = listOf(kind, panel);
    return list != nullptr ? list->count : 0;
}

// Looks without taking, so the same event stays available to sysTouchTakeNext. The pointer leads
// into the active block, where the record may be reset at the end of the frame.
TouchRecord* sysTouchGetEvent(int kind, int panel, int n)
{
    const TouchEventList* list = listOf(kind, panel);
    if (list == nullptr || n < 0 || n >= list->count)
        return nullptr;
    return entryRecord(panel, *list, n);
}

// Finds the event even if it was already taken, so the follower of a touch gets it each frame; the
// mark only keeps it from sysTouchTakeNext.
TouchRecord* sysTouchTakeEvent(int kind, int panel, int id)
{
    TouchEventList* list = listOf(kind, panel);
    if (list == nullptr)
        return nullptr;
    for (int n = 0; n < list->count; ++n) {
        TouchRecord* r = entryRecord(panel, *list, n);
        if (r->id == id) {
            // The bit is the entry's position in the list, not its record slot.
            list->taken = static_cast<std::int16_t>(list->taken | (1 << n));
            return r;
        }
    }
    return nullptr;
}

// Hands out each entry not yet taken once per frame, in list order, so several readers can share a
// kind without handling the same touch twice. Null when none is left.
TouchRecord* sysTouchTakeNext(int kind, int panel)
{
    TouchEventList* list = listOf(kind, panel);
    if (list == nullptr)
        return nullptr;
    for (int n = 0; n < list->count; ++n) {
        if ((list->taken & (1 << n)) != 0)
            continue;
        list->taken = static_cast<std::int16_t>(list->taken | (1 << n));
        return entryRecord(panel, *list, n);
    }
    return nullptr;
}

int sysTouchGetId(const TouchRecord* record) { return record != nullptr ? record->id : -1; }

void sysTouchGetTouchPos(const TouchRecord* record, float* x, float* y)
{
    scaled(record ? record->touchX : 0.0f, record ? record->touchY : 0.0f, x, y);
}

void sysTouchGetTapPos(const TouchRecord* record, float* x, float* y)
{
    scaled(record ? record->tapX : 0.0f, record ? record->tapY : 0.0f, x, y);
}

int sysTouchGetTapCount(const TouchRecord* record) { return record != nullptr ? record->tapCount : 0; }

void sysTouchGetHoldPos(const TouchRecord* record, float* x, float* y)
{
    scaled(record ? record->holdX : 0.0f, record ? record->holdY : 0.0f, x, y);
}

// Whole sixtieths of a second, with the fraction cut off: about 60 after one second.
int sysTouchGetHoldTime(const TouchRecord* record)
{
    return record != nullptr ? static_cast<int>(record->holdTime) : 0;
}

void sysTouchGetPos(const TouchRecord* record, float* x, float* y)
{
    scaled(record ? record->dragX : 0.0f, record ? record->dragY : 0.0f, x, y);
}

void sysTouchGetStartPos(const TouchRecord* record, float* x, float* y)
{
    scaled(record ? record->dragStartX : 0.0f, record ? record->dragStartY : 0.0f, x, y);
}

void sysTouchGetDragStep(const TouchRecord* record, float* dx, float* dy)
{
    if (dx != nullptr)
        *dx = record != nullptr ? record->dragDx : 0.0f;
    if (dy != nullptr)
        *dy = record != nullptr ? record->dragDy : 0.0f;
}

void sysTouchGetPinchCenter(const TouchRecord* record, float* x, float* y)
{
    if (record == nullptr) {
        scaled(0.0f, 0.0f, x, y);
        return;
    }
    // The midpoint is taken in fractions and scaled afterwards: fingers at 0.25 and 0.75 across
    // give 0.5, that is 960.
    scaled((record->pinchAx + record->pinchBx) * 0.5f, (record->pinchAy + record->pinchBy) * 0.5f, x, y);
}

float sysTouchGetPinchValue(const TouchRecord* record) { return record != nullptr ? record->pinchValue : 0.0f; }

// Reads the event bits directly instead of the lists, so it sees a touch as soon as its message
// arrives and none between sysTouchFrameEnd and the next message. An id of -1 accepts the first
// touch in slot order. When nothing matches it returns -1 and leaves x and y untouched.
int sysTouchGetPoint(int panel, float* x, float* y, int id, bool raw)
{
    if (g_active == nullptr || (panel != 0 && panel != 1))
        return -1;
    for (const TouchRecord& r : g_active->touches[panel]) {
        if ((r.events & kTouchEventBits) == 0 || (id != -1 && r.id != id))
            continue;
        float px = r.touchX, py = r.touchY;
        // Raw keeps the panel fractions. Otherwise a height of 0.5 becomes 540 on the front panel
        // and 249.5 on the back one, whose range runs from 54 to 445.
        if (!raw) {
            px *= 1920.0f;
            // The back panel covers a strip of the screen's height.
            py = panel == kSysTouchFront ? py * 1080.0f : py * 391.0f + 54.0f;
        }
        if (x != nullptr)
            *x = px;
        if (y != nullptr)
            *y = py;
        return r.id;
    }
    return -1;
}

// True for a front touch, a fresh decide press on pad 0 or a press of mouse button 0. The pad and
// the mouse are asked even when no touch block is active.
bool sysTouchAnyActive()
{
    if (g_active != nullptr)
        for (const TouchRecord& r : g_active->touches[kSysTouchFront]) {
            if ((r.events & kTouchEventBits) == 0)
                continue;
            // A record without an id ends the touch scan, and the answer then rests on the pad and
            // the mouse.
            if (r.id == -1)
                break;
            return true;
        }
    if (VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0)
        return true;
    return mouseStateGet().pressed[0] != 0;
}
