// The boot in the real frame loop: fixture archives mount on the archive
// thread, the resident tasks come up, the boot steps run one a frame (the
// master table and the system texts load on the way), the boot shifts to
// part 3 and the start-up parts lead on to the pre-title part, playing their
// movies from the MOVIE archive.
#include "StartUpTest.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/adv/AdvMoviePlayer.h"
#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/BootSteps.h"
#include "GameLayer/system/MasterTable.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/dungeon/result/ProgressMap.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Ism2SceneParams.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/LowMovie.h"
#include "SystemLayer/sound/MoviePlayer.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundPause.h"
#include "SystemLayer/window/Font.h"
#include "SystemLayer/window/WndSystem.h"
#include "SampleData.h"
#include "support/BootArchives.h"
#include "support/CardDataBaseWriter.h"
#include "support/GrowthAiRows.h"
#include "support/MasterTableWriter.h"
#include "support/MovieFixtures.h"
#include "support/SystemTextWriter.h"
#include "support/TuningParamTable.h"
#include "support/image/ImageTest.h"

namespace {

// What a movie of the movie utility did, as frames began.
struct MovieStory {
    std::array<int, 3> colour = {}; // the colour of its pictures
    int framesShown = 0;          // frames that began with a picture of the movie
    int framesOff = 0;            // of those, frames whose screen centre was not in its colour
    bool stoppedWhilePlaying = false; // the utility stopped it before its end
    bool clicked = false;
    // The centre of the screen presented while it showed: of the first frame
    // off its colour, or of the last frame.
    std::array<int, 3> centre = {-1, -1, -1};
};

struct BootStory {
    std::vector<std::int32_t> stepAtFrame; // the boot step as each frame began
    int frames = 0;
    std::vector<int> parts; // the current part as frames began, without repeats
    int logoFrame = -1;
    std::vector<std::string> movies; // the utility's movies in order
    std::map<std::string, MovieStory> movie;
    std::string click;           // a movie to skip with a click once it shows
    std::string showing;         // the movie whose picture the coming present shows
    PresentCallback previousPresent = nullptr;
};
BootStory g_bootStory;

// The movies' clock: a 60th of a second a frame, read by the movie's own
// threads. On the wall clock a movie of a few tenths of a second could end
// before a frame drew it on a loaded machine (the frames slow down, the movie
// does not).
std::atomic<std::uint64_t> g_movieMicros{0};
constexpr std::uint64_t kFrameMicros = 16667;

// The movie utility as a frame begins: which movie it holds, whether the
// player has a picture of it, and a click on the one to skip.
void watchMovies()
{
    // A focus change of the offscreen window at start-up can leave the
    // platform's pause holding the movies: the test lets them run.
    if (g_bootStory.frames == 1)
        sysPauseMovies(0);
    g_bootStory.showing.clear();
    const VxMovieUtyWork* work = VxMovieUtyGetWork();
    if (work == nullptr || work->player == nullptr)
        return;
    if (g_bootStory.movies.empty() || g_bootStory.movies.back() != work->name)
        g_bootStory.movies.push_back(work->name);
    MovieStory& movie = g_bootStory.movie[work->name];
    const bool active = work->player->isActive();
    if (work->state == kVxMovieStopping && active)
        movie.stoppedWhilePlaying = true;
    if (work->state != kVxMoviePlaying || !active ||
        mmMovieGetFrame(work->player->handle(), nullptr, nullptr, nullptr, nullptr) == nullptr)
        return;
    // Until the movie's first picture the player's frame is the empty one it
    // starts with (black and clear): the movie shows no picture yet. Once one
    // is out the frame's copy, at the latest in this frame, takes a picture.
    if (lowMovieObject()->renderer().framesRendered() == 0)
        return;
    ++movie.framesShown;
    g_bootStory.showing = work->name;
    if (work->name == g_bootStory.click && !movie.clicked) {
        // A press of the pointer's first button in this frame, as the input
        // update leaves it; the parts' tasks run after this one.
        VxPad_GetPointer()->pressed[0] = 1;
        movie.clicked = true;
    }
}

// Reads the centre of the screen of a frame that drew a movie's picture.
int moviePresent(std::uint32_t a, std::uint32_t b)
{
    if (!g_bootStory.showing.empty()) {
        float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, windowWidth = 0, windowHeight = 0;
        libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &windowWidth, &windowHeight);
        const testsupport::Image centre =
            testsupport::readFramebuffer(static_cast<int>(centreX), static_cast<int>(centreY), 1, 1);
        MovieStory& movie = g_bootStory.movie[g_bootStory.showing];
        std::array<int, 3> seen = {};
        bool off = false;
        for (std::size_t c = 0; c < 3; ++c) {
            seen[c] = centre.pixel(0, 0)[static_cast<int>(c)];
            off = off || std::abs(seen[c] - movie.colour[c]) > 40;
        }
        if (movie.framesOff == 0)
            movie.centre = seen;
        movie.framesOff += off ? 1 : 0;
    }
    return g_bootStory.previousPresent != nullptr ? g_bootStory.previousPresent(a, b) : 0;
}

