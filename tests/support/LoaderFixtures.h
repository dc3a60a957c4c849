// Fixtures of the loader tests: layout blocks with texture entries, the
// stand-in handlers of the upload rows that the KV and MA libraries install
// (KV data, MGP2, MA), and fakes of the texture pool and the sound layer's
// cue sheets that record what the upload asked of them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "SystemLayer/graphics/Tid.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/loader/UploadServices.h"
#include "support/ByteWriter.h"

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

// A texture of the fake pool.
struct FakeTexture {
    std::string name;
    bool drawable = false;
    bool failed = false;
    bool released = false;
};

// The texture pool as the upload sees it. Textures made from TID data take
// the name of the TID's first entry and are drawable at once unless
// `pending` is set; `loaded` is the pool's loaded list for lookups by name.
class FakeTexturePool {
public:
    FakeTexturePool()
    {
        current() = this;
        uploadSetTexturePool(&services_);
    }
    ~FakeTexturePool()
    {
        uploadSetTexturePool(nullptr);
        current() = nullptr;
    }
    FakeTexturePool(const FakeTexturePool&) = delete;
    FakeTexturePool& operator=(const FakeTexturePool&) = delete;

    static FakeTexture* of(const void* texture) { return static_cast<FakeTexture*>(const_cast<void*>(texture)); }
    static GptTexture* handleOf(FakeTexture* texture) { return reinterpret_cast<GptTexture*>(texture); }

    // A texture already resident in the pool under this name.
    GptTexture* addLoaded(const std::string& name)
    {
        textures.push_back({name, true, false, false});
        loaded.push_back(&textures.back());
        return handleOf(&textures.back());
    }
    // Made from TID data and not yet released.
    int live() const
    {
        int count = 0;
        for (const FakeTexture& texture : textures)
            count += !texture.released && created(texture);
        return count;
    }

    std::deque<FakeTexture> textures; // stable addresses
    std::vector<FakeTexture*> loaded;
    bool pending = false; // new textures wait for their device texture
    int createCalls = 0;

private:
    bool created(const FakeTexture& texture) const
    {
        for (const FakeTexture* resident : loaded)
            if (resident == &texture)
                return false;
        return true;
    }
    static FakeTexturePool*& current()
    {
        static FakeTexturePool* pool = nullptr;
        return pool;
    }
    static GptTexture* create(const void* image, std::uint32_t length)
    {
        FakeTexturePool* pool = current();
        ++pool->createCalls;
        TidFile file{static_cast<const std::uint8_t*>(image), length};
        const std::uint8_t* entry = tidGetFirstEntry(file);
        if (!tidIsFile(file) || !entry)
            return nullptr;
        std::size_t room = static_cast<std::size_t>(file.data + file.size - entry);
        std::size_t nameLength = strnlen(reinterpret_cast<const char*>(entry), room < 31 ? room : 31);
        pool->textures.push_back({std::string(reinterpret_cast<const char*>(entry), nameLength), !pool->pending,
                                  false, false});
        return handleOf(&pool->textures.back());
    }
    static bool release(GptTexture* texture)
    {
        if (!texture)
            return false;
        of(texture)->released = true;
        return true;
    }
    static bool isDrawable(const GptTexture* texture) { return of(texture)->drawable; }
    static bool isFailed(const GptTexture* texture) { return of(texture)->failed; }
    static const char* name(const GptTexture* texture) { return of(texture)->name.c_str(); }
    static std::uint32_t loadedCount() { return static_cast<std::uint32_t>(current()->loaded.size()); }
    static GptTexture* loadedAt(std::uint32_t n)
    {
        return n < current()->loaded.size() ? handleOf(current()->loaded[n]) : nullptr;
    }

    UploadTexturePoolServices services_{create, release, isDrawable, isFailed, name, loadedCount, loadedAt};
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
