/*
 * Lets the player pick one item from a scrolling list and reports the outcome once the closing
 * fade has run. Open filters the item table into entries, hands pointers to them to the scroll
 * list and creates the text windows; Update then drives a small state machine of opening, running
 * and closing. Input moves the cursor or glides the scroll list, whose callbacks come back here to
 * refresh texts, and PlaceRows lays the windows out afresh each frame. Init must come first and
 * Load before Open, and Release returns the object to its Init state. The sheet texture is shared
 * by a use count, so it outlives a single list.
 */
#include "GameLayer/cards/VxItemSelectList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxCardPackList.h"
#include "GameLayer/cards/VxScreenPlates.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kVxItemSelectListArchive = 2;
constexpr const char* kVxItemSelectListSheetPath = "/Shop/item_sel00.tid";
// Four rows rest in view, while kVxItemRows keeps six: one spare above and one below, so a glide
// has a row to bring in from either side.
constexpr std::int32_t kVisibleRows = 4;
constexpr float kRowPitch = 80.0f;
// Both the length of the opening and closing states and the divisor of their fades.
constexpr std::int32_t kVxItemSelectListStateFrames = 8;
constexpr std::int32_t kGlideFrames = 8;
constexpr std::int32_t kMoneyLimit = 99999999;
constexpr std::uint32_t kVxItemSelectListPadUp = 0x1, kVxItemSelectListPadDown = 0x2;
constexpr std::int32_t kVxItemSelectListSoundDecide = 0, kVxItemSelectListSoundCancel = 2, kVxItemSelectListSoundCursor = 3, kVxItemSelectListSoundBuzzer = 6, kVxItemSelectListSoundOpen = 7,
                       kVxItemSelectListSoundClose = 8;
constexpr std::int32_t kTextColour = 18;
constexpr float kGlyph = 24.0f;
constexpr float kVxItemSelectListPi = 3.14159265f;

// Loaded by the first list that loads and released by the last; other code may only borrow it.
GptTexture* g_sheet = nullptr;
std::int32_t g_sheetUses = 0;

// A failed load counts as ended too, so waiting on it cannot last forever; a null texture has
// nothing to wait for.
bool loadEnded(const GptTexture* texture)
{
    return texture == nullptr || wndGraphics().textureReady(texture) || wndGraphics().textureFailed(texture);
}

bool vxItemSelectListDrawable(const GptTexture* texture) { return texture != nullptr && wndGraphics().textureReady(texture); }

void textStyle(Wnd* window, std::int32_t letterDelay)
{
    wndSetTextColor(window, kTextColour);
    wndSetLetterSpeed(window, letterDelay);
    wndKerningOn(window);
    wndSetFont(window, 0, kGlyph, kGlyph);
}

// The row plate behind the name: a strip of the sheet's plate with its
// texel columns 312-360 left out, at the row's left and top and scale.
void drawRowPlate(const VxItemSelectRow& row, float alpha)
{
    // If the sheet failed to load, the list still runs and shows its texts without plates.
    if (!vxItemSelectListDrawable(g_sheet))
        return;
    std::uint32_t tw = 0, th = 0;
    wndGraphics().textureSize(g_sheet, &tw, &th);
    // The texture coordinates below are divided by this size.
    if (tw == 0 || th == 0)
        return;
    const float s = row.scale;
    const float xs[4] = {0.0f, 312.0f * s, 312.0f * s, 479.0f * s};
    const float us[4] = {0.0f, 312.0f, 360.0f, 527.0f};
    WndVertex vertices[8];
    for (int column = 0; column < 4; ++column)
        for (int edge = 0; edge < 2; ++edge) {
            const float y = row.top + (edge == 0 ? 0.0f : 48.0f * s);
            const float v = edge == 0 ? 48.0f : 96.0f;
            vertices[column * 2 + edge] = {row.left + xs[column], y, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, alpha,
                                           us[column] / static_cast<float>(tw), v / static_cast<float>(th)};
        }
    wndGraphics().drawPrim(kGptTriangleStrip, vertices, 6, g_sheet);
}

