/*
 * Checks how the bindings of an action are filled with defaults, read from a stored line, assigned
 * by slot and written back as text. Most tests fill an ActionState, change it through
 * bindingApplyStoredValue or bindingAssign, and compare the text that stored() gives. That text
 * holds up to two pairs of kind and code, so further bindings are checked by the size of the list.
 * The tests share no state; each builds its own actions.
 */
#include <gtest/gtest.h>

#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/ControllerBindings.h"

namespace {

std::string stored(const ActionState& action)
{
    // Four 32-bit numbers and their commas take at most 47 characters, so 64 leaves room for the
    // terminator.
    char text[64];
    bindingFormatStoredValue(action, text, sizeof text);
    return text;
}

constexpr int kKeyboardDevice = 0;
constexpr int kMouseDevice = 1;
constexpr int kJoystickDevice = 2;

} // namespace

TEST(Bindings, DefaultsStoreAsTheSettingsFileShowsThem)
{
    ActionState keyboard[kActionCount];
    bindingsSetDefaults(keyboard, true);
    EXPECT_EQ(stored(keyboard[0]), "1,200,0,0");
    EXPECT_EQ(stored(keyboard[4]), "1,37,1,28");
    EXPECT_EQ(stored(keyboard[8]), "1,15,0,13");
    EXPECT_EQ(stored(keyboard[17]), "1,76,1,82");
    // These actions hold one binding more than the two pairs in the text, which is why the size is
    // tested separately.
    for (int action : {4, 5, 6, 7, 10, 11, 17})
        EXPECT_EQ(keyboard[action].bindings.size(), 3u) << action;

    ActionState pad[kActionCount];
    bindingsSetDefaults(pad, false);
    EXPECT_EQ(stored(pad[0]), "4,0,0,0");
    EXPECT_EQ(stored(pad[3]), "4,3,0,0");
    EXPECT_EQ(stored(pad[4]), "3,0,0,0");
    EXPECT_EQ(stored(pad[8]), "3,6,0,0");
    EXPECT_EQ(stored(pad[12]), "2,2,0,0");
    EXPECT_EQ(stored(pad[16]), "2,8,0,0");
    EXPECT_EQ(stored(pad[19]), "2,7,0,0");
}

TEST(Bindings, StoredValuesReplaceOnlyTheBindingsTheyName)
{
    ActionState actions[kActionCount];
    bindingsSetDefaults(actions, true);

    // One pair replaces the first binding only: the default 1,38 becomes 1,57 and 1,14 stays.
    EXPECT_TRUE(bindingApplyStoredValue(actions[5], kMouseDevice, "1,57"));
    EXPECT_EQ(stored(actions[5]), "1,57,1,14");

    // A pair of -1 leaves its slot alone, so the second slot can be set without naming the first.
    EXPECT_TRUE(bindingApplyStoredValue(actions[6], kMouseDevice, "-1,-1,3,7"));
    EXPECT_EQ(stored(actions[6]), "1,24,3,7");

    EXPECT_TRUE(bindingApplyStoredValue(actions[4], kMouseDevice, "-1,-1,-1,-1"));
    EXPECT_EQ(stored(actions[4]), "1,37,1,28");
    EXPECT_EQ(actions[4].bindings.size(), 3u); // the closing entry stays
}

