// The human's command loop driven by the pointer and the pad: drags that
// place, fuse or give up, the pad's cursor, the sort, the discard view, the
// field browse, the turn timer with a box open, and an item used on a cell.
#include <algorithm>
#include <utility>
#include <vector>

#include "HumanTurnFixture.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleDeathScan.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/window/WndSystem.h"

namespace battletest {
namespace {

// The sound ids in the order played since the last clear. It is a global because the sound hook is
// a plain function with no context argument.
std::vector<int> g_sounds;
void recordSound(std::int32_t id, std::int32_t) { g_sounds.push_back(id); }

// Plays the human's turn through real input, one frame at a time: each test sets up a try battle,
// lets the host run to the command phase, then presses, drags or clicks and steps the host so the
// loop can react. Results are read from the play event, the hand, the field view and the recorded
// sounds. inHumanTurn tells whether the loop is back at its command phase or busy with a drag, a
// box or a view.
class CommandLoopTest : public HumanTurnTest {
protected:
    void SetUp() override
    {
        HumanTurnTest::SetUp();
        g_sounds.clear();
        // Hooked after the base set-up and released before the base tear-down, so sounds from
        // either are not recorded.
        wndSetSoundFunc(recordSound);
    }
    void TearDown() override
    {
        wndSetSoundFunc(nullptr);
        HumanTurnTest::TearDown();
    }
    // A try battle at the human's first command phase with its windows open.
    void toHumanTurn(testsupport::HeadlessBattleHost& host)
    {
        ASSERT_TRUE(host.start());
        ASSERT_TRUE(host.runUntil(inHumanTurn, 20000));
        // Twenty more frames let the command windows finish opening before a test touches them.
        for (int i = 0; i < 20; ++i)
            step(host);
        // The sounds of the opening are dropped, so heard() answers for the test's own input.
        g_sounds.clear();
    }
    // The field cursor moved by the pad's right and down keys.
    static void cursorTo(testsupport::HeadlessBattleHost& host, int c, int r)
    {
        // The presses are bounded by the 7 columns and 3 rows, so a cursor that does not move ends
        // in a failed check and not in an endless loop.
        for (int i = 0; i < 7 && batGetFieldView()->cursorColumn != c; ++i)
            padPress(host, 0x8);
        for (int i = 0; i < 3 && batGetFieldView()->cursorRow != r; ++i)
            padPress(host, 0x2);
        ASSERT_EQ(batGetFieldView()->cursorColumn, c);
        ASSERT_EQ(batGetFieldView()->cursorRow, r);
    }
    // True for a sound played at any time since the last clear, so a test that expects the same id
    // twice must clear in between.
    static bool heard(int id) { return std::find(g_sounds.begin(), g_sounds.end(), id) != g_sounds.end(); }
    static int handCount() { return batGetCardCount(batGetHand0()); }
};

TEST_F(CommandLoopTest, ADragOffTheFieldGivesUpAndADragOntoAnOwnUnitFuses)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    toHumanTurn(host);
    const int count = handCount();
    // Dropped above the field: the card stays, the strip and the normal view come back.
    WndRect strip;
    ASSERT_TRUE(batHandActiveRect(&strip));
    pointerDown(strip.left + 64.0f, strip.top + 60.0f);
    // The press gets a frame of its own; the move above the strip in the next frame is what lifts
    // the card.
    step(host);
    pointerAt(strip.left + 64.0f, strip.top - 40.0f);
    step(host);
    EXPECT_FALSE(inHumanTurn()) << "the card is being dragged";
    EXPECT_EQ(batGetHandList()->window, nullptr) << "the strip gives way to the field";
    // The field is zooming during the drag, so the point below the grid is worked out afresh in
    // each frame: three cell heights under its drawn top, plus 30, and at most 543.
    for (int n = 0; n < 10; ++n) {
        const BattleFieldView* view = batGetFieldView();
        pointerAt(480.0f, std::min(543.0f, view->drawnY + 3.0f * view->drawnCell + 30.0f)); // under the grid
        step(host);
    }
    pointerUp();
    step(host);
    // Sound 2 is the cancel sound, the same as for the pad's cancel key.
    EXPECT_TRUE(heard(2));
    step(host);
    EXPECT_TRUE(inHumanTurn());
    EXPECT_EQ(handCount(), count);
    EXPECT_NE(batGetHandList()->window, nullptr);
    EXPECT_EQ(batGetFieldView()->targetCell, kFieldNormalCell);

