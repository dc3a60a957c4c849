// Frames and the drawing of one window: the built-in frame kinds 0-3, the
// skin frame kinds drawn from images, and the order of a window's pieces and
// draw messages.
#include <algorithm>
#include <cmath>

#include "SystemLayer/window/WndWork.h"

namespace {

constexpr float kPatternAlpha = 0.1f;
// Has to equal the period at which wndUpdateAll wraps patternTimer. The scroll then falls from 1
// back to 0, a whole texture height, and a repeating pattern shows no jump.
constexpr float kWndFramePatternPeriod = 20.0f;
// Skin texture coordinates are kept at a quarter of the values drawn.
constexpr float kSkinUvScale = 4.0f;

void vertex(WndVertex& v, float x, float y, const float* rgba, float u = 0.0f, float t = 0.0f)
{
    v = {x, y, 0.0f, 1.0f, rgba[0], rgba[1], rgba[2], rgba[3], u, t};
}

// The frame colour of a record: colour A at the record's alpha.
void frameColor(const WndFrameRecord& frame, float* out)
{
    out[0] = frame.colorA[0];
    out[1] = frame.colorA[1];
    out[2] = frame.colorA[2];
    out[3] = frame.colorA[3] * frame.alpha;
}

// Skin kinds start at frame kind 4, so kind 6 is skin 2. Built-in kinds and numbers past the table
// give null.
WndSkinKind* skinOf(std::int32_t frameKind)
{
    return frameKind >= 4 && frameKind < kWndFrameKinds ? wndGetSkinKind(frameKind - 4) : nullptr;
}

// A tinted skin takes the frame's colour A; any other keeps the colours of its image and follows
// only the frame's alpha.
void skinColor(const WndSkinKind& kind, const WndFrameRecord& frame, float* out)
{
    if (kind.tint) {
        frameColor(frame, out);
    } else {
        out[0] = out[1] = out[2] = 1.0f;
        out[3] = frame.alpha;
    }
}

// A stored coordinate of 0.125 becomes 0.5 in the texture.
WndUvRect drawnUv(const WndUvRect& stored)
{
    return {stored.ul * kSkinUvScale, stored.vt * kSkinUvScale, stored.ur * kSkinUvScale, stored.vb * kSkinUvScale};
}

// The two nested rectangles the built-in frames are made of; the ring between them is the border.
struct Area {
    float x0, y0, x1, y1; // window rectangle
    float cx0, cy0, cx1, cy1; // content rectangle
};

Area areaOf(const WndFrameRecord& frame)
{
    // Margins come in the order left, top, right, bottom. With x 100, w 300 and side margins of 10
    // and 20 the content runs from 110 to 380.
    const float* m = wndKindMargins(frame.frameKind);
    return {frame.x, frame.y, frame.x + frame.w, frame.y + frame.h,
            frame.x + m[0], frame.y + m[1], frame.x + frame.w - m[2], frame.y + frame.h - m[3]};
}

// Fills the content rectangle and leaves the margins free for the border.
void drawFill(const WndFrameRecord& frame)
{
    Area a = areaOf(frame);
    float color[4];
    frameColor(frame, color);
    wndDrawRect(a.cx0, a.cy0, a.cx1 - a.cx0, a.cy1 - a.cy0, color);
}

// Four bands, each fading from nothing at the window's edge to the frame
// colour at the content's edge; mitred at the corners so no pixel is covered twice.
void drawSoftBorder(const WndFrameRecord& frame)
{
    Area a = areaOf(frame);
    float inner[4];
    frameColor(frame, inner);
    // Same colour with alpha 0, so only the opacity changes across a band and the hue does not
    // shift.
    float outer[4] = {inner[0], inner[1], inner[2], 0.0f};
    const float bands[4][8] = {
        {a.x0, a.y0, a.cx0, a.cy0, a.cx0, a.cy1, a.x0, a.y1},    // left
        {a.x0, a.y0, a.x1, a.y0, a.cx1, a.cy0, a.cx0, a.cy0},    // top
        {a.cx1, a.cy0, a.x1, a.y0, a.x1, a.y1, a.cx1, a.cy1},    // right
        {a.cx0, a.cy1, a.cx1, a.cy1, a.x1, a.y1, a.x0, a.y1},    // bottom
    };
    // Says for each corner of each band whether it lies on the window's edge. The entries must
    // stay in step with the points in bands.
    const bool outerCorner[4][4] = {
        {true, false, false, true}, {true, true, false, false}, {false, true, true, false}, {false, false, true, true}};
    for (int b = 0; b < 4; ++b) {
        float colors[4][4];
        for (int c = 0; c < 4; ++c)
            std::copy(outerCorner[b][c] ? outer : inner, (outerCorner[b][c] ? outer : inner) + 4, colors[c]);
        wndDrawQuadColors(bands[b], colors);
    }
}

// Scales the three colour channels and sets alpha as given, unscaled. Capping matters for factors
// above 1: 0.8 times 1.4 would be 1.12 and becomes 1.
void wndFrameScaled(const float* color, float factor, float alpha, bool capped, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = capped ? std::min(color[i] * factor, 1.0f) : color[i] * factor;
    out[3] = alpha;
}

// One quad with a shade at each corner: dim on the left and full on the right, light at the top
// and dark at the bottom.
void drawBevelBody(const WndFrameRecord& frame)
{
    WndKind3Shades s;
    wndKind3Shades(frame.colorA, &s);
    float alpha = frame.colorA[3] * frame.alpha;
    Area a = areaOf(frame);
    float colors[4][4];
    const float* corners[4] = {s.lightDim, s.light, s.dark, s.darkDim};
    for (int c = 0; c < 4; ++c) {
        std::copy(corners[c], corners[c] + 3, colors[c]);
        // The frame's alpha replaces the one stored in the shades, which does not include the
        // fading of the window.
        colors[c][3] = alpha;
    }
    const float xy[8] = {a.cx0, a.cy0, a.cx1, a.cy0, a.cx1, a.cy1, a.cx0, a.cy1};
    wndDrawQuadColors(xy, colors);
}

void drawBevelBands(const WndFrameRecord& frame)
{
    WndKind3Shades s;
    wndKind3Shades(frame.colorA, &s);
    float alpha = frame.colorA[3] * frame.alpha;
    Area a = areaOf(frame);
    auto band = [&](float yTop, float yBottom, const float* c0, const float* c1, const float* c2, const float* c3) {
        float colors[4][4];
        const float* corners[4] = {c0, c1, c2, c3};
        for (int c = 0; c < 4; ++c) {
            std::copy(corners[c], corners[c] + 3, colors[c]);
            colors[c][3] = alpha;
        }
        const float xy[8] = {a.x0, yTop, a.x1, yTop, a.x1, yBottom, a.x0, yBottom};
        wndDrawQuadColors(xy, colors);
    };
    // The inner edge of each band repeats the body's shades on that side, lightDim and light at
    // the top, darkDim and dark at the bottom, so the shading carries on from band to body.
    band(a.y0, a.cy0, s.brightDim, s.bright, s.light, s.lightDim);
    band(a.cy1, a.y1, s.darkDim, s.dark, s.shadow, s.shadowDim);
}

// Paints the area inside the skin's own margins: first the scrolling pattern if there is one, then
// the body image over it.
void drawSkinBody(Wnd* window, const WndSkinKind& kind, const WndFrameRecord& frame)
{
    WndGraphics& graphics = wndGraphics();
    const float* m = kind.skinMargins;
    float x0 = frame.x + m[0], y0 = frame.y + m[1];
    float x1 = frame.x + frame.w - m[2], y1 = frame.y + frame.h - m[3];
    GptTexture* pattern = kind.pattern ? wndGetSkinTexture(kind.patternTexture) : nullptr;
    if (pattern != nullptr) {
        // Texture coordinates follow the position on the 1920 x 1080 screen,
        // one texel a screen pixel, scrolled down once every 20 seconds.
        std::uint32_t tw = 0, th = 0;
        graphics.textureSize(pattern, &tw, &th);
        // A texture without a size would lead to a division by zero below.
        if (tw != 0 && th != 0) {
            // Half-resolution windows use 960 x 540 coordinates, so they are doubled to reach
            // screen pixels: x 480 becomes 960, and on a texture 256 wide that is 3.75.
            float toScreen = window != nullptr && window->halfResolution ? 2.0f : 1.0f;
            float scroll = wndWork()->patternTimer / kWndFramePatternPeriod;
            WndUvRect uv = {x0 * toScreen / static_cast<float>(tw), y0 * toScreen / static_cast<float>(th) - scroll,
                            x1 * toScreen / static_cast<float>(tw), y1 * toScreen / static_cast<float>(th) - scroll};
            float alpha = frame.alpha * frame.alpha;
            const float white[4] = {1.0f, 1.0f, 1.0f, kPatternAlpha * alpha * alpha};
            wndDrawTexturedRect(x0, y0, x1, y1, pattern, uv, white);
        }
    }
    float color[4];
    skinColor(kind, frame, color);
    wndDrawTexturedRect(x0, y0, x1, y1, kind.texture, drawnUv(kind.body), color);
}

// Frames the window with eight image pieces. Corners keep the size given by the skin margins,
// while edges stretch between them to fit the window.
void drawSkinBorder(const WndSkinKind& kind, const WndFrameRecord& frame)
{
    float color[4];
    skinColor(kind, frame, color);
    const float* m = kind.skinMargins;
    float x0 = frame.x, y0 = frame.y, x1 = frame.x + frame.w, y1 = frame.y + frame.h;
    // The order is tied to the skin's tables: the first four cells use corners and the last four
    // use edges, each in the sequence listed here.
    const float cells[8][4] = {
        {x0, y0, x0 + m[0], y0 + m[1]},               // corners: top-left
        {x1 - m[2], y0, x1, y0 + m[1]},               // top-right
        {x1 - m[2], y1 - m[3], x1, y1},               // bottom-right
        {x0, y1 - m[3], x0 + m[0], y1},               // bottom-left
        {x0, y0 + m[1], x0 + m[0], y1 - m[3]},        // edges: left
        {x0 + m[0], y0, x1 - m[2], y0 + m[1]},        // top
        {x1 - m[2], y0 + m[1], x1, y1 - m[3]},        // right
        {x0 + m[0], y1 - m[3], x1 - m[2], y1},        // bottom
    };
    for (int i = 0; i < 8; ++i) {
        const WndUvRect& uv = i < 4 ? kind.corners[i] : kind.edges[i - 4];
        wndDrawTexturedRect(cells[i][0], cells[i][1], cells[i][2], cells[i][3], kind.texture, drawnUv(uv), color);
    }
}

// Accepts null, so a caller that gets true may use the skin and its texture without further
// checks.
bool skinDrawable(const WndSkinKind* kind)
{
    return kind != nullptr && kind->texture != nullptr && wndGraphics().textureReady(kind->texture);
}

} // namespace

