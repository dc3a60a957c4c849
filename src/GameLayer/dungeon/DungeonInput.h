// The dungeon's pad and stick tests. Its control scheme says which pad
// buttons its commands use: two schemes of three button masks {first,
// second, third}; the pad set-up selects scheme 1, in which the second mask
// is the decide button and the first and third masks the cancel button.
// Main thread only.
#pragma once

#include <cstdint>

// Loads the three masks of scheme `index` (0 or 1; any other index keeps the
// current masks).
void setControlScheme(int index);
// The scheme in force (0 until one is chosen).
int controlSchemeGetIndex();

// The first mask.
std::uint32_t controlSchemeButtonB();
// The second mask.
std::uint32_t controlSchemeButtonA();
// The third mask: the dash button.
std::uint32_t controlSchemeButtonDash();
// Whether the dash button (or the pointer's button) is held.
bool padSchemeButtonHeld();
// Whether both the dash button and the pointer's button are up.
bool padSchemeButtonReleased();

// Bits of pad 0's analogue stick 0 or 1: 1 up (y <= -0.5), 2 down
// (y >= 0.5), 4 left (x <= -0.5), 8 right (x >= 0.5).
int stickDirectionBits(int stick);
// Whether pad button 0x4000 is held or the pointer holds.
bool padButton4000Held();
// False while progress flag 0 is set; else whether stick 1 leans to a side
// (x at least 0.5 either way) or a touch lies on the screen.
bool stickOrPointerMove();
// Whether pad buttons 0x2000 and 0x1000 are both held.
bool padDecideAndCancelHeld();
