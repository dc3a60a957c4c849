// The game's own presentation port: what the rules present reaches the real
// layers. Sound effects, voices and cue sheets go to the sound helpers; lines
// to the text log (a system text is the line's pattern, filled by the log's
// own formatter from the arguments, never handed to printf) and its message
// window; effects, auras, hit numbers, critical and miss marks to the
// dungeon's character effects and popups (EffectPlay.h) and the effect
// manager; the colour to the player's avatar; a treasure box's frame and end
// to its model.
//
// The boot makes it the standing port when the game layer starts and takes
// it away at the game's shut-down; a recorder a test installs stands over it
// until the test puts back the port presentationInstall answered.
#pragma once

#include "GameLayer/system/Presentation.h"

PresentationPort& gamePresentation();
