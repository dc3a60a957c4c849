// What the card layer's benchmarks share: a texture of scrambled texels to
// draw from.
#pragma once

#include <cstdint>

struct GptTexture;

// A pool texture whose texels are scrambled by the seed.
GptTexture* filledTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t seed);
