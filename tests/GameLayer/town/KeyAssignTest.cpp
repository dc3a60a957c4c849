// The key assignment service of the settings screens over a controller list
// of stand-in devices: the capture with its latches, the assignment, the
// names, the device entries, the snapshot across a rebuilt list, the save of
// every entry and the load's choice of the stored device.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "ApplicationLayer/Win32/Device/HumanInterface/KeyCodes.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"
#include "ApplicationLayer/Win32/Ini.h"
#include "GameLayer/GameConfig/KeyAssign.h"
#include "Platform/RemoteStorage.h"
#include "support/TestSupport.h"

namespace {

// A device whose inputs the test sets: (kind, code) -> value.
class KeyAssignDevice : public ksController {
public:
    KeyAssignDevice(std::uint8_t guid, std::int32_t kind, const char* name, int axes, int buttons, int povs)
        : ksController(instanceOf(guid, name), kind)
    {
        caps.axes = axes;
        caps.buttons = buttons;
        caps.povs = povs;
        usable = true;
        device = true;
    }
    float value(std::int32_t kind, std::int32_t code) const override
    {
        const auto found = values.find({kind, code});
        return found != values.end() ? found->second : 0.0f;
    }
    std::map<std::pair<std::int32_t, std::int32_t>, float> values;

protected:
    bool createDevice() override { return true; }

private:
    static ControllerInstance instanceOf(std::uint8_t guid, const char* name)
    {
        ControllerInstance instance;
        instance.instanceGuid[0] = guid;
        std::snprintf(instance.name, sizeof instance.name, "%s", name);
        return instance;
    }
};

std::string describeBinding(const ActionState& action, std::size_t k)
{
    if (k >= action.bindings.size())
        return "-";
    return std::to_string(action.bindings[k].kind) + "," + std::to_string(action.bindings[k].code);
}

class KeyAssign : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::remoteStorageSetFolder(storage.path());
        ksControllerManager& manager = ksControllerManagerGet();
        ksControllerManagerClear();
        pad = new KeyAssignDevice(1, kControllerJoystick, "Pad", 5, 10, 1);
        keyboard = new ksKeyboard(ControllerInstance{});
        ControllerInstance mouseInstance;
        mouseInstance.instanceGuid[0] = 3;
        mouse = new ksMouse(mouseInstance);
        mouse->caps.buttons = 8;
        manager.controllers = {pad, keyboard, mouse};
        manager.currentKeyboard = keyboard;
        manager.currentMouse = mouse;
        rebuild();
        bindEditSelectDevice(0);
        bindEditClearCapture();
    }
    void TearDown() override
    {
        ksControllerManagerClear();
        platform::remoteStorageSetFolder({});
    }
    // The sets rebuilt from the list and the settings file, as a device change does.
    static void rebuild() { ksControllerLoadBindings(); }
    static ControllerBindings& entry(int i) { return *ksControllerManagerGet().bindingSets.at(i); }
    static ControllerBindings& current() { return *ksControllerManagerGet().selected; }
    void pressKey(int code) { keyboard->keyState[code] = kInputDownBit; }
    void releaseKey(int code) { keyboard->keyState[code] = 0; }
    static std::u16string setting(const char16_t* section, const char16_t* key)
    {
        char16_t file[kIniPathLength];
        iniGetFileName(file);
        char16_t value[128];
        iniReadString(section, key, u"<missing>", value, 128, file);
        return value;
    }
    static std::u16string sectionOf(const ksController* device)
    {
        return u"Controller " + std::u16string(device->identifierText, device->identifierText + 38);
    }

    testsupport::TempDir storage;
    KeyAssignDevice* pad = nullptr;
    ksKeyboard* keyboard = nullptr;
    ksMouse* mouse = nullptr;
};

