// The command list on recording graphics: entries as slots of a touch
// panel, pad navigation through pad 0's state, drags posted as gesture
// messages, the opening frame, the gauge and the cursor arrow.
#include <gtest/gtest.h>

#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxCommandList.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "support/TouchGestures.h"

namespace cardkit {
namespace {

// The sound function that SetUp installs adds each played id here, in order. It sits at file scope
// because a lambda without captures, the kind passed there, can only reach a variable of static
// lifetime. SetUp and openWith clear it last, so a test compares only the sounds of its own steps.
std::vector<std::int32_t> g_commandSounds;

// A drag of id 4 between layout points.
void postMenuDrag(float startX, float startY, float x, float y, float velocityY)
{
    testsupport::postLayoutDrag(4, startX, startY, x, y, velocityY);
}

// The shop frame's list: at (720, 48), 240 wide, rows of 224 x 48 texels.
class VxCommandListTest : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        // The pads must exist before padFrame writes into pad 0's state.
        ASSERT_GE(VxPad_Init(2), 0);
        wndSetSoundFunc([](std::int32_t id, std::int32_t) { g_commandSounds.push_back(id); });
        rows = graphics.make("rows", 256, 1024);
        panel.Init();
        list.Init(2, &panel);
        // Init must have asked for the sheet as its latest load. The load does not end by itself
        // on these graphics, so finishLoad gives the sheet its size before a test draws.
        ASSERT_EQ(graphics.loads.back().second, "/Shop/shop_menu00.tid");
        graphics.finishLoad(VxCommandList::GetSheet(), 256, 256);
        list.SetPosition(720, 48, 0);
        list.SetWidth(240);
        g_commandSounds.clear();
    }
    // The list goes before the panel because its entries are slots of that panel. With the last
    // user released the count is 0 and the shared sheet is gone, so a list left unreleased by a
    // test shows up here.
    void TearDown() override
    {
        list.Release();
        EXPECT_EQ(vxCommandListUsers(), 0);
        EXPECT_EQ(VxCommandList::GetSheet(), nullptr);
        panel.Release();
        wndSetSoundFunc(nullptr);
        CardKitTest::TearDown();
    }
    // Entry i takes the 48 texel high strip that starts at i x 48: entry 11 spans 528 to 576,
    // still inside the 1024 high texture. A failed ASSERT only leaves this helper, and the test
    // itself goes on.
    void addEntries(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_GE(list.Add(0, static_cast<float>(i) * 48.0f, 224, 48, asTexture(rows)), 0);
    }
    // Opened with the rows, and the 8 frames of its opening run.
    void openWith(int entries, int rows)
    {
        // The parameter rows hides the texture member of that name here, while addEntries still
        // uses the texture. Nine updates are needed: after eight the list does not yet count as
        // open, and the ninth makes it so.
        addEntries(entries);
        list.SetVisibleRows(rows);
        list.Open();
        for (int i = 0; i < 9; ++i)
            list.Update();
        ASSERT_TRUE(list.IsOpen());
        g_commandSounds.clear();
    }
    // One frame with pad 0's buttons triggered and repeating as given.
    void padFrame(std::uint32_t triggered, std::uint32_t repeat = 0)
    {
        // The buttons last for one update only, so a plain list.Update() afterwards sees none. A
        // fresh press sets both fields and a held button sets repeat alone, which is how the tests
        // tell a press that may wrap from one that may not.
        VxPadState* pad = VxPad_Get(0);
        pad->triggered = triggered;
        pad->repeat = repeat | triggered;
        list.Update();
        pad->triggered = pad->repeat = 0;
    }
    // Scrolling by one row takes a sixth of the 64 units off in its first frame, and eight further
    // updates are enough to bring the rows to rest.
    void settle()
    {
        for (int i = 0; i < 8; ++i)
            list.Update();
    }

    FakeTexture* rows = nullptr;
    VxTouchPanel panel{};
    VxCommandList list{};
};

