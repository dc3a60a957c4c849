/*
 * Lets a settings screen rebind inputs, choose the input device and set the display mode, working
 * straight on the binding sets of the controller manager. A rebind runs bindEditBeginCapture, then
 * bindEditPollCapture once a frame until it returns true, then bindEditIsAssigned and AssignKey,
 * which read the one shared capture. bindEditSnapshot has to run before the first edit, because
 * bindEditChanged compares with it and bindEditRestore writes it back. The sets are looked up
 * afresh on each call, so no entry pointer is held here between calls.
 */
#include "GameLayer/GameConfig/KeyAssign.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"
#include "ApplicationLayer/Win32/LibWin.h"

namespace {

struct KeyRow {
    int action;
    const char* name;
};

// The order is that of the settings rows, while the action numbers index the actions of a binding
// set: row 12 is action 6 and row 14 is action 4. Moving a line changes which action AssignKey
// edits.
constexpr KeyRow kKeyRows[kKeyRowCount] = {
    {12, "left analog stick's up"},  {13, "left analog stick's down"},  {14, "left analog stick's left"},
    {15, "left analog stick's right"}, {16, "right analog stick's up"}, {17, "right analog stick's down"},
    {18, "right analog stick's left"}, {19, "right analog stick's right"}, {0, "digital key's up"},
    {1, "digital key's down"},       {2, "digital key's left"},         {3, "digital key's right"},
    {6, "X button"},                 {7, "Y button"},                   {4, "A button"},
    {5, "B button"},                 {10, "LB button"},                 {11, "RB button"},
    {8, "BACK button"},              {9, "START button"},
};

constexpr int kKeyCodeCount = 256;
constexpr float kPressedLevel = 0.5f;
// The state word the capture leaves in every action of the current entry.
constexpr std::int32_t kCaptureActionState = 2;

KeyCapture g_capture;

// The snapshot: per kept entry its device identifier, then (kind, code) of
// the first two bindings of each action.
constexpr int kSnapshotValues = kBindingSnapshotEntries * kActionCount * 2;
// Bindings past the second of an action are not kept, so neither the comparison nor the restore
// looks at them.
struct BindingSnapshot {
    int count;
    char identifiers[kBindingSnapshotEntries][sizeof(ksController::identifierText)];
    std::int32_t codes[kSnapshotValues];
    std::int32_t kinds[kSnapshotValues];
};
BindingSnapshot g_snapshot;

// Each entry takes 40 values, twenty actions of two bindings, so entry 1, action 4, binding 1
// lands at 40 + 8 + 1 = 49. The 40 is written out and must agree with kActionCount, which sizes
// the arrays.
int snapshotIndex(int entry, int action, int binding) { return entry * 40 + action * 2 + binding; }

ControllerBindings* currentEntry() { return ksControllerManagerGet().selected; }

const ksController* currentDevice()
{
    const ControllerBindings* set = currentEntry();
    return set != nullptr ? set->controller : nullptr;
}

ControllerBindings* entryAt(int index)
{
    const std::vector<ControllerBindings*>& sets = ksControllerManagerGet().bindingSets;
    if (index < 0 || static_cast<std::size_t>(index) >= sets.size())
        return nullptr;
    return sets[static_cast<std::size_t>(index)];
}

// Compares addresses, not device kinds. The null test matters because a missing device would
// otherwise equal a missing current mouse.
bool isKeyboardAndMouse(const ksController* device)
{
    return device != nullptr && device == static_cast<const ksController*>(ksControllerManagerGet().currentMouse);
}

// One kind of device input: an input above the pressed level is captured
// unless it is latched; one at or below it clears its latch.
void scanInputs(const ksController& device, std::int32_t kind, int count, std::uint8_t* latch)
{
    count = std::min(count, kKeyCaptureLatchCount);
    for (int k = 0; k < count; ++k) {
        if (device.value(kind, k) > kPressedLevel) {
            // The scan does not stop at a hit, so of several new inputs of one kind the highest
            // code wins. The latch stays clear after a capture, so an input still held is taken
            // again on the next poll.
            if (latch[k] == 0) {
                g_capture.kind = kind;
                g_capture.code = k;
            }
        } else {
            latch[k] = 0;
        }
    }
}

// The identifier of an entry's device, empty for an entry without one.
const char* entryIdentifier(const ControllerBindings* set)
{
    return set != nullptr && set->controller != nullptr ? set->controller->identifierText : "";
}

// The kept entry whose device has this identifier, -1 when none.
int snapshotEntryOf(const char* identifier)
{
    for (int i = 0; i < g_snapshot.count; ++i)
        if (std::strcmp(g_snapshot.identifiers[i], identifier) == 0)
            return i;
    return -1;
}

Binding bindingOrNone(const ActionState& action, int k)
{
    return static_cast<std::size_t>(k) < action.bindings.size() ? action.bindings[static_cast<std::size_t>(k)]
                                                                 : Binding{};
}

} // namespace

