// The card information and selection screens in the booted game's real
// frame loop, on their fixture layouts, driven by injected keys and the
// mouse: the slot and deck selects, the area and enemy selects, the card
// gallery with the card help view, and the small card help.
#include "BootedGame.h"
#include "CardGame.h"
#include "FrameCapture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/KeyCodes.h"
#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/CardGallery/CardGallery.h"
#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"
#include "GameLayer/cards/CardGallery/VxCardPanel.h"
#include "GameLayer/cards/Kosuri/KosuriInternal.h"
#include "GameLayer/cards/SuperBigView/SuperBigView.h"
#include "GameLayer/cards/Utility/VxAreaSelect.h"
#include "GameLayer/cards/Utility/VxCardList.h"
#include "GameLayer/cards/Utility/VxSlotSelect.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/RecordServices.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "Platform/KeyCodeTable.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CardScreenLayouts.h"
#include "support/CardSheets.h"
#include "support/PoolTexture.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;
using testsupport::ScreenPoint;
namespace screenbutton = testsupport::button;

namespace {

// Opens the card screens in the running game and drives them with injected keys, clicks and drags,
// then checks what they answer, store, play and draw. A test opens a screen on a record or shifts
// to its part, waits until the layout is fully open, sends input and runs frames until the answer
// leaves its running value. The base fixture puts recorders in place of the sound and store hooks
// and takes them out again; the derived fixtures first reset the decks, flags or owned cards they
// rely on, since the game and its database live on from test to test. Cards go by a row counted
// from 1 or by an id, and the two must not be mixed.
std::vector<std::int32_t> g_screenUiSounds;
// The recording lambdas capture nothing, so the vectors stand at namespace scope. They outlive a
// test, which is why SetUp empties them.
std::vector<std::int32_t> g_screenSystemSounds;

// The store's unlocks, recorded.
class RecordingStore final : public StoreServices {
public:
    // Ids stay in call order with duplicates kept, so comparing with an exact list also catches a
    // second unlock of the same id.
    std::vector<int> unlocked;
    int trophyCreate() override { return 0; }
    int trophyIsReady() override { return 1; }
    // Only this call is recorded. steamSetAchievement also reports success but leaves no trace
    // here, so the checks speak of queued unlocks alone.
    int trophyQueueUnlock(int id) override
    {
        unlocked.push_back(id);
        return 0;
    }
    bool steamSetAchievement(int) override { return true; }
    bool trophyUnlockAllClear() override { return true; }
};

// Keys are injected as usages, so a key known only by its key code, such as the right Ctrl key,
// has to pass through the platform's table first.
int usageOf(int keyCode) { return platform::usageFromKeyCode(keyCode); }

// Base of the screen tests: it installs the recorders, and offers the pointer, text and picture
// helpers. A derived SetUp calls this one first, and a derived TearDown closes its own screens
// before it calls this one.
class CardScreens : public BootedGameTest {
protected:
    // The derived fixtures inherit this, so the options are filled once for each of their suites
    // as well.
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        // Keeps the kind of the sound and drops the second argument; the tests count kinds only.
        wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_screenUiSounds.push_back(kind); });
        systemSoundSetFunc([](std::int32_t sound) { g_screenSystemSounds.push_back(sound); });
        installStoreServices(&store);
        frames(2);
        // Cleared after two frames, so a sound left over from what ran before does not count
        // towards this test.
        g_screenUiSounds.clear();
        g_screenSystemSounds.clear();
    }
    void TearDown() override
    {
        // The store is a member of the fixture, which is destroyed after TearDown, so the game
        // must let go of the pointer here. The closing frames then run without any recorder.
        installStoreServices(nullptr);
        systemSoundSetFunc(nullptr);
        wndSetSoundFunc(gameUiSoundFunc);
        frames(3);
    }

    static void clickPoint(ScreenPoint p)
    {
        // The pointer is moved onto the point before the button goes down there.
        pointTo(p.x, p.y);
        click(p.x, p.y);
    }
    static void clickButton(int n) { clickPoint(testsupport::cardScreenButton(n)); }
    // A drag from the point by (dx, dy) in one frame, let go the frame after.
    static void flick(ScreenPoint from, float dx, float dy)
    {
        int wx = 0, wy = 0, tx = 0, ty = 0;
        // Both ends are converted to window pixels, so dx and dy are in the screen's own units.
        // From (1250, 550) with dx -200 the drag ends at (1050, 550), and the motion event carries
        // the difference of the two converted points.
        toWindow(from.x, from.y, &wx, &wy);
        toWindow(from.x + dx, from.y + dy, &tx, &ty);
        platform::injectMouseInWindow(true);
        platform::injectMouseMotion(wx, wy, 1, 1);
        frame();
        platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
        frame();
        // The whole distance comes as one motion while the button is held, with a frame run on
        // each side, so press, move and release are seen in separate frames.
        platform::injectMouseMotion(tx, ty, tx - wx, ty - wy);
        frame();
        platform::injectMouseButton(platform::kMouseLeft, false, tx, ty);
        frame();
        frame();
    }
    // Takes the pointer by reference because the screen may create its layout while the frames
    // run; a copy would stay null. A layout that exists is not enough: it must have reached the
    // open state, or clicks would come too early.
    static bool opened(TiLayout* const& layout)
    {
        return framesUntil([&layout] { return layout != nullptr && tiGetLayoutState(layout) == kTiLayoutOpen; });
    }
    static std::int32_t countOf(const std::vector<std::int32_t>& sounds, std::int32_t sound)
    {
        return static_cast<std::int32_t>(std::count(sounds.begin(), sounds.end(), sound));
    }
    static std::string textOf(TiLayout* layout, const char* name, std::int32_t box = 0)
    {
        const TiTextWindow* window = tiPartTextWindow(tiFindLayoutPart(layout, name), box);
        return window != nullptr && window->text != nullptr ? window->text : "<none>";
    }
    // The next presented frame as the player sees it (640 x 360), with the
    // highlights' pulse at a fixed phase.
    static testsupport::Image capturedFrame()
    {
        // The setter hands back the clock it replaces, which is put back after the frame. With the
        // time held at 0 a highlight looks the same in each run.
        const UiPulseClock clock = uiPulseSetClock([]() -> std::uint64_t { return 0; });
        framecapture::CaptureInstalled capture;
        framecapture::g_capture.wanted = true;
        frame();
        uiPulseSetClock(clock);
        // The picture is copied into the return value before the capture object goes out of scope.
        return framecapture::g_capture.picture;
    }
    static ::testing::AssertionResult looksAsExpected(const testsupport::Image& shot, const char* name)
    {
        // A picture of another width means that nothing was captured. Said here, it doesn't turn
        // up as a puzzling image difference.
        if (shot.width != framecapture::kPictureWidth)
            return ::testing::AssertionFailure() << "no frame was presented";
        return testsupport::matchesExpectedImage(shot, "GameLayer/cards/frame", name, 16);
    }
    // The window skin sheet of the common work (the diagrams' and the
    // in-use mark's texels) gives way to a fixture grid while it lives, so
    // that an image shows where each piece was cut.
    struct SkinGrid {
        GptTexture* grid = testsupport::poolTextureOf("skin grid", 1024, 1024, testsupport::cardSheetPixels(false));
        // Read by the member initialiser, before the constructor's body overwrites the slot, so
        // this is the texture to give back.
        GptTexture* lent = VxMainGetWork()->textures[kVxSkinTextureSlot];
        SkinGrid() { VxMainGetWork()->textures[kVxSkinTextureSlot] = grid; }
        // The slot gets its own texture back before the grid is released; the other way round it
        // would point at a released texture for a moment.
        ~SkinGrid()
        {
            VxMainGetWork()->textures[kVxSkinTextureSlot] = lent;
            gptReleaseTexture(grid);
        }
        // A copy would put the texture back and release the grid a second time.
        SkinGrid(const SkinGrid&) = delete;
        SkinGrid& operator=(const SkinGrid&) = delete;
    };
    // Takes the row, not the id. The gallery's items hold rows too, while the help view's cursor
    // and the picked card handed back are ids.
    static void own(std::uint32_t row, std::int32_t n) { dbAddOwnedCount(screenCardId(row), n); }
    // Takes off more copies than a test gives. This relies on the count stopping at 0: a test that
    // then owns one copy expects the card to be listed.
    static void ownNone()
    {
        for (std::uint32_t row = 1; row <= kScreenCardCount; ++row)
            dbAddOwnedCount(screenCardId(row), -99);
    }

    RecordingStore store;
};

