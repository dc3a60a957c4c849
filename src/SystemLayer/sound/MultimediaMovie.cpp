// Movie handles: a request opens the file (state 4) and waits for its header
// and for any other movie to end; then it plays (1), with the newest frame
// copied into its texture every frame; at the end, or when faded out (2), it
// is stopped (6), and once the decoder is idle (9) the handle is released and
// a request saved meanwhile is played.
#include "SystemLayer/sound/MultimediaInternal.h"

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/sound/LowMovie.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Movie textures come from the texture pool: an empty RGBA texture the
// frames are written into through its layer 0.
void* poolCreate(const char* name, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    GptTexture* texture = gptCreateTexture(name, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (texture != nullptr && (gptTextureIsFailed(texture) || texture->low.texture == nullptr)) {
        gptReleaseTexture(texture);
        texture = nullptr;
    }
    return texture;
}

std::uint8_t* poolLock(void* texture)
{
    constexpr std::int32_t kLockForWriting = 2;
    return static_cast<std::uint8_t*>(static_cast<GptTexture*>(texture)->low.texture->lockLayer(0, kLockForWriting));
}

void poolUnlock(void* texture) { static_cast<GptTexture*>(texture)->low.texture->unlockLayer(0); }
void poolRelease(void* texture) { gptReleaseTexture(static_cast<GptTexture*>(texture)); }

MmTextureHooks poolTextures()
{
    MmTextureHooks hooks;
    hooks.create = poolCreate;
    hooks.lock = poolLock;
    hooks.unlock = poolUnlock;
    hooks.release = poolRelease;
    return hooks;
}

MmTextureHooks g_textures = poolTextures();

// The handle keeps its own copy of the path, cut to its field.
void keepPath(mmHandle& handle, const char* path)
{
    const std::size_t length = strnlen(path, sizeof handle.moviePath - 1);
    std::memcpy(handle.moviePath, path, length);
    handle.moviePath[length] = '\0';
}

void releaseTexture(mmHandle& handle)
{
    if (handle.texture != nullptr)
        g_textures.release(handle.texture);
    handle.texture = nullptr;
    handle.frameReady = false;
}

void stopMovie(mmHandle& handle)
{
    mmLowMovie_Stop(handle.decoder);
    handle.state = kMmStopped;
}

// Opens the file on the handle and asks for its header.
bool setUp(mmHandle& handle, std::int32_t archive, const char* path, std::int32_t pathMode, float current,
           float target, bool loop)
{
    if (handle.inUse || handle.work != nullptr || handle.state == kMmHeld)
        return false;
    keepPath(handle, path);
    mmLowMovie_SetFile(handle.decoder, pathMode == 1 ? nullptr : fsoGetVolumeBinder(archive), handle.moviePath);
    mmLowMovie_DecodeHeader(handle.decoder);
    handle.current = current;
    handle.target = target;
    handle.pathMode = pathMode;
    handle.loop = loop;
    handle.archive = archive;
    handle.state = kMmOpening;
    handle.inUse = true;
    handle.bufferingSeconds = 8;
    handle.stopRequested = false;
    handle.replayPending = false;
    return true;
}

mmHandle* playDetailed(std::int32_t archive, const char* path, std::int32_t slot, bool loop, float current,
                       float target, std::int32_t pathMode)
{
    if (g_mm == nullptr || path == nullptr)
        return nullptr;
    mmHandle* handle = nullptr;
    if (slot < 0) {
        for (mmHandle& candidate : g_mm->movie) {
            if (!candidate.inUse && !candidate.system && candidate.work == nullptr &&
                (candidate.state < kMmStopped || candidate.state > kMmWaitingIdle)) {
                handle = &candidate;
                break;
            }
        }
        if (handle == nullptr)
            return nullptr;
    } else if (slot >= kMmMovieHandles) {
        return nullptr;
    } else {
        handle = &g_mm->movie[slot];
        if (mmHandleIsPlaying(handle)) {
            stopMovie(*handle);
            if (g_mm->parking) {
                handle->replayPending = true;
                handle->archive = archive;
                keepPath(*handle, path);
                handle->pathMode = pathMode;
                handle->current = current;
                handle->target = target;
                handle->loop = loop;
            }
            return handle;
        }
    }
    if (pathMode != 1 && fsoGetFileSize(archive, path) == 0) {
        diagPrint("mmPlayMOVIE_Detailed Error [ File Not Found ] arcID=%d, path=%s\n", archive, path);
        mmHandleRelease(handle);
        return nullptr;
    }
    return setUp(*handle, archive, path, pathMode, current, target, loop) ? handle : nullptr;
}

// Work, start, sizes and the texture; false when any of them fails.
bool setUpAndStart(mmHandle& handle)
{
    if (handle.bufferingSeconds < 1 || handle.bufferingSeconds > 60)
        handle.bufferingSeconds = 1;
    for (;;) {
        handle.work = mmAllocSecond(static_cast<std::size_t>(mmLowMovie_CalculatePlaybackWorkSize()) *
                                        static_cast<std::size_t>(handle.bufferingSeconds),
                                    "mmMoviePlayWork");
        if (handle.work != nullptr || handle.bufferingSeconds == 1)
            break;
        handle.bufferingSeconds = std::max(1, handle.bufferingSeconds / 4);
    }
    if (handle.work == nullptr)
        return false;
    mmLowMovie_Start(handle.decoder);
    mmLowMovie_Loop(handle.decoder, handle.loop);
    mmLowMovie_SetVolume(handle.decoder, 0.0f);
    MovieInfo info;
    if (!mmLowMovie_GetMovieInfo(handle.decoder, &info))
        return false;
    handle.movieWidth = info.width;
    handle.movieHeight = info.height;
    handle.movieWidth2 = info.width2;
    handle.movieHeight2 = info.height2;
    handle.texture = g_textures.create("movie", info.width, info.height);
    handle.frameReady = false;
    if (handle.texture == nullptr) {
        diagPrint("mmHandleMovieSetupAndStart() . gptCreateTextureMovie Failed\n");
        return false;
    }
    return true;
}

// Plays the request saved in the handle (after it was released); releases
// it again when that fails.
void afterPlay(mmHandle& handle)
{
    if (!handle.replayPending)
        return;
    handle.replayPending = false;
    char path[sizeof handle.moviePath];
    std::memcpy(path, handle.moviePath, sizeof path);
    if (playDetailed(handle.archive, path, static_cast<std::int32_t>(&handle - g_mm->movie), handle.loop, handle.current,
                     handle.target, handle.pathMode) == nullptr)
        mmHandleRelease(&handle);
}

// The newest decoded frame into the texture. The frames are R, G, B, A
// bytes; the pool's textures keep B, G, R, A (the order they are uploaded
// from), so red and blue trade places on the way. A frame of another size
// than the texture (the stream changed size) is copied where both overlap,
// each read with its own row length.
void copyFrame(mmHandle& handle)
{
    MovieInfo info;
    if (!mmLowMovie_TakeNewFrame(handle.decoder, &info))
        return;
    std::uint8_t* pixels = handle.texture != nullptr ? g_textures.lock(handle.texture) : nullptr;
    if (pixels == nullptr)
        return;
    mmLowMovie_LockFrame();
    const std::uint8_t* frame = mmLowMovie_GetFrameBuffer();
    std::int32_t frameWidth = 0, frameHeight = 0;
    mmLowMovie_GetFrameSize(&frameWidth, &frameHeight);
    if (frame != nullptr) {
        const std::size_t width = static_cast<std::size_t>(std::max(0, std::min(handle.movieWidth, frameWidth)));
        const std::size_t height = static_cast<std::size_t>(std::max(0, std::min(handle.movieHeight, frameHeight)));
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* from = frame + y * static_cast<std::size_t>(frameWidth) * 4;
            std::uint8_t* to = pixels + y * static_cast<std::size_t>(handle.movieWidth) * 4;
            for (std::size_t x = 0; x < width; ++x, from += 4, to += 4) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = from[3];
            }
        }
        handle.frameReady = true;
    }
    mmLowMovie_UnlockFrame();
    // The upload runs with the ring let go, so the decoder can hand over its
    // next frame meanwhile.
    g_textures.unlock(handle.texture);
}

