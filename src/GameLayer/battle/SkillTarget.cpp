#include "GameLayer/battle/SkillTarget.h"

namespace {
SkillTargetStandIn state;
}

SkillTargetStandIn& skillTargetStandIn()
{
    return state;
}

bool SkillTargetContext::IsActive()
{
    return state.active;
}

int SkillTargetContext::GetSkillId()
{
    return state.active ? state.skillId : 0;
}
