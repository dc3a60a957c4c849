/*
 * Runs the script's info notices as child tasks, each owning a record with its text and window.
 * advInfoCommand passes a command on to show, waitDismissal or resetRecord; show makes the task,
 * fills the record and opens the window, and the task ends itself once the window is no longer
 * open. The waiting mark set by waitDismissal is what advInfoWaiting reports. drawInfo paints the
 * darkening and the frame with the window's alpha, which advInfoSetAlpha changes.
 */
#include "GameLayer/adv/AdvInfoWindow.h"

#include <cstdio>

#include "GameLayer/adv/AdvManagerTasks.h"
#include "GameLayer/adv/AdvParts.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"

namespace {

constexpr float kCentreX = 960.0f, kCentreY = 540.0f;
constexpr float kScreenWidth = 1920.0f, kScreenHeight = 1080.0f;
constexpr std::int32_t kFrameKind = 4;
constexpr std::int32_t kTextColour = 18;
constexpr float kFontHeight = 60.0f;
constexpr float kLineSpacing = 4.0f;
constexpr float kTextY = 3.0f;
constexpr float kDarkening = 0.5f;
constexpr std::int32_t kRecordPriority = -1073741824;
constexpr std::uint32_t kPadExtra = 0x4000;
constexpr std::int32_t kSoundDecide = 0;
// The frame around the window: its growth, the cells' drawn size and the
// texture's rows and columns (the texture holds the frame at four times
// the drawn size).
constexpr float kFrameGrowX = 80.0f, kFrameGrowY = 40.0f;
constexpr float kCorner = 64.0f;

TaskManager* tasks() { return TaskRoots::manager; }

Task* managerTask() { return advGetManagerTask(kAdvSlotInfo); }

AdvInfoRecord* recordOf(const Task* task)
{
    return task != nullptr ? static_cast<AdvInfoRecord*>(tasks()->getTaskData(task)) : nullptr;
}

template <typename F>
void forEachRecord(F&& f)
{
    advForEachRecord<AdvInfoRecord>(kAdvSlotInfo, f);
}

void resetRecord(AdvInfoRecord& record)
{
    // The window goes first, because clearing the record drops the pointer to it and wipes the
    // text it was given.
    if (record.window != nullptr)
        wndDestroy(record.window);
    record = AdvInfoRecord{};
    record.id = -1;
}

bool advInfoNoAnimation(Wnd*, std::int32_t) { return true; }

// The darkening and, with the hub's parts texture, the nine-cell frame.
void drawInfo(Wnd* window)
{
    const float alpha = wndGetAlpha(window);
    if (alpha <= 0.0f)
        return;
    WndGraphics& graphics = wndGraphics();
    graphics.setScreenSpace(kScreenWidth, kScreenHeight);
    graphics.setCullMode(0);
    graphics.setDepthMode(0, false);
    const float black[4] = {0.0f, 0.0f, 0.0f, kDarkening * alpha};
    wndDrawRect(0.0f, 0.0f, kScreenWidth, kScreenHeight, black);
    if (advPartsTexture() != nullptr) {
        const WndFrameRecord& frame = *wndGetFrameRecord(window);
        // The frame grows evenly about its middle: a 600 x 200 window at (660, 440) gets a 680 x
        // 240 frame at (620, 420).
        const float w = frame.w + kFrameGrowX, h = frame.h + kFrameGrowY;
        const float x = frame.x + frame.w / 2 - w / 2, y = frame.y + frame.h / 2 - h / 2;
        const float a = alpha; // 255 x alpha of 255
        struct Cell {
            float x, y, w, h, u, v, uw, vh;
        };
        // Corners keep 64 x 64 while edges and middle stretch. For a 680 x 240 frame, r = 616, b =
        // 176, mw = 552 and mh = 112.
        const float r = w - kCorner, b = h - kCorner, mw = w - 2 * kCorner, mh = h - 2 * kCorner;
        const Cell cells[9] = {
            {0, 0, kCorner, kCorner, 3396, 16, 256, 256},    {kCorner, 0, mw, kCorner, 3652, 16, 32, 256},
            {r, 0, kCorner, kCorner, 3692, 16, 256, 256},    {0, kCorner, kCorner, mh, 3396, 272, 256, 32},
            {kCorner, kCorner, mw, mh, 3656, 272, 32, 32},   {r, kCorner, kCorner, mh, 3692, 272, 256, 32},
            {0, b, kCorner, kCorner, 3396, 312, 256, 256},   {kCorner, b, mw, kCorner, 3656, 312, 32, 256},
            {r, b, kCorner, kCorner, 3692, 312, 256, 256},
        };
        for (const Cell& c : cells)
            advDrawParts(x + c.x, y + c.y, c.w, c.h, c.u, c.v, c.uw, c.vh, a);
    }
    graphics.setDepthMode(4, true);
}

std::int32_t infoWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message == kWndMsgFrameDrawn)
        drawInfo(window);
    return 0;
}

