// The card layer's configuration part (part 47) in the booted game's frame
// loop, entered by a part shift over a part of no content of its own: leaving
// without changes, the volumes heard at once and restored by a discard, the
// input device, a controller plugged in while it is open, the defaults, the
// window mode through a save, and the pictures of its categories and key
// prompt. Keys and controllers are injected.
#include "BootedGame.h"
#include "CardGame.h"

#include "FrameCapture.h"

#include <cstring>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/GameConfig/ConfigList.h"
#include "GameLayer/GameConfig/ConfigPart.h"
#include "GameLayer/GameConfig/KeyAssign.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "Platform/Window.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"

using namespace bootedgame;

namespace {

constexpr std::int32_t kConfigBasePart = 52; // accepted, and nothing is started in it
constexpr int kConfigUsageF = 9;
constexpr int kConfigUsageW = 26; // bound to the left stick's up on the keyboard

std::int32_t configSetting(int n)
{
    switch (n) {
    case 0: return dbGetConfig0();
    case 1: return dbGetConfig1();
    case 2: return dbGetConfig2();
    case 3: return dbGetConfig3();
    case 4: return dbGetConfig4();
    case 5: return dbGetConfig5();
    default: return dbGetConfig6();
    }
}

void setConfigSettings(const std::int32_t (&v)[7])
{
    dbSetConfig0(v[0]);
    dbSetConfig1(v[1]);
    dbSetConfig2(v[2]);
    dbSetConfig3(v[3]);
    dbSetConfig4(v[4]);
    dbSetConfig5(v[5]);
    dbSetConfig6(v[6]);
}

class ConfigFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        // The boot's part road has come to rest in a part that runs nothing
        // (or an earlier test left the game in the part beneath the config part).
        ASSERT_TRUE(framesUntil([] { return partCurrentStartsNothing() || partGetCurrent() == kConfigBasePart; }));
        // The keyboard chosen and stored: a controller plugged in does not take over.
        bindEditResetAll();
        bindEditSave();
        for (int i = 0; i < 7; ++i)
            saved_[i] = configSetting(i);
        setConfigSettings({80, 100, 100, 100, 1, 0, 9});
        VxApplySoundVolume();
        // Characters 1 and 9 unlocked, 5 not.
        dbSetSystemFlagOn(kCutinFlags[0]);
        dbSetSystemFlagOff(kCutinFlags[1]);
        dbSetSystemFlagOn(kCutinFlags[2]);
        libWinGetClientSize(&width_, &height_);
        partShiftEffectReset();
        PartStack* stack = dbGetPartState();
        std::memset(stack->stack, 0, sizeof stack->stack);
        stack->stack[0] = kConfigBasePart;
        stack->depth = 0;
        ASSERT_TRUE(partShiftMain(kConfigBasePart, 0, nullptr));
    }
    void TearDown() override
    {
        // Closed whatever the state: back out and throw the changes away.
        for (int i = 0; i < 20 && configGetData() != nullptr; ++i) {
            if (configGetData()->promptWindow != nullptr) {
                rightClick();
            } else if (configGetData()->answerWindow != nullptr) {
                frames(20);
                press({kUsageDown});
                press({kUsageUp});
                press({kUsageReturn});
            } else {
                press({kUsageBackspace});
            }
        }
        EXPECT_TRUE(framesUntil([] { return configPartGetWork() == nullptr; })) << "the part stays";
        libWinSetFullScreenMode(0);
        libWinSetWindowSize(width_, height_, true);
        libWinSaveGraphicsIni();
        bindEditResetAll();
        bindEditSave();
        setConfigSettings(saved_);
        VxApplySoundVolume();
        partShiftEffectReset();
        frames(2);
    }

    // Shifts to part 47 and waits until its category step takes keys.
    static ::testing::AssertionResult open()
    {
        if (!partShift(kPartConfig, 0, nullptr))
            return ::testing::AssertionFailure() << "refused";
        if (!framesUntil([] { return configStepNumber() == 2; }))
            return ::testing::AssertionFailure() << "never opened, part step " << configPartState();
        frames(15); // the windows fade in
        return ::testing::AssertionSuccess();
    }
    // Waits until the part has ended and returned to the part beneath.
    static ::testing::AssertionResult closed()
    {
        if (!framesUntil([] { return configPartGetWork() == nullptr; }))
            return ::testing::AssertionFailure() << "still open in step " << configStepNumber()
                                                 << (data() != nullptr && data()->answerWindow != nullptr
                                                         ? " with a question"
                                                         : "");
        if (partGetCurrent() != kConfigBasePart)
            return ::testing::AssertionFailure() << "returned to part " << int{partGetCurrent()};
        return ::testing::AssertionSuccess();
    }
    static GameConfigData* data() { return configGetData(); }
    // The category (1-5), the list unfocused.
    static void chooseCategory(std::int32_t category)
    {
        while (configCategoryValue(data()->tabWindow) < category)
            press({kUsageRight});
        while (configCategoryValue(data()->tabWindow) > category)
            press({kUsageLeft});
    }
    // The question, once it takes keys: the answer in the given row from its default.
    static void answer(int rowsDown)
    {
        ASSERT_TRUE(framesUntil([] { return data() != nullptr && data()->answerWindow != nullptr; }));
        frames(20);
        for (int i = 0; i < rowsDown; ++i)
            press({kUsageDown});
        for (int i = 0; i > rowsDown; --i)
            press({kUsageUp});
        press({kUsageReturn});
    }
    // The right button, where the pointer is.
    static void rightClick()
    {
        int wx = 0, wy = 0;
        toWindow(1900, 1070, &wx, &wy);
        platform::injectMouseInWindow(true);
        platform::injectMouseButton(platform::kMouseRight, true, wx, wy);
        frame();
        platform::injectMouseButton(platform::kMouseRight, false, wx, wy);
        frame();
    }
    static float masterVolume(MmKind kind) { return mmGetMasterVolume(kind); }

    std::int32_t saved_[7] = {};
    float width_ = 0, height_ = 0;
};

