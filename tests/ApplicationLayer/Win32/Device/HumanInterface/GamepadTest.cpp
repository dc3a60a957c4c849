/*
 * Checks the path from actions to pad data: gamepadCompose turns action states into button bits
 * and signed stick values, padSampleFromGamepad narrows those to bytes, and padPortFold compares a
 * sample with the port's last buttons to find new presses.
 */
#include <gtest/gtest.h>

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Gamepad.h"

TEST(Gamepad, ComposesButtonsAndSticksFromTheActions)
{
    ActionState actions[kActionCount];
    const std::uint16_t bits[12] = {0x0001, 0x0002, 0x0004, 0x0008, 0x1000, 0x2000,
                                    0x4000, 0x8000, 0x0020, 0x0010, 0x0100, 0x0200};
    for (int i = 0; i < 12; ++i) {
        // A fresh array each round keeps only one action down, so a stray bit fails the exact
        // comparison.
        ActionState one[kActionCount];
        one[i].state = 0x80;
        GamepadState gamepad;
        gamepadCompose(one, gamepad);
        EXPECT_EQ(gamepad.buttons, bits[i]) << i;
    }

    // W and S held together: S wins; half a push scales below 0.75.
    actions[12].value = 1.0f;
    actions[13].value = 1.0f;
    actions[15].value = 0.375f;
    actions[18].value = 0.01f; // not beyond the threshold
    actions[16].value = 0.8f;
    GamepadState gamepad;
    gamepadCompose(actions, gamepad);
    EXPECT_EQ(gamepad.leftY, -32767);
    // 0.375 / 0.75 * 32767 = 16383.5, cut to 16383; the 0.8 push is past 0.75 and stops at 32767.
    EXPECT_EQ(gamepad.leftX, 16383);
    EXPECT_EQ(gamepad.rightX, 0);
    EXPECT_EQ(gamepad.rightY, 32767);

    PadSample sample;
    padSampleFromGamepad(gamepad, sample);
    EXPECT_EQ(sample.leftY, 255);  // down
    EXPECT_EQ(sample.leftX, 191);
    EXPECT_EQ(sample.rightX, 128); // centre
    EXPECT_EQ(sample.rightY, 0);   // up
}

TEST(Gamepad, PortKeepsTheBitsNewSinceTheLastSample)
{
    PadPortState port;
    PadSample sample;
    sample.buttons = 0x1001;
    padPortFold(port, sample);
    EXPECT_EQ(port.newlyPressed, 0x1001u);
    sample.buttons = 0x1003;
    padPortFold(port, sample);
    EXPECT_EQ(port.buttons, 0x1003u);
    // 0x1003 without the earlier 0x1001 leaves 0x0002.
    EXPECT_EQ(port.newlyPressed, 0x0002u);
    EXPECT_EQ(port.leftY, 127);
}
