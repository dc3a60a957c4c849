// The scratch shop (part 10) and the scratch-only part (part 11) in the
// booted game's real frame loop: the deck selection and the card selection
// panel and back, a scratch skipped with tickets straight to the success
// screen, a scratch that fails (a card without scratch rules) counted as a
// play without a transform; the scratch-only part without its card, and its
// transform of the first deck holding the card.
#include "BootedGame.h"
#include "CardGame.h"

#include <cstring>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/cards/Kosuri/KosuriShop.h"
#include "GameLayer/cards/Kosuri/KosuriSuccess.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/cards/ShopBuy/CardSerectRight.h"
#include "GameLayer/cards/ShopBuy/ShopBuy.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/WndGraphics.h"
#include "support/CardScreenLayouts.h"

using namespace bootedgame;

namespace {

// Gets a 34 for each entry into part 34 while the recorder below is registered. Tests compare the
// whole list, so a second return to part 34 fails them just as a missing one does.
std::vector<std::int32_t> g_kosuriShifts;
// Stands in as the entry function of part 34. The comma operator drops the void result of
// push_back and returns true.
bool recordKosuriShift34(std::int32_t, void*) { return g_kosuriShifts.push_back(34), true; }

// The card face at progress t: the old picture above the split line, the
// new one below it, the texture rows following the line.
TEST(VxCardFlipPiecesTest, TheSplitLineMovesUpAsTheProgressGrows)
{
    // One progress value with the split line's height and the texture row expected there.
    struct Case {
        float t;
        float line, v;
    };
    // The texture row at the card's bottom edge; the picture's rows run from 0 to this value, not
    // to 1.
    const float rows = 0.6315789f;
    const Case cases[] = {{0.0f, 134.25f, rows}, {0.5f, 0.0f, rows / 2}, {1.0f, -134.25f, 0.0f},
                          {-1.0f, 134.25f, rows}, {2.0f, -134.25f, 0.0f}};
    for (const Case& c : cases) {
        CardFlipPiece before{}, after{};
        VxCardFlipPieces(c.t, &before, &after);
        EXPECT_FLOAT_EQ(before.top, -134.25f) << c.t;
        // An absolute tolerance, because the expected line is 0 at t = 0.5, where EXPECT_FLOAT_EQ
        // would reject even a tiny rounding error.
        EXPECT_NEAR(before.bottom, c.line, 1e-4f) << c.t;
        EXPECT_FLOAT_EQ(before.vTop, 0.0f) << c.t;
        EXPECT_NEAR(before.vBottom, c.v, 1e-6f) << c.t;
        // The lower piece starts at the very height and texture row where the upper one ends, so
        // the two leave no gap and do not overlap.
        EXPECT_NEAR(after.top, c.line, 1e-4f) << c.t;
        EXPECT_FLOAT_EQ(after.bottom, 134.25f) << c.t;
        EXPECT_NEAR(after.vTop, c.v, 1e-6f) << c.t;
        EXPECT_FLOAT_EQ(after.vBottom, rows) << c.t;
    }
}

// Runs the shop parts from a known state: part 34 replaced by a recorder, the fixture cards,
// tickets, rubp and stones at zero. The helpers wait by polling, since a work or layout may not
// exist yet when they are called.
class KosuriShopFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        // A copy by value, taken before the shifts below change the stack; TearDown writes it
        // back.
        stackBefore_ = *dbGetPartState();
        // -1 means there is no part for TearDown to enter again.
        restingPart_ = partCurrentStartsNothing() ? partGetCurrent() : -1;
        // The recorder has to be registered before the shift to part 34, so that this shift and
        // the later returns reach it and not the entry registered before.
        partRegisterEntry(34, recordKosuriShift34);
        ASSERT_TRUE(partShift(34, 0, nullptr));
        platform::injectMouseInWindow(true);
        // The selection panel lists held cards, so leftovers from another test would add rows and
        // move the card that galleryCard(0) clicks.
        for (std::uint32_t id : {kScratchCard, kScratchNoRule, kScratchNoHitMap, kCardGameSkipTicket})
            own(id, 0);
        // Adding the negated balance brings it to zero, so the tests can expect exact sums after a
        // payment.
        dbAddRubp(-dbGetRubp());
        for (std::int32_t stone = 0; stone < 5; ++stone)
            dbAddStone(stone, -dbGetStone(stone));
        frames(2);
        // Drops what the shift to part 34 above recorded; the tests then expect exactly one 34,
        // from their own part ending.
        g_kosuriShifts.clear();
    }
    void TearDown() override
    {
        // Both parts must have let go of their work before the stack under them is replaced. These
        // are EXPECTs so that a failure here still lets the rest of the state be restored.
        EXPECT_TRUE(framesUntil([] { return VxKosuriShopGetWork() == nullptr && VxKosuriOnlyGetWork() == nullptr; }));
        EXPECT_EQ(vxRotatedView, 0);
        *dbGetPartState() = stackBefore_;
        // Comes after the stack is written back, so the resting part is entered on the stack it
        // had before the test.
        if (restingPart_ >= 0)
            partShiftMain(restingPart_, 0, nullptr);
        // The recorder must not stay registered, or a later suite entering part 34 would write
        // into this file's list.
        partRegisterEntry(34, nullptr);
        vxRegisterFacilityParts();
        for (std::uint32_t id : {kScratchCard, kScratchNoRule, kScratchNoHitMap, kCardGameSkipTicket})
            own(id, 0);
        dbAddRubp(-dbGetRubp());
        frames(3);
    }
    // A card without an entry counts as zero held.
    static std::int32_t owned(std::uint32_t id)
    {
        const OwnedEntry* entry = dbGetOwnedEntry(id);
        return entry != nullptr ? entry->count : 0;
    }
    // Sets an absolute count by way of a relative add: with 3 held, own(id, 1) adds -2.
    static void own(std::uint32_t id, std::int32_t n) { dbAddOwnedCount(id, n - owned(id)); }
    // Takes the address of the layout pointer, so that each frame reads it anew; the layout may
    // still be null when the wait begins.
    static bool layoutOpen(TiLayout* const* layout)
    {
        return framesUntil([layout] { return *layout != nullptr && tiGetLayoutState(*layout) == kTiLayoutOpen; });
    }
    static void clickAt(testsupport::ScreenPoint p)
    {
        pointTo(p.x, p.y);
        click(p.x, p.y);
    }
    static void clickButton(int n) { clickAt(testsupport::cardScreenButton(n)); }
    // Waits for both step 110 and an open layout, as either alone could be seen before the other.
    static bool deckSelectOpen()
    {
        return framesUntil([] {
            const KosuriShopWork* w = VxKosuriShopGetWork();
            return w != nullptr && w->step == 110 && w->deckSelect.layout != nullptr &&
                   tiGetLayoutState(w->deckSelect.layout) == kTiLayoutOpen;
        });
    }
    static bool panelOpen()
    {
        // An open layout is not enough: the panel must also be idle before the tests click a card
        // or button in it.
        return framesUntil([] {
            const CardSerectRightWork* w = VxCardSerectRightGetWork();
            return w != nullptr && w->layout != nullptr && tiGetLayoutState(w->layout) == kTiLayoutOpen &&
                   w->step == kCardSerectIdle;
        });
    }
    // The rows' card root indices, in list order. They are indices and not card ids, so compare
    // them with dbGetCardRootIndexOf. The panel must be open, as its work is used without a null
    // check.
    static std::vector<std::int32_t> panelCards()
    {
        std::vector<std::int32_t> rows;
        TiListControl* list = VxCardSerectRightGetWork()->list;
        for (TiListItem* item = tiListGetFirstItem(list); item != nullptr; item = item->next)
            rows.push_back(static_cast<const VxCardListItem*>(tiListGetItemData(list, item))->card);
        return rows;
    }
    static bool dialogOpen()
    {
        return framesUntil([] {
            return VxShopBuyGetWork() != nullptr && VxShopBuyGetWork()->layout != nullptr &&
                   tiGetLayoutState(VxShopBuyGetWork()->layout) == kTiLayoutOpen;
        });
    }
    // Clicks one button of the message box and returns true once the box is gone. A box that never
    // gets ready, or never closes, gives false.
    static bool answerBox(bool yes)
    {
        if (!framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }))
            return false;
        frames(12); // the box opens before it takes input
        // With yes set, the box's kind decides between the OK and the Yes button, which have
        // separate rectangles; the No rectangle is taken whatever the kind.
        const std::int32_t* rect = !yes ? kVxMessageBoxNoRect
                                   : VxMessageBoxGetWork()->kind == kVxMessageBoxOk ? kVxMessageBoxOkRect
                                                                                    : kVxMessageBoxYesRect;
        // The rectangle is x, y, width, height and the click goes to its centre: {100, 40, 80, 20}
        // would give (140, 50).
        clickAt({rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f});
        return framesUntil([] { return VxMessageBoxGetWork() == nullptr; });
    }
    // Backs out of the panel and the deck selection: the part ends, back in part 34.
    static void leaveShop()
    {
        // A failed ASSERT in this helper leaves only the helper, not the test that called it, so
        // tests call it as their last step.
        ASSERT_TRUE(panelOpen());
        clickButton(testsupport::button::kCancel);
        ASSERT_TRUE(deckSelectOpen()) << "the panel's back returns to the deck selection";
        clickButton(testsupport::button::kCancel);
        ASSERT_TRUE(framesUntil([] { return VxKosuriShopGetWork() == nullptr; }));
        EXPECT_EQ(g_kosuriShifts, (std::vector<std::int32_t>{34}));
    }

    // The part stack as it was before the test.
    PartStack stackBefore_{};
    std::int32_t restingPart_ = -1;
};

