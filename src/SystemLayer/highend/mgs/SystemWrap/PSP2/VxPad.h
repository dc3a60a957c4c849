// The game's pad: one handheld-style pad with a 32-bit button word and two
// analogue sticks, queried as held, newly pressed and repeating, plus the
// pad message list that hands the input device messages to any number of
// listeners. Everything here runs on the main thread; the pad is updated once
// per frame by the framework's input step.
//
// Button bits: 0x0001 up, 0x0002 down, 0x0004 left, 0x0008 right, 0x0010
// start, 0x0020 select, 0x0100 left shoulder, 0x0200 right shoulder, 0x1000
// decide, 0x2000 cancel, 0x4000 and 0x8000 the two further face buttons.
#pragma once

#include <cstdint>

struct MouseState;

struct VxPadTimer {
    float heldTime = 0.0f;  // seconds the bit has been held
    float countdown = 0.0f; // seconds until the bit repeats again
};

struct VxPadStick {
    std::uint8_t xByte = 127, yByte = 127;
    float x = 0.0f, y = 0.0f; // -1 .. 1, y positive downward
};

struct VxPadState {
    std::int32_t stickMode = 0; // 0 none, 1 stick 0 and 2 stick 1 act as direction buttons
    std::int32_t valid = 0;
    std::int32_t bufferIndex = 0;
    std::uint32_t buttonWords[2] = {}; // this frame's and last frame's port buttons, alternating
    std::uint32_t repeatOwner = 0;     // the one bit that may repeat, 0 for none
    std::uint32_t held = 0, triggered = 0, repeat = 0, released = 0, longHeld = 0;
    VxPadTimer timers[32];
    float repeatDelay = 0.3f;
    float repeatInterval = 0.05f;
    float longHoldThreshold = 1.0f;
    VxPadStick sticks[2]; // 0: the right stick (actions 16-19), 1: the left stick (actions 12-15)
    std::int32_t reserved = 1;
    float reservedLevel = 1.0f;
    std::int32_t vibrationMode = 0;
    float vibrationStrength = 0.0f;
    float vibrationDuration = 0.0f;
};

// The decide and cancel masks: set by VxPad_Init, passed by callers to the
// queries.
extern std::uint32_t vxPadDecideMask;
extern std::uint32_t vxPadCancelMask;

// Stick byte to value: 0 within 32 of the centre, then linear to +-1.
extern float vxPadAnalogTable[256];

// Initialises the input devices and the pad; a negative port result stops
// early and is returned.
int VxPad_Init(int mode);
void VxPad_Term();
// Pad 0 is the only one; null for any other index or before VxPad_Init.
VxPadState* VxPad_Get(int index = 0);
void VxPad_Update(float frameRate, int index = 0);
MouseState* VxPad_GetPointer();

// A null pad means pad 0. With no pad every query answers 0.
std::uint32_t VxPad_IsHeld(const VxPadState* pad, std::uint32_t mask);
// Exactly the decide mask also answers it while a list row was clicked.
std::uint32_t VxPad_IsTriggered(const VxPadState* pad, std::uint32_t mask);
std::uint32_t VxPad_IsRepeat(const VxPadState* pad, std::uint32_t mask);
// Stick 0 or 1, axis 0 (x) or 1 (y, positive downward); 0 otherwise.
float VxPad_GetStick(const VxPadState* pad, int stick, int axis);

void VxPad_ResetVibration();
// Only slot 0 is accepted; returns the slot.
int VxPad_SetVibration(int slot, float strength, float duration);

// ---- pad message list ---------------------------------------------------------

using VxPadMessageFunction = int (*)(int message, std::uintptr_t context, std::uintptr_t a, std::uintptr_t b);

struct VxPadMessageEntry {
    VxPadMessageFunction function = nullptr;
    std::uintptr_t context = 0;
    VxPadMessageEntry* next = nullptr;
    VxPadMessageEntry* previous = nullptr;
};

VxPadMessageEntry* VxPad_AddMessageFunction(VxPadMessageFunction function, std::uintptr_t context);
// 1, or -1 for a null entry.
int VxPad_RemoveMessageFunction(VxPadMessageEntry* entry);

// Registers the dispatcher as the input device's message function and
// empties the list.
void VxPad_MessageInit();
VxPadMessageEntry* VxPad_MessageFunctionAdd(VxPadMessageFunction function, std::uintptr_t context);
void VxPad_MessageFunctionRemove(VxPadMessageEntry* entry);
void VxPad_MessageFunctionClear();
// Calls every entry, newest first, with its own context. Returns 0.
int VxPad_DispatchMessage(int message, std::uintptr_t user, std::uintptr_t a, std::uintptr_t b);

// ---- the update itself (the pad update reads the port, then runs this) ---------

// Port 0's stick bytes as the port keeps them.
struct VxPadPortInput {
    std::uint32_t buttons = 0;
    std::uint8_t rightX = 127, rightY = 127, leftX = 127, leftY = 127;
};

// Fills the analogue table with the given dead zone around the centre.
void vxPadBuildAnalogTable(int deadZone);
// Zeroes the words and timers, centres the sticks, marks the pad valid.
void vxPadReset(VxPadState& pad);
// One frame of the pad at the given frame rate.
void vxPadStep(VxPadState& pad, float frameRate, const VxPadPortInput& port);
