// The event scripts' sound effects: the manager "AdvSeManage", whose child
// tasks are cue-sheet entries (each a sheet installed in a cue-sheet slot of
// the multimedia layer, from the script's data or from "/EVENT/SE/%04u.acb"),
// whose child tasks in turn are the players ("ADV_SE") of one cue each; and
// opcode 3030 that drives them.
//
// A player plays from its entry's slot, the entry's id as the cue: each
// sheet of a scene is heard through its own players.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvResourceFile.h"

struct Stcm2Vm;
struct Task;
struct mmHandle;
class TaskManager;

inline constexpr std::int32_t kAdvSeArchive = 2;
inline constexpr std::int32_t kAdvSeLoadPriority = 1;

struct AdvSeManageWork {
    Task* task;
};

// A cue-sheet entry ("AdvSe_<slot>_<id>_<group>").
struct AdvSeEntry {
    Task* task;
    std::int32_t acbSlot; // -1 none
    AdvResourceLoad load;
    std::int32_t id;      // the sheet's number as the script names it, -1 none
    std::int32_t group;
    std::int32_t state;   // 1 once installed or loading
    bool failed;          // its file did not load or did not install: it never plays
};

enum AdvSePlayerState : std::int8_t {
    kAdvSeWaitSheet = 1,
    kAdvSePlaying = 2,
    kAdvSeStop = 3,
    kAdvSeEnded = 4,
};

// A player ("ADV_SE_<id>_<cue>").
struct ADV_SE {
    Task* task;
    mmHandle* handle;
    std::int32_t slot; // the entry's cue-sheet slot
    std::int32_t cue;  // the entry's id
    float volume;
    std::int8_t state; // AdvSePlayerState
    bool fading;
};

std::int32_t advSeManageTaskProc(TaskManager* manager, std::int32_t phase, Task* task);

// The first entry with this id, or null.
AdvSeEntry* advSeFindEntry(std::int32_t id);
// The highest slot from 255 down that holds no cue sheet (installed or
// coming) and no entry; -1 when none.
std::int32_t advSeFreeSlot();
// Pauses or resumes every playing player's sound (the managers' pause).
void advSeSetPaused(bool paused);

// Opcode 3030: 0 sub-command, 1 handle, 2 id, 3 data block or cue, 4 group, 5 fade flag.
int advOpSe(Stcm2Vm* vm);
