// The shape every menu and facility screen of the dungeon game shares. A
// screen is one TI layout driven by one screen callback; its entry
// (`<screen>Open`) takes the opener's ScreenLink, allocates the screen's work
// record labelled with the screen's source path, and loads the layout, at
// once or from a set-up task. The callback's events:
//
//   2  layout ready: find parts, attach node callbacks, the screen's own
//      initialisation (a reload after a sub-screen continues in its state);
//   3  every frame before the parts update (screens hidden under another
//      layer hide all their parts here);
//   4  every frame after them: the screen's step while its PopupAnim is idle,
//      a close requested when the step answers 0, then the PopupAnim's step;
//   5  the layout is destroyed: only when the screen asked to close, in this
//      order: the link's onClose, the link's open 0 and done 1, the screen's
//      own teardown, the work freed (kept when a sub-screen closed it).
//
// A layout that is never built (the load does not start, the container fails
// or is not uploaded within kWaitLimitFrames) reaches event 5 with a null
// layout: the screen reports it, tells its opener as a close would, and frees
// its work, so that no opener waits for a screen that never came.
//
// Step machines: a handler per state answers the next state; the frame
// counter counts the frames spent in a state (0 on its first frame, saturating
// at the largest int).
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

struct GptTexture;
struct MenuCursor;
struct ScreenLink;
struct TI_LOAD_HANDLE;
struct TiLayout;
struct TiPart;
struct Task;
class TaskManager;

// ---- draw priorities of the layouts (a more negative priority draws on top) ----------------------
inline constexpr std::int32_t kScreenPriorityFull = -4510;
inline constexpr std::int32_t kScreenPriorityInformation = -4511;
inline constexpr std::int32_t kScreenPriorityTrainingResult = -4520;
inline constexpr std::int32_t kScreenPriorityBattleItemSet = -4400;
inline constexpr std::int32_t kScreenPrioritySlot = -4999;
inline constexpr std::int32_t kScreenPriorityOverlay = -5000;
inline constexpr std::int32_t kScreenPriorityMessage = -5010;
inline constexpr std::int32_t kScreenPriorityProgress = -5050;
inline constexpr std::int32_t kScreenPriorityLoading = -1500;
// Popups over every screen, the message window and the windows: run after
// the window task (-100000), which leaves the 2D screen pass selected.
inline constexpr std::int32_t kScreenPriorityPopup = -100002;

// Every layout path lies in the GAME archive under this folder.
inline constexpr const char* kScreenLayoutFolder = "/vorlanth/TI_GUI/";

// ---- the entry ---------------------------------------------------------------------------------------
// Refusal, the work record and the link: null without any effect when a link
// is given that is not ready or already open; null (reported, the link
// unchanged) when memory runs out. Otherwise the zero-filled work labelled
// `label`, and the link (when given) reads open 1, ready 0.
void* screenEntryAllocate(ScreenLink* link, std::size_t size, const char* label);

// Loads the layout at kScreenLayoutFolder + name from the GAME archive with
// the callback and the work as its user value. Null (reported, naming the
// layout) when the load cannot start.
TI_LOAD_HANDLE* screenLoadLayout(const char* name, std::int32_t priority,
                                 std::int32_t (*callback)(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*),
                                 void* work);

// An entry whose layout cannot be loaded gives its work back: the link (when
// given) reads open 0 and done 1 without its onClose (the entry's answer
// tells the opener), and the work is freed.
void screenEntryFailed(ScreenLink* link, void* work);

// Event 5 with no layout: the layout was never built. Reports it, naming the
// layout, and answers true; false for every other event.
bool screenLayoutNeverBuilt(TiLayout* layout, std::int32_t event, const char* name);

// A screen a part cannot go on without (the title, the town) could not show
// its layout: the failure names the layout on standard error, stays readable,
// and the game quits; the process then ends with exit code 1.
void screenFailFatal(const char* screen, const char* path);
// The fatal failure's text, null when none.
const char* screenGetFatalFailure();

