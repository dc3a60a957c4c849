// The card screens' background effects: eight named slots of looping 2D
// animations that screens fill and empty by name ("VxExecBgEffect" loads,
// starts, stops and releases them, one step a slot a frame). Slot 4 is the
// card screens' background, slot 7 the ring-complete effect; each screen
// empties its slot when it closes.
#pragma once

#include <cstdint>

struct KvFileWork;
class TaskManager;
struct Task;

inline constexpr int kBgEffectSlots = 8;
inline constexpr int kBgEffectNameSize = 512;
inline constexpr int kBgEffectScreenSlot = 4;
inline constexpr int kBgEffectRingSlot = 7;

enum BgEffectFlags : std::uint32_t {
    kBgEffectNamed = 0x1,   // a name was stored (not cleared by emptying)
    kBgEffectPending = 0x2, // a change waits for the slot's next idle step
};

enum BgEffectState : std::uint32_t {
    kBgEffectIdle = 0,
    kBgEffectStopBeforeLoad = 50,
    kBgEffectReleaseBeforeLoad = 60,
    kBgEffectLoad = 100,
    kBgEffectStartWhenLoaded = 110,
    kBgEffectStop = 200,
    kBgEffectRelease = 210,
};

struct BgEffectSlot {
    std::uint32_t flags;
    char name[kBgEffectNameSize]; // a CL3 animation of the GAME archive; empty for none
    KvFileWork* animation;
    std::uint32_t state;
};

struct BgEffectWork {
    BgEffectSlot slots[kBgEffectSlots];
};

// Makes the work ("BgEffect") and the task "VxExecBgEffect" (priority -4000)
// under the work root; no task when the work cannot be had, nothing when
// the service runs.
void VxBgEffectStart();
BgEffectWork* VxBgEffectGetWork();

// With a name: stores a name that differs from the slot's (1), an equal one
// changes nothing (-1). Null: empties a named slot (1), else -1. -1 for a
// slot outside 0-7.
std::int32_t VxSetBgEffect(std::int32_t slot, const char* name);

// Stops and releases every slot's animation and frees the work: 1 (shut-down).
std::int32_t VxReleaseBgEffects();

std::int32_t vxExecBgEffectTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
