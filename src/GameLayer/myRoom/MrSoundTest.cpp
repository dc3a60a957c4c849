/*
 * Lets the player pick a music track from a two-column scrolling list and plays it in place of the
 * scene's music. The layout callback drives it: once the layout is built it hooks up the part
 * callbacks, and after a draw it runs one input step on the work. That step changes the first
 * shown record, the chosen cell or the playing track, then copies the visible records into the
 * work's grid and rebuilds the list control. The part callbacks draw from that grid and from the
 * work, which they reach through one global pointer that is set while the screen is open.
 */
#include "GameLayer/myRoom/MrSoundTest.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/MenuCursor.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kMrSoundTestLayout = "sound.CL3";
constexpr std::int32_t kHelpText = 708;
constexpr std::int32_t kSceneMusic = 2;
constexpr std::uint32_t kMaskUp = 1, kMaskDown = 2, kMaskLeft = 4, kMaskRight = 8;
constexpr std::int32_t kMrSoundTestSoundDecide = 1, kMrSoundTestSoundCursor = 2, kMrSoundTestSoundCancel = 3;
constexpr std::int32_t kCellsPerRow = 2;

// The part callbacks find the work here and not through their arguments, and return early when it
// is null. It also marks the screen as open, so a second open is refused.
MrSoundTestWork* g_soundTest = nullptr;

// The record a cell of the cursor shows.
std::int32_t recordOf(MrSoundTestCursor cursor) { return cursor.top + cursor.cell + 1; }
// The count includes record 0, which is not listed: a count of 25 gives records 1 to 24, and a
// count of 0 or 1 gives none.
bool exists(std::int32_t record, std::int32_t count) { return record >= 1 && record <= count - 1; }

// A cursor whose record is missing goes back to the last record listed.
MrSoundTestCursor ontoARecord(MrSoundTestCursor cursor, std::int32_t count)
{
    // The last record is count - 1 and a cell shows top + cell + 1, so its cell is count - 2 -
    // top. With count 6 and top 0, cell 5 would show the missing record 6 and becomes cell 4,
    // record 5. The clamp gives cell 0 for an empty list.
    if (!exists(recordOf(cursor), count))
        cursor.cell = std::clamp(count - 2 - cursor.top, 0, kSoundTestCells - 1);
    return cursor;
}

// Goes up inside the page first, then scrolls by a row with the cell kept, and goes round to the
// end only when wrap is set. Without wrap the cursor comes back unchanged at the top.
MrSoundTestCursor rowUp(MrSoundTestCursor cursor, std::int32_t count, bool wrap)
{
    if (cursor.cell >= kCellsPerRow) {
        cursor.cell -= kCellsPerRow;
    } else if (cursor.top > 0) {
        cursor.top -= kCellsPerRow;
    } else if (wrap) {
        // The last row, same column: with fewer than 13 records the list
        // fits one page and stays at its top.
        const std::int32_t column = cursor.cell % kCellsPerRow;
        if (count >= 13) {
            // Puts the last record in the last cell: count 25 gives top 12, and cells 10 and 11
            // show records 23 and 24.
            cursor = {count - 13, 10 + column};
        } else {
            // With count 6 the last row is 4 / 2 = 2, so the column picks cell 4 or 5; cell 5 has
            // no record and is pulled back to 4 below.
            const std::int32_t lastRow = std::max(count - 2, 0) / kCellsPerRow;
            cursor = {0, lastRow * kCellsPerRow + column};
        }
        cursor = ontoARecord(cursor, count);
    }
    return cursor;
}

// The step down is made only when a record lies two further on. With count 25, record 12 in cell
// 11 cannot go lower on the page, so top grows by 2 and the same cell shows record 14.
MrSoundTestCursor rowDown(MrSoundTestCursor cursor, std::int32_t count, bool wrap)
{
    const std::int32_t record = recordOf(cursor);
    if (record + kCellsPerRow <= count - 1) {
        if (cursor.cell + kCellsPerRow < kSoundTestCells)
            cursor.cell += kCellsPerRow;
        else
            cursor.top += kCellsPerRow;
    } else if (wrap) {
        // The landing cell depends on whether the cursor was on the very last record, not on its
        // column: of 24 records, 24 goes to cell 1 and 23 to cell 0. With a single record, cell 1
        // is empty and the cursor returns to cell 0.
        cursor = ontoARecord({0, record == count - 1 ? 1 : 0}, count);
    }
    return cursor;
}

