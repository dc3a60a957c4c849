/*
 * Opens, draws and closes three views of the battle: the hand strip, the discard viewer and the
 * item list. The open functions fill the shared battle data and create the windows, whose
 * callbacks read that data back on each message to draw. The strip eases toward the scroll set by
 * its input and plays the arrival of a new card. The discard viewer relies on a select box and the
 * item list on a scroll list. Opening either of these two closes its earlier windows first,
 * whereas a hand window that is already open is left alone.
 */
#include "GameLayer/cards/battle/BattleHandStrip.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/SysSelectBox.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleDrawGroups.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePictures.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/Wnd.h"

namespace {

// 160 on each side centres the 640 wide strip on the 960 wide layout, with room for five cards.
constexpr float kHandX = 160.0f;
constexpr float kHandY = 352.0f;
constexpr float kHandW = 640.0f;
constexpr float kHandH = 192.0f;
constexpr float kBattleHandStripCardPitch = 128.0f;
constexpr float kCardW = 128.0f;
constexpr float kCardH = 180.0f;
constexpr std::int32_t kEmptyItemText = 225;
constexpr float kItemListX = 560.0f;
constexpr float kItemListTop = 80.0f;
constexpr float kItemPitch = 80.0f;

// ---- the hand window --------------------------------------------------------------------------------

bool handAnim(Wnd* window, std::int32_t phase)
{
    // Phases 0 and 1 answer whether opening and closing are over; 2 and 3 draw them. The strip
    // rises for a time of 8. On closing it waits 8 and then sinks for another 8, which is why
    // phase 1 ends at 16.
    const float t = static_cast<float>(wndGetAnimTime(window));
    BattleHandList* hand = batGetHandList();
    switch (phase) {
    case 0:
        if (t < 8.0f)
            return false;
        // Set only once the strip is fully up; handProc waits for it before it runs down
        // insertCounter.
        if (hand != nullptr)
            hand->flags |= kHandListOpened;
        return true;
    case 1:
        if (t < 16.0f)
            return false;
        if (hand != nullptr)
            hand->flags &= ~kHandListChoose;
        return true;
    // At time 4 the strip is drawn 0.5 * 192 = 96 below its place.
    case 2: vxDrawWindowShifted(window, 0.0f, std::max(1.0f - t / 8.0f, 0.0f) * kHandH, 1.0f); return true;
    case 3:
        if (hand != nullptr)
            hand->flags &= ~kHandListOpened;
        vxDrawWindowShifted(window, 0.0f, std::clamp((t - 8.0f) / 8.0f, 0.0f, 1.0f) * kHandH, 1.0f);
        return true;
    default: return false;
    }
}

// A card that costs more than the present mana is dimmed to grey, and one above level 1 under the
// level rule turns dull red. Mana is tested first, so a card failing both is grey. While choosing
// from the hand neither matters and the cards keep their full colour.
void cardColour(const BattleHandList& hand, const std::uint8_t* card, float out[3])
{
    out[0] = out[1] = out[2] = 1.0f;
    if ((hand.flags & kHandListChoose) != 0)
        return;
    if (dbGetCardRootMana(card) > batGetMana(batGetStatus0())) {
        out[0] = out[1] = out[2] = 0.5f;
        return;
    }
    const BattleRule* rule = batGetRule0();
    if (rule != nullptr && (rule->flags & kRuleLevelOneOnly) != 0 && dbGetCardRootLevel(card) > 1) {
        out[0] = 0.5f;
        out[1] = out[2] = 0.25f;
    }
}

// The cards of the strip; answers whether the selected card was drawn, and where.
bool drawHandCards(BattleHandList& hand, const WndRect& r, float alpha, float* selectedX, float* selectedY)
{
    const BattleCardList* cards = batGetHand0();
    const int count = batGetCardCount(cards);
    bool selectedDrawn = false;
    // Covers half of the remaining way on each draw: heading from 0 to -128 it passes -64, -96 and
    // -112.
    hand.drawnScroll = (hand.drawnScroll + hand.scroll) * 0.5f;
    // Cards are cut off at the strip's sides only; the scissor spans the full height so that a
    // lifted or falling card shows above the strip.
    layoutSpaceSetScissor(r.left, 0.0f, r.right - 1.0f, kLayoutSpaceHeight - 1.0f);
    // Side by side, the cards' draws go out texture by texture (not while they overlap).
    const bool grouped = batDrawGroupsBegin();
    for (int i = 0; i < count; ++i) {
        // The dragged card leaves a gap, as the others keep the places given by their own index.
        if (i == hand.dragged)
            continue;
        batDrawGroupsNext();
        const BattleCardEntry* entry = batGetCardAt(const_cast<BattleCardList*>(cards), i);
        const std::uint8_t* card = entry != nullptr ? dbGetCardRootData(entry->index) : nullptr;
        float x = r.left + static_cast<float>(i) * kBattleHandStripCardPitch + hand.drawnScroll;
        if (card == nullptr || x + kCardW < r.left || x > r.right)
            continue;
        float y = r.top;
        const int n = hand.insertCounter;
        // n runs down to 0 as a new card comes in. The card falls from n * n * n above its place,
        // 216 at 6 and 8 at 2, while the cards after it slide right from 16 * n to the left; at 8
        // that is 128, one whole card. The lift is not applied meanwhile.
        if (n > 0 && hand.insertIndex >= 0) {
            if (i == hand.insertIndex)
                y -= static_cast<float>(n * n * n);
            else if (i > hand.insertIndex)
                x -= 16.0f * static_cast<float>(n);
        } else if (i == hand.selected) {
            y -= hand.lift;
        }
        const bool selected = i == hand.selected;
        const float w = selected ? kCardW : 122.0f, h = selected ? kCardH : 171.0f;
        // Cards that are not selected are 122 by 171. 3 is half the width they lose and 9 the
        // whole height, so they stay centred and keep the same lower edge as a full-size card.
        if (!selected) {
            x += 3.0f;
            y += 9.0f;
        }
        float colour[3];
        cardColour(hand, card, colour);
        const BattlePictureEntry* picture = batFindPicture(entry->id);
        if (picture != nullptr && picture->small != nullptr) {
            UiSprite sprite;
            uiSpriteInit(&sprite);
            uiSpriteOrFlags(&sprite, kUiSpriteStandardView | kUiSpriteAbility);
            uiSpriteSetPos(&sprite, x, y, 0.0f);
            uiSpriteSetSize(&sprite, w, h);
            uiSpriteSetColor(&sprite, colour[0], colour[1], colour[2]);
            uiSpriteSetAlpha(&sprite, alpha);
            uiSpriteSetTexture(&sprite, picture->small);
            uiSpriteSetCard(&sprite, card);
            uiSpriteDraw(&sprite);
        }
        // The capacity test guards the read of marks, since i runs over the hand's own count.
        if ((hand.flags & kHandListChoose) != 0 && i < kBattleListCapacity && hand.marks[i] == 1)
            uiPulseHighlight(x + 8.0f, y + 8.0f, 0.0f, w - 16.0f, h - 16.0f, alpha, 0.0f, 1.0f, 0.0f);
        if (selected) {
            // Only the place is reported; handProc draws the outline after the loop, so it lies
            // over the neighbours and outside the scissor. Both outputs stay unwritten when the
            // selected card was not drawn.
            selectedDrawn = true;
            *selectedX = x;
            *selectedY = y;
        }
    }
    if (grouped)
        batDrawGroupsEnd();
    gptResetScissor();
    return selectedDrawn;
}

// Shown only when the cards do not all fit. The thumb is to the bar as five cards are to the whole
// hand: with eight cards and w = 640 it is 400 wide, and at the last scroll, -384, it starts 240
// in and ends flush at 640.
void drawScrollBar(const BattleHandList& hand, const WndRect& r, int count, float alpha)
{
    GptTexture* sheet = batGetBattleSheet();
    if (count <= 5 || sheet == nullptr)
        return;
    const float w = r.right - r.left;
    const float top = r.bottom - 10.0f;
    sysDrawTexels(sheet, r.left, top, r.right, r.bottom, 336, 259, 384, 269, 0.0f, 1, 1, 1, alpha);
    sysDrawTexels(sheet, r.left - 2.0f, top, r.left, r.bottom, 322, 259, 324, 269, 0.0f, 1, 1, 1, alpha);
    sysDrawTexels(sheet, r.right, top, r.right + 2.0f, r.bottom, 322, 259, 324, 269, 0.0f, 1, 1, 1, alpha);
    const float thumbW = w * 5.0f / static_cast<float>(count);
    const float thumbX = r.left - hand.drawnScroll * w / (static_cast<float>(count) * kBattleHandStripCardPitch);
    sysDrawTexels(sheet, thumbX, top + 2.0f, thumbX + thumbW, top + 10.0f, 336, 276, 384, 286, 0.0f, 1, 1, 1, alpha);
}

// Draws the strip from back to front on kWndMsgFrameDrawn and ignores other messages: panel, five
// slots, cards, outline of the selected card, scroll bar.
std::int32_t handProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    BattleHandList* hand = batGetHandList();
    if (message != kWndMsgFrameDrawn || hand == nullptr)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    const float alpha = wndGetAlpha(window);
    GptTexture* sheet = batGetBattleSheet();
    if (sheet != nullptr) {
        // The panel spans the full 960 in three pieces; only the middle one, 134 to 826, is
        // stretched, so the ends keep their shape.
        const float y0 = r.top - 24.0f, y1 = r.top + kHandH;
        sysDrawTexels(sheet, 0, y0, 134, y1, 330, 291, 464, 507, 0.0f, 1, 1, 1, alpha);
        sysDrawTexels(sheet, 134, y0, 826, y1, 465, 291, 479, 507, 0.0f, 1, 1, 1, alpha);
        sysDrawTexels(sheet, 826, y0, 960, y1, 479, 291, 613, 507, 0.0f, 1, 1, 1, alpha);
        const float slot = (r.right - r.left) / 5.0f;
        for (int i = 0; i < 5; ++i)
            sysDrawTexels(sheet, r.left + i * slot, r.top, r.left + (i + 1) * slot, r.top + kCardH, 480, 96, 624, 288,
                          0.0f, 1, 1, 1, alpha);
    }
    float sx = 0.0f, sy = 0.0f;
    const bool selectedDrawn = drawHandCards(*hand, r, alpha, &sx, &sy);
    // Steps once per draw and only with the strip fully up, so a card added during the opening
    // still shows its whole fall. At the end the index returns to -1, which stands for no
    // insertion.
    if (hand->insertCounter > 0 && (hand->flags & kHandListOpened) != 0) {
        if (--hand->insertCounter == 0)
            hand->insertIndex = -1;
    }
    if (selectedDrawn)
        uiPulseHighlight(sx - 2.0f, sy - 2.0f, 0.0f, kCardW + 4.0f, kCardH + 4.0f, alpha, -1.0f, -1.0f, -1.0f);
    drawScrollBar(*hand, r, batGetCardCount(batGetHand0()), alpha);
    return 0;
}

