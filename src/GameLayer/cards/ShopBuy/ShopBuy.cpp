/*
 * Asks for a quantity between 1 and a maximum and hands back a confirm or a cancel. VxShopBuyOpen
 * creates the one shared work and loads the layout; the callback then takes taps and runs
 * everyFrame after each draw, which shows the totals, reads the pad and moves the step. Step 0 is
 * choosing, 100 and 110 show the limit message, 200 and 210 ask about tickets, and 1000 is
 * closing. The price is not charged here: that is left to the opener once VxShopBuyPoll returns,
 * and only tickets are spent inside the dialog.
 */
#include "GameLayer/cards/ShopBuy/ShopBuy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kArchive = 2;
constexpr const char* kShopBuyLayoutFile = "/TI_GUI/ShopBuy.cl3";
constexpr std::int32_t kShopBuyPriority = -100002;
constexpr std::uint32_t kPadUp = 0x1, kPadDown = 0x2, kPadLeft = 0x4, kPadRight = 0x8;
constexpr std::int32_t kShopBuySoundDecide = 0, kSoundCursor = 3, kSoundBuzzer = 6;
constexpr std::int32_t kTicketText = 116, kTicketTextEnd = 117;

ShopBuyWork* g_shopBuyWork = nullptr;

TiPart* shopBuyPart(TiLayout* layout, const char* name) { return tiFindLayoutPart(layout, name); }

std::int32_t ticketCount()
{
    const OwnedEntry* entry = dbGetOwnedEntry(kShopBuyTicketItem);
    return entry != nullptr ? entry->count : 0;
}

// A hold counter steps the count on its first frame and every third frame from the 21st.
bool holdSteps(std::int32_t held) { return held == 1 || (held > 20 && held % 3 == 0); }

// A layout that never got built counts as cancelled. The work itself stays, so the poll can still
// read the answer.
void shopBuyFinish(ShopBuyWork* work, bool built)
{
    if (!built)
        work->result = kShopBuyCancelled;
    work->layout = nullptr;
    work->done = 1;
}

// Shows the numbers first and reads the pad afterwards, so a changed count appears on the next
// frame. The step switch comes last and can act on a step set by the pad in the same frame.
void everyFrame(ShopBuyWork* work, TiLayout* layout)
{
    const bool scratch = work->kind == kShopBuyScratch;
    if (work->step == 0) {
        keyGuideRequest(scratch ? 1 : 0);
        keyGuideRequest(36);
        keyGuideRequest(11);
    }
    const std::int64_t funds = scratch ? dbGetRubp() : dbGetMoney();
    tiSetPartNumber(shopBuyPart(layout, "AllNum"), static_cast<std::uint32_t>(funds), 0);
    // Taken in 64 bits: 1000000 each for 5000 pieces is 5000000000, which is shown as 4294967295
    // instead of a wrapped number.
    const std::int64_t total = static_cast<std::int64_t>(work->unitPrice) * work->count;
    tiSetPartNumber(shopBuyPart(layout, "UseNum"), static_cast<std::uint32_t>(std::clamp<std::int64_t>(total, 0, 0xFFFFFFFF)),
                    0);
    tiSetPartNumber(shopBuyPart(layout, "CountNum"), static_cast<std::uint32_t>(work->count), 0);
    // The hold counters advance only inside this block, so they stand still while a message box is
    // up.
    if (work->step == 0 && tiGetLayoutState(layout) == kTiLayoutOpen) {
        const VxPadState* pad = VxPad_Get(0);
        // The count is changed first and checked afterwards, so it may briefly be 0 or one past
        // the maximum until VxShopBuyStepCount corrects it. Right is tested first and wins when
        // both directions are held.
        if (VxPad_IsRepeat(pad, kPadRight) || holdSteps(work->holdR)) {
            ++work->count;
            VxShopBuyStepCount(layout);
        } else if (VxPad_IsRepeat(pad, kPadLeft) || holdSteps(work->holdL)) {
            --work->count;
            VxShopBuyStepCount(layout);
        } else if (VxPad_IsTriggered(pad, kPadUp)) {
            // Up jumps to the maximum. Pressed again there, it steps one past on purpose: with a
            // maximum of 5 the count becomes 6, and VxShopBuyStepCount puts it back to 5 with the
            // buzzer and, when scratching, the limit message.
            if (work->count != work->maximum) {
                work->count = std::max(work->maximum, 1);
                wndPlaySound(kSoundCursor);
            } else {
                work->count = work->maximum + 1;
                VxShopBuyStepCount(layout);
            }
        } else if (VxPad_IsTriggered(pad, kPadDown)) {
            if (work->count < 2) {
                wndPlaySound(kSoundBuzzer);
            } else {
                work->count = 1;
                wndPlaySound(kSoundCursor);
            }
        }
        // Counted after the test above, so the 1 set by a press is seen once. A counter that was
        // zeroed stays at 0 until the next press.
        if (work->holdR > 0)
            ++work->holdR;
        if (work->holdL > 0)
            ++work->holdL;
    }
    if (scratch) {
        TiPart* skip = shopBuyPart(layout, "SkipScratch");
        // One ticket is needed per card: 3 tickets with a count of 4 dim the button, and
        // shopBuyPress refuses the tap by the same test.
        if (ticketCount() < work->count) {
            tiSetPartColor(skip, 0.5f, 0.5f, 0.5f);
        } else {
            tiSetPartColor(skip, 1.0f, 1.0f, 1.0f);
            tiSetPartNumber(shopBuyPart(layout, "SkipScratchNum"), static_cast<std::uint32_t>(ticketCount()), 0);
        }
    }

    // Each message box has one step that opens it and one that waits, so it is opened once and not
    // on each frame.
    switch (work->step) {
    case 100:
        tiSetPartColor(shopBuyPart(layout, "R"), 1.0f, 1.0f, 1.0f);
        tiSetPartColor(shopBuyPart(layout, "L"), 1.0f, 1.0f, 1.0f);
        VxMessageBoxOpen(kVxMessageBoxOk, "%s", work->message);
        work->step = 110;
        break;
    case 110:
        if (VxMessageBoxResult() == 0)
            break;
        tiEnableLayoutInput(layout);
        work->step = 0;
        break;
    case 200: {
        const char* head = dbGetStrVx(kTicketText);
        const char* tail = dbGetStrVx(kTicketTextEnd);
        VxMessageBoxOpen(kVxMessageBoxYesNo, "%s%d%s", head != nullptr ? head : "", static_cast<int>(work->count),
                         tail != nullptr ? tail : "");
        work->step = 210;
        break;
    }
    case 210: {
        const std::int32_t answer = VxMessageBoxResult();
        if (answer == 0)
            break;
        if (answer == kVxMessageBoxYes) {
            // Tickets are taken only on yes, one per card, so a count of 4 takes 4. The count
            // still matches the earlier ticket check, because pad and taps are ignored outside
            // step 0.
            dbAddOwnedCount(kShopBuyTicketItem, -work->count);
            work->outFlags |= kShopBuySkipped;
            work->result = kShopBuyConfirmed;
            work->step = 1000;
            tiCloseLayoutNow(layout);
        } else {
            // Any other answer returns to choosing with the count unchanged and no ticket spent.
            tiEnableLayoutInput(layout);
            work->step = 0;
        }
        break;
    }
    default:
        break;
    }
}