// ---- the step ---------------------------------------------------------------------------------------

void refill(MrSoundTestWork* work)
{
    // The grid is filled even when there is no list control, because decide reads the track from
    // it.
    mrSoundTestFillGrid(work->top, work->listItems);
    work->listItemCount = 0;
    if (work->listControl == nullptr)
        return;
    tiListClear(work->listControl);
    for (std::int32_t n = 0; n < kSoundTestCells; ++n) {
        if (work->listItems[n].bgm == 0)
            continue;
        // The list item stores just its cell index in one byte; the cell callback uses it to look
        // the track up in listItems.
        if (auto* data = static_cast<std::uint8_t*>(
                tiListAddItem(work->listControl, n, n / kCellsPerRow, n % kCellsPerRow))) {
            *data = static_cast<std::uint8_t>(n);
            ++work->listItemCount;
        }
    }
}

bool keyDown(const VxPadState* pad, std::uint32_t mask)
{
    return VxPad_IsTriggered(pad, mask) != 0 || VxPad_IsRepeat(pad, mask) != 0;
}

void moveTo(MrSoundTestWork* work, MrSoundTestCursor cursor)
{
    work->top = cursor.top;
    work->cell = cursor.cell;
}

// The pointer over a cell with a track selects it; a left press there
// answers true (decide).
bool pointerOverCells(MrSoundTestWork* work, std::int32_t count)
{
    // The hit boxes are 720 by 100, spaced 770 across and 120 down, so they do not overlap and the
    // first hit settles the answer. Cell 3, for example, starts at 970, 331.
    const MouseState& mouse = mouseStateGet();
    for (std::int32_t k = 0; k < kSoundTestCells; ++k) {
        if (!exists(work->top + k + 1, count) ||
            !mouseInRect(200 + 770 * (k % kCellsPerRow), 211 + 120 * (k / kCellsPerRow), 720, 100))
            continue;
        // Only a moving mouse takes the selection, so a pointer at rest does not undo a move made
        // with the keys. A press then counts only if the cell under the pointer is the selected
        // one.
        if (mouse.moved != 0 && work->cell != k) {
            work->cell = k;
            systemSoundPlay(kMrSoundTestSoundCursor);
        }
        return mouse.pressed[0] != 0 && work->cell == k;
    }
    return false;
}

// Relies on listItems matching the current top, which holds because every list step ends with a
// refill.
void decide(MrSoundTestWork* work)
{
    const MrSoundTestItem& item = work->listItems[work->cell];
    // A cell without a track plays nothing.
    if (item.bgm == 0)
        return;
    systemSoundPlay(kMrSoundTestSoundDecide);
    work->playing = item.bgm;
    sndPlayBgm(item.bgm);
    // Animation 1 goes with a track starting and 2 with it stopping. The request flag is picked up
    // by the layout callback, so a newer request replaces one still waiting.
    work->layoutAnimation = 1;
    work->layoutAnimationRequest = 1;
}

// Works in two stages: while a track plays, it stops the track, brings back the scene's music and
// stays on the list; with nothing playing, it leaves the screen.
std::uint32_t cancel(MrSoundTestWork* work)
{
    systemSoundPlay(kMrSoundTestSoundCancel);
    if (work->playing == 0)
        return kSoundTestLeave;
    sndStopBgm();
    sndPlayBgm(sndGetSceneBgm(kSceneMusic));
    work->playing = 0;
    work->layoutAnimation = 2;
    work->layoutAnimationRequest = 1;
    return kSoundTestList;
}

