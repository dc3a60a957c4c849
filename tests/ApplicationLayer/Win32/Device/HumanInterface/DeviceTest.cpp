/*
 * Drives keyboard, mouse and game controller input from injected platform events to the values the
 * program reads. The fixture opens a real window on a temporary settings folder, brings it to the
 * front and starts the input port. Tests then inject events, call frame() to pump and read the
 * port once, and look at the port word, the sticks, the pointer record or the stored settings. The
 * controller manager and the pointer record are reached through global getters, so tests release
 * their keys and detach their controllers before they end.
 */
#include <gtest/gtest.h>

#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/KeyCodes.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Gamepad.h"
#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "Platform/Events.h"
#include "Platform/InputInjection.h"
#include "Platform/RemoteStorage.h"
#include "Platform/Window.h"
#include "support/TestSupport.h"

namespace {

// HID usage ids of the keys the tests press.
constexpr int kUsageK = 14;
constexpr int kUsageW = 26;
constexpr int kUsageS = 22;
constexpr int kUsageSpace = 44;
constexpr int kUsageL = 15;
constexpr int kUsageReturn = 40;
constexpr int kUsageNumpadEnter = 88;
constexpr int kUsageLeftAlt = 226;

// The section is "Controller " followed by the device's identifier in braces, the same text that
// the System section stores as the chosen controller.
constexpr char16_t kMouseSection[] = u"Controller {6f1d2b60-d5a0-11cf-bfc7-444553540000}";

class DeviceTest : public ::testing::Test {
protected:
    // The storage folder is set first so that settings read or written during start-up land in the
    // temporary folder. The port is started last, once the window is active and its messages are
    // handled.
    void SetUp() override
    {
        platform::remoteStorageSetFolder(storage.path());
        // The real window, windowed, in front: input counts only then.
        ASSERT_TRUE(libWinInit(1280, 720, 0, 0));
        activate(true);
        pump();
        hidInitPort(2);
    }

    static void activate(bool active)
    {
        platform::WindowMessage message;
        message.type = active ? platform::WindowMessageType::Activate : platform::WindowMessageType::KillFocus;
        // Handed straight to the window procedure and not queued, so the change of focus holds
        // before the next frame() runs.
        libWinProc(message);
    }
    // The temporary folder goes away with the fixture after this, so the platform must stop
    // pointing at it.
    void TearDown() override { platform::remoteStorageSetFolder({}); }

    // The event pump with every window message it queued handed to the
    // window procedure (device changes re-enumerate the controllers).
    void pump()
    {
        platform::pumpEvents();
        // Runs until the queue is empty, which also takes in messages queued while an earlier one
        // was handled.
        while (platform::pendingWindowMessages() > 0)
            libWinPumpMessage();
    }

    // One frame of input: the port word.
    std::uint32_t frame()
    {
        pump();
        hidReadPort(0);
        return hidGetPortButtons(0);
    }

    // Returns the port word of the frame in which the keys were down together. The second frame()
    // lets the port see the releases, so the next call starts with these keys up.
    std::uint32_t withKeys(std::initializer_list<int> usages)
    {
        for (int usage : usages)
            platform::injectKey(usage, true);
        const std::uint32_t buttons = frame();
        for (int usage : usages)
            platform::injectKey(usage, false);
        frame();
        return buttons;
    }

    std::u16string setting(const char16_t* section, const char16_t* key)
    {
        char16_t file[kIniPathLength];
        iniGetFileName(file);
        char16_t value[128];
        // The default text tells a key that is absent from one stored with an empty value.
        iniReadString(section, key, u"<missing>", value, 128, file);
        return value;
    }

    void store(const char16_t* section, const char16_t* key, const char16_t* value)
    {
        char16_t file[kIniPathLength];
        iniGetFileName(file);
        // A failed ASSERT leaves only store(), not the test that called it; the test is still
        // marked as failed.
        ASSERT_TRUE(iniWriteString(section, key, value, file));
    }

    testsupport::TempDir storage;
};

} // namespace