void shopBuyPress(ShopBuyWork* work, TiLayout* layout, const TiTouchRecord* touch)
{
    TiPart* pressed = touch->part;
    // Handled before the step test, so that a release can still stop the counter when the dialog
    // is no longer in step 0.
    if (tiPartNameIs(pressed, "R") || tiPartNameIs(pressed, "L")) {
        std::int32_t& held = tiPartNameIs(pressed, "R") ? work->holdR : work->holdL;
        if (touch->phase == kTiTouchPressed)
            held = 1;
        else if (touch->phase == kTiTouchEnded)
            held = 0;
        return;
    }
    if (touch->phase != kTiTouchTapped || work->step != 0)
        return;
    if (tiPartNameIs(pressed, "cancel")) {
        // Step 1000 blocks further taps and frames, so the answer cannot change before the layout
        // is destroyed.
        work->result = kShopBuyCancelled;
        work->step = 1000;
        tiCloseLayoutNow(layout);
    } else if (tiPartNameIs(pressed, "OK")) {
        // A count past the maximum (a maximum of 0 leaves the count at 1) buys nothing.
        if (work->count > work->maximum) {
            wndPlaySound(kSoundBuzzer);
            return;
        }
        wndPlaySound(kShopBuySoundDecide);
        work->result = kShopBuyConfirmed;
        work->step = 1000;
        tiCloseLayoutNow(layout);
    } else if (tiPartNameIs(pressed, "SkipScratch") && work->kind == kShopBuyScratch) {
        // Both limits apply to skipping: enough tickets, and a count within the maximum.
        if (ticketCount() < work->count || work->count > work->maximum) {
            wndPlaySound(kSoundBuzzer);
            return;
        }
        tiDisableLayoutInput(layout);
        wndPlaySound(kShopBuySoundDecide);
        work->step = 200;
    }
}

} // namespace