    // Onto an own unit of the card's race: a fusion.
    const BattleCardEntry* card = batGetCardAt(batGetHand0(), 0);
    ASSERT_NE(card, nullptr);
    // Placing a unit of the very card in the hand makes sure that the races match.
    BattleUnit* own = placeUnit(0, card->index, 2, 1);
    ASSERT_NE(own, nullptr);
    // The views get time to settle after the drag given up before the next one starts.
    for (int i = 0; i < 20; ++i)
        step(host);
    dragCardTo(host, 0, 2, 1);
    ASSERT_TRUE(host.runUntil([] { return batGetPlayEvent()->kind == kPlayEventFused; }, 10));
    EXPECT_EQ(batGetPlayEvent()->unit, own);
    // The fused card leaves the hand, and the event names the unit that was already on the field.
    EXPECT_EQ(handCount(), count - 1);
}

TEST_F(CommandLoopTest, AnUnaffordableCardIsNotLiftedAndThePadRefusesIt)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    toHumanTurn(host);
    const int count = handCount();
    // With no Mana the card cannot be paid for, so the gesture that lifts a card in the drag test
    // must do nothing here.
    batGetStatus0()->mana = 0;
    WndRect strip;
    ASSERT_TRUE(batHandActiveRect(&strip));
    pointerDown(strip.left + 64.0f, strip.top + 60.0f);
    step(host);
    pointerAt(strip.left + 64.0f, strip.top - 40.0f);
    step(host);
    step(host);
    EXPECT_TRUE(inHumanTurn());
    EXPECT_EQ(batGetHandList()->dragged, -1);
    pointerUp();
    step(host);
    // The pad's way is refused too, but with sound 6, and the command phase stays.
    padPress(host, vxPadDecideMask);
    EXPECT_TRUE(heard(6));
    step(host);
    EXPECT_TRUE(inHumanTurn());
    EXPECT_EQ(handCount(), count);
}

TEST_F(CommandLoopTest, ThePadTakesACardToTheCursorCancelsAndPlacesIt)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    toHumanTurn(host);
    const int count = handCount();
    // The pad has no drag: decide takes the card from the hand, the cursor keys choose the cell,
    // and a second decide puts it down.
    padPress(host, vxPadDecideMask);
    EXPECT_FALSE(inHumanTurn());
    EXPECT_EQ(batGetFieldView()->targetCell, kFieldZoomedCell) << "the field zooms";
    padPress(host, vxPadCancelMask);
    EXPECT_TRUE(heard(2));
    step(host);
    EXPECT_TRUE(inHumanTurn());
    EXPECT_EQ(batGetFieldView()->targetCell, kFieldNormalCell);
    EXPECT_NE(batGetScreenData()->turnEndButton.window, nullptr) << "the command windows are back";
    // The restored windows get time to open before the card is taken again.
    for (int i = 0; i < 20; ++i)
        step(host);
    padPress(host, vxPadDecideMask);
    cursorTo(host, 1, 1);
    padPress(host, vxPadDecideMask);
    // Waits for the event and not a fixed number of frames; ten are the limit.
    ASSERT_TRUE(host.runUntil([] { return batGetPlayEvent()->kind == kPlayEventPlaced; }, 10));
    EXPECT_NE(batGetOwnCellUnit(batGetField0(), 1, 1), nullptr);
    EXPECT_EQ(handCount(), count - 1);
}

