// The log converter on 256 KiB of text, the longest help or shop text a
// screen breaks into lines at once: plain letters, two-byte characters, and
// markup-heavy text (tags, icons, line ends). The goal: well under one frame
// (16 667 µs), printed beside the figures as frame_budget_us.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FfuWriter.h"
#include "GameLayer/cards/Utility/VxLogWork.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/WindowMemory.h"

namespace {

constexpr std::size_t kTextBytes = 256 * 1024;
constexpr double kFrameBudgetUs = 1e6 / 60.0;

bool installFont(testsupport::WindowMemory& memory)
{
    ffuwriter::Font font;
    font.cellWidth = 24;
    font.cellHeight = 24;
    for (std::uint32_t code = 0x20; code < 0x7F; ++code)
        font.glyphs.push_back({code, 12, 24, std::vector<std::uint8_t>(48, 0xA5)});
    for (std::uint32_t code = 0x889F; code < 0x88FC; ++code)
        font.glyphs.push_back({code, 24, 24, std::vector<std::uint8_t>(72, 0x5A)});
    const std::vector<std::uint8_t> bytes = ffuwriter::write(font);
    auto* image = static_cast<std::uint8_t*>(memory.fileHeap.allocate(HeapFlags::Fixed, bytes.size(), "font"));
    if (image == nullptr)
        return false;
    std::memcpy(image, bytes.data(), bytes.size());
    return wndFontInstall(0, image, bytes.size(), 256, 256, 1) && wndFontInstalled(wndGetFontSlot(0));
}

testsupport::WindowMemory& windowSystem()
{
    static testsupport::WindowMemory memory{8u << 20};
    static const bool ready = memory.create() && memory.startWindowSystem() && installFont(memory);
    if (!ready)
        std::abort();
    return memory;
}

std::string repeated(const std::string& piece)
{
    std::string text;
    while (text.size() + piece.size() <= kTextBytes)
        text += piece;
    return text;
}

void convert(benchmark::State& state, const std::string& text)
{
    windowSystem();
    // Room for every line of the text: the converter never stops at the log's limit.
    VxLogWork* log = VxLogWorkCreate(static_cast<std::int32_t>(kTextBytes * 3));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        VxLogClear(log);
        benchmark::DoNotOptimize(VxLogAddConverted(text.c_str(), log));
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    double load[1] = {0.0};
    getloadavg(load, 1);
    state.counters["lines"] = static_cast<double>(log->count);
    state.counters["frame_budget_us"] = kFrameBudgetUs;
    state.counters["load_1min"] = load[0];
    state.counters["page_faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    VxLogFree(log);
}

void PlainLetters(benchmark::State& state) { convert(state, repeated("The quick brown fox jumps. ")); }
void TwoByteText(benchmark::State& state) { convert(state, repeated("\x88\x9F\x88\xA0\x88\xA1\x88\xA2 ")); }
void MarkupHeavy(benchmark::State& state)
{
    convert(state, repeated("<font color=red>Card</font> &#174; pack&#169;<br>#nText\r\n"));
}

BENCHMARK(PlainLetters)->Unit(benchmark::kMicrosecond);
BENCHMARK(TwoByteText)->Unit(benchmark::kMicrosecond);
BENCHMARK(MarkupHeavy)->Unit(benchmark::kMicrosecond);

} // namespace
