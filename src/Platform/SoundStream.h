// A PCM voice on the shared mix: the caller queues 16-bit interleaved
// samples and they play in order, beside the cues and under the same level
// meter. The movie player feeds its decoded sound through one.
//
// Each queued buffer is a copy the stream owns until the mix has played it.
// When the sound device closes under a stream (the cue engine shuts down),
// the stream goes silent and every further call does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class SoundStream {
public:
    // Buffers that may wait in the queue at once.
    static constexpr int kMaxQueued = 32;

    // Opens the sound device when it is not open. Null for channels outside
    // 1..2, a rate outside 1000..192000 Hz, or when there is no device.
    // The stream starts playing (silence until something is queued).
    static std::unique_ptr<SoundStream> create(int channels, int sampleRate);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    int channels() const;
    int sampleRate() const;

    // Queues a copy of frames × channels samples. False for no frames, a
    // full queue or a stream whose device has gone.
    bool submit(const std::int16_t* samples, std::size_t frames);
    // Buffers queued and not yet played to their end.
    int queued() const;
    // Frames played since the stream was made or last flushed.
    std::uint64_t framesPlayed() const;

    // Linear gain, clamped to 0..1.
    void setVolume(float gain);
    float volume() const;
    // A paused stream holds its place and its queue.
    void setPaused(bool paused);
    bool paused() const;
    // Drops everything queued; the played count starts again at 0.
    void flush();

    // False once the device under the stream has closed.
    bool alive() const;

    struct State; // the voice's side, private to the platform layer

private:
    explicit SoundStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace platform