// ---- slot select -------------------------------------------------------------------------------------

TEST_F(CardScreens, SlotSelectFlipsADirectionTwiceAndAnswersTheChosenSlot)
{
    // Fixes the starting direction of slot 2, as the setting is kept in the database and the first
    // text checked depends on it.
    dbSetConfigFlag(2, 1);
    VxSlotSelectRecord record{};
    ASSERT_NE(VxSlotSelectOpen(&record, 0), nullptr);
    // 1 means still open; any other answer ends the screen.
    EXPECT_EQ(VxSlotSelectPoll(&record), 1);
    ASSERT_TRUE(opened(record.layout));
    EXPECT_EQ(record.list->count, kVxSlotCount);
    EXPECT_EQ(textOf(record.layout, "Txt2", 2), "Sort2#FontColor[20][124]");
    // The first field of a row turns its sorting direction, the second one (used below for slot 3)
    // chooses the row and closes the screen.
    clickPoint(testsupport::slotSelectBak1(2));
    EXPECT_EQ(dbGetConfigFlag(2), 0) << "stored at once";
    // The setting changes with the click, but the text is read after one more frame.
    frame();
    EXPECT_EQ(textOf(record.layout, "Txt2", 2), "Sort2#FontColor[21][126]");
    EXPECT_EQ(textOf(record.layout, "Txt", 2), "[127]");
    clickPoint(testsupport::slotSelectBak1(2));
    EXPECT_EQ(dbGetConfigFlag(2), 1) << "twice: back to the first direction";
    clickPoint(testsupport::slotSelectBak2(3));
    EXPECT_EQ(countOf(g_screenSystemSounds, 31), 1);
    ASSERT_TRUE(framesUntil([&record] { return VxSlotSelectPoll(&record) != 1; }));
    // Asking again gives the same answer, so the poll that ended the wait has not used it up. The
    // gallery's poll differs: it answers once.
    EXPECT_EQ(VxSlotSelectPoll(&record), kSlotSelectDecided);
    EXPECT_EQ(VxSlotSelectGetSlot(&record), 3);
    EXPECT_EQ(VxSlotSelectGetFlag(&record), dbGetConfigFlag(3));

    // Cancel plays UI sound 2 and answers 3.
    VxSlotSelectOpen(&record, 0);
    ASSERT_TRUE(opened(record.layout));
    // Drops the sounds made while opening, so the one counted below belongs to the cancel.
    g_screenUiSounds.clear();
    clickButton(screenbutton::kCancel);
    ASSERT_TRUE(framesUntil([&record] { return VxSlotSelectPoll(&record) != 1; }));
    EXPECT_EQ(VxSlotSelectPoll(&record), kSlotSelectCancelled);
    EXPECT_EQ(countOf(g_screenUiSounds, 2), 1);
}

// There is no wait for the layout between opening and closing. The poll must still leave 1, or a
// caller waiting on it would wait forever.
TEST_F(CardScreens, SlotSelectClosedBeforeItIsReadyAnswersCancelled)
{
    VxSlotSelectRecord record{};
    ASSERT_NE(VxSlotSelectOpen(&record, 0), nullptr);
    VxSlotSelectClose(&record);
    ASSERT_TRUE(framesUntil([&record] { return VxSlotSelectPoll(&record) != 1; }));
    EXPECT_EQ(VxSlotSelectPoll(&record), kSlotSelectCancelled);
    // A null record must be accepted; the check is simply that the call returns.
    VxSlotSelectClose(nullptr);
}

// ---- deck select -----------------------------------------------------------------------------------------

class DeckScreens : public CardScreens {
protected:
    // Builds three decks that differ in what the screen looks at: complete, in use only, and
    // empty. Clearing all three first removes what an earlier test left, such as a third deck put
    // in use.
    void SetUp() override
    {
        CardScreens::SetUp();
        // Deck 0: complete, with card 1 (which turns into card 2); deck 1: in
        // use, nothing to transform; deck 2: not in use.
        for (std::int32_t i = 0; i < 3; ++i)
            dbClearDeck(dbGetDeckData(i));
        DeckRecord* first = dbGetDeckData(0);
        // Six bytes are the five letters and the closing zero.
        std::memcpy(first->name, "First", 6);
        first->flags = kDeckInUse | kDeckComplete;
        dbSetDeckEntryCard(&first->entries[0], screenCardId(1));
        dbSetDeckEntryCard(&first->entries[1], screenCardId(3));
        // The recount follows the entries, as the deck's derived values have to match the cards
        // just set.
        dbDeckRecount(first);
        first->flags |= kDeckComplete; // as a full deck would be
        DeckRecord* second = dbGetDeckData(1);
        std::memcpy(second->name, "Second", 7);
        second->flags = kDeckInUse;
        dbSetDeckEntryCard(&second->entries[0], screenCardId(4));
        dbDeckRecount(second);
    }
    // Opens with the cursor on the deck given as key, then forgets the sounds of opening. The
    // record is reused when a test opens the screen twice, so the first screen has to be finished
    // by then.
    void open(std::int32_t mode, std::int32_t key)
    {
        VxDeckSelectOpen(&record, mode, key);
        ASSERT_TRUE(opened(record.layout));
        g_screenUiSounds.clear();
    }
    // 0 means that the screen is still open. The outcome of the wait isn't checked here: if it
    // runs out, 0 comes back and fails the caller's comparison.
    std::int32_t result()
    {
        framesUntil([this] { return VxLinkResult(&record.header) != 0; });
        return VxLinkResult(&record.header);
    }
    VxDeckSelectRecord record{};
};

