/*
 * Turns the progress record into the path of a save icon. saveIconRow and saveIconColumn read the
 * record, and saveIconPathOf builds the path from the two numbers alone, so it can be used for any
 * row and column.
 */
#include "GameLayer/system/SaveIcons.h"

#include <cstdio>

#include "GameLayer/system/GameProgress.h"

void saveIconPathOf(int row, int column, char* out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return;
    // Indexed by rows 0 to 2; an unknown row falls back to row 0. Row 2 with column 5 gives
    // icon_2_05.png, and with column 11 icon_2_01.png.
    static const char* const kPrefix[3] = {"icon_", "icon_c_", "icon_2_"};
    int written;
    if (row == kSaveIconGameClear) {
        written = std::snprintf(out, size, "host0:/data/saveicon/icon_clear.png");
    } else if (row == kSaveIconGameOver) {
        written = std::snprintf(out, size, "host0:/data/saveicon/icon_gameover.png");
    } else {
        // Columns 0, 1 and 11 share the first picture of their row.
        int number = column >= 2 && column <= 10 ? column : 1;
        written = std::snprintf(out, size, "host0:/data/saveicon/%s%02d.png", kPrefix[row >= 0 && row < 3 ? row : 0],
                                number);
    }
    // snprintf terminates a path it had to cut, so only its error return needs the buffer emptied
    // here.
    if (written < 0)
        out[0] = '\0';
}

int saveIconRow()
{
    // The order sets the priority: a game-clear save wins over a game-over mark, which in turn
    // wins over both clear states.
    if (progGetSaveKind() == 2)
        return kSaveIconGameClear;
    if (progGetGameOverMark() != 0)
        return kSaveIconGameOver;
    if (progGetClearState() == 1)
        return kSaveIconCleared;
    if (progHasClearData())
        return kSaveIconClearData;
    return kSaveIconNormal;
}

int saveIconColumn()
{
    for (int c = 1; c <= 11; ++c)
        if (progIsCharaFlagSet(c) == 2)
            return c;
    return 0;
}

void saveGetIconPath(char* out, std::size_t size) { saveIconPathOf(saveIconRow(), saveIconColumn(), out, size); }
