// The game sound core (prefix game): BGM by number as "/BGM/MD%02u.hca",
// jingles as "/JINGLE/%04d.hca" and voices as "/VOICE/%06u.hca", all from the
// SOUND archive, and system effects by four-digit cue name.
#pragma once

// Allocates the work ("memGameSoundCore" in the interface heap) once and
// clears it; false when the allocation fails.
bool gameSoundCoreInit();
// Tests: frees the work.
void gameSoundCoreRelease();

bool gamePlayBGM(int n);
bool gamePlayJingle(int n);
bool gameIsJinglePlaying();
// Stops the jingle's handle if there is one (the helpers' stop); false without one.
bool gameStopJingle();
bool gamePlaySystemSE(int n);
bool gamePlayVoice(int n, int channel);
int gameIsVoicePlaying(int channel);
void gameStopBGM(bool fade);
// The BGM number the core plays (0 none).
unsigned gameCurrentBGM();
