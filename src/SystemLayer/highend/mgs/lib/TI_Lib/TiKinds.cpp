// Kind handlers of the image-based and simple parts, the handler table and
// the one quad every handler draws through; the gauge and pattern setters.
#include <algorithm>
#include <cstring>

#include "GameLayer/cards/ScreenRotate.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"

namespace {

constexpr float kDrawnAlpha = 0.05f;

// The texture image `image` is cut from; null when it has none bound.
GptTexture* imageTexture(const TiLayout* layout, const std::uint8_t* image)
{
    // The bound is the number of slots in the bound texture array, not the count in the block's
    // header. The result may still be null, for a slot with nothing bound.
    const std::int32_t index = tiImageTexture(image);
    if (index < 0 || static_cast<std::uint32_t>(index) >= layout->block.textureCount || !layout->block.textures)
        return nullptr;
    return layout->block.textures[index];
}

void drawImage(const TiPart* part, std::int32_t k, float x0, float y0, float x1, float y1)
{
    // The test matters because tiDrawQuad takes a null image to mean an untextured quad: without
    // it, a slice whose image is missing would appear as a solid rectangle.
    if (const std::uint8_t* image = tiPartImage(part, k))
        tiDrawQuadFinal(image, part, x0, y0, x1, y1);
}

// Image k at the corners it has in part space.
void drawImageAtItsCorners(const TiPart* part, std::int32_t k)
{
    const std::uint8_t* image = tiPartImage(part, k);
    if (!image)
        return;
    // Corners are stored as x, y pairs in the order tiDrawQuad expects. They come from the image
    // record, so the part's evaluated size has no influence on these quads, unlike the bars and
    // the nine-slice.
    float corners[8];
    for (int c = 0; c < 4; ++c) {
        corners[2 * c] = tiImageCorner(image, c, 0);
        corners[2 * c + 1] = tiImageCorner(image, c, 1);
    }
    tiDrawQuad(image, part, corners, part->finalColor[0], part->finalColor[1], part->finalColor[2],
               part->finalColor[3]);
}

// A missing image measures 0, so its slice collapses and the neighbouring slice takes up the room.
float imageWidth(const TiPart* part, std::int32_t k)
{
    const std::uint8_t* image = tiPartImage(part, k);
    return image ? tiImageTexelWidth(image) : 0.0f;
}

float imageHeight(const TiPart* part, std::int32_t k)
{
    const std::uint8_t* image = tiPartImage(part, k);
    return image ? tiImageTexelHeight(image) : 0.0f;
}

using Handler = std::int32_t (*)(TiLayout*, std::int32_t, TiPart*, std::int32_t, void*, std::uint8_t*, std::uint8_t*,
                                 std::int32_t, const TiDrawContext*);

std::int32_t kindImages(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void*, std::uint8_t*,
                        std::uint8_t*, std::int32_t, const TiDrawContext*)
{
    if (!tiPartDraws(part, message))
        return 0;
    // The count comes from the definition whose images are drawn, which for a sharing part need
    // not be its own.
    const std::int32_t count = tiDefImageCount(tiPartImageDefinition(part));
    for (std::int32_t k = 0; k < count; ++k)
        drawImageAtItsCorners(part, k);
    return 0;
}

// Three slices along one axis: caps as long as their images, the middle
// stretched between; a part shorter than its caps shows the caps alone,
// shortened in proportion.
void threeSlice(TiPart* part, bool vertical)
{
    const float w = part->evaluated.size[0];
    const float h = part->evaluated.size[1];
    const float length = vertical ? h : w;
    const float first = vertical ? imageHeight(part, 0) : imageWidth(part, 0);
    const float last = vertical ? imageHeight(part, 2) : imageWidth(part, 2);
    auto slice = [&](std::int32_t k, float from, float to) {
        if (vertical)
            drawImage(part, k, 0.0f, from, w, to);
        else
            drawImage(part, k, from, 0.0f, to, h);
    };
    // The caps share the length in proportion: with 30 for caps of 20 and 40, split is 30 * 20 /
    // 60 = 10, so the first covers 0 to 10 and the last 10 to 30. Image 1 is not drawn.
    if (length < first + last) {
        const float split = length * first / (first + last);
        slice(0, 0.0f, split);
        slice(2, split, length);
    } else {
        // With a length of 100 and caps of 20 and 40, the middle image is stretched from 20 to 60.
        slice(0, 0.0f, first);
        slice(1, first, length - last);
        slice(2, length - last, length);
    }
}

std::int32_t kindBarH(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void*, std::uint8_t*, std::uint8_t*,
                      std::int32_t, const TiDrawContext*)
{
    if (tiPartDraws(part, message))
        threeSlice(part, false);
    return 0;
}

std::int32_t kindBarV(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void*, std::uint8_t*, std::uint8_t*,
                      std::int32_t, const TiDrawContext*)
{
    if (tiPartDraws(part, message))
        threeSlice(part, true);
    return 0;
}

std::int32_t kindNineSlice(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void*, std::uint8_t*,
                           std::uint8_t*, std::int32_t, const TiDrawContext*)
{
    if (!tiPartDraws(part, message))
        return 0;
    const float w = part->evaluated.size[0];
    const float h = part->evaluated.size[1];
    // Images 0 to 2 run along the top, 3 and 4 are the left and right sides, 5 to 7 run along the
    // bottom and 8 is the centre. Images 0, 2 and 5 alone set the border widths; the others are
    // stretched to fit. With a width of 200 and image 2 24 texels wide, the right column starts at
    // 176.
    const float left = imageWidth(part, 0);
    const float top = imageHeight(part, 0);
    const float right = w - imageWidth(part, 2);
    const float bottom = h - imageHeight(part, 5);
    // The centre is drawn first, so wherever slices overlap the border lies over it.
    drawImage(part, 8, left, top, right, bottom);
    drawImage(part, 0, 0, 0, left, top);
    drawImage(part, 2, right, 0, w, top);
    drawImage(part, 7, right, bottom, w, h);
    drawImage(part, 5, 0, bottom, left, h);
    drawImage(part, 1, left, 0, right, top);
    drawImage(part, 6, left, bottom, right, h);
    drawImage(part, 3, 0, top, left, bottom);
    drawImage(part, 4, right, top, w, bottom);
    return 0;
}

// The second child is the bar: it is moved along the axis by the offset
// rate and filled by scaling or resizing; then every child draws, outside
// any clip or list row of the gauge's own.
std::int32_t kindGauge(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void* argument,
                       std::uint8_t* own, std::uint8_t*, std::int32_t, const TiDrawContext*)
{
    // Returning 0 here says that the children have not been messaged; the 1 at the end says they
    // have.
    if (!tiPartDraws(part, message) || !own)
        return 0;
    const bool scaled = (ti::u32(own, 0) & 0x1) != 0;
    const int axis = ti::s32(own, 4) == 0 ? 0 : 1;
    // The setter clamps both rates, but values written by the layout tool or through the parameter
    // pointer reach this point unclamped.
    const float fill = std::clamp(ti::f32(own, 8), 0.0f, 1.0f);
    const float offset = std::clamp(ti::f32(own, 12), 0.0f, 1.0f);
    // Children count from 0, so this is the second one. A gauge without it still updates the
    // children it has.
    if (TiPart* bar = tiPartChild(part, 1)) {
        const std::uint8_t* barDef = tiPartDefinition(bar);
        const float baseWidth = tiDefBaseWidth(barDef);
        const float baseHeight = tiDefBaseHeight(barDef);
        // d is the bar's full length and e the part left empty. The offset places the bar within
        // that empty part: with d = 200, fill 0.25 and offset 0.5, e is 150, the bar is 50 long
        // and starts at 75; offset 1 puts it at 150, flush with the far end. Working from the base
        // size keeps last frame's fill from being applied again.
        const float d = axis == 0 ? baseWidth : baseHeight;
        const float e = d - d * fill;
        bar->position[axis] = std::min(e, std::max(0.0f, e * offset));
        // Bit 0 of the parameters chooses between squeezing the bar by its scale and giving it a
        // new size, which lets a sliced bar keep its caps undistorted as long as they fit.
        if (scaled) {
            bar->scale[axis] = fill;
            bar->flags |= kTiPartDirty;
        } else if (axis == 0) {
            tiSetPartSize(bar, d * fill, baseHeight);
        } else {
            tiSetPartSize(bar, baseWidth, d * fill);
        }
        // The position was written directly, not through a setter, so the part has to be marked by
        // hand or the move would not be evaluated.
        bar->flags |= kTiPartDirty;
    }
    // The children are messaged after the bar has been changed, so it is drawn with this frame's
    // values.
    for (TiPart* child = part->firstChild; child; child = child->next)
        tiSendMessage(nullptr, child, kTiMsgUpdate, argument, 0, nullptr, 0, 0);
    return 1;
}

void filledRect(TiPart* part)
{
    tiDrawQuadFinal(nullptr, part, 0.0f, 0.0f, part->evaluated.size[0], part->evaluated.size[1]);
}

std::int32_t kindRect(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void*, std::uint8_t*, std::uint8_t*,
                      std::int32_t, const TiDrawContext*)
{
    if (tiPartDraws(part, message))
        filledRect(part);
    return 0;
}

// A filled rectangle, then stripes in the inverse colour at half alpha,
// each 0.8 of a step, moving by the step.
std::int32_t kindStriped(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void*, std::uint8_t* own,
                         std::uint8_t*, std::int32_t, const TiDrawContext*)
{
    if (!tiPartDraws(part, message))
        return 0;
    filledRect(part);
    // Without parameters the part is just the filled rectangle.
    if (!own)
        return 0;
    const float w = part->evaluated.size[0];
    const float h = part->evaluated.size[1];
    const float sx = static_cast<float>(ti::s32(own, 4));
    const float sy = static_cast<float>(ti::s32(own, 8));
    const std::int32_t count = ti::s32(own, 12);
    const float* c = part->finalColor;
    float ox = 0.0f;
    float oy = 0.0f;
    // The count comes from the layout block: stripes that would start
    // outside the rectangle, or repeat the same one, end the run (a count of
    // billions otherwise stalls the frame for minutes).
    for (std::int32_t i = 0; i < count; ++i) {
        // With a width of 100 and a step of 10 across, stripes start at 0, 10 and so on up to 100,
        // and the start at 110 ends the run whatever the count. Negative steps end it after the
        // first stripe. With both steps 0, one pass is made.
        if (ox < 0.0f || ox > w || oy < 0.0f || oy > h || (i > 0 && sx == 0.0f && sy == 0.0f))
            break;
        float width = 0.8f * sx;
        float height = 0.8f * sy;
        // A step of 0 along an axis means no movement that way, so the stripe spans the rest of
        // the rectangle there. Steps of 0 and 10 give full-width bands 8 high, one every 10.
        if (sx == 0.0f)
            width = w - ox;
        else if (sy == 0.0f)
            height = h - oy;
        const float corners[8] = {ox, oy, ox + width, oy, ox + width, oy + height, ox, oy + height};
        tiDrawQuad(nullptr, part, corners, 1.0f - c[0], 1.0f - c[1], 1.0f - c[2], c[3] * 0.5f);
        ox += sx;
        oy += sy;
    }
    return 0;
}

std::int32_t kindPattern(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void*, std::uint8_t*,
                         std::uint8_t*, std::int32_t, const TiDrawContext*)
{
    switch (message) {
    case kTiMsgInit:
        // A repeated init message keeps the existing mask. A new mask is 0, so the pattern shows
        // nothing until a setter turns images on. If the allocation fails the pointer stays null,
        // and both drawing and the setters test for that.
        if (!part->kindWork) {
            part->kindWork = hookAlloc(sizeof(std::uint64_t), kTiBlockFunctionLabel);
            if (part->kindWork)
                *static_cast<std::uint64_t*>(part->kindWork) = 0;
        }
        break;
    case kTiMsgUpdate:
        if (tiPartDraws(part, message) && part->kindWork) {
            const std::uint64_t mask = *static_cast<const std::uint64_t*>(part->kindWork);
            // The mask has 64 bits and shifting by 64 or more is undefined, so images past the
            // 64th are never drawn.
            const std::int32_t count = std::min(tiDefImageCount(tiPartImageDefinition(part)), 64);
            for (std::int32_t k = 0; k < count; ++k)
                if (mask & (std::uint64_t{1} << k))
                    drawImageAtItsCorners(part, k);
        }
        break;
    case kTiMsgDestroy:
        hookFree(part->kindWork);
        // With the pointer cleared, patternMask refuses later setter calls and another init
        // message can allocate again.
        part->kindWork = nullptr;
        break;
    default: break;
    }
    return 0;
}

// The pattern's mask when the part is a pattern with its mask made.
std::uint64_t* patternMask(TiPart* part)
{
    // kindWork is an untyped pointer, so reading it as a mask is right only for a pattern part.
    // The result is also null before the init message and after the destroy message.
    if (!tiPartValid(part) || tiDefKind(tiPartDefinition(part)) != kTiKindPattern)
        return nullptr;
    return static_cast<std::uint64_t*>(part->kindWork);
}

} // namespace

