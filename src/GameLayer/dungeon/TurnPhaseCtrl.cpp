/*
 * Runs the dungeon's turn order on one shared record, which Update advances through the installed
 * callbacks. When a phase's done callback answers true, the smallest wait of that phase is noted
 * and the next phase begins. Once the enemies are done, the smallest positive of the noted waits
 * becomes the step of the new round, and ConsumeWait takes that step from characters counting in
 * the current phase. Init has to install the callbacks first, as a missing done callback counts as
 * not done, and Reset sets phase 4 to start the cycle. SavePhase and RestorePhase halt and resume
 * it.
 */
#include "GameLayer/dungeon/TurnPhaseCtrl.h"

#include <algorithm>

#include "GameLayer/AI/BossRules.h"
#include "GameLayer/AI/EnemyMove.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/system/DunRunState.h"

namespace {

// savedPhase has a meaning while paused is 1. turnTaken is 1 when the next finished player phase
// may add to turnCount.
struct TurnOrder {
    int step = 1;
    int phase = 0;
    int savedPhase = 0;
    int paused = 0;
    int turnCount = 0;
    int turnTaken = 1;
    int lastConsumed = 0;
    TurnCallbacks callbacks;
};

TurnOrder order;
// The smallest waits of the cycle.
int playerWait = 0;
int partyMinWait = 0;
int enemyMinWait = 0;

int smallestPartyWait()
{
    // 999999 stands for no active support. CalcStep takes waits below 9999, so this value is never
    // chosen as the step.
    int least = 999999;
    for (int i = 0; i < kSupportSlots; ++i) {
        const SUP_CHR* support = chrGetSupport(i);
        if (support->IsActive())
            least = std::min(least, support->GetTurnValue());
    }
    return least;
}

int smallestEnemyWait()
{
    // 9999 is also where CalcStep starts, so a floor without active enemies has no say in the
    // step.
    int least = 9999;
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->IsActive() && chr->GetObjKind() == 3)
            least = std::min(least, chr->GetTurnValue());
    }
    return least;
}

bool greatBossDown()
{
    if (runGetDungeonKind() != 1)
        return false;
    CHR_BASE* boss = chrGetVorlanth();
    return boss != nullptr && boss->GetHp() == 0;
}

void call(void (*callback)())
{
    if (callback != nullptr)
        callback();
}

bool ask(bool (*callback)())
{
    return callback != nullptr && callback();
}

void markPartyTurn()
{
    for (int i = 0; i < kSupportSlots; ++i)
        chrGetSupport(i)->SetTurnFlag(1);
}

void beginPlayerPhase()
{
    call(order.callbacks.playerBegin);
    chrGetPlayer()->SetTurnFlag(1);
    order.phase = 1;
}

void endPlayerPhase()
{
    call(order.callbacks.partyBegin);
    markPartyTurn();
    order.phase = 2;
    playerWait = chrGetPlayer()->GetTurnValue();
}

// The player's phase; true when it ended this frame.
bool playerPhase()
{
    PC_CHR* player = chrGetPlayer();
    if (ask(order.callbacks.playerDone)) {
        // A dash adds nothing to the count, nor does a turn whose flag was cleared through
        // SetTurnTaken. The flag returns to 1 below, so clearing it skips a single count.
        if (order.turnTaken == 1 && player->GetDashState() == 0)
            ++order.turnCount;
        order.turnTaken = 1;
        endPlayerPhase();
        // endPlayerPhase has already set phase 2, so that is the phase saved. With phase 0 the
        // later tests in Update fail and the cycle stands still until RestorePhase.
        if (greatBossDown())
            TurnPhaseCtrl::SavePhase();
        return true;
    }
    // A walk or dash that began while the player still waited passes the
    // phase on without a turn; the player's wait runs down by one step.
    const int action = playerGetAction();
    const int left = player->GetTurnValue() - order.step;
    if ((action == 1 || action == 2) && left > 0) {
        // endPlayerPhase notes the wait before it is lowered: with wait 30 and step 10, CalcStep
        // later sees 30 while the player keeps 20.
        endPlayerPhase();
        turnSetWait(*player, left);
        return true;
    }
    return false;
}

