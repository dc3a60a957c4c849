// The movie utility's steps and the start-up chain of the logo and
// opening-movie parts, in a program without a multimedia layer: no movie can
// play, so each one is seen as ended in its first step of play. The movies
// themselves play in the boot's frame-loop tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameLayer/cards/CommerceCheck/CommerceCheck.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/RingComplete/RingComplete.h"
#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/PartShift.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"

namespace {

class StartupParts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GameMemory::init(); // -1 once an earlier test of the program made the heaps
        ASSERT_EQ(TaskRoots::init(), 0);
        VxPad_Init(2);
        keyGuideInit();
    }
    void SetUp() override
    {
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        dbCoreSetup();
        partResetRegistry();
        vxRegisterStartupParts();
    }
    void TearDown() override
    {
        partResetRegistry();
        dbCoreRelease();
    }
    // A frame of the task tree; the name of the movie the utility holds
    // after it, once per movie.
    void frame()
    {
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
        const VxMovieUtyWork* work = VxMovieUtyGetWork();
        if (work != nullptr && work->state == kVxMoviePlaying && (started_.empty() || started_.back() != work->name))
            started_.push_back(work->name);
    }

    std::vector<std::string> started_;
};

TEST_F(StartupParts, AMovieThatCannotPlayEndsAndTheUtilityAnswersTwoStepsLater)
{
    EXPECT_TRUE(VxMovieUtyExec()) << "no movie: nothing to do";
    keyGuideShow();
    ASSERT_TRUE(VxMovieUtyStart("clip.usm"));
    EXPECT_FALSE(VxMovieUtyStart("other.usm")) << "one movie at a time";
    ASSERT_NE(keyGuideGet(), nullptr);
    EXPECT_NE(keyGuideGet()->flags & kKeyGuideHidden, 0u) << "the key guide line is hidden";
    EXPECT_STREQ(VxMovieUtyGetWork()->name, "clip.usm");

    // Start, the step that sees no movie playing, stop, free.
    std::vector<std::int32_t> states;
    while (!VxMovieUtyExec() && states.size() < 100)
        states.push_back(VxMovieUtyGetWork()->state);
    EXPECT_EQ(states, (std::vector<std::int32_t>{kVxMoviePlaying, kVxMovieStopping, kVxMovieFinished}));
    EXPECT_EQ(VxMovieUtyGetWork(), nullptr);
    EXPECT_TRUE(VxMovieUtyStart("again.usm"));
    while (!VxMovieUtyExec()) {
    }
}

TEST_F(StartupParts, TheChainTriesFourLogosThenTheOpeningMovieAndReachesThePreTitle)
{
    ASSERT_TRUE(partShift(kPartLogo, 0, nullptr));
    for (int frames = 0; partGetCurrent() != kPartPreTitle && frames < 500; ++frames)
        frame();
    EXPECT_EQ(started_, (std::vector<std::string>{kLogoMovies[0], kLogoMovies[1], kLogoMovies[2], kLogoMovies[3],
                                                  kOpeningMovie}));
    EXPECT_EQ(partGetCurrent(), kPartPreTitle);
    EXPECT_EQ(partGetPrevious(), kPartOpeningMovie) << "6 is a root: 60 goes above it";
    EXPECT_EQ(vxTitleLogoState(), -1);
    EXPECT_EQ(vxTitleOpState(), -1);
    EXPECT_EQ(VxMovieUtyGetWork(), nullptr);
}

TEST_F(StartupParts, AnOpeningMovieThatCannotStartStillLeadsOn)
{
    // The utility refuses a second movie: the opening part must not wait for ever.
    ASSERT_TRUE(VxMovieUtyStart("blocking.usm"));
    ASSERT_TRUE(partShift(kPartOpeningMovie, 0, nullptr));
    for (int i = 0; i < 5 && partGetCurrent() != kPartPreTitle; ++i)
        frame();
    EXPECT_EQ(partGetCurrent(), kPartPreTitle);
    while (!VxMovieUtyExec()) {
    }
}

// ---- the receive screen and the exit chain, in a program without archives -------------------

// Frames until the road reaches the pre-title part; how many it took.
int framesToPreTitle(int limit)
{
    int frames = 0;
    for (; partGetCurrent() != kPartPreTitle && frames < limit; ++frames)
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
    return frames;
}

TEST_F(StartupParts, AReceiveScreenWhoseLayoutCannotLoadLeadsOnToTheOpeningMovie)
{
    dbSetSystemFlagOn(0);
    ASSERT_TRUE(partShift(kPartContentsReceive, 0, nullptr));
    EXPECT_EQ(CommerceCheckGetWork(), nullptr) << "ended at once, nothing left waiting";
    EXPECT_LT(framesToPreTitle(100), 100);
    EXPECT_EQ(partGetCurrent(), kPartPreTitle);

    // From the online shop the work stays until its poll takes the cancel.
    ASSERT_EQ(CommerceCheck(kCommerceFromShop), nullptr);
    EXPECT_EQ(CommercePoll(), kCommerceCancelled);
    EXPECT_EQ(CommercePoll(), 0);

    // The ring complete screen, opened with all six pieces, ends the same way.
    for (int bit = 0; bit < 6; ++bit)
        dbSetPrizeBit(bit);
    VxRingCompleteOpen(0);
    EXPECT_EQ(VxRingCompletePoll(), 0) << "no layout: done at once, nothing taken";
    EXPECT_EQ(dbGetPrizeBits() & 0x3F, 0x3Fu) << "nothing granted";
}

TEST_F(StartupParts, TheVersionUpReportShowsOnceThenLeadsToTheReceivePart)
{
    // Flag 1001 clear: the report is made, its box ends (it has no layout
    // here), the flag is set and the road goes on through 5 and 6.
    ASSERT_FALSE(dbGetSystemFlag(kVersionupReportedFlag));
    ASSERT_TRUE(partShift(kPartVersionupReport, 0, nullptr));
    EXPECT_NE(vxVersionupGetWork(), nullptr);
    EXPECT_LT(framesToPreTitle(100), 100);
    EXPECT_TRUE(dbGetSystemFlag(kVersionupReportedFlag));
    EXPECT_EQ(vxVersionupGetWork(), nullptr) << "the work and its log are freed";

    // Set: straight to 5, no task.
    ASSERT_TRUE(partShift(kPartVersionupReport, 0, nullptr));
    EXPECT_EQ(vxVersionupGetWork(), nullptr);
    EXPECT_LT(framesToPreTitle(100), 100);
}

TEST_F(StartupParts, AnAutoSaveThatNeverAnswersEndsAfterTheWaitLimit)
{
    // No memory card work: the save answers busy every frame.
    dbSetSystemFlagOn(kVersionupReportedFlag);
    ASSERT_TRUE(partShift(kPartAutoSave, 0, nullptr));
    int frames = 0;
    for (; partGetCurrent() == kPartAutoSave && frames < kWaitLimitFrames + 10; ++frames)
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
    EXPECT_GE(frames, kWaitLimitFrames - 1);
    EXPECT_LE(frames, kWaitLimitFrames + 2) << "the task ends, and its ending shifts a frame later";
    EXPECT_EQ(vxAutoSaveGetWork(), nullptr);
    EXPECT_LT(framesToPreTitle(100), 100);
}

} // namespace
