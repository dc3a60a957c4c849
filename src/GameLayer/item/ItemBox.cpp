/*
 * Keeps stacks of item records in fixed arrays supplied from outside and moves them between the
 * game's boxes. Add is the central path: a record goes to a sub-box that accepts it, else joins an
 * equal entry, else is appended at the length. Removals may leave gaps of id 0, which Compact
 * closes, so an index held across a compacting call may point at another entry. The four shared
 * boxes are function-local statics; the run copy takes the bag's contents at one call and hands
 * them back at another.
 */
#include "GameLayer/item/ItemBox.h"

#include <cstring>
#include <utility>

#include "GameLayer/item/ItemProgress.h"
#include "GameLayer/item/ItemTables.h"

namespace {

constexpr std::uint16_t kItemEffectSaveBag = 46; // used up in place of losing the bag

} // namespace

void ItemBox::Init(ItemRecord* records, std::uint16_t capacity, std::uint16_t* counts)
{
    records_ = records;
    counts_ = counts;
    // With either array missing the capacity is 0, so Clear touches nothing and Add finds no free
    // entry. It has to be set before Clear, which walks the whole capacity.
    capacity_ = records && counts ? capacity : 0;
    for (int i = 0; i < kSubBoxes; ++i) {
        subBoxes_[i] = nullptr;
        subFilters_[i] = nullptr;
    }
    Clear();
}

void ItemBox::SetSubBox(int slot, ItemBox* box, ItemBoxFilter filter)
{
    if (slot < 0 || slot >= kSubBoxes)
        return;
    subBoxes_[slot] = box;
    subFilters_[slot] = filter;
}

ItemRecord* ItemBox::GetItem(int i)
{
    return inRange(i) ? &records_[i] : nullptr;
}

const ItemRecord* ItemBox::GetItem(int i) const
{
    return inRange(i) ? &records_[i] : nullptr;
}

void ItemBox::CopyItem(ItemRecord* out, int i) const
{
    if (!out)
        return;
    if (inRange(i))
        *out = records_[i];
    else
        out->InitFromId(0);
}

int ItemBox::GetCount(int i) const
{
    return inRange(i) ? counts_[i] : 0;
}

bool ItemBox::SetCount(int i, int n)
{
    if (!inRange(i))
        return false;
    // Kept in 16 bits, so 65536 would be stored as 0. Setting 0 does not empty the record;
    // RemoveCount does that.
    counts_[i] = static_cast<std::uint16_t>(n);
    return true;
}

ItemBox* ItemBox::subBoxFor(const ItemRecord& record)
{
    for (int i = 0; i < kSubBoxes; ++i)
        if (subBoxes_[i] && subFilters_[i] && subFilters_[i](subBoxes_[i], &record))
            return subBoxes_[i];
    return nullptr;
}

bool ItemBox::Add(const ItemRecord& record, bool registerItem, int n)
{
    if (record.id == 0)
        return false;
    if (record.id == ItemRecord::kMoneyItemId) {
        if (registerItem)
            itemMarkObtained(record.id);
        // Success without an entry: after true for money, a search of the box does not find the
        // record.
        return true;
    }
    if (ItemBox* sub = subBoxFor(record))
        return sub->Add(record, true, 1);
    int equal = FindRecord(record);
    if (equal >= 0) {
        counts_[equal] = static_cast<std::uint16_t>(counts_[equal] + n);
    } else if (length_ < capacity_) {
        records_[length_] = record;
        // The place just past the length has count 0, as Clear and Compact leave it, so adding n
        // sets it to n. Code that shortens the box must zero what it drops, or old counts would
        // leak into new entries.
        counts_[length_] = static_cast<std::uint16_t>(counts_[length_] + n);
        ++length_;
    } else {
        return false;
    }
    if (registerItem) {
        itemMarkObtained(record.id);
        itemOfferBestItems(record);
    }
    return true;
}

bool ItemBox::AddById(std::uint16_t id, bool registerItem, int n)
{
    ItemRecord record;
    record.InitFromId(id);
    return Add(record, registerItem, n);
}

bool ItemBox::CanAdd(const ItemRecord& record, int n)
{
    if (record.id == 0)
        return false;
    if (record.id == ItemRecord::kMoneyItemId)
        return true;
    if (ItemBox* sub = subBoxFor(record))
        return sub->CanAdd(record, 1);
    int equal = FindRecord(record);
    // The first test matters only for n of 0 or less: a full stack is refused even then. With 7 in
    // the stack, n 2 gives 9 and fits, n 3 gives 10 and does not.
    if (equal >= 0)
        return counts_[equal] <= kStackLimit - 1 && counts_[equal] + n <= kStackLimit;
    return length_ < capacity_;
}

bool ItemBox::CanAddById(std::uint16_t id, int n)
{
    ItemRecord record;
    record.InitFromId(id);
    return CanAdd(record, n);
}

bool ItemBox::RemoveCount(int i, bool compact, int n)
{
    if (!inRange(i))
        return false;
    // With a count of 3, n 3 or more empties the entry and n 2 leaves 1. Without compact the gap
    // and the length stay, so the indexes of the other entries still hold.
    if (counts_[i] <= n) {
        records_[i].Clear();
        counts_[i] = 0;
    } else {
        // n comes from scripts as well: the difference is taken in 64 bits,
        // so a count of -2^31 cannot overflow; it is kept in 16 bits as ever.
        counts_[i] = static_cast<std::uint16_t>(static_cast<std::int64_t>(counts_[i]) - n);
    }
    if (compact)
        Compact();
    return true;
}

