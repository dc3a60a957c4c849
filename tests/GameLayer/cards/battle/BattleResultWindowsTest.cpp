// The result windows by battle kind, the reward rows' texts and their bound,
// the rule choice's pad input and its buttons' arrival, and the rule results
// sharing their windows.
#include <cstring>
#include <string>

#include "BattleFixture.h"
#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/battle/BattleResultWindows.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/SysScrollList.h"
#include "SystemLayer/window/Wnd.h"

namespace battletest {
namespace {

// Opens the battle result windows, the rule choice and the rule results, and checks them through
// the read-only views the window code hands out. SetUp starts a battle and the pad; a test then
// writes the shared result data or pad 0 by hand, calls one open, update or input function, and
// compares window pointers, values and positions. Pad input lasts for a single read, because
// choose clears it after asking the rule choice for its answer. TearDown closes the three window
// groups and runs frames before the pad and the base fixture go away.
class BattleResultWindowsTest : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so without this
        // check the battle would start on a half-built fixture.
        if (HasFatalFailure())
            return;
        startBattle();
        ASSERT_GE(VxPad_Init(2), 0);
    }
    void TearDown() override
    {
        // These closes also run after tests that have closed their windows already or never opened
        // them.
        batCloseResultWindows();
        batCloseRuleChoice();
        batCloseRuleResults();
        // Gives closing windows 40 frames to finish while the battle and the pad still exist.
        for (int i = 0; i < 40; ++i)
            windowFrame();
        VxPad_Term();
        BattleTest::TearDown();
    }
    // Entries past n keep what an earlier call wrote; rewardCount is what bounds the list. The
    // last value runs from 1 to n, so the entries differ.
    static void rewards(int n)
    {
        BattleResultData* result = batGetResultData();
        for (int i = 0; i < n; ++i)
            result->rewards[i] = BattleReward{5, 100001, 0, static_cast<std::uint32_t>(i + 1)};
        result->rewardCount = static_cast<std::uint32_t>(n);
    }
    // Replaces the whole mask of either the fresh presses or the held repeats on pad 0 and leaves
    // the other as it was.
    static void press(std::uint32_t mask, bool repeat = false)
    {
        VxPadState* pad = VxPad_Get(0);
        (repeat ? pad->repeat : pad->triggered) = mask;
    }
    static const BattleRuleWindowsView* rules() { return batGetRuleWindows(); }
    // Returns -1 while nothing is decided, otherwise the chosen button's index. Both masks are
    // cleared afterwards, so a press is not read again by the next call.
    static int choose()
    {
        const int chosen = batRuleChoiceInput();
        VxPadState* pad = VxPad_Get(0);
        pad->triggered = pad->repeat = 0;
        return chosen;
    }
};

TEST_F(BattleResultWindowsTest, TheListOpensWithRewardsAndTheRingInformationInNetworkBattles)
{
    struct Case {
        std::uint32_t kind;
        int rewards;
        bool list;
        int rows;
    };
    // The network case has eight rewards too, so its missing list comes from the battle kind and
    // not from an empty reward table.
    const Case cases[] = {{kBattleKindTry, 0, false, 0}, {kBattleKindSolo, 8, true, 8}, {kBattleKindMapEvent, 15, true, 15},
                          {kBattleKindNetwork4, 8, false, 0}};
    for (const Case& c : cases) {
        batSetBattleKind(c.kind, nullptr);
        rewards(c.rewards);
        batGetResultData()->rank = 4;
        batOpenResultWindows();
        const BattleResultWindowsView* view = batGetResultWindows();
        EXPECT_EQ(batGetResultWindows()->listBack != nullptr, c.list) << c.kind;
        // Counts over all row slots, so a row left beyond the expected number would be noticed as
        // well.
        int rows = 0;
        for (Wnd* row : batGetResultWindows()->rows)
            rows += row != nullptr ? 1 : 0;
        EXPECT_EQ(rows, c.rows) << c.kind;
        EXPECT_NE(view->money, nullptr);
        EXPECT_NE(view->points, nullptr);
        EXPECT_NE(view->title, nullptr);
        ASSERT_NE(view->rank, nullptr);
        EXPECT_EQ(wndGetValue(view->rank), 4) << "the rank's picture";
        if (c.rows > 0) {
            EXPECT_EQ(std::string(view->rowTexts[0]), std::string(dbGetCardRootName(dbGetCardRootById(100001))))
                << "a card's name and text 35 (none in the fixture)";
        }
        // Closing clears the view's pointers at once, so the next case starts from an empty view
        // without running frames.
        batCloseResultWindows();
        EXPECT_EQ(batGetResultWindows()->money, nullptr);
        EXPECT_EQ(batGetResultWindows()->rows[0], nullptr);
    }
}

TEST_F(BattleResultWindowsTest, EightRewardsScrollAndRowsFollowTheList)
{
    batSetBattleKind(kBattleKindSolo, nullptr);
    rewards(8);
    batOpenResultWindows();
    ASSERT_NE(batGetResultWindows()->rows[7], nullptr);
    float size = 1.0f, position = 0.0f;
    EXPECT_TRUE(sysScrollListBarMetrics(batGetResultWindows()->list, &size, &position))
        << "eight rows of 42 do not fit in 252";
    EXPECT_LT(size, 1.0f);
    // The drawn position moves half-way each frame; the rows follow it.
    auto* list = const_cast<SysScrollList*>(batGetResultWindows()->list);
    // Eight rows take 8 x 42 = 336, which is 84 more than the 252 visible; the scroll set here is
    // that whole overflow.
    list->scroll = -84.0f;
    batUpdateResultList();
    float x = 0.0f, y = 0.0f;
    wndGetPos(batGetResultWindows()->rows[2], &x, &y);
    EXPECT_FLOAT_EQ(x, 102.0f);
    // Row 2 rests at 208 + 2 x 42 = 292. The drawn scroll goes from 0 to -42, then to -63, so the
    // row stands at 250 and then at 229.
    EXPECT_FLOAT_EQ(y, 208.0f + 84.0f - 42.0f);
    batUpdateResultList();
    wndGetPos(batGetResultWindows()->rows[2], &x, &y);
    EXPECT_FLOAT_EQ(y, 208.0f + 84.0f - 63.0f);
}

