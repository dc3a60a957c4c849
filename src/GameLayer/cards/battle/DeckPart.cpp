/*
 * Runs the deck part as a task whose current state function is called once per frame and names its
 * successor through go. Start-up loads two textures, waits until both are drawn, then branches on
 * the part number to making, choosing or laying out a deck. Choosing leads on to editing, renaming
 * or deleting, and the editor turns request codes into edits on the working deck. Questions,
 * messages and autosaves are states of their own that return to a stored or fixed successor. All
 * of them share the single work behind g_deck, which the task's destroy phase frees after closing
 * whatever still uses it.
 */
#include "GameLayer/cards/battle/DeckPart.h"

#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// Owned by the running task when its task field is set, otherwise by whoever called deckWorkOpen.
// The task field is what deckWorkClose and deckPartMain test before they free the work.
DeckWork* g_deck = nullptr;

constexpr std::int32_t kDeckPartArchiveGame = 2;
// Per panel: each of the two gets its own picture control of this size, so 40 entries in all.
constexpr std::int32_t kPictureCacheEntries = 20;
constexpr float kFontHeight = 38.0f;
constexpr std::int32_t kDeckPartSoundOk = 0, kSoundDecide = 1, kDeckPartSoundCancel = 2, kDeckPartSoundRefused = 6;
constexpr std::int32_t kAnswerYes = 1, kAnswerNo = 2;
constexpr int kSystemSoundChart = 211;
// The stock is built with this fixed key and order at every editor setup, so a sort chosen in an
// earlier session does not carry over.
constexpr std::int32_t kStockKey = 0, kStockOrder = 0;
constexpr std::int32_t kLayoutButtonY = 440;
constexpr std::int32_t kLayoutButtonX[2] = {140, 692};

DeckWork* deckOf(void* user) { return static_cast<DeckWork*>(user); }

// Every state change passes through here, so a state finds waitFrames at 0 when it is entered. If
// it is called twice in one frame the later call wins, which makes the order of go and message
// matter.
void go(DeckWork* w, SysStateFn fn)
{
    w->waitFrames = 0;
    sysStateSet(&w->state, fn);
}

// Callers hand the result straight to message boxes and text entry, so a missing text becomes an
// empty string instead of a null pointer.
const char* battleText(int n)
{
    const char* text = dbGetStrBattle(n);
    return text != nullptr ? text : "";
}

// True once there is nothing left to wait for, which includes a texture that was never created or
// failed to load. Otherwise one bad file would hold the start for good.
bool textureSettled(const GptTexture* texture)
{
    return texture == nullptr || gptTextureIsFailed(texture) || sysTextureReady(texture, false);
}

// One box serves all questions and messages of the part, so whatever it held is closed and cleared
// before the buttons are set. With buttons at 1 the only answer is kAnswerYes; with 2 the polling
// state must handle kAnswerNo as well.
void openBox(DeckWork* w, int text, int buttons)
{
    sysMessBoxClose(&w->box);
    sysMessBoxClear(&w->box);
    sysMessBoxSetButton(&w->box, 0, kAnswerYes);
    if (buttons == 2)
        sysMessBoxSetButton(&w->box, 1, kAnswerNo); // the default
    sysMessBoxOpen(&w->box, battleText(text), kFontHeight, 0);
}

// ---- a message with one button, then the state named ---------------------------------------------

std::int32_t stateMessageWait(void* user)
{
    DeckWork* w = deckOf(user);
    if (sysMessBoxPoll(&w->box) != kAnswerYes)
        return 0;
    wndPlaySound(kDeckPartSoundOk);
    sysMessBoxClose(&w->box);
    go(w, w->afterMessage);
    return 0;
}

// Shows the text and parks the flow in stateMessageWait until it is confirmed. It sets the state
// itself, so a caller must not call go afterwards in the same frame or the box would stay up with
// nobody polling it.
void message(DeckWork* w, int text, SysStateFn next)
{
    openBox(w, text, 1);
    w->afterMessage = next;
    go(w, stateMessageWait);
}

// ---- autosave ---------------------------------------------------------------------------------------

std::int32_t stateAutosave(void* user)
{
    DeckWork* w = deckOf(user);
    // Done, or failed (reported by the memory card): the part goes on.
    if (mcAutoSaveSystemData() != kMcBusy)
        go(w, w->afterSave);
    return 0;
}

