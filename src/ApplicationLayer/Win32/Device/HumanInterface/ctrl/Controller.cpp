// The controller list over the platform's input state. The event pump keeps
// the keyboard, mouse and game controller state current; the controllers
// read it by polling once per frame, so a burst of events never delays them.
// The poll also hands over each press since the previous one: a tap shorter
// than a frame still counts in exactly one frame, however slow the frames.
// Every read polls, even while its input is ignored, so a press made in the
// background never surfaces later.
#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/KeyCodes.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "Platform/CodePage.h"
#include "Platform/Events.h"
#include "Platform/KeyCodeTable.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

// The one list that owns the controllers and their binding sets, and the shared state through
// which they meet. ksControllerManagerEnumerate fills it, each read() refreshes a device's own
// state, and ksControllerUpdateActions turns that state into actions through value(), so the reads
// must come first for a frame's actions to be current. currentKeyboard and currentMouse are
// borrowed pointers into the controller list: acquire() sets them, and they must be nulled before
// the object they name is deleted.
ksControllerManager g_manager;

// The game controllers' state as the platform last gave it. The controllers
// are read one after another on the main thread, so one record serves them
// all and a frame's read reuses its lists instead of allocating new ones.
platform::ControllerState g_controllerInput;

// The fixed identifiers of the system keyboard and mouse: the same numbers
// the original program wrote for them, so their settings sections keep their
// meaning.
constexpr std::uint8_t kSystemKeyboardGuid[16] = {0x61, 0x2B, 0x1D, 0x6F, 0xA0, 0xD5, 0xCF, 0x11,
                                                  0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
constexpr std::uint8_t kSystemMouseGuid[16] = {0x60, 0x2B, 0x1D, 0x6F, 0xA0, 0xD5, 0xCF, 0x11,
                                               0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};

constexpr std::int32_t kAxisCentre = 32768;

// Hat directions as pressed-direction bits.
constexpr std::uint32_t kPovUp = 1;
constexpr std::uint32_t kPovDown = 2;
constexpr std::uint32_t kPovLeft = 4;
constexpr std::uint32_t kPovRight = 8;

// The first three groups are little-endian numbers and the last eight bytes are printed in order,
// so leading bytes 01 02 03 04 come out as 04030201. The result takes 38 characters plus the
// terminator, which fits the 64-byte identifierText.
void formatGuid(const std::uint8_t (&g)[16], char* out, std::size_t capacity)
{
    // g[3] is widened to unsigned before the shift, because a byte of 0x80 or more shifted by 24
    // does not fit a signed int.
    const unsigned data1 = g[0] | (g[1] << 8) | (g[2] << 16) | (static_cast<unsigned>(g[3]) << 24);
    const unsigned data2 = g[4] | (g[5] << 8);
    const unsigned data3 = g[6] | (g[7] << 8);
    std::snprintf(out, capacity, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", data1, data2, data3, g[8], g[9],
                  g[10], g[11], g[12], g[13], g[14], g[15]);
}

// The device name in a fixed wide field, cut between characters (broken
// sequences become '?').
void utf8ToWide(const char* text, char16_t* out, std::size_t capacity)
{
    const std::u16string wide = platform::utf8ToUtf16Lossy(text);
    // One unit is kept for the terminator, so capacity must be at least 1; with 0 the subtraction
    // would wrap round to a huge count.
    std::size_t n = std::min(wide.size(), capacity - 1);
    // Only a cut text is trimmed. With capacity 256 and 300 units, n is 255; if unit 254 is the
    // first half of a pair, n drops to 254 and the whole character is left out.
    if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] < 0xDC00)
        --n; // keep a surrogate pair whole
    std::memcpy(out, wide.data(), n * sizeof(char16_t));
    out[n] = 0;
}

// Gives hundredths of a degree clockwise from up, or -1 when centred. Diagonals are tested before
// single directions, since a test for up alone would also match up and right together. Opposite
// directions held together resolve by test order: up with down gives 0, left with right gives
// 9000.
std::int32_t hatAngle(std::uint8_t bits)
{
    const bool up = bits & platform::kHatUp, down = bits & platform::kHatDown;
    const bool left = bits & platform::kHatLeft, right = bits & platform::kHatRight;
    if (up && right)
        return 4500;
    if (down && right)
        return 13500;
    if (down && left)
        return 22500;
    if (up && left)
        return 31500;
    if (up)
        return 0;
    if (right)
        return 9000;
    if (down)
        return 18000;
    if (left)
        return 27000;
    return -1;
}