// ---- the discard viewer -----------------------------------------------------------------------------

std::int32_t discardBackProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    // The tint tells whose pile is shown: blue for player 0, red for the other.
    const BattleScreenData* screen = batGetScreenData();
    if (message != kWndMsgFrame || screen == nullptr)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    const bool own = screen->discardViewer.player == 0;
    batDrawColourRect(r.left, r.top, 0.0f, r.right - r.left, r.bottom - r.top, own ? 0.0f : 0.125f, 0.0f,
                      own ? 0.125f : 0.0f, 0.75f);
    return 0;
}

// Side is the direction the grid comes from and leaves to, -1 for left and 1 for right. Squaring g
// slows the slide close to its place: halfway through the opening only a quarter of the width is
// left.
template <int Side>
bool discardGridAnim(Wnd* window, std::int32_t phase)
{
    const float t = static_cast<float>(wndGetAnimTime(window));
    float w = 0.0f, h = 0.0f;
    wndGetSize(window, &w, &h);
    switch (phase) {
    case 0:
    case 1: return t >= 8.0f;
    case 2:
    case 3: {
        const float g = std::clamp(phase == 2 ? 1.0f - t / 8.0f : t / 8.0f, 0.0f, 1.0f);
        vxDrawWindowShifted(window, Side * g * g * w, 0.0f, 1.0f);
        return true;
    }
    default: return false;
    }
}

