// Window system start, palettes, frame-kind tables, skin kinds and icons.
#include <algorithm>
#include <cstring>
#include <new>

#include "SystemLayer/window/WndWork.h"

namespace {

// The block belongs to the caller and this is the only pointer to it here. It is null until
// wndInit accepts a block, so the getters and setters below test it first and give a fallback or
// do nothing before the start.
WndSystemWork* g_work = nullptr;

// Rows of r, g, b, a for the first seven palette entries. wndInit copies the same row into the
// face and the edge palette, so an edge has its face's colour until wndSetFontEdgeColor changes
// it.
constexpr float kFontPaletteDefaults[7][4] = {
    {1.0f, 1.0f, 1.0f, 1.0f},  {0.24f, 0.16f, 0.13f, 1.0f}, {1.0f, 0.19f, 0.94f, 1.0f}, {1.0f, 0.58f, 0.09f, 1.0f},
    {0.49f, 1.0f, 0.24f, 1.0f}, {1.0f, 0.96f, 0.0f, 1.0f},  {1.0f, 0.11f, 0.11f, 1.0f},
};
// Left, top, right, bottom for frame kinds 0-3. Skin kinds follow them in the shared tables, which
// is why the setters below add 4 to s.
constexpr float kBuiltInMargins[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {8, 8, 8, 8}, {0, 8, 0, 8}};

// Skin kinds count from 0 here: skin kind s is frame kind s + 4 in the margin, rule colour and
// scroll width tables. A null result covers both a bad index and a system that has not started.
WndSkinKind* skinKind(std::int32_t s)
{
    if (g_work == nullptr || s < 0 || s >= kWndSkinKinds)
        return nullptr;
    return &g_work->skinKinds[s];
}

// Gives the pointer even while the texture is still loading; wndGetSkinTexture adds the ready
// test. Slot -1, the mark for no texture, comes out as null.
GptTexture* skinSlotTexture(std::int32_t slot)
{
    if (g_work == nullptr || slot < 0 || slot >= kWndSkinTextures)
        return nullptr;
    return g_work->skinTextures[slot];
}

// The UV rectangle of a texel rectangle of the texture; false while the
// texture's size is not known (a texture must be loaded first).
bool uvOf(GptTexture* texture, float x, float y, float w, float h, WndUvRect& out)
{
    if (texture == nullptr)
        return false;
    std::uint32_t tw = 0, th = 0;
    // Both sizes start at 0, so if the call leaves them alone the next test returns before
    // anything is divided by zero.
    wndGraphics().textureSize(texture, &tw, &th);
    if (tw == 0 || th == 0)
        return false;
    // A 32 x 16 cell at (64, 0) of a 256 x 128 texture becomes u 0.25 to 0.375 and v 0 to 0.125.
    out = {x / static_cast<float>(tw), y / static_cast<float>(th), (x + w) / static_cast<float>(tw),
           (y + h) / static_cast<float>(th)};
    return true;
}

// The UVs are worked out against the kind's scroll texture, so wndSkinSetScrollTexture has to come
// first and that texture must be loaded. On failure the target cell keeps its old value.
bool scrollCell(std::int32_t s, WndUvRect& target, float x, float y, float w, float h)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    return uvOf(skinSlotTexture(kind->scroll.texture), x, y, w, h, target);
}

// Null output pointers are skipped, so a caller can ask for single channels. Nothing is written
// when the index is out of range.
bool fontColor(float (*table)[4], std::int32_t index, float* r, float* g, float* b, float* a)
{
    if (g_work == nullptr || index < 0 || index >= kWndFontPaletteSize)
        return false;
    const float* c = table[index];
    if (r)
        *r = c[0];
    if (g)
        *g = c[1];
    if (b)
        *b = c[2];
    if (a)
        *a = c[3];
    return true;
}

} // namespace

WndSystemWork* wndWork() { return g_work; }

// Only forgets the block, without clearing or freeing it; afterwards wndInit accepts a block
// again.
void wndResetForTests() { g_work = nullptr; }

