// The human's command loop and its sub-states: the turn's action chosen on
// the captured 2D screen (a card placed by the field cursor or by a drag,
// the end of the turn, a surrender, an item), and what the player may look
// at on the way (card help, both discard piles, the sort, the item list).
#include <cstdio>

#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysMessBox.h"
#include "GameLayer/cards/Utility/VxSlotSelect.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleDeathScan.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattleInput.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr float kBoxFontHeight = 38.0f;
constexpr std::uint32_t kBoxStyle = 0x800000;
// Neither answer is 0, because pollBox uses 0 for a box that is still open. A one-button box has
// only the Yes kind, so stateItemBox waits for kAnswerYes even though its box asks nothing.
constexpr int kAnswerYes = 1;
constexpr int kAnswerNo = 2;

// The phase's message box, the sort choice, and the item being asked about
// with its cell.
SysMessBox g_box{};
// Opened by batProcCommandLoop, polled by stateSortKey and cancelled by batCloseSortChoice. The
// screen's sortChoiceOpen tells whether this record currently has an open choice.
VxSlotSelectRecord g_sortChoice{};
// Written by stateItemPick and read by the later item states up to the play event. 0 stands for no
// item under the list's cursor and never gets past stateItemPick.
std::uint32_t g_item = 0;
std::int16_t g_itemColumn = 0;
std::int16_t g_itemRow = 0;
char g_boxText[1024];

// Registers the next state and returns 0, so a state can finish with "return go(...)". The states
// here return 0 whether they wait or move on; only the registered function decides what runs next.
std::int32_t go(void* user, SysStateFn fn)
{
    batSetNextProc(user, fn);
    return 0;
}

// The waiting sub-states ask this before they read input. When it is true they head back to the
// command loop, whose own check then ends the turn, so no sub-state ends the turn by itself.
bool timeUp() { return batTurnTimeCheck(true); }

void openBox(const char* text, int buttons)
{
    // One record serves the surrender question and the item boxes, so an earlier box is closed and
    // its buttons are cleared before the new ones are set.
    sysMessBoxClose(&g_box);
    sysMessBoxClear(&g_box);
    sysMessBoxSetButton(&g_box, 0, kAnswerYes);
    if (buttons == 2)
        sysMessBoxSetButton(&g_box, 1, kAnswerNo);
    sysMessBoxOpen(&g_box, text != nullptr ? text : "", kBoxFontHeight, kBoxStyle);
}

// The chosen button's kind, 0 while open; a chosen box closes with UI sound 0.
int pollBox()
{
    // An answered box is closed here, so callers close the box themselves only when they leave
    // without an answer, as on a timeout.
    const int answer = sysMessBoxPoll(&g_box);
    if (answer != 0) {
        wndPlaySound(0);
        sysMessBoxClose(&g_box);
    }
    return answer;
}

void closeDetailView() { batCloseMiniHelp(); }

void fieldCursorOff()
{
    // Both flags go in one mask and the view's other flags stay, so the cursor and the marked
    // target cells disappear together.
    if (BattleFieldView* view = batGetFieldView())
        view->flags &= ~(kFieldViewCursor | kFieldViewTargetMarks);
}

// A card leaves the strip for the field: the command windows give way to the zoomed field.
void place()
{
    // batCloseCommandWindows leaves the time window open, which is why it is moved to place 1 here
    // and not reopened. unplace is the counterpart and must undo whatever is added here.
    batCloseCommandWindows();
    batShowFieldZoomed();
    batBlockButtonTouches();
    closeDetailView();
    batMoveTimeWindow(1);
}

// Back from the field to the strip.
void unplace()
{
    fieldCursorOff();
    // Drops the dragged card but keeps the selected card and the scroll position, so the player
    // returns to the strip where they left it.
    batResetHandDrag();
    batShowFieldNormal();
    batReopenCommandWindows();
    // Comes after the reopening, because batReopenCommandWindows opens the time window too and its
    // place is set last.
    batMoveTimeWindow(0);
    batSyncMiniHelp();
}

// The list is refused without an item set, with an empty one, or while the item button is lit.
// stateItemConfirm lights the button when an item is used, so the list stays shut for as long as
// it remains lit.
bool itemsOffered()
{
    const ItemSet* set = dbGetItemSet();
    return set != nullptr && dbItemSetCount(set) > 0 && !batIsItemButtonLit();
}