TEST_F(DeckScreens, ScratchModeDimsADeckWithoutATransformAndOnlyAPressChoosesIt)
{
    // The rest of the test depends on this: were there a target, deck 0 would not be dimmed.
    ASSERT_EQ(dbGetCardRootTransformTarget(dbGetCardRootById(screenCardId(1))), 0u)
        << "the fixture cards have no transform target: every deck is dimmed";
    open(kDeckSelectScratch, 1);
    ASSERT_EQ(record.list->count, 2) << "decks 0 and 1 are in use";
    const auto* row = static_cast<const VxDeckListItem*>(tiListGetCursorData(record.list));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->index, 1);
    // A negative value marks the row as dimmed; the row stays in the list and can hold the cursor.
    EXPECT_LT(row->usable, 0);
    EXPECT_FALSE(tiIsPartHidden(tiFindLayoutPart(record.layout, "stock")));
    press({kUsageReturn});
    EXPECT_EQ(countOf(g_screenUiSounds, 6), 1) << "the decide button refuses it";
    // After the refusal the result must still be 0, which shows that the screen stays open for the
    // click that follows.
    EXPECT_EQ(VxLinkResult(&record.header), 0);
    clickPoint(testsupport::cardScreenRow(1));
    EXPECT_EQ(result(), kDeckSelectChosen) << "a press still chooses it";
    EXPECT_EQ(VxDeckSelectGetDeck(&record), 1);

    open(kDeckSelectScratch, 0);
    // The stock button has an answer of its own, so a caller can tell it from a chosen deck.
    clickButton(screenbutton::kDeckStock);
    EXPECT_EQ(result(), kDeckSelectStock);
}

TEST_F(DeckScreens, NormalModeHidesTheStockAndMakesACompleteDeckCurrent)
{
    // Deck 2 is made complete and current first. It is neither the deck refused nor the one
    // accepted below, so an index of 2 after the refusal proves that nothing changed.
    DeckRecord* third = dbGetDeckData(2);
    third->flags = kDeckInUse | kDeckComplete;
    ASSERT_TRUE(dbSelectDeck(2));
    open(0, 1);
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(record.layout, "stock")));
    const int makeCurrent = usageOf(keycode::kRightCtrl);
    press({makeCurrent});
    EXPECT_EQ(dbGetCurrentDeckIndex(), 2) << "deck 1 is not complete";
    EXPECT_EQ(countOf(g_screenUiSounds, 6), 1);
    // Moves from deck 1 up to deck 0, the complete one, so the same key is now accepted.
    press({kUsageUp});
    press({makeCurrent});
    frame();
    // Sound 0 marks the accepted change, where sound 6 marked the refusal. Making a deck current
    // leaves the screen open; the Return key below then chooses it.
    EXPECT_EQ(countOf(g_screenUiSounds, 0), 1);
    EXPECT_EQ(dbGetCurrentDeckIndex(), 0);
    press({kUsageReturn});
    EXPECT_EQ(result(), kDeckSelectChosen);
    EXPECT_EQ(VxDeckSelectGetDeck(&record), 0);

    open(0, 0);
    clickButton(screenbutton::kCancel);
    EXPECT_EQ(result(), kDeckSelectCancelled);
}

TEST_F(DeckScreens, TheCurrentDeckCarriesTheInUseMark)
{
    ASSERT_TRUE(dbSelectDeck(0));
    // In place before the screen opens and until it has closed, so each frame of the screen draws
    // its skin pieces from the grid.
    const SkinGrid skin;
    // The cursor starts on deck 1 while the mark belongs to deck 0, so the picture shows the two
    // on different rows.
    open(0, 1);
    frames(10);
    EXPECT_TRUE(looksAsExpected(capturedFrame(), "deck_select_in_use"));
    clickButton(screenbutton::kCancel);
    EXPECT_EQ(result(), kDeckSelectCancelled);
}

// ---- area and enemy select ----------------------------------------------------------------------------------

class AreaScreens : public CardScreens {
protected:
    void SetUp() override
    {
        CardScreens::SetUp();
        // Flags set by an earlier test would add areas and enemies to the lists. The 16 cleared
        // here cover the numbers the tests mark, such as 3 and 9.
        for (std::uint32_t i = 0; i < 16; ++i)
            dbSetSystemFlagOff(kDbBeatenEnemyFlag + i);
        for (std::uint32_t i = 0; i < 8; ++i)
            dbSetGameFlagOff(i);
    }
    // Marks an opponent beaten as a battle's result does: by its enemy number.
    static void beat(std::uint32_t number) { dbSetSystemFlagOn(kDbBeatenEnemyFlag + number); }
    // Keys in list order, so a comparison checks the order as well as the entries. The keys are
    // rows of the tables, not the ids or numbers stored in them.
    std::vector<std::int32_t> keys(TiListControl* list)
    {
        std::vector<std::int32_t> out;
        for (TiListItem* item = tiListGetFirstItem(list); item != nullptr; item = item->next)
            out.push_back(item->key);
        return out;
    }
    // Serves the area and the enemy select alike, as both records carry the link header. If the
    // wait runs out it returns 0, which no caller expects.
    template <typename Record>
    std::int32_t result(Record& record)
    {
        framesUntil([&record] { return VxLinkResult(&record.header) != 0; });
        return VxLinkResult(&record.header);
    }
};