// Null has two meanings. With a dialog already open or no memory, nothing was started; after a
// failed load the work exists and is already done, so the poll still has to collect its cancel.
TI_LOAD_HANDLE* VxShopBuyOpen(std::int32_t kind, std::int32_t unitPrice, std::int32_t maximum, const char* text,
                              const char* message)
{
    if (g_shopBuyWork != nullptr)
        return nullptr;
    g_shopBuyWork = static_cast<ShopBuyWork*>(
        mgsMemAlloc(sizeof(ShopBuyWork), 0, 0, "Root\\GameLayer\\Member\\kavrell\\ShopBuy\\ShopBuy"));
    if (g_shopBuyWork == nullptr)
        return nullptr;
    std::memset(static_cast<void*>(g_shopBuyWork), 0, sizeof *g_shopBuyWork);
    // Choosing starts at 1 even when the maximum is 0; the OK button refuses that case.
    g_shopBuyWork->count = 1;
    g_shopBuyWork->kind = kind;
    g_shopBuyWork->unitPrice = unitPrice;
    g_shopBuyWork->maximum = maximum;
    // Both texts are copied, so the caller may pass local buffers. Longer text is cut to the size
    // of the field.
    std::snprintf(g_shopBuyWork->text, sizeof g_shopBuyWork->text, "%s", text != nullptr ? text : "");
    std::snprintf(g_shopBuyWork->message, sizeof g_shopBuyWork->message, "%s", message != nullptr ? message : "");
    ShopBuyWork* work = g_shopBuyWork;
    TI_LOAD_HANDLE* handle =
        tilLoad(kArchive, kShopBuyLayoutFile, kShopBuyPriority, ShopBuy_CallbackFunc, reinterpret_cast<std::intptr_t>(work));
    if (handle == nullptr) {
        diagPrint("VxShopBuyOpen : Layout Load Error !!\n");
        shopBuyFinish(work, false);
    }
    return handle;
}

std::int32_t VxShopBuyPoll(std::int32_t* count, std::uint32_t* flags)
{
    if (g_shopBuyWork == nullptr)
        return 0;
    if (g_shopBuyWork->done != 1)
        return 1;
    // Written for a cancel too, with whatever count was last set, so the caller must look at the
    // result first.
    if (count != nullptr)
        *count = g_shopBuyWork->count;
    if (flags != nullptr)
        *flags = g_shopBuyWork->outFlags;
    return VxScreenPoll(g_shopBuyWork, &ShopBuyWork::done, &ShopBuyWork::result);
}

// Brings a count that was just changed back into range and plays the matching sound. With a
// maximum of 5, a count of 6 becomes 5 and 0 becomes 1, both with the buzzer, while 3 stays and
// gets the cursor sound.
void VxShopBuyStepCount(TiLayout* layout)
{
    ShopBuyWork* work = g_shopBuyWork;
    if (work == nullptr)
        return;
    if (work->count > work->maximum) {
        work->count = std::max(work->maximum, 1);
        wndPlaySound(kSoundBuzzer);
        // Selling passes no message and only gets the buzzer. For a scratch both holds are
        // cleared, since a button still held would otherwise go on stepping once the box is
        // closed.
        if (work->kind == kShopBuyScratch && work->message[0] != 0) {
            tiDisableLayoutInput(layout);
            work->holdR = work->holdL = 0;
            work->step = 100;
        }
    } else if (work->count <= 0) {
        work->count = 1;
        wndPlaySound(kSoundBuzzer);
    } else {
        wndPlaySound(kSoundCursor);
    }
}

ShopBuyWork* VxShopBuyGetWork() { return g_shopBuyWork; }

std::int32_t ShopBuy_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<ShopBuyWork*>(user);
    if (work == nullptr || work != g_shopBuyWork)
        return 0;
    // Comes before the common handler so the work is always marked done. The stored layout is
    // tested before shopBuyFinish clears it.
    if (event == kTiEventDestroyed) {
        shopBuyFinish(work, layout != nullptr && work->layout != nullptr);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        // Both kinds share one layout: each hides the other's label, and only scratching shows the
        // skip button.
        if (work->kind == kShopBuyScratch) {
            tiSelectPattern(shopBuyPart(layout, "OK"), 0);
            tiHidePart(shopBuyPart(layout, "Buy_Mozi"));
            tiShowPart(shopBuyPart(layout, "SkipScratch"));
        } else {
            tiSelectPattern(shopBuyPart(layout, "OK"), 1);
            tiHidePart(shopBuyPart(layout, "Kosuri_Mozi"));
        }
        tiSetPartText(shopBuyPart(layout, "Text"), work->text, 0);
        work->holdR = work->holdL = 0;
        work->step = 0;
        break;
    case kTiEventTouch:
        if (argument != nullptr && work->layout != nullptr)
            shopBuyPress(work, layout, static_cast<const TiTouchRecord*>(argument));
        break;
    case kTiEventAfterDraw:
        if (work->layout != nullptr && work->step != 1000)
            everyFrame(work, layout);
        break;
    default:
        break;
    }
    return 0;
}
