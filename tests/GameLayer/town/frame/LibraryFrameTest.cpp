// The library room's screens in the booted town, on the tables the boot's
// dispatch read from the fixture table.cl3: each opened from the town's lists
// and with a link of the test's own, driven by injected keys, and pictured.
#include "TownGame.h"

#include "FrameCapture.h"

#include "GameLayer/LibraryRoom/EnemyDictionary.h"
#include "GameLayer/LibraryRoom/EventCgGallery.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/LibraryRoom/LibraryTables.h"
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

using namespace towngame;

namespace {

constexpr const char* kLibraryFolder = "GameLayer/town/frame";
constexpr int kLibraryTolerance = 16;

class LibraryScreens : public TownTest {
protected:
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
        if (auto listed = untilTownState(kTownStateLibraryList); !listed)
            return listed;
        for (int i = 0; i < entry; ++i)
            press({kUsageRight});
        press({kUsageReturn});
        return ::testing::AssertionSuccess();
    }
    // The town's dictionary or gallery list (entered from the library list), then its entry 1 or 2.
    static ::testing::AssertionResult openSubEntry(int libraryEntry, std::uint32_t state, int entry)
    {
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
        std::vector<std::string> names(20);
        for (int kind = 13; kind <= 18; ++kind)
            names[static_cast<std::size_t>(kind)] = "Monster " + std::to_string(kind);
        const std::vector<std::uint8_t> records = nameRecords(names);
        ASSERT_TRUE(chrLoadNames(records.data(), records.size()));
    }
};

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
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    ASSERT_TRUE(enemyDictionaryOpen(&link));
    ASSERT_TRUE(framesUntil(dictionaryShown));
    const EnemyDictionaryWork* work = enemyDictionaryGetWork();
    EXPECT_EQ(work->complete, 16) << "2 of 12 kinds";
    EXPECT_EQ(work->rows[0].kind, -1) << "kind 12 is not met";
    EXPECT_EQ(enemyDictionaryGetPicture(), nullptr) << "and shows no picture";

    press({kUsageDown});
    EXPECT_EQ(work->rows[1].kind, 13);
    ASSERT_TRUE(framesUntil([] { return gptTextureIsDrawable(enemyDictionaryGetPicture()); }));
    frames(10); // the list's rows settle
    EXPECT_TRUE(libraryPicture("library_monster_dictionary"));

    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
    EXPECT_EQ(enemyDictionaryGetWork(), nullptr);
    EXPECT_EQ(enemyDictionaryGetPicture(), nullptr);
}

TEST_F(LibraryScreens, FromTheTownWithBit27TheMonsterDictionaryShowsAndRecordsEveryKind)
{
    setGameModeBit(27, true);
    const std::int32_t seen = progGet().enemyKindsSeen;
    ASSERT_TRUE(openSubEntry(3, kTownStateDictionaryList, 2));
    ASSERT_TRUE(framesUntil(dictionaryShown));
    EXPECT_EQ(enemyDictionaryGetWork()->complete, 100);
    for (int kind : kLibraryEnemyKinds)
        EXPECT_EQ(progGetEnemyCount(kind), 1) << kind;
    EXPECT_EQ(progGet().enemyKindsSeen, seen + 1) << "kinds 13 to 23 lie past the dictionary's 12 kinds";
    press({kUsageBackspace});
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

    press({kUsageDown});
    press({kUsageRight});
    ASSERT_EQ(work->cell, 3);
    sounds().clear();
    press({kUsageReturn});
    EXPECT_EQ(work->playing, 4);
    EXPECT_EQ(sndGetCurrentBgm(), 4);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{1}));
    frames(3);
    EXPECT_TRUE(libraryPicture("library_sound_test"));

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
    progSetFlag(400);
    ASSERT_TRUE(enterTown());
    chooseMainEntry(9);
    ASSERT_TRUE(untilTownState(kTownStateSystemList));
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
    EXPECT_EQ(work->state, kGameHelpList);

    press({kUsageUp});
    press({kUsageReturn});
    EXPECT_EQ(work->state, kGameHelpScene);
    EXPECT_EQ(work->event, 1201);
    ASSERT_TRUE(framesUntil([work] { return work->state == kGameHelpList; })) << "the scene ends";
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
    return work != nullptr && work->state == kCgViewer && work->fadedIn == 1 && fadeIsIdle(6);
}

TEST_F(LibraryScreens, TheCgGalleryShowsTheUnlockedVariantsOneAfterTheOtherAndRefusesALockedCg)
{
    for (int flag : {600, 601, 603, 605, 606})
        progSetFlag(flag);
    ASSERT_TRUE(openSubEntry(2, kTownStateGalleryList, 1));
    ASSERT_TRUE(framesUntil(galleryShown));
    CgGalleryWork* work = imageStillDictionaryGetWork();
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
    EXPECT_EQ(work->viewCount, 2);
    EXPECT_EQ(work->scrollable, 0);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil(viewerSettled));
    EXPECT_STREQ(work->viewedFile, "cg000b.tid");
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
    for (int flag : {600, 603, 605, 606})
        progSetFlag(flag);
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    ASSERT_TRUE(imageStillDictionaryOpen(&link));
    ASSERT_TRUE(framesUntil(galleryShown));
    CgGalleryWork* work = imageStillDictionaryGetWork();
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
    frames(120);
    platform::injectKey(kUsageRight, false);
    frame();
    EXPECT_EQ(work->scrollX, 980.0f);
    frames(2);
    EXPECT_TRUE(libraryPicture("library_cg_viewer_scrolled"));
    platform::injectKey(kUsageLeft, true);
    frames(3);
    platform::injectKey(kUsageLeft, false);
    frame();
    EXPECT_EQ(work->scrollX, 950.0f);

    // Page right: CG 3, then over the locked ones to CG 15 on the last page,
    // then round to CG 0.
    const int pageRight = 51; // ';', pad 0x200
    press({pageRight});
    ASSERT_TRUE(framesUntil(viewerSettled));
    EXPECT_STREQ(work->viewedFile, "cg003.tid");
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

    press({kUsageBackspace});
    EXPECT_EQ(work->state, kCgThumbnails);
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
}

TEST_F(LibraryScreens, TheCgGalleryReplaysAScenePagesRoundAndStartsTheMusicAgain)
{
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
    press({kUsageRight});
    sounds().clear();
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([work] { return work->state == kCgThumbnails; }));
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{1, 6}));
    EXPECT_TRUE(framesUntil([] { return fadeIsIdle(6) && !fadeIsOpaque(6); }));

    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
}

} // namespace
