/*
 * Gives the battle's state functions access to the one SysState inside the battle part's record.
 * Every call looks that record up afresh and ignores its void* argument, so without a battle the
 * setters do nothing and the getters return null, false or 0.
 */
#include "GameLayer/cards/battle/BattleState.h"

#include "GameLayer/cards/battle/BattleData.h"

namespace {
SysState* battleState()
{
    BattlePartState* part = batGetPartState();
    return part != nullptr ? &part->state : nullptr;
}
} // namespace

void batSetNextProc(void*, SysStateFn fn)
{
    if (SysState* state = battleState())
        sysStateSet(state, fn);
}

void batSetReturnProc(void*, SysStateFn fn)
{
    if (SysState* state = battleState())
        sysStateSetNext(state, fn);
}

bool batResumeProc(void*)
{
    SysState* state = battleState();
    return state != nullptr && sysStateApplyNext(state);
}

std::int32_t batStepStateTimer()
{
    SysState* state = battleState();
    if (state == nullptr)
        return 0;
    sysStateTimerStep(state);
    return sysStateTimerGet(state);
}

SysStateFn batGetCurrentProc()
{
    SysState* state = battleState();
    return state != nullptr ? state->state : nullptr;
}

std::int32_t batGetStateTimer()
{
    SysState* state = battleState();
    return state != nullptr ? sysStateTimerGet(state) : 0;
}
