// Two screens of the card layer's facilities as the player sees them, drawn
// into the 1920 x 1080 target on this machine's OpenGL (llvmpipe here) and
// shown, each against the bare frame (cleared and shown, nothing drawn)
// timed in the same loop, frame by frame:
//   FacilityFrame: the facility frame with its background, shopkeeper, title
//     plate, a menu of 12 rows, the talk window speaking the cursor row's
//     help, the back button and both counters;
//   MuseumGrid: the museum's CG gallery through its own layout load and
//     callback, with all 60 thumbnails of its cache on screen at once.
// "frame_ms" and "baseline_ms" are medians of 300 frames each, held against
// half a 60 Hz frame ("target_ms").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "CardBenchFrame.h"
#include "FrameFigures.h"
#include "GameLayer/cards/Museum/VxMuseum.h"
#include "GameLayer/cards/facility/ShopFrame.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardScreenLayouts.h"
#include "support/TidWriter.h"
#include "support/WindowMemory.h"

namespace {

constexpr int kMenuRows = 12;
constexpr int kThumbnails = 60;

// A database with no records but a system area (the counters read it).
bool makeEmptyDatabase() { return benchMakeDatabase(testsupport::Tables{}); }

// The frame's background, shopkeeper and window parts.
[[maybe_unused]] const bool kFrameFilesAdded = benchAddGameFiles({
    {"Bench/background.tid", testsupport::buildArgbTid("bg", 512, 256, 255, 40, 40, 70)},
    {"Bench/keeper.tid", testsupport::buildArgbTid("keeper", 512, 1024, 255, 150, 90, 90)},
    {"EVENT/parts1.tid", testsupport::buildArgbTid("parts", 64, 64, 255, 230, 230, 230)},
});

void FacilityFrame(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GameMemory::init();
    static testsupport::WindowMemory memory(8u << 20);
    if (!benchMountGame() || !makeEmptyDatabase() ||
        (wndWork() == nullptr && (!memory.create() || !memory.startWindowSystem()))) {
        dbCoreRelease();
        state.SkipWithError("the pictures, the database or the window system could not be made");
        return;
    }
    dbAddMoney(123456);
    dbAddRubp(789);
    GptTexture* sheet = filledTexture("sheet", 512, 1024, 5);
    ShopFrame frame{};
    ShopFrameInit(&frame);
    ShopFrameSetBackground(&frame, "/Bench/background.tid");
    ShopFrameSetShopkeeper(&frame, "/Bench/keeper.tid");
    ShopFrameSetShopkeeperPos(&frame, 240, 0);
    ShopFrameSetShopkeeperShown(&frame, true);
    ShopFrameSetTitlePlate(&frame, 0, 0, 0, 384, 64, sheet);
    for (int i = 0; i < kMenuRows; ++i)
        ShopFrameAddMenuEntry(&frame, 0, 64 + 48 * i, 224, 48, sheet);
    ShopFrameSetTalkName(&frame, "Keeper");
    for (int i = 0; i < kMenuRows; ++i)
        ShopFrameSetHelpText(&frame, i, "What this row of the menu offers, spoken by the keeper.");
    ShopFrameOpenTalkName(&frame);
    ShopFrameOpenTalkMessage(&frame);
    ShopFrameShowCounters(&frame, true, true);
    VxShopShowHeaderButton(&frame, 0);
    ShopFrameSetMenuCursor(&frame, 3, 0);
    ShopFrameOpenMenu(&frame, kMenuRows);
    benchTimeAgainstBareFrame(state, [&frame] {
        benchBeginFrame2D();
        ShopFrameUpdate(&frame);
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        ShopFrameDraw(&frame);
        wndDrawAll(60.0f);
        benchPresent2D();
    });
    state.counters["rows"] = frame.menu.count;
    ShopFrameRelease(&frame);
    for (int i = 0; i < 30; ++i) // the closed windows go
        wndUpdateAll(60.0f);
    gptReleaseTexture(sheet);
    gptUpdateTextures();
    dbCoreRelease();
}
BENCHMARK(FacilityFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

// The gallery's 60 entries, each unlocked, with a thumbnail each.
bool makeMuseum()
{
    testsupport::Tables tables;
    tables.museumCg = {{}};
    for (std::uint32_t i = 1; i <= kThumbnails; ++i)
        tables.museumCg.push_back({1 + (i - 1) % 31, 100 + i, "Cg" + std::to_string(i)});
    if (!benchMakeDatabase(tables))
        return false;
    dbGetSaveDataSystem()->cgFlags = 0xFFFFFFFFu;
    return true;
}

BenchFiles museumFiles()
{
    BenchFiles files;
    files.emplace_back("TI_GUI/MuseumCg.cl3", testsupport::museumGridLayoutFile(kThumbnails / 2));
    for (int i = 1; i <= kThumbnails; ++i) {
        char path[48];
        std::snprintf(path, sizeof path, "Museum/CgThumbnail/%06d.tid", 100 + i);
        files.emplace_back(path, testsupport::buildArgbTid("thumb", 128, 72, 255, static_cast<std::uint8_t>(40 + 3 * i),
                                                           200, 120));
    }
    return files;
}

// The gallery's layout and thumbnails.
[[maybe_unused]] const bool kMuseumFilesAdded = benchAddGameFiles(museumFiles());

std::int32_t keepRunning(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

// A task tree of its own, as the frame loop's, for the layout's load task.
struct BenchTasks {
    BenchTasks()
    {
        const std::size_t bytes = manager.bufferSize(64);
        buffer.resize(bytes / sizeof(std::max_align_t) + 1);
        manager.init(buffer.data(), bytes);
        previousManager = TaskRoots::manager;
        previousWork = TaskRoots::work;
        root = manager.createRootTask(0, "gtfWork", TaskRoots::kRootType, 1, keepRunning, nullptr);
        TaskRoots::manager = &manager;
        TaskRoots::work = root;
    }
    ~BenchTasks()
    {
        manager.killTask(root);
        manager.execute(nullptr, kTaskPhaseExecute);
        TaskRoots::manager = previousManager;
        TaskRoots::work = previousWork;
    }
    std::vector<std::max_align_t> buffer;
    TaskManager manager;
    TaskManager* previousManager = nullptr;
    Task* previousWork = nullptr;
    Task* root = nullptr;
};

void MuseumGrid(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GameMemory::init();
    if (!benchMountGame()) {
        state.SkipWithError("the museum's files could not be mounted");
        return;
    }
    if (!makeMuseum()) {
        dbCoreRelease();
        state.SkipWithError("the museum's tables could not be made");
        return;
    }
    {
        BenchTasks tasks;
        // The gallery returns to a part that has no entry here when it ends.
        PartStack* stack = dbGetPartState();
        stack->stack[0] = 41;
        stack->depth = 1;
        if (VxMuseumCgMovieOpen(0) == nullptr) {
            state.SkipWithError("the gallery could not open");
        } else {
            auto frame = [&tasks] {
                benchBeginFrame2D();
                tasks.manager.execute(nullptr, kTaskPhaseExecute);
                benchPresent2D();
            };
            benchTimeAgainstBareFrame(state, frame);
            const VxMuseumCgMovieWork* work = VxMuseumCgMovieGetWork();
            const bool open = work != nullptr && work->layout != nullptr && tiGetLayoutState(work->layout) == kTiLayoutOpen;
            state.counters["open"] = open;
            if (open)
                tiCloseLayoutNow(work->layout);
            for (int i = 0; i < 60 && VxMuseumCgMovieGetWork() != nullptr; ++i)
                frame();
        }
    }
    gptUpdateTextures();
    dbCoreRelease();
}
BENCHMARK(MuseumGrid)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace
