/*
 * Runs the deck editing screen around the working deck: two card panels, their count windows, the
 * buttons, the card view, touch dragging and the mana chart. The input functions move the cursor,
 * the focus and the highlights themselves, but an edit is answered as a kDeckReq code for the
 * caller to carry out. All state sits in one DeckWork, which window callbacks fetch through
 * deckGetWork and draw tasks carry as their data. Panels open first, since the count windows and
 * the arrow are placed from the panels' boxes. After an edit the caller recounts the panels, so
 * that the selection fits the shown list again.
 */
#include "GameLayer/cards/battle/DeckEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/FrameworkHelpers.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kArchiveGame = 2;
constexpr std::uint32_t kPadUp = 0x1, kPadDown = 0x2, kPadLeft = 0x4, kPadRight = 0x8, kPadStart = 0x10,
                        kPadPageUp = 0x100, kPadPageDown = 0x200, kPadExtraA = 0x4000, kPadExtraB = 0x8000;
constexpr std::int32_t kSoundOk = 0, kSoundCancel = 2, kSoundCursor = 3, kSoundPage = 4, kSoundNotice = 5,
                       kSoundRefused = 6;
constexpr float kPanelTop = 96.0f;
constexpr float kInfoY = 425.0f;
constexpr float kInfoWidth[2] = {247.0f, 266.0f};
constexpr float kInfoHeight = 55.0f;
// Atlas place of each count window's plate as u, v, width, height. infoProc picks the row by the
// panel's style and draws it at its own size, so the last two numbers must agree with kInfoWidth
// and kInfoHeight.
constexpr float kInfoTexel[2][4] = {{1, 769, 247, 55}, {1, 828, 266, 55}};
constexpr float kArrowWidth = 151.0f, kArrowHeight = 190.0f;
// The view stands on the side of the panel without the focus, so it does not cover the cursor: the
// deck lies on the left, hence x 684 while the deck has the focus.
constexpr float kCardViewX[2] = {684.0f, 276.0f}; // by the focused panel: deck, stock
constexpr float kCardViewY = 254.0f, kCardViewScale = 0.9f;
constexpr float kDragCardWidth = 128.0f, kDragCardHeight = 180.0f;
// Frames between two scroll steps while a dragged card is held above or below the target panel.
// The test is "greater than", so at one count a frame a step comes on the 17th frame.
constexpr float kAutoScrollFrames = 16.0f;
constexpr float kFlickSpeed = 10.0f;
constexpr float kFontSize = 30.0f;
constexpr std::int32_t kWhite = 0, kRed = 6;

// Where the buttons stand (layout units): x, y, w, h and the atlas face.
struct ButtonPlace {
    std::int32_t x, y, w, h, u, v;
};
constexpr ButtonPlace kFinishPlace{816, 8, 128, 62, 384, 0};
constexpr ButtonPlace kSortPlace{384, 432, 64, 64, 832, 256};
constexpr ButtonPlace kViewPlace{448, 432, 64, 64, 704, 192};
constexpr ButtonPlace kChartPlace{512, 432, 64, 64, 416, 561};

// ---- helpers --------------------------------------------------------------------------------------

float frameFactor()
{
    // A factor below 1 counts as 1, so a timer fed from here advances by at least one on every
    // call.
    const float f = gfxGetFrameFactor();
    return f < 1.0f ? 1.0f : f;
}

// A value other than kDeckPanelStock gives the deck panel, so a bad panel number cannot index past
// the two entries.
DeckPanel& panelOf(DeckWork* w, std::int32_t p) { return w->panels[p == kDeckPanelStock ? 1 : 0]; }
std::int32_t otherOf(std::int32_t p) { return p == kDeckPanelStock ? kDeckPanelDeck : kDeckPanelStock; }

// The panel's area in layout units, with or without a window. The arrow's place is worked out from
// it, so the fallback has to give the same kind of rectangle before the panel's window exists.
WndRect panelRect(const DeckPanel& panel)
{
    WndRect r{};
    if (panel.box.window != nullptr) {
        wndGetContentRect(panel.box.window, &r);
        return r;
    }
    // Without a window the area comes from the box: its position counts 32-unit blocks, its size
    // is the grid. Four rows of 90 units make 360; (360 + 31) / 32 is 12 whole blocks, so the
    // height is 384.
    const SysSelectBox& b = panel.box;
    r.left = static_cast<float>(b.x) * 32.0f;
    r.top = static_cast<float>(b.y) * 32.0f;
    r.right = r.left + static_cast<float>(b.columns * b.cellWidth);
    // NOLINTNEXTLINE(bugprone-integer-division): the height rounded up to whole 32-unit blocks
    r.bottom = r.top + static_cast<float>((b.rows * b.cellHeight + 31) / 32 * 32);
    return r;
}

