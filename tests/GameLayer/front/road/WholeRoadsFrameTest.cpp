// The front end's roads walked whole in the real frame loop, each part
// entered by the one before it: a new game from the title into the town, a
// continued game from a save in storage, and the end of a cycle from the game
// over through a game-clear save into the next cycle. The town's entry save
// (part 69) goes on to the mode select after a game-clear save, else to the
// add-on adaptation (88), which enters the town (80) and shows it. Each road
// starts on an emptied part stack, which then holds the road's parts in
// order.
#include "RoadGame.h"

#include "FrameCapture.h"

#include <filesystem>
#include <string>
#include <utility>

#include "GameLayer/front/CharacterSelect.h"
#include "GameLayer/front/ClearGameMode.h"
#include "GameLayer/front/LogoPart.h"
#include "GameLayer/front/GameOver.h"
#include "GameLayer/front/NewGameRoad.h"
#include "SystemLayer/core/FileSystem.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/window/Fade.h"
#include "support/image/ImageTest.h"

using namespace roadgame;

namespace {

using Parts = std::vector<int>;

class WholeRoad : public RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        frontRegisterParts(); // the pre-title part too, which the boot left out
        dbGetPartState()->depth = 0;
    }
    // The town shows its layout: the road has really entered it.
    static bool townShown()
    {
        return framesUntil([] { return townGetLayout() != nullptr; });
    }

    // The parts entered since the road started, in order.
    static Parts road()
    {
        const PartStack* stack = dbGetPartState();
        return Parts(stack->stack + 1, stack->stack + stack->depth + 1);
    }
    static TitleWork* title() { return titleGetWork(); }
    static int titleCursor() { return title()->cursor.top + title()->cursor.row; }
    // The title shown and waiting for a key (after the pre-title part's slot
    // scan, which takes a while on a busy machine), then its menu.
    static void toTitleMenu()
    {
        ASSERT_TRUE(waitFor(
            [] {
                frame();
                return title() != nullptr && title()->state == kTitlePressKey;
            },
            240))
            << "the title never waited for a key: part " << int(partGetCurrent());
        press({kUsageReturn});
        ASSERT_EQ(title()->state, kTitleMenu);
    }
};

TEST_F(WholeRoad, DecideDuringTheSecondLogoMovieSkipsItOrWithTheDebugStartWordTheRestOfTheSequence)
{
    partRegisterEntry(59, nullptr); // the road ends where the opening movie starts
    struct Case {
        std::uint32_t startWord;
        std::int32_t stateAfterPress;
        std::vector<std::string> started;
    };
    const Case cases[] = {
        {0, kLogoSkip, {kLogoMovies[0], kLogoMovies[1], kLogoMovies[2], kLogoMovies[3]}},
        {1, kLogoEnd, {kLogoMovies[0], kLogoMovies[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startWord);
        dbGetPartState()->depth = 0;
        gameModeSetStartWord(c.startWord);
        // The movies the utility plays, in order.
        std::vector<std::string> started;
        const VxMovieUtyWork* playing = nullptr;
        const auto watch = [&] {
            const VxMovieUtyWork* work = VxMovieUtyGetWork();
            if (work == nullptr) {
                playing = nullptr;
            } else if (work->state == kVxMoviePlaying && work != playing) {
                playing = work;
                started.push_back(work->name);
            }
        };
        partShift(58, 0, nullptr);
        ASSERT_TRUE(framesUntil([&] {
            watch();
            return started.size() == 2;
        }));
        ASSERT_EQ(logoPartGetWork()->step.state, kLogoMovie);
        ASSERT_EQ(logoPartGetWork()->row, 1);
        platform::injectKey(kUsageReturn, true);
        frame();
        EXPECT_TRUE(fadeIsOpaque(6)) << "opaque at once";
        EXPECT_EQ(logoPartGetWork()->step.state, c.stateAfterPress);
        platform::injectKey(kUsageReturn, false);
        ASSERT_TRUE(framesUntil([&] {
            watch();
            return partGetCurrent() == 59;
        }));
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(road(), (Parts{58, 59}));
    }
    gameModeSetStartWord(0);
}

TEST_F(WholeRoad, ANewGameGoesFromTheTitleThroughTheCharacterSelectIntoTheTown)
{
    partShift(kPartTitle, 0, nullptr);
    toTitleMenu();
    if (titleCursor() == 1) // a save of another test is offered
        press({kUsageUp});
    ASSERT_EQ(titleCursor(), 0);
    press({kUsageReturn});
    EXPECT_EQ(boxText(), kLanguageQuestion);
    ASSERT_TRUE(answer(false));

    // The prologue and the opening event pass; the select shows partners 3, 5 and 6.
    ASSERT_TRUE(framesUntil([] { return charSelectGetWork() != nullptr && charSelectGetWork()->ready != 0; }))
        << "stopped at part " << int(partGetCurrent()) << ", box \"" << boxText() << "\", request event "
        << int(reqEveGetState().kind) << "/" << reqEveGetState().id << (reqEveGetState().block ? " loaded" : "")
        << (advIsActive() ? ", a scene runs" : "") << (charSelectGetWork() ? ", select open" : ", no select")
        << (fsoIsBusy() ? ", files busy" : ", files idle");
    frame();
    clickArrow(kCharSelectRightArrow);
    press({kUsageReturn});
    EXPECT_EQ(boxText().rfind("Choose ", 0), 0u);
    ASSERT_TRUE(answer(true));

    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 80; })) << "stopped at part " << int(partGetCurrent());
    EXPECT_EQ(road(), (Parts{61, 62, 89, 84, 76, 77, 78, 69, 88, 80}));
    EXPECT_EQ(progGetOption(0), 0);
    EXPECT_EQ(startedEvents(), (Events{{6, 1}, {0, 20}, {0, 21}}));
    EXPECT_EQ(frontPlayerSetUpAs(), 5);
    EXPECT_EQ(progIsCharaFlagSet(5), 2);
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "no add-on to give";
    EXPECT_TRUE(townShown());
    EXPECT_EQ(townGetWork()->state, kTownStateNotices) << "a new visit starts with the day's notices";
}