TEST_F(KosuriShopFrame, ThePanelsBackReturnsToTheDeckSelectionWhoseBackEndsThePart)
{
    // One copy in the stock, so the panel is expected to show exactly one row.
    own(kScratchCard, 1);
    ASSERT_TRUE(partShift(kPartKosuriShop, 0, nullptr));
    ASSERT_TRUE(deckSelectOpen());
    clickButton(testsupport::button::kDeckStock);
    ASSERT_TRUE(panelOpen());
    const CardSerectRightWork* panel = VxCardSerectRightGetWork();
    EXPECT_EQ(panel->mode, kCardSerectScratch);
    EXPECT_EQ(panel->deck, -1) << "the stock";
    EXPECT_EQ(panelCards(), (std::vector<std::int32_t>{dbGetCardRootIndexOf(dbGetCardRootById(kScratchCard))}));
    leaveShop();
}

TEST_F(KosuriShopFrame, TicketsSkipTheScratchToTheSuccessScreenAndTheCardIsTransformed)
{
    // The amounts are chosen so that the held copies set the limit: 1000 rubp pay for ten plays at
    // 100, 10 stones for five at 2, three tickets for three, but only two copies are held.
    own(kScratchCard, 2);
    own(kCardGameSkipTicket, 3);
    dbAddRubp(1000);
    dbAddStone(1, 10);
    ASSERT_TRUE(partShift(kPartKosuriShop, 0, nullptr));
    ASSERT_TRUE(deckSelectOpen());
    clickButton(testsupport::button::kDeckStock);
    ASSERT_TRUE(panelOpen());
    clickAt(testsupport::galleryCard(0));
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(VxShopBuyGetWork()->kind, kShopBuyScratch);
    EXPECT_EQ(VxShopBuyGetWork()->unitPrice, 100);
    EXPECT_EQ(VxShopBuyGetWork()->maximum, 2) << "the two held copies";
    clickButton(testsupport::button::kBuySkip);
    // Skipping asks for confirmation first, unlike the plain buy in the next test.
    ASSERT_TRUE(answerBox(true));

    // Paid, skipped: the transform and the success screen without a scratch.
    ASSERT_TRUE(framesUntil([] { return VxKosuriSuccessGetWork() != nullptr; }));
    const KosuriShopWork* shop = VxKosuriShopGetWork();
    EXPECT_EQ(shop->scratch.task, nullptr) << "no scratch was played";
    // One play costs one ticket, 100 rubp and 2 stones of kind 1: 3 becomes 2, 1000 becomes 900,
    // 10 becomes 8.
    EXPECT_EQ(owned(kCardGameSkipTicket), 2);
    EXPECT_EQ(dbGetRubp(), 900);
    EXPECT_EQ(dbGetStone(1), 8);
    // One of the two copies has turned into the other card, whose count started at zero.
    EXPECT_EQ(owned(kScratchCard), 1);
    EXPECT_EQ(owned(kScratchNoRule), 1);
    // This pointer is good only while the screen is open; it is not used after the wait for the
    // work to become null.
    KosuriSuccessWork* success = VxKosuriSuccessGetWork();
    // The transformation runs on the object "Card"; "cancel" skips to the results.
    ASSERT_TRUE(framesUntil([success] { return success->step == 110 && success->object >= 0; }));
    // A missing layout reads as -1, so the check fails instead of passing null on.
    EXPECT_EQ(success->layout != nullptr ? tiGetLayoutState(success->layout) : -1, kTiLayoutClosed)
        << "hidden while the card turns";
    frames(5);
    // Shows that it is the key press below, not the passing frames, that ends the animation.
    EXPECT_EQ(success->step, 110) << "the animation has not ended";
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([success] { return success->step == 810; }));
    ASSERT_TRUE(layoutOpen(&success->layout));
    EXPECT_EQ(success->newCard, dbGetCardRootById(kScratchNoRule));
    // The mark shows for a change in either direction and stays hidden only for an unchanged
    // value.
    EXPECT_FALSE(tiIsPartHidden(tiFindLayoutPart(success->layout, "UpAtkNum"))) << "Atk rose by 10";
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(success->layout, "UpHpNum"))) << "HP did not change";
    EXPECT_FALSE(tiIsPartHidden(tiFindLayoutPart(success->layout, "UpIntNum"))) << "Int fell by 2";
    frames(10);
    clickButton(testsupport::button::kSuccessOk);
    ASSERT_TRUE(framesUntil([] { return VxKosuriSuccessGetWork() == nullptr; }));
    ASSERT_TRUE(panelOpen()) << "the card selection again";
    EXPECT_EQ(VxKosuriShopGetWork()->plays, 1);
    leaveShop();
}

