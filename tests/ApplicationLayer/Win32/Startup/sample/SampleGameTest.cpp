// The whole program on the sample data, as a player runs it: appMain starts
// the game, boots it through the start-up parts to the title, and a player
// starts a new game with the keyboard (keys injected through the platform's
// event queue), answers its questions, picks the character, and plays on
// into the town; there the system list takes it back to the title, whose
// "Exit" it decides: the game saves the system data and ends with exit code
// 0. A second player answers "NO" to the new game's language question and
// follows the road as far as the program goes.
//
// The test sees the game through a system callback registered before
// appMain: it runs once in every frame, after the task tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameCapture.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/front/CharacterSelect.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SystemData.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/town/Town.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "Platform/InputInjection.h"
#include "Platform/RemoteStorage.h"
#include "SampleData.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/window/Fade.h"
#include "support/TestSupport.h"

#include <chrono>
#include <unistd.h>

namespace {

// A player's deadline only stops a hang: the software GL driver draws a few
// frames a second on a machine busy with parallel builds.
constexpr std::chrono::seconds kRunLimit{600};

// The whole program on the sample data in root/game, with a lock, settings and
// storage of its own, and the player called once a frame; its exit code.
void runSampleGame(const std::filesystem::path& root, const char* playerName, std::int32_t (*player)(void*),
                   int* exitCode)
{
    const std::filesystem::path game = root / "game";
    std::string error;
    ASSERT_TRUE(sampledata::writeSampleData(game / "data", &error)) << error;
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1), 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_EQ(::chdir(game.c_str()), 0);
    ASSERT_TRUE(systemCallbackAdd(playerName, player, nullptr));
    const int threadsBefore = threadLiveCount();
    *exitCode = appMain(nullptr, nullptr, u"", 1);
    EXPECT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_EQ(threadLiveCount(), threadsBefore) << "every thread the game started is joined when it ends";
}

constexpr int kUsageReturn = 40;
constexpr int kUsageRight = 79;
constexpr int kUsageLeft = 80;
constexpr int kUsageDown = 81;
constexpr int kExitRow = 4;
constexpr int kTownSystemEntry = 9;
constexpr int kTownReturnToTitleEntry = 4;

enum class Step {
    WaitForTitle,
    OpenMenu,
    NewGame,
    Road,
    TownMenu,
    TownSystemList,
    TownAnswer,
    ToExitRow,
    Picture,
    Decide,
    Quitting,
};

struct Player {
    Step step = Step::WaitForTitle;
    std::vector<int> parts; // the current part at the end of each frame, without repeats
    int releaseKey = 0;     // a key pressed in the last frame, released in this one
    int settle = 0;         // frames to wait before the next step
    bool timedOut = false;
    std::chrono::steady_clock::time_point deadline;
    bool captureInstalled = false;
    int systemFlag0 = -1; // system flag 0 as the opening movie part began
    bool townSeen = false; // the town has shown its main menu
    bool yesNext = false;  // a question box: left (yes) pressed, decide next
};
Player g_player;

void press(int usage)
{
    platform::injectKey(usage, true);
    g_player.releaseKey = usage;
}

std::int32_t titleState()
{
    const TitleWork* work = titleGetWork();
    return work != nullptr ? work->state : -1;
}

std::int32_t titleCursor()
{
    const TitleWork* work = titleGetWork();
    return work != nullptr ? work->cursor.top + work->cursor.row : -1;
}

// A question box that has appeared: yes (left), then decide.
bool answerBoxYes()
{
    const VxMessageBoxWork* box = VxMessageBoxGetWork();
    if (box == nullptr || box->ready == 0)
        return false;
    if (!g_player.yesNext) {
        press(kUsageLeft);
        g_player.yesNext = true;
    } else {
        press(kUsageReturn);
        g_player.yesNext = false;
        g_player.settle = 2;
    }
    return true;
}

// The cursor of a town list: right presses to the entry, then decide.
bool townListTo(int list, int entry)
{
    const TownWork* town = townGetWork();
    if (town == nullptr)
        return false;
    const MenuCursor& cursor = town->lists[list].cursor;
    if (cursor.top + cursor.row != entry) {
        press(kUsageRight);
        return false;
    }
    press(kUsageReturn);
    g_player.settle = 2;
    return true;
}

