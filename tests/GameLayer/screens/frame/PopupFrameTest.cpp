// The popups, the system message box, the number box and the message window
// and text log windows on fixture layouts, in the real frame loop after the
// real start-up and boot, driven by injected keys and mouse input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/BootSteps.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemMessageBox.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"
#include "Platform/Events.h"
#include "Platform/InputInjection.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/BootArchives.h"
#include "support/MasterTableWriter.h"
#include "support/SystemTextWriter.h"
#include "support/TuningParamTable.h"
#include "support/TestSupport.h"
#include "support/SystemLayouts.h"

using namespace testsupport;

namespace {

constexpr int kUsageReturn = 40; // decide
constexpr int kUsageBackspace = 42; // cancel
constexpr int kUsageRight = 79;
constexpr int kUsageLeft = 80;
constexpr int kUsageDown = 81;
constexpr int kUsageUp = 82;

// ---- the game, started and booted once per process ------------------------------------------

std::vector<std::int32_t> g_sounds;

struct Game {
    TempDir dir;
    CFramework framework;
    bool ready = false;

    Game()
    {
        platform::remoteStorageSetFolder(dir / "storage");
        std::string error;
        // A message-window line stays 30 frames; the digit strings are "<0>" to "<9>".
        std::map<int, std::string> texts;
        for (int digit = 0; digit < 10; ++digit)
            texts[394 + digit] = "<" + std::to_string(digit) + ">";
        std::vector<ArchiveFile> files = {
            {2, "vorlanth/table.cl3", masterTable({{39, tuningParamRecords({{280, 30.0f}})}})},
            {2, "vorlanth/TextData.bin", textDataFile(texts)}};
        // Every system layout but the item-set popup's, which then cannot be built.
        for (auto& [path, bytes] : systemLayoutFiles())
            if (path.find("itemset_select") == std::string::npos)
                files.push_back({2, path, bytes});
        if (!writeBootArchives(dir / "game" / "data", files, &error))
            return;
        if (::chdir((dir / "game").c_str()) != 0 || !appStartup(nullptr, u"", 1) || !framework.start())
            return;
        platform::WindowMessage activate;
        activate.type = platform::WindowMessageType::Activate;
        libWinProc(activate);
        ready = waitFor([this] {
            frameRunBody(framework);
            return bootGetStep() == kBootStepDone || bootGetFailure() != nullptr;
        }) && bootGetFailure() == nullptr;
    }
};

Game& game()
{
    static Game instance;
    return instance;
}

class Popups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        systemSoundSetFunc([](std::int32_t sound) { g_sounds.push_back(sound); });
        frames(2); // every key up
        g_sounds.clear();
    }
    void TearDown() override
    {
        frames(3);
        EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "a box outlived its test";
        EXPECT_EQ(systemMessageBoxGetWork(), nullptr);
        EXPECT_EQ(VxNumberBoxGetWork(), nullptr);
    }

    // A frame as the loop runs it, with the window's messages pumped first.
    static void frame()
    {
        platform::pumpEvents();
        while (platform::pendingWindowMessages() > 0)
            libWinPumpMessage();
        frameRunBody(game().framework);
    }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    static bool framesUntil(const std::function<bool()>& condition)
    {
        return waitFor([&] {
            frame();
            return condition();
        });
    }
    // Down for one frame, then up for one.
    static void press(std::initializer_list<int> usages)
    {
        for (int usage : usages)
            platform::injectKey(usage, true);
        frame();
        for (int usage : usages)
            platform::injectKey(usage, false);
        frame();
    }
    // The window position of a point of the 1920 x 1080 picture.
    static void toWindow(float x, float y, int* wx, int* wy)
    {
        float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, screenWidth = 0, screenHeight = 0;
        libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &screenWidth, &screenHeight);
        *wx = static_cast<int>(centreX + (x / 1920.0f - 0.5f) * drawWidth);
        *wy = static_cast<int>(centreY + (y / 1080.0f - 0.5f) * drawHeight);
    }
    static void pointTo(float x, float y)
    {
        int wx = 0, wy = 0;
        toWindow(x, y, &wx, &wy);
        platform::injectMouseInWindow(true);
        platform::injectMouseMotion(wx, wy, 3, 3);
        frame();
    }
    static void click(float x, float y)
    {
        int wx = 0, wy = 0;
        toWindow(x, y, &wx, &wy);
        platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
        frame();
        platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
        frame();
    }
    // Built, and one frame more: input counts once the layout has opened.
    static bool boxShown()
    {
        const bool built = framesUntil([] {
            return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0;
        });
        frame();
        return built;
    }
    static bool boxGone()
    {
        return framesUntil([] { return VxMessageBoxGetWork() == nullptr; });
    }
};

