// The layout utilities: whole-layout animation control, the popup animation
// on layouts made straight on written blocks, the status looks and the item
// icon rules.
#include <gtest/gtest.h>

#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayoutFixture.h"
#include "support/TuningParamTable.h"

using namespace testsupport;

namespace {

// Animation 0 runs channel 4 (alpha) from frame 0 to `last`; animation 1
// holds at frame 2 (a loop onto itself).
TiAnimBlockPlan twoAnimations(std::int32_t last)
{
    // Channel 4 alone gets keys and the four tracks before it stay empty. The middle key uses
    // integer division, so for a last frame of 9 it falls on 4. The hold is a copy with the same
    // keys, which means its loop points alone make it a hold.
    TiAnimBlockPlan block;
    block.channels = tiPartChannels();
    TiAnimationPlan run;
    run.tracks.resize(5);
    run.tracks[4].keys = {tiKey(0, 0.0f), tiKey(last / 2, 0.5f), tiKey(last, 1.0f)};
    TiAnimationPlan hold = run;
    hold.loopEnd = 2;
    hold.loopStart = 2;
    block.animations = {run, hold};
    return block;
}

// Two top-level parts, the second with an animated child of its own.
TiLayoutPlan animatedPlan()
{
    // The parts end at different frames, 6 and 9, so a test can tell whether a length came from
    // the first part or from the child. The second part has no animation of its own and shows
    // whether its child is counted.
    TiLayoutPlan plan;
    plan.part("first").animation = twoAnimations(6);
    plan.part("second");
    plan.part("child", kTiGroupKind, 1).animation = twoAnimations(9);
    return plan;
}

TEST(LayoutAnimation, LengthRateAndPlayingCoverEveryAnimatedPart)
{
    // Declared before the layout that is given its address, so it is destroyed after it.
    TiEventLog log;
    TiTestLayout made(animatedPlan(), &log);
    ASSERT_NE(made.layout, nullptr);
    tiSetLayoutAnimation(made.layout, 0);
    float length = 0.0f;
    tiGetAnimLengthAll(made.layout, &length);
    EXPECT_FLOAT_EQ(length, 9.0f) << "the child's key at 9 counts";
    // Cleared before the next query so that the 9 from the previous one cannot be mistaken for a
    // result.
    length = 0.0f;
    tiGetPartAnimLength(made.part("first"), &length);
    EXPECT_FLOAT_EQ(length, 6.0f);

    tiSetAnimRateAll(made.layout, -1.0f);
    EXPECT_FLOAT_EQ(made.part("child")->anim.speed, -1.0f);
    // A rate set on a part reaches its child but not its sibling: the child goes from -1 to 2
    // while the first part keeps the -1 set for the whole layout.
    tiSetPartAnimRate(made.part("second"), 2.0f);
    EXPECT_FLOAT_EQ(made.part("child")->anim.speed, 2.0f);
    EXPECT_FLOAT_EQ(made.part("first")->anim.speed, -1.0f);

    // Only top-level parts count; backwards, a part plays while above 0.
    TiPart* first = made.part("first");
    // The first part still runs at -1 here, so 3 means three frames left and 0 means finished.
    // Going forwards, the same frame 0 is the start, and the end is its last key at 6.
    first->anim.frame = 3.0f;
    EXPECT_TRUE(tiIsAnimPlaying(made.layout, true));
    first->anim.frame = 0.0f;
    EXPECT_FALSE(tiIsAnimPlaying(made.layout, true)) << "backwards at 0 has stopped; the child is not top-level";
    first->anim.speed = 1.0f;
    EXPECT_TRUE(tiIsAnimPlaying(made.layout, true));
    first->anim.frame = 6.0f;
    EXPECT_FALSE(tiIsAnimPlaying(made.layout, true)) << "forwards at its last key it has ended";

    // A hold counts as playing unless asked otherwise; a holding animation has no length.
    tiSetLayoutAnimation(made.layout, 1);
    EXPECT_TRUE(tiIsAnimPlaying(made.layout, false));
    EXPECT_FALSE(tiIsAnimPlaying(made.layout, true));
    length = 0.0f;
    tiGetAnimLengthAll(made.layout, &length);
    EXPECT_FLOAT_EQ(length, 0.0f);

    tiPlayAnimToEnd(made.layout, 0);
    EXPECT_FLOAT_EQ(made.part("first")->anim.frame, 6.0f);
    EXPECT_FLOAT_EQ(made.part("second")->anim.frame, 9.0f) << "the running maximum over the part and those before";
    EXPECT_EQ(tiIsAnimPlaying(nullptr, false), false);
}

// A request merely marks the popup. The first step selects clip 0, puts the parts at the longest
// length and reverses them; later steps wait for the animation to run out, then close the layout
// and call back.
TEST(PopupAnimation, ACloseRunsTheAnimationBackwardsAndClosesOnceWhenItRunsOut)
{
    TiEventLog log;
    TiTestLayout made(animatedPlan(), &log);
    ASSERT_NE(made.layout, nullptr);
    tiSetLayoutAnimation(made.layout, 1); // not clip 0: the close selects it
    int closedCalls = 0;
    // The callback captures nothing, so it reaches the local counter through a static pointer,
    // which is set before the first step can call it.
    static int* s_closed = nullptr;
    s_closed = &closedCalls;
    PopupAnim anim{};
    popupAnimRequestClose(&anim);
    anim.onClosed = [](TiLayout*) { ++*s_closed; };
    EXPECT_FALSE(popupAnimIsBusy(&anim) && anim.closing) << "the request alone";
    popupAnimStep(&anim, made.layout);
    EXPECT_EQ(made.part("first")->anim.animation, 0);
    EXPECT_FLOAT_EQ(made.part("first")->anim.frame, 9.0f) << "every part starts at the longest length";
    EXPECT_FLOAT_EQ(made.part("first")->anim.speed, -1.0f);
    EXPECT_TRUE(popupAnimIsBusy(&anim));
    EXPECT_EQ(anim.closeSeenPlaying, 1);
    int steps = 1;
    // The frame moves the animation and the step after it notices the end. The limit of 40 turns a
    // close that never finishes into a failed check instead of an endless loop.
    while (tiGetLayoutState(made.layout) != kTiLayoutClosed && steps < 40) {
        made.frame();
        popupAnimStep(&anim, made.layout);
        ++steps;
    }
    EXPECT_EQ(closedCalls, 1);
    EXPECT_GE(steps, 9) << "nine frames back to the start";
    EXPECT_TRUE(popupAnimIsBusy(&anim)) << "first clip stays set for the layout's life";
    popupAnimStep(&anim, made.layout);
    EXPECT_EQ(closedCalls, 1) << "once per close";
}

// With nothing to play, waiting and closing both finish on the first step. The second step after
// the wait shows that its callback is not repeated.
TEST(PopupAnimation, ALayoutWithoutAnimationClosesOnTheFirstStepAndAWaitEndsOnce)
{
    TiEventLog log;
    TiLayoutPlan plan;
    plan.part("still");
    TiTestLayout still(plan, &log);
    static int s_waits = 0;
    PopupAnim anim{};
    anim.waitRequest = 1;
    anim.onWaitEnd = [](TiLayout*) { ++s_waits; };
    EXPECT_TRUE(popupAnimIsBusy(&anim));
    popupAnimStep(&anim, still.layout);
    popupAnimStep(&anim, still.layout);
    EXPECT_EQ(s_waits, 1);
    EXPECT_FALSE(popupAnimIsBusy(&anim));
    popupAnimRequestClose(&anim);
    popupAnimStep(&anim, still.layout);
    EXPECT_EQ(tiGetLayoutState(still.layout), kTiLayoutClosed);
}

TEST(StatusLooks, StaminaAndHeartBands)
{
    // The rows sit on the band edges: green up to 32, yellow from 33 to 65, red from 66. Face 3
    // ends at 100, so 120 stays red but returns to face 0. Its fill is 1.2, as the fill is not
    // capped.
    const struct {
        std::int32_t stamina;
        std::uint8_t red, green, blue;
        std::int32_t face;
    } stamina[] = {{0, 96, 255, 40, 0},   {32, 96, 255, 40, 0},  {33, 255, 222, 0, 1}, {65, 255, 222, 0, 1},
                   {66, 255, 44, 44, 3},  {100, 255, 44, 44, 3}, {120, 255, 44, 44, 0}};
    for (const auto& c : stamina) {
        SCOPED_TRACE(c.stamina);
        const StaminaLook look = staminaLook(c.stamina);
        EXPECT_FLOAT_EQ(look.fill, c.stamina / 100.0f);
        EXPECT_EQ(look.red, c.red);
        EXPECT_EQ(look.green, c.green);
        EXPECT_EQ(look.blue, c.blue);
        EXPECT_EQ(look.face, c.face);
    }
    // The pattern is the value divided by 25, rounded down and held to 0 through 4: 74 gives 2, 75
    // gives 3, -5 gives 0 and 500 gives 4.
    const std::pair<std::int32_t, std::int32_t> hearts[] = {{-5, 0}, {24, 0}, {25, 1}, {49, 1}, {50, 2},
                                                            {74, 2}, {75, 3}, {99, 3}, {100, 4}, {500, 4}};
    for (const auto& [heart, pattern] : hearts)
        EXPECT_EQ(heartPattern(heart), pattern) << heart;
}

TEST(ItemIcons, TypesAndValuesPickTheirIcons)
{
    // The icon rules run with this parameter table loaded. The test ends by loading an empty one,
    // so the value does not reach later tests.
    loadTuningParams({{329, 12.0f}});
    // For type 1 the value decides the icon, rising by 4 from 9 at value 19 to 21 at value 22,
    // while the set icon is 0 in all those rows. Types 25 and 27 share icon 4.
    const struct {
        std::int32_t type, value, icon, setIcon;
    } cases[] = {
        {4, 7, 0, 0},    {21, 0, 1, 1},   {23, 0, 2, 2},   {24, 0, 3, 3},  {25, 0, 4, 4},  {27, 0, 4, 4},
        {28, 3, 25, 9},  {1, 11, 19, 0},  {1, 17, 31, 0},  {1, 18, 32, 0}, {1, 19, 9, 0},  {1, 20, 13, 0},
        {1, 21, 17, 0},  {1, 22, 21, 0},  {1, 30, 38, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.value);
        EXPECT_EQ(itemIconNumber(c.type, c.value), c.icon);
        EXPECT_EQ(itemSetIconNumber(c.type, c.value), c.setIcon);
    }
    ItemDefinition sword{};
    sword.kind = 28;
    // For kind 28 the definition gives the same 9 as the set icon. A null definition is accepted
    // and gives 0.
    EXPECT_EQ(itemDefIconNumber(&sword), 9) << "unlike itemIconNumber's 25";
    sword.kind = 23;
    EXPECT_EQ(itemDefIconNumber(&sword), 2);
    EXPECT_EQ(itemDefIconNumber(nullptr), 0);
    loadTuningParams({});
}

} // namespace