// The right and bottom edges are outside, so a point on the border of two touching areas belongs
// to one of them and not to both.
bool insideRect(const WndRect& r, float x, float y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The card id of a panel's cell, 0 for none.
std::uint32_t cellCard(const DeckWork* w, std::int32_t p, std::int32_t cell)
{
    // Deck cells are slot numbers and may be holes, which hold id 0. They are checked against the
    // 40 slots here because the array is read directly.
    if (p == kDeckPanelDeck)
        return cell >= 0 && cell < kDeckEditSlots ? w->edit.deck.cardIds[cell] : 0;
    // A stock cell is a place in the shown list, not in the entries. It must be turned into an
    // entry number first; using the cell as an entry number would name another card as soon as an
    // entry before it is not shown.
    const std::int32_t entry = deckStockShownEntry(&w->edit.stock, cell);
    return entry >= 0 ? w->edit.stock.entries[entry].cardId : 0;
}

// A cell that holds a card to move: a deck slot with a card, a stock entry with a free copy.
bool cellMovable(const DeckWork* w, std::int32_t p, std::int32_t cell)
{
    // In the deck a card in the slot is enough. In the stock the card's id is not enough: a copy
    // must still be free, so the free count is asked.
    if (p == kDeckPanelDeck)
        return cellCard(w, p, cell) != 0;
    return deckStockFreeCount(&w->edit.stock, cell) > 0;
}

bool stockSelectionFree(const DeckWork* w)
{
    // Reads the stock panel's own selection whichever panel has the focus, so callers test the
    // focus themselves.
    return deckStockFreeCount(&w->edit.stock, w->panels[1].box.selection) > 0;
}

// ---- the panels' drawing ---------------------------------------------------------------------------

void panelFrame(float x, float y, float z, float width, float height, void* user, void*)
{
    // The callback gets the panel as its user pointer and the rest from deckGetWork; without
    // either there is nothing to draw. The frame's v is 320 for style 0 and 368 for style 1, and x
    // - 4 with width + 8 lets it stand out 4 units on each side.
    auto* panel = static_cast<DeckPanel*>(user);
    DeckWork* w = deckGetWork();
    if (w == nullptr || panel == nullptr)
        return;
    // 8 units wider than the grid, the atlas's 16-unit pieces of the panel's style.
    vxDrawNinePiece(w->atlas, 0.0f, 320.0f + 48.0f * static_cast<float>(panel->style), 16.0f, x - 4.0f, y - 4.0f,
                    width + 8.0f, height + 8.0f, 16.0f, z, 1.0f);
}

void drawCardCell(VxLoadControl* pictures, std::uint32_t cardId, float x, float y, float z, float width, float height,
                  float shade)
{
    // An id the card table does not know draws nothing, and the cell stays blank.
    const std::uint8_t* card = dbGetCardRootById(cardId);
    if (card == nullptr)
        return;
    // The picture is asked for by the card's root id from the panel's own load control. When no
    // path can be built the texture is null and the sprite is still drawn with the card's data.
    char path[64];
    GptTexture* picture = dbPathGetCardSmall(card, path, sizeof path)
                              ? VxLoadControlGet(pictures, dbGetCardRootId(card), path, kArchiveGame)
                              : nullptr;
    UiSprite sprite;
    uiSpriteInit(&sprite);
    uiSpriteSetPos(&sprite, x, y, z);
    uiSpriteSetSize(&sprite, width, height);
    uiSpriteSetColor(&sprite, shade, shade, shade);
    uiSpriteSetCard(&sprite, card);
    uiSpriteSetTexture(&sprite, picture);
    uiSpriteDraw(&sprite);
}

void panelCell(float x, float y, float z, float width, float height, std::int32_t index, void* user)
{
    auto* panel = static_cast<DeckPanel*>(user);
    DeckWork* w = deckGetWork();
    if (w == nullptr || panel == nullptr)
        return;
    // One unit inside the cell.
    x += 1.0f, y += 1.0f, width -= 2.0f, height -= 2.0f;
    // In layout mode the panel shows its grid and no cards: each cell is a plain frame.
    // deckPanelRecount gives both panels 40 cells then, so an empty stock still shows its
    // arrangement.
    if (panel->layoutMode != 0) {
        sysDrawFrame(x, y, z, width, height, 1.0f, 0);
        return;
    }
    // An empty deck slot gets a face of its own from the atlas, since it is a place a card can be
    // put into. A stock cell without a card draws nothing.
    if (panel->style == kDeckPanelDeck) {
        const std::uint32_t cardId = cellCard(w, kDeckPanelDeck, index);
        if (cardId != 0)
            drawCardCell(panel->pictures, cardId, x, y, z, width, height, 1.0f);
        else
            sysDrawTexels(w->atlas, x, y, x + width, y + height, 384, 320, 512, 512, z, 1, 1, 1, 1);
        return;
    }
    // A stock card without a free copy is drawn at half brightness. This is the same condition
    // that keeps it from being picked or dragged, so look and behaviour agree.
    const std::uint32_t cardId = cellCard(w, kDeckPanelStock, index);
    if (cardId != 0)
        drawCardCell(panel->pictures, cardId, x, y, z, width, height,
                     deckStockFreeCount(&w->edit.stock, index) > 0 ? 1.0f : 0.5f);
}

// The panels slide in from their side over 8 frames and out over 8.
bool panelAnim(Wnd* window, std::int32_t phase)
{
    // Phases 0 and 1 answer whether the opening or the closing has lasted its 8 frames; phases 2
    // and 3 draw them. The window's work pointer is the select box, not the DeckPanel around it.
    const float t = static_cast<float>(wndGetAnimTime(window));
    auto* box = static_cast<SysSelectBox*>(wndGetWork(window));
    DeckWork* w = deckGetWork();
    switch (phase) {
    case 0:
    case 1:
        return t >= 8.0f;
    case 2:
    case 3: {
        if (box == nullptr || w == nullptr)
            return true;
        // The box's address tells which panel this is, and so the direction: the deck leaves to
        // the left, the stock to the right.
        const bool deck = box == &w->panels[0].box;
        const float width = static_cast<float>(box->columns * box->cellWidth);
        // The fraction runs from 1 to 0 on opening and from 0 to 1 on closing, and its square is
        // the shift. At frame 4 it is 0.5, so a panel 400 units wide stands 0.25 x 400 = 100 units
        // off its place.
        const float f = phase == 2 ? 1.0f - t / 8.0f : t / 8.0f;
        const float offset = std::clamp(f, 0.0f, 1.0f);
        vxDrawWindowShifted(window, (deck ? -1.0f : 1.0f) * offset * offset * width, 0.0f, 1.0f);
        return true;
    }
    default:
        return false;
    }
}

// The information windows open over 12 frames and close over 6.
bool infoAnim(Wnd* window, std::int32_t phase)
{
    const float t = static_cast<float>(wndGetAnimTime(window));
    switch (phase) {
    case 0:
        return t >= 12.0f;
    case 1:
        return t >= 6.0f;
    case 2:
    case 3: {
        // Opening and closing share one formula with different lengths. At frame 6 of the opening
        // f is 0.5: the window stands a quarter of its width to the right and is half transparent.
        // The clamp holds the end position if the frame count runs past the length.
        const float f = std::clamp(phase == 2 ? 1.0f - t / 12.0f : t / 6.0f, 0.0f, 1.0f);
        float width = 0.0f, height = 0.0f;
        wndGetSize(window, &width, &height);
        vxDrawWindowShifted(window, f * f * width, 0.0f, 1.0f - f);
        return true;
    }
    default:
        return false;
    }
}

std::int32_t infoProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    // Draws the plate alone; the numbers on it are text items that deckInfoRefresh puts on the
    // window. The panel comes from the window's work pointer, which deckInfoOpen sets after the
    // creation, so a null pointer is passed over.
    DeckWork* w = deckGetWork();
    if (message != kWndMsgFrame || w == nullptr)
        return 0;
    const auto* panel = static_cast<const DeckPanel*>(wndGetWork(window));
    if (panel == nullptr)
        return 0;
    const float* t = kInfoTexel[panel->style];
    const float x = window->frame.x, y = window->frame.y;
    sysDrawTexels(w->atlas, x, y, x + t[2], y + t[3], t[0], t[1], t[0] + t[2], t[1] + t[3], wndGetDrawZ(), 1, 1, 1,
                  window->frame.alpha);
    return 0;
}

} // namespace

// ---- panels ----------------------------------------------------------------------------------------

void deckPanelRecount(DeckWork* w, std::int32_t p)
{
    if (w == nullptr)
        return;
    // Needed whenever the shown list or the layout mode changes. The deck panel has all 40 slots
    // as cells, holes included; the stock panel has as many cells as the shown list.
    DeckPanel& panel = panelOf(w, p);
    if (panel.layoutMode != 0 || p == kDeckPanelDeck)
        panel.box.count = kDeckEditSlots;
    else
        panel.box.count = static_cast<std::int32_t>(std::min<std::uint32_t>(w->edit.stock.shownCount,
                                                                            kDeckStockCapacity));
    // The count must be set before this. If the last shown stock card has just gone into the deck,
    // the old selection lies one past the end and is brought back into the list.
    sysSelectBoxClampSelection(&panel.box);
}

void deckPanelOpen(DeckWork* w, std::int32_t p, bool layoutMode)
{
    if (w == nullptr)
        return;
    DeckPanel& panel = panelOf(w, p);
    // The repair comes before the slot is read, so that the position, cell size and grid taken
    // from it below belong to one of the four layouts.
    deckLayoutRepair(p);
    const ConfigSlot* slot = dbGetConfigSlot(p);
    if (slot == nullptr)
        return;
    // The selection is carried over the box's reset, so a panel reopened with another layout or
    // after a sort keeps its cursor place. It is put back before the recount, which clamps it if
    // the list has become shorter.
    const std::int32_t selection = panel.box.selection;
    sysSelectBoxInit(&panel.box);
    panel.style = p == kDeckPanelStock ? 1 : 0;
    panel.layoutMode = layoutMode ? 1 : 0;
    panel.touchFlags = 0;
    // The states of touchId as deckPanelTouch uses them: -1 waits for a new touch, -2 waits until
    // the finger of a finished drag is gone, another value is the id of the touch being followed.
    panel.box.touchId = -1;
    panel.box.anim = panelAnim;
    sysSelectBoxSetPos(&panel.box, slot->x, slot->y);
    sysSelectBoxSetCellSize(&panel.box, slot->cellWidth, slot->cellHeight);
    sysSelectBoxSetGrid(&panel.box, slot->columns, slot->rows);
    sysSelectBoxSetFrameFn(&panel.box, panelFrame, &panel, nullptr);
    sysSelectBoxSetCellFn(&panel.box, panelCell, &panel);
    panel.box.selection = selection;
    deckPanelRecount(w, p);
    sysSelectBoxOpen(&panel.box);
    // Layout mode has no card cursor, so neither panel shows a highlight there. Otherwise the
    // highlight follows the focus, which must be set before the panel is opened.
    sysSelectBoxShowHighlight(&panel.box, !layoutMode && p == w->focus);
}

void deckPanelClose(DeckWork* w, std::int32_t p)
{
    if (w == nullptr)
        return;
    DeckPanel& panel = panelOf(w, p);
    sysSelectBoxClose(&panel.box);
    // Drops a drag that is still under way, so deckDrawDraggedCard stops drawing the card and the
    // panel does not resume the drag when it opens again.
    panel.touchFlags = 0;
}

