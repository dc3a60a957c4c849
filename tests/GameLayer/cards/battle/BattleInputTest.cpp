// The human player's input on the battle screen with posted gestures and the
// pointer record: cells under layout positions, the pan limits, pinch
// limits, unit taps and their inspection rule, the hand strip's scroll
// clamp, hit test, lift and pulls, a card dragged over the field and dropped
// on or off it, and the command buttons' codes.
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattleInput.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "support/TouchGestures.h"

namespace battletest {
namespace {

using testsupport::GesturePlan;

// Drives the battle screen's touch and pointer readers frame by frame and checks the codes they
// return together with the view and hand list they change. Set-up starts a battle, then the touch
// system, then resets the field view. A touch test posts a frame of gestures with touchFrame and
// then calls a reader, so a drag takes a call each for its start, its move and its release.
// Pointer tests write the shared mouse record by hand and clear its flags between calls. Positions
// are given in layout units and converted to screen units.
class BattleInputTest : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // A failed ASSERT in the base set-up leaves only that function, so the failure has to be
        // asked for here before a battle is started on a broken fixture.
        if (HasFatalFailure())
            return;
        startBattle();
        ASSERT_TRUE(sysTouchStart(&touch_));
        batResetFieldView();
    }
    void TearDown() override
    {
        sysTouchStop();
        BattleTest::TearDown();
    }
    static void hand(std::initializer_list<std::uint32_t> rows)
    {
        BattleCardList* list = batGetHand0();
        *list = BattleCardList{};
        for (std::uint32_t row : rows) {
            const BattleCardEntry e = entryOf(row);
            batAddCard(list, &e);
        }
    }
    // A gesture at a layout position (fractions of the screen, as posted).
    static GesturePlan at(int kind, std::int16_t id, float x, float y)
    {
        GesturePlan g;
        g.kind = kind;
        g.id = id;
        // Layout (240, 148) is screen (480, 292) in this setup, posted as the fractions 0.25 and
        // about 0.27.
        g.x = layoutToScreenX(x) / 1920.0f;
        g.y = layoutToScreenY(y) / 1080.0f;
        return g;
    }
    static GesturePlan drag(std::int16_t id, float sx, float sy, float x, float y, float dx = 0.0f)
    {
        GesturePlan g = at(kSysTouchDrag, id, x, y);
        g.startX = layoutToScreenX(sx) / 1920.0f;
        g.startY = layoutToScreenY(sy) / 1080.0f;
        g.dx = dx;
        return g;
    }
    // The strip opened and its rise done.
    static void openStrip()
    {
        batOpenHandWindow();
        for (int frame = 0; frame < 10; ++frame)
            windowFrame();
    }
    SysTouch touch_{};
};

