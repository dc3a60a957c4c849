/*
 * Keeps a fixed number of textures and replaces the least recently used one when a new key finds
 * no free entry. Get resets an entry's life and Tick lowers it, so the order of use is only as
 * fine as the ticks between the calls.
 */
#include "GameLayer/cards/Utility/VxLoadControl.h"

#include <cstring>

#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"

namespace {

constexpr std::int32_t kLifeFloor = -999999;
constexpr std::int32_t kLifeCeiling = 999999;

GptTexture* load(VxLoadControlEntry* entry, std::uint32_t key, const char* path, std::int32_t archive)
{
    // If no texture comes back, the null pointer leaves the entry free, and the next request for
    // the key tries again.
    entry->texture = gptCreateTextureLoadTid(archive, path, path, 0, 0, 0);
    entry->key = key;
    entry->life = 1;
    return entry->texture;
}

} // namespace

VxLoadControl* VxLoadControlCreate(std::int32_t n)
{
    if (n < 0)
        return nullptr;
    const std::size_t size = sizeof(VxLoadControl) + sizeof(VxLoadControlEntry) * static_cast<std::size_t>(n);
    auto* cache = static_cast<VxLoadControl*>(mgsMemAlloc(size, 0, 0, "Utility/VxLoadControl"));
    if (cache == nullptr)
        return nullptr;
    // Zeroing makes each entry free. Entries lie directly behind the header in one block, so a
    // single free releases both.
    std::memset(static_cast<void*>(cache), 0, size);
    cache->count = static_cast<std::uint32_t>(n);
    cache->entries = reinterpret_cast<VxLoadControlEntry*>(cache + 1);
    return cache;
}

GptTexture* VxLoadControlGet(VxLoadControl* cache, std::uint32_t key, const char* path, std::int32_t archive)
{
    if (cache == nullptr || cache->count == 0)
        return nullptr;
    VxLoadControlEntry* free = nullptr;
    for (std::uint32_t i = 0; i < cache->count; ++i) {
        VxLoadControlEntry& entry = cache->entries[i];
        if (entry.texture == nullptr) {
            // The search goes on past a free entry because the key may still be held further
            // along.
            free = &entry;
        } else if (entry.key == key) {
            entry.life = 1;
            return entry.texture;
        }
    }
    if (free != nullptr)
        return load(free, key, path, archive);
    VxLoadControlEntry* oldest = nullptr;
    for (std::uint32_t i = 0; i < cache->count; ++i) {
        VxLoadControlEntry& entry = cache->entries[i];
        // An entry last used three ticks ago has life -2 and goes before one at 0; on a tie the
        // lower index goes.
        if (entry.life < kLifeCeiling && (oldest == nullptr || entry.life < oldest->life))
            oldest = &entry;
    }
    if (oldest == nullptr)
        return nullptr;
    gptReleaseTexture(oldest->texture);
    oldest->texture = nullptr;
    return load(oldest, key, path, archive);
}

void VxLoadControlTick(VxLoadControl* cache)
{
    if (cache == nullptr)
        return;
    for (std::uint32_t i = 0; i < cache->count; ++i) {
        VxLoadControlEntry& entry = cache->entries[i];
        if (entry.texture != nullptr && entry.life > kLifeFloor)
            --entry.life;
    }
}

std::int32_t VxLoadControlRelease(VxLoadControl* cache)
{
    if (cache == nullptr)
        return -1;
    for (std::uint32_t i = 0; i < cache->count; ++i)
        if (cache->entries[i].texture != nullptr)
            gptReleaseTexture(cache->entries[i].texture);
    mgsMemFree(cache);
    return 1;
}
