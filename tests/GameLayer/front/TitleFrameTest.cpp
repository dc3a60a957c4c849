// The title and the loading screen on fixture layouts in the real frame
// loop: the game boots from fixture archives and its part road runs on from
// the start-up parts through the pre-title part into the title; keys and the
// pointer are injected through the platform's event queue.
#include "BootedGame.h"
#include "FrameCapture.h"

#include <cstdint>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "GameLayer/front/LoadingScreen.h"
#include "GameLayer/front/MovieParts.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/mainMenu/AddOnList.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/SystemData.h"
#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Fade.h"
#include "support/FrontLayouts.h"
#include "support/FrontPlayer.h"
#include "support/OptionLayouts.h"

using namespace bootedgame;

namespace {

std::vector<std::int32_t> g_sounds;
float g_soundGameGrey = 0.0f;
constexpr int kUsageNextTab = 51; // ';', pad 0x200

class FrontGameTest : public BootedGameTest {
protected:
    static void SetUpTestSuite()
    {
        GameOptions& options = gameOptions();
        if (options.toTitle)
            return;
        options.toTitle = true;
        for (auto& [path, bytes] : frontLayoutFiles())
            options.files.push_back({2, path, bytes});
        for (auto& [path, bytes] : optionLayoutFiles())
            options.files.push_back({2, path, bytes});
        options.texts[323] = "Delete the damaged save?";
        options.texts[324] = "Deleted.";
        options.texts[325] = "Kept.";
        // A backup save in slot 0: the pre-title scan stops probing the backup
        // saves at the first one it finds, so each boot takes 22 probes rather
        // than 42 (every probe is a few frames). Only the game saves decide
        // whether "continue" is offered.
        options.storage = saveSlotFiles(kSaveNameBackup, 0, SaveSlotBlock{});
    }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        systemSoundSetFunc([](std::int32_t sound) { g_sounds.push_back(sound); });
        frames(2); // every key up
        g_sounds.clear();
        stcm2SetSuspendRequest(false);
    }
    void TearDown() override { frameObserver() = nullptr; }
};

class Title : public FrontGameTest {
protected:
    void SetUp() override
    {
        FrontGameTest::SetUp();
        // The pre-title part's scan probes every save slot first: on a busy
        // machine that takes a while.
        ASSERT_TRUE(waitFor(
            [] {
                frame();
                return state() == kTitlePressKey;
            },
            240))
            << "the title never waited for a key: part " << int(partGetCurrent()) << ", title state " << state()
            << ", failure " << (titleGetFailure() != nullptr ? titleGetFailure() : "none");
        g_sounds.clear();
        stcm2SetSuspendRequest(false); // what the title's own set-up did is not the test's
    }

    static TitleWork* work() { return titleGetWork(); }
    static std::int32_t state() { return work() != nullptr ? work()->state : -1; }
    static std::int32_t cursor() { return work()->cursor.top + work()->cursor.row; }
    static TiPart* part(const char* name) { return tiFindLayoutPart(work()->layout, name); }
    // The centre of menu row r.
    static float rowX() { return kTitleRowX + kTitleRowWidth / 2.0f; }
    static float rowY(int row) { return kTitleRowY + kTitleRowStep * row + kTitleRowHeight / 2.0f; }