TEST_F(WholeRoad, AContinuedGameLoadsItsSaveAndGoesThroughTheTownEntryIntoTheTown)
{
    // The save in slot 1 (the lists' first slot): a town save of a game in its
    // third cycle with flag 35.
    progSetCycle(3);
    progSetFlag(35);
    ASSERT_TRUE(saveBuildRecord());
    std::vector<std::uint8_t> record(saveRecord(), saveRecord() + kGameSaveRecordSize);
    record[kSaveHeaderWordAt] = 1; // the header word a save request writes: a game save (little-endian 1)
    for (const StorageFile& file : saveSlotFiles(kSaveName, 1, SaveSlotBlock{}, record))
        writeFile(game().dir / "storage" / file.name, file.bytes);
    progReset();

    testsupport::ScriptedFileList::reset({-1, 1}); // the load list picks slot 1
    partShift(kPartPreTitle, 0, nullptr);
    toTitleMenu();
    EXPECT_EQ(titleCursor(), 1) << "a save: the cursor starts on continue";
    // The picture: the cursor bar and the lit face on "continue", in yellow.
    // The rows' words are texts, whose glyph edges shift a little with the
    // glyph cache's packing.
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/front/road", "title_menu_on_continue", 32));
    press({kUsageReturn});

    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 80; })) << "stopped at part " << int(partGetCurrent());
    EXPECT_EQ(road(), (Parts{60, 61, 62, 66, 63, 69, 88, 80}));
    EXPECT_EQ(testsupport::ScriptedFileList::openedAsSave, 0) << "a load list";
    EXPECT_EQ(progGetCycle(), 3);
    EXPECT_NE(progTestFlag(35), 0);
    EXPECT_EQ(progGetSaveSlot(), 1);
    EXPECT_EQ(runGetTownEntryFlag(), 1) << "a town save tells the town";
    EXPECT_TRUE(townShown());
    EXPECT_EQ(townGetWork()->state, kTownStateMainMenu) << "a town save starts in the main menu";
    EXPECT_EQ(runGetTownEntryFlag(), 0) << "taken";
}

TEST_F(WholeRoad, AContinueWhoseLoadCannotStartGoesBackToTheMenu)
{
    for (const StorageFile& file : saveSlotFiles(kSaveName, 2, SaveSlotBlock{}))
        writeFile(game().dir / "storage" / file.name, file.bytes);
    partShift(kPartPreTitle, 0, nullptr);
    toTitleMenu();
    ASSERT_EQ(titleCursor(), 1);
    ASSERT_TRUE(holdSaveService());
    press({kUsageReturn});
    EXPECT_EQ(titleGetMode(), kTitleModeContinue);
    ASSERT_TRUE(framesUntil([] { return title()->state == kTitleMenu; }));
    EXPECT_EQ(testsupport::ScriptedFileList::opened, 1) << "no load list opened";
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "nothing to ask";
    EXPECT_EQ(title()->dimTask, nullptr) << "the dimmed screen is gone";
    EXPECT_EQ(road(), (Parts{60, 61}));
    ASSERT_TRUE(releaseSaveService());
}

TEST_F(WholeRoad, AGameOverSavesAGameClearSaveWhoseLoadStartsTheNextCycleWithTheKeptFlags)
{
    partRegisterEntry(84, nullptr); // the road ends where the next cycle's prologue starts
    progSetClearState(1);
    for (int flag : {207, 490, 100})
        progSetFlag(flag);
    setGameOverKind(1);
    testsupport::ScriptedFileList::reset({-1, 5}); // the final save's list picks slot 5
    partShift(75, 0, nullptr);
    ASSERT_TRUE(framesUntil([] {
        return gameOverGetWork() != nullptr && gameOverGetWork()->stillFrames >= kGameOverInputDelay;
    }));
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "Save the cleared game?");
    ASSERT_TRUE(answer(true));
    EXPECT_EQ(boxText(), "Back to the title?");
    EXPECT_EQ(testsupport::ScriptedFileList::openedAsSave, 1);
    EXPECT_EQ(smpGetResult(), 0);
    ASSERT_TRUE(answer(true));

    testsupport::ScriptedFileList::reset({-1, 5}); // the load list picks it again
    toTitleMenu();
    EXPECT_EQ(progTestFlag(207), 0) << "the title put the game into its new-game form";
    ASSERT_EQ(titleCursor(), 1);
    press({kUsageReturn});

    // The town entry sends the game-clear save to the mode select: row 0, all carried over.
    ASSERT_TRUE(framesUntil([] { return clearModeGetWork() != nullptr && clearModeGetWork()->layout != nullptr; }));
    frames(3);
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "Carry everything over?");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 84; })) << "stopped at part " << int(partGetCurrent());
    EXPECT_EQ(road(), (Parts{75, 86, 60, 61, 62, 66, 63, 69, 87, 84}));
    EXPECT_EQ(testsupport::ScriptedFileList::openedAsSave, 0) << "a load list";
    EXPECT_EQ(progGetClearState(), 2);
    EXPECT_NE(progTestFlag(207), 0) << "kept";
    EXPECT_NE(progTestFlag(490), 0) << "kept";
    EXPECT_EQ(progTestFlag(100), 0) << "not kept";
}

} // namespace
