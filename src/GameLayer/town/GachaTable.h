// The gacha's prizes: a weighted table of the master data (sub-file 25),
// each record an item with its rarity and a cumulative weight bound. A draw
// takes a number from 1 to the total weight (the last record's bound) and
// gives the record whose range holds it: record 0 covers 1 up to its bound,
// record i the numbers above record i - 1's bound up to its own.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kGachaTableCapacity = 200;
inline constexpr std::size_t kGachaRecordSize = 8;

struct GachaRecord {
    std::uint16_t item;
    std::uint16_t unused;
    std::uint16_t bound;  // cumulative weight
    std::uint16_t rarity; // 0, 1 or 2
};

// Handler of sub-file 25: a length above 0 and a whole number of records
// clears the table and takes the records, the first 200 of a longer
// sub-file (reported), and the total weight (the last kept record's bound);
// any other length is refused and the table kept.
bool gachaLoadTable(const void* data, std::int32_t length);
// The boot reset: the table, its count and the total weight to 0.
void gachaResetTable();
int gachaTableCount();
GachaRecord gachaTableRecord(int i); // zeros out of range

// Draws once (mgsRandInt (1, total)); the drawn id and rarity are kept
// until the next draw. Returns the drawn item id (0 for an empty table).
std::uint16_t gachaDraw();
std::uint16_t gachaGetDrawnItem();
int gachaGetRarity();
// Whether the storage can take one of the drawn item.
bool gachaCanStore();
// Adds one of the drawn item to the storage when it can take it (obtained
// in the progress) and checks the present dictionary's completion; false
// when it could not.
bool gachaStoreDrawnItem();
