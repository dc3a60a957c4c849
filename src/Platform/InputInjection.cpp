/*
 * Builds SDL events by hand and queues them, and drives SDL's virtual joysticks. An inject
 * function fills a zeroed SDL_Event, marks it with the game window's id and hands it to push(),
 * which adds the time and queues it. Controllers are known by their device instance ids: attaching
 * opens the new device and records the handle, the state setters look that handle up, and
 * detaching removes both.
 */
#include "Platform/InputInjection.h"

#include <SDL.h>

#include <cstring>
#include <map>

#include "Platform/Events.h"
#include "Platform/WindowInternal.h"

namespace platform {
namespace {

// An entry lasts from a successful attach to the detach. SDL's virtual setters need an open
// joystick, so the handle stays open that long.
std::map<int, SDL_Joystick*> g_virtual; // device id -> our own handle on it

Uint32 windowId()
{
    SDL_Window* window = internal::sdlWindow();
    return window ? SDL_GetWindowID(window) : 0;
}

void push(SDL_Event& event)
{
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

// Expects a single button; a value that matches no case gives 0, which is no SDL button number.
Uint8 sdlButton(unsigned bit)
{
    switch (bit) {
    case kMouseLeft: return SDL_BUTTON_LEFT;
    case kMouseMiddle: return SDL_BUTTON_MIDDLE;
    case kMouseRight: return SDL_BUTTON_RIGHT;
    case kMouseX1: return SDL_BUTTON_X1;
    case kMouseX2: return SDL_BUTTON_X2;
    default: return 0;
    }
}

// Device indices shift as controllers come and go, so the index is searched anew from the lasting
// instance id; -1 when the device is gone.
int deviceIndexOf(int id)
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return i;
    }
    return -1;
}

SDL_Joystick* handleOf(int id)
{
    auto it = g_virtual.find(id);
    return it == g_virtual.end() ? nullptr : it->second;
}

} // namespace

void injectKey(int usage, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // SDL numbers its scancodes by the USB HID keyboard page, so a plain cast converts the usage:
    // usage 4 is SDL_SCANCODE_A.
    event.key.keysym.scancode = static_cast<SDL_Scancode>(usage);
    event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(usage));
    push(event);
}

void injectMouseMotion(int x, int y, int dx, int dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId();
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    push(event);
}

void injectMouseButton(unsigned button, bool down, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId();
    event.button.button = sdlButton(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    push(event);
}

void injectMouseWheel(int steps)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = windowId();
    event.wheel.y = steps;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(event);
}

void injectMouseInWindow(bool inside)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId();
    event.window.event = inside ? SDL_WINDOWEVENT_ENTER : SDL_WINDOWEVENT_LEAVE;
    push(event);
}

void injectTextEditing(const std::string& text, int cursor)
{
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = windowId();
    // SDL's 32-byte field takes at most 31 bytes of text; the zeroed event supplies the terminator
    // that strncpy leaves out for longer text.
    std::strncpy(event.edit.text, text.c_str(), sizeof event.edit.text - 1);
    event.edit.start = cursor;
    event.edit.length = 0;
    push(event);
}

void injectTextInput(const std::string& text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = windowId();
    std::strncpy(event.text.text, text.c_str(), sizeof event.text.text - 1);
    push(event);
}

void injectFocus(bool gained)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId();
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    push(event);
}

int virtualControllerAttach(bool gamepad, int axes, int buttons, int hats)
{
    const SDL_JoystickType type = gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    if (gamepad) {
        // A gamepad overrides the caller's counts. Its D-pad is four buttons, so it needs no hat,
        // and the last of them is number 14, which makes 15 buttons.
        axes = SDL_CONTROLLER_AXIS_MAX;
        buttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
        hats = 0;
    }
    const int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
    if (index < 0)
        return -1;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        // Without a handle the device could not be driven, so it is unplugged again rather than
        // left behind.
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    const int id = SDL_JoystickInstanceID(joystick);
    g_virtual[id] = joystick;
    return id;
}

bool virtualControllerDetach(int id)
{
    // Both lookups come before any change, so an unknown id alters nothing.
    SDL_Joystick* joystick = handleOf(id);
    const int index = deviceIndexOf(id);
    if (!joystick || index < 0)
        return false;
    g_virtual.erase(id);
    SDL_JoystickClose(joystick);
    return SDL_JoystickDetachVirtual(index) == 0;
}

bool virtualControllerAxis(int id, int axis, int value)
{
    SDL_Joystick* joystick = handleOf(id);
    // The cast keeps 16 bits: 32767 passes unchanged, but 32768 would turn into -32768. SDL
    // applies the value at its next joystick update.
    return joystick && SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value)) == 0;
}

bool virtualControllerButton(int id, int button, bool down)
{
    SDL_Joystick* joystick = handleOf(id);
    return joystick && SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0) == 0;
}

bool virtualControllerHat(int id, int hat, unsigned bits)
{
    SDL_Joystick* joystick = handleOf(id);
    return joystick && SDL_JoystickSetVirtualHat(joystick, hat, static_cast<Uint8>(bits)) == 0;
}

} // namespace platform
