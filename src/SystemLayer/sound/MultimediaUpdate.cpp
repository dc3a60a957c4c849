// The per-frame sound update: voices first (their result is how far the BGM
// ducks), then BGM with fades and cross-fades, then effects with repeats.
//
// Each handle in use is driven by its player's state:
//   0 stopped        released (a parked request then plays)
//   1, 2 playing     by the handle's state: 0 set the volume and resume
//                    (state 1); 1 fade and set the volume; 2 fade out,
//                    stopping at 0; 3 held, untouched
//   3 ended          (the cue ended by itself) effects repeat per their count,
//                    BGM and voices are stopped, to be released next frame
//   4 error          stopped
// and finally the player's volume is applied.
#include "SystemLayer/sound/MultimediaInternal.h"

#include "SystemLayer/sound/XactCore.h"

#include <algorithm>

namespace {

// Another voice holding data has the main-voice flag.
bool otherMainVoice(const mmHandle* self)
{
    for (const mmHandle& handle : g_mm->voice) {
        if (&handle != self && handle.data != nullptr && handle.mainVoice)
            return true;
    }
    return false;
}

// A started handle whose player now plays: its volume, resumed, playing.
void resumeWhenPlaying(mmHandle& handle, float volume)
{
    if (mmPlayerState(&handle) != kPlayerPlaying)
        return;
    mmSetPlayerVolume(&handle, volume);
    mmResumePlayer(&handle);
    handle.state = kMmPlaying;
}

// Releases a handle whose player has stopped; a request parked in it then
// plays (BGM only while parking is on). True when one was replayed.
bool releaseAndReplay(mmHandle& handle, bool replay)
{
    MmParkedRequest parked = handle.parked;
    handle.parked = MmParkedRequest{};
    mmHandleRelease(&handle);
    if (!parked.valid || !replay)
        return false;
    mmReplayParked(&handle, parked);
    return true;
}

float voiceVolume(const mmHandle* handle)
{
    if (!handle->mainVoice && otherMainVoice(handle))
        return handle->current * g_mm->duckDepth;
    return handle->current;
}

float updateVoices(float rate)
{
    float result = 1.0f;
    for (mmHandle& handle : g_mm->voice) {
        if (!handle.inUse)
            continue;
        switch (mmPlayerState(&handle)) {
        case kPlayerStopped:
            if (!releaseAndReplay(handle, true))
                result = g_mm->duckDepth;
            continue;
        case kPlayerPreparing:
        case kPlayerPlaying:
            if (handle.state == kMmStarted) {
                resumeWhenPlaying(handle, handle.current);
            } else if (handle.state == kMmPlaying) {
                result = g_mm->duckDepth;
                mmFadeStep(&handle, rate);
                mmSetPlayerVolume(&handle, voiceVolume(&handle));
            } else if (handle.state == kMmFadingOut) {
                result = g_mm->duckDepth;
                if (handle.current <= 0.0f && !handle.system) {
                    mmStopPlayer(&handle);
                } else {
                    mmFadeStep(&handle, rate);
                    mmSetPlayerVolume(&handle, voiceVolume(&handle));
                }
            }
            break;
        case kPlayerEnded: mmStopPlayer(&handle); break;
        default:
            result = g_mm->duckDepth;
            mmStopPlayer(&handle);
            break;
        }
        mmApplyPlayerVolume(&handle);
    }
    return result;
}

// The duck level follows the voices' result: down within the fade time, up
// within the fade time and 1.7 s more.
void moveDuckLevel(float result, float rate)
{
    const float frames = rate > 0.0f ? rate : 60.0f;
    const float down = 1.0f / (g_mm->fadeTime * frames);
    const float up = 1.0f / ((g_mm->fadeTime + 1.7f) * frames);
    // As in the fade step, a rounding error short of the result arrives.
    if (g_mm->duckLevel > result)
        g_mm->duckLevel = g_mm->duckLevel - down <= result + down * 1.0e-3f ? result : g_mm->duckLevel - down;
    else if (g_mm->duckLevel < result)
        g_mm->duckLevel = g_mm->duckLevel + up >= result - up * 1.0e-3f ? result : g_mm->duckLevel + up;
}

float bgmVolume(const mmHandle& handle)
{
    if (handle.jingle)
        return handle.current * g_mm->bgmMaster;
    return handle.current * g_mm->duckLevel * g_mm->bgmMaster;
}

void updateBgm(float rate)
{
    for (mmHandle& handle : g_mm->bgm) {
        if (!handle.inUse)
            continue;
        switch (mmPlayerState(&handle)) {
        case kPlayerStopped: releaseAndReplay(handle, g_mm->parking); continue;
        case kPlayerPreparing:
        case kPlayerPlaying:
            if (handle.state == kMmStarted) {
                if (mmPlayerState(&handle) == kPlayerPlaying) {
                    if (!handle.jingle) {
                        // A new BGM fades in; every other one fades out.
                        if (mmIsBGMPlaying() != 0)
                            handle.current = 0.0f;
                        for (mmHandle& other : g_mm->bgm) {
                            if (&other != &handle && other.inUse) {
                                other.state = kMmFadingOut;
                                other.target = 0.0f;
                            }
                        }
                    }
                    resumeWhenPlaying(handle, bgmVolume(handle));
                }
            } else if (handle.state == kMmPlaying) {
                mmFadeStep(&handle, rate);
                mmSetPlayerVolume(&handle, bgmVolume(handle));
            } else if (handle.state == kMmFadingOut) {
                if (handle.current <= 0.0f) {
                    mmStopPlayer(&handle);
                } else {
                    mmFadeStep(&handle, rate);
                    mmSetPlayerVolume(&handle, bgmVolume(handle));
                }
            }
            break;
        default: mmStopPlayer(&handle); break; // ended by itself, or an error
        }
        mmApplyPlayerVolume(&handle);
    }
}

void updateEffects(float rate)
{
    for (mmHandle& handle : g_mm->effect) {
        if (!handle.inUse)
            continue;
        switch (mmPlayerState(&handle)) {
        case kPlayerStopped: mmHandleRelease(&handle); continue;
        case kPlayerEnded:
            // Plays again per its repeat count: n more times, or (-1) until stopped.
            if (handle.repeat != 0) {
                if (handle.repeat > 0)
                    --handle.repeat;
                mmHandleReplay(&handle);
            } else {
                mmStopPlayer(&handle);
            }
            break;
        case kPlayerPreparing:
        case kPlayerPlaying:
            if (handle.state == kMmStarted) {
                resumeWhenPlaying(handle, handle.current);
            } else if (handle.state == kMmPlaying) {
                mmFadeStep(&handle, rate);
                mmSetPlayerVolume(&handle, handle.current);
            } else if (handle.state == kMmFadingOut) {
                if (handle.current <= 0.0f && !handle.system)
                    mmStopPlayer(&handle);
                else
                    mmFadeStep(&handle, rate);
            }
            break;
        default: mmStopPlayer(&handle); break;
        }
        mmApplyPlayerVolume(&handle);
    }
}

} // namespace

void mmUpdateSound(float frameRate)
{
    if (g_mm == nullptr)
        return;
    const float result = updateVoices(frameRate);
    moveDuckLevel(result, frameRate);
    updateBgm(frameRate);
    updateEffects(frameRate);
}
