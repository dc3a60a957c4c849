// The logo sequence, the start-up entries and the prologue parts run
// headless: each frame runs the task tree once; the decide button is set on
// pad 0 for one frame. There is no multimedia layer here, so a movie the
// utility is given ends in its first step of play: the tests see which
// movies the parts start and when. Request events come from fixture files
// of the GAME archive, loaded as the frame pumps the file layer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "GameLayer/front/LogoPart.h"
#include "GameLayer/front/Prologue.h"
#include "GameLayer/front/StartParts.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Fade.h"
#include "support/CompositionWriter.h"
#include "support/RequestEventArchive.h"

namespace {

using testsupport::EvtWriter;

// The prologue events on file (kind 6, numbers 1 to 3), each setting flag
// 3000 + its number; and a town event that a test keeps loading to hold the
// request-event runner.
constexpr int kPrologueEventFlag = 3000;
constexpr int kHoldingEvent = 1;

bool mountPrologueEvents()
{
    std::vector<testsupport::EvtFile> files = {
        {0, kHoldingEvent, EvtWriter().op(testsupport::kHvStart).end().build()}};
    for (int n = 1; n <= 3; ++n)
        files.push_back({6, n,
                         EvtWriter().op(testsupport::kHvStart).op(testsupport::kHvFlagOn, {kPrologueEventFlag + n}).end().build()});
    return testsupport::mountRequestEvents(files);
}

class FrontParts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(GameMemory::init(), 0);
        ASSERT_TRUE(mountPrologueEvents());
        ASSERT_EQ(TaskRoots::init(), 0);
        VxPad_Init(2);
        chrInitPlayer(); // the avatar's parts follow the player character
    }
    void SetUp() override
    {
        // What the case before left running ends here, not in this case: its
        // part tasks and a movie of the utility.
        TaskManager* manager = TaskRoots::manager;
        for (int i = manager->getChildCount(TaskRoots::work) - 1; i >= 0; --i)
            manager->killTask(manager->getChild(TaskRoots::work, i));
        while (!VxMovieUtyExec()) {
        }
        started_.clear();
        playing_ = nullptr;
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        dbCoreSetup();
        partResetRegistry();
        logoRegisterParts();
        gameStartRegisterParts();
        prologueRegisterParts();
        fadeResetAll();
        gameModeReset();
        progReset();
        runReset();
        reqEveClose();
        pumpFiles_ = true;
        stcm2SetSuspendRequest(false);
        road_.clear();
        // The player (character 1) has a body to load; its file is in no
        // archive here, so the avatar's load ends with the slot empty.
        const std::vector<std::uint8_t> tables =
            testsupport::compTable({testsupport::CompTestRecord{}, testsupport::compRecord("/vorlanth/ModelPC/pc01", "pc01.ism2", {}, {})});
        ASSERT_TRUE(compLoadTableA(tables.data(), static_cast<std::int32_t>(tables.size())));
        ASSERT_TRUE(compLoadTableB(tables.data(), static_cast<std::int32_t>(tables.size())));
    }
    void TearDown() override
    {
        // Whatever part task is left ends with the test.
        for (int i = 0; i < 3; ++i)
            frame();
        // A start-up part starts the effects' "Load Effect" thread; the
        // game's exit joins it, and so does the test's end.
        efcJoinLoaders();
        logoPartSetTable(nullptr);
        getPlayerAvatar()->reset();
        compTablesReset();
        partResetRegistry();
        dbCoreRelease();
    }

    void enter(std::int32_t part)
    {
        ASSERT_TRUE(partShift(part, 0, nullptr));
        road_ = {part};
    }
    // One frame of the task tree; the part road records each new part.
    void frame(bool decide = false)
    {
        VxPad_Get(0)->triggered = decide ? vxPadDecideMask : 0;
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
        VxPad_Get(0)->triggered = 0;
        if (pumpFiles_)
            testsupport::pumpFiles(); // a read under way ends in the frame it was asked for
        // The avatar's loader thread hands its texture work to the main
        // thread, as the frame loop serves it.
        modelServeMainThread();
        // Each movie the utility takes to play, once.
        const VxMovieUtyWork* work = VxMovieUtyGetWork();
        if (work == nullptr)
            playing_ = nullptr;
        else if (work->state == kVxMoviePlaying && work != playing_) {
            playing_ = work;
            started_.push_back(work->name);
        }
        if (!road_.empty() && road_.back() != partGetCurrent())
            road_.push_back(partGetCurrent());
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Frames until the part road leaves `part` (at most `limit`).
    int framesWhile(std::int32_t part, int limit = 5000)
    {
        int n = 0;
        while (partGetCurrent() == part && n < limit) {
            frame();
            ++n;
        }
        return n;
    }

    // Frames until the condition holds, while the avatar's loader thread
    // works beside them (at most ten seconds); whether it held.
    template <typename Condition>
    bool framesUntilLoaded(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            frame();
            std::this_thread::yield();
        }
        return true;
    }

    std::vector<int> road_;
    std::vector<std::string> started_; // movies, in the order they played
    const VxMovieUtyWork* playing_ = nullptr;
    bool pumpFiles_ = true; // the frame pumps the file layer and waits for its reads
};