TEST_F(DeviceTest, KeysBecomePadButtonsAndSticks)
{
    EXPECT_EQ(withKeys({kUsageK}), 0x1000u);
    EXPECT_EQ(withKeys({kUsageReturn}), 0x1000u);
    EXPECT_EQ(withKeys({kUsageNumpadEnter}), 0x1000u);
    // Each key adds its own bit: 0x4000 for Space and 0x2000 for L.
    EXPECT_EQ(withKeys({kUsageSpace, kUsageL}), 0x6000u);
    // Alt+Enter belongs to the window.
    EXPECT_EQ(withKeys({kUsageLeftAlt, kUsageReturn}), 0u);
    EXPECT_EQ(withKeys({kUsageLeftAlt, kUsageNumpadEnter}), 0u);

    platform::injectKey(kUsageW, true);
    platform::injectKey(kUsageS, true);
    frame();
    std::uint8_t x = 0, y = 0;
    hidGetPortLeftStick(0, &x, &y);
    EXPECT_EQ(x, 128);
    EXPECT_EQ(y, 255); // W and S together: S wins
    // The port byte grows downward while the gamepad value grows upward, so the same push reads
    // 255 in one and -32767 in the other.
    EXPECT_EQ(hidGetGamepad(0).leftY, -32767);
    platform::injectKey(kUsageW, false);
    platform::injectKey(kUsageS, false);
    frame();
    hidGetPortLeftStick(0, &x, &y);
    // At rest y is 127, whereas x rests at 128.
    EXPECT_EQ(y, 127);
}

TEST_F(DeviceTest, KeyIsTakenOncePerPress)
{
    platform::injectKey(kUsageK, true);
    frame();
    EXPECT_TRUE(ksKeyboardTakeKey(keycode::kK));
    EXPECT_FALSE(ksKeyboardTakeKey(keycode::kK));
    frame(); // still held: the press stays taken
    EXPECT_FALSE(ksKeyboardTakeKey(keycode::kK));
    EXPECT_FALSE(ksKeyboardTakeKey(keycode::kL));
    // 300 lies past the 256 entries of the key table and must read as not pressed.
    EXPECT_FALSE(ksKeyboardTakeKey(300));
    platform::injectKey(kUsageK, false);
    frame();
    // Once a frame has seen the key up, the next press can be taken again.
    platform::injectKey(kUsageK, true);
    frame();
    EXPECT_TRUE(ksKeyboardTakeKey(keycode::kK));
    platform::injectKey(kUsageK, false);
    frame();
}

TEST_F(DeviceTest, ATapBetweenTwoFramesCountsInExactlyOneFrame)
{
    // Key: down and up before the frame reads it.
    platform::injectKey(kUsageK, true);
    platform::injectKey(kUsageK, false);
    EXPECT_EQ(frame(), 0x1000u);
    EXPECT_TRUE(ksKeyboardTakeKey(keycode::kK));
    // The press shows for one frame although the key was up again before that frame ran; the
    // release takes effect in the next one.
    EXPECT_EQ(frame(), 0u);
    EXPECT_FALSE(ksKeyboardTakeKey(keycode::kK));

    // Mouse: a click within one frame is a press, then a release and click.
    MouseState& pointer = mouseStateGet();
    platform::injectMouseInWindow(true);
    platform::injectMouseMotion(10, 10, 0, 0);
    // The pointer stays hidden for three frames after the window gains focus, so the click is
    // injected only after a fourth.
    for (int i = 0; i < 4; ++i)
        frame();
    platform::injectMouseButton(platform::kMouseLeft, true, 10, 10);
    platform::injectMouseButton(platform::kMouseLeft, false, 10, 10);
    // The click is spread over frames: pressed and held in the first, clicked without held in the
    // second, nothing in the third.
    frame();
    EXPECT_TRUE(pointer.pressed[0]);
    EXPECT_TRUE(pointer.held[0]);
    frame();
    EXPECT_FALSE(pointer.held[0]);
    EXPECT_TRUE(pointer.clicked[0]);
    frame();
    EXPECT_FALSE(pointer.pressed[0] || pointer.held[0] || pointer.clicked[0]);

    // Game controller (taking over: no device was chosen): its press and
    // release each reach the pump, neither a frame.
    store(u"System", u"Controller", u"");
    const int id = platform::virtualControllerAttach(true, 0, 0, 0);
    ASSERT_GE(id, 0);
    pump();
    const int south = static_cast<int>(platform::PadButton::South);
    platform::virtualControllerButton(id, south, true);
    // Pumping between press and release lets each change reach the device state separately,
    // without a port read that would use up the press.
    pump();
    platform::virtualControllerButton(id, south, false);
    pump();
    EXPECT_EQ(frame(), 0x1000u);
    EXPECT_EQ(frame(), 0u);
    ASSERT_TRUE(platform::virtualControllerDetach(id));
    // Handles the removal message now, so the controller is out of the list before the next test
    // begins.
    pump();
}

