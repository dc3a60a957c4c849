// Textured 2D quads drawn one at a time through the graphics device: the
// baseline that later batching is measured against. One iteration is one
// frame of 100 or 10,000 quads into the 1920×1080 default target and its end of
// frame; the counters give the draw calls a frame took.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"

#include "BenchDevice.h"
#include "FrameFigures.h"

namespace {

struct Vertex {
    float x, y, z, u, v;
    std::uint8_t rgba[4];
};

void TexturedQuadsThroughTheDevice(benchmark::State& state)
{
    if (!benchOpenDevice()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int quadCount = static_cast<int>(state.range(0));
    benchUseGeometryRings(state.range(1) != 0);

    TextureLayerDesc layer{};
    layer.width = 64;
    layer.height = 64;
    layer.format = kPixelFormatRgba8;
    layer.minFilter = layer.magFilter = kFilterLinear;
    CTexture* texture = createColorTexture("bench", &layer, 1);
    auto* pixels = static_cast<std::uint32_t*>(texture->lockLayer(0, kLockWrite));
    for (int i = 0; i < 64 * 64; ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    texture->unlockLayer(0);

    GPUMemHandle* vertices = nullptr;
    const GpuMemFunctionTable& memory = gpuMemFunctions();
    memory.createHandle(&vertices);
    memory.alloc(static_cast<std::uint32_t>(sizeof(Vertex) * 4 * quadCount), vertices);
    auto* quads = static_cast<Vertex*>(memory.address(vertices, 1));
    for (int i = 0; i < quadCount; ++i) {
        const float x = -1.0f + 1.9f * static_cast<float>(i % 100) / 100.0f;
        const float y = -1.0f + 1.9f * static_cast<float>((i / 100) % 100) / 100.0f;
        const float s = 0.05f;
        Vertex* q = quads + 4 * i;
        q[0] = {x, y, 0.5f, 0, 1, {255, 255, 255, 255}};
        q[1] = {x + s, y, 0.5f, 1, 1, {255, 255, 255, 255}};
        q[2] = {x + s, y + s, 0.5f, 1, 0, {255, 255, 255, 255}};
        q[3] = {x, y + s, 0.5f, 0, 0, {255, 255, 255, 255}};
    }
    static const std::uint16_t fan[4] = {0, 1, 2, 3};
    CShaderSet* set = gfxFindShaderSet("draw2dtex");
    set->releaseRef();
    const IWin32GraphicsDevice* native = graphicsDevicePair().native;

    std::uint64_t drawCalls = 0;
    const FrameFigures figures;
    for (auto _ : state) {
        gfxSetRenderSurfaces(nullptr, nullptr);
        gfxClear(0);
        gfxSetCullMode(0);
        gfxSetDepthFunc(7);
        gfxBindShaderSet(set, 0);
        set->setTextureByKind(kSemanticTexture, "AlbedoTexture", texture);
        for (int i = 0; i < quadCount; ++i) {
            gfxSetVertexStream(0, quads + 4 * i);
            gfxDrawTriangleFan(kIndex16, fan, 4);
        }
        drawCalls += native->drawCallsThisFrame();
        gfxUnbindShaderSet();
        gfxEndFrame();
        benchSwap();
    }
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls) / static_cast<double>(state.iterations());
    state.counters["quads_per_frame"] = quadCount;
    figures.report(state);
    benchUseGeometryRings(true);

    memory.free(vertices);
    memory.destroyHandle(&vertices);
    releaseTexture(&texture);
}
// Nine repetitions, interleaved with the gpt variants (GptBench.cpp) by the
// programs' main; the aggregates give their medians. The second argument
// turns the device's geometry rings off (0) or leaves them on (1).
BENCHMARK(TexturedQuadsThroughTheDevice)->ArgNames({"quads", "rings"})->ArgsProduct({{100, 10000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();

} // namespace