// ---- the logo sequence ------------------------------------------------------------------------

TEST_F(FrontParts, TheLogoSequenceStartsTheFourMoviesBlackBetweenThemAndGoesOnToTheOpening)
{
    enter(58);
    frame();
    EXPECT_NE(logoPartGetWork(), nullptr);
    // Each movie starts on a cleared screen and leaves it opaque behind it.
    std::vector<bool> clearAtStart, opaqueAfter;
    std::size_t seen = 0;
    while (partGetCurrent() == 58 && started_.size() < 10) {
        frame();
        if (started_.size() > seen) {
            seen = started_.size();
            clearAtStart.push_back(fadeIsIdle(6) && !fadeAlphaAbove(6, 0.0f));
        }
        if (!started_.empty() && logoPartGetWork() != nullptr &&
            logoPartGetWork()->step.state == kLogoReadRow && logoPartGetWork()->step.frame == 0)
            opaqueAfter.push_back(fadeIsOpaque(6));
    }
    EXPECT_EQ(started_, (std::vector<std::string>{kLogoMovies[0], kLogoMovies[1], kLogoMovies[2], kLogoMovies[3]}));
    EXPECT_EQ(clearAtStart, std::vector<bool>(4, true));
    EXPECT_EQ(opaqueAfter, std::vector<bool>(4, true));
    EXPECT_EQ(road_, (std::vector<int>{58, 59}));
    EXPECT_FALSE(fadeAlphaAbove(6, 0.0f)) << "the end clears the screen fade";
    EXPECT_EQ(logoPartGetWork(), nullptr);
}

