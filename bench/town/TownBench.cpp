// One frame of the town's main menu: the layout's update with the town's
// node callbacks (lists, gauges, help line, lamps, rows) and its step machine
// in the main menu, against the same layout updated bare (no callbacks, no
// step) in the same run. "frame_us" is the update alone (callbacks, step and
// the draw recording), the figure held against 1 ms; "frame_ms" is the whole
// frame drawn into the 1920 x 1080 target on this machine's OpenGL (llvmpipe
// here) and shown, held against a 60 Hz frame (16.7 ms). Run with
// --benchmark_enable_random_interleaving=true to interleave the variants.
//
// TrainingFrame: one frame of the training screen on its status tab with two
// staged steps (its node callbacks: five rows, the status-up list, amounts,
// panels, overview cells; and its step), against the same layout updated
// bare ("frame_us", held against 1 ms).
//
// OptionsFrame: one frame of the options screen on its key tab (the device
// row and both key lists with their 40 binding names, help line, tabs and
// step), against the same layout updated bare; "frame_us" is the update,
// "frame_ms" the whole frame drawn and shown on llvmpipe, held against half
// a 60 Hz frame (8.3 ms).
//
// ConfigFrame: one frame of the card layer's configuration window on its key
// category (tabs, the focused list of 20 key rows with their pad icons and
// 40 binding names, the default entry, the help line, its step), the window
// passes as the frame loop runs them and the frame drawn and shown on
// llvmpipe ("frame_ms"), against the same passes with no window (0); held
// against half a 60 Hz frame (8.3 ms). Run it with OptionsFrame and
// interleaving: the options key-tab frame is its baseline.
//
// OwnedSkills: the owned-skill lists of the training overview and the status
// screen built from a full list of 300 skills ("build_us", held against
// 1 ms), against a bare walk of the same entries that reads each record
// ("walk_us").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <cstdint>
#include <vector>

#include "BenchDevice.h"
#include "BenchFixtures.h"
#include "FrameFigures.h"
#include "GameLayer/GameConfig/ConfigPart.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/screen/SkillGrid.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/town/Town.h"
#include "GameLayer/training/Strength.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/window/Font.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CharacterScreenLayouts.h"
#include "support/GrowthTableWriter.h"
#include "support/OptionLayouts.h"
#include "support/TownLayouts.h"

namespace {

constexpr int kFrames = 300;

std::int32_t bareCallback(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*) { return 0; }

// One update of a layout as the frame loop runs it (the draw recorded).
void updateLayout(TiLayout* layout)
{
    gptFrameReset();
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
    tiLayoutUpdate(layout);
    tiLayoutAdvance(layout);
}

// kFrames updates of a layout a pass of the benchmark's loop, each timed: the
// update alone in microseconds and, with present, the update drawn and shown
// in milliseconds (without, the recorded draw is flushed untimed). Sorted.
// The minor page faults per frame and the load go on the state's counters.
struct FrameTimes {
    std::vector<double> updateUs, frameMs;
};

FrameTimes timeFrames(benchmark::State& state, TiLayout* layout, bool present)
{
    FrameTimes times;
    const FrameFigures figures;
    for (auto _ : state) {
        times.updateUs.clear();
        times.frameMs.clear();
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            updateLayout(layout);
            const auto recorded = std::chrono::steady_clock::now();
            times.updateUs.push_back(std::chrono::duration<double, std::micro>(recorded - start).count());
            if (!present) {
                gptFlush();
                continue;
            }
            benchPresent2D();
            const auto shown = std::chrono::steady_clock::now();
            times.frameMs.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
        }
    }
    figures.report(state, kFrames);
    std::sort(times.updateUs.begin(), times.updateUs.end());
    std::sort(times.frameMs.begin(), times.frameMs.end());
    return times;
}

struct LayoutOnBlock {
    std::vector<std::uint8_t> bytes = testsupport::buildTiLayout(testsupport::townMainMenuLayoutPlan());
    std::vector<std::uint8_t> texture = testsupport::townFixtureTexture();
    GptTexture* textures[1] = {};
    TiLayout* layout = nullptr;

