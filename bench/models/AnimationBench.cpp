// Animation update of 50 skinned models of 130 nodes each (one chain of
// joints, every joint turning): keys, blending of the pose, node and skinning
// matrices, on one core. Counted in bones a second; a frame is one update of
// all 50 models.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "support/Ism2ModelWriter.h"

namespace {

using namespace testsupport;

constexpr int kModels = 50;
constexpr int kNodes = 130;

std::vector<std::uint8_t> chainModel()
{
    Ism2TestModel m;
    m.skinned = true;
    m.vertices = squareVertices();
    m.shapes = {{1, 200, squareIndices()}};
    m.materials = {{200, -1, {}}};
    const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int n = 0; n < kNodes - 1; ++n) {
        m.nodes.push_back({"joint" + std::to_string(n), n - 1, n, true, {0, 0.1f, 0}});
        m.inverseBind.push_back(identity);
    }
    m.nodes.push_back({"mesh", -1, -1});
    m.meshNode = "mesh";
    return writeIsm2Model(m);
}

std::vector<std::uint8_t> waveAnimation()
{
    Ism2TestAnimation a;
    a.end = 60;
    for (int n = 0; n < kNodes - 1; ++n)
        a.groups.push_back({"joint" + std::to_string(n),
                            {{2, 4, 1, {{0, 0, 4, 8, 10}, {30, 10, 8, 4, 0}, {60, 0, 0, 0, 0}}},
                             {1, 2, 1, {{0, 0, 5, 0, 0}, {60, 5, 5, 0, 0}}}}});
    return writeIsm2Animation(a);
}

void BM_AnimationUpdate50SkinnedModels(benchmark::State& state)
{
    createGpuMemManager();
    std::vector<std::uint8_t> model = chainModel();
    std::vector<std::uint8_t> animation = waveAnimation();
    ism2PrepareFile(model.data(), model.size());
    ism2PrepareFile(animation.data(), animation.size());
    std::vector<std::unique_ptr<CIsm2RuntimeDatabase>> models;
    for (int i = 0; i < kModels; ++i) {
        auto db = std::make_unique<CIsm2RuntimeDatabase>();
        if (!db->init() || !db->build(model.data(), true) || !ism2AnimCreate(db->model()) ||
            !ism2AnimCreateBank(db->model(), 1) ||
            !ism2AnimBind(db->model(), 0, animation.data(), animation.size(), 30) ||
            !ism2AnimPlay(db->model(), 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, static_cast<float>(i))) {
            state.SkipWithError("model set-up failed");
            return;
        }
        models.push_back(std::move(db));
    }
    for (auto _ : state)
        for (auto& db : models)
            ism2AnimUpdate(db->model());
    state.counters["bones/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kModels * kNodes, benchmark::Counter::kIsRate);
    for (auto& db : models)
        db->term();
}
BENCHMARK(BM_AnimationUpdate50SkinnedModels)->Unit(benchmark::kMillisecond);

} // namespace