std::uint32_t wndGetWorkSize() { return sizeof(WndSystemWork); }

bool wndInit(const WndInitParams* params)
{
    if (g_work != nullptr || params == nullptr || params->work == nullptr || params->size < wndGetWorkSize())
        return false;
    // The structure is built directly in the caller's memory, so a block that is large enough but
    // not aligned for it is refused.
    if (reinterpret_cast<std::uintptr_t>(params->work) % alignof(WndSystemWork) != 0)
        return false;
    auto* work = new (params->work) WndSystemWork;
    // This clears every field, including what the construction set. A field that must not start at
    // zero therefore has to be set further down.
    std::memset(static_cast<void*>(work), 0, sizeof(WndSystemWork));
    g_work = work;

    // Pushing from the last node to the first leaves node 0 at the head, so wndTakeGlyph first
    // hands out nodes in rising order. The list ends at the null that the memset put into
    // freeGlyphs.
    for (int i = kWndGlyphPoolSize - 1; i >= 0; --i) {
        work->glyphs[i].next = work->freeGlyphs;
        work->freeGlyphs = &work->glyphs[i];
    }
    // Must agree with the length of the free list, because wndGlyphPoolStats derives the used
    // count from it.
    work->freeGlyphCount = kWndGlyphPoolSize;
    work->head = nullptr;
    for (FontSlot& slot : work->fonts)
        fontReset(&slot);

    work->cacheHeap = params->cacheHeap;
    work->fileHeap = params->fileHeap;
    work->screenWidth = params->screenWidth;
    work->screenHeight = params->screenHeight;
    work->twoByteMode = params->twoByteMode;

    // wndUnpackColor looks channels up here instead of dividing: 255 gives 1.0 and 51 gives 0.2.
    for (int i = 0; i < 256; ++i)
        work->byteToFloat[i] = static_cast<float>(i) / 255.0f;
    // findCommand searches the copy in the block, so no '#' command is known before this call.
    wndRegisterTextCommands(work);

    // Palette entries from 7 on stay at zero in all four channels until a colour is set for them.
    for (int i = 0; i < 7; ++i) {
        std::memcpy(work->fontFace[i], kFontPaletteDefaults[i], sizeof(float) * 4);
        std::memcpy(work->fontEdge[i], kFontPaletteDefaults[i], sizeof(float) * 4);
    }
    const float shadow[4] = {0.1f, 0.1f, 0.1f, 0.8f};
    std::memcpy(work->textShadow, shadow, sizeof shadow);
    const float paletteA0[4] = {0.49f, 0.47f, 0.54f, 1.0f};
    const float paletteB0[4] = {0.87f, 0.87f, 0.87f, 1.0f};
    std::memcpy(work->paletteA[0], paletteA0, sizeof paletteA0);
    std::memcpy(work->paletteB[0], paletteB0, sizeof paletteB0);
    // Only the four built-in kinds are filled. The skin kinds from 4 on keep zero margins, scroll
    // width and rule colour until the wndSkinSetKind functions and wndSkinSetScrollWidth set them.
    for (int kind = 0; kind < 4; ++kind) {
        std::memcpy(work->margins[kind], kBuiltInMargins[kind], sizeof(float) * 4);
        work->scrollWidth[kind] = 16.0f;
        const float rule[4] = {0.87f, 0.87f, 0.87f, 1.0f};
        std::memcpy(work->ruleColor[kind], rule, sizeof rule);
    }
    // The memset left 0, which is a real texture slot, so "no texture" has to be written
    // explicitly.
    for (WndSkinKind& kind : work->skinKinds)
        kind.scroll.texture = -1;
    work->openLength = 9.0f;
    work->closeLength = 12.0f;
    // wndRebuildText multiplies its smooth scrolling by this; at 1.0 a list moves a quarter of the
    // remaining way per call.
    work->step = 1.0f;
    return true;
}

