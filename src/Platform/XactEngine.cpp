/*
 * Puts the FACT audio engine behind opaque handles and plain result codes, where zero means
 * success. The path runs from create, which needs an open sound device, through initialize, which
 * ties the engine to the device's FAudio object and mastering voice, to banks and the cues played
 * from them. Streaming banks call back into readStream for their data, and engine events return
 * through forwardNotification to the callback given to initialize. Both routes rely on raw
 * pointers handed to the engine, so a stream source must outlive its bank, and State lives on the
 * heap at a fixed address.
 */
#include "Platform/XactEngine.h"

#include "Platform/SoundDevice.h"
#include "Platform/SoundDeviceInternal.h"

#include <F3DAudio.h>
#include <FACT.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

// The handles are the engine's own pointers under another type, so nothing is allocated or looked
// up. These casts must stay the exact inverse of those in the create methods and play.
FACTWaveBank* native(XactWaveBankHandle* bank) { return reinterpret_cast<FACTWaveBank*>(bank); }
FACTSoundBank* native(XactSoundBankHandle* bank) { return reinterpret_cast<FACTSoundBank*>(bank); }
FACTCue* native(XactCueHandle* cue) { return reinterpret_cast<FACTCue*>(cue); }

// Streaming wave banks read through these: the engine's "file" is our
// XactStreamSource. Reads complete at once; the byte count travels in the
// overlapped record's InternalHigh field, where the engine's completion query
// finds it.
std::int32_t readStream(void* file, void* buffer, std::uint32_t count, std::uint32_t* bytesRead,
                        FACTOverlapped* overlapped)
{
    // This is the pointer that createStreamingWaveBank stored as the file parameter.
    auto* source = static_cast<XactStreamSource*>(file);
    std::uint64_t offset = 0;
    // The position comes in two 32-bit halves: a high half of 1 and a low half of 16 mean byte
    // 4294967312. Without a record, reading starts at 0.
    if (overlapped != nullptr)
        offset = static_cast<std::uint64_t>(overlapped->Offset) | (static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32);
    std::uint32_t read = 0;
    bool ok = source != nullptr && buffer != nullptr && source->read(offset, buffer, count, &read);
    // A failed read counts as zero bytes, so the fill below clears the whole buffer and no stale
    // data is left in it.
    if (!ok)
        read = 0;
    // The engine reads whole blocks; what lies past the end reads as zero.
    if (buffer != nullptr && read < count)
        std::memset(static_cast<std::uint8_t*>(buffer) + read, 0, count - read);
    // Reports the bytes really read, without the zero fill: 1000 of 4096 requested gives 1000,
    // although 3096 more were cleared.
    if (bytesRead != nullptr)
        *bytesRead = read;
    if (overlapped != nullptr)
        overlapped->InternalHigh = reinterpret_cast<void*>(static_cast<std::uintptr_t>(read));
    return ok ? 1 : 0;
}

// Has nothing to wait for, since readStream finished the transfer before it returned; it only
// hands back the count stored there. The unnamed last argument is therefore ignored.
std::int32_t streamResult(void*, FACTOverlapped* overlapped, std::uint32_t* transferred, std::int32_t)
{
    if (transferred != nullptr)
        *transferred = overlapped != nullptr
                           ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(overlapped->InternalHigh))
                           : 0;
    return 1;
}

} // namespace

struct XactEngine::State {
    FACTAudioEngine* engine = nullptr;
    // Set once FACTAudioEngine_Initialize has succeeded; it tells the destructor whether there is
    // anything to shut down.
    bool initialised = false;
    XactNotificationCallback callback = nullptr;
    void* context = nullptr;
    F3DAUDIO_HANDLE handle3D = {};
    // The dsp settings point into these two vectors, so resizing either one means setting those
    // pointers again, as initialize3D does.
    std::vector<float> matrix;
    std::vector<float> delays;
    F3DAUDIO_DSP_SETTINGS dsp = {};
};

