/*
 * Runs a one-at-a-time reward screen from layout events, with all state in one heap block that
 * g_work points to. Opening checks the prize bits, clears the block and starts the layout load;
 * the built event fills in the parts and works out what can be taken. After that, each after-draw
 * event advances a step machine from choosing through a short wait to the grant and the close,
 * while touch events may move the cursor or decide. The destroyed event marks the block done but
 * leaves it allocated, because the poll still has to read the result from it.
 */
#include "GameLayer/cards/RingComplete/RingComplete.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr const char* kLayoutFile = "/TI_GUI/RingComplete.cl3";
constexpr const char* kRingEffect = "/Effect/0483.CL3";
constexpr std::int32_t kPriority = -4510;
constexpr std::int32_t kPrizeBitCount = 6;
// A stone whose count has reached this value can no longer be chosen.
constexpr std::int32_t kStoneLimit = 99999999;
constexpr std::uint32_t kPadLeft = 0x4;
constexpr std::uint32_t kPadRight = 0x8;
// The pack picture fills 0.6875 x 0.875 of its texture.
constexpr float kPackU = 0.6875f;
constexpr float kPackV = 0.875f;

RingCompleteWork* g_work = nullptr;

TiPart* choicePart(const RingCompleteWork* work, std::int32_t choice)
{
    return tiFindLayoutPart(work->layout, kRingChoiceParts[choice]);
}
TiPart* stoneNumberPart(const RingCompleteWork* work, std::int32_t stone)
{
    char name[24]; // room for any int
    std::snprintf(name, sizeof name, "StoneNum%d", stone + 1);
    return tiFindLayoutPart(work->layout, name);
}

// Draws the pack texture over the "CardCg" part on its update message. It takes the state from
// g_work and ignores the other arguments, so it draws nothing once the work is gone, while the
// part is hidden or until the texture is drawable. A pack that cannot be chosen is dimmed to 0.3.
std::int32_t packPicture(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                         std::int32_t)
{
    const RingCompleteWork* work = g_work;
    if (work == nullptr || message != kTiMsgUpdate || tiIsPartHidden(part) != 0 ||
        !gptTextureIsDrawable(work->packTexture))
        return 0;
    float position[3] = {};
    tiGetPartWorldPosition(part, position);
    const float shade = work->available[kRingPackChoice] != 0 ? 1.0f : 0.3f;
    sysDrawUV(work->packTexture, position[0], position[1], position[0] + tiGetPartWidth(part),
              position[1] + tiGetPartHeight(part), 0.0f, 0.0f, kPackU, kPackV, position[2], shade, shade, shade,
              tiGetPartAlpha(part));
    return 0;
}

void ready(RingCompleteWork* work, TiLayout* layout)
{
    work->layout = layout;
    TiPart* time = tiFindLayoutPart(layout, "Time");
    if (work->timed != 0) {
        tiShowPart(time);
        work->remainingUs = kRingTimeUs;
        // The countdown subtracts the time since this stamp, so it has to start here; left at
        // zero, the first frame would take the whole frame clock off the minute.
        work->lastTimeUs = gfxGetFrameTimeUs();
    } else {
        tiHidePart(time);
    }
    tiSetPartCallback(tiFindLayoutPart(layout, "CardCg"), packPicture);
    // Each stone choice is worth exactly one stone, the same amount grant adds.
    for (std::int32_t stone = 0; stone < 5; ++stone)
        tiSetPartNumber(stoneNumberPart(work, stone), 1, 0);
    const std::int32_t rings = dbGetSystemParam(2);
    // The count comes from the save: the prize stops at the ends of its range.
    work->prize = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{rings} * 100 + 100, INT32_MIN, INT32_MAX));
    tiSetPartNumber(tiFindLayoutPart(layout, "KosPNam"), static_cast<std::uint32_t>(work->prize), 0);
    // The last digit of the ring count picks one of ten packs: 0 rings gives pack 40, 23 rings
    // gives pack 43.
    work->packId = static_cast<std::uint32_t>(rings % 10 + 40);
    char path[64];
    if (dbPathGetCardPackageOf(dbGetCardPacRootData(work->packId), path, sizeof path))
        work->packTexture = gptCreateTextureLoadTid(kArchiveGame, path, path, 0, 0, 0);
    // Owning the pack is what makes it a choice: the pack stock says.
    work->available[kRingPackChoice] = vxPackStockCount(work->packId) > 0 ? 1 : 0;
    // Stones are numbered 0 to 4 in the save but are choices 1 to 5 here, hence the offset by one
    // wherever the two meet.
    for (std::int32_t stone = 0; stone < 5; ++stone)
        work->available[1 + stone] = dbGetStone(stone) < kStoneLimit ? 1 : 0;
    // The currency can always be taken, which the timeout relies on when it picks this choice
    // without checking.
    work->available[kRingCurrencyChoice] = 1;
    VxSetBgEffect(kBgEffectRingSlot, kRingEffect);
}

