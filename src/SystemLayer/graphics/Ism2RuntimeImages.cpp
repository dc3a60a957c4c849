/*
 * Builds a model's texture table and binds textures into it by name. Binding walks the records in
 * order and lets the name comparison pick the first hit, so the table must be filled beforehand.
 */
#include "SystemLayer/graphics/Ism2RuntimeImages.h"

#include "SystemLayer/graphics/Ism2File.h"

#include <algorithm>
#include <cstring>

std::uint32_t ism2FillRuntimeImages(const void* file, Ism2RuntimeImage* images, std::uint32_t count)
{
    const std::uint32_t filled = std::min(count, ism2GetTextureCount(file));
    for (std::uint32_t i = 0; i < filled; ++i)
        images[i] = Ism2RuntimeImage{ism2GetTextureEntry(file, i), ism2GetTextureName(file, i), nullptr};
    return filled;
}

bool ism2TextureNameMatches(const char* name, const char* entryName)
{
    if (name == nullptr || entryName == nullptr)
        return false;
    const char* dotA = std::strrchr(name, '.');
    const char* dotB = std::strrchr(entryName, '.');
    if (dotA == nullptr || dotB == nullptr)
        return std::strcmp(name, entryName) == 0;
    // The longer stem sets the length, so a mere prefix fails: "a.png" against "ab.tid" compares
    // two characters, "a." with "ab".
    const std::size_t length = static_cast<std::size_t>(std::max(dotA - name, dotB - entryName));
    return std::strncmp(name, entryName, length) == 0;
}

std::int32_t ism2BindRuntimeImage(Ism2RuntimeImage* images, std::uint32_t count, const char* name,
                                  CTexture* texture, bool once)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!ism2TextureNameMatches(name, images[i].name))
            continue;
        if (once && images[i].texture != nullptr)
            return -1;
        // A plain pointer store: no reference is taken, and a replaced texture is not released
        // here.
        images[i].texture = texture;
        return static_cast<std::int32_t>(i);
    }
    return -1;
}