// v is a fraction of the size given to wndInit: 0.5 of 1920 gives 960. Before the start v comes
// back unchanged.
float wndScaleX(float v) { return g_work ? v * g_work->screenWidth : v; }
float wndScaleY(float v) { return g_work ? v * g_work->screenHeight : v; }
// A constant, independent of the screenWidth that wndScaleX uses.
std::int32_t getScreenWidth() { return 1920; }
std::int32_t getScreenHeight() { return 1080; }

void wndGetPoolUsage(std::int32_t out[6])
{
    wndPoolStats(&out[2], &out[1], &out[0]);
    // The statistics function takes free, used, total, while out holds total, used, free; hence
    // the falling indices.
    wndGlyphPoolStats(&out[5], &out[4], &out[3]);
}

void wndSetInputFunc(WndInputFunc fn)
{
    if (g_work)
        g_work->inputFunc = fn;
}

WndInputFunc wndGetInputFunc() { return g_work ? g_work->inputFunc : nullptr; }

void wndSetSoundFunc(WndSoundFunc fn)
{
    if (g_work)
        g_work->soundFunc = fn;
}

void wndCallSoundFunc(std::int32_t id, std::int32_t argument)
{
    if (g_work && g_work->soundFunc)
        g_work->soundFunc(id, argument);
}

void wndPlaySound(std::int32_t id) { wndCallSoundFunc(id, 0); }

// ---- colours -------------------------------------------------------------------------

void wndSetFontColor(std::int32_t index, float r, float g, float b)
{
    if (g_work == nullptr || index < 0 || index >= kWndFontPaletteSize)
        return;
    // Alpha is forced to 1. Text picks the colour up when setPaletteColors packs it, so glyph
    // nodes that exist already keep the old one until their window's text is rebuilt.
    float* c = g_work->fontFace[index];
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = 1.0f;
}

void wndSetFontEdgeColor(std::int32_t index, float r, float g, float b)
{
    if (g_work == nullptr || index < 0 || index >= kWndFontPaletteSize)
        return;
    float* c = g_work->fontEdge[index];
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = 1.0f;
}

bool wndGetFontFaceColor(std::int32_t index, float* r, float* g, float* b, float* a)
{
    // g_work has to be tested here as well, because the argument list already reads through it.
    return g_work && fontColor(g_work->fontFace, index, r, g, b, a);
}

bool wndGetFontEdgeColor(std::int32_t index, float* r, float* g, float* b, float* a)
{
    return g_work && fontColor(g_work->fontEdge, index, r, g, b, a);
}

// ---- skins and icons -------------------------------------------------------------------

bool wndSkinLoadTexture(std::int32_t slot, std::int32_t archiveId, const char* path)
{
    if (g_work == nullptr || slot < 0 || slot >= kWndSkinTextures)
        return false;
    // The result only says that the slot number is valid. It is also true when the slot was
    // already filled or the load gave null, so poll wndGetSkinTexture to learn when the texture is
    // usable.
    if (g_work->skinTextures[slot] == nullptr)
        g_work->skinTextures[slot] = wndGraphics().loadTexture(archiveId, path);
    return true;
}

GptTexture* wndGetSkinTexture(std::int32_t slot)
{
    GptTexture* texture = skinSlotTexture(slot);
    return texture != nullptr && wndGraphics().textureReady(texture) ? texture : nullptr;
}

bool wndSkinSetKindTexture(std::int32_t s, std::int32_t skinSlot, const char*)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    // Keeps the texture pointer, not the slot number, so the slot has to be filled before this
    // call. An empty or invalid slot stores null and still returns true.
    kind->texture = skinSlotTexture(skinSlot);
    return true;
}

bool wndSkinSetKindTint(std::int32_t s, std::int32_t on)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    kind->tint = on;
    return true;
}

bool wndSkinSetKindPattern(std::int32_t s, std::int32_t on, std::int32_t skinSlot)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    kind->pattern = on;
    // Unlike the frame texture this is kept as a slot number, and its range is not checked here.
    kind->patternTexture = skinSlot;
    return true;
}

