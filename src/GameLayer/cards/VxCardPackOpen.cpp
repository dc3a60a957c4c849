/*
 * Runs the opening of a pack the player holds: it is chosen, its cards are drawn, the wrapper is
 * torn and the cards are turned over. Update is a state machine on mode, with step as the
 * sub-state of modes 4 and 5: 0 and 1 run the list, 2 draws, 3 waits for the cards, 4 tears, 5
 * reveals, 6 ends, and another pack leads from 5 back to 0. Load comes before Open, and until Open
 * mode is -1 and Update does nothing. Tear and reveal share one drag table, one tracked drag and
 * one touch effect.
 */
#include "GameLayer/cards/VxCardPackOpen.h"

#include <algorithm>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kVxCardPackOpenArchive = 2;
constexpr const char* kOpenTexturePath = "/Shop/cardpack_open00.tid";
constexpr const char* kTouchEffectPath = "/Effect/0101.CL3";
// The wrapper's box in layout units, 244 wide and 328 high; a drag past its left or bottom edge
// completes the tear.
constexpr float kPackLeft = 390.0f, kPackTop = 108.0f, kPackRight = 634.0f, kPackBottom = 436.0f;
// The displacement of the torn corner at which the tear is complete: the box's size plus 64 each
// way, 244 + 64 = 308 to the left and 328 + 64 = 392 down.
constexpr float kTearFullX = -308.0f, kTearFullY = 392.0f;
// Per frame. From a closed wrapper 39 frames finish both axes: 39 * 8 = 312 passes 308 and 39 *
// 10.16 = 396.24 passes 392, and both are clamped.
constexpr float kAutoSpeedX = 8.0f, kAutoSpeedY = 10.16f;
constexpr std::int32_t kVxCardPackOpenSoundDecide = 0, kVxCardPackOpenSoundCancel = 2, kVxCardPackOpenSoundCursor = 3;
constexpr std::uint32_t kVxCardPackOpenPadLeft = 0x4, kVxCardPackOpenPadRight = 0x8, kPadRevealAll = 0x4000;
constexpr std::int32_t kHelpMode = 2;
// Redraws of one slot whose card is at the duplicate limit. A pack whose
// rates make a card under the limit that unlikely (or whose rates add up past
// the draw's range, where every draw gives its first card) takes the first
// card under the limit, in the pack's order, after this many.
constexpr std::int32_t kDuplicateRedrawLimit = 1000;

// A missing or failed texture counts as ended, so a load that cannot succeed does not hold up the
// screen for good.
bool vxCardPackOpenLoadEnded(const GptTexture* texture)
{
    return texture == nullptr || wndGraphics().textureReady(texture) || wndGraphics().textureFailed(texture);
}

// The left and top edges belong to the box, the right and bottom ones do not, so boxes that touch
// never both claim a point.
bool vxCardPackOpenInBox(float x, float y, float left, float top, float right, float bottom)
{
    return left <= x && x < right && top <= y && y < bottom;
}

// Drag records are in screen units while cards, wrapper and boxes are in layout units, so
// positions pass through these two before they are compared.
float layoutX(float x) { return screenToLayoutX(x); }
float layoutY(float y) { return screenToLayoutY(y); }

// The entry has had no record this frame: its drag has ended.
bool dragEnded(const VxDragEntry& entry) { return entry.id == -1 || entry.phase != kVxTouchPhaseDragged; }

} // namespace

// Called once a frame until it returns true, which means the save has ended or the wait has run
// out. The caller keeps the counter, which is zeroed on both ways out, so the next save starts a
// fresh wait.
bool vxAutoSaveStep(std::int32_t* busyFrames, const char* owner)
{
    if (mcAutoSaveSystemData() != 0) {
        *busyFrames = 0;
        return true;
    }
    if (++*busyFrames < kWaitLimitFrames)
        return false;
    // A save that stays busy is only reported; true is still returned, so the caller goes on.
    diagPrint("%s : AutoSave Timeout !!\n", owner);
    *busyFrames = 0;
    return true;
}

