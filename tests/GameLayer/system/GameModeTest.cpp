/*
 * Dirties the global mode record, then checks that reset and bit clearing restore its defaults.
 * Bit n is bit n % 8 of byte n / 8, so 0x80 in byte 7 is bit 63; numbers outside 0 to 63 read as
 * false.
 */
#include "GameLayer/system/GameMode.h"

#include <gtest/gtest.h>

TEST(GameMode, ResetClearsTheBitsAndSetsTheDefaults)
{
    GameModeRecord& mode = gameModeGet();
    mode.modeBits[0] = 0x01;
    mode.modeBits[7] = 0x80;
    mode.factor = 3.0f;
    mode.values[1] = 9;
    EXPECT_TRUE(gameModeTestBit(0));
    EXPECT_TRUE(gameModeTestBit(63));
    EXPECT_FALSE(gameModeTestBit(1));
    EXPECT_FALSE(gameModeTestBit(64));
    EXPECT_FALSE(gameModeTestBit(-1));

    gameModeReset();
    gameModeBitsClear();
    for (int n = 0; n < 64; ++n)
        EXPECT_FALSE(gameModeTestBit(n)) << n;
    EXPECT_EQ(mode.modeByte, 0);
    EXPECT_FLOAT_EQ(mode.factor, 1.0f);
    EXPECT_EQ(mode.values[0], 0);
    EXPECT_EQ(mode.values[1], 1);
    EXPECT_EQ(mode.values[2], 0);
}
