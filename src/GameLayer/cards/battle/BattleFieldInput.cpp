/*
 * Turns touches, pointer and pad presses on the battle field into cursor moves, view moves and
 * result codes. Positions from the touch system and the mouse are converted to layout coordinates
 * first. batScreenToCell then maps them to a cell and stores it in the field view's cursor, which
 * is where the cell behind a returned code is found. Pan and pinch move the view through its
 * target origin and cell size and finish with batClampFieldView, while hit tests use the drawn
 * values. The card drag shares the hand list with the strip's input, which picks the touch to
 * follow.
 */
#include "GameLayer/cards/battle/BattleInput.h"

#include <algorithm>
#include <cmath>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// A pinch cannot take the cell size outside these limits: starting from 120, a pinch value of 4
// asks for 480 and gets 360.
constexpr float kMinCell = 96.0f;
constexpr float kMaxCell = 360.0f;

bool inViewBox(float x, float y) { return pointInBox(x, y, kFieldBoxLeft, kFieldBoxTop, kFieldBoxRight, kFieldBoxBottom); }

void dragPos(const TouchRecord* t, float* x, float* y)
{
    sysTouchGetPos(t, x, y);
    *x = screenToLayoutX(*x);
    *y = screenToLayoutY(*y);
}

void dragStart(const TouchRecord* t, float* x, float* y)
{
    sysTouchGetStartPos(t, x, y);
    *x = screenToLayoutX(*x);
    *y = screenToLayoutY(*y);
}

// Moves the dragged card's point to (x, y) and eases its horizontal offset. Each call keeps three
// quarters of the old offset and adds -16, so it settles at -64: from 0 it goes to -16, then -28.
// The vertical offset is left to batFieldDragCardInput.
void followDrag(BattleHandList* hand, float x, float y)
{
    hand->dragX = x;
    hand->dragY = y;
    hand->dragOffsetX = hand->dragOffsetX * 0.75f - 16.0f;
}

} // namespace

// ---- cells ----------------------------------------------------------------------------------------------

bool batScreenToCell(float x, float y)
{
    // The drawn origin and size are used, not the targets, so a hit matches the field as it is
    // drawn during a move. With drawnX 100 and a cell of 120, x = 350 gives 250 / 120, column 2.
    BattleFieldView* view = batGetFieldView();
    // Both divisions below need a cell size above 0, so a field without a drawn size has no cells.
    if (view == nullptr || view->drawnCell <= 0.0f)
        return false;
    const int c = static_cast<int>((x - view->drawnX) / view->drawnCell);
    const int r = static_cast<int>((y - view->drawnY) / view->drawnCell);
    if (c < 0 || c >= kBattleColumns || r < 0 || r >= kBattleRows)
        return false;
    // The cursor changes only on a hit; a miss leaves the earlier cell in place.
    view->cursorColumn = static_cast<std::int16_t>(c);
    view->cursorRow = static_cast<std::int16_t>(r);
    return true;
}

// Keeps the grid covering the view box, so that no gap opens at a side. The right and bottom edges
// are tested last and win if the grid is smaller than the box. Run it after a change of the target
// origin or cell size.
void batClampFieldView()
{
    BattleFieldView* view = batGetFieldView();
    if (view == nullptr)
        return;
    const float s = view->targetCell;
    if (view->targetX > kFieldBoxLeft)
        view->targetX = kFieldBoxLeft;
    if (view->targetX + kBattleColumns * s < kFieldBoxRight)
        view->targetX = kFieldBoxRight - kBattleColumns * s;
    if (view->targetY > kFieldBoxTop)
        view->targetY = kFieldBoxTop;
    if (view->targetY + kBattleRows * s < kFieldBoxBottom)
        view->targetY = kFieldBoxBottom - kBattleRows * s;
}

// A unit without kUnitOfPlayer1 passes at once. One with it passes only while the ability mark of
// status 0 is 0 and the unit lacks skill 8. An empty cell (null) does not pass.
bool batUnitInspectable(const BattleUnit* unit)
{
    if (unit == nullptr)
        return false;
    if ((unit->flags & kUnitOfPlayer1) == 0)
        return true;
    return batGetAbilityMark(batGetStatus0()) == 0 && !batUnitHasSkill(unit, 8);
}