bool wndSkinSetKindBorderOrder(std::int32_t s, std::int32_t value)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    kind->overlayOrder = value;
    return true;
}

// Sets two things at once: the margins of the frame kind, which wndKindMargins returns, and the
// size of the border cells. To make them differ, call wndSkinSetKindCellSizes afterwards; the
// other order would overwrite its values.
bool wndSkinSetKindMargins(std::int32_t s, float left, float top, float right, float bottom)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    float* margins = g_work->margins[s + 4];
    margins[0] = kind->skinMargins[0] = left;
    margins[1] = kind->skinMargins[1] = top;
    margins[2] = kind->skinMargins[2] = right;
    margins[3] = kind->skinMargins[3] = bottom;
    return true;
}

// Changes the border cells only; the margins used for sizing the window to its text stay as they
// are.
bool wndSkinSetKindCellSizes(std::int32_t s, float left, float top, float right, float bottom)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    kind->skinMargins[0] = left;
    kind->skinMargins[1] = top;
    kind->skinMargins[2] = right;
    kind->skinMargins[3] = bottom;
    return true;
}

bool wndSkinSetKindColor(std::int32_t s, float r, float g, float b, float a)
{
    // Only the range check is needed, since the colour lives in the shared table and not in the
    // kind.
    if (skinKind(s) == nullptr)
        return false;
    float* c = g_work->ruleColor[s + 4];
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
    return true;
}

bool wndSkinSetKindCorner(std::int32_t s, std::int32_t corner, float x, float y, float w, float h)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr || corner < 0 || corner > 3)
        return false;
    // Needs the kind's texture to be set and loaded; otherwise the corner is left as it was and
    // the result is false.
    return uvOf(kind->texture, x, y, w, h, kind->corners[corner]);
}

// Each edge fills the gap between two neighbouring corners, so set all four corners first and call
// this again after changing one. With quarter-size corners, top-left (0, 0, 0.25, 0.25) and
// bottom-left (0, 0.75, 0.25, 1), the left edge becomes (0, 0.25, 0.25, 0.75).
bool wndSkinDeriveEdges(std::int32_t s)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    const WndUvRect* c = kind->corners;
    kind->edges[0] = {c[0].ul, c[0].vb, c[3].ur, c[3].vt};
    kind->edges[1] = {c[0].ur, c[0].vt, c[1].ul, c[1].vb};
    kind->edges[2] = {c[1].ul, c[1].vb, c[2].ur, c[2].vt};
    kind->edges[3] = {c[3].ur, c[3].vt, c[2].ul, c[2].vb};
    return true;
}

bool wndSkinDeriveBody(std::int32_t s)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    // Runs from the inner point of the top-left corner to that of the bottom-right one, so it also
    // depends on the corners being set.
    kind->body = {kind->corners[0].ur, kind->corners[0].vb, kind->corners[2].ul, kind->corners[2].vt};
    return true;
}

bool wndSkinSetScrollTexture(std::int32_t s, std::int32_t skinSlot, std::int32_t)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    // Cells set earlier keep the UVs of the former texture, so set them again after a change of
    // slot.
    kind->scroll.texture = skinSlot;
    return true;
}

bool wndSkinSetScrollUpCell(std::int32_t s, std::int32_t dim, float x, float y, float w, float h)
{
    WndSkinKind* kind = skinKind(s);
    // The kind must be tested first, because choosing the cell already forms a reference into it.
    return kind != nullptr && scrollCell(s, dim == 0 ? kind->scroll.upLit : kind->scroll.upDim, x, y, w, h);
}

bool wndSkinSetScrollDownCell(std::int32_t s, std::int32_t dim, float x, float y, float w, float h)
{
    WndSkinKind* kind = skinKind(s);
    return kind != nullptr && scrollCell(s, dim == 0 ? kind->scroll.downLit : kind->scroll.downDim, x, y, w, h);
}

