// The scrolling model behind the card layer's vertical lists: items seen
// through a window of a few rows, a cursor row inside it, and a fractional
// offset that lets the rows follow a drag, fling, snap back or glide by
// whole rows. It draws nothing: the owner lays its rows out from the first
// shown index, the offset and the cursor, and hears of every change of the
// cursor or the first row through its on-change function.
//
// Every list reads one program-wide drag table (VxTouchPanel.h), fed by the
// drag hook the lists share and by the mouse's button 0; the owner ages it
// once a frame after the lists' updates (AgeDrags). The zone, the rows and
// the offset are in layout units; the table's 1920 x 1080 positions and
// movements are mapped into them. Main thread only.
#pragma once

#include <cstdint>

struct VxDragTable;

struct VxScrollList {
    using OnChangeFn = void (*)(void* context, std::int32_t edge);
    using TapTestFn = std::uint8_t (*)(void* context, float x, float y);

    enum Motion : std::int16_t { kMotionNone = 0, kMotionGlide = 1, kMotionFling = 2, kMotionSnapBack = 3 };

    std::int32_t capacity;
    std::int32_t count;
    float zoneLeft, zoneTop, zoneRight, zoneBottom;
    void** items;               // "item_scroll_work"
    std::uint8_t hookTaken;
    float rowHeight;
    std::int32_t first;         // the item in the window's first row
    std::int32_t lastFirst;     // the largest first: count - visible rows, 0 when all fit
    std::int32_t cursor;        // row inside the window
    std::int32_t visibleRows;
    std::int16_t motion;
    std::int16_t motionFrames;
    float offset;               // displacement of the rows, positive downwards
    float glideAmount;          // the offset a glide or snap starts from
    float flingVelocity;
    std::int32_t trackedDrag;   // drag entry, -1 none
    std::uint8_t inZone;
    std::uint8_t moved;         // the tracked drag has gone too far to be a tap
    std::uint8_t enabled;
    OnChangeFn onChange;
    void* onChangeContext;
    std::uint8_t tapPending;
    TapTestFn tapTest;
    void* tapTestContext;
    // The tracked drag as last seen: its id, its x and vertical velocity
    // (layout units), read when it is let go.
    std::int16_t trackedId;
    float trackedX;
    float trackedVelocityY;

    void Init();
    // The item array; none for a capacity of 0 or less (or when the heap refuses it).
    void Alloc(std::int32_t capacity);
    // Rows and row height; takes a use of the shared drag hook; disabled.
    void Setup(std::int32_t visibleRows, float rowHeight);
    void SetZone(float left, float top, float right, float bottom);
    void SetOnChange(OnChangeFn fn, void* context);
    void SetTapTest(TapTestFn fn, void* context);
    void SetEnabled(bool flag);
    void SetCursor(std::int32_t row);
    // Count, rows, motion and callbacks cleared; the item array stays.
    void Reset();
    void StopMotion();
    void Add(void* item);

    std::int32_t GetCount() const { return count; }
    std::int32_t GetFirst() const { return first; }
    std::int32_t GetCursor() const { return cursor; }
    float GetOffset() const { return offset; }
    void* GetItem(std::int32_t index) const;
    float GetRowPhase() const;
    std::int32_t GetFirstShown() const;

    // Glides n rows (negative: towards later items) over the frames; false
    // when nothing moves (n 0, disabled, a motion running, at the end
    // without wrap).
    bool ScrollBy(std::int32_t rows, std::int32_t frames, bool wrap);
    // Once a frame: 1 when a tap on the list completed this frame.
    std::int32_t Update();
    // Once a frame after the lists' updates.
    static void AgeDrags();
    // Drops the hook use, frees the items, as Init.
    void Release();
};

// The program-wide drag table of the lists and the uses of its hook (tests).
VxDragTable& vxScrollListDragTable();
std::int32_t vxScrollListHookUses();
