// The rule and result windows until the battle's result windows are built:
// opens and closes are recorded, the rule choice's input comes from tests.
#include "GameLayer/cards/battle/BattleScreenStandIn.h"

#include <cstring>

#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleResultWindows.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"

namespace {
// The log keeps the last request rather than a history, apart from resultWindowOpens, which counts
// up until the next reset.
BattleScreenStandInLog g_log{};

} // namespace

void batResetFlowStandIn();

const BattleScreenStandInLog* batScreenStandInLog() { return &g_log; }

void batResetScreenStandIn()
{
    g_log = {};
    // Zeroing alone would leave style 0, which does not read as closed, so both entries are set to
    // -1 by hand.
    g_log.ruleResultStyles[0] = g_log.ruleResultStyles[1] = -1;
    batResetFlowStandIn();
}

// ---- the battle's flow -------------------------------------------------------------------------

namespace {
// Negative means nothing is fed, so a fed index has to be 0 or more to count.
int g_fedRuleChoice = -1;
int g_ruleSelection = 0;

} // namespace

void batResetFlowStandIn()
{
    g_fedRuleChoice = -1;
    g_ruleSelection = 0;
}

void batFeedRuleChoiceStandIn(int index) { g_fedRuleChoice = index; }

// Only the text's pointer is kept, so the string must outlive the reading of the log. The choice
// record is ignored.
void batOpenRuleChoice(const char* text, const EnemyRuleChoice*, int used, int selection)
{
    g_log.ruleChoiceOpen = true;
    g_log.ruleChoiceText = text;
    g_log.ruleChoiceButtons = used;
    g_ruleSelection = selection;
}

int batRuleChoiceInput()
{
    if (!g_log.ruleChoiceOpen)
        return -1;
    const int chosen = g_fedRuleChoice >= 0 ? g_fedRuleChoice : g_ruleSelection;
    // A fed answer serves one call. With selection 2 and 0 fed, the first call returns 0 and the
    // next returns 2.
    g_fedRuleChoice = -1;
    return chosen;
}

void batCloseRuleChoice() { g_log.ruleChoiceOpen = false; }

void batOpenRuleResult(int p, int style)
{
    // The array has two entries, so any other player number is dropped.
    if (p == 0 || p == 1)
        g_log.ruleResultStyles[p] = style;
}

void batCloseRuleResults() { g_log.ruleResultStyles[0] = g_log.ruleResultStyles[1] = -1; }

void batOpenResultWindows()
{
    g_log.resultWindowsOpen = true;
    // Closing leaves this count alone: open, close, open gives 2.
    ++g_log.resultWindowOpens;
}

void batCloseResultWindows() { g_log.resultWindowsOpen = false; }
bool batResultListTouch() { return false; }
void batResultListPage() {}
void batPlaceResultRows() {}