void deckInfoOpen(DeckWork* w, std::int32_t p)
{
    if (w == nullptr)
        return;
    DeckPanel& panel = panelOf(w, p);
    // One count window per panel: a second call keeps the one that is open.
    if (panel.info != nullptr)
        return;
    const SysSelectBox& b = panel.box;
    // Centred under the panel from the box's numbers, so the panel must have been opened first.
    // With the box at block 1 and four columns of 80 units the centre is 160 + 32 = 192. The style
    // read further down is also set by deckPanelOpen.
    const float centre = static_cast<float>(b.cellWidth * b.columns) * 0.5f + 32.0f * static_cast<float>(b.x);
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = p == kDeckPanelDeck ? "deck_info_win" : "stock_info_win";
    desc.style = kWndStyleCentreX;
    desc.frameKind = 0;
    desc.x = centre;
    desc.y = kInfoY;
    desc.w = kInfoWidth[panel.style];
    desc.h = kInfoHeight;
    desc.proc = infoProc;
    desc.anim = infoAnim;
    desc.layoutSpace = 1;
    panel.info = wndCreate(&desc);
    if (panel.info == nullptr)
        return;
    wndSetWork(panel.info, &panel);
    wndSetLetterSpeed(panel.info, 0);
    wndSetShadow(panel.info, true);
    wndSetFont(panel.info, 0, kFontSize, kFontSize);
    // Comes last because the refresh writes through panel.info and passes over a panel whose
    // window is null. It also rewrites the other panel's numbers, which does no harm.
    deckInfoRefresh(w);
}

void deckInfoClose(DeckWork* w, std::int32_t p)
{
    if (w == nullptr)
        return;
    DeckPanel& panel = panelOf(w, p);
    if (panel.info != nullptr)
        panel.info = wndClose(panel.info);
}

void deckInfoRefresh(DeckWork* w)
{
    if (w == nullptr)
        return;
    if (Wnd* info = w->panels[0].info; info != nullptr) {
        DeckPanel& panel = w->panels[0];
        const std::uint32_t count = w->edit.deck.count;
        std::snprintf(panel.infoText[0], sizeof panel.infoText[0], "%2u", count);
        std::snprintf(panel.infoText[1], sizeof panel.infoText[1], "%u", static_cast<unsigned>(kDeckEditSlots));
        // The deck's count is white from 30 to 40 cards and red outside that range: 29 is red, 30
        // is white. The colour is a hint only; this function blocks nothing.
        const bool fine = count >= static_cast<std::uint32_t>(kDeckMinCurrentCards) &&
                          count <= static_cast<std::uint32_t>(kDeckEditSlots);
        // The old text items go first; adding to them would lay the new number over the last one
        // and put the same item objects on the window twice.
        wndRemoveItems(info);
        wndAddTextItem(info, &panel.infoItems[0], 110.0f, 12.0f, panel.infoText[0], fine ? kWhite : kRed, 0);
        wndAddTextItem(info, &panel.infoItems[1], 180.0f, 12.0f, panel.infoText[1], kWhite, 0);
    }
    if (Wnd* info = w->panels[1].info; info != nullptr) {
        DeckPanel& panel = w->panels[1];
        // The stock window shows the free copies of the selected card, not the size of the stock,
        // so it must be refreshed on each cursor move as well as after edits. Zero or less is red.
        const std::int32_t free = deckStockFreeCount(&w->edit.stock, panel.box.selection);
        std::snprintf(panel.infoText[0], sizeof panel.infoText[0], "%d", free);
        wndRemoveItems(info);
        wndAddTextItem(info, &panel.infoItems[0], 190.0f, 12.0f, panel.infoText[0], free <= 0 ? kRed : kWhite, 0);
    }
}

void deckResetColours(DeckWork* w)
{
    if (w == nullptr)
        return;
    for (DeckPanel& panel : w->panels)
        sysSelectBoxResetHighlight(&panel.box);
}

void deckMoveColours(DeckWork* w, std::int32_t source)
{
    if (w == nullptr)
        return;
    // Marks a move: red where the card comes from, green where it may go. The source's highlight
    // is not switched on here, so the source should have the focus already. Call this after
    // deckSetFocus, which resets both colours.
    sysSelectBoxSetHighlight(&panelOf(w, source).box, 1.0f, 0.0f, 0.0f);
    SysSelectBox& other = panelOf(w, otherOf(source)).box;
    sysSelectBoxSetHighlight(&other, 0.0f, 1.0f, 0.0f);
    sysSelectBoxShowHighlight(&other, true);
}

void deckSetFocus(DeckWork* w, std::int32_t p)
{
    if (w == nullptr)
        return;
    // A value other than the stock becomes the deck, so w->focus can index the panels and the card
    // view places directly.
    w->focus = p == kDeckPanelStock ? kDeckPanelStock : kDeckPanelDeck;
    sysSelectBoxShowHighlight(&w->panels[w->focus].box, true);
    sysSelectBoxShowHighlight(&w->panels[otherOf(w->focus)].box, false);
    SysBtnWin& arrow = w->buttons[kDeckBtnArrow];
    // The arrow has one face for each direction: u 165 while the deck has the focus, u 4 for the
    // stock. deckButtonsOpen makes the same choice, so both places must change together.
    sysBtnWinSetCell(&arrow, w->focus == kDeckPanelDeck ? 165 : 4, 567);
    // Resetting the colours here ends the red and green of a move, which is why a finished or
    // dropped drag only needs to set the focus. The card view is refreshed after the focus has
    // changed, since both its card and its place depend on it.
    deckResetColours(w);
    deckCardViewRefresh(w);
    deckInfoRefresh(w);
}

void deckCrossToOther(DeckWork* w, std::int32_t code)
{
    if (w == nullptr)
        return;
    const std::int32_t from = w->focus, to = otherOf(from);
    DeckPanel& source = panelOf(w, from);
    DeckPanel& target = panelOf(w, to);
    // An empty target has no cell to stand on, so the cursor and the focus stay where they are.
    if (target.box.count <= 0)
        return;
    const WndRect s = panelRect(source), t = panelRect(target);
    const std::int32_t columns = std::max<std::int32_t>(source.box.columns, 1);
    // The middle of the selected row on the screen. With scroll -100, five columns, cells 90 high
    // and selection 13 the row is 2, so the height is top - 100 + 180 + 45, or 125 below the
    // panel's top.
    const float cellY = s.top + source.box.scroll +
                        // NOLINTNEXTLINE(bugprone-integer-division): the row of the selection
                        static_cast<float>(source.box.selection / columns) * static_cast<float>(source.box.cellHeight) +
                        static_cast<float>(source.box.cellHeight) * 0.5f;
    // The cursor enters 4 units inside the edge: the left one after a step to the right, the right
    // one after a step to the left. Leaving the deck by its left edge thus arrives at the stock's
    // far right column.
    const float x = code == kDeckReqRightEdge ? t.left + 4.0f : t.right - 4.0f;
    // The row may be scrolled out of the source panel, or the target may be shorter, so the height
    // is held inside the target. The bottom edge itself is outside, hence the 1 unit less.
    const float y = std::clamp(cellY, t.top, t.bottom - 1.0f);
    // The hit test takes screen positions while the panel areas are in layout units, so the point
    // is converted back.
    const std::int32_t cell = sysSelectBoxHit(&target.box, layoutToScreenX(x), layoutToScreenY(y), true);
    sysSelectBoxSelect(&target.box, cell);
    deckSetFocus(w, to);
}

// ---- buttons ---------------------------------------------------------------------------------------

void deckArrowRect(const DeckWork* w, float* x, float* y, float* width, float* height)
{
    // The arrow stands in the middle of the gap between the panels; without a work the middle is x
    // 480. With the deck ending at 400 and the stock starting at 560, (960 - 151) / 2 is 404.5,
    // floored to 404. The button's position is a whole number, so the touch area and the picture
    // agree.
    float left = 480.0f, right = 480.0f;
    if (w != nullptr) {
        left = panelRect(w->panels[0]).right;
        right = panelRect(w->panels[1]).left;
    }
    *x = std::floor((left + right - kArrowWidth) * 0.5f);
    *y = 150.0f;
    *width = kArrowWidth;
    *height = kArrowHeight;
}