// Window procedure of the name windows. The work pointer leads to the list and the window value to
// the row; without a work pointer each message is ignored, which is how a window is cut loose from
// its list.
std::int32_t rowWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* list = static_cast<VxItemSelectList*>(wndGetWork(window));
    if (list == nullptr)
        return 0;
    const std::int32_t r = wndGetValue(window);
    if (message == kWndMsgFrameDrawn && r >= 0 && r < kVxItemRows) {
        // The window's alpha is the one PlaceRows set, so the plate fades together with its text.
        drawRowPlate(list->rows[r], wndGetAlpha(window));
    } else if (message == kWndMsgCreated || message == kWndMsgUnlinked || message == kWndMsgClosing) {
        // The window is going away, so the row that still points at it lets go before the pointer
        // dangles.
        if (message != kWndMsgCreated)
            for (VxItemSelectRow& row : list->rows)
                if (row.nameWindow == window)
                    row.nameWindow = nullptr;
        wndSetValue(window, 0);
        wndSetWork(window, nullptr);
    }
    return 0;
}

// A text window of the list, in layout units; the name windows draw the plates.
Wnd* createTextWindow(const char* name, float x, float y, float w, float h, WndProc proc)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = name;
    desc.frameKind = 0;
    desc.x = x;
    desc.y = y;
    desc.w = w;
    desc.h = h;
    desc.proc = proc;
    desc.layoutSpace = kWndSpaceLayout;
    Wnd* window = wndCreate(&desc);
    if (window != nullptr)
        textStyle(window, 0);
    return window;
}

// Forgets a window the window system still holds: it closes with its animation.
void closeWindow(Wnd*& window)
{
    if (window != nullptr) {
        // Clearing the work pointer first keeps rowWindowProc from reaching the list while the
        // window finishes closing, as the list may be reopened or released by then.
        wndSetWork(window, nullptr);
        wndClose(window);
    }
    window = nullptr;
}

// Rebuild registers these two with the scroll list; their bodies need the whole list type and
// stand at the end.
std::uint8_t tapTest(void* context, float x, float y);
void onChange(void* context, std::int32_t edge);

} // namespace

// Bit 0 of the item flags marks an item that cannot be sold, worth 0 here. The division drops the
// remainder: a price of 1259 sells for 125.
std::int32_t vxItemSellValue(const std::uint8_t* item)
{
    if (item == nullptr || (dbGetItemRootFlags(item) & 1) != 0)
        return 0;
    // Capping before the cast keeps a large unsigned price from turning negative; the highest
    // result is 99999999.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(dbGetItemRootPrice(item), 999999999u) / 10);
}

// The item must not be one without an entry to matter: no owned entry simply counts as 0. Stone
// items are counted elsewhere and are asked for first.
std::int32_t vxItemOwnedCount(const std::uint8_t* item)
{
    const std::int32_t id = static_cast<std::int32_t>(getRecordId(item));
    if (VxIsStoneItem(id))
        return VxStoneCount(id);
    const OwnedEntry* entry = dbGetOwnedEntry(static_cast<std::uint32_t>(id));
    return entry != nullptr ? entry->count : 0;
}

GptTexture* vxItemSelectSheet() { return g_sheet; }

// Wipes the object without freeing anything, so it belongs before the first Load or at the end of
// Release; on a loaded list it would lose the entries and windows.
void VxItemSelectList::Init()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    itemCount = static_cast<std::int32_t>(dbGetTableCount(kDbItemRoot));
    scroll.Init();
    panel.Clear();
    // The wipe leaves state at 0, which means opening, so closed has to be set explicitly.
    state = -1;
}

