/*
 * Drains SDL's queue and sorts each event into window messages, held device state or bounded
 * queues for the game to read. pumpEvents passes every event to handle, which updates the globals
 * below; the take functions empty queues and the poll functions combine held state with latched
 * presses. Controllers live in one list that openController and closeController maintain from
 * SDL's arrival and removal events. Only the window-message queue has a lock, since it alone may
 * be filled from other threads.
 */
#include "Platform/Events.h"

#include "Platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace platform {
namespace {

// SDL's button, axis, hat and scancode numbers are used directly as our own indexes and bits,
// without a translation table. These checks stop the build if the numbering ranges or hat bits
// drift apart.
static_assert(static_cast<int>(PadButton::Count) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(static_cast<int>(PadAxis::Count) == SDL_CONTROLLER_AXIS_MAX);
static_assert(kHatUp == SDL_HAT_UP && kHatRight == SDL_HAT_RIGHT && kHatDown == SDL_HAT_DOWN && kHatLeft == SDL_HAT_LEFT);
static_assert(kKeyCount >= SDL_NUM_SCANCODES);

constexpr std::size_t kKeyEventLimit = 256;
constexpr std::size_t kTextEventLimit = 64;
constexpr std::size_t kDeviceEventLimit = 64;

// Makes room by dropping the oldest entry, so a reader that stops taking events costs a fixed
// number of entries and later finds the most recent ones.
template <typename T>
void pushBounded(std::deque<T>& queue, T item, std::size_t limit)
{
    if (queue.size() >= limit)
        queue.pop_front();
    queue.push_back(std::move(item));
}

template <typename T>
bool take(std::deque<T>& queue, T& out)
{
    if (queue.empty())
        return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

// Holds SDL handles without a destructor, so copying or moving it is harmless and closeController
// has to close the device. When gamepad is set, joystick was obtained from it and is not closed
// separately.
struct Controller {
    ControllerInfo info;
    ControllerState state;
    ControllerState latched; // buttons and hat directions since the last poll; axes unused
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* gamepad = nullptr;
};

std::mutex g_messageLock;
// Unlike the input queues this one has no limit: no window message is dropped, however long it
// waits.
std::deque<WindowMessage> g_messages;

std::uint8_t g_keys[kKeyCount] = {};
std::uint8_t g_keysPressed[kKeyCount] = {}; // since the last pollKeys
std::deque<KeyEvent> g_keyEvents;

// Holds the buttons that are down now; presses that may already be over are kept apart in
// g_mousePressed.
MouseSnapshot g_mouse;
std::uint32_t g_mousePressed = 0; // MouseButtonBits since the last pollMouse
int g_motionX = 0, g_motionY = 0;
int g_wheelX = 0, g_wheelY = 0;

std::vector<Controller> g_controllers;
std::deque<DeviceEvent> g_deviceEvents;
std::deque<TextEvent> g_textEvents;
// Keys and text wait in two queues; the text entry merges them back into
// arrival order, so a Backspace typed after a letter deletes that letter.
std::uint32_t g_inputSequence = 0;

// Goes through postWindowMessage, which takes g_messageLock, so it must not be called with that
// lock held.
void postLocal(WindowMessageType type, bool minimized = false)
{
    WindowMessage message;
    message.type = type;
    message.minimized = minimized;
    postWindowMessage(message);
}

// The pointer aims into g_controllers and is good only until a controller is added or removed.
Controller* findController(SDL_JoystickID id)
{
    for (auto& controller : g_controllers)
        if (controller.info.id == id)
            return &controller;
    return nullptr;
}

// Takes SDL's device index, which is what the arrival event carries; everything after that goes by
// the instance id, which does not shift as other devices come and go. A device that is already
// open is ignored, so a repeated arrival adds no second entry.
void openController(int deviceIndex)
{
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || findController(id) != nullptr)
        return;
    Controller controller;
    if (SDL_IsGameController(deviceIndex)) {
        controller.gamepad = SDL_GameControllerOpen(deviceIndex);
        if (controller.gamepad != nullptr)
            controller.joystick = SDL_GameControllerGetJoystick(controller.gamepad);
    }
    // Reached for devices without a gamepad mapping and for gamepads that failed to open; both are
    // then used as plain joysticks.
    if (controller.joystick == nullptr)
        controller.joystick = SDL_JoystickOpen(deviceIndex);
    if (controller.joystick == nullptr)
        return;

    SDL_Joystick* joystick = controller.joystick;
    ControllerInfo& info = controller.info;
    info.id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickGUID guid = SDL_JoystickGetGUID(joystick);
    std::memcpy(info.guid.data(), guid.data, info.guid.size());
    const char* name = controller.gamepad != nullptr ? SDL_GameControllerName(controller.gamepad) : nullptr;
    if (name == nullptr)
        name = SDL_JoystickName(joystick);
    info.name = name != nullptr ? name : "";
    info.gamepad = controller.gamepad != nullptr;
    // SDL returns a negative count on error, which would turn into a huge size in the resizes
    // below.
    info.axisCount = std::max(SDL_JoystickNumAxes(joystick), 0);
    info.buttonCount = std::max(SDL_JoystickNumButtons(joystick), 0);
    info.hatCount = std::max(SDL_JoystickNumHats(joystick), 0);

    // Start from the device's present state; events keep it current from here.
    ControllerState& state = controller.state;
    state.axes.resize(static_cast<std::size_t>(info.axisCount));
    state.buttons.resize(static_cast<std::size_t>(info.buttonCount));
    state.hats.resize(static_cast<std::size_t>(info.hatCount));
    // The latches need the same lengths as the state, because setLatched checks the index against
    // the state alone. The padButtons arrays have a fixed size and the axes have no latch.
    controller.latched.buttons.resize(state.buttons.size());
    controller.latched.hats.resize(state.hats.size());
    for (int i = 0; i < info.axisCount; ++i)
        state.axes[static_cast<std::size_t>(i)] = SDL_JoystickGetAxis(joystick, i);
    for (int i = 0; i < info.buttonCount; ++i)
        state.buttons[static_cast<std::size_t>(i)] = SDL_JoystickGetButton(joystick, i);
    for (int i = 0; i < info.hatCount; ++i)
        state.hats[static_cast<std::size_t>(i)] = SDL_JoystickGetHat(joystick, i);
    if (controller.gamepad != nullptr) {
        for (int i = 0; i < SDL_CONTROLLER_AXIS_MAX; ++i)
            state.padAxes[static_cast<std::size_t>(i)] =
                SDL_GameControllerGetAxis(controller.gamepad, static_cast<SDL_GameControllerAxis>(i));
        for (int i = 0; i < SDL_CONTROLLER_BUTTON_MAX; ++i)
            state.padButtons[static_cast<std::size_t>(i)] =
                SDL_GameControllerGetButton(controller.gamepad, static_cast<SDL_GameControllerButton>(i));
    }

    g_controllers.push_back(std::move(controller));
    // info still refers to the moved-from local; its id is a plain integer, which a move merely
    // copies, so it remains readable.
    pushBounded(g_deviceEvents, DeviceEvent{true, info.id}, kDeviceEventLimit);
    postLocal(WindowMessageType::DeviceChange);
}

// Takes the instance id, unlike openController. An id that was never opened, or is already closed,
// produces neither a device event nor a message.
void closeController(SDL_JoystickID id)
{
    auto it = std::find_if(g_controllers.begin(), g_controllers.end(),
                           [&](const Controller& c) { return c.info.id == id; });
    if (it == g_controllers.end())
        return;
    // A joystick obtained through a gamepad belongs to that gamepad, so exactly one of the two
    // close calls is made.
    if (it->gamepad != nullptr)
        SDL_GameControllerClose(it->gamepad);
    else
        SDL_JoystickClose(it->joystick);
    g_controllers.erase(it);
    pushBounded(g_deviceEvents, DeviceEvent{false, id}, kDeviceEventLimit);
    postLocal(WindowMessageType::DeviceChange);
}

// Ignores an index beyond what the device reported when it was opened. T is deduced from the
// container and from the value, so both must agree, which is why callers cast the value.
template <typename T>
void setAt(std::vector<T>& values, int index, T value)
{
    if (index >= 0 && static_cast<std::size_t>(index) < values.size())
        values[static_cast<std::size_t>(index)] = value;
}

template <typename T, std::size_t N>
void setAt(std::array<T, N>& values, int index, T value)
{
    if (index >= 0 && static_cast<std::size_t>(index) < N)
        values[static_cast<std::size_t>(index)] = value;
}

// The held value, and in the latch every bit that went down since the last poll.
template <typename Values>
void setLatched(Values& values, Values& latched, int index, std::uint8_t value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= values.size())
        return;
    values[static_cast<std::size_t>(index)] = value;
    latched[static_cast<std::size_t>(index)] |= value;
}

// Callers pass a copy of the state as values, so the latched bits reach that one reading and the
// held state stays as it was.
template <typename Values>
void mergeLatched(Values& values, Values& latched)
{
    for (std::size_t i = 0; i < values.size() && i < latched.size(); ++i) {
        values[i] |= latched[i];
        latched[i] = 0;
    }
}

// SDL numbers its buttons in sequence while ours are bits, so the right button, SDL's 3, becomes
// 4. An unknown button gives 0, which changes nothing when set or cleared.
std::uint32_t mouseBit(std::uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_X1: return kMouseX1;
    case SDL_BUTTON_X2: return kMouseX2;
    default: return 0;
    }
}

void handleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    // Gaining focus and being restored give the same message, so the receiver may see two in a row
    // for one action.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED: postLocal(WindowMessageType::Activate, false); break;
    case SDL_WINDOWEVENT_MINIMIZED: postLocal(WindowMessageType::Activate, true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: postLocal(WindowMessageType::KillFocus); break;
    case SDL_WINDOWEVENT_CLOSE: postLocal(WindowMessageType::Close); break;
    case SDL_WINDOWEVENT_ENTER: g_mouse.inWindow = true; break;
    case SDL_WINDOWEVENT_LEAVE: g_mouse.inWindow = false; break;
    default: break;
    }
}

void handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: postLocal(WindowMessageType::Destroy); break;
    case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Scancode 0 means an unknown key; it and anything past the table are dropped before they
        // can index the arrays.
        int key = static_cast<int>(event.key.keysym.scancode);
        if (key <= 0 || key >= kKeyCount)
            break;
        bool down = event.type == SDL_KEYDOWN;
        g_keys[key] = down ? 1 : 0;
        if (down)
            g_keysPressed[key] = 1;
        // The counter is raised before use, so the first event gets 1. Text events draw from the
        // same counter, which lets the two queues be merged by it.
        pushBounded(g_keyEvents, KeyEvent{key, down, event.key.repeat != 0, ++g_inputSequence}, kKeyEventLimit);
        break;
    }

    case SDL_MOUSEMOTION:
        g_mouse.x = event.motion.x;
        g_mouse.y = event.motion.y;
        // Positions are overwritten but relative motion is summed, so several moves within one
        // pump all count until takeMouseMotion reads them.
        g_motionX += event.motion.xrel;
        g_motionY += event.motion.yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        g_mouse.x = event.button.x;
        g_mouse.y = event.button.y;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            g_mouse.buttons |= mouseBit(event.button.button);
            g_mousePressed |= mouseBit(event.button.button);
        } else {
            g_mouse.buttons &= ~mouseBit(event.button.button);
        }
        break;
    case SDL_MOUSEWHEEL: {
        // With a flipped (natural scrolling) wheel SDL reports opposite signs; undoing that keeps
        // positive y pointing away from the user.
        int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        g_wheelX += sign * event.wheel.x;
        g_wheelY += sign * event.wheel.y;
        break;
    }

    case SDL_JOYDEVICEADDED: openController(event.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED: closeController(event.jdevice.which); break;
    // A gamepad raises both joystick and controller events for one movement, so its raw arrays and
    // its fixed-layout arrays are each updated by their own cases. Events for an id that is not
    // open are ignored.
    case SDL_JOYAXISMOTION:
        if (Controller* c = findController(event.jaxis.which))
            setAt(c->state.axes, event.jaxis.axis, static_cast<std::int16_t>(event.jaxis.value));
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (Controller* c = findController(event.jbutton.which))
            setLatched(c->state.buttons, c->latched.buttons, event.jbutton.button,
                       static_cast<std::uint8_t>(event.jbutton.state));
        break;
    case SDL_JOYHATMOTION:
        if (Controller* c = findController(event.jhat.which))
            setLatched(c->state.hats, c->latched.hats, event.jhat.hat, static_cast<std::uint8_t>(event.jhat.value));
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (Controller* c = findController(event.caxis.which))
            setAt(c->state.padAxes, event.caxis.axis, static_cast<std::int16_t>(event.caxis.value));
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (Controller* c = findController(event.cbutton.which))
            setLatched(c->state.padButtons, c->latched.padButtons, event.cbutton.button,
                       static_cast<std::uint8_t>(event.cbutton.state));
        break;

    case SDL_TEXTEDITING: {
        TextEvent text;
        text.kind = TextEvent::Kind::Editing;
        text.text = event.edit.text;
        text.cursor = event.edit.start;
        text.selection = event.edit.length;
        text.sequence = ++g_inputSequence;
        pushBounded(g_textEvents, std::move(text), kTextEventLimit);
        break;
    }
    case SDL_TEXTEDITING_EXT: {
        TextEvent text;
        text.kind = TextEvent::Kind::Editing;
        if (event.editExt.text != nullptr) {
            text.text = event.editExt.text;
            // SDL hands over ownership of the long composition text, so it is freed here once it
            // has been copied. The short variant above carries its text inside the event and needs
            // no free.
            SDL_free(event.editExt.text);
        }
        text.cursor = event.editExt.start;
        text.selection = event.editExt.length;
        text.sequence = ++g_inputSequence;
        pushBounded(g_textEvents, std::move(text), kTextEventLimit);
        break;
    }
    case SDL_TEXTINPUT: {
        TextEvent text;
        text.kind = TextEvent::Kind::Input;
        text.text = event.text.text;
        text.sequence = ++g_inputSequence;
        pushBounded(g_textEvents, std::move(text), kTextEventLimit);
        break;
    }
    default: break;
    }
}

} // namespace

