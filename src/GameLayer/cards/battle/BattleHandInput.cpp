/*
 * Reads touch, pointer and pad for the hand strip and turns them into a result code, either for
 * giving a command (batCommandInput) or for picking a card (batChooseHandInput). Both try their
 * sources in a fixed order and stop at the first that answers, so a touch holding the strip keeps
 * the buttons and the pad out. The sources share one hand list, in which touches[1] names what
 * holds the strip. Scrolling by touch or pointer passes through batClampHandScroll, which moves
 * the selection when its card slides out of view. The small card help follows the selection.
 */
#include "GameLayer/cards/battle/BattleInput.h"

#include <algorithm>
#include <cmath>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"
#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// Five cards of 128 fill the strip's 640, which is where the 5 and the 4 in the scroll formulas
// come from.
constexpr float kCardPitch = 128.0f;
constexpr float kStripWidth = 640.0f;
// Farther than this from its start, in either direction, a touch counts as a move and no longer as
// a tap on a card.
constexpr float kTapLimitX = 32.0f;
constexpr float kTapLimitY = 45.0f;
constexpr float kFlingLimit = 10.0f;
constexpr std::int32_t kSortHoldFrames = 40;

int handCount() { return batGetCardCount(batGetHand0()); }

void battleHandInputDragPos(const TouchRecord* t, float* x, float* y)
{
    sysTouchGetPos(t, x, y);
    *x = screenToLayoutX(*x);
    *y = screenToLayoutY(*y);
}

void battleHandInputDragStart(const TouchRecord* t, float* x, float* y)
{
    sysTouchGetStartPos(t, x, y);
    *x = screenToLayoutX(*x);
    *y = screenToLayoutY(*y);
}

bool insideRect(const WndRect& r, float x, float y) { return pointInBox(x, y, r.left, r.top, r.right, r.bottom); }

// The touch ends: settling when asked, no touch, inertia, the clamp, no drag.
void endTouch(BattleHandList* hand, bool settle)
{
    // Makes batHandTouchInput ignore drags until none is left on the panel.
    if (settle)
        hand->flags |= kHandListSettling;
    hand->touches[1] = -1;
    // Inertia can push the scroll past its limits, so the clamp has to follow it.
    // batHandTouchInput also comes through here when no touch holds the strip, which keeps a fling
    // rolling after the finger has gone.
    batHandInertia();
    batClampHandScroll();
    batResetHandDrag();
}

// A touch or the pointer held at (x, y) that started at (sx, sy): tap
// limits, lift, scroll; the result of steps 6-8 of the strip's touch input.
int followHeld(BattleHandList* hand, const WndRect& r, bool command, float x, float y, float sx, float sy, float dx,
               bool fling, bool* leftStrip)
{
    // Choosing a card has to tell a tap from a scroll; giving a command shows the upward pull as
    // lift instead.
    if (!command) {
        if (std::fabs(x - sx) > kTapLimitX || std::fabs(y - sy) > kTapLimitY)
            hand->flags |= kHandListMoved;
    } else {
        batSetCardLift(sy, y);
    }
    // Worked out afresh from the start of the touch: moving 60 to the left from a scroll of -128
    // gives -188, before the clamp.
    hand->scroll = hand->scrollAtTouch + (x - sx);
    batClampHandScroll();
    // drawHandCards eases drawnScroll toward scroll; making them equal lets the cards stick to the
    // finger without lag.
    hand->drawnScroll = hand->scroll;
    // Only the latest step counts, so a finger that slows down before lifting leaves no fling: a
    // last step of 14 gives 14, one of 6 gives 0.
    hand->flingSpeed = fling && std::fabs(dx) > kFlingLimit ? dx : 0.0f;
    hand->velocity = 0.0f;
    // Pulling a playable card past the strip's top edge turns the touch into a card drag.
    // touches[1] is kept, because batFieldDragCardInput goes on following the same touch or
    // pointer.
    if (command && y < r.top && batIsSelectedCardPlayable()) {
        batBeginCardDrag(x, y);
        return 2;
    }
    *leftStrip = !insideRect(r, x, y);
    return 1;
}