// Takes the entry array, one use of the sheet, the back button, the money plate and the scroll
// storage. Nothing is shown yet.
void VxItemSelectList::Load()
{
    // A second call must not raise the sheet's use count again, because Release lowers it only
    // once.
    if (loaded)
        return;
    itemCount = static_cast<std::int32_t>(dbGetTableCount(kDbItemRoot));
    if (itemCount > 0) {
        entries = static_cast<VxItemSelectEntry*>(GameMemory::allocInterface(
            sizeof(VxItemSelectEntry) * static_cast<std::size_t>(itemCount), "mem_cardpack_param"));
        if (entries == nullptr) {
            diagPrint("VxItemSelectList::Load : Memory Error !!\n");
            // With no array the count must be 0, since Rebuild writes entries up to itemCount.
            itemCount = 0;
        }
    }
    // Only the step from 0 to 1 loads the texture; the load may still be running afterwards, which
    // Update waits for.
    if (g_sheetUses++ == 0)
        g_sheet = wndGraphics().loadTexture(kVxItemSelectListArchive, kVxItemSelectListSheetPath);
    panel.Init();
    // The back button has to be the first slot added: Update tests for slot 0 and presses slot 0
    // on cancel.
    const std::int32_t back = panel.AddSlot(352, 144, 160, 64, g_sheet);
    panel.SetSlotCentre(back, 80, 512, -1);
    panel.SetSlotShown(back, true);
    panel.SetSlotTouchable(back, true);
    money.Init("itemsel_money00", g_sheet, 352, 96, 288, 48, false);
    money.SetLayoutSpace(true);
    // Room for the whole table, as the filter in Rebuild could let every record through.
    scroll.Alloc(itemCount);
    panel.SetVisible(false);
    panel.SetTouchEnabled(false);
    loaded = 1;
}

void VxItemSelectList::Open(std::int32_t listMode)
{
    // The mode comes first because the filter, the prices and the money text all read it; Rebuild
    // precedes Show because Show looks at the number of listed items.
    mode = listMode;
    Rebuild();
    Show();
}

// Filters the item table by mode and gives the scroll list pointers into entries. The array must
// therefore stay in place until the scroll list is reset or released.
void VxItemSelectList::Rebuild()
{
    scroll.Reset();
    scroll.Setup(kVisibleRows, kRowPitch);
    scroll.SetOnChange(onChange, this);
    scroll.SetTapTest(tapTest, this);
    for (std::int32_t i = 0; i < itemCount; ++i) {
        const std::uint8_t* item = dbGetRecord(kDbItemRoot, static_cast<std::uint32_t>(i));
        // Written for skipped records as well, so no entry keeps the result of an earlier mode.
        entries[i] = {item, 0};
        // Id 0 marks a record that is no real item.
        if (item == nullptr || getRecordId(item) == 0)
            continue;
        bool available = false;
        if (mode == 1) {
            const OwnedEntry* owned = dbGetOwnedEntry(getRecordId(item));
            // Selling needs at least one in the owned entry and an item whose flag bit 0 is clear,
            // the same bit that makes vxItemSellValue answer 0.
            available = owned != nullptr && owned->count > 0 && (dbGetItemRootFlags(item) & 1) == 0;
        } else {
            switch (dbGetItemRootSaleKind(item)) {
            case 0: available = mode == 0; break;
            case 1: available = mode == 0 && dbGetSystemFlag(dbGetItemRootFlagNo(item)); break;
            case 2: available = mode == 2; break;
            default: break;
            }
        }
        entries[i].available = available ? 1 : 0;
        if (available)
            scroll.Add(&entries[i]);
    }
}

// The index counts listed items, not table records: after filtering, index 0 is the first
// available item. Callers pass places outside the list too and rely on null for them.
const std::uint8_t* VxItemSelectList::ItemAt(std::int32_t index) const
{
    const auto* entry = static_cast<const VxItemSelectEntry*>(scroll.GetItem(index));
    return entry != nullptr ? entry->item : nullptr;
}

