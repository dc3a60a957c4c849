/*
 * Wraps the card sheet's pixels as the deck texture and fills the battle text map by number.
 */
#include "support/DeckFixtures.h"

#include "support/CardSheets.h"
#include "support/TidWriter.h"

namespace testsupport {

std::vector<std::uint8_t> deckAtlasTid()
{
    const std::vector<std::uint32_t> pixels = cardSheetPixels(false);
    return buildPixelTid("deck", 1024, 1024, pixels);
}

std::map<int, std::string> deckBattleTexts()
{
    std::map<int, std::string> texts;
    for (int n = 38; n <= 56; ++n)
        texts[n] = "[" + std::to_string(n) + "]";
    // Set after the loop, which would otherwise overwrite it.
    texts[41] = "New deck";
    return texts;
}

} // namespace testsupport
