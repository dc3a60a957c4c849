// For the platform's sound files only: the FAudio objects behind SoundDevice.h.
#pragma once

#include <FAudio.h>

#include <mutex>

namespace platform {

// Null while the device is closed.
FAudio* soundDeviceAudio();
FAudioMasteringVoice* soundDeviceMaster();
// The cue engine takes the mastering voice over and destroys it when it shuts
// down: the device is closed after that (its FAudio reference released).
void soundDeviceMasterDestroyed();

// The device's lock, for the stream voices (SoundStream.cpp): the mixing
// thread never takes it. The Locked functions expect it held.
std::mutex& soundDeviceLock();
FAudio* soundDeviceAudioLocked();
FAudioMasteringVoice* soundDeviceMasterLocked();
// A stream voice on the mastering voice: before the mastering voice goes, the
// device calls detach(stream), which destroys the stream's voice.
void soundDeviceAddStreamLocked(void* stream, void (*detach)(void* stream));
void soundDeviceRemoveStreamLocked(void* stream);
// Detaches every stream (the cue engine calls it before it shuts down and
// destroys the mastering voice).
void soundDeviceDetachStreams();

} // namespace platform
