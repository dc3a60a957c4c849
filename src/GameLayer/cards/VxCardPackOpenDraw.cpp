// The drawing of the card pack screen: the pack list, the pack torn at its
// top-right corner (a page fold: the flap mirrored over the picture), the
// guides, and the row of cards.
#include <cmath>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxCardPackOpen.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr float kPackTexelsWide = 176.0f, kPackTexelsHigh = 224.0f;
constexpr float kPi = 3.14159265f;

struct FoldPoint {
    float x, y;
    bool corner;
};

// The polygon's part on one side of the fold (f <= 0 when `flap` is false,
// f >= 0 when true), in order round its edge.
std::int32_t clipPolygon(const FoldPoint* in, std::int32_t count, float px, float py, float nx, float ny, bool flap,
                         FoldPoint* out)
{
    auto side = [&](const FoldPoint& p) {
        const float f = (p.x - px) * nx + (p.y - py) * ny;
        return flap ? f : -f;
    };
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const FoldPoint& a = in[i];
        const FoldPoint& b = in[(i + 1) % count];
        const float fa = side(a), fb = side(b);
        if (fa >= 0.0f)
            out[n++] = a;
        if ((fa > 0.0f && fb < 0.0f) || (fa < 0.0f && fb > 0.0f)) {
            const float t = fa / (fa - fb);
            out[n++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, false};
        }
    }
    return n;
}

void fillVertex(WndVertex& v, float x, float y, float shade, float alpha, float u, float tv)
{
    v = {x, y, 0.0f, 1.0f, shade, shade, shade, alpha, u, tv};
}

bool textureExtent(GptTexture* texture, float* w, float* h)
{
    if (texture == nullptr || !wndGraphics().textureReady(texture))
        return false;
    std::uint32_t tw = 0, th = 0;
    wndGraphics().textureSize(texture, &tw, &th);
    if (tw == 0 || th == 0)
        return false;
    *w = static_cast<float>(tw);
    *h = static_cast<float>(th);
    return true;
}

// A strip of four columns of two vertices (a tail, a stretched body and a
// head): positions by column and row given, texels u by column, v 0 and 64.
void drawStrip(GptTexture* texture, const float (*positions)[2][2], const float* us)
{
    float tw = 0.0f, th = 0.0f;
    if (!textureExtent(texture, &tw, &th))
        return;
    WndVertex vertices[8];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 2; ++row)
            fillVertex(vertices[column * 2 + row], positions[column][row][0], positions[column][row][1], 1.0f, 1.0f,
                       us[column] / tw, (row == 0 ? 0.0f : 64.0f) / th);
    vxLayoutDrawBegin();
    wndGraphics().drawPrim(kGptTriangleStrip, vertices, 6, texture);
    vxLayoutDrawEnd();
}

} // namespace

VxPackFold vxPackFold(float centreX, float centreY, float scale, float dx, float dy)
{
    VxPackFold fold{};
    const float w = kPackTexelsWide * scale, h = kPackTexelsHigh * scale;
    const float left = centreX - w * 0.5f, top = centreY - h * 0.5f;
    const FoldPoint corners[4] = {
        {left, top, true}, {left + w, top, true}, {left + w, top + h, true}, {left, top + h, true}};
    auto texel = [&](const FoldPoint& p, float x, float y) {
        return VxPackFoldVertex{x, y, (p.x - left) / w * kPackTexelsWide, (p.y - top) / h * kPackTexelsHigh};
    };
    if (dx == 0.0f && dy == 0.0f) {
        fold.restCount = 4;
        for (int i = 0; i < 4; ++i)
            fold.rest[i] = texel(corners[i], corners[i].x, corners[i].y);
        return fold;
    }
    // The fold line passes through the pulled corner P, across the pull; the
    // corner's side (K - P) is the flap.
    const float kx = left + w, ky = top;
    const float px = kx + dx, py = ky + dy;
    const float nx = -dx, ny = -dy;
    const float length2 = nx * nx + ny * ny;
    FoldPoint part[6];
    const std::int32_t rest = clipPolygon(corners, 4, px, py, nx, ny, false, part);
    for (std::int32_t i = 0; i < rest; ++i)
        fold.rest[i] = texel(part[i], part[i].x, part[i].y);
    fold.restCount = rest;
    const std::int32_t flap = clipPolygon(corners, 4, px, py, nx, ny, true, part);
    for (std::int32_t i = 0; i < flap; ++i) {
        const float f = ((part[i].x - px) * nx + (part[i].y - py) * ny) / length2;
        float mx = part[i].x - 2.0f * f * nx, my = part[i].y - 2.0f * f * ny;
        if (part[i].corner) {
            mx -= 4.0f;
            my -= 4.0f;
        }
        fold.flap[i] = texel(part[i], mx, my);
    }
    // Only the corner K on the line itself is no flap at all.
    fold.flapCount = flap >= 3 ? flap : 0;
    if (fold.restCount < 3)
        fold.restCount = 0;
    return fold;
}