// The player's hands, once a frame. It never ends its registration: its node
// came from the heap before start-up replaced the allocator.
std::int32_t playFrame(void*)
{
    if (!g_player.captureInstalled) {
        framecapture::g_capture = framecapture::Capture{};
        framecapture::g_capture.previous = gfxSetPresentCallback(framecapture::capturingPresent, 0, 0);
        g_player.captureInstalled = true;
    }
    const int part = partGetCurrent();
    if (g_player.parts.empty() || g_player.parts.back() != part) {
        g_player.parts.push_back(part);
        if (part == kPartOpeningMovie)
            g_player.systemFlag0 = dbGetSystemFlag(0) ? 1 : 0;
    }
    if (std::chrono::steady_clock::now() > g_player.deadline && !g_player.timedOut) {
        g_player.timedOut = true;
        libWinRequestQuit();
    }
    if (g_player.releaseKey != 0) {
        platform::injectKey(g_player.releaseKey, false);
        g_player.releaseKey = 0;
        return 0;
    }
    if (g_player.settle > 0) {
        --g_player.settle;
        return 0;
    }
    switch (g_player.step) {
    case Step::WaitForTitle:
        // The title waits for a key once its slot scan and fade-in are done.
        if (titleState() == kTitlePressKey && fadeIsIdle(6)) {
            press(kUsageReturn);
            g_player.step = Step::OpenMenu;
        }
        break;
    case Step::OpenMenu:
        if (titleState() == kTitleMenu) {
            g_player.step = g_player.townSeen ? Step::ToExitRow : Step::NewGame;
            g_player.settle = 1; // the menu's first frame takes no input
        }
        break;
    case Step::NewGame:
        // The cursor starts on "New Game" (no save to continue).
        if (titleCursor() == 0) {
            press(kUsageReturn);
            g_player.step = Step::Road;
        }
        break;
    case Step::Road:
        // The new game's questions are answered yes; the character select
        // takes the partner it shows first; the town's main menu ends the road.
        if (answerBoxYes())
            break;
        if (townGetLayout() != nullptr && townGetWork()->state == kTownStateMainMenu) {
            g_player.townSeen = true;
            g_player.step = Step::TownMenu;
            g_player.settle = 2;
        } else if (const CharSelectWork* select = charSelectGetWork(); select != nullptr && select->ready != 0) {
            press(kUsageReturn);
            g_player.settle = 10;
        }
        break;
    case Step::TownMenu:
        if (townListTo(kTownListMain, kTownSystemEntry))
            g_player.step = Step::TownSystemList;
        break;
    case Step::TownSystemList:
        if (townGetWork() != nullptr && townGetWork()->state == kTownStateSystemList &&
            townListTo(kTownListSystem, kTownReturnToTitleEntry))
            g_player.step = Step::TownAnswer;
        break;
    case Step::TownAnswer:
        if (answerBoxYes())
            break;
        if (titleState() == kTitlePressKey && fadeIsIdle(6)) {
            press(kUsageReturn);
            g_player.step = Step::OpenMenu;
        }
        break;
    case Step::ToExitRow:
        if (titleCursor() == kExitRow) {
            g_player.step = Step::Picture;
            g_player.settle = 2;
        } else {
            press(kUsageDown);
        }
        break;
    case Step::Picture:
        framecapture::g_capture.wanted = true; // this frame's present
        g_player.step = Step::Decide;
        break;
    case Step::Decide:
        press(kUsageReturn);
        g_player.step = Step::Quitting;
        break;
    case Step::Quitting:
        break;
    }
    return 0;
}

