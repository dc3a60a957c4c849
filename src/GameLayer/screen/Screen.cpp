/*
 * Gives the menu screens their common parts: opening a work with its link, loading a layout,
 * asking and reading message boxes, list input and scrolling, and small drawing and text helpers.
 * A screen first allocates its work, then loads a layout that carries the work as callback data; a
 * failed load goes back through the entry-failed call. Most helpers keep nothing between calls and
 * work on what the caller passes, while the fatal message is the one text stored here.
 */
#include "GameLayer/screen/Screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/MenuCursor.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

// Empty means no failure so far; a later failure overwrites an earlier one, and a text too long
// for the buffer is cut.
char g_fatal[192] = {};

// The formatter's arguments: the three texts in turn, "" past the last given.
void formatText(char* out, std::size_t size, std::int32_t text, const char* first, const char* second,
                const char* third)
{
    // Null texts become "" so that the formatter gets three valid pointers whatever the caller
    // left out.
    const char* arguments[3] = {first != nullptr ? first : "", second != nullptr ? second : "",
                                third != nullptr ? third : ""};
    const char* format = getTextDataString(text);
    msgFormatList(out, size, format != nullptr ? format : "", arguments, 3);
}

void openBox(std::int32_t kind, std::int32_t text, const char* first, const char* second)
{
    char message[kVxMessageBoxTextSize];
    formatText(message, sizeof message, text, first, second, nullptr);
    // The finished message goes through "%s", so a percent sign inside it is not read as a format
    // a second time.
    VxMessageBoxOpen(kind, "%s", message);
}

} // namespace

// The link is marked opened only once the memory is there, so a refusal or a failed allocation
// returns null without that mark. The work comes back zeroed, which lets screens rely on cleared
// flags and null pointers.
void* screenEntryAllocate(ScreenLink* link, std::size_t size, const char* label)
{
    if (!screenLinkAccepts(link))
        return nullptr;
    void* work = mgsMemAlloc(size, 0, 0, label);
    if (work == nullptr) {
        diagPrint("%s: no memory for the screen's work\n", label != nullptr ? label : "screen");
        return nullptr;
    }
    std::memset(work, 0, size);
    screenLinkOpened(link);
    return work;
}

TI_LOAD_HANDLE* screenLoadLayout(const char* name, std::int32_t priority,
                                 std::int32_t (*callback)(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*),
                                 void* work)
{
    char path[128];
    std::snprintf(path, sizeof path, "%s%s", kScreenLayoutFolder, name);
    TI_LOAD_HANDLE* handle = tilLoad(kArchiveGame, path, priority, callback, reinterpret_cast<std::intptr_t>(work));
    if (handle == nullptr)
        diagPrint("screen: the layout %s cannot be loaded\n", path);
    return handle;
}

// Undoes a successful allocation: an opener waiting on the link sees it closed and done. The link
// may be null, but the work must not be used afterwards.
void screenEntryFailed(ScreenLink* link, void* work)
{
    if (link != nullptr) {
        link->open = 0;
        link->done = 1;
    }
    mgsMemFree(work);
}

bool screenLayoutNeverBuilt(TiLayout* layout, std::int32_t event, const char* name)
{
    // A destroyed event with a null layout is how a failed load is told apart from the normal end
    // of a built layout.
    if (event != kTiEventDestroyed || layout != nullptr)
        return false;
    diagPrint("screen: the layout %s%s was never built; the screen closes\n", kScreenLayoutFolder, name);
    return true;
}

void screenFailFatal(const char* screen, const char* path)
{
    std::snprintf(g_fatal, sizeof g_fatal, "the %s layout %s cannot be loaded", screen, path);
    std::fprintf(stderr, "vorlanth: %s\n", g_fatal);
    // This only requests the quit and then returns, so the caller must still cope with having no
    // layout.
    libWinRequestQuit();
}

const char* screenGetFatalFailure() { return g_fatal[0] != '\0' ? g_fatal : nullptr; }

// Counts the steps spent in one state. With state 3 and frames 7, storing 3 again gives frames 8,
// while storing 5 gives state 5 and frames 0. The count stops at its maximum, as signed overflow
// would be undefined.
void screenStepStore(std::uint32_t& state, std::int32_t& frames, std::uint32_t next)
{
    if (next != state) {
        state = next;
        frames = 0;
    } else if (frames < 0x7FFFFFFF) {
        ++frames;
    }
}

Task* screenCreateSetUpTask(const char* name,
                            std::int32_t (*callback)(TaskManager* manager, std::int32_t phase, Task* task))
{
    if (TaskRoots::manager == nullptr)
        return nullptr;
    return TaskRoots::manager->createTask(TaskRoots::work, 0, name, 0, 0, callback, nullptr);
}