// Tells whether a decide on this item goes through in the current mode; TakeCursorItem buzzes when
// it does not.
bool VxItemSelectList::CanTake(const std::uint8_t* item) const
{
    if (item == nullptr)
        return false;
    // This local hides the member of the same name, the caption plate. Its 64 bits let the
    // comparisons below run without overflow.
    const std::int64_t money = dbGetMoney();
    if (mode == 0) {
        const auto id = static_cast<std::int32_t>(getRecordId(item));
        const std::int32_t room = VxIsStoneItem(id) ? VxStoneRoom(id) : dbGetOwnedRoom(getRecordId(item));
        return money >= static_cast<std::int64_t>(dbGetItemRootPrice(item)) && room >= 1;
    }
    // Holding 99999000, a sale worth 999 reaches the limit exactly and is allowed, while one worth
    // 1000 is refused.
    if (mode == 1)
        return money + vxItemSellValue(item) <= kMoneyLimit;
    return true;
}

// Rewrites the texts of all six rows from the scroll list's first item. It must run whenever that
// first item changes, or the rows would show the items of the old position.
void VxItemSelectList::RefreshRows()
{
    const std::int32_t first = scroll.GetFirst();
    for (std::int32_t r = 0; r < kVxItemRows; ++r) {
        VxItemSelectRow& row = rows[r];
        // Row 0 is the item just above the view, rows 1 to 4 are the visible ones and row 5 the
        // one below. With first at 7 the rows hold items 6 to 11; PlaceRows uses the same mapping.
        const std::uint8_t* item = ItemAt(first - 1 + r);
        if (item == nullptr) {
            row.name[0] = row.price[0] = row.count[0] = 0;
        } else {
            const char* name = dbGetItemRootName(item);
            std::snprintf(row.name, sizeof row.name, "%s", name != nullptr ? name : "");
            const std::int32_t price = mode == 1 ? vxItemSellValue(item)
                                                 : static_cast<std::int32_t>(std::min<std::uint32_t>(
                                                       dbGetItemRootPrice(item), 9999999u));
            // Right-aligned in seven places so the digits line up; the purchase price was capped
            // at 9999999 to fit them.
            std::snprintf(row.price, sizeof row.price, "%7d", static_cast<int>(price));
            std::snprintf(row.count, sizeof row.count, "%2d", static_cast<int>(vxItemOwnedCount(item)));
        }
        for (Wnd* window : {row.nameWindow, row.priceWindow, row.countWindow})
            if (window != nullptr && item == nullptr)
                wndSetAlpha(window, 0.0f);
        if (row.nameWindow != nullptr)
            wndSetText(row.nameWindow, row.name);
        if (row.priceWindow != nullptr)
            wndSetText(row.priceWindow, row.price);
        if (row.countWindow != nullptr)
            wndSetText(row.countWindow, row.count);
    }
}

// Shows the help of the item under the cursor, so each cursor move and each change of the first
// item has to be followed by it.
void VxItemSelectList::RefreshHelp()
{
    const char* text = dbGetItemRootHelp(ItemAt(scroll.GetFirst() + scroll.GetCursor()));
    std::snprintf(help, sizeof help, "%s", text != nullptr ? text : "");
    if (helpWindow != nullptr) {
        // The help text gets a letter delay of 1, where the row texts keep the 0 set at creation.
        wndSetLetterSpeed(helpWindow, 1);
        wndSetTextEx(helpWindow, help, 8, 16, 0);
    }
}

