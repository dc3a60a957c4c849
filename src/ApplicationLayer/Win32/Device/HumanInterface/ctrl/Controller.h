// Controllers: one object per attached keyboard, mouse or game controller,
// each with the list of its input objects, kept in one controller list sorted
// game controllers first, then the keyboard, then the mouse. The selected
// controller's binding set turns its inputs into the twenty actions.
#pragma once

#include <cstdint>
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/ControllerBindings.h"

// Where the diagnostics of this layer say they come from.
#define KS_CONTROLLER_SOURCE "Root\\ApplicationLayer\\Win32\\Device\\HumanInterface\\ctrl\\Controller"

// Device kinds.
constexpr std::int32_t kControllerKeyboard = 0;
constexpr std::int32_t kControllerMouse = 1;
constexpr std::int32_t kControllerJoystick = 2;

// Device types, in the numbering the controller list sorts by.
constexpr std::uint32_t kDeviceTypeMouse = 0x12;
constexpr std::uint32_t kDeviceTypeKeyboard = 0x13;
constexpr std::uint32_t kDeviceTypeJoystick = 0x14;
constexpr std::uint32_t kDeviceTypeGamepad = 0x15;

// One attached device as enumeration finds it.
struct ControllerInstance {
    std::uint8_t instanceGuid[16] = {}; // names the device in the settings file
    std::uint32_t deviceType = 0;
    char name[260] = {};                // product name, UTF-8
    int platformId = -1;                // game controllers: the platform's device id
};

struct ControllerCaps {
    std::int32_t axes = 0;
    std::int32_t buttons = 0;
    std::int32_t povs = 0;
    bool polled = false;
};

// Input object kinds and their places in the joystick record: axes X, Y, Z,
// Rx, Ry, Rz at data offsets 0, 4, .. 20, sliders at 24 and 28, hats at
// 32 .. 44, buttons from 48 on.
constexpr std::int32_t kObjectAxis = 0;
constexpr std::int32_t kObjectButton = 1;
constexpr std::int32_t kObjectPov = 2;
constexpr std::uint32_t kAxisOffset = 0;
constexpr std::uint32_t kSliderOffset = 24;
constexpr std::uint32_t kPovOffset = 32;
constexpr std::uint32_t kButtonOffset = 48;

struct ControllerObjectInfo {
    std::int32_t kind = kObjectAxis;
    std::uint32_t dataOffset = 0;
    char name[64] = {};
};

// One input object of a device (an axis, a button or a hat). Its set-up runs
// when the device is acquired.
class ksControllerObject {
public:
    explicit ksControllerObject(const ControllerObjectInfo& object) : object(object) {}
    virtual ~ksControllerObject() = default;
    virtual void setUp() {}

    ControllerObjectInfo object;
};

// Axes are read in the range 0 .. 65536 with the centre at 32768.
class CONTROLLER_OBJECT_AXIS : public ksControllerObject {
public:
    using ksControllerObject::ksControllerObject;
};

class CONTROLLER_OBJECT_BUTTON : public ksControllerObject {
public:
    using ksControllerObject::ksControllerObject;
};

class CONTROLLER_OBJECT_POV : public ksControllerObject {
public:
    using ksControllerObject::ksControllerObject;
};

class ksController {
public:
    ksController(const ControllerInstance& instance, std::int32_t deviceKind);
    virtual ~ksController();
    ksController(const ksController&) = delete;
    ksController& operator=(const ksController&) = delete;

    // Creates the device when there is none, runs every object's set-up,
    // records itself as the current keyboard or mouse, clears its state and
    // starts delivery. False when the device cannot be had.
    virtual bool acquire();
    virtual void unacquire();
    // Polls when the device needs it, then reads its state.
    virtual void read();
    virtual void readState() {}
    // Mouse: every button counts as up until it is released.
    virtual void suppressHeldButtons() {}
    // The value 0 .. 1 (or a raw level) of one binding.
    virtual float value(std::int32_t kind, std::int32_t code) const { return 0.0f; }
    // Stops and restarts delivery, as after a lost device.
    virtual bool reacquire(bool background);

    // Replaces the set's binding lists by the defaults: the keyboard column
    // when the set belongs to the current mouse or keyboard, else the
    // controller column.
    static void resetBindings(ControllerBindings& set);

    // Construction's second half: opens the device once to learn its
    // capabilities and objects (and so its sort priority), then closes it.
    // False when the device cannot be opened; it is then not usable.
    bool createDeviceOnce();

    int axisCount() const { return caps.axes; }
    int buttonCount() const { return caps.buttons; }
    int povCount() const { return caps.povs; }

