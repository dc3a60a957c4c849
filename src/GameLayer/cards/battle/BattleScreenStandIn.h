// What the stand-in battle screen records and how tests feed its inputs;
// goes with the stand-in when the battle screen is built.
#pragma once

#include <cstdint>

struct AbilityWork;

struct BattleScreenStandInLog {
    bool ruleChoiceOpen;
    const char* ruleChoiceText;
    int ruleChoiceButtons;
    int ruleResultStyles[2]; // -1 closed
    bool resultWindowsOpen;
    int resultWindowOpens;
};

const BattleScreenStandInLog* batScreenStandInLog();
void batResetScreenStandIn();
// The rule choice's next input answers index (without one it answers the lit
// selection, as the decide key would).
void batFeedRuleChoiceStandIn(int index);