    LayoutOnBlock(bool town)
    {
        textures[0] = gptCreateTextureDataTid("town", texture.data(), static_cast<std::uint32_t>(texture.size()));
        const TiBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1u, textures};
        if (!town) {
            layout = tiCreateLayoutOnBlock(block, 0, bareCallback, 0);
            return;
        }
        // The town's own open, then its layout on this block: the visit
        // starts and its day's start runs until the main menu.
        if (!townOpen(nullptr))
            return;
        layout = tiCreateLayoutOnBlock(block, 0, townLayoutCallback, reinterpret_cast<std::intptr_t>(townGetWork()));
        for (int i = 0; i < 200 && townGetWork()->state != kTownStateMainMenu; ++i)
            frame();
    }
    ~LayoutOnBlock()
    {
        tiDestroyLayout(layout);
        townEndVisit();
        gptReleaseTexture(textures[0]);
        gptUpdateTextures();
    }
    void frame() const { updateLayout(layout); }
};

void TownFrame(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    static const bool roots = TaskRoots::init() == 0; // the town's set-up task is made, never run
    (void)roots;
    progReset();
    progSetCycle(2);
    progSetDay(5);
    chrGetPlayer()->SetStamina(80);
    const bool town = state.range(0) != 0;
    LayoutOnBlock screen(town);
    if (screen.layout == nullptr) {
        state.SkipWithError("the layout could not be made");
        return;
    }
    const FrameTimes times = timeFrames(state, screen.layout, true);
    state.counters["frame_us"] = times.updateUs[times.updateUs.size() / 2];
    state.counters["frame_us_worst"] = times.updateUs.back();
    state.counters["goal_us"] = 1000.0;
    state.counters["frame_ms"] = times.frameMs[times.frameMs.size() / 2];
    state.counters["vsync_ms"] = 1000.0 / 60.0;
}
BENCHMARK(TownFrame)->Arg(0)->Arg(1)->ArgName("town")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->UseRealTime();

// The growth rows of the eight statuses and a learning row for each of 40
// active and 40 passive skills (their chains of one level).
struct TrainingTables {
    std::vector<std::uint8_t> skills = std::vector<std::uint8_t>(81 * SkillRecord::kSize, 0);
    std::vector<std::uint8_t> steps, learning;

    TrainingTables()
    {
        std::vector<testsupport::LearningRowFields> rows(1);
        for (int id = 1; id <= 80; ++id) {
            std::uint8_t* record = skills.data() + static_cast<std::size_t>(id) * SkillRecord::kSize;
            record[0] = 'S';
            record[163] = static_cast<std::uint8_t>(id % 4 + 1);
            record[165] = static_cast<std::uint8_t>(id % 2 + 1);
            record[358] = static_cast<std::uint8_t>(id);
            rows.push_back(testsupport::LearningRowFields{.skill = static_cast<std::uint16_t>(id)});
        }
        skillTable().Load(skills.data(), skills.size());
        std::vector<testsupport::GrowthRowFields> statuses;
        for (std::uint16_t kind = 1; kind <= 8; ++kind)
            statuses.push_back({.kind = kind, .bound = 9999, .costs = {1, 0, 0, 0, 0, 0}, .gain = 1});
        steps = testsupport::growthRowFile(statuses);
        growthLoadRows(steps.data(), static_cast<std::int32_t>(steps.size()));
        learning = testsupport::learningFile(rows);
        growthLoadLearnA(learning.data(), static_cast<std::int32_t>(learning.size()));
        chrGetPlayer()->SetStrength(100);
    }
    ~TrainingTables()
    {
        growthClearRows();
        growthClearLearnA();
        static const std::uint8_t none = 0;
        skillTable().Load(&none, 0);
    }
};

struct TrainingOnBlock {
    std::vector<std::uint8_t> bytes = testsupport::buildTiLayout(testsupport::trainingLayoutPlan());
    std::vector<std::uint8_t> texture = testsupport::townFixtureTexture();
    GptTexture* textures[1] = {};
    TiLayout* layout = nullptr;

    explicit TrainingOnBlock(bool training)
    {
        textures[0] = gptCreateTextureDataTid("town", texture.data(), static_cast<std::uint32_t>(texture.size()));
        const TiBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1u, textures};
        if (!training) {
            layout = tiCreateLayoutOnBlock(block, 0, bareCallback, 0);
            return;
        }
        // The screen's own open, then its layout on this block; two HP steps staged.
        if (!strengthOpen(nullptr))
            return;
        layout = tiCreateLayoutOnBlock(block, 0, strengthLayoutCallback,
                                       reinterpret_cast<std::intptr_t>(strengthGetWork()));
        growthTrain(0);
        growthTrain(0);
        strengthGetWork()->statusStaged = 1;
        strengthGetWork()->stepCount = 2;
    }
    ~TrainingOnBlock()
    {
        // Closed as the screen closes: its work goes with the layout.
        if (StrengthWork* work = strengthGetWork())
            work->closing = 1;
        tiDestroyLayout(layout);
        gptReleaseTexture(textures[0]);
        gptUpdateTextures();
    }
};

