// Feeds arbitrary sub-files to the shop's two lineup handlers and the
// gacha's prize handler, then builds the lineups and every shown list over
// whatever was taken and draws from the prize table: each draw must give an
// id the table holds.
//
// Input: a sequence of chunks, each u8 sub-file number (10, 25 or 32; others
// are skipped), u16 length (little-endian), then that many bytes (cut short
// at the end of the input).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/town/GachaTable.h"
#include "GameLayer/town/ShopLineup.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

void feed(int subFile, const std::uint8_t* data, std::int32_t length)
{
    switch (subFile) {
    case 10: shopLoadItemLineupTable(data, length); break;
    case 25: gachaLoadTable(data, length); break;
    case 32: shopLoadSupportLineupTable(data, length); break;
    default: break;
    }
}

void exerciseShop(std::size_t size)
{
    progAddShopLevel(static_cast<int>(size % 7));
    for (int flag = 0; flag < 64; flag += 3)
        progSetFlag(flag);
    shopBuildItemLineup();
    shopBuildSupportLineup();
    shopBuildItemLineup(); // every entry seen now
    ShopLineups& lineups = shopGetLineups();
    static ShopList list;
    volatile std::int64_t sink = 0;
    for (std::int32_t mode : {kShopModeBuy, kShopModeSell})
        for (std::int32_t tab : {kShopTabItems, kShopTabAccessories, kShopTabSupport}) {
            ItemBox* items = mode == kShopModeBuy ? &lineups.items.box : itemGetStorage();
            OptChrStock* support = mode == kShopModeBuy ? &lineups.support.stock : optChrGetOwnedStock();
            shopBuildList(&list, mode, tab, items, support);
            if (list.count < 0 || list.count > kShopListCapacity)
                std::abort();
            for (std::int32_t i = 0; i < list.count; ++i)
                sink = sink + list.entries[i];
        }
}

void exerciseGacha(std::size_t size)
{
    mgsRandTestSeed(static_cast<std::uint32_t>(size) + 3);
    const int count = gachaTableCount();
    if (count < 0 || count > kGachaTableCapacity)
        std::abort();
    for (int draw = 0; draw < 64; ++draw) {
        const std::uint16_t item = gachaDraw();
        bool held = count == 0 && item == 0;
        for (int i = 0; i < count && !held; ++i)
            held = gachaTableRecord(i).item == item;
        if (!held)
            std::abort();
        volatile int rarity = gachaGetRarity();
        (void)rarity;
    }
    mgsRandTestReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every input starts from empty tables and a new progress.
    progReset();
    shopClearLineupTables();
    gachaResetTable();
    itemGetStorage()->Clear();
    std::size_t at = 0;
    while (size - at >= 3) {
        int subFile = data[at];
        std::size_t length = static_cast<std::size_t>(data[at + 1] | (data[at + 2] << 8));
        at += 3;
        if (length > size - at)
            length = size - at;
        // A copy of exactly the chunk, so that any read past it is caught.
        std::vector<std::uint8_t> chunk(data + at, data + at + length);
        feed(subFile, chunk.data(), static_cast<std::int32_t>(length));
        at += length;
    }
    exerciseShop(size);
    exerciseGacha(size);
    return 0;
}
