// The game save: building the record from the live state (serialization
// included), a direct save and a direct load with apply through the storage
// folder, and round trips of the progress image.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/SaveRequest.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/core/TaskTree.h"

namespace {

// Runs its body once and keeps the outcome, so the benchmarks share one storage folder and a
// failed start is not tried again.
bool setUp()
{
    static const bool ready = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorlanth-bench-saves";
        // Clears what an earlier run left, so saves start from an empty folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        platform::remoteStorageSetFolder(folder);
        progReset();
        return platform::storeStart() && TaskRoots::init() == 0;
    }();
    return ready;
}

// Frames of the task tree and the system callbacks until the request ends.
bool request(int type, int slot)
{
    if (!smpSaveDataUtility(type, slot, 0))
        return false;
    // The calling thread drives the request itself, frame by frame, and leaves only once it is no
    // longer busy. Yielding lets other threads run in between.
    while (smpIsBusy()) {
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
        systemCallbackRunAll();
        std::this_thread::yield();
    }
    // A result of 0 counts as success.
    return smpGetResult() == 0;
}

void BM_SaveBuildRecord(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no storage");
        return;
    }
    for (auto _ : state) {
        saveBuildRecord();
        benchmark::DoNotOptimize(saveRecord()[kSaveVersionAt]);
    }
}
BENCHMARK(BM_SaveBuildRecord)->Unit(benchmark::kMicrosecond);

void BM_ProgressImageRoundTrip(benchmark::State& state)
{
    std::vector<std::uint8_t> image(kGameProgressImageSize);
    // Reading back into a separate object leaves the live progress untouched, so each pass writes
    // from the same state.
    GameProgress progress{};
    for (auto _ : state) {
        progWriteImage(progGet(), image.data());
        progReadImage(progress, image.data());
        benchmark::DoNotOptimize(progress.level);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProgressImageRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_DirectSave(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no storage");
        return;
    }
    for (auto _ : state) {
        // The record is rebuilt on each pass, so the figure covers building as well as writing.
        saveBuildRecord();
        if (!request(6, 1))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_DirectSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectLoadAndApply(benchmark::State& state)
{
    // Type 6 saves and type 5 loads. Writing slot 2 here, outside the timing, means this benchmark
    // does not rely on BM_DirectSave, which uses slot 1, having run.
    if (!setUp() || !saveBuildRecord() || !request(6, 2)) {
        state.SkipWithError("no save to load");
        return;
    }
    for (auto _ : state) {
        // The loaded data is applied only if the load succeeded.
        if (!request(5, 2) || !saveApplyLoaded())
            state.SkipWithError("the load failed");
    }
}
// Wall time includes waiting for the request, which this thread's CPU time could miss.
BENCHMARK(BM_DirectLoadAndApply)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
