// The event scene's effects: "AdvEffectManage" plays keyed KV animation
// packages ("/EVENT/EFFECT/%04u.CL3"), places them every frame, optionally
// following a character on stage, and removes them when their animation
// ends, their life runs out or the script removes them. Opcode 3150 drives
// them. Effects whose file name holds "20" keep the scale of their KV data
// and sit by their own table beside a character; every other effect is shown
// at scale 2.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvRamp.h"
#include "SystemLayer/highend/loader/KvLoader.h"

class TaskManager;
struct ADV_CHARA;
struct Stcm2Vm;
struct Task;

enum AdvEffectKvState : std::int32_t {
    kAdvEffectIdle = 0,
    kAdvEffectLoad = 1,
    kAdvEffectWaitFile = 2,
    kAdvEffectWaitStart = 3,
    kAdvEffectRunning = 4,
    kAdvEffectRelease = 5,
};

inline constexpr std::int32_t kAdvEffectKv = 1;

// Base position (x, y, z, 1), then the ramps of the offset, the scale values
// and the opacity.
struct AdvEffectTransform {
    float base[4];
    AdvRamp offset[3];
    AdvRamp scale[3];
    AdvRamp opacity;
};
static_assert(sizeof(AdvEffectTransform) == 128);

struct AdvEffect {
    Task* task;
    std::int32_t key; // -1 when reset
    std::int32_t kind; // 1 a KV effect file; other kinds end at once
    char path[64];
    std::int32_t archive;
    KvFileWork* file;
    KvLoaderControl control;
    AdvEffectTransform placement; // the transform as placed this frame
    std::uint32_t startFlag;      // bit 0: start once loaded
    std::int32_t kvState;         // AdvEffectKvState
    AdvEffectTransform transform;
    std::int32_t follow;          // the character followed, -1 none
    AdvRamp life;
};

// The effect data's own convention: a file whose name holds "20" keeps the
// scale of its KV data and has its own placement beside a character.
bool advEffectKeepsScale(const char* path);
// The base position of an effect following the character (anchor = its
// position plus its shake).
void advEffectAnchor(const ADV_CHARA& chara, const AdvEffect& effect, float& x, float& y);

// The first effect with the key, or null.
AdvEffect* advEffectFind(std::int32_t key);
// A negative key removes every effect, else the first of the key; at once.
void advEffectRemove(std::int32_t key);

// What the scene core asks of the effects.
bool advEffectBusy(); // a KV state 1, 2 or 5
// The run flags of every KV effect (no draw, no update).
void advEffectSetRun(bool noDraw, bool noUpdate);

// Opcode 3150; always done (1).
int advOpEffect(Stcm2Vm* vm);