TEST_F(ConfigFrame, LeavingWithoutChangesClosesAtOnceAndBindingsSetBackAreNoChange)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(data()->values[kConfigRowMusic].value, 80);
    EXPECT_EQ(data()->values[kConfigRowCutin].value, 1) << "id 9 is the second unlocked character";
    EXPECT_EQ(data()->values[kConfigRowCutin].maximum, 1);
    ASSERT_NE(configPartGetWork()->bgTask, nullptr) << "the background is drawn";

    // A binding changed and set back to what it was counts as no change.
    const ControllerBindings* set = ksControllerGetSelectedBindings();
    ASSERT_NE(set, nullptr);
    const ActionState& action = set->actions[keyRowAction(0)];
    const std::int32_t kind = action.bindings.empty() ? 0 : action.bindings[0].kind;
    const std::int32_t code = action.bindings.empty() ? 0 : action.bindings[0].code;
    bindEditCapture().kind = 1;
    bindEditCapture().code = 33;
    AssignKey(0, 0);
    EXPECT_TRUE(configChanged(data()));
    bindEditCapture().kind = kind;
    bindEditCapture().code = code;
    AssignKey(0, 0);
    EXPECT_FALSE(configChanged(data()));

    press({kUsageBackspace});
    EXPECT_EQ(data() != nullptr ? data()->answerWindow : nullptr, nullptr) << "no question";
    EXPECT_TRUE(closed());
}

TEST_F(ConfigFrame, AVolumeIsHeardAtOnceAndADiscardRestoresItAndTheDevice)
{
    const int pad = platform::virtualControllerAttach(true, 0, 0, 0);
    ASSERT_GE(pad, 0);
    frames(2);
    ASSERT_EQ(bindEditDeviceCount(), 2);
    const int keyboard = bindEditCurrentDeviceIndex();
    ASSERT_TRUE(open());

    press({kUsageReturn}); // the list, on the music row
    ASSERT_EQ(configStepNumber(), 3);
    ASSERT_EQ(configListCurrent(data()), kConfigRowMusic);
    press({kUsageLeft});
    press({kUsageLeft});
    EXPECT_EQ(data()->values[kConfigRowMusic].value, 78);
    EXPECT_EQ(dbGetConfig0(), 78);
    EXPECT_FLOAT_EQ(masterVolume(MmKind::Bgm), 0.78f) << "heard at once";

    // The device row: another entry is current at once.
    press({kUsageBackspace});
    chooseCategory(4);
    press({kUsageReturn});
    ASSERT_EQ(configListCurrent(data()), kConfigRowDevice);
    press({keyboard == 0 ? kUsageRight : kUsageLeft});
    EXPECT_NE(bindEditCurrentDeviceIndex(), keyboard);
    EXPECT_TRUE(bindEditDeviceIsController(bindEditCurrentDeviceIndex()));

    // The controller's buttons drive the screen now. Leaving asks; discard
    // is the answer chosen first.
    auto padPress = [pad](platform::PadButton button) {
        platform::virtualControllerButton(pad, static_cast<int>(button), true);
        frame();
        platform::virtualControllerButton(pad, static_cast<int>(button), false);
        frame();
    };
    padPress(platform::PadButton::East);
    EXPECT_EQ(configStepNumber(), 2);
    padPress(platform::PadButton::East);
    ASSERT_TRUE(framesUntil([] { return data()->answerWindow != nullptr; }));
    frames(20);
    padPress(platform::PadButton::South);
    EXPECT_TRUE(closed());
    EXPECT_EQ(dbGetConfig0(), 80);
    EXPECT_FLOAT_EQ(masterVolume(MmKind::Bgm), 0.8f);
    EXPECT_EQ(bindEditCurrentDeviceIndex(), keyboard);
    EXPECT_FALSE(bindEditDeviceIsController(bindEditCurrentDeviceIndex()));
    ASSERT_TRUE(platform::virtualControllerDetach(pad));
    frames(2);
}

