#include "CardBenchFrame.h"

#include "BenchDevice.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Texture.h"

GptTexture* filledTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    GptTexture* texture = gptCreateTexture(name, width, height);
    auto* pixels = static_cast<std::uint32_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    for (std::uint32_t i = 0; i < width * height; ++i)
        pixels[i] = 0xFF000000u | ((i + seed * 977u) * 2654435761u >> 8);
    texture->low.texture->unlockLayer(0);
    return texture;
}
