// The built-in rows of the upload table:
//   3 TI layout      a copy of the block, textures bound beside it
//   5 script group   a registry block holding a copy of the STCM2 image
//   6 TID texture    a texture of the pool
//   8 ACB sound bank a 16-byte registry block on which the sound layer loads the bank
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "SystemLayer/core/BinaryReader.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Tid.h"
#include "SystemLayer/highend/loader/Cl3.h"
#include "SystemLayer/highend/loader/UploadLayout.h"
#include "SystemLayer/highend/loader/UploadRows.h"
#include "SystemLayer/highend/loader/UploadServices.h"
#include "SystemLayer/highend/mgs/Stcm2.h"

namespace {

// Registry blocks of the upload: fixed, zero-filled, from the high end.
constexpr std::uint32_t kRegistryHeapFlags = 26;
// The container kind whose layouts bind their textures by name.
constexpr std::uint32_t kKindBindByName = 4;

const UploadSoundServices* g_sound = nullptr;

struct LayoutTextures {
    std::uint32_t size;
    std::uint32_t count;
    GptTexture** textures;
};

// Layout copies made by this upload, by address (main thread only).
std::unordered_map<const void*, LayoutTextures>& layouts()
{
    static std::unordered_map<const void*, LayoutTextures> table;
    return table;
}

// Where the extension of the file part begins (its '.'), or npos. No trail
// byte of a double-byte character is a '.'.
std::size_t extensionDot(std::string_view path)
{
    std::size_t dot = path.rfind('.');
    return dot != std::string_view::npos && dot >= uploadFileNameStart(path) ? dot : std::string_view::npos;
}

std::string_view cutAtLastDot(std::string_view name)
{
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

CLibSngmAm& registry() { return GameMemory::resourceRegistry(); }

// Walks the file's links, calling bind(slot, target) for each whose target
// is a record of the handle; the others are reported and skipped.
template <typename Bind>
void forEachLink(Cl3UploadHandle* handle, std::uint32_t index, const char* what, Bind bind)
{
    std::uint32_t links = uploadGetLinkCount(handle, index);
    for (std::uint32_t n = 0; n < links; ++n) {
        std::int32_t slot = 0;
        UploadRecord* target = nullptr;
        if (!uploadGetLink(handle, index, n, &slot, nullptr, &target)) {
            diagPrint("upload: link %u of %s (file %u) names no file of the container; skipped\n", n, what, index);
            continue;
        }
        bind(slot, target);
    }
}

} // namespace

void uploadSetSoundServices(const UploadSoundServices* services) { g_sound = services; }
const UploadSoundServices* uploadSoundServices() { return g_sound; }

// ---- TI layouts ------------------------------------------------------------------

void* uploadLayoutCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t, const std::uint8_t* fileEntry,
                         Cl3UploadHandle* handle)
{
    if (size < 3 || (std::memcmp(data, "TIB", 3) != 0 && std::memcmp(data, "TIL", 3) != 0))
        return nullptr;
    char name[kUploadNameSize];
    uploadFileNameWithUpperExtension(uploadEntryName(fileEntry), name, sizeof name);
    uploadNameCurrentRecord(handle, name);
    const char* label = handle->records[handle->current].name;

    // Only a texture table that lies inside the block is bound.
    std::uint32_t count = 0;
    BinaryReader header(data, size, label);
    header.seek(16);
    std::uint32_t tableOffset = header.u32();
    std::uint32_t tableCount = header.u32();
    if (header.ok() && header.containsArray(tableOffset, tableCount, kLayoutTextureEntrySize))
        count = tableCount;
    else if (header.ok())
        diagPrint("upload: the texture table of layout %s lies outside it; no texture is bound\n", label);

    std::size_t copySize = (std::size_t{size} + 7) & ~std::size_t{7};
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers: one pointer's size per entry
    auto* block = static_cast<std::uint8_t*>(hookAlloc(copySize + sizeof(GptTexture*) * count, label));
    if (!block)
        return nullptr;
    std::memcpy(block, data, size);
    auto** textures = reinterpret_cast<GptTexture**>(block + copySize);
    for (std::uint32_t i = 0; i < count; ++i)
        textures[i] = nullptr;
    layouts()[block] = {size, count, textures};
    return block;
}

void uploadLayoutBind(Cl3UploadHandle* handle, UploadRecord* record, std::intptr_t, std::uint32_t index)
{
    auto found = layouts().find(record->object);
    if (found == layouts().end())
        return;
    LayoutTextures& layout = found->second;

    if (cl3GetContainerKind(handle->container, handle->containerSize) != kKindBindByName &&
        uploadGetLinkCount(handle, index) > 0) {
        forEachLink(handle, index, record->name, [&](std::int32_t slot, UploadRecord* target) {
            if (slot < 0 || static_cast<std::uint32_t>(slot) >= layout.count) {
                diagPrint("upload: layout %s has no texture entry %d; link skipped\n", record->name, slot);
                return;
            }
            if (target->type != kUploadTypeTexture || !target->object) {
                diagPrint("upload: texture entry %d of layout %s is linked to a file that is no texture; skipped\n",
                          slot, record->name);
                return;
            }
            layout.textures[slot] = static_cast<GptTexture*>(target->object);
        });
        return;
    }

    // Without a texture table inside it, a layout has nothing to bind, and it
    // may be too short to hold the table's offset at all.
    if (layout.count == 0)
        return;
    const auto* block = static_cast<const std::uint8_t*>(record->object);
    std::uint32_t tableOffset = bytes::load_le32(block + 16);
    for (std::uint32_t t = 0; t < layout.count; ++t) {
        layout.textures[t] = nullptr;
        BinaryReader entry(block, layout.size, record->name);
        entry.seek(tableOffset + std::size_t{t} * kLayoutTextureEntrySize + kLayoutTextureNameOffset);
        std::string_view name = entry.fixedString(kLayoutTextureNameSize);
        if (!entry.ok()) {
            diagPrint("upload: texture entry %u of layout %s has an unterminated name; not bound\n", t, record->name);
            continue;
        }
        name = cutAtLastDot(name);
        for (std::uint32_t i = 0; i < handle->count && !layout.textures[t]; ++i) {
            const UploadRecord& candidate = handle->records[i];
            if (candidate.type == kUploadTypeTexture && candidate.object && cutAtLastDot(candidate.name) == name)
                layout.textures[t] = static_cast<GptTexture*>(candidate.object);
        }
        if (layout.textures[t])
            continue;
        std::uint32_t loaded = gptGetLoadedTextureCount();
        for (std::uint32_t n = 0; n < loaded; ++n) {
            GptTexture* texture = gptGetLoadedTexture(n);
            if (texture && name == texture->low.name) {
                layout.textures[t] = texture;
                break;
            }
        }
    }
}

