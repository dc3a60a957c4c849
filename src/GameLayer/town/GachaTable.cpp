/*
 * Keeps the prize table in a fixed array, draws from it by cumulative weight and puts the prize
 * into storage. Loading fills the array and the total, a draw picks a record and remembers its
 * item and rarity, and the storage calls work on that remembered item. So a draw has to come
 * before storing.
 */
#include "GameLayer/town/GachaTable.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "GameLayer/LibraryRoom/PresentDictionary.h"
#include "GameLayer/item/ItemBox.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

GachaRecord g_table[kGachaTableCapacity];
int g_count = 0;
int g_total = 0;
std::uint16_t g_drawnItem = 0;
std::uint16_t g_drawnRarity = 0;

// Reads the low byte first, whatever the alignment: bytes 44 and 1 give 44 + 256 = 300.
std::uint16_t u16At(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// The record a draw of r gives: the first whose range holds it, else the last.
int recordFor(int r)
{
    // With bounds 10, 30 and 100, a draw of 10 gives record 0, 11 gives record 1 and 31 falls
    // through to the last. Bounds must rise; a record whose bound equals the one before has an
    // empty range and is not drawn.
    if (g_count < 2 || r < 1 || r > g_total)
        return 0;
    if (r <= g_table[0].bound)
        return 0;
    for (int i = 1; i < g_count - 1; ++i)
        if (g_table[i - 1].bound < r && r <= g_table[i].bound)
            return i;
    return g_count - 1;
}

} // namespace

bool gachaLoadTable(const void* data, std::int32_t length)
{
    // Checked before the reset, so a refused table leaves the old one in place. A length that
    // passes holds at least one record, which the read of the last bound below needs.
    if (data == nullptr || length <= 0 || static_cast<std::size_t>(length) % kGachaRecordSize != 0) {
        diagPrint("gacha: prize table of %d bytes refused\n", length);
        return false;
    }
    int records = static_cast<int>(static_cast<std::size_t>(length) / kGachaRecordSize);
    if (records > kGachaTableCapacity) {
        diagPrint("gacha: prize table holds %d records; the first %d are kept\n", records, kGachaTableCapacity);
        records = kGachaTableCapacity;
    }
    gachaResetTable();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (int i = 0; i < records; ++i) {
        const std::uint8_t* at = bytes + static_cast<std::size_t>(i) * kGachaRecordSize;
        g_table[i] = {u16At(at), u16At(at + 2), u16At(at + 4), u16At(at + 6)};
    }
    g_count = records;
    g_total = g_table[records - 1].bound;
    return true;
}

void gachaResetTable()
{
    std::fill(std::begin(g_table), std::end(g_table), GachaRecord{});
    g_count = 0;
    g_total = 0;
}

int gachaTableCount() { return g_count; }

GachaRecord gachaTableRecord(int i) { return i >= 0 && i < g_count ? g_table[i] : GachaRecord{}; }

std::uint16_t gachaDraw()
{
    const int r = mgsRandInt(1, g_total);
    // An empty table leads to record 0, which the reset has zeroed.
    const GachaRecord& drawn = g_table[recordFor(r)];
    g_drawnItem = drawn.item;
    g_drawnRarity = drawn.rarity;
    return g_drawnItem;
}

std::uint16_t gachaGetDrawnItem() { return g_drawnItem; }

int gachaGetRarity() { return g_drawnRarity; }

bool gachaCanStore()
{
    ItemBox* storage = itemGetStorage();
    return storage != nullptr && storage->CanAddById(g_drawnItem, 1);
}

bool gachaStoreDrawnItem()
{
    if (!gachaCanStore())
        return false;
    // The drawn item is not cleared after storing, so a second call would add another one.
    if (!itemGetStorage()->AddById(g_drawnItem, true, 1))
        return false;
    presentDictCheckCompletion();
    return true;
}
