// The deck editor's card stock over the collection's most, 800 owned cards:
// its renewal by mana and by name (each sorts the 800 card ids and refills
// the entries by a linear search of the kept copy), against the baseline of
// the same call that only rebuilds the shown list (key 10); and the stock's
// build from the owned list. Figures in microseconds, beside one 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "FrameFigures.h"
#include "GameLayer/cards/battle/DeckEdit.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/CardDataBaseWriter.h"

namespace {

constexpr int kStockCards = 800;

void installStockTable(int id, const std::vector<std::uint8_t>& file)
{
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(file.size(), "bench"));
    std::memcpy(image, file.data(), file.size());
    dbInstallTableImage(id, image, file.size());
}

// 801 card rows (row 0 the empty one), every card owned three times, and
// the stock built by card number with a 30-card deck beside it.
std::unique_ptr<DeckEditWork> setUpStock()
{
    GameMemory::init();
    dbCoreRelease();
    if (!dbCreateCore())
        return nullptr;
    testsupport::Tables t;
    t.cards.push_back({});
    for (int i = 1; i <= kStockCards; ++i) {
        testsupport::CardPlan c;
        c.key = static_cast<std::uint32_t>(i);
        c.id = static_cast<std::uint32_t>(100000 * (1 + i % 8) + i);
        c.rarity = static_cast<std::uint8_t>(1 + (i * 7) % 16);
        c.param = {1, 0, 1, 1, 1, 1, 1, static_cast<std::uint8_t>((i * 13) % 21)};
        c.sortName = "CARD_" + std::to_string((i * 7919) % kStockCards);
        t.cards.push_back(c);
    }
    for (int id = 0; id < kDbTableCount; ++id)
        installStockTable(id, t.table(id));
    dbCoreSetup();
    for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(kStockCards); ++i)
        dbAddOwnedCount(dbGetCardRootId(dbGetCardRootData(i)), 3);
    auto work = std::make_unique<DeckEditWork>();
    work->deckIndex = 0;
    for (int s = 0; s < 30; ++s)
        work->deck.cardIds[s] = dbGetCardRootId(dbGetCardRootData(static_cast<std::uint32_t>(1 + s * 7)));
    work->deck.count = 30;
    deckStockBuild(work.get(), 0, 1);
    return work;
}

// arg 0: baseline (key 10, the shown list only); 1: by mana; 2: by name.
void DeckStockRenewal(benchmark::State& state)
{
    std::unique_ptr<DeckEditWork> work = setUpStock();
    // Row 0 never enters a sort list and row 800 has no owned count: 799 entries.
    if (work == nullptr || work->stock.entryCount != static_cast<std::uint32_t>(kStockCards) - 1) {
        dbCoreRelease();
        return state.SkipWithError("set-up failed");
    }
    static constexpr int kKeys[3] = {kDeckSortKeepOrder, 2, 9};
    const int key = kKeys[state.range(0)];
    int order = 1;
    FrameFigures figures;
    for (auto _ : state) {
        deckDataStockRenewal(work.get(), key, order);
        order ^= 1; // each pass reorders
        benchmark::DoNotOptimize(work->stock.shownCount);
    }
    figures.report(state);
    state.counters["entries"] = work->stock.entryCount;
    state.counters["frame_us"] = 16667;
    dbCoreRelease();
}
BENCHMARK(DeckStockRenewal)->Arg(0)->Arg(1)->Arg(2)->ArgName("variant")->Unit(benchmark::kMicrosecond);

void DeckStockBuild(benchmark::State& state)
{
    std::unique_ptr<DeckEditWork> work = setUpStock();
    if (work == nullptr) {
        dbCoreRelease();
        return state.SkipWithError("set-up failed");
    }
    FrameFigures figures;
    for (auto _ : state) {
        deckStockBuild(work.get(), 2, 1);
        benchmark::DoNotOptimize(work->stock.entryCount);
    }
    figures.report(state);
    state.counters["entries"] = work->stock.entryCount;
    dbCoreRelease();
}
BENCHMARK(DeckStockBuild)->Unit(benchmark::kMicrosecond);

} // namespace
