// The event scenes' movie object: one movie handle of the multimedia layer,
// shown as a full-screen sprite (1920 × 1080 about the screen's centre) with
// an optional fade out, at the player's volume times the fade.
#pragma once

#include "SystemLayer/graphics/Gpt.h"

#include <cstdint>

struct mmHandle;

class AdvMoviePlayer {
public:
    AdvMoviePlayer() { clear(); }

    // No handle, no texture.
    void clear();
    // Resumes a movie already held; else starts archive/path from the start
    // (loop: the handle's loop flag). True when a handle exists.
    bool start(std::int32_t archive, const char* path, float volume, bool loop);
    bool isActive() const { return handle_ != nullptr; }
    // Without fade the movie is released at once; with fade it fades out over
    // the given seconds (a fade under way goes on as it is).
    void stop(bool withFade, float seconds);
    // Stops every movie and drops the handle.
    void release();
    // One frame: the fade steps (1/60 s), the volume follows it, and the
    // newest frame is drawn full screen in colour (value, value, value) with
    // the fade as its alpha. False once no movie plays (it is then released).
    bool updateAndDraw(float value);

    mmHandle* handle() const { return handle_; }
    bool fading() const { return fading_; }

private:
    mmHandle* handle_ = nullptr;
    SpriteDrawParam sprite_{};
    bool fading_ = false;
    float fadeLength_ = 0.0f;
    float fadeLeft_ = 0.0f;
    float volume_ = 1.0f;
};
