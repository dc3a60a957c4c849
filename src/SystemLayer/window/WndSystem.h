// The window system's set-up and shared tables: the work block handed to
// wndInit, the two window palettes and the 64-entry font palette, the margins,
// rule colours and scroll-mark widths of the 36 frame kinds, the skin frame
// kinds 4-35 drawn from images, the 16 skin texture slots, the 513 text icons
// of the '#Icon' markup, the registered input and sound functions, and the
// four font slots with their install from pack archives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/window/Wnd.h"

class CLibAmasNamed;
struct FontSlot;
struct FsoLoadRequest;
using FsoLoadHandle = FsoLoadRequest*;

struct WndInitParams {
    void* work;               // the caller's block of wndGetWorkSize bytes ("wndSystemWork")
    std::uint32_t size;
    CLibAmasNamed* cacheHeap; // font cache arrays
    CLibAmasNamed* fileHeap;  // font files
    float screenWidth;        // 1920.0
    float screenHeight;       // 1080.0
    std::uint8_t twoByteMode; // 0: Shift-JIS; otherwise any high-bit byte starts a two-byte code
};

// ---- start and utilities ---------------------------------------------------------------
// False when the system runs already, or the block is null or too small.
bool wndInit(const WndInitParams* params);
std::uint32_t wndGetWorkSize();
float wndScaleX(float v);
float wndScaleY(float v);
std::int32_t getScreenWidth();
std::int32_t getScreenHeight();
// Windows total, used, free; glyph nodes total, used, free.
void wndGetPoolUsage(std::int32_t out[6]);
void wndSetInputFunc(WndInputFunc fn);
WndInputFunc wndGetInputFunc();
void wndSetSoundFunc(WndSoundFunc fn);
// Calls the registered sound function with (id, argument), when there is one.
void wndCallSoundFunc(std::int32_t id, std::int32_t argument);
void wndPlaySound(std::int32_t id);

// ---- colours -------------------------------------------------------------------------
void wndSetFontColor(std::int32_t index, float r, float g, float b);
void wndSetFontEdgeColor(std::int32_t index, float r, float g, float b);
bool wndGetFontFaceColor(std::int32_t index, float* r, float* g, float* b, float* a);
bool wndGetFontEdgeColor(std::int32_t index, float* r, float* g, float* b, float* a);

// ---- skins and icons -------------------------------------------------------------------
struct WndUvRect {
    float ul, vt, ur, vb;
};

struct WndSkinScroll {
    std::int32_t texture;     // skin slot of the marks, -1 none (flat marks)
    WndUvRect upLit, upDim, downLit, downDim, track, thumb;
    float upWidth, upHeight, downWidth, downHeight, trackWidth, trackHeight;
};

struct WndSkinKind {
    GptTexture* texture;      // null: the kind draws no frame
    std::int32_t tint;        // non-zero: window colour A; zero: white
    std::int32_t pattern;     // non-zero: a scrolling pattern under the body
    std::int32_t patternTexture; // skin slot of the pattern
    std::int32_t overlayOrder;   // 0 after the body, 1 after the rows, other: not in the normal draw
    WndUvRect corners[4];     // top-left, top-right, bottom-right, bottom-left (a quarter of the drawn values)
    WndUvRect edges[4];       // left, top, right, bottom
    WndUvRect body;
    float skinMargins[4];     // left, top, right, bottom: the border cells' size
    WndSkinScroll scroll;
    WndBarFunc barFunc;
};

struct WndIcon {
    GptTexture* texture;      // null: draws nothing
    float ul, vt, ur, vb;
    float width, height;
};

// Starts loading a TID into an empty skin slot (a slot that holds a texture keeps it).
bool wndSkinLoadTexture(std::int32_t slot, std::int32_t archiveId, const char* path);
// The slot's texture once loaded; null for a slot >= 16, an empty slot or one still loading.
GptTexture* wndGetSkinTexture(std::int32_t slot);