TEST_F(DeviceTest, FirstStartWritesTheDefaultBindings)
{
    const ksControllerManager& manager = ksControllerManagerGet();
    ASSERT_EQ(manager.bindingSets.size(), 1u); // the mouse's set; the keyboard has none
    EXPECT_EQ(manager.selected->controller, static_cast<ksController*>(manager.currentMouse));
    EXPECT_EQ(setting(u"System", u"Controller"), u"{6f1d2b60-d5a0-11cf-bfc7-444553540000}");
    // The number in the key is the index of the action: Input04 holds the default of action 4.
    EXPECT_EQ(setting(kMouseSection, u"Input04"), u"1,37,1,28");
    EXPECT_EQ(setting(kMouseSection, u"Input08"), u"1,15,0,13");
    EXPECT_EQ(setting(kMouseSection, u"Input19"), u"1,77,0,0");
    // The list: keyboard before mouse.
    ASSERT_EQ(ksControllerGetCount(), 2);
    EXPECT_EQ(ksControllerGet(0)->deviceKind, kControllerKeyboard);
    EXPECT_EQ(std::u16string(ksControllerGetName(1)), u"Mouse");
    EXPECT_EQ(ksControllerGetName(2), nullptr);
}

TEST_F(DeviceTest, EditedBindingsLoadBackAndDamagedOnesFallBack)
{
    store(kMouseSection, u"Input04", u"1,57");      // decide on Space (Return stays)
    store(kMouseSection, u"Input05", u"zz,1");      // damaged: L and Backspace stay
    store(kMouseSection, u"Input06", u"1,999,1,2"); // past the key table: O and Space stay
    store(kMouseSection, u"Input07", u"9,9");       // unknown kind
    // Stored lines are read when the port starts, so it is started again after the edits.
    hidInitPort(2);
    // Space now drives two actions: the edited Input04, and Input06, whose second default is also
    // Space (code 57).
    EXPECT_EQ(withKeys({kUsageSpace}), 0x1000u | 0x4000u);
    // K was the first default of Input04, code 37, and was replaced by 57. The stored line named
    // one pair, so Return in the second slot still works below.
    EXPECT_EQ(withKeys({kUsageK}), 0u);
    EXPECT_EQ(withKeys({kUsageReturn}), 0x1000u);
    EXPECT_EQ(withKeys({kUsageL}), 0x2000u);
    // Written back as loaded: the damaged lines hold the defaults again.
    EXPECT_EQ(setting(kMouseSection, u"Input04"), u"1,57,1,28");
    EXPECT_EQ(setting(kMouseSection, u"Input05"), u"1,38,1,14");
    // The second pair, 1,2, was valid by itself, yet it is not applied: a bad pair makes the line
    // keep both defaults.
    EXPECT_EQ(setting(kMouseSection, u"Input06"), u"1,24,1,57");
    EXPECT_EQ(setting(kMouseSection, u"Input07"), u"1,23,1,157");
}

