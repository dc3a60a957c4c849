// Great bosses for the AI tests: the boss data of great-boss index 1
// written from a rule plan, and parts linked into a root's chain.
#pragma once

#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/Vorlanth.h"
#include "support/AiRuleWriters.h"

namespace testsupport {

// Loads the plan as entry 1 of the boss data (entry 0 empty); the bytes
// stay in storage, which the loaded table reads from.
inline bool loadGreatBossData(std::vector<std::uint8_t>& storage, const BossRulePlan& plan)
{
    storage = vorlanthData({VorlanthDataFields{}, plan.fields()});
    return chrLoadVorlanthData(storage.data(), storage.size());
}

// Links the part after the last part of the root's chain, with its action
// slot (block-0 record and rule slot) and action kind.
inline void linkBossPart(CHR_BASE& root, CHR_BASE& part, int actionSlot, int actKind)
{
    CHR_BASE* last = &root;
    while (last->GetNextPart())
        last = last->GetNextPart();
    last->SetNextPart(&part);
    part.SetParentPart(&root);
    part.SetActionIndex(actionSlot);
    part.SetActKind(actKind);
}

} // namespace testsupport
