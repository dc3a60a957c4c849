// The battle screen's windows, buttons and choose inputs until the battle
// screen is built: opens and closes are recorded, inputs come from tests.
#include "GameLayer/cards/battle/BattleScreenStandIn.h"

#include <cstring>

#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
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

const BattleScreenStandInLog* batScreenStandInLog() { return &g_log; }

void batResetScreenStandIn()
{
    g_log = {};
    g_fedCode = 0;
    g_fedPosition = 0;
}

void batFeedChooseInputStandIn(int code, int position)
{
    g_fedCode = code;
    g_fedPosition = position;
}

void batOpenAbilityName(const std::uint8_t* ability, int side)
{
    ++g_log.abilityNameOpens;
    g_log.abilityNameOpen = true;
    g_log.abilityNameSide = side;
    g_log.abilityNameRecord = ability;
    g_log.abilityNameUpper = 0;
}

void batCloseAbilityName()
{
    if (g_log.abilityNameOpen)
        ++g_log.abilityNameCloses;
    g_log.abilityNameOpen = false;
}

void batMoveAbilityName(int upper) { g_log.abilityNameUpper = upper; }

void batOpenChoiceTimeWindow(const AbilityWork* work)
{
    g_log.timeWindowOpen = true;
    g_log.timeWindowWork = work;
}

void batCloseTimeWindow()
{
    g_log.timeWindowOpen = false;
    g_log.timeWindowWork = nullptr;
}

void batOpenOkButton() { g_log.okButtonOpen = true; }
void batCloseOkButton() { g_log.okButtonOpen = false; }

void batOpenHandWindow()
{
    if (g_log.handWindowOpen)
        return;
    g_log.handWindowOpen = true;
    ++g_log.handWindowOpens;
}

void batCloseHandWindow() { g_log.handWindowOpen = false; }

void batResetHandChoose()
{
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return;
    hand->selected = 0;
    hand->dragged = -1;
    hand->lift = 0.0f;
    hand->scroll = hand->drawnScroll = 0.0f;
    std::memset(hand->marks, 0, sizeof hand->marks);
    hand->markWord = 0;
    hand->flags |= kHandChooseMode;
}

void batOpenDiscardViewer(int p, std::uint32_t mode)
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    BattleDiscardViewer& viewer = screen->discardViewer;
    viewer.player = static_cast<std::uint32_t>(p);
    viewer.mode = mode;
    std::memset(viewer.marks, 0, sizeof viewer.marks);
    viewer.cursor = 0;
    g_log.discardViewerOpen = true;
    ++g_log.discardViewerOpens;
}

void batCloseDiscardViewer() { g_log.discardViewerOpen = false; }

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
