// For the platform's sound files only: the FAudio objects behind SoundDevice.h.
#pragma once

#include <FAudio.h>

namespace platform {

// Null while the device is closed.
FAudio* soundDeviceAudio();
FAudioMasteringVoice* soundDeviceMaster();
// The cue engine takes the mastering voice over and destroys it when it shuts
// down: the device is closed after that (its FAudio reference released).
void soundDeviceMasterDestroyed();

} // namespace platform
