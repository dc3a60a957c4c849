// The boot steps: between the building of the game database and the first
// part the boot task runs one step per frame. Step 0 resets every module's
// work and requests the master table and the system texts; the later steps
// request the four resident textures, create the resident system tasks and
// load the system data.
//
//   step  action                                                     next
//   0     bootResetAll                                               1
//   1     wait until no load of priority 2 or lower is pending       2
//   2     request the next resident texture; on when all four are    3
//   3     one idle frame                                             4
//   4     bootCreateSystemTasks                                      5
//   5     wait until no load of priority 2 or lower is pending       6
//   6     the system data load, polled each frame (bounded)          99
//   99    done: the boot task shifts to part 3
#pragma once

#include <cstdint>

struct GptTexture;

inline constexpr int kBootStepDone = 99;
inline constexpr int kOnMemoryTextureCount = 4;

// The caller record msgWindowStart reads: open, ready, done bytes.
struct BootScreenLink {
    std::uint8_t open;
    std::uint8_t ready;
    std::uint8_t done;
};

// Step 0: the progress, run and game-mode records and the map camera, the
// module resets in their fixed order, the master-table and system-text
// requests, the resident texture counter. Answers the system-text request's
// result.
bool bootResetAll();

// Requests the next resident texture ("/vorlanth/OnMemory/" + "dungeon.tid",
// "bg_common.tid", "common02.tid", "battle.tid", GAME archive), one per call,
// while no load of priority 2 or lower is pending; always true.
bool bootLoadOnMemoryTexture();
// True once all four were requested (they may still be loading).
bool bootOnMemoryTexturesReady();
GptTexture* bootGetOnMemoryTexture(int i);

// Step 4: the digit texts, the fade, textured-background and message-window
// tasks, the player and the support characters, the grid overlays' colours.
void bootCreateSystemTasks();

// One step; 1 while steps remain, 0 once step 99 is reached.
int bootStepRun();
std::int32_t bootGetStep();
// Back to step 0 with the resident textures released (tests).
void bootStepsReset();
