/*
 * Keeps a list of item pointers and scrolls a window of rows over it by calls, by drags and by
 * flings. Positions are split in two: first is the row index at the top and offset the distance
 * the rows are drawn away from it, so motions let offset run to 0 and shift first by whole rows.
 * Update runs the current motion, then follows one drag from a table that all lists share, filled
 * through a single pad hook counted by its users. Setup takes a share of that hook and Release
 * gives it back.
 */
#include "GameLayer/cards/VxScrollList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"

namespace {

VxDragTable g_drags;
VxPadMessageEntry* g_dragHook = nullptr;
std::int32_t g_hookUses = 0;

// A drag this far from its start (layout units) is no tap.
constexpr float kTapDistance = 10.0f;
// A release faster than this (layout units a frame) flings.
constexpr float kFlingSpeed = 10.0f;
constexpr std::int16_t kSnapFrames = 8;

// Share of a glide still to run with k frames left, in 36ths: 8k - k(k - 1) / 2
// (36 at 8 frames, so an 8-frame glide starts from its whole amount).
// NOLINTNEXTLINE(bugprone-integer-division): k (k - 1) is even: the division is exact
float glideShare(std::int32_t k) { return static_cast<float>(8 * k - k * (k - 1) / 2); }

// The first user clears the table of old drags and registers the hook. If registering gave null,
// the next user tries again.
void vxScrollListTakeHook()
{
    if (g_hookUses++ == 0 || g_dragHook == nullptr) {
        g_drags.Clear();
        if (g_dragHook == nullptr)
            g_dragHook = VxPad_AddMessageFunction(VxDragTableMessage, reinterpret_cast<std::uintptr_t>(&g_drags));
    }
}

void vxScrollListDropHook()
{
    if (--g_hookUses <= 0) {
        g_hookUses = 0;
        if (g_dragHook != nullptr)
            VxPad_RemoveMessageFunction(g_dragHook);
        g_dragHook = nullptr;
    }
}

} // namespace

VxDragTable& vxScrollListDragTable() { return g_drags; }
std::int32_t vxScrollListHookUses() { return g_hookUses; }

// Forgets the item array and the share of the hook without giving them back, so a list in use must
// go through Release instead.
void VxScrollList::Init()
{
    std::memset(this, 0, sizeof *this);
    trackedDrag = -1;
}

// Frees the old array first and leaves capacity at 0 if the new one cannot be had, so Add then
// drops its items. The count is not touched here; Reset clears it.
void VxScrollList::Alloc(std::int32_t capacity)
{
    if (items != nullptr)
        GameMemory::freeInterface(items);
    items = nullptr;
    this->capacity = 0;
    if (capacity <= 0)
        return;
    items = static_cast<void**>(GameMemory::allocInterface(sizeof(void*) * static_cast<std::size_t>(capacity),
                                                           "item_scroll_work"));
    if (items != nullptr)
        this->capacity = capacity;
}

void VxScrollList::Setup(std::int32_t rows, float height)
{
    visibleRows = rows;
    rowHeight = height;
    // hookTaken makes repeated calls count as one user, matching the single drop in Release.
    if (!hookTaken) {
        vxScrollListTakeHook();
        hookTaken = 1;
    }
    // The list stays disabled until SetEnabled, and ScrollBy and drags are refused until then.
    enabled = 0;
}

void VxScrollList::SetZone(float left, float top, float right, float bottom)
{
    zoneLeft = left;
    zoneTop = top;
    zoneRight = right;
    zoneBottom = bottom;
}

void VxScrollList::SetOnChange(OnChangeFn fn, void* context)
{
    onChange = fn;
    onChangeContext = context;
}

void VxScrollList::SetTapTest(TapTestFn fn, void* context)
{
    tapTest = fn;
    tapTestContext = context;
}

void VxScrollList::SetEnabled(bool flag) { enabled = flag ? 1 : 0; }
void VxScrollList::SetCursor(std::int32_t row) { cursor = row; }

// Clears visibleRows too, so Setup has to follow before Add, which derives lastFirst from it. The
// item array, its capacity and the hook are kept.
void VxScrollList::Reset()
{
    count = first = lastFirst = 0;
    cursor = visibleRows = 0;
    StopMotion();
    trackedDrag = -1;
    onChange = nullptr;
    onChangeContext = nullptr;
    tapTest = nullptr;
    tapTestContext = nullptr;
}

void VxScrollList::StopMotion()
{
    motion = kMotionNone;
    motionFrames = 0;
    offset = 0.0f;
    glideAmount = 0.0f;
    flingVelocity = 0.0f;
}

// Items beyond the capacity are dropped without notice. lastFirst is the highest first that still
// fills the window: 10 items in 4 rows give 6.
void VxScrollList::Add(void* item)
{
    if (count >= capacity || items == nullptr)
        return;
    items[count++] = item;
    if (cursor >= visibleRows)
        cursor = std::max(visibleRows - 1, 0);
    if (visibleRows < count)
        lastFirst = count - visibleRows;
}

