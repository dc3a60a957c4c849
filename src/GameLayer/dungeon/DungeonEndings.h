// The dungeon loop's event and ending states: the floor's entry sequence and
// its start event, the checks after every handler that notice the player's
// death and the great boss at its goal line, and the ways a run ends -- the
// goal sequence, leaving through the menu, giving up, a room event's end,
// the death with its penalty, the floor started again, and the great boss's
// goal, and the great boss's side: the last-resort skill of a player who
// dies before it, its defeat and its change into the next form. Each handler is called once a frame with the loop's frame count of
// its state (0 on its first frame) and answers the next state.
//
// Every ending sets the run's outcome word and passes through state 47 (the
// end banner) or 48/49 (results), or goes straight to 82 (the run is over).
#pragma once

#include "SystemLayer/core/WaitLimit.h"

#include <cstdint>

// ---- the checks after every handler ----
// In states 28 and 29 while the player has no hit points left: the revive
// skill, status effect 27 or the last-resort skill, else death (state 39).
void dunCheckPlayerDeath();
// In state 28: the great boss's area at the goal line (71 or 72), and the
// floor tally's limit in the tally-limit modes (72).
void dunCheckBossGoal();

// ---- the event view around request events ----
// Entering clears the overlays' master switch, the text log and the message
// window at once; leaving sets the switch again.
void dunEventViewEnter();
void dunEventViewLeave();
// With the player's omoi points put aside for the floor: system text 839 in
// the log, shown and closed after 90 frames.
void dunOmoiStashNotice();

// ---- handlers by loop state ----
int dunEntrySequence();   // 24
int dunDeathState();      // 39
int dunGoalSequence();    // 40
int dunLeaveConfirm();    // 43
// 44: the run is saved through the save list, which asks where (or is left
// without a save). A save made sets the return-to-title word and ends the
// run (82); no save -- the list left, the save failed or not started --
// goes back to the turn (29).
int dunSuspendSave();
int dunGiveUp();          // 45
int dunRoomEventExit();   // 46
int dunFloorStartEvent(); // 58
int dunLeaveEvent();      // 62, 63
int dunDeathEvent();      // 64, 65
int dunRunOver();         // 66, 67
int dunEventMove();       // 70
int dunBossGoalMessage(); // 71
int dunBossGoal();        // 72
int dunPlayerFalls();     // 77
int dunFloorRetry();      // 81

int dunLastResortSkill(); // 53
int dunBossDefeat();      // 59, 73

// ---- the great boss's side ----
// The boss's change into its next form, one step a frame from a reset:
// true once done.
void dunBossFormReset();
bool dunBossFormStep();
// The form change waits kWaitLimitFrames for the new model before it goes on
// without it (reported).
// The finishing steps of the last-resort skills 495, 496 and 499, one a
// frame with the frame within the step: true once done.
bool dunLastResortDamage(int frame);
bool dunLastResortBreakPart(int frame);
bool dunLastResortVow(int frame);
// The finales of skills 497 (the trip result 3, the player kept in the
// progress record, text 517) and 498 (the trip result 4, text 518): a step a
// call, restarted by a frame of 0; true once finished.
bool bossSkillFinale497(int frame);
bool bossSkillFinale498(int frame);
// The damage of skill 495 before it is capped at the boss's hit points.
std::int64_t dunLastResortDamageAmount();
// The chosen last-resort skill (0 before it is chosen) and its boss part group.
int dunLastResortChosenSkill();
int dunLastResortPartGroup();

// ---- pieces shared with other states ----
// The bag's key items (definition kinds 21..27) and everything it holds
// beyond the trip copy go to the storage.
void dunMoveKeyItemsToStorage();
// The revive skill counts as used for the rest of the run.
bool dunReviveSkillUsed();
// The white cover over the whole screen that the last-resort skill and the
// death event show: the task "drawDeadSkillFade" (priority -4520), started
// once and ended by its handle; drawn on its creation frame and every frame.
void dunDeadSkillFadeStart();
void dunDeadSkillFadeEnd();
bool dunDeadSkillFadeRunning();
// One frame of its drawing: a white quad over 1920 x 1080 at depth 0.9.
void dunDeadSkillFadeDraw();

// Back to the state of a run's start (the revive skill unused, no handler
// in a sub-state, no last-resort skill chosen).
void dunEndingsReset();

// The modal question of the ending states. The game's box is the default;
// tests install one that answers at once. kind 0 OK, 1 yes/no (default no).
// result(): 0 while undecided, 1 yes (or OK), 6 no.
struct DunQuestionPort {
    virtual ~DunQuestionPort() = default;
    virtual void open(int kind, const char* text);
    virtual int result();
};
// Installs a port (null restores the game's box); returns the previous one.
DunQuestionPort* dunQuestionInstall(DunQuestionPort* port);