TEST_F(VxCommandListTest, EntriesAreSlotsOfThePanelUpToTwelve)
{
    addEntries(12);
    EXPECT_EQ(list.count, 12);
    EXPECT_EQ(list.Add(0, 0, 224, 48, asTexture(rows)), -1) << "a thirteenth entry";
    EXPECT_EQ(list.ids[0], 0);
    EXPECT_FALSE(panel.slots[0].touchable) << "added disabled";
    // SetVisibleRows has not been called, and four rows are visible. Three steps of 64 plus 130
    // make 322, and the greatest top is 12 - 4 = 8.
    EXPECT_EQ(list.height, 3 * 64 + 130);
    EXPECT_EQ(list.greatestTop, 8);
    list.SetCursor(4, 0);
    EXPECT_EQ(list.GetCursorRow(), 0) << "outside the visible rows: ignored";
    list.SetCursor(3, 9);
    EXPECT_EQ(list.top, 0) << "past the greatest top: ignored";
    // The selected index is the top entry plus the cursor's row: 8 + 3 = 11, the last of the
    // twelve.
    list.SetCursor(3, 8);
    EXPECT_EQ(list.GetSelectedIndex(), 11);
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_FALSE(panel.slots[0].inUse);
    EXPECT_EQ(list.GetSelectedIndex(), 0);

    // A list without a panel, or on a full panel, adds nothing.
    VxCommandList lonely{};
    // Even a list without a panel needs its Release, or the user count checked in TearDown would
    // not return to 0.
    lonely.Init(2, nullptr);
    EXPECT_EQ(lonely.Add(0, 0, 224, 48, asTexture(rows)), -1);
    lonely.Release();
    // As many adds as the panel has slots fill it whatever it held before. The list itself is
    // empty by now, so the refusal comes from the panel and not from the limit of twelve.
    for (int i = 0; i < kVxTouchSlotCount; ++i)
        panel.AddSlot(0, 0, 8, 8, asTexture(rows));
    EXPECT_EQ(list.Add(0, 0, 224, 48, asTexture(rows)), -1);
}

TEST_F(VxCommandListTest, OpensAndClosesOverEightFramesWithTheirSounds)
{
    addEntries(3);
    list.SetVisibleRows(3);
    list.Open();
    EXPECT_EQ(g_commandSounds, (std::vector<std::int32_t>{7}));
    // Touch is enabled as soon as the list opens, but the panel and its slots stay hidden until
    // the frame has finished growing.
    EXPECT_FALSE(panel.visible);
    EXPECT_TRUE(panel.touchEnabled);
    for (int i = 0; i < 8; ++i) {
        list.Update();
        EXPECT_FALSE(list.IsOpen()) << i;
        EXPECT_FALSE(panel.slots[list.ids[0]].shown);
    }
    list.Update();
    EXPECT_TRUE(list.IsOpen());
    EXPECT_TRUE(panel.visible);
    EXPECT_TRUE(panel.slots[list.ids[2]].shown);
    EXPECT_TRUE(panel.slots[list.ids[2]].touchable);
    // Row k's centre: x + 120, y + 65 + 64 k.
    EXPECT_FLOAT_EQ(panel.slots[list.ids[2]].left, 840 - 112);
    // For row 2 the centre is 48 + 65 + 2 x 64 = 241, and half of the 48 high slot above it gives
    // 217.
    EXPECT_FLOAT_EQ(panel.slots[list.ids[2]].top, 48 + 65 + 128 - 24);
    list.Close();
    EXPECT_EQ(g_commandSounds.back(), 8);
    for (int i = 0; i < 9; ++i)
        list.Update();
    EXPECT_TRUE(list.IsClosed());
    EXPECT_FALSE(panel.touchEnabled);
    EXPECT_FALSE(panel.slots[list.ids[0]].shown);
}