TEST_F(KeyAssign, AHeldInputIsCapturedOnlyAfterItsReleaseAndASecondOneAtOnce)
{
    pad->values[{kBindingButton, 2}] = 128.0f;
    bindEditBeginCapture();
    EXPECT_FALSE(bindEditPollCapture()) << "held when the capture began";
    pad->values[{kBindingButton, 5}] = 128.0f;
    ASSERT_TRUE(bindEditPollCapture()) << "a second button while the first is held";
    EXPECT_EQ(bindEditCapture().kind, kBindingButton);
    EXPECT_EQ(bindEditCapture().code, 5);

    bindEditBeginCapture();
    EXPECT_FALSE(bindEditPollCapture());
    pad->values[{kBindingButton, 2}] = 0.0f;
    pad->values[{kBindingButton, 5}] = 0.0f;
    EXPECT_FALSE(bindEditPollCapture()) << "released: nothing yet";
    pad->values[{kBindingButton, 2}] = 128.0f;
    ASSERT_TRUE(bindEditPollCapture()) << "pressed again";
    EXPECT_EQ(bindEditCapture().code, 2);
    for (const ActionState& action : current().actions)
        EXPECT_EQ(action.state, 2) << "each poll leaves the actions' state word at 2";
}

TEST_F(KeyAssign, AxisAndHatDirectionsAndNamedKeysAreCapturedAndNamelessKeysNever)
{
    struct Case {
        const char* name;
        std::int32_t kind, code;
        float level;
        std::int32_t wantKind, wantCode;
    };
    const Case cases[] = {
        {"Y positive past half", kBindingAxis, 3, 0.8f, kBindingAxis, 3},
        {"Ry negative", kBindingAxis, 8, 1.0f, kBindingAxis, 8},
        {"an axis at half is not pressed", kBindingAxis, 1, 0.5f, 0, 0},
        {"hat 0 left", kBindingPov, 2, 1.0f, kBindingPov, 2},
        {"a hat the pad lacks", kBindingPov, 4, 1.0f, 0, 0},
        {"a button past the count", kBindingButton, 10, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pad->values.clear();
        bindEditBeginCapture();
        EXPECT_FALSE(bindEditPollCapture()) << "every input is seen released once first";
        pad->values[{c.kind, c.code}] = c.level;
        EXPECT_EQ(bindEditPollCapture(), c.wantKind != 0);
        EXPECT_EQ(bindEditCapture().kind, c.wantKind);
        EXPECT_EQ(bindEditCapture().code, c.wantCode);
    }

    // Keys: one down before the capture began is taken by it; a fresh
    // press with a name is captured and wins over a device input of the
    // same frame; a key without a name is never captured.
    pad->values.clear();
    pressKey(keycode::kSpace);
    bindEditBeginCapture();
    EXPECT_FALSE(bindEditPollCapture());
    releaseKey(keycode::kSpace);
    constexpr int kNameless = 230;
    pressKey(kNameless);
    EXPECT_FALSE(bindEditPollCapture());
    pressKey(keycode::kEscape);
    pad->values[{kBindingButton, 1}] = 128.0f;
    ASSERT_TRUE(bindEditPollCapture());
    EXPECT_EQ(bindEditCapture().kind, kBindingKey);
    EXPECT_EQ(bindEditCapture().code, keycode::kEscape);
    char name[256];
    bindEditDescribeCaptured(name);
    EXPECT_STREQ(name, "Escape Key");

    // On the keyboard-and-mouse entry the device is not scanned.
    bindEditSelectDevice(1);
    bindEditBeginCapture();
    mouse->current.buttons[0] = kInputDownBit;
    ASSERT_GT(mouse->value(kBindingButton, 0), 0.5f);
    EXPECT_FALSE(bindEditPollCapture());
}

TEST_F(KeyAssign, AssignmentWritesTheChosenColumnAndTheCapturedBoundInputCountsAsAssigned)
{
    // The pad's defaults: row 14 (A button) is action 4 = button 0, none.
    bindEditCapture().kind = kBindingButton;
    bindEditCapture().code = 0;
    EXPECT_TRUE(bindEditIsAssigned()) << "the slot being edited holds it";
    bindEditCapture().code = 7;
    EXPECT_TRUE(bindEditIsAssigned()) << "START holds button 7";
    bindEditCapture().code = 9;
    EXPECT_FALSE(bindEditIsAssigned());

    ActionState& a = current().actions[keyRowAction(14)];
    a.value = 1.0f;
    a.state = 0x80;
    AssignKey(14, 1);
    EXPECT_EQ(describeBinding(a, 0), "3,0");
    EXPECT_EQ(describeBinding(a, 1), "3,9");
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.value, 0.0f);

    // A one-binding action: column 0 replaces the binding, column 1 appends;
    // an empty one gets an empty column 0 before column 1.
    ActionState& one = current().actions[keyRowAction(0)];
    one.bindings = {{kBindingAxis, 2}};
    AssignKey(0, 0);
    ASSERT_EQ(one.bindings.size(), 1u);
    EXPECT_EQ(describeBinding(one, 0), "3,9");
    bindEditCapture().code = 4;
    AssignKey(0, 1);
    EXPECT_EQ(describeBinding(one, 1), "3,4");
    ActionState& empty = current().actions[keyRowAction(1)];
    empty.bindings.clear();
    AssignKey(1, 1);
    EXPECT_EQ(describeBinding(empty, 0), "0,0");
    EXPECT_EQ(describeBinding(empty, 1), "3,4");

    // Out of range: nothing.
    const ControllerBindings before = current();
    AssignKey(20, 0);
    AssignKey(-1, 0);
    AssignKey(3, 2);
    for (int i = 0; i < kActionCount; ++i)
        EXPECT_EQ(current().actions[i].bindings.size(), before.actions[i].bindings.size()) << i;
}