// Creates the windows and starts the opening state. Input stays off until Update ends that state.
void VxItemSelectList::Show()
{
    // An empty list gets no windows at all, which is why the window pointers are checked for null
    // wherever they are used.
    if (scroll.GetCount() > 0) {
        char name[32];
        for (std::int32_t r = 0; r < kVxItemRows; ++r) {
            VxItemSelectRow& row = rows[r];
            std::snprintf(name, sizeof name, "itemsel_name%d", static_cast<int>(r));
            row.nameWindow = createTextWindow(name, 0, 0, 288, 24, rowWindowProc);
            // rowWindowProc does nothing for this window until it has its list and its row number.
            if (row.nameWindow != nullptr) {
                wndSetWork(row.nameWindow, this);
                wndSetValue(row.nameWindow, r);
            }
            row.priceWindow = createTextWindow("itemsel_price", 0, 0, 112, 24, nullptr);
            row.countWindow = createTextWindow("itemsel_count", 0, 0, 48, 24, nullptr);
            row.scale = 1.0f;
        }
        helpWindow = createTextWindow("itemsel_help", 16, 168, 352, 192, nullptr);
        RefreshRows();
        RefreshHelp();
    }
    char digits[24], text[64];
    VxFullWidthNumber(digits, dbGetMoney());
    const char* unit = dbGetStrWorld(15);
    const char* prefix = dbGetStrWorld(16);
    // Mode 2 puts a string before the amount, the other modes put the unit after it.
    if (mode == 2)
        std::snprintf(text, sizeof text, "%s%s", prefix != nullptr ? prefix : "", digits);
    else
        std::snprintf(text, sizeof text, "%s%s", digits, unit != nullptr ? unit : "");
    money.Open(kVxPackMoneyPlace.x, kVxPackMoneyPlace.y, text, 4);
    scroll.SetEnabled(false);
    scroll.StopMotion();
    scroll.SetZone(376, 144, 956, 432);
    panel.SetVisible(false);
    panel.SetTouchEnabled(false);
    state = 0;
    // Update counts this down only once the sheet's load has ended, so a slow load does not eat
    // the fade.
    stateTimer = kVxItemSelectListStateFrames;
    wndPlaySound(kVxItemSelectListSoundOpen);
}

// Starts the closing state and turns input off. The caller sets result, which Update hands out
// when the countdown ends.
void VxItemSelectList::Hide()
{
    for (VxItemSelectRow& row : rows)
        for (Wnd** window : {&row.nameWindow, &row.priceWindow, &row.countWindow})
            closeWindow(*window);
    closeWindow(helpWindow);
    money.Close(4);
    scroll.SetEnabled(false);
    panel.SetVisible(false);
    panel.SetTouchEnabled(false);
    state = 2;
    stateTimer = kVxItemSelectListStateFrames;
    wndPlaySound(kVxItemSelectListSoundClose);
}

// Accepts the item under the cursor, or buzzes and leaves the list running. Both the decide button
// and a tap on the focused row end here.
void VxItemSelectList::TakeCursorItem()
{
    const std::uint8_t* item = ItemAt(scroll.GetFirst() + scroll.GetCursor());
    if (!CanTake(item)) {
        wndPlaySound(kVxItemSelectListSoundBuzzer);
        return;
    }
    Hide();
    // The pointer leads into the item table, not into entries, so it does not depend on this
    // list's array.
    chosen = item;
    result = 2;
    wndPlaySound(kVxItemSelectListSoundDecide);
    scroll.SetEnabled(false);
}

// Finds the row whose box holds the point. Boxes are 48 high at a pitch of 80, or 52.8 for the
// focused row, so they never overlap and a point between two rows gives -1.
std::int32_t VxItemSelectList::HitRow(float x, float y) const
{
    const float p = scroll.GetOffset();
    const std::int32_t shown = std::min(scroll.GetCount(), kVisibleRows);
    for (std::int32_t k = 1; k <= shown; ++k) {
        const float d = kRowPitch * static_cast<float>(k);
        const float s = k - 1 == scroll.GetCursor() ? 1.1f : 1.0f;
        // The sine bends the rows into an arc, furthest left by 60 units where p + d is 200. The
        // last term moves the left edge out by the growth in width, so the right edge stays put:
        // at scale 1.1 the box is 52.7 wider and starts 52.7 further left.
        const float left = 696.0f - std::sin((p + d) * kVxItemSelectListPi / 400.0f) * 60.0f - 263.5f - (527.0f * s - 527.0f);
        const float top = p + d + 88.0f - 24.0f * s;
        if (left <= x && x < left + 527.0f * s && top <= y && y < top + 48.0f * s)
            return k - 1;
    }
    return -1;
}

