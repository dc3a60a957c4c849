// A picture of 0xAABBGGRR pixels drawn on with rectangles, frames, discs and
// words of a .ffu font, written out as a 32-bit texture file: the sample
// data's own pictures (maps, sheets, card faces) are drawn with it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TextureText.h"
#include "support/TidWriter.h"

namespace testsupport {

constexpr std::uint32_t rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return 0xFF000000u | (std::uint32_t{b} << 16) | (std::uint32_t{g} << 8) | r;
}

struct Canvas {
    int width, height;
    std::vector<std::uint32_t> pixels;

    Canvas(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    void rect(int left, int top, int right, int bottom, std::uint32_t colour)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, width); ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
    void frame(int left, int top, int right, int bottom, int thickness, std::uint32_t colour)
    {
        rect(left, top, right, top + thickness, colour);
        rect(left, bottom - thickness, right, bottom, colour);
        rect(left, top, left + thickness, bottom, colour);
        rect(right - thickness, top, right, bottom, colour);
    }
    void disc(int cx, int cy, int radius, std::uint32_t colour)
    {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height &&
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
    // A panel with rounded corners (quarter circles of `radius`): from its
    // edge inwards `edge` pixels of shade, `line` pixels of the line colour,
    // then the body (a clear body makes a frame).
    void roundedPanel(int left, int top, int right, int bottom, int radius, int edge, int line, std::uint32_t shade,
                      std::uint32_t lineColour, std::uint32_t body)
    {
        const float r = static_cast<float>(radius);
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float cx = std::clamp(px, static_cast<float>(left) + r, static_cast<float>(right) - r);
                const float cy = std::clamp(py, static_cast<float>(top) + r, static_cast<float>(bottom) - r);
                const float depth = r - std::hypot(px - cx, py - cy);
                if (depth >= 0.0f)
                    pixels[static_cast<std::size_t>(y) * width + x] =
                        depth < static_cast<float>(edge) ? shade : depth < static_cast<float>(edge + line) ? lineColour : body;
            }
    }
    // Words centred in the rectangle.
    void words(const FfuFont& face, const std::string& text, int left, int top, int right, int bottom,
               std::uint32_t colour)
    {
        face.draw(text, pixels, width, left + (right - left - face.width(text)) / 2,
                  top + (bottom - top - face.cellHeight()) / 2, colour);
    }
    // Words stretched `sx` times across and `sy` times down, their ink
    // centred across the rectangle and the font's line centred down it (so
    // that glyphs drawn one a cell share a baseline): the font's coverage is
    // sampled between its pixels, so the larger glyphs keep smooth edges
    // (digits that a screen draws small read better when they fill their cells).
    void stretchedWords(const FfuFont& face, const std::string& text, int left, int top, int right, int bottom,
                        std::uint32_t colour, float sx, float sy)
    {
        const int w = face.width(text), h = face.cellHeight();
        if (w <= 0 || h <= 0 || sx <= 0.0f || sy <= 0.0f)
            return;
        std::vector<std::uint32_t> coverage(static_cast<std::size_t>(w) * h, 0xFF000000u);
        face.draw(text, coverage, w, 0, 0, 0xFFFFFFFFu);
        int x0 = w, x1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (coverage[static_cast<std::size_t>(y) * w + x] & 0xFFu) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
        if (x1 < x0)
            return;
        auto at = [&](int x, int y) -> float {
            if (x < 0 || y < 0 || x >= w || y >= h)
                return 0.0f;
            return static_cast<float>(coverage[static_cast<std::size_t>(y) * w + x] & 0xFFu);
        };
        // The ink's middle across and the line's down, in the font's pixels,
        // land on the rectangle's middle.
        const float inkX = (static_cast<float>(x0) + static_cast<float>(x1) + 1.0f) / 2.0f;
        const float inkY = static_cast<float>(h) / 2.0f;
        const float midX = static_cast<float>(left + right) / 2.0f, midY = static_cast<float>(top + bottom) / 2.0f;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
                const float fx = (static_cast<float>(x) + 0.5f - midX) / sx + inkX - 0.5f;
                const float fy = (static_cast<float>(y) + 0.5f - midY) / sy + inkY - 0.5f;
                const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
                const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
                const float c = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                                (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
                const int cover = static_cast<int>(c + 0.5f);
                if (cover <= 0)
                    continue;
                std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
                std::uint32_t blended = pixel & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int under = static_cast<int>((pixel >> shift) & 0xFF);
                    const int over = static_cast<int>((colour >> shift) & 0xFF);
                    blended |= static_cast<std::uint32_t>((under * (255 - cover) + over * cover) / 255) << shift;
                }
                pixel = blended;
            }
    }
    // Digit k filling a number part's cell of 16 x 32 at (left, top): the
    // font's digits, 12 pixels wide and 16 high, would take half the cell's
    // height and stand small where the cell is drawn small.
    void cellDigit(const FfuFont& face, int k, int left, int top, std::uint32_t colour)
    {
        stretchedWords(face, std::string(1, static_cast<char>('0' + k)), left, top, left + 16, top + 32, colour, 1.15f, 1.5f);
    }
    // A dark panel with a gold edge and words in the middle.
    void button(const FfuFont& face, const std::string& text, int left, int top, int w, int h)
    {
        rect(left, top, left + w, top + h, kPanel);
        frame(left, top, left + w, top + h, 3, kGold);
        words(face, text, left, top, left + w, top + h, kGold);
    }
    std::vector<std::uint8_t> tid(const std::string& name, bool linear = false) const
    {
        return buildPixelTid(name, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), pixels, linear);
    }

    static constexpr std::uint32_t kPanel = 0xFF3A2418u, kGold = 0xFF50C8F0u;
};

} // namespace testsupport
