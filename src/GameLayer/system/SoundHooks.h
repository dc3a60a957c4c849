// What the game gives the sound helpers: the player's volumes and voice
// language from the options of the game progress record, and whether the
// current support character is the ghost. The voice fields of the character
// records, the sound flags and the event scene's voice channels keep the
// helpers' stand-ins until their subsystems provide them.
#pragma once

void gameInstallSoundHooks();
