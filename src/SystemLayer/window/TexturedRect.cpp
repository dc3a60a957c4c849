/*
 * Turns texel rectangles into texture fractions and draws them as four-vertex quads, and runs a
 * background layer on top of that same path. The layer's mode, texture and task handle sit in one
 * shared record: the start call resets it, requests switch its mode, and the task procedure reads
 * it in each execute phase to release, draw or do nothing.
 */
#include "SystemLayer/window/TexturedRect.h"

#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"

namespace {

struct TexBgLayer {
    std::int32_t mode = kTexBgOff;
    GptTexture* texture = nullptr;
    bool releaseRequested = false;
    Task* task = nullptr;
};
TexBgLayer g_layer;

void drawTexturedQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      const float colour[4], GptTexture* texture)
{
    gptResetWorldMatrix();
    gptSetPrimShader(0);
    gptSetCullMode(0);
    gptSetDepthMode(4, 1);
    // Corners zigzag (x0,y1), (x0,y0), (x1,y1), (x1,y0), so consecutive triples make two
    // triangles; the texture arrays must keep the same order.
    const float xs[4] = {x0, x0, x1, x1};
    const float ys[4] = {y1, y0, y1, y0};
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {v1, v0, v1, v0};
    GptVertex strip[4];
    for (int i = 0; i < 4; ++i)
        strip[i] = {xs[i], ys[i], 0.0f, 1.0f, colour[0], colour[1], colour[2], colour[3], us[i], vs[i]};
    gptDrawPrim(1, strip, 2, texture);
}

void releaseTexture()
{
    if (g_layer.texture != nullptr)
        gptReleaseTexture(g_layer.texture);
    // Cleared so that a repeated release does nothing.
    g_layer.texture = nullptr;
}

} // namespace

void drawTexturedRectF(float x0, float y0, float x1, float y1, float left, float top, float right, float bottom,
                       float red, float green, float blue, float alpha, GptTexture* texture)
{
    // The zero-size test also protects the divisions below: on a 1024-wide texture, a right edge
    // of 960 becomes 0.9375.
    if (texture == nullptr || texture->low.width == 0 || texture->low.height == 0)
        return;
    auto w = static_cast<float>(texture->low.width);
    auto h = static_cast<float>(texture->low.height);
    const float colour[4] = {red, green, blue, alpha};
    drawTexturedQuad(x0, y0, x1, y1, left / w, top / h, right / w, bottom / h, colour, texture);
}

void drawTexturedRect(float x, float y, float width, float height, float sx, float sy, float sw, float sh,
                      std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha,
                      GptTexture* texture)
{
    drawTexturedRectF(x, y, x + width, y + height, sx, sy, sx + sw, sy + sh, static_cast<float>(red) / 255.0f,
                      static_cast<float>(green) / 255.0f, static_cast<float>(blue) / 255.0f,
                      static_cast<float>(alpha) / 255.0f, texture);
}

void texBgTaskStart()
{
    releaseTexture();
    g_layer.mode = kTexBgOff;
    g_layer.releaseRequested = false;
    // A repeated start resets the layer but keeps the existing task; without a manager no task is
    // made, and a later start can still create it.
    if (g_layer.task == nullptr && TaskRoots::manager != nullptr)
        g_layer.task =
            TaskRoots::manager->createTask(TaskRoots::work, 0, "TEX_BG_DRAW_TASK", 0, -1500, texBgTaskProc, nullptr);
}

bool texBgRequest(bool on)
{
    // While the layer is off, both requests fall through and return false.
    if (on && g_layer.mode == kTexBgHidden) {
        g_layer.mode = kTexBgShown;
        return true;
    }
    if (!on && g_layer.mode == kTexBgShown) {
        g_layer.mode = kTexBgHidden;
        return true;
    }
    return false;
}

std::int32_t texBgGetMode() { return g_layer.mode; }

std::int32_t texBgTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    // Forgetting the ended task lets the next start create a new one.
    if (phase == kTaskPhaseDestroy)
        g_layer.task = nullptr;
    if (phase != kTaskPhaseExecute || g_layer.mode == kTexBgOff)
        return kTaskResultContinue;
    // Handled before drawing, so the released texture is not drawn in this pass.
    if (g_layer.releaseRequested) {
        releaseTexture();
        g_layer.mode = kTexBgOff;
        g_layer.releaseRequested = false;
        return kTaskResultContinue;
    }
    if (g_layer.mode == kTexBgShown && g_layer.texture != nullptr)
        drawTexturedRect(0, 0, 960, 544, 0, 0, 960, 544, 255, 255, 255, 255, g_layer.texture);
    return kTaskResultContinue;
}