bool tiPartDraws(const TiPart* part, std::int32_t message)
{
    // The alpha tested is the evaluated one, so the part must have been evaluated before its
    // handler runs. The comparison is strict.
    return message == kTiMsgUpdate && !tiPartHidden(part) && part->evaluated.alpha > kDrawnAlpha;
}

TiKindHandler tiKindHandler(std::int32_t kind)
{
    // The position in the table is the kind number, ten to a row, so a new handler must go exactly
    // at its kind's index. Kinds 23 and 25 share one handler. Null entries are valid results,
    // which callers have to test for.
    static const Handler table[kTiKindCount] = {
        /* 0 */ kindImages, tiKindText, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        /* 10 */ kindBarH, kindBarV, kindNineSlice, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        /* 20 */ kindGauge, nullptr, kindStriped, kindRect, tiKindList, kindRect, nullptr, nullptr, nullptr, nullptr,
        /* 30 */ tiKindNumber, kindPattern, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    if (kind < 0 || kind >= kTiKindCount)
        return nullptr;
    return table[kind];
}

void tiDrawQuad(const std::uint8_t* image, const TiPart* part, const float corners[8], float r, float g, float b,
                float a)
{
    GptTexture* texture = nullptr;
    std::int32_t blend = 0;
    if (image) {
        texture = imageTexture(part->layout, image);
        // An image whose texture isn't bound or ready draws nothing at all, whereas a null image
        // goes on as a plain coloured quad.
        if (!texture || !gptTextureIsDrawable(texture))
            return;
        const std::int32_t mode = tiImageBlend(image);
        // Blend values other than 1 and 2 fall back to 0, the mode untextured quads use too.
        blend = mode == 1 || mode == 2 ? mode : 0;
    }
    GptVertex vertices[4];
    const float* m = part->matrix;
    for (int c = 0; c < 4; ++c) {
        const float x = corners[2 * c];
        const float y = corners[2 * c + 1];
        GptVertex& v = vertices[c];
        // Part space is flat, so z is 0 and the matrix's third column drops out. With m[0] = 2,
        // m[4] = 0 and m[12] = 100, a corner at x = 10 lands at 120.
        v.x = m[0] * x + m[4] * y + m[12];
        v.y = m[1] * x + m[5] * y + m[13];
        v.z = m[2] * x + m[6] * y + m[14];
        v.w = 1.0f;
        v.r = r;
        v.g = g;
        v.b = b;
        v.a = a;
        v.u = 0.0f;
        v.v = 0.0f;
        if (texture) {
            const float width = static_cast<float>(texture->low.width);
            const float height = static_cast<float>(texture->low.height);
            // Texels become fractions of the texture, and the evaluated offset then shifts all
            // four corners alike: texel 64 of 256 gives 0.25, and an offset of 0.1 makes it 0.35.
            v.u = static_cast<float>(tiImageTexel(image, c, 0)) / width + part->evaluated.uv[0];
            v.v = static_cast<float>(tiImageTexel(image, c, 1)) / height + part->evaluated.uv[1];
        }
    }
    gptSetPrimShader(blend);
    if (texture)
        gptSetTextureFilter(&texture->low, 1, 1);
    // The rotation is set just for this quad and reset after the draw; left in place it would turn
    // whatever is drawn next.
    if (vxRotatedView)
        gptSetWorldMatrix(getScreenRotate90Matrix());
    // The fan makes two triangles from the four corners, which works because they run round the
    // outline; in row order the quad would come out folded.
    gptDrawPrim(kGptTriangleFan, vertices, 2, texture);
    if (vxRotatedView)
        gptResetWorldMatrix();
}

void tiDrawQuadFinal(const std::uint8_t* image, const TiPart* part, float x0, float y0, float x1, float y1)
{
    // Expands two opposite corners into the four that tiDrawQuad takes, clockwise from the top
    // left on a screen with y downwards.
    const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    tiDrawQuad(image, part, corners, part->finalColor[0], part->finalColor[1], part->finalColor[2],
               part->finalColor[3]);
}

// ---- setters of gauges and patterns ----------------------------------------------------------

std::int32_t tiSetPartGauge(TiPart* part, float fill, float offset)
{
    if (!tiPartValid(part) || tiDefKind(tiPartDefinition(part)) != kTiKindGauge)
        return 0;
    std::uint8_t* own = tiPartOwnParams(part);
    if (!own)
        return 0;
    // Offsets 8 and 12 are the rates kindGauge reads on its next draw. No dirty flag is needed
    // here, because that handler recalculates the bar and marks it each time it draws.
    ti::storeF32(own, 8, std::clamp(fill, 0.0f, 1.0f));
    ti::storeF32(own, 12, std::clamp(offset, 0.0f, 1.0f));
    return 1;
}

std::int32_t tiClearPattern(TiPart* part)
{
    // A null mask covers an invalid part, another kind and a pattern not yet initialised, so all
    // three return 0.
    std::uint64_t* mask = patternMask(part);
    if (!mask)
        return 0;
    *mask = 0;
    return 1;
}

std::int32_t tiSetPatternBit(TiPart* part, std::int32_t bit, bool on)
{
    std::uint64_t* mask = patternMask(part);
    // The range is tested before the shift, which is undefined for negative counts and for 64 or
    // more.
    if (!mask || bit < 0 || bit >= 64)
        return 0;
    // Other bits are kept: switching bit 3 on in a mask of 1 gives 9, and switching it off again
    // gives 1.
    const std::uint64_t b = std::uint64_t{1} << bit;
    *mask = on ? (*mask | b) : (*mask & ~b);
    return 1;
}

std::int32_t tiSelectPattern(TiPart* part, std::int32_t bit)
{
    // Replaces the whole mask, so exactly one image stays selected: bit 3 gives a mask of 8
    // whatever was set before. A bit beyond the part's image count is accepted and shows nothing.
    std::uint64_t* mask = patternMask(part);
    if (!mask || bit < 0 || bit >= 64)
        return 0;
    *mask = std::uint64_t{1} << bit;
    return 1;
}