void* VxScrollList::GetItem(std::int32_t index) const
{
    return index >= 0 && index < count && items != nullptr ? items[index] : nullptr;
}

float VxScrollList::GetRowPhase() const
{
    if (rowHeight == 0.0f)
        return 0.0f;
    // The part of offset short of a whole row, with its sign: at -50 and a row height of 40 it is
    // -10, and GetFirstShown then answers first + 1.
    return offset - std::trunc(offset / rowHeight) * rowHeight;
}

std::int32_t VxScrollList::GetFirstShown() const
{
    if (rowHeight == 0.0f)
        return first;
    return first - static_cast<std::int32_t>(std::trunc(offset / rowHeight));
}

// Negative n goes to later items, positive n to earlier ones. The index changes at once and offset
// starts where the rows were, so the glide only catches up: n = -1 with 40-unit rows and 8 frames
// sets offset to 40. Steps past an end are cut short, or with wrap jump to the other end. While
// another motion runs the call is refused.
bool VxScrollList::ScrollBy(std::int32_t n, std::int32_t frames, bool wrap)
{
    if (n == 0 || !enabled || motion != kMotionNone)
        return false;
    const std::int32_t shown = std::min(visibleRows, count);
    if (n < 0) {
        if (wrap) {
            if (count < 2)
                return false;
            if (first - n > lastFirst) {
                cursor = 0;
                // Moving by first lands on row 0; the other direction uses first - lastFirst to
                // land on the last page.
                n = first;
            }
        } else if (first - n > lastFirst) {
            n = first - lastFirst;
        }
    } else {
        if (wrap) {
            if (count < 2)
                return false;
            if (first - n < 0) {
                cursor = shown - 1;
                n = first - lastFirst;
            }
        } else if (first - n < 0) {
            n = first;
        }
    }
    // Reached at an end without wrap, or with wrap when all rows fit; in the second case the
    // cursor has already moved although the answer is false.
    if (n == 0)
        return false;
    first -= n;
    glideAmount = -static_cast<float>(n) * rowHeight;
    motion = kMotionGlide;
    motionFrames = static_cast<std::int16_t>(frames);
    trackedDrag = -1;
    offset = glideShare(frames) * glideAmount / 36.0f;
    return true;
}