bool buttonClicked(SysBtnWin* button) { return button->window != nullptr && sysBtnWinHitTest(button) == kSysBtnClicked; }

// The sort button: held for 40 frames (4, once per press) or clicked (5).
// The pointer's click counts on its release here, so that a press held
// long enough opens the sort choice without sorting first.
int sortInput(BattleScreenData* screen)
{
    SysBtnWin& button = screen->sortButton;
    if (button.window == nullptr)
        return 0;
    if (sysBtnWinHoldTest(&button, kSortHoldFrames) == kSysBtnClicked)
        return kHandCodeSortKey;
    const MouseState& mouse = mouseStateGet();
    WndRect r;
    wndGetContentRect(button.window, &r);
    // The hold and the release below count only for a press that started on this button.
    const bool pressedInside = insideRect(r, screenToLayoutX(mouse.pressX[0]), screenToLayoutY(mouse.pressY[0]));
    if (mouse.held[0] != 0 && pressedInside) {
        // Once the hold has fired, the rest of the press answers 0: held for 60 frames, it gives
        // kHandCodeSortKey a single time, at frame 40.
        if (screen->sortHoldFired != 0 || mouse.framesSincePress[0] < kSortHoldFrames)
            return 0;
        screen->sortHoldFired = 1;
        return kHandCodeSortKey;
    }
    // Read before the reset below, or the release that ends a long hold would also count as a
    // sort.
    const bool fired = screen->sortHoldFired != 0;
    if (mouse.held[0] == 0)
        screen->sortHoldFired = 0;
    if (mouse.released[0] != 0 && pressedInside)
        return !fired && insideRect(r, screenToLayoutX(mouse.x), screenToLayoutY(mouse.y)) ? kHandCodeSort : 0;
    if (mouse.pressed[0] != 0)
        return 0; // the pointer's press is no click of this button
    return sysBtnWinHitTest(&button) == kSysBtnClicked ? kHandCodeSort : 0;
}

// Steps the selection left or right by the pad; true when it moved.
bool padMoveSelection(BattleHandList* hand, const VxPadState* pad, int count)
{
    // A fresh press wraps from one end to the other, a repeat stops at the end. count must be
    // above 0, which both callers check, since the wrap goes to count - 1.
    int i = hand->selected;
    if (VxPad_IsTriggered(pad, 0x4) != 0)
        i = i > 0 ? i - 1 : count - 1;
    else if (VxPad_IsTriggered(pad, 0x8) != 0)
        i = i < count - 1 ? i + 1 : 0;
    else if (VxPad_IsRepeat(pad, 0x4) != 0 && i > 0)
        --i;
    else if (VxPad_IsRepeat(pad, 0x8) != 0 && i < count - 1)
        ++i;
    if (i == hand->selected)
        return false;
    hand->selected = static_cast<std::int16_t>(i);
    // Leftover motion would carry the strip away from the card just selected.
    hand->velocity = hand->flingSpeed = 0.0f;
    // Scrolls only if the card is not wholly in view. Card 6 at scroll 0 starts at 768, past the
    // strip, so the scroll becomes (4 - 6) * 128 = -256 and the card takes the fifth place, 512 to
    // 640.
    const float left = static_cast<float>(i) * kCardPitch + hand->scroll;
    if (left < 0.0f)
        hand->scroll = -static_cast<float>(i) * kCardPitch;
    else if (left + kCardPitch > kStripWidth)
        hand->scroll = static_cast<float>(4 - i) * kCardPitch;
    return true;
}

// One record serves each opening of the small help. g_miniHelpOpen is what the input code wants,
// while the record's open and done tell whether the last help has gone, so the two can differ for
// a time.
VxCardHelpMiniRecord g_miniHelp{};
bool g_miniHelpOpen = false;
// Refreshed even while the help is closed, so that opening it shows the selected card at once.
const std::uint8_t* g_miniHelpCard = nullptr;

} // namespace

