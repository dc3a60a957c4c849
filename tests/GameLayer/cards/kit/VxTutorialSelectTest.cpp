// The tutorial selection window on recording graphics: only tutorials whose
// flag is set are listed, the plate's height by the number listed, cancel
// and decide with their 8-frame close and one answer, touches on the rows,
// and the list scrolling past its fourth row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxTutorialSelect.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace cardkit {
namespace {

// Runs the tutorial selection window frame by frame with set pad bits, and calls its touch test
// directly. Each test fills the tutorial table and flags, starts the window and polls it open,
// then checks its state, poll answers, row texts and chosen record. The window's sounds go through
// a plain function into one shared list, emptied before each test. That list grows within a test,
// so later checks look at its last entry.
std::vector<int> g_tutorialWindowSounds;
void recordTutorialWindowSound(std::int32_t n, std::int32_t) { g_tutorialWindowSounds.push_back(n); }

class VxTutorialSelectTest : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // tested for here before going on.
        if (HasFatalFailure())
            return;
        wndSetSoundFunc(recordTutorialWindowSound);
        g_tutorialWindowSounds.clear();
        ASSERT_GE(VxPad_Init(2), 0);
    }
    void TearDown() override
    {
        // The window is released before the base fixture is torn down, and the sound hook is
        // removed so that no later test writes into this list.
        select.Release();
        wndSetSoundFunc(nullptr);
        CardKitDbTest::TearDown();
    }
    // Tutorials 1..count with flags 300 + n; the flags of `open` set.
    void setUpTutorials(int count, std::initializer_list<int> open)
    {
        testsupport::Tables t;
        // The blank record takes index 0, so tutorial n sits at index n.
        t.tutorials.push_back({});
        for (int n = 1; n <= count; ++n)
            t.tutorials.push_back({.id = static_cast<std::uint32_t>(n), .flag = 300u + n,
                                   .name = "Tutorial " + std::to_string(n), .script = 20u + n});
        installTables(t);
        for (int n : open)
            dbSetSystemFlagOn(300u + n);
        select.Init();
        select.Load();
        graphics.finishLoad(select.sheet, 512, 512);
        arrow = graphics.make("arrow sheet", 256, 256);
        select.SetArrow(asTexture(arrow), 72, 0, 48, 48);
    }
    // One poll with these pad bits newly pressed.
    std::int32_t poll(std::uint32_t pressed = 0)
    {
        VxPadState* pad = VxPad_Get(0);
        // The bits last for a single poll and are then cleared, so one press is not seen again by
        // the next poll.
        pad->triggered = pressed;
        const std::int32_t result = select.Poll();
        pad->triggered = 0;
        return result;
    }
    void openFully()
    {
        select.Start();
        for (int i = 0; i < 8; ++i)
            poll();
        ASSERT_EQ(select.state, 1);
    }
    std::vector<std::string> rowTexts() const
    {
        std::vector<std::string> texts;
        // A slot without a window is skipped, while a window without text gives "-", which keeps
        // blank rows visible in the comparison.
        for (const VxTutorialSelect::Row& row : select.rows)
            if (row.window != nullptr)
                texts.push_back(row.text != nullptr ? row.text : "-");
        return texts;
    }

    VxTutorialSelect select{};
    FakeTexture* arrow = nullptr;
};

TEST_F(VxTutorialSelectTest, OnlyFlaggedTutorialsAreListedAndThePlateFitsThem)
{
    setUpTutorials(5, {1, 3, 4});
    select.Start();
    EXPECT_EQ(select.Listed(), 3);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Tutorial 1", "Tutorial 3", "Tutorial 4"}));
    EXPECT_EQ(select.state, 0);
    EXPECT_EQ(g_tutorialWindowSounds, (std::vector<int>{7}));
    // Seven polls leave the window in state 0 with its panel hidden; the eighth opens it.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(poll(), 0);
    EXPECT_EQ(select.state, 0);
    EXPECT_FALSE(select.panel.visible);
    poll();
    EXPECT_EQ(select.state, 1) << "open after 8 frames";
    EXPECT_TRUE(select.panel.visible);

    // Three listed: the plate is 352 - 64 = 288 high, three bands, no gauge.
    graphics.clear();
    select.Draw(0);
    const std::vector<Primitive> plate = quadsOf(windowtest::asFake(select.sheet));
    ASSERT_GE(plate.size(), 3u);
    EXPECT_TRUE(sameBox(screen(plate[0]), {576, 80, 960, 160}));
    EXPECT_NEAR(plate[2].bottom() - plate[0].top(), 288.0f, 1e-3f);
    EXPECT_TRUE(sameBox(texels(plate[1]), {0, 80, 384, 272}));
    EXPECT_TRUE(quadsOf(skin).empty()) << "no gauge";
}

