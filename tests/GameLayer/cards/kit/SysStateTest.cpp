// The card parts' step machine: states, the pending state, the frame timer,
// the pad and the touch block it holds.
#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/cards/SysState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

// Order in which the step functions ran. It outlives a single test, so the test that checks it
// clears it first.
std::vector<int> g_ran;
// Hands back the int behind the user pointer, which shows that the pointer given to sysStateRun
// reached the step. The pointer must therefore refer to a live int.
std::int32_t first(void* user)
{
    g_ran.push_back(1);
    return *static_cast<int*>(user);
}
std::int32_t second(void*)
{
    g_ran.push_back(2);
    return 1;
}

TEST(SysStateTest, StatesRunWithTheUserValueAndAPendingStateWaitsToBeApplied)
{
    SysState state{};
    int result = 7;
    g_ran.clear();
    // Nothing may run here: the final order of 1, 1, 2 has no entry for this call.
    EXPECT_EQ(sysStateRun(&state, &result), 0) << "no state yet";
    sysStateSet(&state, first);
    EXPECT_EQ(sysStateRun(&state, &result), 7);
    sysStateSetNext(&state, second);
    EXPECT_EQ(sysStateRun(&state, &result), 7) << "the pending state is not current yet";
    // Moves the timer off zero, so that the 0 read after the change proves a restart.
    sysStateTimerStep(&state);
    ASSERT_TRUE(sysStateApplyNext(&state));
    EXPECT_EQ(sysStateTimerGet(&state), 0) << "a new state restarts the timer";
    EXPECT_FALSE(sysStateApplyNext(&state)) << "nothing pending any more";
    EXPECT_EQ(sysStateRun(&state, &result), 1);
    EXPECT_EQ(g_ran, (std::vector<int>{1, 1, 2}));
}

TEST(SysStateTest, TheTimerCountsWholeFramesAndRestartsOnEverySet)
{
    SysState state{};
    sysStateSet(&state, first);
    for (int i = 0; i < 3; ++i)
        sysStateTimerStep(&state);
    EXPECT_EQ(sysStateTimerGet(&state), 3) << "one step a frame at 60 frames per second";
    // The timer is a float and its getter drops the fraction.
    state.timer = 4.75f;
    EXPECT_EQ(sysStateTimerGet(&state), 4);
    sysStateSet(&state, first);
    EXPECT_EQ(sysStateTimerGet(&state), 0);
}

TEST(SysStateTest, ARunStoresPadZeroAndTheTouchBlockIsTheActiveOneWhileBegun)
{
    // The pads must exist before sysStateRun stores pad 0.
    ASSERT_GE(VxPad_Init(2), 0);
    SysState state{};
    int result = 0;
    sysStateSet(&state, first);
    sysStateRun(&state, &result);
    EXPECT_EQ(sysStateGetPad(&state), VxPad_Get(0));

    sysStateTouchBegin(&state);
    EXPECT_EQ(sysTouchGetActive(), &state.touch);
    SysState other{};
    // This record never began tracking, so ending it must not clear the active block.
    sysStateTouchEnd(&other);
    EXPECT_EQ(sysTouchGetActive(), &state.touch) << "ending another record's tracking leaves this one";
    sysStateTouchEnd(&state);
    EXPECT_EQ(sysTouchGetActive(), nullptr);
    VxPad_Term();
}

} // namespace
