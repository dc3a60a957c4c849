// Actions and their bindings. Twenty numbered actions make up the emulated
// handheld pad; each action is bound to a list of (kind, code) inputs of one
// controller, of which the settings file keeps the first two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ksController;

constexpr int kActionCount = 20;

// Binding kinds. Key codes are the codes of KeyCodes.h. Axis codes name a
// direction: 0/1 X negative/positive, 2/3 Y, 4/5 Z, 6/7 Rx, 8/9 Ry, 10/11 Rz
// (on a mouse 0..5 are X, Y and the wheel). Buttons count from 0. A hat
// direction is hat index * 4 + direction (0 up, 1 down, 2 left, 3 right).
constexpr std::int32_t kBindingNone = 0;
constexpr std::int32_t kBindingKey = 1;
constexpr std::int32_t kBindingAxis = 2;
constexpr std::int32_t kBindingButton = 3;
constexpr std::int32_t kBindingPov = 4;

struct Binding {
    std::int32_t kind = kBindingNone;
    std::int32_t code = 0;
};

struct ActionState {
    float value = 0.0f;            // 0 .. 1
    std::int32_t state = 0;        // 0x80 down, 0 up
    std::vector<Binding> bindings; // evaluated in order, the largest value wins
    std::uint32_t upTick = 0;      // millisecond timer of the last frame the action was up
};

// One binding set per controller except the keyboard.
struct ControllerBindings {
    ksController* controller = nullptr;
    char name[256] = "NO NAME";
    ActionState actions[kActionCount];
};

// Replaces the twenty binding lists by the defaults: the keyboard column for
// the keyboard-and-mouse set, the controller column otherwise.
void bindingsSetDefaults(ActionState (&actions)[kActionCount], bool keyboardAndMouse);

// Whether a binding read from the settings file can be evaluated on a device
// of the given kind (0 keyboard, 1 mouse, 2 joystick) without leaving its
// tables. Kind 0 is always acceptable: it is never evaluated.
bool bindingIsUsable(int deviceKind, Binding binding);

// Reads a stored value "%d,%d,%d,%d": up to four decimal integers separated
// by commas; numbers that are missing or cannot be read stay -1. Returns how
// many were read.
int bindingParseStoredValue(const char* text, std::int32_t (&numbers)[4]);

// Applies a stored value to an action: binding 0 from the first pair when its
// kind is not -1, binding 1 from the second pair likewise. A pair that this
// device cannot evaluate leaves the whole action at what it held (its
// defaults after a load). Returns false when the value was refused.
bool bindingApplyStoredValue(ActionState& action, int deviceKind, const char* text);

// The stored form of an action: "%d,%d,%d,%d" for its first two bindings, or
// "%d,%d" when it has exactly one.
void bindingFormatStoredValue(const ActionState& action, char* out, std::size_t capacity);

// Sets binding slot 0 or 1 of an action, as the key-binding screen does: the
// slot is overwritten, and a list too short to hold it is first filled up to
// it with kind 0 bindings. Other slots change nothing.
void bindingAssign(ActionState& action, int slot, Binding binding);
