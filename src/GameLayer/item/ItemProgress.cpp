#include "GameLayer/item/ItemProgress.h"

#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/GameProgress.h"

namespace {

constexpr int kStatEquipmentLost = 4;
constexpr int kStatOthersLost = 6;
constexpr int kMoneyKind = 11;

template <typename Rule>
void keepBest(int which, const ItemRecord& candidate, Rule rule)
{
    ItemRecord stored = progGetBestItem(which);
    (stored.*rule)(candidate);
    stored.WriteBytes(progGetBestItemImage(which));
}

} // namespace

ItemRecord progGetBestItem(int which)
{
    ItemRecord record;
    record.ReadBytes(progGetBestItemImage(which == 0 ? 0 : 1));
    return record;
}

void progRecordBestItem1(ItemRecord item)
{
    keepBest(0, item, &ItemRecord::KeepHighest);
}

void progRecordBestItem2(ItemRecord item)
{
    keepBest(1, item, &ItemRecord::KeepLowest);
}

void progCountItemLost(const ItemRecord* item)
{
    if (!item)
        return;
    int itemClass = item->GetClass();
    if (itemClass == 1 || itemClass == 2)
        progIncStat(kStatEquipmentLost);
    else if (itemGetDefinition(item->id).GetKind() != kMoneyKind)
        progIncStat(kStatOthersLost);
}
