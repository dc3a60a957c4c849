#include "support/DeckFixtures.h"

#include "support/CardSheets.h"
#include "support/TidWriter.h"

namespace testsupport {

std::vector<std::uint8_t> deckAtlasTid()
{
    const std::vector<std::uint32_t> pixels = cardSheetPixels(false);
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout t;
    t.name = "deck";
    t.width = 1024;
    t.height = 1024;
    t.bits = 32;
    t.pixels.reserve(pixels.size() * 4);
    for (std::uint32_t p : pixels) // stored A, R, G, B
        t.pixels.insert(t.pixels.end(), {static_cast<std::uint8_t>(p >> 24), static_cast<std::uint8_t>(p),
                                         static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p >> 16)});
    layout.textures = {t};
    return buildTid(layout);
}

std::map<int, std::string> deckBattleTexts()
{
    std::map<int, std::string> texts;
    for (int n = 38; n <= 56; ++n)
        texts[n] = "[" + std::to_string(n) + "]";
    texts[41] = "New deck";
    return texts;
}

} // namespace testsupport