TEST_F(AreaScreens, AreasByGameFlagOrBeatenEnemyAndTheMapOnlyBelowId19)
{
    VxAreaSelectRecord area{};
    VxAreaSelectOpen(&area, 1, -1);
    ASSERT_TRUE(opened(area.layout));
    // An empty list still opens and can be cancelled.
    EXPECT_TRUE(keys(area.list).empty()) << "no enemy beaten yet";
    clickButton(screenbutton::kCancel);
    EXPECT_EQ(result(area), kAreaSelectCancelled);

    beat(kScreenHermitNumber); // row 3, area 3; its number is Rival's row
    VxAreaSelectOpen(&area, 1, -1);
    ASSERT_TRUE(opened(area.layout));
    EXPECT_EQ(keys(area.list), (std::vector<std::int32_t>{3})) << "Hermit's area, not Rival's";
    press({kUsageReturn});
    EXPECT_EQ(result(area), kAreaSelectChosen);
    EXPECT_EQ(area.chosen, 3);
    // The sounds are not cleared within this test, so the count covers the cancelled screen too:
    // the cancel did not play sound 71.
    EXPECT_EQ(countOf(g_screenSystemSounds, 71), 1);

    // Game flags 1 and 2: Plains (id 1, a map) and Far (id 19, none).
    dbSetGameFlagOn(1);
    // The beaten enemy of area 3 is still marked, yet the list below holds only 1 and 2: in this
    // mode only the game flags count.
    dbSetGameFlagOn(2);
    VxAreaSelectOpen(&area, kAreaSelectByGameFlag, 2);
    ASSERT_TRUE(opened(area.layout));
    // Far has key 2, its row, although its id is 19. The limit for a map is checked against the
    // id.
    EXPECT_EQ(keys(area.list), (std::vector<std::int32_t>{1, 2}));
    frames(3);
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(area.layout, "CardWaku"))) << "id 19 has no picture";
    press({kUsageUp});
    // The frame appears only some frames after the cursor moves, so its size is read once it is no
    // longer hidden.
    EXPECT_TRUE(framesUntil([&area] { return tiIsPartHidden(tiFindLayoutPart(area.layout, "CardWaku")) == 0; }));
    TiPart* frameCell = tiFindLayoutPart(area.layout, "CardWaku");
    // Half of 120 is 60, and 9 more gives -69. The height works alike: 98 less 9 above and 9 below
    // leaves 80 for the picture.
    EXPECT_FLOAT_EQ(frameCell->position[0], -69.0f) << "120 wide: 9 units outside";
    EXPECT_FLOAT_EQ(frameCell->size[1], 98.0f);
    clickPoint(testsupport::cardScreenRow(0));
    EXPECT_EQ(result(area), kAreaSelectChosen);
    EXPECT_EQ(area.chosen, 1);
    // Choosing in this mode plays sound 17, where the beaten-enemy mode played 71.
    EXPECT_EQ(countOf(g_screenSystemSounds, 17), 1);
}

TEST_F(AreaScreens, TheMapPictureStandsInItsFrame)
{
    dbSetGameFlagOn(1);
    VxAreaSelectRecord area{};
    VxAreaSelectOpen(&area, kAreaSelectByGameFlag, 1);
    ASSERT_TRUE(opened(area.layout));
    // The frame stays hidden until there is a picture to show, so its appearance is the sign to
    // wait for before the capture.
    ASSERT_TRUE(framesUntil([&area] { return tiIsPartHidden(tiFindLayoutPart(area.layout, "CardWaku")) == 0; }));
    frames(5);
    EXPECT_TRUE(looksAsExpected(capturedFrame(), "area_select_map"));
    clickButton(screenbutton::kCancel);
    EXPECT_EQ(result(area), kAreaSelectCancelled);
}

TEST_F(AreaScreens, AnEnemyChosenByTouchOrDecideUnlocksAchievement18AndShowsItsRecord)
{
    // Rival (row 1) and Boss (row 2) beaten; their numbers are 3 and 9.
    beat(kScreenRivalNumber);
    // The second enemy shows that the list holds each beaten opponent, and that choosing the first
    // answers with its row and not with a number.
    beat(kScreenBossNumber);
    dbCardStatCountUp(kScreenRivalNumber);
    dbCardStatCountUp(kScreenRivalNumber);
    // The first counter stands at 2 and this second one at 1; they are the two figures at the
    // start of the expected text.
    dbCardStatCountUp2(kScreenRivalNumber);
    dbCardStatCountUp(1); // row 1's index as a number: Hermit's record, not shown
    struct Case {
        std::uint16_t rank;
        const char* letter;
    };
    // Ranks 5 and 6 both read "SS", and 3 reads "S". The first case chooses by touch and the
    // others with Return, so both ways are tried.
    for (const Case& c : {Case{5, "SS"}, Case{6, "SS"}, Case{3, "S"}}) {
        SCOPED_TRACE(c.rank);
        dbGetCardStat(static_cast<std::int32_t>(kScreenRivalNumber))->best = c.rank;
        VxEnemySelectRecord enemy{};
        VxEnemySelectOpen(&enemy, 0, 1, 0);
        ASSERT_TRUE(opened(enemy.layout));
        // Rows 1 and 2, although the enemies' numbers are 3 and 9.
        EXPECT_EQ(keys(enemy.list), (std::vector<std::int32_t>{1, 2})) << "the beaten enemies of area 1";
        frame();
        // For rank 5 this gives "[118]2[119]1[120]#n[121]SS#n[122]100#n[123]30"; only the letters
        // change between the cases.
        const std::string expected = std::string("[118]2[119]1[120]#n[121]") + c.letter + "#n[122]100#n[123]30";
        EXPECT_EQ(textOf(enemy.layout, "txt"), expected);
        // Emptied for each case, so the exact list {18} below means one unlock for each choice.
        store.unlocked.clear();
        if (c.rank == 5) {
            clickPoint(testsupport::cardScreenRow(0));
        } else {
            press({kUsageReturn});
        }
        EXPECT_EQ(result(enemy), kAreaSelectChosen);
        EXPECT_EQ(enemy.chosen, 1);
        EXPECT_EQ(store.unlocked, (std::vector<int>{18}));
    }
}

// ---- card gallery and card help ---------------------------------------------------------------------------