// The column is (x - 144) / 96 and the row (y - 52) / 96 on a grid of 7 by 3. At x 134 that is
// -0.1, cut to column 0, while x 0 gives -1.5, cut to -1, a miss. At the other side x 815 gives
// 6.99, column 6, and x 816 gives 7, a miss.
TEST_F(BattleInputTest, LayoutPositionsMapToCellsByTruncationTowardZero)
{
    BattleFieldView* view = batGetFieldView();
    struct Case {
        float x, y;
        bool hit;
        int c, r;
    };
    const Case cases[] = {
        {150, 60, true, 0, 0},     {134, 60, true, 0, 0} /* 10 left of the grid */,
        {0, 60, false, 0, 0} /* 1.5 cells left */, {815, 339, true, 6, 2}, {816, 100, false, 0, 0},
        {500, 340, false, 0, 0},   {240, 148, true, 1, 1}, {239.9f, 147.9f, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared before each case, so a hit has to write its own cell and a miss is seen to leave
        // 0, 0.
        view->cursorColumn = view->cursorRow = 0;
        EXPECT_EQ(batScreenToCell(c.x, c.y), c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(view->cursorColumn, c.c) << c.x << ", " << c.y;
        EXPECT_EQ(view->cursorRow, c.r) << c.x << ", " << c.y;
    }
}

TEST_F(BattleInputTest, PanAndPinchKeepTheGridOverTheViewBox)
{
    BattleFieldView* view = batGetFieldView();
    // At cell 96 the grid is exactly the box: a sideways pan moves nothing.
    testsupport::touchFrame({{kSysTouchFront, drag(1, 400, 200, 400, 200)}});
    EXPECT_TRUE(batFieldPanInput());
    testsupport::touchFrame({{kSysTouchFront, drag(1, 400, 200, 300, 150)}});
    EXPECT_TRUE(batFieldPanInput());
    // Seven cells of 96 span 144 to 816 and three span 52 to 340, the box itself. With no spare
    // width or height, the move of 100 left and 50 up is clamped away.
    EXPECT_EQ(view->targetX, 144.0f);
    EXPECT_EQ(view->targetY, 52.0f);
    // Leaving the box ends the pan.
    testsupport::touchFrame({{kSysTouchFront, drag(1, 400, 200, 900, 150)}});
    EXPECT_FALSE(batFieldPanInput());
    EXPECT_EQ(view->panTouch, -1);
    testsupport::touchFrame({});

    struct Case {
        float scale, cell;
    };
    // The scale is applied to the normal cell of 96 and the result held between 96 and 360: 400 /
    // 96 asks for 400 and gets 360, 80 / 96 asks for 80 and gets 96, and 1.5 gives 144.
    for (const Case c : {Case{400.0f / 96.0f, 360.0f}, Case{80.0f / 96.0f, 96.0f}, Case{1.5f, 144.0f}}) {
        batResetFieldView();
        GesturePlan pinch = at(kSysTouchPinch, 2, 400, 200);
        pinch.bx = pinch.x;
        pinch.by = pinch.y;
        pinch.value = 1.0f;
        testsupport::touchFrame({{kSysTouchFront, pinch}});
        ASSERT_TRUE(batFieldPinchInput());
        pinch.value = c.scale;
        testsupport::touchFrame({{kSysTouchFront, pinch}});
        ASSERT_TRUE(batFieldPinchInput());
        EXPECT_FLOAT_EQ(view->targetCell, c.cell) << c.scale;
        // The enlarged grid has to go on covering the box. At cell 144 it is 1008 wide against
        // 672, so it may hang over the edges but must leave no gap at the left, right or bottom.
        EXPECT_LE(view->targetX, kFieldBoxLeft);
        EXPECT_GE(view->targetX + 7 * view->targetCell, kFieldBoxRight);
        EXPECT_GE(view->targetY + 3 * view->targetCell, kFieldBoxBottom);
        testsupport::touchFrame({});
        EXPECT_FALSE(batFieldPinchInput()) << "the pinch has ended";
    }
}

// Columns are mirrored between the players, so the rival's own column 0 is combined column 6. The
// ability mark is cleared again before skill 8 is set, which leaves each refused double tap on the
// rival a single cause.
TEST_F(BattleInputTest, ATapOpensOwnUnitsAndOpponentsOnlyWithoutSkillEightOrAbilityMark)
{
    placeUnit(0, kFire1, 0, 0);   // combined (0, 0)
    BattleUnit* rival = placeUnit(1, kFire1, 0, 1); // combined (6, 1)
    auto tapCell = [](int c, int r, std::int16_t taps) {
        GesturePlan g = at(kSysTouchTap, 3, 144.0f + 96.0f * c + 48.0f, 52.0f + 96.0f * r + 48.0f);
        g.tapCount = taps;
        testsupport::touchFrame({{kSysTouchFront, g}});
        return batFieldTapUnit();
    };
    EXPECT_TRUE(tapCell(0, 0, 2));
    EXPECT_FALSE(tapCell(0, 0, 1)) << "one tap opens nothing";
    EXPECT_FALSE(tapCell(3, 1, 2)) << "no unit there";
    EXPECT_TRUE(tapCell(6, 1, 2));
    batSetAbilityMark(batGetStatus0(), 1);
    EXPECT_FALSE(tapCell(6, 1, 2)) << "player 0's ability mark hides the opponent";
    EXPECT_TRUE(tapCell(0, 0, 2));
    batSetAbilityMark(batGetStatus0(), 0);
    rival->skills[0] = {8, 9999};
    EXPECT_FALSE(tapCell(6, 1, 2)) << "skill 8";
    BattleUnit* own = batGetOwnCellUnit(batGetField0(), 0, 0);
    own->skills[0] = {8, 9999};
    EXPECT_TRUE(batUnitInspectable(own)) << "an own unit with skill 8 opens";
}

// Cards are 128 wide and the strip shows five, 640 in all. The scroll runs from 0 down to 640
// minus the width of the hand: eight cards (1024) stop at -384, three (384) stay at 0. The clamp
// moves the selection to suit the scroll, not the scroll to suit the selection.
TEST_F(BattleInputTest, TheStripScrollsOnlyPastFiveCardsAndTheClampKeepsTheSelectionInView)
{
    BattleHandList* list = batGetHandList();
    hand({kFire1, kFire2, kWater});
    list->scroll = -200.0f;
    batClampHandScroll();
    EXPECT_EQ(list->scroll, 0.0f) << "three cards cannot scroll";
    hand({kFire1, kFire2, kWater, kFire3, kFire1, kFire2, kWater, kFire3});
    list->scroll = -1000.0f;
    batClampHandScroll();
    EXPECT_EQ(list->scroll, -384.0f);
    // At -384 card 7 spans 512 to 640, the last place in view. With the scroll at 0 below, cards 0
    // to 4 are in view, so the selection falls back to 4.
    list->selected = 7;
    batClampHandScroll();
    EXPECT_EQ(list->selected, 7) << "card 7 is the fifth visible card";
    // A scroll that hides the selection moves it to the first or last visible card.
    list->scroll = 0.0f;
    batClampHandScroll();
    EXPECT_EQ(list->selected, 4);
    list->selected = 0;
    // At -300 card 2 spans -44 to 84 and counts as visible. At -360, further down, it ends at 24,
    // short of the limit of 32, and card 3 becomes the first.
    list->scroll = -300.0f;
    batClampHandScroll();
    EXPECT_EQ(list->selected, 2) << "card 2 shows 84 units: the first visible is 2, card 0 is left of 32";
    list->scroll = -360.0f;
    list->selected = 0;
    batClampHandScroll();
    EXPECT_EQ(list->selected, 3) << "card 2 shows only 24 units: the first visible is 3";
}

// batHandTouchInput answers 1 while it follows a touch, 0 once the touch has ended and 2 on the
// frame a card is pulled out. From then on batFieldDragCardInput reads the same touch until its
// release gives a drop or a cancel.
TEST_F(BattleInputTest, APlayableCardPulledAboveTheStripIsDraggedAndDroppedOnOrOffTheField)
{
    hand({kFire1, kCostly, kWater});
    batGetStatus0()->mana = 5;
    openStrip();
    BattleHandList* list = batGetHandList();
    // The unaffordable second card (x 288..416) stays; the strip keeps following.
    testsupport::touchFrame({{kSysTouchFront, drag(4, 350, 400, 350, 400)}});
    EXPECT_EQ(batHandTouchInput(true), 1);
    EXPECT_EQ(list->selected, 1);
    testsupport::touchFrame({{kSysTouchFront, drag(4, 350, 400, 350, 300)}});
    EXPECT_EQ(batHandTouchInput(true), 0) << "above the strip the touch ends";
    EXPECT_EQ(list->flags & kHandListDragging, 0u);
    // Two empty frames, one for the release and one for settling, so that touch 5 begins on a
    // strip at rest.
    testsupport::touchFrame({});
    batHandTouchInput(true);
    testsupport::touchFrame({});
    batHandTouchInput(true);

    // The first card pulled up is dragged; dropped on cell (1, 1).
    testsupport::touchFrame({{kSysTouchFront, drag(5, 200, 400, 200, 400)}});
    EXPECT_EQ(batHandTouchInput(true), 1);
    EXPECT_EQ(list->selected, 0);
    testsupport::touchFrame({{kSysTouchFront, drag(5, 200, 400, 200, 330)}});
    EXPECT_EQ(batHandTouchInput(true), 2);
    EXPECT_NE(list->flags & kHandListDragging, 0u);
    EXPECT_EQ(list->dragged, 0);
    EXPECT_NE(list->draggedCard, nullptr);
    testsupport::touchFrame({{kSysTouchFront, drag(5, 200, 400, 288, 148)}});
    // The answer is 0 while the card is still held. Position (288, 148) gives column 1.5, cut to
    // 1, and row 1, a free cell left of column 3.
    EXPECT_EQ(batFieldDragCardInput(), 0);
    EXPECT_EQ(list->dragX, 288.0f);
    EXPECT_EQ(batGetFieldView()->cursorColumn, 1);
    EXPECT_EQ(batGetFieldView()->cursorRow, 1);
    EXPECT_EQ(batGetFieldView()->cellMark, kCellMarkPlace);
    testsupport::touchFrame({});
    EXPECT_EQ(batFieldDragCardInput(), kFieldCodeDrop);
    EXPECT_EQ(batGetFieldView()->cellMark, 0u);

    // Dropped off the field: cancelled, the drag reset.
    list->touches[1] = 6;
    // This drag is set up by hand, with touch 6 and the dragging flag written into the list
    // instead of a pull from the strip. Position (900, 500) is past the right edge at 816 and the
    // bottom edge at 340.
    list->flags |= kHandListDragging;
    testsupport::touchFrame({{kSysTouchFront, drag(6, 200, 400, 900, 500)}});
    EXPECT_EQ(batFieldDragCardInput(), 0);
    testsupport::touchFrame({});
    EXPECT_EQ(batFieldDragCardInput(), kFieldCodeCancel);
    EXPECT_EQ(list->dragged, -1);
    EXPECT_EQ(list->flags & kHandListDragging, 0u);
}

// Each case takes four frames: touch, move, release with the answer, and an empty one to settle.
// Straight-line distance is not what decides: (-30, 40) is 50 away and is still taken, while 40 to
// the right or 46 up is refused.
TEST_F(BattleInputTest, ChooseModeTakesATapWithoutMovementOnly)
{
    hand({kFire1, kFire2, kWater});
    openStrip();
    batResetHandChoose();
    struct Case {
        float moveX, moveY;
        int result;
    };
    for (const Case c : {Case{0, 0, 2}, Case{40, 0, 0}, Case{-30, 40, 2}, Case{0, -46, 0}}) {
        testsupport::touchFrame({{kSysTouchFront, drag(7, 330, 420, 330, 420)}});
        EXPECT_EQ(batHandTouchInput(false), 1);
        testsupport::touchFrame({{kSysTouchFront, drag(7, 330, 420, 330 + c.moveX, 420 + c.moveY)}});
        batHandTouchInput(false);
        testsupport::touchFrame({});
        EXPECT_EQ(batHandTouchInput(false), c.result) << c.moveX << ", " << c.moveY;
        testsupport::touchFrame({});
        batHandTouchInput(false); // settling ends
    }
}

TEST_F(BattleInputTest, ButtonsDoubleClicksAndTheSortHoldGiveTheirCodes)
{
    dbSetSystemFlagOn(211);
    hand({kFire1, kFire2, kWater});
    batOpenCommandWindows();
    for (int frame = 0; frame < 20; ++frame)
        windowFrame();
    MouseState& mouse = mouseStateGet();
    // Buttons are armed by a frame without a press, so each click is preceded by a release and a
    // call of batCommandInput. The clicked flag stands for one call, or the next case would click
    // again.
    auto clickAt = [&](float x, float y) {
        release();
        batCommandInput(); // arms the buttons
        pressAt(x, y);
        mouse.clicked[0] = 1;
        const int code = batCommandInput();
        mouse.clicked[0] = 0;
        release();
        return code;
    };
    struct Case {
        float x, y;
        int code;
    };
    // The last entry is the sort button. It gives 0 to a press because it waits for the release to
    // tell a click from a hold.
    const Case cases[] = {{48, 100, kHandCodeTurnEnd}, {56, 272, kHandCodeOwnDiscard},
                          {904, 272, kHandCodeOtherDiscard}, {72, 476, kHandCodeItem}, {888, 476, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(clickAt(c.x, c.y), c.code) << c.x << ", " << c.y;

    // A double click on the third card selects it and asks for its detail.
    mouse.x = layoutToScreenX(160 + 2 * 128 + 40);
    mouse.y = layoutToScreenY(450);
    mouse.doubleClicked[0] = 1;
    EXPECT_EQ(batCommandInput(), kHandCodeDetail);
    mouse.doubleClicked[0] = 0;
    EXPECT_EQ(batGetHandList()->selected, 2);

    // The sort button: a short click gives 5 on its release; held 40 frames
    // it gives 4 once, and its release is no click.
    for (const int holdFrames : {3, 45}) {
        release();
        batCommandInput();
        pressAt(888, 476);
        mouse.held[0] = 1;
        mouse.pressX[0] = mouse.x;
        mouse.pressY[0] = mouse.y;
        int heldAt = 0;
        for (int frame = 1; frame <= holdFrames; ++frame) {
            mouse.framesSincePress[0] = frame;
            mouse.pressed[0] = frame == 1 ? 1 : 0;
            const int code = batCommandInput();
            EXPECT_NE(code, kHandCodeSort) << "no click while held, frame " << frame;
            // Frames are added up, not stored, so a repeated code shows: frame 40 alone gives 40,
            // a repeat on frame 41 would give 81.
            if (code == kHandCodeSortKey)
                heldAt += frame;
        }
        EXPECT_EQ(heldAt, holdFrames >= 40 ? 40 : 0) << "held " << holdFrames;
        mouse.held[0] = 0;
        mouse.released[0] = 1;
        EXPECT_EQ(batCommandInput(), holdFrames >= 40 ? 0 : kHandCodeSort) << "released after " << holdFrames;
        mouse.released[0] = 0;
    }
    batCloseAllWindows();
}

// Half a layout unit is one screen unit, so the cases sit one screen step to either side of an
// edge. Left and top edges belong to the cell, right and bottom edges to the next one. Without the
// inverse (240, 148) would arrive as (480, 292) and read as cell (3, 2), not (1, 1).
TEST_F(BattleInputTest, APointerAtTwiceTheLayoutHitsTheLayoutAtCardCellAndButtonEdges)
{
    // Screen (2x, 2y - 4) is layout (x, y): the pointer arrives in screen
    // units and reaches the readers once through the inverse.
    auto screenX = [](float x) { return 2.0f * x; };
    auto screenY = [](float y) { return 2.0f * y - 4.0f; };
    struct CellCase {
        float x, y;
        int c, r;
    };
    // Cell (1, 1) of the normal view spans 240..336 x 148..244.
    const CellCase cells[] = {{240, 148, 1, 1}, {239.5f, 148, 0, 1}, {240, 147.5f, 1, 0}, {335.5f, 243.5f, 1, 1},
                              {336, 244, 2, 2}};
    BattleFieldView* view = batGetFieldView();
    for (const CellCase& c : cells) {
        ASSERT_TRUE(batScreenToCell(screenToLayoutX(screenX(c.x)), screenToLayoutY(screenY(c.y))));
        EXPECT_EQ(view->cursorColumn, c.c) << c.x << ", " << c.y;
        EXPECT_EQ(view->cursorRow, c.r) << c.x << ", " << c.y;
    }

    dbSetSystemFlagOn(211);
    hand({kFire1, kFire2, kWater, kFire3, kFire1, kFire2});
    batOpenCommandWindows();
    for (int frame = 0; frame < 20; ++frame)
        windowFrame();
    MouseState& mouse = mouseStateGet();
    // Cards: card 1's left edge lies 128 to the right of the strip's content.
    WndRect strip;
    // The scroll is still 0, so the card is the offset divided by 128 and cut: 127.5 gives card 0,
    // 128 gives 1, 256 gives 2.
    ASSERT_TRUE(batHandActiveRect(&strip));
    struct CardCase {
        float dx;
        int card;
    };
    for (const CardCase& c : {CardCase{128.0f, 1}, CardCase{127.5f, 0}, CardCase{256.0f, 2}}) {
        mouse.x = screenX(strip.left + c.dx);
        mouse.y = screenY(strip.top + 40.0f);
        mouse.clicked[0] = 1;
        batHandClickInput();
        mouse.clicked[0] = 0;
        EXPECT_EQ(batGetHandList()->selected, c.card) << c.dx;
    }
    // Buttons: the end-turn button's right and bottom edges.
    WndRect button;
    wndGetContentRect(batGetScreenData()->turnEndButton.window, &button);
    struct ButtonCase {
        float x, y;
        int code;
    };
    // The edges come from the window's own content rectangle, so the cases follow the button if
    // its place or size changes.
    const ButtonCase buttons[] = {{button.right - 0.5f, button.bottom - 0.5f, kHandCodeTurnEnd},
                                  {button.left + 0.5f, button.top + 0.5f, kHandCodeTurnEnd},
                                  {button.right + 0.5f, button.top + 8.0f, 0},
                                  {button.left + 8.0f, button.bottom + 0.5f, 0}};
    for (const ButtonCase& c : buttons) {
        release();
        batCommandInput(); // arms the buttons
        mouse.x = screenX(c.x);
        mouse.y = screenY(c.y);
        mouse.pressed[0] = 1;
        EXPECT_EQ(batCommandInput(), c.code) << c.x << ", " << c.y;
        release();
    }
    batCloseAllWindows();
}

} // namespace
} // namespace battletest
