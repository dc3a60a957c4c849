/*
 * Runs a scrolling menu whose rows are slots of a touch panel, and draws the frame, gauge and
 * arrow around them. While the list is open, Update feeds the mouse to the shared recorder, takes
 * pad input, follows drags, lets the rows settle and then lays the slots out; while it opens or
 * closes, Update counts frames instead of reading input. Pad, drag and fling change the top entry
 * by whole rows and leave the rest in offsets, which RowAlpha, LayoutRows and Draw add up to find
 * where a row is. The recorder hook and the sheet are counted by user, so each Init needs its own
 * Release.
 */
#include "GameLayer/cards/VxCommandList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// Shared by every list while one is initialised.
VxDragTable g_recorder;
VxPadMessageEntry* g_recorderHook = nullptr;
GptTexture* g_sheet = nullptr;
std::int32_t g_users = 0;

constexpr const char* kVxCommandListSheetPath = "/Shop/shop_menu00.tid";
constexpr float kPitch = static_cast<float>(kVxCommandRowPitch);
constexpr float kHalfPitch = kPitch * 0.5f;
constexpr float kFadeLength = 32.0f;
// A drag starts after this much vertical movement (layout units); a release
// at this speed or more flings.
constexpr float kDragThreshold = 16.0f;
constexpr float kFlingSpeed = 10.0f;
constexpr std::int32_t kPadSettleFrames = 6;
constexpr std::int32_t kSnapFrames = 8;
constexpr std::uint32_t kVxCommandListPadUp = 0x1, kVxCommandListPadDown = 0x2;

constexpr std::int32_t kVxCommandListSoundCursor = 3, kVxCommandListSoundOpen = 7, kVxCommandListSoundClose = 8;

// Whole rows in an offset, rounded half away from zero and cut toward zero.
std::int32_t wholeRows(float offset)
{
    // Adding half a row before the cut does the rounding: 40 becomes 72 / 64 and gives 1, 31
    // becomes 63 / 64 and gives 0, and -40 gives -1.
    return static_cast<std::int32_t>(offset > 0.0f ? (offset + kHalfPitch) / kPitch : (offset - kHalfPitch) / kPitch);
}

} // namespace

VxDragTable& vxCommandListRecorder() { return g_recorder; }
std::int32_t vxCommandListUsers() { return g_users; }
GptTexture* VxCommandList::GetSheet() { return g_sheet; }

void VxCommandList::Init(std::int32_t archive, VxTouchPanel* owner)
{
    // Only the first list loads the sheet, so the archive passed by later lists has no effect
    // while it is held.
    if (g_users == 0) {
        g_recorder.Clear();
        if (g_recorderHook == nullptr)
            g_recorderHook =
                VxPad_AddMessageFunction(VxDragTableMessage, reinterpret_cast<std::uintptr_t>(&g_recorder));
        if (g_sheet == nullptr)
            g_sheet = wndGraphics().loadTexture(archive, kVxCommandListSheetPath);
    }
    ++g_users;
    // This wipes the initialised flag as well, so a list must be released before it is initialised
    // again, or it is counted twice.
    std::memset(this, 0, sizeof *this);
    std::fill(std::begin(ids), std::end(ids), -1);
    panel = owner;
    visibleRows = 4;
    width = 32;
    height = 32;
    touchSlot = -1;
    touchId = -1;
    initialised = 1;
}

// The panel's slots are not removed here. Clear does that and needs the ids and the panel, so it
// has to come first. The flag is cleared below, which keeps a second Release from lowering the
// count again.
void VxCommandList::Release()
{
    if (initialised && --g_users <= 0) {
        g_users = 0;
        if (g_recorderHook != nullptr)
            VxPad_RemoveMessageFunction(g_recorderHook);
        g_recorderHook = nullptr;
        if (g_sheet != nullptr)
            wndGraphics().releaseTexture(g_sheet);
        g_sheet = nullptr;
    }
    std::memset(this, 0, sizeof *this);
    std::fill(std::begin(ids), std::end(ids), -1);
    touchSlot = -1;
    touchId = -1;
}

std::int32_t VxCommandList::Add(float texelLeft, float texelTop, float w, float h, GptTexture* texture)
{
    if (panel == nullptr || count >= kVxCommandEntries)
        return -1;
    const std::int32_t id = panel->AddSlot(texelLeft, texelTop, w, h, texture);
    if (id < 0)
        return -1;
    panel->SetSlotTouchable(id, false);
    ids[count++] = id;
    // Works out the scroll range for the new count: with 6 entries and 4 rows the greatest top
    // becomes 2. After Clear the row count is 0 and this call returns at once, so the owner has to
    // set the visible rows again.
    SetVisibleRows(visibleRows);
    return id;
}

