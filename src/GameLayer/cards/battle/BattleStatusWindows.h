// The battle screen's status windows and command buttons: the info window
// (both players' mana, life and aura chain), the two side panels, the deck
// and hand counters, the turn and choice time window, the end-of-turn,
// discard-pile, item, sort and detail buttons, the OK and next buttons, the
// running ability's two name windows and the name plates of network battles.
//
// Windows and buttons live in the screen block (BattleScreenData), are
// placed in layout units and drawn from the battle sheet. An open operation
// does nothing while its element is open or without a battle; a close
// starts the closing animation and clears the member at once.
#pragma once

#include <cstdint>

struct AbilityWork;
struct Wnd;

// A window of the battle screen in layout space (frame kind 0) with the
// battle's text settings: colour 22, whole text at once, shadow, clipping.
Wnd* batOpenWindow(const char* name, std::uint32_t style, float x, float y, float w, float h,
                   std::int32_t (*proc)(Wnd*, std::int32_t, std::intptr_t, std::intptr_t),
                   bool (*anim)(Wnd*, std::int32_t), std::int32_t value, void* work);

// Starts the mana-change popup of player p's status (shown, no hold, 16
// frames, the change) and the mana-gain effect at that player's mana number.
void batShowManaChange(int p, int change);

// The info window; opening replaces an open one.
void batOpenInfoWindow();
void batCloseInfoWindow();
void batOpenInfobaseWindows();
void batCloseInfobaseWindows();
void batOpenDeckIconWindows();
void batCloseDeckIconWindows();
void batOpenHandIconWindow();
void batCloseHandIconWindow();

// The turn time window, only under a turn time limit; the choice time window
// showing a card choice's time left (ten seconds counting down, never below 0).
void batOpenTimeWindow();
void batOpenChoiceTimeWindow(const AbilityWork* work);
void batCloseTimeWindow();
// Place 1 (y 468), 2 (y 32), else 0 (y 352); nothing without an open window.
void batMoveTimeWindow(int place);
// What the time window shows: whole seconds of the turn (value 0) or of the choice (value 1).
std::int32_t batTimeWindowSeconds(const Wnd* window);

void batOpenDiscardButtons();
void batCloseDiscardButtons();
void batOpenTurnEndButton();
void batCloseTurnEndButton();
// The item button (not under player 0's rule flag 5), its count of usable
// items, and its lit mark (an item was used this turn: pressed face).
void batOpenItemButton();
void batCloseItemButton();
bool batIsItemButtonLit();
void batLightItemButton();
void batClearItemButtonUsed();
std::int32_t batGetUsableItemCount();
// The sort button, captioned with the sort key's name.
void batOpenSortButton();
void batCloseSortButton();
void batSetSortCaption(std::int32_t n);
// The card detail toggle (only with system flag 212 and without player 0's rule flag 6).
void batOpenDetailToggle();
void batCloseDetailToggle();
// The battle's OK button (preset 3) or the result's next button, and
// whether it was clicked this frame.
void batOpenOkButton();
void batOpenNextButton();
void batCloseOkButton();
bool batOkButtonHit();

// The two "ability_name" windows of the running ability: its name at the
// top and its text at the bottom, styled for the owner's side (0 or 1).
void batOpenAbilityName(const std::uint8_t* ability, int side);
void batCloseAbilityName();
// Moves the ability text window up (1) or back down (0).
void batMoveAbilityName(int upper);

// The two name plates: enabled (network battles), and opened or closed.
void batSetNamePlatesEnabled(bool on);
bool batAreNamePlatesEnabled();
void batOpenNamePlates();
void batCloseNamePlates();
// Closes every status window and button.
void batReleaseStatusWindows();

// The picture buttons' open and close animation: nothing for 8 frames, then
// the face grows from its centre; closing shrinks it over 8.
bool batButtonFaceDraw(Wnd* window, std::int32_t phase);
// The eased panel slide in from the left (and out to it) over 8 frames each, fading.
bool batEasedPanelSlideLeft(Wnd* window, std::int32_t phase);
// A window procedure drawing a panel (style = the window's value) over the
// content inset by 8 at top and bottom.
std::int32_t batPanelWindowDraw(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b);