void ItemBox::Compact()
{
    // The write position never passes the read position, so no entry is overwritten before it is
    // read. Ids 5, 0, 7 become 5, 7 with length 2, and the second loop clears the third place.
    int to = 0;
    for (int from = 0; from < length_; ++from) {
        if (records_[from].id == 0)
            continue;
        if (to != from) {
            records_[to] = records_[from];
            counts_[to] = counts_[from];
        }
        ++to;
    }
    for (int i = to; i < length_; ++i) {
        records_[i].Clear();
        counts_[i] = 0;
    }
    length_ = static_cast<std::uint16_t>(to);
}

void ItemBox::Sort()
{
    Compact();
    // Each pass carries the highest remaining id to the end, so the next one stops a place
    // earlier. Only a strictly lower id swaps, which keeps equal ids in order; record and count
    // must move together.
    for (int pass = 0; pass < length_ - 1; ++pass) {
        for (int a = 1; a < length_ - pass; ++a) {
            if (records_[a].id < records_[a - 1].id) {
                std::swap(records_[a], records_[a - 1]);
                std::swap(counts_[a], counts_[a - 1]);
            }
        }
    }
}

void ItemBox::Clear()
{
    // Walks the capacity, not the length, because Init calls this on arrays whose contents are not
    // yet set.
    for (int i = 0; i < capacity_; ++i) {
        records_[i].Clear();
        counts_[i] = 0;
    }
    length_ = 0;
}

int ItemBox::FindRecord(const ItemRecord& record) const
{
    for (int i = 0; i < length_; ++i)
        if (records_[i].Equals(record))
            return i;
    return -1;
}

int ItemBox::FindById(std::uint16_t id) const
{
    // Id 0 would match a gap left by a removal without compacting.
    for (int i = 0; i < length_; ++i)
        if (records_[i].id == id)
            return i;
    return -1;
}

int ItemBox::FindEquippedIndex(int itemClass) const
{
    if (itemClass == 0)
        return -1;
    for (int i = 0; i < length_; ++i)
        if (records_[i].IsEquipped() && records_[i].GetClass() == itemClass)
            return i;
    return -1;
}

ItemRecord* ItemBox::FindEquipped(int itemClass)
{
    int i = FindEquippedIndex(itemClass);
    // Points into the box itself: after Compact or Sort another record may stand there.
    return i >= 0 ? &records_[i] : nullptr;
}

void ItemBox::ClearMarks()
{
    for (int i = 0; i < length_; ++i)
        records_[i].mark2 = 0;
}

void ItemBox::LoseItems(bool keepEquipped, bool countLoss)
{
    for (int i = 0; i < length_; ++i) {
        // The whole box is searched before anything is lost, so the item's position does not
        // matter. The id test comes first to keep gaps away from the definition lookup.
        if (records_[i].id != 0 && itemGetDefinition(records_[i].id).GetEffectCode() == kItemEffectSaveBag) {
            RemoveCount(i, true, 1);
            return;
        }
    }
    for (int i = 0; i < length_; ++i) {
        ItemRecord& record = records_[i];
        if (record.id == 0)
            continue; // a gap left by an earlier removal: nothing to lose
        // Tested before the mark, so an equipped entry that is kept also keeps its mark.
        if (keepEquipped && record.IsEquipped())
            continue;
        if (record.mark != 0) {
            record.mark = 0;
            continue;
        }
        // Counted while the record is still filled, and once per entry whatever its stack count.
        if (countLoss)
            progCountItemLost(&record);
        record.Clear();
        counts_[i] = 0;
    }
    // Left until after the loop: closing gaps inside it would move entries under i and skip some.
    Compact();
}

void ItemBox::Export(ItemRecord* records, std::uint16_t* counts, int n) const
{
    if (!records || !counts)
        return;
    for (int i = 0; i < n; ++i) {
        if (i < capacity_) {
            records[i] = records_[i];
            counts[i] = counts_[i];
        } else {
            records[i].Clear();
            counts[i] = 0;
        }
    }
}

void ItemBox::Import(const ItemRecord* records, const std::uint16_t* counts, int n)
{
    if (!records || !counts)
        return;
    // Nothing is cleared first: stored records merge into what the box holds and may land at other
    // indexes.
    for (int i = 0; i < n; ++i)
        if (records[i].id != 0)
            Add(records[i], true, counts[i]);
}

ItemBox* itemGetBag()
{
    static ItemBoxStorage<24> bag;
    return &bag.box;
}

ItemBox* itemGetStorage()
{
    static ItemBoxStorage<800> storage;
    return &storage.box;
}

ItemBox* itemGetSaveBox()
{
    static ItemBoxStorage<1000> saveBox;
    return &saveBox.box;
}

ItemBox* itemGetRunCopy()
{
    static ItemBoxStorage<24> runCopy;
    return &runCopy.box;
}

void itemBoxResetAll()
{
    itemGetBag()->Clear();
    itemGetStorage()->Clear();
    itemGetSaveBox()->Clear();
    itemGetRunCopy()->Clear();
}

void itemCopyBagForRun()
{
    ItemBox* bag = itemGetBag();
    ItemBox* copy = itemGetRunCopy();
    // Without this Add would pile the counts onto the previous copy. Gaps in the bag are refused
    // by Add, so indexes in the copy may differ.
    copy->Clear();
    for (int i = 0; i < bag->GetLength(); ++i)
        copy->Add(*bag->GetItem(i), true, bag->GetCount(i));
}

void itemRefillBag()
{
    ItemBox* bag = itemGetBag();
    ItemBox* copy = itemGetRunCopy();
    // Drops whatever the bag gained since the copy was taken. Its sub-boxes stay attached, so Add
    // can still route a record into one.
    bag->Clear();
    for (int i = 0; i < copy->GetLength(); ++i)
        if (copy->GetItem(i)->id != 0)
            bag->Add(*copy->GetItem(i), true, copy->GetCount(i));
    copy->Clear();
}