    bool device = false; // the device is open
    bool usable = false;
    std::int32_t sortPriority = -1;
    std::int32_t deviceKind = 0;
    float axisDeadZone = 0.3f;
    char16_t instanceNameWide[256] = {};
    char identifierText[64] = {};
    char instanceName[256] = {};
    char identifierTextCopy[64] = {};
    ControllerInstance instance;
    ControllerCaps caps;
    std::vector<ksControllerObject*> objects;
    char name[256] = "NO NAME";
    std::uint32_t axisMask = 0; // X 1, Y 2, Z 4, Rx 8, Ry 16, Rz 32

protected:
    // Opens the device and reads its capabilities and objects; false when
    // it is gone.
    virtual bool createDevice() = 0;
    void releaseDevice() { device = false; }
    void setObjects(const std::vector<ControllerObjectInfo>& list);
    bool acquired_ = false;
};

class ksKeyboard : public ksController {
public:
    explicit ksKeyboard(const ControllerInstance& instance);
    bool acquire() override;
    void readState() override;
    float value(std::int32_t kind, std::int32_t code) const override;

    std::uint8_t keyState[256] = {};

protected:
    bool createDevice() override;
};

struct MouseRecord {
    std::int32_t x = 0, y = 0, wheel = 0; // movement of the last read
    std::uint8_t buttons[8] = {};
};

class ksMouse : public ksController {
public:
    explicit ksMouse(const ControllerInstance& instance);
    bool acquire() override;
    void readState() override;
    void suppressHeldButtons() override;
    float value(std::int32_t kind, std::int32_t code) const override;

    std::int32_t dataSize = 20;
    MouseRecord current;
    MouseRecord previous;
    MouseRecord raw;
    std::int32_t wheelTotal = 0;
    std::int32_t previousWheelTotal = 0;
    std::int32_t cursorX = 0, cursorY = 0; // pixels of the window's drawable area
    bool cursorInside = false;             // the last read found the cursor over our window
    float sensitivity = 1.0f;

protected:
    bool createDevice() override;
};

struct JoystickState {
    std::int32_t axes[6] = {}; // lX, lY, lZ, lRx, lRy, lRz
    std::int32_t sliders[2] = {};
    std::int32_t povs[4] = {};
    std::uint8_t buttons[32] = {};
};

class ksJoystick : public ksController {
public:
    explicit ksJoystick(const ControllerInstance& instance);
    bool acquire() override;
    void readState() override;
    float value(std::int32_t kind, std::int32_t code) const override;

    // Axes at 32768, hats centred, buttons up.
    void resetState();

    JoystickState state;
    bool gamepadLayout = false; // read in the fixed gamepad layout

protected:
    bool createDevice() override;
};

// The one controller list.
struct ksControllerManager {
    std::uint8_t cooperativeMode = 0; // never set: background mode is not used
    bool interfaceCreated = false;
    std::vector<ksController*> controllers;
    float frameWidth = 0.0f, frameHeight = 0.0f;
    ksKeyboard* currentKeyboard = nullptr;
    ksMouse* currentMouse = nullptr;

    std::vector<ControllerBindings*> bindingSets;
    ControllerBindings* selected = nullptr;
};

ksControllerManager& ksControllerManagerGet();

// Deletes every controller and binding set.
void ksControllerManagerClear();
// Enumerates, acquires and sorts the attached devices (the controller list
// only; the bindings are rebuilt by the caller).
void ksControllerManagerEnumerate();

// True exactly once per press of a key of the current keyboard.
bool ksKeyboardTakeKey(int code);

// The n-th controller of the list and its wide instance name (null outside
// the list).
int ksControllerGetCount();
ksController* ksControllerGet(int n);
const char16_t* ksControllerGetName(int n);

// The key-binding screen's view of the bindings.
ControllerBindings* ksControllerGetSelectedBindings();

// The action values of the selected binding set, once per frame.
void ksControllerUpdateActions(std::uint32_t nowMilliseconds);

// ---- bindings and their settings --------------------------------------------

// Rebuilds all binding sets from the controller list and the settings file
// and chooses the selected set: the one of the stored "System"/"Controller"
// when that device is attached, else (a stored device that is gone) the last
// game controller or the keyboard and mouse, or with nothing stored the
// first set.
void ksControllerLoadBindings();
// Writes "System"/"Controller" and the selected set's twenty actions; the
// result of the last write (false when nothing is selected).
bool ksControllerSaveBindings();
// The two halves on their own: "System"/"Controller" of the selected set
// (false when nothing is selected), and one set's section (the result of its
// last write; false for a set without a controller).
bool ksControllerSaveSelectedDevice();
bool ksControllerSaveBindingSet(const ControllerBindings& set);
// The display text of one binding; empty for kind 0 and unknown kinds.
void ksControllerDescribeInput(const ksController* controller, std::int32_t kind, std::int32_t code, char* out,
                               std::size_t capacity);
// The name of a key: its character in the keyboard layout, else a fixed name.
void ksKeyboardGetKeyName(int code, char* out, std::size_t capacity);