namespace {

void placeButton(DeckWork* w, SysBtnWin* button, const ButtonPlace& place, std::int32_t value)
{
    // The reset comes before the settings, which it would otherwise undo. The value handed to the
    // creation is the button's own index in w->buttons.
    sysBtnWinReset(button);
    sysBtnWinSetPos(button, place.x, place.y);
    sysBtnWinSetSize(button, place.w, place.h);
    sysBtnWinSetImage(button, w->atlas, place.u, place.v);
    sysBtnWinSetNoFocusFrame(button, true);
    sysBtnWinCreate(button, value, sysWndAnimNone, 0, nullptr);
}

// The arrow grows in over 24 frames and shrinks out over 4.
bool arrowAnim(Wnd* window, std::int32_t phase)
{
    const float t = static_cast<float>(wndGetAnimTime(window));
    switch (phase) {
    case 0:
        return t >= 24.0f;
    case 1:
        return t >= 4.0f;
    case 2:
    case 3: {
        DeckWork* w = deckGetWork();
        if (w == nullptr)
            return true;
        // The arrow is scaled about its centre: at frame 12 of the opening the scale is 0.5 and it
        // is drawn 75.5 by 95 units. The whole atlas face is used at every size, so it shrinks and
        // is not cut off.
        const float scale = std::clamp(phase == 2 ? t / 24.0f : 1.0f - t / 4.0f, 0.0f, 1.0f);
        // The face is read from the button each frame, so a change made by deckSetFocus shows even
        // while the arrow is still growing.
        const SysBtnWin& arrow = w->buttons[kDeckBtnArrow];
        const float cx = static_cast<float>(arrow.x) + kArrowWidth * 0.5f;
        const float cy = static_cast<float>(arrow.y) + kArrowHeight * 0.5f;
        const float hw = kArrowWidth * 0.5f * scale, hh = kArrowHeight * 0.5f * scale;
        sysDrawTexels(w->atlas, cx - hw, cy - hh, cx + hw, cy + hh, static_cast<float>(arrow.cellU),
                      static_cast<float>(arrow.cellV), static_cast<float>(arrow.cellU) + kArrowWidth,
                      static_cast<float>(arrow.cellV) + kArrowHeight, wndGetDrawZ(), 1, 1, 1, 1);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void deckButtonsOpen(DeckWork* w)
{
    if (w == nullptr)
        return;
    placeButton(w, &w->buttons[kDeckBtnFinish], kFinishPlace, kDeckBtnFinish);
    placeButton(w, &w->buttons[kDeckBtnSort], kSortPlace, kDeckBtnSort);
    placeButton(w, &w->buttons[kDeckBtnView], kViewPlace, kDeckBtnView);
    placeButton(w, &w->buttons[kDeckBtnChart], kChartPlace, kDeckBtnChart);
    // The arrow is placed from the panels' areas at this moment. When a layout change moves the
    // panels, the buttons have to be opened again for the picture to follow, while arrowHit works
    // out the place anew on each call.
    SysBtnWin& arrow = w->buttons[kDeckBtnArrow];
    float x = 0, y = 0, width = 0, height = 0;
    deckArrowRect(w, &x, &y, &width, &height);
    sysBtnWinReset(&arrow);
    sysBtnWinSetPos(&arrow, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    sysBtnWinSetSize(&arrow, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    sysBtnWinSetImage(&arrow, w->atlas, w->focus == kDeckPanelDeck ? 165 : 4, 567);
    sysBtnWinSetNoFocusFrame(&arrow, true);
    sysBtnWinCreate(&arrow, kDeckBtnArrow, arrowAnim, 0, nullptr);
    w->buttonsMade = 1;
}

void deckButtonsClose(DeckWork* w)
{
    if (w == nullptr)
        return;
    for (SysBtnWin& button : w->buttons)
        sysBtnWinClose(&button);
    w->buttonsMade = 0;
}

// ---- card view -------------------------------------------------------------------------------------

const std::uint8_t* deckFocusedCard(const DeckWork* w)
{
    if (w == nullptr)
        return nullptr;
    // The focus chooses the panel and its selection the cell. A hole in the deck and an empty
    // stock both give id 0 and so null, which callers take as "nothing to show".
    const std::uint32_t id = cellCard(w, w->focus, w->panels[w->focus].box.selection);
    return id != 0 ? dbGetCardRootById(id) : nullptr;
}

void deckCardViewClose(DeckWork* w)
{
    if (w == nullptr || w->cardViewOpen == 0)
        return;
    sharedSetMember8One(&w->cardView);
    // The screen counts the view as closed from here on, though the window may still be on its way
    // out. deckCardViewToggle handles a reopening in that time.
    w->cardViewOpen = 0;
}

void deckCardViewRefresh(DeckWork* w)
{
    if (w == nullptr || w->cardViewOpen == 0)
        return;
    const std::uint8_t* card = deckFocusedCard(w);
    // When the cursor comes to a place without a card, the view closes and does not go on showing
    // the card before it. It does not come back by itself on the next card.
    if (card == nullptr) {
        deckCardViewClose(w);
        return;
    }
    VxCardHelpMiniSetCard(&w->cardView, card);
    sharedSetMembers32to40(&w->cardView, kCardViewX[w->focus], kCardViewY, kCardViewScale);
}

void deckCardViewToggle(DeckWork* w)
{
    if (w == nullptr)
        return;
    if (w->cardViewOpen != 0) {
        wndPlaySound(kSoundCancel);
        deckCardViewClose(w);
        return;
    }
    // Without a card under the cursor the view is not opened at all; the refused sound is the
    // answer.
    if (deckFocusedCard(w) == nullptr) {
        wndPlaySound(kSoundRefused);
        return;
    }
    wndPlaySound(kSoundNotice);
    if (w->cardView.open != 0 && w->cardView.done == 0)
        w->cardView.closeRequest = 0; // the last one has not gone yet: it stays
    else
        VxCardHelpMiniOpen(&w->cardView, kCardHelpMiniAbilityFirst);
    // Must be set before the refresh, which returns at once while the view counts as closed; the
    // view would then open without its card and place.
    w->cardViewOpen = 1;
    deckCardViewRefresh(w);
}

// ---- input -----------------------------------------------------------------------------------------

namespace {

// A button without a window is not tested, so the input functions may run before the buttons are
// opened or after they are closed.
bool clicked(SysBtnWin* button) { return button->window != nullptr && sysBtnWinHitTest(button) == kSysBtnClicked; }

void cursorMoved(DeckWork* w)
{
    wndPlaySound(kSoundCursor);
    deckCardViewRefresh(w);
    deckInfoRefresh(w);
}

// Up and down: a press wraps, a repeat stops at the edge.
bool verticalMove(SysSelectBox* box, const VxPadState* pad)
{
    // The fresh press is tested before the repeat, because the two behave differently at the edge:
    // a press on the first row goes round to the last, while a held key comes to rest there.
    if (VxPad_IsTriggered(pad, kPadUp) != 0)
        return sysSelectBoxUpWrap(box);
    if (VxPad_IsTriggered(pad, kPadDown) != 0)
        return sysSelectBoxDownWrap(box);
    if (VxPad_IsRepeat(pad, kPadUp) != 0)
        return sysSelectBoxUp(box);
    if (VxPad_IsRepeat(pad, kPadDown) != 0)
        return sysSelectBoxDown(box);
    return false;
}

// A column count of 0 is taken as 1, so the remainder is defined.
bool atLeftEdge(const SysSelectBox& b) { return b.selection % std::max<std::int32_t>(b.columns, 1) == 0; }
bool atRightEdge(const SysSelectBox& b)
{
    const std::int32_t c = std::max<std::int32_t>(b.columns, 1);
    // The last card also counts as the right edge, even in the middle of a row: with 13 cards in
    // five columns selection 12 is in column 2, and there is no cell to the right of it.
    return b.selection % c == c - 1 || b.selection == b.count - 1;
}

// Left and right of the editor: a code when the cursor leaves the panel, else a move (true).
std::int32_t horizontalMove(DeckWork* w, const VxPadState* pad, bool* moved)
{
    SysSelectBox& b = w->panels[w->focus].box;
    const bool deck = w->focus == kDeckPanelDeck;
    // With no stock card to go to, left and right stay inside the deck panel and behave like up
    // and down: a press wraps, a repeat stops. If the stock panel has the focus, the edge rule
    // below still leads back to the deck.
    const bool alone = w->panels[1].box.count <= 0; // no stock entry: the deck panel keeps the cursor
    const bool pressLeft = VxPad_IsTriggered(pad, kPadLeft) != 0, pressRight = VxPad_IsTriggered(pad, kPadRight) != 0;
    const bool repeatLeft = !pressLeft && VxPad_IsRepeat(pad, kPadLeft) != 0;
    const bool repeatRight = !pressRight && VxPad_IsRepeat(pad, kPadRight) != 0;
    if (alone && deck) {
        if (pressLeft)
            *moved = sysSelectBoxLeftWrap(&b);
        else if (pressRight)
            *moved = sysSelectBoxRightWrap(&b);
        else if (repeatLeft)
            *moved = sysSelectBoxLeft(&b);
        else if (repeatRight)
            *moved = sysSelectBoxRight(&b);
        return 0;
    }
    if (pressLeft || repeatLeft) {
        if (!atLeftEdge(b)) {
            *moved = sysSelectBoxLeft(&b);
            return 0;
        }
        // A held key crosses only toward the neighbour: left from the stock into the deck. From
        // the deck's left edge the cursor would go round to the stock's far side, which takes a
        // fresh press, so holding the key does not circle.
        return pressLeft || !deck ? kDeckReqLeftEdge : 0;
    }
    if (pressRight || repeatRight) {
        if (!atRightEdge(b)) {
            *moved = sysSelectBoxRight(&b);
            return 0;
        }
        // The mirror of the left side: a held key passes from the deck into the stock, while
        // leaving the stock by its right edge needs a new press.
        return pressRight || deck ? kDeckReqRightEdge : 0;
    }
    return 0;
}

void touchPosLayout(const TouchRecord* record, float* x, float* y)
{
    sysTouchGetPos(record, x, y);
    *x = screenToLayoutX(*x);
    *y = screenToLayoutY(*y);
}

bool arrowHit(const DeckWork* w, float x, float y)
{
    float ax = 0, ay = 0, aw = 0, ah = 0;
    deckArrowRect(w, &ax, &ay, &aw, &ah);
    return x >= ax && x < ax + aw && y >= ay && y < ay + ah;
}

// One frame of a card dragged out of panel p.
std::int32_t dragStep(DeckWork* w, std::int32_t p)
{
    DeckPanel& panel = panelOf(w, p);
    const std::int32_t to = otherOf(p);
    DeckPanel& target = panelOf(w, to);
    const WndRect t = panelRect(target);
    SysBtnWin& arrow = w->buttons[kDeckBtnArrow];
    // The drag is followed by the id of the touch that began it, so a second finger does not
    // disturb it. No event for this id means the finger has been lifted.
    const TouchRecord* drag = sysTouchTakeEvent(kSysTouchDrag, kSysTouchFront, panel.box.touchId);
    if (drag != nullptr) {
        sysTouchGetPos(drag, &panel.dragX, &panel.dragY);
        const float x = screenToLayoutX(panel.dragX), y = screenToLayoutY(panel.dragY);
        // The button's focus flag is used as the sign that letting go here would move the card
        // over. It is cleared again outside the arrow and after the drop.
        if (arrowHit(w, x, y))
            arrow.flags |= kSysBtnFocused;
        else
            arrow.flags &= ~kSysBtnFocused;
        if (insideRect(t, x, y)) {
            // The cell under the finger becomes the target's selection while dragging, so the
            // green highlight shows where the card would land. Between cells the last selection
            // stays.
            const std::int32_t cell = sysSelectBoxHit(&target.box, panel.dragX, panel.dragY, false);
            if (cell >= 0)
                sysSelectBoxSelect(&target.box, cell);
            // The timer is filled while the finger is inside, so the first frame above or below
            // the panel scrolls at once: 16 plus at least 1 is over the limit. Later steps start
            // from 0 and wait the full time.
            panel.autoScroll = kAutoScrollFrames;
        } else if (x >= t.left && x < t.right && (y < t.top || y >= t.bottom)) {
            panel.autoScroll += frameFactor();
            if (panel.autoScroll > kAutoScrollFrames) {
                if (y < t.top)
                    sysSelectBoxUp(&target.box);
                else
                    sysSelectBoxDown(&target.box);
                panel.autoScroll = 0.0f;
            }
        }
        // Not 0, so deckEditorInput returns at once and neither buttons nor pad act during the
        // drag.
        return 1;
    }
    // Let go.
    const float x = screenToLayoutX(panel.dragX), y = screenToLayoutY(panel.dragY);
    panel.touchFlags &= static_cast<std::uint16_t>(~kDeckPanelDragging);
    // The panel now waits for the touches to end. Going straight back to -1 could take a drag
    // still on the screen as a new touch.
    panel.box.touchId = -2;
    arrow.flags &= ~kSysBtnFocused;
    // A lifted finger brings no position, so the last one stored is used. On the arrow the card
    // needs no exact cell: the direction alone decides between taking it out of the deck and
    // adding it.
    if (arrowHit(w, x, y)) {
        deckSetFocus(w, to);
        return p == kDeckPanelDeck ? kDeckReqDragRemove : kDeckReqDragAdd;
    }
    // A drop on a cell selects it and gives the target the focus before the code is answered, so
    // the caller finds the destination in the selection. The card's origin is still in the source
    // panel's startCell.
    if (insideRect(t, x, y)) {
        const std::int32_t cell = sysSelectBoxHit(&target.box, panel.dragX, panel.dragY, false);
        if (cell >= 0) {
            sysSelectBoxSelect(&target.box, cell);
            deckSetFocus(w, to);
            return kDeckReqDragPut;
        }
    }
    // A drop elsewhere changes nothing in the deck. Setting the focus back to the source also
    // takes away the red and green of the move.
    deckSetFocus(w, p);
    return 0;
}

} // namespace

std::int32_t deckPanelTouch(DeckWork* w, std::int32_t p)
{
    if (w == nullptr)
        return 0;
    DeckPanel& panel = panelOf(w, p);
    SysSelectBox& b = panel.box;
    if (b.window == nullptr)
        return 0;
    // A drag out of the panel goes before everything else; the list neither scrolls nor looks for
    // other touches until the card has been let go.
    if ((panel.touchFlags & kDeckPanelDragging) != 0)
        return dragStep(w, p);
    const WndRect r = panelRect(panel);
    // After a drop the list may still glide to rest, but a new touch is accepted only once no
    // front drag is left, so a finger that stays down cannot pick up another card.
    if (b.touchId == -2) {
        if (sysSelectBoxScrollStep(&b))
            deckCardViewRefresh(w);
        if (sysTouchEventCount(kSysTouchDrag, kSysTouchFront) == 0)
            b.touchId = -1;
        return 0;
    }
    if (b.touchId == -1) {
        const int drags = sysTouchEventCount(kSysTouchDrag, kSysTouchFront);
        for (int n = 0; n < drags; ++n) {
            const TouchRecord* drag = sysTouchGetEvent(kSysTouchDrag, kSysTouchFront, n);
            float sx = 0, sy = 0;
            sysTouchGetStartPos(drag, &sx, &sy);
            // The start of the drag decides, not its present place: a finger that came down
            // outside the panel and slid in does not take hold of it. Gaps where the hit test
            // finds no cell are passed over too.
            if (!insideRect(r, screenToLayoutX(sx), screenToLayoutY(sy)) ||
                sysSelectBoxHit(&b, sx, sy, false) < 0)
                continue;
            sysSelectBoxTouch(&b, sysTouchGetId(drag), sx, sy);
            // Read after sysSelectBoxTouch, so it is the cell the finger came down on. It stays
            // fixed through scrolling and tells later which card is dragged.
            panel.startCell = b.selection;
            panel.lastTouchY = screenToLayoutY(sy);
            if (w->focus != p)
                deckSetFocus(w, p);
            wndPlaySound(kSoundCursor);
            deckCardViewRefresh(w);
            deckInfoRefresh(w);
            return 1;
        }
        if (sysSelectBoxScrollStep(&b))
            deckCardViewRefresh(w);
        return 0;
    }
    const TouchRecord* drag = sysTouchTakeEvent(kSysTouchDrag, kSysTouchFront, b.touchId);
    // The touch has ended without becoming a card drag, so the box is released and the list is
    // left to its own scrolling.
    if (drag == nullptr) {
        sysSelectBoxRelease(&b);
        return 0;
    }
    float sx = 0, sy = 0, x = 0, y = 0;
    sysTouchGetStartPos(drag, &sx, &sy);
    touchPosLayout(drag, &x, &y);
    const float dx = x - screenToLayoutX(sx);
    // The movement toward the other panel, positive in both cases: right for the deck, left for
    // the stock.
    const float toward = p == kDeckPanelDeck ? dx : -dx;
    // Up to half a cell sideways the touch stays a scroll; beyond that it becomes a card drag.
    // With cells 64 units wide the drag begins past 32. From an empty slot it does not begin and
    // the list scrolls on.
    if (toward > static_cast<float>(b.cellWidth) * 0.5f && cellMovable(w, p, panel.startCell)) {
        panel.touchFlags |= kDeckPanelDragging;
        sysTouchGetPos(drag, &panel.dragX, &panel.dragY);
        panel.autoScroll = 0.0f;
        // The list is stopped and the first touched cell selected again, so the scrolling so far
        // cannot leave the highlight on another card than the one dragged.
        sysSelectBoxClearVelocity(&b);
        sysSelectBoxSelect(&b, panel.startCell);
        deckMoveColours(w, p);
        deckCardViewClose(w);
        return 1;
    }
    // Worked out from where the touch started, not added up frame by frame, so the list stays
    // under the finger without gathering rounding errors.
    b.scroll = b.dragStartScroll + (y - screenToLayoutY(sy));
    const float speed = y - panel.lastTouchY;
    panel.lastTouchY = y;
    // More than 10 units in one frame is a flick, and its speed is kept for the glide after
    // release. It is stored again after the settle step, so that this frame's speed is the value
    // that remains.
    if (std::fabs(speed) > kFlickSpeed)
        b.flick = speed;
    if (sysSelectBoxSettle(&b))
        deckCardViewRefresh(w);
    if (std::fabs(speed) > kFlickSpeed)
        b.flick = speed;
    // Leaving the panel above or below ends the touch; sideways it may go on, since that is how a
    // card drag begins.
    if (y >= r.top && y < r.bottom)
        return 1;
    sysSelectBoxRelease(&b);
    return 0;
}

std::int32_t deckEditorInput(DeckWork* w)
{
    if (w == nullptr)
        return kDeckReqNone;
    // Touch: with the card view open only the focused panel takes it.
    if (w->cardViewOpen != 0) {
        // A code other than 0 ends the input for this frame, including the plain 1 of a touch in
        // use. Touch thus goes before the buttons, and these before the pad.
        if (const std::int32_t code = deckPanelTouch(w, w->focus); code != 0)
            return code;
    } else {
        for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock})
            if (const std::int32_t code = deckPanelTouch(w, p); code != 0)
                return code;
    }
    if (clicked(&w->buttons[kDeckBtnFinish]))
        return kDeckReqFinish;
    if (clicked(&w->buttons[kDeckBtnSort]))
        return kDeckReqSort;
    if (clicked(&w->buttons[kDeckBtnChart]))
        return kDeckReqChart;
    if (clicked(&w->buttons[kDeckBtnView])) {
        deckCardViewToggle(w);
        return kDeckReqNone;
    }
    const VxPadState* pad = VxPad_Get(0);
    const bool deck = w->focus == kDeckPanelDeck;
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0) {
        // Picking is answered for an empty deck slot as well, since a slot can be chosen as the
        // place for a stock card. From the stock a free copy is needed.
        if (deck) {
            wndPlaySound(kSoundOk);
            return kDeckReqPickDeck;
        }
        if (stockSelectionFree(w)) {
            wndPlaySound(kSoundOk);
            return kDeckReqPickStock;
        }
        wndPlaySound(kSoundRefused);
        return kDeckReqNone;
    }
    // Moves the card over directly, with no target chosen. No sound is played here, and an empty
    // deck slot is not filtered out, so the caller must expect a remove that finds nothing.
    if (VxPad_IsTriggered(pad, kPadExtraA) != 0) {
        if (deck)
            return kDeckReqRemove;
        return stockSelectionFree(w) ? kDeckReqAdd : kDeckReqNone;
    }
    // Cancel closes the card view at most; the editor is left through the finish button.
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
        deckCardViewClose(w);
        return kDeckReqNone;
    }
    if (VxPad_IsTriggered(pad, kPadExtraB) != 0) {
        deckCardViewToggle(w);
        return kDeckReqNone;
    }
    if (VxPad_IsTriggered(pad, kPadStart) != 0) {
        wndPlaySound(kSoundNotice);
        return kDeckReqEmpty;
    }
    SysSelectBox& box = w->panels[w->focus].box;
    // A vertical move ends the frame, so a diagonal press moves one step and not two. If the
    // vertical key could not move the cursor, left and right still get their turn.
    if (verticalMove(&box, pad)) {
        cursorMoved(w);
        return kDeckReqNone;
    }
    bool moved = false;
    // Either the cursor moved and the code is 0, or it stands at an edge and the code asks for the
    // crossing, which deckCrossToOther carries out.
    const std::int32_t code = horizontalMove(w, pad, &moved);
    if (moved)
        cursorMoved(w);
    return code;
}

std::int32_t deckMoveInput(DeckWork* w)
{
    if (w == nullptr)
        return kDeckReqNone;
    // Input while a picked card waits for its place. The panels' touch, the finish button and the
    // chart are not read here, so the move ends by a drop, a cancel or whatever the caller does
    // with a sort.
    if (clicked(&w->buttons[kDeckBtnSort]))
        return kDeckReqSort;
    if (clicked(&w->buttons[kDeckBtnView])) {
        deckCardViewToggle(w);
        return kDeckReqNone;
    }
    const VxPadState* pad = VxPad_Get(0);
    // A stock card without a free copy cannot take part in the exchange, so the press is ignored
    // there. In the deck panel an empty slot is a valid place.
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0)
        return w->focus == kDeckPanelStock && !stockSelectionFree(w) ? kDeckReqNone : kDeckReqDrop;
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
        wndPlaySound(kSoundCancel);
        return kDeckReqCancelMove;
    }
    if (VxPad_IsTriggered(pad, kPadExtraB) != 0) {
        deckCardViewToggle(w);
        return kDeckReqNone;
    }
    if (sysSelectBoxMoveByPad(&w->panels[w->focus].box, pad))
        cursorMoved(w);
    return kDeckReqNone;
}