// Direction bits of a hat angle in hundredths of a degree.
std::uint32_t povDirections(std::int32_t angle)
{
    // The centred hat is -1 and must be turned away first, or it would pass the "below 9000" test
    // and read as up.
    if (angle < 0)
        return 0;
    std::uint32_t bits = 0;
    if (angle < 9000 || angle > 27000)
        bits |= kPovUp;
    if (angle > 9000 && angle < 27000)
        bits |= kPovDown;
    if (angle == 9000)
        bits |= kPovRight;
    if (angle == 27000)
        bits |= kPovLeft;
    // The range tests above have already set up or down for a diagonal; these exact matches add
    // the sideways bit. 4500 gives up and right (9), while 13500 gives down and right (10). Exact
    // comparison is enough because hatAngle produces just the eight multiples of 4500 and -1.
    if (angle == 4500)
        bits |= kPovUp | kPovRight;
    if (angle == 31500)
        bits |= kPovUp | kPovLeft;
    if (angle == 13500)
        bits |= kPovDown | kPovRight;
    if (angle == 22500)
        bits |= kPovDown | kPovLeft;
    return bits;
}

// Keys are looked up on the current keyboard whichever controller asks, which lets a mouse's or
// game controller's binding set contain keys too. Without a keyboard, or with a code out of range,
// the key reads as up. Only the down bit is tested, so a key already taken by ksKeyboardTakeKey
// still drives its action.
float keyValue(std::int32_t code)
{
    const ksKeyboard* keyboard = g_manager.currentKeyboard;
    if (!keyboard || code < 0 || code >= keycode::kCount)
        return 0.0f;
    return (keyboard->keyState[code] & kInputDownBit) ? 1.0f : 0.0f;
}

ControllerObjectInfo objectInfo(std::int32_t kind, std::uint32_t offset, const char* name)
{
    ControllerObjectInfo info;
    info.kind = kind;
    info.dataOffset = offset;
    std::snprintf(info.name, sizeof info.name, "%s", name);
    return info;
}

// Borderless is mode 2 and so does not count as windowed: there, as in exclusive mode,
// ksMouse::readState keeps its input even when the cursor is reported outside.
bool windowed() { return libWinGetFullScreenMode() == 0; }

// A game controller that the platform knows by its gamepad layout is read in
// the layout of a classic pad driver: the left stick on X/Y, the triggers
// sharing Z, the right stick on Rx/Ry, the face buttons first, the d-pad as
// hat 0. Other controllers keep their own axis, button and hat numbering.
constexpr platform::PadButton kGamepadButtonOrder[] = {
    platform::PadButton::South,        platform::PadButton::East,          platform::PadButton::West,
    platform::PadButton::North,        platform::PadButton::LeftShoulder,  platform::PadButton::RightShoulder,
    platform::PadButton::Back,         platform::PadButton::Start,         platform::PadButton::LeftStick,
    platform::PadButton::RightStick,
};
// The position in the table is the button number that bindings use, so reordering entries changes
// which physical button a given code means. The d-pad is absent because readState reports it as
// hat 0.
constexpr int kGamepadButtons = sizeof kGamepadButtonOrder / sizeof kGamepadButtonOrder[0];
// X, Y, Z, Rx and Ry, the first five axis slots. The resulting axisMask is 31, so value() gives 0
// for Rz, codes 10 and 11.
constexpr int kGamepadAxes = 5;

// Looks the id up in the platform's present list and copies the entry out. False means the device
// is no longer attached, and out is then left as it was.
bool findController(int id, platform::ControllerInfo& out)
{
    for (const platform::ControllerInfo& info : platform::controllers()) {
        if (info.id == id) {
            out = info;
            return true;
        }
    }
    return false;
}

} // namespace

// ---- ksController -------------------------------------------------------------