bool wndSkinSetKindTexture(std::int32_t s, std::int32_t skinSlot, const char* name);
bool wndSkinSetKindTint(std::int32_t s, std::int32_t on);
bool wndSkinSetKindPattern(std::int32_t s, std::int32_t on, std::int32_t skinSlot);
bool wndSkinSetKindBorderOrder(std::int32_t s, std::int32_t value);
bool wndSkinSetKindMargins(std::int32_t s, float left, float top, float right, float bottom);
bool wndSkinSetKindCellSizes(std::int32_t s, float left, float top, float right, float bottom);
bool wndSkinSetKindColor(std::int32_t s, float r, float g, float b, float a);
bool wndSkinSetKindCorner(std::int32_t s, std::int32_t corner, float x, float y, float w, float h);
bool wndSkinDeriveEdges(std::int32_t s);
bool wndSkinDeriveBody(std::int32_t s);
bool wndSkinSetScrollTexture(std::int32_t s, std::int32_t skinSlot, std::int32_t ignored);
bool wndSkinSetScrollUpCell(std::int32_t s, std::int32_t dim, float x, float y, float w, float h);
bool wndSkinSetScrollDownCell(std::int32_t s, std::int32_t dim, float x, float y, float w, float h);
bool wndSkinSetScrollBarCell(std::int32_t s, std::int32_t thumb, float x, float y, float w, float h);
bool wndSkinSetScrollUpSize(std::int32_t s, float w, float h);
bool wndSkinSetScrollDownSize(std::int32_t s, float w, float h);
bool wndSkinSetScrollBarSize(std::int32_t s, float w, float h);
bool wndSkinSetScrollWidth(std::int32_t s, float width);
bool wndSkinSetBarFunc(std::int32_t s, WndBarFunc fn);
bool wndSkinSetIcon(std::int32_t id, std::int32_t skinSlot, float x, float y, float w, float h);

// Null for an id above 512.
WndIcon* wndFindIcon(std::int32_t id);
// out = {width, height, texture, ul, vt, ur, vb}; false only for an id above 512.
struct WndIconInfo {
    float width, height;
    GptTexture* texture;
    float ul, vt, ur, vb;
};
bool wndGetIconInfo(std::int32_t id, WndIconInfo* out);
WndSkinKind* wndGetSkinKind(std::int32_t s);
WndSkinScroll* wndGetSkinScroll(std::int32_t s);
// The system's own selection-bar image: nothing sets it, so null.
GptTexture* wndGetBarImage();

// Tables of the frame kinds (0-35); null or zeros outside.
const float* wndGetKindMarginTable(std::int32_t frameKind); // left, top, right, bottom
float wndGetKindScrollWidth(std::int32_t frameKind);
const float* wndGetKindRuleColor(std::int32_t frameKind);
// The text shadow colour.
const float* wndGetTextShadowColor();

// ---- fonts ---------------------------------------------------------------------------
// Reads the font file's size from the archive, takes that much of the file
// heap ("wndInstFontLoad") and queues its load (priority 2); the install runs
// when the load completes, in the file layer's completion pump. False when the
// file is missing or empty, memory is short, or no request is free. With a
// handle slot the request stays in it while it runs, so that its owner can
// abort it (fsoLoadAbort: the image is then freed and nothing installed).
bool wndInstFontLoad(std::int32_t slot, std::int32_t pageWidth, std::int32_t pageHeight, std::int32_t pageCount,
                     std::int32_t archiveId, const char* path, FsoLoadHandle* handle = nullptr);
// The load's end callback: installs the image, or frees it when the load failed.
int wndInstFontLoadDone(void* image, FsoLoadRequest* request);
// Installs a font file image of size bytes into the slot (it then belongs to
// the slot and is freed to the file heap at uninstall): page textures, cache,
// half-width page. Zero sizes and count take 512, 512 and 3; the count is
// kept within 1-7. True; a refused file leaves the slot without a font.
bool wndFontInstall(std::int32_t slot, std::uint8_t* image, std::size_t size, std::int32_t pageWidth,
                    std::int32_t pageHeight, std::int32_t pageCount);
// Releases the slot's textures and cache and frees the image; true when an image was freed.
bool wndFontUninstall(std::int32_t slot);

FontSlot* wndGetFontSlot(std::int32_t n);
bool wndGetFontCellSize(const FontSlot* slot, float* w, float* h);
GptTexture* wndGetFontPage(const FontSlot* slot, std::int32_t page);
std::int32_t wndGetFontPageCount(const FontSlot* slot);
// True while the slot holds a font.
bool wndFontInstalled(const FontSlot* slot);