bool partyPhase()
{
    if (!ask(order.callbacks.partyDone))
        return false;
    partyMinWait = smallestPartyWait();
    call(order.callbacks.enemiesBegin);
    order.phase = 3;
    // The enemies' phase starts with the per-id marks cleared.
    chrMarksClear();
    chrMarksClear2();
    mapNoteFastEnemy();
    // The enemies' phase starts from a fresh item list: every route to an
    // item is forgotten.
    itemListRebuild();
    if (greatBossDown())
        TurnPhaseCtrl::SavePhase();
    return true;
}

// The start of a round: stale grid occupants go, the great boss's release
// clears its pause.
void roundStart()
{
    mapPurgeStaleOccupants();
    CHR_BASE* boss = chrGetVorlanth();
    if (boss != nullptr) {
        BossAiState& ai = bossAiState(boss);
        if (ai.releaseMark == 1)
            ai.pauseMark = ai.releaseMark = 0;
    }
}

bool enemyPhaseDone()
{
    if (!ask(order.callbacks.enemiesDone))
        return false;
    // The effects tick before the waits are measured, and the step is worked out before the
    // player's phase begins because that phase already consumes it.
    mapEnemiesTickEffects();
    enemyMinWait = smallestEnemyWait();
    order.step = TurnPhaseCtrl::CalcStep();
    roundStart();
    beginPlayerPhase();
    return true;
}

// Default callbacks.
void playerBegin()
{
    PC_CHR* player = chrGetPlayer();
    turnBegin(*player);
    player->SetFloorWork2(0);
}

bool playerDone()
{
    // turnEnd sets this flag to 1 and turnBegin clears it, so a set flag means the turn is over.
    return chrGetPlayer()->IsTurnActive() != 0;
}

void partyBegin()
{
    for (int i = 0; i < kSupportSlots; ++i)
        turnBegin(*chrGetSupport(i));
}

bool partyDone()
{
    for (int i = 0; i < kSupportSlots; ++i) {
        const SUP_CHR* support = chrGetSupport(i);
        // Inactive supports are passed over, so a party without active members is done at once.
        if (support->IsActive() && !support->IsTurnActive())
            return false;
    }
    return true;
}

} // namespace

void TurnPhaseCtrl::Init(const TurnCallbacks& callbacks)
{
    order.callbacks = callbacks;
    order.step = 1;
}

void TurnPhaseCtrl::Reset(bool keep)
{
    // The step keeps its value, and a phase remembered by SavePhase is dropped: RestorePhase then
    // returns 0.
    order.phase = 4;
    order.paused = 0;
    if (!keep) {
        order.turnCount = 0;
        order.turnTaken = 1;
    }
}

bool TurnPhaseCtrl::IsPhase(int n)
{
    return order.phase == n;
}

int TurnPhaseCtrl::GetPhase()
{
    return order.phase;
}

void TurnPhaseCtrl::SavePhase()
{
    // A second save would overwrite the remembered phase with 0.
    if (order.paused)
        return;
    order.savedPhase = order.phase;
    order.phase = 0;
    order.paused = 1;
}

int TurnPhaseCtrl::RestorePhase()
{
    if (!order.paused)
        return 0;
    order.phase = order.savedPhase;
    order.savedPhase = 0;
    order.paused = 0;
    return order.phase;
}

int TurnPhaseCtrl::CalcStep()
{
    // Waits of 0 or less are skipped. Player 30, party 999999 and enemies 20 give a step of 20.
    int step = 9999;
    for (int wait : {playerWait, partyMinWait, enemyMinWait})
        if (wait > 0 && wait < step)
            step = wait;
    return step == 9999 ? 1 : step;
}

