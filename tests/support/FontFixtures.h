// Small .ffu fonts for tests, drawn from text art, and fake glyph pages that
// record every lock and unlock.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FfuWriter.h"

namespace testsupport {

// A glyph drawn from rows of text: '#' is full ink, '.' none, and the digits
// 1-9 and letters a-e are coverage levels 1-14 of the four-bit coding (level
// 15 is '#'). The width is the length of the first row.
inline ffuwriter::Glyph artGlyph(std::uint32_t code, const std::vector<std::string>& art,
                                 std::uint8_t coding = ffuwriter::kCodingMono)
{
    int width = art.empty() ? 0 : static_cast<int>(art[0].size());
    int rows = static_cast<int>(art.size());
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width && x < static_cast<int>(art[y].size()); ++x) {
            char c = art[y][x];
            int level = c == '#' ? 15 : c >= '1' && c <= '9' ? c - '0' : c >= 'a' && c <= 'e' ? c - 'a' + 10 : 0;
            coverage[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(level * 17);
        }
    }
    ffuwriter::Glyph glyph;
    glyph.code = code;
    glyph.width = static_cast<std::uint8_t>(width);
    glyph.rows = static_cast<std::uint8_t>(rows);
    glyph.bitmap = ffuwriter::packBitmap(coverage.data(), width, rows, coding);
    return glyph;
}

// A solid block glyph of the given size (every pixel full ink).
inline ffuwriter::Glyph blockGlyph(std::uint32_t code, int width, int rows, std::uint8_t coding = ffuwriter::kCodingMono)
{
    return artGlyph(code, std::vector<std::string>(static_cast<std::size_t>(rows), std::string(width, '#')), coding);
}

// Glyph pages as the window system's textures would give them: page n is
// width x height 32-bit pixels (the half-width page, index 8, is as tall as
// halfHeight). Every lock and unlock is logged as ('L' or 'U', page).
struct FakePages {
    int width = 0;
    int height = 0;
    int halfHeight = 0;
    bool refuse = false; // lock gives no pixels
    std::vector<std::vector<std::uint8_t>> pixels = std::vector<std::vector<std::uint8_t>>(9);
    std::vector<std::pair<char, int>> log;

    FakePages(int w, int h, int half = 512) : width(w), height(h), halfHeight(half) {}

    std::uint8_t* lock(int page)
    {
        log.push_back({'L', page});
        if (refuse)
            return nullptr;
        std::vector<std::uint8_t>& p = pixels[static_cast<std::size_t>(page)];
        if (p.empty())
            p.assign(static_cast<std::size_t>(width) * (page == 8 ? halfHeight : height) * 4, 0xEE);
        return p.data();
    }
    void unlock(int page) { log.push_back({'U', page}); }

    const std::uint8_t* pixel(int page, int x, int y) const
    {
        return &pixels[static_cast<std::size_t>(page)][(static_cast<std::size_t>(y) * width + x) * 4];
    }

    static std::uint8_t* lockThunk(std::int32_t page, void* user) { return static_cast<FakePages*>(user)->lock(page); }
    static void unlockThunk(std::int32_t page, void* user) { static_cast<FakePages*>(user)->unlock(page); }
};

} // namespace testsupport
