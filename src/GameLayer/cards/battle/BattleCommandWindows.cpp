// The window groups of a human turn and the hand list's resets.
#include <cstring>

#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleStage.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/window/KeyGuide.h"

namespace {

// Shared by the first opening and the reopening. batCloseCommandWindows must close whatever is
// added here, except the time window, which stays up while a card is being placed.
void openPlayerCommandSet()
{
    batOpenTurnEndButton();
    batOpenHandIconWindow();
    batOpenDeckIconWindows();
    batOpenDiscardButtons();
    batOpenHandWindow();
    batOpenTimeWindow();
    batOpenItemButton();
    batOpenDetailToggle();
    batOpenSortButton();
}

// Looks at who controls the player whose turn it is, whereas batIsNetworkBattle looks at the kind
// of battle.
bool currentIsNetwork() { return batGetController(batGetPlayerData(static_cast<int>(batGetCurrentPlayer()))) == kBattleNetwork; }

} // namespace

// ---- hand list -----------------------------------------------------------------------------------------

void batClearHandList()
{
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return;
    // Selection and all three scroll values go back to the start together, then batResetHandView
    // clears the touch and drag state.
    hand->selected = 0;
    hand->scroll = hand->drawnScroll = hand->scrollAtTouch = 0.0f;
    batResetHandView();
}

// Leaves selection, scroll position and flags alone. -1 means none for the dragged card, the
// insert position and the touch ids, since 0 would be a real index.
void batResetHandView()
{
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return;
    hand->lift = 0.0f;
    hand->dragged = -1;
    hand->dragX = hand->dragY = hand->dragOffsetX = hand->dragOffsetY = 0.0f;
    hand->insertIndex = -1;
    hand->insertCounter = 0;
    for (std::int32_t& id : hand->touches)
        id = -1;
    hand->velocity = hand->flingSpeed = 0.0f;
}

// Narrower than batResetHandView in that touches, insertion and fling speed stay, but it also
// clears the dragging flag and the two dragged pointers, which the other leaves.
void batResetHandDrag()
{
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return;
    hand->lift = 0.0f;
    hand->flags &= ~kHandListDragging;
    hand->dragged = -1;
    hand->dragX = hand->dragY = hand->dragOffsetX = hand->dragOffsetY = 0.0f;
    hand->draggedCard = nullptr;
    hand->draggedAbility = nullptr;
}

void batResetHandChoose()
{
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return;
    // Old marks are wiped before the choose flag is raised, so choosing starts with nothing
    // marked.
    batClearHandList();
    std::memset(hand->marks, 0, sizeof hand->marks);
    hand->markWord = 0;
    hand->flags |= kHandListChoose;
}

// ---- window groups --------------------------------------------------------------------------------------

void batOpenCommandWindows()
{
    batSetStageDrawType(false);
    batSetUnitModelsDrawType(false);
    batSetPostEffect(false);
    batShowFieldNormal();
    batMoveTimeWindow(0);
    batOpenInfobaseWindows();
    // A network player's turn shows only the information windows and the hand: no turn-end, item
    // or sort button opens, and a key guide prefix is set instead.
    if (currentIsNetwork()) {
        batOpenHandWindow();
        keyGuideSetPrefix(dbGetStrBattle(19));
        return;
    }
    openPlayerCommandSet();
    keyGuideClearPrefix();
}

// Repeats neither the switch of the stage and models nor the network test, as it restores windows
// within a turn already under way.
void batReopenCommandWindows()
{
    batOpenInfobaseWindows();
    openPlayerCommandSet();
}

void batReopenInfoWindows()
{
    batOpenHandIconWindow();
    batOpenDeckIconWindows();
    batOpenDiscardButtons();
    batOpenDetailToggle();
    batOpenSortButton();
}

// The time window is left open on purpose: placing a card moves it, and stateChosen or
// batCloseAllWindows closes it.
void batCloseCommandWindows()
{
    batCloseInfobaseWindows();
    batCloseHandWindow();
    batCloseTurnEndButton();
    batCloseHandIconWindow();
    batCloseDeckIconWindows();
    batCloseDiscardButtons();
    batCloseItemButton();
    batCloseDetailToggle();
    batCloseSortButton();
}

// Called without knowing which of these is open; batCloseSortChoice, for one, does nothing unless
// its choice is still running.
void batCloseSubWindows()
{
    batCloseMiniHelp();
    batForceCloseCardHelp();
    batCloseSortChoice();
    batCloseItemList();
    batCloseDiscardViewer();
    batCloseOkButton();
}

void batCloseAllWindows()
{
    batResetFieldCursor();
    batCloseCommandWindows();
    batCloseSubWindows();
    batCloseCommandBox();
    batCloseTimeWindow();
}