int keyRowAction(int row) { return row >= 0 && row < kKeyRowCount ? kKeyRows[row].action : -1; }

const char* keyRowActionName(int row) { return row >= 0 && row < kKeyRowCount ? kKeyRows[row].name : ""; }

// ---- capture ------------------------------------------------------------------------------------------------

KeyCapture& bindEditCapture() { return g_capture; }

void bindEditClearCapture()
{
    g_capture.kind = 0;
    g_capture.code = 0;
}

void bindEditBeginCapture()
{
    // A key already down when the capture begins has its press taken here,
    // so that only a new press counts.
    for (int code = 0; code < kKeyCodeCount; ++code)
        ksKeyboardTakeKey(code);
    // Everything is latched, held or not, so the device need not be asked what is down. An idle
    // input loses its latch on the first poll and can be captured from the second on; a held one
    // must be let go first.
    std::memset(g_capture.buttonLatch, 1, sizeof g_capture.buttonLatch);
    std::memset(g_capture.povLatch, 1, sizeof g_capture.povLatch);
    std::memset(g_capture.axisLatch, 1, sizeof g_capture.axisLatch);
    bindEditClearCapture();
}

bool bindEditPollCapture()
{
    ControllerBindings* set = currentEntry();
    const ksController* device = currentDevice();
    if (device != nullptr && !isKeyboardAndMouse(device)) {
        scanInputs(*device, kBindingButton, device->buttonCount(), g_capture.buttonLatch);
        // Each axis has two codes and each hat four, so a device with 3 axes has axis codes 0 to 5
        // scanned. The kinds share one capture and a later hit overwrites an earlier one: hats win
        // over axes, and axes over buttons.
        scanInputs(*device, kBindingAxis, device->axisCount() * 2, g_capture.axisLatch);
        scanInputs(*device, kBindingPov, device->povCount() * 4, g_capture.povLatch);
    }
    // Keys are scanned whatever device is current, and after the device, so a key replaces a
    // button captured in the same frame.
    for (int code = 0; code < kKeyCodeCount; ++code) {
        if (!ksKeyboardTakeKey(code))
            continue;
        char name[64];
        ksKeyboardGetKeyName(code, name, sizeof name);
        // Taking a key uses up its press even when it has no name, so such a key is dropped and
        // the scan goes on. The break makes the lowest named key win and leaves the higher codes
        // untaken.
        if (name[0] != '\0') {
            g_capture.kind = kBindingKey;
            g_capture.code = code;
            break;
        }
    }
    // Written on each poll, the one that captures included, over whatever state the actions had.
    // AssignKey later puts only the action it edits back to 0.
    if (set != nullptr)
        for (ActionState& action : set->actions)
            action.state = kCaptureActionState;
    return g_capture.kind != 0;
}

bool bindEditIsAssigned()
{
    const ControllerBindings* set = currentEntry();
    if (set == nullptr)
        return false;
    for (const ActionState& action : set->actions)
        for (const Binding& binding : action.bindings)
            if (binding.kind == g_capture.kind && binding.code == g_capture.code)
                return true;
    return false;
}

void bindEditDescribeCaptured(char* buffer, std::size_t capacity)
{
    ksControllerDescribeInput(currentDevice(), g_capture.kind, g_capture.code, buffer, capacity);
}

