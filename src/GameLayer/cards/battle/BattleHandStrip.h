// The battle screen's three list windows: the hand strip under the field
// with player 0's hand, the discard-pile viewer (one player's pile as a grid
// of 4 x 2 visible cards), and the item list of the items the player carries
// into battle; and the inputs that choose cards in them for an ability.
//
// Windows are placed in layout units, drawn from the battle sheet and the
// card pictures of the battle; an open operation does nothing without a battle.
#pragma once

#include <cstdint>

// Hand choose-input results.
inline constexpr int kHandChooseCard = 14;   // the selected hand card (hand list's selected index)
inline constexpr int kHandChooseCancel = 15; // cancel on the selected card
inline constexpr int kHandChooseOk = 16;     // the OK button
// Discard choose-input results.
inline constexpr int kDiscardChooseCard = 2;   // the card under the viewer's cursor
inline constexpr int kDiscardChooseCancel = 3; // cancel on the card under the cursor
inline constexpr int kDiscardChooseOk = 5;     // the OK button

// The hand window (only while the hand list has none; the hand list is
// reset first). Its opening sets the hand list's open bit; its closing
// clears it and, once done, choose mode.
void batOpenHandWindow();
void batCloseHandWindow();
// The hand list in choose mode: drag and view cleared, the per-card marks
// cleared, a tap chooses.
void batResetHandChoose();
// The discard viewer of player p (replacing an open one and closing the OK
// button); mode bit 2 shows the choice marks, which are cleared when it opens.
void batOpenDiscardViewer(int p, std::uint32_t mode);
void batCloseDiscardViewer();
// The per-frame inputs while an ability asks player 0 to choose: 0 nothing,
// else one of the results above.
int batChooseHandInput();
int batDiscardChooseInput();

// The item list: one row per item slot of the battle item set (at most
// seven), the item information window, the back window and the OK button.
void batOpenItemList();
void batCloseItemList();
// Each frame while open: the drawn position eases to the scroll and the rows follow.
void batUpdateItemList();
// The information window shows the help text of the cursor slot's item.
void batShowItemInfo();
// The item slots the list shows: the set's slot count, at most seven.
std::int32_t batItemSlotCount();