TEST(SampleGame, BootsToTheTitleWhoseExitSavesTheSystemDataAndEndsWithExitCode0)
{
    testsupport::TempDir root;
    g_player = Player{};
    g_player.deadline = std::chrono::steady_clock::now() + kRunLimit;
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(runSampleGame(root.path(), "SampleGamePlayer", playFrame, &exitCode));

    ASSERT_FALSE(g_player.timedOut) << "the player's last step: " << static_cast<int>(g_player.step)
                                    << ", part " << int(partGetCurrent()) << ", title state " << titleState();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(bootGetFailure(), nullptr);
    EXPECT_EQ(titleGetFailure(), nullptr);
    // Frame by frame: before the database, the logos, the opening movie (the
    // contents check, 5, passes on to it within the frame the logos end, as
    // system flag 0 is clear), the pre-title slot scan and the title; the new
    // game's road into the town (the town entry save, 69, and the add-on
    // adaptation, 88, before it), and back to the title from there.
    ASSERT_GE(g_player.parts.size(), 5u);
    EXPECT_EQ(std::vector<int>(g_player.parts.begin(), g_player.parts.begin() + 5),
              (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartPreTitle, kPartTitle}));
    EXPECT_TRUE(g_player.townSeen);
    const std::vector<int> end = {69, 88, 80, kPartPreTitle, kPartTitle};
    ASSERT_GE(g_player.parts.size(), 5u + end.size());
    EXPECT_EQ(std::vector<int>(g_player.parts.end() - static_cast<std::ptrdiff_t>(end.size()), g_player.parts.end()), end);
    EXPECT_EQ(g_player.systemFlag0, 0);

    // The menu with the cursor on "Exit", as the window showed it.
    ASSERT_EQ(framecapture::g_capture.picture.width, framecapture::kPictureWidth) << "no picture was taken";
    EXPECT_TRUE(testsupport::matchesExpectedImage(framecapture::g_capture.picture, "ApplicationLayer/Win32/Startup",
                                                  "sample_title_menu_on_exit", 16));

    // The system data pair in the player's storage (read as files: the
    // storage service ended with the program).
    const std::filesystem::path storage = platform::remoteStorageFolder();
    ASSERT_TRUE(std::filesystem::exists(storage / "systemData_0000.sav")) << storage;
    EXPECT_EQ(std::filesystem::file_size(storage / "systemData_0000.sav"), kSystemDataBlockSize);
    EXPECT_TRUE(std::filesystem::exists(storage / "systemData_0000.savslot"));
}


// ---- New Game, then "NO" to the language question ------------------------------------------------
//
// The road runs through the prologue and the opening event (request events
// that end at once) to the character select, which the sample shows empty
// (it has no portraits); the player picks the first partner and confirms.
// The closing event leads to part 69: while the town is not in the program,
// that part starts nothing, and the game names it and ends within the wait
// limit. Once the town is in, reaching a part after the closing event that
// runs is the road leading on, and the player ends the game there.

constexpr int kPartCharacterSelect = 77;
constexpr int kPartClosingEvent = 78;
constexpr int kPartTownEntry = 69;

enum class Road { WaitForTitle, OpenMenu, DecideNewGame, AnswerNo, Choose, ConfirmYes, Decide, Watch };

struct RoadPlayer {
    Road step = Road::WaitForTitle;
    std::vector<int> parts;
    int releaseKey = 0;
    int settle = 0;
    int framesInEmptyPart = 0; // frames in a part that starts nothing, the longest stay
    int emptyPart = -1;
    bool leadOn = false;       // part 69 is in the program and was reached
    int questionFrames = 0;    // frames the open question box has been ready
    bool timedOut = false;
    std::chrono::steady_clock::time_point deadline;
};
RoadPlayer g_road;

void pressOnRoad(int usage)
{
    platform::injectKey(usage, true);
    g_road.releaseKey = usage;
}

// The open question box takes keys once its layout has opened: a few frames
// after it is built and its popup animation is idle.
bool questionReady(int& frames)
{
    const VxMessageBoxWork* box = VxMessageBoxGetWork();
    if (box == nullptr || box->ready == 0 || popupAnimIsBusy(&box->anim)) {
        frames = 0;
        return false;
    }
    return ++frames > 30;
}