// Overwrites every member without freeing anything, so an object that holds resources must go
// through Release, which ends by calling this.
void VxCardPackOpen::Init()
{
    // Clears everything first; the lines below then set the members whose idle value is not zero,
    // such as the -1 that means no drag or no card.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    list.Init();
    mode = -1;
    panel.Clear();
    for (VxCardView& card : cards)
        card.Reset();
    trackedDrag = -1;
    selected = -1;
    decided = -1;
    cardsUnrevealed = 1;
    guideVisible = 1;
    drags.Clear();
}

void VxCardPackOpen::Load()
{
    // Must come first: slot 0 below draws from the list's shared sheet, which is null while no
    // list holds it.
    list.Load();
    openTexture = wndGraphics().loadTexture(kVxCardPackOpenArchive, kOpenTexturePath);
    panel.Init();
    const std::int32_t leave = panel.AddSlot(160, 0, 160, 64, vxCardPackSheet());
    panel.SetSlotCentre(leave, 80, 512, -1);
    panel.SetSlotShown(leave, true);
    panel.SetSlotTouchable(leave, true);
    // Browse addresses the two slots by number, 0 to leave and 1 for another pack, so the order in
    // which they are added matters. This one is left unshown here; Browse shows it when the list
    // still has packs.
    const std::int32_t another = panel.AddSlot(0, 64, 256, 64, openTexture);
    panel.SetSlotCentre(another, 832, 512, -1);
    // The effect is optional: when its load cannot be started, the start, stop and release paths
    // skip the effect calls and the screen works without it.
    effectLoaded = sysEffectLoad(&touchEffect, kVxCardPackOpenArchive, kTouchEffectPath) ? 1 : 0;
    StopTouchEffect();
}

bool VxCardPackOpen::IsReady()
{
    // The effect is waited for only if its load was started.
    return VxCardPackList::IsReady() && vxCardPackOpenLoadEnded(openTexture) && (!effectLoaded || sysEffectIsLoaded(&touchEffect));
}

void VxCardPackOpen::StopTouchEffect()
{
    if (effectLoaded)
        sysEffectSetControlFlag(&touchEffect, 0, 1);
    // Cleared even without a loaded effect, since Update uses this flag to decide whether there is
    // a drag to follow.
    effectPlaying = 0;
}

void VxCardPackOpen::StartTouchEffect(const VxDragEntry& entry)
{
    if (effectLoaded) {
        sysEffectSetControlFlag(&touchEffect, 0, 0);
        // The effect's space is the screen's, centred.
        sysEffectStart(&touchEffect, entry.x - 960.0f, entry.y - 540.0f, 0.0f);
    }
    effectPlaying = 1;
}

void VxCardPackOpen::Open()
{
    // The hook is kept from one Open to the next, so it is registered once and the drag table is
    // emptied only at that moment.
    if (dragHook == nullptr) {
        drags.Clear();
        // The hook is given the address of a member, so the object must stay where it is until
        // Release removes the hook.
        dragHook = VxPad_AddMessageFunction(VxDragTableMessage, reinterpret_cast<std::uintptr_t>(&drags));
    }
    ResetCards();
    panel.SetTouchEnabled(false);
    panel.SetVisible(false);
    // List mode 1 offers the packs the player holds.
    list.Open(1);
    StopTouchEffect();
    mode = 0;
    step = 0;
    stepTimer = 0;
}

// Puts the tear and reveal state back to its start for a new pack. The card views are not released
// here; with a count of 0 the loops pass over them, and DrawCards releases them all before using
// them again.
void VxCardPackOpen::ResetCards()
{
    cardCount = 0;
    trackedDrag = -1;
    tearX = tearY = 0.0f;
    autoTear = 0;
    autoSpeedX = autoSpeedY = 0.0f;
    selected = -1;
    cardsUnrevealed = 1;
    guideVisible = 1;
}

