// A page of the card gallery as the player sees it: the gallery's own layout
// callback over its layout (a grid of 5 x 3 cards of the 60 held, each a
// small picture read from the GAME archive through the gallery's texture
// cache, the status panel of the cursor card, the kind text and buttons),
// drawn into the 1920 x 1080 target on this machine's OpenGL (llvmpipe here)
// and shown. BareLayout beside it is the same layout on a callback that does
// nothing (cells only): what the gallery adds is the difference. "frame_ms"
// is the median of 300 frames, held against a 60 Hz frame ("vsync_ms").
//
// The gallery is opened as the player's-cards dialog with no task tree, so
// its layout file is never loaded and its work waits for a poll; the layout
// is then made on a block with the gallery's callback, as the loader would
// build it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchDevice.h"
#include "CardBenchFrame.h"
#include "FrameFigures.h"
#include "GameLayer/cards/CardGallery/CardGallery.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardScreenLayouts.h"
#include "support/TidWriter.h"

namespace {

constexpr int kHeldCards = 60;
constexpr int kFrames = 300;
constexpr int kWarmFrames = 120; // the pictures in and uploaded

std::int32_t bareCallback(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*) { return 0; }

// The small picture of every card.
[[maybe_unused]] const bool kPicturesAdded = benchAddGameFiles(benchCardSmallPictures());

// 60 held cards of every race, aura and type, a picture each.
bool makeCards()
{
    if (!dbCreateCore())
        return false;
    testsupport::Tables t;
    t.cards.push_back({});
    for (int i = 1; i <= kHeldCards; ++i) {
        testsupport::CardPlan c;
        c.key = static_cast<std::uint32_t>(i);
        c.id = static_cast<std::uint32_t>(100000 + i);
        c.name = "Card" + std::to_string(i);
        c.race = static_cast<std::uint8_t>(1 + i % 8);
        c.aura = static_cast<std::uint8_t>(1 + i % 4);
        c.type = static_cast<std::uint8_t>(1 + i % 4);
        c.rarity = static_cast<std::uint8_t>(1 + i % 5);
        c.level = 1;
        c.param = {static_cast<std::uint8_t>(10 + i % 20), 0, 5, 20, 2, 1, 1, static_cast<std::uint8_t>(i % 6)};
        c.skills = {static_cast<std::uint16_t>(i % 3), 0, 4, 0};
        c.picture = static_cast<std::uint32_t>(10000 + 10 * i);
        t.cards.push_back(c);
    }
    for (int id = 0; id < kDbTableCount; ++id)
        benchInstallTable(id, t.table(id));
    dbCoreSetup();
    for (int i = 1; i <= kHeldCards; ++i)
        dbAddOwnedCount(static_cast<std::uint32_t>(100000 + i), 1 + i % 3);
    return dbGetCardRootCount() == kHeldCards + 1;
}

void GalleryPage(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GameMemory::init();
    if (!benchMountGame() || !makeCards()) {
        dbCoreRelease();
        state.SkipWithError("the cards or their pictures could not be made");
        return;
    }
    VxMain();
    VxMainWork* common = VxMainGetWork();
    GptTexture* skin = filledTexture("skin", 1024, 1024, 1);
    GptTexture* parts = filledTexture("parts", 1024, 1024, 2);
    common->textures[kVxSkinTextureSlot] = skin;
    common->textures[kVxCardPartsSlot] = parts;

    const bool gallery = state.range(0) != 0;
    std::int32_t outCard = 0;
    CardGalleryMain(kGalleryOwned, &outCard, 0); // no task tree: the work alone
    CardGalleryWork* work = CardGalleryGetWork();
    const std::vector<std::uint8_t> bytes = testsupport::buildTiLayout(testsupport::cardGalleryPlan());
    const std::vector<std::uint8_t> cells = testsupport::cardScreenTexture();
    GptTexture* cellTexture = gptCreateTextureDataTid("cards", cells.data(), static_cast<std::uint32_t>(cells.size()));
    GptTexture* textures[1] = {cellTexture};
    const TiBlock block{const_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), 1u, textures};
    TiLayout* layout = gallery && work != nullptr
                           ? tiCreateLayoutOnBlock(block, 0, CardGallery_CallbackFunc, reinterpret_cast<std::intptr_t>(work))
                           : tiCreateLayoutOnBlock(block, 0, bareCallback, 0);
    if (layout == nullptr || (gallery && (work == nullptr || work->list == nullptr))) {
        state.SkipWithError("the gallery's layout could not be made");
    } else {
        auto frame = [layout] {
            fsoPump();
            gptFrameReset();
            gptSetRenderPass(kGptMode2D, 3);
            gptSetDefaultScreenSpace();
            tiLayoutUpdate(layout);
            tiLayoutAdvance(layout);
            benchPresent2D();
        };
        for (int i = 0; i < kWarmFrames; ++i)
            frame();
        std::vector<double> frameMs;
        const FrameFigures figures;
        for (auto _ : state) {
            frameMs.clear();
            for (int i = 0; i < kFrames; ++i) {
                const auto start = std::chrono::steady_clock::now();
                frame();
                frameMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
        figures.report(state, kFrames);
        state.counters["frame_ms"] = benchMedian(frameMs);
        state.counters["vsync_ms"] = 1000.0 / 60.0;
        if (gallery)
            state.counters["listed"] = work->list->count;
    }
    tiDestroyLayout(layout);
    while (CardGalleryPoll() == 1) // the work goes with the poll
        ;
    gptReleaseTexture(cellTexture);
    common->textures[kVxSkinTextureSlot] = nullptr;
    common->textures[kVxCardPartsSlot] = nullptr;
    gptReleaseTexture(skin);
    gptReleaseTexture(parts);
    VxMainRelease();
    gptUpdateTextures();
    dbCoreRelease();
}
BENCHMARK(GalleryPage)->Arg(0)->Arg(1)->ArgName("gallery")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->UseRealTime();

} // namespace
