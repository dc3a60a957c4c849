// Fuzzes the TID accessors and the layer fills: every texture of the input is
// described, filled into a layer of the size the device would stage, and its
// palette and a few pixels are read.
#include <cstdint>
#include <vector>

#include "SystemLayer/graphics/TextureDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TidFile file{data, size};
    if (!tidIsFile(file))
        return 0;
    std::uint32_t unit = 0, format = 0;
    tidGetPixelInfo(file, &unit, &format);
    tidGetUploadSize(file);
    tidGetExtAttr0(file);
    tidGetExtAttr1(file);
    std::uint8_t bytes[4];
    for (std::uint32_t mip = 0; mip < 3; ++mip) {
        tidGetMipAddress(file, mip);
        tidGetPixel(file, mip, 1, 1, bytes);
        tidGetPixel(file, mip, tidGetMipWidth(file, mip) - 1, 0, bytes);
    }
    tidGetPaletteColor(file, 255, &bytes[0], &bytes[1], &bytes[2], &bytes[3]);
    std::uint32_t count = tidGetTextureCount(file);
    for (std::uint32_t i = 0; i < count && i < 8; ++i) {
        TidLayerPlan plan;
        if (!tidDescribeLayer(file, i, &plan))
            continue;
        std::size_t staging = tidLayerStagingSize(plan);
        if (staging > (1u << 22) || plan.width > 4096 || plan.height > 4096)
            continue;
        std::vector<std::uint8_t> layer(staging);
        tidFillLayer(file, i, plan, plan.width, layer.data(), layer.size());
        std::uint32_t colours = tidPaletteColourCount(plan);
        std::vector<std::uint32_t> palette(colours);
        tidFillPalette(file, i, palette.data(), colours);
        tidGetPixelOf(file, i, 0, plan.width / 2, plan.height / 2, bytes);
    }
    return 0;
}
