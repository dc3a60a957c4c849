/*
 * Runs one FAudio engine with its mastering voice, meters the final mix and can hold the mixing
 * thread back. The metering procedure wraps each pass on that thread and publishes its results in
 * atomics, so reading levels takes no lock. g_deviceMutex guards the device and the stream list;
 * functions ending in Locked expect the caller to hold it. Closing opens the mix gate first, then
 * takes down streams, mastering voice and engine in that order.
 */
#include "Platform/SoundDevice.h"

#include "Platform/SoundDeviceInternal.h"

#include <SDL_hints.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A non-null audio marks the device as open; releaseDevice restores these defaults, which is why
// the format reads 0 while closed.
struct Device {
    FAudio* audio = nullptr;
    FAudioMasteringVoice* master = nullptr;
    int channels = 0;
    int sampleRate = 0;
    std::uint32_t channelMask = 0;
};

std::mutex g_deviceMutex;
Device g_device;
// Stream voices feeding the mastering voice, with their detach functions.
std::vector<std::pair<void*, void (*)(void*)>> g_streams;

// The detach functions run under g_deviceMutex and inside a walk of g_streams, so they must
// neither take that lock nor add or remove streams.
void detachStreamsLocked()
{
    for (auto& [stream, detach] : g_streams)
        detach(stream);
    g_streams.clear();
}

// The mix format the metering procedure reads on the mixing thread. The
// procedure is installed before the mastering voice exists, so it may run
// before these are known: it only meters once the rate is set.
std::atomic<int> g_meterChannels{0};
std::atomic<int> g_meterSampleRate{0};

// The meter: written by the mixing thread after each pass, read by anyone.
std::atomic<std::uint64_t> g_passes{0};
std::atomic<std::uint64_t> g_mixedFrames{0};
std::atomic<std::uint64_t> g_lastAudiblePass{0};
std::atomic<float> g_lastPeak{0.0f};
std::atomic<float> g_maxPeak{0.0f};

// The mix gate: closed, a pass waits for its frames to be allowed.
std::mutex g_gateMutex;
std::condition_variable g_gateChanged;
bool g_gateClosed = false;
std::uint64_t g_gateAllowance = 0;

void waitAtGate(std::uint64_t frames)
{
    std::unique_lock lock(g_gateMutex);
    if (!g_gateClosed)
        return;
    // The predicate is tested before sleeping, so a pass whose frames are already allowed does not
    // wait.
    g_gateChanged.wait_for(lock, std::chrono::seconds(1), [&] { return !g_gateClosed || g_gateAllowance >= frames; });
    // The smaller value is taken off so the unsigned count cannot wrap: 1000 allowed minus a pass
    // of 480 leaves 520, while a pass of 480 that timed out with 100 allowed leaves 0.
    g_gateAllowance -= std::min(g_gateAllowance, frames);
}

// Wraps FAudio's own mixing step: after it has written the final mix of one
// pass into output, the pass's peak is measured there.
void meteringEngineProcedure(FAudioEngineCallEXT defaultEngineProcedure, FAudio* audio, float* output, void*)
{
    const int sampleRate = g_meterSampleRate.load(std::memory_order_acquire);
    const int channels = g_meterChannels.load(std::memory_order_acquire);
    if (sampleRate <= 0 || channels <= 0) {
        // The pass is still mixed while the format is unknown, but it is neither gated nor
        // counted.
        defaultEngineProcedure(audio, output);
        return;
    }
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
    FAudio_GetProcessingQuantum(audio, &numerator, &denominator);
    // Multiplying before dividing keeps the fraction: 48000 Hz with a quantum of 1/100 second
    // gives 480 frames.
    std::size_t frames = denominator != 0 ? static_cast<std::size_t>(sampleRate) * numerator / denominator : 0;
    waitAtGate(frames);
    defaultEngineProcedure(audio, output);
    std::size_t count = frames * static_cast<std::size_t>(channels);
    float peak = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(output[i]));
    std::uint64_t pass = g_passes.load(std::memory_order_relaxed) + 1;
    g_mixedFrames.fetch_add(frames, std::memory_order_relaxed);
    g_lastPeak.store(peak, std::memory_order_relaxed);
    float previous = g_maxPeak.load(std::memory_order_relaxed);
    // soundDeviceResetLevels may clear the maximum between load and store; a failed exchange
    // reloads previous and the comparison runs again.
    while (peak > previous && !g_maxPeak.compare_exchange_weak(previous, peak, std::memory_order_relaxed)) {
    }
    if (peak > kSoundAudibleThreshold)
        g_lastAudiblePass.store(pass, std::memory_order_relaxed);
    // Stored last with release order, so a reader that sees this pass number also sees the values
    // stored for it, or newer ones.
    g_passes.store(pass, std::memory_order_release);
}

void releaseDevice(Device& device)
{
    detachStreamsLocked();
    if (device.master != nullptr)
        FAudioVoice_DestroyVoice(device.master);
    if (device.audio != nullptr) {
        FAudio_StopEngine(device.audio);
        FAudio_Release(device.audio);
    }
    // Cleared so that the next engine's early passes do not meter with this device's format.
    g_meterSampleRate.store(0, std::memory_order_release);
    g_meterChannels.store(0, std::memory_order_release);
    device = Device{};
}