TEST_F(VxCommandListTest, ThePadMovesTheCursorScrollsAndWrapsOnAFreshPress)
{
    constexpr std::uint32_t kUp = 0x1, kDown = 0x2;
    // Five entries on four rows leave a greatest top of 1, so one scroll reaches the end.
    openWith(5, 4);
    for (int i = 0; i < 3; ++i)
        padFrame(kDown);
    EXPECT_EQ(list.GetCursorRow(), 3);
    EXPECT_EQ(g_commandSounds, (std::vector<std::int32_t>{3, 3, 3}));
    padFrame(kDown); // the last visible row: one row of scrolling
    EXPECT_EQ(list.top, 1);
    EXPECT_EQ(list.GetSelectedIndex(), 4);
    // The top entry changes at once and the offset makes up for it: it starts at a full row, 64,
    // and the same update already takes off a sixth, leaving about 53.3.
    EXPECT_FLOAT_EQ(list.settleOffset, 64.0f - 64.0f / 6.0f) << "settling from where the rows stood";
    padFrame(kDown);
    EXPECT_EQ(list.GetSelectedIndex(), 4) << "no pad input while the rows settle";
    settle();
    EXPECT_FLOAT_EQ(list.settleOffset, 0.0f);
    padFrame(0, kDown);
    EXPECT_EQ(list.GetSelectedIndex(), 4) << "a repeat does not wrap";
    padFrame(kDown);
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(list.GetCursorRow(), 0);
    // Wrapping takes the top from 1 to 0, so the offset has the opposite sign and covers one row,
    // not the four entries that the selection jumped.
    EXPECT_FLOAT_EQ(list.settleOffset, -64.0f + 64.0f / 6.0f) << "settling back over one row";
    settle();
    padFrame(0, kUp);
    EXPECT_EQ(list.GetSelectedIndex(), 0) << "holding up on the first entry stays";
    padFrame(kUp);
    EXPECT_EQ(list.GetSelectedIndex(), 4);
    EXPECT_EQ(list.GetCursorRow(), 3);
    settle();
    // These presses need no settling between them: they move the cursor from row 3 to row 0 while
    // the top stays at 1. Only the next one scrolls.
    padFrame(kUp);
    padFrame(kUp);
    padFrame(kUp);
    EXPECT_EQ(list.GetCursorRow(), 0);
    EXPECT_EQ(list.top, 1);
    padFrame(kUp);
    EXPECT_EQ(list.top, 0);
    EXPECT_FLOAT_EQ(list.settleOffset, -64.0f + 64.0f / 6.0f);

    // Decide presses the cursor's entry on the panel, which the screen polls.
    settle();
    // The rows had to settle first, since pad input is ignored until then. Poll answers with the
    // slot's id, not with the entry's index.
    padFrame(vxPadDecideMask);
    EXPECT_EQ(panel.Poll(), list.ids[0]);
}

TEST_F(VxCommandListTest, ASingleEntryIgnoresUpAndDown)
{
    openWith(1, 1);
    padFrame(0x1);
    padFrame(0x2);
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    // The index would be 0 even after a wrap onto the same entry, so the missing sound is what
    // shows that nothing moved.
    EXPECT_TRUE(g_commandSounds.empty());
}

TEST_F(VxCommandListTest, ADragMovesByWholeRowsAndKeepsTheRest)
{
    openWith(8, 4);
    // A top of 3, with 4 the greatest, leaves room for the drag towards the earlier entries.
    list.SetCursor(0, 3);
    // The list covers layout (720, 48)-(960, 370).
    postMenuDrag(800, 150, 800, 150, 0);
    list.Update();
    EXPECT_EQ(list.scrollMode, VxCommandList::kIdle) << "not yet 16 units";
    postMenuDrag(800, 150, 800, 250, 0);
    list.Update();
    EXPECT_EQ(list.scrollMode, VxCommandList::kDragging);
    // 100 units down are 1.56 rows, rounded to 2: the top goes from 3 to 1 and the rest is 100 -
    // 128 = -28. The cursor moves from row 0 to row 2, so entry 3 stays selected, and the two rows
    // make one sound.
    EXPECT_EQ(list.top, 1);
    EXPECT_FLOAT_EQ(list.dragOffset, -28.0f);
    EXPECT_EQ(list.GetCursorRow(), 2);
    EXPECT_EQ(g_commandSounds, (std::vector<std::int32_t>{3}));
    for (std::int32_t j = 0; j < list.count; ++j)
        EXPECT_FALSE(panel.slots[list.ids[j]].touchable) << "entries are off during a drag";
    // Let go slowly: it snaps and settles, then the rows take taps again.
    list.Update();
    list.Update();
    EXPECT_EQ(list.scrollMode, VxCommandList::kSettling);
    EXPECT_FLOAT_EQ(list.dragOffset, 0.0f);
    for (int i = 0; i < 10; ++i)
        list.Update();
    EXPECT_EQ(list.scrollMode, VxCommandList::kIdle);
    EXPECT_FLOAT_EQ(list.settleOffset, 0.0f);
    EXPECT_TRUE(panel.slots[list.ids[1]].touchable);

    // At the top row a downward drag is held at 0.
    postMenuDrag(800, 150, 800, 150, 0);
    list.Update();
    // From the first entry, 110 units down would ask for rows before the start of the list. The
    // top is held at 0 and no rest is kept, so the rows do not leave a gap.
    list.top = 0;
    postMenuDrag(800, 150, 800, 260, 0);
    list.Update();
    EXPECT_EQ(list.scrollMode, VxCommandList::kDragging);
    EXPECT_EQ(list.top, 0);
    EXPECT_FLOAT_EQ(list.dragOffset, 0.0f);
    // A quick release flings the rows on.
    postMenuDrag(800, 150, 800, 200, -60);
    list.Update();
    list.Update();
    list.Update();
    EXPECT_EQ(list.scrollMode, VxCommandList::kSettling);
    for (int i = 0; i < 30; ++i)
        list.Update();
    EXPECT_EQ(list.scrollMode, VxCommandList::kIdle);
    EXPECT_GT(list.top, 0) << "flung towards the later entries";
    EXPECT_LE(list.top, list.greatestTop);
}

