/*
 * Turns one frame of port input into the button words and stick values that the queries answer
 * from, and passes input device messages on to registered listeners. VxPad_Init has to run first:
 * it builds the analogue table, creates the shared pad in g_pad and hooks up the message
 * dispatcher. After that VxPad_Update reads the port once a frame and gives the result to
 * vxPadStep, which compares it with the previous frame's word. The listeners form a separate
 * doubly linked list that starts at g_messageHead and does not touch the pad.
 */
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

#include <cmath>
#include <new>

#include "ApplicationLayer/Win32/Device/HumanInterface/HumanInterfaceDevice.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Gamepad.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "SystemLayer/core/memory/GameMemory.h"

std::uint32_t vxPadDecideMask = 0x1000;
std::uint32_t vxPadCancelMask = 0x2000;
float vxPadAnalogTable[256];

namespace {

constexpr std::uint32_t kUp = 0x0001;
constexpr std::uint32_t kDown = 0x0002;
constexpr std::uint32_t kLeft = 0x0004;
constexpr std::uint32_t kRight = 0x0008;

// Stick bytes outside 80 .. 175 count as a pushed direction in stick mode.
constexpr std::uint8_t kStickLow = 80;
constexpr std::uint8_t kStickHigh = 175;

// Owned here: created by VxPad_Init and deleted by VxPad_Term. It stays null when the allocation
// fails, so users of it check for null.
VxPadState* g_pad = nullptr;
VxPadMessageEntry* g_messageHead = nullptr;

const VxPadState* padOrDefault(const VxPadState* pad) { return pad ? pad : g_pad; }

bool outsideCentre(std::uint8_t value) { return value < kStickLow || value > kStickHigh; }

} // namespace

// With a dead zone of 32 the span is 96, so byte 208 lies 80 from the centre and gives (80 - 32) /
// 96 = 0.5. Byte 0 reaches exactly -1, while byte 255 is only 127 away and stops at 95/96. The
// dead zone must stay below 128, or the span is no longer positive.
void vxPadBuildAnalogTable(int deadZone)
{
    const float span = static_cast<float>(128 - deadZone);
    for (int b = 0; b < 256; ++b) {
        const int i = b - 128;
        const int magnitude = i < 0 ? -i : i;
        float value = 0.0f;
        if (magnitude >= deadZone)
            value = static_cast<float>(magnitude - deadZone) / span;
        vxPadAnalogTable[b] = i < 0 ? -value : value;
    }
}

void vxPadReset(VxPadState& pad)
{
    // Both words are cleared, so bufferIndex can keep its value. A button still down at the next
    // step then counts as newly pressed.
    pad.buttonWords[0] = pad.buttonWords[1] = 0;
    pad.repeatOwner = 0;
    pad.held = pad.triggered = pad.repeat = pad.released = pad.longHeld = 0;
    for (VxPadTimer& timer : pad.timers)
        timer = VxPadTimer{};
    for (VxPadStick& stick : pad.sticks)
        stick = VxPadStick{};
    pad.vibrationMode = 0;
    pad.valid = 1;
}