// ---- mana chart ------------------------------------------------------------------------------------

namespace {

// The list's area in layout units, 480 by 352. Its height is exactly 8 rows of 44, so kChartRow,
// kChartRows and these edges must change together.
constexpr float kChartLeft = 240.0f, kChartTop = 120.0f, kChartRight = 720.0f, kChartBottom = 472.0f;
constexpr float kChartRow = 44.0f;
constexpr std::int32_t kChartRows = 8;
constexpr float kTypeCountX[4] = {384.0f, 448.0f, 512.0f, 576.0f};
constexpr float kTypeCountY = 500.0f;

std::int32_t chartBaseProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    DeckWork* w = deckGetWork();
    if (w == nullptr || message != kWndMsgFrame)
        return 0;
    GptTexture* atlas = w->atlas;
    const float x = window->frame.x, y = window->frame.y, width = window->frame.w, height = window->frame.h;
    const float z = wndGetDrawZ(), a = window->frame.alpha;
    // The nine-part frame: columns from u 289, 338, 388; rows from v 769, 814, 861.
    const float us[4] = {289, 300, 388, 399}, vs[4] = {769, 787, 861, 879};
    // The corners keep their size of 11 by 18 units; the pieces between them are stretched to the
    // window. The four edges in each direction are shared by neighbouring pieces, so no seam
    // opens.
    const float xs[4] = {x, x + 11, x + width - 11, x + width}, ys[4] = {y, y + 18, y + height - 18, y + height};
    const float uMid[2] = {338, 349}, vMid[2] = {814, 825};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float u0 = column == 0 ? us[0] : column == 1 ? uMid[0] : us[2];
            const float u1 = column == 0 ? us[1] : column == 1 ? uMid[1] : us[3];
            const float v0 = row == 0 ? vs[0] : row == 1 ? vMid[0] : vs[2];
            const float v1 = row == 0 ? vs[1] : row == 1 ? vMid[1] : vs[3];
            sysDrawTexels(atlas, xs[column], ys[row], xs[column + 1], ys[row + 1], u0, v0, u1, v1, z, 1, 1, 1, a);
        }
    // The title bar and the type-count strip.
    sysDrawTexels(atlas, x + (width - 356) * 0.5f, y + 12, x + (width + 356) * 0.5f, y + 40, 86, 899, 442, 927, z, 1, 1,
                  1, a);
    sysDrawTexels(atlas, 342, 478, 619, 544, 7, 956, 284, 1022, z, 1, 1, 1, a);
    // The scroll bar along the right edge.
    const DeckManaChart& chart = w->chart;
    const float length = kChartBottom - kChartTop;
    // At least one row is assumed, so an empty chart does not divide by 0. With 11 costs the list
    // is 484 units: the bar fills 352 / 484 = 0.73, and with first row 3 it starts at 132 / 484 =
    // 0.27, its lower end.
    const float total = static_cast<float>(std::max(chart.costCount, 1)) * kChartRow;
    const float fill = std::min(1.0f, length / total);
    const float start = static_cast<float>(chart.list.GetFirst()) * kChartRow / total;
    uiGaugeDraw(kChartRight + 4.0f, kChartTop, z, 0.0f, length, fill, start, 2);
    return 0;
}