TEST_F(CommandLoopTest, SortingTwiceRunsTheKeyBothWaysAndTheProfileKeepsIt)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    toHumanTurn(host);
    BattleScreenData* screen = batGetScreenData();
    // Set directly, so the result does not depend on a key kept in the profile.
    screen->handSortKey = 2; // Mana
    screen->handSortOrder = 0;
    auto manas = [] {
        std::vector<int> out;
        const BattleCardList* hand = batGetHand0();
        for (int i = 0; i < hand->count; ++i)
            out.push_back(dbGetCardRootMana(dbGetCardRootData(hand->cards[i].index)));
        return out;
    };
    clickButton(host, screen->sortButton);
    std::vector<int> first = manas();
    // Sorted when read backwards means that the Mana falls from left to right.
    EXPECT_TRUE(std::is_sorted(first.rbegin(), first.rend())) << "order 0 runs downward";
    // Each sort turns the order round for the next click, from 0 to 1 and back.
    EXPECT_EQ(screen->handSortOrder, 1);
    EXPECT_EQ(dbProfileGetHandSort(), 2);
    EXPECT_TRUE(inHumanTurn());
    for (int i = 0; i < 5; ++i)
        step(host);
    clickButton(host, screen->sortButton);
    std::vector<int> second = manas();
    EXPECT_TRUE(std::is_sorted(second.begin(), second.end())) << "then upward";
    EXPECT_EQ(screen->handSortOrder, 0);

    // Held for 40 frames the button opens the key choice; without its layout
    // it is cancelled and the hand stays as it was.
    for (int i = 0; i < 5; ++i)
        step(host);
    WndRect r;
    wndGetContentRect(screen->sortButton.window, &r);
    // Pressed at the button's middle and held; 45 frames are enough to pass the 40 that open the
    // choice.
    pointerDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    bool left = false;
    for (int i = 0; i < 45; ++i) {
        step(host);
        // Remembered once seen, because the cancelled choice returns to the command phase while
        // the button is still held.
        left = left || !inHumanTurn();
    }
    EXPECT_TRUE(left) << "the key choice was opened";
    pointerUp();
    step(host);
    step(host);
    EXPECT_TRUE(inHumanTurn());
    EXPECT_EQ(manas(), second) << "the release after the hold does not sort";
    EXPECT_EQ(screen->handSortOrder, 0);
}

// The sort list leaves out table row 0: a hand holding that row's card keeps
// every card through a sort (it once lost it and showed another card twice).
TEST_F(CommandLoopTest, AHandHoldingTheFirstRowsCardKeepsEveryCardThroughASort)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    toHumanTurn(host);
    BattleCardList* hand = batGetHand0();
    ASSERT_GE(hand->count, 3);
    const std::uint8_t* first = dbGetCardRootData(0);
    ASSERT_NE(first, nullptr);
    // The entry's index is 0, the table row that the sort list leaves out; the sort must still
    // carry it over.
    hand->cards[1] = BattleCardEntry{dbGetCardRootId(first), 0, 0};
    // The pairs are sorted so that the comparison ignores the order in the hand, while a lost or
    // doubled card still shows.
    auto cards = [hand] {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (int i = 0; i < hand->count; ++i)
            out.emplace_back(hand->cards[i].id, hand->cards[i].index);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = cards();
    BattleScreenData* screen = batGetScreenData();
    for (int order = 0; order < 2; ++order) {
        // Key and order are set for each pass because a sort changes the order it leaves behind.
        screen->handSortKey = 2;
        screen->handSortOrder = order;
        batSortHand();
        EXPECT_EQ(cards(), before) << "order " << order;
        // The row's card comes last in both orders, so its place does not depend on its Mana.
        EXPECT_EQ(hand->cards[hand->count - 1].index, 0u) << "the first row's card follows the sorted ones";
    }
}