// ---- pan and pinch ----------------------------------------------------------------------------------------

bool batFieldPanInput()
{
    // panTouch carries the state of the pan: 0 or more is the id of the drag being followed, -1
    // means ready for a new one, and -2 blocks panning until no drag is left on the front panel.
    BattleFieldView* view = batGetFieldView();
    if (view == nullptr)
        return false;
    const int drags = sysTouchEventCount(kSysTouchDrag, kSysTouchFront);
    if (view->panTouch == -2 && drags == 0)
        view->panTouch = -1;
    if (view->panTouch == -1) {
        for (int i = 0; i < drags; ++i) {
            const TouchRecord* t = sysTouchGetEvent(kSysTouchDrag, kSysTouchFront, i);
            float sx = 0.0f, sy = 0.0f;
            dragStart(t, &sx, &sy);
            // Only a drag that began inside the view box may pan; one that slides in from outside
            // is passed over.
            if (!inViewBox(sx, sy))
                continue;
            view->panTouch = sysTouchGetId(t);
            view->panStartX = sx;
            view->panStartY = sy;
            view->panOriginX = view->targetX;
            view->panOriginY = view->targetY;
            break;
        }
        if (view->panTouch < 0)
            return false;
    }
    if (view->panTouch < 0)
        return false;
    const TouchRecord* t = sysTouchTakeEvent(kSysTouchDrag, kSysTouchFront, view->panTouch);
    float x = 0.0f, y = 0.0f;
    if (t != nullptr)
        dragPos(t, &x, &y);
    // A lifted finger and one outside the view box both end the pan, and the target keeps its last
    // value.
    if (t == nullptr || !inViewBox(x, y)) {
        view->panTouch = -1;
        return false;
    }
    // Measured from the start of the drag and not from the last call, so a clamp on an earlier
    // call does not add up: origin 100, start 300 and the finger at 340 give 140.
    view->targetX = view->panOriginX + (x - view->panStartX);
    view->targetY = view->panOriginY + (y - view->panStartY);
    batClampFieldView();
    return true;
}

bool batFieldPinchInput()
{
    BattleFieldView* view = batGetFieldView();
    if (view == nullptr)
        return false;
    const int pinches = sysTouchEventCount(kSysTouchPinch, kSysTouchFront);
    // pinchTouch has the same three states as panTouch.
    if (view->pinchTouch == -2 && pinches == 0)
        view->pinchTouch = -1;
    if (view->pinchTouch == -1) {
        for (int i = 0; i < pinches; ++i) {
            const TouchRecord* t = sysTouchGetEvent(kSysTouchPinch, kSysTouchFront, i);
            float cx = 0.0f, cy = 0.0f;
            sysTouchGetPinchCenter(t, &cx, &cy);
            cx = screenToLayoutX(cx);
            cy = screenToLayoutY(cy);
            if (!inViewBox(cx, cy))
                continue;
            view->pinchTouch = sysTouchGetId(t);
            view->pinchX = cx;
            view->pinchY = cy;
            // The pinch value is applied to this size, taken once at the start, so the factor does
            // not compound from call to call.
            view->pinchCell = view->targetCell;
            break;
        }
        if (view->pinchTouch < 0)
            return false;
    }
    if (view->pinchTouch < 0)
        return false;
    const TouchRecord* t = sysTouchTakeEvent(kSysTouchPinch, kSysTouchFront, view->pinchTouch);
    if (t == nullptr) {
        view->pinchTouch = -1;
        return false;
    }
    const float old = view->targetCell;
    const float cell = std::clamp(view->pinchCell * sysTouchGetPinchValue(t), kMinCell, kMaxCell);
    // Scales the origin about the pinch centre so that the same field point stays under it. Origin
    // 100, centre 300 and a cell growing from 100 to 150 give (100 - 300) * 1.5 + 300 = 0, and the
    // centre lies two cells in before and after. old is the size that belongs to the present
    // origin, so it is read before targetCell is replaced.
    view->targetX = (view->targetX - view->pinchX) * cell / old + view->pinchX;
    view->targetY = (view->targetY - view->pinchY) * cell / old + view->pinchY;
    view->targetCell = cell;
    batClampFieldView();
    return true;
}

