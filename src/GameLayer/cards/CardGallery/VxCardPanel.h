// The three tabbed panels that show one card in the card gallery, the card
// help view and the small card help: the status panel (name, numbers, type,
// race, aura, rarity and the four skill icons), the ability panel (up to
// three abilities, each with a diagram of its target cells) and the artist
// panel (name, description, voice actor, illustrator). The panel frame shows
// the card's aura colour.
//
// Panels are filled from a VxCardInfo, made from a card record or from a unit
// on the battlefield (its current figures). Layout parts are found by name
// under the panel node; texts go into the given text box of each text part,
// so one part can show a different card in each list row.
#pragma once

#include <cstdint>

struct BattleUnit;
struct TiLayout;
struct TiPart;

struct VxCardInfo {
    std::int32_t card; // mCardRoot row; 0: no card
    std::int32_t type, race, aura;
    std::int32_t mana, range, atk, intel, hp;
    std::int32_t skills[4];
};

// From the card's master values, its non-zero skills packed to the front; a
// null card leaves only card = 0.
void VxCardInfoFromCard(const std::uint8_t* card, VxCardInfo* info);
// From a unit's current figures and its four skill slots, type, race and
// aura from its card; a null unit leaves only card = 0.
void VxCardInfoFromUnit(const BattleUnit* unit, VxCardInfo* info);

// Tabs of the panels.
inline constexpr std::int32_t kVxTabStatus = 0;
inline constexpr std::int32_t kVxTabAbility = 1;
inline constexpr std::int32_t kVxTabArtist = 2;
inline constexpr std::int32_t kVxTabCount = 3;

void VxCardPanelStatus(TiPart* panel, const VxCardInfo* info, std::int32_t textBox);
void VxCardPanelAbility(TiPart* panel, const VxCardInfo* info, std::int32_t textBox);
void VxCardPanelArtist(TiPart* panel, const VxCardInfo* info, std::int32_t textBox);
// Shows the frame of the card's aura (1 red, 2 yellow, 3 green, 4 blue) and
// hides the other three; any other aura leaves them as they are.
void VxCardPanelWindowColour(TiPart* panel, const VxCardInfo* info);
// The panel of the tab shown, the other two hidden; any other tab hides all.
void VxCardPanelShow(TiLayout* layout, std::int32_t tab);
// Fills the panel of the tab.
void VxCardPanelFill(TiPart* panel, const VxCardInfo* info, std::int32_t tab, std::int32_t textBox);

// The 3 x 3 target diagrams by an ability's target index: cell kinds by
// row (0 empty, 1 target, 2 and 3 two further looks), then a line flag per
// row and per column.
struct VxAbilityRangePattern {
    std::uint8_t cells[3][3];
    std::uint8_t rowLines[3];
    std::uint8_t columnLines[3];
};
inline constexpr int kVxAbilityRangePatterns = 24;
extern const VxAbilityRangePattern AbilityRangePatterns[kVxAbilityRangePatterns];

// Draws the target diagram of an ability at (x, y) in the current world
// matrix, from the window skin sheet; only abilities that target a marked
// cell (flag 0x400) with a pattern 0-23 draw anything.
void VxDrawAbilityRange(const std::uint8_t* ability, float x, float y, float alpha);
// The diagrams of a card's three abilities in the panel part's own space, at
// x 385 and y 21, 129 and 237, with the part's alpha.
void VxDrawCardAbilityRanges(TiPart* panel, std::int32_t card);
