// The card layer's drawing kit: textured quads, the plate, frame and panel
// drawers cut from the plate sheet, number labels drawn from a strip of digit
// cells, an easing curve and two point tests.
//
// Everything draws through the window system's graphics (wndGraphics), as
// quads in the current 2D space; a drawer whose texture is missing or still
// loading returns without drawing. The plate sheet is the window skin
// texture of the card layer's common work (texture slot 2). Main thread only.
#pragma once

#include <cstdint>

struct GptTexture;

// ---- textures ---------------------------------------------------------------------------

// The record's loaded state, or fallback for a null record.
bool sysTextureReady(const GptTexture* texture, bool fallback);
// The plate sheet and the card parts sheet of the card layer's common work;
// null while the work or the slot is empty.
GptTexture* sysPlateSheet();
GptTexture* sysCardPartsSheet();

// One quad of texels (left, top, right, bottom) of the texture over the
// screen rectangle (x0, y0)-(x1, y1) at depth z in the colour; nothing while
// the texture is not ready. A null texture draws the flat colour.
void sysDrawTexels(GptTexture* texture, float x0, float y0, float x1, float y1, float left, float top, float right,
                   float bottom, float z, float r, float g, float b, float a);
// The same with texture coordinates as fractions of the texture (0..1).
void sysDrawUV(GptTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
               float z, float r, float g, float b, float a);

// ---- textured quads -------------------------------------------------------------------

struct SysQuad {
    float x0, y0, x1, y1;         // screen rectangle
    float z;
    float ul, vt, ur, vb;         // texture rectangle: texels with a texture size, else 0..1
    std::int32_t textureWidth;    // 0: the UVs are normalised
    std::int32_t textureHeight;
    float r, g, b, a;
};

enum SysQuadFlags : std::uint32_t {
    kSysQuadMirrorU = 0x1,
    kSysQuadMirrorV = 0x2,
    kSysQuadFromRight = 0x4, // x measured from the right screen edge
};

// Rectangle 0, 0 to 960, 544 and UV 0..1; the other fields are left alone.
void sysQuadInit(SysQuad* quad);
// Texture size (w, h) with the whole texture as its rectangle ((1, 1) when
// both are 0 or less), rectangle and depth 0, white opaque.
void sysQuadSetTexture(SysQuad* quad, std::int32_t w, std::int32_t h);
void sysQuadSetRect(SysQuad* quad, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
void sysQuadSetRectF(SysQuad* quad, float x, float y, float w, float h);
void sysQuadSetUV(SysQuad* quad, std::int32_t u, std::int32_t v, std::int32_t w, std::int32_t h);
void sysQuadSetUVF(SysQuad* quad, float u, float v, float w, float h);
void sysQuadSetColor(SysQuad* quad, float r, float g, float b);
void sysQuadSetAlpha(SysQuad* quad, float a);
// One textured quad at the quad's depth in its colour; nothing when the
// texture is given but not loaded.
void sysQuadDraw(const SysQuad* quad, GptTexture* texture, std::uint32_t flags);

// ---- plate, frame and panel -------------------------------------------------------------

// A horizontal plate with 20-pixel ends outside (x, w): three rows when h is
// above 64, else one 64-pixel row centred on the rectangle. Colour (shade,
// shade, shade, alpha), depth 0, coordinates truncated to whole pixels.
void sysDrawPlate(float x, float y, float z, float w, float h, float shade, float alpha);
// A nine-piece frame whose 16-pixel borders straddle the rectangle's edges;
// style n takes the cell set 72 texels to the right of style n - 1.
void sysDrawFrame(float x, float y, float z, float w, float h, float alpha, std::int32_t style);
// A nine-piece panel with 22-pixel borders outside the rectangle; styles 1-3
// have their own cells, any other style the cells of style 0.
void sysDrawPanel(float x, float y, float z, float w, float h, float shade, float alpha, std::int32_t style);

// ---- number labels --------------------------------------------------------------------

// A label of digits and a few signs from one strip of equal cells: 0-9, then
// '.', '/', '+', '-', ':', '%' or 'p', '*' or 'x', and 'c' or 'C'.
struct SysNumText {
    float x, y;
    float z;                      // kept; labels draw at depth 0
    std::int32_t cellU, cellV;    // the cell of '0', in texels
    std::int32_t cellW, cellH;
    float r, g, b, a;
    float scale;
    float spacing;                // advance as a fraction of the scaled cell width
    std::uint32_t align;          // 0 left, 1 right-aligned at x, 2 centred on x
    GptTexture* texture;
};

enum SysNumTextAlign : std::uint32_t {
    kSysNumTextLeft = 0,
    kSysNumTextRight = 1,
    kSysNumTextCentre = 2,
};

// The texture, white, scale 1, spacing 0.75, left-aligned; the rest zero.
void sysNumTextInit(SysNumText* label, GptTexture* texture);
void sysNumTextSetPos(SysNumText* label, float x, float y, float z);
void sysNumTextSetCell(SysNumText* label, std::int32_t u, std::int32_t v, std::int32_t w, std::int32_t h);
void sysNumTextSetScale(SysNumText* label, float scale);
void sysNumTextSetSpacing(SysNumText* label, float spacing);
void sysNumTextSetAlign(SysNumText* label, std::uint32_t align);
void sysNumTextSetColor(SysNumText* label, float r, float g, float b);
void sysNumTextSetAlpha(SysNumText* label, float a);
// The strip index of a character, -1 for one that draws nothing (it still advances).
std::int32_t sysNumTextCellIndex(char c);
void sysNumTextDraw(const SysNumText* label, const char* text);
void sysNumTextDrawInt(const SysNumText* label, std::int32_t n);   // "%d"
void sysNumTextDrawFloat(const SysNumText* label, float x);        // "%.2f"

// ---- easing and point tests -----------------------------------------------------------

// from..to at time t of duration: type 1 eases in (c squared), type 2 eases
// out, other types are linear; to once t reaches the duration or the
// duration is 0 or less.
float easeValue(float from, float to, float t, float duration, std::int32_t type);
// Inside with every edge included.
bool pointInBox(float px, float py, float x0, float y0, float x1, float y1);
bool pointInRect(float px, float py, float x, float y, float w, float h);
