// The battle's status windows and buttons as far as the battle's rules call
// them. batShowManaChange is real; the window bodies are a stand-in until
// the battle screen is built (BattleScreenStandIn.cpp records what opens and
// closes; BattleScreenStandIn.h).
#pragma once

#include <cstdint>

struct AbilityWork;

// Starts the mana-change popup of player p's status (shown, no hold, 16
// frames, the change) and the mana-gain effect at that player's mana number.
void batShowManaChange(int p, int change);

// The two "ability_name" windows of the running ability: its name at the
// top and its text at the bottom, styled for the owner's side (0 or 1).
void batOpenAbilityName(const std::uint8_t* ability, int side);
void batCloseAbilityName();
// Moves the ability text window up (1) or back down (0).
void batMoveAbilityName(int upper);
// The time window showing a card choice's time left (work's choice time,
// counting down from ten seconds), and its close.
void batOpenChoiceTimeWindow(const AbilityWork* work);
void batCloseTimeWindow();
// The battle's OK button, and whether it was clicked this frame.
void batOpenOkButton();
void batCloseOkButton();
bool batOkButtonHit();
// The result screen's next button.
void batOpenNextButton();
// The info window (both players' life, mana and chains).
void batOpenInfoWindow();
void batCloseInfoWindow();
// The item button's used mark, cleared at each turn start.
void batClearItemButtonUsed();
// The two name plates: enabled (network battles), and opened or closed.
void batSetNamePlatesEnabled(bool on);
bool batAreNamePlatesEnabled();
void batOpenNamePlates();
void batCloseNamePlates();
// Releases the status windows and their textures.
void batReleaseStatusWindows();
