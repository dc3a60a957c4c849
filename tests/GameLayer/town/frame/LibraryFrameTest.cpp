// The library room's screens in the booted town, on the tables the boot's
// dispatch read from the fixture table.cl3: each opened from the town's lists
// and with a link of the test's own, driven by injected keys, and pictured.
#include "TownGame.h"

#include "FrameCapture.h"

#include "GameLayer/LibraryRoom/EnemyDictionary.h"
#include "GameLayer/LibraryRoom/EventCgGallery.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/LibraryRoom/MovieGallery.h"
#include "GameLayer/LibraryRoom/PresentDictionary.h"
#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/item/ItemTables.h"
#include "ApplicationLayer/Win32/Store/Achievements.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/myRoom/MrSoundTest.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/town/TownInternal.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"
#include "support/ChrTableWriters.h"
#include "support/GameModeBits.h"
#include "support/ItemTableWriter.h"

using namespace towngame;

namespace {

// Every picture of these tests is compared in this folder and with this one tolerance, through
// libraryPicture.
constexpr const char* kLibraryFolder = "GameLayer/town/frame";
constexpr int kLibraryTolerance = 16;

// Fixture for the library's screens, which the tests reach in two ways. From the town,
// openLibraryEntry or openSubEntry press through the lists, and closing must bring back the town's
// layout and the list the screen came from. With a ScreenLink of its own, a test opens the screen
// directly and waits for done to become 1. Either way a test waits for the screen's "shown"
// predicate before it reads rows or sends keys. The helpers return an AssertionResult, so a step
// that fails on the way reaches the test's ASSERT_TRUE with its own message.
class LibraryScreens : public TownTest {
protected:
    // The comparison gets frame() as its step, so taking a picture can move the game on; checks
    // that depend on an exact frame belong before it.
    static ::testing::AssertionResult libraryPicture(const char* name)
    {
        return framecapture::nextFrameMatches([] { frame(); }, kLibraryFolder, name, kLibraryTolerance);
    }
    // The town's library list, then entry `entry` of it.
    static ::testing::AssertionResult openLibraryEntry(int entry)
    {
        if (auto entered = enterTown(); !entered)
            return entered;
        chooseMainEntry(8);
        // The list has to be up before the keys go out, since the presses below are counted from
        // its first entry.
        if (auto listed = untilTownState(kTownStateLibraryList); !listed)
            return listed;
        // The entry counts from 0: openLibraryEntry(4) presses Right four times and then Return,
        // and entry 0 needs no step.
        for (int i = 0; i < entry; ++i)
            press({kUsageRight});
        press({kUsageReturn});
        // Success means only that Return was sent. The screen or list it opens comes up over later
        // frames, and the caller waits for it.
        return ::testing::AssertionSuccess();
    }
    // The town's dictionary or gallery list (entered from the library list), then its entry 1 or 2.
    static ::testing::AssertionResult openSubEntry(int libraryEntry, std::uint32_t state, int entry)
    {
        // openSubEntry(3, kTownStateDictionaryList, 2), for example, steps right three times in
        // the library list, decides, waits for the dictionary list, then steps right twice and
        // decides again.
        if (auto opened = openLibraryEntry(libraryEntry); !opened)
            return opened;
        if (auto listed = untilTownState(state); !listed)
            return listed;
        for (int i = 0; i < entry; ++i)
            press({kUsageRight});
        press({kUsageReturn});
        return ::testing::AssertionSuccess();
    }
    // The names table (20 records) with names for kinds 13 to 18; the
    // characters' ids (up to 12) and the ids from 19 on (which read the last
    // record) keep none, as without a names table.
    static void loadMonsterNames()
    {
        // Twenty empty strings at indices 0 to 19; the loop fills 13 to 18, so record 19 stays
        // empty for the ids that fall back to it.
        std::vector<std::string> names(20);
        for (int kind = 13; kind <= 18; ++kind)
            names[static_cast<std::size_t>(kind)] = "Monster " + std::to_string(kind);
        const std::vector<std::uint8_t> records = nameRecords(names);
        // A fatal assertion in a helper leaves only the helper: the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(chrLoadNames(records.data(), records.size()));
    }
};

// Keys and pictures wait for all three conditions: the work exists, its layout is there, and the
// popup animation has ended. The null test comes first because the work is null whenever the
// screen is closed. The predicates of the other screens follow the same pattern.
bool dictionaryShown()
{
    const EnemyDictionaryWork* work = enemyDictionaryGetWork();
    return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
}

TEST_F(LibraryScreens, TheMonsterDictionaryShowsTheKindsMetWithTheirPicturesAndTheOthersAsUnknown)
{
    ASSERT_EQ(enemyDictCount(), 12) << "the boot's dispatch read the fixture table";
    loadMonsterNames();
    progAddEnemyCount(13);
    progAddEnemyCount(14);
    // The link is a local that the open screen reports to, so the test closes the screen and waits
    // for done before it returns.
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    ASSERT_TRUE(enemyDictionaryOpen(&link));
    ASSERT_TRUE(framesUntil(dictionaryShown));
    // The pointer serves until the screen closes. After that the getter gives null, and the test
    // asks the getter again instead of reading through this one.
    const EnemyDictionaryWork* work = enemyDictionaryGetWork();
    // 2 * 100 / 12 is 16.67, and the expected 16 shows that the fraction is dropped.
    EXPECT_EQ(work->complete, 16) << "2 of 12 kinds";
    EXPECT_EQ(work->rows[0].kind, -1) << "kind 12 is not met";
    EXPECT_EQ(enemyDictionaryGetPicture(), nullptr) << "and shows no picture";

    press({kUsageDown});
    EXPECT_EQ(work->rows[1].kind, 13);
    // The picture need not be drawable in the frame the cursor arrives, so the test polls for it;
    // otherwise the comparison could run without it.
    ASSERT_TRUE(framesUntil([] { return gptTextureIsDrawable(enemyDictionaryGetPicture()); }));
    frames(10); // the list's rows settle
    EXPECT_TRUE(libraryPicture("library_monster_dictionary"));

    press({kUsageBackspace});
    // The close runs over several frames. Once done is 1, the work and the picture must both be
    // gone.
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
    EXPECT_EQ(enemyDictionaryGetWork(), nullptr);
    EXPECT_EQ(enemyDictionaryGetPicture(), nullptr);
}

TEST_F(LibraryScreens, FromTheTownWithBit27TheMonsterDictionaryShowsAndRecordsEveryKind)
{
    setGameModeBit(27, true);
    // Taken before the screen opens, because opening it with bit 27 is what records the kinds and
    // the check below needs the difference.
    const std::int32_t seen = progGet().enemyKindsSeen;
    ASSERT_TRUE(openSubEntry(3, kTownStateDictionaryList, 2));
    ASSERT_TRUE(framesUntil(dictionaryShown));
    EXPECT_EQ(enemyDictionaryGetWork()->complete, 100);
    for (int kind : kLibraryEnemyKinds)
        EXPECT_EQ(progGetEnemyCount(kind), 1) << kind;
    // Each kind in kLibraryEnemyKinds gets a count of 1 above, yet this counter rises by one only.
    EXPECT_EQ(progGet().enemyKindsSeen, seen + 1) << "kinds 13 to 23 lie past the dictionary's 12 kinds";
    press({kUsageBackspace});
    // Both halves matter: the dictionary's work is gone and the town has its layout again. The
    // next line then checks that it is the same list the dictionary was opened from.
    EXPECT_TRUE(framesUntil([] { return enemyDictionaryGetWork() == nullptr && townGetLayout() != nullptr; }));
    EXPECT_TRUE(untilTownState(kTownStateDictionaryList));
}

bool soundTestShown()
{
    const MrSoundTestWork* work = mrSoundTestGetWork();
    return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
}

TEST_F(LibraryScreens, TheSoundTestFromTheTownPlaysTheChosenTrackAndACancelBringsTheSceneMusicBack)
{
    progGet().clearState = 1; // the town offers the sound test with clear data
    ASSERT_TRUE(openLibraryEntry(4));
    ASSERT_TRUE(framesUntil(soundTestShown));
    const MrSoundTestWork* work = mrSoundTestGetWork();
    EXPECT_EQ(work->listItems[0].bgm, 1) << "record 0 is never listed";
    EXPECT_EQ(work->listItemCount, 12);

    // From cell 0, a step down is two cells and a step right is one, which gives cell 3. Item 0
    // holds track 1, so item 3 holds track 4, the number expected below.
    press({kUsageDown});
    press({kUsageRight});
    ASSERT_EQ(work->cell, 3);
    // The log is emptied after the cursor moves, so that the comparison below sees only what the
    // decide key played. The other tests clear it before a checked key for the same reason.
    sounds().clear();
    press({kUsageReturn});
    EXPECT_EQ(work->playing, 4);
    EXPECT_EQ(sndGetCurrentBgm(), 4);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{1}));
    frames(3);
    EXPECT_TRUE(libraryPicture("library_sound_test"));

    // Cancel has two stages here: while a track plays it stops the track and restores the scene
    // music, and only the next cancel closes the screen.
    press({kUsageBackspace});
    EXPECT_EQ(work->playing, 0);
    EXPECT_EQ(sndGetCurrentBgm(), 40) << "scene music 2";
    EXPECT_EQ(mrSoundTestGetWork(), work) << "the first cancel keeps the screen";
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return mrSoundTestGetWork() == nullptr && townGetLayout() != nullptr; }));
    EXPECT_TRUE(untilTownState(kTownStateLibraryList));
}

