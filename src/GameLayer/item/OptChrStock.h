// Support-character stocks: lists of support-character ids, the companions the
// player owns or takes along. A stackable stock keeps one entry per id with a
// count (1..99 through CanAdd); a plain one keeps one entry per id added. The
// game keeps the party (5, plain) and the owned companions (50, stackable);
// the shop screen keeps one of its own (300, stackable).
//
// Valid ids are 1..n, n the number of support-character records; every
// operation that takes an id refuses the others. Like item boxes, a stock
// works on arrays given to Init and never allocates.
#pragma once

#include <cstdint>

class OptChrStock;
// Decides whether a sub-stock takes an id.
using OptChrFilter = bool (*)(OptChrStock* stock, int id);

class OptChrStock {
public:
    static constexpr int kSubStocks = 5;
    static constexpr int kCountLimit = 99;

    // Takes the arrays (counts may be null for a stock that never stacks),
    // zeroes them, length 0, no sub-stocks.
    void Init(std::uint16_t* ids, std::uint16_t capacity, std::uint16_t* counts, bool stackable);
    // A sub-stock takes every id its filter accepts (the first such slot wins).
    void SetSubStock(int slot, OptChrStock* stock, OptChrFilter filter);

    int GetLength() const { return length_; }
    int GetCapacity() const { return capacity_; }
    bool IsStackable() const { return stackable_ != 0; }

    // Adds n of the id: a stackable stock raises the id's entry (no upper
    // check) or appends one; a plain stock appends the id (again if present).
    // False for an invalid id or a full stock.
    bool Add(int id, int n);
    // Whether the id fits: an existing stackable entry only up to 99 in all.
    bool CanAdd(int id, int n);
    // Lowers entry i by n (a plain entry, or a count not above n, is emptied).
    // False when i is not below the length.
    bool Remove(int i, bool compact, int n);
    // Every count above 1 drops by one and the others are emptied (a plain
    // stock is emptied whole); then the stock is compacted.
    void DecrementAll();

    int Find(int id) const;  // -1 when none
    int GetId(int i) const;  // -1 when i is not below the length
    int GetCount(int i) const; // 0 when i is not below the length
    // Stores id in entry i when i is below the capacity; the length stays.
    void SetId(int i, std::uint16_t id);
    void Clear();
    // Drops the entries of id 0, keeping the order of the others.
    void Compact();
    // Compacts, then orders the entries by id (a stable bubble sort).
    void Sort();

    // The first n ids and counts (entries past the capacity come out 0) and
    // the stackable flag, for the save code.
    void Export(std::uint16_t* ids, std::uint16_t* counts, int n, std::uint32_t* stackable) const;
    // Adds each stored valid id with its count as Add does under the current
    // flag (what a full stock cannot take is dropped), then takes the flag.
    void ImportCounts(const std::uint16_t* ids, const std::uint16_t* counts, int n, std::uint32_t stackable);
    // Older saves: makes the stock stackable and adds each valid id once.
    void ImportIds(const std::uint16_t* ids, int n);

private:
    std::uint16_t* ids_ = nullptr;
    std::uint16_t capacity_ = 0;
    std::uint16_t length_ = 0;
    std::uint16_t* counts_ = nullptr;
    std::uint32_t stackable_ = 0;
    OptChrStock* subStocks_[kSubStocks] = {};
    OptChrFilter subFilters_[kSubStocks] = {};

    bool stacks() const { return stackable_ != 0 && counts_ != nullptr; }
    int countAt(int i) const { return counts_ ? counts_[i] : 0; }
    void setCountAt(int i, int n)
    {
        if (counts_)
            counts_[i] = static_cast<std::uint16_t>(n);
    }
    OptChrStock* subStockFor(int id);
};

// A stock together with the arrays it works on.
template <int Capacity, bool Stackable>
struct OptChrStockStorage {
    std::uint16_t ids[Capacity];
    std::uint16_t counts[Capacity];
    OptChrStock stock;
    OptChrStockStorage() { stock.Init(ids, Capacity, counts, Stackable); }
};

// The game's two stocks.
OptChrStock* optChrGetPartyStock(); // 5 entries, plain
OptChrStock* optChrGetOwnedStock(); // 50 entries, stackable

// True for a support-character id 1..n (n = the number of support records).
bool optChrIsValidId(int id);