namespace {

// The engine calls this with its own lock held, possibly on its own thread.
void FACTCALL forwardNotification(const FACTNotification* notification)
{
    // The context is the State that registerNotification attached to the request.
    if (notification == nullptr || notification->pvContext == nullptr)
        return;
    auto* state = static_cast<XactEngine::State*>(notification->pvContext);
    if (state->callback == nullptr)
        return;
    XactNotification forwarded = {};
    // Bank events carry the handle of their bank, cue events only their kind. Other types end here
    // without reaching the callback.
    switch (notification->type) {
    case FACTNOTIFICATIONTYPE_WAVEBANKPREPARED:
        forwarded.kind = XactNotice::WaveBankPrepared;
        forwarded.waveBank = reinterpret_cast<const XactWaveBankHandle*>(notification->waveBank.pWaveBank);
        break;
    case FACTNOTIFICATIONTYPE_SOUNDBANKDESTROYED:
        forwarded.kind = XactNotice::SoundBankDestroyed;
        forwarded.soundBank = reinterpret_cast<const XactSoundBankHandle*>(notification->soundBank.pSoundBank);
        break;
    case FACTNOTIFICATIONTYPE_CUESTOP: forwarded.kind = XactNotice::CueStopped; break;
    case FACTNOTIFICATIONTYPE_CUEPREPARED: forwarded.kind = XactNotice::CuePrepared; break;
    default: return;
    }
    state->callback(forwarded, state->context);
}

} // namespace

XactEngine::XactEngine(std::unique_ptr<State> state) : state_(std::move(state)) {}

XactEngine::~XactEngine()
{
    if (state_->engine != nullptr) {
        // An engine that was never initialised holds no device reference, so the device is left
        // alone.
        if (state_->initialised) {
            // The engine destroys the mastering voice it was given and drops
            // the reference it was handed: the device goes with it. Stream
            // voices feeding the mastering voice must go first.
            soundDeviceDetachStreams();
            FACTAudioEngine_ShutDown(state_->engine);
            soundDeviceMasterDestroyed();
        }
        // Balances FACTCreateEngine and is needed whether or not initialize succeeded. It comes
        // last because the shutdown still uses the engine.
        FACTAudioEngine_Release(state_->engine);
    }
}

std::unique_ptr<XactEngine> XactEngine::create(std::uint32_t* result)
{
    // Starts as a failure so that a device that will not open is reported too. A zero code without
    // an engine is also turned into kXactNoEngine, so zero in result means that an engine is
    // returned.
    std::uint32_t code = kXactNoEngine;
    std::unique_ptr<XactEngine> engine;
    if (soundDeviceOpen()) {
        auto state = std::make_unique<State>();
        code = FACTCreateEngine(0, &state->engine);
        if (code == 0 && state->engine != nullptr)
            engine.reset(new XactEngine(std::move(state)));
        else if (code == 0)
            code = kXactNoEngine;
    }
    if (result != nullptr)
        *result = code;
    return engine;
}

std::uint32_t XactEngine::initialize(const void* settings, std::size_t settingsSize, std::uint32_t lookAheadMs,
                                     XactNotificationCallback callback, void* context)
{
    FAudio* audio = soundDeviceAudio();
    FAudioMasteringVoice* master = soundDeviceMaster();
    // The engine's size field has 32 bits, so a larger settings block is refused before the cast
    // could truncate it.
    if (audio == nullptr || master == nullptr || settingsSize > 0xFFFFFFFFu)
        return kXactNoEngine;
    state_->callback = callback;
    state_->context = context;
    // The engine copies the settings while it initialises; our copy is only
    // for the call (it wants a writable pointer).
    std::vector<std::uint8_t> copy;
    if (settings != nullptr && settingsSize > 0)
        copy.assign(static_cast<const std::uint8_t*>(settings), static_cast<const std::uint8_t*>(settings) + settingsSize);
    FACTRuntimeParameters parameters;
    // Clears the fields that are not set below, so the engine reads no indeterminate values.
    std::memset(&parameters, 0, sizeof parameters);
    parameters.lookAheadTime = lookAheadMs;
    parameters.pGlobalSettingsBuffer = copy.empty() ? nullptr : copy.data();
    parameters.globalSettingsBufferSize = static_cast<std::uint32_t>(copy.size());
    parameters.globalSettingsFlags = 0;
    parameters.fileIOCallbacks.readFileCallback = readStream;
    parameters.fileIOCallbacks.getOverlappedResultCallback = streamResult;
    parameters.fnNotificationCallback = forwardNotification;
    parameters.pXAudio2 = audio;
    parameters.pMasteringVoice = master;
    // The engine releases the FAudio it is given when it shuts down; the
    // device keeps a reference of its own.
    FAudio_AddRef(audio);
    std::uint32_t code = FACTAudioEngine_Initialize(state_->engine, &parameters);
    // On failure the reference added above is given back here, because the destructor skips the
    // shutdown that would have released it.
    state_->initialised = code == 0;
    if (!state_->initialised)
        FAudio_Release(audio);
    return code;
}

