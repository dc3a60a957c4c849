// The options screen on its fixture layout in the booted game, opened with a
// test link and from the town: the volumes heard at once and restored by a
// discard, the save of the option bytes, the window and the settings file,
// the defaults, the key assignment through the keyboard and the pictures of
// its three tabs. The add-on list with a test link: its switches, their save
// into the system data and the enabled add-ons, and its contents list.
#include "TownGame.h"

#include "FrameCapture.h"

#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"
#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/GameConfig/KeyAssign.h"
#include "GameLayer/mainMenu/AddOnList.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/front/AddonState.h"
#include "GameLayer/system/SystemData.h"
#include "Platform/Window.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "SystemLayer/sound/SoundHelpers.h"

using namespace towngame;

namespace {

constexpr int kOptionUsageF = 9;
constexpr int kOptionUsageK = 14;
constexpr int kOptionUsageNextTab = 51; // ';', pad 0x200
constexpr int kOptionKeyF = 33;

class Options : public TownTest {
protected:
    void SetUp() override
    {
        TownTest::SetUp();
        for (int i = 0; i < 8; ++i) {
            options_[i] = progGetOption(i);
            progSetOption(i, i == 1 ? 80 : i == 2 || i == 3 ? 60 : 0);
        }
        progApplySoundVolumes();
        libWinGetClientSize(&width_, &height_);
    }
    void TearDown() override
    {
        EXPECT_EQ(optionGetWork(), nullptr) << "a test left the options open";
        bindEditResetAll(); // the keyboard current again
        // Closed for the next test whatever the state: back out and say yes.
        for (int i = 0; i < 40 && optionGetWork() != nullptr; ++i) {
            if (VxMessageBoxGetWork() != nullptr) {
                frames(12);
                press({kUsageLeft});
                press({kUsageReturn});
            } else {
                press({kUsageBackspace});
            }
        }
        framesUntil([] { return optionGetWork() == nullptr && VxMessageBoxGetWork() == nullptr; });
        // The window and the bindings as the next test expects them.
        libWinSetFullScreenMode(0);
        libWinSetWindowSize(width_, height_, true);
        libWinSaveGraphicsIni();
        bindEditResetAll();
        bindEditSave();
        // The option bytes as the other tests of the program found them.
        for (int i = 0; i < 8; ++i)
            progSetOption(i, options_[i]);
        progApplySoundVolumes();
        TownTest::TearDown();
    }

    static OptionWork* work() { return optionGetWork(); }
    static std::int32_t row() { return work()->cursor.top + work()->cursor.row; }

    // Opens the screen with a test link and waits until it takes input.
    ::testing::AssertionResult open()
    {
        screenLinkPrepare(&link_, nullptr);
        if (!optionOpen(&link_, 0))
            return ::testing::AssertionFailure() << "refused";
        if (!framesUntil([] { return work() != nullptr && work()->layout != nullptr && !popupAnimIsBusy(&work()->anim); }))
            return ::testing::AssertionFailure() << "never built";
        frames(2);
        return ::testing::AssertionSuccess();
    }
public:
    // The question box, once it takes keys: yes (left, decide) or no (decide, the default).
    static ::testing::AssertionResult answer(bool yes, const char* expected = nullptr)
    {
        if (!framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }))
            return ::testing::AssertionFailure() << "no question";
        if (expected != nullptr && std::string(VxMessageBoxGetWork()->message) != expected)
            return ::testing::AssertionFailure() << "asked " << VxMessageBoxGetWork()->message;
        frames(12);
        const std::string asked = VxMessageBoxGetWork()->message;
        if (yes)
            press({kUsageLeft});
        press({kUsageReturn});
        // Gone, or another question in its place.
        if (!framesUntil([&asked] {
                const VxMessageBoxWork* box = VxMessageBoxGetWork();
                return box == nullptr || box->ready == 0 || asked != box->message;
            }))
            return ::testing::AssertionFailure() << "the question stayed";
        frame();
        return ::testing::AssertionSuccess();
    }
