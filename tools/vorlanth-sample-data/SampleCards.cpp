// The card layer's title: its backdrop, its sheet, its five effects and the
// notices of a first start.
#include "SampleContent.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/CardDataBaseWriter.h"
#include "support/KvEffects.h"
#include "support/TextureText.h"
#include "support/TidWriter.h"

namespace sampledata {

namespace {

// A night-blue table with three cards fanned in its middle, gold-edged.
std::vector<std::uint8_t> cardTitleBackdrop()
{
    constexpr std::uint32_t kWidth = 320, kHeight = 180;
    testsupport::TidFileLayout layout;
    layout.argb = true;
    testsupport::TidTextureLayout texture;
    texture.name = "title_back";
    texture.width = kWidth;
    texture.height = kHeight;
    texture.bits = 32;
    struct Card {
        int x, y;
        std::uint8_t r, g, b;
    };
    const Card cards[] = {{110, 50, 170, 50, 50}, {145, 40, 60, 110, 170}, {180, 50, 70, 140, 80}};
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint8_t r = 20, g = 30, b = static_cast<std::uint8_t>(70 + y / 6);
            for (const Card& card : cards) {
                const int dx = static_cast<int>(x) - card.x, dy = static_cast<int>(y) - card.y;
                if (dx < 0 || dx >= 40 || dy < 0 || dy >= 60)
                    continue;
                const bool edge = dx < 2 || dx >= 38 || dy < 2 || dy >= 58;
                r = edge ? 230 : card.r;
                g = edge ? 190 : card.g;
                b = edge ? 80 : card.b;
            }
            texture.pixels.insert(texture.pixels.end(), {0xFF, r, g, b});
        }
    layout.textures = {texture};
    return testsupport::buildTid(layout);
}

// Words in one colour centred in a cell of the pixels, shrunk to the cell's
// height when the font's cell is taller: each row of the cell takes the
// coverage of the font's rows it spans.
void fittedWords(const testsupport::FfuFont& face, const std::string& text, std::vector<std::uint32_t>& pixels,
                 int stride, int left, int top, int right, int bottom, std::uint32_t colour)
{
    const int textWidth = face.width(text), fontHeight = face.cellHeight();
    if (textWidth <= 0 || fontHeight <= 0)
        return;
    // The words' coverage, drawn white on black at the font's size.
    std::vector<std::uint32_t> words(static_cast<std::size_t>(textWidth) * fontHeight, 0xFF000000u);
    face.draw(text, words, textWidth, 0, 0, 0xFFFFFFFFu);
    const float k = std::min({1.0f, static_cast<float>(bottom - top) / static_cast<float>(fontHeight),
                              static_cast<float>(right - left) / static_cast<float>(textWidth)});
    const int w = static_cast<int>(static_cast<float>(textWidth) * k), h = static_cast<int>(static_cast<float>(fontHeight) * k);
    const int x0 = left + (right - left - w) / 2, y0 = top + (bottom - top - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The font's pixels under this one, averaged.
            const int sx0 = static_cast<int>(static_cast<float>(x) / k), sx1 = static_cast<int>(static_cast<float>(x + 1) / k);
            const int sy0 = static_cast<int>(static_cast<float>(y) / k), sy1 = static_cast<int>(static_cast<float>(y + 1) / k);
            int sum = 0, count = 0;
            for (int sy = sy0; sy < std::max(sy1, sy0 + 1) && sy < fontHeight; ++sy)
                for (int sx = sx0; sx < std::max(sx1, sx0 + 1) && sx < textWidth; ++sx) {
                    sum += static_cast<int>(words[static_cast<std::size_t>(sy) * textWidth + sx] & 0xFF);
                    ++count;
                }
            const int cover = count > 0 ? sum / count : 0;
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y0 + y) * stride + x0 + x];
            std::uint32_t blended = pixel & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int under = static_cast<int>((pixel >> shift) & 0xFF), over = static_cast<int>((colour >> shift) & 0xFF);
                blended |= static_cast<std::uint32_t>((under * (255 - cover) + over * cover) / 255) << shift;
            }
            pixel = blended;
        }
}

// The title's sheet: its two cells (the copyright line at 20, 7 - 592, 27
// and the prompt at 6, 35 - 330, 70) dark panels with gold words in the
// sample font, centred; the copyright line's cell is lower than the font,
// so its words are drawn smaller.
std::vector<std::uint8_t> cardTitleSheet(const std::vector<std::uint8_t>& font)
{
    constexpr int kWidth = 600, kHeight = 80;
    constexpr std::uint32_t kPanel = 0xFF3A2418u, kGold = 0xFF50C8F0u; // 0xAABBGGRR
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
    const testsupport::FfuFont face(font);
    struct Cell {
        int left, top, right, bottom;
        const char* words;
    };
    for (const Cell& cell : {Cell{20, 7, 592, 27, "Vorlanth sample data: cards of our own"},
                             Cell{6, 35, 330, 70, "Press a key"}}) {
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                pixels[static_cast<std::size_t>(y) * kWidth + x] = kPanel;
        fittedWords(face, cell.words, pixels, kWidth, cell.left, cell.top + 1, cell.right, cell.bottom - 1, kGold);
    }
    return testsupport::buildPixelTid("copy", static_cast<std::uint32_t>(kWidth), static_cast<std::uint32_t>(kHeight), pixels);
}

} // namespace

void addCardTitle(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    game["TitlePart/title_back.tid"] = cardTitleBackdrop();
    game["TitlePart/copy.tid"] = cardTitleSheet(font);
    for (int number = 1; number <= 5; ++number)
        game["Effect/000" + std::to_string(number) + ".CL3"] = testsupport::blinkEffectPackage();
    game["StringData/strSystem.gstr"] = testsupport::stringTable({
        {5, "Back"},
        // An item slot without an item.
        {6, "Empty"},
        // The first notice shows the save mark of the window skin below its line.
        {173, "This mark shows while saving."},
        {174, "Welcome to the valley's card game!\nBuild a deck, then win a duel."},
        // The dungeon's exit asks before the trip ends there.
        {210, "Leave the valley here and go home?"},
    });
}

} // namespace sampledata