void uploadLayoutRelease(UploadRecord* record)
{
    layouts().erase(record->object);
    hookFree(record->object);
}

bool uploadGetLayoutBlock(const void* layout, UploadLayoutBlock* out)
{
    auto found = layouts().find(layout);
    if (found == layouts().end())
        return false;
    if (out)
        *out = {static_cast<const std::uint8_t*>(layout), found->second.size, found->second.count,
                found->second.textures};
    return true;
}

GptTexture* uploadGetLayoutTexture(const void* layout, std::uint32_t entry)
{
    auto found = layouts().find(layout);
    if (found == layouts().end() || entry >= found->second.count)
        return nullptr;
    return found->second.textures[entry];
}

// ---- script groups -----------------------------------------------------------------

void* uploadScriptGroupCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t group, const std::uint8_t*,
                              Cl3UploadHandle*)
{
    if (!stcm2IsImage(data, size))
        return nullptr;
    char label[48];
    std::snprintf(label, sizeof label, "STCM2SCRIPT_GROUP%" PRIdPTR, group);
    void* block = registry().allocNamed(label, reinterpret_cast<const void*>(group), kRegistryHeapFlags, size);
    if (!block) {
        diagPrint("upload: no memory for script group %s (%u bytes)\n", label, size);
        return nullptr;
    }
    std::memcpy(block, data, size);
    return block;
}

void uploadScriptGroupBind(Cl3UploadHandle* handle, UploadRecord* record, std::intptr_t, std::uint32_t index)
{
    auto* image = static_cast<std::uint8_t*>(record->object);
    forEachLink(handle, index, "a script group", [&](std::int32_t slot, UploadRecord* target) {
        if (slot < 0)
            return;
        if (!stcm2SetResourceObject(image, record->size, static_cast<std::uint32_t>(slot), target->object))
            diagPrint("upload: script group (file %u) has no resource entry %d; link skipped\n", index, slot);
    });
}

void uploadScriptGroupRelease(UploadRecord* record)
{
    stcm2ForgetResourceObjects(static_cast<const std::uint8_t*>(record->object), record->size);
    registry().freeBlock(record->object);
}

// ---- textures --------------------------------------------------------------------------

void* uploadTextureCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t, const std::uint8_t* fileEntry,
                          Cl3UploadHandle* handle)
{
    if (!tidIsFile({data, size}))
        return nullptr;
    std::string_view name = uploadEntryName(fileEntry);
    std::size_t dot = extensionDot(name);
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    uploadNameCurrentRecord(handle, name);
    // The pool copies the image (DXT data it makes at once): the container
    // is freed after the upload.
    return gptCreateTextureDataTid(nullptr, data, size);
}

void uploadTextureRelease(UploadRecord* record) { gptReleaseTexture(static_cast<GptTexture*>(record->object)); }

// ---- sound banks -------------------------------------------------------------------------

void* uploadSoundBankCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t group,
                            const std::uint8_t* fileEntry, Cl3UploadHandle* handle)
{
    std::string_view name = uploadEntryName(fileEntry);
    std::size_t dot = extensionDot(name);
    if (dot == std::string_view::npos || name.size() - dot - 1 < 3)
        return nullptr;
    for (std::size_t i = 0; i < 3; ++i) {
        char c = name[dot + 1 + i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != "ACB"[i])
            return nullptr;
    }
    const UploadSoundServices* sound = g_sound;
    if (!sound)
        return nullptr;
    uploadNameCurrentRecord(handle, name);
    char label[sizeof "mmMemAcbPlayWork_" + kUploadNameSize];
    std::snprintf(label, sizeof label, "mmMemAcbPlayWork_%s", handle->records[handle->current].name);
    void* block = registry().allocNamed(label, reinterpret_cast<const void*>(group), kRegistryHeapFlags, sound->recordSize);
    if (!block)
        return nullptr;
    if (!sound->createMemoryAcb(block, data, size)) {
        // What the sound layer took before it failed goes back with the block.
        diagPrint("upload: the sound bank %s could not be loaded\n", handle->records[handle->current].name);
        sound->releaseMemoryAcb(block);
        registry().freeBlock(block);
        return nullptr;
    }
    return block;
}

void uploadSoundBankRelease(UploadRecord* record)
{
    if (g_sound)
        g_sound->releaseMemoryAcb(record->object);
    registry().freeBlock(record->object);
}
