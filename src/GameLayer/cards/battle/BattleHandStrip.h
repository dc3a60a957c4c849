// The hand strip window, the discard-pile viewer and the inputs that choose
// cards in them for an ability. The bodies are a stand-in until the battle
// screen is built (BattleScreenStandIn.cpp; tests feed the inputs through
// BattleScreenStandIn.h).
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

// The hand window (only while the hand list has none).
void batOpenHandWindow();
void batCloseHandWindow();
// The hand list in choose mode: drag and view cleared, the per-card marks
// cleared, a tap chooses.
void batResetHandChoose();
// The discard viewer of player p; mode bit 2 shows the choice marks, which
// are cleared when it opens.
void batOpenDiscardViewer(int p, std::uint32_t mode);
void batCloseDiscardViewer();
// The per-frame inputs while an ability asks player 0 to choose: 0 nothing,
// else one of the results above.
int batChooseHandInput();
int batDiscardChooseInput();