namespace {

// Runs one step per execute phase: start the request event, wait for it to finish, load the
// layout, end. An event that does not start skips straight to the load. The set-up record is read
// on each run, so it must outlive the task.
std::int32_t facilitySetUpTask(TaskManager*, std::int32_t phase, Task* task)
{
    auto* setUp = static_cast<ScreenFacilitySetUp*>(task->data);
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    if (setUp == nullptr || setUp->work == nullptr)
        return kTaskResultEnd;
    constexpr int kSceneBgm = 2;
    switch (setUp->step) {
    case 0: setUp->step = reqEveStart(0, setUp->event) ? 1 : 2; return kTaskResultContinue;
    case 1:
        if (reqEveUpdate())
            return kTaskResultContinue;
        // Scene music is started only when nothing is playing once the event has ended, so music
        // still running is not restarted.
        if (!sndIsBgmPlaying())
            sndPlayBgm(sndGetSceneBgm(kSceneBgm));
        setUp->step = 2;
        return kTaskResultContinue;
    case 2:
        // The step advances before the load so that the load is tried once, whatever its result.
        setUp->step = 3;
        if (screenLoadLayout(setUp->layout, kScreenPriorityFull, setUp->callback, setUp->work) == nullptr)
            setUp->callback(nullptr, kTiEventDestroyed, nullptr, reinterpret_cast<std::intptr_t>(setUp->work),
                            nullptr);
        return kTaskResultContinue;
    default: return kTaskResultEnd;
    }
}

} // namespace

Task* screenCreateFacilitySetUpTask(const char* name, ScreenFacilitySetUp* setUp)
{
    if (TaskRoots::manager == nullptr || setUp == nullptr)
        return nullptr;
    setUp->step = 0;
    return TaskRoots::manager->createTask(TaskRoots::work, 0, name, 0, 0, facilitySetUpTask, setUp);
}

void screenAsk(std::int32_t text, const char* first, const char* second)
{
    openBox(kVxMessageBoxYesNo, text, first, second);
    VxMessageBoxSetDefault(3);
}

void screenNotice(std::int32_t text, const char* first, const char* second)
{
    openBox(kVxMessageBoxOk, text, first, second);
}

// Meant to be polled: 0 means keep waiting, 1 is yes, and every other result counts as -1.
std::int32_t screenBoxAnswer()
{
    switch (VxMessageBoxResult()) {
    case kVxMessageBoxUndecided: return 0;
    case kVxMessageBoxYes: return 1;
    default: return -1; // 3 or 6
    }
}

void screenFormatText(char* out, std::size_t size, std::int32_t text, const char* first, const char* second,
                      const char* third)
{
    formatText(out, size, text, first, second, third);
}

bool screenDecidePressed()
{
    // The click is not tested against an area, so a left click anywhere counts.
    return VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0 || mouseStateGet().clicked[0] != 0;
}

// The pad moves the cursor first, then the pointer may override it, and only then are decide and
// cancel tested. A click therefore selects its row and decides it in the same call, and decide
// wins when both are pressed together.
std::int32_t screenListInput(MenuCursor* cursor, std::int32_t visibleRows, std::int32_t count, std::uint32_t flags,
                             const ScreenRowRects& rows)
{
    const VxPadState* pad = VxPad_Get(0);
    menuCursorMove(cursor, visibleRows, count, flags, pad);
    const MouseState& mouse = mouseStateGet();
    bool clicked = false;
    // Rows without an entry take no pointer input: with 8 visible rows and 3 entries, only rows 0
    // to 2 are tested.
    for (std::int32_t row = 0; row < std::min(visibleRows, count); ++row) {
        if (!mouseInRect(rows.x + rows.stepX * row, rows.y + rows.stepY * row, rows.width, rows.height))
            continue;
        // A resting pointer is ignored; otherwise it would pull the cursor back each time the pad
        // moved it away.
        if ((mouse.moved != 0 || mouse.clicked[0] != 0) && cursor->row != row) {
            systemSoundPlay(2);
            menuCursorSetRow(cursor, row);
        }
        if (mouse.clicked[0] != 0)
            clicked = true;
    }
    if (clicked || VxPad_IsTriggered(pad, vxPadDecideMask) != 0)
        return kScreenListDecided;
    if (menuCursorCancelPressed(pad, 0, false))
        return kScreenListCancelled;
    return kScreenListNone;
}

// The chosen entry is top + row. The row moves inside the window first, and the window scrolls
// only at its edge. With 5 visible rows, 8 entries, top 0 and row 3, three steps down give row 4,
// then top 1, then top 2, which is entry 6.
void screenScrollCursor(MenuCursor* cursor, std::int32_t visibleRows, std::int32_t count, std::int32_t steps)
{
    const std::int32_t lastTop = std::max(0, count - visibleRows);
    for (; steps < 0 && cursor->top + cursor->row > 0; ++steps) {
        if (cursor->row > 0)
            --cursor->row;
        else
            --cursor->top;
    }
    // For an empty list count - 1 is -1, so the loop does not run.
    for (; steps > 0 && cursor->top + cursor->row < count - 1; --steps) {
        if (cursor->row < visibleRows - 1)
            ++cursor->row;
        else if (cursor->top < lastTop)
            ++cursor->top;
        else
            break;
    }
}

