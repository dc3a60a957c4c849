// Two library screens as the player sees them, each a frame of its layout's
// update (node callbacks, step and draw) drawn into the 1920 x 1080 target on
// this machine's OpenGL (llvmpipe here) and shown, against the bare frame
// (cleared and shown, nothing drawn) timed in the same loop, frame by frame:
//   CgViewerFrame: the CG gallery's viewer over the full-width picture
//     "000701.tid" (2900 x 1080 texels), scrolled by 10 every frame from 0 to
//     980 and back, over the thumbnail page it covers;
//   PresentDictionaryFrame: the present dictionary's ten rows of obtained
//     presents with their names, reactions of nine characters, the chosen
//     present's 256 x 256 picture and the scroll bar.
// "frame_ms" and "baseline_ms" are medians of 300 frames each, held against
// half a 60 Hz frame ("target_ms").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BenchDevice.h"
#include "CardBenchFrame.h"
#include "FrameFigures.h"
#include "GameLayer/LibraryRoom/EventCgGallery.h"
#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/LibraryRoom/PresentDictionary.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ItemTableWriter.h"
#include "support/LibraryLayouts.h"
#include "support/LibraryTableWriters.h"
#include "support/TidWriter.h"
#include "support/TownLayouts.h"

namespace {

constexpr int kFrames = 300;
constexpr int kWarmFrames = 120;
constexpr int kPresents = 40;

void beginFrame()
{
    fsoPump();
    gptUpdateTextures();
    gptFrameReset();
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
}

void bareFrame()
{
    beginFrame();
    benchPresent2D();
}

template <typename Frame>
void timeAgainstBareFrame(benchmark::State& state, const Frame& screenFrame)
{
    FrameTimes times;
    const FrameFigures figures;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < kFrames; ++i) {
            times.time(true, screenFrame);
            times.time(false, bareFrame);
        }
    }
    figures.report(state, 2 * kFrames);
    times.report(state);
}

// The pictures both screens read, added to the benchmarks' GAME archive,
// which mounts once.
bool mountPictures()
{
    BenchFiles files;
    for (const auto& [path, bytes] : testsupport::libraryPictureFiles())
        if (path.find("000701") != std::string::npos || path.find("common02") != std::string::npos)
            files.emplace_back(path, bytes);
    for (int i = 0; i < kPresents; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "vorlanth/Texture/gacha_item/item%03d.tid", 101 + i);
        files.emplace_back(path, testsupport::buildArgbTid("item", 256, 256, 255, static_cast<std::uint8_t>(60 + 4 * i),
                                                           140, 90));
    }
    return benchAddGameFiles(std::move(files)) && benchMountGame();
}

// A screen's layout on a block of its plan with the town's fixture texture.
struct ScreenOnBlock {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> texture = testsupport::townFixtureTexture();
    GptTexture* textures[1] = {};
    TiLayout* layout = nullptr;

    ScreenOnBlock(const testsupport::TiLayoutPlan& plan, TiScreenCallback callback, void* work)
        : bytes(testsupport::buildTiLayout(plan))
    {
        textures[0] = gptCreateTextureDataTid("town", texture.data(), static_cast<std::uint32_t>(texture.size()));
        const TiBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1u, textures};
        layout = tiCreateLayoutOnBlock(block, 0, callback, reinterpret_cast<std::intptr_t>(work));
    }
    ~ScreenOnBlock()
    {
        tiDestroyLayout(layout);
        gptReleaseTexture(textures[0]);
        gptUpdateTextures();
    }
    void frame() const
    {
        beginFrame();
        tiLayoutUpdate(layout);
        tiLayoutAdvance(layout);
        benchPresent2D();
    }
};

bool prepare(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return false;
    }
    GameMemory::init();
    static const bool mounted = mountPictures();
    if (!mounted) {
        state.SkipWithError("the pictures could not be mounted");
        return false;
    }
    progReset();
    gameModeReset();
    gameModeGet().modeBits[27 >> 3] |= 1u << (27 & 7); // everything unlocked
    return true;
}

