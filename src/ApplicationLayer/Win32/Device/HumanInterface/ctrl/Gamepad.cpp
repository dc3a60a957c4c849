/*
 * Turns the selected binding set into the input of an emulated pad. Reading a port polls the
 * controllers, updates the actions, composes gamepad 0 from them, converts it to a sample with
 * byte-sized sticks and folds that into the port's state. The port getters return only what the
 * last read stored, so hidReadPort has to run before them. Controllers and bindings must have been
 * set up through stmCtrlSetSamplingMode; without a selected set the pad reads as at rest.
 */
#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Gamepad.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"
#include "Platform/Clock.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

// Pad button bit of each of the first twelve actions.
constexpr std::uint16_t kActionButtons[12] = {
    0x0001, 0x0002, 0x0004, 0x0008, 0x1000, 0x2000, 0x4000, 0x8000, 0x0020, 0x0010, 0x0100, 0x0200,
};

GamepadState g_gamepads[kGamepadCount];
PadPortState g_ports[kPadPortCount];
PadSample g_lastSample;

// A stick action's analogue level: nothing up to 0.01, full beyond 0.75.
bool stickLevel(const ActionState& action, std::int16_t sign, std::int16_t& axis)
{
    const float v = action.value;
    // Returning without touching the axis lets the other direction of the pair keep its value. The
    // negated comparison also rejects a NaN.
    if (!(v > 0.01f))
        return false;
    const float s = v > 0.75f ? 1.0f : v / 0.75f;
    // A value of 0.375 scales to 0.5 and gives 16383, or -16383 with sign -1. The extremes are
    // 32767 and -32767, so the sign change cannot overflow.
    axis = static_cast<std::int16_t>(sign * static_cast<std::int32_t>(s * 32767.0f));
    return true;
}

// Maps -32767 to 0, rest to 128 and 32767 to 255.
std::uint8_t stickXByte(std::int16_t axis) { return static_cast<std::uint8_t>((axis + 32768) / 256); }
// Y is flipped, so 32767 gives 0 and -32767 gives 255; rest is 255 - 128 = 127, one less than on
// X.
std::uint8_t stickYByte(std::int16_t axis) { return static_cast<std::uint8_t>(255 - (axis + 32768) / 256); }

bool validPort(int port) { return port >= 0 && port < kPadPortCount; }

void resetPort(PadPortState& port) { port = PadPortState{}; }

} // namespace

void gamepadCompose(const ActionState (&actions)[kActionCount], GamepadState& out)
{
    out = GamepadState{};
    for (int i = 0; i < 12; ++i) {
        if (actions[i].state & 0x80)
            out.buttons |= kActionButtons[i];
    }
    // Within each pair the second one wins when both are pushed, so holding
    // both directions of a stick reads as the negative one.
    stickLevel(actions[12], +1, out.leftY);
    stickLevel(actions[13], -1, out.leftY);
    stickLevel(actions[15], +1, out.leftX);
    stickLevel(actions[14], -1, out.leftX);
    stickLevel(actions[16], +1, out.rightY);
    stickLevel(actions[17], -1, out.rightY);
    stickLevel(actions[19], +1, out.rightX);
    stickLevel(actions[18], -1, out.rightX);
}

void padSampleFromGamepad(const GamepadState& gamepad, PadSample& out)
{
    out.timeStamp = 0;
    out.buttons = gamepad.buttons;
    out.leftX = stickXByte(gamepad.leftX);
    out.leftY = stickYByte(gamepad.leftY);
    out.rightX = stickXByte(gamepad.rightX);
    out.rightY = stickYByte(gamepad.rightY);
}

void padPortFold(PadPortState& port, const PadSample& sample)
{
    port.buttons = sample.buttons;
    // Must be computed before lastButtons is overwritten. With 0x0001 held before and 0x1001 now,
    // only 0x1000 is new; folding the same sample again gives 0.
    port.newlyPressed = sample.buttons & ~port.lastButtons;
    port.lastButtons = sample.buttons;
    port.rightX = sample.rightX;
    port.rightY = sample.rightY;
    port.leftX = sample.leftX;
    port.leftY = sample.leftY;
}

int stmCtrlSetSamplingMode(int mode)
{
    diagPrint("stmCtrlSetSamplingMode(%d)\n", mode);
    // Enumeration comes first because the binding sets are built from the controller list it
    // leaves.
    ksControllerManagerEnumerate();
    for (GamepadState& gamepad : g_gamepads)
        gamepad = GamepadState{};
    ksControllerLoadBindings();
    ksControllerSaveBindings();
    return 0;
}

int hidInitPort(int mode)
{
    stmCtrlSetSamplingMode(mode);
    // This clears lastButtons too, so a button held through the call counts as newly pressed at
    // the next read.
    resetPort(g_ports[0]);
    return 0;
}

int hidSample(int port, PadSample* out, int capacity)
{
    ksControllerManager& manager = ksControllerManagerGet();
    for (ksController* controller : manager.controllers)
        controller->read();
    // The actions are evaluated from what read() has just fetched, so this must follow the loop.
    // Microseconds are divided down to the millisecond timer that upTick uses.
    ksControllerUpdateActions(static_cast<std::uint32_t>(platform::clockMicroseconds() / 1000));
    GamepadState& gamepad = g_gamepads[0];
    if (manager.selected)
        gamepadCompose(manager.selected->actions, gamepad);
    else
        gamepad = GamepadState{};
    PadSample sample;
    padSampleFromGamepad(gamepad, sample);
    if (out)
        *out = sample;
    if (manager.currentMouse)
        mouseStateUpdate(*manager.currentMouse);
    return 1;
}

void hidReadPort(int port)
{
    // An invalid port returns before sampling, so the controllers are not polled either.
    if (!validPort(port))
        return;
    PadSample sample;
    hidSample(port, &sample, 1);
    padPortFold(g_ports[port], sample);
}

std::uint32_t hidGetPortButtons(int port) { return validPort(port) ? g_ports[port].buttons : 0; }

void hidGetPortRightStick(int port, std::uint8_t* x, std::uint8_t* y)
{
    // An invalid port reads as a freshly constructed state. Either pointer may be null if that
    // axis is not wanted.
    const PadPortState empty;
    const PadPortState& state = validPort(port) ? g_ports[port] : empty;
    if (x)
        *x = static_cast<std::uint8_t>(state.rightX);
    if (y)
        *y = static_cast<std::uint8_t>(state.rightY);
}

void hidGetPortLeftStick(int port, std::uint8_t* x, std::uint8_t* y)
{
    const PadPortState empty;
    const PadPortState& state = validPort(port) ? g_ports[port] : empty;
    if (x)
        *x = static_cast<std::uint8_t>(state.leftX);
    if (y)
        *y = static_cast<std::uint8_t>(state.leftY);
}

std::uint16_t hidGetPortFlags(int port, std::uint16_t mask)
{
    if (!validPort(port))
        return 0;
    // A mask of 0 selects all sixteen flags rather than none.
    return g_ports[port].flags & (mask == 0 ? 0xFFFF : mask);
}

const GamepadState& hidGetGamepad(int index)
{
    // An index out of range falls back to gamepad 0, so the reference is valid for any argument.
    return g_gamepads[index >= 0 && index < kGamepadCount ? index : 0];
}
