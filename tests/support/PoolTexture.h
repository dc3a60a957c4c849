// An empty texture of the gpt layer's pool filled with fixture pixels, for
// tests that draw through the pool's textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Texture.h"

namespace testsupport {

// A point-sampled pool texture of these pixels (rgba words: red in the low
// byte, top row first); null when the pool refuses it.
inline GptTexture* poolTextureOf(const char* name, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    GptTexture* texture = gptCreateTexture(name, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (texture == nullptr || texture->low.texture == nullptr)
        return texture;
    gptSetTextureFilter(&texture->low, 0, 0);
    auto* bytes = static_cast<std::uint8_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    // The pool's empty textures take their pixels as B, G, R, A bytes.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = pixels[i];
        bytes[i * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
        bytes[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
        bytes[i * 4 + 2] = static_cast<std::uint8_t>(p);
        bytes[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
    }
    texture->low.texture->unlockLayer(0);
    return texture;
}

} // namespace testsupport
