// Sounds started by KV data and scripts stay linked to the joint object that
// started them: they stop with their object's control or owner, their volume
// can be changed later, and copies of one cue playing at once are turned down
// together. The same module keeps the one camera-shake record that KV data
// starts and the camera drawables read.
//
// The sound layer is reached through a table of its functions (installed by
// that layer at start-up, by fakes in tests); without it nothing plays.
// Main thread only.
#pragma once

#include <cstdint>

using KvSoundHandle = void*; // a playback handle of the multimedia layer

struct KvSoundServices {
    KvSoundHandle (*playSE)(std::int32_t bank, std::int32_t cue, float volume);
    void (*playSystemSE)(std::int32_t bank, std::int32_t cue);
    KvSoundHandle (*playSEMemory)(void* soundData, std::int32_t cue, std::int32_t a, std::int32_t b);
    KvSoundHandle (*playSEPriority)(std::int32_t bank, std::int32_t cue, std::int32_t a, std::int32_t priority);
    KvSoundHandle (*playBGMNumber)(std::int32_t number, std::int32_t a, std::int32_t b);
    KvSoundHandle (*playVoiceNumber)(std::int32_t number, std::int32_t slot, std::int32_t a, std::int32_t b);
    bool (*isPlaying)(KvSoundHandle handle);
    void (*stop)(KvSoundHandle handle);
    std::int32_t (*setVolume)(KvSoundHandle handle, float volume, bool fade);
    float (*currentVolume)(KvSoundHandle handle);
    std::int32_t (*cueId)(KvSoundHandle handle);
    std::intptr_t (*cueSheet)(KvSoundHandle handle); // 0: no sheet
    float (*effectVolume)();
    float (*voiceVolume)();
};

// Installs (null removes) the sound layer's functions; the table must outlive its use.
void kvSetSoundServices(const KvSoundServices* services);
const KvSoundServices* kvSoundServices();

// Kind bits of a link.
enum : std::uint32_t {
    kKvSoundEffect = 1,
    kKvSoundVoice = 2,
    kKvSoundBgm = 4,
    kKvSoundPositional = 8,
    kKvSoundMarker = 16,
};

struct KvSoundLink {
    std::uint32_t kind;
    std::uint32_t serial; // the object's serial when linked
    std::int32_t object;
    std::intptr_t owner;
    KvSoundHandle handle;
    float volume;
};

struct KvControl;

// Makes the table for `capacity` links (rounded up by the table), with as
// many groups and members; false when memory runs out.
bool kvSoundLinkTableCreate(std::uint32_t capacity);
void kvSoundLinkTableRelease();
// Links a playing handle to an object: the table's error (-1) when it cannot
// be inserted, -1 when the groups are full, else 0.
int kvSoundLink(std::uint32_t kind, int object, std::intptr_t owner, KvSoundHandle handle);
// The link of a handle, or null.
KvSoundLink* kvSoundFindLink(KvSoundHandle handle);
std::uint32_t kvSoundLinkCount();
void kvSoundSetVolume(KvSoundHandle handle, float volume, bool fade);
void kvSoundMarkPositional(KvSoundHandle handle, int object, bool marker);
void kvSoundStopControl(const KvControl* control, std::uint32_t kinds);
void kvSoundStopOwner(std::intptr_t owner, std::uint32_t kinds);
// The core sound task's work: group attenuation, then dropping finished links.
void kvSoundUpdate();

// ---- camera shake ----------------------------------------------------------------------

enum : std::uint32_t {
    kKvShakeActive = 1u << 0,
    kKvShakeFadeOut = 1u << 1,
    kKvShakeClearAtEnd = 1u << 3,
    kKvShakeRandomFactors = 1u << 4,
};

struct KvShake {
    float remaining;
    float total;
    std::uint32_t flags;
    float speed[3];
    float amplitude[3];
    float startSpeed[3];
    float startAmplitude[3];
    float targetSpeed[3];
    float targetAmplitude[3];
    float phase[3];
    float bounds[2]; // the random factor range
    float factor[3];
    std::int32_t object; // -1 none
    std::uint32_t serial;
};

void kvShakeReset();
const KvShake& kvShakeGet();
void kvShakeStart(std::uint32_t flags, float duration, const float speeds[3], const float amplitudes[3],
                  float firstBound, float secondBound, int object);
// Once a frame from the global wave update.
void kvShakeUpdate();
// The offset for amplitude k (0 3D cameras, 1 2D cameras, 2 the clamped
// amplitude in x); 0 with a zero offset when the shake is still, else 1.
int kvShakeOffset(int k, float out[3]);