// There is one slot for the successor, so only one autosave can be pending. The save call is
// repeated each frame while it reports busy, and the part moves on after a failure too.
void autosaveThen(DeckWork* w, SysStateFn next)
{
    w->afterSave = next;
    go(w, stateAutosave);
}

// ---- leaving ----------------------------------------------------------------------------------------

std::int32_t stateLeaveWait(void* user)
{
    DeckWork* w = deckOf(user);
    if (!partShiftEffectIsSteady())
        return 0;
    // Nothing that holds the work may outlive it.
    if (w->cardView.open != 0 && w->cardView.done == 0) {
        sharedSetMember8One(&w->cardView);
        return 0;
    }
    // The only state that returns non-zero; deckPartCallback turns this into the end of the task,
    // whose destroy phase then frees the work.
    return 1;
}

// Every way out of the part comes through here: the music stops and the screen starts going black,
// and the wait state holds the work until that has finished.
std::int32_t stateLeave(void* user)
{
    DeckWork* w = deckOf(user);
    gameStopBGM(true);
    partShiftEffectStart(kPartShiftBlack);
    go(w, stateLeaveWait);
    return 0;
}

// ---- the editor's screen ----------------------------------------------------------------------------

void closeEditor(DeckWork* w)
{
    deckCardViewClose(w);
    deckManaChartClose(w);
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock}) {
        deckPanelClose(w, p);
        deckInfoClose(w, p);
        w->panels[p].layoutMode = 0;
    }
    deckButtonsClose(w);
    sysBtnWinClose(&w->backButton);
    for (SysBtnWin& button : w->layoutButtons)
        sysBtnWinClose(&button);
    w->moving = 0;
}

std::int32_t stateDeckChoice(void* user);

// Reached after either answer to the save question. A new deck was never picked from the list, so
// that part ends; editing goes back to the choice for another deck.
std::int32_t stateClose(void* user)
{
    DeckWork* w = deckOf(user);
    closeEditor(w);
    go(w, w->part == kPartDeckNew ? stateLeave : stateDeckChoice);
    return 0;
}

// After an edit: the stock's cells and the deck's numbers anew.
void editDone(DeckWork* w)
{
    wndPlaySound(kDeckPartSoundOk);
    // Only the stock is recounted, because an edit can change how many entries it shows while the
    // deck panel keeps its 40 cells.
    deckPanelRecount(w, kDeckPanelStock);
    deckDataCopyCount(&w->edit.deck);
    deckCardViewRefresh(w);
    deckInfoRefresh(w);
}

std::int32_t stateEditor(void* user);
std::int32_t stateMove(void* user);

// An edit's answer: 0 done, else its message (then back to the editor).
bool editResult(DeckWork* w, int result)
{
    if (result == kDeckEditOk) {
        editDone(w);
        return true;
    }
    wndPlaySound(kDeckPartSoundRefused);
    const std::int32_t text = deckEditMessage(result);
    if (text >= 0)
        message(w, text, stateEditor);
    return false;
}

void focusDeckWhenStockEmpty(DeckWork* w)
{
    if (!deckStockHasFreeCopy(&w->edit.stock))
        deckSetFocus(w, kDeckPanelDeck);
}

std::int32_t selectionOf(DeckWork* w, std::int32_t panel) { return w->panels[panel].box.selection; }

// deckEditAdd reports the deck slot it filled through placed, and that cell becomes the deck's
// selection. Only the button route moves the focus off an exhausted stock; a drag leaves it alone.
void add(DeckWork* w, bool byButton)
{
    std::int32_t placed = -1;
    const int result = deckEditAdd(&w->edit, selectionOf(w, kDeckPanelStock), &placed);
    if (editResult(w, result)) {
        sysSelectBoxSelect(&w->panels[0].box, placed);
        if (byButton)
            focusDeckWhenStockEmpty(w);
        // editDone has already refreshed both, but before the selection moved to the new cell, so
        // they are refreshed again for the card now selected.
        deckCardViewRefresh(w);
        deckInfoRefresh(w);
    }
}

// In move mode the focus sits on the target panel, where pickUp put it, so flipping it returns to
// the panel the card came from. Reading the focus as the source here would be wrong.
void leaveMoveMode(DeckWork* w)
{
    w->moving = 0;
    deckSetFocus(w, w->focus == kDeckPanelDeck ? kDeckPanelStock : kDeckPanelDeck);
}

