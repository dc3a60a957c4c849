// The layouts of the message window and the text log over the state that
// TextLog.cpp keeps: both show a string built there in their "text" part and
// run their requests, arrows and input in their layout callbacks.
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/system/BootSteps.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

namespace {

constexpr std::uint32_t kPadStart = 0x10;

// Borrowed from msgWindowStart's caller and may be null. It must outlive the message layout, whose
// destroy event still writes to it.
BootScreenLink* g_link = nullptr;

// Shows what msgWindowStep last wrote and does not step the queue itself, so the counters do not
// depend on how often the part updates.
std::int32_t windowTextCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    if (message == kTiMsgUpdate && tiIsPartHidden(part) == 0)
        tiSetPartText(part, textLogState().windowText, 0);
    return 0;
}

// Building the view here also refreshes logAtTop for the arrows and the scrolling; while the part
// is hidden, the flag keeps its last value.
std::int32_t logTextCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    if (message == kTiMsgUpdate && tiIsPartHidden(part) == 0)
        tiSetPartText(part, textLogBuildView(), 0);
    return 0;
}

// Both 0 (shown to the end) and -1 (primed or unused) count as finished.
bool queueRunOut()
{
    for (std::int32_t frames : textLogState().queueFrames)
        if (frames > 0)
            return false;
    return true;
}

void messageWindowFrame(TiLayout* layout)
{
    TextLogState& s = textLogState();
    TiPart* base = tiFindLayoutPart(layout, "base");
    TiPart* text = tiFindLayoutPart(layout, "text");
    if (s.windowOpenRequest != 0) {
        s.windowOpenRequest = 0;
        tiShowPart(base);
        tiShowPart(text);
        s.windowShown = 1;
    }
    // Runs even while the window is hidden, so queued lines expire unseen. The answer is not
    // needed because the text part reads windowText directly.
    msgWindowStep();
    // The delay counts only while the queue is idle; a new line suspends it. A delay of 2 takes
    // two frames to reach 0 and hides the window on the third, while a negative one matches
    // neither branch and keeps it open.
    if (s.windowClosePending != 0 && s.windowShown != 0 && queueRunOut()) {
        if (s.windowCloseDelay > 0) {
            --s.windowCloseDelay;
        } else if (s.windowCloseDelay == 0) {
            tiHidePart(base);
            tiHidePart(text);
            s.windowShown = 0;
            s.windowClosePending = 0;
            // Expires the lines just shown, so the next message starts at the top instead of below
            // them.
            textLogPrimeQueue();
        }
    }
}

void textLogFrame(TiLayout* layout)
{
    TextLogState& s = textLogState();
    if (s.logOpenRequest != 0) {
        s.logOpenRequest = 0;
        tiSendLayoutMessage(layout, kTiMsgShow, nullptr);
        // Comes after the show message, which goes to the whole layout.
        tiHidePart(tiFindLayoutPart(layout, "systemwindow"));
        s.logShown = 1;
    } else if (s.logCloseRequest != 0) {
        s.logCloseRequest = 0;
        tiSendLayoutMessage(layout, kTiMsgHide, nullptr);
        s.logShown = 0;
    }
    tiShowPartIf(tiFindLayoutPart(layout, "yajirusi under"), s.logShown != 0 && s.logScroll > 0);
    tiShowPartIf(tiFindLayoutPart(layout, "yajirusi top"), s.logShown != 0 && s.logAtTop == 0);

    // One close request a press: the latch holds until every close key is up.
    const bool down = VxPad_IsHeld(VxPad_Get(0), vxPadCancelMask | kPadStart) != 0 || mouseStateGet().held[1] != 0;
    // The latch follows the keys even while the log is closed, so a key already held when the log
    // opens does not close it at once. The request set here is carried out on the next frame.
    if (down && s.inputLatch == 0 && s.logShown != 0) {
        textLogRequestClose();
        // The log opens at the newest entry next time.
        s.logScroll = 0;
    }
    s.inputLatch = down ? 1 : 0;
}

// Reacts to the press alone, so one touch scrolls by one entry: the lower area toward newer, the
// upper toward older.
void touchLog(const TiTouchRecord* touch)
{
    if (touch == nullptr || touch->phase != kTiTouchPressed || textLogState().logShown == 0)
        return;
    if (tiPartNameIs(touch->part, "touch under"))
        textLogScroll(-1);
    else if (tiPartNameIs(touch->part, "touch top"))
        textLogScroll(1);
}

// The flag is left set because both layouts have to see it. True tells the caller to skip its
// frame work on the layout just closed.
bool endRequested(TiLayout* layout)
{
    if (textLogState().endRequest == 0)
        return false;
    tiCloseLayoutNow(layout);
    return true;
}

} // namespace

void msgWindowStart(BootScreenLink* link)
{
    // A null link starts the windows without any check.
    if (link != nullptr && (link->open != 0 || link->ready == 0))
        return;
    g_link = link;
    TextLogState& s = textLogState();
    // Has to be cleared before loading, or an earlier msgWindowEnd would close the new layouts at
    // their first after-draw event.
    s.endRequest = 0;
    tilLoad(kArchiveGame, "/vorlanth/TI_GUI/message.CL3", -5010, msgWindowLayoutCallback,
            reinterpret_cast<std::intptr_t>(&s));
    tilLoad(kArchiveGame, "/vorlanth/TI_GUI/sys_textlog.CL3", -5000, textLogLayoutCallback,
            reinterpret_cast<std::intptr_t>(&s));
    // Lines queued before the start are expired here, since addEntry cleared queuePrimed; their
    // log entries remain.
    if (s.queuePrimed == 0)
        textLogPrimeQueue();
}

// Each layout closes itself at its next after-draw event.
void msgWindowEnd() { textLogState().endRequest = 1; }

std::int32_t msgWindowLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t, TiPart*)
{
    switch (event) {
    case kTiEventBuilt:
        tiHidePart(tiFindLayoutPart(layout, "base"));
        tiHidePart(tiFindLayoutPart(layout, "text"));
        tiSetPartCallback(tiFindLayoutPart(layout, "text"), windowTextCallback);
        // From here until the destroy event open stays 1, which makes msgWindowStart refuse a
        // second start with this link.
        if (g_link != nullptr) {
            g_link->open = 1;
            g_link->ready = 0;
        }
        break;
    case kTiEventAfterDraw:
        if (!endRequested(layout))
            messageWindowFrame(layout);
        break;
    case kTiEventDestroyed:
        textLogState().windowShown = 0;
        if (g_link != nullptr) {
            g_link->open = 0;
            g_link->done = 1;
        }
        break;
    default: break;
    }
    return 0;
}

std::int32_t textLogLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t, TiPart*)
{
    switch (event) {
    case kTiEventTouch: touchLog(static_cast<const TiTouchRecord*>(argument)); break;
    case kTiEventBuilt:
        // Stays hidden until textLogFrame handles an open request.
        tiSendLayoutMessage(layout, kTiMsgHide, nullptr);
        tiSetPartCallback(tiFindLayoutPart(layout, "text"), logTextCallback);
        break;
    case kTiEventAfterDraw:
        if (!endRequested(layout))
            textLogFrame(layout);
        break;
    // Without this, textLogRequestOpen would ignore requests after a restart, taking the log as
    // still shown.
    case kTiEventDestroyed: textLogState().logShown = 0; break;
    default: break;
    }
    return 0;
}