std::int32_t infoTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* record = static_cast<AdvInfoRecord*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        record = static_cast<AdvInfoRecord*>(
            GameMemory::allocInterfaceTop(sizeof(AdvInfoRecord), manager->getTaskName(task)));
        if (record == nullptr)
            return kTaskResultContinue; // without a record it ends on its first frame
        *record = AdvInfoRecord{};
        // Nothing rules out 0 as an id, so a record that show has not named yet must not hold it,
        // or advInfoFind(0) would match.
        record->id = -1;
        manager->setTaskData(task, record);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (record != nullptr) {
            resetRecord(*record);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(record);
        }
        return kTaskResultContinue;
    default:
        // The window must be there by the first ordinary frame, so show opens it in the same call
        // that creates the task.
        return record != nullptr && wndIsOpen(record->window) ? kTaskResultContinue : kTaskResultEnd;
    }
}

bool decideHeld() { return VxPad_IsHeld(VxPad_Get(0), vxPadDecideMask) != 0; }

bool dismissPressed()
{
    return VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask | kPadExtra) != 0 ||
           pointerGetState(0, nullptr, nullptr) != 0;
}

int show(std::int32_t id, const char* text, float width, float height)
{
    if (advInfoFind(id) != nullptr)
        return 1;
    char name[32];
    std::snprintf(name, sizeof name, "ADV_INFO_%d", id);
    Task* task = tasks()->createTask(managerTask(), 0, name, 0, kRecordPriority, infoTaskProc, nullptr);
    AdvInfoRecord* record = recordOf(task);
    if (record == nullptr)
        return 1;
    record->id = id;
    if (record->window != nullptr)
        record->window = wndDestroy(record->window);
    // The window is given the record's buffer and does not copy it, so the caller's text may go
    // away after this call.
    textCopyBounded(record->text, sizeof record->text, text != nullptr ? text : "");
    record->window = advCreateTextWindow(record->text, width, height);
    return 1;
}

// Polled with the script's step word: step 0 waits for the decide key to be let go, step 1 for the
// dismissal and then for the window to close.
int waitDismissal(std::int32_t id, std::int32_t soundFlag, std::uint32_t& step)
{
    AdvInfoRecord* record = advInfoFind(id);
    // The task may already have freed the record after its window closed, so a missing one counts
    // as dismissed.
    if (record == nullptr)
        return 1;
    if (step == 0) {
        // The press that led here must not count as the dismissal too. Even with the key up this
        // call returns 0, so presses are read from the next call on.
        if (!decideHeld())
            step = 1;
        record->waiting = 1;
        return 0;
    }
    if (!wndIsOpen(record->window)) {
        record->waiting = 0;
        return 1;
    }
    // While the window closes, further presses are ignored, so the sound and wndClose come once.
    if ((record->window->runtime & kWndClosing) == 0 && dismissPressed()) {
        if (soundFlag != 0)
            wndPlaySound(kSoundDecide);
        wndClose(record->window);
        record->text[0] = '\0';
    }
    record->waiting = 1;
    return 0;
}

} // namespace

Wnd* advCreateTextWindow(const char* text, float width, float height)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvWndInfo";
    // Width 800 with height 0, for example, sets the automatic bit for the height alone.
    desc.style = kWndStyleCentreX | kWndStyleCentreY | kWndStyleCentreLines |
                 (width <= 0.0f ? kWndStyleAutoWidth : 0u) | (height <= 0.0f ? kWndStyleAutoHeight : 0u);
    desc.frameKind = kFrameKind;
    desc.x = kCentreX;
    desc.y = kCentreY;
    wndGetKindMargins(kFrameKind, &desc.w, &desc.h);
    desc.proc = infoWindowProc;
    desc.anim = advInfoNoAnimation;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    wndSetFontHeight(window, 0, kFontHeight);
    wndSetSpacing(window, 0.0f, kLineSpacing);
    wndSetTextColor(window, kTextColour);
    wndKerningOn(window);
    wndSetSize(window, width, height);
    wndSetText(window, text);
    wndSetTextPos(window, 0.0f, kTextY);
    wndRefresh(window);
    return window;
}

int advInfoCommand(std::int32_t command, std::int32_t id, const char* text, std::int32_t soundFlag, float width,
                   float height, std::uint32_t& step)
{
    // Answering done here keeps a script from waiting on a window that has no manager to hold it.
    if (!advHasResource() || advManagerTaskWithWork(kAdvSlotInfo) == nullptr)
        return 1;
    switch (command) {
    case 10001:
        return show(id, text, width, height);
    case 1:
        return waitDismissal(id, soundFlag, step);
    case 0:
        // The id is -1 right after the reset, so the same id can be shown again before the old
        // task ends.
        if (AdvInfoRecord* record = advInfoFind(id))
            resetRecord(*record);
        return 1;
    default:
        return 1;
    }
}

AdvInfoRecord* advInfoFind(std::int32_t id)
{
    AdvInfoRecord* found = nullptr;
    forEachRecord([&](AdvInfoRecord& record) {
        // The callback has no way to stop the walk, so the null test keeps the first match.
        if (found == nullptr && record.id == id)
            found = &record;
    });
    return found;
}

bool advInfoWaiting()
{
    bool waiting = false;
    // The mark can stay at 1 after the window has closed, until the script polls again, so the
    // window is tested as well.
    forEachRecord([&](AdvInfoRecord& record) { waiting = waiting || (record.waiting != 0 && wndIsOpen(record.window)); });
    return waiting;
}

void advInfoSetAlpha(float alpha)
{
    // This reaches the windows that exist now; one opened later is not touched until the next
    // call.
    forEachRecord([&](AdvInfoRecord& record) {
        if (record.window != nullptr)
            wndSetAlpha(record.window, alpha);
    });
}
