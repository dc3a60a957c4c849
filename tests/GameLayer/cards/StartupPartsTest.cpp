// The movie utility and the start-up chain of the logo and opening-movie
// parts, over a player that plays each movie for a few frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/PartShift.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

// A movie plays for this many update frames.
constexpr int kMovieFrames = 3;

struct Screen {
    std::vector<std::string> started;
    std::vector<std::string> log;
    int framesLeft = 0;
    int player = 0;
};
Screen g_screen;

VxMoviePlayerOps fakeOps()
{
    VxMoviePlayerOps ops;
    ops.create = [] { return static_cast<void*>(&g_screen.player); };
    ops.start = [](void*, std::int32_t archive, const char* name, float, bool) {
        g_screen.started.push_back(name);
        g_screen.log.push_back("start " + std::to_string(archive));
        g_screen.framesLeft = kMovieFrames;
        return true;
    };
    ops.isPlaying = [](void*) { return g_screen.framesLeft > 0; };
    ops.update = [](void*) {
        --g_screen.framesLeft;
        g_screen.log.push_back("frame");
    };
    ops.stop = [](void*) { g_screen.log.push_back("stop"); };
    ops.destroy = [](void*) { g_screen.log.push_back("destroy"); };
    ops.stopBgm = [] { g_screen.log.push_back("bgm off"); };
    ops.stopMovieHandles = [] { g_screen.log.push_back("handles off"); };
    ops.hideKeyGuide = [] { g_screen.log.push_back("key guide hidden"); };
    return ops;
}

class StartupParts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(GameMemory::init(), 0);
        ASSERT_EQ(TaskRoots::init(), 0);
        VxPad_Init(2);
    }
    void SetUp() override
    {
        g_screen = Screen{};
        VxMoviePlayerOps ops = fakeOps();
        VxMovieUtySetOps(&ops);
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        dbCoreSetup();
        partResetRegistry();
        vxRegisterStartupParts();
    }
    void TearDown() override
    {
        VxMovieUtySetOps(nullptr);
        partResetRegistry();
        dbCoreRelease();
    }
    static void frame()
    {
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
        VxPad_GetPointer()->pressed[0] = 0;
    }
    static void click() { VxPad_GetPointer()->pressed[0] = 1; }
};

TEST_F(StartupParts, AMovieRunsToItsEndAndTheUtilityAnswersTwoFramesLater)
{
    EXPECT_TRUE(VxMovieUtyExec()) << "no movie: nothing to do";
    ASSERT_TRUE(VxMovieUtyStart("clip.usm"));
    EXPECT_FALSE(VxMovieUtyStart("other.usm")) << "one movie at a time";
    EXPECT_EQ(g_screen.log, std::vector<std::string>{"key guide hidden"});

    int calls = 0;
    while (!VxMovieUtyExec() && calls < 100)
        ++calls;
    // Start, three frames of play, the frame that sees the end, stop, free.
    EXPECT_EQ(calls, 1 + kMovieFrames + 2);
    EXPECT_EQ(g_screen.started, std::vector<std::string>{"clip.usm"});
    EXPECT_EQ(g_screen.log, (std::vector<std::string>{"key guide hidden", "bgm off", "start 3", "frame", "frame",
                                                      "frame", "bgm off", "handles off", "stop", "destroy"}));
    EXPECT_EQ(VxMovieUtyGetWork(), nullptr);
    EXPECT_TRUE(VxMovieUtyStart("again.usm"));
}

TEST_F(StartupParts, AClickSkipsAMovie)
{
    ASSERT_TRUE(VxMovieUtyStart("clip.usm"));
    VxMovieUtyExec();
    click();
    VxMovieUtyExec();
    VxPad_GetPointer()->pressed[0] = 0;
    EXPECT_EQ(VxMovieUtyGetWork()->state, kVxMovieStopping);
    VxMovieUtyExec();
    EXPECT_TRUE(VxMovieUtyExec());
}

TEST_F(StartupParts, TheChainPlaysFourLogosThenTheOpeningMovieAndReachesThePreTitle)
{
    ASSERT_TRUE(partShift(kPartLogo, 0, nullptr));
    // Skip the second logo in its first frame of play.
    int frames = 0;
    bool skipped = false;
    while (partGetCurrent() != kPartPreTitle && frames < 500) {
        if (!skipped && g_screen.started.size() == 2 && g_screen.framesLeft == kMovieFrames &&
            vxTitleLogoState() == 60) {
            click();
            skipped = true;
        }
        frame();
        ++frames;
    }
    EXPECT_TRUE(skipped);
    EXPECT_EQ(g_screen.started, (std::vector<std::string>{kLogoMovies[0], kLogoMovies[1], kLogoMovies[2],
                                                          kLogoMovies[3], kOpeningMovie}));
    EXPECT_EQ(partGetCurrent(), kPartPreTitle);
    EXPECT_EQ(partGetPrevious(), kPartOpeningMovie) << "6 is a root: 60 goes above it";
    EXPECT_EQ(vxTitleLogoState(), -1);
    EXPECT_EQ(vxTitleOpState(), -1);
}

TEST_F(StartupParts, AnOpeningMovieThatCannotStartStillLeadsOn)
{
    // The utility refuses a second movie: the opening part must not wait for ever.
    ASSERT_TRUE(VxMovieUtyStart("blocking.usm"));
    ASSERT_TRUE(partShift(kPartOpeningMovie, 0, nullptr));
    for (int i = 0; i < 5 && partGetCurrent() != kPartPreTitle; ++i)
        frame();
    EXPECT_EQ(partGetCurrent(), kPartPreTitle);
}

} // namespace
