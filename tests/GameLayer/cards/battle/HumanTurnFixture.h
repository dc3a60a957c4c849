// Battles played by the human through the command loop on headless
// services: the try battle's set-up from the player's deck, and the pointer
// and the pad as the input sampling leaves them, frame by frame.
#pragma once

#include <cstring>
#include <vector>

#include "AbilityFixture.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleInput.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/Wnd.h"
#include "support/HeadlessBattle.h"

namespace battletest {

inline constexpr std::uint32_t kItemId = 900;

inline testsupport::Tables flowTables()
{
    testsupport::Tables t = abilityTables();
    testsupport::ItemPlan item;
    item.id = kItemId;
    item.name = "Mana stone";
    item.kind = 4;
    item.args = {0, 62, 0, 0}; // ability 62: its player gains 3 mana
    t.items.push_back(item);
    // A second opponent offering a rule choice: player 0's life 5, 7 or 9.
    testsupport::EnemyPlan chooser = t.enemies[0];
    chooser.key = 4;
    chooser.name = "Chooser";
    chooser.choiceKind = 1;
    chooser.choiceItem = 3;
    chooser.choiceValues = {5, -1, 9};
    chooser.choiceBonuses = {0.5f, 0.0f, 1.25f};
    t.enemies.push_back(chooser);
    t.strings[kDbStrBattle] = {{10, "You gave up"}, {221, "Challenger"}};
    // The opponents' program deals 40 cards the table holds, and one it does not.
    std::vector<std::uint32_t>& ai = t.wordTables[15].records[0];
    const std::uint32_t ids[4] = {100001, 100002, 200001, 100003};
    for (std::uint32_t i = 0; i < 40; ++i)
        ai[121 + 2 * i] = i == 39 ? 999999 : ids[i % 4];
    return t;
}

class HumanTurnTest : public AbilityTest {
protected:
    testsupport::Tables tables() const override { return flowTables(); }
    // The player's deck 0: these card ids, selected.
    static void ownDeck(std::vector<std::uint32_t> ids)
    {
        DeckRecord* deck = dbGetDeckData(0);
        std::memset(deck, 0, sizeof *deck);
        for (std::size_t i = 0; i < ids.size() && i < 40; ++i)
            deck->entries[i].cardId = ids[i];
        deck->flags = kDeckInUse;
        dbSelectDeck(0);
    }
    // A try battle against opponent row (kind 3), the human as player 0.
    void setUpTry(std::uint32_t enemy = 0)
    {
        std::vector<std::uint32_t> ids;
        const std::uint32_t cards[4] = {100001, 100002, 200001, 100003};
        for (std::uint32_t i = 0; i < 40; ++i)
            ids.push_back(i == 6 ? 999999 : cards[i % 4]);
        ownDeck(ids);
        ASSERT_TRUE(setBattleInitPlayerRule(BattleEnemyRecord{dbGetEnemyRootData(enemy)}));
    }
    static bool inHumanTurn() { return batGetCurrentProc() == batProcCommandLoop; }
    static bool inState(SysStateFn fn) { return batGetCurrentProc() == fn; }

    // The pointer as the input sampling leaves it, in layout units.
    static void pointerAt(float x, float y)
    {
        MouseState& m = mouseStateGet();
        m.x = layoutToScreenX(x);
        m.y = layoutToScreenY(y);
    }
    static void pointerDown(float x, float y)
    {
        pointerAt(x, y);
        MouseState& m = mouseStateGet();
        m.held[0] = m.pressed[0] = 1;
        m.pressX[0] = m.x;
        m.pressY[0] = m.y;
        m.framesSincePress[0] = 0;
    }
    static void pointerUp()
    {
        MouseState& m = mouseStateGet();
        m.held[0] = m.pressed[0] = 0;
        m.released[0] = m.clicked[0] = 1;
    }
    // One frame, then this frame's edges are gone.
    static void step(testsupport::HeadlessBattleHost& host)
    {
        host.frame();
        MouseState& m = mouseStateGet();
        m.pressed[0] = m.released[0] = m.clicked[0] = m.doubleClicked[0] = 0;
        if (m.held[0] != 0)
            ++m.framesSincePress[0];
        VxPadState* pad = VxPad_Get(0);
        pad->triggered = pad->repeat = 0;
    }
    static void clickButton(testsupport::HeadlessBattleHost& host, const SysBtnWin& button)
    {
        ASSERT_NE(button.window, nullptr);
        WndRect r;
        wndGetContentRect(button.window, &r);
        pointerDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        step(host);
        pointerUp();
        step(host);
    }
    static void padPress(testsupport::HeadlessBattleHost& host, std::uint32_t mask, bool repeat = false)
    {
        VxPadState* pad = VxPad_Get(0);
        (repeat ? pad->repeat : pad->triggered) = mask;
        step(host);
    }
    // Answers the open message box (its buttons are made once it has slid in).
    static void answerBox(testsupport::HeadlessBattleHost& host, bool yes)
    {
        for (int i = 0; i < 12; ++i)
            step(host);
        if (yes)
            padPress(host, 0x4, true); // from the default "no" over to "yes"
        padPress(host, vxPadDecideMask);
    }
    // Pulls hand card i up out of the strip with the pointer and drops it
    // on combined cell (c, r) of the zoomed field.
    static void dragCardTo(testsupport::HeadlessBattleHost& host, int i, int c, int r)
    {
        WndRect strip;
        ASSERT_TRUE(batHandActiveRect(&strip));
        pointerDown(strip.left + 128.0f * static_cast<float>(i) + 64.0f, strip.top + 60.0f);
        step(host);
        pointerAt(strip.left + 128.0f * static_cast<float>(i) + 64.0f, strip.top - 40.0f);
        step(host);
        for (int n = 0; n < 20; ++n) {
            const BattleFieldView* view = batGetFieldView();
            pointerAt(view->drawnX + (static_cast<float>(c) + 0.5f) * view->drawnCell,
                      view->drawnY + (static_cast<float>(r) + 0.5f) * view->drawnCell);
            step(host);
        }
        pointerUp();
        step(host);
    }
    // Frames until done (at most cap), counting the entries into the command loop.
    template <typename F> static bool runCounting(testsupport::HeadlessBattleHost& host, F done, int cap, int* loops)
    {
        SysStateFn last = batGetCurrentProc();
        for (int i = 0; i < cap; ++i) {
            step(host);
            const SysStateFn now = batGetCurrentProc();
            if (now == batProcCommandLoop && last != batProcCommandLoop)
                ++*loops;
            last = now;
            if (done())
                return true;
        }
        return false;
    }
};

} // namespace battletest