TEST(Bindings, DamagedOrOutOfRangeValuesKeepTheDefaults)
{
    struct Case {
        int device;
        const char* value;
    };
    // An axis takes two codes, one per direction, and a hat four. Three mouse axes therefore end
    // at code 5 and six controller axes at 11, and four hats end at 15; the cases use the first
    // code past each end.
    const Case cases[] = {
        {kMouseDevice, "1"},            // a kind without its code
        {kMouseDevice, "1,x,1,28"},     // stops at the damage: code missing
        {kMouseDevice, "7,3"},          // unknown kind
        {kMouseDevice, "-2,3"},         // negative kind
        {kMouseDevice, "1,256"},        // past the key table
        {kMouseDevice, "1,-5"},
        {kMouseDevice, "3,8"},          // a mouse has eight buttons
        {kMouseDevice, "2,6"},          // and three axes
        {kJoystickDevice, "2,12"},      // a controller has six axes
        {kJoystickDevice, "3,32"},
        {kJoystickDevice, "4,16"},      // and four hats
        {kJoystickDevice, "1,200,4,99"}, // one bad pair refuses the line
        {kJoystickDevice, "1,99999999999"},
    };
    for (const Case& c : cases) {
        ActionState actions[kActionCount];
        // The mouse shares the keyboard's defaults; the flag is false for the joystick alone.
        bindingsSetDefaults(actions, c.device != kJoystickDevice);
        const std::string before = stored(actions[0]);
        EXPECT_FALSE(bindingApplyStoredValue(actions[0], c.device, c.value)) << c.value;
        // For 1,200,4,99 the joystick default is 4,0, so a first pair applied before the second
        // was refused would show up here.
        EXPECT_EQ(stored(actions[0]), before) << c.value;
    }

    // Text that holds no number at all reads as missing: defaults as well.
    ActionState actions[kActionCount];
    bindingsSetDefaults(actions, false);
    EXPECT_TRUE(bindingApplyStoredValue(actions[2], kJoystickDevice, "garbage"));
    EXPECT_EQ(stored(actions[2]), "4,2,0,0");
    // Kind 0 is never evaluated, so any code is harmless.
    EXPECT_TRUE(bindingApplyStoredValue(actions[2], kKeyboardDevice, "0,12345"));
}

TEST(Bindings, ParsingStopsAtTheFirstDamage)
{
    std::int32_t n[4];
    // Leading blanks are accepted, but the blank before the comma ends the parse. The result is
    // the count of numbers read, and the places not reached hold -1, the value that leaves a slot
    // alone.
    EXPECT_EQ(bindingParseStoredValue(" 3 ,4", n), 1);
    EXPECT_EQ(n[0], 3);
    EXPECT_EQ(n[1], -1);
    EXPECT_EQ(bindingParseStoredValue("1,2,3,4,5", n), 4);
    EXPECT_EQ(n[3], 4);
    EXPECT_EQ(bindingParseStoredValue("-2147483648,2147483647", n), 2);
    EXPECT_EQ(n[0], INT32_MIN);
    // One past the 32-bit range counts as damage and is not cut down to INT32_MAX.
    EXPECT_EQ(bindingParseStoredValue("2147483648", n), 0);
    EXPECT_EQ(n[0], -1);
}

TEST(Bindings, AssignWritesTheChosenSlotFillingGapsWithNone)
{
    ActionState action;
    bindingAssign(action, 0, {kBindingKey, 30});
    ASSERT_EQ(action.bindings.size(), 1u);
    EXPECT_EQ(stored(action), "1,30");
    bindingAssign(action, 0, {kBindingKey, 31});
    EXPECT_EQ(stored(action), "1,31") << "slot 0 of a one-binding action is replaced";
    bindingAssign(action, 1, {kBindingButton, 2});
    EXPECT_EQ(stored(action), "1,31,3,2");
    bindingAssign(action, 0, {kBindingPov, 1});
    EXPECT_EQ(stored(action), "4,1,3,2");
    // Slot 2 lies beyond the two pairs of the text, so this shows only that the first two bindings
    // are untouched.
    bindingAssign(action, 2, {kBindingPov, 2});
    EXPECT_EQ(stored(action), "4,1,3,2");

    ActionState empty;
    // Slot 0 did not exist yet and is filled with kind 0, code 0, so the key keeps the slot it was
    // given.
    bindingAssign(empty, 1, {kBindingKey, 30});
    EXPECT_EQ(stored(empty), "0,0,1,30");
}
