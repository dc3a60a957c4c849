// A full screen of layout parts, updated and recorded once a frame: 300
// parts (images, bars, frames, rectangles and groups), 20 numbers, 30 text
// windows of 40 glyphs and a 12-row list, on the graphics device with the
// window system's fixture font. Besides the CPU time of a frame: the glyphs
// laid out per second when texts change, and a whole frame with the replay
// into the 1920 x 1080 default target (the Mesa frame time).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/TiLayoutWriter.h"
#include "BenchFixtures.h"
#include "FrameFigures.h"

using namespace testsupport;

namespace {

constexpr int kTexts = 30;
constexpr int kNumbers = 20;
constexpr int kPlainParts = 300;
constexpr int kListRows = 12;

// Turns the resource lookup's true or false into the hook's convention: 0 for found, -1 for
// missing.
int embeddedShaderSource(std::uint32_t id, const void** data, std::uint32_t* size)
{
    return platform::findResource("SHADER", id, data, size) ? 0 : -1;
}

// 40 characters, ASCII and kana.
const char* textOf(int i)
{
    // A hex escape takes in every hex digit that follows it, so the space after each run of
    // escapes has to stay.
    static const char* texts[2] = {"Vorlanth #Color[3]status#Color[99] \x82\xa0\x82\xa2\x82\xa4 level 12 HP 3456/9999",
                                   "Dungeon floor 7 \x82\xa9\x82\xab\x82\xad items 23 gold 45678 ok"};
    // The index must not be negative, since -1 % 2 is -1 in C++.
    return texts[i % 2];
}

// Parts name their parent by its index in the plan, so the order of the part() calls matters. Each
// returned reference is filled in before the next part() call, which may move the parts.
TiLayoutPlan screen()
{
    TiLayoutPlan plan;
    plan.textures = {"skin"};
    // Images 0 to 2 serve the plain parts; the ten digit cells added below follow as images 3 to
    // 12.
    plan.images = {tiImage(0, 0, 0, 32, 32), tiImage(0, 32, 0, 64, 32), tiImage(0, 0, 32, 32, 64)};
    for (int k = 0; k < 10; ++k)
        plan.images.push_back(tiImage(0, 6 * k, 0, 6 * k + 6, 12));
    // Takes index 0, the parent that the plain parts, numbers, texts and list name.
    plan.part("root");
    // Plain parts: images, three-slice bars, nine-slices, rectangles, groups.
    const std::int32_t kinds[5] = {0, 10, 12, 23, kTiGroupKind};
    // The five kinds take turns, so 300 parts give 60 of each.
    for (int i = 0; i < kPlainParts; ++i) {
        TiPartPlan& part = plan.part("p" + std::to_string(i), kinds[i % 5], 0);
        // The remainders scatter the parts but keep them on the screen: x is at most 1799, so a
        // part ends by 1919, and y is at most 999, so it ends by 1059. Part 50 lands at x 50, y
        // 650.
        part.x = static_cast<float>((i * 37) % 1800);
        part.y = static_cast<float>((i * 53) % 1000);
        part.width = 120;
        part.height = 60;
        part.firstImage = 0;
        // Groups get no images; every other kind gets the first three.
        part.imageCount = kinds[i % 5] == 12 ? 3 : kinds[i % 5] == kTiGroupKind ? 0 : 3;
    }
    for (int i = 0; i < kNumbers; ++i) {
        TiNumberPlan number;
        number.flags = 0x4 | 0x100;
        number.digits = 9;
        number.value = 1234567 + i;
        TiPartPlan& part = plan.part("n" + std::to_string(i), 30, 0);
        part.params = tiNumberParams(number);
        part.x = 100;
        part.y = 40.0f * i;
        part.width = 300;
        part.height = 36;
        // Skips the three shape images to reach the digits.
        part.firstImage = 3;
        part.imageCount = 10;
    }
    for (int i = 0; i < kTexts; ++i) {
        TiTextSetupPlan setup;
        TiPartPlan& part = plan.part("t" + std::to_string(i), 1, 0);
        part.params = tiTextParams(textOf(i), setup);
        part.x = 600;
        // Steps of 34 leave a gap between windows 30 high; the last one starts at 986 and ends at
        // 1016.
        part.y = 34.0f * i;
        part.width = 900;
        part.height = 30;
    }
    TiListPlan list;
    list.visibleRows = kListRows;
    // Matches the time of the last key on the row's path below; change the two together.
    list.lastFrame = 130;
    TiPartPlan& listPart = plan.part("list", 24, 0);
    listPart.params = tiListParams(list);
    listPart.x = 1500;
    listPart.width = 400;
    listPart.height = 1000;
    // The root, 300 plain parts, 20 numbers and 30 texts take indices 0 to 350, so the list is
    // 351.
    const std::int32_t listIndex = static_cast<std::int32_t>(plan.parts.size() - 1);
    TiAnimBlockPlan path{tiPartChannels(), {}, 0};
    TiAnimationPlan down;
    down.tracks.resize(1);
    // The row's path covers 1040 units in 130 frames, 8 a frame on average.
    down.tracks[0].keys = {tiKey(0, 0, 0), tiKey(130, 0, 1040)};
    path.animations.push_back(down);
    TiPartPlan& row = plan.part("row", kTiGroupKind, listIndex);
    row.animation = path;
    // Holds only while the row is added directly after the list.
    const std::int32_t rowIndex = listIndex + 1;
    plan.part("panel", 23, rowIndex).width = 380;
    // Still the panel, since no part was added in between.
    plan.parts.back().height = 70;
    TiPartPlan& label = plan.part("label", 1, rowIndex);
    // Empty here; the row callback set in Setup fills it in.
    label.params = tiTextParams("", TiTextSetupPlan{});
    label.width = 380;
    label.height = 60;
    return plan;
}

// The memory regions are declared before the heaps that work in them, so they are released after
// the heaps.
struct Setup {
    std::unique_ptr<std::uint8_t[]> cacheRegion{new std::uint8_t[8u << 20]};
    std::unique_ptr<std::uint8_t[]> fileRegion{new std::uint8_t[8u << 20]};
    // Rounds the byte size up to whole 8-byte words: 20 bytes would take 3 words.
    std::unique_ptr<std::uint64_t[]> block{new std::uint64_t[wndGetWorkSize() / 8 + 1]};
    CLibAmasNamed cacheHeap;
    CLibAmasNamed fileHeap;
    TiTextSystem text{};
    // The block handed to the layout points into these bytes, so they live beside the layout and
    // are not changed after its creation.
    std::vector<std::uint8_t> bytes;
    std::vector<GptTexture*> textures;
    TiLayout* layout = nullptr;
    TiListControl* list = nullptr;
    bool ready = false;