    // The current parts, each once in turn, until a title waits for a key
    // again (after the pre-title part's slot scan); empty when none does.
    static std::vector<int> partsUntilTheTitleWaits()
    {
        std::vector<int> parts;
        const bool waits = waitFor(
            [&] {
                frame();
                if (parts.empty() || parts.back() != partGetCurrent())
                    parts.push_back(partGetCurrent());
                return state() == kTitlePressKey;
            },
            240);
        return waits ? parts : std::vector<int>{};
    }
    // From "press a key" into the menu, whose first frame takes no input.
    // The options screen built and taking keys; the grey of its third tab
    // is kept as the screen last drew it.
    static bool optionsTakeInput()
    {
        const bool built = framesUntil([] {
            return optionGetWork() != nullptr && optionGetWork()->layout != nullptr &&
                   !popupAnimIsBusy(&optionGetWork()->anim);
        });
        frameObserver() = [] {
            if (optionGetWork() != nullptr && optionGetWork()->layout != nullptr)
                g_soundGameGrey = tiGetPartColorR(tiFindLayoutPart(optionGetWork()->layout, "sound/Game"));
        };
        frames(2);
        return built;
    }
    static void toMenu()
    {
        press({kUsageReturn});
        ASSERT_EQ(state(), kTitleMenu);
    }
    // The idle frames state 1 has counted reach n. The counter is seen to
    // count a few frames and is then put forward close to n: thirty seconds
    // of frames would cost minutes here.
    static void idleUntil(std::int32_t n)
    {
        const std::int32_t counted = work()->idleFrames;
        frames(3);
        ASSERT_EQ(state(), kTitlePressKey);
        ASSERT_EQ(work()->idleFrames, counted + 3) << "one idle frame a frame";
        if (work()->idleFrames < n - 3)
            work()->idleFrames = n - 3;
        while (state() == kTitlePressKey && work()->idleFrames < n)
            frame();
    }
};

TEST_F(Title, TheBootRoadReachesTheTitleWhoseMenuShowsContinueGreyWithoutASave)
{
    EXPECT_EQ(partGetCurrent(), kPartTitle);
    EXPECT_EQ(titleGetMode(), kTitleModeNone);
    EXPECT_EQ(work()->savePresent, 0);
    // The menu's faces are hidden until a key is pressed.
    frame();
    EXPECT_NE(tiIsPartHidden(part("new_game_on")), 0);

    toMenu();
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(cursor(), 0) << "no save: the cursor starts on new game";
    frame();
    EXPECT_EQ(tiIsPartHidden(part("new_game_on")), 0);
    EXPECT_NE(tiIsPartHidden(part("new_game_off")), 0);
    EXPECT_NE(tiIsPartHidden(part("continue_on")), 0);
    EXPECT_EQ(tiIsPartHidden(part("continue_off")), 0);
    EXPECT_FLOAT_EQ(tiGetPartColorR(part("continue_off")), 0.5f);
    EXPECT_FLOAT_EQ(tiGetPartColorR(part("new_game_off")), 1.0f);

    // "continue" without a save only refuses.
    press({kUsageDown});
    ASSERT_EQ(cursor(), 1);
    // The picture: the cursor bar and the lit face on "continue", grey (the
    // words' glyph edges shift a little with the glyph cache's packing).
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/front", "title_menu_on_grey_continue", 32));
    g_sounds.clear();
    press({kUsageReturn});
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(state(), kTitleMenu);
    EXPECT_EQ(titleGetMode(), kTitleModeNone);

    // Cancel goes back to "press a key".
    g_sounds.clear();
    press({kUsageBackspace});
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(state(), kTitlePressKey);
}

TEST_F(Title, ThePointerMovesTheCursorOverTheRowsAndAClickDecidesTheRowItLandsOn)
{
    toMenu();
    g_sounds.clear();
    pointTo(rowX(), rowY(3));
    EXPECT_EQ(cursor(), 3);
    EXPECT_EQ(g_sounds, (std::vector<std::int32_t>{2}));
    pointTo(rowX() + 5, rowY(3));
    EXPECT_EQ(g_sounds.size(), 1u) << "moving within the cursor's row is silent";

    // A click on the settings row moves the cursor there and opens the options.
    g_sounds.clear();
    click(rowX(), rowY(2));
    EXPECT_EQ(titleGetMode(), kTitleModeSettings);
    EXPECT_EQ(state(), kTitleOptions);
    frame(); // the options open on the state's first frame
    ASSERT_NE(optionGetWork(), nullptr);
    EXPECT_TRUE(titleOpenedOptions());
    EXPECT_EQ(g_sounds.back(), 1);
    ASSERT_TRUE(optionsTakeInput());
    EXPECT_EQ(state(), kTitleOptions) << "the title waits for the options screen";

    // Opened from the title the options offer only their first two tabs, the
    // third drawn grey.
    for (int tab : {1, 0, 1}) {
        press({kUsageNextTab});
        EXPECT_EQ(optionGetWork()->tab, tab);
    }
    press({kUsageBackspace}); // a change of tab is no change: the screen closes
    ASSERT_TRUE(framesUntil([] { return optionGetWork() == nullptr; }));
    EXPECT_FLOAT_EQ(g_soundGameGrey, 0.5f);

    // Its close brings the menu back at once, with the cursor on its start row.
    EXPECT_EQ(state(), kTitleMenu);
    EXPECT_EQ(cursor(), 0);
    frame();
    EXPECT_FALSE(titleOpenedOptions());

    // The add-on row the same way.
    click(rowX(), rowY(3));
    EXPECT_EQ(titleGetMode(), kTitleModeAddOn);
    frame(); // the list opens on the state's first frame
    ASSERT_NE(addOnListGetWork(), nullptr);
    EXPECT_TRUE(titleOpenedAddOnList());
    ASSERT_TRUE(framesUntil([] { return addOnListGetWork()->layout != nullptr; }));
    frames(3);
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return addOnListGetWork() == nullptr; }));
    EXPECT_EQ(state(), kTitleMenu);
}