// ---- the step machine ------------------------------------------------------------------------------
// Stores the handler's result: frames counts up in the same state (up to the
// largest int) and restarts at 0 in a new one.
void screenStepStore(std::uint32_t& state, std::int32_t& frames, std::uint32_t next);

// ---- the layout's events ------------------------------------------------------------------------------
// The works of the screens hold `link`, `anim`, `closing` and `layout`.
// Event 4: the step runs while the PopupAnim is idle and the screen is not
// closing; a step that answers false asks the PopupAnim to close and marks
// the screen closing. Then the PopupAnim steps.
template <typename Work, typename Step>
void screenRunStep(TiLayout* layout, Work* work, Step step)
{
    if (!popupAnimIsBusy(&work->anim) && work->closing == 0 && !step(work)) {
        popupAnimRequestClose(&work->anim);
        work->closing = 1;
    }
    popupAnimStep(&work->anim, layout);
}
// Event 5 with no layout (screenLayoutNeverBuilt): the opener is told as by
// a close and the screen ends; true then, false for every other event.
template <typename Work, typename End>
bool screenClosedUnbuilt(TiLayout* layout, std::int32_t event, const char* name, Work* work, End end)
{
    if (!screenLayoutNeverBuilt(layout, event, name))
        return false;
    screenLinkClosed(work->link);
    end(work);
    return true;
}
// Event 5: the layout is gone; a screen that asked to close tells its
// opener, then ends (frees its work).
template <typename Work, typename End>
void screenLayoutDestroyed(Work* work, End end)
{
    work->layout = nullptr;
    if (work->closing != 0) {
        screenLinkClosed(work->link);
        end(work);
    }
}

// A screen's layout callback over its own handlers: event 2 `built`, event 3
// `beforeDraw`, event 4 `afterDraw` (each may be null: the event does
// nothing), event 5 screenLayoutDestroyed with `end`; a layout never built
// ends the screen as screenClosedUnbuilt does. Nothing for a null work.
// The callback to load with is screenLayoutCallback<Work, handlers>.
template <typename Work>
struct ScreenLayoutHandlers {
    const char* layout;
    void (*built)(TiLayout*, Work*);
    void (*beforeDraw)(TiLayout*, Work*);
    void (*afterDraw)(TiLayout*, Work*);
    void (*end)(Work*);
};
template <typename Work, const ScreenLayoutHandlers<Work>& Handlers>
std::int32_t screenLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<Work*>(user);
    if (work == nullptr || screenClosedUnbuilt(layout, event, Handlers.layout, work, Handlers.end))
        return 0;
    void (*handler)(TiLayout*, Work*) = nullptr;
    switch (event) {
    case kTiEventBuilt: handler = Handlers.built; break;
    case kTiEventBeforeDraw: handler = Handlers.beforeDraw; break;
    case kTiEventAfterDraw: handler = Handlers.afterDraw; break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, Handlers.end); break;
    default: break;
    }
    if (handler != nullptr)
        handler(layout, work);
    return 0;
}

// ---- the set-up task -------------------------------------------------------------------------------
// "<Screen>SetUp..." under the work root (flags 0, type 0, priority 0, no
// data); null when the task cannot be made.
Task* screenCreateSetUpTask(const char* name,
                            std::int32_t (*callback)(TaskManager* manager, std::int32_t phase, Task* task));

// The set-up task of a facility that begins with its request event, over a
// record the screen keeps: each frame, step 0 starts request event (0,
// event) (step 1 when it started, else 2); step 1 waits for it to end, then
// plays scene music 2 unless music plays; step 2 loads the layout with the
// work as its user value; then the task ends. It ends at once when the
// screen clears `work`. A layout that cannot be loaded is one never built:
// the callback gets event 5 without a layout (the screen closes as after a
// close, screenClosedUnbuilt).
struct ScreenFacilitySetUp {
    std::int32_t step;
    std::int32_t event;
    const char* layout;
    std::int32_t (*callback)(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*);
    void* work;
};
// "<Screen>SetUp" over the record (its step restarts at 0); null when the
// task cannot be made.
Task* screenCreateFacilitySetUpTask(const char* name, ScreenFacilitySetUp* setUp);