void vxPadStep(VxPadState& pad, float frameRate, const VxPadPortInput& port)
{
    // Seconds per frame, the unit of all the timers; the frame rate must not be zero.
    const float t = 1.0f / frameRate;
    // Flips between 0 and 1, so this frame's word overwrites the one from two frames ago and the
    // other slot still holds last frame's.
    pad.bufferIndex ^= 1;
    std::uint32_t current = port.buttons;

    pad.sticks[0].xByte = port.rightX;
    pad.sticks[0].yByte = port.rightY;
    pad.sticks[1].xByte = port.leftX;
    pad.sticks[1].yByte = port.leftY;
    for (VxPadStick& stick : pad.sticks) {
        stick.x = vxPadAnalogTable[stick.xByte];
        stick.y = vxPadAnalogTable[stick.yByte];
    }

    // In stick mode one stick also acts as the direction buttons; a half push
    // repeats more slowly than a full one.
    float strength = 1.0f;
    if (pad.stickMode == 1 || pad.stickMode == 2) {
        const VxPadStick& stick = pad.sticks[pad.stickMode - 1];
        if (stick.xByte < kStickLow)
            current |= kLeft;
        if (stick.xByte > kStickHigh)
            current |= kRight;
        if (stick.yByte < kStickLow)
            current |= kUp;
        if (stick.yByte > kStickHigh)
            current |= kDown;
        // Pushed axes multiply, so a diagonal with both values at 0.5 gives a strength of 0.25. An
        // axis inside the centre range leaves the strength alone. The result slows the repeat of
        // every bit this frame, not just the directions.
        if (outsideCentre(stick.xByte))
            strength = std::fabs(stick.x);
        if (outsideCentre(stick.yByte))
            strength *= std::fabs(stick.y);
    }

    // Stored with the stick directions merged in, so pushing or centring the stick yields
    // triggered and released bits just as a button does.
    pad.buttonWords[pad.bufferIndex] = current;
    const std::uint32_t last = pad.buttonWords[pad.bufferIndex ^ 1];
    pad.held = current;
    pad.triggered = current & ~last;
    pad.released = last & ~current;
    const std::uint32_t heldBoth = current & last;

    // Taken before the timers advance, to be compared with the same test after them.
    std::uint32_t longBefore = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (pad.timers[bit].heldTime > pad.longHoldThreshold)
            longBefore |= 1u << bit;
    }
    // Drops the owner once it is released. The loop below then gives the repeat to the highest bit
    // that is down.
    pad.repeatOwner &= heldBoth;

    // Only one button repeats at a time: the first to be pressed (the highest
    // bit among those pressed together) owns the repeat until it is released.
    for (int bit = 31; bit >= 0; --bit) {
        const std::uint32_t mask = 1u << bit;
        VxPadTimer& timer = pad.timers[bit];
        if (pad.triggered & mask) {
            if (pad.repeatOwner == 0)
                pad.repeatOwner = mask;
            // Held time starts at 0 on the press frame and grows from the next one. The owner's
            // repeat bit is set at once, so a press also counts as the first repeat.
            timer.heldTime = 0.0f;
            timer.countdown = pad.repeatDelay;
            if (pad.repeatOwner == mask)
                pad.repeat |= mask;
            else
                pad.repeat &= ~mask;
        } else if (heldBoth & mask) {
            if (pad.repeatOwner == 0)
                pad.repeatOwner = mask;
            // Bits that do not own the repeat keep their timers running too, so one that inherits
            // it carries on from its own countdown.
            timer.heldTime += t;
            timer.countdown -= t;
            if (timer.countdown < 0.0f) {
                // At the default times a full push waits 0.3 - 0.25 * 1 = 0.05 s and a strength of
                // 0.5 waits 0.175 s. The countdown is set afresh, so time overshot below zero is
                // dropped.
                timer.countdown = pad.repeatDelay - (pad.repeatDelay - pad.repeatInterval) * strength;
                if (pad.repeatOwner == mask)
                    pad.repeat |= mask;
                else
                    pad.repeat &= ~mask;
            } else {
                pad.repeat &= ~mask;
            }
        } else {
            timer.heldTime = 0.0f;
            timer.countdown = 0.0f;
            pad.repeat &= ~mask;
        }
    }

    std::uint32_t longNow = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (pad.timers[bit].heldTime > pad.longHoldThreshold)
            longNow |= 1u << bit;
    }
    // The two masks differ only on the frame a bit crosses the threshold, so longHeld is set for a
    // single frame per hold. The mask with held removes the opposite change on release.
    pad.longHeld = (longBefore ^ longNow) & pad.held;
}

int VxPad_Init(int mode)
{
    const int result = hidInitPort(mode);
    if (result < 0)
        return result;
    vxPadDecideMask = 0x1000;
    vxPadCancelMask = 0x2000;
    setControlScheme(1);
    vxPadBuildAnalogTable(32);
    // A repeated call keeps the existing object, so pointers from VxPad_Get stay valid while its
    // contents return to the defaults.
    if (!g_pad)
        g_pad = new (std::nothrow) VxPadState;
    if (g_pad) {
        *g_pad = VxPadState{};
        g_pad->bufferIndex = 0;
        vxPadReset(*g_pad);
    }
    // Empties the listener list, so listeners have to be added after VxPad_Init.
    VxPad_MessageInit();
    return 0;
}

void VxPad_Term()
{
    VxPad_MessageFunctionClear();
    delete g_pad;
    g_pad = nullptr;
}

VxPadState* VxPad_Get(int index) { return index == 0 ? g_pad : nullptr; }

void VxPad_Update(float frameRate, int index)
{
    VxPadState* pad = VxPad_Get(index);
    if (!pad)
        return;
    // Cleared ahead of the new input, so a list click counts as decide only until the next update.
    mouseStateGet().clickAsDecide = 0;
    hidReadPort(index);
    VxPadPortInput port;
    port.buttons = hidGetPortButtons(index);
    hidGetPortRightStick(index, &port.rightX, &port.rightY);
    hidGetPortLeftStick(index, &port.leftX, &port.leftY);
    vxPadStep(*pad, frameRate, port);
}