TEST_F(KosuriShopFrame, AFailedScratchCountsAPlayAndTransformsNothing)
{
    // Only this card is held, so it is the one at place 0 of the panel.
    own(kScratchNoRule, 1);
    dbAddRubp(1000);
    ASSERT_TRUE(partShift(kPartKosuriShop, 0, nullptr));
    ASSERT_TRUE(deckSelectOpen());
    clickButton(testsupport::button::kDeckStock);
    ASSERT_TRUE(panelOpen());
    clickAt(testsupport::galleryCard(0));
    ASSERT_TRUE(dialogOpen());
    clickButton(testsupport::button::kBuyOk);
    // The card has no scratch rules: its scratch fails at once.
    ASSERT_TRUE(framesUntil([] { return VxKosuriShopGetWork()->plays == 1; }));
    EXPECT_EQ(VxKosuriShopGetWork()->scratch.finalResult, -1);
    EXPECT_EQ(VxKosuriSuccessGetWork(), nullptr);
    EXPECT_EQ(dbGetRubp(), 900) << "paid all the same";
    // The failure neither takes the held card nor gives a new one.
    EXPECT_EQ(owned(kScratchNoRule), 1);
    EXPECT_EQ(owned(kScratchNoHitMap), 0);
    leaveShop();
}

TEST_F(KosuriShopFrame, TheScratchOnlyPartWithoutItsCardEndsInsteadOfRestartingForEver)
{
    // The test rests on this: with the card present the part would have something to scratch.
    ASSERT_EQ(dbGetCardRootById(kKosuriOnlyCard), nullptr) << "the fixture has no card 301510";
    ASSERT_TRUE(partShift(kPartKosuriOnly, 0, nullptr));
    ASSERT_TRUE(framesUntil([] { return VxKosuriOnlyGetWork() == nullptr; }));
    EXPECT_EQ(g_kosuriShifts, (std::vector<std::int32_t>{34}));
}