class GalleryScreens : public CardScreens {
protected:
    // Starts with no card owned, none free to scratch, and every sorting direction at 1. The tests
    // compare whole lists in order, so a value left by an earlier test would break them.
    void SetUp() override
    {
        CardScreens::SetUp();
        ownNone();
        for (std::uint32_t row = 1; row <= kScreenCardCount; ++row)
            dbSetCardStatusByte(dbGetCardStatus(static_cast<std::int32_t>(row)), 1, 0);
        for (int slot = 0; slot < 10; ++slot)
            dbSetConfigFlag(slot, 1);
    }
    // Closes from the inside out: full-size picture, scratch, help view, gallery, then the base.
    // Each child works on a record or screen of the one around it, so closing the gallery first
    // would pull the ground from under a child still running.
    void TearDown() override
    {
        // A full-size picture or a scratch a failed test left open goes first.
        if (SuperBigViewWork* view = VxSuperBigViewGetWork(); view != nullptr && view->layout != nullptr)
            tiCloseLayoutNow(view->layout);
        framesUntil([] { return VxSuperBigViewPoll() == 0; });
        // Only a scratch that is already playing is told to stop here; the wait below runs until
        // its task is gone.
        if (CardGalleryWork* work = CardGalleryGetWork(); work != nullptr && work->help.scratch.task != nullptr &&
                                                          work->help.scratch.loadState == kKosuriPlaying)
            work->help.scratch.loadState = kKosuriStopping;
        framesUntil([] { return CardGalleryGetWork() == nullptr || CardGalleryGetWork()->help.scratch.task == nullptr; });
        // A scratch cut short may leave the view turned, which would carry over into the next
        // test.
        vxRotatedView = 0;
        // The help view first: its record lives in the gallery's work.
        if (CardGalleryWork* work = CardGalleryGetWork(); work != nullptr && work->subState == kGalleryHelpOpen) {
            VxCardHelpClose(&work->help);
            framesUntil([] { return CardGalleryGetWork()->subState != kGalleryHelpOpen; });
        }
        if (CardGalleryWork* work = CardGalleryGetWork(); work != nullptr && work->layout != nullptr)
            tiCloseLayoutNow(work->layout);
        // Polling also collects an answer that the test did not take, which a gallery opened
        // without a part needs before its work goes.
        framesUntil([] { return CardGalleryGetWork() == nullptr || CardGalleryPoll() != 1; });
        CardScreens::TearDown();
        EXPECT_EQ(CardGalleryGetWork(), nullptr);
    }
    // Good only while the gallery runs: its work goes when the gallery ends, so fetch it anew
    // instead of keeping the reference.
    static CardGalleryWork& work() { return *CardGalleryGetWork(); }
    // An ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test as well.
    static void waitGallery()
    {
        ASSERT_NE(CardGalleryGetWork(), nullptr);
        ASSERT_TRUE(framesUntil([] {
            const CardGalleryWork* w = CardGalleryGetWork();
            return w != nullptr && w->layout != nullptr && tiGetLayoutState(w->layout) == kTiLayoutOpen;
        }));
        g_screenUiSounds.clear();
    }
    // Rows of all cards listed, in the order shown, so sorting can be checked with it too.
    static std::vector<std::int32_t> galleryCards()
    {
        std::vector<std::int32_t> out;
        TiListControl* list = work().list;
        for (TiListItem* item = tiListGetFirstItem(list); item != nullptr; item = item->next)
            out.push_back(static_cast<const VxCardListItem*>(tiListGetItemData(list, item))->card);
        return out;
    }
    static VxCardHelpRecord& help() { return work().help; }
    static void waitHelp()
    {
        // The work is tested first because help() reaches through it.
        ASSERT_TRUE(framesUntil([] {
            return CardGalleryGetWork() != nullptr && help().layout != nullptr &&
                   tiGetLayoutState(help().layout) == kTiLayoutOpen;
        }));
    }
    // This key is a card id, unlike the rows that galleryCards gives.
    static std::int32_t helpCursorKey() { return tiListGetCursorKey(help().list); }
};

TEST_F(GalleryScreens, KindsCycleBothWaysAndSortingGoesThroughTheSlotSelect)
{
    for (std::uint32_t row = 1; row <= kScreenCardCount; ++row)
        own(row, 1);
    std::int32_t out = 0;
    // Opened directly and not through a part, so the test itself has to poll for the answer.
    CardGalleryMain(kGalleryOwned, &out, 0);
    ASSERT_NO_FATAL_FAILURE(waitGallery());
    EXPECT_EQ(galleryCards().size(), kScreenCardCount);
    EXPECT_EQ(textOf(work().layout, "kindMonsterTxt"), "[134]");
    clickButton(screenbutton::kGalleryL);
    EXPECT_EQ(work().kind, 8) << "before 0 comes 8";
    clickButton(screenbutton::kGalleryR);
    EXPECT_EQ(work().kind, 0);
    for (int i = 1; i <= 9; ++i) {
        clickButton(screenbutton::kGalleryR);
        // There are nine kinds, 0 to 8, so the ninth press gives 9 % 9 = 0, the starting kind.
        EXPECT_EQ(work().kind, i % 9) << "press " << i;
        if (i == 2) {
            EXPECT_EQ(textOf(work().layout, "kindMonsterTxt"), "Race2");
            EXPECT_EQ(galleryCards(), (std::vector<std::int32_t>{7, 8, 9, 10, 11, 12}));
        }
    }
    // One press to the left, one back and nine to the right make 11.
    EXPECT_GE(countOf(g_screenUiSounds, 4), 11);

    // Sort by rarity (slot 1), descending: the slot select's choice.
    dbSetConfigFlag(1, 0);
    // The direction is set to 0 beforehand because the slot select hands back the stored setting
    // along with the slot.
    clickButton(screenbutton::kGallerySort);
    EXPECT_EQ(work().subState, kGallerySorting);
    ASSERT_TRUE(opened(work().slotSelect.layout));
    clickPoint(testsupport::slotSelectBak2(1));
    ASSERT_TRUE(framesUntil([] { return work().subState == kGalleryIdle; }));
    EXPECT_EQ(work().sortSlot, 1);
    const std::vector<std::int32_t> sorted = galleryCards();
    ASSERT_EQ(sorted.size(), kScreenCardCount);
    // Each card is compared with the one before it; equal rarities may follow each other in any
    // order.
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_GE(dbGetCardRootRare(dbGetCardRootData(static_cast<std::uint32_t>(sorted[i - 1]))),
                  dbGetCardRootRare(dbGetCardRootData(static_cast<std::uint32_t>(sorted[i]))));

    // "OK" does nothing; cancel writes -1 and the poll answers 3 once.
    clickButton(screenbutton::kGalleryOk);
    EXPECT_EQ(work().result, 1);
    clickButton(screenbutton::kCancel);
    // The gallery sets its done mark and writes the out value before anyone polls, so both can be
    // read while the work still exists.
    ASSERT_TRUE(framesUntil([] { return work().done == 1; }));
    EXPECT_EQ(out, -1);
    EXPECT_EQ(CardGalleryPoll(), kGalleryCancelled);
    // The answer was given once and the gallery is gone, so a second poll reports that nothing
    // runs.
    EXPECT_EQ(CardGalleryPoll(), 0);
}

TEST_F(GalleryScreens, PickingModesHandBackTheCardOrCancel)
{
    // Two copies of card 1 still make one entry in the list.
    own(1, 2);
    own(3, 1);
    own(7, 1);
    dbSetCardStatusByte(dbGetCardStatus(3), 1, 1);
    struct Case {
        std::int32_t mode;
        std::uint32_t filter;
        std::vector<std::int32_t> listed;
    };
    // Mode 2 leaves out the filter's voice (every fixture card has voice 1); mode 3 a card free to scratch.
    for (const Case& c : {Case{kGalleryOwned, 0, {1, 3, 7}}, Case{kGalleryVoiceItem, 1, {}},
                          Case{kGalleryVoiceItem, 2, {1, 3, 7}}, Case{kGalleryScratchItem, 0, {1, 7}}}) {
        SCOPED_TRACE(c.mode);
        std::int32_t out = 0;
        CardGalleryMain(c.mode, &out, c.filter);
        ASSERT_NO_FATAL_FAILURE(waitGallery());
        EXPECT_EQ(galleryCards(), c.listed);
        if (c.listed.empty()) {
            // With nothing to pick, cancel is the way out, and it writes -1 as in the other modes.
            clickButton(screenbutton::kCancel);
            ASSERT_TRUE(framesUntil([] { return work().done == 1; }));
            EXPECT_EQ(CardGalleryPoll(), kGalleryCancelled);
            EXPECT_EQ(out, -1);
            continue;
        }
        clickPoint(testsupport::galleryCard(1));
        ASSERT_TRUE(framesUntil([] { return work().done == 1; }));
        EXPECT_EQ(CardGalleryPoll(), kGalleryChosen);
        // The second entry was clicked, since positions count from 0. In the scratch mode that is
        // row 7, because row 3 is left out, and its id is handed back.
        EXPECT_EQ(out, static_cast<std::int32_t>(screenCardId(static_cast<std::uint32_t>(c.listed[1]))));
    }
}

