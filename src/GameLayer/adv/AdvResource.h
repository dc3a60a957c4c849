// The event scene's manager hub: one task "AdvResource" that, while a scene
// is open, owns the ten manager tasks (sound effects, backgrounds,
// characters, lip sync, stills, effects, fade, talk, info windows, icons),
// the parts texture every event UI piece is cut from ("/EVENT/parts1.tid"),
// and the event system font in window font slot 2. The scene part and opcode
// 3001 create it; opcode 3002 and the scene's end destroy it. Managers reach
// each other through it, never by pointers of their own.
//
// States: 1 load (font and texture requested), 2 wait (for the texture and
// the font's glyph pages), 3 ready. Waiters treat the hub as ready in state 0
// or 3. A font that never gets its pages ends the wait after
// kWaitLimitFrames, reported, and a font load that completes after the hub
// ended installs nothing: the hub aborts it on its way out.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvChoice.h"
#include "SystemLayer/core/FileSystem.h"

struct Task;
struct GptTexture;
struct Wnd;
class TaskManager;

// The manager slots, in slot order (not creation order).
enum AdvManagerSlot : int {
    kAdvSlotSe,
    kAdvSlotBg,
    kAdvSlotChara,
    kAdvSlotLipsync,
    kAdvSlotStill,
    kAdvSlotEffect,
    kAdvSlotFade,
    kAdvSlotTalk,
    kAdvSlotInfo,
    kAdvSlotIcon,
    kAdvManagerSlotCount,
};

enum AdvResourceState : std::int8_t {
    kAdvResourceLoad = 1,
    kAdvResourceWait = 2,
    kAdvResourceReady = 3,
};

// Bits of AdvResourceWork::flags.
inline constexpr std::uint32_t kAdvResourcePaused = 0x2;

inline constexpr std::int32_t kAdvFontSlot = 2;
inline constexpr std::int32_t kAdvFontPageSize = 512;
inline constexpr std::int32_t kAdvPartsArchive = 2;
inline constexpr const char* kAdvPartsTexturePath = "/EVENT/parts1.tid";

struct AdvResourceWork {
    Task* hubTask; // cleared when the hub ends
    Task* managers[kAdvManagerSlotCount];
    GptTexture* partsTexture[1];
    std::uint32_t flags;
    std::int8_t state; // AdvResourceState
    // The font's load (the file layer clears the slot when it ends) and the
    // frames the wait for its glyph pages has taken.
    FsoLoadHandle fontLoad;
    std::int32_t waitFrames;
    AdvSelectWork choice; // the five-option choice window
    Wnd* listChoice;      // the list choice window, null when none
};

// The hub task: the existing one, or a new "AdvResource" (priority 2) under
// the parent (the work root when null); null when it cannot be made.
Task* AdvResource(Task* parent);
// Kills every manager task, then the hub (whose end releases the rest); nothing without a hub.
void advCloseResource();
AdvResourceWork* advGetResource();
// The work exists and its hub task is set.
bool advHasResource();
// The hub exists and is neither loading nor waiting (state 0 or 3).
bool advResourceReady();
// The task in a manager slot, or null (also without a hub).
Task* advGetManagerTask(AdvManagerSlot slot);
// The work of "AdvSeManage", or null.
void* advGetSeManageWork();
// Creates the ten managers under the hub, in their creation order, into
// their slots; false only for a null hub task.
bool advCreateManagers(AdvResourceWork* work, Task* hub);

// A draw task (no create or destroy call) under the game core's screen draw
// pass "DrawScreen", where siblings of higher priority draw first and lie
// below; null without that pass (a program without the game core) or when
// the pool is full.
Task* advCreateScreenDrawTask(const char* name, std::int32_t priority,
                              std::int32_t (*callback)(TaskManager* manager, std::int32_t phase, Task* task),
                              void* data);

std::int32_t advResourceTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