// ---- small card help ---------------------------------------------------------------------------------------

void batOpenMiniHelp()
{
    if (g_miniHelpOpen)
        return;
    if (g_miniHelp.open != 0 && g_miniHelp.done == 0)
        g_miniHelp.closeRequest = 0; // the last one has not gone yet: it stays
    else
        VxCardHelpMiniOpen(&g_miniHelp, kCardHelpMiniAbilityOnly);
    g_miniHelpOpen = true;
    VxCardHelpMiniSetCard(&g_miniHelp, g_miniHelpCard);
    sharedSetMembers32to40(&g_miniHelp, 480.0f, 195.0f, 0.8f);
}

// Leaves the record in place; if it has not finished by the next opening, batOpenMiniHelp takes it
// up again instead of opening it anew.
void batCloseMiniHelp()
{
    if (!g_miniHelpOpen)
        return;
    sharedSetMember8One(&g_miniHelp);
    g_miniHelpOpen = false;
}

// Looks up the database card of the selected entry, or null if that index has none, and passes it
// to the help only while the help is open and detailOn is set.
void batUpdateMiniHelpCard()
{
    const BattleHandList* hand = batGetHandList();
    const BattleScreenData* screen = batGetScreenData();
    if (hand == nullptr || screen == nullptr)
        return;
    const BattleCardEntry* entry = batGetCardAt(batGetHand0(), hand->selected);
    g_miniHelpCard = entry != nullptr ? dbGetCardRootData(entry->index) : nullptr;
    if (screen->detailOn != 0 && g_miniHelpOpen)
        VxCardHelpMiniSetCard(&g_miniHelp, g_miniHelpCard);
}

// Brings the help and the button's toggled look into line with detailOn. An empty hand turns
// detailOn off first, as there is no card to describe.
void batSyncMiniHelp()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    if (screen->detailOn != 0 && handCount() > 0) {
        // The card is refreshed first because batOpenMiniHelp shows whatever g_miniHelpCard holds.
        batUpdateMiniHelpCard();
        batOpenMiniHelp();
    } else {
        screen->detailOn = 0;
        batCloseMiniHelp();
    }
    sysBtnWinSetToggled(&screen->detailButton, screen->detailOn != 0);
}

// The first call refreshes the remembered card even with detailOn off, a case in which
// batSyncMiniHelp would leave it stale.
void batUpdateCardPreview()
{
    batUpdateMiniHelpCard();
    batSyncMiniHelp();
}

// ---- geometry ---------------------------------------------------------------------------------------------

bool batHandActiveRect(WndRect* rect)
{
    // On false nothing has been written to rect, so callers must test the result before they use
    // it.
    const BattleHandList* hand = batGetHandList();
    if (hand == nullptr || hand->window == nullptr)
        return false;
    wndGetContentRect(hand->window, rect);
    const int count = handCount();
    if (count <= 4)
        rect->right = rect->left + static_cast<float>(count - 1) * kCardPitch + rect->left;
    return true;
}

// Selects the card under x and stores how far its top left corner lies from the point, for the
// drag. Callers must set scrollAtTouch first, as the sums use it and not scroll. With x0 = 160, no
// scroll and x = 450, 290 / 128 gives card 2 and an offset of 416 - 450 = -34.
void batHandHitTest(float x0, float y0, float x, float y)
{
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return;
    const int index = static_cast<int>((x - x0 - hand->scrollAtTouch) / kCardPitch);
    // The cast cuts toward zero, so a point just left of the first card would also give index 0;
    // the last test rules that out.
    if (index >= 0 && index < handCount() && x - x0 - hand->scrollAtTouch >= 0.0f) {
        const bool changed = hand->selected != index;
        hand->selected = static_cast<std::int16_t>(index);
        hand->dragOffsetX = static_cast<float>(index) * kCardPitch + x0 + hand->scrollAtTouch - x;
        hand->dragOffsetY = y0 - y;
        // Touching the card that is already selected makes no sound.
        if (changed) {
            batUpdateMiniHelpCard();
            wndPlaySound(3);
        }
    } else {
        hand->selected = 0;
    }
}

