// Small drawing steps the card layer's 2D classes share: the layout-space
// world matrix on and off through the window system's graphics, and frames
// of nine or three pieces cut from a sheet. Everything draws through
// wndGraphics in the current space; nothing is drawn while the texture is
// missing or loading. Main thread only.
#pragma once

#include <cstdint>

class TaskManager;
struct GptTexture;
struct Task;
struct Wnd;

// The world matrix of layout-unit drawing, and back to identity (the 1920 x
// 1080 screen).
void vxLayoutDrawBegin();
void vxLayoutDrawEnd();

// The 2D state of a card part's draw task: identity world matrix, primitive
// shader 0, no culling, depth function 4 with writing.
void vxDraw2dState();
// A card part's background: the 2D state, then the whole texture over the
// whole layout (0, 0)-(960, 544); nothing while it is not loaded. True when drawn.
bool vxDrawLayoutBackground(GptTexture* texture);

// The draw task of a card part's background in the solid-background pass:
// its data is the part's texture field (GptTexture**), drawn once loaded.
std::int32_t vxDrawBackgroundTask(TaskManager* manager, std::int32_t phase, Task* task);
// Ends the background's draw task and releases its texture; both fields null.
void vxReleaseBackground(Task** task, GptTexture** texture);

// A frame of nine pieces from the 3 x 3 cells of `cell` texels whose top-left
// is (left, top) on the sheet, over (x, y, w, h): corners of `corner` units,
// edges and body stretched.
void vxDrawNinePiece(GptTexture* sheet, float left, float top, float cell, float x, float y, float w, float h,
                     float corner, float z, float alpha);
// A frame of three pieces side by side (caps of `cap` texels drawn `cap`
// units wide, the middle stretched) from the sheet's (left, top, width,
// height) over (x, y, w, h).
void vxDrawThreePiece(GptTexture* sheet, float left, float top, float width, float height, float cap, float x,
                      float y, float w, float h, float z, float alpha);

// Draws a window moved by (dx, dy) with its alpha times the given one, as it
// stands otherwise (for open and close animations); the window keeps its place.
void vxDrawWindowShifted(Wnd* window, float dx, float dy, float alpha);

// The system sound effects of the 2D classes (the map camera's zoom, the
// card view's rare-card effects): gamePlaySystemSE unless a test listens.
// Returns the previous player; null restores the game's.
using VxSystemSoundFn = bool (*)(int n);
VxSystemSoundFn vxSetSystemSoundFn(VxSystemSoundFn fn);
void vxPlaySystemSound(int n);