// ---- the question box ------------------------------------------------------------------------------

struct QuestionCase {
    const char* name;
    std::int32_t kind;
    std::int32_t defaultButton; // 0: not set
    std::vector<std::vector<int>> presses; // keys pressed together, one group a frame pair
    std::int32_t result;
    std::vector<std::int32_t> sounds;
};

TEST_F(Popups, QuestionBoxAnswersFollowTheSelectionTheKeysAndTheDefault)
{
    const std::vector<QuestionCase> cases = {
        {"yes by default", 1, 0, {{kUsageReturn}}, 1, {1}},
        {"no preselected", 1, 3, {{kUsageReturn}}, 6, {1}},
        {"left on yes is silent, right moves", 1, 0, {{kUsageLeft}, {kUsageRight}, {kUsageReturn}}, 6, {2, 1}},
        {"right on no is silent, no wrap", 1, 3, {{kUsageRight}, {kUsageLeft}, {kUsageReturn}}, 1, {2, 1}},
        {"cancel", 1, 0, {{kUsageBackspace}}, 6, {3}},
        {"cancel and decide together: decide wins", 1, 0, {{kUsageBackspace, kUsageReturn}}, 1, {3, 1}},
        {"an OK box ignores cancel", 0, 0, {{kUsageBackspace}, {kUsageReturn}}, 1, {1}},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_sounds.clear();
        VxMessageBoxOpen(c.kind, "Question %d", 7);
        EXPECT_EQ(VxMessageBoxResult(), 0) << "read in the frame of the open";
        if (c.defaultButton != 0)
            VxMessageBoxSetDefault(c.defaultButton);
        ASSERT_TRUE(boxShown());
        EXPECT_STREQ(VxMessageBoxGetWork()->message, "Question 7");
        for (const std::vector<int>& keys : c.presses) {
            for (int usage : keys)
                platform::injectKey(usage, true);
            frame();
            for (int usage : keys)
                platform::injectKey(usage, false);
            frame();
        }
        ASSERT_TRUE(boxGone());
        EXPECT_EQ(VxMessageBoxResult(), c.result);
        EXPECT_EQ(g_sounds, c.sounds);
    }
}

TEST_F(Popups, QuestionBoxShowsTheChosenButtonAndTakesThePointer)
{
    VxMessageBoxOpen(1, "Delete?");
    VxMessageBoxOpen(0, "A second box is not opened");
    ASSERT_TRUE(boxShown());
    VxMessageBoxWork* work = VxMessageBoxGetWork();
    EXPECT_EQ(work->kind, 1);
    EXPECT_STREQ(work->message, "Delete?");

    // Hovering the no button moves the selection there with the cursor sound;
    // a click inside it answers no.
    pointTo(1100, 660);
    EXPECT_EQ(work->selection, 1);
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{2}));
    click(1100, 660);
    ASSERT_TRUE(boxGone());
    EXPECT_EQ(VxMessageBoxResult(), 6);
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{2, 1}));
    platform::injectMouseInWindow(false);
}

// ---- the system message box ------------------------------------------------------------------------