// Turns the selected card into the dragged one. drawHandCards leaves out the index held in
// dragged, and the card's data and summon ability are looked up once here and kept for the length
// of the drag. The lift ends because the card now follows dragX and dragY.
void batBeginCardDrag(float x, float y)
{
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return;
    hand->dragged = hand->selected;
    hand->dragX = x;
    hand->dragY = y;
    hand->lift = 0.0f;
    const BattleCardEntry* entry = batGetCardAt(batGetHand0(), hand->selected);
    hand->draggedCard = entry != nullptr ? dbGetCardRootData(entry->index) : nullptr;
    hand->draggedAbility = batGetCardSummonAbility(hand->draggedCard);
    hand->flags |= kHandListDragging;
}

// The edges are measured from the strip's left side, so 0 to 640 is in view. They use scroll,
// where the strip is heading, and not drawnScroll. Either pointer may be null.
void batGetSelectedCardSpan(float* left, float* right)
{
    const BattleHandList* hand = batGetHandList();
    const float l = hand != nullptr ? static_cast<float>(hand->selected) * kCardPitch + hand->scroll : 0.0f;
    if (left != nullptr)
        *left = l;
    if (right != nullptr)
        *right = l + kCardPitch;
}

// Only an upward pull lifts: from 450 to 400 gives 50, a downward one gives 0. drawHandCards takes
// the lift off the selected card's y.
void batSetCardLift(float startY, float y)
{
    if (BattleHandList* hand = batGetHandList())
        hand->lift = startY - y > 0.0f ? startY - y : 0.0f;
}

// One step of the strip's free motion. A stored fling replaces the velocity once, then each step
// keeps nine tenths of it: 20, 18, 16.2 and so on, close to 200 in all, ten times the first speed.
void batHandInertia()
{
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return;
    if (std::fabs(hand->flingSpeed) > 0.2f) {
        hand->velocity = hand->flingSpeed;
        hand->flingSpeed = 0.0f;
    }
    hand->scroll += hand->velocity;
    hand->velocity *= 0.9f;
}

// Holds the scroll between (5 - count) * 128 and 0, so eight cards allow -384 to 0, then moves the
// selection if its card has slid out of view.
void batClampHandScroll()
{
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return;
    const int count = handCount();
    // With fewer than five cards the lower limit lies above 0: no scrolling.
    hand->scroll = std::min(std::max(hand->scroll, static_cast<float>(5 - count) * kCardPitch), 0.0f);
    // k becomes the first card with more than 32 units showing. At a scroll of -100 card 0 shows
    // only 28, so k goes from 0 to 1.
    int k = static_cast<int>(-hand->scroll / kCardPitch);
    if (static_cast<float>(k) * kCardPitch + hand->scroll + kCardPitch <= 32.0f)
        ++k;
    const int before = hand->selected;
    float left = 0.0f, right = 0.0f;
    batGetSelectedCardSpan(&left, &right);
    int selected = hand->selected;
    // A card that has all but left the strip hands the selection to k on the left side or to k + 4
    // on the right; 608 is 640 - 32.
    if (right < 32.0f)
        selected = k;
    else if (left >= 608.0f)
        selected = k + 4;
    // k + 4 can lie past the last card, and an empty hand has to end at 0.
    selected = std::clamp(selected, 0, std::max(count - 1, 0));
    hand->selected = static_cast<std::int16_t>(selected);
    if (selected != before) {
        batUpdateMiniHelpCard();
        wndPlaySound(3);
    }
}

// ---- strip input ----------------------------------------------------------------------------------------

