/*
 * Runs short step machines that get the player's avatar ready and then name the next part. Each
 * call of a step function moves the work's state on by at most one, and any return value other
 * than kPartStepContinue is the part that follows. No step here sets the first state, so the work
 * has to begin zeroed. The two continue parts share one plan and differ only in g_continueMode,
 * which is set before their task starts.
 */
#include "GameLayer/front/StartParts.h"

#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/front/PartTask.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/PartShift.h"

namespace {

constexpr std::int32_t kPartLogos = 58;
constexpr std::int32_t kPartTownLoad = 63;
constexpr std::int32_t kPartDungeonLoad = 65;
constexpr float kAvatarSpeed = 1.0f;

// Kept outside the work because both continue parts use the same plan. continueStep reads it only
// in its last state, so it must keep its value until then.
std::int32_t g_continueMode = 0;

// The player's avatar, put together and kept hidden until a screen shows it.
void assembleHidden(CAvatar* avatar)
{
    avatar->assemble(kAvatarSpeed);
    avatar->hideAll();
}

void startInit(void*) { gameModeSetStartWord(0); }

std::int32_t startStep(void* data)
{
    auto* work = static_cast<GameStartWork*>(data);
    CAvatar* avatar = getPlayerAvatar();
    switch (work->state) {
    case kGameStartResetAvatar:
        avatar->reset();
        work->state = kGameStartSelectParts;
        return kPartStepContinue;
    case kGameStartSelectParts:
        avatar->selectPartsForCharacter();
        avatar->change(0);
        work->state = kGameStartWaitAvatar;
        return kPartStepContinue;
    case kGameStartWaitAvatar:
        // Polled once per call; the avatar is assembled only after the parts chosen in the state
        // before have loaded.
        if (!avatar->isLoaded())
            return kPartStepContinue;
        assembleHidden(avatar);
        work->state = kGameStartLoadEffects;
        return kPartStepContinue;
    case kGameStartLoadEffects:
        efcStartLoadThread();
        work->state = kGameStartWaitEffects;
        return kPartStepContinue;
    default:
        return efcIsLoaded() ? kPartLogos : kPartStepContinue;
    }
}

std::int32_t debugStartStep(void*)
{
    // The first call already ends the part, so this start never touches the avatar or the effects.
    gameModeSetStartWord(1);
    return kPartLogos;
}

std::int32_t continueStep(void* data)
{
    auto* work = static_cast<GameStartWork*>(data);
    CAvatar* avatar = getPlayerAvatar();
    switch (work->state) {
    case kContinueLoadSelect: {
        avatar->reset();
        avatar->selectPartsForCharacter();
        // Unlike the normal start, reset, selection and change all happen in one call. The
        // selection is made again after releaseChanged, and change is called only if isChanging
        // then reports something.
        avatar->releaseChanged();
        avatar->selectPartsForCharacter();
        int slot = 0;
        if (avatar->isChanging(&slot) != 0)
            avatar->change(0);
        work->state = kContinueLoadWaitAvatar;
        return kPartStepContinue;
    }
    case kContinueLoadWaitAvatar:
        if (!avatar->isLoaded())
            return kPartStepContinue;
        assembleHidden(avatar);
        work->state = kContinueLoadDone;
        return kPartStepContinue;
    default:
        // Mode 1 goes to part 65; every other value, 0 included, goes to part 63.
        return g_continueMode == 1 ? kPartDungeonLoad : kPartTownLoad;
    }
}

const PartTaskPlan kStartPlan = {"GSLoadPart", 0, sizeof(GameStartWork), "mem_GSL", startInit, startStep};
const PartTaskPlan kDebugStartPlan = {"DbgGSSPart", 0, 8, "mem_GSL", nullptr, debugStartStep};
const PartTaskPlan kContinuePlan = {"GCLPart", 0, sizeof(GameStartWork), "mem_GSL", nullptr, continueStep};

bool startEntry(std::int32_t, void*) { return GSLoadPart(); }
bool debugStartEntry(std::int32_t, void*) { return DbgGSSPart(); }
bool continueTownEntry(std::int32_t, void*) { return GCLPart(0); }
bool continueDungeonEntry(std::int32_t, void*) { return GCLPart(1); }

} // namespace

static_assert(sizeof(GameStartWork) == 12);

bool GSLoadPart() { return partTaskStart(kStartPlan); }
bool DbgGSSPart() { return partTaskStart(kDebugStartPlan); }

bool GCLPart(std::int32_t mode)
{
    g_continueMode = mode;
    return partTaskStart(kContinuePlan);
}

const GameStartWork* gameStartGetWork() { return static_cast<const GameStartWork*>(partTaskWork(kStartPlan)); }
const GameStartWork* continueLoadGetWork()
{
    return static_cast<const GameStartWork*>(partTaskWork(kContinuePlan));
}

void gameStartRegisterParts()
{
    partRegisterEntry(56, startEntry);
    partRegisterEntry(57, debugStartEntry);
    partRegisterEntry(66, continueTownEntry);
    partRegisterEntry(67, continueDungeonEntry);
}