// Declared ahead because the states form cycles: stateItems leads to stateItemPick, stateItemCheck
// and stateItemConfirm, and answering No there leads back to stateItems.
std::int32_t stateEnd(void* user);
std::int32_t stateChosen(void* user);
std::int32_t stateDispatch(void* user);
std::int32_t stateSurrender(void* user);
std::int32_t stateYield(void* user);
std::int32_t stateSortKey(void* user);
std::int32_t stateItems(void* user);
std::int32_t stateItemPick(void* user);
std::int32_t stateItemCheck(void* user);
std::int32_t stateItemCell(void* user);
std::int32_t stateItemConfirm(void* user);
std::int32_t stateItemBox(void* user);
std::int32_t stateDiscard(void* user);
std::int32_t stateDiscardHelp(void* user);
std::int32_t stateHandHelp(void* user);
std::int32_t stateCardHelpWait(void* user);
std::int32_t stateBrowse(void* user);
std::int32_t stateBrowseHelp(void* user);
std::int32_t stateFieldHelp(void* user);
std::int32_t stateCursor(void* user);
std::int32_t stateDrag(void* user);

std::int32_t loop(void* user) { return go(user, batProcCommandLoop); }

// Reached by the turn-end command and by a timeout in the command loop. Ending the turn is
// recorded as a play event like the other actions, with no card or unit attached.
std::int32_t stateEnd(void* user)
{
    batCloseCommandWindows();
    batClearAuraChain(batGetStatus0());
    batSetPlayEvent(kPlayEventTurnEnd, nullptr, nullptr);
    return go(user, stateChosen);
}

// The common way out once an action is settled: turn end, surrender, item or placed card. The
// action must already be recorded, since this only takes down the 2D side. The time window is
// closed here because batCloseCommandWindows does not touch it.
std::int32_t stateChosen(void* user)
{
    batCloseTimeWindow();
    batResetFieldCursor();
    batScreenTo3D();
    batClearHandList();
    return go(user, stateDispatch);
}

// In a network battle no successor is set and the state merely returns 0, so the local action
// dispatch is not started from here.
std::int32_t stateDispatch(void* user) { return batIsNetworkBattle() ? 0 : go(user, batProcActionDispatch); }

// ---- surrender ------------------------------------------------------------------------------------------

std::int32_t stateSurrender(void* user)
{
    if (timeUp()) {
        // No button was pressed, so pollBox has not closed the box and it must be closed by hand.
        sysMessBoxClose(&g_box);
        return loop(user);
    }
    switch (pollBox()) {
    case kAnswerYes:
        wndPlaySound(1);
        return go(user, stateYield);
    case kAnswerNo:
        wndPlaySound(2);
        // The question was opened with the time window moved to place 2; refusing puts it back to
        // 0 and brings the small help back in step with the strip.
        batMoveTimeWindow(0);
        batSyncMiniHelp();
        return loop(user);
    default: return 0;
    }
}

std::int32_t stateYield(void* user)
{
    batCloseCommandWindows();
    batSetResultCode(kBattleResultDecided);
    batSetResultReason(1);
    // batSetLoser also derives player0Lost and raises kBattleOver. With current player 0 it stores
    // loser 0 and player0Lost 1. The result is in place before the surrender event goes through
    // stateChosen.
    batSetLoser(batGetCurrentPlayer());
    batSetPlayEvent(kPlayEventSurrender, nullptr, nullptr);
    return go(user, stateChosen);
}

// ---- sort -----------------------------------------------------------------------------------------------

std::int32_t stateSortKey(void* user)
{
    BattleScreenData* screen = batGetScreenData();
    if (timeUp()) {
        batCloseSortChoice();
        return loop(user);
    }
    const std::int32_t state = VxSlotSelectPoll(&g_sortChoice);
    if (state == kSlotSelectOpen)
        return 0;
    if (screen != nullptr) {
        // Cleared for a decision and a cancel alike, before anything else, so that
        // batCloseSortChoice will not later try to close a choice that has already finished.
        screen->sortChoiceOpen = 0;
        if (state == kSlotSelectDecided) {
            screen->handSortKey = VxSlotSelectGetSlot(&g_sortChoice);
            // batSortHand flips the order after using it. A choice with flag 0 sorts with 0 and
            // leaves 1 behind, so the next press of the plain sort command uses the same key in
            // the other order. A cancelled choice changes neither value.
            screen->handSortOrder = VxSlotSelectGetFlag(&g_sortChoice);
            batSortHand();
        }
    }
    batSyncMiniHelp();
    return loop(user);
}

