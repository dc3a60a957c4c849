// The movie player: one movie object (DShow) that plays one movie at a time
// through a graph of its own,
//
//   source (pack archive or plain file) -> demuxer (MovieDemux.h)
//     -> video pin -> decoder thread -> colour conversion -> frame ring
//     -> audio pin -> decoder thread -> resampling -> audio sink
//
// and its renderer (ksMoviePlayer), which keeps the two newest frames as
// RGBA, top row first, in buffers of power-of-two sides. Each frame is
// written into the ring at its time on the movie clock; the main thread takes
// the newest one under the frame lock.
//
// Pause reasons (1 the handle, 2 the platform's pause) hold the clock, the
// video and the sound; the movie runs on once none is left. Graph events
// (the end, a failure) are queued by the graph's threads and handled by
// Update on the main thread.
#pragma once

#include "SystemLayer/sound/MovieResult.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct ZrFsBinder;

namespace platform {
class MovieVideoDecoder;
struct MovieVideoFrame;
} // namespace platform

// Where a movie's sound goes: 16-bit interleaved samples at the movie's rate.
class MovieAudioSink {
public:
    virtual ~MovieAudioSink() = default;
    // Queues a copy; false when the sink is full for now.
    virtual bool submit(const std::int16_t* samples, std::size_t frames) = 0;
    // Buffers not yet played.
    virtual int queued() const = 0;
    // Linear gain 0..1.
    virtual void setVolume(float gain) = 0;
    virtual void setPaused(bool paused) = 0;
};

// Makes the sink of a movie with this many channels (1 or 2) and this rate;
// null plays the movie without sound.
using MovieAudioSinkFactory = std::function<std::unique_ptr<MovieAudioSink>(int channels, int sampleRate)>;

// The movie clock's time source in microseconds.
using MovieClockSource = std::function<std::uint64_t()>;

// The renderer: the ring of two RGBA frames.
class ksMoviePlayer {
public:
    static constexpr int kRingCount = 2;

    // Makes the ring for frames of width × height: buffers of p2(width) ×
    // p2(height) × 4 bytes, zeroed, made again when the size differs from
    // the buffers'. Sets the new-frame flag; write index 0.
    bool SetMediaType(int width, int height);
    // Writes a decoded frame into the buffer after the newest one, then makes
    // it the newest; seconds is its time on the movie clock.
    bool DoRenderSample(platform::MovieVideoDecoder& decoder, const platform::MovieVideoFrame& frame, double seconds);
    // Same from RGBA pixels (rows of width × 4 bytes, top row first).
    bool DoRenderPixels(const std::uint8_t* rgba, int width, int height, double seconds);

    bool TakeNewFrame();
    // The newest frame: height rows of width × 4 bytes, packed. Read it
    // between LockFrame and UnlockFrame.
    const std::uint8_t* GetFrame() const;
    void LockFrame() { frameLock_.lock(); }
    void UnlockFrame() { frameLock_.unlock(); }

    int width() const { return width_; }
    int height() const { return height_; }
    int ringWidth() const { return ringWidth_; }
    int ringHeight() const { return ringHeight_; }
    double frameTime(int buffer) const { return frameTimes_[buffer & 1]; }
    int framesRendered() const;
    void FreeBuffers();

private:
    template <typename Write> bool render(int width, int height, double seconds, Write write);

    mutable std::mutex frameLock_;
    // Left uninitialised but for the frame shown first: a ring for 1920 ×
    // 1080 is 32 MiB, of which a frame touches a quarter.
    std::unique_ptr<std::uint8_t[]> buffers_[kRingCount];
    double frameTimes_[kRingCount] = {};
    int writeIndex_ = 0;
    bool newFrame_ = false;
    int width_ = 0, height_ = 0;
    int ringWidth_ = 0, ringHeight_ = 0;
    int framesRendered_ = 0;
};

// The smallest power of two >= x (1 for x <= 1).
int movieP2(int x);

class DShow {
public:
    static constexpr std::uint32_t kPauseHandle = 1;
    static constexpr std::uint32_t kPausePlatform = 2;

    DShow();
    ~DShow();
    DShow(const DShow&) = delete;
    DShow& operator=(const DShow&) = delete;

    // Builds the graph for the movie (a path in the loader's archive, or a
    // plain file without a loader) and runs it. Returns once the streams and
    // sizes are known; false when no graph could be built or run (the state
    // is then 0).
    bool Open(const char* path, ZrFsBinder* loader);
    // Tears down a graph that neither runs nor is held; else applies the
    // volume and handles the graph events.
    void Update();
    void HandleGraphEvents();
    // Sets or clears pause reasons; holds or resumes the graph.
    int Pause(bool set, std::uint32_t bits);
    // Linear 0..1 to hundredths of a decibel: trunc(log10(x) × 2000); -10000
    // for 0 (and for anything not above 0).
    void SetVolume(float volume);
    std::int32_t volume() const;
    // 0 no graph or not running; 2 running or held.
    int GetState() const;
    bool GetSize(std::int32_t* width, std::int32_t* height, std::int32_t* width2, std::int32_t* height2) const;
    bool TakeNewFrame() { return renderer_.TakeNewFrame(); }
    const std::uint8_t* GetFrame() const { return renderer_.GetFrame(); }
    void LockFrame() { renderer_.LockFrame(); }
    void UnlockFrame() { renderer_.UnlockFrame(); }
    void Stop();

    std::uint32_t pauseReasons() const;
    bool held() const;
    ksMoviePlayer& renderer() { return renderer_; }
    // Seconds of movie time played (held time excluded).
    double clockSeconds() const;

    // Where the movies' sound goes and what the clock reads; both apply to
    // the next Open.
    void setAudioSinkFactory(MovieAudioSinkFactory factory);
    void setClockSource(MovieClockSource clock);

    struct Graph;

private:
    void tearDown();
    void applyVolumeLocked();

    mutable std::recursive_mutex lock_;
    ksMoviePlayer renderer_;
    std::unique_ptr<Graph> graph_;
    std::uint32_t pauseReasons_ = 0;
    std::int32_t volume_ = 0;
    MovieAudioSinkFactory sinks_;
    MovieClockSource clock_;
};

// Hundredths of a decibel for a linear volume, as SetVolume stores it.
std::int32_t movieVolumeToCentibels(float volume);