std::uint32_t XactEngine::registerNotification(XactNotice kind)
{
    FACTNotificationDescription description;
    std::memset(&description, 0, sizeof description);
    // The value is cast directly, so XactNotice's numbers must match FACT's notification types;
    // forwardNotification, by contrast, maps them by name.
    description.type = static_cast<std::uint8_t>(kind);
    // Keeps the registration active after the first event; otherwise it would be used up by one
    // notification.
    description.flags = FACT_FLAG_NOTIFICATION_PERSIST;
    // Zero is a valid index, so the cleared fields would name the first cue and wave. The invalid
    // index leaves the request unrestricted.
    description.cueIndex = FACTINDEX_INVALID;
    description.waveIndex = FACTINDEX_INVALID;
    description.pvContext = state_.get();
    return FACTAudioEngine_RegisterNotification(state_->engine, &description);
}

std::uint32_t XactEngine::createInMemoryWaveBank(const void* data, std::size_t size, XactWaveBankHandle** bank)
{
    // On failure the engine leaves its output unset.
    FACTWaveBank* created = nullptr;
    // Stands if the input is refused without asking the engine: null data, or a size beyond 32
    // bits.
    std::uint32_t code = kXactNoEngine;
    if (data != nullptr && size <= 0xFFFFFFFFu)
        code = FACTAudioEngine_CreateInMemoryWaveBank(state_->engine, data, static_cast<std::uint32_t>(size), 0, 0,
                                                      &created);
    *bank = code == 0 ? reinterpret_cast<XactWaveBankHandle*>(created) : nullptr;
    // An engine error is passed on unchanged, while success without a bank becomes kXactNoEngine.
    // A caller that sees zero can therefore rely on a non-null bank.
    return *bank != nullptr ? code : (code != 0 ? code : kXactNoEngine);
}

std::uint32_t XactEngine::createStreamingWaveBank(XactStreamSource* source, std::uint16_t packetSize,
                                                  XactWaveBankHandle** bank)
{
    FACTWaveBank* created = nullptr;
    FACTStreamingParameters parameters;
    std::memset(&parameters, 0, sizeof parameters);
    // The engine treats this as an opaque file handle and passes it back to readStream as its
    // first argument.
    parameters.file = source;
    parameters.offset = 0;
    parameters.flags = 0;
    parameters.packetSize = packetSize;
    // A null source is turned away here and never reaches the engine.
    std::uint32_t code = source != nullptr
                             ? FACTAudioEngine_CreateStreamingWaveBank(state_->engine, &parameters, &created)
                             : kXactNoEngine;
    *bank = code == 0 ? reinterpret_cast<XactWaveBankHandle*>(created) : nullptr;
    return *bank != nullptr ? code : (code != 0 ? code : kXactNoEngine);
}

std::uint32_t XactEngine::createSoundBank(const void* data, std::size_t size, XactSoundBankHandle** bank)
{
    FACTSoundBank* created = nullptr;
    // Follows the same result rules as createInMemoryWaveBank, including the 32-bit size limit.
    std::uint32_t code = kXactNoEngine;
    if (data != nullptr && size <= 0xFFFFFFFFu)
        code = FACTAudioEngine_CreateSoundBank(state_->engine, data, static_cast<std::uint32_t>(size), 0, 0, &created);
    *bank = code == 0 ? reinterpret_cast<XactSoundBankHandle*>(created) : nullptr;
    return *bank != nullptr ? code : (code != 0 ? code : kXactNoEngine);
}

void XactEngine::destroyWaveBank(XactWaveBankHandle* bank)
{
    // Null is accepted, so the output of a failed create can be passed here. After the call a real
    // handle must not be used again.
    if (bank != nullptr)
        FACTWaveBank_Destroy(native(bank));
}

void XactEngine::destroySoundBank(XactSoundBankHandle* bank)
{
    if (bank != nullptr)
        FACTSoundBank_Destroy(native(bank));
}

std::uint16_t XactEngine::cueIndex(XactSoundBankHandle* bank, const char* name)
{
    // A missing or empty name gets the invalid index without a search, the value callers should
    // test for before play.
    if (bank == nullptr || name == nullptr || name[0] == '\0')
        return kXactInvalidIndex;
    return FACTSoundBank_GetCueIndex(native(bank), name);
}

std::uint16_t XactEngine::cueCount(XactSoundBankHandle* bank)
{
    // The engine returns a status and writes the count separately; any failure is reported as zero
    // cues, so a loop over the bank simply does nothing.
    std::uint16_t count = 0;
    if (bank == nullptr || FACTSoundBank_GetNumCues(native(bank), &count) != 0)
        return 0;
    return count;
}

