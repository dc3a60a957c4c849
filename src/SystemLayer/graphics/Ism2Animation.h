// Model animation: a bank of slots, each bound to one ISM2 animation file
// whose groups are matched by name to the model's nodes, materials or
// effects. Two tracks play at a time (the current animation and the one
// fading in); each frame the update advances both, evaluates every
// envelope's keys, writes the values into the per-track joint transforms,
// blends the tracks and builds the node and skinning matrices.
//
// A slot keeps its own group targets: one animation file may serve several
// models. The animation file must stay loaded while a slot is bound to it.
// All operations run under the database lock (the callers take it).
#pragma once

#include <cstddef>
#include <cstdint>

struct Ism2RuntimeModel;

// Play flags of a bank entry.
enum : std::uint32_t {
    kIsm2PlayStopped = 0,
    kIsm2PlayStarted = 1,
    kIsm2PlayRunning = 2,
    kIsm2PlayOnceEnded = 0x110,
    kIsm2PlayLooped = 0x120,
    kIsm2PlayTurnedAtEnd = 0x130,
    kIsm2PlayTurnedAtStart = 0x230,
    kIsm2PlayPaused = 0x1000,
};
// ism2AnimGetTrackFlags of an empty track, or of a model without animation.
constexpr std::uint32_t kIsm2TrackEmpty = 0xFFFFFFFFu;

// Loop modes.
enum : std::int32_t { kIsm2LoopStopped = 0, kIsm2LoopOnce = 1, kIsm2LoopRepeat = 2, kIsm2LoopPingPong = 3 };
// Play modes.
enum : std::int32_t { kIsm2PlayReplace = 0, kIsm2PlayQueue = 1, kIsm2PlayBlend = 2 };

struct Ism2RuntimeAnimationEnvelope {
    const std::uint8_t* envelope = nullptr;
    const std::uint8_t* keyHeader = nullptr;
    const std::uint8_t* keys = nullptr; // half floats, keyStride to a key
    std::uint32_t keyCount = 0;         // 0: nothing to evaluate
    std::uint32_t keyStride = 0;
    std::uint32_t lastKey = 0;
    float lastTime = 0;
    float values[4] = {};
};

struct Ism2RuntimeAnimationGroup {
    const std::uint8_t* group = nullptr;
    std::uint32_t envelopeCount = 0;
    Ism2RuntimeAnimationEnvelope* envelopes = nullptr;
    float startFrame = 0;
    const std::uint8_t* target = nullptr; // a node, material or effect of the model
    std::int32_t targetNode = -1;         // the node index when the target is a node
};

struct Ism2RuntimeAnimationBank {
    const void* file = nullptr;
    const std::uint8_t* section = nullptr;
    std::uint32_t groupCount = 0;
    Ism2RuntimeAnimationGroup* groups = nullptr;
    std::uint32_t envelopeCount = 0;
    Ism2RuntimeAnimationEnvelope* envelopes = nullptr;
    float startFrame = 0;
    float endFrame = 0;
    float frameStep = 0;
    float stepPerUpdate = 0;
    float length = 0;
    float speed = 1;
    float frame = 0;
    std::int32_t loopMode = 0;
    std::uint32_t flags = 0;
    float direction = 1;
    float weight = 0;
    float timeFactor = 1;
    std::uint8_t fixed = 0;
    float fixedFrame = 0;
    Ism2RuntimeAnimationBank* queued = nullptr;
    std::uint8_t valid = 0;
};

struct Ism2RuntimeAnimations {
    std::uint32_t bankCount = 0;
    Ism2RuntimeAnimationBank* banks = nullptr;
    float blendStep = 0;
    float blendFactor = 0;
    std::int32_t blendState = 0; // 0 idle, 1 started, 2 blending, 3 finished, 4 swapped
    Ism2RuntimeAnimationBank* current = nullptr;
    float currentWeight = 0;
    Ism2RuntimeAnimationBank* next = nullptr;
    float progress = 0; // the next track's weight
};

bool ism2AnimCreate(Ism2RuntimeModel* model);
// False for count 0, without a runtime, or when a bank exists already.
bool ism2AnimCreateBank(Ism2RuntimeModel* model, std::uint32_t count);
// Binds a free slot to an animation file of size bytes (prepared here, or
// re-checked when it is prepared already). rate: frames a second the caller
// counts in (30 for the game).
bool ism2AnimBind(Ism2RuntimeModel* model, std::uint32_t slot, void* file, std::size_t size, float rate);
bool ism2AnimPlay(Ism2RuntimeModel* model, std::uint32_t slot, std::int32_t loopMode, float blendFrames,
                  std::int32_t playMode, float startFrame);
// Track 0 current, 1 next.
std::uint32_t ism2AnimGetTrackFlags(const Ism2RuntimeModel* model, std::uint32_t track);
std::uint32_t ism2AnimGetBankCount(const Ism2RuntimeModel* model);
void ism2AnimSetPaused(Ism2RuntimeModel* model, bool on);
void ism2AnimSetFixedFrame(Ism2RuntimeModel* model, bool on, float frame);
void ism2AnimSetSpeed(Ism2RuntimeModel* model, float speed);
void ism2AnimSetTimeFactor(Ism2RuntimeModel* model, float factor);
void ism2AnimSetFrame(Ism2RuntimeModel* model, float frame);
void ism2AnimReleaseBank(Ism2RuntimeModel* model);
// The bank and the runtime.
void ism2AnimRelease(Ism2RuntimeModel* model);
// The per-frame step (the database update).
void ism2AnimUpdate(Ism2RuntimeModel* model);

// One segment of an envelope curve: interpolation kind 1 to 6 over the four
// control values at fraction t. False for any other kind.
bool ism2Interpolate(std::uint32_t kind, const float* control, float t, float* out);
