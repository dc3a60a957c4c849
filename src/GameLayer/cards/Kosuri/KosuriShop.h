// The two parts built around the scratch game. The scratch shop (part 10):
// the player picks a deck or the loose stock, then a card and a count in the
// card selection panel, pays, plays the scratch (or skips it with tickets)
// and sees the transformed card; it loops back to the card selection until
// the player backs out of the deck selection. The scratch-only part (part
// 11) plays the scratch once, untimed, on the card 301510 and transforms one
// copy of it. Each runs as a task with a step per frame and returns to the
// part beneath when it ends.
#pragma once

#include <cstdint>

#include "GameLayer/cards/Kosuri/KosuriPlay.h"
#include "GameLayer/cards/Utility/VxSlotSelect.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"

inline constexpr std::int32_t kPartKosuriShop = 10;
inline constexpr std::int32_t kPartKosuriOnly = 11;
// The card the scratch-only part scratches.
inline constexpr std::uint32_t kKosuriOnlyCard = 301510;

struct KosuriShopWork {
    std::int32_t step;
    VxDeckSelectRecord deckSelect;
    VxKosuriWork scratch;
    std::int32_t deck; // -1 for the stock
    const std::uint8_t* card;
    std::int32_t count;
    TiListPosition saved; // the card selection panel's list position
    std::int32_t plays;   // scratch plays finished in this visit
};

struct KosuriOnlyWork {
    std::int32_t step;
    VxKosuriWork scratch;
    const std::uint8_t* card;
};

bool VxExecKosuriShop(std::int32_t arg, void* object);
bool VxExecKosuriOnly(std::int32_t arg, void* object);
// The running parts' works, or null.
KosuriShopWork* VxKosuriShopGetWork();
KosuriOnlyWork* VxKosuriOnlyGetWork();

// One frame of each part's steps: 1 when the part ends.
std::int32_t VxKosuriShopStep(KosuriShopWork* work);
std::int32_t VxKosuriOnlyStep(KosuriOnlyWork* work);

// Registers parts 10 and 11 with the part shift.
void vxRegisterKosuriParts();