std::uint32_t stepList(MrSoundTestWork* work)
{
    const std::int32_t count = soundListCount();
    if (work->frames == 0)
        refill(work);
    const VxPadState* pad = VxPad_Get(0);
    std::uint32_t next = kSoundTestList;
    // Copied before the pointer test, so a scroll or key move in the same step starts from the
    // earlier cell and overwrites what the pointer selected.
    const MrSoundTestCursor cursor{work->top, work->cell};
    const bool pointerDecided = pointerOverCells(work, count);
    const std::int32_t steps = mouseScrollBarDrag(1736, 241, 16, 653, work->pageFraction, count / kCellsPerRow,
                                                  (work->top + work->cell) / kCellsPerRow, false);
    // One input is handled per step, in this order: scroll bar, up, down, sideways, decide,
    // cancel. A pointer press is dropped when an earlier branch applies.
    if (steps != 0) {
        MrSoundTestCursor moved = cursor;
        // A drag is replayed one row at a time without wrapping, so dragging too far stops at the
        // end of the list.
        for (std::int32_t i = 0; i < std::abs(steps); ++i)
            moved = steps > 0 ? rowDown(moved, count, false) : rowUp(moved, count, false);
        moveTo(work, moved);
        systemSoundPlay(kMrSoundTestSoundCursor);
    } else if (keyDown(pad, kMaskUp)) {
        moveTo(work, mrSoundTestMove(cursor, count, MrSoundTestMove::Up, true));
        systemSoundPlay(kMrSoundTestSoundCursor);
    } else if (keyDown(pad, kMaskDown)) {
        moveTo(work, mrSoundTestMove(cursor, count, MrSoundTestMove::Down, true));
        systemSoundPlay(kMrSoundTestSoundCursor);
    } else if (keyDown(pad, kMaskLeft) || keyDown(pad, kMaskRight)) {
        moveTo(work, mrSoundTestMove(cursor, count, MrSoundTestMove::Left, true));
        systemSoundPlay(kMrSoundTestSoundCursor);
    } else if (pointerDecided || menuCursorDecidePressed(pad, false)) {
        decide(work);
    } else if (menuCursorCancelPressed(pad, 0, false)) {
        next = cancel(work);
    }
    // Has to follow the input so that the grid and list show the new top at the next draw.
    refill(work);
    return next;
}

// Returns false on the step that chooses to leave and on any call after it, when input is no
// longer read.
bool mrSoundTestStep(MrSoundTestWork* work)
{
    if (work->state == kSoundTestLeave)
        return false;
    const std::uint32_t next = stepList(work);
    screenStepStore(work->state, work->frames, next);
    return next != kSoundTestLeave;
}

// ---- node callbacks ----------------------------------------------------------------------------------

std::int32_t mrSoundTestCellCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                          std::int32_t window)
{
    if (message != kTiMsgUpdate || g_soundTest == nullptr || item == nullptr || tiIsPartHidden(part) != 0)
        return 0;
    const std::int32_t n = *static_cast<const std::uint8_t*>(item);
    // Keeps the stored byte within listItems.
    if (n >= kSoundTestCells)
        return 0;
    const MrSoundTestItem& track = g_soundTest->listItems[n];
    const bool chosen = n == g_soundTest->cell;
    tiShowPartIf(tiFindPart(part, "frame_select"), chosen);
    tiShowPartIf(tiFindPart(part, "cursol_item"), chosen);
    char number[16];
    // Shows the track's BGM number, not its place in the list; BGM 7 reads "07.".
    std::snprintf(number, sizeof number, "%02d.", track.bgm);
    tiSetPartText(tiFindPart(part, "number"), number, window);
    tiSetPartText(tiFindPart(part, "item_name"), track.name, window);
    return 0;
}

std::int32_t scrollBarCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    if (message != kTiMsgUpdate || g_soundTest == nullptr)
        return 0;
    // Six rows shown of x + 6: a list of up to four records has nothing to
    // scroll and shows the whole thumb.
    const std::int32_t rows = (soundListCount() - 1) / kCellsPerRow - 1;
    const ScreenScrollBar gauge =
        screenScrollBar(kSoundTestCells / kCellsPerRow, (g_soundTest->top + g_soundTest->cell) / kCellsPerRow, rows);
    tiSetPartGauge(part, gauge.fill, gauge.offset);
    // Kept for stepList, which passes it to the scroll bar drag.
    g_soundTest->pageFraction = gauge.fill;
    return 0;
}

std::int32_t playingCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    if (message != kTiMsgUpdate || g_soundTest == nullptr)
        return 0;
    const bool playing = g_soundTest->playing != 0;
    tiShowPartIf(part, playing);
    if (playing) {
        // Only a BGM number within the list names a record.
        const SoundListRecord* record = soundListRecord(g_soundTest->playing);
        tiSetPartText(tiFindPart(part, "soundname"), record != nullptr ? record->name : "", 0);
    }
    return 0;
}

