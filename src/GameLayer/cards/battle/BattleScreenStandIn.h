// What the stand-in battle screen records and how tests feed its inputs;
// goes with the stand-in when the battle screen is built.
#pragma once

#include <cstdint>

struct AbilityWork;

struct BattleScreenStandInLog {
    int abilityNameOpens;
    int abilityNameCloses;
    bool abilityNameOpen;
    int abilityNameSide;
    int abilityNameUpper; // the last batMoveAbilityName value
    const std::uint8_t* abilityNameRecord;
    bool timeWindowOpen;
    const AbilityWork* timeWindowWork;
    bool okButtonOpen;
    bool handWindowOpen;
    bool discardViewerOpen;
    int discardViewerOpens;
    int handWindowOpens;
};

const BattleScreenStandInLog* batScreenStandInLog();
void batResetScreenStandIn();
// The next choose input (hand or discard) answers code once; position becomes
// the hand list's selected index or the discard viewer's cursor.
void batFeedChooseInputStandIn(int code, int position);
