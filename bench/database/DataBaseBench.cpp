// The card layer's database: a card found by id through the card-id index
// against a scan of the table by key (1,000 cards), an event found by id and
// the event list rebuilt over 2,000 events, and a sort of 1,000 cards by name.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "GameLayer/system/ImageFields.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/CardDataBaseWriter.h"

namespace {

using namespace testsupport;

constexpr int kCards = 1000;
constexpr int kEvents = 2000;

// Spreads the ids over eight leading digits: card 7 is 800007 and card 8 is 100008, so ids don't
// rise with the key. They stay unique because i is below 1000 and fills the last three digits.
std::uint32_t cardId(int i) { return static_cast<std::uint32_t>(100000 * (1 + i % 8) + i); }

// Copies the table into a block from GameMemory and gives the database that copy, so the caller's
// vector may go away afterwards. The block is not freed here.
void install(int id, const std::vector<std::uint8_t>& file)
{
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(file.size(), "bench"));
    std::memcpy(image, file.data(), file.size());
    dbInstallTableImage(id, image, file.size());
}

// The lambda runs once per process, and every benchmark here shares its tables. A failure is
// remembered too, so each benchmark then skips itself.
bool setUp()
{
    static const bool ready = [] {
        GameMemory::init();
        if (!dbCreateCore())
            return false;
        Tables t;
        // Keys start at 0 with no blank record in front, so the card count checked at the end is
        // exactly kCards. The name numbers are a shuffle without repeats, since 7919 shares no
        // factor with 1000: cards 1, 2 and 3 get 919, 838 and 757.
        for (int i = 0; i < kCards; ++i) {
            CardPlan c;
            c.key = static_cast<std::uint32_t>(i);
            c.id = cardId(i);
            c.rarity = static_cast<std::uint8_t>(1 + (i * 7) % 16);
            // Names that share long beginnings, as a card list's do.
            c.sortName = "CARD_" + std::to_string((i * 7919) % kCards);
            t.cards.push_back(c);
        }
        // A blank record comes first, then world 1, which every event below names.
        t.worlds = {{}, {.id = 1}};
        for (int i = 0; i < kEvents; ++i) {
            EventPlan e;
            e.id = static_cast<std::uint32_t>(i + 1);
            e.kind = static_cast<std::uint32_t>(1 + i % 8);
            e.place = static_cast<std::uint32_t>(1 + i % 7);
            e.world = 1;
            e.conditions[0] = Clause{3, static_cast<std::uint32_t>(i % 256), 1, static_cast<std::uint32_t>(i % 3)};
            e.conditions[1] = Clause{1, static_cast<std::uint32_t>(i % 2048), 0};
            t.events.push_back(e);
        }
        // All the tables go in, also those left unfilled above, before dbCoreSetup works on them.
        for (int id = 0; id < kDbTableCount; ++id)
            install(id, t.table(id));
        dbCoreSetup();
        return dbGetCardRootCount() == kCards && dbGetEventRootCount() == kEvents;
    }();
    return ready;
}

// What a lookup without the index does: read every record's id.
const std::uint8_t* scanForCard(std::uint32_t id)
{
    std::uint32_t count = dbGetCardRootCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        // The id is read straight from byte 4 of the record.
        const std::uint8_t* card = dbGetCardRootData(i);
        if (image::get<std::uint32_t>(card, 4) == id)
            return card;
    }
    return nullptr;
}

void BM_CardById_Index(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("set-up failed");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbGetCardRootById(cardId(i)));
        // 389 shares no factor with 1000, so the walk 0, 389, 778, 167 reaches every card once
        // before it repeats. Over a full round the scan reads about 500 records per lookup.
        i = (i + 389) % kCards;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardById_Index);

void BM_CardById_KeyScan(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("set-up failed");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanForCard(cardId(i)));
        // The same walk as in the index benchmark, so both look up the same ids in the same order.
        i = (i + 389) % kCards;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardById_KeyScan);

void BM_FindEventRoot(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("set-up failed");
    std::uint32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbFindEventRoot(id));
        // Steps through ids 1 to 2000 and wraps from 2000 to 1, so each lookup asks for an event
        // that exists.
        id = id % kEvents + 1;
    }
}
BENCHMARK(BM_FindEventRoot)->Unit(benchmark::kMicrosecond);

void BM_CreateEventList(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("set-up failed");
    for (auto _ : state)
        dbCreateEventList();
}
BENCHMARK(BM_CreateEventList)->Unit(benchmark::kMicrosecond);

void BM_SortByName(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("set-up failed");
    // The list is built before the loop and freed after it, which leaves only the sort in the
    // timing. Each pass starts from the list as the previous one left it.
    dbCardSortListBuildAll();
    for (auto _ : state)
        dbCardSortListSortAll(9, 1);
    dbCardSortListFreeAll();
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMicrosecond);

} // namespace
