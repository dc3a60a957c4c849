/*
 * Draws the card layer's flat pictures, with every quad ending in drawQuad. Texel rectangles pass
 * through sysDrawTexels, which divides them by the texture's size, while sysDrawUV and the quad
 * records bring or work out their own coordinates. Plates, frames and panels are cut from one
 * shared sheet into pieces, so that their corners keep their size while the middles stretch;
 * number labels cut one cell per character. A texture that is not ready draws nothing. The easing
 * and point tests at the end are pure calculations.
 */
#include "GameLayer/cards/SysDraw.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "GameLayer/cards/VxMain.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// Takes finished texture coordinates and does no checks; the callers test that the texture is
// ready.
void drawQuad(GptTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              float z, float r, float g, float b, float a)
{
    // A fan from the top left, clockwise.
    const WndVertex quad[4] = {{x0, y0, z, 1.0f, r, g, b, a, u0, v0},
                               {x1, y0, z, 1.0f, r, g, b, a, u1, v0},
                               {x1, y1, z, 1.0f, r, g, b, a, u1, v1},
                               {x0, y1, z, 1.0f, r, g, b, a, u0, v1}};
    wndGraphics().drawPrim(kWndPrimQuad, quad, 2, texture);
}

// A piece of a sheet: texel rectangle (left, top, right, bottom) and screen
// rectangle (x0, y0, x1, y1).
struct Piece {
    float left, top, right, bottom;
    float x0, y0, x1, y1;
};

// One shade goes to red, green and blue alike, so pieces can be darkened but not tinted.
void drawPieces(GptTexture* sheet, const Piece* pieces, int count, float z, float shade, float alpha)
{
    for (int i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        sysDrawTexels(sheet, p.x0, p.y0, p.x1, p.y1, p.left, p.top, p.right, p.bottom, z, shade, shade, shade, alpha);
    }
}

// Nine pieces from three columns and three rows, each (first texel, last
// texel, first screen coordinate, last screen coordinate), row by row.
void drawNineSlice(GptTexture* sheet, const float (&columns)[3][4], const float (&rows)[3][4], float shade, float alpha)
{
    Piece pieces[9];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float* c = columns[column];
            const float* r = rows[row];
            // A column gives the horizontal half of the piece and a row the vertical half: texels
            // first, then screen coordinates, in the order of Piece's fields.
            pieces[row * 3 + column] = {c[0], r[0], c[1], r[1], c[2], r[2], c[3], r[3]};
        }
    drawPieces(sheet, pieces, 9, 0.0f, shade, alpha);
}

GptTexture* workTexture(int slot)
{
    VxMainWork* work = VxMainGetWork();
    // Null until the main work exists. The slot is not checked, so it must be a valid index.
    return work != nullptr ? work->textures[slot] : nullptr;
}

} // namespace

// ---- textures ---------------------------------------------------------------------------

bool sysTextureReady(const GptTexture* texture, bool fallback)
{
    // The fallback is the answer for no texture at all: pass true where a plain quad will do,
    // false where a picture is required.
    if (texture == nullptr)
        return fallback;
    return wndGraphics().textureReady(texture);
}

GptTexture* sysPlateSheet() { return workTexture(kVxSkinTextureSlot); }
GptTexture* sysCardPartsSheet() { return workTexture(kVxCardPartsSlot); }

void sysDrawTexels(GptTexture* texture, float x0, float y0, float x1, float y1, float left, float top, float right,
                   float bottom, float z, float r, float g, float b, float a)
{
    // Without a texture the rectangle is still drawn, in the given colour.
    if (texture == nullptr) {
        drawQuad(nullptr, x0, y0, x1, y1, 0, 0, 0, 0, z, r, g, b, a);
        return;
    }
    if (!wndGraphics().textureReady(texture))
        return;
    std::uint32_t width = 0, height = 0;
    wndGraphics().textureSize(texture, &width, &height);
    // Keeps the divisions below from dividing by zero.
    if (width == 0 || height == 0)
        return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Texels become fractions of the texture: texel 856 of a 1024 wide texture gives about 0.836.
    drawQuad(texture, x0, y0, x1, y1, left / w, top / h, right / w, bottom / h, z, r, g, b, a);
}

void sysDrawUV(GptTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
               float z, float r, float g, float b, float a)
{
    if (texture != nullptr && !wndGraphics().textureReady(texture))
        return;
    drawQuad(texture, x0, y0, x1, y1, u0, v0, u1, v1, z, r, g, b, a);
}

// ---- textured quads -------------------------------------------------------------------