// ---- items ----------------------------------------------------------------------------------------------

std::int32_t stateItems(void* user)
{
    // Kept apart from stateItemPick so that the list is opened once while the pick state runs
    // repeatedly. Refusing an item or closing a message returns here to open the list anew.
    batOpenItemList();
    return go(user, stateItemPick);
}

std::int32_t stateItemPick(void* user)
{
    if (timeUp()) {
        batCloseItemList();
        return loop(user);
    }
    for (int entry : {0, 9, 30})
        keyGuideRequest(entry);
    if (batIsNetworkBattle())
        keyGuideRequest(44);
    switch (batItemListInput()) {
    case 1:
        g_item = batGetCursorItem();
        // An empty entry is refused with the sound alone; the list stays open and the state keeps
        // running.
        if (g_item == 0) {
            wndPlaySound(6);
            return 0;
        }
        batCloseItemList();
        wndPlaySound(0);
        return go(user, stateItemCheck);
    case 2:
        batCloseItemList();
        batSyncMiniHelp();
        return loop(user);
    default: return 0;
    }
}

// Joins name, help and question with "#n#n" between them. A null piece becomes an empty string, so
// an item without help gives the name, two separators in a row and the question. snprintf cuts the
// result to fit g_boxText, terminator included.
void openItemConfirm()
{
    const std::uint8_t* item = dbGetItemRootById(g_item);
    const char* name = dbGetItemRootName(item);
    const char* help = dbGetItemRootHelp(item);
    const char* question = dbGetStrBattle(3);
    std::snprintf(g_boxText, sizeof g_boxText, "%s#n#n%s#n#n%s", name != nullptr ? name : "",
                  help != nullptr ? help : "", question != nullptr ? question : "");
    openBox(g_boxText, 2);
}

std::int32_t stateItemCheck(void* user)
{
    // An item that needs no cell is sent with the pair 0, 0; without this reset it would carry the
    // cell picked for an earlier item.
    g_itemColumn = g_itemRow = 0;
    // Answers 0 and 1 go straight to the question, and 3 asks for a cell first. 16 has a message
    // of its own, and every other answer shares the general refusal text. Both messages lead back
    // to the list.
    switch (batCheckItemUse(g_item)) {
    case 0:
    case 1:
        openItemConfirm();
        return go(user, stateItemConfirm);
    case 3:
        if (BattleFieldView* view = batGetFieldView())
            view->flags |= kFieldViewTargetMarks;
        return go(user, stateItemCell);
    case 16:
        openBox(dbGetStrBattle(7), 1);
        return go(user, stateItemBox);
    default:
        openBox(dbGetStrBattle(9), 1);
        return go(user, stateItemBox);
    }
}

// A cell among the marked ones, chosen with the field cursor.
std::int32_t stateItemCell(void* user)
{
    BattleFieldView* view = batGetFieldView();
    if (view == nullptr)
        return loop(user);
    if (timeUp()) {
        fieldCursorOff();
        return loop(user);
    }
    switch (batFieldCursorInput()) {
    case kFieldCodeTap:
    case kFieldCodeDecide: {
        const int c = view->cursorColumn, r = view->cursorRow;
        // The bounds are tested before the marks are read, since the marks are one flat array laid
        // out column by column: column 2, row 1 is element 2 * kBattleRows + 1. Only bit 0 makes a
        // cell eligible, and a refused cell leaves the cursor active.
        if (c < 0 || c >= kBattleColumns || r < 0 || r >= kBattleRows ||
            (view->targetMarks[c * kBattleRows + r] & 1) == 0) {
            wndPlaySound(6);
            return 0;
        }
        g_itemColumn = static_cast<std::int16_t>(c);
        g_itemRow = static_cast<std::int16_t>(r);
        fieldCursorOff();
        openItemConfirm();
        return go(user, stateItemConfirm);
    }
    // Cancelling gives up the item as well as the cell: the player is back at the reopened list,
    // not at the command strip.
    case kFieldCodeCancel:
        fieldCursorOff();
        wndPlaySound(2);
        return go(user, stateItems);
    default: return 0;
    }
}

