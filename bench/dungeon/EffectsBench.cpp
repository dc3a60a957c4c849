// The dungeon's effect layers per frame. Blob shadows: one frame of 100
// shadows recorded through the shadow layer and replayed into the 1920×1080
// default target, beside the device layer's one draw per quad for 100 quads
// (DeviceBench.cpp, run by the same program): draw calls a frame, and time
// per quad. Run with --benchmark_enable_random_interleaving and
// repetitions; the counters give the page faults of a frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <vector>

#include "../renderer/BenchDevice.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"

namespace {

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

GptTexture* shadowTexture()
{
    GptTexture* texture = gptCreateTexture("shadow", 64, 64);
    auto* pixels = static_cast<std::uint32_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32;
            pixels[y * 64 + x] = dx * dx + dy * dy < 32 * 32 ? 0x80000000u : 0u;
        }
    texture->low.texture->unlockLayer(0);
    return texture;
}

// 100 shadows on a 10 x 10 grid of cells, across the four layers.
void BlobShadowFrame(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    constexpr int kShadows = kBlobShadowCount;
    blobShadowsReset();
    blobShadows().texture = shadowTexture();
    CMatrixStack* stack = matrixGetStack();
    stack->lookAt(5, 12, 14, 5, 0, 5, 0, 1, 0);
    stack->perspective(0.8f, 16.0f / 9.0f, 0.1f, 100.0f);
    const IWin32GraphicsDevice* native = graphicsDevicePair().native;
    std::uint64_t drawCalls = 0;
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        gptFrameReset();
        for (int i = 0; i < kShadows; ++i)
            mapAddBlobShadow(static_cast<float>(i % 10) + 0.5f, 0.0f, static_cast<float>(i / 10) + 0.5f, 0.9f, 1.0f,
                             i % kBlobShadowLayers);
        blobShadowsDraw();
        gptFlush();
        gfxSetRenderSurfaces(nullptr, nullptr);
        gfxClear(0);
        gptRunPass(2);
        drawCalls += native->drawCallsThisFrame();
        gfxUnbindShaderSet();
        gfxEndFrame();
        benchSwap();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls) / frames;
    state.counters["quads_per_frame"] = kShadows;
    state.counters["page_faults_per_frame"] = static_cast<double>(minorFaults() - faultsBefore) / frames;
    gptReleaseTexture(blobShadows().texture);
    blobShadows().texture = nullptr;
    gptUpdateTextures();
}
BENCHMARK(BlobShadowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