// State 1 (and 2 while fading): frames, the end, the fade.
void playing(mmHandle& handle, float rate)
{
    const std::int32_t status = mmLowMovie_GetStatus(handle.decoder);
    if (status == kMoviePlaying)
        copyFrame(handle);
    else
        handle.frameReady = false;
    if (status == kMovieIdle || status == kMovieEnded) {
        handle.current = 0.0f;
        handle.state = kMmFadingOut;
        releaseTexture(handle);
    } else if (status == kMoviePlaying) {
        mmFadeStep(&handle, rate);
        mmLowMovie_SetVolume(handle.decoder, handle.current * g_mm->movieMaster);
    }
}

} // namespace

void mmSetTextureHooks(const MmTextureHooks* hooks)
{
    g_textures = hooks != nullptr ? *hooks : poolTextures();
}

mmHandle* mmPlayMOVIE(std::int32_t archive, const char* path, std::int32_t slot, bool loop)
{
    return playDetailed(archive, path, slot, loop, 1.0f, 1.0f, 0);
}

void mmUpdateMovies(float frameRate)
{
    if (g_mm == nullptr)
        return;
    for (mmHandle& handle : g_mm->movie) {
        if (!handle.inUse)
            continue;
        switch (handle.state) {
        case kMmOpening: {
            const std::int32_t status = mmLowMovie_GetStatus(handle.decoder);
            if (status != kMovieHeaderDecoded && status != kMovieHeaderReady)
                break;
            if (handle.stopRequested) {
                stopMovie(handle);
                break;
            }
            if (mmIsMOVIEPlaying(-1) > 0)
                break; // one movie at a time
            if (setUpAndStart(handle)) {
                mmLowMovie_SetVolume(handle.decoder, handle.current * g_mm->movieMaster);
                mmLowMovie_Pause(handle.decoder, false);
                handle.state = kMmPlaying;
            } else {
                diagPrint("mmHandleMovieSetupAndStart Failed\n");
                const bool replay = handle.replayPending;
                mmHandleRelease(&handle);
                handle.replayPending = replay;
                afterPlay(handle);
            }
            break;
        }
        case kMmPlaying: playing(handle, frameRate); break;
        case kMmFadingOut:
            if (handle.current <= 0.0f)
                stopMovie(handle);
            else
                playing(handle, frameRate);
            break;
        case kMmStopped:
            mmLowMovie_SetVolume(handle.decoder, 0.0f);
            handle.state = kMmWaitingIdle;
            break;
        case kMmWaitingIdle:
            if (mmLowMovie_GetStatus(handle.decoder) == kMovieIdle) {
                mmLowMovie_SetVolume(handle.decoder, 0.0f);
                const bool replay = handle.replayPending;
                mmHandleRelease(&handle);
                handle.replayPending = replay;
                afterPlay(handle);
            }
            break;
        default: break;
        }
    }
}