std::int32_t chartItemProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    DeckWork* w = deckGetWork();
    if (w == nullptr || message != kWndMsgFrame)
        return 0;
    // The window's work pointer holds the row number itself, so row 0 is a null pointer and still
    // valid. The range check also quiets windows that are closing, because deckManaChartClose sets
    // costCount to 0.
    const auto index = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(wndGetWork(window)));
    if (index < 0 || index >= w->chart.costCount)
        return 0;
    GptTexture* atlas = w->atlas;
    const float x = window->frame.x, y = window->frame.y, width = window->frame.w;
    const float z = wndGetDrawZ(), a = window->frame.alpha;
    sysDrawTexels(atlas, x, y, x + 70, y + 43, 5, 898, 75, 941, z, 1, 1, 1, a);
    // The gauge track and the bar of count x (item width - 160) / 40.
    vxDrawThreePiece(atlas, 289, 962, 79, 21, 21, x + 80, y + 11, width - 160, 21, z, a);
    // The full track stands for 40 cards, a whole deck of one cost. The item is 480 wide, so the
    // track is 320 and a card is worth 8 units: five cards give a bar of 40.
    const float bar = static_cast<float>(w->chart.counts[index]) * (width - 160.0f) / 40.0f;
    if (bar > 0.0f)
        vxDrawThreePiece(atlas, 287, 934, 94, 20, 20, x + 80, y + 12, bar, 20, z, a);
    return 0;
}

