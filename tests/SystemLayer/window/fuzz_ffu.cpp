// .ffu fonts: bind the file (converting a big-endian one), lay out and draw
// the half-width page and every code of every range into small fake pages,
// with ticks between rounds so that cells are replaced.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "SystemLayer/window/Font.h"

namespace {

// Made once: pages of exactly their size, so that any write past one is caught.
struct Pages {
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 40;
    std::vector<std::uint8_t> pixels[9];
    Pages()
    {
        for (int page = 0; page < 9; ++page)
            pixels[page].resize(static_cast<std::size_t>(kWidth) * (page == kFontHalfPage ? 512 : kHeight) * 4);
    }
};

std::uint8_t* lockPage(std::int32_t page, void* user) { return static_cast<Pages*>(user)->pixels[page].data(); }

void unlockPage(std::int32_t, void*) {}

void drawCode(FontSlot* slot, std::uint32_t code)
{
    std::int32_t cell = 0, width = 0;
    fontGetGlyph(slot, code, &cell, &width);
    std::int32_t x, y, w, h, pw, ph;
    fontGetGlyphQuad(slot, code, cell, &x, &y, &w, &h, &pw, &ph);
    fontGetGlyphWidth(slot, code);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> image(data, data + size);
    static FontSlot* const slotStorage = new FontSlot();
    static Pages pages;
    FontSlot* slot = slotStorage;
    fontReset(slot);
    if (fontParseFile(slot, image.data(), image.size()) != 0)
        return 0;
    fontSetPageLock(slot, lockPage, &pages);
    fontSetPageUnlock(slot, unlockPage);
    fontSetPageGeometry(slot, Pages::kWidth, Pages::kHeight, 2);
    std::vector<std::uint8_t> cache(fontGetCacheSize(slot));
    fontBindCache(slot, cache.data());
    std::int32_t halfHeight = fontMeasureHalfWidth(slot, Pages::kWidth);
    if (halfHeight != 0 && halfHeight <= 512)
        fontPrerenderHalfWidth(slot, Pages::kWidth, halfHeight);

    // Decode the file's own bytes as text, then every code of the ranges
    // (a bounded number), in three rounds with ticks between them.
    std::vector<char> text(image.begin(), image.end());
    text.push_back(0);
    int budget = 1024;
    for (int round = 0; round < 3; ++round) {
        for (const char* p = text.data(); *p != 0 && budget > 0; --budget) {
            FontChar c;
            if (fontDecodeChar(slot, p, &c) != 0) {
                ++p;
                continue;
            }
            drawCode(slot, c.code);
            p += c.length;
        }
        for (std::uint16_t r = 0; r < slot->rangeCount && budget > 0; ++r) {
            const std::uint8_t* range = slot->ranges + static_cast<std::size_t>(r) * 12;
            std::uint32_t first = range[0] | range[1] << 8 | range[2] << 16 | static_cast<std::uint32_t>(range[3]) << 24;
            std::uint32_t end = range[4] | range[5] << 8 | range[6] << 16 | static_cast<std::uint32_t>(range[7]) << 24;
            for (std::uint32_t code = first; code < end && budget > 0; ++code, --budget)
                drawCode(slot, code);
        }
        fontUploadDirtyPages(slot);
        fontCacheTick(slot);
    }
    return 0;
}