void VxCardPackOpen::Release()
{
    StopTouchEffect();
    if (effectLoaded)
        sysEffectRelease(&touchEffect);
    for (VxCardView& card : cards)
        card.Release();
    // The list's loaded flag tells whether Load has run, so it has to be read before the list
    // itself is released.
    if (list.loaded)
        panel.Release();
    if (openTexture != nullptr)
        wndGraphics().releaseTexture(openTexture);
    if (dragHook != nullptr)
        VxPad_RemoveMessageFunction(dragHook);
    list.Release();
    Init();
}

// Face 1 is the back and 0 the front. A card already turning over does not count as face down.
bool VxCardPackOpen::AnyCardFaceDown() const
{
    for (std::int32_t i = 0; i < cardCount; ++i)
        if (cards[i].GetFace() == 1 && !cards[i].IsFlipping())
            return true;
    return false;
}

// Takes one pack out of the stock and chooses its cards, then goes to mode 3, or back to the list
// when no card could be drawn.
void VxCardPackOpen::DrawCards()
{
    const std::uint8_t* pack = list.GetSelected();
    const std::uint32_t packId = getRecordId(pack);
    vxPackStockAdd(packId, -1);
    // Once the last copy is gone the list is rebuilt without it, so HasItems is up to date when
    // Browse decides on offering another pack.
    if (vxPackStockCount(packId) <= 0)
        list.Rebuild();
    for (VxCardView& card : cards) {
        card.Release();
        card.SetShown(false);
    }
    // A limit of 0 would refuse every card: it counts as 1.
    const std::int32_t limit = std::max(dbGetCardPacDupLimit(pack), 1);
    // Capped by the size of the card views and of the drawn array.
    const std::int32_t wanted = std::min(dbGetCardPacCardCount(pack), kVxPackOpenCards);
    std::uint32_t drawn[kVxPackOpenCards] = {};
    cardCount = 0;
    for (std::int32_t i = 0; i < wanted; ++i) {
        // Copies of a card among the slots filled so far. With a limit of 2, a third draw of the
        // same card finds 2 and is drawn again.
        auto heldBefore = [&](std::uint32_t id) {
            return static_cast<std::int32_t>(std::count(drawn, drawn + i, id));
        };
        // An id of 0 ends the draw; the cards already drawn are kept, with no gap between them.
        std::uint32_t id = dbGetCardPacRootCardID(pack, i);
        if (id == 0)
            break;
        // Every card the pack can give at the limit: the draw stands.
        std::uint32_t firstUnderLimit = 0;
        // The record holds 100 pairs of 8 bytes from offset 24, the card id first and its rate 4
        // bytes later; pair 2 has its id at 40 and its rate at 44. Pairs without an id, a rate or
        // a known card are passed over.
        for (std::int32_t pair = 0; pair < 100 && firstUnderLimit == 0; ++pair) {
            std::uint32_t candidate = 0, rate = 0;
            std::memcpy(&candidate, pack + 24 + 8 * pair, 4);
            std::memcpy(&rate, pack + 28 + 8 * pair, 4);
            if (candidate != 0 && rate != 0 && dbGetCardRootById(candidate) != nullptr && heldBefore(candidate) < limit)
                firstUnderLimit = candidate;
        }
        if (firstUnderLimit == 0) {
            if (heldBefore(id) >= limit)
                diagPrint("VxCardPackOpen : Pack %u Duplicate Limit Error !!\n", static_cast<unsigned>(packId));
        } else {
            // This ends: past the redraw limit the id becomes firstUnderLimit, which by its choice
            // is held fewer times than the limit.
            for (std::int32_t redraw = 0; heldBefore(id) >= limit; ++redraw)
                id = redraw < kDuplicateRedrawLimit ? dbGetCardPacRootCardID(pack, i) : firstUnderLimit;
        }
        drawn[i] = id;
        const std::uint8_t* card = dbGetCardRootById(id);
        cards[i].SetCard(card, dbGetPackCardKind(pack, card));
        cardCount = i + 1;
    }
    if (cardCount == 0) {
        diagPrint("VxCardPackOpen : Pack %u Card Error !!\n", static_cast<unsigned>(packId));
        list.Show();
        mode = 0;
        return;
    }
    areaLeft = kPackLeft;
    areaTop = kPackTop;
    areaRight = kPackRight;
    areaBottom = kPackBottom;
    // The box in which a drag must begin to grip the wrapper, around its top right corner at (634,
    // 108).
    tearLeft = 564;
    tearTop = -2;
    tearRight = 744;
    tearBottom = 178;
    mode = 3;
}