bool tryOpen(Device& device)
{
    if (FAudioCreate(&device.audio, 0, FAUDIO_DEFAULT_PROCESSOR) != 0) {
        device.audio = nullptr;
        return false;
    }
    // Installed before the mastering voice starts the mixing thread.
    FAudio_SetEngineProcedureEXT(device.audio, meteringEngineProcedure, nullptr);
    if (FAudio_CreateMasteringVoice(device.audio, &device.master, FAUDIO_DEFAULT_CHANNELS, FAUDIO_DEFAULT_SAMPLERATE, 0,
                                    0, nullptr) != 0) {
        // Nulled so that releaseDevice skips the voice that was not made but still releases the
        // engine.
        device.master = nullptr;
        releaseDevice(device);
        return false;
    }
    FAudioVoiceDetails details = {};
    FAudioVoice_GetVoiceDetails(device.master, &details);
    // The format was left to FAudio's defaults, so the actual channels and rate are read back from
    // the voice.
    device.channels = static_cast<int>(details.InputChannels);
    device.sampleRate = static_cast<int>(details.InputSampleRate);
    FAudioMasteringVoice_GetChannelMask(device.master, &device.channelMask);
    // Channels go before the rate: the procedure loads the rate first, so once it sees the new
    // rate the channels are there too.
    g_meterChannels.store(device.channels, std::memory_order_release);
    g_meterSampleRate.store(device.sampleRate, std::memory_order_release);
    return true;
}

} // namespace

bool soundDeviceOpen()
{
    std::lock_guard lock(g_deviceMutex);
    if (g_device.audio != nullptr)
        return true;
    if (!tryOpen(g_device)) {
        // No usable device: SDL's dummy driver plays the mix into nothing.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!tryOpen(g_device))
            return false;
    }
    // The levels start over only for a newly opened device; a call that finds it open has already
    // returned.
    g_passes.store(0);
    g_mixedFrames.store(0);
    g_lastAudiblePass.store(0);
    g_lastPeak.store(0.0f);
    g_maxPeak.store(0.0f);
    return true;
}

bool soundDeviceIsOpen()
{
    std::lock_guard lock(g_deviceMutex);
    return g_device.audio != nullptr;
}

void soundDeviceClose()
{
    soundDeviceOpenMixGate(); // the mixing thread must be able to finish its pass
    std::lock_guard lock(g_deviceMutex);
    releaseDevice(g_device);
}

int soundDeviceChannels()
{
    std::lock_guard lock(g_deviceMutex);
    return g_device.channels;
}

int soundDeviceSampleRate()
{
    std::lock_guard lock(g_deviceMutex);
    return g_device.sampleRate;
}

std::uint32_t soundDeviceChannelMask()
{
    std::lock_guard lock(g_deviceMutex);
    return g_device.channelMask;
}

SoundLevels soundDeviceLevels()
{
    SoundLevels levels;
    // Loaded first with acquire order, pairing with the release store that ends a metered pass.
    levels.passes = g_passes.load(std::memory_order_acquire);
    levels.mixedFrames = g_mixedFrames.load(std::memory_order_relaxed);
    levels.lastAudiblePass = g_lastAudiblePass.load(std::memory_order_relaxed);
    levels.lastPeak = g_lastPeak.load(std::memory_order_relaxed);
    levels.maxPeak = g_maxPeak.load(std::memory_order_relaxed);
    return levels;
}

void soundDeviceResetLevels() { g_maxPeak.store(0.0f, std::memory_order_relaxed); }

void soundDeviceCloseMixGate()
{
    std::lock_guard lock(g_gateMutex);
    g_gateClosed = true;
    // Any unused allowance is dropped, so the next pass to reach the gate waits for fresh frames.
    g_gateAllowance = 0;
}

void soundDeviceOpenMixGate()
{
    {
        std::lock_guard lock(g_gateMutex);
        g_gateClosed = false;
        g_gateAllowance = 0;
    }
    g_gateChanged.notify_all();
}

void soundDeviceAllowMix(std::uint64_t frames)
{
    {
        std::lock_guard lock(g_gateMutex);
        // Allowances add up: two calls of 240 let a pass of 480 through.
        g_gateAllowance += frames;
    }
    g_gateChanged.notify_all();
}

void soundDeviceMasterDestroyed()
{
    soundDeviceOpenMixGate();
    std::lock_guard lock(g_deviceMutex);
    // The voice is already gone, so it is nulled to keep releaseDevice from destroying it a second
    // time; streams and engine are still released.
    g_device.master = nullptr;
    releaseDevice(g_device);
}

std::mutex& soundDeviceLock() { return g_deviceMutex; }

FAudio* soundDeviceAudioLocked() { return g_device.audio; }

FAudioMasteringVoice* soundDeviceMasterLocked() { return g_device.master; }

void soundDeviceAddStreamLocked(void* stream, void (*detach)(void* stream)) { g_streams.emplace_back(stream, detach); }

void soundDeviceRemoveStreamLocked(void* stream)
{
    // Forgets the stream without calling its detach function; an unknown pointer changes nothing.
    std::erase_if(g_streams, [stream](const auto& entry) { return entry.first == stream; });
}

void soundDeviceDetachStreams()
{
    std::lock_guard lock(g_deviceMutex);
    detachStreamsLocked();
}

// The lock ends on return, so the pointer lasts only until the device is closed. To use it while
// another thread may close, hold soundDeviceLock and call soundDeviceAudioLocked.
FAudio* soundDeviceAudio()
{
    std::lock_guard lock(g_deviceMutex);
    return g_device.audio;
}

FAudioMasteringVoice* soundDeviceMaster()
{
    std::lock_guard lock(g_deviceMutex);
    return g_device.master;
}

} // namespace platform