std::int32_t stateItemConfirm(void* user)
{
    if (timeUp()) {
        sysMessBoxClose(&g_box);
        return loop(user);
    }
    switch (pollBox()) {
    case kAnswerYes:
        wndPlaySound(1);
        batCloseCommandWindows();
        // The event itself is set first, then the item id and the cell are added to it. For an
        // item without a target the cell is the 0, 0 set by stateItemCheck.
        batSetPlayEvent(kPlayEventItem, nullptr, nullptr);
        batSetPlayEventValue(g_item);
        batSetPlayEventPair(g_itemColumn, g_itemRow);
        // The item is spent only on Yes. Refusing, cancelling the cell or running out of time
        // leaves the owned count as it was.
        dbAddOwnedCount(g_item, -1);
        batLightItemButton();
        return go(user, stateChosen);
    case kAnswerNo:
        wndPlaySound(2);
        return go(user, stateItems);
    default: return 0;
    }
}

std::int32_t stateItemBox(void* user)
{
    if (timeUp()) {
        sysMessBoxClose(&g_box);
        return loop(user);
    }
    if (pollBox() == kAnswerYes) {
        wndPlaySound(1);
        return go(user, stateItems);
    }
    return 0;
}

// ---- discard piles --------------------------------------------------------------------------------------

void closeDiscard(int sound)
{
    // The command loop opens the viewer and the OK button as a pair, so each way out of the pile
    // has to close both. The caller's sound tells the two kinds of leaving apart.
    batCloseDiscardViewer();
    batCloseOkButton();
    wndPlaySound(sound);
    batSyncMiniHelp();
}

std::int32_t stateDiscard(void* user)
{
    if (timeUp()) {
        closeDiscard(2);
        return loop(user);
    }
    BattleScreenData* screen = batGetScreenData();
    switch (batDiscardListInput()) {
    case 4: {
        const BattleDiscardViewer& viewer = screen->discardViewer;
        // The viewer record holds which player's pile is shown and where its cursor stands. If
        // there is no card there, or its help does not open, the viewer just stays as it is.
        const BattleCardEntry* entry =
            batGetCardAt(batGetDiscardOf(static_cast<int>(viewer.player)), viewer.cursor);
        if (entry == nullptr || !batOpenCardHelpById(entry->id))
            return 0;
        batMoveTimeWindow(2);
        wndPlaySound(5);
        return go(user, stateDiscardHelp);
    }
    case 2:
        closeDiscard(0);
        return loop(user);
    case 3:
        closeDiscard(2);
        return loop(user);
    default: return 0;
    }
}

std::int32_t stateDiscardHelp(void* user)
{
    if (timeUp()) {
        // Only the help is closed here. The viewer is still open beneath it, so control goes back
        // to stateDiscard, whose own time check closes the viewer and returns to the loop.
        batForceCloseCardHelp();
        return go(user, stateDiscard);
    }
    if (!batPollCardHelp())
        return 0;
    batMoveTimeWindow(0);
    return go(user, stateDiscard);
}

// ---- card help ------------------------------------------------------------------------------------------

std::int32_t stateHandHelp(void* user)
{
    const BattleHandList* hand = batGetHandList();
    // The help is for the card selected in the strip, looked up in player 0's hand. With no such
    // card, or no help for it, the loop simply resumes.
    const BattleCardEntry* entry = hand != nullptr ? batGetCardAt(batGetHand0(), hand->selected) : nullptr;
    if (entry == nullptr || !batOpenCardHelpById(entry->id))
        return loop(user);
    batMoveTimeWindow(2);
    return go(user, stateCardHelpWait);
}

// A card's help opened from the hand or the field: back to the command loop
// once it closes (by force when the turn's time is up).
std::int32_t stateCardHelpWait(void* user)
{
    if (timeUp()) {
        batForceCloseCardHelp();
        return loop(user);
    }
    if (!batPollCardHelp())
        return 0;
    batSyncMiniHelp();
    batMoveTimeWindow(0);
    return loop(user);
}