void VxCommandList::Clear()
{
    for (std::int32_t j = 0; j < count; ++j)
        if (panel != nullptr)
            panel->RemoveSlot(ids[j]);
    std::fill(std::begin(ids), std::end(ids), -1);
    top = greatestTop = cursor = visibleRows = 0;
    count = 0;
}

void VxCommandList::SetVisibleRows(std::int32_t rows)
{
    if (rows <= 0)
        return;
    // The cursor and the top are pulled back into the new window: going from 4 rows to 2 moves a
    // cursor on row 3 to row 1. Four rows give a height of 3 x 64 + 130 = 322.
    visibleRows = rows;
    cursor = std::clamp(cursor, 0, rows - 1);
    greatestTop = count > rows ? count - rows : 0;
    top = std::min(top, greatestTop);
    height = (rows - 1) * kVxCommandRowPitch + 130;
    LayoutRows();
}

// Values out of range leave both fields as they were. The entries and the visible rows have to be
// set first, because the limits come from them.
void VxCommandList::SetCursor(std::int32_t row, std::int32_t topRow)
{
    if (row < 0 || row >= visibleRows || topRow < 0 || topRow > greatestTop)
        return;
    cursor = row;
    top = topRow;
}

void VxCommandList::SetPosition(float px, float py, float pz)
{
    x = px;
    y = py;
    z = pz;
}

// The frame opens from a size of 32, so with a smaller width it would shrink while it opens.
void VxCommandList::SetWidth(std::int32_t w) { width = std::max(w, 32); }

void VxCommandList::Open()
{
    openState = kOpening;
    // Eight Updates take the counter to 0 and the ninth changes the state; the panel is hidden
    // until then.
    openCounter = kVxCommandOpenFrames;
    if (panel != nullptr) {
        panel->SetVisible(false);
        panel->SetTouchEnabled(true);
    }
    wndPlaySound(kVxCommandListSoundOpen);
}

// The panel's touch stays enabled until Update reaches the closed state, but the rows stop taking
// taps at the next LayoutRows, since RowAlpha gives 0 in a list that is not open.
void VxCommandList::Close()
{
    openState = kClosing;
    openCounter = kVxCommandOpenFrames;
    if (panel != nullptr) {
        panel->SetVisible(false);
        panel->SetTouchEnabled(true);
    }
    wndPlaySound(kVxCommandListSoundClose);
}

namespace {

// The scroll steps of a list, apart from its record's declaration.
struct CommandScroll {
    VxCommandList& list;

    // A positive offset pushes the rows down and brings earlier entries into view. With top 1 and
    // a greatest top of 2 the limits are -64 and 64, one row each way.
    float dragLimitLow() const { return static_cast<float>(list.top - list.greatestTop) * kPitch; }
    float dragLimitHigh() const { return static_cast<float>(list.top) * kPitch; }

    // The cursor gains the rows that top loses, so the same entry stays selected until the cursor
    // meets the window's edge. With top 2, cursor 1, an offset of 30 and a movement of 10, the sum
    // 40 counts as one row: top becomes 1, the cursor 2 and the remainder -24, which draws the
    // rows just where 40 would have put them.
    void applyDrag(float dy)
    {
        const float offset = std::clamp(list.dragOffset + dy, dragLimitLow(), dragLimitHigh());
        const std::int32_t rows = wholeRows(offset);
        const std::int32_t before = list.top;
        list.top = std::min(std::max(0, list.top - rows), list.greatestTop);
        list.dragOffset = offset - kPitch * static_cast<float>(rows);
        list.cursor = std::clamp(list.cursor + rows, 0, std::max(list.visibleRows - 1, 0));
        if (list.top != before)
            wndPlaySound(kVxCommandListSoundCursor);
    }

    // Brings a drag or fling to rest on the nearest row. An offset of -40 counts as one row, so
    // top grows by 1 and the remaining 24 is worked off by settle in 8 steps of 3. The cursor
    // keeps its row, so another entry may become the selected one.
    void snap(float offset)
    {
        list.dragBase = list.dragOffset = list.flingSpeed = 0.0f;
        list.bob = 0;
        const std::int32_t rows = wholeRows(offset);
        // The top row stays in range, so that the selected entry is always one of the list's.
        list.top = std::clamp(list.top - rows, 0, list.greatestTop);
        list.settleOffset = offset - kPitch * static_cast<float>(rows);
        list.settleStep = list.settleOffset / static_cast<float>(kSnapFrames);
        if (rows != 0)
            wndPlaySound(kVxCommandListSoundCursor);
    }

