// The vertical menu of picture rows that the shop screens and the world
// map's system menu open over the screen: up to 12 entries, a window of
// visible rows scrolling by whole rows of 64, a bobbing cursor arrow, a
// scroll gauge, an 8-frame opening and closing frame, pad navigation with
// wrap-around, and drags with fling and snap. Each entry is a slot of the
// owner's VxTouchPanel; a chosen entry is reported as a press of that slot,
// which the owner reads from the panel's Poll.
//
// Every list shares the menu sheet "/Shop/shop_menu00.tid" and one touch
// recorder (a drag table fed by the drag hook and by the mouse's button 0),
// kept while a list is initialised. The list is in layout units, like its
// panel; the recorder's 1920 x 1080 positions and movements are mapped into
// them. Main thread only.
#pragma once

#include <cstdint>

struct GptTexture;
struct VxDragTable;
struct VxTouchPanel;

inline constexpr std::int32_t kVxCommandEntries = 12;
inline constexpr std::int32_t kVxCommandRowPitch = 64;
inline constexpr std::int32_t kVxCommandOpenFrames = 8;

struct VxCommandList {
    enum OpenState : std::int32_t { kClosed = 0, kOpening = 1, kClosing = 2, kOpen = 3 };
    enum ScrollMode : std::int16_t { kIdle = 0, kDragging = 1, kSettling = 2 };

    VxTouchPanel* panel;
    std::int32_t count;
    std::int32_t ids[kVxCommandEntries]; // panel slots, -1 free
    float x, y, z;                       // top-left
    std::int32_t width;                  // at least 32
    std::int32_t height;                 // (visible rows - 1) x 64 + 130
    std::int32_t top;                    // the first visible entry
    std::int32_t greatestTop;
    std::int32_t cursor;                 // row inside the window
    std::int32_t visibleRows;
    std::int16_t scrollMode;
    float flingSpeed, settleStep, dragBase, dragOffset, settleOffset;
    std::int32_t touchSlot;              // recorder entry of the drag, -1 none
    std::int32_t openState;
    std::int32_t openCounter;
    std::int32_t bob;                    // 0-31
    std::int16_t touchId;                // the recorder id of the drag
    float releaseSpeed;                  // the drag's last vertical velocity, layout units
    std::uint8_t initialised;

    // The first list registers the recorder and loads the sheet from the
    // archive; the list starts empty and closed with 4 visible rows.
    void Init(std::int32_t archive, VxTouchPanel* panel);
    // The last list removes the recorder and releases the sheet.
    void Release();
    // A row cut from the texture as a new panel slot, disabled: its slot,
    // or -1 without a panel, with 12 entries or on a full panel.
    std::int32_t Add(float texelLeft, float texelTop, float width, float height, GptTexture* texture);
    void Clear();
    void SetVisibleRows(std::int32_t rows);
    // Only when the row lies in the window and the top row in range.
    void SetCursor(std::int32_t row, std::int32_t top);
    void SetPosition(float x, float y, float z);
    void SetWidth(std::int32_t width);
    void Open();
    void Close();
    bool IsClosed() const { return openState == kClosed; }
    bool IsOpen() const { return openState == kOpen; }
    std::int32_t GetCursorRow() const { return cursor; }
    std::int32_t GetSelectedIndex() const { return top + cursor; }
    static GptTexture* GetSheet();

    void Update();
    // The frame, the gauge and the arrow; the rows are the panel's to draw.
    // Leaves the world matrix at identity.
    void Draw();
    // Places, shows, fades and enables the entries for the current scroll
    // (Update and Draw run it).
    void LayoutRows();

    // Where entry j's row centre is and how opaque it is (0 hidden).
    float RowAlpha(std::int32_t entry) const;
};

// The shared touch recorder and the number of initialised lists (tests).
VxDragTable& vxCommandListRecorder();
std::int32_t vxCommandListUsers();
