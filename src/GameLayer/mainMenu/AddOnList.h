// The add-on list ("add_on.CL3"), opened from the title: the game's nine
// add-on contents, each with an ON/OFF switch, a help line and the list of
// what it includes. Leaving with changes asks whether to save them; saved
// switches become the add-on flags of the system data, which is saved, and
// the table of enabled add-ons is rebuilt from them.
//
// The step machine (AddOnListState) runs once a frame from the layout's
// after-draw event while the PopupAnim is idle; its input is pad 0 and the
// pointer record.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct ScreenLink;
struct TiLayout;
struct TiListControl;

inline constexpr int kAddOnRows = 9;
inline constexpr int kAddOnContentsMax = 20;
inline constexpr int kAddOnRowsShown = 3;
inline constexpr int kAddOnContentsShown = 8;

enum AddOnListState : std::uint32_t {
    kAddOnList = 0,
    kAddOnLeaving = 1,
    kAddOnSaveQuestion = 2,
    kAddOnDiscardQuestion = 3,
    kAddOnClosing = 4,
};

struct AddOnListWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    std::uint8_t argument;
    std::uint8_t switches[kAddOnRows]; // the ON/OFF values being edited
    TiListControl* optionList;
    MenuCursor cursor; // the rows, 3 of 9 shown
    std::int32_t row;  // the current row
    TiListControl* contentsList;
    std::int32_t contents[kAddOnContentsMax]; // system text numbers of the row's items
    std::int32_t contentsCount;
    MenuCursor contentsCursor;
    float rowBarSize, contentsBarSize;
    TiLayout* layout;
};

// The entry: false when the link is refused, a list is open already or the
// layout cannot be loaded (the link then reads done).
bool addOnListOpen(ScreenLink* link, int argument);
// The open list's work, null when none (tests).
AddOnListWork* addOnListGetWork();
// The add-on flag of list row `row` (0..8), -1 outside.
int addOnListFlag(int row);

// Pointer zones in 1920 x 1080 layout units (tests and the fixture layout):
// visible row k at y kAddOnRowY + kAddOnRowStep k.
inline constexpr std::int32_t kAddOnRowY = 192, kAddOnRowStep = 100, kAddOnRowHeight = 60;
inline constexpr std::int32_t kAddOnOnX = 961, kAddOnOffX = 1339, kAddOnSwitchWidth = 267;