int batHandTouchInput(bool command)
{
    // Returns 0 when no touch holds the strip, 1 while one does, and 2 when a card was pulled out
    // (command) or tapped (choosing). A 0 lets the caller go on to its next source, so a drag that
    // began on the field still reaches batFieldPanInput.
    BattleHandList* hand = batGetHandList();
    WndRect r;
    if (hand == nullptr || handCount() == 0 || !batHandActiveRect(&r))
        return 0;
    const int drags = sysTouchEventCount(kSysTouchDrag, kSysTouchFront);
    // After a touch has ended with other drags still down, the strip only rolls out; a new drag is
    // accepted once all of them have gone.
    if ((hand->flags & kHandListSettling) != 0) {
        if (hand->touches[1] < 0) {
            batHandInertia();
            batClampHandScroll();
        }
        if (drags == 0)
            hand->flags &= ~kHandListSettling;
        return 0;
    }
    // Without this the pointer's marker would be treated as a touch id further down, and its hold
    // could end there.
    if (hand->touches[1] == kHandMouseTouch)
        return 0;
    if (hand->touches[1] < 0) {
        for (int i = 0; i < drags; ++i) {
            const TouchRecord* t = sysTouchGetEvent(kSysTouchDrag, kSysTouchFront, i);
            float x = 0.0f, y = 0.0f, sx = 0.0f, sy = 0.0f;
            battleHandInputDragPos(t, &x, &y);
            battleHandInputDragStart(t, &sx, &sy);
            // A drag belongs to the strip only if it both began inside and is still inside.
            if (!insideRect(r, sx, sy) || !insideRect(r, x, y))
                continue;
            hand->touches[1] = sysTouchGetId(t);
            hand->scrollAtTouch = hand->scroll;
            // Tested where the finger came down and not where it is now, so the card first touched
            // is the one selected.
            batHandHitTest(r.left, r.top, sx, sy);
            hand->flags &= ~kHandListMoved;
            break;
        }
        if (hand->touches[1] < 0) {
            endTouch(hand, drags > 0);
            return 0;
        }
    }
    const TouchRecord* t = sysTouchTakeEvent(kSysTouchDrag, kSysTouchFront, hand->touches[1]);
    if (t == nullptr) {
        // With no event for its id the touch is over. When choosing, one that stayed within the
        // tap limits picks the card selected at its start.
        const bool moved = (hand->flags & kHandListMoved) != 0;
        endTouch(hand, drags > 0);
        return !command && !moved ? 2 : 0;
    }
    float x = 0.0f, y = 0.0f, sx = 0.0f, sy = 0.0f, dx = 0.0f, dy = 0.0f;
    battleHandInputDragPos(t, &x, &y);
    battleHandInputDragStart(t, &sx, &sy);
    sysTouchGetDragStep(t, &dx, &dy);
    bool left = false;
    const int result = followHeld(hand, r, command, x, y, sx, sy, screenToLayoutX(dx), true, &left);
    if (result == 2)
        return 2;
    if (left) {
        endTouch(hand, true);
        return 0;
    }
    return 1;
}

// The pointer's counterpart of batHandTouchInput, with kHandMouseTouch in touches[1] instead of a
// touch id. It gives way to a finger, leaves no fling, and when choosing answers a plain click
// with kHandCodeMouseDrag.
int batHandMouseInput(bool command)
{
    BattleHandList* hand = batGetHandList();
    WndRect r;
    if (hand == nullptr || handCount() == 0 || !batHandActiveRect(&r))
        return 0;
    if (hand->touches[1] >= 0 && hand->touches[1] != kHandMouseTouch)
        return 0;
    const MouseState& mouse = mouseStateGet();
    const float x = screenToLayoutX(mouse.x), y = screenToLayoutY(mouse.y);
    const float sx = screenToLayoutX(mouse.pressX[0]), sy = screenToLayoutY(mouse.pressY[0]);
    if (hand->touches[1] < 0) {
        // The place of the press counts too, so a press begun elsewhere cannot seize the strip by
        // moving over it.
        if (mouse.held[0] == 0 || !insideRect(r, sx, sy) || !insideRect(r, x, y))
            return 0;
        hand->touches[1] = kHandMouseTouch;
        hand->scrollAtTouch = hand->scroll;
        batHandHitTest(r.left, r.top, sx, sy);
        hand->flags &= ~kHandListMoved;
    }
    if (mouse.held[0] == 0) {
        const bool moved = (hand->flags & kHandListMoved) != 0;
        endTouch(hand, false);
        return !command && !moved ? kHandCodeMouseDrag : 0;
    }
    bool left = false;
    const int result = followHeld(hand, r, command, x, y, sx, sy, 0.0f, false, &left);
    if (result == 2)
        return kHandCodeMouseDrag;
    if (left) {
        endTouch(hand, false);
        return 0;
    }
    return kHandCodeMouseScroll;
}

