/*
 * Builds the growth, town-event and AI test rows by filling field structs with the constants from
 * GrowthAiRows and passing them to the file writers, whose bytes are stored under each
 * master-table row number.
 */
#include "support/GrowthAiRows.h"

#include "support/AiRuleWriters.h"
#include "support/GrowthTableWriter.h"

namespace testsupport {

std::map<int, std::vector<std::uint8_t>> growthAiRows()
{
    TrainingMenuFields menu;
    menu.staminaChange = GrowthAiRows::kMenuStaminaChange;
    GrowthRowFields hp;
    hp.kind = 1;
    hp.bound = GrowthAiRows::kHpBound;
    hp.gain = GrowthAiRows::kHpGain;
    LearningRowFields learnA;
    learnA.skill = GrowthAiRows::kSkillA;
    LearningRowFields learnB;
    learnB.skill = GrowthAiRows::kSkillB;
    TownEventFields event;
    event.eventId = GrowthAiRows::kEventId;
    // Codes 8 (no more targets than the first value) and 7 (at least as many).
    ConditionRowFields noTargets;
    noTargets.conditions[0] = {8, 0, 0};
    noTargets.conditions[1] = {8, 0, 0};
    ConditionRowFields someTarget;
    someTarget.conditions[0] = {7, 1, 0};
    someTarget.conditions[1] = {7, 1, 0};

    std::map<int, std::vector<std::uint8_t>> rows;
    // The leading {} is a default-built record, so the known one lands at index 1; for town events
    // that default still has activityMask 0xF.
    rows[14] = trainingMenuFile({{}, menu});
    rows[15] = growthRowFile({{}, hp});
    rows[27] = learningFile({{}, learnA});
    rows[34] = townEventFile({{}, event});
    rows[40] = learningFile({learnB});
    rows[44] = conditionRows({noTargets, someTarget});
    return rows;
}

} // namespace testsupport
