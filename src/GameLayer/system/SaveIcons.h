// The icon of a save slot, from the state of the progress record: five rows
// by the save state and twelve columns by the first character whose
// character byte is 2.
#pragma once

#include <cstddef>

inline constexpr const char* kSaveDialogIcon = "host0:/data/saveicon/icon_empty.png";

enum SaveIconRow : int {
    kSaveIconNormal = 0,
    kSaveIconClearData = 1, // cleared before, playing on with clear data
    kSaveIconCleared = 2,
    kSaveIconGameClear = 3, // the game-clear save itself
    kSaveIconGameOver = 4,
};

// The path of row and column (0..11) into out (always terminated).
void saveIconPathOf(int row, int column, char* out, std::size_t size);
// The row and column the progress record picks.
int saveIconRow();
int saveIconColumn();
// The icon of the current progress.
void saveGetIconPath(char* out, std::size_t size);