void CgViewerFrame(benchmark::State& state)
{
    if (!prepare(state))
        return;
    std::vector<testsupport::CgFields> cgs(15);
    for (auto& cg : cgs)
        cg = {{1, 0, 0, 0}, 1, "A CG", {"000701.tid", "", "", ""}};
    const std::vector<std::uint8_t> table = testsupport::cgFile(cgs);
    cgTableLoad(table.data(), static_cast<std::int32_t>(table.size()));
    CgGalleryWork* work = imageStillDictionaryCreateWork(nullptr);
    if (work == nullptr) {
        state.SkipWithError("the gallery could not be opened");
        return;
    }
    {
        ScreenOnBlock screen(testsupport::eventCgLayoutPlan(), imageStillDictionaryLayoutCallback, work);
        work->state = kCgViewer;
        work->frames = 0;
        for (int i = 0; i < 600 && work->fadedIn == 0; ++i)
            screen.frame();
        if (work->fadedIn == 0) {
            state.SkipWithError("the picture did not load");
        } else {
            float direction = 10.0f;
            auto frame = [&] {
                // Scrolled as a held key scrolls it, turning at either end.
                if (work->scrollX + direction > 980.0f || work->scrollX + direction < 0.0f)
                    direction = -direction;
                work->scrollX += direction;
                screen.frame();
            };
            for (int i = 0; i < kWarmFrames; ++i)
                frame();
            timeAgainstBareFrame(state, frame);
        }
        work->closing = 1;
    }
    cgTableReset();
}
BENCHMARK(CgViewerFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

void PresentDictionaryFrame(benchmark::State& state)
{
    if (!prepare(state))
        return;
    std::vector<testsupport::ItemDefinitionFields> items(340);
    std::vector<std::uint16_t> list;
    std::vector<testsupport::PresentFields> reactions;
    for (int i = 0; i < kPresents; ++i) {
        const auto id = static_cast<std::uint16_t>(101 + i);
        items[id].name = "Present " + std::to_string(id);
        items[id].text = "What the present is, and who would like it best of all.";
        list.push_back(id);
        testsupport::PresentFields row;
        row.key = id;
        for (int j = 1; j <= 9; ++j)
            row.values[j] = static_cast<std::uint16_t>((i + j) % 5);
        reactions.push_back(row);
    }
    const std::vector<std::uint8_t> definitions = testsupport::itemDefinitionFile(items);
    const std::vector<std::uint8_t> presents = testsupport::presentFile(reactions);
    const std::vector<std::uint8_t> entries = testsupport::presentListFile(list);
    itemLoadDefinitions(definitions.data(), static_cast<std::int32_t>(definitions.size()));
    itemLoadPresents(presents.data(), static_cast<std::int32_t>(presents.size()));
    presentListLoad(entries.data(), static_cast<std::int32_t>(entries.size()));
    PresentDictionaryWork* work = presentDictionaryCreateWork(nullptr);
    if (work == nullptr) {
        state.SkipWithError("the dictionary could not be opened");
        return;
    }
    {
        ScreenOnBlock screen(testsupport::presentDictionaryLayoutPlan(), presentDictionaryLayoutCallback, work);
        for (int i = 0; i < 600 && !gptTextureIsDrawable(presentDictionaryGetPicture()); ++i)
            screen.frame();
        if (!gptTextureIsDrawable(presentDictionaryGetPicture())) {
            state.SkipWithError("the picture did not load");
        } else {
            for (int i = 0; i < kWarmFrames; ++i)
                screen.frame();
            timeAgainstBareFrame(state, [&screen] { screen.frame(); });
            state.counters["rows"] = work->rowCount;
        }
        work->closing = 1;
    }
    presentListReset();
}
BENCHMARK(PresentDictionaryFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace
