// The museum's part screens in the booted game's real frame loop: the CG
// gallery's grid in blocks of six with its locked entries, a picture shown
// until a click, the movie gallery playing a movie and skipping it, and the
// sound test's heard tracks. They are entered above a recorded museum
// (part 41), where their returns show.
#include "BootedGame.h"
#include "CardGame.h"
#include "FrameCapture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/cards/Museum/VxMuseum.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CardScreenLayouts.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;

namespace {

// Sound kinds in the order the window system asks for them, added by the hook that SetUp installs.
// Globals outlive a test, so SetUp empties this list and the return counter.
std::vector<std::int32_t> g_museumUiSounds;
std::int32_t g_museumReturns = 0;

// The comma expression counts the entry and then returns true.
bool recordMuseumReturn(std::int32_t, void*) { return ++g_museumReturns, true; }

class MuseumScreens : public CardScreenImageTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        // Both startup screens must have ended, state -1, before the part stack is copied and
        // overwritten.
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_museumUiSounds.push_back(kind); });
        // The copy is taken before any change, since TearDown puts the whole stack back from it.
        stackBefore_ = *dbGetPartState();
        // The screens are entered above a museum that does nothing.
        partRegisterEntry(41, recordMuseumReturn);
        PartStack* stack = dbGetPartState();
        // The stack is emptied and part 41 set as its bottom entry at depth 0, so a screen entered
        // by partShift has just the recorder to return to.
        std::fill(std::begin(stack->stack), std::end(stack->stack), std::uint8_t{0});
        stack->stack[0] = 41;
        stack->depth = 0;
        platform::injectMouseInWindow(true);
        // Every entry starts locked. A test sets the flags it needs before it opens a gallery.
        dbGetSaveDataSystem()->cgFlags = 0;
        dbGetSaveDataSystem()->movieFlags = 0;
        g_museumUiSounds.clear();
        g_museumReturns = 0;
    }
    void TearDown() override
    {
        // The screens must be gone before the stack and the entries are put back, or a screen
        // still closing would return into a stack that is not its own.
        EXPECT_TRUE(framesUntil([] { return VxMuseumCgMovieGetWork() == nullptr && VxSoundTestGetWork() == nullptr; }))
            << "a screen outlived its test";
        *dbGetPartState() = stackBefore_;
        // The recorder is taken out first, then the game's own facility entries are registered
        // again.
        partRegisterEntry(41, nullptr);
        vxRegisterFacilityParts();
        wndSetSoundFunc(gameUiSoundFunc);
        frames(3);
    }

    // The open layout of the running gallery, or null.
    static TiLayout* galleryOpen()
    {
        // The work is looked up anew each frame because it does not exist until the shift has
        // taken effect, and its layout may come later still.
        TiLayout* layout = nullptr;
        framesUntil([&layout] {
            const VxMuseumCgMovieWork* work = VxMuseumCgMovieGetWork();
            layout = work != nullptr ? work->layout : nullptr;
            return layout != nullptr && tiGetLayoutState(layout) == kTiLayoutOpen;
        });
        if (layout != nullptr)
            frames(3);
        return layout;
    }
    static void clickAt(testsupport::ScreenPoint point)
    {
        pointTo(point.x, point.y);
        click(point.x, point.y);
    }
    static std::int32_t soundCount(std::int32_t sound)
    {
        return static_cast<std::int32_t>(std::count(g_museumUiSounds.begin(), g_museumUiSounds.end(), sound));
    }
    // A missing window or text gives an empty string, so a comparison fails with a message instead
    // of reading through null.
    static std::string nameShown(TiLayout* layout)
    {
        const TiTextWindow* window = tiPartTextWindow(tiFindLayoutPart(layout, "Name"), 0);
        return window != nullptr && window->text != nullptr ? window->text : "";
    }
    // Cancels the open screen and waits for its work to go. Exactly one return is required, so a
    // test that opens a second screen must set g_museumReturns back to 0 first.
    static bool closedAndReturned()
    {
        clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
        return framesUntil([] { return VxMuseumCgMovieGetWork() == nullptr && VxSoundTestGetWork() == nullptr; }) &&
               g_museumReturns == 1;
    }

    PartStack stackBefore_{};
};

TEST_F(MuseumScreens, EntriesStandInBlocksOfSixAndLockedOnesCannotBeChosen)
{
    struct Cell {
        std::int32_t entry, row, column;
    };
    // A block is two columns of three rows, filled down the first column and then the second.
    // Entry 4 therefore stands at the top of column 1, and entry 7 starts the next block at row 3.
    // Entry 12 is the sixth of the second block: row 3 + 2 = 5, column 1.
    for (const Cell& c : {Cell{1, 0, 0}, Cell{3, 2, 0}, Cell{4, 0, 1}, Cell{6, 2, 1}, Cell{7, 3, 0}, Cell{12, 5, 1}}) {
        // -1 is no valid cell, so an output that is left unwritten fails the comparison.
        std::int32_t row = -1, column = -1;
        VxMuseumGridCell(c.entry, &row, &column);
        EXPECT_EQ(row, c.row) << c.entry;
        EXPECT_EQ(column, c.column) << c.entry;
    }

    // Bit n unlocks entry n: here the first entry of each of the first two blocks, with entry 2
    // left locked for the click below.
    dbGetSaveDataSystem()->cgFlags = (1u << 1) | (1u << 7);
    ASSERT_TRUE(partShift(kPartMuseumCg, 0, nullptr));
    TiLayout* layout = galleryOpen();
    ASSERT_NE(layout, nullptr);
    VxMuseumCgMovieWork* work = VxMuseumCgMovieGetWork();
    // Both galleries use a layout with both titles, and the title of the other gallery is hidden.
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(layout, "Title_Movie")));
    EXPECT_FALSE(tiIsPartHidden(tiFindLayoutPart(layout, "Title_CG")));
    TiListItem* seventh = tiListFindItem(work->list, 7);
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(seventh->row, 3);
    EXPECT_EQ(seventh->column, 0);
    // An item's data is its entry number when unlocked and -1 when locked, while the item can
    // still be found by its own number, as entry 2 shows.
    EXPECT_EQ(*static_cast<std::int32_t*>(tiListGetItemData(work->list, seventh)), 7);
    EXPECT_EQ(*static_cast<std::int32_t*>(tiListGetItemData(work->list, tiListFindItem(work->list, 2))), -1);
    EXPECT_EQ(nameShown(layout), "Cg1") << "the cursor on the first entry";
    frames(20); // the thumbnails load
    EXPECT_TRUE(screenLooks("museum_grid"));

    clickAt(testsupport::museumCell(1, 0)); // entry 2, locked
    frames(2);
    // The refusal is heard once as sound 6, and the step stays at the grid.
    EXPECT_EQ(soundCount(6), 1);
    EXPECT_EQ(work->header.step, kMuseumGrid);
    EXPECT_EQ(nameShown(layout), "[130]") << "a locked entry's name";
    ASSERT_TRUE(closedAndReturned());
    EXPECT_GE(soundCount(2), 1) << "the cancel sound";
}

