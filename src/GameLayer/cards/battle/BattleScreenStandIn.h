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
    int humanTurns; // command loops entered
};

const BattleScreenStandInLog* batScreenStandInLog();
void batResetScreenStandIn();
// The next choose input (hand or discard) answers code once; position becomes
// the hand list's selected index or the discard viewer's cursor.
void batFeedChooseInputStandIn(int code, int position);

// The stand-in human: each command loop takes the next fed command (none:
// it waits). Play puts the hand card at the cell of player 0's own field (a
// refused play is dropped and the loop waits for the next command); end
// ends the turn, surrender gives up, item uses an item at a cell of the
// combined field.
enum class BattleHumanAction { Play, End, Surrender, Item };
struct BattleHumanCommand {
    BattleHumanAction action;
    int handIndex;
    int column;
    int row;
    std::uint32_t item;
};
void batFeedHumanCommand(const BattleHumanCommand& command);
int batHumanCommandsLeft();
// The rule choice's next input answers index (without one it answers the lit
// selection, as the decide key would).
void batFeedRuleChoiceStandIn(int index);
