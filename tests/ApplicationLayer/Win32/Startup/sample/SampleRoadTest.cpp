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

constexpr int kTitleExitRow = 4;
constexpr int kTownSystemEntry = 9;
constexpr int kTownReturnToTitleEntry = 4;

bool townIn(std::uint32_t state) { return townGetLayout() != nullptr && townGetWork()->state == state; }

// The cursor of a town list: right presses to the entry, then decide.
bool townListTo(int list, int entry)
{
    const TownWork* town = townGetWork();
    if (town == nullptr)
        return false;
    const MenuCursor& cursor = town->lists[list].cursor;
    if (cursor.top + cursor.row != entry) {
        press(kRight);
        return false;
    }
    press(kReturn);
    road().settle = 2;
    return true;
}

// A question box answered yes: left to "YES", then decide.
struct AnswerYes {
    bool left = false;
    bool operator()()
    {
        if (!questionBoxReady())
            return false;
        if (!left) {
            press(kLeft);
            left = true;
            return false;
        }
        press(kReturn);
        road().settle = 2;
        return true;
    }
};

// ---- Road 1: the title, a new game, the character choice, the town -----------------------------
//
// The title waits for a key ("Press a key"); its menu opens, and the mouse
// clicks "New Game". The new game's questions are answered yes; the
// character select shows the partners' portraits with the current one's
// profile (the picture) and the player takes the first; the
// closing event leads into the town, which saves on entry and shows its main
// menu. From there the system list goes back to the title, whose "Exit" the
// player decides: the game saves the system data and ends with exit code 0.

std::vector<Step> newGameToTown()
{
    auto answer = std::make_shared<AnswerYes>();
    auto selectSeen = std::make_shared<bool>(false);
    return {
        {"the title waits for a key",
         [] {
             if (!titleWaitsForAKey())
                 return false;
             road().settle = 2;
             return true;
         }},
        {"a picture of the title",
         [] {
             snap("sample_title_press_key");
             return true;
         }},
        {"a key opens the menu", [] { press(kReturn); return true; }},
        {"the menu shows", titleMenuShows},
        {"a picture of the menu",
         [] {
             snap("sample_title_menu");
             return true;
         }},
        {"the mouse clicks New Game",
         [] {
             click(kTitleRowX + kTitleRowWidth / 2.0f, kTitleRowY + kTitleRowHeight / 2.0f);
             return true;
         }},
        {"the new game's road into the town",
         [=] {
             if (questionBoxReady()) {
                 if ((*answer)())
                     *answer = AnswerYes{};
                 return false;
             }
             if (townIn(kTownStateMainMenu))
                 return true;
             const CharSelectWork* select = charSelectGetWork();
             if (select != nullptr && select->ready != 0 && select->step.state == kCharSelectChoose &&
                 !popupAnimIsBusy(&select->anim) && fadeIsIdle(6)) {
                 if (!*selectSeen) {
                     *selectSeen = true;
                     snap("sample_character_select");
                     return false;
                 }
                 press(kReturn);
                 road().settle = 10;
             }
             return false;
         }},
        {"the town's main menu settles",
         [] {
             road().settle = 20;
             return true;
         }},
        {"a picture of the town",
         [] {
             snap("sample_town_main_menu");
             return true;
         }},
        {"the town's system entry", [] { return townListTo(kTownListMain, kTownSystemEntry); }},
        {"the system list's return to the title",
         [] { return townIn(kTownStateSystemList) && townListTo(kTownListSystem, kTownReturnToTitleEntry); }},
        {"yes, back to the title", AnswerYes{}},
        {"the title again",
         [] {
             if (!titleWaitsForAKey())
                 return false;
             press(kReturn);
             return true;
         }},
        {"its menu", titleMenuShows},
        {"down to Exit",
         [] {
             if (titleCursor() == kTitleExitRow) {
                 road().settle = 2;
                 return true;
             }
             press(kDown);
             return false;
         }},
        {"a picture of the menu on Exit",
         [] {
             snap("sample_title_menu_on_exit");
             return true;
         }},
        {"Exit", [] { press(kReturn); return true; }},
    };
}