// Handling an event only updates state or queues something, so the loop runs until SDL has nothing
// left and window messages are acted on later.
void pumpEvents()
{
    if (!videoReady())
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        handle(event);
}

bool takeWindowMessage(WindowMessage& out)
{
    std::lock_guard lock(g_messageLock);
    return take(g_messages, out);
}

void postWindowMessage(const WindowMessage& message)
{
    std::lock_guard lock(g_messageLock);
    g_messages.push_back(message);
}

// Only a snapshot: another thread may post a message as soon as the lock is released.
std::size_t pendingWindowMessages()
{
    std::lock_guard lock(g_messageLock);
    return g_messages.size();
}

// Points at the live table, so its contents change with the next pumpEvents; copy it to compare
// two moments.
const std::uint8_t* keyboardState() { return g_keys; }

bool keyHeld(int key) { return key > 0 && key < kKeyCount && g_keys[key] != 0; }

bool takeKeyEvent(KeyEvent& out) { return take(g_keyEvents, out); }

void pollKeys(std::uint8_t (&out)[kKeyCount])
{
    // A key that went down and up since the last poll has 0 in g_keys and 1 in g_keysPressed, so
    // it reads 1 now and 0 next time. A key still held keeps reading 1 from g_keys.
    for (int key = 0; key < kKeyCount; ++key)
        out[key] = g_keys[key] | g_keysPressed[key];
    std::memset(g_keysPressed, 0, sizeof g_keysPressed);
}