void sysQuadInit(SysQuad* quad)
{
    // Covers 960 x 544 with the whole texture. Depth, colour and the texture size are not touched
    // here.
    quad->x0 = 0.0f;
    quad->y0 = 0.0f;
    quad->x1 = 960.0f;
    quad->y1 = 544.0f;
    quad->ul = 0.0f;
    quad->vt = 0.0f;
    quad->ur = 1.0f;
    quad->vb = 1.0f;
}

// Clears the rectangle, the depth and the colour as well, so it must come before the setters for
// those.
void sysQuadSetTexture(SysQuad* quad, std::int32_t w, std::int32_t h)
{
    quad->textureWidth = w;
    quad->textureHeight = h;
    quad->x0 = quad->y0 = quad->x1 = quad->y1 = 0.0f;
    quad->z = 0.0f;
    quad->ul = 0.0f;
    quad->vt = 0.0f;
    // Without a size the coordinates are fractions from 0 to 1. With one they are texels: 256 x
    // 128 stores 256 and 128, which sysQuadDraw divides back to 1 and 1, the whole texture.
    if (w <= 0 && h <= 0) {
        quad->ur = 1.0f;
        quad->vb = 1.0f;
    } else {
        quad->ur = static_cast<float>(w);
        quad->vb = static_cast<float>(h);
    }
    quad->r = quad->g = quad->b = quad->a = 1.0f;
}

// The record holds corners, not a size, so moving a quad means giving the size again.
void sysQuadSetRectF(SysQuad* quad, float x, float y, float w, float h)
{
    quad->x0 = x;
    quad->y0 = y;
    quad->x1 = x + w;
    quad->y1 = y + h;
}

