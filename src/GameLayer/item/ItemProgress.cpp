/*
 * Feeds item records into the game progress: the two best-item rankings and the counters of items
 * picked up and lost. A best item exists only as a stored byte image, so an offer decodes it, lets
 * the ranking rule in ItemRecord decide and encodes the result again. The counting functions look
 * at the class first and at the kind only for items that are not equipment.
 */
#include "GameLayer/item/ItemProgress.h"

#include <algorithm>
#include <cstdint>

#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"

namespace {

constexpr int kStatEquipmentPicked = 3;
constexpr int kStatOthersPicked = 5;
constexpr int kStatMoneyPicked = 7;
constexpr int kStatEquipmentLost = 4;
constexpr int kStatOthersLost = 6;
constexpr int kMoneyKind = 11;

// rule is KeepHighest or KeepLowest, run on the decoded copy. The image changes only through the
// write at the end, which also happens when the rule keeps the old item.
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

void progCountItemPicked(const ItemRecord* item)
{
    if (!item)
        return;
    int itemClass = item->GetClass();
    if (itemClass == 1 || itemClass == 2) {
        progIncStat(kStatEquipmentPicked);
    } else if (itemGetDefinition(item->id).GetKind() == kMoneyKind) {
        std::uint64_t amount = static_cast<std::uint64_t>(std::max(item->money, 0));
        // The sum is taken in 64 bits so that it can't wrap before the cap is applied. A negative
        // amount has already become 0, and the run receives the uncapped amount.
        std::uint64_t sum = progGetStat(kStatMoneyPicked) + amount;
        progSetStat(kStatMoneyPicked, static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, kStatMax)));
        runAddMoneyPicked(amount);
    } else {
        progIncStat(kStatOthersPicked);
    }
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
