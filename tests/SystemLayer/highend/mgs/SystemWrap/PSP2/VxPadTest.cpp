/*
 * Checks the pad logic at three levels. Most tests step a private VxPadState frame by frame with
 * chosen button masks and stick bytes, and read the triggered, held, repeat and long-hold bits
 * that result. Others use the shared pad behind VxPad_Init, or register listeners and let
 * hidUpdate call them. The analog table, the mouse state and the listener list are global, so
 * tests build, reset or clear them themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/HumanInterfaceDevice.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

constexpr std::uint32_t kUp = 0x0001;
constexpr std::uint32_t kRight = 0x0008;
constexpr std::uint32_t kLeft = 0x0004;
// The values matter as well as the names: when buttons go down together the highest bit wins the
// repeat, so 0x1000 beats 0x0001.
constexpr std::uint32_t kDecide = 0x1000;
constexpr std::uint32_t kCancel = 0x2000;

// A pad that needs no VxPad_Init. The port keeps its contents between frames and frame()
// overwrites just the buttons, so a stick byte set once stays pushed.
struct Pad {
    VxPadState state;
    VxPadPortInput port;
    Pad()
    {
        // The table lives outside the state, so it is built here instead of relying on an earlier
        // test having done so.
        vxPadBuildAnalogTable(32);
        vxPadReset(state);
    }
    void frame(std::uint32_t buttons)
    {
        port.buttons = buttons;
        vxPadStep(state, 60.0f, port);
    }
    // Frames (1-based) on which `mask` repeats while `buttons` are held.
    std::vector<int> repeats(std::uint32_t buttons, std::uint32_t mask, int frames)
    {
        std::vector<int> out;
        // Numbering starts at this call, not at the pad's first frame, so timing tests begin with
        // a fresh Pad.
        for (int i = 1; i <= frames; ++i) {
            frame(buttons);
            if (state.repeat & mask)
                out.push_back(i);
        }
        return out;
    }
};

} // namespace

TEST(VxPad, HeldButtonTriggersOnceRepeatsAfterTheDelayThenAtTheInterval)
{
    Pad pad;
    pad.frame(kDecide);
    EXPECT_EQ(pad.state.triggered, kDecide);
    EXPECT_EQ(pad.state.repeat, kDecide);
    pad.frame(kDecide);
    EXPECT_EQ(pad.state.triggered, 0u);
    EXPECT_EQ(pad.state.held, kDecide);

    Pad timing;
    const std::vector<int> fired = timing.repeats(kDecide, kDecide, 40);
    // Guards the indexing below and makes sure the loop has intervals to compare.
    ASSERT_GE(fired.size(), 4u);
    EXPECT_EQ(fired[0], 1);
    // The 0.3 s countdown runs out after 18 frames of 1/60 s (float rounding
    // decides whether it is below zero on the 18th or the 19th).
    EXPECT_GE(fired[1], 19);
    EXPECT_LE(fired[1], 20);
    for (std::size_t i = 2; i < fired.size(); ++i) {
        // 3 frames are 0.05 s at 60 frames a second; the fourth leaves room for float rounding.
        EXPECT_GE(fired[i] - fired[i - 1], 3);
        EXPECT_LE(fired[i] - fired[i - 1], 4);
    }

    Pad release;
    release.frame(kDecide);
    release.frame(0);
    EXPECT_EQ(release.state.released, kDecide);
    EXPECT_EQ(release.state.repeat, 0u);
}

TEST(VxPad, LongHeldFiresOnTheFrameTheHoldPassesOneSecond)
{
    Pad pad;
    int firedAt = 0, count = 0;
    // Two seconds of holding, so a long hold that fired again after another second would raise the
    // count to 2.
    for (int i = 1; i <= 120; ++i) {
        pad.frame(kCancel);
        if (pad.state.longHeld & kCancel) {
            firedAt = i;
            ++count;
        }
    }
    EXPECT_EQ(count, 1);
    // Frame 1 is the press itself, so 60 further frames of 1/60 s end on frame 61, or 62 with
    // rounding.
    EXPECT_GE(firedAt, 61);
    EXPECT_LE(firedAt, 62);
}

TEST(VxPad, OnlyTheFirstPressedButtonRepeats)
{
    Pad pad;
    pad.frame(kUp);
    // Six frames of Up in all, well short of its 18-frame delay, so Right joins before Up has
    // begun to repeat.
    for (int i = 0; i < 5; ++i)
        pad.frame(kUp);
    // Right joins while Up is held: it triggers but never repeats.
    pad.frame(kUp | kRight);
    EXPECT_EQ(pad.state.triggered, kRight);
    EXPECT_EQ(pad.state.repeat & kRight, 0u);
    bool upRepeated = false;
    for (int i = 0; i < 40; ++i) {
        pad.frame(kUp | kRight);
        EXPECT_EQ(pad.state.repeat & kRight, 0u);
        upRepeated |= (pad.state.repeat & kUp) != 0;
    }
    EXPECT_TRUE(upRepeated);
    // Up released: Right takes over with its countdown already running out.
    int firstRightRepeat = 0;
    for (int i = 1; i <= 10 && !firstRightRepeat; ++i) {
        pad.frame(kRight);
        if (pad.state.repeat & kRight)
            firstRightRepeat = i;
    }
    EXPECT_GE(firstRightRepeat, 1);
    // Four frames at most: a countdown started afresh at the takeover would need about 18.
    EXPECT_LE(firstRightRepeat, 4);

    // Pressed on the same frame: the highest bit owns the repeat.
    Pad together;
    together.frame(kUp | kDecide);
    EXPECT_EQ(together.state.repeatOwner, kDecide);
    EXPECT_EQ(together.state.repeat, kDecide);
}

TEST(VxPad, AnalogTableHasADeadZoneAroundTheCentre)
{
    vxPadBuildAnalogTable(32);
    EXPECT_EQ(vxPadAnalogTable[127], 0.0f);
    EXPECT_EQ(vxPadAnalogTable[128], 0.0f);
    // The dead zone reaches 32 to both sides of 128, from 96 to 160, with both ends still zero.
    EXPECT_EQ(vxPadAnalogTable[96], 0.0f);
    EXPECT_EQ(vxPadAnalogTable[160], 0.0f);
    EXPECT_FLOAT_EQ(vxPadAnalogTable[0], -1.0f);
    EXPECT_NEAR(vxPadAnalogTable[1], -0.99f, 0.005f);
    EXPECT_NEAR(vxPadAnalogTable[255], 0.99f, 0.005f);
    // Outside the dead zone the value rises evenly over the remaining 96 steps: (96 − 70) / 96 =
    // 0.2708. Byte 255 gives 95 / 96, so the positive side stops just short of 1.
    EXPECT_NEAR(vxPadAnalogTable[70], -0.2708f, 0.001f);
}

TEST(VxPad, StickModeTurnsTheStickIntoDirectionButtons)
{
    // Fully left: held like a button, repeating every 0.05 s.
    Pad full;
    full.state.stickMode = 2;
    full.port.leftX = 0;
    // No button is pressed, so the Left bits found here come from the stick alone.
    std::vector<int> fired = full.repeats(0, kLeft, 40);
    EXPECT_EQ(full.state.held, kLeft);
    ASSERT_GE(fired.size(), 3u);
    EXPECT_EQ(fired[0], 1);
    EXPECT_LE(fired[2] - fired[1], 4);
    EXPECT_FLOAT_EQ(full.state.sticks[1].x, -1.0f);

    // Pushed only to byte 70: the re-arm time grows to about 0.23 s.
    Pad half;
    half.state.stickMode = 2;
    half.port.leftX = 70;
    // With 14 frames between firings the fourth cannot come before frame 43, so the 40 frames used
    // above would be too few.
    fired = half.repeats(0, kLeft, 80);
    ASSERT_GE(fired.size(), 4u);
    // 0.23 s is about 14 frames. The later gap is compared because the first one contains the
    // initial delay.
    EXPECT_GE(fired[3] - fired[2], 14);
    EXPECT_LE(fired[3] - fired[2], 15);

    // Mode 0 leaves the stick alone; the right stick is stick 0.
    Pad none;
    none.port.leftX = 0;
    none.port.rightY = 255;
    none.frame(0);
    EXPECT_EQ(none.state.held, 0u);
    EXPECT_NEAR(VxPad_GetStick(&none.state, 0, 1), 0.99f, 0.005f);
    // A stick or an axis index of 2 is out of range and reads as centred.
    EXPECT_EQ(VxPad_GetStick(&none.state, 2, 0), 0.0f);
    EXPECT_EQ(VxPad_GetStick(&none.state, 0, 2), 0.0f);
}

TEST(VxPad, ClickOnAListRowCountsAsDecideOnly)
{
    Pad pad;
    // An empty frame, so a trigger seen below can come from the mouse alone.
    pad.frame(0);
    MouseState& mouse = mouseStateGet();
    mouse.clickAsDecide = 1;
    EXPECT_EQ(VxPad_IsTriggered(&pad.state, vxPadDecideMask), vxPadDecideMask);
    // The click counts when the mask asked for is exactly decide; adding cancel to it makes the
    // answer 0.
    EXPECT_EQ(VxPad_IsTriggered(&pad.state, vxPadDecideMask | vxPadCancelMask), 0u);
    EXPECT_EQ(VxPad_IsTriggered(&pad.state, vxPadCancelMask), 0u);
    // The mouse state is shared, so a flag left set would show up as a decide press in later
    // tests.
    mouse.clickAsDecide = 0;
    EXPECT_EQ(VxPad_IsTriggered(&pad.state, vxPadDecideMask), 0u);
}

TEST(VxPad, VibrationRequestsAreKeptForSlotZeroOnly)
{
    ASSERT_TRUE(VxPad_Init(2) == 0);
    VxPadState* pad = VxPad_Get(0);
    ASSERT_NE(pad, nullptr);
    // Asking for two pads still yields one: slot 1 has no state, and a request for it returns 1
    // yet leaves slot 0 unchanged.
    EXPECT_EQ(VxPad_Get(1), nullptr);
    EXPECT_EQ(VxPad_SetVibration(1, 0.5f, 1.0f), 1);
    EXPECT_EQ(pad->vibrationMode, 0);
    // 3.0 becomes mode 3 at strength 1, while the fraction 0.25 below becomes mode 7. A negative
    // duration is replaced by 1.
    VxPad_SetVibration(0, 3.0f, 0.5f);
    EXPECT_EQ(pad->vibrationMode, 3);
    EXPECT_EQ(pad->vibrationStrength, 1.0f);
    VxPad_SetVibration(0, 0.25f, -1.0f);
    EXPECT_EQ(pad->vibrationMode, 7);
    EXPECT_EQ(pad->vibrationDuration, 1.0f);
    VxPad_ResetVibration();
    // A reset does not zero the request: it leaves mode 3 with a short duration of 0.1.
    EXPECT_EQ(pad->vibrationMode, 3);
    EXPECT_FLOAT_EQ(pad->vibrationDuration, 0.1f);
    VxPad_Term();
    EXPECT_EQ(VxPad_Get(0), nullptr);
}

namespace {

// Global because the listener is a plain function pointer and cannot carry a test's own storage.
std::vector<std::pair<int, std::uintptr_t>> g_calls;

int record(int message, std::uintptr_t context, std::uintptr_t, std::uintptr_t)
{
    // The context is the number given at registration, which tells two registrations of this same
    // function apart.
    g_calls.emplace_back(message, context);
    return 0;
}

} // namespace

TEST(VxPad, MessageListHandsEachFrameToEveryListenerNewestFirst)
{
    HidParameters parameters;
    parameters.words[0] = 306;
    parameters.words[1] = 1;
    ASSERT_TRUE(hidCreate(&parameters));
    EXPECT_FALSE(hidCreate(nullptr));
    VxPad_MessageInit();
    g_calls.clear();
    VxPadMessageEntry* first = VxPad_AddMessageFunction(record, 1);
    VxPadMessageEntry* second = VxPad_AddMessageFunction(record, 2);
    ASSERT_TRUE(first && second);
    hidUpdate();
    // Message 0 goes round all listeners before message 1 starts, and the entry added last is
    // called first in both rounds.
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, std::uintptr_t>>{{0, 2}, {0, 1}, {1, 2}, {1, 1}}));

    // Removal goes by the entry handed out on adding, since both entries share one function.
    EXPECT_EQ(VxPad_RemoveMessageFunction(second), 1);
    EXPECT_EQ(VxPad_RemoveMessageFunction(nullptr), -1);
    g_calls.clear();
    hidUpdate();
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, std::uintptr_t>>{{0, 1}, {1, 1}}));

    VxPad_MessageFunctionClear();
    g_calls.clear();
    hidUpdate();
    EXPECT_TRUE(g_calls.empty());
    // A null function leaves the registered one in place.
    EXPECT_EQ(hidSetMessageFunction(nullptr, 0), &VxPad_DispatchMessage);
}
