// What the game gives the sound helpers: the player's volumes and voice
// language from the options of the game progress record, the BGM heard
// marks in the system save's sound flags, and whether the current support
// character is the ghost. The event scene installs its own voice-channel
// choice when it starts (advInit). The voice cue-sheet field of the status
// record and the speaker field of the support record keep the helpers'
// default, 0 (no voice bank of their own): the game's layouts of those
// records hold no such field.
#pragma once

void gameInstallSoundHooks();