// ---- taps ---------------------------------------------------------------------------------------------------

bool batFieldTapUnit()
{
    // Looks for a tap with a count above 1 on a unit that may be inspected. batScreenToCell moves
    // the cursor as it tests, so on true the cursor names the unit's cell, and a tap on an empty
    // cell moves it too.
    const int taps = sysTouchEventCount(kSysTouchTap, kSysTouchFront);
    for (int i = 0; i < taps; ++i) {
        const TouchRecord* t = sysTouchGetEvent(kSysTouchTap, kSysTouchFront, i);
        if (sysTouchGetTapCount(t) <= 1)
            continue;
        float x = 0.0f, y = 0.0f;
        sysTouchGetTapPos(t, &x, &y);
        x = screenToLayoutX(x);
        y = screenToLayoutY(y);
        if (!batScreenToCell(x, y) || !inViewBox(x, y))
            continue;
        const BattleFieldView* view = batGetFieldView();
        if (batUnitInspectable(batGetFieldUnit(view->cursorColumn, view->cursorRow)))
            return true;
    }
    return false;
}

// The first touch on a cell wins, and that cell is left in the cursor. Unlike batFieldTapUnit, a
// single touch is enough and the view box is not tested.
int batFieldTapCell()
{
    const int touches = sysTouchEventCount(kSysTouchTouch, kSysTouchFront);
    for (int i = 0; i < touches; ++i) {
        float x = 0.0f, y = 0.0f;
        sysTouchGetTouchPos(sysTouchGetEvent(kSysTouchTouch, kSysTouchFront, i), &x, &y);
        if (batScreenToCell(screenToLayoutX(x), screenToLayoutY(y)))
            return kFieldCodeTap;
    }
    return 0;
}

// Puts the dragged card's point on the centre of the cursor cell, using the drawn grid: column 2,
// a cell of 100 and drawnX 50 give 200 + 50 + 50 = 300. The offsets of -64 and -90 are half of a
// 128 by 180 card. A cursor outside the grid changes nothing and returns false.
bool batCursorToCardPos()
{
    const BattleFieldView* view = batGetFieldView();
    BattleHandList* hand = batGetHandList();
    if (view == nullptr || hand == nullptr || view->cursorColumn < 0 || view->cursorColumn >= kBattleColumns ||
        view->cursorRow < 0 || view->cursorRow >= kBattleRows)
        return false;
    hand->dragX = view->cursorColumn * view->drawnCell + view->drawnX + view->drawnCell * 0.5f;
    hand->dragY = view->cursorRow * view->drawnCell + view->drawnY + view->drawnCell * 0.5f;
    hand->dragOffsetX = -64.0f;
    hand->dragOffsetY = -90.0f;
    return true;
}

// ---- the pad cursor and the card drag --------------------------------------------------------------------

int batFieldCursorInput()
{
    BattleFieldView* view = batGetFieldView();
    if (view == nullptr)
        return 0;
    for (int entry : {0, 9, 28})
        keyGuideRequest(entry);
    if (batIsNetworkBattle())
        keyGuideRequest(44);
    view->flags |= kFieldViewCursor;
    // Repeated on each call, so the card stays on its cell while the drawn grid is still moving.
    batCursorToCardPos();
    if (batFieldTapCell() == kFieldCodeTap)
        return kFieldCodeTap;
    const VxPadState* pad = batGetStatePad();
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0)
        return kFieldCodeDecide;
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
        batResetHandDrag();
        return kFieldCodeCancel;
    }
    if (VxPad_IsTriggered(pad, 0x8000) != 0)
        return kFieldCodeHelp;
    int c = view->cursorColumn, r = view->cursorRow;
    bool moved = true;
    // A fresh press wraps round the edge, a repeat stops at it. Adding 6 or 2 before the remainder
    // steps back by one only on a grid of 7 columns and 3 rows, so these numbers must change with
    // the grid size.
    if (VxPad_IsTriggered(pad, 0x4) != 0)
        c = (c + 6) % kBattleColumns;
    else if (VxPad_IsTriggered(pad, 0x8) != 0)
        c = (c + 1) % kBattleColumns;
    else if (VxPad_IsTriggered(pad, 0x1) != 0)
        r = (r + 2) % kBattleRows;
    else if (VxPad_IsTriggered(pad, 0x2) != 0)
        r = (r + 1) % kBattleRows;
    else if (VxPad_IsRepeat(pad, 0x4) != 0 && c > 0)
        --c;
    else if (VxPad_IsRepeat(pad, 0x8) != 0 && c < kBattleColumns - 1)
        ++c;
    else if (VxPad_IsRepeat(pad, 0x1) != 0 && r > 0)
        --r;
    else if (VxPad_IsRepeat(pad, 0x2) != 0 && r < kBattleRows - 1)
        ++r;
    else
        moved = false;
    if (moved) {
        view->cursorColumn = static_cast<std::int16_t>(c);
        view->cursorRow = static_cast<std::int16_t>(r);
        wndPlaySound(3);
    }
    batUpdateCellMark();
    return 0;
}