bool helpShown()
{
    const GameHelpWork* work = gamehelpGetWork();
    return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
}

TEST_F(LibraryScreens, TheHelpListRefusesALockedTopicAndATopicPlayedLosesItsNewMark)
{
    // Flag 400 is set before the list opens and is the only one this test sets: row 0 then holds
    // topic 1, while row 1 holds -1 and is locked.
    progSetFlag(400);
    ASSERT_TRUE(enterTown());
    chooseMainEntry(9);
    ASSERT_TRUE(untilTownState(kTownStateSystemList));
    // The help is entry 2 of the system list, hence two steps to the right.
    press({kUsageRight});
    press({kUsageRight});
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil(helpShown));
    GameHelpWork* work = gamehelpGetWork();
    EXPECT_EQ(work->argument, 0);
    EXPECT_EQ(work->rows[0].topic, 1);
    EXPECT_EQ(work->rows[1].topic, -1);
    EXPECT_TRUE(helpShowsNew(0));
    frames(3);
    EXPECT_TRUE(libraryPicture("library_help_list"));

    press({kUsageDown});
    sounds().clear();
    press({kUsageReturn});
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{6})) << "a locked topic is refused";
    // A refusal leaves the list in place; only the sound tells the player.
    EXPECT_EQ(work->state, kGameHelpList);

    press({kUsageUp});
    press({kUsageReturn});
    EXPECT_EQ(work->state, kGameHelpScene);
    EXPECT_EQ(work->event, 1201);
    // The scene needs no keys: running frames is enough to bring it to its end and the state back
    // to the list.
    ASSERT_TRUE(framesUntil([work] { return work->state == kGameHelpList; })) << "the scene ends";
    // The seen mark and the new mark are both asked for with 0, although the topic number in row 0
    // is 1.
    EXPECT_EQ(progTestHelpSeen(0), 1);
    EXPECT_FALSE(helpShowsNew(0)) << "read for good";

    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return gamehelpGetWork() == nullptr && townGetLayout() != nullptr; }));
    EXPECT_TRUE(untilTownState(kTownStateSystemList));
}

