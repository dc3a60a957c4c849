// The card shop (part 32): a facility on the shop frame with a shopkeeper
// and the money counter, whose main menu offers buying, selling and the
// online shop. Buying packs goes through the pack list, the quantity dialog
// (ShopBuy.h), an autosave and then the card pack screen for the packs just
// bought; buying and selling items through the item selection list and the
// same dialog. The menu, kind and row are kept for the next visit. Every
// flow comes back to its sub-menu. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxCardPackList.h"
#include "GameLayer/cards/VxCardPackOpen.h"
#include "GameLayer/cards/VxItemSelectList.h"
#include "GameLayer/cards/facility/ShopFrame.h"

struct GptTexture;

inline constexpr std::int32_t kPartCardshop = 32;
inline constexpr std::int32_t kCardshopMainEntries = 3;

struct VxCardshopWork {
    std::int32_t mode;          // 0 main menu, 1 sub-menu
    std::int32_t kind;          // the sub-menu's main entry: 0 buy, 1 sell
    std::int32_t subSelection;  // 0 first row, 1 second row
    GptTexture* sheet;          // "/Shop/cardshop_sheet00.tid"
    GptTexture* openSheet;      // "/Shop/card_open00.tid"
    std::int32_t ids[kCardshopMainEntries];
    ShopFrame frame;
    VxCardPackList list;
    VxCardPackOpen packs;
    VxItemSelectList items;
    const std::uint8_t* chosen; // the pack or item of the dialog
    std::int32_t saveFrames;
    char question[256];
};

bool VxExecCardshop(std::int32_t arg, void* object);

// The running shop's work, null when it is not running (tests).
VxCardshopWork* vxCardshopGetWork();
// The words kept between visits: mode, kind, sub selection (tests).
std::int32_t* vxCardshopSavedWords();
// The largest count a purchase offers: the room, lowered to what the money
// buys; and a sale: the held count, lowered to what keeps the money within
// 99999999.
std::int32_t vxShopBuyLimit(std::int32_t room, std::int64_t price, std::int64_t money);
std::int32_t vxShopSellLimit(std::int32_t held, std::int64_t value, std::int64_t money);
