// The keyboard's key numbers (USB HID usage ids, as the event pump keeps
// them) against the classic PC key codes that the input layer, the bindings
// and the settings file use. One table serves both directions.
#pragma once

namespace platform {

// The key code of a key number; 0 for keys without one.
int keyCodeFromUsage(int usage);
// The key number of a key code; 0 for codes no key produces.
int usageFromKeyCode(int keyCode);

// The printable character the key with this key code gives in the current
// keyboard layout without modifiers (letters in upper case); 0 for none.
int keyCodeCharacter(int keyCode);

// The system's double-click time in milliseconds.
unsigned doubleClickMilliseconds();

} // namespace platform
