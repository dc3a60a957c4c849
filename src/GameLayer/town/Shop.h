// The shop ("shop.CL3") buys and sells items, accessories and support
// characters for money; the town menu and the prepare menu open it. Its
// set-up starts request event 6 before the layout shows; the keeper greets,
// an introduction of 90 frames (the decide button cuts it short) runs beside
// the top menu, and each purchase and sale also gives omoi points. Bought
// items go to the storage and bought companions to the owned stock; only
// those two are sold from. The screen goes to black as it closes.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/town/ShopLineup.h"
#include "SystemLayer/window/MenuCursor.h"

struct TiLayout;
struct TiListControl;

inline constexpr int kShopRows = 8;
inline constexpr std::int32_t kShopIntroductionFrames = 90;

enum ShopStateNumber : std::uint32_t {
    kShopTop = 0,
    kShopBuyList = 1,
    kShopSellList = 2,
    kShopNumber = 3,
    kShopConfirm = 4,
    kShopExecute = 5,
    kShopLeave = 6,
    kShopMessage = 7,
};

// One shown row.
struct ShopRow {
    char name[160];
    std::int16_t kind; // the definition kind, -1 a support character
    std::int64_t price;
    std::uint16_t held;
    std::uint8_t isNew;
    std::uint16_t iconKey; // the definition's icon key, or the companion's kind
};

struct ShopWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint16_t closing;
    std::uint8_t ended;
    std::uint8_t viewSwitch;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor menu; // 0 buy, 1 sell, 2 leave
    MenuCursor list;
    std::int32_t mode; // ShopMode
    std::int32_t tab;  // ShopTab
    ItemBox* itemSource;
    OptChrStock* supportSource;
    std::int32_t count;
    std::int64_t unitPrice;
    std::int64_t total;
    char name[160];
    std::uint8_t keeperFlag;
    std::uint8_t details;
    TiListControl* rowList;
    ShopRow rows[kShopRows];
    std::int32_t rowCount;
    std::int32_t keeperVariant;
    std::int32_t greeted;
    std::int32_t chosen;
    std::int32_t introductionDone;
    std::int16_t introductionCounter;
    ShopList shown;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens; the work is made and "ShopSetUpSub"
// created (request event 6, the scene music, then the layout). False when
// refused or when the task cannot be made (the link then reads done).
bool shopOpen(ScreenLink* link);
// The open shop's work, null when none (tests).
ShopWork* shopGetWork();
