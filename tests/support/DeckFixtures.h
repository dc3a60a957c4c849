// Fixtures of the deck building part: the screen atlas ("/DeckPart/deck.tid")
// as a 1024 x 1024 sheet whose regions all differ (the card sheet of the
// drawing tests), and the battle string table's deck texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

std::vector<std::uint8_t> deckAtlasTid();
// Texts 38-56 as "[n]" with a few readable ones.
std::map<int, std::string> deckBattleTexts();

} // namespace testsupport