TEST_F(Title, AScreenThatLeavesTheTitleClosesItAndTheGameSetPartGoesBackToThePreTitlePart)
{
    toMenu();
    pointTo(rowX(), rowY(2));
    click(rowX(), rowY(2));
    frame(); // the options open on the state's first frame
    ASSERT_NE(optionGetWork(), nullptr);
    ASSERT_NE(work()->optionsLink.onLeave, nullptr);
    ASSERT_TRUE(optionsTakeInput());
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return optionGetWork() == nullptr; }));

    // A screen leaves through its link's second function (the options and
    // the add-on list never call it): the title closes (its close frees the
    // work) and settings is no road of the game set part.
    work()->optionsLink.onLeave();
    const std::vector<int> parts = partsUntilTheTitleWaits();
    EXPECT_EQ(parts, (std::vector<int>{kPartTitle, 62, kPartPreTitle, kPartTitle}));
    EXPECT_EQ(titleGetMode(), kTitleModeNone);
}

TEST_F(Title, AnIdleTitleFallsBackToTheOpeningMovieAfter1800FramesAndReturns)
{
    idleUntil(kTitleIdleFrames);
    ASSERT_EQ(state(), kTitlePressKey) << "1800 idle frames counted, the next one times out";
    frame();
    EXPECT_EQ(state(), kTitleIdleTimeout);
    EXPECT_EQ(titleGetMode(), kTitleModeNone);

    // Back through the movie and the pre-title part's slot scan.
    const std::vector<int> parts = partsUntilTheTitleWaits();
    EXPECT_EQ(parts, (std::vector<int>{kPartTitle, 59, kPartPreTitle, kPartTitle}));
}

TEST_F(Title, AKeyPressOnTheLastIdleFrameKeepsTheTitle)
{
    idleUntil(kTitleIdleFrames - 1);
    ASSERT_EQ(state(), kTitlePressKey);
    press({kUsageReturn});
    EXPECT_EQ(state(), kTitleMenu);
    EXPECT_EQ(work()->idleTimeout, 0);
}

TEST_F(Title, NewGameFadesOutAndTheGameSetPartSetsUpTheNewGameRoad)
{
    toMenu();
    g_sounds.clear();
    frontPlayerMarkUnset();
    press({kUsageReturn});
    EXPECT_EQ(titleGetMode(), kTitleModeNewGame);
    EXPECT_TRUE(g_sounds.empty()) << "new game plays no sound";
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 89; }));
    EXPECT_EQ(titleGetWork(), nullptr);
    for (int c = 1; c <= 11; ++c)
        EXPECT_EQ(progIsCharaFlagSet(c), 1) << "character " << c;
    // The game set part's new-game set-up placed the player.
    EXPECT_EQ(frontPlayerSetUpAs(), 1);
    EXPECT_FALSE(fadeIsOpaque(6)) << "the title's close clears the fade";
}