// Common end of the timeout, the button and the tap. Leaving kRingChoose is what makes later
// touches and pad input ignored.
void decide(RingCompleteWork* work)
{
    tiDisableLayoutInput(work->layout);
    work->step = kRingDecided;
}

// One frame of choosing: the clock first, then the greying of full stones, then the pad. The clock
// also runs while the layout is not yet open, although the pad is not read then.
void choose(RingCompleteWork* work)
{
    const std::uint64_t now = gfxGetFrameTimeUs();
    if (work->timed != 0) {
        work->remainingUs -= static_cast<std::int64_t>(now - work->lastTimeUs);
        work->lastTimeUs = now;
        if (work->remainingUs <= 0) {
            work->remainingUs = 0;
            work->cursor = kRingCurrencyChoice;
            decide(work);
        }
        const std::int64_t seconds = work->remainingUs / 1000000;
        // Minutes go into the hundreds so that the number reads as a clock: 60 seconds gives 100,
        // 59 seconds gives 59.
        tiSetPartNumber(tiFindLayoutPart(work->layout, "Time"), static_cast<std::uint32_t>(seconds / 60 * 100 + seconds % 60),
                        0);
    }
    for (std::int32_t stone = 0; stone < 5; ++stone)
        if (work->available[1 + stone] == 0) {
            tiSetPartColor(choicePart(work, 1 + stone), 0.5f, 0.5f, 0.5f);
            tiSetPartColor(stoneNumberPart(work, stone), 0.5f, 0.5f, 0.5f);
        }
    // The timeout above may already have decided in this very frame; without this check a button
    // press could replace its choice.
    if (work->step != kRingChoose || tiGetLayoutState(work->layout) != kTiLayoutOpen)
        return;
    const VxPadState* pad = VxPad_Get(0);
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0) {
        if (work->available[work->cursor] != 0) {
            tiLayoutClose(work->layout);
            decide(work);
            return;
        }
        wndPlaySound(6);
    } else if (VxPad_IsRepeat(pad, kPadRight) != 0) {
        work->cursor = (work->cursor + 1) % kRingChoices;
        wndPlaySound(3);
    } else if (VxPad_IsRepeat(pad, kPadLeft) != 0) {
        // Adding kRingChoices first keeps the remainder from going negative: from 0 the cursor
        // goes to (0 + 7 - 1) % 7 = 6.
        work->cursor = (work->cursor + kRingChoices - 1) % kRingChoices;
        wndPlaySound(3);
    }
    keyGuideRequest(0);
    keyGuideRequest(34);
    VxDrawCursorHighlight(choicePart(work, work->cursor));
}

// Pays out the choice under the cursor. The prize and pack were fixed when the layout was built,
// so counting the ring here cannot change them. Cursor 3, for example, adds one of stone 2.
void grant(RingCompleteWork* work)
{
    VxSetBgEffect(kBgEffectRingSlot, nullptr);
    if (work->cursor == kRingPackChoice)
        vxPackStockAdd(work->packId, 1);
    else if (work->cursor == kRingCurrencyChoice)
        dbAddRubp(work->prize);
    else
        dbAddStone(work->cursor - 1, 1);
    VxTrophyCountParam2();
    dbClearPrizeBits();
}

