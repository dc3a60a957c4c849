// The dungeon's control scheme: which pad buttons its commands use. Two
// schemes of three button masks {first, second, third}; the pad set-up
// selects scheme 1, in which the second mask is the decide button and the
// first and third masks the cancel button.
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
