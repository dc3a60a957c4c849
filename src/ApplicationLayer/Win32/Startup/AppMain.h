// The process: single-instance guard, start-up order, CFramework, frame loop
// and the short shut-down that follows it.
#pragma once

// Whole process run; the exit code. 0 after a normal quit and after refusing
// a second instance (with its message box); 1 when start-up or the boot
// fails, or the game stands kWaitLimitFrames in a part the program does not
// have yet, after naming the cause on standard error.
int appMain(void* instance, void* previousInstance, const char16_t* commandLine, int showCommand);

// The part the game stood in, when that ended it (see appMain); else null.
const char* appPartFailure();

// Brings every engine service up in the fixed order. False at the first
// failing step (appStartupFailedStep tells which); services started before
// it stay up until the process ends. The command line holds the switches of
// the run, separated by spaces: the one there is, "--cards", starts the
// player in the card game (the boot leads to the card layer's title instead
// of the dungeon game's pre-title).
bool appStartup(void* instance, const char16_t* commandLine, int showCommand);

// What the failed step was, for the message on standard error; null after success.
const char* appStartupFailedStep();

// The product name: window title and single-instance lock name.
constexpr char16_t kProductName[] = u"Vorlanth";
