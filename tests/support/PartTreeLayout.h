// Layouts described as a tree of parts and written breadth first, so that
// the children of every part lie together as the layout format wants. Every
// part draws from one small texture (texture 0, "hud" unless named): ten
// digits of growing height for number parts and eight colour cells for
// plain rectangles, patterns and gauges. The HUD's, the town's and the
// popups' fixture layouts are built with it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"
#include "support/TiLayoutWriter.h"

namespace testsupport {

// Colour cells of the texture.
enum HudCell : int { kCellRed, kCellGreen, kCellBlue, kCellYellow, kCellMagenta, kCellCyan, kCellWhite, kCellGrey };

// 256 x 128: digit k at (16k, 0), 16 x 32, a white bar 2 + 3k rows high on
// its bottom; colour cell c at (16c, 64), 16 x 16.
inline std::vector<std::uint32_t> hudTexturePixels()
{
    auto rgba = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16 | 0xFF000000u; };
    const std::uint32_t cells[8] = {rgba(230, 40, 40),  rgba(40, 200, 60),  rgba(50, 80, 230),  rgba(240, 220, 40),
                                    rgba(220, 50, 220), rgba(40, 220, 220), rgba(240, 240, 240), rgba(120, 120, 120)};
    std::vector<std::uint32_t> pixels(256 * 128, 0);
    for (int k = 0; k < 10; ++k)
        for (int y = 30 - 3 * k; y < 32; ++y)
            for (int x = 2; x < 14; ++x)
                pixels[static_cast<std::size_t>(y) * 256 + 16 * k + x] = rgba(255, 255, 255);
    for (int c = 0; c < 8; ++c)
        for (int y = 64; y < 80; ++y)
            for (int x = 0; x < 16; ++x)
                pixels[static_cast<std::size_t>(y) * 256 + 16 * c + x] = cells[c];
    return pixels;
}

struct HudNode {
    std::string name;
    std::int32_t kind = kTiGroupKind;
    float x = 0, y = 0, w = 0, h = 0;
    std::vector<std::uint8_t> params;
    std::int32_t firstImage = 0, imageCount = 0;
    std::uint32_t flags = 0; // definition flags (kTiDefTouch: takes touches)
    std::int32_t padButton = 0; // the pad button that presses a touch part (0 none)
    std::vector<HudNode> children;
};

class HudLayoutBuilder {
public:
    explicit HudLayoutBuilder(const std::string& texture = "hud")
    {
        plan_.textures = {texture};
        for (int k = 0; k < 10; ++k)
            plan_.images.push_back(tiImage(0, 16 * k, 0, 16 * k + 16, 32));
    }

    // A part of any kind at (x, y) of size (w, h) in its parent.
    static HudNode node(const std::string& name, std::int32_t kind, float x, float y, float w = 0, float h = 0)
    {
        HudNode n;
        n.name = name;
        n.kind = kind;
        n.x = x;
        n.y = y;
        n.w = w;
        n.h = h;
        return n;
    }
    static HudNode group(const std::string& name, float x, float y, std::vector<HudNode> children = {})
    {
        HudNode n = node(name, kTiGroupKind, x, y);
        n.children = std::move(children);
        return n;
    }
    // A colour cell stretched over w x h.
    HudNode cell(const std::string& name, int colour, float x, float y, float w, float h)
    {
        HudNode n = node(name, kTiKindImages, x, y, w, h);
        n.firstImage = cellImage(colour, w, h);
        n.imageCount = 1;
        return n;
    }
    // A number of `digits` digits (16 x 32 each) drawn from the right.
    HudNode number(const std::string& name, float x, float y, int digits)
    {
        HudNode n = node(name, kTiKindNumber, x, y, 16.0f * static_cast<float>(digits), 32);
        TiNumberPlan p;
        p.digits = digits;
        n.params = tiNumberParams(p);
        n.firstImage = 0;
        n.imageCount = 10;
        return n;
    }
    // A pattern of `count` images, image k the colour cell k % 8 over w x h.
    HudNode pattern(const std::string& name, float x, float y, float w, float h, int count)
    {
        HudNode n = node(name, kTiKindPattern, x, y, w, h);
        n.firstImage = cellImage(0, w, h);
        for (int k = 1; k < count; ++k)
            cellImage(k % 8, w, h);
        n.imageCount = count;
        return n;
    }
    // A gauge along x (axis 0) or y (axis 1): a grey frame and a bar of the
    // colour, the bar scaled by the fill.
    HudNode gauge(const std::string& name, int colour, float x, float y, float w, float h, int axis = 0)
    {
        HudNode n = node(name, kTiKindGauge, x, y, w, h);
        n.params = tiGaugeParams(0x1, axis, 1.0f, 0.0f);
        n.children = {cell(name + " frame", kCellGrey, 0, 0, w, h), cell(name + " bar", colour, 0, 0, w, h)};
        return n;
    }
    static HudNode text(const std::string& name, float x, float y, float w = 400, float h = 40,
                        std::int32_t fontSize = 25)
    {
        HudNode n = node(name, kTiKindText, x, y, w, h);
        TiTextSetupPlan setup;
        setup.fontSize = fontSize;
        n.params = tiTextParams("", setup);
        return n;
    }

    // Writes the parts: the top level first, then every part's children together.
    TiLayoutPlan build(const std::vector<HudNode>& top)
    {
        TiLayoutPlan plan = plan_;
        std::deque<std::pair<const HudNode*, int>> queue;
        for (const HudNode& n : top)
            queue.emplace_back(&n, -1);
        while (!queue.empty()) {
            auto [n, parent] = queue.front();
            queue.pop_front();
            plan.part(n->name, n->kind, parent);
            const int index = static_cast<int>(plan.parts.size()) - 1;
            TiPartPlan& p = plan.parts.back();
            p.x = n->x;
            p.y = n->y;
            p.width = n->w;
            p.height = n->h;
            p.params = n->params;
            p.firstImage = n->firstImage;
            p.imageCount = n->imageCount;
            p.flags = n->flags;
            p.padButton = n->padButton;
            for (const HudNode& child : n->children)
                queue.emplace_back(&child, index);
        }
        return plan;
    }

private:
    int cellImage(int colour, float w, float h)
    {
        TiImagePlan image = tiImage(0, 16 * colour, 64, 16 * colour + 16, 80);
        image.x1 = w;
        image.y1 = h;
        plan_.images.push_back(image);
        return static_cast<int>(plan_.images.size()) - 1;
    }

    TiLayoutPlan plan_;
};

} // namespace testsupport
