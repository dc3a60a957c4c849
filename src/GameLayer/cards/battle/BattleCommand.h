// The human command phase as far as the battle's phases call it: the window
// groups that open and close around a human turn, the hand list's reset and
// drag, the card preview, and the command loop itself. The bodies are a
// stand-in until the human turn is built (BattleScreenStandIn.cpp): its
// command loop plays what a test or tool feeds it (BattleScreenStandIn.h).
#pragma once

#include <cstdint>

// The hand list back to its turn start (nothing selected or dragged).
void batClearHandList();
// Drops a card being dragged.
void batResetHandDrag();
// The command windows of a turn (end-turn, hand, deck and discard buttons, ...).
void batOpenCommandWindows();
void batReopenInfoWindows();
// Closes the sub-windows a command opened (help, discard view, item list).
void batCloseSubWindows();
// Closes every window and dialog of the battle screen.
void batCloseAllWindows();
// The card preview and the detail toggle follow the selection.
void batUpdateCardPreview();

// The human's action phase: runs once per frame until the player has chosen
// (play event kind 1, 2, 3, 4 or 6), then enters batProcActionDispatch.
std::int32_t batProcCommandLoop(void* user);
