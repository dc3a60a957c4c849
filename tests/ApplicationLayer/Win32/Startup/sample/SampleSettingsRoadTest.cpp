// The title's settings on the sample data: the window size chosen in the
// options screen and saved holds when the game is started again, and the
// add-on list opens and leaves.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleRoad.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/mainMenu/AddOnList.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/system/VxMessageBox.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/window/Fade.h"
#include "support/TestSupport.h"

namespace {

using namespace sampleroad;

// The title menu's rows of the settings screens.
constexpr int kTitleSettingsRow = 2;
constexpr int kTitleAddOnRow = 3;

// The title waits for a key, a key opens its menu, the cursor goes to the row.
std::vector<Step> titleMenuToRow(int row)
{
    return {
        {"the title waits for a key", titleWaitsForAKey},
        {"a key opens the menu", [] { press(kReturn); return true; }},
        {"the menu shows", titleMenuShows},
        {"down to the row",
         [row] {
             if (titleCursor() == row) {
                 road().settle = 2;
                 return true;
             }
             press(kDown);
             return false;
         }},
        {"decide", [] { press(kReturn); return true; }},
    };
}

// The options screen takes input: its layout built, in its list state, its
// open animation over.
bool optionsReady()
{
    const OptionWork* work = optionGetWork();
    if (work == nullptr || work->layout == nullptr || work->state != kOptionList || popupAnimIsBusy(&work->anim) ||
        !fadeIsIdle(6))
        return false;
    road().settle = 10;
    return true;
}

// Back in the title's menu, down to Exit, Exit.
std::vector<Step> titleMenuToExit()
{
    return {
        {"the title's menu again", titleMenuShows},
        {"down to Exit",
         [] {
             if (titleCursor() == kTitleExitRow) {
                 road().settle = 2;
                 return true;
             }
             press(kDown);
             return false;
         }},
        {"Exit", [] { press(kReturn); return true; }},
    };
}

std::string settingsFile()
{
    std::ifstream in(platform::remoteStorageFolder() / "Vorlanth.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The window's client width as the window layer records it.
float clientWidth()
{
    float width = 0;
    libWinGetClientSize(&width, nullptr);
    return width;
}

// First start: the add-on list opens from the menu and Backspace leaves it
// without a question (nothing changed). Then Settings: the window size one
// step up (640 x 360 to 720 x 405: the screen numbers the sizes from the
// largest down), Backspace leaves and the save question is answered yes;
// the window takes the size at once. Exit.
std::vector<Step> firstStart()
{
    std::vector<Step> steps = titleMenuToRow(kTitleAddOnRow);
    steps.push_back({"the add-on list", [] {
                         const AddOnListWork* work = addOnListGetWork();
                         if (work == nullptr || work->layout == nullptr || work->state != kAddOnList ||
                             popupAnimIsBusy(&work->anim) || !fadeIsIdle(6))
                             return false;
                         road().settle = 10;
                         return true;
                     }});
    steps.push_back({"a picture of the add-on list", [] {
                         snap("sample_add_on_list");
                         return true;
                     }});
    steps.push_back({"Backspace leaves it", [] {
                         press(kBackspace);
                         return true;
                     }});
    steps.push_back({"the title's menu", titleMenuShows});
    steps.push_back({"up to Settings", [] {
                         if (titleCursor() == kTitleSettingsRow) {
                             road().settle = 2;
                             return true;
                         }
                         press(kUp);
                         return false;
                     }});
    steps.push_back({"Settings", [] { press(kReturn); return true; }});
    steps.push_back({"the options screen", optionsReady});
    steps.push_back({"a picture of the video tab", [] {
                         snap("sample_options_video");
                         return true;
                     }});
    steps.push_back({"one size larger", [] {
                         const OptionWork* work = optionGetWork();
                         if (work->cursor.top + work->cursor.row != kOptionRowResolution)
                             return false;
                         press(kLeft);
                         road().settle = 2;
                         return true;
                     }});
    steps.push_back({"Backspace leaves", [] { press(kBackspace); return true; }});
    steps.push_back({"the save question", [] {
                         if (!questionBoxReady())
                             return false;
                         road().settle = 3; // drawn from the frame after
                         return true;
                     }});
    steps.push_back({"a picture of the save question", [] {
                         snap("sample_options_save_question");
                         return true;
                     }});
    steps.push_back({"yes, save", AnswerYes{}});
    for (Step& step : titleMenuToExit())
        steps.push_back(std::move(step));
    return steps;
}

// Started again: the window has the saved size from the start, and the
// options screen shows it; leaving without a change asks nothing.
struct Again {
    float widthAtTheTitle = 0;
    int shownSize = -1;
    bool asked = false;
};
Again g_again;

std::vector<Step> secondStart()
{
    std::vector<Step> steps = {{"the title, its window", [] {
                                    if (!titleWaitsForAKey())
                                        return false;
                                    g_again.widthAtTheTitle = clientWidth();
                                    return true;
                                }}};
    for (Step& step : titleMenuToRow(kTitleSettingsRow))
        steps.push_back(std::move(step));
    steps.erase(steps.begin() + 1); // the title waits already
    steps.push_back({"the options screen", optionsReady});
    steps.push_back({"the size it shows", [] {
                         g_again.shownSize = optionGetWork()->edited[kOptionRowResolution];
                         press(kBackspace);
                         return true;
                     }});
    steps.push_back({"no question on the way out", [] {
                         if (VxMessageBoxGetWork() != nullptr)
                             g_again.asked = true;
                         return titleGetWork() != nullptr && titleGetWork()->state == kTitleMenu;
                     }});
    for (Step& step : titleMenuToExit())
        steps.push_back(std::move(step));
    return steps;
}

TEST(SampleRoad, TheWindowSizeSavedInTheTitlesSettingsHoldsWhenTheGameStartsAgain)
{
    testsupport::TempDir root;
    // The first start in a process of its own (the program runs once per
    // process); its pictures are compared there.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int exitCode = -1;
        playSampleGame(root.path(), firstStart(), &exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(clientWidth(), 720.0f) << "the window takes the saved size at once";
        expectPictures(32);
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first start failed (its output is above)";

    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(playSampleGame(root.path(), secondStart(), &exitCode));
    EXPECT_EQ(exitCode, 0);
    const std::string saved = settingsFile();
    EXPECT_NE(saved.find("Width = 720"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Height = 405"), std::string::npos) << saved;
    EXPECT_EQ(g_again.widthAtTheTitle, 720.0f);
    EXPECT_EQ(g_again.shownSize, 8) << "720 x 405, the ninth size from the largest";
    EXPECT_FALSE(g_again.asked);
}

} // namespace
