// The popups, the system message box, the number box and the message window
// and text log windows on fixture layouts, in the real frame loop after the
// real start-up and boot, driven by injected keys and mouse input.
#include "BootedGame.h"

#include <cstring>
#include <string>
#include <vector>

#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemMessageBox.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"

using namespace bootedgame;

namespace {

// Sound ids in the order the game plays them. It sits at file scope because the hook set in SetUp
// is a lambda without captures. The expected lists below read 1 for a decision, 2 for a cursor
// move and 3 for a cancel.
std::vector<std::int32_t> g_sounds;

class Popups : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        systemSoundSetFunc([](std::int32_t sound) { g_sounds.push_back(sound); });
        frames(2); // every key up
        // Cleared after the two frames, so neither an earlier test's sounds nor any played while
        // the keys settle are counted.
        g_sounds.clear();
    }
    void TearDown() override
    {
        // Gives a box that is still closing a few frames to go before the checks for leftovers; a
        // box left open would make the next test's open do nothing.
        frames(3);
        EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "a box outlived its test";
        EXPECT_EQ(systemMessageBoxGetWork(), nullptr);
        EXPECT_EQ(VxNumberBoxGetWork(), nullptr);
    }

    // Built, and one frame more: input counts once the layout has opened.
    static bool boxShown()
    {
        // The work can exist before its layout is built, so both the pointer and the ready flag
        // are tested.
        const bool built = framesUntil([] {
            return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0;
        });
        frame();
        return built;
    }
    // A box's work disappears once it has closed, while its result stays readable, so callers wait
    // here first and read the result afterwards.
    static bool boxGone()
    {
        return framesUntil([] { return VxMessageBoxGetWork() == nullptr; });
    }
};

// ---- the question box ------------------------------------------------------------------------------

struct QuestionCase {
    const char* name;
    // 1 is the question with yes and no, 0 the box with only OK.
    std::int32_t kind;
    // A button number, not an answer: 3 preselects no, which is then reported as 6.
    std::int32_t defaultButton; // 0: not set
    std::vector<std::vector<int>> presses; // keys pressed together, one group a frame pair
    // 1 for yes or OK, 6 for no and for a cancel.
    std::int32_t result;
    std::vector<std::int32_t> sounds;
};

// Runs each case through one open, press and close cycle in the same running game, so a case must
// leave no box and no held key for the next.
TEST_F(Popups, QuestionBoxAnswersFollowTheSelectionTheKeysAndTheDefault)
{
    // In the third case, for example, left on yes plays nothing, right moves to no with sound 2,
    // and return decides with sound 1, giving 6. With cancel and decide in one frame both sounds
    // play, 3 then 1, but the answer is 1.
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
        // SetUp clears the list once per test, not once per case.
        g_sounds.clear();
        VxMessageBoxOpen(c.kind, "Question %d", 7);
        // From the second case on this also shows that an open resets the answer left by the
        // previous box.
        EXPECT_EQ(VxMessageBoxResult(), 0) << "read in the frame of the open";
        if (c.defaultButton != 0)
            VxMessageBoxSetDefault(c.defaultButton);
        ASSERT_TRUE(boxShown());
        EXPECT_STREQ(VxMessageBoxGetWork()->message, "Question 7");
        for (const std::vector<int>& keys : c.presses) {
            for (int usage : keys)
                platform::injectKey(usage, true);
            // One frame with the group held and one with it released, so the next group arrives as
            // a fresh press even if it repeats a key.
            frame();
            for (int usage : keys)
                platform::injectKey(usage, false);
            frame();
        }
        // The next case's open would be ignored while this box is still up.
        ASSERT_TRUE(boxGone());
        EXPECT_EQ(VxMessageBoxResult(), c.result);
        EXPECT_EQ(g_sounds, c.sounds);
    }
}

TEST_F(Popups, QuestionBoxShowsTheChosenButtonAndTakesThePointer)
{
    // Both opens come before any frame has run, so the first request already blocks the second
    // while its layout is still being built.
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
    // The pointer is already on the no button, so the click adds only the decide sound and no
    // second cursor sound.
    click(1100, 660);
    ASSERT_TRUE(boxGone());
    EXPECT_EQ(VxMessageBoxResult(), 6);
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{2, 1}));
    // Takes the pointer out of the window so that it cannot hover over a button in a later test.
    platform::injectMouseInWindow(false);
}