    void moved()
    {
        list.bob = 0;
        wndPlaySound(kVxCommandListSoundCursor);
    }

    // At the window's first row the list scrolls instead: top drops by 1, and an offset of -64
    // keeps the rows where they were drawn, so that settle can slide them into place by a sixth of
    // a row per frame.
    void up(bool fresh)
    {
        if (list.cursor > 0) {
            --list.cursor;
        } else if (list.top > 0) {
            --list.top;
            list.settleOffset = -kPitch;
            list.settleStep = -kPitch / kPadSettleFrames;
        } else {
            if (!fresh)
                return; // a repeat at the first entry stays there
            // A list shorter than its window ends at its own last entry, hence the smaller of the
            // two counts. The offset spans the whole scroll range, so the slide starts from the
            // picture shown before the wrap.
            list.cursor = std::min(list.visibleRows, list.count) - 1;
            list.top = list.greatestTop;
            list.settleOffset = static_cast<float>(list.greatestTop) * kPitch;
            list.settleStep = list.settleOffset / kPadSettleFrames;
        }
        moved();
    }

    void down(bool fresh)
    {
        // Tested before the window's edge, so in a list shorter than its window the cursor does
        // not step onto a row without an entry.
        if (list.top + list.cursor >= list.count - 1) {
            if (!fresh)
                return;
            // This has to read top before it is set to 0. From top 2 the offset is -128, which is
            // where the rows were drawn.
            list.settleOffset = -static_cast<float>(list.top) * kPitch;
            list.settleStep = list.settleOffset / kPadSettleFrames;
            list.top = 0;
            list.cursor = 0;
        } else if (list.cursor < list.visibleRows - 1) {
            ++list.cursor;
        } else {
            ++list.top;
            list.settleOffset = kPitch;
            list.settleStep = kPitch / kPadSettleFrames;
        }
        moved();
    }

    void padInput()
    {
        VxTouchPanel* panel = list.panel;
        // A press on a visible entry other than the cursor's moves the cursor there.
        const std::int32_t pressed = panel != nullptr ? panel->GetPressedSlot() : -1;
        if (pressed >= 0)
            for (std::int32_t row = 0; row < list.visibleRows && list.top + row < list.count; ++row)
                if (list.ids[list.top + row] == pressed && row != list.cursor) {
                    list.cursor = row;
                    moved();
                    break;
                }
        const VxPadState* pad = VxPad_Get(0);
        // The cursor can stand on a row without an entry when the window is taller than the list,
        // so the index is tested before ids is read.
        if (VxPad_IsTriggered(pad, vxPadDecideMask) && panel != nullptr && list.GetSelectedIndex() < list.count)
            panel->Press(list.ids[list.GetSelectedIndex()]);
        if (list.count < 2)
            return;
        // Up is tested first and wins over down. A trigger counts as fresh and a repeat does not,
        // which is why a held key stops at the end of the list and only a new press wraps.
        if (VxPad_IsTriggered(pad, kVxCommandListPadUp) || VxPad_IsRepeat(pad, kVxCommandListPadUp))
            up(VxPad_IsTriggered(pad, kVxCommandListPadUp) != 0);
        else if (VxPad_IsTriggered(pad, kVxCommandListPadDown) || VxPad_IsRepeat(pad, kVxCommandListPadDown))
            down(VxPad_IsTriggered(pad, kVxCommandListPadDown) != 0);
    }

    bool insideList(float lx, float ly) const
    {
        return list.x <= lx && lx < list.x + static_cast<float>(list.width) && list.y <= ly &&
               ly < list.y + static_cast<float>(list.height);
    }