protected:
    ::testing::AssertionResult closed()
    {
        if (!framesUntil([] { return work() == nullptr; }))
            return ::testing::AssertionFailure() << "still open in state " << work()->state;
        if (link_.done != 1 || link_.open != 0)
            return ::testing::AssertionFailure() << "the link was not told";
        return ::testing::AssertionSuccess();
    }
    // A windowed game takes no button of a pointer outside its window: the
    // pointer comes in over the place first.
    static void clickAt(float x, float y)
    {
        pointTo(x, y);
        click(x, y);
    }
    static void chooseTab(int tab)
    {
        clickAt(kOptionTabX + kOptionTabWidth * tab + 100.0f, kOptionTabY + 30.0f);
        frame();
    }
    static std::u16string setting(const char16_t* section, const char16_t* key)
    {
        char16_t file[kIniPathLength];
        iniGetFileName(file);
        char16_t value[128];
        iniReadString(section, key, u"<missing>", value, 128, file);
        return value;
    }
    static std::u16string keyboardSection()
    {
        const ksController* mouse = ksControllerManagerGet().currentMouse;
        return u"Controller " + std::u16string(mouse->identifierText, mouse->identifierText + 38);
    }

    ScreenLink link_{};
    float width_ = 0, height_ = 0;
    int options_[8] = {};
};