int countTasks(const char* name)
{
    int count = 0;
    for (int i = 0; i < TaskRoots::manager->getChildCount(TaskRoots::work); ++i)
        count += std::string(TaskRoots::manager->getTaskName(TaskRoots::manager->getChild(TaskRoots::work, i))) ==
                 name;
    return count;
}

std::int32_t watcherTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return 0;
    ++g_bootStory.frames;
    g_movieMicros += kFrameMicros;
    g_bootStory.stepAtFrame.push_back(bootGetStep());
    std::uint8_t part = partGetCurrent();
    if (g_bootStory.parts.empty() || g_bootStory.parts.back() != part)
        g_bootStory.parts.push_back(part);
    if (part == kPartLogo && g_bootStory.logoFrame < 0)
        g_bootStory.logoFrame = g_bootStory.frames;
    watchMovies();
    // A boot that stands still ends at the wait limit; counted in frames, as
    // the movies are, a loaded machine does not cut a boot short.
    if (part == kPartPreTitle || part == kPartCardTitle || g_bootStory.frames >= kWaitLimitFrames)
        libWinRequestQuit();
    return 0;
}

class Boot : public StartUpTest {
protected:
    void SetUp() override
    {
        StartUpTest::SetUp();
        g_bootStory = BootStory{};
    }
    // Starts up in the game folder and runs the real frame loop until the
    // pre-title part or the card title (or the wait limit).
    void runBoot(const char16_t* commandLine = u"")
    {
        lowMovieObject()->setClockSource([] { return g_movieMicros.load(); });
        ASSERT_TRUE(startUp(commandLine)) << appStartupFailedStep();
        ASSERT_TRUE(framework_.start());
        started_ = true;
        ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "BootWatcher", 0, 10, watcherTask, nullptr),
                  nullptr);
        g_bootStory.previousPresent = gfxSetPresentCallback(moviePresent, 0, 0);
        frameLoopRun(framework_);
        gfxSetPresentCallback(g_bootStory.previousPresent, 0, 0);
    }
    void TearDown() override
    {
        if (started_)
            framework_.shutdown();
        lowMovieObject()->setClockSource(nullptr);
        StartUpTest::TearDown();
    }

    CFramework framework_;
    bool started_ = false;
};

// A game closed before its archives are mounted (no frame has run) joins
// the mount thread when it shuts down.
TEST_F(Boot, AGameClosedWhileItsArchivesMountJoinsTheMountThread)
{
    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    const int liveBefore = threadLiveCount();
    ASSERT_TRUE(framework_.start());
    EXPECT_EQ(threadLiveCount(), liveBefore + 1) << "the mount thread";
    framework_.shutdown();
    EXPECT_EQ(threadLiveCount(), liveBefore);
}

// A quit asked while the archives mount (the session ends: SIGTERM) ends
// the game at once: the mount thread, waiting for the fonts it asked for,
// which only the frame's file pump would bring, stops waiting and is joined.
TEST_F(Boot, AQuitAskedWhileTheArchivesMountEndsTheGameAndJoinsTheMountThread)
{
    std::vector<testsupport::ArchiveFile> fonts;
    for (const BootFont& font : kBootFonts)
        fonts.push_back({kArchiveSystem, font.path + 1, std::vector<std::uint8_t>(64, 0x5A)});
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(gameFolder() / "data", fonts, &error)) << error;
    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    const int liveBefore = threadLiveCount();
    ASSERT_TRUE(framework_.start());
    // No frame runs: once the thread has mounted the archives its font loads
    // stand queued for the pump.
    ASSERT_TRUE(testsupport::waitFor([] { return fsoIsBusy(); }, 60));
    EXPECT_EQ(countTasks("GameStarter"), 1);
    post(platform::WindowMessageType::Destroy);
    frameLoopRun(framework_);
    EXPECT_TRUE(libWinIsQuitRequested());
    framework_.shutdown();
    EXPECT_EQ(threadLiveCount(), liveBefore) << "the mount thread is joined";
    EXPECT_EQ(countTasks("GameStarter"), 0);
    EXPECT_EQ(bootGetFailure(), nullptr) << "a quit is no failed boot";
}