MouseState* VxPad_GetPointer() { return &mouseStateGet(); }

std::uint32_t VxPad_IsHeld(const VxPadState* pad, std::uint32_t mask)
{
    pad = padOrDefault(pad);
    return pad ? (mask & pad->held) : 0;
}

std::uint32_t VxPad_IsTriggered(const VxPadState* pad, std::uint32_t mask)
{
    // Tested before the pad, so a click answers even when no pad exists. A combined mask such as
    // 0x3000 does not match and reads the triggered bits alone.
    if (mask == vxPadDecideMask && mouseStateGet().clickAsDecide)
        return vxPadDecideMask;
    pad = padOrDefault(pad);
    return pad ? (mask & pad->triggered) : 0;
}

std::uint32_t VxPad_IsRepeat(const VxPadState* pad, std::uint32_t mask)
{
    pad = padOrDefault(pad);
    return pad ? (mask & pad->repeat) : 0;
}

float VxPad_GetStick(const VxPadState* pad, int stick, int axis)
{
    pad = padOrDefault(pad);
    if (!pad || stick < 0 || stick > 1 || axis < 0 || axis > 1)
        return 0.0f;
    return axis == 0 ? pad->sticks[stick].x : pad->sticks[stick].y;
}

void VxPad_ResetVibration()
{
    if (!g_pad)
        return;
    g_pad->vibrationMode = 3;
    g_pad->vibrationStrength = 0.0f;
    g_pad->vibrationDuration = 0.1f;
}

int VxPad_SetVibration(int slot, float strength, float duration)
{
    if (slot != 0 || !g_pad)
        return slot;
    // A negative duration selects mode 7 with a fixed duration of 1; zero and above use mode 3
    // with the caller's value. Strength is capped at 1 but has no lower bound.
    if (duration < 0.0f) {
        g_pad->vibrationMode = 7;
        g_pad->vibrationDuration = 1.0f;
    } else {
        g_pad->vibrationMode = 3;
        g_pad->vibrationDuration = duration;
    }
    g_pad->vibrationStrength = strength < 1.0f ? strength : 1.0f;
    return slot;
}

// ---- pad message list ---------------------------------------------------------

void VxPad_MessageInit()
{
    hidSetMessageFunction(VxPad_DispatchMessage, 0);
    VxPad_MessageFunctionClear();
}

VxPadMessageEntry* VxPad_MessageFunctionAdd(VxPadMessageFunction function, std::uintptr_t context)
{
    // The list owns the block, and the returned pointer is the handle for removal. An entry added
    // during a dispatch goes in at the head, so it first hears the following message.
    void* block = hookAllocAligned(sizeof(VxPadMessageEntry), 64, "VxPad_MessageFunction_Entry");
    if (!block)
        return nullptr;
    VxPadMessageEntry* entry = new (block) VxPadMessageEntry;
    entry->function = function;
    entry->context = context;
    entry->next = g_messageHead;
    if (g_messageHead)
        g_messageHead->previous = entry;
    g_messageHead = entry;
    return entry;
}

// The entry must still be in the list, as its links are read and its memory is then freed. One
// without a predecessor is the head, so the head moves on to its successor.
void VxPad_MessageFunctionRemove(VxPadMessageEntry* entry)
{
    if (!entry)
        return;
    if (entry->previous)
        entry->previous->next = entry->next;
    else if (g_messageHead == entry)
        g_messageHead = entry->next;
    if (entry->next)
        entry->next->previous = entry->previous;
    // The entry was built by placement new in a hookAllocAligned block, so it is destroyed by hand
    // and given back with hookFree instead of delete.
    entry->~VxPadMessageEntry();
    hookFree(entry);
}

void VxPad_MessageFunctionClear()
{
    while (g_messageHead)
        VxPad_MessageFunctionRemove(g_messageHead);
}

// The listeners' return values are ignored, so none of them can keep a message from the rest.
int VxPad_DispatchMessage(int message, std::uintptr_t user, std::uintptr_t a, std::uintptr_t b)
{
    for (VxPadMessageEntry* entry = g_messageHead; entry;) {
        VxPadMessageEntry* next = entry->next; // a listener may remove itself
        if (entry->function)
            entry->function(message, entry->context, a, b);
        entry = next;
    }
    return 0;
}

VxPadMessageEntry* VxPad_AddMessageFunction(VxPadMessageFunction function, std::uintptr_t context)
{
    return VxPad_MessageFunctionAdd(function, context);
}

int VxPad_RemoveMessageFunction(VxPadMessageEntry* entry)
{
    if (!entry)
        return -1;
    VxPad_MessageFunctionRemove(entry);
    return 1;
}