    // Without a drag this looks for a touch to follow, otherwise it follows the one it has. The
    // search also runs while the list settles, so a new touch can catch a list that is still
    // flinging.
    void touchInput()
    {
        if (list.scrollMode != VxCommandList::kDragging) {
            for (std::int32_t i = 0; i < kVxDragEntryCount; ++i) {
                const VxDragEntry& e = g_recorder.entries[i];
                if (e.id == -1 || e.phase != kVxTouchPhaseDragged)
                    continue;
                const float sy = screenToLayoutY(e.startY);
                if (!insideList(screenToLayoutX(e.startX), sy) ||
                    std::fabs(screenToLayoutY(e.y) - sy) < kDragThreshold)
                    continue;
                list.scrollMode = VxCommandList::kDragging;
                list.touchSlot = i;
                list.touchId = e.id;
                // Velocities and movements are differences, so they are only scaled, while
                // positions go through the full mapping.
                list.releaseSpeed = e.velocityY / kLayoutSpaceScale;
                // The base takes what is still shown displaced, so the rows do not jump.
                list.dragBase = list.dragOffset + list.settleOffset;
                list.dragOffset = 0.0f;
                list.settleOffset = 0.0f;
                list.flingSpeed = 0.0f;
                applyDrag(e.dy / kLayoutSpaceScale);
                // A drag is no tap: the entry it began on lets its press go.
                if (VxTouchPanel* panel = list.panel; panel != nullptr) {
                    const std::int32_t pressed = panel->GetPressedSlot();
                    for (std::int32_t j = 0; j < list.count; ++j)
                        if (list.ids[j] == pressed)
                            panel->CancelPress();
                }
                return;
            }
            return;
        }
        const VxDragEntry& e = g_recorder.entries[list.touchSlot];
        // The drag lasts as long as its entry carries the same id. A different id means that this
        // touch is over, even if another one has taken the entry.
        if (e.id == list.touchId) {
            if (e.phase == kVxTouchPhaseDragged) {
                list.releaseSpeed = e.velocityY / kLayoutSpaceScale;
                applyDrag(e.dy / kLayoutSpaceScale);
            }
            return;
        }
        // Let go.
        if (std::fabs(list.releaseSpeed) >= kFlingSpeed) {
            // The entry no longer describes this touch, so the speed comes from its last dragged
            // frame.
            list.flingSpeed = list.releaseSpeed;
            list.settleStep = list.releaseSpeed / static_cast<float>(kSnapFrames);
        } else {
            snap(list.dragBase + list.dragOffset);
        }
        list.touchSlot = -1;
        list.touchId = -1;
        list.scrollMode = VxCommandList::kSettling;
    }

    void settle()
    {
        // During a fling settleStep is what the speed loses per frame, afterwards what the offset
        // loses. A release at 16 has a step of 2 and moves the rows by 16, 14 and so on down to 2,
        // which is 72 units in 8 frames if no end is reached, and then snaps.
        if (list.flingSpeed != 0.0f) {
            applyDrag(list.flingSpeed);
            const float next = list.flingSpeed - list.settleStep;
            if (next == 0.0f || (next > 0.0f) != (list.flingSpeed > 0.0f))
                snap(list.dragBase + list.dragOffset);
            else
                list.flingSpeed = next;
            return;
        }
        if (list.settleOffset != 0.0f) {
            const float next = list.settleOffset - list.settleStep;
            // Rounding can make the steps miss zero, so a change of sign ends the slide too. A
            // step of 0 would never finish and ends it at once.
            if (list.settleStep == 0.0f || next == 0.0f || (next > 0.0f) != (list.settleOffset > 0.0f))
                list.settleOffset = 0.0f;
            else
                list.settleOffset = next;
        }
        // Slides started by the pad run in the idle state, so only the settling after a drag is
        // ended here. From then on rows can take taps again.
        if (list.scrollMode == VxCommandList::kSettling && list.settleOffset == 0.0f)
            list.scrollMode = VxCommandList::kIdle;
    }
};

} // namespace

void VxCommandList::Update()
{
    if (openState == kClosed)
        return;
    if (openState == kOpen) {
        CommandScroll scroll{*this};
        g_recorder.FeedPointer(mouseStateGet());
        // The pad waits until the rows are at rest, so each step starts from whole-row positions.
        if (scrollMode == kIdle && dragOffset == 0.0f && settleOffset == 0.0f)
            scroll.padInput();
        if (count > visibleRows)
            scroll.touchInput();
        // A release leaves the dragging state in touchInput just above, so its fling or snap takes
        // its first step in the same frame.
        if (scrollMode != kDragging)
            scroll.settle();
        bob = (bob + 1) % 32;
    } else if (openCounter > 0) {
        --openCounter;
    } else if (openState == kOpening) {
        openState = kOpen;
        if (panel != nullptr)
            panel->SetVisible(true);
    } else {
        openState = kClosed;
        if (panel != nullptr)
            panel->SetTouchEnabled(false);
    }
    // Runs after the input and the change of state so that the slots match this frame's scroll.
    // The recorder is aged only once its entries have been read.
    LayoutRows();
    g_recorder.Age();
}

