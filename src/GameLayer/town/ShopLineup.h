// What the shop sells and buys back, and for how much. Two tables of the
// master data list its wares: items (sub-file 10) and support characters
// (sub-file 32), each entry with the shop level from which it is offered and
// the seen flag that marks it "new" on the first visit that lists it. The
// lineups are rebuilt at every visit; the shown list picks the entries of
// one tab from the current source (the lineups when buying, the storage and
// the owned companions when selling).
//
// Prices: the list shows the buy price lowered by tuning value 223 percent
// while the buy discount runs, and the sell price raised by tuning value 224
// percent while the sell bonus runs; a purchase or a sale charges or pays
// exactly the price shown.
#pragma once

#include <cstdint>

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/OptChrStock.h"

inline constexpr int kShopLineupCapacity = 300;
inline constexpr std::size_t kShopItemLineupRecordSize = 6;
inline constexpr std::size_t kShopSupportLineupRecordSize = 8;

// One record of each table, read field by field (little-endian).
struct ShopItemLineupRecord {
    std::uint16_t item;
    std::uint16_t level;     // the shop level from which it is offered
    std::int16_t seenFlag;   // first shop bit array
};
struct ShopSupportLineupRecord {
    std::uint16_t kind;
    std::uint16_t level;
    std::int16_t unlockFlag; // game flag that offers it whatever the level; -1 none
    std::int16_t seenFlag;   // second shop bit array
};

// Handlers of sub-files 10 and 32: a length above 0 and a whole number of
// records clears the table and takes the records, the first 300 of a longer
// sub-file (reported); any other length is refused and the table kept.
bool shopLoadItemLineupTable(const void* data, std::int32_t length);
bool shopLoadSupportLineupTable(const void* data, std::int32_t length);
// Both tables empty (tests).
void shopClearLineupTables();
int shopItemLineupCount();
int shopSupportLineupCount();
ShopItemLineupRecord shopItemLineupRecord(int i);       // zeros out of range
ShopSupportLineupRecord shopSupportLineupRecord(int i); // zeros out of range

// The lineups of this visit, each entry with its "new" mark.
struct ShopLineups {
    ItemBoxStorage<kShopLineupCapacity> items;
    std::uint8_t itemNew[kShopLineupCapacity];
    OptChrStockStorage<kShopLineupCapacity, true> support;
    std::uint8_t supportNew[kShopLineupCapacity];
};
ShopLineups& shopGetLineups();
// Items whose level the shop has reached, one of each in table order; an
// entry not seen before is marked new and its flag set.
void shopBuildItemLineup();
// Support characters whose level the shop has reached or whose unlock flag
// is set, then sorted by kind; each "new" mark moves with its entry, so it
// stays on the companion not seen before.
void shopBuildSupportLineup();

enum ShopMode : std::int32_t { kShopModeBuy = 0, kShopModeSell = 1, kShopModeLeave = 2, kShopModeNone = 3 };
enum ShopTab : std::int32_t { kShopTabItems = 0, kShopTabAccessories = 1, kShopTabSupport = 2 };

// Ids the shop never buys back (296..301 and 303..327).
bool shopIsSellableId(int id);
// Three tabs while game flag 22 is set, else two.
int shopTabCount();

// The shown list: indices into the tab's source in source order; room for
// the whole storage, the largest source.
inline constexpr int kShopListCapacity = 800;
struct ShopList {
    std::int16_t entries[kShopListCapacity];
    std::int32_t count;
};
// Items: the tab's kinds (accessories are kinds 23 to 27), selling only
// sellable ids; support: selling only kinds below tuning value 329.
void shopBuildList(ShopList* list, std::int32_t mode, std::int32_t tab, ItemBox* items, OptChrStock* support);

// A support kind's prices, at bytes 72 and 74 of its record (i16 each).
std::int32_t shopSupportBuyPrice(int kind);
std::int32_t shopSupportSellPrice(int kind);
// The price shown and charged: buying, p less tuning 223 percent of it while
// the discount runs; selling, p plus tuning 224 percent while the bonus
// runs (64-bit, truncating; never below 0).
std::int64_t shopShownPrice(std::int64_t price, bool buying);
std::int64_t shopItemPrice(const ItemRecord& record, bool buying);
std::int64_t shopSupportPrice(int kind, bool buying);

// The largest number of an item one purchase can take: what the money pays
// for at the unit price (no limit from a price of 0), cut to the room left
// in the storage's stack of it (9 less what it holds; the whole stack for a
// new entry). 0 when the storage is full (its length at its capacity, even
// when it holds a stack of the item) or already holds 9 of it.
std::int32_t shopLargestPurchase(std::int64_t money, std::int64_t unitPrice, const ItemBox& storage,
                                 const ItemRecord& record);

// Omoi points of a purchase: max(1, n - 2k), n the tuning value, k the
// purchases made today.
std::int64_t shopPurchaseOmoi(std::int64_t tuning, std::int64_t purchases);