TEST_F(CommandLoopTest, TheDiscardViewOpensOnAPileOnlyAndClosesByOk)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    toHumanTurn(host);
    BattleScreenData* screen = batGetScreenData();
    // Button 0 belongs to player 0's pile, which is still empty, so the click is refused with
    // sound 6 and no view opens.
    clickButton(host, screen->discardButtons[0]);
    EXPECT_TRUE(heard(6)) << "an empty pile";
    EXPECT_TRUE(inHumanTurn());
    const BattleCardEntry card = entryOf(kFire1);
    // Three cards in player 1's pile; the view must show that player and a count of 3.
    for (int i = 0; i < 3; ++i)
        batAddCard(batGetDiscard1(), &card);
    for (int i = 0; i < 5; ++i)
        step(host);
    g_sounds.clear();
    clickButton(host, screen->discardButtons[1]);
    EXPECT_TRUE(heard(0));
    ASSERT_NE(screen->discardViewer.grid.window, nullptr);
    EXPECT_EQ(screen->discardViewer.player, 1u);
    EXPECT_NE(screen->okButton.window, nullptr);
    EXPECT_EQ(screen->discardViewer.grid.count, 3);
    // The pad's help key: the help view (without its layout it closes at once).
    g_sounds.clear();
    padPress(host, 0x8000);
    EXPECT_TRUE(heard(5));
    for (int i = 0; i < 5; ++i)
        step(host);
    ASSERT_NE(screen->discardViewer.grid.window, nullptr) << "back at the view";
    // OK closes the grid at once, and the command phase is back one frame later.
    clickButton(host, screen->okButton);
    EXPECT_EQ(screen->discardViewer.grid.window, nullptr);
    step(host);
    EXPECT_TRUE(inHumanTurn());
}

TEST_F(CommandLoopTest, BrowsingOpensOnlyUnitsThatMayBeInspected)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    toHumanTurn(host);
    placeUnit(0, kFire1, 1, 1);
    BattleUnit* hidden = placeUnit(1, kFire1, 2, 1); // combined (4, 1)
    // Skill 8 keeps the opposing unit from being inspected; permanent turns make sure that it
    // still counts when the cursor arrives.
    batAddUnitSkill(hidden, 8, kSkillPermanent);
    padPress(host, 0x1); // up: to the field cursor
    EXPECT_FALSE(inHumanTurn());
    // The cells are visited from left to right, in the direction in which cursorTo moves.
    cursorTo(host, 0, 1);
    padPress(host, vxPadDecideMask);
    EXPECT_TRUE(heard(6)) << "an empty cell";
    cursorTo(host, 1, 1);
    // Cleared before each new decide, so that a sound from the previous cell cannot satisfy the
    // check.
    g_sounds.clear();
    padPress(host, vxPadDecideMask);
    EXPECT_TRUE(heard(5)) << "an own unit";
    for (int i = 0; i < 3; ++i)
        step(host);
    cursorTo(host, 4, 1);
    g_sounds.clear();
    padPress(host, vxPadDecideMask);
    EXPECT_TRUE(heard(6)) << "an opposing unit with skill 8";
    // A refused cell does not end the browsing; it takes the cancel key to return to the command
    // phase and the normal view.
    EXPECT_FALSE(inHumanTurn());
    padPress(host, vxPadCancelMask);
    step(host);
    EXPECT_TRUE(inHumanTurn());
    EXPECT_EQ(batGetFieldView()->targetCell, kFieldNormalCell);
}

