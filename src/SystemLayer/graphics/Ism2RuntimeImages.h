// A model instance's texture table: one record per texture entry of the file,
// holding the texture bound to it. The bound texture lives here, not in the
// file: the file's 32-bit entry word cannot hold an address on this machine,
// so everything that needs an entry's texture reads this table.
#pragma once

#include <cstdint>

class CTexture;

struct Ism2RuntimeImage {
    const std::uint8_t* entry = nullptr; // the texture entry in the file
    const char* name = nullptr;          // its file name
    CTexture* texture = nullptr;         // null until bound
};

// Fills images[0 .. count) from the texture entries of a prepared file, with
// nothing bound; the number filled (at most count).
std::uint32_t ism2FillRuntimeImages(const void* file, Ism2RuntimeImage* images, std::uint32_t count);

// True when a texture given under name binds to the entry named entryName:
// the names agree up to the later of their last dots (so "a.png" binds
// "a.tid"), and a name without a dot must match in full.
bool ism2TextureNameMatches(const char* name, const char* entryName);

// Binds texture to the first record whose name matches. With once, fails
// when that record already has a texture (and leaves it); otherwise replaces
// it. The index of the record bound, or -1.
std::int32_t ism2BindRuntimeImage(Ism2RuntimeImage* images, std::uint32_t count, const char* name,
                                  CTexture* texture, bool once);
