// What the upload needs of the sound layer's in-memory cue sheets, reached
// through installed functions while that layer is being built. Without them
// the sound-bank row accepts no file.
#pragma once

#include <cstdint>

struct UploadSoundServices {
    // Fills the caller's cue-sheet record (recordSize bytes) from size bytes of data.
    bool (*createMemoryAcb)(void* record, const void* data, std::uint32_t size);
    void (*releaseMemoryAcb)(void* record);
    std::uint32_t recordSize = 16;
};

// Installs (null removes) the services; the table must outlive its use.
void uploadSetSoundServices(const UploadSoundServices* services);
const UploadSoundServices* uploadSoundServices();