// Starts move mode: a cell in the other panel is selected at the height of the picked one, focus
// goes there and the panels are coloured. The source's highlight is switched on explicitly, since
// it no longer has the focus but must still show which card is being moved.
void pickUp(DeckWork* w, std::int32_t source)
{
    deckCrossToOther(w, source == kDeckPanelDeck ? kDeckReqRightEdge : kDeckReqLeftEdge);
    deckSetFocus(w, source == kDeckPanelDeck ? kDeckPanelStock : kDeckPanelDeck);
    deckMoveColours(w, source);
    sysSelectBoxShowHighlight(&w->panels[source].box, true);
    w->moving = 1;
}

std::int32_t stateSort(void* user);
std::int32_t stateChart(void* user);
std::int32_t stateFinish(void* user);

// The card view stops taking input while the dialog is up; stateSort gives it back whether the
// dialog was decided or cancelled. fromMove is kept so that a sort made in the middle of a move
// returns to the move.
void openSort(DeckWork* w, bool fromMove)
{
    wndPlaySound(kDeckPartSoundOk);
    VxCardHelpMiniSetInput(&w->cardView, false);
    VxSlotSelectOpen(&w->sortDialog, 0);
    w->sortFromMove = fromMove ? 1 : 0;
    go(w, stateSort);
}

