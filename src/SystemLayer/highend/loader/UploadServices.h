// What the upload needs of the texture pool and of the sound layer's
// in-memory cue sheets, reached through installed functions while those
// subsystems are being built. Without an installed service its rows accept
// no file (and a layout binds no texture by name from the pool).
#pragma once

#include <cstdint>

struct GptTexture;

struct UploadTexturePoolServices {
    // A texture from a TID image of `length` bytes (the pool copies what it
    // keeps); null when refused or no record is free.
    GptTexture* (*createFromTid)(const void* image, std::uint32_t length);
    bool (*release)(GptTexture* texture);
    // Ready and holding a device texture.
    bool (*isDrawable)(const GptTexture* texture);
    // Its creation ended without a device texture.
    bool (*isFailed)(const GptTexture* texture);
    const char* (*name)(const GptTexture* texture);
    std::uint32_t (*loadedCount)();
    GptTexture* (*loadedAt)(std::uint32_t n);
};

struct UploadSoundServices {
    // Fills the caller's 16-byte cue-sheet record from size bytes of data.
    bool (*createMemoryAcb)(void* record, const void* data, std::uint32_t size);
    void (*releaseMemoryAcb)(void* record);
};

// Installs (null removes) the services; the tables must outlive their use.
void uploadSetTexturePool(const UploadTexturePoolServices* services);
void uploadSetSoundServices(const UploadSoundServices* services);
const UploadTexturePoolServices* uploadTexturePool();
const UploadSoundServices* uploadSoundServices();