ksController::ksController(const ControllerInstance& source, std::int32_t kind) : deviceKind(kind), instance(source)
{
    utf8ToWide(instance.name, instanceNameWide, 256);
    formatGuid(instance.instanceGuid, identifierText, sizeof identifierText);
    std::snprintf(instanceName, sizeof instanceName, "%.255s", instance.name);
    std::memcpy(identifierTextCopy, identifierText, sizeof identifierText);
}

ksController::~ksController()
{
    for (std::size_t i = 0; i < objects.size(); ++i) {
        diagPrint("DeleteFrom %d\n", static_cast<int>(i));
        delete objects[i];
    }
    objects.clear();
}

// Takes the place of the whole object list and rebuilds axisMask with it. It runs each time a
// device is opened, so pointers to the earlier objects become invalid. The controller owns the
// objects; the destructor deletes whatever the last call created.
void ksController::setObjects(const std::vector<ControllerObjectInfo>& list)
{
    for (ksControllerObject* object : objects)
        delete object;
    objects.clear();
    axisMask = 0;
    for (const ControllerObjectInfo& info : list) {
        switch (info.kind) {
        case kObjectAxis:
            objects.push_back(new CONTROLLER_OBJECT_AXIS(info));
            // Data offsets advance by 4 per axis, so the offset divided by 4 is the axis index: Z
            // at offset 8 gives index 2 and mask bit 4. ksJoystick::value tests the same bit
            // before it reads an axis.
            axisMask |= 1u << ((info.dataOffset / 4) % 32);
            break;
        case kObjectButton:
            objects.push_back(new CONTROLLER_OBJECT_BUTTON(info));
            break;
        case kObjectPov:
            objects.push_back(new CONTROLLER_OBJECT_POV(info));
            break;
        default:
            break;
        }
    }
    // Ordering by data offset puts a joystick's axes first, then its hats from 32 and its buttons
    // from 48, whatever order createDevice listed them in.
    std::stable_sort(objects.begin(), objects.end(), [](const ksControllerObject* a, const ksControllerObject* b) {
        return a->object.dataOffset < b->object.dataOffset;
    });
}

// This cannot be part of the constructor: createDevice is virtual and pure in the base, so the
// derived object must be complete before it is called.
bool ksController::createDeviceOnce()
{
    const bool created = createDevice();
    switch (instance.deviceType) {
    case kDeviceTypeMouse:
        sortPriority = 0;
        break;
    case kDeviceTypeKeyboard:
        sortPriority = 10;
        break;
    case kDeviceTypeJoystick:
    case kDeviceTypeGamepad:
        // Needs the caps that createDevice has just filled in. A pad in the gamepad layout has 1
        // hat, 5 axes and 10 buttons, giving (1 + 20 + 10) * 2 + 50 = 112. Even with no inputs the
        // result is 50, so game controllers stay ahead of the keyboard's 10 and the mouse's 0.
        sortPriority = (caps.povs + 4 * caps.axes + caps.buttons) * 2 + 50;
        break;
    default:
        sortPriority = -1;
        break;
    }
    // Closes the device again, so the first acquire() opens it anew and notices if it has gone in
    // the meantime.
    releaseDevice();
    return created;
}

bool ksController::acquire()
{
    // An open device is not opened again, so a reacquire keeps the existing objects and
    // capabilities. If opening fails, acquired_ is left untouched and the caller gets false.
    if (!device)
        device = createDevice();
    if (!device)
        return false;
    for (ksControllerObject* object : objects)
        object->setUp();
    acquired_ = true;
    return true;
}

// Stops delivery but leaves the device open; releaseDevice is what closes it.
void ksController::unacquire() { acquired_ = false; }

void ksController::read()
{
    if (!usable)
        return;
    readState(); // the platform keeps polled devices current itself
}

bool ksController::reacquire(bool background)
{
    unacquire();
    // Keyboard and game controllers read only while the window is in front;
    // the list's background mode would lift that, but it is never set.
    return acquire();
}

// ---- ksKeyboard ---------------------------------------------------------------

ksKeyboard::ksKeyboard(const ControllerInstance& source) : ksController(source, kControllerKeyboard) {}