TEST_F(CommandLoopTest, TimeRunningOutWithTheSurrenderBoxOpenEndsTheTurn)
{
    setUpTry();
    testsupport::HeadlessBattleHost host(3);
    ASSERT_TRUE(host.start());
    // The rule exists only after the start, and the limit must be in place before the human's
    // turn, because the timer does not run when started without one.
    ASSERT_TRUE(host.runUntil([] { return batGetRule0() != nullptr && batGetMainData() != nullptr; }, 100));
    batGetRule0()->flags |= 0x1; // a turn time limit
    batGetRule0()->value8 = 2;   // of two seconds
    ASSERT_TRUE(host.runUntil(inHumanTurn, 20000));
    padPress(host, 0x10);
    EXPECT_FALSE(inHumanTurn()) << "the surrender box is open";
    // At 60 frames a second the two seconds take about 120 frames, so 200 leave room; no input is
    // given to the open box.
    ASSERT_TRUE(host.runUntil([] { return batGetPlayEvent()->kind == kPlayEventTurnEnd; }, 200));
    // The box must close without an answer: running out of time ends the turn and is not taken as
    // a surrender.
    EXPECT_NE(batGetResultCode(), kBattleResultDecided) << "the battle goes on";
    EXPECT_EQ(batGetPlayEvent()->kind, kPlayEventTurnEnd);
}

TEST_F(CommandLoopTest, AnItemWithACellTargetIsUsedOnAMarkedCell)
{
    testsupport::Tables t = flowTables();
    setUpTry();
    // An item naming ability 75, which targets a cell holding one of player 0's units.
    testsupport::ItemPlan item;
    item.id = 901;
    item.name = "Aimed stone";
    item.kind = 4;
    // The second argument is the ability's key and has to match aimed.key below.
    item.args = {0, 75, 0, 0};
    t.items.push_back(item);
    const std::vector<std::uint8_t> items = t.table(kDbItemRoot);
    ASSERT_TRUE(dbInstallTableImage(kDbItemRoot, dbtest::heapCopy(items), items.size()));
    // Built from the general plan, then given the key that the item names and the item kind.
    testsupport::AbilityPlan aimed = abilityPlan(50, 0, 0, 0x401, 5);
    aimed.key = 75;
    aimed.kind = kAbilityItem;
    // The new ability is appended to a copy of the existing ones, so those stay in the table when
    // it is replaced.
    std::vector<testsupport::AbilityPlan> abilities = t.abilities;
    abilities.push_back(aimed);
    ASSERT_NE(setAbilities(abilities), nullptr);
    // Owned exactly once and put into slot 0 of the item set, all before the host starts the
    // battle.
    ASSERT_TRUE(dbAddOwnedCount(901, 1));
    ASSERT_EQ(dbItemSetPut(dbGetItemSet(), 0, 901), kItemSetOk);
    ASSERT_TRUE(dbSetSystemFlagOn(211));
    testsupport::HeadlessBattleHost host(3);
    toHumanTurn(host);
    // The one unit of player 0 on the field, which makes (1, 1) the cell to aim at.
    placeUnit(0, kFire1, 1, 1);
    clickButton(host, batGetScreenData()->items.button);
    padPress(host, vxPadDecideMask);
    step(host); // the item's check
    EXPECT_NE(batGetFieldView()->flags & kFieldViewTargetMarks, 0u) << "the marked cells";
    // The empty cell (0, 1) is refused with sound 6, and the choice of a cell stays open for the
    // next try.
    cursorTo(host, 0, 1);
    padPress(host, vxPadDecideMask); // not a marked cell
    EXPECT_TRUE(heard(6));
    cursorTo(host, 1, 1);
    padPress(host, vxPadDecideMask);
    // The item is not used until the box is answered with yes.
    answerBox(host, true);
    ASSERT_TRUE(host.runUntil([] { return batGetPlayEvent()->kind == kPlayEventItem; }, 10));
    // The event carries the item's id as its value and the chosen column and row as a and b.
    EXPECT_EQ(batGetPlayEvent()->value, 901u);
    EXPECT_EQ(batGetPlayEvent()->a, 1);
    EXPECT_EQ(batGetPlayEvent()->b, 1);
    EXPECT_FALSE(dbIsOwned(901)) << "the only one was used";
}

} // namespace
} // namespace battletest
