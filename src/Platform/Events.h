// The system's event stream, split the way the game consumes it.
//
// The operating system delivers window events and input in one queue, but
// the frame loop handles one window message per turn while the input layer
// polls device state once per frame. pumpEvents() drains the whole system
// queue every turn: window events wait in our own window-message queue for
// the window procedure, and keyboard, mouse and controller events update the
// state below at once, so input never lags behind a burst of events.
//
// The held-state reads (keyboardState, keyHeld, mouseState, controllerState)
// say what is down at the last pump. The game's once-a-frame read uses the
// polls instead (pollKeys, pollMouse, pollController): a press is latched
// until the next poll of its device reads it, so a key, button or click that
// goes down and up again between two polls still counts, in exactly one.
//
// Main thread only, except postWindowMessage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// ---- window messages ---------------------------------------------------------

enum class WindowMessageType {
    Activate,     // focus gained or window restored (minimized false), or minimised (minimized true)
    KillFocus,    // keyboard focus lost
    Close,        // the close button or the window manager asks to close
    Destroy,      // the session ends (SIGINT, SIGTERM, logout): the game must quit
    DeviceChange, // an input device arrived or left
    GraphEvent,   // posted by the movie player; object is its renderer
};

struct WindowMessage {
    WindowMessageType type = WindowMessageType::Activate;
    bool minimized = false;
    void* object = nullptr;
};

// Drains the system queue (see above). Does nothing before videoInit().
void pumpEvents();

// Takes the oldest window message; false when there is none.
bool takeWindowMessage(WindowMessage& out);

// Queues a window message behind the others; safe from any thread.
void postWindowMessage(const WindowMessage& message);

std::size_t pendingWindowMessages();

// ---- keyboard ----------------------------------------------------------------

// Keys are numbered by their USB HID usage id (the position on the keyboard,
// independent of the layout): 4 is A, 40 Return, 41 Escape, 79 to 82 the
// arrows right, left, down, up, 224 to 231 the modifiers.
constexpr int kKeyCount = 512;

// kKeyCount entries, 1 while the key is held.
const std::uint8_t* keyboardState();
bool keyHeld(int key);

struct KeyEvent {
    int key = 0;        // HID usage id
    bool down = false;
    bool repeat = false; // auto-repeat of a held key
    std::uint32_t sequence = 0; // arrival order, shared with the text events
};

// Key presses and releases in arrival order (at most 256 wait; older ones are dropped).
bool takeKeyEvent(KeyEvent& out);

// Fills out with 1 for each key held now or pressed since the previous call,
// then forgets those presses.
void pollKeys(std::uint8_t (&out)[kKeyCount]);

// ---- mouse -------------------------------------------------------------------

enum MouseButtonBits : std::uint32_t {
    kMouseLeft = 1,
    kMouseMiddle = 2,
    kMouseRight = 4,
    kMouseX1 = 8,
    kMouseX2 = 16,
};

struct MouseSnapshot {
    int x = 0; // window client pixels
    int y = 0;
    std::uint32_t buttons = 0; // MouseButtonBits
    bool inWindow = false;
};

MouseSnapshot mouseState();

// mouseState() with every button pressed since the previous call counted as
// down, then forgets those presses.
MouseSnapshot pollMouse();

// Relative motion in pixels since the last call.
void takeMouseMotion(int& dx, int& dy);

// Wheel steps since the last call; positive y is away from the user,
// positive x to the right.
void takeMouseWheel(int& dx, int& dy);

// ---- controllers -------------------------------------------------------------

// Buttons and axes of a controller the system recognises as a gamepad, in a
// fixed layout whatever the hardware.
enum class PadButton {
    South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Misc, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad,
    Count
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

// Hat bits.
enum HatBits : std::uint8_t { kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8 };

struct ControllerInfo {
    int id = -1;                       // stays the same while the device is connected
    std::array<std::uint8_t, 16> guid{}; // identifies the model, the same across restarts
    std::string name;
    bool gamepad = false;              // the fixed PadButton/PadAxis layout is available
    int axisCount = 0;
    int buttonCount = 0;
    int hatCount = 0;
};

struct ControllerState {
    std::vector<std::int16_t> axes;    // -32768 to 32767
    std::vector<std::uint8_t> buttons; // 1 while held
    std::vector<std::uint8_t> hats;    // HatBits
    std::array<std::int16_t, static_cast<int>(PadAxis::Count)> padAxes{};     // gamepads only
    std::array<std::uint8_t, static_cast<int>(PadButton::Count)> padButtons{}; // gamepads only
};

// The connected controllers, in the order they arrived.
std::vector<ControllerInfo> controllers();

// False when no controller has that id (any more).
bool controllerState(int id, ControllerState& out);

// controllerState() with every button pressed and every hat direction pushed
// since the previous call for that controller counted as down, then forgets
// them.
bool pollController(int id, ControllerState& out);

struct DeviceEvent {
    bool added = false; // false: removed
    int id = -1;
};

// Controllers that arrived or left, in order (at most 64 wait).
bool takeDeviceEvent(DeviceEvent& out);

// ---- text entry --------------------------------------------------------------

struct TextEvent {
    enum class Kind { Editing, Input };
    Kind kind = Kind::Input;
    std::string text;  // UTF-8: the composition (Editing) or the committed text (Input)
    int cursor = 0;    // Editing: cursor position in characters
    int selection = 0; // Editing: length of the selected part in characters
    std::uint32_t sequence = 0; // arrival order, shared with the key events
};

// Text events in order (at most 64 wait).
bool takeTextEvent(TextEvent& out);

void textInputStart();
void textInputStop();
bool textInputActive();
// Where the composition is drawn, in window client pixels (for the candidate list).
void textInputSetRect(int x, int y, int width, int height);

} // namespace platform