bool galleryShown()
{
    const CgGalleryWork* work = imageStillDictionaryGetWork();
    return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
}

// The viewer has its picture, faded in and still.
bool viewerSettled()
{
    const CgGalleryWork* work = imageStillDictionaryGetWork();
    // The work also exists while the thumbnails are up, so the state is tested too. Tests wait on
    // this straight after the key that changes the picture, and it must be false by then, or the
    // wait would end on the old picture.
    return work != nullptr && work->state == kCgViewer && work->fadedIn == 1 && fadeIsIdle(6);
}

TEST_F(LibraryScreens, TheCgGalleryShowsTheUnlockedVariantsOneAfterTheOtherAndRefusesALockedCg)
{
    // Five flags open five variants, which is the unlockedTotal of 5 below. Two of them belong to
    // CG 0, so the viewer later shows two of its three pictures.
    for (int flag : {600, 601, 603, 605, 606})
        progSetFlag(flag);
    ASSERT_TRUE(openSubEntry(2, kTownStateGalleryList, 1));
    ASSERT_TRUE(framesUntil(galleryShown));
    CgGalleryWork* work = imageStillDictionaryGetWork();
    // CG 15 is the first slot of page 1 in the viewer test, so a page holds 15 CGs and the second
    // page takes the rest.
    EXPECT_EQ(work->pageCount, 2);
    EXPECT_EQ(work->slots[0].variants, 3);
    EXPECT_EQ(work->slots[0].unlockedVariants, 2) << "\"sabun\" shows 1 and 2";
    EXPECT_EQ(work->unlockedTotal, 5);
    EXPECT_EQ(work->variantTotal, 18);
    frames(3);
    EXPECT_TRUE(libraryPicture("library_cg_thumbnails"));

    press({kUsageRight});
    press({kUsageRight});
    sounds().clear();
    press({kUsageReturn});
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{6})) << "CG 2 is locked";
    EXPECT_EQ(work->state, kCgThumbnails);

    // Two pictures, variants 0 and 1, then back.
    press({kUsageLeft});
    press({kUsageLeft});
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil(viewerSettled));
    EXPECT_STREQ(work->viewedFile, "cg000a.tid");
    // The count covers the unlocked variants only: CG 0 has three, of which two can be viewed.
    EXPECT_EQ(work->viewCount, 2);
    EXPECT_EQ(work->scrollable, 0);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil(viewerSettled));
    EXPECT_STREQ(work->viewedFile, "cg000b.tid");
    // After the last unlocked variant, decide leaves the viewer. The state and the released
    // picture are checked right after the press, without waiting for frames.
    press({kUsageReturn});
    EXPECT_EQ(work->state, kCgThumbnails);
    EXPECT_EQ(imageStillDictionaryGetPicture(), nullptr);

    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return imageStillDictionaryGetWork() == nullptr && townGetLayout() != nullptr; }));
    EXPECT_EQ(imageStillDictionaryGetGuide(), nullptr);
    EXPECT_TRUE(untilTownState(kTownStateGalleryList));
}