TEST_F(Popups, SystemMessageBoxTimesOutAfterTwoFullFramesAndPlaysItsCloseBackwards)
{
    systemMessageBoxOpen("Saved.", 0, false);
    ASSERT_TRUE(framesUntil([] {
        const SystemMessageBoxWork* open = systemMessageBoxGetWork();
        return open != nullptr && open->timeout < 0;
    }));
    SystemMessageBoxWork* box = systemMessageBoxGetWork();
    EXPECT_FALSE(popupAnimIsBusy(&box->anim)) << "0, then -1: the second full frame";
    frame();
    ASSERT_EQ(systemMessageBoxGetWork(), box);
    EXPECT_TRUE(popupAnimIsBusy(&box->anim)) << "the close began";
    EXPECT_EQ(systemMessageBoxResult(), 0) << "the result waits for the layout to close";
    EXPECT_EQ(box->anim.closeSeenPlaying, 1) << "the fade-in runs backwards before the layout closes";
    ASSERT_TRUE(framesUntil([] { return systemMessageBoxGetWork() == nullptr; }));
    EXPECT_EQ(systemMessageBoxResult(), 1);
    EXPECT_TRUE(g_sounds.empty()) << "a timeout closes silently";
}

TEST_F(Popups, SystemMessageBoxStaysUntilClosedAndKeepsAppendedLinesInItsText)
{
    systemMessageBoxOpen("one", kSystemMessageBoxNoTimeout, false);
    frames(4);
    EXPECT_EQ(systemMessageBoxAppend("two", true), std::strlen("one#ntwo"));
    EXPECT_EQ(systemMessageBoxAppend("three", true), std::strlen("one#ntwo#nthree"));
    EXPECT_STREQ(systemMessageBoxGetWork()->text, "one#ntwo#nthree");
    press({kUsageReturn});
    frames(30);
    ASSERT_NE(systemMessageBoxGetWork(), nullptr) << "decide does not close it";

    // Appending past the text's size stops before a double-byte character
    // that would not fit whole.
    std::string kanji;
    for (int i = 0; i < 300; ++i)
        kanji += "\x8a\xbf"; // one double-byte character
    const std::size_t written = systemMessageBoxAppend(kanji.c_str(), false);
    EXPECT_EQ(written, kSystemMessageBoxTextSize - 2) << "510 bytes: 255 whole characters";
    EXPECT_EQ(std::strlen(systemMessageBoxGetWork()->text), written);
    EXPECT_EQ(systemMessageBoxAppend("x", true), written) << "full: nothing more fits";

    systemMessageBoxSetValue(true);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return systemMessageBoxGetWork() == nullptr; }));
    EXPECT_EQ(systemMessageBoxResult(), 1);
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(systemMessageBoxAppend("late", true), 0u);
}

// ---- the number box ------------------------------------------------------------------------------------

TEST_F(Popups, NumberBoxCountsWithinItsRangeAndReportsTheTotalAlsoWhenCancelled)
{
    getMoneyCounter()->Set(1000);
    VxNumberBoxOpenSimple("Buy how many?", "Herb", 4, 5, 0, 0, 150, 0, true);
    VxNumberBoxOpenSimple("Not opened", "Stone", 4, 9, 0, 0, 1, 0, true);
    ASSERT_TRUE(framesUntil([] { return VxNumberBoxGetWork() != nullptr && VxNumberBoxGetWork()->ready != 0; }));
    frame();
    VxNumberBoxWork* box = VxNumberBoxGetWork();
    EXPECT_STREQ(box->itemName, "Herb");
    press({kUsageUp});
    press({kUsageUp});
    EXPECT_EQ(box->count, 3);
    press({kUsageRight});
    EXPECT_EQ(box->count, 5);
    press({kUsageUp});
    EXPECT_EQ(box->count, 1) << "up at the maximum wraps to 1";
    press({kUsageDown});
    EXPECT_EQ(box->count, 5) << "down at 1 wraps to the maximum";
    press({kUsageLeft});
    press({kUsageUp});
    press({kUsageUp});
    EXPECT_EQ(VxNumberBoxResult(nullptr, nullptr, nullptr), 0);
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return VxNumberBoxGetWork() == nullptr; }));
    std::int32_t count = 0;
    std::int64_t total = 0;
    char name[64] = {};
    EXPECT_EQ(VxNumberBoxResult(&count, &total, name), 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 450);
    EXPECT_STREQ(name, "Herb");
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{2, 2, 2, 2, 2, 2, 2, 2, 3}));
}

