#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/ControllerBindings.h"

#include <cstdio>

#include "ApplicationLayer/Win32/Device/HumanInterface/KeyCodes.h"

namespace {

struct DefaultList {
    Binding entries[3];
    int count;
};

constexpr Binding key(int code) { return {kBindingKey, code}; }
constexpr Binding button(int code) { return {kBindingButton, code}; }
constexpr Binding axis(int code) { return {kBindingAxis, code}; }
constexpr Binding pov(int code) { return {kBindingPov, code}; }
constexpr Binding none() { return {kBindingNone, 0}; }

using namespace keycode;

// Keyboard column. Every list closes with a "none" entry; action 8 closes
// with (0, 13) instead, which is never evaluated but is what the settings
// file shows as its second binding.
constexpr DefaultList kKeyboardDefaults[kActionCount] = {
    {{key(kUp), none()}, 2},
    {{key(kDown), none()}, 2},
    {{key(kLeft), none()}, 2},
    {{key(kRight), none()}, 2},
    {{key(kK), key(kReturn), none()}, 3},
    {{key(kL), key(kBackspace), none()}, 3},
    {{key(kO), key(kSpace), none()}, 3},
    {{key(kI), key(kRightCtrl), none()}, 3},
    {{key(kTab), {kBindingNone, 13}}, 2},
    {{key(kB), none()}, 2},
    {{key(kJ), key(kNumpad7), none()}, 3},
    {{key(kSemicolon), key(kNumpad9), none()}, 3},
    {{key(kW), none()}, 2},
    {{key(kS), none()}, 2},
    {{key(kA), none()}, 2},
    {{key(kD), none()}, 2},
    {{key(kNumpad8), none()}, 2},
    {{key(kNumpad5), key(kNumpad0), none()}, 3},
    {{key(kNumpad4), none()}, 2},
    {{key(kNumpad6), none()}, 2},
};

// Controller column: the hat for the directions, the face, shoulder, select
// and start buttons, the left stick on X/Y and the right stick on Rx/Ry.
constexpr DefaultList kControllerDefaults[kActionCount] = {
    {{pov(0), none()}, 2},
    {{pov(1), none()}, 2},
    {{pov(2), none()}, 2},
    {{pov(3), none()}, 2},
    {{button(0), none()}, 2},
    {{button(1), none()}, 2},
    {{button(2), none()}, 2},
    {{button(3), none()}, 2},
    {{button(6), none()}, 2},
    {{button(7), none()}, 2},
    {{button(4), none()}, 2},
    {{button(5), none()}, 2},
    {{axis(2), none()}, 2},
    {{axis(3), none()}, 2},
    {{axis(0), none()}, 2},
    {{axis(1), none()}, 2},
    {{axis(8), none()}, 2},
    {{axis(9), none()}, 2},
    {{axis(6), none()}, 2},
    {{axis(7), none()}, 2},
};

// Reads one "%d" the way the C library would (leading blanks, a sign, digits),
// refusing values that do not fit in 32 bits instead of overflowing.
bool readInteger(const char*& text, std::int32_t& out)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9')
        return false;
    std::int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > 2147483648LL)
            return false;
        ++p;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return false;
    out = static_cast<std::int32_t>(value);
    text = p;
    return true;
}

} // namespace

void bindingsSetDefaults(ActionState (&actions)[kActionCount], bool keyboardAndMouse)
{
    const DefaultList* table = keyboardAndMouse ? kKeyboardDefaults : kControllerDefaults;
    for (int i = 0; i < kActionCount; ++i) {
        actions[i].bindings.assign(table[i].entries, table[i].entries + table[i].count);
        actions[i].value = 0.0f;
        actions[i].state = 0;
    }
}

bool bindingIsUsable(int deviceKind, Binding binding)
{
    const std::int32_t code = binding.code;
    switch (binding.kind) {
    case kBindingNone:
        return true;
    case kBindingKey:
        return code >= 0 && code < keycode::kCount;
    case kBindingAxis:
        return code >= 0 && code < (deviceKind == 1 ? 6 : 12);
    case kBindingButton:
        return code >= 0 && code < (deviceKind == 1 ? 8 : 32);
    case kBindingPov:
        return code >= 0 && code < 16;
    default:
        return false;
    }
}

int bindingParseStoredValue(const char* text, std::int32_t (&numbers)[4])
{
    for (std::int32_t& n : numbers)
        n = -1;
    if (!text)
        return 0;
    int count = 0;
    const char* p = text;
    while (count < 4) {
        if (count > 0) {
            if (*p != ',')
                break;
            ++p;
        }
        if (!readInteger(p, numbers[count]))
            break;
        ++count;
    }
    return count;
}

bool bindingApplyStoredValue(ActionState& action, int deviceKind, const char* text)
{
    std::int32_t n[4];
    bindingParseStoredValue(text, n);
    const bool hasFirst = n[0] != -1;
    const bool hasSecond = n[2] != -1;
    const Binding first{n[0], n[1]};
    const Binding second{n[2], n[3]};
    if ((hasFirst && !bindingIsUsable(deviceKind, first)) || (hasSecond && !bindingIsUsable(deviceKind, second)))
        return false;
    if (hasFirst)
        bindingAssign(action, 0, first);
    if (hasSecond)
        bindingAssign(action, 1, second);
    action.value = 0.0f;
    action.state = 0;
    return true;
}

void bindingFormatStoredValue(const ActionState& action, char* out, std::size_t capacity)
{
    if (!out || capacity == 0)
        return;
    const std::vector<Binding>& list = action.bindings;
    if (list.size() == 1) {
        std::snprintf(out, capacity, "%d,%d", list[0].kind, list[0].code);
    } else if (list.size() >= 2) {
        std::snprintf(out, capacity, "%d,%d,%d,%d", list[0].kind, list[0].code, list[1].kind, list[1].code);
    } else {
        std::snprintf(out, capacity, "%d,%d,%d,%d", -1, -1, -1, -1);
    }
}

void bindingAssign(ActionState& action, int slot, Binding binding)
{
    if (slot < 0 || slot > 1)
        return;
    const auto index = static_cast<std::size_t>(slot);
    // The slot itself is written: a shorter list first gets empty bindings
    // up to it, so that slot 0 of a one-binding action replaces that binding
    // rather than adding a second one behind it.
    if (action.bindings.size() <= index)
        action.bindings.resize(index, Binding{});
    if (action.bindings.size() == index)
        action.bindings.push_back(binding);
    else
        action.bindings[index] = binding;
}