// From here the tear finishes by itself. Tear tests autoTear before it looks at the drag, so
// letting go no longer springs the corner back.
void VxCardPackOpen::StartAutoTear()
{
    autoTear = 1;
    autoSpeedX = kAutoSpeedX;
    autoSpeedY = kAutoSpeedY;
    guideVisible = 0;
    StopTouchEffect();
}

// Steps of mode 4: 0 and 1 fade the wrapper in over 15 frames, 2 takes the tear, 3 fades the
// wrapper out, and 4 passes on to mode 5.
void VxCardPackOpen::Tear()
{
    switch (step) {
    case 0:
        step = 1;
        stepTimer = 15;
        break;
    case 1:
        if (--stepTimer > 0)
            break;
        // The cards are placed face down in one pile at the wrapper's position, at double size;
        // Reveal later deals them out from there.
        for (std::int32_t i = 0; i < cardCount; ++i) {
            cards[i].SetShown(true);
            cards[i].SetFace(1);
            cards[i].SetScale(2.0f, kVxCardSmallImage | kVxCardBigImage);
            cards[i].SetAlpha(1.0f);
            cards[i].SetPos(kVxPackTearX, kVxPackTearY);
        }
        step = 2;
        guideCounter = 0;
        guideVisible = 1;
        break;
    case 2: {
        keyGuideRequest(2);
        if (autoTear) {
            tearX = std::max(tearX - autoSpeedX, kTearFullX);
            tearY = std::min(tearY + autoSpeedY, kTearFullY);
            // The end is judged on tearX alone; tearY is clamped and waits at its full value if it
            // gets there first.
            if (tearX <= kTearFullX) {
                step = 3;
                stepTimer = 15;
                trackedDrag = -1;
                StopTouchEffect();
            }
            break;
        }
        if (trackedDrag < 0) {
            if (VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask)) {
                vxPlaySystemSound(0);
                StartAutoTear();
                break;
            }
            for (std::int32_t i = 0; i < kVxDragEntryCount; ++i) {
                const VxDragEntry& e = drags.entries[i];
                if (dragEnded(e) || !vxCardPackOpenInBox(layoutX(e.startX), layoutY(e.startY), tearLeft, tearTop, tearRight,
                                           tearBottom))
                    continue;
                trackedDrag = i;
                vxPlaySystemSound(0);
                StartTouchEffect(e);
                const float x = layoutX(e.x), y = layoutY(e.y);
                // The corner moves only left and down: gripped at (600, 150) it starts at -34 and
                // 42, while a grip right of or above the corner gives 0 on that axis.
                tearX = x <= kPackRight ? x - kPackRight : 0.0f;
                tearY = y >= kPackTop ? y - kPackTop : 0.0f;
                break;
            }
            break;
        }
        const VxDragEntry& e = drags.entries[trackedDrag];
        if (dragEnded(e)) {
            // Let go before the tear: the corner springs back.
            trackedDrag = -1;
            tearX = tearY = 0.0f;
            StopTouchEffect();
            break;
        }
        const float x = layoutX(e.x), y = layoutY(e.y);
        tearX = x - kPackRight;
        tearY = y - kPackTop;
        if (x > kPackRight) {
            tearX = 0.0f;
        } else if (x < kPackLeft) {
            tearX = std::max(tearX, kTearFullX);
            StartAutoTear();
        }
        if (y < kPackTop) {
            tearY = 0.0f;
        } else if (y > kPackBottom) {
            tearY = std::min(tearY, kTearFullY);
            StartAutoTear();
        }
        break;
    }
    case 3:
        if (--stepTimer <= 0)
            step = 4;
        break;
    default:
        mode = 5;
        step = 0;
        stepTimer = 0;
        break;
    }
}

