// What the battle's status windows show of a change as it happens. The
// windows themselves come with the battle screen; the mana-change popup is
// kept in the player's status, which they read.
#pragma once

// Starts the mana-change popup of player p's status (shown, no hold, 16
// frames, the change) and the mana-gain effect at that player's mana number.
void batShowManaChange(int p, int change);
