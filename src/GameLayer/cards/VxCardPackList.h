// The card pack chooser of the card shop and the card gym. The packs are
// grouped into series: the series form a vertical column and the packs of
// the current series a horizontal row, both scrolled by swipes or the
// direction buttons and both wrapping around. The pack in the centre is the
// one offered; caption plates show its name and price (its neighbours' too)
// and the player's money. Taking a pack hands it to the card pack opening
// screen (VxCardPackOpen.h), which embeds the list.
//
// List modes: 0 the shop (packs bought with money), 1 the packs the player
// holds, 2 the special sale. A pack is listed by its sale kind (0 always in
// mode 0, 1 in mode 0 once its system flag is set, 2 in mode 2 only) or, in
// mode 1, when the stock holds one; it can be taken in mode 1, or when the
// money covers its price and the stock holds one (PackStock.h). The game's
// stock holds no pack, so in play no pack can be taken.
//
// Program-wide, for every list at once (use-counted): the sheet
// "/Shop/cardpack_sel00.tid", the table of pack pictures ("/CardPackage/
// %04u.tid", one per distinct picture number of the pack table) and the
// drag table the lists' rows read, with its hook. A picture whose load
// failed counts as loaded and draws as nothing.
//
// Everything is in the card layer's layout units (LayoutSpace.h): the rows,
// the arrows, the back button and the caption plates. The drags the
// platform and the mouse give in 1920 x 1080 units are mapped back.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/cards/VxTalkWindow.h"
#include "GameLayer/cards/VxTouchPanel.h"

struct GptTexture;

// A row (or column) of items that scrolls by one item at a time over 16
// frames, by a swipe of 50 units or by the program, and wraps around.
struct VxSwipeRow {
    using OnChangeFn = void (*)(void* context);

    std::int32_t capacity;
    std::int32_t count;
    const void** items;         // "pack_scroll_work"
    std::uint8_t hookTaken;     // holds a use of the lists' drag hook
    float dragLeft, dragTop, dragRight, dragBottom; // a drag must begin inside
    float tapLeft, tapTop, tapRight, tapBottom;
    std::uint8_t dragging, swiped, tap;
    float step;                 // distance between neighbouring items
    std::int32_t current;       // the centre item
    std::int32_t last;          // count - 1
    std::int32_t minimumCount;  // swipes scroll only above this count
    std::int16_t scrolling;
    std::int16_t framesLeft;
    std::int16_t direction;     // +1 toward the previous item, -1 toward the next
    float offset;               // the scroll's displacement
    std::int32_t trackedDrag;   // -1 none
    std::int32_t vertical;      // 1: the column (y movement)
    std::uint8_t enabled;
    OnChangeFn onChange;
    void* onChangeContext;

    void Init();
    // The item array ("pack_scroll_work"); none for a capacity of 0 or less.
    void Alloc(std::int32_t capacity);
    // No items, no scroll, nothing tracked; the array stays.
    void Clear();
    void Add(const void* item);
    const void* GetItem(std::int32_t index) const;
    const void* GetCurrent() const { return GetItem(current); }
    // A 16-frame scroll toward the previous (+1) or the next (-1) item.
    void StartScroll(std::int32_t towards);
    void ClearDragFlags() { dragging = swiped = tap = 0; }
    // Once a frame over the lists' drag table: 0 nothing, 1 a tap on the
    // centre item ended, 2 a swipe started a scroll.
    std::int32_t Update();
    // Drops the hook use and frees the array, as Init.
    void Release();
};

struct VxCardPackEntry {
    const std::uint8_t* pack;   // the mCardPacRoot record
    std::uint8_t available;
};

struct VxCardPackSeries {
    std::int32_t capacity;
    const char* name;
    VxSwipeRow row;
};

inline constexpr std::int32_t kVxPackCaptionPlates = 3;

struct VxCardPackList {
    std::uint8_t loaded;
    std::uint8_t captionsOpen;
    std::int32_t mode;          // 0 shop, 1 owned packs, 2 special sale
    std::int32_t packCount;     // records of the pack table
    VxCardPackEntry* entries;   // "mem_cardpack_param"
    std::int32_t state;         // -1 closed, 0 opening, 1 running, 2 closing
    std::int32_t stateTimer;
    VxSwipeRow column;          // the series
    VxCardPackSeries* series;   // "mem_cardpack_series"
    std::int32_t seriesCount;   // of the series table
    VxTouchPanel panel;         // slot 0 the back button
    VxBalloon names[kVxPackCaptionPlates];  // "name%d": the packs current - 1, current + 1, current
    VxBalloon prices[kVxPackCaptionPlates]; // "price%d"
    VxBalloon seriesCaption;    // "series00"
    VxBalloon moneyCaption;     // "money00"
    VxBalloon noPackCaption;    // "no_pack"
    std::uint8_t arrowsShown;
    std::int32_t arrowCounter;  // 0-59
    const std::uint8_t* selected;
    std::int32_t result;        // 1 left, 2 a pack taken

    void Init();
    // Once: the entries, the series, the shared resources (a use), the
    // back button and the captions.
    void Load();
    void Open(std::int32_t listMode);
    // Lists the packs of the mode and the series that have any.
    void Rebuild();
    void Show();
    void Hide();
    // Once a frame: 0 while opening or running, the result on the frame the
    // closing ends.
    std::int32_t Update();
    void Draw();
    void Release();
    // Closes the pack, series (and, but in mode 1, money) captions at once
    // and empties the rows.
    void ResetItems();
    // The sheet and every pack picture have ended their loads (any list).
    static bool IsReady();
    const std::uint8_t* GetSelected() const { return selected; }
    bool HasItems() const { return column.count > 0; }

    // The pack can be taken in this list mode.
    bool CanTake(const std::uint8_t* pack) const;
    // The series row in the column's centre, null without series.
    VxCardPackSeries* CurrentSeries() const;
    void EnableInput();
    void DisableInput();
    void OpenPackCaptions();
    void ClosePackCaptions(std::int32_t frames);
    void TakeCentrePack();
};

// Writes a non-negative value as Shift-JIS full-width digits (0x82, 0x4F +
// digit each) without leading zeros, then a terminating zero: at most 19
// bytes for values up to 999999999.
void VxFullWidthNumber(char* out, std::int32_t value);

// The shared picture of a pack's picture number, null when none was loaded.
GptTexture* vxCardPackPicture(std::uint32_t pictureNumber);
// The list's shared sheet (its back button and arrows), null while no list holds it.
GptTexture* vxCardPackSheet();
// The lists' drag table and the uses of its hook (tests).
VxDragTable& vxCardPackDragTable();
std::int32_t vxCardPackHookUses();
// Where the caption plates open (layout units), by plate: name and price of
// plate i (0-2) for a row of `packs`; the money, series and no-pack plates.
struct VxPackCaptionPlace {
    float x, y;
};
VxPackCaptionPlace vxPackNamePlace(std::int32_t plate, std::int32_t packs);
VxPackCaptionPlace vxPackPricePlace(std::int32_t plate, std::int32_t packs);
inline constexpr VxPackCaptionPlace kVxPackMoneyPlace = {816.0f, 520.0f};
inline constexpr VxPackCaptionPlace kVxPackSeriesPlace = {772.0f, 80.0f};
inline constexpr VxPackCaptionPlace kVxPackNoPackPlace = {480.0f, 304.0f};