float VxCommandList::RowAlpha(std::int32_t entry) const
{
    if (openState != kOpen || entry < 0 || entry >= count)
        return 0.0f;
    // The row's distance below the first visible row, with the running offsets. With 4 rows the
    // window spans 0 to 192: an entry at 208 is 16 past it and gets 0.5, and one at 224 or beyond
    // gets 0.
    const float b = static_cast<float>(entry - top) * kPitch + dragBase + dragOffset + settleOffset;
    const float a = static_cast<float>(visibleRows - 1) * kPitch;
    if (b >= 0.0f && b <= a)
        return 1.0f;
    const float overshoot = b < 0.0f ? -b : b - a;
    return overshoot < kFadeLength ? (kFadeLength - overshoot) / kFadeLength : 0.0f;
}

void VxCommandList::LayoutRows()
{
    if (panel == nullptr)
        return;
    const float a = static_cast<float>(visibleRows - 1) * kPitch;
    const float centreX = x + static_cast<float>(width) * 0.5f;
    // The 130 in the height leaves 65 above the first row's centre: with 4 rows that is 322 / 2 -
    // 192 / 2.
    const float firstRowY = y + static_cast<float>(height) * 0.5f - a * 0.5f;
    for (std::int32_t j = 0; j < count; ++j) {
        const std::int32_t id = ids[j];
        const float alpha = RowAlpha(j);
        const float b = static_cast<float>(j - top) * kPitch + dragBase + dragOffset + settleOffset;
        panel->SetSlotCentre(id, centreX, firstRowY + b, z);
        panel->SetSlotAlpha(id, alpha);
        panel->SetSlotShown(id, alpha > 0.0f);
        // Rows take taps only while they stand still and whole.
        panel->SetSlotTouchable(id, alpha >= 1.0f && scrollMode == kIdle);
    }
}

void VxCommandList::Draw()
{
    if (g_sheet == nullptr || !sysTextureReady(g_sheet, false))
        return;
    // Laying out again picks up a position set since the last Update. It comes before the closed
    // test so that a closed list still hides its slots.
    LayoutRows();
    if (openState == kClosed)
        return;
    vxLayoutDrawBegin();
    std::int32_t shown = kVxCommandOpenFrames;
    if (openState == kOpening)
        shown = kVxCommandOpenFrames - openCounter;
    else if (openState == kClosing)
        shown = openCounter;
    // The share of the opening drives both the size and the alpha. At 4 of 8 a list 232 wide has a
    // frame of 4 x 200 / 8 + 32 = 132 at alpha 0.5, kept on the list's centre.
    const float d = static_cast<float>(shown), total = static_cast<float>(kVxCommandOpenFrames);
    const float listAlpha = d / total;
    const float frameW = d * static_cast<float>(width - 32) / total + 32.0f;
    const float frameH = d * static_cast<float>(height - 32) / total + 32.0f;
    const float centreX = x + static_cast<float>(width) * 0.5f, centreY = y + static_cast<float>(height) * 0.5f;
    const float frameX = centreX - frameW * 0.5f, frameY = centreY - frameH * 0.5f;
    vxDrawNinePiece(g_sheet, 0.0f, 0.0f, 16.0f, frameX, frameY, frameW, frameH, 16.0f, z, listAlpha);
    if (openState == kOpen && count > visibleRows && count > 0) {
        // With 6 entries, 4 rows and top 2 the share is 4/6 and the start 2/6; the two add up to 1
        // at the greatest top.
        const float share = static_cast<float>(visibleRows) / static_cast<float>(count);
        const float start = static_cast<float>(top) / static_cast<float>(count);
        uiGaugeDraw(frameX + frameW - 16.0f, frameY, z, 16.0f, frameH, share, start, kUiGaugeCapsInside);
    }
    // RowAlpha is 0 outside the open state, so the arrow appears only in an open list, and it
    // fades in along with a selected row that slides into the window.
    const float arrowAlpha = RowAlpha(GetSelectedIndex()) * listAlpha;
    if (arrowAlpha > 0.0f) {
        const float a = static_cast<float>(visibleRows - 1) * kPitch;
        const float rowY = centreY - a * 0.5f + static_cast<float>(cursor) * kPitch + dragBase + dragOffset +
                           settleOffset;
        // The shift grows from 0 to about 5.7 at bob 16 and just under 8 at 31, then starts again
        // from 0, as 32 frames cover a quarter of the sine wave.
        const float shift = 8.0f * std::sin(static_cast<float>(bob) * std::numbers::pi_v<float> / 64.0f);
        const float left = x - 32.0f + shift;
        sysDrawTexels(g_sheet, left, rowY - 24.0f, left + 48.0f, rowY + 24.0f, 72.0f, 0.0f, 120.0f, 48.0f, z, 1.0f,
                      1.0f, 1.0f, arrowAlpha);
    }
    vxLayoutDrawEnd();
}
