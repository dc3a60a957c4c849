// The configuration part's settings list without windows: the device name
// made fit for the row, the pointer's zones across a row, the value texts and
// the key rows' help texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GameLayer/GameConfig/ConfigList.h"
#include "Platform/CodePage.h"

namespace {

// Ten pixels a byte.
float configTestWidth(const char* text, void*) { return 10.0f * static_cast<float>(std::strlen(text)); }

// Measures with configTestWidth, so a limit in pixels divides by ten into bytes: 381 lets 38 bytes
// through, 101 lets ten. The result is copied into a std::string before the stack buffer goes
// away.
std::string fitted(const std::u16string& name, float limit)
{
    char out[192];
    configFitDeviceName(name.c_str(), configTestWidth, nullptr, limit, out, sizeof out);
    return out;
}

TEST(ConfigList, DeviceNamesLoseWhatCodePage932LacksAndAreCutOnCharacters)
{
    EXPECT_EQ(fitted(u"Pad", 381), "Pad");
    EXPECT_EQ(fitted(u"Caf\u00e9 Pad", 381), "Caf? Pad") << "no accented letters in the code page";
    EXPECT_EQ(fitted(u"Pad \U0001F3AE", 381), "Pad ?") << "a pair of surrogates is one character";
    EXPECT_EQ(fitted(u"Pad \xD800!", 381), "Pad ?!") << "a lone surrogate half";
    // 40 bytes measure 400: cut to 38 bytes (380), then the last three characters become "...".
    EXPECT_EQ(fitted(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 381), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi...");

    // Double-byte characters are never split: what is left converts back whole.
    const std::string cut = fitted(u"\u30b3\u30f3\u30c8\u30ed\u30fc\u30e9\u30fc\u30b3\u30f3\u30c8\u30ed\u30fc", 101);
    // Guards the two substr calls below: with fewer than three bytes, size() - 3 would wrap to a
    // huge unsigned position.
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    std::u16string back;
    // The name is twelve characters of two bytes, 240 pixels against a limit of 101. If the cut
    // had left half a character before the dots, the conversion back would fail.
    EXPECT_TRUE(platform::cp932ToUtf16(cut.substr(0, cut.size() - 3), back)) << cut;
    // The bound is the limit plus three dots of ten pixels, looser than the limit itself, since
    // dots of one byte each replace characters of two.
    EXPECT_LT(configTestWidth(cut.c_str(), nullptr), 101.0f + 30.0f);
}

TEST(ConfigList, ThePointersPlaceAcrossARowChoosesItsZone)
{
    struct Case {
        // The value is what the row holds before the call. An expected result equal to it, such as
        // 50 for the music row at 30, means the pointer hit no zone and the row was left alone.
        std::int32_t row, value, position, expected;
    };
    // Volumes: zones 35 to 83 of 101 spread over 0-100; a little outside
    // counts as the nearest end, further outside as nothing.
    const Case cases[] = {
        {kConfigRowMusic, 50, 35, 0},    {kConfigRowMusic, 50, 34, 0},   {kConfigRowMusic, 50, 30, 50},
        {kConfigRowMusic, 50, 83, 100},  {kConfigRowMusic, 50, 85, 100}, {kConfigRowMusic, 50, 100, 50},
        {kConfigRowMusic, 50, 59, 50},   {kConfigRowChoice, 0, 100, 3},  {kConfigRowChoice, 3, 30, 1},
        {kConfigRowFullScreen, 0, 60, 1}, {kConfigRowCutin, 1, 10, 0},   {kConfigRowCutin, 0, 50, 0},
        {kConfigRowCutin, 0, 90, 1},     {kConfigRowCutin, 1, 90, 1},    {kConfigRowDevice, 0, 10, 0},
    };
    for (const Case& c : cases) {
        GameConfigData data{};
        // The maximum decides how the width is shared out: a volume runs from 0 to 100, a maximum
        // of 3 gives four choices and a maximum of 1 gives two.
        data.values[kConfigRowMusic].maximum = 100;
        data.values[kConfigRowChoice].maximum = 3;
        data.values[kConfigRowFullScreen].maximum = 1;
        data.values[kConfigRowCutin].maximum = 1;
        data.values[c.row].value = c.value;
        // Rows of this sort change their value in place and return -1. A key row returns its own
        // number instead, as checked below.
        EXPECT_EQ(configPointerValue(&data, c.row, c.position), -1) << c.row;
        EXPECT_EQ(data.values[c.row].value, c.expected) << "row " << c.row << " at " << c.position;
    }
    // A key row's two columns; the caller moves the cursor to the row.
    GameConfigData data{};
    data.values[kConfigRowKeyFirst + 3].maximum = 1;
    EXPECT_EQ(configPointerValue(&data, kConfigRowKeyFirst + 3, 80), kConfigRowKeyFirst + 3);
    // Position 80 lies in the right-hand column, which is value 1.
    EXPECT_EQ(data.values[kConfigRowKeyFirst + 3].value, 1);
    EXPECT_EQ(configPointerValue(&data, kConfigRowDefault, 50), -1);
}

TEST(ConfigList, ValueTextsAndHelpTexts)
{
    GameConfigData data{};
    data.values[kConfigRowSoundEffects] = {45, 100};
    data.values[kConfigRowChoice] = {2, 3};
    data.values[kConfigRowFullScreen] = {1, 1};
    data.values[kConfigRowGauge] = {50, 100};
    char text[256];
    configValueText(&data, kConfigRowSoundEffects, text, sizeof text);
    EXPECT_STREQ(text, "#FontPos[60,@]#Num[45]%");
    configValueText(&data, kConfigRowChoice, text, sizeof text);
    // Value 2 counts from 0, so the third tag, at 225, gets colour 18 and the other three get 19.
    EXPECT_STREQ(text, "#FontPos[10,@]#FontColor[19]#FontPos[100,@]#FontColor[19]#FontPos[225,@]#FontColor[18]"
                       "#FontPos[310,@]#FontColor[19]");
    configValueText(&data, kConfigRowFullScreen, text, sizeof text);
    EXPECT_STREQ(text, "#FontPos[90,@]#FontColor[19]#FontPos[286,@]#FontColor[18]");
    configValueText(&data, kConfigRowGauge, text, sizeof text);
    // The six decimals belong to the expected text, so another way of formatting the floats fails
    // here.
    EXPECT_STREQ(text, "#FontPos[60,@]#Num[50]#FontPos[72,@]#FontColorD[0.650000,0.650000,0.650000]#FontColorB"
                       "#FontPos[336,@]#FontColorD[0.650000,0.650000,0.650000]#FontColorB");

    EXPECT_STREQ(configHelpText(kConfigRowResolution, 0), "Adjust the screen resolution.");
    EXPECT_STREQ(configHelpText(kConfigRowKeyFirst + 16, 0), "Assigns the game pad's LB button to a key or button.");
    EXPECT_STREQ(configHelpText(kConfigRowKeyFirst + 17, 0),
                 "Assigns the game pad's RB button to a key or button. In battles this button is used to switch\n"
                 "between menus. Also by pressing RB+B button you can use an item, RB+A to escape,\nRB+X to "
                 "switch, and RB+Y to transform.");
    EXPECT_STREQ(configHelpText(kConfigRowKeyLast, 0),
                 "Assigns the game pad's START button function to another key or button.\nThe START button is used "
                 "to display the Tutorial screen.");
    // An empty string is expected, not a null pointer: EXPECT_STREQ treats the two as different.
    EXPECT_STREQ(configHelpText(kConfigRowDefault, 0), "");
}

} // namespace