    // Any failed step returns with ready still false. Window and context come first because the
    // graphics objects need a current OpenGL context.
    Setup()
    {
        // Has to precede the video start, which reads it; a driver already set in the environment
        // is kept.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!platform::videoInit() || !platform::windowCreate("bench", 0, 0, 1920, 1080) || !platform::glContextCreate())
            return;
        // Installed before the device is made, so that shader lookups from then on find the
        // embedded sources.
        gfxSetShaderSourceHook(embeddedShaderSource);
        GraphicsDeviceDesc desc{1920, 1080, 1920, 1080, 3, 6, 65538, 0};
        if (!createGpuMemManager() || !createGraphicsDevice() || !gfxInitDevice(&desc) || !createMatrixStack() ||
            !gptInit())
            return;
        cacheHeap.init(0, cacheRegion.get(), 8u << 20, 256, "memInterface");
        fileHeap.init(0, fileRegion.get(), 8u << 20, 256, "memResource");
        WndInitParams params = {block.get(), wndGetWorkSize(), &cacheHeap, &fileHeap, 1920.0f, 1080.0f, 0};
        std::vector<std::uint8_t> font = benchFixtureFont();
        if (font.empty() || !wndInit(&params))
            return;
        // Each of the four slots gets its own copy from the heap, since the loaded font is a local
        // that ends with this constructor.
        for (std::int32_t slot = 0; slot < 4; ++slot) {
            auto* image = static_cast<std::uint8_t*>(fileHeap.allocate(HeapFlags::Fixed, font.size(), "font"));
            std::memcpy(image, font.data(), font.size());
            wndFontInstall(slot, image, font.size(), 1024, 512, 1);
        }
        tiTextSystemInit(&text);
        GptTexture* skin = gptCreateTexture("skin", 64, 64);
        textures = {skin};
        bytes = buildTiLayout(screen());
        const TiBlock tiBlock{bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1, textures.data()};
        layout = tiCreateLayoutOnBlock(tiBlock, 0, nullptr, 0);
        if (!layout)
            return;
        tiSetLayoutAnimation(layout, 0);
        list = tiGetListControl(tiFindLayoutPart(layout, "list"), 64, sizeof(std::int32_t));
        // Each item stores its own number, which the row callback reads to choose the text. 40
        // items against 12 visible rows leave the list more than it can show.
        for (std::int32_t i = 0; i < 40; ++i)
            *static_cast<std::int32_t*>(tiListAddItem(list, i, -1, -1)) = i;
        tiSetPartCallback(tiFindLayoutPart(layout, "row"),
                          [](TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                             std::int32_t row) {
                              // Rows without an item are left alone. Even items show the first
                              // text and odd ones the second.
                              if (message == kTiMsgUpdate && item)
                                  tiSetPartText(tiFindPart(part, "label"), textOf(*static_cast<std::int32_t*>(item)), row);
                              return 0;
                          });
        // Set last, so it is true only when every step before it went through and the font is in
        // slot 0.
        ready = wndFontInstalled(wndGetFontSlot(0));
    }
};

Setup& setup()
{
    // Built by the first benchmark that asks; a failed set-up is kept as well and not tried again.
    static Setup instance;
    return instance;
}

void frameOfRecording()
{
    // Pass 3 is the one FrameOnMesa replays; the two numbers must agree.
    gptSetRenderPass(kGptMode2D, 3);
    tiLayoutUpdate(setup().layout);
    tiLayoutAdvance(setup().layout);
}

// One frame of the screen on the CPU: update, evaluation, input and recording.
void UpdateAndRecordFullScreen(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("no OpenGL context, font or layout");
        return;
    }
    for (auto _ : state) {
        frameOfRecording();
        // Resetting the recorded frame is kept out of the measured time.
        state.PauseTiming();
        gptBeginFrame();
        gptFrameReset();
        state.ResumeTiming();
    }
    state.counters["parts"] = setup().layout->partCount;
}
BENCHMARK(UpdateAndRecordFullScreen)->Unit(benchmark::kMicrosecond);