void TrainingFrame(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    static const bool roots = TaskRoots::init() == 0; // the set-up task is made, never run
    (void)roots;
    TrainingTables tables;
    TrainingOnBlock screen(state.range(0) != 0);
    if (screen.layout == nullptr) {
        state.SkipWithError("the layout could not be made");
        return;
    }
    const FrameTimes times = timeFrames(state, screen.layout, false);
    state.counters["frame_us"] = times.updateUs[times.updateUs.size() / 2];
    state.counters["frame_us_worst"] = times.updateUs.back();
    state.counters["goal_us"] = 1000.0;
}
BENCHMARK(TrainingFrame)->Arg(0)->Arg(1)->ArgName("training")->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(5)->UseRealTime();

struct OptionsOnBlock {
    std::vector<std::uint8_t> bytes = testsupport::buildTiLayout(testsupport::optionLayoutPlan());
    std::vector<std::uint8_t> texture = testsupport::townFixtureTexture();
    GptTexture* textures[1] = {};
    TiLayout* layout = nullptr;

    explicit OptionsOnBlock(bool options)
    {
        textures[0] = gptCreateTextureDataTid("town", texture.data(), static_cast<std::uint32_t>(texture.size()));
        const TiBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1u, textures};
        if (!options) {
            layout = tiCreateLayoutOnBlock(block, 0, bareCallback, 0);
            return;
        }
        // The screen's work, then its layout on this block, turned to the key tab.
        OptionWork* work = optionCreateWork(nullptr, 0);
        if (work == nullptr)
            return;
        layout = tiCreateLayoutOnBlock(block, 0, optionLayoutCallback, reinterpret_cast<std::intptr_t>(work));
        work->tab = kOptionTabDevice;
        work->tabChanged = 1;
        menuCursorSet(&work->cursor, kOptionRowDevice, 0);
    }
    ~OptionsOnBlock()
    {
        // Closed as the screen closes: its work goes with the layout.
        if (OptionWork* work = optionGetWork())
            work->closing = 1;
        tiDestroyLayout(layout);
        gptReleaseTexture(textures[0]);
        gptUpdateTextures();
    }
};

void OptionsFrame(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    progReset();
    OptionsOnBlock screen(state.range(0) != 0);
    if (screen.layout == nullptr) {
        state.SkipWithError("the layout could not be made");
        return;
    }
    const FrameTimes times = timeFrames(state, screen.layout, true);
    state.counters["frame_us"] = times.updateUs[times.updateUs.size() / 2];
    state.counters["frame_ms"] = times.frameMs[times.frameMs.size() / 2];
    state.counters["frame_ms_worst"] = times.frameMs.back();
    state.counters["goal_ms"] = 1000.0 / 120.0;
}
BENCHMARK(OptionsFrame)->Arg(0)->Arg(1)->ArgName("options")->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(5)->UseRealTime();

// The window system with the fixture font in slot 0, made once.
struct WindowSystem {
    std::unique_ptr<std::uint8_t[]> cacheRegion{new std::uint8_t[8u << 20]};
    std::unique_ptr<std::uint8_t[]> fileRegion{new std::uint8_t[8u << 20]};
    std::unique_ptr<std::uint64_t[]> block{new std::uint64_t[wndGetWorkSize() / 8 + 1]};
    CLibAmasNamed cacheHeap;
    CLibAmasNamed fileHeap;
    bool ready = false;

    WindowSystem()
    {
        GameMemory::init(); // the windows' works come from the interface heap
        cacheHeap.init(0, cacheRegion.get(), 8u << 20, 256, "memInterface");
        fileHeap.init(0, fileRegion.get(), 8u << 20, 256, "memResource");
        WndInitParams params = {block.get(), wndGetWorkSize(), &cacheHeap, &fileHeap, 1920.0f, 1080.0f, 0};
        const std::vector<std::uint8_t> font = benchFixtureFont();
        auto* image = static_cast<std::uint8_t*>(fileHeap.allocate(HeapFlags::Fixed, font.size(), "font"));
        if (font.empty() || image == nullptr || !wndInit(&params))
            return;
        std::memcpy(image, font.data(), font.size());
        wndFontInstall(0, image, font.size(), 1024, 512, 1);
        // The pad gives nothing: the window's step runs on no input.
        wndSetInputFunc([](Wnd*) -> std::uint32_t { return 0; });
        ready = wndFontInstalled(wndGetFontSlot(0));
    }
};