void vxDrawTornPack(GptTexture* picture, float x, float y, float scale, float alpha, float dx, float dy)
{
    float tw = 0.0f, th = 0.0f;
    if (!textureExtent(picture, &tw, &th))
        return;
    vxLayoutDrawBegin();
    const VxPackFold fold = vxPackFold(x, y, scale, dx, dy);
    auto drawFan = [&](const VxPackFoldVertex* points, std::int32_t count, float shade) {
        if (count < 3)
            return;
        WndVertex vertices[6];
        for (std::int32_t i = 0; i < count; ++i)
            fillVertex(vertices[i], points[i].x, points[i].y, shade, alpha, points[i].u / tw, points[i].v / th);
        wndGraphics().drawPrim(kGptTriangleFan, vertices, count - 2, picture);
    };
    drawFan(fold.rest, fold.restCount, 1.0f);
    drawFan(fold.flap, fold.flapCount, 0.5f);
    vxLayoutDrawEnd();
}

void vxDrawTearGuide(GptTexture* openTexture, std::int32_t counter)
{
    // Along (-176, 224) from (614, 128): a tail, a body that grows over the
    // cycle and a head, 64 units across.
    const float length = std::sqrt(176.0f * 176.0f + 224.0f * 224.0f);
    const float ax = -176.0f / length, ay = 224.0f / length;
    const float cx = -ay, cy = ax;
    const float l = static_cast<float>(counter) * 340.0f / 60.0f;
    const float along[4] = {32.0f, 48.0f, l + 56.0f, l + 96.0f};
    const float us[4] = {0.0f, 16.0f, 24.0f, 64.0f};
    float positions[4][2][2];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 2; ++row) {
            const float across = row == 0 ? -32.0f : 32.0f;
            positions[column][row][0] = 614.0f + along[column] * ax + across * cx;
            positions[column][row][1] = 128.0f + along[column] * ay + across * cy;
        }
    drawStrip(openTexture, positions, us);
}

void vxDrawTapPrompt(GptTexture* openTexture, float x, float y, std::int32_t counter)
{
    if (openTexture == nullptr || !wndGraphics().textureReady(openTexture))
        return;
    vxLayoutDrawBegin();
    sysDrawTexels(openTexture, x - 64.0f, y - 20.0f, x + 64.0f, y + 20.0f, 72, 0, 200, 40, 0, 1, 1, 1,
                  std::sin(static_cast<float>(counter) * kPi / 60.0f));
    vxLayoutDrawEnd();
}

void vxDrawRevealGuide(GptTexture* openTexture, std::int32_t counter)
{
    const float m = static_cast<float>(counter) * 720.0f / 60.0f + 120.0f;
    const float xs[4] = {104.0f, 120.0f, m, m + 40.0f};
    const float us[4] = {0.0f, 16.0f, 24.0f, 64.0f};
    float positions[4][2][2];
    for (int column = 0; column < 4; ++column) {
        positions[column][0][0] = positions[column][1][0] = xs[column];
        positions[column][0][1] = 400.0f;
        positions[column][1][1] = 464.0f;
    }
    drawStrip(openTexture, positions, us);
}