std::uint32_t XactEngine::play(XactSoundBankHandle* bank, std::uint16_t index, XactCueHandle** cue)
{
    FACTCue* created = nullptr;
    // The two zeros are the flags and the time offset, so playback starts at the beginning. Asking
    // for the cue leaves its destruction to the caller, through cueDestroy. The bank is not
    // checked for null here, unlike in cueIndex.
    std::uint32_t code = FACTSoundBank_Play(native(bank), index, 0, 0, &created);
    *cue = code == 0 ? reinterpret_cast<XactCueHandle*>(created) : nullptr;
    return code;
}

// One call serves both directions: 1 pauses the cue and 0 resumes it.
std::uint32_t XactEngine::cuePause(XactCueHandle* cue, bool pause) { return FACTCue_Pause(native(cue), pause ? 1 : 0); }

std::uint32_t XactEngine::cueStop(XactCueHandle* cue, bool immediate)
{
    // The immediate flag cuts the sound off, while the release flag lets the cue end with its
    // authored release.
    return FACTCue_Stop(native(cue), immediate ? FACT_FLAG_STOP_IMMEDIATE : FACT_FLAG_STOP_RELEASE);
}

// The handle is invalid afterwards and must not be given to the other cue methods.
std::uint32_t XactEngine::cueDestroy(XactCueHandle* cue) { return FACTCue_Destroy(native(cue)); }

std::uint32_t XactEngine::cueState(XactCueHandle* cue, std::uint32_t* state)
{
    return FACTCue_GetState(native(cue), state);
}

// Names are resolved to an index here, which cueSetVariable then takes, so repeated updates need
// no further name search.
std::uint16_t XactEngine::cueVariableIndex(XactCueHandle* cue, const char* name)
{
    return FACTCue_GetVariableIndex(native(cue), name);
}

std::uint32_t XactEngine::cueSetVariable(XactCueHandle* cue, std::uint16_t index, float value)
{
    return FACTCue_SetVariable(native(cue), index, value);
}

std::uint16_t XactEngine::categoryIndex(const char* name) { return FACTAudioEngine_GetCategory(state_->engine, name); }

std::uint32_t XactEngine::pauseCategory(std::uint16_t category, bool pause)
{
    // Acts on the whole category, using an index obtained from categoryIndex.
    return FACTAudioEngine_Pause(state_->engine, category, pause ? 1 : 0);
}

std::uint16_t XactEngine::globalVariableIndex(const char* name)
{
    return FACTAudioEngine_GetGlobalVariableIndex(state_->engine, name);
}

std::uint32_t XactEngine::globalVariable(std::uint16_t index, float* value)
{
    return FACTAudioEngine_GetGlobalVariable(state_->engine, index, value);
}

// XACT expects this call at short, regular intervals for its periodic work.
std::uint32_t XactEngine::doWork() { return FACTAudioEngine_DoWork(state_->engine); }

std::uint32_t XactEngine::initialize3D(float speedOfSound)
{
    FAudioWaveFormatExtensible mix;
    std::memset(&mix, 0, sizeof mix);
    // The mix format is known only once initialize has succeeded. On an error the code is returned
    // and the 3D state stays as it was.
    std::uint32_t code = FACTAudioEngine_GetFinalMixFormat(state_->engine, &mix);
    if (code != 0)
        return code;
    // The channel mask tells F3DAudio which speakers exist and so where they stand around the
    // listener.
    F3DAudioInitialize(mix.dwChannelMask, speedOfSound, state_->handle3D);
    const std::uint32_t sourceChannels = 2;
    const std::uint32_t destinationChannels = mix.Format.nChannels;
    // One coefficient is needed for each pair of source and destination channels: stereo into six
    // speakers takes 2 * 6 = 12, with 6 delays.
    state_->matrix.assign(static_cast<std::size_t>(sourceChannels) * destinationChannels, 0.0f);
    state_->delays.assign(destinationChannels, 0.0f);
    // Taken after both assigns, which may move the storage.
    state_->dsp.pMatrixCoefficients = state_->matrix.data();
    state_->dsp.pDelayTimes = state_->delays.data();
    // F3DAudio goes by these counts when it writes the results, so they must agree with the vector
    // sizes above.
    state_->dsp.SrcChannelCount = sourceChannels;
    state_->dsp.DstChannelCount = destinationChannels;
    return 0;
}

} // namespace platform
