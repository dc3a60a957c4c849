// Binding sets and their settings: section "System", key "Controller" names
// the selected controller; section "Controller <identifier>" holds its
// twenty actions as "Input00" to "Input19" = "kind,code,kind,code".
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"
#include "ApplicationLayer/Win32/Ini.h"
#include "Platform/KeyCodeTable.h"

namespace {

// Four signed 32-bit numbers of at most 11 characters, three commas and the terminator need 48
// characters, so the longest formatted value fits.
constexpr std::size_t kValueLength = 64;

// Each byte becomes the code unit of the same value. The cast through unsigned char matters where
// char is signed: byte 0xE9 must give 0x00E9, not a sign-extended 0xFFE9. The text must not be
// null.
std::u16string widen(const char* text)
{
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

// Settings values are plain ASCII numbers; anything else cannot parse anyway.
std::string narrow(const char16_t* text)
{
    std::string out;
    // The number reader stops at a '?', so the numbers before it still count and the rest stay -1.
    for (; *text; ++text)
        out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

// The section of a controller, converted under the text-conversion lock like
// every other conversion of settings text.
std::u16string controllerSection(const ksController& controller)
{
    std::lock_guard lock(textConversionLock());
    return widen("Controller ") + widen(controller.identifierText);
}

std::u16string actionKey(int action)
{
    // The longest int takes 11 characters, so with "Input" and the terminator 17 are needed at
    // most. Action 7 gives "Input07".
    char key[24];
    std::snprintf(key, sizeof key, "Input%02d", action);
    return widen(key);
}

struct KeyName {
    int code;
    const char* name;
};

// Names of the keys without a printable character.
constexpr KeyName kKeyNames[] = {
    {1, "Escape"},       {14, "Backspace"},   {15, "Tab"},        {28, "Return"},      {29, "Left Ctrl"},
    {42, "Left Shift"},  {54, "Right Shift"}, {55, "Numpad *"},   {56, "Left Alt"},    {57, "Space"},
    {58, "Caps"},        {59, "F1"},          {60, "F2"},         {61, "F3"},          {62, "F4"},
    {63, "F5"},          {64, "F6"},          {65, "F7"},         {66, "F8"},          {67, "F9"},
    {68, "F10"},         {69, "Num Lock"},    {70, "Scroll Lock"}, {71, "Numpad 7"},   {72, "Numpad 8"},
    {73, "Numpad 9"},    {74, "Numpad -"},    {75, "Numpad 4"},   {76, "Numpad 5"},    {77, "Numpad 6"},
    {78, "Numpad +"},    {79, "Numpad 1"},    {80, "Numpad 2"},   {81, "Numpad 3"},    {82, "Numpad 0"},
    {83, "Numpad ."},    {87, "F11"},         {88, "F12"},        {100, "F13"},        {101, "F14"},
    {102, "F15"},        {141, "Numpad ="},   {156, "Enter"},     {157, "Right Ctrl"}, {181, "Numpad /"},
    {184, "Right Alt"},  {199, "Home"},       {200, "Up"},        {201, "Page Up"},    {203, "Left"},
    {205, "Right"},      {207, "End"},        {208, "Down"},      {209, "Page Down"},  {210, "Insert"},
    {211, "Delete"},
};

// A linear search that returns an empty string, not null, for an unlisted code, so the caller can
// hand the result straight to "%s".
const char* fixedKeyName(int code)
{
    for (const KeyName& key : kKeyNames) {
        if (key.code == code)
            return key.name;
    }
    return "";
}

} // namespace

// The mouse set takes the keyboard column, since mouse and keyboard share one set. The null test
// comes first so that a set without a controller does not match a manager whose current mouse or
// keyboard is null as well.
void ksController::resetBindings(ControllerBindings& set)
{
    const ksControllerManager& manager = ksControllerManagerGet();
    const bool keyboardAndMouse =
        set.controller && (set.controller == static_cast<const ksController*>(manager.currentMouse) ||
                           set.controller == static_cast<const ksController*>(manager.currentKeyboard));
    bindingsSetDefaults(set.actions, keyboardAndMouse);
}

// Rebuilds the sets from the manager's controller list, so the controllers must be enumerated
// first. The manager owns the sets through raw pointers: a pointer to an old set, or to an action
// in it, is dead after this call.
void ksControllerLoadBindings()
{
    ksControllerManager& manager = ksControllerManagerGet();
    for (ControllerBindings* set : manager.bindingSets)
        delete set;
    manager.bindingSets.clear();
    // It pointed into one of the sets just deleted, and it stays null if no set is built or none
    // qualifies below.
    manager.selected = nullptr;

    for (ksController* controller : manager.controllers) {
        // The keyboard gets no set of its own; its keys are bound in the mouse's set.
        if (controller == manager.currentKeyboard)
            continue;
        auto* set = new ControllerBindings;
        set->controller = controller;
        // The defaults must be in place before the settings are read, because a refused or absent
        // value leaves the action as it stands.
        ksController::resetBindings(*set);
        manager.bindingSets.push_back(set);
    }

    char16_t fileName[kIniPathLength];
    iniGetFileName(fileName);
    for (ControllerBindings* set : manager.bindingSets) {
        const std::u16string section = controllerSection(*set->controller);
        for (int i = 0; i < kActionCount; ++i) {
            char16_t value[kValueLength];
            // The fallback text has -1 as both kinds, so applying it assigns nothing and the
            // defaults survive. A stored "3,5,0,0" on a joystick puts button 5 in slot 0 and an
            // empty binding in slot 1.
            iniReadString(section.c_str(), actionKey(i).c_str(), u"-1,-1,-1,-1", value, kValueLength, fileName);
            // A value this controller cannot evaluate (a damaged line, an
            // unknown kind, a code past its tables) keeps the defaults.
            bindingApplyStoredValue(set->actions[i], set->controller->deviceKind, narrow(value).c_str());
        }
    }

    // Preselects the mouse set as the last resort. It remains selected when a device name is
    // stored but neither that device nor a joystick is found.
    for (ControllerBindings* set : manager.bindingSets) {
        if (set->controller == manager.currentMouse)
            manager.selected = set;
    }
    char16_t stored[kValueLength];
    iniReadString(u"System", u"Controller", u"", stored, kValueLength, fileName);
    // The device the player chose, when it is attached; the identifier is
    // compared as the save wrote it.
    for (ControllerBindings* set : manager.bindingSets) {
        // The test for an empty setting keeps it from matching a controller whose identifier is
        // empty too. If several controllers share an identifier, the first in the list is taken.
        if (stored[0] != 0 && widen(set->controller->identifierText) == stored) {
            manager.selected = set;
            return;
        }
    }
    // With no device stored, the first set replaces the mouse set chosen above, whatever its kind.
    if (stored[0] == 0) {
        if (!manager.bindingSets.empty())
            manager.selected = manager.bindingSets.front();
    } else {
        // A chosen device that is not attached: the last game controller of
        // the list takes its place, else the keyboard.
        for (ControllerBindings* set : manager.bindingSets) {
            if (set->controller->deviceKind == kControllerJoystick)
                manager.selected = set;
        }
    }
}

bool ksControllerSaveSelectedDevice()
{
    const ControllerBindings* set = ksControllerManagerGet().selected;
    if (!set || !set->controller)
        return false;
    char16_t fileName[kIniPathLength];
    iniGetFileName(fileName);
    return iniWriteString(u"System", u"Controller", widen(set->controller->identifierText).c_str(), fileName);
}

// Only the first two bindings of each action are written. An action with an empty list is stored
// as four -1, which the next load takes as "keep the defaults".
bool ksControllerSaveBindingSet(const ControllerBindings& set)
{
    if (!set.controller)
        return false;
    char16_t fileName[kIniPathLength];
    iniGetFileName(fileName);
    const std::u16string section = controllerSection(*set.controller);
    bool result = false;
    for (int i = 0; i < kActionCount; ++i) {
        char value[kValueLength];
        bindingFormatStoredValue(set.actions[i], value, sizeof value);
        result = iniWriteString(section.c_str(), actionKey(i).c_str(), widen(value).c_str(), fileName);
    }
    return result;
}

// Writes the device choice and the bindings of the selected set; the other sets are not written.
// The result is that of the bindings.
bool ksControllerSaveBindings()
{
    const ControllerBindings* set = ksControllerManagerGet().selected;
    if (!set || !set->controller)
        return false;
    ksControllerSaveSelectedDevice();
    return ksControllerSaveBindingSet(*set);
}

void ksKeyboardGetKeyName(int code, char* out, std::size_t capacity)
{
    if (!out || capacity == 0)
        return;
    out[0] = 0;
    const int character = platform::keyCodeCharacter(code);
    // A blank or control character would be invisible on screen, so only characters above 32 stand
    // for themselves and the others go to the name table. A code found in neither gives an empty
    // string.
    if (character > 32) {
        std::snprintf(out, capacity, "%c", static_cast<char>(character));
        return;
    }
    std::snprintf(out, capacity, "%s", fixedKeyName(code));
}

void ksControllerDescribeInput(const ksController* controller, std::int32_t kind, std::int32_t code, char* out,
                               std::size_t capacity)
{
    if (!out || capacity == 0)
        return;
    // Clearing the text first means that kind 0, an unknown kind or a code out of range yields an
    // empty string.
    out[0] = 0;
    switch (kind) {
    case kBindingKey: {
        char name[32];
        ksKeyboardGetKeyName(code, name, sizeof name);
        std::snprintf(out, capacity, "%s Key", name);
        break;
    }
    case kBindingAxis: {
        // The check keeps code / 2 within the six letters. Code 7 gives index 3, 'x', and is odd
        // and not below 6, so it reads "Positive x Rot".
        if (code < 0 || code > 11)
            break;
        const char letter = "xyzxyz"[code / 2];
        const char* direction = code % 2 == 0 ? "Negative" : "Positive";
        std::snprintf(out, capacity, code < 6 ? "%s %c Axis" : "%s %c Rot", direction, letter);
        break;
    }
    case kBindingButton:
        // The null test keeps a missing controller from passing as the mouse when there is no
        // current mouse. Other devices count from 1 on screen: code 0 reads "Button 1".
        if (controller && controller == static_cast<const ksController*>(ksControllerManagerGet().currentMouse))
            std::snprintf(out, capacity, "#I[%d] Button", code + 540);
        else
            std::snprintf(out, capacity, "Button %d", code + 1);
        break;
    case kBindingPov: {
        // A negative code would give a negative remainder and index before the array. Code 6 is
        // hat 6 / 4 + 1 = 2 and direction 6 % 4 = 2, so it reads "POV 2 Left".
        if (code < 0)
            break;
        const char* const directions[4] = {"Up", "Down", "Left", "Right"};
        std::snprintf(out, capacity, "POV %d %s", code / 4 + 1, directions[code % 4]);
        break;
    }
    default:
        break;
    }
}
