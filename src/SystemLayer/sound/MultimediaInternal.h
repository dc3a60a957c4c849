// The multimedia layer's context and the steps its files share.
#pragma once

#include "SystemLayer/sound/Multimedia.h"

#include <cstddef>
#include <cstdint>

using AcbSlot = MmAcbSlot;

struct MmContext {
    CLibAmasNamed* first = nullptr;
    CLibAmasNamed* second = nullptr;
    mmHandle bgm[kMmBgmHandles];
    mmHandle voice[kMmVoiceHandles];
    mmHandle effect[kMmEffectHandles];
    mmHandle movie[kMmMovieHandles];
    AcbSlot slots[kMmSheets];
    float duckLevel = 1.0f;
    float duckDepth = 0.5f;
    float bgmMaster = 1.0f;
    float voiceMaster = 1.0f;
    float seMaster = 1.0f;
    float movieMaster = 1.0f;
    float fadeTime = 0.8f; // seconds for a whole 0 -> 1 fade
    bool parking = true;
    void* movieSystemWork = nullptr;
    void* settings = nullptr; // the sound settings file, kept loaded
    FsoLoadRequest* settingsLoad = nullptr;
};

// Null until mmInit.
extern MmContext* g_mm;

// Blocks of the two allocators (zero-filled, fixed); null when refused.
void* mmAllocFirst(std::size_t size, const char* label);
void mmFreeFirst(void* block);
void* mmAllocSecond(std::size_t size, const char* label);
void mmFreeSecond(void* block);

// Player states, as the cue-sheet layer reports them.
std::int32_t mmPlayerState(const mmHandle* handle);
// Stops the player with the cue's authored release.
void mmStopPlayer(mmHandle* handle);
// Moves current toward target by one frame's share of the fade time.
void mmFadeStep(mmHandle* handle, float frameRate);
void mmSetPlayerVolume(mmHandle* handle, float volume);
void mmResumePlayer(mmHandle* handle);
void mmApplyPlayerVolume(mmHandle* handle);
// Plays the request again on the same handle.
void mmHandleReplay(mmHandle* handle);
// Replays a request parked in a BGM or voice handle (which is free now).
void mmReplayParked(mmHandle* handle, const MmParkedRequest& parked);
// Whether a file kind is a cue sheet (0), a stand-alone stream (1), or neither (-1).
int mmKindClass(std::int32_t kind);
