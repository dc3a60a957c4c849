// The mode select after a game-clear save is loaded (part 87): the player
// chooses how the next cycle starts (row 0: mode 2, everything carried over;
// row 1: mode 1, the early events passed), confirms, and the new cycle is
// built from the old progress with the kept progress flags; then the
// prologue (part 84). Follows the front end's part task pattern; the choice
// is shown by the layout "/vorlanth/TI_GUI/modeselect.CL3".
#pragma once

#include <cstdint>

#include "GameLayer/front/PartTask.h"
#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct TiLayout;
struct TiPart;

inline constexpr const char* kModeSelectLayoutPath = "/vorlanth/TI_GUI/modeselect.CL3";
// Row r of the choice: x, y, width, height in 1920 x 1080 units.
inline constexpr std::int32_t kModeSelectRows[2][4] = {{217, 268, 635, 110}, {267, 439, 635, 110}};

// The progress flags a new cycle keeps, in the order they are noted: the
// event and add-on given-flags, with add-on 8's 496 among them so that
// it is not given a second time.
inline constexpr int kKeptFlagRanges[][2] = {{207, 215}, {367, 376}, {305, 305}, {233, 304},
                                             {463, 469}, {478, 478}, {490, 490}, {496, 496}};

enum ClearModeState : std::int32_t {
    kClearModeStart = 0,
    kClearModeLoadLayout = 1,
    kClearModeChoose = 2,
    kClearModeConfirm = 3,
    kClearModeBuild = 4,
    kClearModeEnd = 5,
};

struct ClearModeWork {
    PartStepState step;
    std::int32_t mode; // 1 or 2
    MenuCursor cursor;
    PopupAnim anim;
    std::uint8_t layoutClosed;
    std::uint8_t closeRequested;
    TiLayout* layout;
};

bool ClearGameMode();

// Builds the new cycle of the given mode (1 or 2) from the current progress.
void clearModeBuildCycle(std::int32_t mode);

const ClearModeWork* clearModeGetWork();

std::int32_t clearModeLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart* part);

// Registers part 87 with the part shift.
void clearModeRegisterParts();
