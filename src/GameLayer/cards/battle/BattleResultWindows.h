// The battle's rule and result windows as far as the battle's phases call
// them. The bodies are a stand-in until the battle screen is built
// (BattleScreenStandIn.cpp; BattleScreenStandIn.h feeds the rule choice).
#pragma once

#include <cstdint>

struct EnemyRuleChoice;

// The rule choice: a comment window with the text and one button per used
// choice of the opponent's record, the selected one lit.
void batOpenRuleChoice(const char* text, const EnemyRuleChoice* choice, int used, int selection);
// The choice's input each frame: the chosen index, or -1 while none is chosen.
int batRuleChoiceInput();
void batCloseRuleChoice();
// The rule result window of player p (style 0 or 2 after a choice, 1 for the network display).
void batOpenRuleResult(int p, int style);
void batCloseRuleResults();
// The result list, the money, point and title windows of a solo battle's result.
void batOpenResultWindows();
void batCloseResultWindows();
// The result list's per-frame input: a touch scroll (true: the state stays),
// the pad paging it, and the rows placed at the scroll position.
bool batResultListTouch();
void batResultListPage();
void batPlaceResultRows();