TEST_F(ConfigFrame, AControllerPluggedInAndOutWhileOpenIsFollowedAndIsNoChange)
{
    ASSERT_TRUE(open());
    chooseCategory(4);
    EXPECT_EQ(data()->values[kConfigRowDevice].maximum, 0);
    const int pad = platform::virtualControllerAttach(true, 0, 0, 0);
    ASSERT_GE(pad, 0);
    frames(3);
    ASSERT_EQ(bindEditDeviceCount(), 2);
    EXPECT_EQ(data()->values[kConfigRowDevice].maximum, 1);
    EXPECT_EQ(data()->values[kConfigRowDevice].value, bindEditCurrentDeviceIndex());
    EXPECT_FALSE(configChanged(data())) << "the keyboard stays current";
    ASSERT_TRUE(platform::virtualControllerDetach(pad));
    frames(3);
    EXPECT_EQ(data()->values[kConfigRowDevice].maximum, 0);
    EXPECT_FALSE(configChanged(data()));
    press({kUsageBackspace});
    EXPECT_TRUE(closed());
}

TEST_F(ConfigFrame, DefaultsMakeTheWindowWindowedAtOnceAndLeavingStillAsks)
{
    libWinSetFullScreenMode(1);
    ASSERT_TRUE(open());
    press({kUsageReturn});
    press({kUsageUp}); // from the first row to the default entry
    ASSERT_EQ(configListCurrent(data()), kConfigRowDefault);
    press({kUsageReturn});
    answer(0); // restore
    ASSERT_TRUE(framesUntil([] { return data()->answerWindow == nullptr; }));
    EXPECT_EQ(libWinGetFullScreenMode(), 0) << "windowed at once";
    EXPECT_EQ(platform::windowClientSize().width, 1024) << "the largest size that fits the desktop";
    EXPECT_EQ(dbGetConfig0(), 100);
    EXPECT_EQ(data()->values[kConfigRowMusic].value, 100);
    EXPECT_EQ(configStepNumber(), 3) << "the list stays";
    pointTo(1900, 1070); // the resize moved the pointer over the picture: away from the questions

    press({kUsageBackspace});
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return data()->answerWindow != nullptr; })) << "leaving asks";
    answer(-1); // save
    EXPECT_TRUE(closed());
    EXPECT_EQ(libWinGetFullScreenMode(), 0);
    EXPECT_EQ(dbGetConfig0(), 100);
}

TEST_F(ConfigFrame, ABorderlessWindowStaysBorderlessThroughASave)
{
    libWinSetFullScreenMode(2);
    ASSERT_TRUE(open());
    EXPECT_EQ(data()->values[kConfigRowFullScreen].value, 1) << "shown as on";
    press({kUsageReturn});
    press({kUsageRight});
    EXPECT_EQ(dbGetConfig0(), 81);
    press({kUsageBackspace});
    press({kUsageBackspace});
    answer(-1); // save
    EXPECT_TRUE(closed());
    EXPECT_EQ(libWinGetFullScreenMode(), 2) << "not made exclusive";
    EXPECT_EQ(dbGetConfig0(), 81);
}