TEST_F(GalleryScreens, ABrowsePickOpensTheHelpViewOnThatCardAndComesBackToTheSameCursor)
{
    for (std::uint32_t row = 1; row <= 5; ++row)
        own(row, 1);
    const std::int32_t before = partGetCurrent();
    ASSERT_TRUE(partShift(13, 0, nullptr));
    ASSERT_NO_FATAL_FAILURE(waitGallery());
    EXPECT_EQ(work().mode, kGalleryBrowse);
    // One per picture: rows 1 and 2 share a picture.
    EXPECT_EQ(galleryCards(), (std::vector<std::int32_t>{1, 3, 4, 5}));
    // Switches from one card a picture to every card, so row 2 joins the list and position 3 is
    // now row 4.
    clickButton(screenbutton::kGalleryChara);
    EXPECT_EQ(galleryCards().size(), 5u) << "every card";
    clickPoint(testsupport::galleryCard(3));
    EXPECT_EQ(work().subState, kGalleryHelpOpen);
    // Remembered before the help view takes over, to compare when the gallery returns.
    const std::int32_t cursor = tiListGetCursorKey(work().list);
    ASSERT_NO_FATAL_FAILURE(waitHelp());
    // The help view pages through the same five cards that the gallery listed when the card was
    // picked.
    EXPECT_EQ(help().list->count, 5);
    EXPECT_EQ(helpCursorKey(), static_cast<std::int32_t>(screenCardId(4))) << "the card picked";
    clickPoint(testsupport::helpButton(screenbutton::kCancel));
    ASSERT_TRUE(framesUntil([] { return work().subState == kGalleryIdle; }));
    EXPECT_TRUE(opened(work().layout));
    EXPECT_EQ(tiListGetCursorKey(work().list), cursor);

    clickButton(screenbutton::kCancel);
    // Opened as a part, the gallery ends by itself and goes back; nobody has to poll it.
    ASSERT_TRUE(framesUntil([] { return CardGalleryGetWork() == nullptr; }));
    EXPECT_EQ(partGetCurrent(), before) << "back to the previous part";
}

TEST_F(GalleryScreens, PartTwentySixClosesAsAPartScreenWithTheOutCard)
{
    own(1, 1);
    const std::int32_t before = partGetCurrent();
    std::int32_t out = 0;
    // The address travels with the part shift and is written when the card is picked, so the
    // variable must live until the gallery has gone.
    ASSERT_TRUE(partShift(26, 0, &out));
    ASSERT_NO_FATAL_FAILURE(waitGallery());
    EXPECT_EQ(work().mode, kGalleryOwned);
    clickPoint(testsupport::galleryCard(0));
    ASSERT_TRUE(framesUntil([] { return CardGalleryGetWork() == nullptr; }));
    EXPECT_EQ(out, static_cast<std::int32_t>(screenCardId(1)));
    EXPECT_EQ(partGetCurrent(), before);
}

TEST_F(GalleryScreens, TheHelpViewChangesTabsAndCardsAndComesBackFromItsChildren)
{
    own(1, 1);
    own(3, 1);
    dbSetCardStatusByte(dbGetCardStatus(1), 1, 1);
    ASSERT_TRUE(partShift(13, 0, nullptr));
    ASSERT_NO_FATAL_FAILURE(waitGallery());
    clickPoint(testsupport::galleryCard(0));
    ASSERT_NO_FATAL_FAILURE(waitHelp());
    // Good only up to the first child screen. The view opens its layout again after a scratch or
    // picture, so the later checks read help().layout afresh.
    TiLayout* layout = help().layout;
    EXPECT_FALSE(tiIsPartHidden(tiFindLayoutPart(layout, "Up")));
    EXPECT_EQ(helpCursorKey(), static_cast<std::int32_t>(screenCardId(1)));
    frame();
    EXPECT_FALSE(tiIsPartHidden(tiFindLayoutPart(layout, "FreeScratch"))) << "card 1 may be scratched freely";

    clickPoint(testsupport::helpButton(screenbutton::kHelpR));
    EXPECT_EQ(help().tab, kVxTabAbility);
    EXPECT_FALSE(tiIsPartHidden(tiFindLayoutPart(layout, "Ability")));
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(layout, "Status")));
    clickPoint(testsupport::helpButton(screenbutton::kHelpL));
    // The first press goes from tab 1 to 0 and the second one from 0 to 2.
    clickPoint(testsupport::helpButton(screenbutton::kHelpL));
    EXPECT_EQ(help().tab, kVxTabArtist) << "before 0 comes 2";
    // The middle of the panel: 700 + 1100 / 2 = 1250 and 200 + 700 / 2 = 550. A flick of 200 in
    // any direction stays on it.
    const ScreenPoint bak{1250, 550};
    flick(bak, -200, 0);
    EXPECT_EQ(help().tab, kVxTabStatus) << "a leftward flick: the next tab";
    // The opposite flick goes back from 0 to 2, so flicks wrap around as the buttons do.
    flick(bak, 200, 0);
    EXPECT_EQ(help().tab, kVxTabArtist);
    flick(bak, 0, -200);
    EXPECT_EQ(helpCursorKey(), static_cast<std::int32_t>(screenCardId(3))) << "an upward flick: the next card";
    EXPECT_DOUBLE_EQ(help().list->targetScroll, 1.0) << "the list scrolls to it";
    // The mark for a free scratch follows the new card when the next frame runs.
    frame();
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(layout, "FreeScratch")));
    clickPoint(testsupport::helpButton(screenbutton::kHelpFreeScratch));
    EXPECT_EQ(help().step, kCardHelpIdle) << "card 3 may not";
    clickPoint(testsupport::helpButton(screenbutton::kHelpDn));
    EXPECT_EQ(helpCursorKey(), static_cast<std::int32_t>(screenCardId(1))) << "past the last card: the first";
    // Going round to the first card also takes the scroll target from 1 back to 0.
    EXPECT_DOUBLE_EQ(help().list->targetScroll, 0.0);

    // Card 1 has no scratch rule: the refused scratch comes back at once.
    clickPoint(testsupport::helpButton(screenbutton::kHelpFreeScratch));
    EXPECT_TRUE(framesUntil([] { return help().step == kCardHelpIdle; }));
    EXPECT_TRUE(opened(help().layout));
    EXPECT_EQ(helpCursorKey(), static_cast<std::int32_t>(screenCardId(1)));

    // The full-size picture: shown until cancelled, then the view again.
    clickPoint(testsupport::helpCardPicture());
    EXPECT_NE(help().step, kCardHelpIdle);
    // The picture must be in its viewing step and its layout open before the key is sent, so that
    // the cancel meets a screen ready for it.
    ASSERT_TRUE(framesUntil([] {
        const SuperBigViewWork* view = VxSuperBigViewGetWork();
        return view != nullptr && view->step == kSuperBigViewing && view->layout != nullptr &&
               tiGetLayoutState(view->layout) == kTiLayoutOpen;
    }));
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return help().step == kCardHelpIdle; }));
    EXPECT_EQ(VxSuperBigViewGetWork(), nullptr);
    EXPECT_EQ(help().fullPicture, nullptr) << "released";
    EXPECT_TRUE(opened(help().layout));
    // The tab chosen before the scratch and the picture is kept through both.
    EXPECT_EQ(help().tab, kVxTabArtist);

    // Card 3 has no full-size picture: the view closes by itself.
    clickPoint(testsupport::helpButton(screenbutton::kHelpDn));
    ASSERT_EQ(helpCursorKey(), static_cast<std::int32_t>(screenCardId(3)));
    clickPoint(testsupport::helpCardPicture());
    EXPECT_TRUE(framesUntil([] { return help().step == kCardHelpIdle; }));
    EXPECT_TRUE(opened(help().layout));
    EXPECT_EQ(helpCursorKey(), static_cast<std::int32_t>(screenCardId(3)));

    clickPoint(testsupport::helpButton(screenbutton::kCancel));
    ASSERT_TRUE(framesUntil([] { return work().subState == kGalleryIdle; }));
    std::int32_t cursor = 0;
    EXPECT_EQ(VxCardHelpPoll(&help(), &cursor), kCardHelpClosed);
    // The closed view reports the card it ended on, not the one it was opened with.
    EXPECT_EQ(cursor, static_cast<std::int32_t>(screenCardId(3)));
}