TEST_F(Options, AMusicGaugeMovedByKeyAndClickIsHeardAtOnceAndADiscardRestoresIt)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(work()->tab, kOptionTabVideo);
    EXPECT_EQ(row(), kOptionRowResolution);
    chooseTab(kOptionTabSoundGame);
    ASSERT_EQ(work()->tab, kOptionTabSoundGame);
    press({kUsageDown});
    press({kUsageDown});
    ASSERT_EQ(row(), kOptionRowMusic);

    press({kUsageRight});
    EXPECT_EQ(progGetOption(2), 80);
    EXPECT_FLOAT_EQ(sndGetBgmVolume(), 0.8f);
    press({kUsageRight});
    press({kUsageRight});
    EXPECT_EQ(progGetOption(2), 100) << "five levels at most";
    clickAt(kOptionGaugeSegmentX + kOptionGaugeStep + 50.0f, kOptionGaugeY[2] + 20.0f); // segment 2
    EXPECT_EQ(progGetOption(2), 40);
    EXPECT_FLOAT_EQ(sndGetBgmVolume(), 0.4f);
    clickAt(kOptionGaugeLeftX + 50.0f, kOptionGaugeY[2] + 20.0f);
    EXPECT_EQ(progGetOption(2), 20);

    // Leaving asks to save; no, then yes to the discard.
    press({kUsageBackspace});
    ASSERT_TRUE(answer(false, "<127>"));
    ASSERT_TRUE(answer(true, "<128>"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(progGetOption(2), 60);
    EXPECT_FLOAT_EQ(sndGetBgmVolume(), 0.6f);
}

TEST_F(Options, SavingSizesTheWindowWritesTheSettingsAndExclusiveKeepsTheSize)
{
    // The offscreen desktop is 1024 x 768: only the four entries up to
    // 1024 x 576 are offered, and the row walks them with wrapping. Screen
    // index i is table entry 9 - i: 6 is 1024 x 576, 9 the game's 640 x 360.
    ASSERT_EQ(configResolutionFirst(), 6);
    ASSERT_EQ(width_, 640.0f);
    ASSERT_TRUE(open());
    ASSERT_EQ(work()->edited[kOptionRowResolution], 9);
    for (int expected : {6, 7, 8, 9, 6}) {
        press({kUsageRight});
        EXPECT_EQ(work()->edited[kOptionRowResolution], expected);
    }
    EXPECT_EQ(platform::windowClientSize().width, 640) << "nothing applies before the save";
    press({kUsageBackspace});
    ASSERT_TRUE(answer(true, "<127>"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(platform::windowClientSize().width, 1024);
    EXPECT_EQ(platform::windowClientSize().height, 576);
    EXPECT_EQ(setting(u"GRAPHICS", u"Width"), u"1024");
    EXPECT_EQ(setting(u"GRAPHICS", u"FullScreen"), u"0");
    EXPECT_EQ(setting(keyboardSection().c_str(), u"Input04"), u"1,37,1,28") << "the device sections are written";

    // Exclusive full screen with another resolution: the mode is saved, the
    // size stays.
    ASSERT_TRUE(open());
    EXPECT_EQ(work()->edited[kOptionRowResolution], 6);
    press({kUsageRight});
    press({kUsageDown});
    ASSERT_EQ(row(), kOptionRowWindowMode);
    press({kUsageRight});
    EXPECT_EQ(work()->edited[kOptionRowWindowMode], 1);
    press({kUsageBackspace});
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(closed());
    EXPECT_EQ(libWinGetFullScreenMode(), 1);
    EXPECT_EQ(setting(u"GRAPHICS", u"FullScreen"), u"1");
    EXPECT_EQ(setting(u"GRAPHICS", u"Width"), u"1024");
}

TEST_F(Options, DefaultsAskOnLeavingAndLeavingWithoutAChangeClosesAtOnce)
{
    ASSERT_TRUE(open());
    press({kUsageBackspace});
    EXPECT_TRUE(closed()) << "no change: no question";
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr);

    // Every value already at its default but the bindings reset: the save
    // question comes, and its no and discard restore nothing but the bindings.
    for (int i = 0; i < 8; ++i)
        progSetOption(i, std::vector<int>{0, 80, 60, 60, 0, 0, 0, 1}[i]);
    ASSERT_TRUE(open());
    press({kUsageSpace});
    ASSERT_TRUE(answer(true, "Return all settings to default?"));
    EXPECT_EQ(work()->bindingsChanged, 1);
    EXPECT_EQ(work()->edited[kOptionRowResolution], 6) << "1280 x 720 does not fit: the largest that does";
    press({kUsageBackspace});
    ASSERT_TRUE(answer(false, "<127>"));
    ASSERT_TRUE(answer(true, "<128>"));
    ASSERT_TRUE(closed());
}

TEST_F(Options, KeysAreCapturedAfterThePromptsFirstFramesAndAConflictAsksFirst)
{
    ASSERT_TRUE(open());
    chooseTab(kOptionTabDevice);
    ASSERT_EQ(row(), kOptionRowDevice);
    EXPECT_EQ(work()->edited[kOptionRowDevice], 1) << "the keyboard and mouse, the only device";
    press({kUsageReturn});
    ASSERT_EQ(work()->state, kOptionKeyAssign);
    frame();
    ASSERT_EQ(optionKeyState(), kOptionKeyChoose);

    // Row 0, the left stick's up (action 12, W): a tap during the prompt's
    // first 30 frames is not taken, a key pressed later is.
    press({kUsageReturn});
    ASSERT_EQ(optionKeyState(), kOptionKeyPrompt);
    press({kOptionUsageF});
    frames(30);
    EXPECT_EQ(optionKeyState(), kOptionKeyPrompt);
    press({kOptionUsageF});
    ASSERT_EQ(optionKeyState(), kOptionKeyChoose);
    EXPECT_STREQ(work()->keyNames[0][0], "F Key");
    EXPECT_EQ(work()->bindingsChanged, 1);
    const ActionState& action = ksControllerGetSelectedBindings()->actions[12];
    EXPECT_EQ(action.bindings[0].kind, kBindingKey);
    EXPECT_EQ(action.bindings[0].code, kOptionKeyF) << "stored as its DirectInput code";

    // K is the A button's: the question, and no keeps the binding.
    press({kUsageReturn});
    frames(31);
    press({kOptionUsageK});
    ASSERT_TRUE(answer(false, "K Key is already assigned.\nAre you sure want to continue?"));
    EXPECT_EQ(action.bindings[0].code, kOptionKeyF);
    EXPECT_EQ(optionKeyState(), kOptionKeyChoose);

    // The right button cancels the prompt.
    press({kUsageReturn});
    ASSERT_EQ(optionKeyState(), kOptionKeyPrompt);
    int wx = 0, wy = 0;
    toWindow(960, 540, &wx, &wy);
    platform::injectMouseButton(platform::kMouseRight, true, wx, wy);
    frame();
    platform::injectMouseButton(platform::kMouseRight, false, wx, wy);
    frame();
    EXPECT_EQ(optionKeyState(), kOptionKeyChoose);

    // Back to the list, leave and save: the binding reaches the settings file.
    press({kUsageBackspace});
    frame();
    EXPECT_EQ(work()->state, kOptionList);
    press({kUsageBackspace});
    ASSERT_TRUE(answer(true, "<127>"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(setting(keyboardSection().c_str(), u"Input12"), u"1,33,0,0");
}

TEST_F(Options, TheThreeTabsAsDrawnAndTheTownOpensTheScreen)
{
    ASSERT_TRUE(open());
    frames(3);
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/town/frame", "options_video", 16));
    press({kOptionUsageNextTab});
    frames(3);
    EXPECT_EQ(work()->tab, kOptionTabDevice);
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/town/frame", "options_device", 16));
    press({kOptionUsageNextTab});
    frames(3);
    EXPECT_EQ(work()->tab, kOptionTabSoundGame);
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/town/frame", "options_sound", 16));
    press({kUsageBackspace});
    ASSERT_TRUE(closed());

    // The town's system list, its options entry.
    ASSERT_TRUE(enterTown());
    chooseMainEntry(9);
    ASSERT_TRUE(untilTownState(kTownStateSystemList));
    for (int i = 0; i < 3; ++i)
        press({kUsageRight});
    ASSERT_EQ(town()->lists[kTownListSystem].cursor.top + town()->lists[kTownListSystem].cursor.row, 3);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return work() != nullptr && work()->layout != nullptr; }));
    EXPECT_EQ(work()->argument, 0);
    frames(3);
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return work() == nullptr; }));
    EXPECT_TRUE(untilTownState(kTownStateSystemList));
}