TEST_F(MuseumScreens, APictureStaysUntilAClickAndAMovieCanBeSkipped)
{
    dbGetSaveDataSystem()->cgFlags = 1u << 1;
    ASSERT_TRUE(partShift(kPartMuseumCg, 0, nullptr));
    TiLayout* layout = galleryOpen();
    ASSERT_NE(layout, nullptr);
    VxMuseumCgMovieWork* work = VxMuseumCgMovieGetWork();
    // Cell row 0, column 0 is entry 1, the one unlocked above. Choosing it gives sound 0 once,
    // where a locked entry gave sound 6.
    clickAt(testsupport::museumCell(0, 0));
    EXPECT_EQ(soundCount(0), 1);
    ASSERT_TRUE(framesUntil([work] { return work->header.step == kMuseumPictureShown; }));
    EXPECT_NE(work->ma, nullptr);
    // Ten frames without input show that the picture does not close by itself.
    frames(10);
    EXPECT_EQ(work->header.step, kMuseumPictureShown) << "it stays";
    clickAt({960, 540});
    ASSERT_TRUE(framesUntil([work] { return work->header.step == kMuseumGrid; }));
    EXPECT_EQ(work->ma, nullptr);
    // The picture must be let go by the time the step is back at the grid, not just when the
    // gallery closes.
    EXPECT_EQ(work->picture, nullptr);
    ASSERT_NE(galleryOpen(), nullptr) << "the grid comes back";
    ASSERT_TRUE(closedAndReturned());

    // The movie gallery: the first movie plays until a click skips it.
    g_museumReturns = 0;
    dbSetMovieFlagOn(1);
    ASSERT_TRUE(partShift(kPartMuseumMovie, 0, nullptr));
    // The first gallery is gone with its layout and work, so both pointers are fetched again
    // before they are used.
    ASSERT_NE(layout = galleryOpen(), nullptr);
    work = VxMuseumCgMovieGetWork();
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(layout, "Title_CG")));
    clickAt(testsupport::museumCell(0, 0));
    ASSERT_TRUE(framesUntil([work] { return work->header.step == kMuseumMoviePlaying; }));
    // The gallery's step alone does not prove that a movie runs, so the movie player's own state
    // is awaited too.
    ASSERT_TRUE(framesUntil([] {
        const VxMovieUtyWork* movie = VxMovieUtyGetWork();
        return movie != nullptr && movie->state == kVxMoviePlaying;
    }));
    EXPECT_STREQ(VxMovieUtyGetWork()->name, "/000201.usm");
    // The skip is made with the Return key here, and the movie's work must be gone once the grid
    // step is back.
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([work] { return work->header.step == kMuseumGrid; }));
    EXPECT_EQ(VxMovieUtyGetWork(), nullptr);
    ASSERT_NE(galleryOpen(), nullptr);
    ASSERT_TRUE(closedAndReturned());
}

TEST_F(MuseumScreens, TheSoundTestListsTheTracksHeardAndPlaysTheChosenOneInRed)
{
    struct Case {
        bool allHeard;
        std::vector<std::int32_t> tracks; // the items' tracks, -2 for unheard
    };
    // With nothing heard, track 30 is still listed and its neighbours show -2. System flag 1 opens
    // all three rows without any sound flag being set.
    for (const Case& c : {Case{false, {-2, 30, -2}}, Case{true, {1, 30, 5}}}) {
        SCOPED_TRACE(c.allHeard ? "system flag 1" : "nothing heard");
        g_museumReturns = 0;
        // The sound flags are cleared for both cases, so the system flag is the one difference
        // between them.
        std::fill(std::begin(dbGetSaveDataSystem()->soundFlags), std::end(dbGetSaveDataSystem()->soundFlags), 0u);
        if (c.allHeard)
            dbSetSystemFlagOn(1);
        else
            dbSetSystemFlagOff(1);
        ASSERT_TRUE(partShift(kPartSoundTest, 0, nullptr));
        // Captured by reference, so the pointer found in the last frame of the wait is the one
        // used below.
        VxSoundTestWork* work = nullptr;
        ASSERT_TRUE(framesUntil([&work] {
            work = VxSoundTestGetWork();
            return work != nullptr && work->layout != nullptr && tiGetLayoutState(work->layout) == kTiLayoutOpen;
        }));
        frames(3);
        std::vector<std::int32_t> tracks;
        for (TiListItem* item = tiListGetFirstItem(work->list); item != nullptr; item = item->next)
            tracks.push_back(static_cast<VxSoundTestItem*>(tiListGetItemData(work->list, item))->track);
        EXPECT_EQ(tracks, c.tracks);
        // Row 0 is the unheard item in the first case and track 1 in the second, so the same click
        // must be refused once and accepted once.
        clickAt(testsupport::cardScreenRow(0));
        frames(2);
        if (c.allHeard) {
            EXPECT_EQ(work->current, 1) << "track 1 plays";
            EXPECT_TRUE(screenLooks("sound_test_playing"));
        } else {
            EXPECT_EQ(work->current, -1) << "an unheard track does not play";
        }
        // The screen has to close before the next case opens it again with other flags.
        ASSERT_TRUE(closedAndReturned());
    }
    // The last case leaves the flag on and the fixture does not reset it, so it is cleared here
    // for the tests that follow.
    dbSetSystemFlagOff(1);
}

} // namespace