TEST_F(LibraryScreens, TheCgViewerScrollsTheFullWidthPictureAndPagesRoundTheUnlockedCgs)
{
    // One variant each of CGs 0, 1, 3 and 15. The paging at the end of the test visits these four
    // and skips all between them.
    for (int flag : {600, 603, 605, 606})
        progSetFlag(flag);
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    ASSERT_TRUE(imageStillDictionaryOpen(&link));
    ASSERT_TRUE(framesUntil(galleryShown));
    CgGalleryWork* work = imageStillDictionaryGetWork();
    // One step right is CG 1, whose picture can be scrolled; that is also why the viewer shows its
    // guide.
    press({kUsageRight});
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil(viewerSettled));
    EXPECT_STREQ(work->viewedFile, "000701.tid");
    EXPECT_EQ(work->scrollable, 1);
    EXPECT_EQ(work->guide, 1);
    frames(2);
    EXPECT_TRUE(libraryPicture("library_cg_viewer_guide"));

    // Held right: ten a frame up to 980, the guide gone with the first step.
    platform::injectKey(kUsageRight, true);
    frame();
    EXPECT_EQ(work->scrollX, 10.0f);
    EXPECT_EQ(work->guide, 0);
    // From 10, another 97 frames at ten each reach 980. The 120 frames run past that, so the check
    // below proves that the scroll stops at its limit.
    frames(120);
    platform::injectKey(kUsageRight, false);
    // One frame with the key up, so that the game takes in the release before the position is
    // checked.
    frame();
    EXPECT_EQ(work->scrollX, 980.0f);
    frames(2);
    EXPECT_TRUE(libraryPicture("library_cg_viewer_scrolled"));
    platform::injectKey(kUsageLeft, true);
    // Three held frames at ten each: 980 - 30 = 950. The frame after the release adds no further
    // step.
    frames(3);
    platform::injectKey(kUsageLeft, false);
    frame();
    EXPECT_EQ(work->scrollX, 950.0f);

    // Dragged leftwards three frames: three steps back, and the release
    // that ends the drag is no click.
    int wx = 0, wy = 0;
    toWindow(1200.0f, 540.0f, &wx, &wy);
    platform::injectMouseInWindow(true);
    // The pointer is placed, the button pressed and the pointer moved in separate frames, so that
    // the game sees the press at the starting point before any movement.
    platform::injectMouseMotion(wx, wy, 0, 0);
    frame();
    platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
    frame();
    // The pointer goes to x 1050, 900 and 750, one position a frame. Each frame with leftward
    // motion takes one step of ten off the scroll, so 950 becomes 920 whatever the distance
    // dragged.
    for (int step = 1; step <= 3; ++step) {
        toWindow(1200.0f - 150.0f * static_cast<float>(step), 540.0f, &wx, &wy);
        platform::injectMouseMotion(wx, wy, -50, 0);
        frame();
    }
    platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
    // Two frames give a click time to take effect if the release counted as one. CG 1 has one
    // variant open here, so a decide would have left the viewer.
    frame();
    frame();
    EXPECT_EQ(work->scrollX, 920.0f);
    EXPECT_EQ(work->state, kCgViewer);
    EXPECT_STREQ(work->viewedFile, "000701.tid");

    // Page right: CG 3, then over the locked ones to CG 15 on the last page,
    // then round to CG 0.
    const int pageRight = 51; // ';', pad 0x200
    press({pageRight});
    ASSERT_TRUE(framesUntil(viewerSettled));
    EXPECT_STREQ(work->viewedFile, "cg003.tid");
    // A new picture starts at its left edge; the 920 of the previous one is not carried over.
    EXPECT_EQ(work->scrollX, 0.0f);
    press({pageRight});
    ASSERT_TRUE(framesUntil(viewerSettled));
    EXPECT_EQ(work->page, 1);
    EXPECT_EQ(work->slot, 0);
    EXPECT_STREQ(work->viewedFile, "cg015.tid");
    press({pageRight});
    ASSERT_TRUE(framesUntil(viewerSettled));
    EXPECT_EQ(work->page, 0);
    EXPECT_STREQ(work->viewedFile, "cg000a.tid");

    // The first cancel goes from the viewer to the thumbnails, and the second closes the gallery.
    press({kUsageBackspace});
    EXPECT_EQ(work->state, kCgThumbnails);
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
}

