// How the battle's states chain: each state is a function of the battle
// record run once per frame by the battle task; a state names its successor
// and never calls it. A shared sub-sequence (stage loading, the death scan)
// is entered with its first state and a stored continuation, and its last
// state resumes the continuation. Only one continuation is held.
#pragma once

#include <cstdint>

#include "GameLayer/cards/SysState.h"

// Makes fn the current state; its timer restarts. Nothing without a battle.
void batSetNextProc(void* user, SysStateFn fn);
// Stores fn as the continuation, staying in the current state.
void batSetReturnProc(void* user, SysStateFn fn);
// Makes the continuation current (timer restarted); false when none is held.
bool batResumeProc(void* user);
// Advances the state timer by the frame factor; the whole frames spent in
// the current state (0 without a battle).
std::int32_t batStepStateTimer();
// The current state and its timer's whole frames, for the phases that poll.
SysStateFn batGetCurrentProc();
std::int32_t batGetStateTimer();