TEST_F(Popups, NumberBoxOfOneStaysAtOneAndAPopupWithoutItsLayoutEndsCancelled)
{
    VxNumberBoxOpenSimple("Sell how many?", "Sword", 21, 1, 0, 0, 99, 0, false);
    ASSERT_TRUE(framesUntil([] { return VxNumberBoxGetWork() != nullptr && VxNumberBoxGetWork()->ready != 0; }));
    frame();
    press({kUsageUp});
    press({kUsageDown});
    EXPECT_EQ(VxNumberBoxGetWork()->count, 1);
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{2, 2}));
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return VxNumberBoxGetWork() == nullptr; }));
    std::int64_t total = -1;
    EXPECT_EQ(VxNumberBoxResult(nullptr, &total, nullptr), 1);
    EXPECT_EQ(total, 0) << "no price outside money mode";

    // The archive holds no item-set layout: the popup ends, cancelled.
    VxNumberBoxOpen("Set", "Ring", 21, 0, 3, 0, 1, 2);
    EXPECT_EQ(VxNumberBoxGetWork(), nullptr);
    EXPECT_EQ(VxNumberBoxResult(nullptr, nullptr, nullptr), 2);
}

// ---- the message window and the text log ------------------------------------------------------------------

TEST_F(Popups, TextLogWindowOpensOnRequestAndClosesOncePerCancelPress)
{
    textLogClear();
    textLogPrintf("Found %s", "a key");
    textLogRequestOpen();
    frame();
    const TextLogState& state = textLogState();
    ASSERT_EQ(state.logShown, 1);
    EXPECT_EQ(textLogBuildView(), std::string("#Pos[8,0]") + std::string(13, '\n') + "Found a key\n");
    platform::injectKey(kUsageBackspace, true);
    frames(3);
    EXPECT_EQ(state.logShown, 0);
    EXPECT_EQ(state.closedByPlayer, 1);
    textLogRequestOpen();
    frames(3);
    EXPECT_EQ(state.logShown, 1) << "a held key closes once";
    platform::injectKey(kUsageBackspace, false);
    frame();
    press({kUsageBackspace});
    EXPECT_EQ(state.logShown, 0);
}

TEST_F(Popups, MessageWindowShowsItsQueueAndClosesAfterTheDelay)
{
    textLogClear();
    textLogPrimeQueue();
    textLogPrintf("Attack!");
    EXPECT_FALSE(msgWindowOpen());
    frame();
    const TextLogState& state = textLogState();
    EXPECT_EQ(state.windowShown, 1);
    EXPECT_STREQ(state.windowText, "Attack!");
    msgWindowCloseAfter(2);
    ASSERT_TRUE(framesUntil([&] { return state.windowShown == 0; }));
    EXPECT_EQ(state.queueFrames[0], -1) << "the queue is primed again";
}

TEST_F(Popups, NumbersAreWrittenInTheDigitStringsWithinTheirBuffer)
{
    char text[32];
    digitTextFormat(105, text, sizeof text, false);
    EXPECT_STREQ(text, "<1><0><5>");
    digitTextFormat(0, text, sizeof text, true);
    EXPECT_STREQ(text, "<0>") << "0 is written once";
    digitTextFormat(105, text, 8, false);
    EXPECT_STREQ(text, "<1><0>") << "only whole digit strings fit";
}

} // namespace
