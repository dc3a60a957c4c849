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

// Buttons of the full-screen card view's layout (x, y, width, height in
// layout units; the layout is drawn turned a quarter turn).
extern const float kSuperBigHideRect[4];
extern const float kSuperBigHelpRect[4];
extern const float kSuperBigHelpHideRect[4];

// "/TI_GUI/SuperBigView.CL3" (PATCH archive): the strip "ViewHide" under
// "Hide" and "Help", the help panel "ViewHelp" (hidden) and "HelpHide".
std::vector<std::uint8_t> superBigViewLayout();
// A full-size card picture: 1097 x 1536 ARGB in four coloured quarters with
// a white cross through the middle, on a texture of that size.
std::vector<std::uint8_t> superBigPicture();

// Archive path (GAME archive) to container bytes of both.
std::map<std::string, std::vector<std::uint8_t>> cardLayoutFiles();

} // namespace testsupport
