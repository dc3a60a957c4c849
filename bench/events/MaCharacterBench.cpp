// An animated event character of 20 layers, one 400 × 800 quad each with a
// texture of its own, through the MA work player: the frame's CPU side alone
// (update and queued draw, µs), and whole frames drawn on OpenGL and shown
// (ms, Mesa here) beside the same 20 textured quads drawn one draw a quad
// through the gpt layer (the baseline of the same run), and both replayed
// without the present. The CPU column is the main thread's (the software
// rasteriser draws on threads of its own and decides the wall time). Run with
// --benchmark_enable_random_interleaving=true and repetitions.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchDevice.h"
#include "FrameFigures.h"
#include "GameLayer/adv/MaWorkPlayer.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "support/MaWriter.h"

namespace {

constexpr int kLayers = 20;

struct Character {
    MaWorkPlayer player;
    std::vector<GptTexture*> textures;
    bool ready = false;
};

GptTexture* layerTexture(int n)
{
    GptTexture* texture = gptCreateTexture("layer", 64, 64);
    if (texture == nullptr || texture->low.texture == nullptr)
        return texture;
    auto* pixels = static_cast<std::uint32_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    for (std::uint32_t i = 0; i < 64 * 64; ++i)
        pixels[i] = 0x80000000u | static_cast<std::uint32_t>(n * 12) << 8 | (i % 64) * 4;
    texture->low.texture->unlockLayer(0);
    return texture;
}

Character& character()
{
    static Character c;
    if (c.ready)
        return c;
    testsupport::MaPlan plan;
    for (int i = 0; i < kLayers; ++i) {
        plan.textures.push_back({64, 64});
        plan.textureNames.push_back("layer.png");
        testsupport::MaGroupPlan group;
        group.texture = static_cast<std::uint32_t>(i);
        group.layers.push_back(testsupport::maGridLayer(1, 1));
        group.layers[0].scale[0] = 400.0f;
        group.layers[0].scale[1] = 800.0f;
        group.layers[0].offset[0] = static_cast<float>(i * 10);
        plan.groups.push_back(group);
    }
    const std::vector<std::uint8_t> bytes = testsupport::buildMa(plan);
    maWorkReset(&c.player);
    maWorkTakeFile(&c.player, bytes.data(), bytes.size());
    for (int i = 0; i < kLayers; ++i) {
        c.textures.push_back(layerTexture(i));
        c.player.layerTextures[i] = c.player.drawTextures[i] = c.textures.back();
        maFileSetTexture(c.player.data, static_cast<std::uint32_t>(i), c.textures.back());
    }
    c.player.position[0] = 560.0f;
    c.player.position[1] = -200.0f;
    c.player.alpha = 0.9f;
    c.ready = c.player.instance != nullptr;
    return c;
}

bool open(benchmark::State& state)
{
    GameMemory::init();
    if (!benchOpenGpt() || maCreateShaderSets() == 0) {
        state.SkipWithError("no OpenGL context");
        return false;
    }
    if (!character().ready) {
        state.SkipWithError("no MA instance");
        return false;
    }
    return true;
}

void begin()
{
    gptFrameReset();
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
}

// The character's 20 layers as textured quads, one gpt draw each.
void drawQuadsOneEach(const Character& c)
{
    for (int i = 0; i < kLayers; ++i) {
        const float x = 560.0f + static_cast<float>(i * 10);
        GptVertex quad[4] = {{x, -200.0f, 0, 1, 1, 1, 1, 0.9f, 0, 0},
                             {x + 400.0f, -200.0f, 0, 1, 1, 1, 1, 0.9f, 1, 0},
                             {x + 400.0f, 600.0f, 0, 1, 1, 1, 1, 0.9f, 1, 1},
                             {x, 600.0f, 0, 1, 1, 1, 1, 0.9f, 0, 1}};
        gptDrawPrim(kGptTriangleFan, quad, 2, c.textures[static_cast<std::size_t>(i)]);
        gptFlushState(); // one draw a quad
    }
}

// The CPU side of a frame: the animation's update and its queued draw.
void MaCharacterUpdateAndQueue(benchmark::State& state)
{
    if (!open(state))
        return;
    Character& c = character();
    for (auto _ : state) {
        begin();
        maUpdate(c.player.instance);
        maWorkDraw(&c.player, 1);
        gptBeginFrame(); // the queued draw is dropped unreplayed, as a frame not shown
    }
}
BENCHMARK(MaCharacterUpdateAndQueue)->Unit(benchmark::kMicrosecond);

void MaCharacterFrame(benchmark::State& state)
{
    if (!open(state))
        return;
    Character& c = character();
    const FrameFigures figures;
    for (auto _ : state) {
        begin();
        maUpdate(c.player.instance);
        maWorkDraw(&c.player, 1);
        benchPresent2D();
    }
    figures.report(state);
}
BENCHMARK(MaCharacterFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same 20 textured quads, one gpt draw each.
void QuadPerDrawFrame(benchmark::State& state)
{
    if (!open(state))
        return;
    Character& c = character();
    const FrameFigures figures;
    for (auto _ : state) {
        begin();
        drawQuadsOneEach(c);
        benchPresent2D();
    }
    figures.report(state);
}
BENCHMARK(QuadPerDrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main thread's side of both frames without the present: the frame
// recorded, its pass replayed into the default target (the GL calls handed to
// the driver) and the lists rewound. The CPU column is the main thread's time,
// which the rasteriser's threads do not count in. Arg 1: the MA work player;
// 0: the same quads one gpt draw each (the baseline).
void ReplayWithoutPresent(benchmark::State& state)
{
    if (!open(state))
        return;
    Character& c = character();
    const bool ma = state.range(0) != 0;
    for (auto _ : state) {
        begin();
        if (ma) {
            maUpdate(c.player.instance);
            maWorkDraw(&c.player, 1);
        } else {
            drawQuadsOneEach(c);
        }
        gptFlush();
        gptRunPass(3);
        gfxUnbindShaderSet();
        gptBeginFrame();
    }
}
BENCHMARK(ReplayWithoutPresent)->Arg(1)->Arg(0)->ArgName("ma")->Unit(benchmark::kMicrosecond);

} // namespace