TEST_F(ConfigFrame, TheKeyPromptTakesAKeyAfterItsWaitAndStoresItInTheChosenColumn)
{
    ASSERT_TRUE(open());
    chooseCategory(5);
    press({kUsageReturn});
    ASSERT_EQ(configListCurrent(data()), kConfigRowKeyFirst);
    press({kUsageRight}); // the second column
    EXPECT_EQ(data()->values[kConfigRowKeyFirst].value, 1);
    press({kUsageReturn});
    ASSERT_NE(data()->promptWindow, nullptr);
    press({kConfigUsageF}); // too early: ignored
    frames(30);
    EXPECT_NE(data()->promptWindow, nullptr);
    frames(30);
    press({kConfigUsageF});
    ASSERT_TRUE(framesUntil([] { return data()->promptWindow == nullptr; }));
    const ControllerBindings* set = ksControllerGetSelectedBindings();
    ASSERT_NE(set, nullptr);
    const ActionState& action = set->actions[keyRowAction(0)];
    ASSERT_GE(action.bindings.size(), 2u);
    EXPECT_EQ(action.bindings[1].kind, 1);
    EXPECT_EQ(action.bindings[1].code, 33);
    EXPECT_TRUE(configChanged(data()));
}

TEST_F(ConfigFrame, AnInputBoundAlreadyIsAskedAboutAndCancelLeavesTheBindingAsItWas)
{
    ASSERT_TRUE(open());
    chooseCategory(5);
    press({kUsageReturn});
    press({kUsageRight}); // the second column of the left stick's up
    const ControllerBindings* set = ksControllerGetSelectedBindings();
    ASSERT_NE(set, nullptr);
    const ActionState& action = set->actions[keyRowAction(0)];
    const std::size_t before = action.bindings.size();
    const std::int32_t secondKind = before > 1 ? action.bindings[1].kind : 0;

    for (int answerRow : {1, 0}) { // Cancel, then OK
        press({kUsageReturn});
        ASSERT_NE(data()->promptWindow, nullptr);
        frames(62);
        press({kConfigUsageW});
        ASSERT_TRUE(framesUntil([] { return data()->promptQuestion != nullptr; })) << "already assigned: asked";
        EXPECT_EQ(std::string(data()->captured), "W Key is already assigned.\nAre you sure you want to continue?");
        frames(20);
        for (int i = 0; i < answerRow; ++i)
            press({kUsageDown});
        press({kUsageReturn});
        ASSERT_TRUE(framesUntil([] { return data()->promptWindow == nullptr; }));
        if (answerRow == 1) {
            EXPECT_EQ(action.bindings.size(), before);
            EXPECT_EQ(before > 1 ? action.bindings[1].kind : 0, secondKind) << "unchanged";
            EXPECT_FALSE(configChanged(data()));
        } else {
            ASSERT_GE(action.bindings.size(), 2u);
            EXPECT_EQ(action.bindings[1].kind, action.bindings[0].kind);
            EXPECT_EQ(action.bindings[1].code, action.bindings[0].code) << "W in both columns";
            EXPECT_TRUE(configChanged(data()));
        }
    }
}

TEST_F(ConfigFrame, NoUnlockedCutInShowsNoNameAndSavesIdOne)
{
    for (std::uint32_t flag : kCutinFlags)
        dbSetSystemFlagOff(flag);
    ASSERT_TRUE(open());
    EXPECT_EQ(data()->values[kConfigRowCutin].value, 0);
    EXPECT_EQ(data()->values[kConfigRowCutin].maximum, 0);
    char text[256];
    configValueText(data(), kConfigRowCutin, text, sizeof text);
    EXPECT_STREQ(text, "#FontPos[200,@]#FontColor[18]");
    configSaveValues(data());
    EXPECT_EQ(dbGetConfig6(), 1);
}

TEST_F(ConfigFrame, ABackgroundThatNeverLoadsIsLeftOutAndThePartGoesOn)
{
    ASSERT_TRUE(partShift(kPartConfig, 0, nullptr));
    ASSERT_TRUE(framesUntil([] { return configPartState() == 2; }));
    // The load failed: no texture to wait for.
    ConfigPartWork* w = configPartGetWork();
    if (w->bgTexture != nullptr)
        gptReleaseTexture(w->bgTexture);
    w->bgTexture = nullptr;
    ASSERT_TRUE(framesUntil([] { return configStepNumber() == 2; }));
    EXPECT_EQ(configPartGetWork()->bgTask, nullptr) << "nothing to draw";
    frames(15);
    press({kUsageBackspace});
    EXPECT_TRUE(closed());
}