void AssignKey(int row, int column)
{
    ControllerBindings* set = currentEntry();
    // The row has to be checked before the lookup, since keyRowAction gives -1 outside the rows
    // and that would index before the actions.
    if (set == nullptr || row < 0 || row >= kKeyRowCount || column < 0 || column > 1)
        return;
    ActionState& action = set->actions[keyRowAction(row)];
    bindingAssign(action, column, Binding{g_capture.kind, g_capture.code});
    action.value = 0.0f;
    action.state = 0;
}

// ---- names ----------------------------------------------------------------------------------------------------

void bindEditBindingName(int settingsRow, int column, char* buffer, std::size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return;
    buffer[0] = '\0';
    const int row = settingsRow - kKeySettingsRowFirst;
    // Settings row 22 gives key row 12, which is action 6.
    const int action = row >= 0 && row < kKeyRowCount ? keyRowAction(row) : 0;
    const ControllerBindings* set = currentEntry();
    if (set != nullptr && column >= 0) {
        const Binding binding = bindingOrNone(set->actions[action], column);
        ksControllerDescribeInput(set->controller, binding.kind, binding.code, buffer, capacity);
    }
    if (buffer[0] == '\0')
        std::snprintf(buffer, capacity, "%s", "NONE");
}

// ---- devices ---------------------------------------------------------------------------------------------------

int bindEditDeviceCount() { return static_cast<int>(ksControllerManagerGet().bindingSets.size()); }

const char16_t* bindEditDeviceName(int index)
{
    const ControllerBindings* set = entryAt(index);
    if (set == nullptr || set->controller == nullptr)
        return u"None";
    return set->controller->instanceNameWide;
}

// Matches by identifier, so of two entries with equal identifiers the first is reported. A result
// of 0 can also mean that nothing is selected.
int bindEditCurrentDeviceIndex()
{
    const ControllerBindings* current = currentEntry();
    if (current == nullptr)
        return 0;
    const char* identifier = entryIdentifier(current);
    for (int i = 0; i < bindEditDeviceCount(); ++i)
        if (std::strcmp(entryIdentifier(entryAt(i)), identifier) == 0)
            return i;
    return 0;
}

const char* bindEditDeviceIdentifier(int index) { return entryIdentifier(entryAt(index)); }

int bindEditFindDevice(const char* identifier)
{
    for (int i = 0; identifier != nullptr && i < bindEditDeviceCount(); ++i)
        if (std::strcmp(entryIdentifier(entryAt(i)), identifier) == 0)
            return i;
    return -1;
}

bool bindEditDeviceIsController(int index)
{
    const ControllerBindings* set = entryAt(index);
    return set != nullptr && set->controller != nullptr && set->controller->deviceKind == kControllerJoystick;
}

void bindEditSelectDevice(int index)
{
    if (ControllerBindings* set = entryAt(index))
        ksControllerManagerGet().selected = set;
}

void bindEditResetAll()
{
    ksControllerManager& manager = ksControllerManagerGet();
    if (manager.bindingSets.empty())
        return;
    for (ControllerBindings* set : manager.bindingSets)
        ksController::resetBindings(*set);
    // The front set is the fallback; the loop replaces it when a set holds the current mouse.
    manager.selected = manager.bindingSets.front();
    for (ControllerBindings* set : manager.bindingSets)
        if (isKeyboardAndMouse(set->controller))
            manager.selected = set;
}

bool bindEditSave()
{
    bool result = true;
    // The save call stands left of && so that one failure does not skip the sets after it. The
    // selected device is likewise saved even when a set failed.
    for (const ControllerBindings* set : ksControllerManagerGet().bindingSets)
        result = ksControllerSaveBindingSet(*set) && result;
    return ksControllerSaveSelectedDevice() && result;
}

// ---- snapshot --------------------------------------------------------------------------------------------------