TEST_F(LibraryScreens, TheCgGalleryReplaysAScenePagesRoundAndStartsTheMusicAgain)
{
    // Flag 605 opens CG 3 alone, so the same key is first refused on CG 0 and then accepted on
    // slot 3.
    progSetFlag(605);
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    ASSERT_TRUE(imageStillDictionaryOpen(&link));
    ASSERT_TRUE(framesUntil(galleryShown));
    CgGalleryWork* work = imageStillDictionaryGetWork();
    const int replayKey = kUsageI; // pad 0x8000
    sounds().clear();
    press({replayKey});
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{6})) << "CG 0 is locked";

    // Page left from the first page wraps to the last, page right back.
    press({13}); // 'j', pad 0x100
    EXPECT_EQ(work->page, 1);
    press({51});
    EXPECT_EQ(work->page, 0);

    for (int i = 0; i < 3; ++i)
        press({kUsageRight});
    ASSERT_EQ(work->slot, 3);
    // The music is stopped first, so that track 40 after the scene proves the gallery started it
    // again and not that it had merely gone on playing.
    sndStopBgm();
    press({replayKey});
    EXPECT_EQ(work->state, kCgReplay);
    EXPECT_EQ(work->replay, kCgReplayScene);
    EXPECT_TRUE(advIsActive());
    ASSERT_TRUE(framesUntil([work] { return work->state == kCgThumbnails; })) << "the scene ends";
    EXPECT_EQ(work->replay, 0);
    EXPECT_EQ(sndGetCurrentBgm(), 40) << "scene music 2 again";

    // CG 4's picture is not on file: the screen comes back from black to the
    // thumbnails with the refusal sound.
    progSetFlag(610);
    // The cursor still stands on slot 3, so one step reaches CG 4. Its flag was set while the
    // gallery was open and counts without reopening.
    press({kUsageRight});
    sounds().clear();
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([work] { return work->state == kCgThumbnails; }));
    // Sound 1 accepts the choice, because the CG is unlocked; sound 6 follows once the picture
    // turns out to be missing.
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{1, 6}));
    // A fade can also be idle with the screen black, so the test asks for both: finished and no
    // longer opaque.
    EXPECT_TRUE(framesUntil([] { return fadeIsIdle(6) && !fadeIsOpaque(6); }));

    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
}

bool moviesShown()
{
    const MovieGalleryWork* work = moiveViewingGetWork();
    return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
}

TEST_F(LibraryScreens, TheMovieGalleryRefusesLockedMoviesAndPlaysAnUnlockedOneToItsEndOrUntilDecide)
{
    // A precondition: with clear data the refusal below would not happen.
    ASSERT_FALSE(progHasClearData());
    ASSERT_TRUE(openSubEntry(2, kTownStateGalleryList, 2));
    ASSERT_TRUE(framesUntil(moviesShown));
    MovieGalleryWork* work = moiveViewingGetWork();
    EXPECT_EQ(work->unlocked[0], 0);
    EXPECT_EQ(work->unlocked[1], 0);
    press({kUsageRight});
    // The cursor is kept as the first visible entry plus the row within the view, so their sum is
    // the entry's place in the whole list.
    ASSERT_EQ(work->cursor.top + work->cursor.row, 1);
    frames(3);
    EXPECT_TRUE(libraryPicture("library_movie_gallery_locked"));
    sounds().clear();
    press({kUsageReturn});
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{6})) << "no clear data yet";
    EXPECT_EQ(work->state, kMovieChoice);
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return moiveViewingGetWork() == nullptr && townGetLayout() != nullptr; }));
    EXPECT_TRUE(untilTownState(kTownStateGalleryList));

    // Bit 43 opens both; the second plays to its end, the third until decide.
    setGameModeBit(43, true);
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    ASSERT_TRUE(moiveViewingOpen(&link));
    ASSERT_TRUE(framesUntil(moviesShown));
    // Fetched again, because the first work went away when the gallery closed.
    work = moiveViewingGetWork();
    EXPECT_EQ(work->unlocked[0], 1);
    EXPECT_EQ(work->unlocked[1], 1);
    press({kUsageRight});
    press({kUsageReturn});
    EXPECT_EQ(work->state, kMoviePlaying);
    ASSERT_NE(VxMovieUtyGetWork(), nullptr);
    EXPECT_STREQ(VxMovieUtyGetWork()->name, "100000.usm");
    // No key is sent here, so the return to the choice can only come from the clip reaching its
    // end.
    ASSERT_TRUE(framesUntil([work] { return work->state == kMovieChoice; })) << "the clip ends";
    EXPECT_EQ(VxMovieUtyGetWork(), nullptr);
    // The music is looked at one frame after the state has returned to the choice, here and after
    // the second clip.
    frame();
    EXPECT_EQ(sndGetCurrentBgm(), 40) << "the gallery's music again";

    press({kUsageRight});
    press({kUsageReturn});
    // The gallery's own state already says playing when the movie is chosen, so the test waits for
    // the player itself before it sends decide.
    ASSERT_TRUE(framesUntil([] { return VxMovieUtyGetWork() != nullptr && VxMovieUtyGetWork()->state == kVxMoviePlaying; }));
    // Five frames in, the clip must still be running; otherwise its natural end could pass for the
    // effect of the decide key.
    frames(5);
    EXPECT_EQ(work->state, kMoviePlaying) << "two seconds of clip";
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([work] { return work->state == kMovieChoice; })) << "decide ends it";
    frame();
    EXPECT_EQ(sndGetCurrentBgm(), 40);
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
}

bool presentsShown()
{
    const PresentDictionaryWork* work = presentDictionaryGetWork();
    return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
}