// Advances the list by one frame and returns 1 only when a tap was completed, otherwise 0.
std::int32_t VxScrollList::Update()
{
    if (count == 0)
        return 0;
    auto changed = [this](std::int32_t edge) {
        if (onChange != nullptr)
            onChange(onChangeContext, edge);
    };
    const float half = rowHeight * 0.5f;
    // A row crossed towards later items (the rows moved up) or earlier ones.
    auto crossUp = [&] {
        ++first;
        --cursor;
        offset += rowHeight;
        std::int32_t edge = 0;
        if (cursor < 0) {
            cursor = 0;
            edge = 1;
        }
        changed(edge);
    };
    auto crossDown = [&] {
        --first;
        ++cursor;
        offset -= rowHeight;
        std::int32_t edge = 0;
        if (cursor >= visibleRows) {
            cursor = visibleRows - 1;
            edge = 1;
        }
        changed(edge);
    };

    // 1. The running motion.
    if (motion == kMotionGlide || motion == kMotionSnapBack) {
        const bool glide = motion == kMotionGlide;
        if (motionFrames > 0)
            --motionFrames;
        if (motionFrames > 0) {
            offset = glideShare(motionFrames) * glideAmount / 36.0f;
        } else {
            // A snap back keeps its amount and tells nobody: the rows did not change.
            offset = 0.0f;
            motion = kMotionNone;
            if (glide) {
                glideAmount = 0.0f;
                changed(0);
            }
        }
        if (glide)
            return 0; // no drags during a glide
    } else if (motion == kMotionFling) {
        // Keeps this frame's speed, since a row crossing below slows flingVelocity only for the
        // following frames.
        const float v = flingVelocity;
        float step = v;
        // At either end the step is cut so the rows stop exactly on the edge.
        if ((first == 0 && offset + v > 0.0f) || (first == lastFirst && offset + v < 0.0f))
            step = -offset;
        bool stopped = false;
        auto stopAtEnd = [&](std::int32_t at) {
            offset = 0.0f;
            first = at;
            flingVelocity = 0.0f;
            motion = kMotionNone;
            stopped = true;
        };
        if (v < 0.0f) {
            if (first >= lastFirst && offset <= 0.0f)
                stopAtEnd(lastFirst);
            else if (-offset > half) {
                if (first >= lastFirst)
                    stopAtEnd(lastFirst);
                else {
                    // Speed is lost only when a row is crossed: 8 units a frame falls to about 1.9
                    // after five crossings.
                    flingVelocity *= 0.75f;
                    crossUp();
                }
            }
        } else if (v > 0.0f) {
            if (first <= 0 && offset >= 0.0f)
                stopAtEnd(0);
            else if (offset > half) {
                if (first <= 0)
                    stopAtEnd(0);
                else {
                    flingVelocity *= 0.75f;
                    crossDown();
                }
            }
        }
        if (!stopped) {
            const float next = offset + step;
            if (step == 0.0f) {
                motion = kMotionNone;
                offset = 0.0f;
            } else if (std::fabs(step) <= 2.0f && (next == 0.0f || (offset < 0.0f) != (next < 0.0f))) {
                motion = kMotionNone;
                offset = 0.0f;
                flingVelocity = 0.0f;
            } else {
                offset = next;
            }
        }
    }

    // 2. A disabled list takes no drags.
    if (!enabled) {
        trackedDrag = -1;
        motion = kMotionNone;
        return 0;
    }

    VxDragTable& table = g_drags;
    table.FeedPointer(mouseStateGet());
    auto layoutX = [](float x) { return screenToLayoutX(x); };
    auto layoutY = [](float y) { return screenToLayoutY(y); };

    // 3. A drag that begins in the zone is followed.
    if (trackedDrag < 0) {
        for (std::int32_t i = 0; i < kVxDragEntryCount; ++i) {
            const VxDragEntry& e = table.entries[i];
            if (e.id == -1 || e.phase != kVxTouchPhaseDragged)
                continue;
            // The start point decides, not the present one, so a drag that wanders in from outside
            // is not taken.
            const float sx = layoutX(e.startX), sy = layoutY(e.startY);
            if (!(zoneLeft <= sx && sx < zoneRight && zoneTop <= sy && sy < zoneBottom))
                continue;
            trackedDrag = i;
            // A slot may be reused by another drag, so the id is kept to tell when the followed
            // one is gone.
            trackedId = e.id;
            trackedX = layoutX(e.x);
            trackedVelocityY = e.velocityY / kLayoutSpaceScale;
            motion = kMotionNone;
            inZone = 1;
            moved = 0;
            tapPending = 0;
            if (offset != 0.0f)
                moved = 1; // it caught moving rows: never a tap
            else if (tapTest != nullptr)
                tapPending = tapTest(tapTestContext, sx, sy);
            return 0;
        }
        return 0;
    }

    const VxDragEntry& e = table.entries[trackedDrag];
    const bool held = e.id == trackedId && e.phase == kVxTouchPhaseDragged;
    // Only a changed id counts as gone. An entry that keeps its id but is no longer dragged is
    // neither held nor gone, and the list waits.
    const bool gone = e.id != trackedId;
    if (held) {
        trackedX = layoutX(e.x);
        trackedVelocityY = e.velocityY / kLayoutSpaceScale;
    }

    // 4. Not moved yet: a tap, unless it goes too far.
    if (!moved) {
        // Only vertical travel counts. Rows start to follow on the next frame.
        if (held && std::fabs(layoutY(e.y) - layoutY(e.startY)) >= kTapDistance)
            moved = 1;
        else if (gone) {
            trackedDrag = -1;
            motion = kMotionNone;
            if (tapPending) {
                tapPending = 0;
                return 1;
            }
        }
        return 0;
    }

    // 5. Moving: the rows follow inside the zone's columns.
    if (held) {
        const bool inside = zoneLeft <= trackedX && trackedX < zoneRight;
        if (!inside) {
            inZone = 0;
            return 0;
        }
        // The first frame back inside the columns only marks the return, so its movement does not
        // shift the rows.
        if (!inZone) {
            inZone = 1;
            return 0;
        }
        float dy = e.dy / kLayoutSpaceScale;
        // At an end, a drag beyond it brings offset to exactly 0.
        if (first == 0 && offset + dy > 0.0f)
            dy = -offset;
        if (first == lastFirst && offset + dy < 0.0f)
            dy = -offset;
        offset += dy;
        if (-offset > half)
            crossUp();
        else if (offset > half)
            crossDown();
        return 0;
    }

    // 6. Let go: a quick release flings, a slow one snaps back.
    if (gone) {
        trackedDrag = -1;
        if (zoneLeft <= trackedX && trackedX < zoneRight) {
            if (std::fabs(trackedVelocityY) > kFlingSpeed) {
                motion = kMotionFling;
                // The fling starts at a quarter of the release speed: 40 units a frame gives 10.
                flingVelocity = trackedVelocityY * 0.25f;
            } else {
                motion = kMotionSnapBack;
                motionFrames = kSnapFrames;
                // The glide formula runs the remaining offset down to 0 from here, without a
                // change of row.
                glideAmount = offset;
            }
        }
    }
    return 0;
}

// Acts on the shared table, so it ages the drags of all lists at once.
void VxScrollList::AgeDrags() { g_drags.Age(); }

void VxScrollList::Release()
{
    if (hookTaken)
        vxScrollListDropHook();
    if (items != nullptr)
        GameMemory::freeInterface(items);
    // Clears hookTaken and items, so a second Release finds nothing to give back.
    Init();
}
