// Fixture sheets of the card layer's drawing tests, as rgba words (red in
// the low byte, top row first), for pool textures (PoolTexture.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

constexpr std::uint32_t sheetTexel(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 255)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// A sheet of 1024 x 1024 texels: red grows to the right, green downwards,
// blue alternates in 64-texel squares, darker lines every 16 texels; the
// pulse frame's cell (0, 320, 32, 32) holds a white ring on a clear ground.
// On the card parts sheet the card frames (128 x 179 from row 480, 256 x 358
// from row 664) are clear inside a border, so that the picture shows through.
inline std::vector<std::uint32_t> cardSheetPixels(bool cardFrames)
{
    const int size = 1024;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint32_t r = 40 + static_cast<std::uint32_t>(x) * 200 / size;
            std::uint32_t g = 40 + static_cast<std::uint32_t>(y) * 200 / size;
            std::uint32_t b = ((x / 64 + y / 64) % 2) != 0 ? 200 : 110;
            if (x % 16 == 0 || y % 16 == 0) {
                r /= 2;
                g /= 2;
                b /= 2;
            }
            pixels[static_cast<std::size_t>(y) * size + x] = sheetTexel(r, g, b);
        }
    auto clearInside = [&](int left, int top, int w, int h, int border) {
        for (int y = top + border; y < top + h - border; ++y)
            for (int x = left + border; x < left + w - border; ++x)
                pixels[static_cast<std::size_t>(y) * size + x] = sheetTexel(0, 0, 0, 0);
    };
    for (int aura = 0; cardFrames && aura < 4; ++aura) {
        clearInside(aura * 128, 480, 128, 179, 6);
        clearInside(aura * 256, 664, 256, 305, 12); // rows from 969 keep the close-up emblems
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int edge = std::min(std::min(x, 31 - x), std::min(y, 31 - y));
            pixels[static_cast<std::size_t>(320 + y) * size + x] =
                edge < 4 ? sheetTexel(255, 255, 255) : sheetTexel(0, 0, 0, 0);
        }
    return pixels;
}

// A card picture of 256 x 512: a round face on a sky above (the top 0.628),
// the name strip below: dark bars on cream.
inline std::vector<std::uint32_t> cardPicturePixels()
{
    std::vector<std::uint32_t> pixels(256u * 512u);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint32_t p;
            if (y < 322) {
                const int dx = x - 128, dy = y - 150;
                p = dx * dx + dy * dy < 70 * 70 ? sheetTexel(240, 190, 150) : sheetTexel(90, 140, 220 - y / 4);
            } else {
                p = (x < 40 && (y / 12) % 2 == 0) ? sheetTexel(60, 40, 30) : sheetTexel(245, 235, 200);
            }
            pixels[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)] = p;
        }
    return pixels;
}

} // namespace testsupport
