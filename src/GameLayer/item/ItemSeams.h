// What the item code asks of its neighbours: the game progress record and the
// window system's digit text. Neither is built yet, so a small in-memory
// stand-in with the same rules answers here; tests read and reset it. When the
// real operations exist the item code calls them directly and this goes.
#pragma once

#include <cstddef>
#include <cstdint>

struct ItemRecord;

namespace progress_seam {

// Obtained-item bits (bit n for item id n).
bool progTestFlag2(int n);
void progSetFlag2(int n, bool on);
// Statistics counters 0..19, each at most 99,999,999.
std::uint32_t progGetStat(int i);
void progSetStat(int i, std::uint32_t value);
// Offers a copy to the first (highest) and second (lowest) best-item record.
void progRecordBestItem1(ItemRecord item);
void progRecordBestItem2(ItemRecord item);
// Counts a lost item: counter 4 for equipment, none for money, else counter 6.
void progCountItemLost(const ItemRecord* item);

// The stand-in's own: the two best-item records, the obtained count, a reset.
const ItemRecord& standInBestItem(int which);
int standInObtainedCount();
void standInReset();

} // namespace progress_seam

namespace window_seam {

// Writes n (0 or more) in decimal, each digit as the narrow or the wide digit
// text, always terminated within size.
void digitTextFormat(int n, char* out, std::size_t size, bool wide);

} // namespace window_seam