// ---- drawing helpers -----------------------------------------------------------------

void wndDrawQuadColors(const float* xy, const float (*colors)[4], GptTexture* texture, const float* uv)
{
    WndVertex v[4];
    for (int i = 0; i < 4; ++i)
        vertex(v[i], xy[i * 2], xy[i * 2 + 1], colors[i], uv ? uv[i * 2] : 0.0f, uv ? uv[i * 2 + 1] : 0.0f);
    wndGraphics().drawPrim(kWndPrimQuad, v, 2, texture);
}

// Takes a width and a height, whereas wndDrawTexturedRect takes the opposite corner.
void wndDrawRect(float x, float y, float w, float h, const float* rgba)
{
    WndVertex v[4];
    vertex(v[0], x, y, rgba);
    vertex(v[1], x + w, y, rgba);
    vertex(v[2], x + w, y + h, rgba);
    vertex(v[3], x, y + h, rgba);
    wndGraphics().drawPrim(kWndPrimQuad, v, 2, nullptr);
}

void wndDrawTexturedRect(float x0, float y0, float x1, float y1, GptTexture* texture, const WndUvRect& uv,
                         const float* rgba)
{
    WndVertex v[4];
    vertex(v[0], x0, y0, rgba, uv.ul, uv.vt);
    vertex(v[1], x1, y0, rgba, uv.ur, uv.vt);
    vertex(v[2], x1, y1, rgba, uv.ur, uv.vb);
    vertex(v[3], x0, y1, rgba, uv.ul, uv.vb);
    wndGraphics().drawPrim(kWndPrimQuad, v, 2, texture);
}

