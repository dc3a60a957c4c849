// The choose inputs, the rule and result windows and the human command
// phase until the battle screen's input and the human turn are built: opens
// and closes are recorded, inputs and the human's commands come from tests
// and tools.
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
BattleScreenStandInLog g_log{};
int g_fedCode = 0;
int g_fedPosition = 0;

int takeFed()
{
    const int code = g_fedCode;
    g_fedCode = 0;
    return code;
}

constexpr std::uint32_t kHandChooseMode = 0x8;
} // namespace

void batResetFlowStandIn();

const BattleScreenStandInLog* batScreenStandInLog() { return &g_log; }

void batResetScreenStandIn()
{
    g_log = {};
    g_log.ruleResultStyles[0] = g_log.ruleResultStyles[1] = -1;
    g_fedCode = 0;
    g_fedPosition = 0;
    batResetFlowStandIn();
}

void batFeedChooseInputStandIn(int code, int position)
{
    g_fedCode = code;
    g_fedPosition = position;
}

int batChooseHandInput()
{
    const int code = takeFed();
    if (code != 0)
        if (BattleHandList* hand = batGetHandList())
            hand->selected = static_cast<std::int16_t>(g_fedPosition);
    return code;
}

int batDiscardChooseInput()
{
    const int code = takeFed();
    if (code != 0)
        if (BattleScreenData* screen = batGetScreenData())
            screen->discardViewer.cursor = g_fedPosition;
    return code;
}

// ---- the battle's flow -------------------------------------------------------------------------

namespace {
constexpr int kCommandQueue = 64;
BattleHumanCommand g_commands[kCommandQueue];
int g_commandFirst = 0;
int g_commandCount = 0;
int g_fedRuleChoice = -1;
int g_ruleSelection = 0;

} // namespace

void batResetFlowStandIn()
{
    g_commandFirst = g_commandCount = 0;
    g_fedRuleChoice = -1;
    g_ruleSelection = 0;
}

void batFeedHumanCommand(const BattleHumanCommand& command)
{
    if (g_commandCount >= kCommandQueue)
        return;
    g_commands[(g_commandFirst + g_commandCount++) % kCommandQueue] = command;
}

int batHumanCommandsLeft() { return g_commandCount; }
void batFeedRuleChoiceStandIn(int index) { g_fedRuleChoice = index; }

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
    g_fedRuleChoice = -1;
    return chosen;
}

void batCloseRuleChoice() { g_log.ruleChoiceOpen = false; }

void batOpenRuleResult(int p, int style)
{
    if (p == 0 || p == 1)
        g_log.ruleResultStyles[p] = style;
}

void batCloseRuleResults() { g_log.ruleResultStyles[0] = g_log.ruleResultStyles[1] = -1; }

void batOpenResultWindows()
{
    g_log.resultWindowsOpen = true;
    ++g_log.resultWindowOpens;
}

void batCloseResultWindows() { g_log.resultWindowsOpen = false; }
bool batResultListTouch() { return false; }
void batResultListPage() {}
void batPlaceResultRows() {}

void batForceCloseCardHelp() {}
void batCloseSortChoice() {}

std::int32_t batProcCommandLoop(void* user)
{
    if (batGetStateTimer() == 0 && batGetCurrentProc() == batProcCommandLoop)
        ++g_log.humanTurns;
    batStepStateTimer();
    const bool timeUp = batTurnTimeCheck(true);
    BattleHumanCommand command{};
    if (timeUp)
        command.action = BattleHumanAction::End;
    else if (g_commandCount > 0) {
        command = g_commands[g_commandFirst];
        g_commandFirst = (g_commandFirst + 1) % kCommandQueue;
        --g_commandCount;
    } else {
        return 0;
    }
    switch (command.action) {
    case BattleHumanAction::Play: {
        BattleFieldView* view = batGetFieldView();
        BattleHandList* list = batGetHandList();
        if (view == nullptr || list == nullptr)
            return 0;
        list->selected = static_cast<std::int16_t>(command.handIndex);
        list->dragged = static_cast<std::int16_t>(command.handIndex);
        view->cursorColumn = static_cast<std::int16_t>(command.column);
        view->cursorRow = static_cast<std::int16_t>(command.row);
        const bool played = batPlayCardAtCursor();
        list->dragged = -1;
        if (!played)
            return 0;
        break;
    }
    case BattleHumanAction::End:
        batClearAuraChain(batGetStatus0());
        batSetPlayEvent(kPlayEventTurnEnd, nullptr, nullptr);
        break;
    case BattleHumanAction::Surrender:
        batSetResultCode(kBattleResultDecided);
        batSetResultReason(1);
        batSetLoser(batGetCurrentPlayer());
        batSetPlayEvent(kPlayEventSurrender, nullptr, nullptr);
        break;
    case BattleHumanAction::Item:
        batSetPlayEvent(kPlayEventItem, nullptr, nullptr);
        batSetPlayEventValue(command.item);
        batSetPlayEventPair(static_cast<std::int16_t>(command.column), static_cast<std::int16_t>(command.row));
        break;
    }
    batCloseHandWindow();
    batScreenTo3D();
    batClearHandList();
    batSetNextProc(user, batProcActionDispatch);
    return 0;
}