// Follows the finger or pointer that pulled the card from the strip and returns 0 while it is
// held. On release the last stored position decides: over a cell it gives kFieldCodeDrop with the
// cursor on that cell, elsewhere it resets the drag and gives kFieldCodeCancel.
int batFieldDragCardInput()
{
    BattleFieldView* view = batGetFieldView();
    BattleHandList* hand = batGetHandList();
    if (view == nullptr || hand == nullptr)
        return 0;
    view->flags |= kFieldViewCursor;
    const TouchRecord* t = hand->touches[1] >= 0 && hand->touches[1] != kHandMouseTouch
                               ? sysTouchTakeEvent(kSysTouchDrag, kSysTouchFront, hand->touches[1])
                               : nullptr;
    const MouseState& mouse = mouseStateGet();
    if (t != nullptr) {
        float x = 0.0f, y = 0.0f;
        dragPos(t, &x, &y);
        followDrag(hand, x, y);
    } else if (mouse.held[0] == 0) {
        // Neither a followed touch nor a held mouse button is left, so this is the release.
        hand->touches[1] = -1;
        view->flags &= ~(kFieldViewCursor | kFieldViewTargetMarks);
        view->cellMark = 0;
        if (batScreenToCell(hand->dragX, hand->dragY))
            return kFieldCodeDrop;
        batResetHandDrag();
        return kFieldCodeCancel;
    } else {
        followDrag(hand, screenToLayoutX(mouse.x), screenToLayoutY(mouse.y));
    }
    // Settles at -135, since 0.75 * -135 - 33.75 is -135 again; the card ends up higher than the
    // -90 of the cursor mode.
    hand->dragOffsetY = hand->dragOffsetY * 0.75f - 33.75f;
    // Cleared first so that no mark stays behind when the card is off the grid.
    view->cellMark = 0;
    if (batScreenToCell(hand->dragX, hand->dragY))
        batUpdateCellMark();
    return 0;
}

// ---- flags ------------------------------------------------------------------------------------------------------

void batFieldEndChoose()
{
    // The grid flag is left alone here; batFieldResetInput clears that as well.
    if (BattleFieldView* view = batGetFieldView()) {
        view->flags &= ~(kFieldViewCursor | kFieldViewTargetMarks);
        view->cellMark = 0;
    }
}

void batFieldResetInput()
{
    batFieldEndChoose();
    if (BattleFieldView* view = batGetFieldView())
        view->flags &= ~kFieldViewGrid;
}

// Changes one bit of the flags word that the cursor, target marks and grid also use, so those keep
// their state.
void batFieldSetFlag1()
{
    if (BattleFieldView* view = batGetFieldView())
        view->flags |= kFieldViewCaptureBackdrop;
}

void batFieldClearFlag1()
{
    if (BattleFieldView* view = batGetFieldView())
        view->flags &= ~kFieldViewCaptureBackdrop;
}

void batFieldSetFlag2()
{
    if (BattleFieldView* view = batGetFieldView())
        view->flags |= kFieldViewResultBackdrop;
}
