// The battle's own sound: its cue sheet (slot 2, "/BattlePart/sound_effect.acb"
// from the game archive), its effect sounds, the music chosen from the stage,
// and the turn timer that limits the human player's turns (player 0's rule:
// flag bit 0 and the limit in seconds), counted in microseconds of the frame
// time stamp.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kBattleCueSheet = 2;
inline constexpr int kBattleSoundLimit = 2000; // cue numbers from here on never play

bool batLoadBattleSound();
void batUnloadBattleSound();
void batPlaySE(int n);
void batStopBattleSE();
void batPlayBattleBGM();
// The music of the stage block's variant and area (1 without a battle).
int batBattleBGMNumber();
void batStopBattleBGM();

void batStartTurnTimer();
void batStopTurnTimer();
// The per-frame tick: moves the last tick on in every case, so time passed
// while count is false is never charged; true when the time has run out.
bool batTurnTimeCheck(bool count);
bool batIsTurnTimeLimited();
std::uint32_t batGetTurnSecondsLeft();