TEST_F(KosuriShopFrame, TheScratchOnlyPartTransformsTheFirstDeckHoldingTheCardPastEmptyDecks)
{
    // VxDeckCountCard is asked by root index, while the deck entries are set by card id.
    const std::int32_t row = dbGetCardRootIndexOf(dbGetCardRootById(kScratchCard));
    // Whole copies of the three decks, written back at the end of this test; TearDown does not
    // restore decks.
    DeckRecord saved[3];
    for (std::int32_t i = 0; i < 3; ++i)
        std::memcpy(&saved[i], dbGetDeckData(i), sizeof saved[i]);
    for (std::int32_t i = 0; i < 3; ++i)
        dbClearDeck(dbGetDeckData(i));
    // Deck 0 in use and empty, deck 1 in use without the card, deck 2 with it.
    dbGetDeckData(0)->flags = kDeckInUse;
    dbGetDeckData(1)->flags = kDeckInUse;
    dbSetDeckEntryCard(&dbGetDeckData(1)->entries[0], screenCardId(1));
    // The entry was written straight into the record, so the deck is counted anew.
    dbDeckRecount(dbGetDeckData(1));
    dbGetDeckData(2)->flags = kDeckInUse;
    dbSetDeckEntryCard(&dbGetDeckData(2)->entries[0], kScratchCard);
    dbDeckRecount(dbGetDeckData(2));
    // A copy in the stock as well, to show that a deck's copy is taken before the stock's.
    own(kScratchCard, 1);

    // The scratch has succeeded: the step after it.
    KosuriOnlyWork work{};
    // This work is local and stepped by hand, with no scratch played. The success screen it opens
    // is the game's own, so frames must still run for it.
    work.card = dbGetCardRootById(kScratchCard);
    work.step = 310;
    work.scratch.finalResult = 1;
    // Step returns 0 while the part goes on and 1 when it has ended; two calls lead from 310 to
    // 410.
    EXPECT_EQ(VxKosuriOnlyStep(&work), 0);
    EXPECT_EQ(VxKosuriOnlyStep(&work), 0);
    EXPECT_EQ(work.step, 410);
    EXPECT_EQ(VxDeckCountCard(2, row), 0) << "deck 2's copy was transformed";
    EXPECT_EQ(owned(kScratchCard), 1) << "the stock's copy stays";
    ASSERT_NE(VxKosuriSuccessGetWork(), nullptr);
    KosuriSuccessWork* success = VxKosuriSuccessGetWork();
    // The end of the animation brings the results; "cancel" then leaves.
    ASSERT_TRUE(framesUntil([success] { return success->step == 110 && success->transform != nullptr; }));
    // Sets the flag that marks the animation's end, so the screen reaches 810 without a key press,
    // unlike the "cancel" route.
    kvlSetGlobalFlag(success->transform, 1, 1);
    ASSERT_TRUE(framesUntil([success] { return success->step == 810; }));
    ASSERT_TRUE(layoutOpen(&success->layout));
    frames(10);
    clickButton(testsupport::button::kCancel);
    // Steps the local work once per frame until it reports its end.
    ASSERT_TRUE(framesUntil([&work] { return VxKosuriOnlyStep(&work) == 1; }));
    EXPECT_EQ(VxKosuriSuccessGetWork(), nullptr);

    // No deck holds it: the stock's copy.
    dbClearDeck(dbGetDeckData(2));
    // Now deck 0 and deck 2 are in use and empty and deck 1 holds another card, so the search
    // passes all three.
    dbGetDeckData(2)->flags = kDeckInUse;
    // The same work is used again, with only its step set back.
    work.step = 310;
    EXPECT_EQ(VxKosuriOnlyStep(&work), 0);
    EXPECT_EQ(VxKosuriOnlyStep(&work), 0);
    EXPECT_EQ(owned(kScratchCard), 0);
    // Exactly one: the earlier transform of deck 2's copy put no new card into the stock.
    EXPECT_EQ(owned(kScratchNoRule), 1);
    ASSERT_TRUE(framesUntil([] { return VxKosuriSuccessGetWork() != nullptr && VxKosuriSuccessGetWork()->step == 110; }));
    frames(5);
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return VxKosuriSuccessGetWork()->step == 810; }));
    frames(10);
    clickButton(testsupport::button::kSuccessOk);
    ASSERT_TRUE(framesUntil([&work] { return VxKosuriOnlyStep(&work) == 1; }));
    // Puts the decks back byte for byte, flags and counts included.
    for (std::int32_t i = 0; i < 3; ++i)
        std::memcpy(dbGetDeckData(i), &saved[i], sizeof saved[i]);
}

} // namespace

