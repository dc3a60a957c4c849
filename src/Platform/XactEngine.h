// The XACT-style cue engine (FAudio's FACT) on the shared sound device.
//
// This layer passes bank bytes to the engine as they are: the engine walks
// them without bounds checks and follows their indices unchecked, so callers
// hand over only banks their own readers have vetted, and cue and variable
// indices the engine itself gave out. Results are the engine's codes (0 is
// success); objects are opaque handles owned by the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct XactWaveBankHandle;
struct XactSoundBankHandle;
struct XactCueHandle;

constexpr std::uint16_t kXactInvalidIndex = 0xFFFF;
// The result of a failed call when there is no engine object to ask.
constexpr std::uint32_t kXactNoEngine = 0x80004005; // E_FAIL

// Cue state bits as XactEngine::cueState reports them.
enum : std::uint32_t {
    kXactStateCreated = 0x01,
    kXactStatePreparing = 0x02,
    kXactStatePrepared = 0x04,
    kXactStatePlaying = 0x08,
    kXactStateStopping = 0x10,
    kXactStateStopped = 0x20,
    kXactStatePaused = 0x40,
};

enum class XactNotice : std::uint8_t {
    CuePrepared = 1,
    CueStopped = 3,
    SoundBankDestroyed = 6,
    WaveBankPrepared = 17,
};

// One notification: which kind, and the bank it names (wave banks for
// WaveBankPrepared, sound banks for SoundBankDestroyed).
struct XactNotification {
    XactNotice kind;
    const XactWaveBankHandle* waveBank;
    const XactSoundBankHandle* soundBank;
};

// Runs on whatever thread the engine delivers on, with the engine's own lock
// held: it must not call back into the engine.
using XactNotificationCallback = void (*)(const XactNotification& notification, void* context);

// The bytes of a streaming wave bank, read on the engine's threads. Reads may
// start anywhere and run past the end (the engine reads whole 2048-byte
// blocks): bytes past the end read as zero.
class XactStreamSource {
public:
    virtual ~XactStreamSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies up to count bytes at offset; the number copied goes to bytesRead.
    virtual bool read(std::uint64_t offset, void* destination, std::uint32_t count, std::uint32_t* bytesRead) = 0;
};

class XactEngine {
public:
    // Opens the sound device and creates the engine object; the result code
    // goes to result. Null on failure.
    static std::unique_ptr<XactEngine> create(std::uint32_t* result);
    ~XactEngine();
    XactEngine(const XactEngine&) = delete;
    XactEngine& operator=(const XactEngine&) = delete;

    // Starts the engine with the global settings (null/0: none; the bytes are
    // copied), the look-ahead time and the notification callback.
    std::uint32_t initialize(const void* settings, std::size_t settingsSize, std::uint32_t lookAheadMs,
                             XactNotificationCallback callback, void* context);
    // A persistent notification of that kind for every bank and cue.
    std::uint32_t registerNotification(XactNotice kind);

    // The buffer is wrapped, not copied: it must outlive the bank.
    std::uint32_t createInMemoryWaveBank(const void* data, std::size_t size, XactWaveBankHandle** bank);
    // The source must outlive the bank; reads are packetSize × 2048 bytes.
    std::uint32_t createStreamingWaveBank(XactStreamSource* source, std::uint16_t packetSize, XactWaveBankHandle** bank);
    // The bytes are copied.
    std::uint32_t createSoundBank(const void* data, std::size_t size, XactSoundBankHandle** bank);
    void destroyWaveBank(XactWaveBankHandle* bank);
    void destroySoundBank(XactSoundBankHandle* bank);

    // kXactInvalidIndex when the bank has no cue of that name (or no names).
    std::uint16_t cueIndex(XactSoundBankHandle* bank, const char* name);
    std::uint16_t cueCount(XactSoundBankHandle* bank);
    // Plays cue index (which must be below cueCount) and gives its instance.
    std::uint32_t play(XactSoundBankHandle* bank, std::uint16_t index, XactCueHandle** cue);

    std::uint32_t cuePause(XactCueHandle* cue, bool pause);
    std::uint32_t cueStop(XactCueHandle* cue, bool immediate);
    std::uint32_t cueDestroy(XactCueHandle* cue);
    std::uint32_t cueState(XactCueHandle* cue, std::uint32_t* state);
    // kXactInvalidIndex when the cue has no per-instance variable of that name.
    std::uint16_t cueVariableIndex(XactCueHandle* cue, const char* name);
    std::uint32_t cueSetVariable(XactCueHandle* cue, std::uint16_t index, float value);

    // kXactInvalidIndex when there is no such category or global variable.
    std::uint16_t categoryIndex(const char* name);
    std::uint32_t pauseCategory(std::uint16_t category, bool pause);
    std::uint16_t globalVariableIndex(const char* name);
    std::uint32_t globalVariable(std::uint16_t index, float* value);

    // The engine's per-frame work: notifications and stream reads.
    std::uint32_t doWork();

    // Sets up 3D sound for the mix's speakers with that speed of sound, and
    // the DSP settings of a 2-channel source on the mix.
    std::uint32_t initialize3D(float speedOfSound);

    struct State; // the engine's side, private to the platform layer

private:
    explicit XactEngine(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace platform