TEST_F(Boot, TheFrameLoopBootsTheFixtureArchivesThroughTheStartUpParts)
{
    std::vector<std::uint8_t> table =
        testsupport::masterTable({{39, testsupport::tuningParamRecords({{1, 2.5f}}, 40)}});
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(
        gameFolder() / "data",
        {{2, "vorlanth/table.cl3", table},
         {2, "vorlanth/TextData.bin", testsupport::textDataFile({{0, "zero"}, {3, "three"}})}},
        &error))
        << error;
    runBoot();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(bootGetFailure(), nullptr);
    // No part before the database exists (0), then the logos, the contents
    // check going on to the opening movie, and the pre-title part (the
    // movies end at once: the MOVIE archive holds none of them).
    EXPECT_EQ(g_bootStory.parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartPreTitle}))
        << "frames run: " << g_bootStory.frames;

    // The steps in order, never more than one a frame, eight frames at least.
    const std::vector<std::int32_t> order = {0, 1, 2, 3, 4, 5, 6, kBootStepDone};
    std::vector<std::int32_t> seen;
    for (std::int32_t step : g_bootStory.stepAtFrame)
        if (seen.empty() || seen.back() != step)
            seen.push_back(step);
    EXPECT_EQ(seen, order);
    // Step 0 ran in the last frame that began at step 0 (frames count from 1).
    auto resetFrame = static_cast<int>(std::find(g_bootStory.stepAtFrame.begin(), g_bootStory.stepAtFrame.end(), 1) -
                                       g_bootStory.stepAtFrame.begin());
    EXPECT_GE(g_bootStory.logoFrame - resetFrame + 1, 8);

    // What step 0 requested arrived, and the resident tasks exist once each.
    EXPECT_EQ(paramGetFloat(1), 2.5f);
    ASSERT_NE(getTextDataString(3), nullptr);
    EXPECT_STREQ(getTextDataString(3), "three");
    EXPECT_TRUE(bootOnMemoryTexturesReady());
    for (const char* name : {"Window", "Multimedia", "KelvoraLoader", "ScriptLoader", "VxMdGameFast", "VxMdGameSlow"})
        EXPECT_EQ(countTasks(name), 1) << name;
    EXPECT_EQ(countTasks("GameStarter"), 0);
    // The model runtime was set up once, by a task that ended as it was made.
    EXPECT_NE(ism2GetGlobalParameter(), nullptr);
    EXPECT_EQ(countTasks("Ism2Global"), 0);
}

// Started with the switch "--cards", the boot's opening movie hands over to
// the card layer's title instead of the dungeon game's pre-title (the boot
// above, without it, reaches the pre-title).
TEST_F(Boot, TheCardsSwitchLeadsTheBootToTheCardTitle)
{
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(gameFolder() / "data",
                                               {{2, "vorlanth/table.cl3", testsupport::masterTable({})}}, &error))
        << error;
    runBoot(u"--cards");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(bootGetFailure(), nullptr);
    EXPECT_TRUE(vxOpeningLeadsToCardTitle());
    EXPECT_EQ(g_bootStory.parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartCardTitle}))
        << "frames run: " << g_bootStory.frames;
}

// The master table's growth, town-event and AI rows reach their owners in the
// booted game.
TEST_F(Boot, TheBootLoadsTheGrowthTownEventAndAiRowsOfTheMasterTable)
{
    using testsupport::GrowthAiRows;
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(
        gameFolder() / "data", {{2, "vorlanth/table.cl3", testsupport::masterTable(testsupport::growthAiRows())}},
        &error))
        << error;
    runBoot();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(bootGetFailure(), nullptr);

    TrainingMenuRow menu{};
    growthGetMenu(&menu, 1);
    EXPECT_EQ(menu.staminaChange, GrowthAiRows::kMenuStaminaChange);
    EXPECT_EQ(growthRow(1, GrowthAiRows::kHpBound).gain, GrowthAiRows::kHpGain);
    EXPECT_EQ(growthLearnRow(1).skill, GrowthAiRows::kSkillA);
    EXPECT_EQ(growthGetState().learnCountB, 1);
    EXPECT_EQ(townEventGetRow(1).eventId, GrowthAiRows::kEventId);
    ASSERT_EQ(aiConditionRowCount(), 2);
    ChrTargetList none;
    EXPECT_TRUE(aiEvalConditionRow(chrGetPlayer(), &none, 0));
    EXPECT_FALSE(aiEvalConditionRow(chrGetPlayer(), &none, 1));
}

