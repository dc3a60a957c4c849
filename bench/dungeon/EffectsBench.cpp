// The dungeon's effect layers per frame. The effect manager's update with
// its tables full: 400 playing slots, 256 requests held on their timelines
// and 256 groups (the fixture effect files on a KV core of the game's size),
// against the goal of 0.2 ms. Blob shadows: one frame of 0 or 100 shadows
// recorded through the shadow layer and replayed into the 1920×1080 default
// target, beside the device layer's one draw per quad for 100 and 10,000
// quads (DeviceBench.cpp, run by the same program): draw calls a frame, and
// the time a quad adds to a frame (shadows: (100 − 0) / 100 at each size;
// device: (10,000 − 100) / 9,900), since the frame's clear and end cost the
// same in every variant. Run with --benchmark_enable_random_interleaving;
// each variant runs nine repetitions and reports their median; the counters
// give the page faults of a frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <vector>

#include "../renderer/BenchDevice.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "support/EffectFixtures.h"
#include "support/EffectRuntime.h"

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

void EffectManagerUpdate(benchmark::State& state)
{
    if (!testsupport::mountEffectArchive() || !testsupport::effectRuntimeStart(true) ||
        !testsupport::effectRuntimeLoad()) {
        state.SkipWithError("no fixture effects");
        return;
    }
    CEffectMgr& mgr = effectMgr();
    mgr.Reset();
    for (int i = 0; i < kEffectRequests; ++i)
        mgr.RequestAtPos(testsupport::kRowHold, static_cast<float>(i % 16), 0, static_cast<float>(i / 16), 0, 1, 1);
    mgr.Update(); // each request starts its effect and holds
    while (mgr.StartAt(testsupport::kFixtureLong, 0, 0, 0, 0, 0, 0, 1, 1) >= 0) {
    }
    int slots = 0, requests = 0, groups = 0;
    for (int i = 0; i < kEffectSlots; ++i)
        slots += mgr.IsPlaying(i) ? 1 : 0;
    for (const EffectRequest& request : mgr.requests)
        requests += request.active;
    for (int g = 0; g < kEffectGroups; ++g)
        groups += mgr.GetGroup(g)->inUse;
    const long faultsBefore = minorFaults();
    for (auto _ : state)
        mgr.Update();
    state.counters["slots"] = slots;
    state.counters["requests"] = requests;
    state.counters["groups"] = groups;
    state.counters["page_faults_per_update"] =
        static_cast<double>(minorFaults() - faultsBefore) / static_cast<double>(state.iterations());
    mgr.Reset();
}
BENCHMARK(EffectManagerUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

// 0 or 100 shadows on a 10 x 10 grid of cells, across the four layers, of
// 0.9 cells (a character's) or 0.3 cells (about the screen area of the
// device baseline's quads: the software rasteriser's time grows with the
// pixels a quad covers).
void BlobShadowFrame(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int shadows = static_cast<int>(state.range(0));
    const float size = static_cast<float>(state.range(1)) / 100.0f;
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
        for (int i = 0; i < shadows; ++i)
            mapAddBlobShadow(static_cast<float>(i % 10) + 0.5f, 0.0f, static_cast<float>(i / 10) + 0.5f, size, 1.0f,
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
    state.counters["quads_per_frame"] = shadows;
    state.counters["page_faults_per_frame"] = static_cast<double>(minorFaults() - faultsBefore) / frames;
    gptReleaseTexture(blobShadows().texture);
    blobShadows().texture = nullptr;
    gptUpdateTextures();
}
BENCHMARK(BlobShadowFrame)
    ->ArgNames({"shadows", "size_percent"})
    ->Args({0, 90})
    ->Args({kBlobShadowCount, 90})
    ->Args({kBlobShadowCount, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly();

} // namespace