// user is no address but the player number itself, packed into the pointer by
// batOpenDiscardViewer.
void discardFrame(float x, float y, float z, float w, float h, void* user, void*)
{
    const int p = static_cast<int>(reinterpret_cast<std::intptr_t>(user));
    sysDrawFrame(x - 8.0f, y - 8.0f, z, w + 16.0f, h + 16.0f, 1.0f, p == 0 ? 3 : 0);
}

// Draws one cell of the grid for the player packed into user. A missing entry or an id of 0 gets a
// plain sprite in place of a card, and a card without a loaded picture is still drawn, with a null
// texture.
void discardCell(float x, float y, float z, float w, float h, std::int32_t index, void* user)
{
    const BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    const int p = static_cast<int>(reinterpret_cast<std::intptr_t>(user));
    BattleCardEntry* entry = batGetCardAt(batGetDiscardOf(p), index);
    const std::uint8_t* card = entry != nullptr && entry->id != 0 ? dbGetCardRootData(entry->index) : nullptr;
    UiSprite sprite;
    uiSpriteInit(&sprite);
    uiSpriteSetPos(&sprite, x + 1.0f, y + 1.0f, z);
    uiSpriteSetSize(&sprite, w - 2.0f, h - 2.0f);
    if (card != nullptr) {
        const BattlePictureEntry* picture = batFindPicture(entry->id);
        uiSpriteSetTexture(&sprite, picture != nullptr ? picture->small : nullptr);
        uiSpriteSetCard(&sprite, card);
        uiSpriteDraw(&sprite);
    } else {
        uiSpriteDrawSimple(&sprite, 0.0f);
    }
    // Marks matter only when the viewer was opened for a choice. The index comes from the select
    // box, so it is checked before it reaches the array.
    const BattleDiscardViewer& viewer = screen->discardViewer;
    if ((viewer.mode & kDiscardViewerChoice) != 0 && index >= 0 && index < kBattleListCapacity &&
        viewer.marks[index] == 1)
        uiPulseHighlight(x + 8.0f, y + 8.0f, z, w - 16.0f, h - 16.0f, 1.0f, 0.0f, 1.0f, 0.0f);
}