TEST_F(DeviceTest, ControllerPluggedInWhileRunningTakesOverAndUnpluggingFallsBack)
{
    // No device chosen yet (a player who chose the keyboard keeps it): the
    // first set of the list, a game controller when one is attached.
    store(u"System", u"Controller", u"");
    const int id = platform::virtualControllerAttach(true, 0, 0, 0);
    ASSERT_GE(id, 0);
    pump(); // arrival: the devices are enumerated again
    ksControllerManager& manager = ksControllerManagerGet();
    ASSERT_EQ(ksControllerGetCount(), 3);
    ksController* pad = ksControllerGet(0);
    EXPECT_EQ(pad->deviceKind, kControllerJoystick); // game controllers sort first
    EXPECT_EQ(manager.selected->controller, pad);
    EXPECT_EQ(pad->axisCount(), 5);
    EXPECT_EQ(pad->buttonCount(), 10);
    EXPECT_EQ(pad->povCount(), 1);
    // For 5 axes and 10 buttons this is (1 + 20 + 10) * 2 + 50 = 112.
    EXPECT_EQ(pad->sortPriority, (1 + 4 * 5 + 10) * 2 + 50);

    // The identifier is 38 characters long, 36 and two braces. "Controller " has 11, so substr(11)
    // below gives the bare identifier again.
    const std::u16string section = u"Controller " + std::u16string(pad->identifierText, pad->identifierText + 38);
    EXPECT_EQ(setting(u"System", u"Controller"), section.substr(11));
    EXPECT_EQ(setting(section.c_str(), u"Input04"), u"3,0,0,0");

    const int kSouth = static_cast<int>(platform::PadButton::South);
    const int kDpadLeft = static_cast<int>(platform::PadButton::DpadLeft);
    const int kBack = static_cast<int>(platform::PadButton::Back);
    platform::virtualControllerButton(id, kSouth, true);
    platform::virtualControllerButton(id, kDpadLeft, true);
    platform::virtualControllerButton(id, kBack, true);
    platform::virtualControllerAxis(id, static_cast<int>(platform::PadAxis::LeftX), 32767);
    platform::virtualControllerAxis(id, static_cast<int>(platform::PadAxis::RightY), -32768);
    // One bit for each of the three buttons; the sticks do not appear in the port word.
    EXPECT_EQ(frame(), 0x1000u | 0x0004u | 0x0020u);
    std::uint8_t x = 0, y = 0;
    hidGetPortLeftStick(0, &x, &y);
    EXPECT_EQ(x, 255);
    EXPECT_EQ(y, 127);
    hidGetPortRightStick(0, &x, &y);
    EXPECT_EQ(x, 128);
    EXPECT_EQ(y, 0); // pushed up
    // The keyboard does not drive the controller's set.
    EXPECT_EQ(withKeys({kUsageL}), 0x1000u | 0x0004u | 0x0020u);

    ASSERT_TRUE(platform::virtualControllerDetach(id));
    pump();
    EXPECT_EQ(ksControllerGetCount(), 2);
    EXPECT_EQ(manager.selected->controller, static_cast<ksController*>(manager.currentMouse));
    // The buttons were never released before the unplugging, so a word of 0 shows that the removed
    // device's last state is not carried on.
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(withKeys({kUsageK}), 0x1000u);
}

TEST_F(DeviceTest, PlainJoystickKeepsItsOwnAxesButtonsAndHats)
{
    store(u"System", u"Controller", u""); // no device chosen: the stick takes over
    const int id = platform::virtualControllerAttach(false, 4, 12, 1);
    ASSERT_GE(id, 0);
    pump();
    ksController* stick = ksControllerGet(0);
    ASSERT_EQ(stick->deviceKind, kControllerJoystick);
    // One bit per axis from bit 0 up; four axes set the lowest four.
    EXPECT_EQ(stick->axisMask, 0x0Fu); // X, Y, Z, Rx
    EXPECT_EQ(stick->sortPriority, (1 + 4 * 4 + 12) * 2 + 50);

    // A diagonal presses two directions of the hat, which gives two of the three bits expected
    // below; button 7 gives the third.
    platform::virtualControllerHat(id, 0, platform::kHatDown | platform::kHatRight);
    platform::virtualControllerButton(id, 7, true);
    EXPECT_EQ(frame(), 0x0002u | 0x0008u | 0x0010u);
    platform::virtualControllerAxis(id, 1, 32767); // Y down: left stick y negative
    frame();
    EXPECT_EQ(hidGetGamepad(0).leftY, -32767);
    ASSERT_TRUE(platform::virtualControllerDetach(id));
    pump();
}