TEST_F(Options, AControllerChosenOnTheDeviceRowTakesAButtonAfterItsReleaseAndIsChosenAgainAfterARebuild)
{
    const int pad = platform::virtualControllerAttach(true, 0, 0, 0);
    ASSERT_GE(pad, 0);
    frames(2); // its arrival rebuilds the binding sets
    ASSERT_EQ(bindEditDeviceCount(), 2);
    EXPECT_FALSE(bindEditDeviceIsController(bindEditCurrentDeviceIndex())) << "the chosen keyboard stays";
    // Once the controller is current, its buttons drive the screen.
    auto padPress = [pad](platform::PadButton button) {
        platform::virtualControllerButton(pad, static_cast<int>(button), true);
        frame();
        platform::virtualControllerButton(pad, static_cast<int>(button), false);
        frame();
    };

    ASSERT_TRUE(open());
    chooseTab(kOptionTabDevice);
    press({kUsageLeft});
    EXPECT_EQ(work()->edited[kOptionRowDevice], 0);
    EXPECT_TRUE(bindEditDeviceIsController(bindEditCurrentDeviceIndex())) << "made current at once";
    padPress(platform::PadButton::South);
    frame();
    ASSERT_EQ(optionKeyState(), kOptionKeyChoose);
    padPress(platform::PadButton::DpadDown);
    padPress(platform::PadButton::DpadDown);
    EXPECT_EQ(work()->keyCursor.top + work()->keyCursor.row, 2); // the left stick's left: action 14

    // South, the decide button that opens the prompt, is still held: it is
    // taken only after its release; the left stick's button (button 8, bound
    // to nothing) pressed on its own is taken at once.
    platform::virtualControllerButton(pad, static_cast<int>(platform::PadButton::South), true);
    frame();
    ASSERT_EQ(optionKeyState(), kOptionKeyPrompt);
    frames(32);
    EXPECT_EQ(optionKeyState(), kOptionKeyPrompt) << "still held";
    platform::virtualControllerButton(pad, static_cast<int>(platform::PadButton::LeftStick), true);
    frame();
    platform::virtualControllerButton(pad, static_cast<int>(platform::PadButton::LeftStick), false);
    platform::virtualControllerButton(pad, static_cast<int>(platform::PadButton::South), false);
    frame();
    ASSERT_EQ(optionKeyState(), kOptionKeyChoose);
    const ActionState& action = ksControllerGetSelectedBindings()->actions[14];
    EXPECT_EQ(action.bindings[0].kind, kBindingButton);
    EXPECT_EQ(action.bindings[0].code, 8);

    // Back, leave and save: left to yes, then decide.
    padPress(platform::PadButton::East);
    frame();
    padPress(platform::PadButton::East);
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    frames(12);
    padPress(platform::PadButton::DpadLeft);
    padPress(platform::PadButton::South);
    ASSERT_TRUE(closed());

    // A plain stick plugged in rebuilds the sets: the saved controller is
    // chosen again by its identifier (not the stick, which sorts after it)
    // with its binding read back.
    const int stick = platform::virtualControllerAttach(false, 4, 12, 1);
    ASSERT_GE(stick, 0);
    frames(2);
    ASSERT_EQ(bindEditDeviceCount(), 3);
    const ControllerBindings* chosen = ksControllerGetSelectedBindings();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->controller->instance.deviceType, kDeviceTypeGamepad);
    EXPECT_EQ(chosen->actions[14].bindings[0].code, 8);
    ASSERT_TRUE(platform::virtualControllerDetach(stick));
    ASSERT_TRUE(platform::virtualControllerDetach(pad));
    frames(2);
}

// ---- the add-on list ----------------------------------------------------------------------------