// ---- the item list ----------------------------------------------------------------------------------

std::uint32_t slotItem(std::int32_t i)
{
    // 0 stands for no item, whether the set is missing or the index is negative.
    const ItemSet* set = dbGetItemSet();
    return set != nullptr && i >= 0 ? dbItemSetGet(set, i) : 0;
}

// Falls back from the item's own text to the battle text for an empty slot, and does not return
// null, so the result can go straight into a window.
const char* itemText(std::int32_t i, bool help)
{
    const std::uint8_t* item = dbGetItemRootById(slotItem(i));
    const char* text = item != nullptr ? (help ? dbGetItemRootHelp(item) : dbGetItemRootName(item)) : nullptr;
    if (text == nullptr)
        text = dbGetStrBattle(kEmptyItemText);
    return text != nullptr ? text : "";
}

// A list window: the battle's text settings, kerned, font slot 1 at 38.
Wnd* textWindow(const char* name, float x, float y, float w, float h, WndProc proc, WndAnimFunc anim,
                std::int32_t value)
{
    Wnd* window = batOpenWindow(name, 0, x, y, w, h, proc, anim, value, nullptr);
    if (window != nullptr) {
        wndKerningOn(window);
        wndSetFontHeight(window, 1, 38.0f);
    }
    return window;
}

std::int32_t itemBackProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrame)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    batDrawColourRect(r.left, r.top, 0.0f, r.right - r.left, r.bottom - r.top, 0, 0, 0, 0.75f);
    return 0;
}