// Sets position, scale and alpha of each row and its windows from the scroll position. A row not
// placed in this pass is made invisible at the end.
void VxItemSelectList::PlaceRows()
{
    float stateAlpha = 1.0f;
    // After the first counted frame stateTimer is 7, giving 1/8; the fade reaches 1 as the state
    // changes.
    if (state == 0)
        stateAlpha = static_cast<float>(kVxItemSelectListStateFrames - stateTimer) / kVxItemSelectListStateFrames;
    else if (state == 2)
        stateAlpha = static_cast<float>(stateTimer) / kVxItemSelectListStateFrames;
    const std::int32_t count = scroll.GetCount();
    const std::int32_t first = scroll.GetFirst();
    const std::int32_t cursorItem = first + scroll.GetCursor();
    bool placed[kVxItemRows] = {};
    auto place = [&](std::int32_t k, std::int32_t index, float p) {
        // The text slot follows from the item, not from the place on screen, so a row keeps the
        // texts RefreshRows gave it while it glides. Items without a slot are left out.
        const std::int32_t r = index - first + 1;
        if (index < 0 || index >= count || r < 0 || r >= kVxItemRows)
            return;
        VxItemSelectRow& row = rows[r];
        const float d = kRowPitch * static_cast<float>(k);
        const float y = p + d + 88.0f;
        const float x = 696.0f - std::sin((p + d) * kVxItemSelectListPi / 400.0f) * 60.0f + 48.0f;
        row.scale = index == cursorItem ? 1.1f : 1.0f;
        row.left = x - 263.5f - (527.0f * row.scale - 527.0f);
        row.top = y - 24.0f * row.scale;
        float alpha = 1.0f;
        // Resting rows 1 to 4 have y from 168 to 408 and are opaque. Beyond that the alpha falls
        // to 0 over one pitch: y 128 gives 0.5, and the spare places at 88 and 488 give 0.
        if (y < 168.0f)
            alpha = std::max(0.0f, 1.0f - (168.0f - y) / 80.0f);
        else if (y > 408.0f)
            alpha = std::max(0.0f, 1.0f - (y - 408.0f) / 80.0f);
        row.alpha = alpha * stateAlpha;
        const float offsets[3] = {24.0f, 320.0f, 436.0f};
        Wnd* windows[3] = {row.nameWindow, row.priceWindow, row.countWindow};
        for (int w = 0; w < 3; ++w)
            if (windows[w] != nullptr) {
                // The offsets grow with the row but the glyphs keep their size, so the text is
                // centred on y by half a glyph.
                wndSetPos(windows[w], row.left + offsets[w] * row.scale, y - kGlyph * 0.5f, false);
                wndSetAlpha(windows[w], row.alpha);
            }
        placed[r] = true;
    };
    if (count <= kVisibleRows) {
        for (std::int32_t k = 1; k <= count; ++k)
            place(k, first + k - 1, scroll.GetOffset());
    } else {
        // A longer list places six rows, the spare ones included, using the position the glide
        // shows at this moment instead of the settled first item.
        const std::int32_t shown = scroll.GetFirstShown();
        for (std::int32_t k = 0; k < kVxItemRows; ++k)
            place(k, shown - 1 + k, scroll.GetRowPhase());
    }
    for (std::int32_t r = 0; r < kVxItemRows; ++r)
        if (!placed[r])
            for (Wnd* window : {rows[r].nameWindow, rows[r].priceWindow, rows[r].countWindow})
                if (window != nullptr)
                    wndSetAlpha(window, 0.0f);
}