std::int32_t mmIsMOVIEPlaying(std::int32_t slot)
{
    if (g_mm == nullptr)
        return 0;
    auto playingNow = [](const mmHandle& handle) { return handle.inUse && handle.work != nullptr; };
    if (slot < 0) {
        std::int32_t count = 0;
        for (const mmHandle& handle : g_mm->movie)
            count += playingNow(handle) ? 1 : 0;
        return count;
    }
    return slot < kMmMovieHandles && playingNow(g_mm->movie[slot]) ? 1 : 0;
}

void mmStopMOVIE(bool fade, std::int32_t slot)
{
    if (g_mm == nullptr)
        return;
    auto stopOne = [fade](mmHandle& handle) {
        if (!handle.inUse)
            return;
        if (handle.work == nullptr) {
            handle.stopRequested = true;
        } else if (fade) {
            handle.state = kMmFadingOut;
            handle.target = 0.0f;
        } else {
            stopMovie(handle);
            mmLowMovie_SetVolume(handle.decoder, 0.0f);
        }
        releaseTexture(handle);
    };
    if (slot < 0) {
        for (mmHandle& handle : g_mm->movie) {
            if (!handle.system)
                stopOne(handle);
        }
    } else if (slot < kMmMovieHandles) {
        stopOne(g_mm->movie[slot]);
    }
}

void* mmMovieGetFrame(mmHandle* handle, std::int32_t* width, std::int32_t* height, std::int32_t* width2,
                      std::int32_t* height2)
{
    if (handle == nullptr || handle->kind != MmKind::Movie || handle->state != kMmPlaying || handle->work == nullptr ||
        !handle->inUse || mmLowMovie_GetStatus(handle->decoder) != kMoviePlaying || !handle->frameReady ||
        handle->texture == nullptr)
        return nullptr;
    if (width != nullptr)
        *width = handle->movieWidth;
    if (height != nullptr)
        *height = handle->movieHeight;
    if (width2 != nullptr)
        *width2 = handle->movieWidth2;
    if (height2 != nullptr)
        *height2 = handle->movieHeight2;
    return handle->texture;
}

void mmReleaseMovie(mmHandle* handle)
{
    releaseTexture(*handle);
    mmFreeSecond(handle->work);
    handle->work = nullptr;
}