TEST_F(VxTutorialSelectTest, CancelClosesWithOneAnswerAndDecideChoosesTheCursorsTutorial)
{
    setUpTutorials(3, {1, 2, 3});
    openFully();
    EXPECT_EQ(poll(vxPadCancelMask), 0);
    std::vector<std::int32_t> answers;
    // The cancel poll itself answered 0 above. Eight more zeros follow, the ninth poll gives 1,
    // and the zeros after it show that the answer is not repeated.
    for (int i = 0; i < 12; ++i)
        answers.push_back(poll());
    EXPECT_EQ(answers, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})) << "after 8 frames, once";
    EXPECT_EQ(select.state, -1);
    EXPECT_EQ(select.window, nullptr);
    EXPECT_EQ(g_tutorialWindowSounds.back(), 2);

    select.Reset();
    openFully();
    poll(0x2); // down
    EXPECT_EQ(select.list.GetCursor(), 1);
    poll(vxPadDecideMask);
    EXPECT_EQ(select.state, 2);
    std::int32_t answer = 0;
    // The loop stops at the first answer that isn't 0, since another poll could overwrite it.
    for (int i = 0; i < 8 && answer == 0; ++i)
        answer = poll();
    EXPECT_EQ(answer, kVxTutorialSelectChosen);
    EXPECT_EQ(select.GetChosen(), dbGetTutorialData(2));
}

TEST_F(VxTutorialSelectTest, AnEmptyListIgnoresDecideAndALockedTutorialOnlyBuzzes)
{
    setUpTutorials(2, {});
    openFully();
    EXPECT_EQ(select.Listed(), 0);
    poll(vxPadDecideMask);
    EXPECT_EQ(select.state, 1) << "nothing to choose";

    // The window is released before the second set-up runs Init and Load on it again.
    select.Release();
    setUpTutorials(2, {1, 2});
    openFully();
    // Flag 301 belongs to tutorial 1, the one under the cursor. It is cleared after the list was
    // built, so the refusal has to come from a check made at the decision.
    dbSetSystemFlagOff(301);
    poll(vxPadDecideMask);
    EXPECT_EQ(select.state, 1);
    EXPECT_EQ(g_tutorialWindowSounds.back(), 6);
}

TEST_F(VxTutorialSelectTest, TouchingTheCursorRowChoosesItAndAnotherRowMovesTheCursor)
{
    setUpTutorials(3, {1, 2, 3});
    openFully();
    struct Case {
        float x, y;
        std::int32_t row;
    };
    // Row i spans y 104 + 64 i to 152 + 64 i, x 576 to 928.
    const Case cases[] = {{600, 104, 0}, {600, 151.9f, 0}, {600, 152, -1}, {600, 168, 1}, {927.9f, 240, 2},
                          {928, 240, -1}, {575.9f, 240, -1}, {600, 300, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(select.RowAt(c.x, c.y), c.row) << c.x << ", " << c.y;

    const auto touch = select.list.tapTest;
    ASSERT_NE(touch, nullptr);
    // Height 240 lies in row 2 (232 to 280) while the cursor is on row 0, so the first touch only
    // moves it.
    EXPECT_EQ(touch(select.list.tapTestContext, 700, 240), 0) << "another row";
    EXPECT_EQ(select.list.GetCursor(), 2);
    EXPECT_EQ(g_tutorialWindowSounds.back(), 3);
    EXPECT_EQ(touch(select.list.tapTestContext, 700, 240), 1) << "the cursor's row: a decision";
}

TEST_F(VxTutorialSelectTest, SixTutorialsScrollPastTheFourthRow)
{
    setUpTutorials(6, {1, 2, 3, 4, 5, 6});
    openFully();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"-", "Tutorial 1", "Tutorial 2", "Tutorial 3", "Tutorial 4",
                                                    "Tutorial 5"}))
        << "one row above and one below the visible four";
    // Three presses bring the cursor to the last visible row without scrolling; the fourth needs
    // the list to move.
    for (int i = 0; i < 3; ++i)
        poll(0x2);
    EXPECT_EQ(select.list.GetCursor(), 3);
    poll(0x2);
    // The idle polls give the scroll time to finish before the rows are read.
    for (int i = 0; i < 10; ++i)
        poll();
    EXPECT_EQ(select.list.GetFirst(), 1) << "scrolled by one row";
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Tutorial 1", "Tutorial 2", "Tutorial 3", "Tutorial 4",
                                                    "Tutorial 5", "Tutorial 6"}));
    poll(vxPadDecideMask);
    std::int32_t answer = 0;
    for (int i = 0; i < 8 && answer == 0; ++i)
        answer = poll();
    EXPECT_EQ(answer, kVxTutorialSelectChosen);
    // Four presses down from the first entry reach the fifth, so the choice is right even after
    // the rows have shifted.
    EXPECT_EQ(select.GetChosen(), dbGetTutorialData(5));
}

} // namespace
} // namespace cardkit