std::int32_t stateEmptyAnswer(void* user)
{
    DeckWork* w = deckOf(user);
    switch (sysMessBoxPoll(&w->box)) {
    case kAnswerYes:
        sysMessBoxClose(&w->box);
        deckEditEmpty(&w->edit);
        // Emptying the deck frees its copies, so the shown stock is rebuilt first and only then
        // are the cells counted from it.
        deckStockRebuildShown(&w->edit.stock);
        deckPanelRecount(w, kDeckPanelStock);
        deckDataCopyCount(&w->edit.deck);
        deckCardViewRefresh(w);
        deckInfoRefresh(w);
        wndPlaySound(kSoundDecide);
        go(w, stateEditor);
        break;
    case kAnswerNo:
        sysMessBoxClose(&w->box);
        wndPlaySound(kDeckPartSoundCancel);
        go(w, stateEditor);
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t stateEditor(void* user)
{
    DeckWork* w = deckOf(user);
    switch (deckEditorInput(w)) {
    case kDeckReqDragRemove:
    case kDeckReqRemove:
        editResult(w, deckEditRemove(&w->edit, selectionOf(w, kDeckPanelDeck)));
        break;
    case kDeckReqDragAdd:
        add(w, false);
        break;
    case kDeckReqAdd:
        add(w, true);
        break;
    case kDeckReqDragPut:
        // Source and target are both read from the panels' selections, so the input code must have
        // selected the stock card and the deck cell before it returns this code.
        editResult(w, deckEditReplace(&w->edit, selectionOf(w, kDeckPanelStock), selectionOf(w, kDeckPanelDeck)));
        break;
    case kDeckReqFinish:
        // The view stays closed even if stateFinish refuses the deck and the flow comes back to
        // the editor.
        deckCardViewClose(w);
        go(w, stateFinish);
        break;
    case kDeckReqPickDeck:
        pickUp(w, kDeckPanelDeck);
        go(w, stateMove);
        break;
    case kDeckReqPickStock:
        pickUp(w, kDeckPanelStock);
        go(w, stateMove);
        break;
    case kDeckReqRightEdge:
    case kDeckReqLeftEdge:
        // The direction is taken from the focused panel, not from the code received: from the deck
        // it is always the right edge, from the stock always the left.
        deckCrossToOther(w, w->focus == kDeckPanelDeck ? kDeckReqRightEdge : kDeckReqLeftEdge);
        break;
    case kDeckReqEmpty:
        openBox(w, kDeckTextEmpty, 2);
        go(w, stateEmptyAnswer);
        break;
    case kDeckReqSort:
        openSort(w, false);
        break;
    case kDeckReqChart:
        vxPlaySystemSound(kSystemSoundChart);
        deckCardViewClose(w);
        deckManaChartOpen(w);
        go(w, stateChart);
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t stateMove(void* user)
{
    DeckWork* w = deckOf(user);
    switch (deckMoveInput(w)) {
    case kDeckReqDrop: {
        // The same call whichever panel the card was picked from: the selected stock card goes
        // onto the selected deck cell.
        const int result =
            deckEditReplace(&w->edit, selectionOf(w, kDeckPanelStock), selectionOf(w, kDeckPanelDeck));
        leaveMoveMode(w);
        // Must come before editResult, which may replace this state with the message wait. Set
        // afterwards, it would cancel the wait and leave the box open.
        go(w, stateEditor);
        if (editResult(w, result))
            focusDeckWhenStockEmpty(w);
        break;
    }
    case kDeckReqCancelMove:
        leaveMoveMode(w);
        go(w, stateEditor);
        break;
    case kDeckReqSort:
        openSort(w, true);
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t stateSort(void* user)
{
    DeckWork* w = deckOf(user);
    const std::int32_t result = VxSlotSelectPoll(&w->sortDialog);
    if (result == kSlotSelectOpen)
        return 0;
    if (result == kSlotSelectDecided) {
        w->sortKey = VxSlotSelectGetSlot(&w->sortDialog);
        w->sortOrder = VxSlotSelectGetFlag(&w->sortDialog);
        // The focused panel decides what is sorted. During a move that is the target panel, not
        // the one the card came from.
        if (w->focus == kDeckPanelDeck)
            deckEditSort(&w->edit, w->sortKey, w->sortOrder);
        else
            deckDataStockRenewal(&w->edit, w->sortKey, w->sortOrder);
        // Leaves the opposite of the order just applied: after sorting with 0 the field holds 1.
        w->sortOrder = w->sortOrder != 0 ? 0 : 1;
        deckPanelRecount(w, kDeckPanelStock);
        deckCardViewRefresh(w);
        deckInfoRefresh(w);
    }
    VxCardHelpMiniSetInput(&w->cardView, true);
    go(w, w->sortFromMove != 0 ? stateMove : stateEditor);
    return 0;
}

std::int32_t stateChart(void* user)
{
    DeckWork* w = deckOf(user);
    if (deckManaChartPoll(w) == 0)
        return 0;
    deckManaChartClose(w);
    go(w, stateEditor);
    return 0;
}

std::int32_t stateSaveAnswer(void* user)
{
    DeckWork* w = deckOf(user);
    switch (sysMessBoxPoll(&w->box)) {
    case kAnswerYes:
        sysMessBoxClose(&w->box);
        // The working deck is written to the deck record only here, ahead of the autosave; the No
        // branch leaves without it.
        deckProcRootDeckRemake(&w->edit);
        wndPlaySound(kSoundDecide);
        autosaveThen(w, stateClose);
        break;
    case kAnswerNo:
        sysMessBoxClose(&w->box);
        wndPlaySound(kDeckPartSoundCancel);
        go(w, stateClose);
        break;
    default:
        break;
    }
    return 0;
}

// Too many cards is refused for any deck, too few only for the current one, so other decks can be
// saved half built. With exactly kDeckEditSlots cards the count passes; one more gives the message
// and returns to the editor.
std::int32_t stateFinish(void* user)
{
    DeckWork* w = deckOf(user);
    const std::uint32_t count = w->edit.deck.count;
    if (count > static_cast<std::uint32_t>(kDeckEditSlots)) {
        message(w, kDeckTextTooMany, stateEditor);
    } else if (w->selectedDeck == dbGetCurrentDeckIndex() &&
               count < static_cast<std::uint32_t>(kDeckMinCurrentCards)) {
        message(w, kDeckTextTooFewCurrent, stateEditor);
    } else {
        openBox(w, kDeckTextSave, 2);
        go(w, stateSaveAnswer);
    }
    return 0;
}

// Expects deckEditLoad to have run for the chosen deck. The stock is built before the panels open
// because its panel takes its cell count from the shown entries, and selections are reset so that
// no index survives from the deck edited before.
std::int32_t stateEditorSetup(void* user)
{
    DeckWork* w = deckOf(user);
    deckStockBuild(&w->edit, kStockKey, kStockOrder);
    w->focus = kDeckPanelDeck;
    w->moving = 0;
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock})
        w->panels[p].box.selection = 0;
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock})
        deckPanelOpen(w, p, false);
    deckButtonsOpen(w);
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock})
        deckInfoOpen(w, p);
    deckSetFocus(w, kDeckPanelDeck);
    go(w, stateEditor);
    return 0;
}

// ---- names ------------------------------------------------------------------------------------------

