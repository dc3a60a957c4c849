/*
 * Sets graphics state and turns sheet texels into quads for the 2D classes. The world matrix is
 * shared state, so each vxLayoutDrawBegin needs its vxLayoutDrawEnd. The background task sets the
 * 2D state first and brackets its own quad, while the frame helpers draw in the space their caller
 * has chosen. System sounds go through one function pointer that can be exchanged.
 */
#include "GameLayer/cards/VxUiDraw.h"

#include "GameLayer/cards/SysDraw.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndGraphics.h"

void vxLayoutDrawBegin() { wndGraphics().setWorldMatrix(kLayoutSpaceMatrix); }
void vxLayoutDrawEnd() { wndGraphics().setWorldMatrix(nullptr); }

void vxDraw2dState()
{
    WndGraphics& graphics = wndGraphics();
    graphics.setWorldMatrix(nullptr);
    graphics.setPrimShader(0);
    graphics.setCullMode(0);
    graphics.setDepthMode(4, true);
}

void vxDrawWindowShifted(Wnd* window, float dx, float dy, float alpha)
{
    if (window == nullptr)
        return;
    // The position and alpha are changed in the window itself for the draw, then put back from
    // these copies, so no rounding builds up over frames.
    const float x = window->frame.x, y = window->frame.y, a = window->frame.alpha;
    window->frame.x = x + dx;
    window->frame.y = y + dy;
    window->frame.alpha = a * alpha;
    wndDrawWindow(window, 60.0f);
    window->frame.x = x;
    window->frame.y = y;
    window->frame.alpha = a;
}

bool vxDrawLayoutBackground(GptTexture* texture)
{
    // The state is set even when no picture is drawn and the answer is false.
    vxDraw2dState();
    if (texture == nullptr || !sysTextureReady(texture, false))
        return false;
    vxLayoutDrawBegin();
    sysDrawUV(texture, 0, 0, kLayoutSpaceWidth, kLayoutSpaceHeight, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    vxLayoutDrawEnd();
    return true;
}

std::int32_t vxDrawBackgroundTask(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase < kTaskPhaseExecute)
        return kTaskResultContinue;
    // The data is the address of the part's texture field, so a texture set or cleared later is
    // seen on the next run.
    auto* texture = static_cast<GptTexture**>(manager->getTaskData(task));
    if (texture != nullptr)
        vxDrawLayoutBackground(*texture);
    return kTaskResultContinue;
}

void vxReleaseBackground(Task** task, GptTexture** texture)
{
    // The task goes before the texture, so it can't draw a picture that has been released.
    if (*task != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(*task);
    *task = nullptr;
    if (*texture != nullptr)
        gptReleaseTexture(*texture);
    *texture = nullptr;
}

void vxDrawNinePiece(GptTexture* sheet, float left, float top, float cell, float x, float y, float w, float h,
                     float corner, float z, float alpha)
{
    if (sheet == nullptr || !sysTextureReady(sheet, false))
        return;
    // Neighbouring pieces share these edges: x 100, w 50 and corner 8 give 100, 108, 142 and 150.
    // A frame narrower than two corners would make the middle edges cross.
    const float columns[4] = {x, x + corner, x + w - corner, x + w};
    const float rows[4] = {y, y + corner, y + h - corner, y + h};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float u = left + static_cast<float>(column) * cell, v = top + static_cast<float>(row) * cell;
            sysDrawTexels(sheet, columns[column], rows[row], columns[column + 1], rows[row + 1], u, v, u + cell,
                          v + cell, z, 1.0f, 1.0f, 1.0f, alpha);
        }
}

void vxDrawThreePiece(GptTexture* sheet, float left, float top, float width, float height, float cap, float x,
                      float y, float w, float h, float z, float alpha)
{
    if (sheet == nullptr || !sysTextureReady(sheet, false))
        return;
    const float bottom = top + height;
    sysDrawTexels(sheet, x, y, x + cap, y + h, left, top, left + cap, bottom, z, 1.0f, 1.0f, 1.0f, alpha);
    // Only this piece stretches: with w 200 and cap 16 it covers 168 units.
    sysDrawTexels(sheet, x + cap, y, x + w - cap, y + h, left + cap, top, left + width - cap, bottom, z, 1.0f, 1.0f,
                  1.0f, alpha);
    sysDrawTexels(sheet, x + w - cap, y, x + w, y + h, left + width - cap, top, left + width, bottom, z, 1.0f, 1.0f,
                  1.0f, alpha);
}

namespace {
VxSystemSoundFn g_systemSound = gamePlaySystemSE;
} // namespace

VxSystemSoundFn vxSetSystemSoundFn(VxSystemSoundFn fn)
{
    // The pointer is never null, because null is replaced by the game's player; vxPlaySystemSound
    // can call it without a test.
    const VxSystemSoundFn previous = g_systemSound;
    g_systemSound = fn != nullptr ? fn : gamePlaySystemSE;
    return previous;
}

void vxPlaySystemSound(int n) { g_systemSound(n); }