// ---- frames --------------------------------------------------------------------------

void wndKind3Shades(const float* color, WndKind3Shades* shades)
{
    float a = color[3];
    wndFrameScaled(color, 1.4f, a, true, shades->light);
    wndFrameScaled(color, 0.7f, a, false, shades->dark);
    wndFrameScaled(color, 1.5f, a, true, shades->bright);
    wndFrameScaled(color, 0.6f, a, false, shades->shadow);
    wndFrameScaled(shades->light, 0.3f, a, false, shades->lightDim);
    wndFrameScaled(shades->dark, 0.3f, a, false, shades->darkDim);
    wndFrameScaled(shades->bright, 0.3f, a, false, shades->brightDim);
    wndFrameScaled(shades->shadow, 0.3f, a, false, shades->shadowDim);
}

// True says that the number names a skin kind, even when its texture is not ready and nothing was
// drawn.
bool wndDrawKindFrame(Wnd* window, std::int32_t frameKind, const WndFrameRecord* frame)
{
    WndSkinKind* kind = skinOf(frameKind);
    if (kind == nullptr || frame == nullptr)
        return false;
    if (skinDrawable(kind))
        drawSkinBody(window, *kind, *frame);
    return true;
}

bool wndDrawKindOverlay(Wnd*, std::int32_t frameKind, const WndFrameRecord* frame)
{
    WndSkinKind* kind = skinOf(frameKind);
    if (kind == nullptr || frame == nullptr)
        return false;
    if (skinDrawable(kind))
        drawSkinBorder(*kind, *frame);
    return true;
}

