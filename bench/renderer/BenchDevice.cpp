/*
 * Opens one offscreen device for the renderer benchmarks and carries their frames through to the
 * buffer swap. The outcome of opening is kept in statics, so later calls repeat neither the setup
 * nor a failed attempt. The frame helpers work on that shared device and need a successful open
 * first.
 */
#include "BenchDevice.h"

#include <cstdint>
#include <cstdlib>

#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GeometryStream.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/SceneGraph.h"
#include "SystemLayer/graphics/Shader.h"

namespace {

// Turns the resource lookup's true or false into the hook's 0 or -1.
int embeddedShaderSource(std::uint32_t id, const void** data, std::uint32_t* size)
{
    return platform::findResource("SHADER", id, data, size) ? 0 : -1;
}

} // namespace

bool benchOpenDevice()
{
    static bool tried = false;
    static bool opened = false;
    if (tried)
        return opened;
    tried = true;
    // Must come before video start-up, when SDL picks its driver. The last argument, 0, keeps a
    // value already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!platform::videoInit() || !platform::windowCreate("bench", 0, 0, 1920, 1080) || !platform::glContextCreate())
        return false;
    gfxSetShaderSourceHook(embeddedShaderSource);
    GraphicsDeviceDesc desc{1920, 1080, 1920, 1080, 3, 6, 65538, 0};
    // The chain stops at the first failure, so no step runs without the ones before it.
    opened = createGpuMemManager() && createGraphicsDevice() && gfxInitDevice(&desc) && createMatrixStack();
    return opened;
}

void benchUseGeometryRings(bool on)
{
    if (on)
        geometryOpen(kGeometryVertexRingBytes, kGeometryIndexRingBytes);
    else
        geometryClose();
}

bool benchOpenGpt()
{
    static bool opened = benchOpenDevice() && gptInit();
    return opened;
}

void benchSwap()
{
    platform::glSwapBuffers();
}

void benchSceneFrame(const std::function<void()>& record, const std::function<void()>& beforeEnd)
{
    gptFrameReset();
    if (record)
        record();
    sceneGraphUpdate();
    renderEnvSwap();
    sceneGraphRender();
    gfxUnbindShaderSet();
    if (beforeEnd)
        beforeEnd();
    gfxEndFrame();
    // Waiting on a fence inserted after the frame's commands brings their GPU time into the
    // measured frame.
    platform::glFenceWait(platform::glFenceInsert());
    benchSwap();
}

void benchPresent2D()
{
    gptFlush();
    gfxSetRenderSurfaces(nullptr, nullptr);
    gfxClear(0);
    gptRunPass(3);
    gfxUnbindShaderSet();
    gfxEndFrame();
    benchSwap();
}