std::int32_t stateNameEntry(void* user);

std::int32_t stateNameWait(void* user)
{
    DeckWork* w = deckOf(user);
    if (sysMessBoxTextInputPoll(&w->entry) != 0)
        return 0;
    char text[kSysMessTextSize] = {};
    // A true result means no usable name: the message leads back to a fresh entry, so the flow
    // cannot get past this point without a name.
    if (sysMessBoxTextInputEnd(&w->entry, text, sizeof text)) {
        message(w, kDeckTextNoName, stateNameEntry);
        return 0;
    }
    dbSetDeckName(dbGetDeckData(w->selectedDeck), text); // at most 31 characters kept; in use
    // A new deck goes on to the editor without a save of its own, as the finish question offers
    // one; a rename has no later step, so it saves at once.
    if (w->part == kPartDeckNew)
        go(w, stateEditorSetup);
    else if (w->part == kPartDeckRename)
        autosaveThen(w, stateDeckChoice);
    else
        go(w, stateLeave);
    return 0;
}

std::int32_t stateNameEntry(void* user)
{
    DeckWork* w = deckOf(user);
    sysMessBoxClear(&w->entry);
    sysMessBoxSetMaxLength(&w->entry, kDeckNameCharacters);
    if (w->part == kPartDeckRename) {
        sysMessBoxSetTitle(&w->entry, battleText(kDeckTextRenameTitle));
        const DeckRecord* deck = dbGetDeckData(w->selectedDeck);
        // One byte longer than the record's field and zero filled, so the copied name is
        // terminated even when it uses the whole field. With no record the entry starts empty.
        char name[sizeof deck->name + 1] = {};
        if (deck != nullptr)
            std::memcpy(name, deck->name, sizeof deck->name);
        sysMessBoxSetInitialText(&w->entry, name);
    } else {
        sysMessBoxSetTitle(&w->entry, battleText(kDeckTextNewTitle));
        sysMessBoxSetInitialText(&w->entry, battleText(kDeckTextNewName));
    }
    if (sysMessBoxTextInput(&w->entry, 0)) {
        go(w, stateNameWait);
        return 0;
    }
    // No text entry on this machine: a claimed record goes back.
    diagPrint("deckPartMain : text entry refused !!\n");
    if (w->part == kPartDeckNew)
        dbClearDeck(dbGetDeckData(w->selectedDeck));
    go(w, stateLeave);
    return 0;
}

// ---- choosing ---------------------------------------------------------------------------------------

std::int32_t stateDeleteAnswer(void* user)
{
    DeckWork* w = deckOf(user);
    switch (sysMessBoxPoll(&w->box)) {
    case kAnswerYes:
        sysMessBoxClose(&w->box);
        wndPlaySound(kSoundDecide);
        // The record is cleared first so that the autosave writes the deletion. selectedDeck keeps
        // its index, and the choice dialog is opened with it again.
        dbClearDeck(dbGetDeckData(w->selectedDeck));
        autosaveThen(w, stateDeckChoice);
        break;
    case kAnswerNo:
        sysMessBoxClose(&w->box);
        wndPlaySound(kDeckPartSoundCancel);
        go(w, stateDeckChoice);
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t stateDeckChoiceWait(void* user)
{
    DeckWork* w = deckOf(user);
    const std::int32_t result = VxLinkResult(&w->deckSelect.header);
    if (result == 0)
        return 0;
    w->dialogOpen = 0;
    const std::int32_t chosen = VxDeckSelectGetDeck(&w->deckSelect);
    // Closing the dialog without a choice leaves the part, so this is also the normal way out
    // after editing, renaming or deleting.
    if (result != kDeckSelectChosen || chosen < 0) {
        go(w, stateLeave);
        return 0;
    }
    w->selectedDeck = chosen;
    w->edit.deckIndex = chosen;
    switch (w->part) {
    case kPartDeckEdit:
        // Only editing needs the cards in the working deck; rename and delete work on the record
        // through selectedDeck.
        deckEditLoad(&w->edit, kDeckSortKeepOrder, 0);
        go(w, stateEditorSetup);
        break;
    case kPartDeckRename:
        go(w, stateNameEntry);
        break;
    case kPartDeckDelete:
        // The current deck cannot be deleted: the message returns to the choice, and the question
        // is asked only for other decks.
        if (chosen == dbGetCurrentDeckIndex()) {
            wndPlaySound(kDeckPartSoundRefused);
            message(w, kDeckTextCurrentDeck, stateDeckChoice);
        } else {
            openBox(w, kDeckTextDelete, 2);
            go(w, stateDeleteAnswer);
        }
        break;
    default:
        go(w, stateLeave);
        break;
    }
    return 0;
}

std::int32_t stateDeckChoice(void* user)
{
    DeckWork* w = deckOf(user);
    VxDeckSelectOpen(&w->deckSelect, 0, w->selectedDeck);
    w->dialogOpen = 1;
    go(w, stateDeckChoiceWait);
    return 0;
}

// Claims the record before a name exists, so a later step that gives up must hand it back, as
// stateNameEntry does when text entry is refused.
std::int32_t stateNewDeck(void* user)
{
    DeckWork* w = deckOf(user);
    const std::int32_t index = dbUseFreeDeck(); // sets the in-use bit
    if (index < 0) {
        message(w, kDeckTextNoFreeDeck, stateLeave);
        return 0;
    }
    w->selectedDeck = index;
    w->edit.deckIndex = index;
    deckEditLoad(&w->edit, kDeckSortKeepOrder, 0);
    go(w, stateNameEntry);
    return 0;
}

// ---- layouts (part 22) --------------------------------------------------------------------------------

void openLayoutPanels(DeckWork* w)
{
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock})
        deckPanelOpen(w, p, true);
}