TEST_F(KeyAssign, BindingAndDeviceNames)
{
    struct Case {
        int row, column;
        const char* name;
    };
    // Pad defaults: action 12 axis 2, action 6 button 2, action 0 hat up.
    const Case cases[] = {
        {10, 0, "Negative y Axis"}, {10, 1, "NONE"}, {22, 0, "Button 3"}, {5, 0, "POV 1 Up"},
        {30, 0, "POV 1 Up"},        {10, 2, "NONE"}, {10, -1, "NONE"},
    };
    for (const Case& c : cases) {
        char name[128];
        bindEditBindingName(c.row, c.column, name);
        EXPECT_STREQ(name, c.name) << c.row << "/" << c.column;
    }
    bindEditSelectDevice(1);
    char name[128];
    bindEditBindingName(24, 1, name); // action 4: K, Return
    EXPECT_STREQ(name, "Return Key");

    EXPECT_EQ(bindEditDeviceCount(), 2);
    EXPECT_EQ(std::u16string(bindEditDeviceName(0)), u"Pad");
    EXPECT_EQ(std::u16string(bindEditDeviceName(2)), u"None");
    EXPECT_EQ(std::u16string(bindEditDeviceName(-1)), u"None");
    EXPECT_TRUE(bindEditDeviceIsController(0));
    EXPECT_FALSE(bindEditDeviceIsController(1));
    EXPECT_EQ(bindEditCurrentDeviceIndex(), 1);
    bindEditSelectDevice(5);
    EXPECT_EQ(bindEditCurrentDeviceIndex(), 1) << "a missing entry changes nothing";

    // The reset: defaults everywhere and the keyboard-and-mouse entry current.
    bindEditSelectDevice(0);
    entry(0).actions[3].bindings = {{kBindingButton, 9}};
    entry(1).actions[4].bindings.clear();
    bindEditResetAll();
    EXPECT_EQ(&current(), &entry(1));
    EXPECT_EQ(describeBinding(entry(0).actions[3], 0), "4,3");
    EXPECT_EQ(describeBinding(entry(1).actions[4], 0), "1,37");
}

