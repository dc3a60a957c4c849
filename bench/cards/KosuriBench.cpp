// The scratch game: its hit-region lookup and its play frame. The lookup: one picture point a lookup, read
// from the card's paletted hit map, on a small map (16 x 16) and a
// picture-sized one (816 x 1143, half the picture's units), over points
// spread across the card. The goal: at least 10^6 lookups a second, printed
// beside the figures as target_lookups_per_s.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <cstring>

#include "BenchDevice.h"
#include "CardBenchFrame.h"
#include "FrameFigures.h"
#include "GameLayer/cards/Kosuri/KosuriInternal.h"
#include "GameLayer/cards/Kosuri/KosuriPlay.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/highend/loader/ResourceLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "support/CardDataBaseWriter.h"
#include "support/KosuriFixtures.h"

namespace {

constexpr double kTargetLookupsPerSecond = 1e6;
constexpr int kPoints = 4096;

// Builds the map from 64-pixel squares whose palette index runs diagonally from 1 to 21. The last
// pixel, x 815 and y 1142, falls in column 12 and row 17, so its index is 1 + 29 % 21 = 9. Index 0
// is never written.
std::vector<std::uint8_t> bigMap()
{
    constexpr std::uint32_t kWidth = 816, kHeight = 1143;
    std::vector<std::uint8_t> indices(std::size_t{kWidth} * kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            indices[std::size_t{y} * kWidth + x] = static_cast<std::uint8_t>(1 + (x / 64 + y / 64) % 21);
    // Entry 0 is transparent black and goes in first, so that index n picks region colour n - 1.
    // The squares use indices up to 21, so the palette needs at least 22 entries.
    std::vector<std::array<std::uint8_t, 4>> palette = {{0, 0, 0, 0}};
    for (const auto& c : kKosuriRegionColours)
        palette.push_back({c[0], c[1], c[2], 255});
    return testsupport::kosuriHitMap(kWidth, kHeight, indices, palette);
}

// Times the hit-region lookup over one fixed set of points. The points are made before the loop
// from a constant seed, so both maps are asked about the same places and making them costs no
// measured time.
void lookups(benchmark::State& state, const std::vector<std::uint8_t>& map)
{
    std::vector<KosuriPoint> points(kPoints);
    std::uint32_t seed = 12345;
    for (KosuriPoint& p : points) {
        seed = seed * 1664525u + 1013904223u;
        // Bits 8 to 23 of the seed give 0 to 65535, and dividing by 65536 keeps the fraction below
        // 1, so a point never lands on the far edge. A value of 32768 gives exactly half the
        // width.
        p.x = static_cast<float>(seed >> 8 & 0xFFFF) / 65536.0f * kKosuriPictureWidth;
        seed = seed * 1664525u + 1013904223u;
        p.y = static_cast<float>(seed >> 8 & 0xFFFF) / 65536.0f * kKosuriPictureHeight;
    }
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // The results are summed and handed to DoNotOptimize after the loop, otherwise the compiler
    // could drop lookups whose answers nobody reads.
    std::int64_t found = 0;
    for (auto _ : state)
        for (const KosuriPoint& p : points)
            found += VxKosuriHitRegionIn(map.data(), map.size(), p);
    benchmark::DoNotOptimize(found);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Stays 0 when the system can't give a load average, as the call's result isn't checked.
    double load[1] = {0.0};
    getloadavg(load, 1);
    // One iteration looks up all 4096 points, so the iterations are multiplied by kPoints before
    // the library divides by the elapsed time.
    state.counters["lookups_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPoints, benchmark::Counter::kIsRate);
    state.counters["target_lookups_per_s"] = kTargetLookupsPerSecond;
    state.counters["load_1min"] = load[0];
    state.counters["page_faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt);
}

void SmallHitMap(benchmark::State& state) { lookups(state, testsupport::kosuriQuartersHitMap()); }
void PictureSizedHitMap(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles on an
    // iteration count; the map is built only on the first call.
    static const std::vector<std::uint8_t> map = bigMap();
    lookups(state, map);
}

BENCHMARK(SmallHitMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(PictureSizedHitMap)->Unit(benchmark::kMicrosecond);

} // namespace

// ---- the play frame --------------------------------------------------------------------------------

namespace {

// Makes a 64 x 64 picture of four flat quarters. The caller owns the texture and must release it.
GptTexture* quartersTexture()
{
    GptTexture* texture = gptCreateTexture("scratch picture", 64, 64);
    auto* pixels = static_cast<std::uint32_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    // The column, i % 64, picks the second lowest byte and the row, i / 64, the lowest. Column 10
    // of row 40 is i = 2570 and becomes 0xFF0040C0.
    for (std::uint32_t i = 0; i < 64 * 64; ++i)
        pixels[i] = 0xFF000000u | ((i % 64 >= 32 ? 0xC0u : 0x40u) << 8) | (i / 64 >= 32 ? 0xC0u : 0x40u);
    texture->low.texture->unlockLayer(0);
    return texture;
}

// One frame of play at the start view with two fingers stroking across the
// card, drawn into the 1920×1080 default target and presented; EmptyFrame
// beside it is the same frame with nothing drawn. The goal: under one frame.
void ScratchPlayFrame(benchmark::State& state)
{
    if (!benchOpenGpt() || maCreateShaderSets() == 0) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GameMemory::init();
    if (touchPanelInit() != 1) {
        state.SkipWithError("no touch panel");
        return;
    }
    TouchPanel* panel = touchPanelGet(0);
    touchPanelUpdateOne(*panel);
    const std::vector<std::uint8_t> maBytes = testsupport::kosuriPictureMa();
    MaFile* file = maFileOpen(maBytes.data(), maBytes.size(), "scratch picture");
    GptTexture* texture = quartersTexture();
    maFileSetTexture(file, 0, texture);

    testsupport::RabCardPlan plan;
    plan.pictureCode = 10;
    plan.target = 1000000; // the gauge never fills
    for (auto& table : plan.tables)
        table = {testsupport::RabRulePlan{1, 1, {1, 1, 1, 1}}, testsupport::RabRulePlan{2, 1, {1, 1, 1, 1}},
                 testsupport::RabRulePlan{3, 1, {1, 1, 1, 1}}, testsupport::RabRulePlan{4, 1, {1, 1, 1, 1}},
                 testsupport::RabRulePlan{}};
    const std::vector<std::uint8_t> rule = testsupport::rabCardRecord(plan);
    std::vector<std::uint8_t> map = testsupport::kosuriQuartersHitMap();
    // The handle is filled in by hand as already loaded, over the local vector, so no file is
    // read. Both must outlive the loop, since the work keeps a pointer to the handle.
    BinaryLoadHandle hitMap{nullptr, map.data(), kBinaryLoaded, static_cast<std::uint32_t>(map.size()), false};

    // Being static, the work still holds the last run's state when the function is entered again,
    // so it is cleared first. The controls, the pinch records and the fields below must be set
    // after the clearing, which would wipe them.
    static VxKosuriWork work;
    std::memset(static_cast<void*>(&work), 0, sizeof work);
    kosuriInitControls(&work);
    for (KosuriPinchRecord& pinch : work.pinches)
        pinch.a = pinch.b = -1;
    work.rule = rule.data();
    work.hitMap = &hitMap;
    work.ma = maCreateInstance(file);
    work.mode = kKosuriGestures | kKosuriUntimed;
    // Play is entered directly at this phase, with level and shownLevel equal from the first
    // frame.
    work.phase = 3;
    work.level = 2;
    work.shownLevel = 2;
    work.lastRegion = -1;
    work.remainingUs = 60000000;
    work.strokeHold = 0.6f;
    work.duration = 1.0f;
    VxZoomViewInit(&work.view, kVxZoomBounds, kKosuriPictureWidth, kKosuriPictureHeight, 1920, 1080, 0, 0, 3.0f,
                   0.5625f);

    const FrameFigures figures;
    float x = 200;
    for (auto _ : state) {
        // Both touches move 25 to the right each frame, at heights 300 and 800. After 1725 they
        // jump back to 200, so the stroke repeats every 62 frames.
        x = x > 1700 ? 200 : x + 25;
        touchPanelReport(*panel, x, 300, 1.0f, 0);
        touchPanelReport(*panel, x, 800, 1.0f, 1);
        // The update comes after both reports and before the play frame, so that the frame works
        // on this iteration's positions.
        touchPanelUpdateOne(*panel);
        gptFrameReset();
        gptSetRenderPass(kGptMode2D, 3);
        gptSetDefaultScreenSpace();
        benchmark::DoNotOptimize(kosuriPlayFrame(&work));
        benchPresent2D();
    }
    figures.report(state);
    state.counters["frame_budget_ms"] = 1000.0 / 60.0;
    // The instance goes before the file it was made from, and the texture is released only after
    // the file that was given it is closed.
    maDestroyInstance(work.ma);
    maFileClose(file);
    gptReleaseTexture(texture);
    gptUpdateTextures();
    touchPanelTerm();
}
// Wall-clock time is measured, so time spent waiting for the drawing counts as well as this
// thread's own work.
BENCHMARK(ScratchPlayFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
