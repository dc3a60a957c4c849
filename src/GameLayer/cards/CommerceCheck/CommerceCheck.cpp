/*
 * Runs the receive screen as a state machine that takes one step after each draw of its layout.
 * CommerceCheck allocates the single work and starts the load; the layout's events then create the
 * logs, drive step() and finally reach finish(), which frees the logs and goes back to the opener.
 * A package passes through grant, save, box and shortfall, skipping what does not apply, and then
 * nextPackage looks for another. Counting and granting are left to VxCC_ContentsGetCheck and
 * VxCC_ContentsGet. All state lives in g_work, so one screen can be open at a time.
 */
#include "GameLayer/cards/CommerceCheck/CommerceCheck.h"

#include <cstring>

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/CommerceCheck/VxContents.h"
#include "GameLayer/cards/RingComplete/RingComplete.h"
#include "GameLayer/cards/Utility/VxLogWork.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/StoreItems.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

namespace {

constexpr const char* kLayoutFile = "/TI_GUI/CommerceCheck.cl3";
constexpr const char* kBackground = "/Kosuri/MonsterSelectBG.CL3";
constexpr std::int32_t kPriority = -4510;
constexpr std::int32_t kSaveBusy = 0;

// Null when no screen is open. For the shop it outlives the layout, so a closed screen still
// blocks a new one until it has been polled.
CommerceCheckWork* g_work = nullptr;

const char* vx(std::int32_t n)
{
    const char* text = dbGetStrVx(n);
    return text != nullptr ? text : "";
}

void showText(CommerceCheckWork* work, const char* text)
{
    tiSetPartText(tiFindLayoutPart(work->layout, "Text"), text, 0);
}

// One step of the system area's autosave: true once it has answered. The
// save has no end of its own when the memory card service is not there: past
// the wait limit it is given up like a failed save.
bool saveStep(CommerceCheckWork* work)
{
    if (mcAutoSaveSystemData() != kSaveBusy) {
        work->saveFrames = 0;
        return true;
    }
    if (++work->saveFrames < kWaitLimitFrames)
        return false;
    diagPrint("CommerceCheck : AutoSave Timeout !!\n");
    // Both ways out set the count back to 0, so the next save of the same screen gets the full
    // wait again.
    work->saveFrames = 0;
    return true;
}

bool boxClosed() { return VxMessageBoxGetWork() == nullptr; }

void freeWork()
{
    if (g_work == nullptr)
        return;
    mgsMemFree(g_work);
    g_work = nullptr;
}

// The layout is gone (or never came): the logs and the background go, and
// the opener hears of it.
void finish(CommerceCheckWork* work, bool built)
{
    VxLogFree(work->limitsLog);
    VxLogFree(work->grantLog);
    work->limitsLog = nullptr;
    work->grantLog = nullptr;
    work->layout = nullptr;
    VxSetBgEffect(kBgEffectScreenSlot, nullptr);
    work->closed = 1;
    if (!built) {
        // Nothing will end the transition effect that covers the screen.
        work->closeResult = kCommerceCancelled;
        partShiftEffectEnd();
    }
    // The work is freed before the part changes, so g_work is already null when the next part
    // starts. For the shop it stays, with closed set for the poll.
    switch (work->opener) {
    case kCommerceFromPart5:
        freeWork();
        partShift(kPartOpeningMovie, 0, nullptr);
        return;
    case kCommerceFromOtherPart:
        freeWork();
        partReturn();
        return;
    default:
        return;
    }
}

void openPackageBox(CommerceCheckWork* work, std::int32_t first, std::int32_t second, std::int32_t count,
                    std::int32_t third)
{
    VxMessageBoxOpenEx(kVxMessageBoxOk, 0, 0, 0, 0, 0, 0, "%s%s%s%d%s", vx(first), VxCCPackageName(work->package),
                       vx(second), count, vx(third));
}

// Searches on from packageIndex and leaves it on the package found; kCommercePackageDone moves it
// on, or the same package would be taken again. With 4 rows and a start at 1 it looks at rows 1, 2
// and 3, then sets kCommerceAllDone.
void nextPackage(CommerceCheckWork* work)
{
    const std::uint32_t count = storeItemCount();
    for (; work->packageIndex >= 0 && static_cast<std::uint32_t>(work->packageIndex) < count; ++work->packageIndex) {
        VxLogClear(work->limitsLog);
        VxLogClear(work->grantLog);
        const std::uint8_t* package = storeItemGet(static_cast<std::uint32_t>(work->packageIndex));
        const std::int32_t units = VxCCUnitsToDeliver(static_cast<std::uint32_t>(work->packageIndex), package);
        if (package == nullptr || units <= 0)
            continue;
        // The pointer is kept across frames and read again for the grant and both boxes, so the
        // record must stay in place until the package is done.
        work->package = package;
        work->units = units;
        work->receivable = VxCC_ContentsGetCheck(package, units, work->limitsLog);
        work->state = kCommerceGrant;
        return;
    }
    work->state = kCommerceAllDone;
}

void step(CommerceCheckWork* work)
{
    switch (work->state) {
    case kCommerceStart:
        if (!dbGetSystemFlag(0)) {
            work->state = kCommerceAllDone;
            return;
        }
        showText(work, vx(3));
        nextPackage(work);
        return;
    case kCommerceNextPackage:
        nextPackage(work);
        return;
    case kCommerceGrant:
        if (work->receivable >= 1) {
            VxCC_ContentsGet(work->package, work->receivable, work->grantLog);
            // The log tells whether anything arrived. A level item that does not raise the level
            // writes no line, and then there is nothing to save or announce.
            work->state = work->grantLog != nullptr && work->grantLog->count > 0 ? kCommerceSaveGrant : kCommerceShortfall;
        } else {
            work->state = kCommerceShortfall;
        }
        return;
    case kCommerceSaveGrant:
        // The save comes before the box, so the grant has been stored, or its save given up, by
        // the time the player reads of it.
        if (!saveStep(work))
            return;
        openPackageBox(work, 11, 12, work->receivable, 13);
        ++work->received;
        work->state = kCommerceGrantBox;
        return;
    case kCommerceGrantBox:
        if (boxClosed())
            work->state = kCommerceShortfall;
        return;
    case kCommerceShortfall:
        // With 5 units due and 3 receivable the box reports 2. With none receivable the grant is
        // skipped and the whole amount is reported.
        if (work->receivable < work->units) {
            openPackageBox(work, 14, 15, work->units - work->receivable, 16);
            work->state = kCommerceShortfallBox;
        } else {
            work->state = kCommercePackageDone;
        }
        return;
    case kCommerceShortfallBox:
        if (boxClosed())
            work->state = kCommercePackageDone;
        return;
    case kCommercePackageDone:
        ++work->packageIndex;
        work->state = kCommerceNextPackage;
        return;
    case kCommerceAllDone:
        work->state = work->received < 1 ? kCommerceRing : kCommerceSaveAll;
        return;
    case kCommerceSaveAll:
        if (saveStep(work))
            work->state = kCommerceClearText;
        return;
    case kCommerceClearText:
        showText(work, " ");
        work->state = kCommerceRing;
        return;
    case kCommerceRing:
        // The states that follow are still stepped by this layout's draw events, so
        // tiCloseLayoutNow comes only after the ring screen has ended.
        tiLayoutClose(work->layout);
        VxRingCompleteOpen(0);
        work->state = kCommerceRingWait;
        return;
    case kCommerceRingWait:
        if (VxRingCompletePoll() != 1)
            work->state = kCommerceClose;
        return;
    case kCommerceClose:
        tiCloseLayoutNow(work->layout);
        // This value has no case of its own, so further draws fall into default and the close is
        // not asked for twice.
        work->state = kCommerceClose + 1; // waits for the layout's end
        return;
    default:
        return;
    }
}

} // namespace