std::int32_t stateLayoutClose(void* user)
{
    DeckWork* w = deckOf(user);
    closeEditor(w);
    go(w, stateLeave);
    return 0;
}

// Changes are kept in the layout records as the buttons are pressed and saved once, on the way
// out. The screen stays up during that save and is closed after it.
std::int32_t stateLayoutPoll(void* user)
{
    DeckWork* w = deckOf(user);
    if (sysBtnWinHitTest(&w->backButton) == kSysBtnClicked) {
        wndPlaySound(kDeckPartSoundCancel);
        autosaveThen(w, stateLayoutClose);
        return 0;
    }
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock}) {
        if (sysBtnWinHitTest(&w->layoutButtons[p]) != kSysBtnClicked)
            continue;
        wndPlaySound(kDeckPartSoundOk);
        // Both panels are closed before the record changes, because deckPanelOpen reads the layout
        // only when it opens. The break after reopening limits this to one change per frame.
        for (std::int32_t q : {kDeckPanelDeck, kDeckPanelStock})
            deckPanelClose(w, q);
        deckLayoutCycle(p);
        openLayoutPanels(w);
        break;
    }
    return 0;
}

// u and v pick the face in the atlas. The three used here lie 64 apart at v 0, 64 and 128, so a
// height of 62 stays clear of the next one. The back button at x 816 with width 128 ends at 944 of
// 960.
void makeFaceButton(DeckWork* w, SysBtnWin* button, std::int32_t x, std::int32_t y, std::int32_t u, std::int32_t v,
                    std::int32_t value)
{
    sysBtnWinReset(button);
    sysBtnWinSetPos(button, x, y);
    sysBtnWinSetSize(button, 128, 62);
    sysBtnWinSetImage(button, w->atlas, u, v);
    sysBtnWinSetNoFocusFrame(button, true);
    sysBtnWinCreate(button, value, sysWndAnimNone, 0, nullptr);
}

std::int32_t stateLayout(void* user)
{
    DeckWork* w = deckOf(user);
    makeFaceButton(w, &w->backButton, 816, 8, 384, 0, 0);
    makeFaceButton(w, &w->layoutButtons[0], kLayoutButtonX[0], kLayoutButtonY, 384, 64, 1);
    makeFaceButton(w, &w->layoutButtons[1], kLayoutButtonX[1], kLayoutButtonY, 384, 128, 2);
    openLayoutPanels(w);
    go(w, stateLayoutPoll);
    return 0;
}

// ---- start ------------------------------------------------------------------------------------------

std::int32_t stateStartSteady(void* user)
{
    DeckWork* w = deckOf(user);
    if (!partShiftEffectIsSteady())
        return 0;
    if (w->part == kPartDeckNew)
        go(w, stateNewDeck);
    else if (w->part == kPartDeckLayout)
        go(w, stateLayout);
    else
        go(w, stateDeckChoice);
    return 0;
}