// One frame of the window passes as the frame loop runs them, the window's
// input (its step) first, the draw recorded for the screen pass.
void windowFrame(Wnd* window)
{
    gptFrameReset();
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
    if (window != nullptr)
        wndProcessInput(window, nullptr);
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    wndDrawAll(60.0f);
}

void ConfigFrame(benchmark::State& state)
{
    static WindowSystem windows;
    if (!benchOpenGpt() || !windows.ready) {
        state.SkipWithError("no OpenGL context or font");
        return;
    }
    Wnd* window = state.range(0) != 0 ? configCreateWindow() : nullptr;
    if (window != nullptr) {
        // Opened and faded in, then the key category's list focused.
        for (int i = 0; i < 20; ++i) {
            windowFrame(window);
            gptFlush();
        }
        configOpenCategory(configGetData(), 5);
        for (int i = 0; i < 20; ++i) {
            windowFrame(window);
            gptFlush();
        }
    }
    std::vector<double> frameMs;
    for (auto _ : state) {
        frameMs.clear();
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            windowFrame(window);
            benchPresent2D();
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["frame_ms"] = frameMs[frameMs.size() / 2];
    state.counters["frame_ms_worst"] = frameMs.back();
    state.counters["goal_ms"] = 1000.0 / 120.0;
    std::int32_t used = 0;
    wndPoolStats(nullptr, &used, nullptr);
    state.counters["windows"] = used;
    if (window != nullptr)
        wndDestroy(window);
    for (int i = 0; i < 20; ++i) { // the closed windows fade out
        windowFrame(nullptr);
        gptFlush();
    }
}
BENCHMARK(ConfigFrame)->Arg(0)->Arg(1)->ArgName("config")->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(5)->UseRealTime();

// 300 skills: kinds 1 and 2, categories 1 to 4, an ability key shared by
// every tenth pair (one of each pair held), so that the lists fill and the
// shadowing rule has work.
struct OwnedSkillSet {
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(301 * SkillRecord::kSize, 0);
    CHR_SKILL skills;

    OwnedSkillSet()
    {
        for (int id = 1; id <= 300; ++id) {
            std::uint8_t* record = records.data() + static_cast<std::size_t>(id) * SkillRecord::kSize;
            record[163] = static_cast<std::uint8_t>(id / 2 % 4 + 1);
            record[165] = static_cast<std::uint8_t>(id % 2 + 1);
            const std::uint16_t key = static_cast<std::uint16_t>(id % 10 == 0 ? id - 1 : id);
            record[358] = static_cast<std::uint8_t>(key);
            record[359] = static_cast<std::uint8_t>(key >> 8);
        }
        skillTable().Load(records.data(), records.size());
        skills.ZeroAll();
        skills.SetCapacity(CHR_SKILL::kMaxEntries);
        for (int id = 1; id <= 300; ++id)
            skills.SetEntry(id - 1, static_cast<std::uint16_t>(id), 0, id % 10 == 0 ? 2 : 1,
                            skillGetRecord(id).abilityKey());
    }
    ~OwnedSkillSet()
    {
        static const std::uint8_t none = 0;
        skillTable().Load(&none, 0);
    }
};

void OwnedSkills(benchmark::State& state)
{
    OwnedSkillSet set;
    OwnedSkillList active{}, passive{};
    const bool build = state.range(0) != 0;
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (build) {
            ownedSkillListsBuild(&set.skills, &active, &passive);
        } else {
            std::int32_t sum = 0;
            for (int i = 0; i < set.skills.GetCount(); ++i) {
                SkillEntry entry;
                set.skills.GetEntry(i, &entry);
                sum += skillGetRecord(entry.id).menu();
            }
            benchmark::DoNotOptimize(sum);
        }
        benchmark::DoNotOptimize(active.count);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    state.counters[build ? "build_us" : "walk_us"] = us[us.size() / 2];
    state.counters["goal_us"] = 1000.0;
    state.counters["listed"] = active.count + passive.count;
}
BENCHMARK(OwnedSkills)->Arg(0)->Arg(1)->ArgName("build")->Unit(benchmark::kMicrosecond)->Repetitions(9)->UseRealTime();

} // namespace