TEST(SampleRoad, TitleNewGameCharacterChoiceTownAndBackToExit)
{
    testsupport::TempDir root;
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(playSampleGame(root.path(), newGameToTown(), &exitCode));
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

// ---- Road 4: a save in the town, back to the title, and continued ------------------------------
//
// The new game's road into the town as in road 1, then the town's system
// list saves the game (the save list's first slot) and goes back to the
// title; there the cursor starts on "Continue", which loads the save (the
// load list's first slot) and enters the town again through its entry.

// Decide is pressed every 20 frames until the condition holds; question
// boxes are answered yes on the way.
std::function<bool()> decideUntil(std::function<bool()> done)
{
    auto answer = std::make_shared<AnswerYes>();
    auto frames = std::make_shared<int>(0);
    return [=] {
        if (done())
            return true;
        if (questionBoxReady()) {
            if ((*answer)())
                *answer = AnswerYes{};
            return false;
        }
        if (++*frames % 20 == 0)
            press(kReturn);
        return false;
    };
}

std::vector<Step> saveQuitAndContinue()
{
    std::vector<Step> steps = newGameToTown();
    // Road 1 up to the town's system entry, without its pictures.
    std::vector<Step> out;
    for (const Step& step : steps) {
        if (step.name.rfind("a picture", 0) == 0)
            continue;
        out.push_back(step);
        if (step.name == "the town's system entry")
            break;
    }
    auto sawSave = std::make_shared<bool>(false);
    out.push_back({"the system list's save",
                    [] { return townIn(kTownStateSystemList) && townListTo(kTownListSystem, 1); }});
    out.push_back({"the save, back in the system list", decideUntil([=] {
                        if (townIn(kTownStateSave))
                            *sawSave = true;
                        return *sawSave && townIn(kTownStateSystemList);
                    })});
    out.push_back({"the system list's return to the title",
                    [] { return townIn(kTownStateSystemList) && townListTo(kTownListSystem, kTownReturnToTitleEntry); }});
    out.push_back({"yes, back to the title", AnswerYes{}});
    out.push_back({"the title again", [] {
                        if (!titleWaitsForAKey())
                            return false;
                        press(kReturn);
                        return true;
                    }});
    out.push_back({"its menu", titleMenuShows});
    out.push_back({"a picture of the menu on Continue", [] {
                        if (titleCursor() != 1)
                            return false;
                        snap("sample_title_menu_on_continue");
                        return true;
                    }});
    out.push_back({"Continue", [] { press(kReturn); return true; }});
    out.push_back({"the load, into the town", decideUntil([] { return townIn(kTownStateMainMenu); })});
    out.push_back({"the town settles", [] { road().settle = 20; return true; }});
    out.push_back({"a picture of the continued town", [] {
                        snap("sample_town_main_menu"); // as the new game's town showed it
                        return true;
                    }});
    out.push_back({"the end", [] {
                        libWinRequestQuit();
                        return true;
                    }});
    return out;
}

TEST(SampleRoad, ASaveInTheTownIsContinuedFromTheTitleIntoTheTown)
{
    testsupport::TempDir root;
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(playSampleGame(root.path(), saveQuitAndContinue(), &exitCode));
    const std::vector<int>& parts = road().parts;
    EXPECT_EQ(exitCode, 0);
    // The second visit of the title continues (the game set-up and the load,
    // 66) into the town through the town entry, without the new game's road.
    const std::vector<int> continued = {kPartPreTitle, kPartTitle, 62, 66, kPartTownEntry, 88, 80};
    EXPECT_NE(std::search(parts.begin(), parts.end(), continued.begin(), continued.end()), parts.end())
        << road().partList();
    EXPECT_EQ(std::count(parts.begin(), parts.end(), kPartCharacterSelect), 1) << road().partList();
    EXPECT_EQ(parts.back(), 80) << road().partList();
    expectPictures(32);
    // The save pair of slot 1, the save list's first slot.
    const std::filesystem::path storage = platform::remoteStorageFolder();
    EXPECT_TRUE(std::filesystem::exists(storage / "SaveData_0001.sav")) << storage;
    EXPECT_TRUE(std::filesystem::exists(storage / "SaveData_0001.savslot")) << storage;
}

} // namespace
