#include "GameLayer/adv/AdvManagers.h"

#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvFade.h"
#include "GameLayer/adv/AdvIcon.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "SystemLayer/core/TaskTree.h"

namespace {

AdvManagers g_leastForms;
AdvManagers* g_installed = nullptr;

// The least form of a manager: a task that holds nothing and stays.
std::int32_t emptyManagerProc(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

} // namespace

// Creation order; every manager runs each frame in this order (flags 0,
// type 0, priority 0).
const AdvManagerPlan kAdvManagerPlan[kAdvManagerPlanCount] = {
    {"AdvSeManage", kAdvSlotSe, emptyManagerProc},
    {"AdvIcon-Work", kAdvSlotIcon, advIconTaskProc},
    {"AdvBgManage", kAdvSlotBg, emptyManagerProc},
    {"AdvCharaManage", kAdvSlotChara, advCharaManageTaskProc},
    {"AdvLipsync", kAdvSlotLipsync, emptyManagerProc},
    {"AdvStillManage", kAdvSlotStill, emptyManagerProc},
    {"AdvFade-Work", kAdvSlotFade, advFadeTaskProc},
    {"AdvEffectManage", kAdvSlotEffect, emptyManagerProc},
    {"AdvTalk", kAdvSlotTalk, emptyManagerProc},
    {"AdvInfoManage", kAdvSlotInfo, emptyManagerProc},
};

std::uint32_t AdvManagers::busy(std::uint32_t mask)
{
    return (mask & kAdvBusyCharacter) != 0 && advCharaBusy() ? std::uint32_t{kAdvBusyCharacter} : 0u;
}

void AdvManagers::pause() { advCharaSetActive(false); }
void AdvManagers::resume() { advCharaSetActive(true); }

void AdvManagers::setSkip(bool skipping)
{
    if (skipping)
        advCharaSetFast(true);
}

void AdvManagers::clearCharacterSkip() { advCharaSetFast(false); }

void AdvManagers::setIndicator(std::int32_t kind) { advIconShow(advIconWork(), kind); }

void AdvManagers::hubReady(GptTexture* partsTexture) { advIconSetTexture(advIconWork(), partsTexture); }

void AdvManagers::setVisibility(bool hideScene, bool) { advCharaSetHidden(hideScene); }

int AdvManagers::motionTargets(AdvMotionKind kind, std::int32_t key, AdvMotionTarget* out, int capacity)
{
    return kind == kAdvMotionCharacter ? advCharaMotionTargets(key, out, capacity) : 0;
}

AdvManagers& advManagers() { return g_installed != nullptr ? *g_installed : g_leastForms; }

AdvManagers* advSetManagers(AdvManagers* managers)
{
    AdvManagers* previous = g_installed;
    g_installed = managers;
    return previous;
}

void advTalkSetSpeaker(AdvTalkPort& talk, const char* name)
{
    talk.setName(name);
    advCurrentLineSetName(name);
}

void advTalkShowLine(AdvTalkPort& talk, const char* text)
{
    talk.showText(text);
    advBacklogPushLine(text);
    if (advIsSkipping())
        talk.completeText();
}

int advTalkLineClosed(AdvTalkPort& talk)
{
    if (talk.textOpen())
        return 0;
    talk.clearVoices();
    advCurrentLineClear();
    return 1;
}

AdvTalkPort* advTalk() { return advGetManagerTask(kAdvSlotTalk) != nullptr ? advManagers().talk() : nullptr; }
