// Typing, fading and ticker text, and the drawing of glyph nodes: character
// glyphs with clip, shadow, edging and a vertical gradient, rules, icons and
// the text-entry caret.
#include <algorithm>
#include <cmath>

#include "SystemLayer/window/WndWork.h"

namespace {

// Counted in steps of 60 / frame rate, so 60 is one second at any positive frame rate. The caret
// constants below use the same unit.
constexpr float kWndTypingTickerWait = 60.0f;
constexpr float kCaretPeriod = 100.0f;
constexpr float kCaretShown = 50.0f;
constexpr float kCaretColor[4] = {0.1f, 0.8f, 0.1f, 1.0f};
constexpr float kShadowOffset = 2.0f;

struct Quad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// Cuts a quad to the rectangle, its texture coordinates in proportion;
// false when nothing is left. top/bottom receive how far down the quad's
// height its new top and bottom edges lie (for the gradient).
bool clipQuad(Quad& q, const WndRect& r, float& top, float& bottom)
{
    top = 0.0f;
    bottom = 1.0f;
    // Also turns away a quad without width or height, which keeps the divisions by w and h below
    // from dividing by zero. On this path q is left as it was, and top and bottom stay 0 and 1.
    if (q.x1 <= r.left || q.x0 >= r.right || q.y1 <= r.top || q.y0 >= r.bottom || q.x1 <= q.x0 || q.y1 <= q.y0)
        return false;
    float w = q.x1 - q.x0, h = q.y1 - q.y0;
    float du = q.u1 - q.u0, dv = q.v1 - q.v0;
    // The cuts go into a copy because each later proportion is measured from the uncut edges in q.
    // With y from 0 to 20 and r.top at 5, top becomes 0.25 and v0 moves a quarter of the way to
    // v1.
    Quad c = q;
    if (q.x0 < r.left) {
        c.x0 = r.left;
        c.u0 = q.u0 + du * (r.left - q.x0) / w;
    }
    if (q.x1 > r.right) {
        c.x1 = r.right;
        c.u1 = q.u0 + du * (r.right - q.x0) / w;
    }
    if (q.y0 < r.top) {
        c.y0 = r.top;
        c.v0 = q.v0 + dv * (r.top - q.y0) / h;
        top = (r.top - q.y0) / h;
    }
    if (q.y1 > r.bottom) {
        c.y1 = r.bottom;
        c.v1 = q.v0 + dv * (r.bottom - q.y0) / h;
        bottom = (r.bottom - q.y0) / h;
    }
    q = c;
    return true;
}

void lerp(const float* a, const float* b, float t, float* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

// One glyph quad with a vertical gradient from topColor to bottomColor.
void drawGlyphQuad(Quad q, GptTexture* texture, const float* topColor, const float* bottomColor, bool clip,
                   const WndRect& content)
{
    float top = 0.0f, bottom = 1.0f;
    if (clip && !clipQuad(q, content, top, bottom))
        return;
    // The cut edges take the colours found at their place in the full height, so a half-hidden
    // glyph keeps its own part of the gradient instead of squeezing the whole of it into what
    // shows.
    float upper[4], lower[4];
    lerp(topColor, bottomColor, top, upper);
    lerp(topColor, bottomColor, bottom, lower);
    const float xy[8] = {q.x0, q.y0, q.x1, q.y0, q.x1, q.y1, q.x0, q.y1};
    const float colors[4][4] = {{upper[0], upper[1], upper[2], upper[3]},
                                {upper[0], upper[1], upper[2], upper[3]},
                                {lower[0], lower[1], lower[2], lower[3]},
                                {lower[0], lower[1], lower[2], lower[3]}};
    const float uv[8] = {q.u0, q.v0, q.u1, q.v0, q.u1, q.v1, q.u0, q.v1};
    wndDrawQuadColors(xy, colors, texture, uv);
}

void drawCaret(Wnd* window, float x, float y)
{
    const float color[4] = {kCaretColor[0], kCaretColor[1], kCaretColor[2], kCaretColor[3] * window->frame.alpha};
    wndDrawRect(x, y, 2.0f, window->text.glyphHeight * 0.8f, color);
}

} // namespace

// Looks up the cell of each visible character in its font again, since wndDrawCharacterNode draws
// from node->cell. A window whose content is marked dirty is left alone.
void wndRefreshGlyphs(Wnd* window)
{
    if (window->runtime & kWndContentDirty)
        return;
    WndSystemWork* work = wndWork();
    bool skipping = (window->runtime & kWndSkipping) != 0;
    for (GlyphNode* node = window->text.glyphHead; node != nullptr; node = node->next) {
        // Stands before the character test so that rules, icons, custom nodes and blanks also
        // appear at once while the window is skipping.
        if (skipping) {
            node->delay = 0.0f;
            node->fade = 1.0f;
        }
        if ((node->flags & kWndGlyphCharacter) == 0 || (node->flags & kWndGlyphBlank) != 0)
            continue;
        FontSlot* font = &work->fonts[std::clamp(node->fontSlot, 0, kFontSlotCount - 1)];
        // The width is received and dropped: node->advance stays as it was, so a lookup here moves
        // no glyph.
        std::int32_t width = 0;
        fontGetGlyph(font, static_cast<std::uint32_t>(node->code), &node->cell, &width);
    }
}

void wndTextTick(Wnd* window, float frameRate)
{
    float step = wndStepOf(frameRate);
    WndTextState& t = window->text;
    if (window->style & kWndStyleTicker) {
        if (t.extentX - t.glyphWidth > t.contentWidth) {
            if (t.tickerWait > 0.0f) {
                t.tickerWait = std::max(t.tickerWait - step, 0.0f);
            } else {
                t.tickerOffset += step;
                // wndDrawText moves nodes that have left the content's start to the right by
                // extentX, so an offset of extentX gives the same picture as 0 and the reset does
                // not show as a jump.
                if (t.tickerOffset > t.extentX) {
                    t.tickerOffset = 0.0f;
                    t.tickerWait = kWndTypingTickerWait;
                }
            }
        } else {
            t.tickerOffset = 0.0f;
            t.tickerWait = kWndTypingTickerWait;
        }
    }
    // A glyph's fade starts rising in the tick after the one that ran its
    // delay out.
    std::int32_t pending = 0;
    for (GlyphNode* node = t.glyphHead; node != nullptr; node = node->next) {
        if (node->delay > 0.0f) {
            node->delay = std::max(node->delay - step, 0.0f);
        } else if (node->fadeSpeed >= 1.0f) {
            node->fade = 1.0f;
        } else {
            // With a fadeSpeed of 0.1 and a step of 2 (30 frames a second) the fade gains 0.2 a
            // tick and is full after five. A speed of 1 or more took the branch above, which
            // ignores the step.
            node->fade = std::clamp(node->fade + node->fadeSpeed * step, 0.0f, 1.0f);
        }
        // Rounded up so that a rest of 0.25 still counts as 1 and does not drop out of the sum.
        // Fades are not counted: the sum can be 0 while glyphs are still fading in.
        pending += static_cast<std::int32_t>(std::ceil(node->delay));
    }
    t.delaySum = pending;
}

void wndDrawText(Wnd* window, float frameRate)
{
    float step = wndStepOf(frameRate);
    WndTextState& t = window->text;
    // The blink advances here and not in wndTextTick, so its speed follows how often the window is
    // drawn.
    window->caretTimer += step;
    // From a timer of 0 the caret shows while the rounded-up timer is 0 to 49, hides from 50 to 99
    // and shows again at 100.
    bool caret = (window->style & kWndStyleCaret) != 0 &&
                 std::fmod(std::ceil(window->caretTimer), kCaretPeriod) < kCaretShown;
    float cx = wndGetContentX(window);
    float cy = wndGetContentY(window);
    bool ticker = (window->style & kWndStyleTicker) != 0;
    std::int32_t count = 0;
    bool caretPlaced = false;
    GlyphNode* last = nullptr;
    for (GlyphNode* node = t.glyphHead; node != nullptr; node = node->next) {
        float x = cx + node->x;
        float y = cy + node->y + t.viewOffset;
        // The index counts nodes of every kind, blank and still delayed ones too. The caret takes
        // x before the ticker shift, and at a node that is not a character it stands at the
        // content's top.
        if (caret && !caretPlaced && count == window->caretIndex) {
            drawCaret(window, x, (node->flags & kWndGlyphCharacter) ? y : cy + t.viewOffset);
            caretPlaced = true;
        }
        if (node->delay <= 0.0f) {
            if (ticker) {
                x -= t.tickerOffset;
                // A node wholly left of the content start comes round again on the right. With cx
                // 100, extentX 500, an offset of 150, node x 20 and advance 10, x is -30 and
                // becomes 470.
                if (x + node->advance < cx)
                    x += t.extentX;
            }
            if (node->draw != nullptr)
                node->draw(node, x, y, node->fade * window->frame.alpha);
        }
        ++count;
        last = node;
    }
    // With the index equal to the node count the caret follows the last node. In an empty window
    // it stands at the content origin whatever the index is; past the count none is drawn.
    if (caret && !caretPlaced) {
        if (last == nullptr)
            drawCaret(window, cx, cy + t.viewOffset);
        else if (count == window->caretIndex)
            drawCaret(window, cx + last->x + last->advance,
                      (last->flags & kWndGlyphCharacter) ? cy + last->y + t.viewOffset : cy + t.viewOffset);
    }
}

void wndSetCaret(Wnd* window, std::int32_t index)
{
    // A moved caret restarts its blink in the shown half. Setting the same index again must not
    // reset the timer, or a caller doing so each frame would stop the blinking.
    if (window->caretIndex != index) {
        window->caretIndex = index;
        window->caretTimer = 0.0f;
    }
}

// ---- glyph nodes -----------------------------------------------------------------------

void wndDrawCharacterNode(GlyphNode* node, float x, float y, float alpha)
{
    if (node->flags & kWndGlyphBlank)
        return;
    WndSystemWork* work = wndWork();
    const FontSlot* font = &work->fonts[std::clamp(node->fontSlot, 0, kFontSlotCount - 1)];
    std::int32_t gx, gy, gw, gh, pw, ph;
    std::int32_t page =
        fontGetGlyphQuad(font, static_cast<std::uint32_t>(node->code), node->cell, &gx, &gy, &gw, &gh, &pw, &ph);
    GptTexture* texture = page >= 0 ? wndGetFontPage(font, page) : nullptr;
    // The page sizes divide the texture coordinates below, so a page without a size draws nothing.
    if (texture == nullptr || pw <= 0 || ph <= 0)
        return;
    // A glyph narrower than its advance is centred: width 20 in an advance of 30 moves right by 5.
    // Otherwise its whole image is squeezed into the advance cut to whole pixels, 15 for 15.6.
    float drawWidth = static_cast<float>(gw) * node->sizeScale;
    if (node->advance > drawWidth)
        x += (node->advance - drawWidth) * 0.5f;
    else
        drawWidth = std::trunc(node->advance);
    Quad q{x,
           y,
           x + drawWidth,
           y + node->height,
           static_cast<float>(gx) / static_cast<float>(pw),
           static_cast<float>(gy) / static_cast<float>(ph),
           static_cast<float>(gx + gw) / static_cast<float>(pw),
           static_cast<float>(gy + gh) / static_cast<float>(ph)};
    bool clip = (node->flags & kWndTextClip) != 0;
    WndRect content{};
    wndGetContentRect(node->window, &content);

    float face[4], second[4];
    wndUnpackColor(node->faceColor, face);
    wndUnpackColor(node->secondColor, second);
    if (node->flags & (kWndTextShadow | kWndTextEdging)) {
        const float* shadow = wndGetTextShadowColor();
        // The shadow colour is tinted by the face colour, and its alpha falls with the node's, so
        // shadow and edging fade in together with the glyph.
        const float color[4] = {shadow[0] * face[0], shadow[1] * face[1], shadow[2] * face[2], shadow[3] * alpha};
        auto copyAt = [&](float dx, float dy) {
            Quad moved = q;
            moved.x0 += dx;
            moved.x1 += dx;
            moved.y0 += dy;
            moved.y1 += dy;
            drawGlyphQuad(moved, texture, color, color, clip, content);
        };
        // Shadow and edging are drawn before the face so that the face covers them. Each copy is
        // shifted first and then clipped by itself, since drawGlyphQuad works on its own quad.
        if (node->flags & kWndTextShadow)
            copyAt(kShadowOffset, kShadowOffset);
        if (node->flags & kWndTextEdging) {
            copyAt(-1.0f, -1.0f);
            copyAt(1.0f, -1.0f);
            copyAt(1.0f, 1.0f);
            copyAt(-1.0f, 1.0f);
        }
    }
    // The alpha stored in the two packed colours is replaced here, so only the fade and the
    // window's alpha decide how solid the face is.
    face[3] = alpha;
    second[3] = alpha;
    drawGlyphQuad(q, texture, face, second, clip, content);
}

void wndDrawCustomNode(GlyphNode* node, float x, float y, float alpha)
{
    if (node->customDraw != nullptr)
        node->customDraw(node, x, y, alpha);
}

// A rule draws out across the content width as it fades in, its ends fading
// to nothing: full alpha from 10 % to 90 % of its length. It is one pixel
// high, drawn as three quads (the device's lines are 15 pixels wide).
void wndDrawRuleNode(GlyphNode* node, float, float y, float alpha)
{
    Wnd* window = node->window;
    WndRect content{};
    wndGetContentRect(window, &content);
    // A clipped rule is dropped whole by its centre line, not cut. Sideways it needs no test,
    // because it starts at the content's left edge and a fade of at most 1 keeps it within the
    // width.
    if ((node->flags & kWndTextClip) && (y < content.top || y > content.bottom))
        return;
    float color[4];
    if (wndKindUsesOwnColor(window)) {
        const float* rule = wndGetKindRuleColor(window->frame.frameKind);
        std::copy(rule, rule + 4, color);
    } else {
        wndUnpackColor(node->secondColor, color);
    }
    // wndDrawText has already multiplied the fade into alpha, so the fade drives both the rule's
    // strength and its length.
    float full = color[3] * alpha;
    float length = (content.right - content.left) * node->fade;
    // For a content from 100 to 500 and a fade of 0.5 the length is 200 and the points are 100,
    // 120, 280 and 300.
    const float xs[4] = {content.left, content.left + length * 0.1f, content.left + length * 0.9f,
                         content.left + length};
    const float as[4] = {0.0f, full, full, 0.0f};
    float top = y - node->height * 0.5f;
    float bottom = y + node->height * 0.5f;
    for (int s = 0; s < 3; ++s) {
        const float xy[8] = {xs[s], top, xs[s + 1], top, xs[s + 1], bottom, xs[s], bottom};
        const float colors[4][4] = {{color[0], color[1], color[2], as[s]},
                                    {color[0], color[1], color[2], as[s + 1]},
                                    {color[0], color[1], color[2], as[s + 1]},
                                    {color[0], color[1], color[2], as[s]}};
        wndDrawQuadColors(xy, colors);
    }
}

void wndDrawIconNode(GlyphNode* node, float x, float y, float alpha)
{
    const WndIcon* icon = wndFindIcon(node->value);
    if (icon == nullptr || icon->texture == nullptr)
        return;
    // Centres the icon on the node's box, whichever is larger. An icon 32 wide on an advance of 20
    // starts 6 pixels left of x and reaches 6 past the right side.
    float left = x - (icon->width - node->advance) * 0.5f;
    float top = y - (icon->height - node->height) * 0.5f;
    Quad q{left, top, left + icon->width, top + icon->height, icon->ul, icon->vt, icon->ur, icon->vb};
    WndRect content{};
    wndGetContentRect(node->window, &content);
    const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
    drawGlyphQuad(q, icon->texture, white, white, (node->flags & kWndTextClip) != 0, content);
}
