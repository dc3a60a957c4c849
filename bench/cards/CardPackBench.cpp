// The card pack screens as the player sees them, drawn into the 1920 x 1080
// target on this machine's OpenGL (llvmpipe here) and shown, each against
// the bare frame (cleared and shown, nothing drawn) timed in the same loop,
// frame by frame:
//   PackListFrame: the pack list of the shop running, three series of five
//     packs, the centre row with its neighbours' pictures, the arrows, the
//     back button and the name, price, series and money plates;
//   PackOpeningFrame: the five card views of a pack laid out face up and
//     the pack torn at its corner by a pull of (-100, 100) over them, with
//     the screen's windows.
// "frame_ms" and "baseline_ms" are medians of 300 frames each, held against
// half a 60 Hz frame ("target_ms").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "CardBenchFrame.h"
#include "FrameFigures.h"
#include "GameLayer/cards/VxCardPackOpen.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "support/CardDataBaseWriter.h"
#include "support/TidWriter.h"
#include "support/WindowMemory.h"

namespace {

constexpr int kSeries = 3, kPacksPerSeries = 5, kCards = 5;

// The sheets, the pack pictures (one per pack) and the cards' big pictures;
// their small pictures are the shared ones.
BenchFiles packFiles()
{
    BenchFiles files = benchCardSmallPictures();
    files.emplace_back("Shop/cardpack_sel00.tid", testsupport::buildArgbTid("sel", 512, 512, 255, 200, 180, 90));
    files.emplace_back("Shop/cardpack_open00.tid", testsupport::buildArgbTid("open", 512, 512, 255, 90, 180, 200));
    for (int pack = 1; pack <= kSeries * kPacksPerSeries; ++pack) {
        char path[32];
        std::snprintf(path, sizeof path, "CardPackage/%04d.tid", pack);
        files.emplace_back(path, testsupport::buildArgbTid("pack", 176, 224, 255, static_cast<std::uint8_t>(pack * 15),
                                                           120, 200));
    }
    for (int card = 1; card <= kCards; ++card) {
        char path[48];
        std::snprintf(path, sizeof path, "CardBig/m01_%03d_0.tid", card);
        files.emplace_back(path, testsupport::buildArgbTid("big", 256, 512, 255, static_cast<std::uint8_t>(60 + 30 * card),
                                                           200, 90));
    }
    return files;
}
[[maybe_unused]] const bool kPackFilesAdded = benchAddGameFiles(packFiles());

// Five cards; three series of five packs, each pack of the five cards.
bool makeTables()
{
    testsupport::Tables t;
    t.cards.push_back({});
    for (int i = 1; i <= kCards; ++i) {
        testsupport::CardPlan c = testsupport::drawnCardPlan();
        c.key = static_cast<std::uint32_t>(i);
        c.id = static_cast<std::uint32_t>(100000 + i);
        c.name = "Card" + std::to_string(i);
        c.picture = static_cast<std::uint32_t>(10000 + 10 * i);
        t.cards.push_back(c);
    }
    t.packs.push_back({});
    for (int s = 0; s < kSeries; ++s)
        for (int p = 0; p < kPacksPerSeries; ++p) {
            testsupport::PackPlan pack;
            pack.id = static_cast<std::uint32_t>(1 + s * kPacksPerSeries + p);
            pack.name = "Pack" + std::to_string(pack.id);
            pack.seriesByte = static_cast<std::uint8_t>(s);
            pack.seriesNumber = pack.id;
            pack.draws = kCards;
            pack.dupLimit = 1;
            pack.price = 300;
            for (int c = 1; c <= kCards; ++c)
                pack.pairs.emplace_back(static_cast<std::uint32_t>(100000 + c), 20u);
            t.packs.push_back(pack);
        }
    t.series = {{1, "Red"}, {2, "Green"}, {3, "Blue"}};
    return benchMakeDatabase(t);
}

// The common work with filled sheets, the window system, the tables and pictures.
bool setUp(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return false;
    }
    GameMemory::init();
    static testsupport::WindowMemory memory(8u << 20);
    if (!benchMountGame() || !makeTables() ||
        (wndWork() == nullptr && (!memory.create() || !memory.startWindowSystem()))) {
        dbCoreRelease();
        state.SkipWithError("the pictures, the tables or the window system could not be made");
        return false;
    }
    dbAddMoney(123456);
    VxMain();
    return true;
}

void tearDown()
{
    for (int i = 0; i < 30; ++i) // the closed windows go
        wndUpdateAll(60.0f);
    VxMainRelease();
    gptUpdateTextures();
    dbCoreRelease();
}

void PackListFrame(benchmark::State& state)
{
    if (!setUp(state))
        return;
    VxCardPackList list{};
    list.Init();
    list.Load();
    for (int i = 0; i < 600 && !VxCardPackList::IsReady(); ++i)
        benchBeginFrame2D(), benchPresent2D();
    list.Open(0);
    auto frame = [&list] {
        benchBeginFrame2D();
        list.Update();
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        list.Draw();
        wndDrawAll(60.0f);
        benchPresent2D();
    };
    for (int i = 0; i < 60 && list.state != 1; ++i)
        frame();
    if (list.state != 1) {
        state.SkipWithError("the list never opened");
    } else {
        benchTimeAgainstBareFrame(state, frame);
        state.counters["series"] = list.column.count;
    }
    list.Release();
    tearDown();
}
BENCHMARK(PackListFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

void PackOpeningFrame(benchmark::State& state)
{
    if (!setUp(state))
        return;
    static VxCardPackOpen screen{};
    screen.Init();
    screen.Load();
    for (int i = 0; i < 600 && !screen.IsReady(); ++i)
        benchBeginFrame2D(), benchPresent2D();
    screen.list.selected = dbGetCardPacRootByIndex(1);
    screen.DrawCards();
    // Laid out in the row of the reveal, face up.
    for (std::int32_t i = 0; i < screen.cardCount; ++i) {
        VxCardView& card = screen.cards[i];
        card.SetShown(true);
        card.SetPos(120.0f + 180.0f * static_cast<float>(i), 304.0f);
        card.SetFace(0);
        card.SetAlpha(1.0f);
    }
    GptTexture* picture = vxCardPackPicture(dbGetCardPacSeriesNumber(screen.list.GetSelected()));
    auto frame = [picture] {
        benchBeginFrame2D();
        for (std::int32_t i = 0; i < screen.cardCount; ++i)
            screen.cards[i].Draw(0);
        vxDrawTornPack(picture, kVxPackTearX, kVxPackTearY, kVxPackTearScale, 1.0f, -100.0f, 100.0f);
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        wndDrawAll(60.0f);
        benchPresent2D();
    };
    if (screen.cardCount != kCards) {
        state.SkipWithError("the pack gave fewer than five cards");
    } else {
        benchTimeAgainstBareFrame(state, frame);
        state.counters["cards"] = screen.cardCount;
    }
    screen.Release();
    tearDown();
}
BENCHMARK(PackOpeningFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace
