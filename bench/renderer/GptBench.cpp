// The gpt layer's batching against the device layer's one draw per quad
// (DeviceBench.cpp, run by the same program): one iteration is one frame of
// 10,000 textured quads recorded into a pass, replayed into the 1920×1080
// default target and ended. Also the texture cache's lookups over a full
// cache and the texture pool's create and release cycle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameLayer/system/TextureCache.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "BenchDevice.h"
#include "FrameFigures.h"

namespace {

GptTexture* noiseTexture(std::uint32_t seed)
{
    GptTexture* texture = gptCreateTexture("bench", 64, 64);
    auto* pixels = static_cast<std::uint32_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    for (std::uint32_t i = 0; i < 64 * 64; ++i)
        pixels[i] = 0xFF000000u | ((i + seed * 977u) * 2654435761u >> 8);
    texture->low.texture->unlockLayer(0);
    return texture;
}

// Frames of 10,000 quads in a 100 × 100 grid; the texture changes every
// `run` quads over `textureCount` textures. The second argument turns the
// device's geometry rings off (0) or leaves them on (1).
void TexturedQuadsThroughGpt(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int quadCount = 10000;
    const int textureCount = static_cast<int>(state.range(0));
    const int run = quadCount / textureCount;
    benchUseGeometryRings(state.range(1) != 0);
    std::vector<GptTexture*> textures;
    for (int i = 0; i < textureCount; ++i)
        textures.push_back(noiseTexture(static_cast<std::uint32_t>(i)));
    std::vector<GptVertex> quads(4 * quadCount);
    for (int i = 0; i < quadCount; ++i) {
        const float x = 19.2f * static_cast<float>(i % 100), y = 10.8f * static_cast<float>(i / 100);
        const float w = 48.0f, h = 27.0f;
        GptVertex* q = &quads[4 * i];
        q[0] = {x, y, 0, 1, 1, 1, 1, 1, 0, 0};
        q[1] = {x + w, y, 0, 1, 1, 1, 1, 1, 1, 0};
        q[2] = {x + w, y + h, 0, 1, 1, 1, 1, 1, 1, 1};
        q[3] = {x, y + h, 0, 1, 1, 1, 1, 1, 0, 1};
    }
    const IWin32GraphicsDevice* native = graphicsDevicePair().native;
    std::uint64_t drawCalls = 0;
    const FrameFigures figures;
    for (auto _ : state) {
        gptFrameReset();
        gptSetRenderPass(kGptMode2D, 3);
        gptSetDefaultScreenSpace();
        gptSetPrimShader(kGptBlendMix);
        for (int i = 0; i < quadCount; ++i)
            gptDrawPrim(kGptTriangleFan, &quads[4 * i], 2, textures[i / run]);
        gptFlush();
        gfxSetRenderSurfaces(nullptr, nullptr);
        gfxClear(0);
        gptRunPass(3);
        drawCalls += native->drawCallsThisFrame();
        gfxUnbindShaderSet();
        gfxEndFrame(); // presents, and the drawing layer rewinds for the next frame
        benchSwap();
    }
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls) / static_cast<double>(state.iterations());
    state.counters["textures"] = textureCount;
    figures.report(state);
    benchUseGeometryRings(true);
    for (GptTexture* texture : textures)
        gptReleaseTexture(texture);
    gptUpdateTextures();
}
BENCHMARK(TexturedQuadsThroughGpt)->ArgNames({"textures", "rings"})->ArgsProduct({{1, 16}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();

// Lookups in a cache whose 1,024 entries are all in use.
void TextureCacheLookups(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const bool hits = state.range(0) != 0;
    GptTexture* texture = gptCreateTexture("cached", 1, 1);
    std::vector<std::string> names;
    for (int i = 0; i < kTextureCacheEntryCount; ++i) {
        names.push_back("chr" + std::to_string(i % 97) + "/texture_" + std::to_string(i) + ".tid");
        texCacheAdd(i % 3, names.back().c_str(), texture);
    }
    std::vector<std::string> misses;
    for (int i = 0; i < kTextureCacheEntryCount; ++i)
        misses.push_back("chr" + std::to_string(i % 97) + "/absent_" + std::to_string(i) + ".tid");
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::size_t n = i++ % names.size();
        found += texCacheFind(static_cast<std::int32_t>(n % 3), hits ? names[n].c_str() : misses[n].c_str()) != nullptr;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    for (int k = 0; k < kTextureCacheEntryCount; ++k)
        texCacheRelease(texture);
    gptUpdateTextures();
}
BENCHMARK(TextureCacheLookups)->Arg(1)->Arg(0)->ArgName("hits");

// One empty 64 × 64 texture taken from the pool, released and destroyed by
// the per-frame update.
void TexturePoolCreateReleaseCycle(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        GptTexture* texture = gptCreateTexture("cycle", 64, 64);
        gptReleaseTexture(texture);
        gptUpdateTextures();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(TexturePoolCreateReleaseCycle);

} // namespace