BattleUnit* cursorUnit()
{
    const BattleFieldView* view = batGetFieldView();
    return view != nullptr ? batGetFieldUnit(view->cursorColumn, view->cursorRow) : nullptr;
}

// The zoomed field is only looked at here and no card is at stake. Tap, decide and help all mean
// the same thing: open the help of the unit under the cursor.
std::int32_t stateBrowse(void* user)
{
    if (timeUp()) {
        unplace();
        return loop(user);
    }
    keyGuideRequest(16);
    switch (batFieldCursorInput()) {
    case kFieldCodeTap:
    case kFieldCodeDecide:
    case kFieldCodeHelp: {
        BattleUnit* unit = cursorUnit();
        // The null test must come first, because the other two calls take the unit. Any of the
        // three failing gives the refusal sound and leaves the cursor active.
        if (unit == nullptr || !batUnitInspectable(unit) || !batOpenUnitHelp(unit)) {
            wndPlaySound(6);
            return 0;
        }
        batMoveTimeWindow(2);
        wndPlaySound(5);
        return go(user, stateBrowseHelp);
    }
    case kFieldCodeCancel:
        unplace();
        wndPlaySound(2);
        return loop(user);
    default: return 0;
    }
}

std::int32_t stateBrowseHelp(void* user)
{
    if (timeUp()) {
        batForceCloseCardHelp();
        return loop(user);
    }
    if (!batPollCardHelp())
        return 0;
    // Place 1 belongs to the zoomed field, which is still showing. stateCardHelpWait uses place 0
    // instead because it returns to the strip.
    batMoveTimeWindow(1);
    return go(user, stateBrowse);
}

// Opens help from the normal view, where the command windows were never closed. It can therefore
// share stateCardHelpWait with the hand and needs no unplace afterwards.
std::int32_t stateFieldHelp(void* user)
{
    if (!batOpenUnitHelp(cursorUnit())) {
        batSyncMiniHelp();
        return loop(user);
    }
    batMoveTimeWindow(2);
    return go(user, stateCardHelpWait);
}

// ---- placing ----------------------------------------------------------------------------------------------

std::int32_t stateCursor(void* user)
{
    if (timeUp()) {
        unplace();
        return loop(user);
    }
    switch (batFieldCursorInput()) {
    case kFieldCodeTap:
    case kFieldCodeDecide:
        // A refused cell keeps the player in this state to try another one. After a successful
        // play the command windows stay closed and only the cursor is removed, so unplace is not
        // called.
        if (!batPlayCardAtCursor()) {
            wndPlaySound(6);
            return 0;
        }
        fieldCursorOff();
        return go(user, stateChosen);
    case kFieldCodeCancel:
        unplace();
        wndPlaySound(2);
        return loop(user);
    default: return 0;
    }
}

std::int32_t stateDrag(void* user)
{
    if (timeUp()) {
        unplace();
        return loop(user);
    }
    switch (batFieldDragCardInput()) {
    case kFieldCodeDrop:
        // A drop ends the drag, so unlike stateCursor a refusal cannot wait for another cell:
        // unplace clears the drag and returns to the strip.
        if (!batPlayCardAtCursor()) {
            unplace();
            wndPlaySound(6);
            return loop(user);
        }
        fieldCursorOff();
        return go(user, stateChosen);
    case kFieldCodeCancel:
        unplace();
        wndPlaySound(2);
        return loop(user);
    default: return 0;
    }
}

} // namespace

// ---- sorting ----------------------------------------------------------------------------------------------

void batSortHand()
{
    BattleScreenData* screen = batGetScreenData();
    BattleCardList* hand = batGetHand0();
    if (screen == nullptr || hand == nullptr)
        return;
    // Through the database's free sort list; a card of the table's first
    // row follows the sorted ones (the list takes that row for an empty node).
    const int count = hand->count <= kBattleListCapacity ? hand->count : kBattleListCapacity;
    DeckEntry entries[kBattleListCapacity];
    for (int i = 0; i < count; ++i)
        entries[i] = DeckEntry{hand->cards[i].id, hand->cards[i].index, hand->cards[i].attribute};
    // The hand is rewritten only if the sort succeeds; otherwise the cards keep their order. Id,
    // index and attribute are copied together, so each card keeps its own index wherever it lands.
    if (count > 0 && dbSortCardEntries(0, entries, count, screen->handSortKey, screen->handSortOrder)) {
        for (int i = 0; i < count; ++i)
            hand->cards[i] = BattleCardEntry{entries[i].cardId, entries[i].index, entries[i].third};
    }
    batSetSortCaption(screen->handSortKey);
    // Flipped even for an empty hand or a failed sort, and only after the sort has used it. The
    // value held in the screen data is therefore the order for the next sort, not the one on show.
    screen->handSortOrder = screen->handSortOrder != 0 ? 0 : 1;
    dbProfileSetHandSort(screen->handSortKey);
    // The selected position may now hold a different card, so the preview has to be refreshed.
    batUpdateCardPreview();
}