TEST_F(Title, ExitSavesTheSystemDataBeforeTheQuitFlagIsSet)
{
    toMenu();
    sysDataSetFlag(5);
    // A windowed game takes no button of a pointer outside its window: the
    // pointer comes in over the row first.
    pointTo(rowX(), rowY(4));
    ASSERT_EQ(cursor(), 4);
    click(rowX(), rowY(4));
    std::int32_t saveStateAtQuit = -1;
    ASSERT_TRUE(framesUntil([&] {
        if (libWinIsQuitRequested())
            saveStateAtQuit = sysDataPoll();
        return saveStateAtQuit != -1;
    }));
    EXPECT_EQ(saveStateAtQuit, kSysDataSucceeded);
    // The block in storage is the one the title held when exit was chosen.
    std::vector<std::uint8_t> saved;
    ASSERT_EQ(saveSlotReadFile("systemData_0000.sav", nullptr, &saved), kSaveSlotValid);
    ASSERT_EQ(saved.size(), kSystemDataBlockSize);
    EXPECT_NE(saved[0] & 0x20, 0) << "flag 5 sits in the first word's bit 5";
}

// ---- the loading screen ---------------------------------------------------------------------

class Loading : public FrontGameTest {
protected:
    void TearDown() override
    {
        if (mainLoadingIsOpen()) {
            mainLoadingClose();
            framesUntil([] { return !mainLoadingIsOpen(); });
        }
    }
    static bool built()
    {
        return framesUntil([] { return mainLoadingGetWork() != nullptr && mainLoadingGetWork()->ready != 0; });
    }
};

TEST_F(Loading, OpensOpaqueFadesInAndClosesWithItsAnimationSlidingTheHudBothWays)
{
    mainLoadingClose(); // nothing to close: nothing happens
    EXPECT_FALSE(mainLoadingIsOpen());

    DunMenuRequest& hud = dunMenuRequest();
    dunMenuSlideOut();
    hud.changed = 0;
    ASSERT_TRUE(mainLoadingOpen(7, 8));
    EXPECT_TRUE(mainLoadingIsOpen());
    EXPECT_TRUE(fadeIsOpaque(6)) << "opaque at once";
    EXPECT_EQ(hud.hidden, 0) << "the cockpit slides in";
    EXPECT_EQ(hud.changed, 1);
    hud.changed = 0;
    EXPECT_FALSE(mainLoadingOpen(1, 2)) << "one loading screen at a time";
    EXPECT_EQ(mainLoadingGetWork()->value1, 7);

    ASSERT_TRUE(built());
    frame();
    EXPECT_EQ(mainLoadingGetWork()->fadedIn, 1);
    EXPECT_TRUE(framesUntil([] { return fadeIsIdle(6) && !fadeIsOpaque(6); })) << "faded in";

    mainLoadingClose();
    frame();
    EXPECT_TRUE(mainLoadingIsOpen()) << "open while the close animation plays";
    ASSERT_TRUE(framesUntil([] { return !mainLoadingIsOpen(); }));
    EXPECT_EQ(hud.hidden, 1) << "and out again";
    EXPECT_EQ(hud.changed, 1);
    EXPECT_EQ(mainLoadingGetWork(), nullptr);
}

TEST_F(Loading, AScreenWithALinkMarksItOpenThenDoneAndARefusedLinkOpensNothing)
{
    struct LinkCase {
        const char* name;
        ScreenLink link;
        bool opens;
    };
    const LinkCase cases[] = {
        {"ready", {0, 1, 0, nullptr}, true},
        {"not ready", {0, 0, 0, nullptr}, false},
        {"already open", {1, 1, 0, nullptr}, false},
    };
    dunMenuRequestClear();
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenLink link = c.link;
        ASSERT_EQ(mainLoading(&link, 0, 0, false), c.opens);
        if (!c.opens) {
            EXPECT_FALSE(mainLoadingIsOpen());
            continue;
        }
        EXPECT_EQ(link.open, 1);
        EXPECT_EQ(link.ready, 0);
        ASSERT_TRUE(built());
        mainLoadingClose();
        ASSERT_TRUE(framesUntil([] { return !mainLoadingIsOpen(); }));
        EXPECT_EQ(link.open, 0);
        EXPECT_EQ(link.done, 1);
    }
    EXPECT_EQ(dunMenuRequest().changed, 0) << "no cockpit asked for";
}

} // namespace