// One procedure serves all the rows. The window's value, given when the row was opened, is its
// slot number, and comparing it with the list cursor tells whether this row is the chosen one.
std::int32_t itemRowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return 0;
    const BattleItemBlock& items = screen->items;
    WndRect r;
    wndGetContentRect(window, &r);
    const bool cursor = sysScrollListGetCursor(&items.list) == wndGetValue(window);
    switch (message) {
    // Sets the alpha from the part of the row inside the list's area, so a row fades as it scrolls
    // out; the other two cases read it back through wndGetAlpha.
    case kWndMsgDrawBegin:
        wndSetAlpha(window, sysScrollListVisibleFraction(&items.list, r.left, r.top, r.right - r.left,
                                                         r.bottom - r.top));
        break;
    case kWndMsgFrame: {
        // Only the row under the cursor reacts while a touch holds the list.
        const bool tapping = cursor && items.list.touchId >= 0;
        sysDrawPlate(r.left, r.top, 0.0f, r.right - r.left, r.bottom - r.top, tapping ? 0.5f : 1.0f,
                     wndGetAlpha(window));
        break;
    }
    case kWndMsgDrawEnd:
        if (cursor)
            uiPulseHighlight(r.left - 24.0f, r.top - 24.0f, 0.0f, r.right - r.left + 48.0f, r.bottom - r.top + 48.0f,
                             wndGetAlpha(window), -1.0f, -1.0f, -1.0f);
        break;
    default: break;
    }
    return 0;
}

} // namespace

// ---- hand window --------------------------------------------------------------------------------------

void batOpenHandWindow()
{
    // An open window is left as it is, so a second call does not reset the strip's state.
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr || hand->window != nullptr)
        return;
    // Comes before the new window is stored, as both work on the same hand list.
    batClearHandList();
    hand->window = batOpenWindow("bat_hand_win", 0, kHandX, kHandY, kHandW, kHandH, handProc, handAnim, 0, nullptr);
    // A strip that cannot be shown keeps no turn waiting for it.
    if (hand->window == nullptr)
        hand->flags |= kHandListOpened;
}

// May be called with no window open; a null field is skipped.
void batCloseHandWindow()
{
    BattleHandList* hand = batGetHandList();
    if (hand != nullptr && hand->window != nullptr)
        hand->window = wndClose(hand->window);
}

// ---- discard viewer -------------------------------------------------------------------------------------

void batOpenDiscardViewer(int p, std::uint32_t mode)
{
    // p must be 0 or 1; another value leaves an open viewer untouched.
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || (p != 0 && p != 1))
        return;
    // Has to come before the memset, which would wipe the window pointers needed to close an open
    // viewer.
    batCloseDiscardViewer();
    batCloseOkButton();
    BattleDiscardViewer& viewer = screen->discardViewer;
    std::memset(static_cast<void*>(&viewer), 0, sizeof viewer);
    // player and mode are stored before the windows open because their draw callbacks read them.
    // The memset has also cleared marks, so marks for a choice must be set after this call.
    viewer.player = static_cast<std::uint32_t>(p);
    viewer.mode = mode;
    viewer.back = batOpenWindow("bat_dis_back_win", 0, 0.0f, 48.0f, 960.0f, 496.0f, discardBackProc, sysWndAnimNone, 0,
                                nullptr);
    SysSelectBox& grid = viewer.grid;
    sysSelectBoxInit(&grid);
    sysSelectBoxSetPos(&grid, p == 0 ? 5 : 9, 2);
    sysSelectBoxSetCellSize(&grid, static_cast<std::int32_t>(kCardW), static_cast<std::int32_t>(kCardH));
    sysSelectBoxSetGrid(&grid, 4, 2);
    // Counted once; cards that reach the pile later do not change the grid until the viewer is
    // opened again.
    grid.count = batGetCardCount(batGetDiscardOf(p));
    grid.anim = p == 0 ? discardGridAnim<-1> : discardGridAnim<1>;
    void* user = reinterpret_cast<void*>(static_cast<std::intptr_t>(p));
    sysSelectBoxSetFrameFn(&grid, discardFrame, user, nullptr);
    sysSelectBoxSetCellFn(&grid, discardCell, user);
    sysSelectBoxOpen(&grid);
}

