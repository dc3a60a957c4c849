// .ffu fonts: bind the file (converting a big-endian one), lay out and draw
// the half-width page and every code of every range into small fake pages,
// with ticks between rounds so that cells are replaced.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "SystemLayer/window/Font.h"

namespace {

struct Pages {
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 40;
    std::vector<std::uint8_t> pixels[9];
};

std::uint8_t* lockPage(std::int32_t page, void* user)
{
    auto* pages = static_cast<Pages*>(user);
    std::vector<std::uint8_t>& p = pages->pixels[page];
    p.assign(static_cast<std::size_t>(Pages::kWidth) * (page == kFontHalfPage ? 512 : Pages::kHeight) * 4, 0);
    return p.data();
}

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
    auto slot = std::make_unique<FontSlot>();
    std::memset(static_cast<void*>(slot.get()), 0, sizeof(FontSlot));
    fontReset(slot.get());
    if (fontParseFile(slot.get(), image.data(), image.size()) != 0)
        return 0;
    Pages pages;
    fontSetPageLock(slot.get(), lockPage, &pages);
    fontSetPageUnlock(slot.get(), unlockPage);
    fontSetPageGeometry(slot.get(), Pages::kWidth, Pages::kHeight, 2);
    std::vector<std::uint8_t> cache(fontGetCacheSize(slot.get()));
    fontBindCache(slot.get(), cache.data());
    std::int32_t halfHeight = fontMeasureHalfWidth(slot.get(), Pages::kWidth);
    if (halfHeight != 0 && halfHeight <= 512)
        fontPrerenderHalfWidth(slot.get(), Pages::kWidth, halfHeight);

    // Decode the file's own bytes as text, then every code of the ranges
    // (a bounded number), in three rounds with ticks between them.
    std::vector<char> text(image.begin(), image.end());
    text.push_back(0);
    int budget = 4096;
    for (int round = 0; round < 3; ++round) {
        for (const char* p = text.data(); *p != 0 && budget > 0; --budget) {
            FontChar c;
            if (fontDecodeChar(slot.get(), p, &c) != 0) {
                ++p;
                continue;
            }
            drawCode(slot.get(), c.code);
            p += c.length;
        }
        for (std::uint16_t r = 0; r < slot->rangeCount && budget > 0; ++r) {
            const std::uint8_t* range = slot->ranges + static_cast<std::size_t>(r) * 12;
            std::uint32_t first = range[0] | range[1] << 8 | range[2] << 16 | static_cast<std::uint32_t>(range[3]) << 24;
            std::uint32_t end = range[4] | range[5] << 8 | range[6] << 16 | static_cast<std::uint32_t>(range[7]) << 24;
            for (std::uint32_t code = first; code < end && budget > 0; ++code, --budget)
                drawCode(slot.get(), code);
        }
        fontUploadDirtyPages(slot.get());
        fontCacheTick(slot.get());
    }
    return 0;
}