// Step 0 resets the map camera, the growth tables and the progress map's
// block table, step 4 sets the grid overlays' colours from the tuning
// parameters the master table brought.
TEST_F(Boot, TheBootResetsTheCameraGrowthTablesProgressMapOverlaysAndWallet)
{
    CMapCamEx& camera = *mapCamGet();
    camera.mode = 2;
    camera.subMode = 0;
    camera.zoom = 3;
    camera.yaw = 1.5f;
    camera.followed = chrGetPlayer();
    // The growth tables and the progress map's block table (28-byte records) filled.
    std::map<int, std::vector<std::uint8_t>> rows = testsupport::growthAiRows();
    rows[47] = std::vector<std::uint8_t>(3 * 28, 0x5A);
    const std::vector<std::uint8_t> filled = testsupport::masterTable(rows);
    masterTableDispatch(filled.data(), filled.size());
    ASSERT_EQ(growthGetState().menuCount, 2);
    ASSERT_EQ(growthGetState().learnCountB, 1);
    ASSERT_EQ(progMapGetBlockCount(), 3);
    for (OverlayColour& colour : overlayGet().colours)
        colour = {0.5f, 0.5f, 0.5f};
    getMoneyCounter()->Set(500);

    // Colour i from parameters 120 + 3i .. 122 + 3i; 300 is kept to 255.
    std::map<int, float> params;
    for (int i = 0; i < kOverlayColours; ++i) {
        params[120 + 3 * i] = 51.0f * static_cast<float>(i);
        params[121 + 3 * i] = 300.0f;
        params[122 + 3 * i] = 0.0f;
    }
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(
        gameFolder() / "data",
        {{2, "vorlanth/table.cl3", testsupport::masterTable({{39, testsupport::tuningParamRecords(params)}})}},
        &error))
        << error;
    runBoot();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(bootGetFailure(), nullptr);

    EXPECT_EQ(camera.mode, 1);
    EXPECT_EQ(camera.subMode, 1);
    EXPECT_EQ(camera.zoom, 0);
    EXPECT_EQ(camera.yaw, 0.0f);
    EXPECT_EQ(camera.followed, nullptr);
    const GrowthState& growth = growthGetState();
    EXPECT_EQ(growth.menuCount, 0);
    EXPECT_EQ(growth.rowCount, 0);
    EXPECT_EQ(growth.learnCountA, 0);
    EXPECT_EQ(growth.learnCountB, 0);
    EXPECT_EQ(progMapGetBlockCount(), 0);
    EXPECT_EQ(progMapGetBlockRecord(0).x, 0);
    EXPECT_EQ(getMoneyCounter()->GetAmount(), 0);
    for (int i = 0; i < kOverlayColours; ++i) {
        const OverlayColour& colour = overlayGet().colours[i];
        EXPECT_FLOAT_EQ(colour.r, 0.2f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(colour.g, 1.0f) << i;
        EXPECT_FLOAT_EQ(colour.b, 0.0f) << i;
    }
}

// A clip of one colour, six frames at 15 a second, without sound.
platform::MovieClipPlan colourClip(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    platform::MovieClipPlan plan;
    plan.width = 32;
    plan.height = 16;
    plan.frames = 6;
    plan.audio = platform::MovieClipAudioCodec::None;
    plan.paint = [=](int, std::uint8_t* rgba) {
        for (int i = 0; i < plan.width * plan.height; ++i) {
            rgba[4 * i] = red;
            rgba[4 * i + 1] = green;
            rgba[4 * i + 2] = blue;
            rgba[4 * i + 3] = 255;
        }
    };
    return plan;
}

