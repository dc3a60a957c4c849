// Layouts of the card layer's screens for the frame tests, with the part
// names the screens look for: coloured rectangles for panels and choices,
// text parts for texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Choice rectangles of the ring complete layout (x, y, width, height), in
// choice order: the card pack, stones 1 to 5, the second currency.
extern const float kRingChoiceRects[7][4];

// "/TI_GUI/CommerceCheck.cl3": a panel, "Text" and a "cancel" button.
std::vector<std::uint8_t> commerceCheckLayout();
// "/TI_GUI/RingComplete.cl3": the seven choices, the stone counts, the
// prize, the time and "CardCg" over the pack choice.
std::vector<std::uint8_t> ringCompleteLayout();

// Archive path (GAME archive) to container bytes of both.
std::map<std::string, std::vector<std::uint8_t>> cardLayoutFiles();

} // namespace testsupport