// Grows the new card to 1.2 and shrinks the former one to 1.0. Choosing the selected card again
// does nothing, so its scaling is not restarted, and an index out of range leaves the selection
// alone.
void VxCardPackOpen::SelectCard(std::int32_t i)
{
    if (i == selected || i < 0 || i >= cardCount)
        return;
    if (selected >= 0 && selected < cardCount)
        cards[selected].ScaleTo(1.0f, 4, kVxCardSmallImage);
    cards[i].ScaleTo(1.2f, 4, kVxCardSmallImage);
    selected = i;
}

// Cards already face up or turning are ignored, so callers may run it over the whole row.
void VxCardPackOpen::RevealCard(std::int32_t i)
{
    if (i < 0 || i >= cardCount || cards[i].GetFace() == 0 || cards[i].IsFlipping())
        return;
    cards[i].StartEffect();
    cards[i].Delay(10);
    cards[i].FlipTo(0, 30);
    vxPlaySystemSound(0);
    // Worked out after the flip is ordered, so that this card is not taken for one still waiting.
    guideVisible = AnyCardFaceDown() ? 1 : 0;
}

// A face-down card is turned over; a face-up one opens the card help, and step 4 of Reveal waits
// for that to close.
void VxCardPackOpen::DecideCard(std::int32_t i)
{
    if (i < 0 || i >= cardCount)
        return;
    decided = i;
    if (cards[i].GetFace() == 1) {
        RevealCard(i);
    } else {
        panel.SetTouchEnabled(false);
        panel.SetVisible(false);
        VxCardHelpOpen(&help, kHelpMode, VxCardPackOpenHelpList, this);
        StopTouchEffect();
        step = 4;
    }
    wndPlaySound(kVxCardPackOpenSoundDecide);
}

void VxCardPackOpenHelpList(VxCardHelpRecord* record, void* user)
{
    auto* screen = static_cast<VxCardPackOpen*>(user);
    // Only face-up cards are listed, so the help does not give away a card still face down.
    for (std::int32_t i = 0; i < screen->cardCount; ++i)
        if (screen->cards[i].GetFace() == 0 && screen->cards[i].card != nullptr)
            VxCardHelpAddCard(record, getRecordId(screen->cards[i].card));
    if (screen->decided >= 0 && screen->decided < screen->cardCount && screen->cards[screen->decided].card != nullptr)
        VxCardHelpSelectCard(record, getRecordId(screen->cards[screen->decided].card));
}