TEST_F(Boot, TheStartUpPartsPlayTheirMoviesFullScreenAndAClickSkipsOne)
{
    struct Movie {
        const char* name;
        std::array<int, 3> colour;
    };
    const Movie movies[] = {{kLogoMovies[0], {220, 30, 30}},
                            {kLogoMovies[1], {30, 200, 40}},
                            {kLogoMovies[2], {40, 60, 220}},
                            {kLogoMovies[3], {220, 200, 40}},
                            {kOpeningMovie, {200, 40, 200}}};
    std::vector<testsupport::ArchiveFile> files = {
        {2, "vorlanth/table.cl3", testsupport::masterTable({})}};
    for (const Movie& movie : movies) {
        const auto [red, green, blue] = movie.colour;
        files.push_back({kMovieArchive, movie.name,
                         testsupport::movieClipBytes(colourClip(static_cast<std::uint8_t>(red),
                                                                static_cast<std::uint8_t>(green),
                                                                static_cast<std::uint8_t>(blue)))});
    }
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(gameFolder() / "data", files, &error)) << error;
    for (const Movie& movie : movies)
        g_bootStory.movie[movie.name].colour = movie.colour;
    g_bootStory.click = kLogoMovies[1];
    runBoot();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(bootGetFailure(), nullptr);
    EXPECT_EQ(g_bootStory.parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartPreTitle}))
        << "frames run: " << g_bootStory.frames;
    EXPECT_EQ(g_bootStory.movies, (std::vector<std::string>{kLogoMovies[0], kLogoMovies[1], kLogoMovies[2],
                                                        kLogoMovies[3], kOpeningMovie}));
    for (const Movie& movie : movies) {
        SCOPED_TRACE(movie.name);
        const MovieStory& story = g_bootStory.movie[movie.name];
        // Each is drawn over the whole screen in its own colour, in every
        // frame that shows a picture of it.
        EXPECT_GT(story.framesShown, 0);
        EXPECT_EQ(story.framesOff, 0) << "the first centre off the colour: " << story.centre[0] << " "
                                      << story.centre[1] << " " << story.centre[2];
        // The clicked one stops at once; the others play to their end.
        const bool clicked = movie.name == g_bootStory.click;
        EXPECT_EQ(story.stoppedWhilePlaying, clicked);
        if (clicked) {
            EXPECT_LE(story.framesShown, 2);
        }
    }
    EXPECT_EQ(VxMovieUtyGetWork(), nullptr);
    EXPECT_EQ(mmIsMOVIEPlaying(-1), 0) << "no movie is left playing";
}

TEST_F(Boot, DamagedDatabaseFilesEndTheirLoadsAndTheBootGoesOn)
{
    std::vector<std::uint8_t> damaged(200, 0x47);
    testsupport::WorldPlan first;
    first.id = 1;
    first.name = "first";
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(
        gameFolder() / "data",
        {{2, "vorlanth/table.cl3", testsupport::masterTable({})},
         {2, "DATABASE/mCardRoot.gbin", damaged},
         {2, "DATABASE/mWorldRoot.gbin", testsupport::worldTable({{}, first})},
         {5, "StringData/strSystem.gstr", damaged},
         {2, "StringData/strBattle.gstr", testsupport::stringTable({{40, "Deck"}})}},
        &error))
        << error;
    runBoot();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(bootGetFailure(), nullptr);
    EXPECT_EQ(g_bootStory.parts.back(), kPartPreTitle) << "frames run: " << g_bootStory.frames;
    EXPECT_EQ(dbGetTableCount(kDbCardRoot), 0u);
    EXPECT_EQ(dbGetStrSystem(0), nullptr);
    EXPECT_EQ(dbGetWorldRootCount(), 2u);
    EXPECT_STREQ(dbGetDeckData(0)->name, "Deck") << "the system area was set up";
}

TEST_F(Boot, TheSampleDataBootsThroughTheStartUpParts)
{
    std::string error;
    ASSERT_TRUE(sampledata::writeSampleData(gameFolder() / "data", &error)) << error;
    runBoot();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(bootGetFailure(), nullptr);
    EXPECT_EQ(g_bootStory.parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartPreTitle}))
        << "frames run: " << g_bootStory.frames;
    EXPECT_EQ(paramGetFloat(280), 120.0f);
    ASSERT_NE(getTextDataString(394), nullptr);
    EXPECT_STREQ(getTextDataString(394), "\x82\x4f");
    // The boot's three fonts came from the sample's SYSTEM archive.
    for (const BootFont& font : kBootFonts) {
        const FontSlot* slot = wndGetFontSlot(font.slot);
        ASSERT_NE(slot, nullptr) << font.path;
        EXPECT_NE(slot->file, nullptr) << font.path;
        EXPECT_EQ(slot->cellHeight, 22) << font.path;
    }
}

} // namespace