TEST_F(FrontParts, DecideDuringTheSecondLogoSkipsThatMovieOrWithTheDebugStartWordTheWholeSequence)
{
    struct Case {
        std::uint32_t startWord;
        std::vector<std::string> started;
    };
    const Case cases[] = {
        {0, {kLogoMovies[0], kLogoMovies[1], kLogoMovies[2], kLogoMovies[3]}},
        {1, {kLogoMovies[0], kLogoMovies[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startWord);
        SetUp();
        gameModeSetStartWord(c.startWord);
        enter(58);
        // Decide while the second movie plays: it stops with the press.
        while (started_.size() < 2)
            frame();
        ASSERT_EQ(logoPartGetWork()->step.state, kLogoMovie);
        frame(true);
        EXPECT_TRUE(fadeIsOpaque(6)) << "opaque at once";
        EXPECT_EQ(logoPartGetWork()->step.state, c.startWord == 1 ? kLogoEnd : kLogoSkip);
        framesWhile(58);
        EXPECT_EQ(started_, c.started);
        EXPECT_EQ(road_, (std::vector<int>{58, 59}));
        TearDown();
    }
}

TEST_F(FrontParts, AnImageRowFadesInAndOutOverItsFramesAndAnImageThatCannotLoadShowsNothing)
{
    const LogoRow rows[] = {{"logo_still.tid", kLogoRowImage}, {"", kLogoRowEnd}};
    logoPartSetTable(rows);
    fadeOutScreen(0, 0, 0, 0);
    enter(58);
    // A task first runs in the frame after the one that made it; then 0 -> 1,
    // the row is an image: 2.
    for (int i = 0; i < 5 && (logoPartGetWork() == nullptr || logoPartGetWork()->step.state != kLogoImage); ++i)
        frame();
    ASSERT_EQ(logoPartGetWork()->step.state, kLogoImage);
    // No fade task runs here: the screen fade's slot shows what was started.
    const FadeSlot* fade = fadeGetSlot(6);
    ASSERT_FLOAT_EQ(fade->target[3], 1.0f);
    frame(); // the image's frame 0
    int frames = 1;
    EXPECT_EQ(logoGetTexture(), nullptr) << "no texture pool here: nothing to show";
    EXPECT_EQ(logoGetDrawTask(), nullptr);
    EXPECT_EQ(fade->duration, kLogoFadeFrames);
    EXPECT_FLOAT_EQ(fade->target[3], 0.0f) << "fading in";
    while (logoPartGetWork()->step.frame <= kLogoFadeOutFrame) {
        EXPECT_FLOAT_EQ(fade->target[3], 0.0f) << "until frame 300";
        frame();
        ++frames;
    }
    EXPECT_FLOAT_EQ(fade->target[3], 1.0f) << "fading out from frame 300";
    EXPECT_EQ(fade->duration, kLogoFadeFrames);
    frames += framesWhile(58);
    EXPECT_EQ(frames, kLogoReleaseFrame + 3) << "frames 0 to 420 of the image, then the end row, then the end";
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(road_, (std::vector<int>{58, 59}));
}

TEST_F(FrontParts, DecideOnAnImageRowGoesToTheNextRow)
{
    const LogoRow rows[] = {{"logo_still.tid", kLogoRowImage}, {kLogoMovies[0], kLogoRowMovie}, {"", kLogoRowEnd}};
    logoPartSetTable(rows);
    enter(58);
    for (int i = 0; i < 10; ++i)
        frame();
    ASSERT_EQ(logoPartGetWork()->step.state, kLogoImage);
    frame(true);
    framesWhile(58);
    EXPECT_EQ(started_, (std::vector<std::string>{kLogoMovies[0]}));
    EXPECT_EQ(road_, (std::vector<int>{58, 59}));
}

// ---- the start-up entries ------------------------------------------------------------------------

TEST_F(FrontParts, TheDebugStartSetsTheStartWordAndTheNormalStartClearsItAfterTheResidentEffects)
{
    enter(57);
    framesWhile(57, 5);
    EXPECT_EQ(gameModeGetStartWord(), 1u);
    EXPECT_EQ(road_, (std::vector<int>{57, 58}));

    SetUp();
    partRegisterEntry(58, nullptr); // the logos are not under test here
    gameModeSetStartWord(1);
    efcShutdown(); // the resident effects not loaded yet
    enter(56);
    EXPECT_EQ(gameModeGetStartWord(), 0u) << "cleared on creation";
    // The avatar: reset, its parts picked and their load started; its body
    // is in no archive, so its thread ends soon. The resident effects' files
    // are in no archive either: their load ends with empty tables.
    ASSERT_TRUE(framesUntilLoaded([] { return partGetCurrent() != 56; }));
    EXPECT_TRUE(efcIsLoaded());
    EXPECT_EQ(efcGetResidentCount(), 0);
    EXPECT_EQ(road_, (std::vector<int>{56, 58}));
}

TEST_F(FrontParts, TheContinueLoadsGoOnToTheTownOrTheDungeonLoad)
{
    struct Case {
        std::int32_t part;
        std::int32_t next;
    };
    for (const Case& c : {Case{66, 63}, Case{67, 65}}) {
        SCOPED_TRACE(c.part);
        SetUp();
        enter(c.part);
        ASSERT_TRUE(framesUntilLoaded([&] { return partGetCurrent() != c.part; }));
        // The part shift routes 63 and 65 on to the town and dungeon entries.
        ASSERT_GE(road_.size(), 2u);
        EXPECT_EQ(road_[0], c.part);
        EXPECT_EQ(road_[1], c.next == 63 ? 69 : 71);
        TearDown();
    }
}

// ---- the prologue ------------------------------------------------------------------------------

TEST_F(FrontParts, ThePrologueRunsTheEventTheProgressChoosesAndGoesOnByItsFlags)
{
    struct Case {
        const char* name;
        std::vector<int> progressFlags; // set before the part starts
        bool keepFlags;                 // game-mode bit 23
        bool banner;                    // game-mode bit 24
        int prologue;                   // the prologue event that ran, 0 none
        std::vector<int> flagsAfter;    // progress flags 0 to 3
        int next;
        int dungeonKind; // of the run, when it goes into the dungeon
    };
    const Case cases[] = {
        {"first", {}, false, false, 1, {0, 0, 0, 0}, 76, 0},
        {"first, flags kept", {}, true, false, 1, {1, 1, 0, 0}, 71, 3},
        {"second", {0, 1}, false, false, 2, {1, 1, 0, 0}, 71, 3},
        {"second, flags kept, banner", {0, 1}, true, true, 2, {1, 1, 1, 0}, 85, 0},
        {"third, flags kept", {0, 1, 2}, true, false, 3, {0, 1, 1, 1}, 76, 0},
        {"none", {0, 1, 2, 3}, false, false, 0, {1, 1, 1, 1}, 71, 1},
        {"none, flags kept", {0, 1, 2, 3}, true, false, 0, {0, 1, 1, 1}, 76, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (int flag : c.progressFlags)
            progSetFlag(flag);
        gameModeGet().modeBits[2] = static_cast<std::uint8_t>(c.keepFlags ? 0x80 : 0); // bit 23
        gameModeGet().modeBits[3] = static_cast<std::uint8_t>(c.banner ? 0x01 : 0);    // bit 24
        runSetEntryPoint(5);
        enter(84);
        framesWhile(84, 20);
        std::vector<int> ran;
        for (int n = 1; n <= 3; ++n)
            if (progTestFlag(kPrologueEventFlag + n))
                ran.push_back(n);
        EXPECT_EQ(ran, c.prologue != 0 ? std::vector<int>{c.prologue} : std::vector<int>{});
        std::vector<int> flags;
        for (int n = 0; n < 4; ++n)
            flags.push_back(progTestFlag(n));
        EXPECT_EQ(flags, c.flagsAfter);
        EXPECT_EQ(road_, (std::vector<int>{84, c.next}));
        if (c.next == 71) {
            EXPECT_EQ(runGetDungeonKind(), c.dungeonKind);
            EXPECT_EQ(runGetEntryPoint(), 0);
            EXPECT_TRUE(vorlanthRecordTable().IsBuilt());
            EXPECT_EQ(runGet().head.GetChrId(), chrGetVorlanthChrId(1)) << "great boss 1 heads the run";
        } else {
            EXPECT_EQ(runGetEntryPoint(), 5) << "the run is left alone";
        }
        TearDown();
    }
}

TEST_F(FrontParts, ThePrologueEndsTwoFramesAfterItsEventOrAtOnceWhenTheScriptAsksToSuspend)
{
    struct Case {
        const char* name;
        bool starts;
        bool suspend;
        int framesAfterTheLoad; // from the frame after the event's file has come
        bool shifts;
    };
    // Frames until the prologue's task has ended.
    const auto prologueFrames = [this] {
        int n = 0;
        while (prologuePartGetWork() != nullptr && n < 10) {
            frame();
            ++n;
        }
        return n;
    };
    // The event closes in the frame after its load and is seen over in the
    // next; the prologue then ends two frames later, or at once when asked to suspend.
    const Case cases[] = {
        {"ran", true, false, 4, true},
        {"suspended", true, true, 2, false},
        {"could not start", false, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pumpFiles_ = false;
        // Another request event loading holds the runner: the prologue's is refused.
        if (!c.starts) {
            ASSERT_TRUE(reqEveStart(0, kHoldingEvent));
        }
        stcm2SetSuspendRequest(c.suspend);
        enter(84);
        frame(); // the event's first state
        if (c.starts) {
            frame(); // started
            for (int i = 0; i < 5; ++i)
                frame();
            ASSERT_EQ(prologuePartGetWork()->eventState, kPrologueEventRunning) << "runs while its file loads";
            testsupport::pumpFiles();
            EXPECT_EQ(prologueFrames(), c.framesAfterTheLoad);
        } else {
            // The start frame sees it over; then the runner still reports the
            // other event running, which the part waits for.
            for (int i = 0; i < 5 && prologuePartGetWork()->eventState != kPrologueEventOver; ++i)
                frame();
            EXPECT_EQ(prologuePartGetWork()->eventState, kPrologueEventOver);
            frames(4);
            EXPECT_EQ(partGetCurrent(), 84) << "a request event still runs";
            testsupport::pumpFiles();
            EXPECT_EQ(prologueFrames(), c.framesAfterTheLoad);
        }
        EXPECT_EQ(prologuePartGetWork(), nullptr);
        EXPECT_EQ(road_.size() == 2, c.shifts) << "a suspended prologue ends without a shift";
        pumpFiles_ = true;
        TearDown();
    }
}

TEST_F(FrontParts, TheDebugBannerNamesTheBattleForTwoSecondsOrUntilDecide)
{
    struct Case {
        std::vector<int> progressFlags;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{1}, "TUTORIAL BATTLE"},
        {{2}, "VORLANTH BATTLE"},
        {{1, 2}, "VORLANTH BATTLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        for (int flag : c.progressFlags)
            progSetFlag(flag);
        partRegisterEntry(84, nullptr); // the prologue itself is not under test
        enter(85);
        ASSERT_NE(prologueDummyGetWork(), nullptr);
        EXPECT_STREQ(prologueDummyGetWork()->text, c.text);
        // Frames 0 to 119 show it; it ends on frame 120.
        while (partGetCurrent() == 85 && prologueDummyGetWork()->frame < kPrologueBannerFrames)
            frame();
        EXPECT_EQ(partGetCurrent(), 85);
        frame();
        EXPECT_EQ(road_, (std::vector<int>{85, 84}));
        TearDown();
    }
    SetUp();
    partRegisterEntry(84, nullptr);
    enter(85);
    frames(3);
    frame(true);
    EXPECT_EQ(road_, (std::vector<int>{85, 84})) << "decide ends it";
}

} // namespace
