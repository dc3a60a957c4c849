#include <gtest/gtest.h>

#include "Platform/KeyCodeTable.h"
#include "Platform/Window.h"

TEST(KeyCodeTable, KeysMapToTheClassicCodesAndBack)
{
    struct Case {
        int usage, code;
    };
    // Every key of the default bindings, and the keys the input layer treats specially.
    const Case cases[] = {
        {82, 200}, {81, 208}, {80, 203}, {79, 205}, {14, 37}, {40, 28}, {15, 38}, {42, 14}, {18, 24},
        {44, 57},  {12, 23},  {228, 157}, {43, 15}, {5, 48},  {13, 36}, {95, 71}, {51, 39}, {97, 73},
        {26, 17},  {22, 31},  {4, 30},   {7, 32},  {96, 72}, {93, 76}, {98, 82}, {92, 75}, {94, 77},
        {226, 56}, {88, 156}, {41, 1},   {74, 199}, {77, 207}, {76, 211}, {230, 184},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::keyCodeFromUsage(c.usage), c.code) << c.usage;
        EXPECT_EQ(platform::usageFromKeyCode(c.code), c.usage) << c.code;
    }
    EXPECT_EQ(platform::keyCodeFromUsage(0), 0);
    EXPECT_EQ(platform::keyCodeFromUsage(100000), 0);
    EXPECT_EQ(platform::keyCodeFromUsage(-3), 0);
    EXPECT_EQ(platform::usageFromKeyCode(0x7F), 0);
    EXPECT_EQ(platform::usageFromKeyCode(256), 0);
    // The non-US hash key shares the backslash key's code.
    EXPECT_EQ(platform::keyCodeFromUsage(50), 0x2B);
    EXPECT_EQ(platform::usageFromKeyCode(0x2B), 49);
}

TEST(KeyCodeTable, LayoutCharactersNameThePrintableKeys)
{
    ASSERT_TRUE(platform::videoInit());
    EXPECT_EQ(platform::keyCodeCharacter(37), 'K'); // upper case, like the key cap
    EXPECT_EQ(platform::keyCodeCharacter(39), ';');
    EXPECT_EQ(platform::keyCodeCharacter(2), '1');
    EXPECT_EQ(platform::keyCodeCharacter(57), 0); // space is not above 32
    EXPECT_EQ(platform::keyCodeCharacter(28), 0);
    EXPECT_EQ(platform::keyCodeCharacter(71), 0); // keypad keys have no layout character
    EXPECT_EQ(platform::keyCodeCharacter(0), 0);
    EXPECT_EQ(platform::doubleClickMilliseconds(), 500u);
}