// Holds the transition until the background and the header have both been drawn, so the screen is
// not revealed half made. The bits are 1 and 2: with only the background drawn, 1 & 3 is 1, not 3,
// and the state waits.
std::int32_t stateStartDrawn(void* user)
{
    DeckWork* w = deckOf(user);
    constexpr std::uint32_t both = kDeckBackgroundDrawn | kDeckHeaderDrawn;
    if ((w->drawn & both) != both)
        return 0;
    gamePlayBGM(kDeckBgm);
    partShiftEffectEnd();
    go(w, stateStartSteady);
    return 0;
}

std::int32_t stateStartTextures(void* user)
{
    DeckWork* w = deckOf(user);
    if (!textureSettled(w->bgTexture) || !textureSettled(w->atlas))
        return 0;
    go(w, stateStartDrawn);
    return 0;
}

std::int32_t stateStart(void* user)
{
    DeckWork* w = deckOf(user);
    w->bgTexture = gptCreateTextureLoadTid(kDeckPartArchiveGame, "/BG_Default/BG_Default.tid", "BG_Default", 0, 0, 0);
    w->atlas = gptCreateTextureLoadTid(kDeckPartArchiveGame, "/DeckPart/deck.tid", "deck", 0, 0, 0);
    go(w, stateStartTextures);
    return 0;
}

struct NamedState {
    SysStateFn fn;
    const char* name;
};

// Skips the five letters of "state", so stateChart is listed as "Chart". Functions in this table
// must keep that prefix.
#define DECK_STATE(fn) {fn, #fn + 5}
constexpr NamedState kStates[] = {
    DECK_STATE(stateStart),         DECK_STATE(stateStartTextures), DECK_STATE(stateStartDrawn),
    DECK_STATE(stateStartSteady),   DECK_STATE(stateDeckChoice),    DECK_STATE(stateDeckChoiceWait),
    DECK_STATE(stateNewDeck),       DECK_STATE(stateNameEntry),     DECK_STATE(stateNameWait),
    DECK_STATE(stateEditorSetup),   DECK_STATE(stateEditor),        DECK_STATE(stateMove),
    DECK_STATE(stateSort),          DECK_STATE(stateChart),         DECK_STATE(stateFinish),
    DECK_STATE(stateSaveAnswer),    DECK_STATE(stateEmptyAnswer),   DECK_STATE(stateDeleteAnswer),
    DECK_STATE(stateAutosave),      DECK_STATE(stateClose),         DECK_STATE(stateLayout),
    DECK_STATE(stateLayoutPoll),    DECK_STATE(stateLayoutClose),   DECK_STATE(stateMessageWait),
    DECK_STATE(stateLeave),         DECK_STATE(stateLeaveWait),
};
#undef DECK_STATE

// The draw tasks are killed before the textures and picture controls they draw from are released.
// Pointers are cleared as they go, so none is left dangling in the work.
void releaseDeck(DeckWork* w)
{
    closeEditor(w);
    sysMessBoxClose(&w->box);
    deckDrawTasksKill(w);
    for (GptTexture** texture : {&w->bgTexture, &w->atlas}) {
        if (*texture != nullptr)
            gptReleaseTexture(*texture);
        *texture = nullptr;
    }
    for (DeckPanel& panel : w->panels) {
        VxLoadControlRelease(panel.pictures);
        panel.pictures = nullptr;
    }
}

} // namespace

DeckWork* deckGetWork() { return g_deck; }

// Gives -1 for a refusal that needs no text. Success has no case and would fall to the general
// refusal text, so callers test for kDeckEditOk first.
std::int32_t deckEditMessage(std::int32_t result)
{
    switch (result) {
    case kDeckEditNothing:
        return -1;
    case kDeckEditTooManyCopies:
        return kDeckTextCopies;
    case kDeckEditTooManyRarity1:
        return kDeckTextRarity1;
    case kDeckEditFull:
        return kDeckTextTooMany;
    case kDeckEditNoFreeCopy:
        return kDeckTextNoFreeCopy;
    default:
        return kDeckTextRefused;
    }
}