void sysQuadSetRect(SysQuad* quad, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    sysQuadSetRectF(quad, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

// In texels when the quad has a texture size, otherwise in fractions of the texture.
void sysQuadSetUVF(SysQuad* quad, float u, float v, float w, float h)
{
    quad->ul = u;
    quad->vt = v;
    quad->ur = u + w;
    quad->vb = v + h;
}

void sysQuadSetUV(SysQuad* quad, std::int32_t u, std::int32_t v, std::int32_t w, std::int32_t h)
{
    sysQuadSetUVF(quad, static_cast<float>(u), static_cast<float>(v), static_cast<float>(w), static_cast<float>(h));
}

void sysQuadSetColor(SysQuad* quad, float r, float g, float b)
{
    quad->r = r;
    quad->g = g;
    quad->b = b;
}

void sysQuadSetAlpha(SysQuad* quad, float a) { quad->a = a; }

void sysQuadDraw(const SysQuad* quad, GptTexture* texture, std::uint32_t flags)
{
    if (quad == nullptr || (texture != nullptr && !wndGraphics().textureReady(texture)))
        return;
    float u0 = quad->ul, u1 = quad->ur, v0 = quad->vt, v1 = quad->vb;
    // Swapping the ends flips the picture inside its rectangle; the rectangle stays put.
    if (flags & kSysQuadMirrorU)
        std::swap(u0, u1);
    if (flags & kSysQuadMirrorV)
        std::swap(v0, v1);
    float x0 = quad->x0, x1 = quad->x1;
    // Measures x from the right edge of the screen. On a 960 wide screen 10 and 110 become 950 and
    // 850, so the edges swap sides and u0 lies on the right; kSysQuadMirrorU turns the picture
    // back.
    if (flags & kSysQuadFromRight) {
        const auto screenWidth = static_cast<float>(getScreenWidth());
        x0 = screenWidth - x0;
        x1 = screenWidth - x1;
    }
    // An axis without a size already holds fractions and is left as it is.
    if (quad->textureWidth > 0) {
        u0 /= static_cast<float>(quad->textureWidth);
        u1 /= static_cast<float>(quad->textureWidth);
    }
    if (quad->textureHeight > 0) {
        v0 /= static_cast<float>(quad->textureHeight);
        v1 /= static_cast<float>(quad->textureHeight);
    }
    drawQuad(texture, x0, quad->y0, x1, quad->y1, u0, v0, u1, v1, quad->z, quad->r, quad->g, quad->b, quad->a);
}

// ---- plate, frame and panel -------------------------------------------------------------

void sysDrawPlate(float x, float y, float z, float w, float h, float shade, float alpha)
{
    GptTexture* sheet = sysPlateSheet();
    if (!sysTextureReady(sheet, false))
        return;
    // Whole pixels let the pieces meet exactly. The cut is towards zero: 10.7 gives 10 and -10.7
    // gives -10.
    const float px = std::trunc(x), py = std::trunc(y), pw = std::trunc(w), ph = std::trunc(h);
    // The end caps lie outside the rectangle, 20 pixels on each side.
    const float left = px - 20, right = px + pw + 20;
    // Tall plates get three rows. With y 200 and height 100 the rows run 184 to 216, 216 to 284
    // and 284 to 316: the caps keep their 32 pixels and two texel rows fill the middle. Above 64
    // that middle is higher than 32 pixels, so it cannot turn inside out.
    if (ph > 64) {
        const Piece pieces[9] = {
            {0, 576, 20, 608, left, py - 16, px, py + 16},
            {64, 576, 96, 608, px, py - 16, px + pw, py + 16},
            {140, 576, 160, 608, px + pw, py - 16, right, py + 16},
            {0, 607, 20, 609, left, py + 16, px, py + ph - 16},
            {64, 607, 128, 609, px, py + 16, px + pw, py + ph - 16},
            {140, 607, 160, 609, px + pw, py + 16, right, py + ph - 16},
            {0, 608, 20, 640, left, py + ph - 16, px, py + ph + 16},
            {64, 608, 128, 640, px, py + ph - 16, px + pw, py + ph + 16},
            {140, 608, 160, 640, px + pw, py + ph - 16, right, py + ph + 16},
        };
        drawPieces(sheet, pieces, 9, 0.0f, shade, alpha);
        return;
    }
    // Up to 64 the plate is one row, 64 pixels high whatever the height asked for, centred on the
    // rectangle. With y 200 and height 40 the middle is 220 and the row runs from 188 to 252.
    const float m = std::trunc(py + ph / 2);
    const Piece pieces[3] = {
        {0, 576, 20, 640, left, m - 32, px, m + 32},
        {64, 576, 96, 640, px, m - 32, px + pw, m + 32},
        {140, 576, 160, 640, px + pw, m - 32, right, m + 32},
    };
    drawPieces(sheet, pieces, 3, 0.0f, shade, alpha);
}

void sysDrawFrame(float x, float y, float z, float w, float h, float alpha, std::int32_t style)
{
    GptTexture* sheet = sysPlateSheet();
    if (!sysTextureReady(sheet, false))
        return;
    // The styles lie side by side on the sheet, 72 texels apart: style 2 starts at texel 144. The
    // style is not checked against a range.
    const float s = static_cast<float>(style) * 72.0f;
    // The 32 pixel corners straddle the rectangle's edge, half outside and half inside. The middle
    // stretches 8 texels over w - 32, so width and height must be at least 32 or it runs
    // backwards.
    const float columns[3][4] = {{s, s + 32, x - 16, x + 16},
                                 {s + 32, s + 40, x + 16, x + w - 16},
                                 {s + 40, s + 72, x + w - 16, x + w + 16}};
    const float rows[3][4] = {{480, 512, y - 16, y + 16}, {512, 520, y + 16, y + h - 16}, {520, 552, y + h - 16, y + h + 16}};
    drawNineSlice(sheet, columns, rows, 1.0f, alpha);
}

void sysDrawPanel(float x, float y, float z, float w, float h, float shade, float alpha, std::int32_t style)
{
    GptTexture* sheet = sysPlateSheet();
    if (!sysTextureReady(sheet, false))
        return;
    // Top left texel of the panel's art on the sheet. These values serve style 0 and any style not
    // listed below.
    float e = 5, f = 245;
    switch (style) {
    case 1: e = 104, f = 257; break;
    case 2: e = 209, f = 258; break;
    case 3: e = 321, f = 257; break;
    default: break;
    }
    // The border lies wholly outside and the middle piece fills the rectangle exactly: with x 100
    // and width 200 the columns run 78 to 100, 100 to 300 and 300 to 322. The texels between the
    // three columns are skipped, as they are between the rows.
    const float columns[3][4] = {{e, e + 22, x - 22, x}, {e + 36, e + 58, x, x + w}, {e + 72, e + 94, x + w, x + w + 22}};
    const float rows[3][4] = {{f, f + 22, y - 22, y}, {f + 35, f + 57, y, y + h}, {f + 71, f + 93, y + h, y + h + 22}};
    drawNineSlice(sheet, columns, rows, shade, alpha);
}

// ---- number labels --------------------------------------------------------------------

void sysNumTextInit(SysNumText* label, GptTexture* texture)
{
    *label = SysNumText{};
    label->r = label->g = label->b = label->a = 1.0f;
    label->scale = 1.0f;
    // Characters advance by three quarters of a cell, so neighbouring cells overlap by a quarter.
    label->spacing = 0.75f;
    label->texture = texture;
}

void sysNumTextSetPos(SysNumText* label, float x, float y, float z)
{
    label->x = x;
    label->y = y;
    label->z = z;
}

// Gives the cell of "0"; the other characters follow to its right in the order of
// sysNumTextCellIndex.
void sysNumTextSetCell(SysNumText* label, std::int32_t u, std::int32_t v, std::int32_t w, std::int32_t h)
{
    label->cellU = u;
    label->cellV = v;
    label->cellW = w;
    label->cellH = h;
}

void sysNumTextSetScale(SysNumText* label, float scale) { label->scale = scale; }
void sysNumTextSetSpacing(SysNumText* label, float spacing) { label->spacing = spacing; }
void sysNumTextSetAlign(SysNumText* label, std::uint32_t align) { label->align = align; }

void sysNumTextSetColor(SysNumText* label, float r, float g, float b)
{
    label->r = r;
    label->g = g;
    label->b = b;
}

void sysNumTextSetAlpha(SysNumText* label, float a) { label->a = a; }

// The index is the cell's place in the row. Some characters share a cell, such as "*" and "x", and
// -1 means there is no cell.
std::int32_t sysNumTextCellIndex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    switch (c) {
    case '.': return 10;
    case '/': return 11;
    case '+': return 12;
    case '-': return 13;
    case ':': return 14;
    case '%':
    case 'p': return 15;
    case '*':
    case 'x': return 16;
    case 'c':
    case 'C': return 17;
    default: return -1;
    }
}

void sysNumTextDraw(const SysNumText* label, const char* text)
{
    if (label == nullptr || text == nullptr || !sysTextureReady(label->texture, false))
        return;
    const std::size_t n = std::strlen(text);
    // An empty text must stop here, since n - 1 below is unsigned and would wrap round.
    if (n == 0)
        return;
    const float cw = static_cast<float>(label->cellW) * label->scale;
    const float ch = static_cast<float>(label->cellH) * label->scale;
    const float advance = label->spacing * cw;
    // The last character takes its full cell, not just an advance. Three characters of 32 at
    // spacing 0.75 advance by 24 and measure 2 * 24 + 32 = 80, so right alignment at x 500 starts
    // at 420 and centring at 460.
    const float total = static_cast<float>(n - 1) * advance + cw;
    float x = label->x;
    if (label->align == kSysNumTextRight)
        x -= total;
    else if (label->align == kSysNumTextCentre)
        x -= total / 2;
    for (std::size_t i = 0; i < n; ++i, x += advance) {
        const std::int32_t index = sysNumTextCellIndex(text[i]);
        // The loop still advances x, so a character without a cell, such as a space, leaves a gap
        // and the total stays right.
        if (index < 0)
            continue;
        // With cells 32 wide starting at texel 0, "5" takes texels 160 to 192.
        const auto u = static_cast<float>(label->cellU + index * label->cellW);
        const auto v = static_cast<float>(label->cellV);
        sysDrawTexels(label->texture, x, label->y, x + cw, label->y + ch, u, v, u + static_cast<float>(label->cellW),
                      v + static_cast<float>(label->cellH), 0.0f, label->r, label->g, label->b, label->a);
    }
}

void sysNumTextDrawInt(const SysNumText* label, std::int32_t n)
{
    // Room enough for the longest value, "-2147483648", which needs 12 characters with its end
    // mark.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    sysNumTextDraw(label, text);
}

void sysNumTextDrawFloat(const SysNumText* label, float x)
{
    char text[64];
    // Two decimals, rounded: 3.14159 is drawn as "3.14".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(x));
    sysNumTextDraw(label, text);
}

// ---- easing and point tests -----------------------------------------------------------

float easeValue(float from, float to, float t, float duration, std::int32_t type)
{
    // Lands exactly on the target once the time is up, and an empty duration is never divided by.
    // A negative t is not clamped and carries on past the start.
    if (t >= duration || duration <= 0.0f)
        return to;
    const float c = t / duration;
    // Type 1 starts slowly, type 2 ends slowly, anything else is linear. Halfway from 0 to 100
    // they give 25, 75 and 50.
    switch (type) {
    case 1: return from + (to - from) * c * c;
    case 2: return from + (to - from) * (1.0f - (1.0f - c) * (1.0f - c));
    default: return from + (to - from) * c;
    }
}

bool pointInBox(float px, float py, float x0, float y0, float x1, float y1)
{
    // All four edges belong to the box, so a point on an edge shared by two boxes hits both. The
    // corners must be in order: with x0 above x1 nothing is inside.
    return px >= x0 && px <= x1 && py >= y0 && py <= y1;
}

bool pointInRect(float px, float py, float x, float y, float w, float h)
{
    return pointInBox(px, py, x, y, x + w, y + h);
}