// Runs one frame: countdown, then input, then scrolling, then layout. A result other than 0
// appears once, on the frame that returns the list to closed.
std::int32_t VxItemSelectList::Update()
{
    if (state < 0)
        return 0;
    keyGuideRequest(0);
    keyGuideRequest(9);
    keyGuideRequest(30);
    // Holds everything, the opening countdown included, until the sheet is ready or has failed.
    if (!loadEnded(g_sheet))
        return 0;

    const std::int32_t tapped = panel.Poll();
    money.Update();
    // The state turns to running before the input code below, so input is already taken on this
    // same frame.
    if (state == 0 && --stateTimer <= 0) {
        panel.SetVisible(true);
        panel.SetTouchEnabled(true);
        scroll.SetEnabled(true);
        state = 1;
    } else if (state == 2 && --stateTimer <= 0) {
        state = -1;
        return result;
    }

    const std::int32_t count = scroll.GetCount();
    if (state == 1) {
        if (tapped == 0) {
            // Hide leaves result alone, so the reason for leaving is set here: 1 for the back
            // button.
            Hide();
            result = 1;
            wndPlaySound(kVxItemSelectListSoundCancel);
            scroll.SetEnabled(false);
        } else {
            const VxPadState* pad = VxPad_Get(0);
            // Cursor steps wait until a glide has ended, as first and the shown rows differ in the
            // meantime.
            const bool glideFree = scroll.motion == VxScrollList::kMotionNone;
            if (VxPad_IsTriggered(pad, vxPadDecideMask)) {
                if (count > 0)
                    TakeCursorItem();
            } else if (VxPad_IsTriggered(pad, vxPadCancelMask)) {
                // Cancel goes through the back button; the closing itself lies in the branch for a
                // tapped slot 0.
                panel.Press(0);
                scroll.SetEnabled(false);
            } else if (count > 0 && glideFree &&
                       (VxPad_IsTriggered(pad, kVxItemSelectListPadUp) || VxPad_IsRepeat(pad, kVxItemSelectListPadUp))) {
                if (scroll.GetCursor() > 0) {
                    scroll.SetCursor(scroll.GetCursor() - 1);
                    RefreshHelp();
                    wndPlaySound(kVxItemSelectListSoundCursor);
                } else if (scroll.ScrollBy(1, kGlideFrames, VxPad_IsTriggered(pad, kVxItemSelectListPadUp) != 0)) {
                    RefreshRows();
                    RefreshHelp();
                    // Off until onChange turns it on again.
                    scroll.SetEnabled(false);
                }
            } else if (count > 0 && glideFree &&
                       (VxPad_IsTriggered(pad, kVxItemSelectListPadDown) || VxPad_IsRepeat(pad, kVxItemSelectListPadDown))) {
                // Mirror of the upward case: the cursor goes down to the fourth row, and from
                // there the list moves by -1.
                if (scroll.GetCursor() == kVisibleRows - 1) {
                    if (scroll.ScrollBy(-1, kGlideFrames, VxPad_IsTriggered(pad, kVxItemSelectListPadDown) != 0)) {
                        RefreshRows();
                        RefreshHelp();
                        scroll.SetEnabled(false);
                    }
                } else if (scroll.GetCursor() < std::min(count, kVisibleRows) - 1) {
                    scroll.SetCursor(scroll.GetCursor() + 1);
                    RefreshHelp();
                }
                wndPlaySound(kVxItemSelectListSoundCursor);
            }
        }
    }

    // The scroll list is updated in each state, hence its place before the state test. That test
    // stops a second choice when the pad has already started the closing this frame.
    if (scroll.Update() == 1 && state == 1)
        TakeCursorItem();
    VxScrollList::AgeDrags();
    // Comes after the scroll update, so the rows stand where this frame's motion put them.
    PlaceRows();
    return 0;
}