// One frame of step 3 of Reveal. A tapped button ends the frame at once; otherwise the pad is read
// before any new drag, and neither is read while a drag is tracked.
void VxCardPackOpen::Browse()
{
    const bool faceDown = selected >= 0 && selected < cardCount && cards[selected].GetFace() == 1;
    keyGuideRequest(faceDown ? 3 : 4);
    keyGuideRequest(cardsUnrevealed ? 24 : 10);
    keyGuideRequest(34);

    // 1. Once every card shows its face and its effect is over, the buttons come.
    if (cardsUnrevealed) {
        bool unrevealed = false;
        for (std::int32_t i = 0; i < cardCount; ++i)
            if (cards[i].GetFace() == 1 || cards[i].IsFlipping() || cards[i].IsEffectPlaying())
                unrevealed = true;
        if (!unrevealed) {
            cardsUnrevealed = 0;
            StopTouchEffect();
            panel.SetSlotShown(1, list.HasItems());
            panel.SetSlotTouchable(1, list.HasItems());
            panel.SetTouchEnabled(true);
            panel.SetVisible(true);
        }
    }

    // 2. The buttons.
    const std::int32_t tapped = panel.Poll();
    if (tapped == 0 || tapped == 1) {
        // Remembered until the cards have faded, when the last step of Reveal goes back to the
        // list or ends the screen.
        again = tapped == 1 ? 1 : 0;
        wndPlaySound(tapped == 1 ? kVxCardPackOpenSoundDecide : kVxCardPackOpenSoundCancel);
        for (std::int32_t i = 0; i < cardCount; ++i) {
            cards[i].ScaleTo(0.5f, 15, kVxCardSmallImage);
            cards[i].FadeTo(0.0f, 15);
        }
        panel.SetTouchEnabled(false);
        panel.SetVisible(false);
        step = 5;
        stepTimer = 15;
        return;
    }

    // 3. Nothing tracked: the pad, or a new drag.
    if (trackedDrag < 0) {
        const VxPadState* pad = VxPad_Get(0);
        if (VxPad_IsTriggered(pad, vxPadDecideMask)) {
            DecideCard(selected);
        } else if (VxPad_IsTriggered(pad, vxPadCancelMask)) {
            // Cancel presses the back button's slot; the leaving itself starts only where Poll
            // reports a slot.
            panel.Press(0);
        } else if (VxPad_IsTriggered(pad, kPadRevealAll) && cardsUnrevealed) {
            for (std::int32_t i = 0; i < cardCount; ++i)
                RevealCard(i);
        } else if (VxPad_IsRepeat(pad, kVxCardPackOpenPadLeft) || VxPad_IsRepeat(pad, kVxCardPackOpenPadRight)) {
            const std::int32_t move = VxPad_IsRepeat(pad, kVxCardPackOpenPadLeft) ? -1 : 1;
            // Wraps both ways: with 5 cards, left from 0 gives -1, then -1 + 5 = 4, and right from
            // 4 gives 5 % 5 = 0. The count is above 0 here, as DrawCards does not go on without a
            // card.
            SelectCard(((selected + move) % cardCount + cardCount) % cardCount);
            wndPlaySound(kVxCardPackOpenSoundCursor);
        } else {
            for (std::int32_t n = 0; n < kVxDragEntryCount && trackedDrag < 0; ++n) {
                const VxDragEntry& e = drags.entries[n];
                if (dragEnded(e))
                    continue;
                const float sx = layoutX(e.startX), sy = layoutY(e.startY);
                if (cardsUnrevealed && vxCardPackOpenInBox(sx, sy, areaLeft, areaTop, areaRight, areaBottom)) {
                    trackedDrag = n;
                    StartTouchEffect(e);
                    swipe = 1;
                }
                for (std::int32_t i = 0; i < cardCount; ++i) {
                    const float w = cards[i].GetWidth() * 0.5f, h = cards[i].GetHeight() * 0.5f;
                    if (vxCardPackOpenInBox(sx, sy, cards[i].GetX() - w, cards[i].GetY() - h, cards[i].GetX() + w,
                              cards[i].GetY() + h)) {
                        trackedDrag = n;
                        tapOnCard = 1;
                        SelectCard(i);
                    }
                }
            }
        }
        return;
    }

    const VxDragEntry& e = drags.entries[trackedDrag];
    if (!dragEnded(e)) {
        // 4. A swipe reveals every face-down card whose right edge the pointer has passed.
        if (!swipe)
            return;
        // Moving back to the left by more than 10 layout units ends the swipe; the drag stays
        // tracked until it is let go.
        if (e.dx / kLayoutSpaceScale < -10.0f) {
            swipe = 0;
            return;
        }
        const float startX = layoutX(e.startX), x = layoutX(e.x);
        // Cards whose centre lies left of the swipe's start stay down. For a card centred at 300
        // and 160 wide, a swipe from 200 turns it once the pointer reaches 380.
        for (std::int32_t i = 0; i < cardCount; ++i)
            if (cards[i].GetX() >= startX && cards[i].GetX() + cards[i].GetWidth() * 0.5f <= x &&
                cards[i].GetFace() == 1 && !cards[i].IsFlipping()) {
                SelectCard(i);
                RevealCard(i);
            }
        tapOnCard = 0;
        return;
    }

    // 5. Let go: a tap that stayed on its card decides on it.
    if (tapOnCard && selected >= 0 && selected < cardCount) {
        const VxCardView& card = cards[selected];
        const float w = card.GetWidth() * 0.5f, h = card.GetHeight() * 0.5f;
        if (vxCardPackOpenInBox(layoutX(e.x), layoutY(e.y), card.GetX() - w, card.GetY() - h, card.GetX() + w, card.GetY() + h))
            DecideCard(selected);
    }
    trackedDrag = -1;
    tapOnCard = 0;
    swipe = 0;
}