bool chartAnim(Wnd* window, std::int32_t phase)
{
    const float t = static_cast<float>(wndGetAnimTime(window));
    switch (phase) {
    case 0:
    case 1:
        return t >= 8.0f;
    case 2: {
        // The chart comes down from above: at frame 4 g is 0.5, so it stands a quarter of its
        // height too high and is half transparent.
        const float g = std::clamp(1.0f - t / 8.0f, 0.0f, 1.0f);
        vxDrawWindowShifted(window, 0.0f, -g * g * window->frame.h, 1.0f - g);
        return true;
    }
    case 3: {
        const float g = std::clamp(t / 8.0f, 0.0f, 1.0f);
        const float y = window->frame.y, h = window->frame.h;
        // On closing the window shrinks toward its middle line. At frame 4 three quarters of the
        // height are left, moved down by an eighth. The frame is changed for this one drawing and
        // restored after it; otherwise the next frame would shrink the already reduced height.
        const float shown = (1.0f - g * g) * h;
        window->frame.h = shown;
        vxDrawWindowShifted(window, 0.0f, (h - shown) * 0.5f, 1.0f - g);
        window->frame.y = y;
        window->frame.h = h;
        return true;
    }
    default:
        return false;
    }
}

// Item windows report their animations done after 16 frames.
bool chartItemAnim(Wnd* window, std::int32_t phase)
{
    const float t = static_cast<float>(wndGetAnimTime(window));
    switch (phase) {
    case 0:
    case 1:
        return t >= 16.0f;
    default:
        return true;
    }
}

Wnd* chartWindow(const char* name, float x, float y, float width, float height, WndProc proc, WndAnimFunc anim,
                 std::uint32_t style)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = name;
    desc.style = style;
    desc.frameKind = 0;
    desc.x = x;
    desc.y = y;
    desc.w = width;
    desc.h = height;
    desc.proc = proc;
    desc.anim = anim;
    desc.layoutSpace = 1;
    Wnd* window = wndCreate(&desc);
    if (window != nullptr) {
        wndSetLetterSpeed(window, 0);
        wndSetShadow(window, true);
        wndSetFont(window, 0, kFontSize, kFontSize);
    }
    return window;
}

// The item windows on the rows the list shows; the others hidden.
void placeChartItems(DeckWork* w)
{
    DeckManaChart& chart = w->chart;
    const std::int32_t first = chart.list.GetFirst();
    const float offset = chart.list.GetOffset();
    for (std::int32_t i = 0; i < chart.costCount; ++i) {
        Wnd* item = chart.items[i];
        if (item == nullptr)
            continue;
        // Rows stand relative to the list's first row, plus its offset while it is between two
        // rows.
        const float y = kChartTop + static_cast<float>(i - first) * kChartRow + offset;
        // A row is shown only when it lies wholly inside the area, with 1 unit allowed for
        // rounding. With first row 2 and no offset, item 9 covers 428 to 472 and is shown; item 10
        // begins at 472 and is hidden.
        const bool shown = y >= kChartTop - 1.0f && y + kChartRow <= kChartBottom + 1.0f;
        wndSetPos(item, kChartLeft, y, false);
        wndSetAlpha(item, shown ? 1.0f : 0.0f);
    }
    chart.shownFirst = first;
}

} // namespace

