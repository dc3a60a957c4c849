// tidCreateTexture: the texture description of a TID file put onto a device texture.
#include "SystemLayer/graphics/TidTexture.h"

#include <vector>

#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/graphics/TextureDescription.h"

namespace {

constexpr std::int32_t kLockForWriting = 1;

// Runs two passes over the plans, pixels first and palettes second. On failure it returns at once
// and leaves the texture to tidCreateTexture, which releases it.
bool fillLayers(TidFile file, CTexture* texture, const std::vector<TidLayerPlan>& plans, const TextureLayerDesc* layers)
{
    for (std::uint32_t i = 0; i < plans.size(); ++i) {
        auto* pixels = static_cast<std::uint8_t*>(texture->lockLayer(i, kLockForWriting));
        if (!pixels)
            return false;
        std::size_t size = surfaceStagingSize(plans[i].formatCode, plans[i].width, plans[i].height);
        bool filled = tidFillLayer(file, i, plans[i], layers[i].rowLength, pixels, size);
        // Unlocked before the result is looked at, so a failed fill does not leave the layer
        // locked when the texture is released.
        texture->unlockLayer(i);
        if (!filled)
            return false;
    }
    for (std::uint32_t i = 0; i < plans.size(); ++i) {
        // A count of 0 stands for a layer without a palette, which is skipped instead of failing
        // the file.
        std::uint32_t colours = tidPaletteColourCount(plans[i]);
        if (colours == 0)
            continue;
        if (!texture->isLayerValid(i, true))
            return false;
        auto* entries = static_cast<std::uint32_t*>(texture->lockPalette(i));
        if (!entries)
            return false;
        tidFillPalette(file, i, entries, colours);
        texture->unlockPalette(i);
    }
    return true;
}

} // namespace

bool tidCreateTexture(const char* name, TidFile file, CTexture** out)
{
    if (!name || !file.data || !out)
        return false;
    // The cast brings the count into 0 to 65535, which also bounds the size of the descriptor
    // block below.
    const std::uint32_t count = static_cast<std::uint16_t>(tidGetTextureCount(file));
    if (count == 0)
        return false;
    // The layer descriptors live in one temporary zero-filled block.
    DeviceBlock block(sizeof(TextureLayerDesc) * count, "TEXTURE_DESC_temporary");
    auto* layers = static_cast<TextureLayerDesc*>(block.get());
    if (!layers)
        return false;
    std::vector<TidLayerPlan> plans(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The fit check reads the plan, so it runs only once the description has succeeded. No
        // texture exists yet, so returning needs no release.
        if (!tidDescribeLayer(file, i, &plans[i]) || !tidLayerFitsFile(file, i, plans[i]))
            return false;
        TextureLayerDesc& layer = layers[i];
        layer.width = plans[i].width;
        layer.height = plans[i].height;
        layer.mipCount = plans[i].mipCount;
        layer.format = plans[i].formatCode;
        layer.minFilter = plans[i].filter;
        layer.magFilter = plans[i].filter;
        layer.passThrough = plans[i].dataSize;
    }
    // The loop leaves rowLength at the block's zero. fillLayers reads it after this call from the
    // same block, which therefore has to live until the function ends.
    CTexture* texture = createColorTexture(name, layers, count);
    if (!texture)
        return false;
    if (!fillLayers(file, texture, plans, layers)) {
        releaseTexture(&texture);
        return false;
    }
    *out = texture;
    return true;
}
