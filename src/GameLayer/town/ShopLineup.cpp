/*
 * Decodes two raw lineup tables into fixed arrays and, on each build call, filters them by shop
 * level into the shared g_lineups, with marks for the entries whose seen bit was still clear. The
 * tables have to be loaded before a build, which walks them only up to their record counts. The
 * list builder then turns a box or stock handed in by the caller into source positions for one
 * tab. The price and quantity functions work on their arguments, tuning values and records, and
 * never touch the lineups.
 */
#include "GameLayer/town/ShopLineup.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstring>

#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

constexpr int kShopLineupFlagThirdTab = 22;
constexpr int kParamBuyDiscount = 223, kParamSellBonus = 224, kParamSellableKinds = 329;
constexpr std::size_t kSupportBuyPriceAt = 72, kSupportSellPriceAt = 74;

ShopItemLineupRecord g_itemTable[kShopLineupCapacity];
int g_itemCount = 0;
ShopSupportLineupRecord g_supportTable[kShopLineupCapacity];
int g_supportCount = 0;
ShopLineups g_lineups;

// Assembles the value byte by byte, low byte first, so neither the host's byte order nor the
// buffer's alignment matters: bytes 2C 01 give 300.
std::uint16_t shopLineupU16At(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }
std::int16_t s16At(const std::uint8_t* at) { return static_cast<std::int16_t>(shopLineupU16At(at)); }

// The records a sub-file may hand over: its whole records, the first 300.
int acceptedRecords(const char* what, const void* data, std::int32_t length, std::size_t size)
{
    // The sign is tested before the cast, because a negative length turned into size_t becomes
    // huge and could still divide evenly: -8 would pass for 8-byte records.
    if (data == nullptr || length <= 0 || static_cast<std::size_t>(length) % size != 0) {
        diagPrint("shop: %s lineup of %d bytes refused\n", what, length);
        return -1;
    }
    const auto records = static_cast<int>(static_cast<std::size_t>(length) / size);
    if (records > kShopLineupCapacity)
        diagPrint("shop: %s lineup holds %d records; the first %d are kept\n", what, records, kShopLineupCapacity);
    // With 6-byte records, 1800 bytes fill the table exactly, while 1806 bytes hold 301 records
    // and the last one is dropped.
    return std::min(records, kShopLineupCapacity);
}

bool isAccessoryKind(int kind) { return kind >= 23 && kind <= 27; }

} // namespace

bool shopLoadItemLineupTable(const void* data, std::int32_t length)
{
    const int records = acceptedRecords("item", data, length, kShopItemLineupRecordSize);
    if (records < 0)
        return false;
    // Reached only once the data has been accepted, so a refused sub-file leaves the earlier table
    // and its count as they were.
    std::fill(std::begin(g_itemTable), std::end(g_itemTable), ShopItemLineupRecord{});
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (int i = 0; i < records; ++i) {
        const std::uint8_t* at = bytes + static_cast<std::size_t>(i) * kShopItemLineupRecordSize;
        g_itemTable[i] = {shopLineupU16At(at), shopLineupU16At(at + 2), s16At(at + 4)};
    }
    g_itemCount = records;
    return true;
}

bool shopLoadSupportLineupTable(const void* data, std::int32_t length)
{
    const int records = acceptedRecords("support", data, length, kShopSupportLineupRecordSize);
    if (records < 0)
        return false;
    std::fill(std::begin(g_supportTable), std::end(g_supportTable), ShopSupportLineupRecord{});
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (int i = 0; i < records; ++i) {
        const std::uint8_t* at = bytes + static_cast<std::size_t>(i) * kShopSupportLineupRecordSize;
        // The unlock flag has to be read as signed: bytes FF FF become -1, the value
        // shopBuildSupportLineup tests for.
        g_supportTable[i] = {shopLineupU16At(at), shopLineupU16At(at + 2), s16At(at + 4), s16At(at + 6)};
    }
    g_supportCount = records;
    return true;
}

void shopClearLineupTables()
{
    std::fill(std::begin(g_itemTable), std::end(g_itemTable), ShopItemLineupRecord{});
    std::fill(std::begin(g_supportTable), std::end(g_supportTable), ShopSupportLineupRecord{});
    g_itemCount = 0;
    g_supportCount = 0;
}