namespace {

// Opens the success screen directly, without a shop or a scratch, and compares what it draws with
// stored images.
class KosuriSuccessImage : public CardScreenImageTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        frames(2);
    }
    void TearDown() override
    {
        // Whatever the test left: through the results and out by "OK".
        if (KosuriSuccessWork* success = VxKosuriSuccessGetWork()) {
            // Only the running animation needs the key; at step 810 the results are already there.
            if (success->step == 110)
                press({kUsageBackspace});
            // The click waits for the results' open layout, since the button belongs to it.
            if (framesUntil([success] {
                    return success->step == 810 && success->layout != nullptr &&
                           tiGetLayoutState(success->layout) == kTiLayoutOpen;
                })) {
                frames(10);
                const testsupport::ScreenPoint ok = testsupport::cardScreenButton(testsupport::button::kSuccessOk);
                pointTo(ok.x, ok.y);
                click(ok.x, ok.y);
            }
        }
        // Also covers the test that opened nothing: the poll gives 0 when no screen is open.
        EXPECT_TRUE(framesUntil([] { return VxKosuriSuccessPoll() == 0; }));
        frames(3);
    }
};

// Half-way through the transformation: the old picture above the line, the
// new one below, on the card turned with the portrait screen.
TEST_F(KosuriSuccessImage, TheCardHalfTurnedShowsBothPictures)
{
    ASSERT_EQ(VxKosuriSuccessOpen(dbGetCardRootById(kScratchCard)), 1);
    KosuriSuccessWork* success = VxKosuriSuccessGetWork();
    // Both pictures must be ready before the capture, or a half of the card could be drawn without
    // its texture.
    ASSERT_TRUE(framesUntil([success] {
        return success->step == 110 && success->object >= 0 && success->oldTexture != nullptr &&
               wndGraphics().textureReady(success->oldTexture) && wndGraphics().textureReady(success->newTexture);
    }));
    frames(3);
    EXPECT_TRUE(screenLooks("kosuri_success_half"));
    // A second open also answers 1 but keeps the running work, as the same pointer below shows.
    EXPECT_EQ(VxKosuriSuccessOpen(dbGetCardRootById(kScratchCard)), 1) << "the open screen stays";
    EXPECT_EQ(VxKosuriSuccessGetWork(), success);
    // The same card gives -1 in the next test, where no screen is open, so the check for an open
    // screen comes before the one on the card.
    EXPECT_EQ(VxKosuriSuccessOpen(dbGetCardRootById(kScratchNoHitMap)), 1) << "open: nothing is asked of the card";
}

TEST_F(KosuriSuccessImage, ACardWithoutItsTransformedCardCannotOpenTheScreen)
{
    EXPECT_EQ(VxKosuriSuccessOpen(dbGetCardRootById(kScratchNoHitMap)), -1);
    EXPECT_EQ(VxKosuriSuccessOpen(nullptr), -1);
    // A refused open leaves no work behind, so TearDown finds nothing to close.
    EXPECT_EQ(VxKosuriSuccessGetWork(), nullptr);
}

} // namespace