// A tap on the strip selects the card beneath it; a count above 1 also ends the search and asks
// for that card's details.
int batHandTapInput()
{
    BattleHandList* hand = batGetHandList();
    WndRect r;
    if (hand == nullptr || !batHandActiveRect(&r))
        return 0;
    const int taps = sysTouchEventCount(kSysTouchTap, kSysTouchFront);
    for (int i = 0; i < taps; ++i) {
        const TouchRecord* t = sysTouchGetEvent(kSysTouchTap, kSysTouchFront, i);
        float x = 0.0f, y = 0.0f;
        sysTouchGetTapPos(t, &x, &y);
        x = screenToLayoutX(x);
        y = screenToLayoutY(y);
        if (!insideRect(r, x, y))
            continue;
        // batHandHitTest works from scrollAtTouch, which may still hold the value of an earlier
        // touch.
        hand->scrollAtTouch = hand->scroll;
        batHandHitTest(r.left, r.top, x, y);
        if (sysTouchGetTapCount(t) > 1)
            return kHandCodeDetail;
    }
    return 0;
}

// The pointer's counterpart of batHandTapInput. A single click selects the card and returns 0, so
// the caller's later checks still run.
int batHandClickInput()
{
    BattleHandList* hand = batGetHandList();
    WndRect r;
    const MouseState& mouse = mouseStateGet();
    if (hand == nullptr || !batHandActiveRect(&r) || (mouse.clicked[0] == 0 && mouse.doubleClicked[0] == 0))
        return 0;
    const float x = screenToLayoutX(mouse.x), y = screenToLayoutY(mouse.y);
    if (!insideRect(r, x, y))
        return 0;
    hand->scrollAtTouch = hand->scroll;
    batHandHitTest(r.left, r.top, x, y);
    return mouse.doubleClicked[0] != 0 ? kHandCodeDetail : 0;
}

// The keys are tested in order of priority, and the first one pressed ends the call. Paths that
// return a code stop the strip's motion first, so no old fling resumes afterwards.
int batHandPadInput(bool command)
{
    BattleHandList* hand = batGetHandList();
    BattleScreenData* screen = batGetScreenData();
    if (hand == nullptr || screen == nullptr)
        return 0;
    const VxPadState* pad = batGetStatePad();
    const int count = handCount();
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0) {
        if (!command || count == 0)
            return 0;
        if (!batIsSelectedCardPlayable()) {
            wndPlaySound(6);
            return 0;
        }
        float left = 0.0f;
        batGetSelectedCardSpan(&left, nullptr);
        // 352 is the top of the hand window, so the card starts at the strip's upper edge.
        batBeginCardDrag(left, 352.0f);
        hand->velocity = hand->flingSpeed = 0.0f;
        wndPlaySound(0);
        return kHandCodeDecide;
    }
    // Cancel closes the card help if it is on and has no code of its own.
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
        if (screen->detailOn != 0) {
            screen->detailOn = 0;
            sysBtnWinSetToggled(&screen->detailButton, false);
            batCloseMiniHelp();
            wndPlaySound(2);
        }
        return 0;
    }
    if (VxPad_IsTriggered(pad, 0x8000) != 0 && count > 0) {
        hand->velocity = hand->flingSpeed = 0.0f;
        wndPlaySound(5);
        return kHandCodeDetail;
    }
    if (VxPad_IsTriggered(pad, 0x10) != 0) {
        if (!command)
            return 0;
        hand->velocity = hand->flingSpeed = 0.0f;
        return kHandCodeSurrender;
    }
    if (VxPad_IsTriggered(pad, 0x1) != 0) {
        hand->velocity = hand->flingSpeed = 0.0f;
        return kHandCodeUp;
    }
    if (count > 0 && padMoveSelection(hand, pad, count)) {
        batUpdateMiniHelpCard();
        wndPlaySound(3);
    }
    return 0;
}

