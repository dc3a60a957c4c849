// Uploads arbitrary containers through every row of the upload table (the
// KV, MGP2 and MA rows as stand-ins, the cue sheets as a fake, the real
// texture pool on a hidden OpenGL context), walks the records, links and
// layout textures, and releases everything; every object made must be given
// back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/loader/UploadLayout.h"
#include "support/LoaderFixtures.h"

namespace {

// A resident texture of the pool, made in place, that layouts may bind by name.
struct Services {
    testsupport::StandInRows rows;
    testsupport::FakeSoundBanks sound;
    std::vector<std::uint8_t> resident = testsupport::smallTid("resident");
    Services()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GameMemory::init();
        if (!testsupport::openTextureContext() || !gptTexturePoolInit(64))
            std::abort();
        gptCreateTextureDataTid(nullptr, resident.data(), static_cast<std::uint32_t>(resident.size()), true);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Services services;
    // A private copy, so reads past the input are caught exactly.
    std::vector<std::uint8_t> container(data, data + size);
    void* group = nullptr;
    Cl3UploadHandle* handle = uploadCl3(container.data(), container.size(), 0x1234, &group);
    if (!handle)
        return 0;
    volatile std::uintptr_t sink = reinterpret_cast<std::uintptr_t>(group);
    UploadRecord* main = uploadGetMainRecord(handle);
    sink = sink + (main ? static_cast<std::uintptr_t>(main->type) : 0);
    for (std::uint32_t i = 0; i < handle->count && i < 256; ++i) {
        UploadRecord* record = uploadGetRecord(handle, i);
        sink = sink + record->name[0];
        std::uint32_t links = uploadGetLinkCount(handle, i);
        for (std::uint32_t n = 0; n < links && n < 64; ++n) {
            std::int32_t slot = 0;
            void* object = nullptr;
            if (uploadGetLink(handle, i, n, &slot, &object, nullptr))
                sink = sink + static_cast<std::uintptr_t>(slot) + reinterpret_cast<std::uintptr_t>(object);
        }
        UploadLayoutBlock layout;
        if (record->type == kUploadTypeLayout && uploadGetLayoutBlock(record->object, &layout))
            for (std::uint32_t t = 0; t < layout.textureCount && t < 64; ++t)
                sink = sink + reinterpret_cast<std::uintptr_t>(layout.textures[t]);
    }
    uploadCl3Release(handle);
    gptUpdateTextures();
    if (testsupport::StandInRows::live() != 0 || testsupport::poolTexturesInUse() != 1 || services.sound.live != 0)
        std::abort();
    return 0;
}
