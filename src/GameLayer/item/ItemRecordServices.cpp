/*
 * Carries the bag, the storage, the two support-character stocks and the money between the live
 * objects and the flat arrays of the game records. Boxes work in ItemRecord values and the records
 * in byte images, so each box transfer passes through a temporary vector of the box's capacity.
 * The caller's arrays must cover that full capacity, on export and import alike. Imports of boxes
 * and stocks empty the container first, so they replace its contents.
 */
#include "GameLayer/item/ItemRecordServices.h"

#include <cstdint>
#include <vector>

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/item/Wallet.h"

namespace {

void exportBox(const ItemBox& box, std::uint8_t* images, std::uint16_t* counts)
{
    // The records start out zeroed, so an entry that Export leaves untouched is written as a zero
    // image.
    std::vector<ItemRecord> records(static_cast<std::size_t>(box.GetCapacity()));
    box.Export(records.data(), counts, box.GetCapacity());
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].WriteBytes(images + i * ItemRecord::kSize);
}

void importBox(ItemBox& box, const std::uint8_t* images, const std::uint16_t* counts)
{
    std::vector<ItemRecord> records(static_cast<std::size_t>(box.GetCapacity()));
    // Every image is decoded before the box is cleared, and the box then takes records and counts
    // together.
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].ReadBytes(images + i * ItemRecord::kSize);
    box.Clear();
    box.Import(records.data(), counts, box.GetCapacity());
}

OptChrStock* stockOf(int stock)
{
    // Any value other than kOwnedStock selects the party stock.
    return stock == kOwnedStock ? optChrGetOwnedStock() : optChrGetPartyStock();
}

class ItemBoxServices final : public ItemServices {
public:
    void exportBag(std::uint8_t* records, std::uint16_t* counts) override { exportBox(*itemGetBag(), records, counts); }
    void importBag(const std::uint8_t* records, const std::uint16_t* counts) override
    {
        importBox(*itemGetBag(), records, counts);
    }
    void exportStorage(std::uint8_t* records, std::uint16_t* counts) override
    {
        exportBox(*itemGetStorage(), records, counts);
    }
    void importStorage(const std::uint8_t* records, const std::uint16_t* counts) override
    {
        importBox(*itemGetStorage(), records, counts);
    }
    std::uint64_t money() override { return static_cast<std::uint64_t>(getMoneyCounter()->GetAmount()); }
    void setMoney(std::uint64_t amount) override
    {
        // The comparison is made unsigned, before the cast: an amount beyond the signed range
        // would otherwise turn negative and slip under the maximum.
        getMoneyCounter()->Set(amount > static_cast<std::uint64_t>(Wallet::kMax) ? Wallet::kMax
                                                                                 : static_cast<std::int64_t>(amount));
    }
    void exportStock(int stock, std::uint16_t* ids, std::uint16_t* counts, std::uint8_t* stackable) override
    {
        OptChrStock* s = stockOf(stock);
        // The stock reports its flag in 32 bits and the record keeps one byte. A caller that
        // passes null for stackable just doesn't receive it.
        std::uint32_t flag = 0;
        s->Export(ids, counts, s->GetCapacity(), &flag);
        if (stackable)
            *stackable = static_cast<std::uint8_t>(flag);
    }
    void importStock(int stock, const std::uint16_t* ids, const std::uint16_t* counts,
                     std::uint8_t stackable) override
    {
        OptChrStock* s = stockOf(stock);
        s->Clear();
        s->ImportCounts(ids, counts, s->GetCapacity(), stackable);
    }
    void importStockIds(int stock, const std::uint16_t* ids) override
    {
        OptChrStock* s = stockOf(stock);
        s->Clear();
        s->ImportIds(ids, s->GetCapacity());
    }
};

} // namespace

ItemServices& itemBoxServices()
{
    // The object has no fields, so one instance, built on the first call, serves every caller.
    static ItemBoxServices services;
    return services;
}
