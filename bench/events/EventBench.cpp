// The request-event runner over a 64 KiB script of nested conditions (four
// deep, half of them failing so that their blocks are skipped), run whole in
// one call as a frame runs it; beside it, in the same process, a plain walk
// over the same records (the floor any runner pays). And one frame of the
// task tree with the event scene's hub and its ten idle managers, beside a
// frame without it. A three-minute lip-sync clip parsed (frames/s), beside
// a plain split of the same text into lines. Run with --benchmark_enable_random_interleaving=true and
// repetitions; each reports the machine's load and the page faults it took.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "GameLayer/adv/AdvLipSync.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/dungeon/RequestEventOpcodes.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/EvtWriter.h"

using namespace testsupport;

namespace {

constexpr std::size_t kScriptBytes = 64 * 1024;

// Nested blocks until the script holds 64 KiB: each block tests a flag that
// holds or fails by turns, sets flags inside and has an else part.
const std::vector<std::uint8_t>& script()
{
    static const std::vector<std::uint8_t> bytes = [] {
        EvtWriter w;
        w.op(kHvStart);
        for (int block = 0; w.build().size() < kScriptBytes - 512; ++block) {
            for (int depth = 0; depth < 4; ++depth)
                w.op(kHvIfOr, {(block + depth) % 2 == 0 ? 1 : 2, 3});
            w.op(kHvFlagOn, {100 + block % 50}).op(kHvElse).op(kHvFlagOff, {100 + block % 50});
            for (int depth = 0; depth < 4; ++depth)
                w.op(kHvEndIf);
        }
        return w.end().build();
    }();
    return bytes;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void machineCounters(benchmark::State& state, long faultsBefore)
{
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1)
        state.counters["load1"] = load[0];
    state.counters["page_faults"] = static_cast<double>(minorFaults() - faultsBefore);
}

std::size_t recordCount()
{
    std::size_t count = 0;
    for (std::size_t at = 0; at + 8 <= script().size(); at += 8 + bytes::load_le32(script().data() + at + 4))
        ++count;
    return count;
}

void BM_RequestEventRunner(benchmark::State& state)
{
    static const bool heaps = GameMemory::init() == 0;
    (void)heaps;
    progReset();
    progSetFlag(1); // the blocks testing flag 1 run, those testing flag 2 are skipped
    const long faults = minorFaults();
    const std::vector<std::uint8_t>& bytes = script();
    for (auto _ : state) {
        state.PauseTiming();
        auto* block = static_cast<std::uint8_t*>(GameMemory::allocResource(bytes.size(), "event"));
        std::memcpy(block, bytes.data(), bytes.size());
        ReqEveState& s = reqEveMutableState();
        s.block = block;
        s.size = static_cast<std::uint32_t>(bytes.size());
        s.loaded = 0;
        reqEveLoadDone(block, nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reqEveUpdate()); // the whole script, then its close
    }
    reqEveUpdate();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * recordCount()));
    state.counters["records"] = static_cast<double>(recordCount());
    state.counters["target_ms"] = 0.5;
    machineCounters(state, faults);
}
BENCHMARK(BM_RequestEventRunner)->Unit(benchmark::kMillisecond);

// The baseline: the same records walked header by header.
void BM_RecordWalk(benchmark::State& state)
{
    const long faults = minorFaults();
    const std::vector<std::uint8_t>& bytes = script();
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8 + bytes::load_le32(bytes.data() + at + 4))
            sum += bytes::load_le16(bytes.data() + at);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * recordCount()));
    machineCounters(state, faults);
}
BENCHMARK(BM_RecordWalk)->Unit(benchmark::kMillisecond);

void frame() { TaskRoots::manager->execute(nullptr, kTaskPhaseExecute); }

// A frame of the task tree: the system task and, with the argument 1, the
// hub with its managers, ready and idle.
void BM_HubFrame(benchmark::State& state)
{
    static const bool ready = [] {
        GameMemory::init();
        TaskRoots::init();
        advInit();
        return true;
    }();
    (void)ready;
    const bool withHub = state.range(0) != 0;
    if (withHub) {
        AdvResource(nullptr);
        for (int i = 0; i < 3 && !advResourceReady(); ++i)
            frame();
    }
    const long faults = minorFaults();
    for (auto _ : state)
        frame();
    state.counters["hub"] = withHub ? 1 : 0;
    machineCounters(state, faults);
    advCloseResource();
    frame();
}
BENCHMARK(BM_HubFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Three minutes of frames at 60 a second, vowels and levels by turns.
constexpr int kLipFrames = 3 * 60 * 60;

const std::string& lipText()
{
    static const std::string text = [] {
        std::string out = "Rin;\nevent_01;\n29.97;\n00:03:00\nbench;\n" + std::to_string(kLipFrames) + ";\n";
        static const char* const kVowels[] = {"A  ", "I  ", "U  ", "E  ", "O  ", "SLT"};
        char line[40];
        for (int i = 0; i < kLipFrames; ++i) {
            std::snprintf(line, sizeof line, "%02d:%02d:%02d %s         %05d\n", i / 3600, i / 60 % 60, i % 60,
                          kVowels[i % 6], i * 37 % 1200);
            out += line;
        }
        return out;
    }();
    return text;
}

void BM_LipClipParse(benchmark::State& state)
{
    static const bool heaps = GameMemory::init() == 0;
    (void)heaps;
    const std::string& text = lipText();
    const long faults = minorFaults();
    for (auto _ : state) {
        LipClip* clip = lipClipCreate(text.data(), text.size());
        // The read-only form: GCC miscompiles the "+m,r" one on a local here.
        benchmark::DoNotOptimize(std::as_const(clip));
        lipClipDestroy(clip);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLipFrames);
    machineCounters(state, faults);
}
BENCHMARK(BM_LipClipParse)->Unit(benchmark::kMillisecond);

// The baseline: the same text split into its lines.
void BM_LipLineSplit(benchmark::State& state)
{
    const std::string& text = lipText();
    const long faults = minorFaults();
    for (auto _ : state) {
        std::size_t lines = 0;
        for (const char* at = text.data(), *end = text.data() + text.size(); at < end; ++lines) {
            const auto* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            at = newline != nullptr ? newline + 1 : end;
        }
        benchmark::DoNotOptimize(std::as_const(lines));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLipFrames);
    machineCounters(state, faults);
}
BENCHMARK(BM_LipLineSplit)->Unit(benchmark::kMillisecond);

} // namespace
