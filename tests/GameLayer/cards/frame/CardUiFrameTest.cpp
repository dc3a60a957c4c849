// The card layer's touch panel, scroll list and command list in the booted
// game's real frame loop, run after each frame as a card screen's step runs
// them: the mouse injected through the platform's event queue, drags posted
// as the gesture source would post them before the frame.
#include "BootedGame.h"
#include "CardGame.h"

#include <initializer_list>
#include <vector>

#include "GameLayer/cards/VxCommandList.h"
#include "GameLayer/cards/VxScrollList.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "support/TouchGestures.h"

using namespace bootedgame;

namespace {

std::uint8_t tapOnCursorRow(void*, float, float) { return 1; }

// A drag of id 6 between layout points as the platform posts it.
void postUiDrag(float startX, float startY, float x, float y, float velocityY)
{
    testsupport::postLayoutDrag(6, startX, startY, x, y, velocityY);
}

class CardUiFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        platform::injectMouseInWindow(true);
        frames(2);
        // Slot 3 covers layout (100, 100)-(200, 150), slot 4 overlaps it at
        // (150, 120)-(250, 170); 5 is shown but not touchable, 6 touchable
        // but not shown.
        panel.Init();
        for (int i = 0; i < 7; ++i)
            panel.AddSlot(0, 0, 100, 50, nullptr);
        panel.SetSlotCentre(3, 150, 125, 0);
        panel.SetSlotCentre(4, 200, 145, 0);
        panel.SetSlotCentre(5, 400, 125, 0);
        panel.SetSlotCentre(6, 600, 125, 0);
        for (int slot : {3, 4, 6})
            panel.SetSlotTouchable(slot, true);
        for (int slot : {3, 4, 5})
            panel.SetSlotShown(slot, true);
        panel.SetTouchEnabled(true);
        panel.SetVisible(true);
    }
    void TearDown() override
    {
        platform::injectMouseButton(platform::kMouseLeft, false, 0, 0);
        frame();
        panel.Release();
        EXPECT_EQ(vxTouchPointTable().hook, nullptr);
    }

    // A frame of the loop, then the screen's step: the panel's poll.
    std::int32_t step()
    {
        frame();
        VxTouchPointAge();
        return panel.Poll();
    }
    static void windowAt(float layoutX, float layoutY, int* wx, int* wy)
    {
        toWindow(layoutToScreenX(layoutX), layoutToScreenY(layoutY), wx, wy);
    }
    // The pointer moved to a layout point, then a frame.
    std::int32_t moveTo(float x, float y)
    {
        int wx = 0, wy = 0;
        windowAt(x, y, &wx, &wy);
        platform::injectMouseMotion(wx, wy, 2, 2);
        return step();
    }
    std::int32_t button(float x, float y, bool down)
    {
        int wx = 0, wy = 0;
        windowAt(x, y, &wx, &wy);
        platform::injectMouseButton(platform::kMouseLeft, down, wx, wy);
        return step();
    }

    VxTouchPanel panel{};
};

