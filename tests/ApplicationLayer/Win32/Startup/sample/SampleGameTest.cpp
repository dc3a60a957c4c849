// The whole program on the sample data, as a player runs it: appMain starts
// the game and boots it to the title; the player starts a new game with the
// keyboard (keys injected through the platform's event queue), answers "NO"
// to its language question and follows the road as far as the program goes.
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
#include "SampleRoad.h"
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

constexpr int kUsageReturn = 40;
constexpr int kUsageLeft = 80;

// ---- New Game, then "NO" to the language question ------------------------------------------------
//
// The road runs through the prologue and the opening event (request events
// that end at once) to the character select, which the sample shows empty
// (it has no portraits); the player picks the first partner and confirms.
// The closing event leads to part 69: while the town is not in the program,
// that part starts nothing, and the game names it and ends within the wait
// limit. Once the town is in, reaching a part after the closing event that
// runs is the road leading on, and the player ends the game there.

using sampleroad::kPartCharacterSelect;
using sampleroad::kPartClosingEvent;
using sampleroad::kPartTownEntry;
using sampleroad::titleCursor;
using sampleroad::titleState;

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
    ASSERT_NO_FATAL_FAILURE(sampleroad::runSampleGame(root.path(), "SampleRoadPlayer", roadFrame, &exitCode));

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