bool VxContentsReceivePart(std::int32_t, void*)
{
    CommerceCheck(kCommerceFromPart5);
    return true;
}

TI_LOAD_HANDLE* CommerceCheck(std::int32_t opener)
{
    if (g_work != nullptr)
        return nullptr;
    g_work = static_cast<CommerceCheckWork*>(
        mgsMemAlloc(sizeof(CommerceCheckWork), 0, 0, "Root\\GameLayer\\Member\\kavrell\\CommerceCheck\\CommerceCheck"));
    if (g_work == nullptr)
        return nullptr;
    // Zeroing gives kCommerceStart, closeResult 0 and null logs and layout, the state finish()
    // meets when the load fails.
    std::memset(static_cast<void*>(g_work), 0, sizeof *g_work);
    g_work->opener = opener;
    CommerceCheckWork* work = g_work;
    TI_LOAD_HANDLE* handle = tilLoad(kArchiveGame, kLayoutFile, kPriority, CommerceCheck_CallbackFunc,
                                     reinterpret_cast<std::intptr_t>(work));
    if (handle == nullptr) {
        diagPrint("CommerceCheck : Layout Load Error !!\n");
        // For the two part openers finish() has freed the work, so it must not be used below. The
        // shop's work stays, marked cancelled, for its poll.
        finish(work, false);
    }
    return handle;
}

std::int32_t CommercePoll()
{
    return VxScreenPoll(g_work, &CommerceCheckWork::closed, &CommerceCheckWork::closeResult);
}

CommerceCheckWork* CommerceCheckGetWork() { return g_work; }

std::int32_t CommerceCheck_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                        TiPart*)
{
    auto* work = reinterpret_cast<CommerceCheckWork*>(user);
    if (work == nullptr || work != g_work)
        return 0;
    if (event == kTiEventDestroyed) {
        // A layout destroyed before kTiEventBuilt never set work->layout, so it counts as not
        // built: the result is cancelled and the transition effect is ended.
        finish(work, layout != nullptr && work->layout != nullptr);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    switch (event) {
    case kTiEventTouch: {
        const auto* touch = static_cast<const TiTouchRecord*>(argument);
        if (touch == nullptr)
            break;
        VxShadePress(touch, 0.5f);
        if (touch->phase == kTiTouchTapped && tiPartNameIs(touch->part, "cancel")) {
            // finish() leaves closeResult alone for a built layout, so the value set here lasts
            // until the poll.
            work->closeResult = kCommerceCancelled;
            tiCloseLayoutNow(layout);
        }
        break;
    }
    case kTiEventBuilt:
        work->layout = layout;
        work->limitsLog = VxLogWorkCreate(kCommerceLogSize);
        work->grantLog = VxLogWorkCreate(kCommerceLogSize);
        if (work->limitsLog == nullptr || work->grantLog == nullptr) {
            tiCloseLayoutNow(layout);
            break;
        }
        work->packageIndex = 1;
        work->received = 0;
        showText(work, vx(3));
        VxSetBgEffect(kBgEffectScreenSlot, kBackground);
        work->state = kCommerceStart;
        break;
    case kTiEventAfterDraw:
        if (work->layout != nullptr && work->limitsLog != nullptr)
            step(work);
        break;
    default:
        break;
    }
    return 0;
}