// ---- confirmation popups ---------------------------------------------------------------------------
// The question box (yes/no, default no) or the one-button notice showing
// system text `text` formatted with up to two text arguments (the game's
// formatter: "%s" and "%d" take the arguments in turn as text); a missing
// text shows empty.
void screenAsk(std::int32_t text, const char* first = nullptr, const char* second = nullptr);
void screenNotice(std::int32_t text, const char* first = nullptr, const char* second = nullptr);
// The open box's answer: 0 while open, 1 yes (or OK), -1 no.
std::int32_t screenBoxAnswer();
// System text `text` formatted with up to three text arguments into out.
void screenFormatText(char* out, std::size_t size, std::int32_t text, const char* first = nullptr,
                      const char* second = nullptr, const char* third = nullptr);

// ---- input -----------------------------------------------------------------------------------------
// Decide on the pad or a click of the pointer's left button this frame.
bool screenDecidePressed();

// ---- list input ------------------------------------------------------------------------------------
// Pointer rows of a list: row i at (x + stepX * i, y + stepY * i), width by height.
struct ScreenRowRects {
    std::int32_t x, y, width, height, stepX, stepY;
};
enum ScreenListAnswer : std::int32_t { kScreenListNone = 0, kScreenListDecided = 1, kScreenListCancelled = 2 };
// One frame of a list: the pad moves the cursor (menuCursorMove with the
// flags); the pointer over a visible row selects it (the cursor sound when
// the row changes) and a click on it decides it. Decide and cancel are
// answered, never played (the screens choose their sounds).
std::int32_t screenListInput(MenuCursor* cursor, std::int32_t visibleRows, std::int32_t count, std::uint32_t flags,
                             const ScreenRowRects& rows);

// Steps from a list's scroll bar (negative towards the start) applied to its
// cursor: up moves the row first, then the top; down the row up to the last
// visible row, then the top up to count - visibleRows; never past the first
// or the last entry.
void screenScrollCursor(MenuCursor* cursor, std::int32_t visibleRows, std::int32_t count, std::int32_t steps);

// ---- scroll bars ------------------------------------------------------------------------------------
// The thumb's size and place as gauge rates: visible / divisor and position /
// divisor, each within 0..1. A divisor below 1 (a list with nothing to
// scroll) shows the full thumb at 0.
struct ScreenScrollBar {
    float fill;
    float offset;
};
ScreenScrollBar screenScrollBar(std::int32_t visible, std::int32_t position, std::int32_t divisor);

// ---- small part helpers -----------------------------------------------------------------------------
// Texels (left, top) to (right, bottom) of a picture laid out on a 1024 x
// 1024 sheet (the texture's own size scales them), drawn over width x height
// from the part's world position; nothing for a texture that cannot be drawn.
void screenDrawSheetRegion(TiPart* part, GptTexture* texture, float left, float top, float right, float bottom,
                           float width, float height);
// A facility's background picture: texels (32, 240) to (992, 784) of its
// 1024 x 1024 sheet drawn at twice their size, 1920 x 1088, from the part.
void screenDrawBackgroundPicture(TiPart* part, GptTexture* texture);
// The player's conditions in the part's slots "1".."7": for each condition
// 1 to 6 the player has, in order, the next slot is shown with its "icon"
// at pattern n - 1 and its "common_number2" at the condition's count; the
// "icon" and "common_number2" of the slots left over are hidden (all of them
// when `shown` is false).
void screenShowPlayerConditions(TiPart* part, bool shown);
// The part's text (window 0): system text `number`, empty when missing.
void screenSetSystemText(TiPart* part, std::int32_t number);
// Layout animation n on every top-level part, every animated part at frame
// 1.0: the screens' switch between two views of one layout.
void screenPlayLayoutAnimation(TiLayout* layout, std::int32_t animation);
// The text copied with "%%" written as '%': texts shown as they stand that
// were written for a formatter.
void screenLiteralText(char* out, std::size_t size, const char* text);