MouseSnapshot mouseState() { return g_mouse; }

MouseSnapshot pollMouse()
{
    MouseSnapshot snapshot = g_mouse;
    // Only the copy gets the latched buttons; g_mouse keeps what is really held, so a finished
    // click shows in this one snapshot.
    snapshot.buttons |= g_mousePressed;
    g_mousePressed = 0;
    return snapshot;
}

void takeMouseMotion(int& dx, int& dy)
{
    dx = g_motionX;
    dy = g_motionY;
    g_motionX = g_motionY = 0;
}

void takeMouseWheel(int& dx, int& dy)
{
    dx = g_wheelX;
    dy = g_wheelY;
    g_wheelX = g_wheelY = 0;
}

std::vector<ControllerInfo> controllers()
{
    std::vector<ControllerInfo> list;
    list.reserve(g_controllers.size());
    for (const auto& controller : g_controllers)
        list.push_back(controller.info);
    return list;
}

// Leaves the latches untouched, so reading here does not take a press away from pollController.
bool controllerState(int id, ControllerState& out)
{
    const Controller* controller = findController(id);
    if (controller == nullptr)
        return false;
    out = controller->state;
    return true;
}

bool pollController(int id, ControllerState& out)
{
    Controller* controller = findController(id);
    if (controller == nullptr)
        return false;
    // The whole state is copied first and the latches are merged into that copy. Axes have no
    // latch and report their latest value.
    out = controller->state;
    mergeLatched(out.buttons, controller->latched.buttons);
    mergeLatched(out.hats, controller->latched.hats);
    mergeLatched(out.padButtons, controller->latched.padButtons);
    return true;
}

bool takeDeviceEvent(DeviceEvent& out) { return take(g_deviceEvents, out); }

bool takeTextEvent(TextEvent& out) { return take(g_textEvents, out); }

// Before the video is ready this does nothing and the request is not remembered, so it has to be
// made again afterwards.
void textInputStart()
{
    if (videoReady())
        SDL_StartTextInput();
}

void textInputStop()
{
    if (videoReady())
        SDL_StopTextInput();
}

bool textInputActive() { return videoReady() && SDL_IsTextInputActive() == SDL_TRUE; }

void textInputSetRect(int x, int y, int width, int height)
{
    if (!videoReady())
        return;
    SDL_Rect rect{x, y, width, height};
    SDL_SetTextInputRect(&rect);
}

} // namespace platform