// Setting a 40-glyph text with markup (alternating two, so none is kept).
void LayOutTexts(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("no OpenGL context, font or layout");
        return;
    }
    // Made once outside the loop, so only setting the text is timed.
    TiTextWindow* window = tiTextCreateWindow(&setup().text, nullptr, "bench");
    tiTextSetBox(window, 900, 30);
    std::int64_t glyphs = 0;
    int i = 0;
    for (auto _ : state) {
        tiTextSetText(window, textOf(i++));
        // Taken from the window after each layout, so the rate rests on the glyphs really laid out
        // and not on the nominal 40.
        glyphs += window->glyphCount;
    }
    // Glyphs per second of CPU time: 40 glyphs in 8 microseconds would show as 5 million.
    state.counters["glyphs_per_s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
    tiTextFreeWindow(window);
}
BENCHMARK(LayOutTexts)->Unit(benchmark::kMicrosecond);

// The whole frame on Mesa: recording, replay into the default target, GPU finished.
void FrameOnMesa(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("no OpenGL context, font or layout");
        return;
    }
    // Made after the ready check, which may build the whole set-up, so the faults of that work are
    // not counted.
    const FrameFigures figures;
    for (auto _ : state) {
        gptFrameReset();
        frameOfRecording();
        // The recording is flushed before gptRunPass replays it.
        gptFlush();
        gfxSetRenderSurfaces(nullptr, nullptr);
        gfxClear(0);
        gptRunPass(3);
        // Waits for the drawing to finish; without it, part of a frame's cost could fall outside
        // the frame or into a later one.
        glFinish();
        gfxUnbindShaderSet();
        gfxEndFrame();
        platform::glSwapBuffers();
        gptBeginFrame();
    }
    figures.report(state);
}
// Wall time, because the main thread's CPU time would miss rasteriser work done on other threads.
BENCHMARK(FrameOnMesa)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