// The presents' names and texts among 340 plain items, and the present
// reaction table of 101 to 103 (104 is missing from it), character j's
// reaction in column j. Each test puts the tables back as the other town
// tests know them: plain items, and one empty reaction row.
class PresentDictionaryScreen : public LibraryScreens {
protected:
    void SetUp() override
    {
        // The base fixture comes first and this test's tables go on top of it; TearDown undoes
        // them in the opposite order.
        LibraryScreens::SetUp();
        std::vector<testsupport::ItemDefinitionFields> items(340);
        // Plain items are kind 4. The four presents keep that kind too and differ only in name and
        // text.
        for (auto& item : items)
            item.kind = 4;
        for (int id : {101, 102, 103, 104}) {
            items[static_cast<std::size_t>(id)].name = "Present " + std::to_string(id);
            items[static_cast<std::size_t>(id)].text = "<about " + std::to_string(id) + ">";
        }
        const std::vector<std::uint8_t> definitions = testsupport::itemDefinitionFile(items);
        ASSERT_TRUE(itemLoadDefinitions(definitions.data(), static_cast<std::int32_t>(definitions.size())));
        std::vector<testsupport::PresentFields> rows(3);
        // Row r has key 101 + r and value (j + r) % 5 in column j. Present 101 therefore reads 1,
        // 2, 3, 4, 0, 1, 2, 3, 4 for columns 1 to 9, and 102 starts one further on, at 2.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r].key = static_cast<std::uint16_t>(101 + r);
            for (int j = 1; j <= 9; ++j)
                rows[r].values[j] = static_cast<std::uint16_t>((j + static_cast<int>(r)) % 5);
        }
        const std::vector<std::uint8_t> presents = testsupport::presentFile(rows);
        ASSERT_TRUE(itemLoadPresents(presents.data(), static_cast<std::int32_t>(presents.size())));
    }
    void TearDown() override
    {
        ASSERT_TRUE(loadPlainItems());
        const std::vector<std::uint8_t> empty = testsupport::presentFile({testsupport::PresentFields{}});
        itemLoadPresents(empty.data(), static_cast<std::int32_t>(empty.size()));
        LibraryScreens::TearDown();
    }
    // Reads the store's file anew on each call, so it can be polled. For 17 it looks for the
    // heading [ACHIEVEMENT_017] with achieved=1 on the very next line; anything between the two
    // would make it answer false.
    static bool storedAchievement(int n)
    {
        char section[32];
        std::snprintf(section, sizeof section, "[ACHIEVEMENT_%03d]\nachieved=1", n);
        const std::vector<std::uint8_t> bytes = readFile(game().dir / "storage" / "UserStats.ini");
        return std::string(bytes.begin(), bytes.end()).find(section) != std::string::npos;
    }
};

TEST_F(PresentDictionaryScreen, FromTheTownItShowsTheReactionsSeenInCharacterOrderAndTheOthersAsUnknown)
{
    progSetFlag2(101, true);
    // The dictionary's bits are addressed by the present's row in the reaction table, not by its
    // item id, so the row is looked up first.
    const std::uint16_t row = itemPresentRow(101);
    // Bits count from 0 where the table's columns count from 1, hence the "- 1". Column 1 is shown
    // as character 2 and column 4 as character 5.
    progSetItemDictBit(row, 1 - 1, true); // character 2
    progSetItemDictBit(row, 4 - 1, true); // character 5
    ASSERT_TRUE(openSubEntry(3, kTownStateDictionaryList, 1));
    ASSERT_TRUE(framesUntil(presentsShown));
    PresentDictionaryWork* work = presentDictionaryGetWork();
    EXPECT_EQ(work->complete, 20) << "one of five entries";
    ASSERT_EQ(work->rowCount, 5);
    const PresentDictionaryRow& present = work->rows[0];
    EXPECT_EQ(present.id, 101);
    EXPECT_STREQ(present.name, "Present 101");
    EXPECT_EQ(std::vector<std::int16_t>(present.characters, present.characters + 9),
              (std::vector<std::int16_t>{2, 5, -1, -1, -1, -1, -1, -1, -1}));
    // Present 101 has 1 in column 1 and 4 in column 4. The seen reactions move up to the front in
    // character order, and the remaining places of both arrays are filled with -1.
    EXPECT_EQ(std::vector<std::int16_t>(present.hearts, present.hearts + 9),
              (std::vector<std::int16_t>{1, 4, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(work->rows[1].id, -1);
    EXPECT_STREQ(work->rows[1].name, "<707>");
    EXPECT_EQ(work->rows[1].picture, 0);
    EXPECT_STREQ(work->rows[2].name, "") << "an empty row";
    ASSERT_TRUE(framesUntil([] { return gptTextureIsDrawable(presentDictionaryGetPicture()); }));
    frames(10);
    EXPECT_TRUE(libraryPicture("library_present_dictionary"));

    press({kUsageDown});
    // The cursor is now on row 1, whose id is -1; the picture of 101 is let go over the next
    // frames.
    EXPECT_TRUE(framesUntil([] { return presentDictionaryGetPicture() == nullptr; })) << "no picture for the unknown";
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return presentDictionaryGetWork() == nullptr && townGetLayout() != nullptr; }));
    EXPECT_EQ(presentDictionaryGetPicture(), nullptr);
    EXPECT_TRUE(untilTownState(kTownStateDictionaryList));
}

