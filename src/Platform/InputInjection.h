// Synthetic input for tests and tools: events go through the system queue and
// the event pump exactly like a real device's, and virtual game controllers
// appear and disappear like plugged and unplugged ones. Needs videoInit().
#pragma once

#include <string>

namespace platform {

// Keys by their HID usage id (the numbering of Events.h).
void injectKey(int usage, bool down);

// Mouse position in window client pixels; buttons by MouseButtonBits.
void injectMouseMotion(int x, int y, int dx, int dy);
void injectMouseButton(unsigned button, bool down, int x, int y);
// Wheel steps, positive away from the user.
void injectMouseWheel(int steps);
// The pointer entering or leaving the window's client area.
void injectMouseInWindow(bool inside);

// A composition update (text and cursor) or committed text, UTF-8.
void injectTextEditing(const std::string& text, int cursor);
void injectTextInput(const std::string& text);

// The window gaining or losing the keyboard focus.
void injectFocus(bool gained);

// Plugs in a virtual controller; gamepad: recognised with the fixed gamepad
// layout (6 axes, 15 buttons), otherwise a plain joystick with the given
// counts. Returns its device id as Events.h reports it, or -1. The arrival
// is seen at the next pumpEvents().
int virtualControllerAttach(bool gamepad, int axes, int buttons, int hats);
// Unplugs it; false when no such virtual controller exists.
bool virtualControllerDetach(int id);
// Raw state of a virtual controller (axis -32768 .. 32767, hat HatBits).
bool virtualControllerAxis(int id, int axis, int value);
bool virtualControllerButton(int id, int button, bool down);
bool virtualControllerHat(int id, int hat, unsigned bits);

} // namespace platform