std::int32_t helpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message == kTiMsgUpdate && g_soundTest != nullptr)
        screenSetSystemText(tiFindPart(part, "text"), kHelpText);
    return 0;
}

// ---- the layout ---------------------------------------------------------------------------------------

void mrSoundTestEnd(MrSoundTestWork* work)
{
    // The global is cleared before the memory is freed so that the part callbacks cannot reach a
    // freed work and the screen can be opened again.
    if (g_soundTest == work)
        g_soundTest = nullptr;
    mgsMemFree(work);
}

void mrSoundTestOnBuilt(TiLayout* layout, MrSoundTestWork* work)
{
    work->layout = layout;
    TiPart* list = tiFindPart(tiFindLayoutPart(layout, "soundlist"), "list");
    // Without a list part the control stays null, and refill then fills only the grid.
    work->listControl = list != nullptr ? tiGetListControl(list, kSoundTestCells, 1) : nullptr;
    tiSetPartCallback(tiFindPart(list, "item"), mrSoundTestCellCallback);
    tiSetPartCallbackByName(layout, "scroll_bar", scrollBarCallback);
    tiSetPartCallbackByName(layout, "playng", playingCallback);
    tiSetPartCallbackByName(layout, "help", helpCallback);
    refill(work);
    work->anim = PopupAnim{};
}

std::int32_t mrSoundTestLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<MrSoundTestWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenClosedUnbuilt(layout, event, kMrSoundTestLayout, work, mrSoundTestEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: mrSoundTestOnBuilt(layout, work); break;
    case kTiEventAfterDraw:
        // A request waits while the popup animation is busy. It is checked before the step, so one
        // made by the step starts at the next draw event at the earliest.
        if (!popupAnimIsBusy(&work->anim) && work->layoutAnimationRequest != 0) {
            screenPlayLayoutAnimation(layout, work->layoutAnimation);
            work->layoutAnimationRequest = 0;
        }
        screenRunStep(layout, work, mrSoundTestStep);
        break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, mrSoundTestEnd); break;
    default: break;
    }
    return 0;
}

} // namespace

MrSoundTestCursor mrSoundTestMove(MrSoundTestCursor cursor, std::int32_t count, MrSoundTestMove move, bool wrap)
{
    switch (move) {
    case MrSoundTestMove::Up: return rowUp(cursor, count, wrap);
    case MrSoundTestMove::Down: return rowDown(cursor, count, wrap);
    case MrSoundTestMove::Left:
    case MrSoundTestMove::Right: {
        // The other column of the row, when a record lies there.
        const MrSoundTestCursor other{cursor.top, cursor.cell ^ 1};
        return exists(recordOf(other), count) ? other : cursor;
    }
    }
    return cursor;
}

// Top 12 fills the cells from records 13 to 24. Cells are zeroed first, so a BGM of 0 marks an
// empty one for refill and decide. Returns the number of cells filled.
std::int32_t mrSoundTestFillGrid(std::int32_t top, MrSoundTestItem items[kSoundTestCells])
{
    std::int32_t filled = 0;
    for (std::int32_t n = 0; n < kSoundTestCells; ++n) {
        const SoundListRecord* record = soundListRecord(top + n + 1);
        items[n] = {};
        if (record == nullptr || record->bgm == 0)
            continue;
        items[n].bgm = record->bgm;
        // Copies the full size of the cell's name, so the record's name buffer must be at least
        // that large and hold its own terminator.
        std::memcpy(items[n].name, record->name, sizeof items[n].name);
        ++filled;
    }
    return filled;
}

// Returns false when the screen is already open, when no work is allocated or when the layout does
// not load.
bool mrSoundTestOpen(ScreenLink* link)
{
    if (g_soundTest != nullptr)
        return false;
    auto* work =
        static_cast<MrSoundTestWork*>(screenEntryAllocate(link, sizeof(MrSoundTestWork), "myRoom/mrSoundTest"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    g_soundTest = work;
    if (screenLoadLayout(kMrSoundTestLayout, kScreenPriorityFull, mrSoundTestLayoutCallback, work) == nullptr) {
        // Cleared on failure, since a pointer left here would make every later open be refused.
        g_soundTest = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

MrSoundTestWork* mrSoundTestGetWork() { return g_soundTest; }
