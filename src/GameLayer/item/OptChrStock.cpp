/*
 * Holds support-character ids in an array supplied by the caller, with an optional parallel array
 * of counts. Adding offers the id to the sub-stocks first, then raises an existing stack, and only
 * then appends at length_. Removal writes id 0 into an entry, and Compact closes such gaps and
 * shortens the length. Init drops the sub-stocks, so SetSubStock has to follow it.
 */
#include "GameLayer/item/OptChrStock.h"

#include <utility>

#include "GameLayer/chr/ChrTables.h"

bool optChrIsValidId(int id)
{
    return id >= 1 && id <= chrGetSupRecordCount();
}

void OptChrStock::Init(std::uint16_t* ids, std::uint16_t capacity, std::uint16_t* counts, bool stackable)
{
    ids_ = ids;
    counts_ = counts;
    // Without an id array the capacity is 0, which keeps Clear, Add and SetId from touching the
    // null pointer.
    capacity_ = ids ? capacity : 0;
    stackable_ = stackable ? 1 : 0;
    for (int i = 0; i < kSubStocks; ++i) {
        subStocks_[i] = nullptr;
        subFilters_[i] = nullptr;
    }
    Clear();
}

void OptChrStock::SetSubStock(int slot, OptChrStock* stock, OptChrFilter filter)
{
    if (slot < 0 || slot >= kSubStocks)
        return;
    subStocks_[slot] = stock;
    subFilters_[slot] = filter;
}

OptChrStock* OptChrStock::subStockFor(int id)
{
    // A slot counts only when both its stock and its filter are set; the lowest accepting slot
    // wins.
    for (int i = 0; i < kSubStocks; ++i)
        if (subStocks_[i] && subFilters_[i] && subFilters_[i](subStocks_[i], id))
            return subStocks_[i];
    return nullptr;
}

bool OptChrStock::Add(int id, int n)
{
    if (!optChrIsValidId(id))
        return false;
    if (OptChrStock* sub = subStockFor(id))
        return sub->Add(id, 1);
    // Only a stacking stock looks for the id; a plain one goes on to append, so duplicates take
    // separate entries.
    if (stacks()) {
        int i = Find(id);
        if (i >= 0) {
            setCountAt(i, countAt(i) + n);
            return true;
        }
    }
    if (length_ >= capacity_)
        return false;
    ids_[length_] = static_cast<std::uint16_t>(id);
    if (stacks())
        setCountAt(length_, n);
    ++length_;
    return true;
}

bool OptChrStock::CanAdd(int id, int n)
{
    if (!optChrIsValidId(id))
        return false;
    if (OptChrStock* sub = subStockFor(id))
        return sub->CanAdd(id, 1);
    if (stacks()) {
        int i = Find(id);
        // With 97 held, adding 2 gives 99 and fits, while adding 3 does not. An existing stack
        // needs no free entry, so this is decided before the capacity.
        if (i >= 0)
            return countAt(i) <= kCountLimit - 1 && countAt(i) + n <= kCountLimit;
    }
    return length_ < capacity_;
}

bool OptChrStock::Remove(int i, bool compact, int n)
{
    if (i < 0 || i >= length_)
        return false;
    // Of a stack of 5, removing 2 leaves 3, while removing 5 empties the entry.
    if (stacks() && countAt(i) > n) {
        setCountAt(i, countAt(i) - n);
    } else {
        ids_[i] = 0;
        setCountAt(i, 0);
    }
    // Without compacting, the emptied entry stays as id 0 within the length, so the indices of the
    // others hold.
    if (compact)
        Compact();
    return true;
}

void OptChrStock::DecrementAll()
{
    for (int i = 0; i < length_; ++i) {
        if (stacks() && countAt(i) > 1) {
            setCountAt(i, countAt(i) - 1);
        } else {
            ids_[i] = 0;
            setCountAt(i, 0);
        }
    }
    // Compacting waits until the loop is over, because moving entries during it would shift some
    // past the index.
    Compact();
}

int OptChrStock::Find(int id) const
{
    for (int i = 0; i < length_; ++i)
        if (ids_[i] == id)
            return i;
    return -1;
}

int OptChrStock::GetId(int i) const
{
    return i >= 0 && i < length_ ? ids_[i] : -1;
}

int OptChrStock::GetCount(int i) const
{
    return i >= 0 && i < length_ ? countAt(i) : 0;
}

void OptChrStock::SetId(int i, std::uint16_t id)
{
    if (i >= 0 && i < capacity_)
        ids_[i] = id;
}

void OptChrStock::Clear()
{
    for (int i = 0; i < capacity_; ++i) {
        ids_[i] = 0;
        setCountAt(i, 0);
    }
    length_ = 0;
}

void OptChrStock::Compact()
{
    // Entries move down in place: ids 5, 0, 7 become 5, 7, the last place is zeroed and the length
    // drops from 3 to 2.
    int to = 0;
    for (int from = 0; from < length_; ++from) {
        if (ids_[from] == 0)
            continue;
        if (to != from) {
            ids_[to] = ids_[from];
            if (stacks())
                setCountAt(to, countAt(from));
        }
        ++to;
    }
    for (int i = to; i < length_; ++i) {
        ids_[i] = 0;
        setCountAt(i, 0);
    }
    length_ = static_cast<std::uint16_t>(to);
}

void OptChrStock::Sort()
{
    // Gaps must go first, or their zeros would sort to the front.
    Compact();
    for (int pass = 0; pass < length_ - 1; ++pass) {
        for (int j = 1; j < length_ - pass; ++j) {
            // The strict comparison leaves equal ids in their order, and counts are swapped along
            // with their ids.
            if (ids_[j] < ids_[j - 1]) {
                std::swap(ids_[j], ids_[j - 1]);
                if (stacks())
                    std::swap(counts_[j], counts_[j - 1]);
            }
        }
    }
}

void OptChrStock::Export(std::uint16_t* ids, std::uint16_t* counts, int n, std::uint32_t* stackable) const
{
    for (int i = 0; i < n; ++i) {
        bool held = i < capacity_;
        if (ids)
            ids[i] = held ? ids_[i] : 0;
        if (counts)
            counts[i] = held ? static_cast<std::uint16_t>(countAt(i)) : 0;
    }
    if (stackable)
        *stackable = stackable_;
}

void OptChrStock::ImportCounts(const std::uint16_t* ids, const std::uint16_t* counts, int n, std::uint32_t stackable)
{
    if (ids && counts) {
        for (int i = 0; i < n; ++i)
            if (optChrIsValidId(ids[i]))
                Add(ids[i], counts[i]);
    }
    stackable_ = stackable;
}

void OptChrStock::ImportIds(const std::uint16_t* ids, int n)
{
    // The flag is set before adding, so a repeated id raises its count when the stock has a count
    // array: 4, 4 becomes one entry with count 2.
    stackable_ = 1;
    if (!ids)
        return;
    for (int i = 0; i < n; ++i)
        if (optChrIsValidId(ids[i]))
            Add(ids[i], 1);
}

OptChrStock* optChrGetPartyStock()
{
    static OptChrStockStorage<5, false> party;
    return &party.stock;
}

OptChrStock* optChrGetOwnedStock()
{
    static OptChrStockStorage<50, true> owned;
    return &owned.stock;
}
