// Stand-ins for the dungeon services that the action sequences, the map
// camera and the floor's model preparation call and whose own subsystem is not in the program yet: the effect
// manager with its 400 slots and the preload of the non-resident effects a
// sequence names. Each records what it was
// asked in memory (effectSeams(), which tests read and set) and is replaced
// by the real service when the dungeon's effect subsystem is built.
#pragma once

#include <cstdint>
#include <vector>

class CHR_BASE;
class CModel;
struct ChrEveCommand;

constexpr int kEffectSlots = 400;
constexpr int kPreloadEffects = 400;

struct EffectSlot {
    std::int32_t used = 0;
    std::int32_t effect = 0;
    std::int32_t playing = 0;
    std::int32_t paused = 0;
    float position[3] = {};
    float rotation[3] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float jointSpeed = 1.0f;
    std::int32_t matrixBuilds = 0;
};

class CEffectMgr {
public:
    // Starts a loaded effect at a world position with a rotation (radians);
    // the slot it got, or -1 when none is free or the number is 0 or less.
    static int StartAtPos(int effect, float x, float y, float z, float rx, float ry, float rz, float scale,
                          float speed);
    // Stops the effect of a slot (with its sounds).
    static void Stop(int slot);
    static bool IsPlaying(int slot);
    // Pauses (true) or resumes the joint objects of a slot's effect.
    static void SetPaused(int slot, bool paused);
    // Rebuilds a slot's matrix from its position, rotation and scale.
    static void RebuildMatrix(int slot);
    // Slot i, or the fallback slot outside 0..399.
    static EffectSlot* GetSlot(int i);
};

// A great-boss part effect as it was started.
struct PartEffectStart {
    const CHR_BASE* boss = nullptr;
    const CModel* model = nullptr;
    int a = 0;
    int b = 0;
    int bossIndex = 0;
};

constexpr int kPartEffectSlots = 10;

struct EffectSeamState {
    EffectSlot slots[kEffectSlots];
    EffectSlot fallback;
    std::vector<int> started; // effect numbers in start order
    // The preload: the numbers it listed, whether it reports finished, how
    // often it was started and released, and the effects counted resident.
    std::vector<int> preloadList;
    bool preloadFinished = true;
    int preloadStarts = 0;
    int preloadReleases = 0;
    std::vector<int> resident;
    // The great-boss part effects started, in order.
    std::vector<PartEffectStart> partEffects;
};

EffectSeamState& effectSeams();
void resetEffectSeams();

// Walks the commands in execution order (following the skips of opcodes 105
// and 106) up to the first opcode 0 and lists the effect numbers (p2) of
// opcode 44 that are not resident, at most 400, then starts their load.
void efcPreloadStart(const ChrEveCommand* commands, int count);
bool efcPreloadFinished();
bool efcPreloadHas(int effect);
void efcPreloadRelease();

// Stands for the effect manager's great-boss part effect: takes the first
// free of its ten part-effect slots for the boss (its model record) and
// starts the effect there with the two values and the great-boss index; the
// slot, 0 also when none is free.
int partEffectStart(CHR_BASE* boss, CModel* model, int a, int b, int bossIndex);