TEST_F(DeviceTest, HatAnglesAxesAndButtonsGiveBindingValues)
{
    ControllerInstance instance;
    ksJoystick stick(instance);
    // The stick is built from an empty instance, so the test sets by hand which axes it has.
    stick.axisMask = 0x1F; // no Rz
    struct Hat {
        std::int32_t angle;
        bool up, down, left, right;
    };
    // Angles are hundredths of a degree clockwise from up, and -1 is a centred hat. Exact
    // diagonals give two directions, but angles off the grid give one: 10000 reads as down alone
    // and 35000 as up alone.
    const Hat hats[] = {
        {-1, false, false, false, false}, {0, true, false, false, false},    {4500, true, false, false, true},
        {9000, false, false, false, true}, {10000, false, true, false, false}, {13500, false, true, false, true},
        {18000, false, true, false, false}, {22500, false, true, true, false}, {27000, false, false, true, false},
        {31500, true, false, true, false}, {35000, true, false, false, false},
    };
    for (const Hat& h : hats) {
        stick.state.povs[1] = h.angle;
        // The code is hat * 4 plus the direction in the order up, down, left, right, so hat 1 owns
        // the codes 4 to 7.
        EXPECT_EQ(stick.value(kBindingPov, 4) != 0.0f, h.up) << h.angle;
        EXPECT_EQ(stick.value(kBindingPov, 5) != 0.0f, h.down) << h.angle;
        EXPECT_EQ(stick.value(kBindingPov, 6) != 0.0f, h.left) << h.angle;
        EXPECT_EQ(stick.value(kBindingPov, 7) != 0.0f, h.right) << h.angle;
    }
    // 16 is the first code past the four hats and reads as 0.
    EXPECT_EQ(stick.value(kBindingPov, 16), 0.0f);

    stick.state.axes[5] = 0;
    // Raw 0 would be a full push to the negative side, so the 0 here comes from the axis mask and
    // not from the position.
    EXPECT_EQ(stick.value(kBindingAxis, 10), 0.0f); // Rz is absent
    EXPECT_EQ(stick.value(kBindingAxis, 11), 0.0f);
    stick.state.axes[0] = 0; // X fully negative
    // Axis codes are axis * 2 for the negative direction and one more for the positive. The raw
    // centre is 32768, and a push in one direction leaves the other at 0.
    EXPECT_EQ(stick.value(kBindingAxis, 0), 1.0f);
    EXPECT_EQ(stick.value(kBindingAxis, 1), 0.0f);
    stick.state.axes[0] = 32768 + 16384; // half way positive: (0.5 - 0.3) / 0.7
    EXPECT_NEAR(stick.value(kBindingAxis, 1), 0.2857f, 0.0001f);
    stick.state.axes[0] = 32768 + 8192; // inside the dead zone
    // 8192 of 32768 is a quarter of the way, below the dead zone of 0.3.
    EXPECT_EQ(stick.value(kBindingAxis, 1), 0.0f);
    stick.state.buttons[3] = 0x80;
    // A button gives its raw byte, 0x80, as a number and not 1, so callers should test for
    // non-zero.
    EXPECT_EQ(stick.value(kBindingButton, 3), 128.0f);
    EXPECT_EQ(stick.value(kBindingButton, 32), 0.0f);
    EXPECT_EQ(stick.value(kBindingKey, 500), 0.0f);
}