// The keyboard gets no input objects, because its keys are addressed directly by key code in
// keyState.
bool ksKeyboard::createDevice()
{
    caps = ControllerCaps{};
    caps.buttons = 128;
    setObjects({});
    return true;
}

bool ksKeyboard::acquire()
{
    if (!ksController::acquire())
        return false;
    // Set only once the base has succeeded, so a keyboard that could not be opened is not made
    // current. The key states are then cleared, which also drops any consumed marks.
    g_manager.currentKeyboard = this;
    std::memset(keyState, 0, sizeof keyState);
    return true;
}

void ksKeyboard::readState()
{
    std::uint8_t keys[platform::kKeyCount];
    platform::pollKeys(keys);
    // Starts with every key up; keys are added only when the device is acquired and the window is
    // active. In the other case the array stays zero and the final loop releases everything.
    std::uint8_t fresh[keycode::kCount] = {};
    if (device && acquired_ && libWinIsActive()) {
        for (int usage = 1; usage < platform::kKeyCount; ++usage) {
            if (keys[usage]) {
                const int code = platform::keyCodeFromUsage(usage);
                if (code > 0)
                    fresh[code] = kInputDownBit;
            }
        }
    } else {
        reacquire(false); // lost: reads as all up this frame
    }
    // Alt+Enter belongs to the window, never to an action bound to Return;
    // otherwise the numpad Enter also counts as Return.
    if (fresh[keycode::kLeftAlt] & kInputDownBit) {
        fresh[keycode::kReturn] = 0;
        fresh[keycode::kNumpadEnter] = 0;
    } else if (fresh[keycode::kNumpadEnter]) {
        fresh[keycode::kReturn] |= fresh[keycode::kNumpadEnter];
    }
    // Merging instead of overwriting keeps the consumed bit for as long as a key stays down, so
    // ksKeyboardTakeKey reports a held key once. The first read that finds the key up sets the
    // byte to 0 and makes it ready for the next press.
    for (int i = 0; i < keycode::kCount; ++i)
        keyState[i] = fresh[i] ? static_cast<std::uint8_t>(keyState[i] | fresh[i]) : 0;
}

float ksKeyboard::value(std::int32_t kind, std::int32_t code) const
{
    return kind == kBindingKey ? keyValue(code) : 0.0f;
}

// ---- ksMouse ------------------------------------------------------------------

ksMouse::ksMouse(const ControllerInstance& source) : ksController(source, kControllerMouse) {}

// The mouse is described with fixed capabilities and needs no platform query, so opening it
// succeeds every time. Its offsets follow its own record: three 4-byte movements, then the buttons
// from offset 12.
bool ksMouse::createDevice()
{
    caps = ControllerCaps{};
    caps.axes = 3;
    caps.buttons = 8;
    std::vector<ControllerObjectInfo> list = {objectInfo(kObjectAxis, 0, "X Axis"), objectInfo(kObjectAxis, 4, "Y Axis"),
                                              objectInfo(kObjectAxis, 8, "Wheel")};
    for (int i = 0; i < 8; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "Button %d", i);
        list.push_back(objectInfo(kObjectButton, 12 + static_cast<std::uint32_t>(i), name));
    }
    setObjects(list);
    dataSize = 20; // the extended record with eight buttons
    return true;
}

bool ksMouse::acquire()
{
    if (!ksController::acquire())
        return false;
    g_manager.currentMouse = this;
    // All three records are cleared together, so a comparison of current with previous shows no
    // button change caused by the reacquire itself. The wheel totals are not reset and go on
    // counting.
    current = previous = raw = MouseRecord{};
    // Movement that piled up before now belongs to nobody.
    int dx = 0, dy = 0;
    platform::takeMouseMotion(dx, dy);
    platform::takeMouseWheel(dx, dy);
    return true;
}

