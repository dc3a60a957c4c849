// Item boxes: fixed-capacity arrays of item records with a stack count per
// entry. The bag, the town storage, the save code's box and the copy of the
// bag taken when a dungeon run starts are static boxes; screens may make
// more (the shop keeps one of 300) with the same operations.
//
// A box never allocates: it works on two arrays (records and counts) given to
// Init. Entries 0..length-1 are in use; an entry emptied in the middle keeps
// its place (id 0, count 0) until Compact runs; entries from length on are
// zero. Stacks are held to 9 by callers that ask CanAdd; Add itself does not
// enforce it. The money item is never stored: adding it only marks it as
// obtained.
#pragma once

#include <cstdint>

#include "GameLayer/item/ItemRecord.h"

class ItemBox;
// Decides whether a sub-box takes a record.
using ItemBoxFilter = bool (*)(ItemBox* box, const ItemRecord* record);

class ItemBox {
public:
    static constexpr int kSubBoxes = 6;
    static constexpr int kStackLimit = 9;

    // Takes the two arrays of capacity entries, zeroes them, length 0, no sub-boxes.
    void Init(ItemRecord* records, std::uint16_t capacity, std::uint16_t* counts);
    // A sub-box takes every new item its filter accepts (the first such slot wins).
    void SetSubBox(int slot, ItemBox* box, ItemBoxFilter filter);

    int GetLength() const { return length_; }
    int GetCapacity() const { return capacity_; }

    // Entry i, null when i is not below the length.
    ItemRecord* GetItem(int i);
    const ItemRecord* GetItem(int i) const;
    // Entry i, or an empty record when i is out of range.
    void CopyItem(ItemRecord* out, int i) const;
    int GetCount(int i) const; // 0 out of range
    bool SetCount(int i, int n);

    // Adds n of the record: merges with an equal entry or takes a new one
    // (false for id 0 or a full box, and nothing is registered then). With
    // registerItem the id is marked as obtained and equipment of class 1 or 2
    // is offered to both best-item records.
    bool Add(const ItemRecord& record, bool registerItem, int n);
    bool AddById(std::uint16_t id, bool registerItem, int n);
    // Whether n more fit: an equal stack only up to 9 in all.
    bool CanAdd(const ItemRecord& record, int n);
    bool CanAddById(std::uint16_t id, int n);

    // Lowers count i by n; a count not above n clears the entry. False when i
    // is not below the length.
    bool RemoveCount(int i, bool compact, int n);
    // Drops the entries of id 0, keeping the order of the others.
    void Compact();
    // Compacts, then orders the entries by id (a stable bubble sort).
    void Sort();
    // Zeroes every record and count; length 0.
    void Clear();

    int FindRecord(const ItemRecord& record) const; // -1 when none
    int FindById(std::uint16_t id) const;           // -1 when none
    // The first equipped entry of the class (1 or 2); null for class 0 or none.
    ItemRecord* FindEquipped(int itemClass);
    int FindEquippedIndex(int itemClass) const;
    // mark2 of every entry to 0.
    void ClearMarks();

    // The loss of the box's contents: one unit of the first item with effect
    // code 46 is used up instead, if there is one; otherwise every entry not
    // kept (equipped ones with keepEquipped) and not marked is lost (counted
    // in the statistics when countLoss), and marked ones lose their mark.
    void LoseItems(bool keepEquipped, bool countLoss);

    // The first n records and counts, for the save code (entries past the
    // capacity come out empty).
    void Export(ItemRecord* records, std::uint16_t* counts, int n) const;
    // Adds n stored records with their counts as Add does with registering;
    // records of id 0 are skipped and what a full box cannot take is dropped.
    void Import(const ItemRecord* records, const std::uint16_t* counts, int n);

private:
    ItemRecord* records_ = nullptr;
    std::uint16_t capacity_ = 0;
    std::uint16_t length_ = 0;
    std::uint16_t* counts_ = nullptr;
    ItemBox* subBoxes_[kSubBoxes] = {};
    ItemBoxFilter subFilters_[kSubBoxes] = {};

    bool inRange(int i) const { return i >= 0 && i < length_; }
    ItemBox* subBoxFor(const ItemRecord& record);
};

// A box together with the arrays it works on: the static boxes, a screen's
// own box.
template <int Capacity>
struct ItemBoxStorage {
    ItemRecord records[Capacity];
    std::uint16_t counts[Capacity];
    ItemBox box;
    ItemBoxStorage() { box.Init(records, Capacity, counts); }
};

// The static boxes.
ItemBox* itemGetBag();      // 24 entries: what the player carries
ItemBox* itemGetStorage();  // 800 entries: the town storage
ItemBox* itemGetSaveBox();  // 1000 entries: filled and cleared by the save code
ItemBox* itemGetRunCopy();  // 24 entries: the bag as the current run started
// Empties the four static boxes.
void itemBoxResetAll();

// The run copy becomes equal to the bag.
void itemCopyBagForRun();
// The bag becomes equal to the run copy, which is then emptied.
void itemRefillBag();
