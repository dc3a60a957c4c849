// A small least-recently-used cache of textures keyed by a number: card
// pictures in the deck part, package pictures in the online shop. Every use
// sets an entry's life to 1 and every tick lowers it, so the entry taken for
// a new key is the one used longest ago.
#pragma once

#include <cstdint>

struct GptTexture;

struct VxLoadControlEntry {
    std::uint32_t key;
    GptTexture* texture; // null: the entry is free
    std::int32_t life;
};

struct VxLoadControl {
    std::uint32_t count;
    VxLoadControlEntry* entries; // count entries, following the record
};

// A cache of n entries ("Utility/VxLoadControl"); null for a negative n or
// when memory is short.
VxLoadControl* VxLoadControlCreate(std::int32_t n);
// The texture of the key, loading it (archive, path) into a free entry or
// in place of the least recently used one; it may still be loading. Null
// with no entries or no entry to give up.
GptTexture* VxLoadControlGet(VxLoadControl* cache, std::uint32_t key, const char* path, std::int32_t archive);
// Every held texture's life falls by 1, not below -999999.
void VxLoadControlTick(VxLoadControl* cache);
// Releases every held texture and frees the cache: 1, or -1 for none.
std::int32_t VxLoadControlRelease(VxLoadControl* cache);
