// The card layer's title: its backdrop, its sheet, its five effects and the
// notices of a first start.
#include "SampleContent.h"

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

// The title's sheet: its two cells (the copyright line at 20, 7 - 592, 27
// and the prompt at 6, 35 - 330, 70) dark panels with gold words in the
// sample font, centred.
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
        const int x = cell.left + (cell.right - cell.left - face.width(cell.words)) / 2;
        const int y = cell.top + (cell.bottom - cell.top - face.cellHeight()) / 2;
        face.draw(cell.words, pixels, kWidth, x, y, kGold);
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
        // The first notice shows the save mark of the window skin below its line.
        {173, "This mark shows while saving."},
        {174, "Welcome to the valley's card game!\nBuild a deck, then win a duel."},
        // The dungeon's exit asks before the trip ends there.
        {210, "Leave the valley here and go home?"},
    });
}

} // namespace sampledata