void deckManaChartOpen(DeckWork* w)
{
    if (w == nullptr || w->chart.base != nullptr)
        return;
    DeckManaChart& chart = w->chart;
    chart.costCount = 0;
    std::memset(chart.typeCounts, 0, sizeof chart.typeCounts);
    // All 40 slots are walked, not the first count ones, because the working deck may have holes
    // between its cards.
    for (std::uint32_t cardId : w->edit.deck.cardIds) {
        const std::uint8_t* card = cardId != 0 ? dbGetCardRootById(cardId) : nullptr;
        if (card == nullptr)
            continue;
        const int type = dbGetCardRootType(card);
        // The types 1 to 4 are counted under their own number, so entry 0 stays unused and the
        // texts below read from type + 1. This comes before the cost test, so a card without a
        // cost still counts for its type.
        if (type >= 1 && type <= 4)
            ++chart.typeCounts[type];
        const int cost = dbGetCardRootMana(card);
        if (cost <= 0)
            continue;
        // Finds the place that keeps the costs rising. With costs 2 and 5 a card of cost 3 stops
        // at place 1; the 5 moves up and the list is 2, 3, 5. A known cost only raises its count.
        std::int32_t at = 0;
        while (at < chart.costCount && chart.costs[at] < cost)
            ++at;
        if (at < chart.costCount && chart.costs[at] == cost) {
            ++chart.counts[at];
            continue;
        }
        // When the table is full a further new cost is left out; the shift below would otherwise
        // write past its end. Costs already in the table go on counting.
        if (chart.costCount >= kDeckManaCosts)
            continue;
        std::memmove(&chart.costs[at + 1], &chart.costs[at], sizeof(std::int32_t) * (chart.costCount - at));
        std::memmove(&chart.counts[at + 1], &chart.counts[at], sizeof(std::int32_t) * (chart.costCount - at));
        chart.costs[at] = cost;
        chart.counts[at] = 1;
        ++chart.costCount;
    }
    chart.base = chartWindow("deck_mana_base", kChartLeft - 16.0f, kChartTop - 48.0f,
                             kChartRight - kChartLeft + 48.0f, kChartBottom - kChartTop + 128.0f, chartBaseProc,
                             chartAnim, kWndStyleCentreLines);
    // Without the base window no rows, list or button are made. deckManaChartPoll then answers 1
    // at once, so the caller does not wait on a chart that is not there.
    if (chart.base == nullptr)
        return;
    for (int type = 0; type < 4; ++type) {
        std::snprintf(chart.typeTexts[type], sizeof chart.typeTexts[type], "%d", chart.typeCounts[type + 1]);
        // Text items are placed relative to the window, while the constants are layout positions,
        // so the window's corner is taken off.
        wndAddTextItem(chart.base, &chart.typeLines[type], kTypeCountX[type] - (kChartLeft - 16.0f),
                       kTypeCountY - (kChartTop - 48.0f), chart.typeTexts[type], kWhite, 0);
    }
    chart.list.Init();
    chart.list.Alloc(kDeckManaCosts);
    chart.list.Setup(kChartRows, kChartRow);
    chart.list.SetZone(kChartLeft, kChartTop, kChartRight, kChartBottom);
    for (std::int32_t i = 0; i < chart.costCount; ++i) {
        chart.list.Add(reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
        Wnd* item = chartWindow("deck_mana_item", kChartLeft, kChartTop + kChartRow * static_cast<float>(i),
                                kChartRight - kChartLeft, kChartRow, chartItemProc, chartItemAnim, 0);
        chart.items[i] = item;
        // A failed item leaves a null at its place; the numbering of the others stays right and
        // placeChartItems passes over it.
        if (item == nullptr)
            continue;
        wndSetWork(item, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
        std::snprintf(chart.itemTexts[i][0], sizeof chart.itemTexts[i][0], "%d", chart.costs[i]);
        std::snprintf(chart.itemTexts[i][1], sizeof chart.itemTexts[i][1], "%d", chart.counts[i]);
        wndAddTextItem(item, &chart.itemLines[i][0], 24.0f, 6.0f, chart.itemTexts[i][0], kWhite, 0);
        wndAddTextItem(item, &chart.itemLines[i][1], kChartRight - kChartLeft - 64.0f, 6.0f, chart.itemTexts[i][1],
                       kWhite, 0);
    }
    chart.list.SetEnabled(true);
    chart.shownFirst = -1;
    placeChartItems(w);
    sysBtnWinInit(&chart.close);
    sysBtnWinPreset(&chart.close, 2);
    sysBtnWinSetPos(&chart.close, 760, 476);
    sysBtnWinCreate(&chart.close, 0, sysWndAnimNone, 0, nullptr);
}

std::int32_t deckManaChartPoll(DeckWork* w)
{
    // A chart that is not open counts as finished. The answer 1 closes nothing by itself: the
    // caller has to call deckManaChartClose.
    if (w == nullptr || w->chart.base == nullptr)
        return 1;
    DeckManaChart& chart = w->chart;
    keyGuideRequest(9);
    keyGuideRequest(31);
    const VxPadState* pad = VxPad_Get(0);
    if (clicked(&chart.close) || VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
        wndPlaySound(kSoundCancel);
        return 1;
    }
    // Taken before the keys and the list's update, so the comparison below sees a change from
    // either of them.
    const std::int32_t before = chart.list.GetFirst();
    if (VxPad_IsRepeat(pad, kPadPageDown) != 0) {
        // Going down the list is a negative step. The page keys are tested before the single
        // steps, and one key acts per frame. The sound is played only when ScrollBy answers that
        // it moved, so the ends of the list are silent.
        if (chart.list.ScrollBy(-kChartRows, 8, false))
            wndPlaySound(kSoundPage);
    } else if (VxPad_IsRepeat(pad, kPadPageUp) != 0) {
        if (chart.list.ScrollBy(kChartRows, 8, false))
            wndPlaySound(kSoundPage);
    } else if (VxPad_IsRepeat(pad, kPadDown) != 0) {
        if (chart.list.ScrollBy(-1, 4, false))
            wndPlaySound(kSoundCursor);
    } else if (VxPad_IsRepeat(pad, kPadUp) != 0) {
        if (chart.list.ScrollBy(1, 4, false))
            wndPlaySound(kSoundCursor);
    }
    chart.list.Update();
    VxScrollList::AgeDrags();
    if (chart.list.GetFirst() != before || chart.list.GetOffset() != 0.0f || chart.shownFirst != before)
        placeChartItems(w);
    return 0;
}

void deckManaChartClose(DeckWork* w)
{
    if (w == nullptr)
        return;
    DeckManaChart& chart = w->chart;
    // Goes over the whole array, not up to costCount, and through a reference, so that each entry
    // takes what wndClose answers in place of the old pointer.
    for (Wnd*& item : chart.items)
        if (item != nullptr)
            item = wndClose(item);
    if (chart.base != nullptr)
        chart.base = wndClose(chart.base);
    sysBtnWinClose(&chart.close);
    chart.list.Release();
    chart.costCount = 0;
}

// ---- draw tasks ------------------------------------------------------------------------------------

void deckDrawTasksCreate(DeckWork* w)
{
    if (w == nullptr || TaskRoots::manager == nullptr)
        return;
    // Each task is made only when its pointer is null, so a repeated call adds no second one. Both
    // carry w as their data and must be killed before the work is released.
    if (w->bgTask == nullptr)
        w->bgTask = frameworkCreatePassTask("DrawSolidBG", "deckDrawBgTask", 0, deckDrawBgTask, w);
    if (w->cardTask == nullptr)
        w->cardTask =
            TaskRoots::manager->createTask(TaskRoots::work, 0x18, "deckDrawCardTask", 80000, -110000, deckDrawCardTask, w);
}

void deckDrawTasksKill(DeckWork* w)
{
    if (w == nullptr)
        return;
    for (Task** task : {&w->bgTask, &w->cardTask}) {
        if (*task != nullptr && TaskRoots::manager != nullptr)
            TaskRoots::manager->killTask(*task);
        *task = nullptr;
    }
}

void deckDrawBackground(DeckWork* w)
{
    if (w == nullptr)
        return;
    // The flag means "no longer waited for": it is also set when there is no picture or its
    // loading failed, so a missing background does not hold up whoever waits for it.
    if (vxDrawLayoutBackground(w->bgTexture) || w->bgTexture == nullptr || gptTextureIsFailed(w->bgTexture))
        w->drawn |= kDeckBackgroundDrawn;
    if (w->atlas == nullptr || gptTextureIsFailed(w->atlas)) {
        w->drawn |= kDeckHeaderDrawn; // nothing to draw it from
    } else if (sysTextureReady(w->atlas, false)) {
        // Part 9 has no header of its own.
        if (w->part >= 18) {
            // The headers lie below each other in the atlas, 64 texels apart: part 18 reads from v
            // 0, part 19 from v 64. One row less than the full height is taken, which keeps the
            // next header's edge out.
            const float v = 64.0f * static_cast<float>(w->part - 18);
            vxLayoutDrawBegin();
            sysDrawTexels(w->atlas, 0, 0, 384, 64, 0, v, 384, v + 63, 0.0f, 1, 1, 1, 1);
            vxLayoutDrawEnd();
        }
        // Also set for a part without a header once the atlas is ready, since nothing more will
        // come for it.
        w->drawn |= kDeckHeaderDrawn;
    }
}

void deckDrawDraggedCard(DeckWork* w)
{
    if (w == nullptr)
        return;
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock}) {
        DeckPanel& panel = w->panels[p];
        if ((panel.touchFlags & kDeckPanelDragging) == 0)
            continue;
        // The card is read from the cell the drag began on, not from the selection. Nothing leaves
        // the source during the drag, so the card is also still seen in its panel.
        const std::uint32_t cardId = cellCard(w, p, panel.startCell);
        if (cardId == 0)
            continue;
        vxDraw2dState();
        vxLayoutDrawBegin();
        // The drag position is kept in screen units and converted here; half the card's size is
        // taken off so that the finger holds its middle.
        const float x = screenToLayoutX(panel.dragX) - kDragCardWidth * 0.5f;
        const float y = screenToLayoutY(panel.dragY) - kDragCardHeight * 0.5f;
        drawCardCell(panel.pictures, cardId, x, y, 0.0f, kDragCardWidth, kDragCardHeight, 1.0f);
        vxLayoutDrawEnd();
    }
}

std::int32_t deckDrawBgTask(TaskManager* manager, std::int32_t phase, Task* task)
{
    // Phases before the execute phase draw nothing. The task's data is the DeckWork given at its
    // creation.
    if (phase >= kTaskPhaseExecute)
        deckDrawBackground(static_cast<DeckWork*>(manager->getTaskData(task)));
    return kTaskResultContinue;
}

std::int32_t deckDrawCardTask(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase >= kTaskPhaseExecute)
        deckDrawDraggedCard(static_cast<DeckWork*>(manager->getTaskData(task)));
    return kTaskResultContinue;
}