TEST_F(BattleResultWindowsTest, RewardTextsAreBoundedAndCutAtAWholeCharacter)
{
    struct Case {
        std::string name, suffix, expected;
        std::size_t size;
    };
    const std::string longName(200, 'a');
    const std::string e = "\xC3\xA9"; // a two-byte character
    // The size includes the terminator, so the full buffer holds 131 bytes of text: 129 letters
    // and a two-byte character fit exactly. With size 5, "ab" and one such character take 4 bytes
    // plus the terminator, and the second character is dropped whole.
    const Case cases[] = {
        {"Fire", " card", "Fire card", kBattleRewardTextSize},
        {longName, "x", longName.substr(0, 131), kBattleRewardTextSize},
        {std::string(130, 'a') + e, "", std::string(130, 'a'), kBattleRewardTextSize} /* 'é' would end at 132 */,
        {std::string(129, 'a') + e, "", std::string(129, 'a') + e, kBattleRewardTextSize},
        {"ab", e + e, "ab" + e, 5},
        {"", "", "", 4},
    };
    for (const Case& c : cases) {
        // The extra bytes hold a known fill, so a write at index c.size shows up even when the
        // full size is in use.
        char out[kBattleRewardTextSize + 8];
        std::memset(out, 'z', sizeof out);
        batFormatRewardText(out, c.size, c.name.c_str(), c.suffix.c_str());
        EXPECT_EQ(std::string(out), c.expected) << c.name.size() << " " << c.size;
        EXPECT_EQ(out[c.size], 'z') << "nothing written past the buffer";
    }
    char out[8] = "zzzz";
    // A null name gives an empty text even with a suffix; the old contents make an untouched
    // buffer fail.
    batFormatRewardText(out, sizeof out, nullptr, "x");
    EXPECT_STREQ(out, "") << "no record, no name";
}

TEST_F(BattleResultWindowsTest, TheRuleButtonsArriveOneAfterAnotherAndThePadWrapsOnAPress)
{
    EnemyRuleChoice choice{};
    choice.kind = 1;
    choice.values[0] = 5;
    choice.values[1] = -1;
    choice.values[2] = 9;
    batOpenRuleChoice("Choose", &choice, 2, 0);
    ASSERT_NE(rules()->comment, nullptr);
    EXPECT_EQ(wndGetValue(rules()->comment), 3) << "kind 1: colour 3";
    ASSERT_EQ(rules()->count, 2u);
    EXPECT_EQ(wndGetValue(rules()->buttons[0]->window), 6);
    EXPECT_EQ(wndGetValue(rules()->buttons[1]->window), 12);
    EXPECT_EQ(rules()->buttons[2]->window, nullptr);
    EXPECT_EQ(choose(), -1);
    press(0x1); // up on the first: the last
    EXPECT_EQ(choose(), -1);
    EXPECT_EQ(rules()->selected, 1u);
    // This goes into the repeat mask alone, as choose has cleared the earlier press. A fresh press
    // wraps round the ends, while a repeat stops there: 1 goes to 0, and the second repeat leaves
    // it at 0.
    press(0x1, true); // up held: down to the first, no further
    choose();
    press(0x1, true);
    choose();
    EXPECT_EQ(rules()->selected, 0u);
    press(0x2);
    choose();
    EXPECT_EQ(rules()->selected, 1u);
    press(0x2, true); // down held at the last stays
    choose();
    EXPECT_EQ(rules()->selected, 1u);
    press(vxPadDecideMask);
    EXPECT_EQ(choose(), 1);
    batCloseRuleChoice();
    EXPECT_EQ(rules()->comment, nullptr);
    EXPECT_EQ(rules()->buttons[0]->window, nullptr);
}

TEST_F(BattleResultWindowsTest, SidesZeroAndOneShareTheirWindowAndSideTwoStandsBeside)
{
    batOpenRuleResult(0, 0);
    ASSERT_NE(rules()->results[0], nullptr);
    EXPECT_EQ(wndGetValue(rules()->results[0]), 3) << "side 0: colour 3";
    // The first argument picks whose rule is shown, the second the side. Side 2 uses result slot
    // 1, while sides 0 and 1 both use slot 0.
    batOpenRuleResult(1, 2);
    ASSERT_NE(rules()->results[1], nullptr);
    EXPECT_NE(rules()->results[0], nullptr) << "side 2 beside side 0";
    EXPECT_EQ(rules()->resultRules[1], batGetRule1());
    batOpenRuleResult(1, 1);
    ASSERT_NE(rules()->results[0], nullptr);
    EXPECT_EQ(rules()->results[1], nullptr) << "the shown results closed first";
    // Slot 0 was filled before this call too, so the rule pointer and the new colour are what
    // prove that the window was replaced.
    EXPECT_EQ(rules()->resultRules[0], batGetRule1());
    EXPECT_EQ(wndGetValue(rules()->results[0]), 2) << "side 1: colour 2";
    batCloseRuleResults();
    EXPECT_EQ(rules()->results[0], nullptr);
}

} // namespace
} // namespace battletest