int shopItemLineupCount() { return g_itemCount; }
int shopSupportLineupCount() { return g_supportCount; }

ShopItemLineupRecord shopItemLineupRecord(int i)
{
    return i >= 0 && i < g_itemCount ? g_itemTable[i] : ShopItemLineupRecord{};
}

ShopSupportLineupRecord shopSupportLineupRecord(int i)
{
    return i >= 0 && i < g_supportCount ? g_supportTable[i] : ShopSupportLineupRecord{};
}

ShopLineups& shopGetLineups() { return g_lineups; }

// Building uses up the "new" state: the seen bit is set as the mark is made, so a second build
// wipes the marks and does not bring them back.
void shopBuildItemLineup()
{
    ItemBox& box = g_lineups.items.box;
    box.Clear();
    std::memset(g_lineups.itemNew, 0, sizeof g_lineups.itemNew);
    const std::uint32_t level = progGetShopLevel();
    for (int i = 0; i < g_itemCount; ++i) {
        const ShopItemLineupRecord& entry = g_itemTable[i];
        if (entry.level > level)
            continue;
        ItemRecord record;
        record.InitFromId(entry.item);
        const int before = box.GetLength();
        // A record the box refuses skips the seen bit as well, so a later build can still mark it
        // as new.
        if (!box.Add(record, false, 1))
            continue;
        if (progTestShopBitA(entry.seenFlag) == 0) {
            // A new entry is the last one; one equal to an earlier entry joins it.
            const int at = box.GetLength() > before ? box.GetLength() - 1 : box.FindRecord(record);
            if (at >= 0)
                g_lineups.itemNew[at] = 1;
            progSetShopBitA(entry.seenFlag, true);
        }
    }
}

void shopBuildSupportLineup()
{
    OptChrStock& stock = g_lineups.support.stock;
    stock.Clear();
    std::memset(g_lineups.supportNew, 0, sizeof g_lineups.supportNew);
    const std::uint32_t level = progGetShopLevel();
    // The kinds new on this visit: each mark moves with its entry through
    // the sort, so it stays on the companion that is new.
    std::uint16_t newKinds[kShopLineupCapacity];
    // Cannot outgrow newKinds: each table entry adds one kind at most, and the loader keeps the
    // table within the same capacity.
    int newCount = 0;
    for (int i = 0; i < g_supportCount; ++i) {
        const ShopSupportLineupRecord& entry = g_supportTable[i];
        // The -1 test comes first, so the flag lookup is never made with -1. Either condition is
        // enough: an entry of level 5 is listed at shop level 3 once its flag is set.
        const bool unlocked = entry.unlockFlag != -1 && progTestFlag(entry.unlockFlag) != 0;
        if (entry.level > level && !unlocked)
            continue;
        if (!stock.Add(entry.kind, 1))
            continue;
        if (progTestShopBitB(entry.seenFlag) == 0) {
            newKinds[newCount++] = entry.kind;
            progSetShopBitB(entry.seenFlag, true);
        }
    }
    // Has to come before the lookups below, since sorting moves entries and a position found
    // earlier could then belong to another kind.
    stock.Sort();
    for (int n = 0; n < newCount; ++n) {
        const int at = stock.Find(newKinds[n]);
        if (at >= 0)
            g_lineups.supportNew[at] = 1;
    }
}

// Id 302 lies between the two ranges and stays sellable, as do 295 and 328.
bool shopIsSellableId(int id) { return !(id >= 296 && id <= 301) && !(id >= 303 && id <= 327); }

int shopTabCount() { return progTestFlag(kShopLineupFlagThirdTab) != 0 ? 3 : 2; }

