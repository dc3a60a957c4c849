// The spine of the event scenes: the system task "AdvSystem" that lives for
// the whole game and keeps the backlog, and one task "AdvPart" per running
// scene, whose state machine loads the event script, the talk data and the
// manager hub, runs the script from its entry "main", reads the player's
// input while the scene is interactive, and releases everything when the
// script ends.
//
// Outside the subsystem only three calls are used: advInit once at start-up,
// advStartEvent (n) to start scene n, and advIsActive () to learn whether one
// still runs.
//
// Task priorities under "gtfWork": the hub (2) runs before "AdvPart" (1),
// which runs before "AdvSystem" (0). Everything runs on the main thread; the
// script and data loads complete in the file layer and are only polled.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvBacklog.h"
#include "GameLayer/adv/AdvLogWindow.h"
#include "GameLayer/adv/AdvRamp.h"

class TaskManager;
struct Stcm2Vm;
struct Task;
struct ScriptWork;
struct Wnd;

// Bits of ADV_PART::sceneFlags.
enum AdvSceneFlags : std::uint32_t {
    kAdvSceneBacklogOpen = 0x1,
    kAdvSceneHiddenByBacklog = 0x2, // windows at alpha 0, characters' draw tasks and effects hidden
    kAdvSceneWindowsHidden = 0x4,   // hidden by the player; managers paused
    kAdvSceneSkip = 0x8,
    kAdvSceneAuto = 0x10,
    kAdvSceneQuitPrompt = 0x1000,
};
// Cleared together by the mode reset.
inline constexpr std::uint32_t kAdvSceneModeBits =
    kAdvSceneHiddenByBacklog | kAdvSceneWindowsHidden | kAdvSceneSkip | kAdvSceneAuto;
inline constexpr std::uint32_t kAdvSceneHiddenBits = kAdvSceneHiddenByBacklog | kAdvSceneWindowsHidden;

// Bits of ADV_PART::lockFlags: a locked toggle still takes its button.
enum AdvLockFlags : std::uint32_t {
    kAdvLockBacklog = 0x1,
    kAdvLockHide = 0x2,
    kAdvLockAuto = 0x4,
    kAdvLockSkip = 0x8,
};

enum AdvPartState : std::int8_t {
    kAdvPartOpen = 1,          // starts the talk data and the hub, or ends at once without a script
    kAdvPartWaitResources = 2, // script, talk data and hub ready; then the voices stop
    kAdvPartWaitFiles = 3,     // no file load of priority 3 or lower pending
    kAdvPartRun = 4,           // starts the script at "main"
    kAdvPartRunning = 5,       // the ADV screen is not open yet
    kAdvPartInteractive = 6,   // the ADV screen is open; the player's input is read
    kAdvPartEnd = 7,           // releases script, talk data and hub; the task ends
};

inline constexpr std::int32_t kAdvScriptArchive = 8;

// The work of the running scene.
struct ADV_PART {
    Task* task;
    Task* talkDataTask;      // "AdvBin"
    std::int32_t mode;       // set by opcodes 3001 and 3003; 0 interactive
    std::int32_t archiveId;  // always 8
    std::uint32_t eventNo;
    ScriptWork* script;
    AdvRamp waitRamp;        // opcode 3005 sub-command 103
    std::int32_t waitFrames; // opcode 3005 sub-command 102
    std::uint32_t lockFlags; // AdvLockFlags
    std::uint32_t sceneFlags; // AdvSceneFlags
    std::int8_t state;       // AdvPartState
    std::uint8_t sceneByte;  // opcode 3006; nothing reads it
    std::uint8_t choicePending;
    Wnd* movieWindow;        // the movie of opcode 3034 while it shows

    bool LoadScript(std::uint32_t n);
    void RunScript();
    // One frame of the state machine; 1 when the scene has ended.
    int Proc();
    // One frame of the player's input (state 6, hub present, mode 0).
    void Input();
};

// The system work: kept for the whole game.
struct AdvSystemWork {
    Wnd* backlogWindow; // the backlog's screen window, null while closed
    Wnd* backlogWindow2;
    AdvBacklog backlog;
    AdvBacklogRecord currentLine;
    AdvLogView log; // the backlog window's rows and pointer state
    std::int8_t state; // 2 just created, 1 idle, 3 end requested
};

// ---- the calls of the rest of the game ---------------------------------------------------------
// Creates "AdvSystem" when it does not exist, registers the ADV opcodes on
// the script machine (once) and gives the game's voice functions the
// channels the scene's current line leaves free (advFindFreeVoiceChannel).
void advInit();
// Starts event n (n >= 1): a running scene in state 5 opens its input (state
// 6); in state 6 nothing changes; in any other state the scene is restarted
// with n. True once a scene exists for n (also when its script is missing:
// the scene then ends within a frame). False for n < 1 or when no scene can be made.
bool advStartEvent(std::int32_t n);
// True from the creation of the "AdvPart" task until its destruction.
bool advIsActive();

// ---- inside the subsystem -----------------------------------------------------------------------
// The running scene's work, or null.
ADV_PART* advGetPart();
AdvSystemWork* advGetSystemWork();
Task* advGetSystemTask();
// The existing scene, or a new "AdvPart" task's work; null when the task or
// its work cannot be made.
ADV_PART* advPartCreate();

bool advIsSkipping();
bool advIsWindowHidden();
bool advIsSystemReady();

// The mode switches (the player's input, opcodes 3001, 3003, 3034, the choice windows).
void advModeReset();
void advAutoOn();
void advSkipOn();
void advHideOn();
void advSetSkip(bool on);
// Manager pause and resume, and the windows' visibility from the scene flags.
void advPauseManagers();
void advResumeManagers();
void advApplyWindowVisibility();
// Stops the talk line's voices (the advance cleanup).
void advStopTalkVoices();
// One frame of the scene waits of opcode 3005: skipping ends them, else the
// wait ramp advances and the frame counter counts down.
void advSceneWaitStep(ADV_PART& part, bool skipping);

// Registers the 18 ADV opcodes on the machine's table, in their order.
void advRegisterOpcodes(Stcm2Vm* vm);

// The "AdvPart" and "AdvSystem" task callbacks (tests drive them too).
std::int32_t advPartTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t advSystemTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