// Draws the picture frame, scroll bar, caption, money and back button. The row plates are not
// drawn here but by the name windows.
void VxItemSelectList::Draw()
{
    if (state < 0 || !vxItemSelectListDrawable(g_sheet))
        return;
    float stateAlpha = 1.0f;
    if (state == 0)
        stateAlpha = static_cast<float>(kVxItemSelectListStateFrames - stateTimer) / kVxItemSelectListStateFrames;
    else if (state == 2)
        stateAlpha = static_cast<float>(stateTimer) / kVxItemSelectListStateFrames;
    vxLayoutDrawBegin();
    sysDrawTexels(g_sheet, 16, 168, 368, 360, 0, 96, 352, 288, 0, 1, 1, 1, stateAlpha);
    const std::int32_t count = scroll.GetCount();
    if (count > kVisibleRows && scroll.lastFirst > 0) {
        // The thumb's share of the bar. With 10 items and lastFirst at 6 it is 0.4, and the start
        // runs from 0 to 0.6, so the thumb ends at the bar's end. The test above keeps lastFirst
        // from being a zero divisor.
        const float q = static_cast<float>(count - scroll.lastFirst) / static_cast<float>(count);
        uiGaugeDraw(936, 128, 0, 16, 320, q,
                    static_cast<float>(scroll.GetFirstShown()) * (1.0f - q) / static_cast<float>(scroll.lastFirst),
                    2);
        vxLayoutDrawBegin();
    }
    sysDrawTexels(g_sheet, 376, 76, 956, 116, 0, 0, 580, 40, 0, 1, 1, 1, 1);
    vxLayoutDrawEnd();
    money.Draw(0);
    panel.Draw();
}

// Closes at once, with no fade and no result: Update returns 0 from here on. Windows and sheet are
// left for Release.
void VxItemSelectList::ResetList()
{
    scroll.Reset();
    state = -1;
}

// Frees everything at once, without closing animations. It also works on a list that was never
// loaded, provided Init has run.
void VxItemSelectList::Release()
{
    for (VxItemSelectRow& row : rows)
        for (Wnd** window : {&row.nameWindow, &row.priceWindow, &row.countWindow})
            if (*window != nullptr) {
                // Detached before being destroyed, so its last messages do not reach the list.
                wndSetWork(*window, nullptr);
                wndDestroy(*window);
                *window = nullptr;
            }
    if (helpWindow != nullptr)
        wndDestroy(helpWindow);
    helpWindow = nullptr;
    // Only a loaded list holds a use of the sheet; lowering the count otherwise would take the
    // texture from another list.
    if (loaded) {
        panel.Release();
        if (--g_sheetUses <= 0) {
            g_sheetUses = 0;
            if (g_sheet != nullptr)
                wndGraphics().releaseTexture(g_sheet);
            g_sheet = nullptr;
        }
    }
    // The scroll list holds pointers into entries, so it goes before the array is freed.
    scroll.Release();
    money.Release();
    if (entries != nullptr)
        GameMemory::freeInterface(entries);
    // Clears loaded and the freed pointers, so Load may be called again.
    Init();
}

namespace {

// The first tap on a row only moves the cursor there; a tap on the focused row answers 1, on which
// Update takes the item.
std::uint8_t tapTest(void* context, float x, float y)
{
    auto* list = static_cast<VxItemSelectList*>(context);
    const std::int32_t row = list->HitRow(x, y);
    if (row < 0)
        return 0;
    if (row == list->scroll.GetCursor())
        return 1;
    list->scroll.SetCursor(row);
    list->RefreshHelp();
    wndPlaySound(kVxItemSelectListSoundCursor);
    return 0;
}

// Called by the scroll list when its position changes. The help text is renewed only when edge is
// set.
void onChange(void* context, std::int32_t edge)
{
    auto* list = static_cast<VxItemSelectList*>(context);
    list->RefreshRows();
    if (edge)
        list->RefreshHelp();
    // A change that arrives during the closing must not turn input on again.
    if (list->state != 2)
        list->scroll.SetEnabled(true);
    wndPlaySound(kVxItemSelectListSoundCursor);
}

} // namespace