TEST_F(GalleryScreens, AFreeScratchFromTheHelpViewComesBackToTheSameCardAndTab)
{
    own(3, 1);
    dbAddOwnedCount(kScratchCard, 1);
    // The status is kept by row, so the id is first turned into the card's record and then into
    // its index.
    dbSetCardStatusByte(dbGetCardStatus(dbGetCardRootIndexOf(dbGetCardRootById(kScratchCard))), 1, 1);
    ASSERT_TRUE(partShift(13, 0, nullptr));
    ASSERT_NO_FATAL_FAILURE(waitGallery());
    clickPoint(testsupport::galleryCard(0));
    ASSERT_NO_FATAL_FAILURE(waitHelp());
    // Steps down until the wanted card is under the cursor, wherever the sorting put it. Two cards
    // are listed, so two presses are more than enough.
    for (int i = 0; i < 2 && helpCursorKey() != static_cast<std::int32_t>(kScratchCard); ++i)
        clickPoint(testsupport::helpButton(screenbutton::kHelpDn));
    ASSERT_EQ(helpCursorKey(), static_cast<std::int32_t>(kScratchCard));
    // A tab other than the first is chosen, so coming back to it can't be mistaken for a view that
    // starts over.
    clickPoint(testsupport::helpButton(screenbutton::kHelpR));
    ASSERT_EQ(help().tab, kVxTabAbility);
    frame();

    clickPoint(testsupport::helpButton(screenbutton::kHelpFreeScratch));
    EXPECT_EQ(help().step, kCardHelpScratch);
    ASSERT_TRUE(framesUntil([] { return help().scratch.loadState == kKosuriPlaying; }));
    // Moves the frame clock on by three seconds in one go, instead of running frames for that
    // long.
    g_frameMilliseconds += 3000; // past the reveal
    ASSERT_TRUE(framesUntil([] { return help().scratch.phase >= 3; }));
    // Masked, because the mode may hold other bits beside the free one.
    EXPECT_EQ(help().scratch.mode & kKosuriFree, kKosuriFree);
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return help().step == kCardHelpIdle; }));
    EXPECT_EQ(help().scratch.finalResult, 1) << "a free scratch cancelled succeeds";
    EXPECT_EQ(vxRotatedView, 0);
    EXPECT_TRUE(opened(help().layout));
    EXPECT_EQ(helpCursorKey(), static_cast<std::int32_t>(kScratchCard));
    EXPECT_EQ(help().tab, kVxTabAbility);
    // Takes back the copy given at the start, so the count ends as it began.
    dbAddOwnedCount(kScratchCard, -1);
}

// Every panel in each of the four aura frames: the help view on cards 1-4
// (auras 1-4), a tile of its panel for each tab, at half size; and the
// whole frame of card 2's ability tab with the diagrams of patterns 18, 21
// and 22.
TEST_F(GalleryScreens, ThePanelsInTheFourAuraFramesAndTheAbilityDiagrams)
{
    for (std::uint32_t row = 1; row <= 4; ++row)
        own(row, 1);
    ASSERT_TRUE(partShift(13, 0, nullptr));
    ASSERT_NO_FATAL_FAILURE(waitGallery());
    clickButton(screenbutton::kGalleryChara); // every card: rows 1 and 2 share a picture
    clickPoint(testsupport::galleryCard(0));
    ASSERT_NO_FATAL_FAILURE(waitHelp());
    // Put in place once the help view is open; the pictures taken from here on draw their skin
    // from the grid.
    const SkinGrid skin;
    // The panel under "Bak" (1100 x 700 from (700, 200)) on the 640 x 360 capture.
    constexpr int kLeft = 233, kTop = 67, kTileWidth = 183, kTileHeight = 116;
    // Three tabs across and four cards down: 549 x 464. The capture is a third of the layout's
    // size, so the panel starts at 700 / 3 = 233 and 200 / 3 = 67; 1100 / 3 and 700 / 3, halved,
    // give tiles of 183 x 116.
    testsupport::Image tiles(3 * kTileWidth, 4 * kTileHeight);
    for (std::uint32_t row = 1; row <= 4; ++row) {
        ASSERT_EQ(helpCursorKey(), static_cast<std::int32_t>(screenCardId(row)));
        for (std::int32_t tab = kVxTabStatus; tab <= kVxTabArtist; ++tab) {
            // After the last tab of one card, one press to the right wraps to tab 0 of the next.
            while (help().tab != tab)
                clickPoint(testsupport::helpButton(screenbutton::kHelpR));
            frames(30); // the card's pictures in, the row come to rest
            const testsupport::Image shot = capturedFrame();
            // Stops before any pixel is read, since the loops below count on a full-size picture.
            ASSERT_EQ(shot.width, framecapture::kPictureWidth) << "no frame was presented";
            for (int y = 0; y < kTileHeight; ++y)
                for (int x = 0; x < kTileWidth; ++x) {
                    // Takes every second pixel each way. The last one is at 233 + 2 * 182 = 597
                    // and 67 + 2 * 115 = 297, inside the 640 x 360 picture.
                    const std::uint8_t* from = shot.pixel(kLeft + 2 * x, kTop + 2 * y);
                    // Four bytes a pixel. Card 2 on tab 1 starts at (183, 116) in the sheet.
                    std::copy(from, from + 4, tiles.pixel(tab * kTileWidth + x, static_cast<int>(row - 1) * kTileHeight + y));
                }
            if (row == 2 && tab == kVxTabAbility) {
                EXPECT_TRUE(looksAsExpected(shot, "card_help_ability_diagrams"));
            }
        }
        clickPoint(testsupport::helpButton(screenbutton::kHelpDn));
    }
    EXPECT_TRUE(testsupport::matchesExpectedImage(tiles, "GameLayer/cards/frame", "card_panels_aura_frames", 16));
}