void batCloseSortChoice()
{
    // Only a choice still open is cancelled: a finished one has let its layout go.
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->sortChoiceOpen == 0)
        return;
    VxSlotSelectClose(&g_sortChoice);
    screen->sortChoiceOpen = 0;
}

// Lets the window groups close the message box, which is private to this file.
void batCloseCommandBox() { sysMessBoxClose(&g_box); }

// ---- the command loop -------------------------------------------------------------------------------------

std::int32_t batProcCommandLoop(void* user)
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return 0;
    // Checked before input is read, so once the time is up a command given in the same pass is not
    // carried out.
    if (timeUp()) {
        batBlockButtonTouches();
        closeDetailView();
        return go(user, stateEnd);
    }
    const int code = batCommandInput();
    // A refused command plays sound 6 and returns 0, which keeps the loop running. An accepted one
    // blocks button touches and closes the small help before changing state; the cases that call
    // place get both from it.
    switch (code) {
    case kHandCodePulled:
    case kHandCodeMouseDrag:
        place();
        return go(user, stateDrag);
    case kHandCodeDecide:
        place();
        return go(user, stateCursor);
    case kHandCodeSortKey:
        // The record is wiped before opening so that nothing of the previous choice remains. The
        // flag set after it is what allows batCloseSortChoice to cancel this choice from
        // elsewhere.
        g_sortChoice = VxSlotSelectRecord{};
        VxSlotSelectOpen(&g_sortChoice, 0);
        screen->sortChoiceOpen = 1;
        batBlockButtonTouches();
        closeDetailView();
        wndPlaySound(0);
        return go(user, stateSortKey);
    case kHandCodeSort:
        batSortHand();
        wndPlaySound(0);
        batBlockButtonTouches();
        return 0;
    case kHandCodeItem:
        batBlockButtonTouches();
        if (!itemsOffered()) {
            wndPlaySound(6);
            return 0;
        }
        closeDetailView();
        wndPlaySound(0);
        return go(user, stateItems);
    case kHandCodeTurnEnd:
        batBlockButtonTouches();
        closeDetailView();
        wndPlaySound(2);
        return go(user, stateEnd);
    case kHandCodeSurrender:
        batBlockButtonTouches();
        closeDetailView();
        openBox(dbGetStrBattle(1), 2);
        batMoveTimeWindow(2);
        wndPlaySound(5);
        return go(user, stateSurrender);
    case kHandCodeDetail:
        batBlockButtonTouches();
        closeDetailView();
        wndPlaySound(5);
        return go(user, stateHandHelp);
    case kHandCodeOwnDiscard:
    case kHandCodeOtherDiscard: {
        const int p = code == kHandCodeOwnDiscard ? 0 : 1;
        // An empty pile is refused before anything is closed or opened, so the strip and the small
        // help remain as they are.
        if (batGetCardCount(batGetDiscardOf(p)) <= 0) {
            wndPlaySound(6);
            return 0;
        }
        batBlockButtonTouches();
        closeDetailView();
        batOpenDiscardViewer(p, 0);
        batOpenOkButton();
        wndPlaySound(0);
        return go(user, stateDiscard);
    }
    // Uses the same zoomed field as placing a card, but hands over to stateBrowse, where no card
    // can be played.
    case kHandCodeUp:
        place();
        wndPlaySound(3);
        return go(user, stateBrowse);
    case kHandCodeUnit:
        batBlockButtonTouches();
        closeDetailView();
        wndPlaySound(5);
        return go(user, stateFieldHelp);
    default: return 0;
    }
}