// Returns the bar's size and position as fractions of the divisor: 5 visible at position 3 with
// divisor 20 gives 0.25 and 0.15. A divisor below 1 gives a full bar at the start, which also
// avoids dividing by zero.
ScreenScrollBar screenScrollBar(std::int32_t visible, std::int32_t position, std::int32_t divisor)
{
    if (divisor < 1)
        return {1.0f, 0.0f};
    const float d = static_cast<float>(divisor);
    return {std::clamp(static_cast<float>(visible) / d, 0.0f, 1.0f),
            std::clamp(static_cast<float>(position) / d, 0.0f, 1.0f)};
}

// Copies text while turning each "%%" into a single "%", so "a%%b" becomes "a%b". The result is
// cut to fit and terminated whenever the buffer has any room.
void screenLiteralText(char* out, std::size_t size, const char* text)
{
    if (out == nullptr || size == 0)
        return;
    std::size_t length = 0;
    for (const char* p = text != nullptr ? text : ""; *p != '\0' && length + 1 < size;) {
        // A double-byte character is copied whole or not at all.
        const auto lead = static_cast<unsigned char>(*p);
        // The lead byte ranges are those of Shift_JIS. A lead byte at the very end of the text is
        // copied alone, since taking two bytes would step past the terminator.
        const bool wide = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && p[1] != '\0';
        if (wide) {
            // Two bytes and the terminator must fit: with size 4, a pair fits at length 1 but not
            // at length 2.
            if (length + 2 >= size)
                break;
            out[length++] = p[0];
            out[length++] = p[1];
            p += 2;
            continue;
        }
        out[length++] = *p;
        p += p[0] == '%' && p[1] == '%' ? 2 : 1;
    }
    out[length] = '\0';
}

void screenDrawSheetRegion(TiPart* part, GptTexture* texture, float left, float top, float right, float bottom,
                           float width, float height)
{
    if (part == nullptr || !gptTextureIsDrawable(texture))
        return;
    // Source coordinates are written for a 1024 by 1024 sheet and scaled to the real texture, so
    // left 32 becomes 64 on a texture 2048 wide. The width and height of the target are not
    // scaled.
    const float scaleX = static_cast<float>(texture->low.width) / 1024.0f;
    const float scaleY = static_cast<float>(texture->low.height) / 1024.0f;
    float at[3];
    tiGetPartWorldPosition(part, at);
    drawTexturedRectF(at[0], at[1], at[0] + width, at[1] + height, left * scaleX, top * scaleY, right * scaleX,
                      bottom * scaleY, 1.0f, 1.0f, 1.0f, 1.0f, texture);
}

void screenPlayLayoutAnimation(TiLayout* layout, std::int32_t animation)
{
    float start = 1.0f;
    tiSendLayoutMessage(layout, kTiMsgAnimation, &animation);
    tiSendLayoutMessage(layout, kTiMsgFrame, &start);
}

void screenDrawBackgroundPicture(TiPart* part, GptTexture* texture)
{
    // The region is 960 by 544, drawn at exactly twice its size.
    screenDrawSheetRegion(part, texture, 32.0f, 240.0f, 992.0f, 784.0f, 1920.0f, 1088.0f);
}

// Packs the active conditions into the slots from 1 on without gaps. Conditions 2 and 5 take slots
// 1 and 2 with patterns 1 and 4, and slots 3 to 7 are emptied. When not shown, or without a
// player, all seven are emptied.
void screenShowPlayerConditions(TiPart* part, bool shown)
{
    const PC_CHR* player = chrGetPlayer();
    std::int32_t slot = 1;
    for (std::int32_t n = 1; n <= 6 && shown && player != nullptr; ++n) {
        if (!player->HasCondition(n))
            continue;
        TiPart* filled = layoutFindNumbered(part, "%d", slot++);
        tiShowPart(filled);
        TiPart* icon = tiFindPart(filled, "icon");
        tiShowPart(icon);
        layoutSelectPattern(icon, n - 1);
        TiPart* count = tiFindPart(filled, "common_number2");
        tiShowPart(count);
        layoutSetNumber(count, player->GetConditionCount(n));
    }
    for (; slot <= 7; ++slot) {
        TiPart* empty = layoutFindNumbered(part, "%d", slot);
        tiHidePart(tiFindPart(empty, "icon"));
        tiHidePart(tiFindPart(empty, "common_number2"));
    }
}

void screenSetSystemText(TiPart* part, std::int32_t number)
{
    const char* text = getTextDataString(number);
    // A missing text is set as "", so the part does not keep its earlier one.
    tiSetPartText(part, text != nullptr ? text : "", 0);
}
