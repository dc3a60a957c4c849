// The battle screen's timers, view state and windows, run frame by frame
// through the draw tasks' steps and the window system without a graphics
// device: the field grid's smoothing and fade, the turn banner, the card
// pop-up's drop-in and leave, the number popups' delays and lives, the
// screen capture's failure, and the status windows, buttons, hand strip,
// discard viewer and item list with their groups.
#include <vector>

#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/window/Wnd.h"

namespace battletest {
namespace {

// Steps the battle screen by hand and checks the timers, alphas, positions and window pointers
// left after each frame. A test starts a battle, sets a state through an open, show or begin
// function, and then calls the matching step: batDrawField for the grid, batDrawCards for the
// banner and pop-up, batDrawParams for the number popups, windowFrame for windows. One call is one
// frame, so the loop counts are the durations under test. The screen data, field view, hand list
// and popup pool are live shared records, so a pointer taken once shows later changes.
class BattleScreenTest : public BattleTest {
protected:
    void TearDown() override
    {
        // The pop-up's picture is the test's own record.
        if (BattlePictureCache* cache = batGetPictureCache())
            cache->big = nullptr;
        // Runs after the cache has let go of picture_, so the base tear-down cannot reach the
        // test's own record through it.
        BattleTest::TearDown();
    }
    // Walks the list between its two end markers, which are not popups themselves, and returns the
    // kinds in list order. The null check ends the walk on a pool that has not been linked yet.
    static std::vector<std::uint32_t> popupKinds()
    {
        std::vector<std::uint32_t> kinds;
        BattlePopupPool* pool = batGetPopupPool();
        for (BattlePopup* p = pool->head.next; p != nullptr && p != &pool->tail; p = p->next)
            kinds.push_back(p->kind);
        return kinds;
    }
    // Lent to the picture cache by the pop-up test; it stays zeroed, which is enough for the
    // timers to run.
    GptTexture picture_{};
};

TEST_F(BattleScreenTest, TheGridEasesHalfWayEachFrameAndFadesOutOverFourFrames)
{
    startBattle();
    batResetFieldView();
    const BattleFieldView* view = batGetFieldView();
    batShowFieldZoomed();
    EXPECT_EQ(view->targetX, kFieldZoomedX);
    EXPECT_EQ(view->targetCell, kFieldZoomedCell);
    // Each frame halves the distance from the normal x, 144, to the zoomed x, 4: (144 + 4) / 2 =
    // 74, then (74 + 4) / 2 = 39, and so on.
    const float expectedX[5] = {74.0f, 39.0f, 21.5f, 12.75f, 8.375f};
    for (float x : expectedX) {
        batDrawField();
        EXPECT_FLOAT_EQ(view->drawnX, x);
    }
    EXPECT_EQ(view->fadeAlpha, 1.0f) << "in after four frames";
    batShowFieldNormal();
    batDrawField();
    EXPECT_FLOAT_EQ(view->drawnX, (144.0f + 8.375f) / 2.0f);

    // Hidden: the alpha falls 0.25 a frame and the grid (with its easing) stops at 0.
    BattleFieldView* edit = batGetFieldView();
    // edit and view point to the same record, so the cleared flag takes effect on what view reads.
    // The fade has to finish before the grid stops.
    edit->flags &= ~kFieldViewGrid;
    for (int frame = 1; frame <= 4; ++frame) {
        batDrawField();
        EXPECT_FLOAT_EQ(view->fadeAlpha, 1.0f - 0.25f * frame);
    }
    // A few halvings cannot bring x all the way to 144, so an unchanged value in the next frame
    // means that the easing has stopped, not that it has arrived.
    const float frozen = view->drawnX;
    batDrawField();
    EXPECT_EQ(view->drawnX, frozen) << "no grid is drawn at alpha 0";

    // The cursor is clamped into the field by either view.
    edit->cursorColumn = 9;
    edit->cursorRow = -2;
    batShowFieldNormal();
    EXPECT_EQ(view->cursorColumn, 6);
    EXPECT_EQ(view->cursorRow, 0);
    // The reset puts the drawn x at its normal place without easing, which is why the first frames
    // of this test could count from 144.
    batResetFieldView();
    EXPECT_EQ(view->flags, 0u);
    EXPECT_EQ(view->drawnX, kFieldNormalX);
    EXPECT_EQ(view->panTouch, -1);
}

TEST_F(BattleScreenTest, TheBannerFadesInOverEightFramesAndOutOverSixteen)
{
    startBattle();
    const BattleScreenData* screen = batGetScreenData();
    batSetTurnBanner(true);
    for (int frame = 1; frame <= 8; ++frame) {
        batDrawCards();
        EXPECT_FLOAT_EQ(screen->bannerAlpha, 0.125f * frame);
    }
    // A ninth frame must hold the alpha at 1. The steps of 1/8 add up exactly in floating point,
    // so a plain equality is enough.
    batDrawCards();
    EXPECT_EQ(screen->bannerAlpha, 1.0f);
    batSetTurnBanner(false);
    // Falling evenly over 16 frames, the alpha still has 1/16 left after 15 of them.
    for (int frame = 1; frame <= 15; ++frame)
        batDrawCards();
    EXPECT_GT(screen->bannerAlpha, 0.0f);
    batDrawCards();
    EXPECT_EQ(screen->bannerAlpha, 0.0f);
}

TEST_F(BattleScreenTest, ThePopUpDropsInOverTwelveFramesAndLeavesOverSixteen)
{
    startBattle();
    // The pop-up's timer waits while the camera moves, so the camera must be at rest for the frame
    // counts below to hold.
    batResetCamera();
    BattlePlayEvent* event = batGetPlayEvent();
    // Without the big picture the pop-up is finished at once.
    batPlayEventBegin(false);
    batDrawCards();
    EXPECT_TRUE(batPlayEventFlag3());

    batGetPictureCache()->big = &picture_; // loading: nothing drawn, the timers run
    struct Case {
        bool closing;
        int frames; // frames until finished
    };
    // The opening comes first because the closing acts on the pop-up it leaves. The drop-in takes
    // 12 frames and the finished flag follows on the 13th; the leave sets it on its 16th.
    for (const Case c : {Case{false, 13}, Case{true, 16}}) {
        if (c.closing)
            batPlayEventDone();
        else
            batPlayEventBegin(true);
        for (int frame = 1; frame < c.frames; ++frame) {
            batDrawCards();
            ASSERT_FALSE(batPlayEventFlag3()) << "closing " << c.closing << " frame " << frame;
        }
        batDrawCards();
        EXPECT_TRUE(batPlayEventFlag3()) << "closing " << c.closing;
        // The timer equals the frames of this phase alone, so both beginning and ending a pop-up
        // restart it from 0.
        EXPECT_EQ(event->timer, static_cast<float>(c.frames));
    }

    // While the camera moves the pop-up waits.
    batPlayEventBegin(false);
    batCameraHome(10);
    batDrawCards();
    EXPECT_EQ(event->timer, 0.0f);
    EXPECT_FALSE(batPlayEventFlag3());
}

TEST_F(BattleScreenTest, NumberPopupsWaitTheirDelayThenLiveSeventeenOrTwentyFiveFrames)
{
    startBattle();
    BattleUnit* unit = placeUnit(0, kFire1, 1, 1);
    batCreateDrawParamTask(); // clears the pool
    // The last argument is the delay in frames, and the popup of kind 7 is the one that waits. All
    // four stand on the same unit, so the list order is the order of these calls.
    ASSERT_TRUE(batAddPopup(unit, 1, 12, 0));
    ASSERT_TRUE(batAddPopup(unit, 5, 0, 0));
    ASSERT_TRUE(batAddPopup(unit, 21, 0, 0));
    ASSERT_TRUE(batAddPopup(unit, 7, 3, 40));
    const float startY = batGetPopupPool()->head.next->y;
    // They keep the order they were added in.
    batDrawParams();
    EXPECT_EQ(popupKinds(), (std::vector<std::uint32_t>{1, 5, 21, 7}));
    EXPECT_FLOAT_EQ(batGetPopupPool()->head.next->y, startY + 1.0f / 32.0f);
    // Counts from 2 because the draw above was the first frame; the loops that follow carry on the
    // same numbering.
    for (int frame = 2; frame <= 17; ++frame)
        batDrawParams();
    EXPECT_EQ(popupKinds(), (std::vector<std::uint32_t>{5, 21, 7})) << "kind 1 removed after its 17th frame";
    for (int frame = 18; frame <= 25; ++frame)
        batDrawParams();
    EXPECT_EQ(popupKinds(), (std::vector<std::uint32_t>{7})) << "kinds 5 and 21 after their 25th";
    // Age counts drawn frames and stays 0 during the delay. The pointer is good while the popup is
    // in the list, so it is not read after the loop that ends its life.
    BattlePopup* late = batGetPopupPool()->head.next;
    EXPECT_EQ(late->age, 0u) << "still waiting";
    for (int frame = 26; frame <= 40; ++frame)
        batDrawParams();
    EXPECT_EQ(late->age, 0u) << "waited 40 frames";
    batDrawParams();
    EXPECT_EQ(late->age, 1u) << "first drawn 41 frames after it was added";
    // Drawn first in frame 41, a popup of 25 frames has its last one in frame 65.
    for (int frame = 42; frame <= 65; ++frame)
        batDrawParams();
    EXPECT_EQ(popupKinds(), (std::vector<std::uint32_t>{})) << "after its 25 drawn frames";
    // Kinds 0 and 4 lie just below the kinds 1 and 5 run above, where the life changes: nothing at
    // 0, and 16 at 4, while kind 5 lasted 25 frames.
    EXPECT_EQ(batPopupLife(0), 0u);
    EXPECT_EQ(batPopupLife(4), 16u);
    EXPECT_EQ(batPopupLife(20), 24u);
    batKillDrawParamTask();
}

TEST_F(BattleScreenTest, AFailedCaptureKeepsNothingAndLaterRequestsDoNothing)
{
    startBattle();
    // No graphics device here: the render target cannot be made.
    EXPECT_FALSE(batCreateScreenCapture());
    const BattleScreenData* screen = batGetScreenData();
    EXPECT_EQ(screen->captureTexture, nullptr);
    EXPECT_EQ(screen->captureTarget, nullptr);
    // With neither target nor texture the request must return quietly, and so must the next field
    // draw, even though its backdrop flag asks for the capture.
    batCaptureScreen();
    batGetFieldView()->flags |= kFieldViewCaptureBackdrop;
    batDrawField();
    EXPECT_TRUE(batReleaseScreenTexture());
    // Release has just returned true with nothing captured; once the main data is gone, both calls
    // return false.
    batDeleteMainData();
    EXPECT_FALSE(batCreateScreenCapture());
    EXPECT_FALSE(batReleaseScreenTexture());
}

// Closing windows stay in the pool until their animation ends, so callers run frames before they
// expect a count to fall.
std::int32_t windowsInUse()
{
    std::int32_t free = 0, used = 0, total = 0;
    wndPoolStats(&free, &used, &total);
    return used;
}

// The starting y of -1 is none of the expected places, so a position that was never written fails
// the comparison.
float windowY(const Wnd* window)
{
    float x = 0.0f, y = -1.0f;
    wndGetPos(window, &x, &y);
    return y;
}

TEST_F(BattleScreenTest, TheCommandSetOpensOnceAndEveryGroupClosesWhatItOpened)
{
    startBattle();
    dbSetSystemFlagOn(211); // items may be used
    dbSetSystemFlagOn(212); // the detail toggle is offered
    const BattleScreenData* screen = batGetScreenData();
    batOpenCommandWindows();
    // The two side panels count separately: 2 + end-turn 1 + hand icon 1 + decks 2 + discards 2 +
    // strip, item, toggle and sort 4 = 12.
    const std::int32_t opened = windowsInUse();
    // Side panels, end-turn, hand icon, two deck icons, two discard buttons,
    // hand strip, item, detail toggle, sort (no time limit: no time window).
    EXPECT_EQ(opened, 12);
    EXPECT_EQ(screen->windows[kBatWndTime], nullptr);
    EXPECT_NE(screen->detailButton.window, nullptr);
    EXPECT_EQ(screen->fieldView.targetCell, kFieldNormalCell);
    batOpenCommandWindows();
    batReopenCommandWindows();
    batReopenInfoWindows();
    EXPECT_EQ(windowsInUse(), opened) << "opening an open element does nothing";
    // The comma opens the window before its pointer is read. After the next call this pointer
    // serves for comparison alone, because the window it names has been replaced.
    Wnd* info = (batOpenInfoWindow(), screen->windows[kBatWndInfo]);
    batOpenInfoWindow();
    EXPECT_NE(screen->windows[kBatWndInfo], nullptr);
    EXPECT_NE(screen->windows[kBatWndInfo], info) << "the info window is replaced";

    batCloseCommandWindows();
    EXPECT_EQ(batGetHandList()->window, nullptr);
    EXPECT_EQ(screen->turnEndButton.window, nullptr);
    EXPECT_EQ(screen->sortButton.window, nullptr);
    // The info window was opened on its own, so it is closed on its own; the count of 0 below
    // depends on it.
    batCloseInfoWindow();
    for (int frame = 0; frame < 20; ++frame)
        windowFrame();
    EXPECT_EQ(windowsInUse(), 0) << "the closing animations ended";

    // Without system flag 212, or under rule flag 6, no detail toggle; under
    // rule flag 5 no item button.
    dbSetSystemFlagOff(212);
    // Adds bit 5 to the rule's flags. The later assignment of bit 6 replaces the whole word, so
    // the two flags are not tested together.
    batGetRule0()->flags |= 1u << 5;
    batOpenCommandWindows();
    EXPECT_EQ(screen->detailButton.window, nullptr);
    EXPECT_EQ(screen->items.button.window, nullptr);
    batCloseAllWindows();
    // The system flag is back on, so the missing toggle can be due to the rule flag alone.
    dbSetSystemFlagOn(212);
    batGetRule0()->flags = 1u << 6;
    batOpenDetailToggle();
    EXPECT_EQ(screen->detailButton.window, nullptr);

    // A network player's turn: only the hand strip beside the side panels.
    for (int frame = 0; frame < 20; ++frame)
        windowFrame();
    // The previous set has had 20 frames to leave the pool, so the count of 3 is the two side
    // panels and the hand strip.
    batSetController(batGetPlayerData(0), kBattleNetwork);
    batOpenCommandWindows();
    EXPECT_EQ(windowsInUse(), 3);
    EXPECT_NE(batGetHandList()->window, nullptr);
    batCloseAllWindows();
}

TEST_F(BattleScreenTest, TheTimeWindowMovesBetweenItsThreePlacesAndNeverShowsBelowZero)
{
    startBattle();
    const BattleScreenData* screen = batGetScreenData();
    batOpenTimeWindow();
    EXPECT_EQ(screen->windows[kBatWndTime], nullptr) << "no turn time limit";
    batMoveTimeWindow(1); // nothing to move
    BattleRule* rule = batGetRule0();
    // Bit 0 switches the turn time limit on and value8 gives its seconds; the window opened only
    // once both were set.
    rule->flags |= 0x1;
    rule->value8 = 30;
    batOpenTimeWindow();
    Wnd* time = screen->windows[kBatWndTime];
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(batTimeWindowSeconds(time), 30) << "the full limit until the timer starts";
    const float ys[4] = {468.0f, 32.0f, 352.0f, 352.0f};
    // Place 7 is outside the three known ones and lands where place 0 does.
    const int places[4] = {1, 2, 0, 7};
    for (int i = 0; i < 4; ++i) {
        batMoveTimeWindow(places[i]);
        EXPECT_EQ(windowY(time), ys[i]) << "place " << places[i];
    }
    // The choice timer uses the same window slot, so the turn timer has to leave it first.
    batCloseTimeWindow();
    AbilityWork work{};
    work.choiceTime = 0.0f;
    batOpenChoiceTimeWindow(&work);
    time = screen->windows[kBatWndTime];
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(batTimeWindowSeconds(time), 10);
    // The window keeps reading work, so new times show without reopening it. Sixty units make a
    // second and whole seconds are taken off 10: 59 still gives 10, 61 gives 9, and 900 is 15
    // seconds, held at 0.
    work.choiceTime = 59.0f;
    EXPECT_EQ(batTimeWindowSeconds(time), 10);
    work.choiceTime = 61.0f;
    EXPECT_EQ(batTimeWindowSeconds(time), 9);
    work.choiceTime = 900.0f;
    EXPECT_EQ(batTimeWindowSeconds(time), 0);
}

TEST_F(BattleScreenTest, TheManaChangeShowsSixteenFramesUnlessHeld)
{
    startBattle();
    // The change is counted down in window frames, so the info window is opened before the loop.
    batOpenInfoWindow();
    BattleStatus* status = batGetStatus0();
    for (const bool held : {false, true}) {
        batShowManaChange(0, 3);
        status->manaShowHold = held ? 1 : 0;
        int frames = 0;
        // While held, the flag does not clear by itself; the bound of 40 ends the loop and doubles
        // as the expected count.
        while ((status->manaShowFlag & 0x1) != 0 && frames < 40) {
            windowFrame();
            ++frames;
        }
        EXPECT_EQ(frames, held ? 40 : 16) << "held " << held;
        EXPECT_EQ(status->manaShowAmount, 3);
    }
}

TEST_F(BattleScreenTest, TheHandStripOpensOverEightFramesAndItsCloseEndsChooseMode)
{
    startBattle();
    BattleHandList* hand = batGetHandList();
    // A value other than 0, so that the reset done by opening can be seen.
    hand->selected = 3;
    batOpenHandWindow();
    ASSERT_NE(hand->window, nullptr);
    EXPECT_EQ(hand->selected, 0) << "the hand list is reset first";
    Wnd* window = hand->window;
    batOpenHandWindow();
    EXPECT_EQ(hand->window, window);
    int frames = 0;
    while ((hand->flags & kHandListOpened) == 0 && frames < 30) {
        windowFrame();
        ++frames;
    }
    // Eight frames raise the strip, and the opened flag is set in the one after.
    EXPECT_EQ(frames, 9) << "open once its 8-frame rise is done";
    batResetHandChoose();
    EXPECT_NE(hand->flags & kHandListChoose, 0u);
    batCloseHandWindow();
    // The pointer goes at once, but the flags follow the closing window: opened is cleared in its
    // first frame, choose mode after it has closed. Code that waits for choose mode to end must
    // therefore keep running frames.
    EXPECT_EQ(hand->window, nullptr);
    windowFrame();
    EXPECT_EQ(hand->flags & kHandListOpened, 0u) << "cleared as it starts closing";
    EXPECT_NE(hand->flags & kHandListChoose, 0u);
    for (int frame = 0; frame < 20; ++frame)
        windowFrame();
    EXPECT_EQ(hand->flags & kHandListChoose, 0u) << "cleared once it has closed";
}

TEST_F(BattleScreenTest, TheDiscardViewerReplacesAnOpenOneAndClearsItsMarks)
{
    startBattle();
    BattleCardList* pile = batGetDiscard1();
    for (int i = 0; i < 30; ++i) {
        const BattleCardEntry e = entryOf(static_cast<std::uint32_t>(i % 5));
        batAddCard(pile, &e);
    }
    BattleScreenData* screen = batGetScreenData();
    batOpenDiscardViewer(0, kDiscardViewerChoice);
    // Position 39 is the last of the 40 and lies beyond the 30 cards of the pile opened next, so
    // clearing marks for the held cards alone would miss it.
    screen->discardViewer.marks[39] = 1;
    batOpenOkButton();
    // Opened while the first viewer is still up, so the old windows must close without taking the
    // new ones with them.
    batOpenDiscardViewer(1, 0);
    const BattleDiscardViewer& viewer = screen->discardViewer;
    EXPECT_EQ(viewer.player, 1u);
    EXPECT_EQ(viewer.mode, 0u);
    EXPECT_EQ(viewer.marks[39], 0) << "the marks of all 40 positions are cleared";
    EXPECT_EQ(screen->okButton.window, nullptr) << "the OK button is closed";
    ASSERT_NE(viewer.grid.window, nullptr);
    EXPECT_EQ(viewer.grid.count, 30);
    EXPECT_EQ(viewer.grid.x, 9);
    for (int frame = 0; frame < 20; ++frame)
        windowFrame();
    EXPECT_EQ(windowsInUse(), 2) << "the old grid and back window have closed";
    batCloseDiscardViewer();
    EXPECT_EQ(viewer.grid.window, nullptr);
    EXPECT_EQ(viewer.back, nullptr);
}

TEST_F(BattleScreenTest, TheItemListShowsAtMostSevenRowsOfText225WithoutItems)
{
    startBattle();
    ItemSet* set = dbGetItemSet();
    ASSERT_NE(set, nullptr);
    const BattleScreenData* screen = batGetScreenData();
    struct Case {
        std::uint16_t limit;
        std::int32_t rows;
    };
    // 65535 is the largest limit the field can hold; read as a signed number it would be -1 and
    // give no rows. The limit of 0 comes after a full list, so a row left over from that list
    // would be found.
    for (const Case c : {Case{3, 3}, Case{7, 7}, Case{9, 7}, Case{65535, 7}, Case{0, 0}}) {
        set->limit = c.limit;
        batOpenItemList();
        EXPECT_EQ(screen->items.rowCount, c.rows) << c.limit;
        for (int i = 0; i < kBattleItemRows; ++i)
            EXPECT_EQ(screen->items.rows[i] != nullptr, i < c.rows) << c.limit << " row " << i;
        EXPECT_NE(screen->items.info, nullptr);
        // The OK button belongs to the list here: it opens with it, and closing the list closes it
        // too.
        EXPECT_NE(screen->okButton.window, nullptr);
        batCloseItemList();
        EXPECT_EQ(screen->items.rows[0], nullptr);
        EXPECT_EQ(screen->okButton.window, nullptr);
    }
    // The rows follow the limit and not the items held: up to seven were shown while none could be
    // used.
    EXPECT_EQ(batGetUsableItemCount(), 0) << "no slot holds an item of the table";
}

} // namespace
} // namespace battletest
