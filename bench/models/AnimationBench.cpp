// Animation update of 50 skinned models of 130 nodes each (one chain of
// joints, every joint turning): keys, blending of the pose, node and skinning
// matrices, on one core. Counted in bones a second; a frame is one update of
// all 50 models.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "SkinnedChain.h"

namespace {

using namespace benchmodels;

constexpr int kModels = 50;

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
        benchmark::Counter(static_cast<double>(state.iterations()) * kModels * kChainNodes, benchmark::Counter::kIsRate);
    for (auto& db : models)
        db->term();
}
BENCHMARK(BM_AnimationUpdate50SkinnedModels)->Unit(benchmark::kMillisecond);

} // namespace