// The browse page: one card a picture, "RubOK" on the cards free to scratch
// (rows 3 and 7), the status panel of the card under the cursor.
TEST_F(GalleryScreens, ThePageMarksTheCardsFreeToScratch)
{
    for (std::uint32_t row = 1; row <= kScreenCardCount; ++row)
        own(row, 1);
    for (std::int32_t row : {3, 7})
        dbSetCardStatusByte(dbGetCardStatus(row), 1, 1);
    ASSERT_TRUE(partShift(13, 0, nullptr));
    ASSERT_NO_FATAL_FAILURE(waitGallery());
    frames(30);
    // The cards' pictures load on the loader threads: on a busy machine the
    // last rows' come in after the row has come to rest.
    ASSERT_TRUE(framesUntil([] { return !fsoIsBusy(); }));
    // Gives the pictures that came in last a frame to be drawn before the capture.
    frames(2);
    EXPECT_TRUE(looksAsExpected(capturedFrame(), "card_gallery_page"));
}

TEST_F(GalleryScreens, WithOneCardTheHelpViewHidesUpAndDown)
{
    own(5, 1);
    ASSERT_TRUE(partShift(13, 0, nullptr));
    ASSERT_NO_FATAL_FAILURE(waitGallery());
    clickPoint(testsupport::galleryCard(0));
    ASSERT_NO_FATAL_FAILURE(waitHelp());
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(help().layout, "Up")));
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(help().layout, "Dn")));
}

// ---- small card help --------------------------------------------------------------------------------------

TEST_F(CardScreens, TheSmallHelpTakesTabsOnlyWithACardAndTurnsInMode4)
{
    // Modes 3 and 5 start on the ability tab, 4 and 0 on the status tab; only 5 and 0 have arrows.
    struct Case {
        std::int32_t mode;
        std::int32_t firstTab;
        bool arrows;
    };
    for (const Case& c : {Case{3, kVxTabAbility, false}, Case{4, kVxTabStatus, false}, Case{5, kVxTabAbility, true},
                          Case{0, kVxTabStatus, true}}) {
        SCOPED_TRACE(c.mode);
        VxCardHelpMiniRecord mini{};
        ASSERT_NE(VxCardHelpMiniOpen(&mini, c.mode), nullptr);
        ASSERT_TRUE(opened(mini.layout));
        EXPECT_EQ(mini.tab, c.firstTab);
        EXPECT_EQ(tiIsPartHidden(tiFindLayoutPart(mini.layout, "R")) == 0, c.arrows);
        TiPart* base = tiFindLayoutPart(mini.layout, "Base");
        // Mode 4 shows the panel turned by a quarter, minus half of pi.
        EXPECT_FLOAT_EQ(base->rotation[2], c.mode == 4 ? -1.5707950f : 0.0f);
        EXPECT_FLOAT_EQ(base->position[0], 240.0f);
        EXPECT_FLOAT_EQ(base->scale[0], 0.8f);
        // Sets place and scale together, in place of the 240 and 0.8 that the panel opens with;
        // the new values are read after two frames.
        sharedSetMembers32to40(&mini, 700, 600, 1.0f);
        frames(2);
        EXPECT_FLOAT_EQ(base->position[0], 700.0f);
        EXPECT_FLOAT_EQ(base->scale[1], 1.0f);
        // The middle of "Bak" (560 x 480) where the turned or plain panel shows it.
        const float* m = tiFindLayoutPart(mini.layout, "Bak")->matrix;
        // Runs the middle, (280, 240), through the part's matrix, with the shift in m[12] and
        // m[13]. On the plain panel x comes from the 280; turned by a quarter it comes from the
        // 240, so a fixed point would not suit both.
        const ScreenPoint bak{m[0] * 280 + m[4] * 240 + m[12], m[1] * 280 + m[5] * 240 + m[13]};

        // No card: the arrows and flicks do nothing.
        if (c.arrows)
            clickButton(screenbutton::kMiniR);
        flick(bak, -200, 0);
        // Both directions are tried, as the one that changes tabs depends on whether the panel is
        // turned.
        flick(bak, 0, -200);
        EXPECT_EQ(mini.tab, c.firstTab);

        VxCardHelpMiniSetCard(&mini, dbGetCardRootById(screenCardId(2)));
        if (c.arrows) {
            clickButton(screenbutton::kMiniR);
            // Mode 5 goes from tab 1 to 2 and mode 0 from tab 0 to 1.
            EXPECT_EQ(mini.tab, (c.firstTab + 1) % 3);
            clickButton(screenbutton::kMiniL);
            EXPECT_EQ(mini.tab, c.firstTab);
        }
        // On the turned panel an upward flick does what a leftward one does on the plain panel.
        flick(bak, c.mode == 4 ? 0.0f : -200.0f, c.mode == 4 ? -200.0f : 0.0f);
        EXPECT_EQ(mini.tab, c.mode == 3 ? c.firstTab : (c.firstTab + 1) % 3) << "mode 3 takes no flicks";
        VxCardHelpMiniSetInput(&mini, false);
        // The opposite flick would go back to the first tab if it were taken, so an unchanged tab
        // shows that input is off.
        flick(bak, c.mode == 4 ? 0.0f : 200.0f, c.mode == 4 ? 200.0f : 0.0f);
        EXPECT_EQ(mini.tab, c.mode == 3 ? c.firstTab : (c.firstTab + 1) % 3) << "input off";

        // The record is a local of this loop, so the view must be done with it before the next
        // case begins.
        sharedSetMember8One(&mini);
        ASSERT_TRUE(framesUntil([&mini] { return mini.done == 1; }));
    }
}

} // namespace