TEST_F(KeyAssign, TheSnapshotFollowsDevicesByIdentifierAcrossARebuiltList)
{
    bindEditSnapshot();
    EXPECT_FALSE(bindEditChanged());
    bindEditCapture().kind = kBindingButton;
    bindEditCapture().code = 9;
    AssignKey(14, 0);
    EXPECT_TRUE(bindEditChanged());
    bindEditCapture().code = 0;
    AssignKey(14, 0);
    EXPECT_FALSE(bindEditChanged()) << "set back to what it was";

    // The pad changed, then a second pad arrives: the sets are rebuilt (the
    // old records freed) with the new pad first.
    bindEditCapture().code = 9;
    AssignKey(14, 0);
    ASSERT_TRUE(bindEditSave());
    auto* second = new KeyAssignDevice(2, kControllerJoystick, "Second", 5, 10, 1);
    ksControllerManagerGet().controllers.insert(ksControllerManagerGet().controllers.begin(), second);
    rebuild();
    ASSERT_EQ(bindEditDeviceCount(), 3);
    EXPECT_EQ(entry(0).controller, second);
    EXPECT_TRUE(bindEditChanged()) << "the pad's saved change, matched by identifier";
    bindEditRestore();
    EXPECT_FALSE(bindEditChanged());
    EXPECT_EQ(describeBinding(entry(1).actions[keyRowAction(14)], 0), "3,0");

    // The pad goes: its snapshot entry is skipped.
    auto& controllers = ksControllerManagerGet().controllers;
    controllers.erase(controllers.begin() + 1);
    delete pad;
    pad = nullptr;
    rebuild();
    ASSERT_EQ(bindEditDeviceCount(), 2);
    EXPECT_FALSE(bindEditChanged()) << "the new pad was not kept, the mouse is unchanged";
    bindEditRestore();
}

TEST_F(KeyAssign, SaveWritesEveryEntryAndTheCurrentDeviceWhichTheLoadChoosesAgain)
{
    bindEditCapture().kind = kBindingButton;
    bindEditCapture().code = 9;
    AssignKey(14, 1); // on the pad
    bindEditSelectDevice(1);
    bindEditCapture().kind = kBindingKey;
    bindEditCapture().code = keycode::kEscape;
    AssignKey(14, 0); // on the keyboard and mouse
    ASSERT_TRUE(bindEditSave());
    EXPECT_EQ(setting(sectionOf(pad).c_str(), u"Input04"), u"3,0,3,9");
    EXPECT_EQ(setting(sectionOf(mouse).c_str(), u"Input04"), u"1,1,1,28");
    EXPECT_EQ(setting(u"System", u"Controller"), sectionOf(mouse).substr(11));

    // A second pad after the first in the list: the stored keyboard and
    // mouse stay chosen, then a stored pad is chosen by its identifier
    // rather than as the last pad of the list.
    auto* second = new KeyAssignDevice(2, kControllerJoystick, "Second", 5, 10, 1);
    ksControllerManagerGet().controllers.insert(ksControllerManagerGet().controllers.begin() + 1, second);
    rebuild();
    EXPECT_EQ(current().controller, static_cast<ksController*>(mouse));
    EXPECT_EQ(describeBinding(current().actions[4], 0), "1,1");
    bindEditSelectDevice(0);
    ASSERT_TRUE(bindEditSave());
    rebuild();
    EXPECT_EQ(current().controller, static_cast<ksController*>(pad));
    EXPECT_EQ(describeBinding(current().actions[4], 1), "3,9");

    // A stored device that is gone: the last pad takes its place.
    char16_t file[kIniPathLength];
    iniGetFileName(file);
    ASSERT_TRUE(iniWriteString(u"System", u"Controller", u"{gone}", file));
    rebuild();
    EXPECT_EQ(current().controller, static_cast<ksController*>(second));
}

} // namespace
