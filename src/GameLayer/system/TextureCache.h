// The shared texture cache of the model loader: models that name the same
// texture share one pool texture, counted, whatever folder they were loaded
// from. A model's textures come from one of its texture sets ("TEXTURE00",
// "TEXTURE01" or "TEXTURE"); an entry is keyed by the set's folder and the
// texture's name ("TEXTURE01/body.tid"), so the variants a set gives a name
// stay apart. Main thread only (the model loader's completion and release).
#pragma once

#include <cstddef>
#include <cstdint>

struct GptTexture;

constexpr int kTextureCacheEntryCount = 1024;
constexpr std::size_t kTextureCacheNameSize = 128;

// An entry is free while its texture is null.
struct TextureCacheEntry {
    char name[kTextureCacheNameSize];
    GptTexture* texture;
    std::int32_t references;
};

// The folder of a texture set: 0 "TEXTURE00", 1 "TEXTURE01", any other "TEXTURE".
const char* texCacheSetFolder(std::int32_t textureSet);

// The texture cached under the set and name (exact, case-sensitive), or null.
GptTexture* texCacheFind(std::int32_t textureSet, const char* name);
// Its entry index, -1 when absent.
std::int32_t texCacheIndexOf(std::int32_t textureSet, const char* name);
// With the name present: one more reference to its entry (the given texture
// is not stored). Otherwise the first free entry takes the name and the
// texture with one reference. False when all entries are in use, for a null
// texture, or for a name too long for an entry: the caller's texture then
// stays uncached and its owner releases it through the pool.
bool texCacheAdd(std::int32_t textureSet, const char* name, GptTexture* texture);
// One reference less to the entry holding the texture; the last one releases
// it through the pool and frees the entry. Nothing for an uncached texture.
void texCacheRelease(GptTexture* texture);
