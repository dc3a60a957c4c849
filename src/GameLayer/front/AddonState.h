// The add-ons' state: nine switches (a copy of the player's choices in the
// system data record), two marks set when add-ons 1 and 5 are given, and the
// use counters of the fourteen key items. The marks and the counters are
// saved with the game: they live in the save's add-on fields.
#pragma once

#include <cstdint>

inline constexpr int kAddonCount = 9;
inline constexpr int kKeyItemCount = 14;
// The key items in counter order.
inline constexpr std::uint16_t kKeyItems[kKeyItemCount] = {303, 304, 305, 306, 307, 308, 309,
                                                           310, 311, 312, 313, 325, 326, 327};

// Switch i (0..8): 1 on. Out of range reads 0.
int addonGetSwitch(int i);
// Sets the switch of every system-data flag 0..8 that is set; clears none.
void addonRefreshSwitches();
void addonClearSwitches();

// The key item's counter index, or kKeyItemCount when the item is no key item.
int keyItemIndex(int item);
// Adds n to the item's use counter (held within 0..255) and returns its
// index, or kKeyItemCount when the item is no key item.
int statAddByKey(int item, int n);
int keyItemUseCount(int item); // 0 for an item that is no key item

// The save's accessors.
void addonCopyCountersOut(std::uint8_t* out); // 14 bytes
void addonCopyCountersIn(const std::uint8_t* in);
int addonGetMarkA();
void addonSetMarkA(int value);
void addonSetMarkB(int value);
int addonGetMarkB();