// ---- pictures ------------------------------------------------------------------------------------------

class ConfigPictures : public ConfigFrame {
protected:
    void SetUp() override
    {
        ConfigFrame::SetUp();
        wndSkinLoadTexture(kIconSlot, 2, "/Config/icons.tid");
        // The boot gives icons 20-43, 184 and 185 no cell: here they get
        // flat cells of their own, so that the pictures show where the
        // gauges, the arrows and the pad icons are drawn.
        ASSERT_TRUE(framesUntil([] { return wndGetSkinTexture(kIconSlot) != nullptr; }));
        for (int id = 20; id <= 25; ++id)
            wndSkinSetIcon(id, kIconSlot, id <= 22 ? 0.0f : 32.0f, 0, 8, 16);
        for (int id = 26; id <= 43; ++id)
            wndSkinSetIcon(id, kIconSlot, 64, 0, 20, 20);
        wndSkinSetIcon(184, kIconSlot, 96, 0, 16, 16);
        wndSkinSetIcon(185, kIconSlot, 96, 0, 16, 16);
    }
    void TearDown() override
    {
        for (int id : {184, 185})
            *wndFindIcon(id) = WndIcon{};
        for (int id = 20; id <= 43; ++id)
            *wndFindIcon(id) = WndIcon{};
        ConfigFrame::TearDown();
    }
    static testsupport::Image shot()
    {
        frames(15); // rebuilt windows fade in, closed ones out
        wndWork()->cursorPhase = 0.0f; // the cursor's pulse at a fixed phase
        framecapture::CaptureInstalled capture;
        framecapture::g_capture.wanted = true;
        frame();
        return framecapture::g_capture.picture;
    }
    static ::testing::AssertionResult looksAsExpected(const testsupport::Image& picture, const char* name)
    {
        if (picture.width != framecapture::kPictureWidth)
            return ::testing::AssertionFailure() << "no frame was presented";
        return testsupport::matchesExpectedImage(picture, "GameLayer/cards/frame", name, 16);
    }
    static constexpr std::int32_t kIconSlot = 9;
};

TEST_F(ConfigPictures, EachCategoryShowsItsRowsValuesGaugesAndArrows)
{
    setConfigSettings({0, 45, 100, 70, 2, 40, 9});
    const int pad = platform::virtualControllerAttach(true, 0, 0, 0);
    ASSERT_GE(pad, 0);
    frames(2);
    // A product name too long for the row, with a character code page 932 lacks.
    ControllerBindings* set = ksControllerManagerGet().bindingSets.front();
    for (ControllerBindings* s : ksControllerManagerGet().bindingSets)
        if (s->controller != nullptr && s->controller->deviceKind == kControllerJoystick)
            set = s;
    const std::u16string longName = u"Extremely Long Wireless Controller \u00c5 Deluxe Edition Model 2000";
    std::copy(longName.begin(), longName.end() + 1, set->controller->instanceNameWide);
    ASSERT_TRUE(open());
    EXPECT_TRUE(looksAsExpected(shot(), "config_sound"));
    chooseCategory(2);
    EXPECT_TRUE(looksAsExpected(shot(), "config_game"));
    chooseCategory(4);
    press({kUsageReturn});
    press({bindEditDeviceIsController(0) ? kUsageLeft : kUsageRight});
    ASSERT_TRUE(bindEditDeviceIsController(data()->values[kConfigRowDevice].value));
    EXPECT_TRUE(looksAsExpected(shot(), "config_device_cut_name"));
    press({kUsageBackspace});
    ASSERT_TRUE(platform::virtualControllerDetach(pad));
    frames(2);
}

TEST_F(ConfigPictures, TheKeyRowsShowTheirPadIconsAndBindingsAndThePromptItsText)
{
    ASSERT_TRUE(open());
    chooseCategory(5);
    EXPECT_TRUE(looksAsExpected(shot(), "config_keys"));
    press({kUsageReturn});
    press({kUsageReturn});
    ASSERT_NE(data()->promptWindow, nullptr);
    frames(12);
    EXPECT_TRUE(looksAsExpected(shot(), "config_key_prompt"));
    rightClick();
    EXPECT_EQ(data()->promptWindow, nullptr) << "the right button closes the prompt at once";
    EXPECT_FALSE(configChanged(data()));
}

} // namespace