bool wndSkinSetScrollBarCell(std::int32_t s, std::int32_t thumb, float x, float y, float w, float h)
{
    WndSkinKind* kind = skinKind(s);
    return kind != nullptr && scrollCell(s, thumb == 0 ? kind->scroll.track : kind->scroll.thumb, x, y, w, h);
}

bool wndSkinSetScrollUpSize(std::int32_t s, float w, float h)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    kind->scroll.upWidth = w;
    kind->scroll.upHeight = h;
    return true;
}

bool wndSkinSetScrollDownSize(std::int32_t s, float w, float h)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    kind->scroll.downWidth = w;
    kind->scroll.downHeight = h;
    return true;
}

bool wndSkinSetScrollBarSize(std::int32_t s, float w, float h)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    kind->scroll.trackWidth = w;
    kind->scroll.trackHeight = h;
    return true;
}

bool wndSkinSetScrollWidth(std::int32_t s, float width)
{
    if (skinKind(s) == nullptr)
        return false;
    // Negative widths become 0; wndAutoSize adds this value to the window's width.
    g_work->scrollWidth[s + 4] = std::max(width, 0.0f);
    return true;
}

bool wndSkinSetBarFunc(std::int32_t s, WndBarFunc fn)
{
    WndSkinKind* kind = skinKind(s);
    if (kind == nullptr)
        return false;
    kind->barFunc = fn;
    return true;
}

bool wndSkinSetIcon(std::int32_t id, std::int32_t skinSlot, float x, float y, float w, float h)
{
    WndIcon* icon = wndFindIcon(id);
    if (icon == nullptr || id < 0)
        return false;
    GptTexture* texture = skinSlotTexture(skinSlot);
    WndUvRect uv{};
    // A texture that is missing or not yet loaded leaves the former icon in place.
    if (!uvOf(texture, x, y, w, h, uv))
        return false;
    *icon = {texture, uv.ul, uv.vt, uv.ur, uv.vb, w, h};
    return true;
}

WndIcon* wndFindIcon(std::int32_t id)
{
    if (g_work == nullptr || id < 0 || id >= kWndIconCount)
        return nullptr;
    return &g_work->icons[id];
}

bool wndGetIconInfo(std::int32_t id, WndIconInfo* out)
{
    const WndIcon* icon = wndFindIcon(id);
    // An icon that was never set still gives true, with a null texture and zero sizes.
    if (icon == nullptr)
        return false;
    *out = {icon->width, icon->height, icon->texture, icon->ul, icon->vt, icon->ur, icon->vb};
    return true;
}

WndSkinKind* wndGetSkinKind(std::int32_t s) { return skinKind(s); }

WndSkinScroll* wndGetSkinScroll(std::int32_t s)
{
    WndSkinKind* kind = skinKind(s);
    return kind ? &kind->scroll : nullptr;
}

GptTexture* wndGetBarImage() { return nullptr; }

const float* wndGetKindMarginTable(std::int32_t frameKind) { return wndKindMargins(frameKind); }

float wndGetKindScrollWidth(std::int32_t frameKind)
{
    if (g_work == nullptr || frameKind < 0 || frameKind >= kWndFrameKinds)
        return 0.0f;
    return g_work->scrollWidth[frameKind];
}

const float* wndGetKindRuleColor(std::int32_t frameKind)
{
    static const float none[4] = {0, 0, 0, 0};
    if (g_work == nullptr || frameKind < 0 || frameKind >= kWndFrameKinds)
        return none;
    return g_work->ruleColor[frameKind];
}

const float* wndGetTextShadowColor()
{
    static const float none[4] = {0, 0, 0, 0};
    return g_work ? g_work->textShadow : none;
}

const float* wndKindMargins(std::int32_t frameKind)
{
    // Callers such as wndAutoSize index the result without a test, so a bad kind gets zeros and
    // not null.
    static const float none[4] = {0, 0, 0, 0};
    if (g_work == nullptr || frameKind < 0 || frameKind >= kWndFrameKinds)
        return none;
    return g_work->margins[frameKind];
}
