// Effects: a KV package loaded and played on the effect's own KV control,
// placed, scaled and tinted by the game (battle hits, map sparks). The
// owner loads, polls until loaded, starts, moves it each frame, polls the
// control flags that the effect's scripts raise and releases it. Main
// thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/highend/loader/KvLoader.h"

struct SysEffect {
    KvFileWork* work; // null when none
    KvLoaderControl control;
};

// Resets the control and starts loading the package (priority 2, no
// automatic release); false when the loader refuses it.
bool sysEffectLoad(SysEffect* effect, std::int32_t archiveId, const char* path);
// True once the work has loaded (or failed), or when there is none.
bool sysEffectIsLoaded(const SysEffect* effect);
// Starts the package's automatic records on the control at (x, y, z), turned
// 0 and scaled 1.
bool sysEffectStart(SysEffect* effect, float x, float y, float z);
void sysEffectSetPosition(SysEffect* effect, float x, float y, float z);
void sysEffectSetScale(SysEffect* effect, float x, float y, float z);
void sysEffectSetColor(SysEffect* effect, float r, float g, float b);
void sysEffectSetControlFlag(SysEffect* effect, int n, std::int32_t value);
// False when there is no work or the control no longer plays (it is then
// stopped); else the four control flags and true.
bool sysEffectGetControlFlags(SysEffect* effect, std::int32_t flags[4]);
void sysEffectStop(SysEffect* effect);
void sysEffectRelease(SysEffect* effect);
