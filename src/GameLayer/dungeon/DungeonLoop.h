// The dungeon loop: the per-frame state machine of a dungeon run (part 70).
//
// Every frame it advances the floor load, calls the handler of the current
// state once (the handler answers the next state), and then runs the common
// per-frame updates: the checks after a handler, the frame count of the
// state, the view work and the character updates. States 0, 1, 2, 11 and 23
// belong to the floor load; 21..82 are the run's states; a state without a
// handler only runs the floor load and the common updates.
#pragma once

// ---- the loop record ----
int dunLoopGetState();
// Sets the state; answers it. A state set while a handler runs is replaced
// by the handler's answer.
int dunLoopSetState(int state);
// Frames spent in the current state: 0 on its first frame, saturating.
int dunLoopGetFrames();
void dunLoopSetFrames(int frames);
// The state to resume after a request event, a floor-start event or a death
// cut-in.
int dunLoopGetReturnState();
int dunLoopSetReturnState(int state);
int dunLoopGetEntrySubStep();
void dunLoopSetEntrySubStep(int step);
// The request event to play after the result screen; -1 none.
int dunGetPendingRequestEvent();
void dunSetPendingRequestEvent(int id);
// The loop value a floor-clearing death clears.
void dunLoopClearValue();
int dunLoopGetValue();
void dunLoopSetValue(int value);
// Back to the record at program start.
void dunLoopReset();

// Set by the loop's frames, cleared by the run's stop (and the reset): the
// abilities that hold only in a running dungeon read it.
bool dunLoopIsRunning();
void dunLoopSetRunning(bool on);
// Whether an event holds the floor: an action sequence is playing on the
// map, or a request event is loaded or running. The turn takers (enemies,
// the party's supports) leave their turns alone meanwhile.
bool dunEventHoldsFloor();

// One frame; 1 to go on, 0 when the run is over (state 82).
int dunMainLoop();
// One step of the floor change; 1 while busy, 0 when the next floor may load.
int dunChangeFloor();

// ---- the run's words beside the loop ----
// The player may act once more this turn.
void dunGrantExtraMove();
// 1 while a suspended run is being restored.
bool dunIsResuming();
void dunSetResuming(bool on);
// The escape-move byte: the player's next action becomes the event move.
void dunSetEscapeMove(int value);
int dunGetEscapeMove();
// The summon byte beside it: enemies were summoned by an item.
void dunSetItemSummon(int value);
int dunGetItemSummon();
// The loop's flag word that a great boss's break action clears while its
// body moves and sets again when it has returned.
void dunSetLoopFlagWord(int value);
int dunGetLoopFlagWord();
// The alternate-set byte (the last trip ended with result kind 5) and the
// loop's option bytes.
int dunGetAlternateSet();
void dunSetAlternateSet(int value);
void dunClearOptionBytes();

// ---- the frame's pieces, also run by tests ----
// The view work after each handler (DungeonView.h).
void dunViewFrame();
// The character updates of the frame, given the state the frame began with.
void dunUpdateCharacters(int previousState);