// Closes whichever of the two windows is open. The player, mode and marks stay until the next
// opening clears them.
void batCloseDiscardViewer()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    BattleDiscardViewer& viewer = screen->discardViewer;
    if (viewer.grid.window != nullptr)
        sysSelectBoxClose(&viewer.grid);
    if (viewer.back != nullptr)
        viewer.back = wndClose(viewer.back);
}

// ---- item list ------------------------------------------------------------------------------------------

std::int32_t batItemSlotCount()
{
    // Limited to kBattleItemRows because batOpenItemList uses each number below the count as an
    // index into rows.
    const ItemSet* set = dbGetItemSet();
    if (set == nullptr)
        return 0;
    return std::min<std::int32_t>(static_cast<std::int32_t>(dbItemSetLimit(set)), kBattleItemRows);
}

// Builds the list anew each time. Closing first keeps the windows of an earlier list from being
// lost when their fields are overwritten.
void batOpenItemList()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    batCloseItemList();
    BattleItemBlock& items = screen->items;
    items.rowCount = batItemSlotCount();
    sysScrollListInit(&items.list);
    sysScrollListSetCount(&items.list, 0, items.rowCount);
    // The scroll list and the row windows are laid out separately and must agree, so both use
    // kItemListTop and kItemPitch; row 2 stands at 80 + 2 * 80 = 240.
    sysScrollListSetRect(&items.list, static_cast<std::int32_t>(kItemListX), static_cast<std::int32_t>(kItemListTop),
                         960, 544);
    sysScrollListSetItemSize(&items.list, 32, static_cast<std::int32_t>(kItemPitch));
    sysScrollListCalcRange(&items.list, false);
    items.back = textWindow("bat_item_back_win", 0.0f, 48.0f, 960.0f, 496.0f, itemBackProc, sysWndAnimNone, 0);
    items.info = textWindow("bat_item_info_win", 32.0f, 80.0f, 480.0f, 240.0f, batPanelWindowDraw,
                            batEasedPanelSlideLeft, 1);
    // Needs the scroll list for its cursor and the info window for the text, so it cannot come
    // earlier.
    batShowItemInfo();
    for (std::int32_t i = 0; i < items.rowCount; ++i) {
        items.rows[i] = textWindow("bat_item_list_win", kItemListX, kItemListTop + kItemPitch * static_cast<float>(i),
                                   380.0f, 32.0f, itemRowProc, sysWndAnimNone, i);
        if (items.rows[i] != nullptr)
            wndSetTextEx(items.rows[i], itemText(i, false), 0.0f, 0.0f, 0);
    }
    batOpenOkButton();
}

// Walks the whole rows array and not just rowCount, so no row stays open if the count has changed.
// The OK button goes too, as batOpenItemList opened it.
void batCloseItemList()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    BattleItemBlock& items = screen->items;
    for (Wnd*& row : items.rows)
        if (row != nullptr)
            row = wndClose(row);
    if (items.info != nullptr)
        items.info = wndClose(items.info);
    if (items.back != nullptr)
        items.back = wndClose(items.back);
    batCloseOkButton();
}

// Places the rows by the smoothed scroll position, so it has to run again and again for the list
// to glide. drawn is added to the places used at opening: at -40, row 1 goes from 160 to 120.
void batUpdateItemList()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    BattleItemBlock& items = screen->items;
    const float drawn = sysScrollListSmoothPos(&items.list);
    for (std::int32_t i = 0; i < kBattleItemRows; ++i)
        if (items.rows[i] != nullptr)
            wndSetPos(items.rows[i], kItemListX, kItemListTop + kItemPitch * static_cast<float>(i) + drawn, false);
}

// Writes the help text of the item under the cursor. It must be called again after the cursor
// moves, as the info window does not follow it by itself.
void batShowItemInfo()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->items.info == nullptr)
        return;
    wndSetTextEx(screen->items.info, itemText(sysScrollListGetCursor(&screen->items.list), true), 0.0f, 0.0f, 0);
}