// ---- choosing from the hand ---------------------------------------------------------------------------------

int batChooseHandInput()
{
    // While a touch or the pointer holds the strip, neither the OK button nor the pad is read. On
    // kHandChooseCard, hand->selected tells which card is meant.
    BattleHandList* hand = batGetHandList();
    if (hand == nullptr)
        return 0;
    for (int entry : {0, 11, 34})
        keyGuideRequest(entry);
    if (batIsNetworkBattle())
        keyGuideRequest(44);
    const int touch = batHandTouchInput(false);
    if (touch == 2)
        return kHandChooseCard;
    if (touch == 1)
        return 0;
    const int mouse = batHandMouseInput(false);
    if (mouse == kHandCodeMouseDrag)
        return kHandChooseCard;
    if (mouse == kHandCodeMouseScroll)
        return 0;
    if (batOkButtonHit())
        return kHandChooseOk;
    const VxPadState* pad = batGetStatePad();
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0)
        return kHandChooseCard;
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0)
        return kHandChooseCancel;
    const int count = handCount();
    if (count > 0 && padMoveSelection(hand, pad, count))
        wndPlaySound(3);
    return 0;
}

// ---- the command input -----------------------------------------------------------------------------------

int batCommandInput()
{
    // The order decides who gets an input: double taps before drags, the strip before the buttons,
    // the buttons before the field, and the pad last.
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return 0;
    for (int entry : {0, 16, 34, 42, 50})
        keyGuideRequest(entry);
    if (batIsNetworkBattle())
        keyGuideRequest(44);
    if (batHandTapInput() == kHandCodeDetail)
        return kHandCodeDetail;
    const int touch = batHandTouchInput(true);
    if (touch == 2)
        return kHandCodePulled;
    if (touch == 1)
        return 0;
    if (batHandClickInput() == kHandCodeDetail)
        return kHandCodeDetail;
    const int mouse = batHandMouseInput(true);
    if (mouse == kHandCodeMouseDrag)
        return kHandCodeMouseDrag;
    if (mouse == kHandCodeMouseScroll)
        return 0;
    if (buttonClicked(&screen->turnEndButton))
        return kHandCodeTurnEnd;
    if (buttonClicked(&screen->discardButtons[0]))
        return kHandCodeOwnDiscard;
    if (buttonClicked(&screen->discardButtons[1]))
        return kHandCodeOtherDiscard;
    if (buttonClicked(&screen->items.button))
        return kHandCodeItem;
    if (const int sort = sortInput(screen); sort != 0)
        return sort;
    // With no cards in hand a click on the details button has no effect, and the call goes on to
    // the checks below.
    if (buttonClicked(&screen->detailButton)) {
        if (handCount() > 0) {
            screen->detailOn = screen->detailOn != 0 ? 0 : 1;
            if (screen->detailOn != 0) {
                batOpenMiniHelp();
                wndPlaySound(5);
            } else {
                batCloseMiniHelp();
                wndPlaySound(2);
            }
            sysBtnWinSetToggled(&screen->detailButton, screen->detailOn != 0);
            return 0;
        }
    }
    // The last card may have left the hand while the help was on.
    if (handCount() == 0 && screen->detailOn != 0) {
        screen->detailOn = 0;
        sysBtnWinSetToggled(&screen->detailButton, false);
        batCloseMiniHelp();
    }
    if (batFieldTapUnit())
        return kHandCodeUnit;
    // The pinch comes first, and while it is active the pan is not run, so only one of them moves
    // the field in a call.
    if (batFieldPinchInput() || batFieldPanInput())
        return 0;
    return batHandPadInput(true);
}
