// The emulated handheld pad: the twenty actions become one gamepad word with
// four stick values, offered as a console-style pad sample that fills the pad
// port read by the pad wrapper.
#pragma once

#include <cstdint>

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/ControllerBindings.h"

struct GamepadState {
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0, rightTrigger = 0; // never set
    std::int16_t leftX = 0, leftY = 0;              // -32767 .. 32767, y positive up
    std::int16_t rightX = 0, rightY = 0;
};

struct PadSample {
    std::uint64_t timeStamp = 0; // left 0
    std::uint32_t buttons = 0;
    std::uint8_t leftX = 128, leftY = 127; // 0 .. 255, y growing downward
    std::uint8_t rightX = 128, rightY = 127;
};

struct PadPortState {
    std::uint32_t buttons = 0;
    std::uint16_t rightX = 127, rightY = 127; // 0 .. 255, centre 127
    std::uint16_t leftX = 127, leftY = 127;
    std::uint32_t lastButtons = 0; // the previous sample's buttons
    std::uint32_t newlyPressed = 0;
    std::uint16_t flags = 0;
    float levels[3] = {1.0f, 0.5f, 0.25f};
};

constexpr int kPadPortCount = 4;
constexpr int kGamepadCount = 5;

// Composes the gamepad word and sticks from the actions' states and values.
void gamepadCompose(const ActionState (&actions)[kActionCount], GamepadState& out);

// The console pad bytes of a composed state (left stick first).
void padSampleFromGamepad(const GamepadState& gamepad, PadSample& out);

// Folds one sample into a port record: the buttons, the bits new since the
// last sample, and the stick bytes.
void padPortFold(PadPortState& port, const PadSample& sample);

// ---- the device layer's entry points ----------------------------------------

// The full (re)initialisation: re-enumerates the devices, resets the gamepad
// records, reads the bindings from the settings file and writes them back.
// The mode is only logged. Returns 0.
int stmCtrlSetSamplingMode(int mode);

// stmCtrlSetSamplingMode, then pad port 0 reset. Returns 0. Called by the pad
// initialisation and whenever an input device is added or removed.
int hidInitPort(int mode);

// Takes one pad sample into the port record.
void hidReadPort(int port);

std::uint32_t hidGetPortButtons(int port);
// Each output may be null.
void hidGetPortRightStick(int port, std::uint8_t* x, std::uint8_t* y);
void hidGetPortLeftStick(int port, std::uint8_t* x, std::uint8_t* y);
// The port flags AND mask; mask 0 means all flags.
std::uint16_t hidGetPortFlags(int port, std::uint16_t mask);

// Runs one input step: reads every controller, composes the gamepad state,
// fills the sample and updates the pointer record. Always one sample.
int hidSample(int port, PadSample* out, int capacity);

// The composed gamepad records (record 0 is the one composed).
const GamepadState& hidGetGamepad(int index);
