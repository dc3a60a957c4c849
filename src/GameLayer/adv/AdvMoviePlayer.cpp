/*
 * Plays one movie at a time for an event scene and draws it over the full screen. start() takes a
 * handle from the multimedia layer, updateAndDraw() is then called once a frame, and stop() either
 * releases at once or only marks a fade that updateAndDraw() carries out. The handle is the state
 * everything hangs on: non-null means active, and release() is the way back to null after a stop,
 * a finished fade or the movie's end.
 */
#include "GameLayer/adv/AdvMoviePlayer.h"

#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/sound/Multimedia.h"

namespace {

constexpr float kAdvMoviePlayerScreenWidth = 1920.0f;
constexpr float kAdvMoviePlayerScreenHeight = 1080.0f;
constexpr float kFrameStep = 1.0f / 60.0f;
constexpr std::int32_t kMode2D = 1;
constexpr std::int32_t kScreenPass = 3;
constexpr std::int32_t kDepthAlways = 8;
constexpr std::int32_t kCullNone = 0;

} // namespace

void AdvMoviePlayer::clear()
{
    handle_ = nullptr;
    spriteDrawParamInit(&sprite_, kAdvMoviePlayerScreenWidth, kAdvMoviePlayerScreenHeight);
}

bool AdvMoviePlayer::start(std::int32_t archive, const char* path, float volume, bool loop)
{
    // A held movie is only unpaused; the new path, volume and loop flag are ignored until it has
    // been released.
    if (handle_ != nullptr) {
        mmHandleSetPause(handle_, false);
        return true;
    }
    spriteDrawParamInit(&sprite_, kAdvMoviePlayerScreenWidth, kAdvMoviePlayerScreenHeight);
    handle_ = mmPlayMOVIE(archive, path, -1, loop);
    fading_ = false;
    fadeLength_ = 0.0f;
    fadeLeft_ = 0.0f;
    volume_ = volume;
    return handle_ != nullptr;
}

void AdvMoviePlayer::stop(bool withFade, float seconds)
{
    if (!isActive())
        return;
    if (!withFade) {
        release();
        return;
    }
    if (fading_)
        return;
    fading_ = true;
    fadeLeft_ = fadeLength_ = seconds;
}

void AdvMoviePlayer::release()
{
    fading_ = false;
    mmStopMOVIE(false, -1);
    handle_ = nullptr;
}

bool AdvMoviePlayer::updateAndDraw(float value)
{
    if (!isActive())
        return false;
    float fade = 1.0f;
    if (fading_) {
        fadeLeft_ -= kFrameStep;
        // Tested before the division below, so a fade of 0 seconds releases on its first frame and
        // never divides by zero. With 2 seconds set and 0.5 left, fade is 0.25.
        if (fadeLeft_ <= 0.0f) {
            release();
            return false;
        }
        fade = fadeLeft_ / fadeLength_;
    }
    if (!mmHandleIsPlaying(handle_)) {
        release();
        return false;
    }
    mmHandleSetVolume(handle_, volume_ * fade, false);
    std::int32_t width = 0, height = 0;
    auto* texture = static_cast<GptTexture*>(mmMovieGetFrame(handle_, &width, &height, nullptr, nullptr));
    // No picture yet is not the end: the movie stays active and only this frame's drawing is left
    // out.
    if (texture == nullptr || width == 0 || height == 0)
        return true;
    gptSetRenderPass(kMode2D, kScreenPass);
    gptSetWorldMatrix(nullptr);
    gptSetDepthMode(kDepthAlways, 0);
    gptSetCullMode(kCullNone);
    spriteDrawParamSetTexture(&sprite_, texture, 0, 0, 0, 0);
    sprite_.r = sprite_.g = sprite_.b = value;
    sprite_.a = fade;
    gptDrawSprite(&sprite_, kAdvMoviePlayerScreenWidth / 2.0f, kAdvMoviePlayerScreenHeight / 2.0f, 0.0f);
    return true;
}
