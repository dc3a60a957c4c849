/*
 * Keeps counted textures in a flat table that is scanned from the start for a match or a free
 * slot. Finding and adding build the same folder-and-name key, while releasing goes by the texture
 * pointer alone. Each successful add takes one reference, so it needs one release to balance it.
 */
#include "GameLayer/system/TextureCache.h"

#include <cstdio>
#include <cstring>

#include "SystemLayer/graphics/GptTexture.h"

namespace {

TextureCacheEntry g_entries[kTextureCacheEntryCount] = {};

// "<set folder>/<name>" into key; false when it does not fit an entry's name.
bool makeKey(std::int32_t textureSet, const char* name, char (&key)[kTextureCacheNameSize])
{
    if (name == nullptr)
        return false;
    const int length = std::snprintf(key, sizeof key, "%s/%s", texCacheSetFolder(textureSet), name);
    // snprintf returns the length the whole text needs even when it had to cut it. With 128 bytes,
    // 127 characters fit beside the terminator and 128 are refused, so a cut key is never stored
    // or looked up.
    return length > 0 && static_cast<std::size_t>(length) < sizeof key;
}

std::int32_t indexOfKey(const char* key)
{
    for (std::int32_t i = 0; i < kTextureCacheEntryCount; ++i)
        if (g_entries[i].texture != nullptr && std::strcmp(g_entries[i].name, key) == 0)
            return i;
    return -1;
}

} // namespace

const char* texCacheSetFolder(std::int32_t textureSet)
{
    switch (textureSet) {
    case 0: return "TEXTURE00";
    case 1: return "TEXTURE01";
    default: return "TEXTURE";
    }
}

std::int32_t texCacheIndexOf(std::int32_t textureSet, const char* name)
{
    char key[kTextureCacheNameSize];
    return makeKey(textureSet, name, key) ? indexOfKey(key) : -1;
}

GptTexture* texCacheFind(std::int32_t textureSet, const char* name)
{
    const std::int32_t index = texCacheIndexOf(textureSet, name);
    return index >= 0 ? g_entries[index].texture : nullptr;
}

bool texCacheAdd(std::int32_t textureSet, const char* name, GptTexture* texture)
{
    char key[kTextureCacheNameSize];
    if (texture == nullptr || !makeKey(textureSet, name, key))
        return false;
    std::int32_t index = indexOfKey(key);
    if (index < 0) {
        for (std::int32_t i = 0; i < kTextureCacheEntryCount && index < 0; ++i)
            if (g_entries[i].texture == nullptr)
                index = i;
        if (index < 0)
            return false;
        // The key is stored only for a new entry; a name already present keeps its texture and
        // just gains the reference below.
        std::memcpy(g_entries[index].name, key, sizeof key);
        g_entries[index].texture = texture;
        g_entries[index].references = 0;
    }
    ++g_entries[index].references;
    return true;
}

void texCacheRelease(GptTexture* texture)
{
    if (texture == nullptr)
        return;
    for (TextureCacheEntry& entry : g_entries) {
        if (entry.texture != texture)
            continue;
        if (--entry.references <= 0) {
            gptReleaseTexture(texture);
            // Clearing the entry nulls its texture, which frees the slot. Other entries do not
            // move, so their indexes stay valid.
            entry = TextureCacheEntry{};
        }
        return;
    }
}