void VxCardPackOpen::Reveal()
{
    switch (step) {
    case 0: {
        // The cards stay in their pile until the save has ended or timed out.
        if (!vxAutoSaveStep(&saveFrames, "VxCardPackOpen"))
            break;
        // Card c stands at the middle, 480, with 180 between neighbours: 3 cards give c = 1 and
        // the places 300, 480 and 660. Each card sets off 5 frames after the one before it.
        const std::int32_t c = (cardCount - 1) / 2;
        for (std::int32_t i = 0; i < cardCount; ++i) {
            cards[i].Delay(5 * i);
            cards[i].ScaleTo(1.0f, 15, kVxCardSmallImage | kVxCardBigImage);
            cards[i].MoveTo(480.0f - static_cast<float>(c) * 180.0f + static_cast<float>(i) * 180.0f, 304.0f, 15);
        }
        step = 1;
        stepTimer = 0;
        break;
    }
    case 1: {
        bool busy = false;
        for (std::int32_t i = 0; i < cardCount; ++i)
            busy = busy || cards[i].IsMoving() || cards[i].IsScaling();
        if (busy)
            break;
        for (std::int32_t i = 0; i < cardCount; ++i)
            if (cards[i].GetEffectKind() == 1 || cards[i].GetEffectKind() == 2)
                cards[i].StartEffect();
        step = 2;
        guideCounter = 0;
        break;
    }
    case 2: {
        for (std::int32_t i = 0; i < cardCount; ++i)
            if (cards[i].IsEffectPlaying())
                return;
        guideVisible = 1;
        // From here a swipe may begin anywhere in this band, no longer just on the wrapper's box.
        areaLeft = 0;
        areaTop = 144;
        areaRight = 960;
        areaBottom = 464;
        step = 3;
        stepTimer = 0;
        SelectCard(0);
        break;
    }
    case 3:
        Browse();
        break;
    case 4: {
        std::int32_t cursor = -1;
        const std::int32_t result = VxCardHelpPoll(&help, &cursor);
        if (result != 2 && result != 3)
            break;
        // The selection follows the card last shown in the help. When several cards share its id,
        // the last of them ends up selected.
        for (std::int32_t i = 0; i < cardCount; ++i)
            if (cards[i].card != nullptr && static_cast<std::int32_t>(getRecordId(cards[i].card)) == cursor)
                SelectCard(i);
        // DecideCard hid the buttons; they come back only if Browse had already brought them out.
        if (!cardsUnrevealed) {
            panel.SetTouchEnabled(true);
            panel.SetVisible(true);
        }
        step = 3;
        break;
    }
    case 5:
        if (--stepTimer > 0)
            break;
        for (VxCardView& card : cards)
            card.Release();
        step = 6;
        break;
    default:
        StopTouchEffect();
        if (again) {
            ResetCards();
            panel.SetTouchEnabled(false);
            panel.SetVisible(false);
            list.Show();
            mode = 0;
        } else {
            mode = 6;
        }
        break;
    }
}