void shopBuildList(ShopList* list, std::int32_t mode, std::int32_t tab, ItemBox* items, OptChrStock* support)
{
    // Entries and count are reset before the null checks, so a missing source gives an empty list
    // and not the previous one.
    std::fill(std::begin(list->entries), std::end(list->entries), std::int16_t{-1});
    list->count = 0;
    const bool selling = mode == kShopModeSell;
    if (tab == kShopTabSupport) {
        if (support == nullptr)
            return;
        // The fraction is cut off before the comparison: a tuning value of 40.9 lets kind 39 be
        // sold but not kind 40.
        const std::int64_t sellableBelow = truncToInt64(paramGetFloat(kParamSellableKinds));
        for (int i = 0; i < support->GetLength() && list->count < kShopListCapacity; ++i) {
            if (selling && support->GetId(i) >= sellableBelow)
                continue;
            // What is stored is the position in the source, not the kind, so the list must be
            // built again after the source is sorted, cleared or otherwise changed.
            list->entries[list->count++] = static_cast<std::int16_t>(i);
        }
        return;
    }
    if (items == nullptr)
        return;
    for (int i = 0; i < items->GetLength() && list->count < kShopListCapacity; ++i) {
        const ItemRecord* record = items->GetItem(i);
        // Empty slots are passed over here, before the definition lookup that needs a real id.
        if (record == nullptr || record->id == 0)
            continue;
        const bool accessory = isAccessoryKind(itemGetDefinition(record->id).GetKind());
        // Accessories belong to their own tab and every other kind to the rest; a tab value that
        // is neither accessories nor support therefore acts as the items tab.
        if (accessory != (tab == kShopTabAccessories))
            continue;
        if (selling && !shopIsSellableId(record->id))
            continue;
        list->entries[list->count++] = static_cast<std::int16_t>(i);
    }
}

// The price is a signed 16-bit field, so it cannot exceed 32767; a negative one is lifted to 0
// only later, in shopShownPrice.
std::int32_t shopSupportBuyPrice(int kind)
{
    std::uint8_t record[kSupRecordSize];
    chrCopySupRecord(record, kind);
    return s16At(record + kSupportBuyPriceAt);
}

std::int32_t shopSupportSellPrice(int kind)
{
    std::uint8_t record[kSupRecordSize];
    chrCopySupRecord(record, kind);
    return s16At(record + kSupportSellPriceAt);
}

std::int64_t shopShownPrice(std::int64_t price, bool buying)
{
    // Multiplying before dividing keeps small prices right: 10 percent of 55 is 550 / 100 = 5, so
    // the buyer pays 50, whereas 55 / 100 taken first would give no discount.
    std::int64_t shown = price;
    if (buying && progHasCounterA())
        shown = price - truncToInt64(paramGetFloat(kParamBuyDiscount)) * price / 100;
    else if (!buying && progHasCounterB())
        shown = price + truncToInt64(paramGetFloat(kParamSellBonus)) * price / 100;
    // Catches a discount above 100 percent as well as a negative base price.
    return std::max<std::int64_t>(0, shown);
}

std::int64_t shopItemPrice(const ItemRecord& record, bool buying)
{
    return shopShownPrice(buying ? record.GetPrice() : record.GetPrice2(), buying);
}

std::int64_t shopSupportPrice(int kind, bool buying)
{
    return shopShownPrice(buying ? shopSupportBuyPrice(kind) : shopSupportSellPrice(kind), buying);
}

std::int32_t shopLargestPurchase(std::int64_t money, std::int64_t unitPrice, const ItemBox& storage,
                                 const ItemRecord& record)
{
    // A full storage takes no purchase, not even onto a stack it holds; nor
    // does a stack of 9.
    if (storage.GetLength() >= storage.GetCapacity())
        return 0;
    const int held = storage.FindRecord(record);
    const int heldCount = held >= 0 ? storage.GetCount(held) : 0;
    if (heldCount >= ItemBox::kStackLimit)
        return 0;
    // With a limit of 9 and 4 held, 5 more fit; 1000 money at a unit price of 300 then cuts that
    // to 3.
    std::int64_t largest = ItemBox::kStackLimit - heldCount;
    // The test also guards the division: at a price of 0 only the room in the stack limits the
    // purchase.
    if (unitPrice > 0)
        largest = std::min(largest, money / unitPrice);
    // Negative money would give a negative quotient, which becomes 0 here.
    return static_cast<std::int32_t>(std::max<std::int64_t>(0, largest));
}

std::int64_t shopPurchaseOmoi(std::int64_t tuning, std::int64_t purchases)
{
    // For a tuning value of 5, the purchases of one day give 5, 3, 1 and then 1 each time.
    return std::max<std::int64_t>(1, tuning - 2 * purchases);
}