TEST_F(DeviceTest, BindingsAndKeysAreDescribed)
{
    const ksControllerManager& manager = ksControllerManagerGet();
    ControllerInstance instance;
    ksJoystick stick(instance);
    struct Case {
        const ksController* controller;
        std::int32_t kind, code;
        const char* text;
    };
    // Codes count from 0 and the texts from 1: button 1 is "Button 2", and POV code 6 is hat 1,
    // direction left. Axis code 7 is axis 3, positive. Codes past the axes and unknown kinds give
    // an empty text, while a key without a name still gets the " Key" ending.
    const Case cases[] = {
        {&stick, kBindingAxis, 7, "Positive x Rot"},
        {&stick, kBindingAxis, 2, "Negative y Axis"},
        {&stick, kBindingAxis, 12, ""},
        {&stick, kBindingPov, 6, "POV 2 Left"},
        {&stick, kBindingButton, 1, "Button 2"},
        {manager.currentMouse, kBindingButton, 1, "#I[541] Button"},
        {&stick, kBindingKey, keycode::kK, "K Key"},
        {&stick, kBindingKey, keycode::kReturn, "Return Key"},
        {&stick, kBindingKey, keycode::kSpace, "Space Key"},
        {&stick, kBindingKey, keycode::kNumpad7, "Numpad 7 Key"},
        {&stick, kBindingKey, keycode::kSemicolon, "; Key"},
        {&stick, kBindingKey, keycode::kUp, "Up Key"},
        {&stick, kBindingKey, 255, " Key"},
        {&stick, kBindingNone, 13, ""},
        {&stick, 9, 1, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that an empty description has to be written and cannot pass by
        // leaving the buffer alone.
        char text[64] = "unchanged";
        ksControllerDescribeInput(c.controller, c.kind, c.code, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.kind << "," << c.code;
    }
}

TEST_F(DeviceTest, PointerRecordFollowsTheMouseInVirtualUnits)
{
    MouseState& pointer = mouseStateGet();
    float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, screenWidth = 0, screenHeight = 0;
    libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &screenWidth, &screenHeight);
    ASSERT_GT(drawWidth, 0.0f);
    // Cut to whole pixels because the injected position is an integer; the expected values below
    // are worked out from the same cut numbers.
    const int cursorX = static_cast<int>(centreX);
    const int cursorY = static_cast<int>(drawHeight / 4);
    platform::injectMouseInWindow(true);
    platform::injectMouseMotion(cursorX, cursorY, 5, 0);
    for (int i = 0; i < 4; ++i)
        frame();
    // The pointer is scaled to a space of 1920 by 1080. In a drawing area 1280 wide, cursor 640
    // becomes 960.
    EXPECT_FLOAT_EQ(pointer.x, cursorX * 1920.0f / drawWidth);
    EXPECT_FLOAT_EQ(pointer.y, cursorY * 1080.0f / drawHeight);

    platform::injectMouseButton(platform::kMouseRight, true, cursorX, cursorY);
    frame();
    EXPECT_TRUE(pointer.pressed[1]);
    EXPECT_TRUE(pointer.held[1]);
    EXPECT_EQ(pointer.rightRaw & 0x80, 0x80);
    platform::injectMouseButton(platform::kMouseRight, false, cursorX, cursorY);
    frame();
    EXPECT_TRUE(pointer.clicked[1]);
    EXPECT_TRUE(pointer.tap[1]);

    // Three wheel notches forward in one frame.
    platform::injectMouseWheel(3);
    frame();
    // The record keeps only the direction, not the number of notches, and forward is negative.
    EXPECT_EQ(pointer.wheel, -1);

    // Windowed with the cursor outside the client area: absent, buttons up.
    platform::injectMouseButton(platform::kMouseLeft, true, cursorX, cursorY);
    platform::injectMouseInWindow(false);
    frame();
    EXPECT_FLOAT_EQ(pointer.x, -1.0f);
    // The left button is physically down at this point, but a press outside the client area does
    // not count.
    EXPECT_FALSE(pointer.held[0]);

    // Losing the focus hides the pointer too, and so does the wait after it.
    platform::injectMouseButton(platform::kMouseLeft, false, cursorX, cursorY);
    // Released and back inside, so the focus alone can hide the pointer in the next check.
    platform::injectMouseInWindow(true);
    activate(false);
    frame();
    EXPECT_FLOAT_EQ(pointer.x, -1.0f);
    activate(true);
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_FLOAT_EQ(pointer.x, -1.0f) << i;
    }
    // The fourth frame after the focus returns is the first to show the pointer again.
    frame();
    EXPECT_GE(pointer.x, 0.0f);
}

TEST_F(DeviceTest, InputReadsAllUpWhileTheWindowIsInTheBackground)
{
    platform::injectKey(kUsageK, true);
    activate(false);
    EXPECT_EQ(frame(), 0u);
    activate(true);
    // The key was held all along, so it counts again in the first frame after the window returns,
    // without a new press.
    EXPECT_EQ(frame(), 0x1000u);
    platform::injectKey(kUsageK, false);
    frame();

    // A tap in the background is not kept for later.
    activate(false);
    platform::injectKey(kUsageK, true);
    platform::injectKey(kUsageK, false);
    // The frame in the background has to drop the tap; otherwise the rule that keeps a short tap
    // for the next frame would report it after the return.
    EXPECT_EQ(frame(), 0u);
    activate(true);
    EXPECT_EQ(frame(), 0u);
}
