// The player's skill-use target context, as far as the battle reads it:
// whether it is active and the skill it aims.
//
// Stand-in until skill targeting is built: the values live in memory
// (skillTargetStandIn(), which tests set).
#pragma once

struct SkillTargetContext {
    static bool IsActive();
    // The skill the context aims (0 when none).
    static int GetSkillId();
};

struct SkillTargetStandIn {
    bool active = false;
    int skillId = 0;
};
SkillTargetStandIn& skillTargetStandIn();