std::int32_t roadFrame(void*)
{
    RoadPlayer& p = g_road;
    const int part = partGetCurrent();
    if (p.parts.empty() || p.parts.back() != part)
        p.parts.push_back(part);
    if (partCurrentStartsNothing()) {
        p.framesInEmptyPart = part == p.emptyPart ? p.framesInEmptyPart + 1 : 1;
        p.emptyPart = part;
    }
    if (std::chrono::steady_clock::now() > p.deadline && !p.timedOut) {
        p.timedOut = true;
        libWinRequestQuit();
    }
    if (p.releaseKey != 0) {
        platform::injectKey(p.releaseKey, false);
        p.releaseKey = 0;
        return 0;
    }
    if (p.settle > 0) {
        --p.settle;
        return 0;
    }
    int& boxFrames = p.questionFrames;
    const CharSelectWork* select = charSelectGetWork();
    switch (p.step) {
    case Road::WaitForTitle:
        if (titleState() == kTitlePressKey && fadeIsIdle(6)) {
            pressOnRoad(kUsageReturn);
            p.step = Road::OpenMenu;
        }
        break;
    case Road::OpenMenu:
        if (titleState() == kTitleMenu) {
            p.step = Road::DecideNewGame;
            p.settle = 2;
        }
        break;
    case Road::DecideNewGame:
        if (titleCursor() == 0) {
            pressOnRoad(kUsageReturn);
            p.step = Road::AnswerNo;
        }
        break;
    case Road::AnswerNo:
        if (part == 89 && questionReady(boxFrames)) {
            pressOnRoad(kUsageReturn); // "NO" is the default answer
            p.step = Road::Choose;
        }
        break;
    case Road::Choose:
        if (part == kPartCharacterSelect && select != nullptr && select->ready != 0 &&
            select->step.state == kCharSelectChoose && !popupAnimIsBusy(&select->anim)) {
            pressOnRoad(kUsageReturn);
            p.step = Road::ConfirmYes;
        }
        break;
    case Road::ConfirmYes:
        if (questionReady(boxFrames)) {
            pressOnRoad(kUsageLeft); // to "YES"
            p.step = Road::Decide;
        }
        break;
    case Road::Decide:
        pressOnRoad(kUsageReturn);
        p.step = Road::Watch;
        break;
    case Road::Watch:
        if (part != kPartCharacterSelect && part != kPartClosingEvent && !partCurrentStartsNothing() && !p.leadOn) {
            p.leadOn = true;
            libWinRequestQuit();
        }
        break;
    }
    return 0;
}

TEST(SampleGame, NewGameThenNoLeadsOnOrEndsNamingThePartItCannotEnterWithinTheWaitLimit)
{
    testsupport::TempDir root;
    g_road = RoadPlayer{};
    g_road.deadline = std::chrono::steady_clock::now() + kRunLimit;
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(runSampleGame(root.path(), "SampleRoadPlayer", roadFrame, &exitCode));

    std::string road;
    for (int part : g_road.parts)
        road += " " + std::to_string(part);
    ASSERT_FALSE(g_road.timedOut) << "the player's last step " << static_cast<int>(g_road.step) << ", parts" << road
                                  << ", frames in part " << g_road.emptyPart << ": " << g_road.framesInEmptyPart;
    // The road from the title: game set-up, the language question, the
    // prologue, the opening event, the character select and the closing event.
    const std::vector<int> expected = {kPartTitle, 62, 89, 84, 76, kPartCharacterSelect, kPartClosingEvent};
    EXPECT_NE(std::search(g_road.parts.begin(), g_road.parts.end(), expected.begin(), expected.end()),
              g_road.parts.end())
        << road;
    EXPECT_LE(g_road.framesInEmptyPart, kWaitLimitFrames + 1);
    if (g_road.leadOn) {
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(appPartFailure(), nullptr);
    } else {
        // Then the town's entry, which starts nothing: it is named at the limit.
        EXPECT_EQ(g_road.parts.back(), kPartTownEntry) << road;
        EXPECT_EQ(g_road.emptyPart, kPartTownEntry);
        EXPECT_GE(g_road.framesInEmptyPart, kWaitLimitFrames - 1);
        EXPECT_EQ(exitCode, 1);
        ASSERT_NE(appPartFailure(), nullptr);
        EXPECT_NE(std::string(appPartFailure()).find("part 69"), std::string::npos) << appPartFailure();
    }
}

} // namespace