void TurnPhaseCtrl::Update()
{
    // The phases are tested in order 4, 1, 2, 3; a phase that ends hands on
    // to the next within the same frame, one that goes on ends the frame.
    if (order.phase == 4) {
        roundStart();
        beginPlayerPhase();
        playerWait = chrGetPlayer()->GetTurnValue();
        partyMinWait = smallestPartyWait();
        enemyMinWait = smallestEnemyWait();
    }
    if (order.phase == 1 && !playerPhase())
        return;
    if (order.phase == 2 && !partyPhase())
        return;
    // enemyPhaseDone sets phase 1, whose test has already been passed, so the new player phase is
    // first tried in the next frame.
    if (order.phase == 3)
        enemyPhaseDone();
}

int TurnPhaseCtrl::ConsumeWait(CHR_BASE* chr, int doubled)
{
    if (chr == nullptr || chr->turnKind != order.phase) {
        order.lastConsumed = 0;
        return 0;
    }
    // A turn that has come is reported again without taking anything, and lastConsumed keeps its
    // earlier value.
    if (chr->hold != 0)
        return 1;
    if (chr->further[0] != 1) {
        order.lastConsumed = 0;
        return 0;
    }
    const int amount = doubled == 1 ? order.step * 2 : order.step;
    int left = chr->GetTurnValue() - amount;
    int result = 2;
    // With step 10 taken double, a wait of 15 gives -5: the wait is reloaded from prevMode, the
    // overshoot of 5 is dropped and hold marks the turn as come.
    if (left <= 0) {
        left = chr->prevMode;
        chr->hold = 1;
        result = 1;
    }
    // Clearing the counting mark limits the character to one consumption until turnBegin sets it
    // again.
    chr->further[0] = 0;
    turnSetWait(*chr, left);
    chr->further[1] = std::max(chr->further[1] - amount, 0);
    order.lastConsumed = amount;
    return result;
}

int TurnPhaseCtrl::GetStep()
{
    return order.step;
}

void TurnPhaseCtrl::ClearStep()
{
    order.step = 0;
}

int TurnPhaseCtrl::GetLastConsumed()
{
    return order.lastConsumed;
}

int TurnPhaseCtrl::GetTurnCount()
{
    return order.turnCount;
}

int TurnPhaseCtrl::GetTurnTaken()
{
    return order.turnTaken;
}

void TurnPhaseCtrl::SetTurnTaken(int flag)
{
    order.turnTaken = flag;
}

TurnCallbacks turnDefaultCallbacks()
{
    TurnCallbacks callbacks;
    callbacks.playerBegin = playerBegin;
    callbacks.playerDone = playerDone;
    callbacks.partyBegin = partyBegin;
    callbacks.partyDone = partyDone;
    callbacks.enemiesBegin = mapEnemiesBegin;
    callbacks.enemiesDone = mapEnemiesDone;
    return callbacks;
}

void turnSetWait(CHR_BASE& chr, int wait)
{
    chr.SetTurnValue(wait);
}

int turnIsCounting(const CHR_BASE& chr)
{
    return chr.further[0];
}

int turnIsReady(const CHR_BASE& chr)
{
    return chr.hold;
}

int turnRemaining(const CHR_BASE& chr)
{
    return chr.further[1];
}

void turnSetRemaining(CHR_BASE& chr, int n)
{
    chr.further[1] = n;
}

void turnBegin(CHR_BASE& chr)
{
    // The qualified name picks the base class's setter even where a derived class overrides it,
    // while turnEnd calls the setter unqualified.
    chr.CHR_BASE::SetTurnActive(0);
    chr.further[0] = 1;
    chr.hold = 0;
    chr.ClearStatusEffects();
}

void turnEnd(CHR_BASE& chr)
{
    chr.SetTurnActive(1);
    if (chr.hold != 0) {
        ++chr.holdCount;
        chr.hold = 0;
    }
}
