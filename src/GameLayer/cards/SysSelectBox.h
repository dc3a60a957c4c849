// The card layer's select box: a "sys_select_box" window showing equal cells
// that the owner draws, either a grid of `columns` scrolling vertically
// (rows > 1 visible rows) or one row scrolling horizontally (rows <= 1,
// `columns` visible cells). The selection moves by pad (wrapping on a press,
// stopping at the edges on a repeat) or by touch; a flick scrolls on with
// inertia, and a pulsing highlight and a scroll gauge are drawn over it.
//
//   init -> position, cell size, grid, callbacks -> open -> per frame:
//   pad moves or touch/scroll steps -> close
//
// Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/window/Wnd.h"

struct VxPadState;

// (x, y, z, w, h, user, extra): the frame under the cells (draw message 7).
using SysSelectFrameFunc = void (*)(float x, float y, float z, float w, float h, void* user, void* extra);
// (x, y, z, cell w, cell h, index, user): draws one cell.
using SysSelectCellFunc = void (*)(float x, float y, float z, float w, float h, std::int32_t index, void* user);

inline constexpr std::uint32_t kSysSelectHighlightHidden = 0x1;

struct SysSelectBox {
    std::uint32_t flags;
    Wnd* window;
    WndAnimFunc anim; // null: no open or close animation
    std::int16_t x, y; // in 32-pixel units
    SysSelectFrameFunc frameFn;
    void* frameUser;
    void* frameExtra;
    std::int16_t cellWidth, cellHeight;
    std::int16_t columns, rows;
    std::int32_t count; // set by the owner
    SysSelectCellFunc cellFn;
    void* cellUser;
    std::int32_t touchId; // -2 when no touch is followed
    float scroll;         // <= 0 along the scroll axis
    float drawnScroll;
    float dragStartScroll;
    float velocity;
    float flick;
    std::int32_t selection;
    float highlight[4];      // x, y, w, h, set when the selected cell is drawn
    float highlightColor[3]; // r, g, b; -1 pulses that channel
};

void sysSelectBoxInit(SysSelectBox* box);
void sysSelectBoxSetPos(SysSelectBox* box, std::int32_t x, std::int32_t y);
void sysSelectBoxSetCellSize(SysSelectBox* box, std::int32_t w, std::int32_t h);
void sysSelectBoxSetGrid(SysSelectBox* box, std::int32_t columns, std::int32_t rows);
void sysSelectBoxSetFrameFn(SysSelectBox* box, SysSelectFrameFunc fn, void* user, void* extra);
void sysSelectBoxSetCellFn(SysSelectBox* box, SysSelectCellFunc fn, void* user);
void sysSelectBoxSetHighlight(SysSelectBox* box, float r, float g, float b);
void sysSelectBoxResetHighlight(SysSelectBox* box);
void sysSelectBoxShowHighlight(SysSelectBox* box, bool on);

// (Re)creates the window; true.
bool sysSelectBoxOpen(SysSelectBox* box);
bool sysSelectBoxClose(SysSelectBox* box);

std::int32_t sysSelectBoxGetSelection(const SysSelectBox* box);
// Ignored outside 0 .. count - 1.
void sysSelectBoxSelect(SysSelectBox* box, std::int32_t index);
void sysSelectBoxClampSelection(SysSelectBox* box);

// A press moves with wrap-around, a repeat stops at the edges; true when the
// selection moved (it is then scrolled into view).
bool sysSelectBoxMoveByPad(SysSelectBox* box, const VxPadState* pad);
bool sysSelectBoxDown(SysSelectBox* box);
bool sysSelectBoxUp(SysSelectBox* box);
bool sysSelectBoxLeft(SysSelectBox* box);
bool sysSelectBoxRight(SysSelectBox* box);
bool sysSelectBoxDownWrap(SysSelectBox* box);
bool sysSelectBoxUpWrap(SysSelectBox* box);
bool sysSelectBoxLeftWrap(SysSelectBox* box);
bool sysSelectBoxRightWrap(SysSelectBox* box);

// The cell at the screen point (x, y), in the units the touches and the
// pointer give (the box itself lies in layout units); with clamp the nearest
// cell, else -1 outside the cells.
std::int32_t sysSelectBoxHit(const SysSelectBox* box, float x, float y, bool clamp);

// Follows the touch from (x, y): the cell there becomes the selection.
std::int32_t sysSelectBoxTouch(SysSelectBox* box, std::int32_t touch, float x, float y);
// One inertia step; true when the selection moved with the scroll.
bool sysSelectBoxScrollStep(SysSelectBox* box);
// Lets the touch go and runs a step.
bool sysSelectBoxRelease(SysSelectBox* box);
// Stops where it is; true when the selection moved with the scroll.
bool sysSelectBoxSettle(SysSelectBox* box);
void sysSelectBoxClearVelocity(SysSelectBox* box);

// The window's procedure (exposed for tests).
std::int32_t sysSelectBoxProc(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b);