void bindEditSnapshot()
{
    // Zeroes every slot first, so an action with fewer than two bindings is kept as kind 0, code 0
    // rather than with values from an earlier snapshot.
    g_snapshot = BindingSnapshot{};
    const int count = std::min(bindEditDeviceCount(), kBindingSnapshotEntries);
    for (int i = 0; i < count; ++i) {
        const ControllerBindings* set = entryAt(i);
        std::snprintf(g_snapshot.identifiers[i], sizeof g_snapshot.identifiers[i], "%s", entryIdentifier(set));
        for (int action = 0; action < kActionCount; ++action) {
            const std::vector<Binding>& list = set->actions[action].bindings;
            for (int k = 0; k < std::min<int>(static_cast<int>(list.size()), 2); ++k) {
                g_snapshot.kinds[snapshotIndex(i, action, k)] = list[static_cast<std::size_t>(k)].kind;
                g_snapshot.codes[snapshotIndex(i, action, k)] = list[static_cast<std::size_t>(k)].code;
            }
        }
    }
    g_snapshot.count = count;
}

bool bindEditChanged()
{
    for (int i = 0; i < bindEditDeviceCount(); ++i) {
        const ControllerBindings* set = entryAt(i);
        const int kept = snapshotEntryOf(entryIdentifier(set));
        if (kept < 0)
            continue;
        for (int action = 0; action < kActionCount; ++action)
            for (int k = 0; k < 2; ++k) {
                // Both columns are compared even when the list is shorter, so an added binding is
                // noticed as well as a replaced one.
                const Binding binding = bindingOrNone(set->actions[action], k);
                if (binding.kind != g_snapshot.kinds[snapshotIndex(kept, action, k)] ||
                    binding.code != g_snapshot.codes[snapshotIndex(kept, action, k)])
                    return true;
            }
    }
    return false;
}

// An action that had one binding and was given a second now has two in its list, so column 1 is
// overwritten with the kept empty pair. The selected device is not part of the snapshot and stays
// as it is.
void bindEditRestore()
{
    for (int i = 0; i < bindEditDeviceCount(); ++i) {
        ControllerBindings* set = entryAt(i);
        const int kept = snapshotEntryOf(entryIdentifier(set));
        if (kept < 0)
            continue;
        for (int action = 0; action < kActionCount; ++action)
            for (int k = 0; k < 2; ++k) {
                const Binding keptBinding{g_snapshot.kinds[snapshotIndex(kept, action, k)],
                                           g_snapshot.codes[snapshotIndex(kept, action, k)]};
                ActionState& state = set->actions[action];
                // A binding the snapshot never held is not added.
                if (static_cast<std::size_t>(k) < state.bindings.size() || keptBinding.kind != kBindingNone)
                    bindingAssign(state, k, keptBinding);
            }
    }
}

// ---- window mode and resolution -------------------------------------------------------------------------

int configResolutionToScreen(int tableIndex) { return kConfigResolutionLast - tableIndex; }
// Subtracting from 9 is its own inverse: screen index 2 is table entry 7, and table entry 7 is
// screen index 2.
int configResolutionToTable(int screenIndex) { return kConfigResolutionLast - screenIndex; }

// The usable entries fill the high end of the screen numbers. With ten entries in the table and
// seven usable, 10 - 7 = 3, so indices 3 to 9 are offered. The clamp keeps the result at 9 when
// none is usable.
int configResolutionFirst()
{
    return std::clamp(kLibWinResolutionCount - configResolutionCount(), 0, kConfigResolutionLast);
}

int configResolutionIndex() { return configResolutionToScreen(libWinGetCurrentResolutionIndex()); }

int configResolutionCount() { return libWinGetResolutionCount(); }

int configFullScreenOn() { return libWinGetFullScreenMode() != 0 ? 1 : 0; }

void configApplyFullScreen(int mode)
{
    // Only the low byte counts, so 0x101 asks for mode 1.
    const int wanted = mode & 0xFF;
    if (wanted != libWinGetFullScreenMode())
        libWinSetFullScreenMode(wanted);
}

void configApplyResolution(int index)
{
    float width = 0.0f, height = 0.0f;
    if (libWinGetResolutionSize(configResolutionToTable(index), &width, &height))
        libWinSetWindowSize(width, height, true);
}

void configResetWindowMode()
{
    // Full screen is left before the size is set, so the size goes to a window. The table index
    // becomes a screen index here because configApplyResolution turns it back.
    libWinSetFullScreenMode(0);
    configApplyResolution(configResolutionToScreen(libWinFindResolutionIndex(1920, 1080)));
}

bool configSaveGraphics() { return libWinSaveGraphicsIni(); }
