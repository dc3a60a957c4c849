// The progress record's operations on item records. The record keeps its two
// best items as stored 164-byte images; these read one into an item record,
// apply the ranking and store it back.
#pragma once

#include "GameLayer/item/ItemRecord.h"

// Offers a copy to the first best item (kept by ItemRecord::KeepHighest) and
// to the second (kept by ItemRecord::KeepLowest).
void progRecordBestItem1(ItemRecord item);
void progRecordBestItem2(ItemRecord item);
// The stored best item of the first (0) or second (1) ranking.
ItemRecord progGetBestItem(int which);

// Counts a picked-up item in the statistics: equipment (class 1 or 2) in
// counter 3, any other item but money in counter 5; money (kind 11) adds its
// amount to counter 7 (up to its cap) and to the run's money picked up.
// Null counts nothing.
void progCountItemPicked(const ItemRecord* item);
// Counts a lost item in the statistics: equipment (class 1 or 2) in counter
// 4, money (kind 11) nowhere, anything else in counter 6. Null counts nothing.
void progCountItemLost(const ItemRecord* item);