void ksMouse::readState()
{
    // Must come before anything changes current, so that the two records hold consecutive reads
    // and button edges can be found by comparing them.
    previous = current;
    MouseRecord fresh;
    platform::MouseSnapshot snapshot;
    const platform::MouseSnapshot polled = platform::pollMouse();
    if (device && acquired_) {
        int dx = 0, dy = 0, wheelX = 0, wheelY = 0;
        platform::takeMouseMotion(dx, dy);
        platform::takeMouseWheel(wheelX, wheelY);
        snapshot = polled;
        fresh.x = dx;
        fresh.y = dy;
        fresh.wheel = wheelY * 120; // a notch is 120 units, forward positive
        const std::uint32_t bits[5] = {platform::kMouseLeft, platform::kMouseRight, platform::kMouseMiddle,
                                       platform::kMouseX1, platform::kMouseX2};
        // The platform reports five buttons; the remaining three of the eight stay up.
        for (int i = 0; i < 5; ++i)
            fresh.buttons[i] = (snapshot.buttons & bits[i]) ? kInputDownBit : 0;
    } else {
        reacquire(false);
    }
    // raw keeps this read as delivered, before the cursor test and the button flags below act on
    // current.
    raw = fresh;
    cursorX = snapshot.x;
    cursorY = snapshot.y;
    cursorInside = snapshot.inWindow;
    // The totals advance before the cursor test, so their difference is this read's wheel movement
    // even when current.wheel is set to 0. Two notches forward add 240.
    previousWheelTotal = wheelTotal;
    wheelTotal += fresh.wheel;

    // In a window, input made outside the drawable area belongs to other windows. Both records are
    // cleared, not just current, so leaving the window with a button held does not look like a
    // release.
    if (windowed() && !cursorInside) {
        current.x = current.y = current.wheel = 0;
        std::memset(current.buttons, 0, sizeof current.buttons);
        previous = MouseRecord{};
        return;
    }
    current.x = fresh.x;
    current.y = fresh.y;
    current.wheel = fresh.wheel;
    // A held button keeps any extra flags set on its byte since the last read; a button that is up
    // loses them all. This is what ends consumed and suppressed marks on release.
    for (int i = 0; i < 8; ++i) {
        if (fresh.buttons[i]) {
            if (current.buttons[i] != kInputDownBit)
                current.buttons[i] |= fresh.buttons[i];
        } else {
            current.buttons[i] = 0;
        }
    }
}

void ksMouse::suppressHeldButtons()
{
    // The bit goes on all eight buttons, held or not. The next readState zeroes those that are up,
    // so the mark lasts only on buttons that are really held, until their release.
    for (std::uint8_t& button : current.buttons)
        button |= kInputSuppressedBit;
}