// True for a skin without tint, where the frame's colour has no effect on the picture. Built-in
// kinds and a null window give false.
bool wndKindUsesOwnColor(const Wnd* window)
{
    const WndSkinKind* kind = window ? skinOf(window->frame.frameKind) : nullptr;
    return kind != nullptr && kind->tint == 0;
}

// Draws body and border together, with no messages, text or rows. The record is passed in
// separately, so wndDefaultAnim can hand over a shifted and faded copy. Kind 0 draws nothing, and
// skins appear only if skin is set, whatever the window's resolution.
void wndDrawFrameOnly(Wnd* window, const WndFrameRecord* frame, bool skin)
{
    switch (frame->frameKind) {
    case 1: drawFill(*frame); break;
    case 2:
        drawFill(*frame);
        drawSoftBorder(*frame);
        break;
    case 3:
        drawBevelBody(*frame);
        drawBevelBands(*frame);
        break;
    default:
        if (skin) {
            wndDrawKindFrame(window, frame->frameKind, frame);
            wndDrawKindOverlay(window, frame->frameKind, frame);
        }
        break;
    }
}

// Drawing one window: the frame, the draw messages, the selection bar, the
// text, the rows and the scroll marks, in this order. Skin frames are drawn
// only for half-resolution windows.
void wndDrawWindow(Wnd* window, float frameRate)
{
    // A reference, so position, size or alpha changed by the proc in an answer affects the pieces
    // drawn afterwards. The kind and the skin are read once, which keeps body and border matched
    // for the whole draw.
    const WndFrameRecord& frame = window->frame;
    std::int32_t kind = frame.frameKind;
    WndSkinKind* skin = window->halfResolution ? skinOf(kind) : nullptr;
    // Can be true only for a skin that is not null, so the uses of skin below need no check of
    // their own.
    bool skinShown = skinDrawable(skin);

    wndSend(window, kWndMsgDrawBegin);
    wndSend(window, kWndMsgFrame);
    if (kind == 1 || kind == 2)
        drawFill(frame);
    else if (kind == 3)
        drawBevelBody(frame);
    else if (skinShown) {
        drawSkinBody(window, *skin, frame);
        // Order 0 puts the skin's border beneath the contents, order 1 further down puts it on top
        // of them.
        if (skin->overlayOrder == 0)
            drawSkinBorder(*skin, frame);
    }
    wndSend(window, kWndMsgFrameDrawn);
    wndSend(window, kWndMsgContents);
    wndDrawSelectionBar(window, frameRate);
    wndDrawText(window, frameRate);
    wndDrawListRows(window);
    // Borders come after text and rows, so whatever reaches into the margin is covered by them;
    // the scroll marks follow and stay visible on the border.
    if (kind == 2)
        drawSoftBorder(frame);
    else if (kind == 3)
        drawBevelBands(frame);
    else if (skinShown && skin->overlayOrder == 1)
        drawSkinBorder(*skin, frame);
    wndDrawListScrollMarks(window);
    wndDrawTextScrollMarks(window);
    wndSend(window, kWndMsgDrawEnd);
}
