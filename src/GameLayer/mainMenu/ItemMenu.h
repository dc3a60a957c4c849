// The battle item set ("itemset_battle.CL3"): the item menu of a dungeon
// turn, opened by the battle menu. It lists the carried bag; the player picks
// an item and then uses it (with the character in the cell in front of the
// player as the target) or takes the second action on it (system text 197).
// Either choice ends the player's menu: the screen reports the action through
// the battle menu's request record and closes without bringing the menu
// back; the dungeon turn then carries it out. A cancel closes the screen
// through its link, and the battle menu returns.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/window/MenuCursor.h"

class ItemBox;
struct ItemRecord;
struct TiLayout;
struct TiListControl;

inline constexpr int kItemMenuRows = 8;

enum ItemMenuState : std::int32_t {
    kItemMenuList = 0,
    kItemMenuAction = 1,
    kItemMenuLeave = 2,
};

// Action rows and what each reports to the battle menu.
enum : std::int32_t { kItemMenuUse = 0, kItemMenuSecond = 1 };
enum : std::int16_t { kItemMenuReportUse = 2, kItemMenuReportSecond = 6 };

struct ItemMenuWork {
    ScreenLink* link;
    PopupAnim anim;
    ScreenLink infoLink; // the item information popup
    std::uint8_t closing;
    MenuCursor listCursor;
    MenuCursor actionCursor; // row 0 use, 1 the second action
    std::int32_t chosenIndex; // the bag index taken in the list, -1 none
    ItemBox* bag;
    std::uint8_t actionReported;
    std::int32_t state;
    std::int32_t frames;
    std::int16_t layoutAnimation; // 1 into the action choice, 0 back
    std::uint8_t layoutAnimationRequest;
    TiListControl* listControl;
    void* listItems[kItemMenuRows];
    std::int32_t listItemCount;
    float pageFraction; // of the scroll bar
    std::int32_t shownEntry; // the list entry the grid was last filled for
    TiLayout* layout; // while shown
};

// The refusal rule of the screens; the bag is sorted by item id and the
// layout loads. False when refused or when the layout cannot be loaded (the
// link then reads done).
bool itemMenuOpen(ScreenLink* link);
// The open screen's work, null when none (tests).
ItemMenuWork* itemMenuGetWork();
// Whether the item can be used from this menu: kinds 4 and 28, but an item
// of effect code 47 only in a run of dungeon kind 3.
bool itemMenuCanUse(const ItemRecord& item);