// ---- the system message box ------------------------------------------------------------------------

TEST_F(Popups, SystemMessageBoxTimesOutAfterTwoFullFramesAndPlaysItsCloseBackwards)
{
    systemMessageBoxOpen("Saved.", 0, false);
    // Stops in the very frame in which the timeout drops below 0, since the checks that follow
    // depend on the exact frame.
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
    // With true the text goes on a new line, joined by "#n", and the return value is the whole
    // length: 3 + 2 + 3 = 8 here, then 15.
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
    // With false the new text replaces the old: 15 bytes plus whole pairs would give an odd
    // length, not 510. The 600 bytes offered are cut at 510, because one more pair and the
    // terminator would need 513.
    const std::size_t written = systemMessageBoxAppend(kanji.c_str(), false);
    EXPECT_EQ(written, kSystemMessageBoxTextSize - 2) << "510 bytes: 255 whole characters";
    EXPECT_EQ(std::strlen(systemMessageBoxGetWork()->text), written);
    EXPECT_EQ(systemMessageBoxAppend("x", true), written) << "full: nothing more fits";

    // From here on decide closes the box. The earlier press was ignored without a sound, so only
    // one sound is expected at the end.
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
    // Five at 150 cost 750, less than the 1000 held, so money cannot be what limits the count.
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
    // Goes from 3 straight to the maximum of 5, and left below goes from 5 back to 1; two more ups
    // then leave the count at 3.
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
    // 2 means cancelled, yet the count and the total, 3 x 150 = 450, are still handed out.
    EXPECT_EQ(VxNumberBoxResult(&count, &total, name), 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 450);
    EXPECT_STREQ(name, "Herb");
    // Eight cursor moves, wraps included, then the cancel.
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
    // With a maximum of 1 both presses wrap back to 1 but still play the cursor sound.
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{2, 2}));
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return VxNumberBoxGetWork() == nullptr; }));
    // Starts at -1 so that a written 0 can be told from an untouched variable.
    std::int64_t total = -1;
    EXPECT_EQ(VxNumberBoxResult(nullptr, &total, nullptr), 1);
    EXPECT_EQ(total, 0) << "no price outside money mode";

    // The archive holds no item-set layout: the popup ends, cancelled.
    VxNumberBoxOpen("Set", "Ring", 21, 0, 3, 0, 1, 2);
    // No frame has run since the open, so the popup ended within the call itself.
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
    // A reference to the live state, so the later checks see each frame's changes without fetching
    // it again.
    const TextLogState& state = textLogState();
    ASSERT_EQ(state.logShown, 1);
    // The single entry stands at the bottom: 13 line breaks push it down below the position tag.
    EXPECT_EQ(textLogBuildView(), std::string("#Pos[8,0]") + std::string(13, '\n') + "Found a key\n");
    // Held down across the close and the second open, to show that only a new press closes the
    // window.
    platform::injectKey(kUsageBackspace, true);
    frames(3);
    EXPECT_EQ(state.logShown, 0);
    EXPECT_EQ(state.closedByPlayer, 1);
    textLogRequestOpen();
    frames(3);
    EXPECT_EQ(state.logShown, 1) << "a held key closes once";
    platform::injectKey(kUsageBackspace, false);
    // The release needs a frame of its own before the next press can count as new.
    frame();
    press({kUsageBackspace});
    EXPECT_EQ(state.logShown, 0);
}

TEST_F(Popups, MessageWindowShowsItsQueueAndClosesAfterTheDelay)
{
    textLogClear();
    // Primed before the print so that the line reaches the message window; a first queue entry of
    // -1 marks the primed state, which the close restores.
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
    // Each digit string takes 3 characters, so two and the terminator need 7 of the 8 bytes, while
    // three would need 10. The leading digits are the ones kept.
    digitTextFormat(105, text, 8, false);
    EXPECT_STREQ(text, "<1><0>") << "only whole digit strings fit";
}

} // namespace