float ksMouse::value(std::int32_t kind, std::int32_t code) const
{
    switch (kind) {
    case kBindingKey:
        return keyValue(code);
    case kBindingAxis: {
        // Codes come in pairs per movement: 0 and 1 for X, 2 and 3 for Y, 4 and 5 for the wheel.
        // The even code of a pair is the negative direction, the odd one the positive.
        if (code < 0 || code > 5)
            return 0.0f;
        const std::int32_t movement[3] = {current.x, current.y, current.wheel};
        const std::int32_t m = movement[code / 2];
        // With sensitivity 1, a movement of 64 gives 0.25 on code 1 and -0.25 on code 0, which
        // becomes 0. There is no upper limit here: a movement of 512 gives 2, and
        // ksControllerUpdateActions clamps it to 1.
        const float v = sensitivity / 256.0f * static_cast<float>(code % 2 == 0 ? -m : m);
        return v < 0.0f ? 0.0f : v;
    }
    case kBindingButton:
        if (code < 0 || code > 7)
            return 0.0f;
        return (current.buttons[code] & kInputDownBit) ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

// ---- ksJoystick ---------------------------------------------------------------

ksJoystick::ksJoystick(const ControllerInstance& source) : ksController(source, kControllerJoystick) { resetState(); }

// Rest is not all zeros: an axis at 0 would read as pushed fully to its negative end, and a hat at
// 0 as pressed up.
void ksJoystick::resetState()
{
    state = JoystickState{};
    for (std::int32_t& axis : state.axes)
        axis = kAxisCentre;
    for (std::int32_t& slider : state.sliders)
        slider = kAxisCentre;
    for (std::int32_t& pov : state.povs)
        pov = -1;
}

bool ksJoystick::createDevice()
{
    platform::ControllerInfo info;
    // The device may have been unplugged since it was listed; failing here makes it unusable, and
    // enumeration then deletes it.
    if (!findController(instance.platformId, info))
        return false;
    std::vector<ControllerObjectInfo> list;
    const char* axisNames[8] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation", "Slider", "Slider"};
    caps = ControllerCaps{};
    gamepadLayout = info.gamepad;
    if (gamepadLayout) {
        caps.axes = kGamepadAxes;
        caps.buttons = kGamepadButtons;
        caps.povs = 1;
    } else {
        // The limits match the joystick record: 8 axes (six plus two sliders), 32 buttons and 4
        // hats. Inputs beyond them are not listed, and readState ignores them too.
        caps.axes = std::min(info.axisCount, 8);
        caps.buttons = std::min(info.buttonCount, 32);
        caps.povs = std::min(info.hatCount, 4);
    }
    // Axes 6 and 7 land on offsets 24 and 28, the slider places, so one running offset covers both
    // groups.
    for (int i = 0; i < caps.axes; ++i)
        // NOLINTNEXTLINE(performance-inefficient-vector-operation): at most 44 entries, once per device
        list.push_back(objectInfo(kObjectAxis, kAxisOffset + 4u * static_cast<std::uint32_t>(i), axisNames[i]));
    for (int i = 0; i < caps.povs; ++i)
        list.push_back(objectInfo(kObjectPov, kPovOffset + 4u * static_cast<std::uint32_t>(i), "Hat Switch"));
    for (int i = 0; i < caps.buttons; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "Button %d", i);
        list.push_back(objectInfo(kObjectButton, kButtonOffset + static_cast<std::uint32_t>(i), name));
    }
    setObjects(list);
    return true;
}

bool ksJoystick::acquire()
{
    platform::ControllerInfo info;
    // Checked even if the device is already open: the base would not call createDevice again in
    // that case and would report an unplugged controller as acquired.
    if (!findController(instance.platformId, info))
        return false; // unplugged: the next rebuild drops it
    if (!ksController::acquire())
        return false;
    resetState();
    return true;
}

void ksJoystick::readState()
{
    platform::ControllerState& input = g_controllerInput;
    const bool present = platform::pollController(instance.platformId, input);
    // Reset explicitly after the reacquire, because acquire() returns before its own reset when
    // the controller is gone. Without this, the last stick position and buttons would stay in
    // force.
    if (!device || !acquired_ || !libWinIsActive() || !present) {
        reacquire(false);
        resetState();
        return;
    }
    // Starts from rest, so inputs the controller does not have stay centred or up instead of
    // keeping old values.
    resetState();
    // Shifts the platform's signed range to one centred at 32768: -32768 becomes 0, 0 becomes
    // 32768 and 32767 becomes 65535. The clamp also covers trigger differences that leave the
    // signed 16-bit range.
    auto axis = [](std::int32_t value) { return std::clamp(value + kAxisCentre, 0, 65535); };
    if (gamepadLayout) {
        const auto pad = [&](platform::PadAxis a) { return static_cast<std::int32_t>(input.padAxes[static_cast<int>(a)]); };
        state.axes[0] = axis(pad(platform::PadAxis::LeftX));
        state.axes[1] = axis(pad(platform::PadAxis::LeftY));
        // Both triggers share Z: the left one pushes it up, the right one down.
        state.axes[2] = axis(pad(platform::PadAxis::TriggerLeft) - pad(platform::PadAxis::TriggerRight));
        state.axes[3] = axis(pad(platform::PadAxis::RightX));
        state.axes[4] = axis(pad(platform::PadAxis::RightY));
        for (int i = 0; i < kGamepadButtons; ++i)
            state.buttons[i] = input.padButtons[static_cast<int>(kGamepadButtonOrder[i])] ? kInputDownBit : 0;
        std::uint8_t hat = 0;
        const auto held = [&](platform::PadButton b) { return input.padButtons[static_cast<int>(b)] != 0; };
        if (held(platform::PadButton::DpadUp))
            hat |= platform::kHatUp;
        if (held(platform::PadButton::DpadDown))
            hat |= platform::kHatDown;
        if (held(platform::PadButton::DpadLeft))
            hat |= platform::kHatLeft;
        if (held(platform::PadButton::DpadRight))
            hat |= platform::kHatRight;
        state.povs[0] = hatAngle(hat);
        return;
    }
    for (std::size_t i = 0; i < input.axes.size() && i < 8; ++i) {
        if (i < 6)
            state.axes[i] = axis(input.axes[i]);
        else
            state.sliders[i - 6] = axis(input.axes[i]);
    }
    for (std::size_t i = 0; i < input.buttons.size() && i < 32; ++i)
        state.buttons[i] = input.buttons[i] ? kInputDownBit : 0;
    for (std::size_t i = 0; i < input.hats.size() && i < 4; ++i)
        state.povs[i] = hatAngle(input.hats[i]);
}

float ksJoystick::value(std::int32_t kind, std::int32_t code) const
{
    switch (kind) {
    case kBindingKey:
        return keyValue(code);
    case kBindingAxis: {
        if (code < 0 || code > 11)
            return 0.0f;
        // As for the mouse, two codes share an axis, the even one negative and the odd one
        // positive. An axis the device did not list gives 0.
        const int index = code / 2;
        if (!(axisMask & (1u << index)))
            return 0.0f;
        const std::int32_t v = state.axes[index];
        const std::int32_t raw = code % 2 == 0 ? kAxisCentre - v : v - kAxisCentre;
        // Cuts off the dead zone and stretches the rest back to 0 .. 1, so the value starts from 0
        // at its edge without a jump. With a dead zone of 0.3, half deflection gives (0.5 - 0.3) /
        // 0.7, about 0.29, and full deflection gives 1. Deflection the other way is negative and
        // clamps to 0. The dead zone must stay below 1, or the division fails.
        const float level = (static_cast<float>(raw) / 32768.0f - axisDeadZone) / (1.0f - axisDeadZone);
        return std::clamp(level, 0.0f, 1.0f);
    }
    case kBindingButton:
        if (code < 0 || code > 31)
            return 0.0f;
        // A raw level: a held button gives the number behind kInputDownBit, not 1. Callers that
        // want 0 .. 1 must clamp, as ksControllerUpdateActions does.
        return static_cast<float>(state.buttons[code]);
    case kBindingPov: {
        if (code < 0 || code > 15)
            return 0.0f;
        // Four codes per hat, in the order up, down, left, right: code 6 is hat 1, left. The
        // result is the direction bit itself (1, 2, 4 or 8), again a raw level. A diagonal
        // satisfies both of its directions.
        const std::uint32_t bits = povDirections(state.povs[code / 4]);
        const std::uint32_t wanted[4] = {kPovUp, kPovDown, kPovLeft, kPovRight};
        return static_cast<float>(bits & wanted[code % 4]);
    }
    default:
        return 0.0f;
    }
}

// ---- the controller list ------------------------------------------------------

ksControllerManager& ksControllerManagerGet() { return g_manager; }

// Binding sets refer to controllers, so both lists are emptied together, along with every borrowed
// pointer. Pointers that callers got from ksControllerGet or ksControllerGetSelectedBindings are
// invalid afterwards.
void ksControllerManagerClear()
{
    for (ControllerBindings* set : g_manager.bindingSets)
        delete set;
    g_manager.bindingSets.clear();
    g_manager.selected = nullptr;
    for (ksController* controller : g_manager.controllers)
        delete controller;
    g_manager.controllers.clear();
    g_manager.currentKeyboard = nullptr;
    g_manager.currentMouse = nullptr;
    g_manager.interfaceCreated = false;
}

// Starts by clearing everything, so no set is selected afterwards and ksControllerUpdateActions
// does nothing until the bindings are rebuilt. Devices are first constructed and probed, then
// acquired, then kept or deleted, and finally sorted. The sort is stable, so controllers of equal
// priority keep the platform's order.
void ksControllerManagerEnumerate()
{
    ksControllerManagerClear();
    g_manager.interfaceCreated = true;

    std::vector<ksController*> found;
    auto construct = [&](ksController* controller) {
        controller->usable = controller->createDeviceOnce();
        found.push_back(controller);
    };

    ControllerInstance mouse;
    std::memcpy(mouse.instanceGuid, kSystemMouseGuid, 16);
    mouse.deviceType = kDeviceTypeMouse;
    std::snprintf(mouse.name, sizeof mouse.name, "Mouse");
    construct(new ksMouse(mouse));

    ControllerInstance keyboard;
    std::memcpy(keyboard.instanceGuid, kSystemKeyboardGuid, 16);
    keyboard.deviceType = kDeviceTypeKeyboard;
    std::snprintf(keyboard.name, sizeof keyboard.name, "Keyboard");
    construct(new ksKeyboard(keyboard));

    for (const platform::ControllerInfo& info : platform::controllers()) {
        ControllerInstance joystick;
        std::memcpy(joystick.instanceGuid, info.guid.data(), 16);
        joystick.deviceType = info.gamepad ? kDeviceTypeGamepad : kDeviceTypeJoystick;
        std::snprintf(joystick.name, sizeof joystick.name, "%s", info.name.c_str());
        joystick.platformId = info.id;
        construct(new ksJoystick(joystick));
    }

    for (ksController* controller : found) {
        if (controller->usable)
            controller->acquire();
    }
    for (ksController* controller : found) {
        // A device can pass the probe and still fail to open in acquire(), so both flags are
        // checked. The current pointers are compared and nulled before the delete, so they cannot
        // be left pointing at freed memory.
        if (!controller->usable || !controller->device) {
            if (g_manager.currentKeyboard == controller)
                g_manager.currentKeyboard = nullptr;
            if (g_manager.currentMouse == controller)
                g_manager.currentMouse = nullptr;
            delete controller;
            continue;
        }
        g_manager.controllers.push_back(controller);
    }
    // Game controllers first, then the keyboard, then the mouse.
    std::stable_sort(g_manager.controllers.begin(), g_manager.controllers.end(),
                     [](const ksController* a, const ksController* b) { return a->sortPriority > b->sortPriority; });
}

// Marks the press as consumed in keyState, so whichever caller asks first gets it and later calls
// return false until the key has been read as up and pressed again.
bool ksKeyboardTakeKey(int code)
{
    ksKeyboard* keyboard = g_manager.currentKeyboard;
    if (!keyboard || code < 0 || code >= keycode::kCount)
        return false;
    std::uint8_t& byte = keyboard->keyState[code];
    if (!(byte & kInputDownBit) || (byte & kInputConsumedBit))
        return false;
    byte |= kInputConsumedBit;
    return true;
}

int ksControllerGetCount() { return static_cast<int>(g_manager.controllers.size()); }

ksController* ksControllerGet(int n)
{
    if (n < 0 || n >= ksControllerGetCount())
        return nullptr;
    return g_manager.controllers[static_cast<std::size_t>(n)];
}

const char16_t* ksControllerGetName(int n)
{
    const ksController* controller = ksControllerGet(n);
    return controller ? controller->instanceNameWide : nullptr;
}

ControllerBindings* ksControllerGetSelectedBindings() { return g_manager.selected; }

void ksControllerUpdateActions(std::uint32_t now)
{
    // Until a set with a controller is selected there is nothing to evaluate, and the action
    // values are left as they are.
    ControllerBindings* set = g_manager.selected;
    if (!set || !set->controller)
        return;
    for (ActionState& action : set->actions) {
        float best = 0.0f;
        for (const Binding& binding : action.bindings) {
            if (binding.kind == kBindingNone)
                continue;
            // The strongest binding wins; bindings are not added together. Starting from 0 makes
            // an action without bindings read as up.
            best = std::max(best, set->controller->value(binding.kind, binding.code));
        }
        action.value = std::clamp(best, 0.0f, 1.0f);
        // Exactly 0.5 still counts as up. With the default dead zone of 0.3, a stick must pass 0.3
        // + 0.5 * 0.7 = 0.65 of its travel before the action is down.
        action.state = action.value > 0.5f ? 0x80 : 0;
        // Refreshed on every update while up and left alone while down, so now minus upTick tells
        // how long the action has been held.
        if (action.state == 0)
            action.upTick = now;
    }
}