// Makes a work without a task, and refuses if one exists already. The memory is zeroed, so only
// fields whose idle value is not zero are set by hand, such as the -1 for no deck chosen. The
// caller ends it with deckWorkClose.
DeckWork* deckWorkOpen(std::int32_t part)
{
    if (g_deck != nullptr)
        return nullptr;
    g_deck = static_cast<DeckWork*>(GameMemory::allocInterface(sizeof(DeckWork), "memDeckData"));
    if (g_deck == nullptr)
        return nullptr;
    std::memset(static_cast<void*>(g_deck), 0, sizeof *g_deck);
    g_deck->part = part;
    g_deck->selectedDeck = -1;
    g_deck->edit.deckIndex = -1;
    for (SysBtnWin& button : g_deck->buttons)
        sysBtnWinInit(&button);
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock}) {
        g_deck->panels[p].pictures = VxLoadControlCreate(kPictureCacheEntries);
        sysSelectBoxInit(&g_deck->panels[p].box);
        g_deck->panels[p].style = p;
    }
    return g_deck;
}

// Does nothing while a task owns the work, since that task's destroy phase frees it.
void deckWorkClose()
{
    if (g_deck == nullptr || g_deck->task != nullptr)
        return;
    closeEditor(g_deck);
    for (DeckPanel& panel : g_deck->panels) {
        VxLoadControlRelease(panel.pictures);
        panel.pictures = nullptr;
    }
    GameMemory::freeInterface(g_deck);
    g_deck = nullptr;
}

bool deckPartMain()
{
    if (g_deck != nullptr && g_deck->task != nullptr)
        return false; // the running part owns the work
    GameMemory::freeInterface(g_deck);
    g_deck = static_cast<DeckWork*>(GameMemory::allocInterface(sizeof(DeckWork), "memDeckData"));
    if (g_deck == nullptr || TaskRoots::manager == nullptr)
        return false;
    std::memset(static_cast<void*>(g_deck), 0, sizeof *g_deck);
    g_deck->part = partGetCurrent();
    g_deck->selectedDeck = -1;
    g_deck->edit.deckIndex = -1;
    for (SysBtnWin& button : g_deck->buttons)
        sysBtnWinInit(&button);
    for (SysBtnWin& button : g_deck->layoutButtons)
        sysBtnWinInit(&button);
    sysBtnWinInit(&g_deck->backButton);
    // The callback finds its work through g_deck, so the work has to be filled in before the task
    // is made. Picture controls and select boxes are left to the create phase.
    g_deck->task = TaskRoots::manager->createTask(TaskRoots::work, 0, "deckPartMain", 0, 0, deckPartCallback, g_deck);
    return g_deck->task != nullptr;
}

bool deckPartEntry(std::int32_t, void*) { return deckPartMain(); }

// Switches the running part to the given state from outside. Nothing is closed for the state being
// left, so its windows stay as they are.
void deckSetProc(SysStateFn state)
{
    if (g_deck != nullptr)
        go(g_deck, state);
}

std::int32_t deckPartCallback(TaskManager*, std::int32_t phase, Task*)
{
    DeckWork* w = g_deck;
    switch (phase) {
    case kTaskPhaseCreate:
        if (w != nullptr) {
            sysStateTouchBegin(&w->state);
            go(w, stateStart);
            deckDrawTasksCreate(w);
            for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock}) {
                w->panels[p].pictures = VxLoadControlCreate(kPictureCacheEntries);
                sysSelectBoxInit(&w->panels[p].box);
                w->panels[p].style = p;
            }
        }
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (w != nullptr) {
            sysStateTouchEnd(&w->state);
            releaseDeck(w);
        }
        GameMemory::freeInterface(g_deck);
        // Cleared before partReturn, so whatever follows finds no work and can start a new one.
        g_deck = nullptr;
        partReturn();
        return kTaskResultContinue;
    default:
        break;
    }
    if (w == nullptr)
        return kTaskResultEnd;
    // Touch is read by the states, so the whole state run sits inside one touch frame. The picture
    // controls tick afterwards, in every state, and before the result can end the task.
    sysTouchFrameBegin();
    const std::int32_t result = sysStateRun(&w->state, w);
    sysTouchFrameEnd();
    for (DeckPanel& panel : w->panels)
        VxLoadControlTick(panel.pictures);
    return result != 0 ? kTaskResultEnd : kTaskResultContinue;
}

// Looks the current state up by function pointer. A state missing from kStates shows as "?", so
// new states belong in that table too.
const char* deckPartStateName()
{
    if (g_deck == nullptr)
        return "";
    for (const NamedState& s : kStates)
        if (s.fn == g_deck->state.state)
            return s.name;
    return "?";
}
