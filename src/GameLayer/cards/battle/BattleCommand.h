// The human command phase as far as the battle's phases call it: the window
// groups that open and close around a human turn, the hand list's resets,
// the card preview, the hand sort, and the command loop itself.
#pragma once

#include <cstdint>

// The hand list at a turn start: selection, lift, drag, scroll, insert
// animation, touches and velocities cleared.
void batClearHandList();
// The same, keeping the selection and the scroll.
void batResetHandView();
// Drops a card being dragged: no lift, no dragged card, drag bit cleared.
void batResetHandDrag();

// The command windows of a turn: stage, units and post effect off, the
// normal field view, the time window at its first place and the side
// panels; then for a player at this machine the end-turn button, hand and
// deck icons, discard buttons, hand window, time window, item button,
// detail toggle and sort button; for a network player only the hand window.
void batOpenCommandWindows();
void batReopenCommandWindows();
void batReopenInfoWindows();
void batCloseCommandWindows();
// Closes the sub-windows a command opened (help views, sort choice, item
// list, discard view, OK button).
void batCloseSubWindows();
// Closes every window and dialog of the battle screen.
void batCloseAllWindows();
// The card preview and the detail toggle follow the selection (BattleInput.h).
void batUpdateCardPreview();
// The small card help (BattleInput.h), the card help view and the sort choice, closed.
void batCloseMiniHelp();
void batForceCloseCardHelp();
void batCloseSortChoice();

// Closes the command phase's message box (surrender, item questions).
void batCloseCommandBox();
// Sorts player 0's hand by the screen block's sort key in its order, shows
// the key's name on the sort button, flips the order for the next sort,
// keeps the key in the player profile and updates the card preview.
void batSortHand();

// The human's action phase: runs once per frame until the player has chosen
// (play event kind 1, 2, 3, 4 or 6), then enters batProcActionDispatch. Each
// of its sub-states ends the turn's choices when the turn time runs out.
std::int32_t batProcCommandLoop(void* user);
