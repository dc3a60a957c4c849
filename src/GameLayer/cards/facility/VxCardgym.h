// The card gym (part 35): a facility on the shop frame whose shopkeeper
// offers deck building, the card pack screen, the scratch shop, training
// battles and the card gallery, and a deck sub-menu that leads to the four
// deck-building parts. Entered from the base map, it returns there. The
// main menu's rows come by their system flags; the card pack screen runs
// inside the gym behind the cover, on the default background, and the menu
// comes back with its rows afterwards. The menu, entry and row are kept for
// the next visit. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxCardPackOpen.h"
#include "GameLayer/cards/facility/ShopFrame.h"

struct GptTexture;

inline constexpr std::int32_t kPartCardgym = 35;
inline constexpr std::int32_t kCardgymMainEntries = 5;
inline constexpr std::int32_t kCardgymDeckEntries = 4;

struct VxCardgymWork {
    std::int32_t mode;          // 0 main menu, 1 deck menu
    std::int32_t selection;     // the saved entry of the current menu
    std::int32_t row;           // the saved cursor row
    std::int32_t ids[kCardgymMainEntries]; // the entries' slots, -1 not added
    GptTexture* sheet;          // "/Shop/cardgym_sheet00.tid"
    GptTexture* openSheet;      // "/Shop/card_open00.tid"
    ShopFrame frame;
    VxCardPackOpen packs;
};

bool VxExecCardgym(std::int32_t arg, void* object);

// The running gym's work, null when it is not running (tests).
VxCardgymWork* vxCardgymGetWork();
// The words kept between visits: mode, entry, row (tests).
std::int32_t* vxCardgymSavedWords();
