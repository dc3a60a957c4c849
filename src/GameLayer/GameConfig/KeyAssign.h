// The key assignment and display settings service that both settings screens
// share (the options screen of the dungeon game and the card layer's
// configuration part): it captures the next key, button, axis or hat
// direction the player presses, tells whether that input is bound already,
// stores it as one of an action's two bindings, names bindings and devices,
// keeps a snapshot of every device entry's bindings so that a screen can
// throw its changes away, resets the bindings, and applies the window mode
// and resolution. The device entries are the input layer's binding sets (the
// keyboard-and-mouse entry is the set of the current mouse); the current
// entry is its selected set. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct ControllerBindings;

// ---- actions ----------------------------------------------------------------------------------------
inline constexpr int kKeyRowCount = 20;
// Settings rows 10..29 of the configuration part are key rows 0..19.
inline constexpr int kKeySettingsRowFirst = 10;

// The logical input of key row 0..19 (the rows list the sticks first, then
// the digital keys and the buttons); -1 outside.
int keyRowAction(int row);
// The action's name in the options screen's help ("left analog stick's
// up", "X button"); empty outside.
const char* keyRowActionName(int row);

// ---- capture ----------------------------------------------------------------------------------------
inline constexpr int kKeyCaptureLatchCount = 2000;

struct KeyCapture {
    std::int32_t kind; // 0 while nothing has been captured
    std::int32_t code;
    // 1: this input must be seen released before it can be captured.
    std::uint8_t buttonLatch[kKeyCaptureLatchCount];
    std::uint8_t povLatch[kKeyCaptureLatchCount];
    std::uint8_t axisLatch[kKeyCaptureLatchCount];
};

KeyCapture& bindEditCapture();
// Clears the captured input (the settings screens do this on opening).
void bindEditClearCapture();

// Starts a capture: every key press pending now is taken, every device input
// latched, nothing captured.
void bindEditBeginCapture();
// Once per frame while a capture runs: true once an input has been captured
// (a held device input only after its release; a key only when it has a name).
bool bindEditPollCapture();
// Any binding of any action of the current entry equals the captured input
// (the edited slot included).
bool bindEditIsAssigned();
// The captured input's display name on the current entry (at most 255 characters).
void bindEditDescribeCaptured(char* buffer, std::size_t capacity = 256);
// Stores the captured input as binding `column` (0 or 1) of key row `row`'s
// action on the current entry; anything else out of range changes nothing.
void AssignKey(int row, int column);

// ---- names ---------------------------------------------------------------------------------------------
// Binding `column` of settings row 10..29 (any other row reads action 0) on
// the current entry; "NONE" when it has no name.
void bindEditBindingName(int settingsRow, int column, char* buffer, std::size_t capacity = 128);

// ---- devices -------------------------------------------------------------------------------------------
int bindEditDeviceCount();
// The product name of entry `index`; "None" outside the entries.
const char16_t* bindEditDeviceName(int index);
// The entry whose device identifier is the current entry's (0 when none).
int bindEditCurrentDeviceIndex();
// The device identifier of entry `index` ("" outside), and the entry with
// that identifier (-1 when none): a screen holds on to a device through a
// rebuild of the entries (a device plugged in or out).
const char* bindEditDeviceIdentifier(int index);
int bindEditFindDevice(const char* identifier);
// The entry's device is a game controller.
bool bindEditDeviceIsController(int index);
// Entry `index` becomes current; nothing outside the entries.
void bindEditSelectDevice(int index);
// Every entry back to its default bindings, the keyboard-and-mouse entry
// current (the first when there is none).
void bindEditResetAll();
// Every entry's section, then the current device, to the settings file.
bool bindEditSave();

// ---- snapshot ------------------------------------------------------------------------------------------
inline constexpr int kBindingSnapshotEntries = 128;

// The first two bindings of every action of the first 128 entries, each
// entry kept under its device identifier: a device that comes or goes while
// a screen is open (the sets are rebuilt then) is matched by identifier, and
// entries that are gone are skipped.
void bindEditSnapshot();
bool bindEditChanged();
// The snapshot back into the bindings; the caller saves afterwards.
void bindEditRestore();

// ---- window mode and resolution ----------------------------------------------------------------------
// The settings screens number the resolutions from 1920 x 1080 down: screen
// index i is entry 9 - i of the window layer's table. Only the entries that
// fit the desktop are offered: indices configResolutionFirst() to 9.
inline constexpr int kConfigResolutionLast = 9;
int configResolutionToScreen(int tableIndex);
int configResolutionToTable(int screenIndex);
int configResolutionFirst();
// The entry nearest to the current settings size.
int configResolutionIndex();
// The usable entries.
int configResolutionCount();
// 1 in a full-screen mode.
int configFullScreenOn();
// Switches to the mode in the low byte when it is not the current one.
void configApplyFullScreen(int mode);
// Sizes the window to screen index `index`, centred (nothing for an entry
// that does not fit the desktop).
void configApplyResolution(int index);
// Windowed at once, sized to the entry nearest to 1920 x 1080.
void configResetWindowMode();
bool configSaveGraphics();
