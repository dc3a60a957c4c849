// The result states after the end sequence: the result computed and applied,
// the result screen of the battle kind, its wait of at most 2400 frames, and
// the system save before the continuation (the battle's exit) resumes.
// Network battles (kinds 4 and 5) have no driver here and never reach them.
#include "GameLayer/cards/battle/BattlePhase.h"

#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleInput.h"
#include "GameLayer/cards/battle/BattleResult.h"
#include "GameLayer/cards/battle/BattleResultWindows.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kResultExitEffect = 3;

bool soloKind()
{
    const std::uint32_t kind = batGetBattleKind();
    return kind >= kBattleKindMapEvent && kind <= kBattleKindTry;
}

std::int32_t go(void* user, SysStateFn next)
{
    batSetNextProc(user, next);
    return 0;
}

} // namespace

std::int32_t batProcResultCompute(void* user)
{
    batGetResult();
    batApplyResult();
    batLoadResultPicture();
    return go(user, batProcResultScreen);
}

std::int32_t batProcResultScreen(void* user)
{
    if (!soloKind())
        return go(user, batProcResultSave);
    batOpenResultWindows();
    // The result picture stands behind the result windows until they close.
    batFieldSetFlag2();
    batOpenNextButton();
    batSetResultFinishEvent();
    return go(user, batProcResultWait);
}

std::int32_t batProcResultWait(void* user)
{
    const VxPadState* pad = VxPad_Get(0);
    int sound = -1;
    // The conditions are tried in this order, and the list touch between
    // them plays nothing: the branches that play the same sound stay apart.
    if (batStepStateTimer() >= kResultWaitFrames)
        // NOLINTNEXTLINE(bugprone-branch-clone): see above
        sound = 0;
    else if (batOkButtonHit())
        // NOLINTNEXTLINE(bugprone-branch-clone): see above
        sound = 2;
    else if (batResultListTouch()) {
        batUpdateResultList();
        return 0;
    } else if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0)
        sound = 0;
    else if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0)
        sound = 2;
    if (sound < 0) {
        batResultListPage();
        batUpdateResultList();
        return 0;
    }
    wndPlaySound(sound);
    return go(user, batProcResultSave);
}

std::int32_t batProcResultSave(void* user)
{
    if (batAutoSaveStep() == kMcBusy)
        return 0;
    batSetNamePlatesEnabled(false);
    batCloseNamePlates();
    partShiftEffectStart(kResultExitEffect);
    batResumeProc(user);
    return 0;
}
