// PVRTC decode in megapixels per second (items are texels) for the four
// formats, and preparation of the skinned fixture model in both byte orders.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Platform/Pvrtc.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "support/Ism2Writer.h"

namespace {

// Decodes random blocks, which need no encoder; the input size comes from pvrtcDataSize, so it
// follows the format's bit rate.
void decode(benchmark::State& state, PvrtcFormat format)
{
    const std::uint32_t size = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint8_t> blocks(pvrtcDataSize(format, size, size));
    // A fixed seed gives every run the same blocks, keeping results comparable.
    std::mt19937 random(1);
    for (std::uint8_t& b : blocks)
        b = static_cast<std::uint8_t>(random());
    // Four bytes per texel, allocated once so that the loop times decoding without allocation.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    for (auto _ : state) {
        pvrtcDecode(format, blocks.data(), blocks.size(), size, size, rgba.data(), rgba.size());
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * size * size);
}

void BM_PvrtcDecode_PV14(benchmark::State& state) { decode(state, PvrtcFormat::Pvrtc1Bpp4); }
void BM_PvrtcDecode_PV12(benchmark::State& state) { decode(state, PvrtcFormat::Pvrtc1Bpp2); }
void BM_PvrtcDecode_PV24(benchmark::State& state) { decode(state, PvrtcFormat::Pvrtc2Bpp4); }
void BM_PvrtcDecode_PV22(benchmark::State& state) { decode(state, PvrtcFormat::Pvrtc2Bpp2); }
// Two sizes for this format: 1024 has 16 times the texels of 256, so a falling rate shows a cost
// that grows with image size.
BENCHMARK(BM_PvrtcDecode_PV14)->Arg(256)->Arg(1024);
BENCHMARK(BM_PvrtcDecode_PV12)->Arg(1024);
BENCHMARK(BM_PvrtcDecode_PV24)->Arg(1024);
BENCHMARK(BM_PvrtcDecode_PV22)->Arg(1024);

// The model is built once per byte order, and only ism2PrepareFile is timed.
void prepare(benchmark::State& state, bool bigEndian)
{
    const std::vector<std::uint8_t> stored = testsupport::buildSkinnedIsm2(bigEndian);
    std::vector<std::uint8_t> block = stored;
    for (auto _ : state) {
        state.PauseTiming();
        // Preparation works in place, so each pass needs the untouched bytes again; a second run
        // over a prepared block would measure something else. The sizes match, so the copy reuses
        // the block's storage.
        block = stored;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ism2PrepareFile(block.data(), block.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stored.size()));
}

void BM_Ism2PrepareSkinned_LittleEndian(benchmark::State& state) { prepare(state, false); }
void BM_Ism2PrepareSkinned_BigEndian(benchmark::State& state) { prepare(state, true); }
BENCHMARK(BM_Ism2PrepareSkinned_LittleEndian);
BENCHMARK(BM_Ism2PrepareSkinned_BigEndian);

} // namespace
