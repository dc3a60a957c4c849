// The list in which the card shop's item purchase and item sale choose an
// item: rows of name, price and owned count along a gentle arc on the right,
// a picture frame and the focused item's help text on the left, a scroll
// bar, the player's money in a caption plate and a back button. The rows
// scroll through a VxScrollList; the list answers the shop with the chosen
// item or with the news that the player left.
//
// List modes: 0 buy, 1 sell, 2 special sale. An item is listed by its sale
// kind (0 always in mode 0, 1 in mode 0 once its system flag is set, 2 in
// mode 2 only) or, in mode 1, when the player holds one that may be sold.
// It can be taken in buy mode when the money covers its price and there is
// room for one more (the stone counters' room for stone items), in sell
// mode when the sale keeps the money within 99999999, always in mode 2.
//
// Everything is in the card layer's layout units (LayoutSpace.h), its text
// windows too. The sheet "/Shop/item_sel00.tid" is shared by every list
// (use-counted). Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxScrollList.h"
#include "GameLayer/cards/VxTalkWindow.h"
#include "GameLayer/cards/VxTouchPanel.h"

struct GptTexture;
struct Wnd;

inline constexpr std::int32_t kVxItemRows = 6;

struct VxItemSelectEntry {
    const std::uint8_t* item;   // the mItemRoot record
    std::uint8_t available;
};

struct VxItemSelectRow {
    Wnd* nameWindow;            // draws the row plate; its value is the row number
    char name[64];
    Wnd* priceWindow;
    char price[16];
    Wnd* countWindow;
    char count[8];
    float scale;
    float left, top;
    float alpha;
};

struct VxItemSelectList {
    std::uint8_t loaded;
    std::int32_t mode;          // 0 buy, 1 sell, 2 special sale
    std::int32_t itemCount;     // records of the item table
    VxItemSelectEntry* entries; // "mem_cardpack_param"
    std::int32_t state;         // -1 closed, 0 opening, 1 running, 2 closing
    std::int32_t stateTimer;
    std::int32_t result;        // 1 left, 2 an item chosen
    const std::uint8_t* chosen;
    VxScrollList scroll;        // 4 rows of 80
    VxTouchPanel panel;         // slot 0 the back button
    VxBalloon money;            // "itemsel_money00"
    VxItemSelectRow rows[kVxItemRows];
    Wnd* helpWindow;
    char help[512];

    void Init();
    void Load();
    void Open(std::int32_t listMode);
    void Rebuild();
    void Show();
    void Hide();
    // Once a frame: the result on the frame the closing ends, else 0.
    std::int32_t Update();
    void Draw();
    void ResetList();
    void Release();

    const std::uint8_t* GetChosen() const { return chosen; }
    bool CanTake(const std::uint8_t* item) const;
    // The item shown at first + k (k may be -1 to 4), null when none.
    const std::uint8_t* ItemAt(std::int32_t index) const;
    // Where the rows stand now (the arc), and the text windows' places.
    void PlaceRows();
    void RefreshRows();
    void RefreshHelp();
    void TakeCursorItem();
    // The row of (x, y): 0 to 3, -1 for none.
    std::int32_t HitRow(float x, float y) const;
};

// The item's sale value: a tenth of its price, none for an item that cannot be sold.
std::int32_t vxItemSellValue(const std::uint8_t* item);
// The owned count shown for an item: the stone counter for a stone item.
std::int32_t vxItemOwnedCount(const std::uint8_t* item);
// The list's shared sheet, null while no list holds it.
GptTexture* vxItemSelectSheet();