TEST_F(PresentDictionaryScreen, WithBit27EveryReactionIsRecordedAndNoAchievementIsChecked)
{
    std::map<int, float> tuning = townTuning();
    // The threshold is set to 40 and the share shown is 100, so the share cannot be what keeps
    // achievement 17 locked: the check is left out because of bit 27.
    tuning[276] = 40.0f;
    ASSERT_TRUE(loadTuningParams(tuning));
    setGameModeBit(27, true);
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    ASSERT_TRUE(presentDictionaryOpen(&link));
    ASSERT_TRUE(framesUntil(presentsShown));
    const PresentDictionaryWork* work = presentDictionaryGetWork();
    EXPECT_EQ(work->complete, 100);
    // Three presents with nine columns each: all 27 bits must be set.
    for (int id : {101, 102, 103})
        for (int column = 0; column < 9; ++column)
            EXPECT_EQ(progTestItemDictBit(itemPresentRow(static_cast<std::uint16_t>(id)), column), 1) << id;
    // 104 still counts as a known present and has its row in the list, but without a reaction row
    // it has no character to show.
    EXPECT_EQ(work->rows[4].id, 104);
    EXPECT_EQ(work->rows[4].characters[0], -1) << "104 has no reaction row";
    EXPECT_EQ(progTestAchievement(17), 0);
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
}

TEST_F(PresentDictionaryScreen, AShareOfPresentsAtTuning276UnlocksAchievement17InTheStore)
{
    std::map<int, float> tuning = townTuning();
    tuning[276] = 40.0f;
    ASSERT_TRUE(loadTuningParams(tuning));
    // The achievements' unlock queue, which the booted game's road does not
    // pass the part of; it goes again at the end.
    ASSERT_EQ(trophyCreate(), 0);
    // The queue is not usable as soon as it is created, so the test waits for it before anything
    // can unlock an achievement.
    ASSERT_TRUE(framesUntil([] { return trophyIsReady() != 0; }));
    progSetFlag2(101, true);
    // Called directly, without the screen: one of five presents is 20, below the 40 set above, so
    // nothing is unlocked.
    presentDictCheckCompletion();
    EXPECT_EQ(progTestAchievement(17), 0) << "20 per cent";
    // The second present makes it 2 of 5, exactly 40, which shows that reaching the threshold is
    // enough.
    progSetFlag2(102, true);
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    ASSERT_TRUE(presentDictionaryOpen(&link));
    // No frame has run since the open call, so the share and the achievement check are both done
    // while the screen opens.
    EXPECT_EQ(presentDictionaryGetWork()->complete, 40);
    EXPECT_EQ(achievementsStatsReceived(), true);
    EXPECT_EQ(progTestAchievement(17), 1);
    // The progress bit is set at once, but the store's file follows over later frames, so it is
    // polled.
    EXPECT_TRUE(framesUntil([] { return storedAchievement(17); }));
    ASSERT_TRUE(framesUntil(presentsShown));
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
    // The queue goes last, after the unlock has reached the file and the screen has closed.
    trophyDestroy();
}

} // namespace