TEST_F(CardUiFrame, ATouchPanelReportsTheSlotAPressBeganOnWhenTheMouseIsLetGo)
{
    struct Move {
        float x, y;
        int button; // -1 none, 0 up, 1 down
        std::int32_t expected;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;
    };
    const Case cases[] = {
        {"press in 3, leave, release", {{120, 110, -1, -1}, {120, 110, 1, -1}, {500, 400, -1, -1}, {500, 400, 0, 3}}},
        {"press outside, enter 3, release", {{40, 40, -1, -1}, {40, 40, 1, -1}, {120, 110, -1, -1}, {120, 110, 0, -1}}},
        {"overlap: the lower index", {{180, 130, -1, -1}, {180, 130, 1, -1}, {180, 130, 0, 3}}},
        {"shown, not touchable", {{400, 125, -1, -1}, {400, 125, 1, -1}, {400, 125, 0, -1}}},
        {"touchable, not shown", {{600, 125, -1, -1}, {600, 125, 1, -1}, {600, 125, 0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            const Move& m = c.moves[i];
            const std::int32_t got = m.button < 0 ? moveTo(m.x, m.y) : button(m.x, m.y, m.button == 1);
            EXPECT_EQ(got, m.expected) << "move " << i;
        }
        EXPECT_EQ(step(), -1);
    }

    // A program press on a disabled panel does nothing; enabled, it is reported once.
    panel.SetTouchEnabled(false);
    panel.Press(5);
    EXPECT_EQ(step(), -1);
    panel.SetTouchEnabled(true);
    panel.Press(5);
    EXPECT_EQ(step(), 5);
    EXPECT_EQ(step(), -1);

    // A full panel answers -1.
    for (int i = 7; i < kVxTouchSlotCount; ++i)
        EXPECT_EQ(panel.AddSlot(0, 0, 8, 8, nullptr), i);
    EXPECT_EQ(panel.AddSlot(0, 0, 8, 8, nullptr), -1);
}

TEST_F(CardUiFrame, AClickHitsALayoutSlotWhereTheScreenShowsIt)
{
    // Slot 3's centre mapped: screen (300, 246).
    moveTo(150, 125);
    button(150, 125, true);
    EXPECT_EQ(button(150, 125, false), 3);
    // The same numbers unmapped, as a screen point: layout (75, 64.5), outside it.
    int wx = 0, wy = 0;
    toWindow(150, 125, &wx, &wy);
    platform::injectMouseMotion(wx, wy, 2, 2);
    step();
    platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
    EXPECT_EQ(step(), -1);
    platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
    EXPECT_EQ(step(), -1);
    EXPECT_EQ(panel.GetPressedSlot(), -1);
}

TEST_F(CardUiFrame, TwoPanelsShareTheTouchPointHook)
{
    VxTouchPanel second{};
    second.Init();
    EXPECT_EQ(vxTouchPointTable().useCount, 2);
    panel.Release();
    ASSERT_NE(vxTouchPointTable().hook, nullptr);
    TouchReportRecord record{9, 1.0f, 0.25f, 0.5f};
    VxPad_DispatchMessage(5, 0, 0, reinterpret_cast<std::uintptr_t>(&record));
    frame();
    EXPECT_EQ(vxTouchPointTable().points[0].id, 9);
    EXPECT_FLOAT_EQ(vxTouchPointTable().points[0].x, 480.0f);
    second.Release();
    EXPECT_EQ(vxTouchPointTable().hook, nullptr);
    VxTouchPointAge();
    VxTouchPointAge();
    panel.Init();
}

// The item selection list's scroll list: 20 items, 4 rows of 80 in the zone
// (376, 144)-(956, 432), each frame's update followed by the drag ageing.
class CardScrollFrame : public CardUiFrame {
protected:
    void SetUp() override
    {
        CardUiFrame::SetUp();
        list.Init();
        list.Alloc(20);
        list.Setup(4, 80);
        list.SetZone(376, 144, 956, 432);
        list.SetTapTest(tapOnCursorRow, nullptr);
        for (std::intptr_t i = 0; i < 20; ++i)
            list.Add(reinterpret_cast<void*>(i + 1));
        list.SetEnabled(true);
    }
    void TearDown() override
    {
        list.Release();
        CardUiFrame::TearDown();
    }
    std::int32_t listStep()
    {
        frame();
        const std::int32_t tapped = list.Update();
        VxScrollList::AgeDrags();
        return tapped;
    }
    std::int32_t listMouse(float x, float y, int down)
    {
        int wx = 0, wy = 0;
        windowAt(x, y, &wx, &wy);
        if (down < 0)
            platform::injectMouseMotion(wx, wy, 2, 2);
        else
            platform::injectMouseButton(platform::kMouseLeft, down == 1, wx, wy);
        return listStep();
    }
    bool settles()
    {
        for (int i = 0; i < 200; ++i)
            if (list.motion == VxScrollList::kMotionNone && list.trackedDrag < 0)
                return true;
            else
                listStep();
        return false;
    }

    VxScrollList list{};
};

TEST_F(CardScrollFrame, TheMouseDragsFlingsAndTapsTheList)
{
    // A click on a row is a tap.
    listMouse(600, 200, -1);
    listMouse(600, 200, 1);
    std::int32_t taps = listMouse(600, 200, 0);
    for (int i = 0; i < 3; ++i)
        taps += listStep();
    EXPECT_EQ(taps, 1);

    // A drag moves the rows; held still before release, it snaps back.
    listMouse(600, 400, -1);
    listMouse(600, 400, 1);
    for (float y : {380.0f, 340.0f, 290.0f, 240.0f})
        listMouse(600, y, -1);
    const std::int32_t dragged = list.GetFirst();
    EXPECT_GE(dragged, 1);
    listMouse(600, 240, -1);
    listMouse(600, 240, 0);
    ASSERT_TRUE(settles());
    EXPECT_EQ(list.GetFirst(), dragged);
    EXPECT_FLOAT_EQ(list.GetOffset(), 0.0f);

    // A quick release flings the rows on past where the pointer left them.
    listMouse(600, 400, -1);
    listMouse(600, 400, 1);
    for (float y : {370.0f, 320.0f, 260.0f, 200.0f})
        listMouse(600, y, -1);
    const std::int32_t released = list.GetFirst();
    listMouse(600, 200, 0);
    listStep();
    listStep();
    EXPECT_EQ(list.motion, VxScrollList::kMotionFling);
    ASSERT_TRUE(settles());
    EXPECT_GT(list.GetFirst(), released);
}

TEST_F(CardScrollFrame, PostedDragsDoTheSame)
{
    postUiDrag(600, 400, 600, 400, 0);
    listStep();
    for (float y : {370.0f, 320.0f, 260.0f}) {
        postUiDrag(600, 400, 600, y, -120);
        listStep();
    }
    const std::int32_t released = list.GetFirst();
    EXPECT_GE(released, 1);
    listStep();
    listStep();
    EXPECT_EQ(list.motion, VxScrollList::kMotionFling);
    ASSERT_TRUE(settles());
    EXPECT_GT(list.GetFirst(), released);

    postUiDrag(600, 200, 600, 202, 0);
    std::int32_t taps = listStep();
    for (int i = 0; i < 3; ++i)
        taps += listStep();
    EXPECT_EQ(taps, 1);
}

// The shop frame's command list: 8 entries, 4 rows, at (720, 48), 240 wide,
// its entries slots of the panel (after the panel's own 7).
class CardMenuFrame : public CardUiFrame {
protected:
    void SetUp() override
    {
        CardUiFrame::SetUp();
        for (int slot = 3; slot < 7; ++slot)
            panel.RemoveSlot(slot);
        menu.Init(2, &panel);
        menu.SetPosition(720, 48, 0);
        menu.SetWidth(240);
        for (int i = 0; i < 8; ++i)
            ASSERT_GE(menu.Add(0, 0, 224, 48, nullptr), 0);
        menu.SetVisibleRows(4);
        menu.Open();
        for (int i = 0; i < 10; ++i)
            menuStep();
        ASSERT_TRUE(menu.IsOpen());
    }
    void TearDown() override
    {
        menu.Release();
        CardUiFrame::TearDown();
    }
    // A frame, then the screen's step: the list, then the panel's poll.
    std::int32_t menuStep()
    {
        frame();
        menu.Update();
        return panel.Poll();
    }
    std::int32_t menuMouse(float x, float y, int down)
    {
        int wx = 0, wy = 0;
        windowAt(x, y, &wx, &wy);
        if (down < 0)
            platform::injectMouseMotion(wx, wy, 2, 2);
        else
            platform::injectMouseButton(platform::kMouseLeft, down == 1, wx, wy);
        return menuStep();
    }
    bool menuSettles()
    {
        for (int i = 0; i < 200; ++i)
            if (menu.scrollMode == VxCommandList::kIdle && menu.settleOffset == 0.0f)
                return true;
            else
                menuStep();
        return false;
    }

    VxCommandList menu{};
};

TEST_F(CardMenuFrame, TheMouseDragsFlingsAndTapsTheMenu)
{
    // A click on the third row picks it: the cursor moves there and the panel reports it.
    const float rowY = 48 + 65 + 2 * 64;
    menuMouse(840, rowY, -1);
    menuMouse(840, rowY, 1);
    EXPECT_EQ(menuMouse(840, rowY, 0), menu.ids[2]);
    EXPECT_EQ(menu.GetCursorRow(), 2);

    // A drag up by two rows and a bit, held still, then let go: the rows snap.
    menuMouse(840, 300, -1);
    std::int32_t taps = menuMouse(840, 300, 1);
    for (float y : {280.0f, 240.0f, 200.0f, 160.0f})
        taps = std::max(taps, menuMouse(840, y, -1));
    EXPECT_EQ(menu.scrollMode, VxCommandList::kDragging);
    EXPECT_EQ(menu.top, 2);
    menuMouse(840, 160, -1);
    taps = std::max(taps, menuMouse(840, 160, 0));
    for (int i = 0; i < 3; ++i)
        taps = std::max(taps, menuStep());
    EXPECT_EQ(taps, -1) << "a drag is no tap";
    ASSERT_TRUE(menuSettles());
    EXPECT_EQ(menu.top, 2);

    // Back down quickly and let go: it flings to the first row.
    menuMouse(840, 150, -1);
    menuMouse(840, 150, 1);
    menuMouse(840, 180, -1);
    menuMouse(840, 230, -1);
    menuMouse(840, 230, 0);
    menuStep();
    EXPECT_EQ(menu.scrollMode, VxCommandList::kSettling);
    EXPECT_NE(menu.flingSpeed, 0.0f);
    ASSERT_TRUE(menuSettles());
    EXPECT_EQ(menu.top, 0);
}

TEST_F(CardMenuFrame, PostedDragsDoTheSame)
{
    postUiDrag(840, 300, 840, 300, 0);
    menuStep();
    postUiDrag(840, 300, 840, 200, 0);
    menuStep();
    EXPECT_EQ(menu.scrollMode, VxCommandList::kDragging);
    EXPECT_EQ(menu.top, 2);
    postUiDrag(840, 300, 840, 150, -100);
    menuStep();
    menuStep();
    menuStep();
    EXPECT_NE(menu.flingSpeed, 0.0f);
    ASSERT_TRUE(menuSettles());
    EXPECT_EQ(menu.top, menu.greatestTop) << "flung to the last rows";
}

} // namespace
