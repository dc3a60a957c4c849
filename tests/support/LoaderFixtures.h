// Fixtures of the loader tests: layout blocks with texture entries, small
// TID textures, the stand-in handlers of the upload rows that the KV and MA
// libraries install (KV data, MGP2, MA), and a fake of the sound layer's cue
// sheets that records what the upload asked of it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Window.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/loader/UploadServices.h"
#include "support/ByteWriter.h"
#include "support/TidWriter.h"

namespace testsupport {

// A layout block: the 44-byte header ("TIL" or "TIB"), then the texture
// table (780-byte entries, the name at 512) and no images or parts.
inline std::vector<std::uint8_t> layoutBlock(const std::vector<std::string>& textureNames,
                                             const char* magic = "TIL")
{
    ByteWriter out;
    out.raw(magic, 3).zeros(13);
    out.u32(44);                                           // texture table
    out.u32(static_cast<std::uint32_t>(textureNames.size()));
    out.u32(0).u32(0).u32(0).u32(0);                       // images, unread, parts, part count
    out.f32(1.0f);                                         // open/close speed
    for (const std::string& name : textureNames)
        out.zeros(512).text(name, 140).u32(0).zeros(124);
    return out.bytes();
}

// A 2x2 32-bit TID whose first entry carries this name, its colours stored
// A, R, G, B (the texture pool makes these in place too). With `damaged` the
// pixel data is cut short: the pool takes the file but cannot make a device
// texture from it.
inline std::vector<std::uint8_t> smallTid(const std::string& entryName, bool damaged = false)
{
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout texture;
    texture.name = entryName;
    texture.width = 2;
    texture.height = 2;
    texture.pixels.assign(damaged ? 4 : 16, 0x3C);
    texture.dataSize = 16;
    layout.textures.push_back(texture);
    return buildTid(layout);
}

// What the texture pool needs to make device textures: an OpenGL context
// (a hidden window, once per process) and the GPU memory manager.
inline bool openTextureContext()
{
    if (platform::glContextReady())
        return true;
    return platform::videoInit() && platform::windowCreate("loader test", 0, 0, 16, 16) &&
           platform::glContextCreate() && createGpuMemManager();
}

// Records of the texture pool in use: loaded, loading or released and not
// yet destroyed by gptUpdateTextures.
inline std::uint32_t poolTexturesInUse()
{
    GptTexturePoolLists lists = gptTexturePoolLists();
    return lists.loaded ? lists.loaded->count + lists.loading->count + lists.release->count : 0;
}

// A block of the stand-in kinds: the magic and a few bytes.
inline std::vector<std::uint8_t> taggedData(const std::string& magic, std::size_t extra = 12)
{
    std::vector<std::uint8_t> bytes(magic.begin(), magic.end());
    bytes.resize(bytes.size() + extra, 0x5A);
    return bytes;
}

// What a stand-in row made: the kind, its data and the links its bind saw.
struct StandInObject {
    std::int32_t type;
    std::vector<std::uint8_t> data;
    std::vector<std::pair<std::int32_t, void*>> links; // (slot, target object)
};

// Stand-ins for rows 4 (data beginning "KVD", named by the file-name rule),
// 2 ("MGP2", no name) and 7 ("MA", named "NoName"); their binds record every
// link with a valid target.
class StandInRows {
public:
    StandInRows()
    {
        uploadInstallTypeRow(kUploadTypeKvData, createKv, bindLinks, release);
        uploadInstallTypeRow(kUploadTypeMgp2, createMgp2, bindLinks, release);
        uploadInstallTypeRow(kUploadTypeMa, createMa, bindLinks, release);
        live() = 0;
    }
    ~StandInRows()
    {
        uploadInstallTypeRow(kUploadTypeKvData, nullptr, nullptr, nullptr);
        uploadInstallTypeRow(kUploadTypeMgp2, nullptr, nullptr, nullptr);
        uploadInstallTypeRow(kUploadTypeMa, nullptr, nullptr, nullptr);
    }
    StandInRows(const StandInRows&) = delete;
    StandInRows& operator=(const StandInRows&) = delete;

    // Objects made and not yet released.
    static int& live()
    {
        static int count = 0;
        return count;
    }

private:
    static void* make(std::int32_t type, const std::uint8_t* data, std::uint32_t size)
    {
        ++live();
        return new StandInObject{type, std::vector<std::uint8_t>(data, data + size), {}};
    }
    static bool begins(const std::uint8_t* data, std::uint32_t size, const char* magic)
    {
        std::size_t length = std::strlen(magic);
        return size >= length && std::memcmp(data, magic, length) == 0;
    }
    static void* createKv(const std::uint8_t* data, std::uint32_t size, std::intptr_t, const std::uint8_t* entry,
                          Cl3UploadHandle* handle)
    {
        if (!begins(data, size, "KVD"))
            return nullptr;
        char name[kUploadNameSize];
        uploadFileNameWithUpperExtension(uploadEntryName(entry), name, sizeof name);
        uploadNameCurrentRecord(handle, name);
        return make(kUploadTypeKvData, data, size);
    }
    static void* createMgp2(const std::uint8_t* data, std::uint32_t size, std::intptr_t, const std::uint8_t*,
                            Cl3UploadHandle*)
    {
        return begins(data, size, "MGP2") ? make(kUploadTypeMgp2, data, size) : nullptr;
    }
    static void* createMa(const std::uint8_t* data, std::uint32_t size, std::intptr_t, const std::uint8_t*,
                          Cl3UploadHandle* handle)
    {
        if (!begins(data, size, "MA"))
            return nullptr;
        uploadNameCurrentRecord(handle, "NoName");
        return make(kUploadTypeMa, data, size);
    }
    static void bindLinks(Cl3UploadHandle* handle, UploadRecord* record, std::intptr_t, std::uint32_t index)
    {
        auto* object = static_cast<StandInObject*>(record->object);
        std::uint32_t links = uploadGetLinkCount(handle, index);
        for (std::uint32_t n = 0; n < links; ++n) {
            std::int32_t slot = 0;
            void* target = nullptr;
            if (uploadGetLink(handle, index, n, &slot, &target, nullptr))
                object->links.emplace_back(slot, target);
        }
    }
    static void release(UploadRecord* record)
    {
        --live();
        delete static_cast<StandInObject*>(record->object);
    }
};

// The sound layer's in-memory cue sheets: a record gets a copy of the data
// in its first word; `refuse` makes the load fail after the copy.
class FakeSoundBanks {
public:
    FakeSoundBanks()
    {
        current() = this;
        uploadSetSoundServices(&services_);
    }
    ~FakeSoundBanks()
    {
        uploadSetSoundServices(nullptr);
        current() = nullptr;
    }
    FakeSoundBanks(const FakeSoundBanks&) = delete;
    FakeSoundBanks& operator=(const FakeSoundBanks&) = delete;

    int live = 0; // copies held
    bool refuse = false;

private:
    static FakeSoundBanks*& current()
    {
        static FakeSoundBanks* banks = nullptr;
        return banks;
    }
    static bool create(void* record, const void* data, std::uint32_t size)
    {
        void* copy = std::malloc(size ? size : 1);
        std::memcpy(copy, data, size);
        std::memcpy(record, &copy, sizeof copy);
        ++current()->live;
        return !current()->refuse;
    }
    static void release(void* record)
    {
        void* copy = nullptr;
        std::memcpy(&copy, record, sizeof copy);
        if (copy) {
            std::free(copy);
            --current()->live;
        }
        std::memset(record, 0, 16);
    }

    UploadSoundServices services_{create, release};
};

} // namespace testsupport
