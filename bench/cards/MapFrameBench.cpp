// The world map's frame with 64 points (an 8 x 8 grid over a 3840 x 2160
// map, every point open and linked to its four neighbours, an event marker
// on every other point), drawn into the 1920 x 1080 target on this
// machine's OpenGL (llvmpipe here) and shown, as the map's background draw
// task draws it at zoom 0.64: the map image, the route lines, the cursor,
// the point icons, the markers and the walker, after the frame's work (the
// camera, the walker, the markers' timers). Beside it, timed in the same
// loop, the bare frame (cleared and shown, nothing drawn). "frame_ms" and
// "baseline_ms" are medians of 300 frames each, held against half a 60 Hz
// frame ("target_ms").
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchDevice.h"
#include "CardBenchFrame.h"
#include "FrameFigures.h"
#include "GameLayer/cards/VxMapBaseData.h"
#include "GameLayer/cards/VxMapCamera.h"
#include "GameLayer/cards/VxMapWalker.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/window/WndGraphics.h"
#include "support/CardDataBaseWriter.h"
#include "support/TidWriter.h"

namespace {

constexpr int kFrames = 300;
constexpr int kWarmFrames = 60;
constexpr int kSide = 8;
constexpr std::uint32_t kFirstPoint = 1001;

void beginFrame()
{
    fsoPump();
    gptFrameReset();
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
}

// World 1: 64 points on an 8 x 8 grid 400 map pixels apart, linked right,
// down, left and up; events of kinds 1 and 3 on every other point.
testsupport::Tables gridWorld()
{
    testsupport::Tables t;
    t.worlds = {{}, {.id = 1, .name = "Grid", .startPoint = kFirstPoint, .width = 3840, .height = 2160}};
    t.events = {{}};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const auto n = static_cast<std::uint32_t>(y * kSide + x);
            testsupport::MapPointPlan p;
            p.id = kFirstPoint + n;
            p.world = 1;
            p.name = "P" + std::to_string(n);
            p.kind = static_cast<std::uint16_t>(1 + n % 5);
            p.x = static_cast<std::uint16_t>(320 + 460 * x);
            p.y = static_cast<std::uint16_t>(180 + 260 * y);
            p.neighbours = {x + 1 < kSide ? p.id + 1 : 0, y + 1 < kSide ? p.id + kSide : 0, x > 0 ? p.id - 1 : 0,
                            y > 0 ? p.id - kSide : 0};
            t.mapPoints.push_back(p);
            if (n % 2 == 0)
                t.events.push_back({.id = 100 + n, .kind = n % 4 == 0 ? 1u : 3u, .args = {1, 0, 2}});
        }
    return t;
}

// The map's pictures, in the benchmarks' one GAME archive.
[[maybe_unused]] const bool kMapPicturesAdded = benchAddGameFiles({
    {"WorldMap/map001/map_big.tid", testsupport::buildArgbTid("map", 1024, 512, 255, 80, 140, 90)},
    {"WorldMap/map001/map_icon.tid", testsupport::buildArgbTid("icons", 256, 256, 255, 230, 90, 60)},
    {"Map/worldmap_icon00.tid", testsupport::buildArgbTid("markers", 256, 256, 255, 250, 220, 40)},
});

void MapFrame64Points(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GameMemory::init();
    const bool mounted = benchMountGame();
    dbCoreRelease();
    if (!mounted || !dbCreateCore()) {
        state.SkipWithError("the pictures or the database could not be made");
        return;
    }
    const testsupport::Tables tables = gridWorld();
    for (int id = 0; id < kDbTableCount; ++id)
        benchInstallTable(id, tables.table(id));
    dbCoreSetup();
    dbBuildIndexes();
    dbInitWorldSaves();
    dbSetWorldId(1);
    dbSetPointId(static_cast<std::int32_t>(kFirstPoint + 27));
    for (int n = 0; n < kSide * kSide; ++n) {
        PointEntry* entry = dbFindWorldSavePoint(1, kFirstPoint + static_cast<std::uint32_t>(n));
        if (entry == nullptr)
            continue;
        entry->flags = kPointOpen;
        if (n % 2 == 0)
            entry->eventMark = 100 + static_cast<std::uint32_t>(n);
    }
    GptTexture* sheet = filledTexture("sheet", 1024, 512, 7);
    VxMapCamera camera{};
    camera.Reset();
    camera.SetBounds(3840, 2160);
    camera.SetZoom(0.64f);
    VxMapBaseData table{};
    table.Setup();
    table.SetCamera(&camera);
    table.ReadEvents();
    table.visible = 1;
    camera.SetCentre(table.GetCurrentX(), table.GetCurrentY());
    VxMapWalker walker{};
    walker.Init(sheet, &table, &camera);
    walker.SetVisible(true);
    VxMapCursor cursor{};
    cursor.Init(&table, &camera);
    cursor.shown = 1;
    cursor.SnapTo(table.FindCurrentIndex() + 1);
    table.RefreshMarkers();
    for (int i = 0; i < 200 && !table.IsReady(); ++i) {
        fsoPump();
        gptUpdateTextures();
    }
    auto mapFrame = [&] {
        beginFrame();
        camera.Update();
        walker.Update();
        table.UpdateReveal();
        vxDraw2dState();
        const float* view = camera.GetViewRect();
        const float scale = camera.GetViewFactor();
        table.DrawMapImage(view, 1.0f);
        table.DrawRoutes(view, scale, 1.0f, nullptr);
        cursor.Draw(sheet, 1.0f);
        table.DrawPoints(view, scale, 1.0f, nullptr);
        table.DrawMarkers(view, scale, 1.0f);
        walker.Draw(1.0f);
        benchPresent2D();
    };
    auto bareFrame = [] {
        beginFrame();
        benchPresent2D();
    };
    for (int i = 0; i < kWarmFrames; ++i)
        mapFrame();
    FrameTimes times;
    const FrameFigures figures;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < kFrames; ++i) {
            times.time(true, mapFrame);
            times.time(false, bareFrame);
        }
    }
    figures.report(state, 2 * kFrames);
    times.report(state);
    state.counters["points"] = table.GetCount();
    state.counters["map_ready"] = wndGraphics().textureReady(table.mapImage) ? 1 : 0;
    walker.Release();
    table.Release();
    gptReleaseTexture(sheet);
    gptUpdateTextures();
    dbCoreRelease();
}
BENCHMARK(MapFrame64Points)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace
