// The roads a player takes through the whole program on the sample data,
// each in a process of its own (the program runs once per process).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SampleRoad.h"

#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "GameLayer/front/CharacterSelect.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SystemData.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/town/Town.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/window/Fade.h"
#include "support/TestSupport.h"

namespace {

using namespace sampleroad;

// ---- Road 1: the title, a new game, the character choice, the town -----------------------------
//
// The new game's road into the town with its pictures (newGameIntoTown).
// From there the system list goes back to the title, whose "Exit" the
// player decides: the game saves the system data and ends with exit code 0.

std::vector<Step> newGameToTownAndExit()
{
    std::vector<Step> steps = newGameIntoTown(true);
    for (Step& step : townBackToTheTitleMenu())
        steps.push_back(std::move(step));
    steps.push_back({"down to Exit", [] {
                         if (titleCursor() == kTitleExitRow) {
                             road().settle = 2;
                             return true;
                         }
                         press(kDown);
                         return false;
                     }});
    steps.push_back({"a picture of the menu on Exit", [] {
                         snap("sample_title_menu_on_exit");
                         return true;
                     }});
    steps.push_back({"Exit", [] { press(kReturn); return true; }});
    return steps;
}

TEST(SampleRoad, TitleNewGameCharacterChoiceTownAndBackToExit)
{
    testsupport::TempDir root;
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(playSampleGame(root.path(), newGameToTownAndExit(), &exitCode));
    const std::vector<int>& parts = road().parts;

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(bootGetFailure(), nullptr);
    EXPECT_EQ(titleGetFailure(), nullptr);
    // Frame by frame: before the database, the logos, the opening movie (the
    // contents check, 5, passes on to it within the frame the logos end, as
    // system flag 0 is clear), the pre-title slot scan and the title; the new
    // game's road (game set-up, the language question, the prologue, the
    // opening event, the character select and the closing event) into the
    // town (the town entry save, 69, and the add-on adaptation, 88, before
    // it), and back to the title from there.
    ASSERT_GE(parts.size(), 5u) << road().partList();
    EXPECT_EQ(std::vector<int>(parts.begin(), parts.begin() + 5),
              (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartPreTitle, kPartTitle}));
    const std::vector<int> newGame = {kPartTitle, 62, 89, 84, 76, kPartCharacterSelect, kPartClosingEvent,
                                      kPartTownEntry, 88, 80};
    EXPECT_NE(std::search(parts.begin(), parts.end(), newGame.begin(), newGame.end()), parts.end())
        << road().partList();
    const std::vector<int> end = {80, kPartPreTitle, kPartTitle};
    ASSERT_GE(parts.size(), 5u + end.size());
    EXPECT_EQ(std::vector<int>(parts.end() - static_cast<std::ptrdiff_t>(end.size()), parts.end()), end)
        << road().partList();

    // Glyph edges shift a little with the glyph cache's packing.
    expectPictures(32);

    // The system data pair in the player's storage (read as files: the
    // storage service ended with the program).
    const std::filesystem::path storage = platform::remoteStorageFolder();
    ASSERT_TRUE(std::filesystem::exists(storage / "systemData_0000.sav")) << storage;
    EXPECT_EQ(std::filesystem::file_size(storage / "systemData_0000.sav"), kSystemDataBlockSize);
    EXPECT_TRUE(std::filesystem::exists(storage / "systemData_0000.savslot"));
}

} // namespace
