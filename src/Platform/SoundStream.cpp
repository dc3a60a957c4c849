#include "Platform/SoundStream.h"

#include "Platform/SoundDevice.h"
#include "Platform/SoundDeviceInternal.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

// Everything here runs under the device's lock, which also guards the list
// of streams the device silences when it closes: the mixing thread never
// takes it, so holding it across voice calls is safe.
struct SoundStream::State {
    FAudioSourceVoice* voice = nullptr;
    int channels = 0;
    int sampleRate = 0;
    float gain = 1.0f;
    bool paused = false;
    // Queued copies, oldest first: the voice plays them in this order, so
    // the ones it no longer counts as queued are the ones at the front.
    std::deque<std::vector<std::int16_t>> buffers;
};

namespace {

constexpr int kMaxChannels = 2;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 192000;

FAudioSourceVoice* makeVoiceLocked(const SoundStream::State& state)
{
    FAudio* audio = soundDeviceAudioLocked();
    if (audio == nullptr || soundDeviceMasterLocked() == nullptr)
        return nullptr;
    FAudioWaveFormatEx format = {};
    format.wFormatTag = FAUDIO_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(state.channels);
    format.nSamplesPerSec = static_cast<std::uint32_t>(state.sampleRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<std::uint16_t>(2 * state.channels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    FAudioSourceVoice* voice = nullptr;
    // No send list: the voice feeds the mastering voice, as the cues do.
    if (FAudio_CreateSourceVoice(audio, &voice, &format, 0, FAUDIO_DEFAULT_FREQ_RATIO, nullptr, nullptr, nullptr) != 0)
        return nullptr;
    FAudioVoice_SetVolume(voice, state.gain, FAUDIO_COMMIT_NOW);
    if (!state.paused)
        FAudioSourceVoice_Start(voice, 0, FAUDIO_COMMIT_NOW);
    return voice;
}

// Destroying a voice waits until the mix no longer uses it; only then are
// its buffers free.
void dropVoiceLocked(SoundStream::State& state)
{
    if (state.voice != nullptr)
        FAudioVoice_DestroyVoice(state.voice);
    state.voice = nullptr;
    state.buffers.clear();
}

void detachLocked(void* stream) { dropVoiceLocked(*static_cast<SoundStream::State*>(stream)); }

void reclaimLocked(SoundStream::State& state)
{
    if (state.voice == nullptr)
        return;
    FAudioVoiceState voiceState = {};
    FAudioSourceVoice_GetState(state.voice, &voiceState, FAUDIO_VOICE_NOSAMPLESPLAYED);
    while (state.buffers.size() > voiceState.BuffersQueued)
        state.buffers.pop_front();
}

} // namespace

SoundStream::SoundStream(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<SoundStream> SoundStream::create(int channels, int sampleRate)
{
    if (channels < 1 || channels > kMaxChannels || sampleRate < kMinRate || sampleRate > kMaxRate)
        return nullptr;
    if (!soundDeviceOpen())
        return nullptr;
    auto state = std::make_unique<State>();
    state->channels = channels;
    state->sampleRate = sampleRate;
    std::lock_guard lock(soundDeviceLock());
    state->voice = makeVoiceLocked(*state);
    if (state->voice == nullptr)
        return nullptr;
    soundDeviceAddStreamLocked(state.get(), detachLocked);
    return std::unique_ptr<SoundStream>(new SoundStream(std::move(state)));
}

SoundStream::~SoundStream()
{
    std::lock_guard lock(soundDeviceLock());
    soundDeviceRemoveStreamLocked(state_.get());
    dropVoiceLocked(*state_);
}

int SoundStream::channels() const { return state_->channels; }
int SoundStream::sampleRate() const { return state_->sampleRate; }

bool SoundStream::submit(const std::int16_t* samples, std::size_t frames)
{
    std::lock_guard lock(soundDeviceLock());
    State& state = *state_;
    if (state.voice == nullptr || samples == nullptr || frames == 0)
        return false;
    const std::size_t count = frames * static_cast<std::size_t>(state.channels);
    if (frames > 0x7FFFFFFFu / (2u * static_cast<std::size_t>(state.channels)))
        return false;
    reclaimLocked(state);
    if (state.buffers.size() >= static_cast<std::size_t>(kMaxQueued))
        return false;
    std::vector<std::int16_t>& copy = state.buffers.emplace_back(samples, samples + count);
    FAudioBuffer buffer = {};
    buffer.AudioBytes = static_cast<std::uint32_t>(count * sizeof(std::int16_t));
    buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(copy.data());
    if (FAudioSourceVoice_SubmitSourceBuffer(state.voice, &buffer, nullptr) != 0) {
        state.buffers.pop_back();
        return false;
    }
    return true;
}

int SoundStream::queued() const
{
    std::lock_guard lock(soundDeviceLock());
    reclaimLocked(*state_);
    return static_cast<int>(state_->buffers.size());
}

std::uint64_t SoundStream::framesPlayed() const
{
    std::lock_guard lock(soundDeviceLock());
    if (state_->voice == nullptr)
        return 0;
    FAudioVoiceState voiceState = {};
    FAudioSourceVoice_GetState(state_->voice, &voiceState, 0);
    return voiceState.SamplesPlayed;
}

void SoundStream::setVolume(float gain)
{
    std::lock_guard lock(soundDeviceLock());
    state_->gain = std::clamp(gain, 0.0f, 1.0f);
    if (!(state_->gain >= 0.0f)) // NaN
        state_->gain = 0.0f;
    if (state_->voice != nullptr)
        FAudioVoice_SetVolume(state_->voice, state_->gain, FAUDIO_COMMIT_NOW);
}

float SoundStream::volume() const
{
    std::lock_guard lock(soundDeviceLock());
    return state_->gain;
}

void SoundStream::setPaused(bool paused)
{
    std::lock_guard lock(soundDeviceLock());
    if (state_->paused == paused)
        return;
    state_->paused = paused;
    if (state_->voice == nullptr)
        return;
    if (paused)
        FAudioSourceVoice_Stop(state_->voice, 0, FAUDIO_COMMIT_NOW);
    else
        FAudioSourceVoice_Start(state_->voice, 0, FAUDIO_COMMIT_NOW);
}

bool SoundStream::paused() const
{
    std::lock_guard lock(soundDeviceLock());
    return state_->paused;
}

void SoundStream::flush()
{
    // A new voice rather than a flush of the old one: the old voice is gone
    // with everything it held, and its played count with it.
    std::lock_guard lock(soundDeviceLock());
    if (state_->voice == nullptr)
        return;
    dropVoiceLocked(*state_);
    state_->voice = makeVoiceLocked(*state_);
    if (state_->voice == nullptr)
        soundDeviceRemoveStreamLocked(state_.get());
}

bool SoundStream::alive() const
{
    std::lock_guard lock(soundDeviceLock());
    return state_->voice != nullptr;
}

} // namespace platform
