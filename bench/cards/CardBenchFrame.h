// What the card layer's benchmarks share: a texture of scrambled texels to
// draw from, and the end of a frame drawn into the 1920x1080 default target.
#pragma once

#include <cstdint>

struct GptTexture;

// A pool texture whose texels are scrambled by the seed.
GptTexture* filledTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t seed);
// Draws what the frame queued into the default target, cleared, and shows it.
void drawAndPresent();