class AddOns : public TownTest {
protected:
    void SetUp() override
    {
        TownTest::SetUp();
        for (int flag = 0; flag < kAddOnRows; ++flag)
            sysDataClearFlag(flag);
        sysDataSetFlag(addOnListFlag(0));
    }
    void TearDown() override
    {
        for (int flag = 0; flag < kAddOnRows; ++flag)
            sysDataClearFlag(flag);
        addonClearSwitches();
        framesUntil([] { return sysDataPoll() != kSysDataRunning; });
        TownTest::TearDown();
    }
    static AddOnListWork* list() { return addOnListGetWork(); }
    ::testing::AssertionResult open()
    {
        screenLinkPrepare(&link_, nullptr);
        if (!addOnListOpen(&link_, 0))
            return ::testing::AssertionFailure() << "refused";
        if (!framesUntil([] { return list() != nullptr && list()->layout != nullptr && !popupAnimIsBusy(&list()->anim); }))
            return ::testing::AssertionFailure() << "never built";
        frames(2);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult closed()
    {
        if (!framesUntil([] { return list() == nullptr; }))
            return ::testing::AssertionFailure() << "still open in state " << list()->state;
        if (link_.done != 1)
            return ::testing::AssertionFailure() << "the link was not told";
        return ::testing::AssertionSuccess();
    }
    ScreenLink link_{};
};

// Every row of the contents list shows its own item, each in the text
// window of its row; the rows past the add-on's items are empty.
TEST_F(AddOns, EachContentsRowShowsItsOwnItem)
{
    ASSERT_TRUE(open());
    TiPart* title = tiFindPart(
        tiFindPart(tiFindPart(tiFindPart(tiFindLayoutPart(list()->layout, "left_box"), "list_set"), "list"), "item"),
        "title");
    ASSERT_NE(title, nullptr);
    const char* const shown[] = {"<875>", "<876>", "<877>", ""};
    for (int row = 0; row < 4; ++row) {
        TiTextWindow* window = tiPartTextWindow(title, row);
        ASSERT_NE(window, nullptr) << row;
        EXPECT_STREQ(window->text != nullptr ? window->text : "", shown[row]) << "row " << row;
    }
    press({kUsageBackspace});
    ASSERT_TRUE(closed());
}

TEST_F(AddOns, SwitchesFlippedBackCloseAtOnceAndASaveSetsTheFlagsAndTheEnabledTable)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(list()->switches[0], 1) << "the flag of row 0 is set";
    EXPECT_EQ(list()->contentsCount, 3);
    press({kUsageRight});
    press({kUsageLeft});
    EXPECT_EQ(list()->switches[0], 1);
    press({kUsageBackspace});
    ASSERT_TRUE(closed()) << "no change: no question";
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr);

    // Row 6 lists fourteen items: its scroll bar; row 3 (flag 0) switched on
    // by a click on its ON face after the rows scrolled.
    ASSERT_TRUE(open());
    for (int i = 0; i < 6; ++i)
        press({kUsageDown});
    EXPECT_EQ(list()->row, 6);
    EXPECT_EQ(list()->contentsCount, 14);
    for (int i = 0; i < 3; ++i)
        press({kUsageUp});
    ASSERT_EQ(list()->row, 3);
    const int shown = list()->cursor.row;
    const float y = kAddOnRowY + kAddOnRowStep * shown + 30.0f;
    pointTo(kAddOnOnX + 100.0f, y);
    click(kAddOnOnX + 100.0f, y);
    EXPECT_EQ(list()->switches[3], 1);

    // No, then no to the discard: back in the list; then yes to the save.
    press({kUsageBackspace});
    ASSERT_TRUE(Options::answer(false, "<127>"));
    ASSERT_TRUE(Options::answer(false, "<128>"));
    EXPECT_EQ(list()->state, kAddOnList);
    press({kUsageBackspace});
    ASSERT_TRUE(Options::answer(true, "<127>"));
    ASSERT_TRUE(closed());
    EXPECT_TRUE(sysDataTestFlag(0));
    EXPECT_TRUE(sysDataTestFlag(1));
    EXPECT_EQ(addonGetSwitch(0), 1);
    EXPECT_EQ(addonGetSwitch(1), 1);
    EXPECT_EQ(addonGetSwitch(2), 0);
    EXPECT_TRUE(framesUntil([] { return sysDataPoll() == kSysDataSucceeded; })) << "the system data is saved";

    // Switched off again and discarded: the flags stay.
    ASSERT_TRUE(open());
    press({kUsageLeft});
    EXPECT_EQ(list()->switches[0], 0);
    press({kUsageBackspace});
    ASSERT_TRUE(Options::answer(false, "<127>"));
    ASSERT_TRUE(Options::answer(true, "<128>"));
    ASSERT_TRUE(closed());
    EXPECT_TRUE(sysDataTestFlag(1));
}

} // namespace