// Returns 1 when the screen is over and 0 otherwise. Nothing runs, and no drag is read, before
// Open or while the texture is loading.
std::int32_t VxCardPackOpen::Update()
{
    if (mode < 0 || !vxCardPackOpenLoadEnded(openTexture))
        return 0;
    drags.FeedPointer(mouseStateGet());

    // 1. The cards, and the touch effect on the tracked drag.
    for (std::int32_t i = 0; i < cardCount; ++i)
        cards[i].Update();
    if (effectPlaying) {
        // Browse only drops the tracked drag when it is let go; the effect is stopped here on the
        // next frame.
        if (trackedDrag < 0) {
            StopTouchEffect();
        } else {
            std::int32_t flags[4];
            const VxDragEntry& e = drags.entries[trackedDrag];
            if (effectLoaded && sysEffectGetControlFlags(&touchEffect, flags))
                sysEffectSetPosition(&touchEffect, e.x - 960.0f, e.y - 540.0f, 0.0f);
        }
    }

    // 2. The mode.
    switch (mode) {
    case 0:
        mode = 1;
        break;
    case 1: {
        const std::int32_t result = list.Update();
        if (result == 2) {
            mode = 2;
        } else if (result == 1) {
            list.ResetItems();
            return 1;
        }
        break;
    }
    case 2:
        DrawCards();
        break;
    case 3: {
        bool settled = true;
        // IsSettled stands first so that each card is asked on each frame, even after another has
        // said no.
        for (std::int32_t i = 0; i < cardCount; ++i)
            settled = cards[i].IsSettled() && settled;
        if (settled) {
            mode = 4;
            step = 0;
            stepTimer = 0;
        }
        break;
    }
    case 4:
        Tear();
        break;
    case 5:
        Reveal();
        break;
    default:
        list.ResetItems();
        return 1;
    }

    // 3. The drags age once read.
    drags.Age();
    return 0;
}

void VxCardPackOpen::Draw()
{
    if (mode < 0 || !wndGraphics().textureReady(openTexture))
        return;
    panel.Draw();
    switch (mode) {
    case 1:
        list.Draw();
        break;
    case 4: {
        // Fades with the step timer: in step 1 it runs from 15 down, giving 0, 1/15 and so on, and
        // in step 3 the same count fades the wrapper out. In steps 0 and 4 it stays 0.
        float alpha = 0.0f;
        if (step == 1)
            alpha = static_cast<float>(15 - stepTimer) / 15.0f;
        else if (step == 2)
            alpha = 1.0f;
        else if (step == 3)
            alpha = static_cast<float>(stepTimer) / 15.0f;
        // The cards lie in one pile under the wrapper, so drawing the first is enough.
        if (cardCount > 0)
            cards[0].Draw(0);
        vxDrawTornPack(vxCardPackPicture(dbGetCardPacSeriesNumber(list.GetSelected())), kVxPackTearX, kVxPackTearY,
                       kVxPackTearScale, alpha, tearX, tearY);
        if (step == 2) {
            if (guideVisible) {
                vxDrawTearGuide(openTexture, guideCounter);
                vxDrawTapPrompt(openTexture, 694, 130, guideCounter);
            }
            // A 60-frame cycle, 0 to 59, that moves on with each drawn frame even while the guide
            // is hidden.
            guideCounter = (guideCounter + 1) % 60;
        }
        break;
    }
    case 5:
        for (std::int32_t i = 0; i < cardCount; ++i)
            cards[i].Draw(0);
        if (step == 3 && cardsUnrevealed) {
            if (guideVisible)
                vxDrawRevealGuide(openTexture, guideCounter);
            guideCounter = (guideCounter + 1) % 60;
        }
        break;
    default:
        break;
    }
}