TEST_F(VxCommandListTest, ATouchFromOutsideNeverDragsAndFewEntriesDoNotScroll)
{
    openWith(8, 4);
    postMenuDrag(600, 150, 600, 150, 0);
    list.Update();
    // The finger is now inside the list, but the touch began at x 600, left of its edge at 720,
    // and the starting point decides.
    postMenuDrag(600, 150, 800, 300, 0);
    list.Update();
    EXPECT_EQ(list.scrollMode, VxCommandList::kIdle);
    // Updates without a new message let this touch end, so the next drag begins afresh.
    list.Update();
    list.Update();

    list.Clear();
    openWith(3, 4);
    postMenuDrag(800, 150, 800, 150, 0);
    list.Update();
    postMenuDrag(800, 150, 800, 250, 0);
    list.Update();
    EXPECT_EQ(list.scrollMode, VxCommandList::kIdle) << "everything shows: nothing to drag";
}

TEST_F(VxCommandListTest, APressOnAnotherEntryMovesTheCursorThere)
{
    openWith(4, 4);
    CardPointer mouse;
    // The pointer works in screen units, so row 2's centre at layout (840, 241) is converted.
    // Holding moves the cursor at the next update, while Poll reports the entry only on release.
    mouse.sample(layoutToScreenX(840), layoutToScreenY(48 + 65 + 128), true);
    EXPECT_EQ(panel.Poll(), -1);
    list.Update();
    EXPECT_EQ(list.GetCursorRow(), 2);
    EXPECT_EQ(g_commandSounds, (std::vector<std::int32_t>{3}));
    mouse.sample(layoutToScreenX(840), layoutToScreenY(48 + 65 + 128), false);
    EXPECT_EQ(panel.Poll(), list.ids[2]);
}

TEST_F(VxCommandListTest, DrawsTheGrowingFrameThenTheGaugeAndTheBobbingArrow)
{
    addEntries(6);
    list.SetVisibleRows(4);
    list.Open();
    for (int i = 0; i < 4; ++i)
        list.Update();
    ASSERT_EQ(list.openCounter, 4);
    graphics.clear();
    list.Draw();
    const std::vector<Primitive> frame = quadsOf(windowtest::asFake(VxCommandList::GetSheet()));
    // The frame is a grid of three by three pieces, so the first and last quads give its outer
    // corners and the fifth its middle. Rows, gauge and arrow wait until the list is open.
    ASSERT_EQ(frame.size(), 9u) << "a frame only";
    // Half open: 4 / 8 of (240 - 32, 322 - 32) plus 32, centred on (840, 209), at half alpha.
    EXPECT_TRUE(sameBox({frame[0].left(), frame[0].top(), frame[8].right(), frame[8].bottom()},
                        {840 - 68, 209 - 88.5f, 840 + 68, 209 + 88.5f}));
    EXPECT_FLOAT_EQ(colour(frame[0])[3], 0.5f);
    EXPECT_TRUE(sameBox(texels(frame[4]), {16, 16, 32, 32}));
    EXPECT_EQ(graphics.log.front(), "world 2.000000 -4.000000");

    for (int i = 0; i < 5; ++i)
        list.Update();
    ASSERT_TRUE(list.IsOpen());
    // The arrow swings by 8 x sin: 8 x 0.7071 = 5.657. The counter is set after the last update,
    // so Draw uses exactly this value.
    list.bob = 16; // sin(pi / 4): 5.66 to the right
    graphics.clear();
    list.Draw();
    const std::vector<Primitive> open = quadsOf(windowtest::asFake(VxCommandList::GetSheet()));
    ASSERT_EQ(open.size(), 10u) << "frame and arrow";
    const Primitive& arrow = open.back();
    EXPECT_TRUE(sameBox(texels(arrow), {72, 0, 120, 48}));
    EXPECT_NEAR(arrow.left(), 720 - 32 + 5.657f, 1e-3f);
    EXPECT_FLOAT_EQ(arrow.top(), 48 + 65 - 24);
    // The gauge is drawn here with six entries on four visible rows.
    EXPECT_FALSE(quadsOf(skin).empty()) << "the gauge, from skin texture 0";
}

} // namespace
} // namespace cardkit