// Called once per after-draw event, and does at most one step each time. Grant and close are each
// left in the same call that performs them, so the reward is paid once; kRingClosing then idles
// until the layout is destroyed.
void step(RingCompleteWork* work)
{
    switch (work->step) {
    case kRingChoose:
        choose(work);
        return;
    case kRingDecided:
        wndPlaySound(0);
        // The countdown's two fields are reused from here on for the two-second wait before the
        // grant.
        work->lastTimeUs = gfxGetFrameTimeUs();
        work->remainingUs = kRingGrantWaitUs;
        tiDisableLayoutInput(work->layout);
        work->step = kRingWait;
        return;
    case kRingWait:
        if (static_cast<std::int64_t>(gfxGetFrameTimeUs() - work->lastTimeUs) >= work->remainingUs)
            work->step = kRingGrant;
        return;
    case kRingGrant:
        grant(work);
        work->step = kRingClose;
        return;
    case kRingClose:
        tiCloseLayoutNow(work->layout);
        work->result = kRingTaken;
        work->step = kRingClosing;
        return;
    default:
        return;
    }
}

// Pressing a choice only moves the cursor to it; a tap also takes it, or plays the refusal sound
// if it is unavailable. The press shading is applied in every step, even after the choice is made.
void press(RingCompleteWork* work, const TiTouchRecord* touch)
{
    VxShadePress(touch, 0.5f);
    if (work->step != kRingChoose)
        return;
    for (std::int32_t choice = 0; choice < kRingChoices; ++choice) {
        if (!tiPartNameIs(touch->part, kRingChoiceParts[choice]))
            continue;
        if (touch->phase == kTiTouchPressed) {
            work->cursor = choice;
        } else if (touch->phase == kTiTouchTapped) {
            work->cursor = choice;
            if (work->available[choice] != 0)
                decide(work);
            else
                wndPlaySound(6);
        }
        return;
    }
}

// The layout is gone, or never came: the opener's poll goes on.
void finish(RingCompleteWork* work, bool built)
{
    work->done = 1;
    work->layout = nullptr;
    if (work->packTexture != nullptr)
        gptReleaseTexture(work->packTexture);
    work->packTexture = nullptr;
    // Without a built layout grant never runs, so the ring's background effect slot is cleared
    // here instead.
    if (!built) {
        VxSetBgEffect(kBgEffectRingSlot, nullptr);
        partShiftEffectEnd();
    }
}

} // namespace

// Does nothing when a screen is already open or any of the six bits is missing. A failed load
// still leaves a finished work with result 0 for the poll to collect.
void VxRingCompleteOpen(std::int32_t timed)
{
    if (g_work != nullptr)
        return;
    for (std::int32_t bit = 0; bit < kPrizeBitCount; ++bit)
        if (!dbTestPrizeBit(bit))
            return;
    g_work = static_cast<RingCompleteWork*>(
        mgsMemAlloc(sizeof(RingCompleteWork), 0, 0, "Root\\GameLayer\\Member\\kavrell\\RingComplete\\RingComplete"));
    if (g_work == nullptr)
        return;
    // Zero is a meaningful start: step kRingChoose, the cursor on the pack, and a null layout that
    // holds back step until the built event.
    std::memset(static_cast<void*>(g_work), 0, sizeof *g_work);
    g_work->timed = timed;
    if (tilLoad(kArchiveGame, kLayoutFile, kPriority, RingComplete_CallbackFunc,
                reinterpret_cast<std::intptr_t>(g_work)) == nullptr) {
        diagPrint("VxRingCompleteOpen : Layout Load Error !!\n");
        finish(g_work, false);
    }
}

std::int32_t VxRingCompletePoll() { return VxScreenPoll(g_work, &RingCompleteWork::done, &RingCompleteWork::result); }

RingCompleteWork* VxRingCompleteGetWork() { return g_work; }

std::int32_t RingComplete_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart*)
{
    auto* work = reinterpret_cast<RingCompleteWork*>(user);
    // Events carrying a work other than the current one are dropped, so a late layout cannot touch
    // a newer screen.
    if (work == nullptr || work != g_work)
        return 0;
    // Handled ahead of the common events so that the cleanup cannot be swallowed by them. A work
    // whose layout was never set counts as not built.
    if (event == kTiEventDestroyed) {
        finish(work, layout != nullptr && work->layout != nullptr);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    switch (event) {
    case kTiEventTouch:
        if (argument != nullptr)
            press(work, static_cast<const TiTouchRecord*>(argument));
        break;
    case kTiEventBuilt:
        ready(work, layout);
        break;
    case kTiEventAfterDraw:
        if (work->layout != nullptr)
            step(work);
        break;
    default:
        break;
    }
    return 0;
}
