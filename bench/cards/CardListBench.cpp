// The card gallery's list fill over 3,000 cards (every card the owned
// counts can hold owned): all cards sorted by name, and sorted by rarity
// with one card per picture, against the 16.7 ms of one frame. A fill with
// no card held stands beside them as the baseline: the sort list built,
// sorted and walked with nothing added.
//
// The sort by name alone over the 3,000 cards: the sort lists' stable sort
// over values read once, beside the insertion into the chain they used
// before (each card walked in from the chain's head) as its baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrameFigures.h"
#include "GameLayer/cards/Utility/VxCardList.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "support/CardDataBaseWriter.h"
#include "support/TiLayoutWriter.h"

namespace {

constexpr int kListCards = 3000;

std::vector<std::uint8_t> g_listBlock;
TiLayout* g_listLayout = nullptr;
TiListControl* g_list = nullptr;

void installTable(int id, const std::vector<std::uint8_t>& file)
{
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(file.size(), "bench"));
    std::memcpy(image, file.data(), file.size());
    dbInstallTableImage(id, image, file.size());
}

// The cards in a database of their own (released after each benchmark), and
// the list control, made once.
bool setUpList()
{
    GameMemory::init();
    if (!dbCreateCore())
        return false;
    {
        testsupport::Tables t;
        for (int i = 0; i < kListCards; ++i) {
            testsupport::CardPlan c;
            c.key = static_cast<std::uint32_t>(i);
            c.id = static_cast<std::uint32_t>(100000 * (1 + i % 8) + i);
            c.rarity = static_cast<std::uint8_t>(1 + (i * 7) % 16);
            c.race = static_cast<std::uint8_t>(1 + i % 8);
            c.picture = static_cast<std::uint32_t>(10000 + 10 * (i / 3)); // three cards a picture
            c.sortName = "CARD_" + std::to_string((i * 7919) % kListCards);
            t.cards.push_back(c);
        }
        for (int id = 0; id < kDbTableCount; ++id)
            installTable(id, t.table(id));
        dbCoreSetup();
    }
    static const bool listMade = [] {
        testsupport::TiLayoutPlan plan;
        testsupport::TiListPlan params;
        plan.part("CardList", 24).params = testsupport::tiListParams(params);
        plan.part("Item", testsupport::kTiGroupKind, 0);
        g_listBlock = testsupport::buildTiLayout(plan);
        const TiBlock block{g_listBlock.data(), static_cast<std::uint32_t>(g_listBlock.size()), 0, nullptr};
        g_listLayout = tiCreateLayoutOnBlock(block, 0, nullptr, 0);
        g_list = tiGetListControl(tiFindLayoutPart(g_listLayout, "CardList"), 3001, sizeof(VxCardListItem));
        return g_list != nullptr;
    }();
    return listMade && dbGetCardRootCount() == kListCards;
}

void ownEvery(std::int32_t n)
{
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(kListCards); ++i)
        dbAddOwnedCount(dbGetCardRootId(dbGetCardRootData(i)), n);
}

// arg 0: baseline, nothing held; 1: sorted by name; 2: by rarity, one per picture.
void BM_CardListFill(benchmark::State& state)
{
    if (!setUpList()) {
        dbCoreRelease();
        return state.SkipWithError("set-up failed");
    }
    const auto variant = state.range(0);
    ownEvery(variant == 0 ? -99 : 1);
    dbSetConfigFlag(9, 1);
    dbSetConfigFlag(1, 0);
    std::int32_t listed = 0;
    FrameFigures figures;
    for (auto _ : state) {
        listed = variant == 2 ? VxCardListFill(g_list, 1, 0, true, kVxCardListAll, 0)
                              : VxCardListFill(g_list, 9, 0, false, kVxCardListAll, 0);
        benchmark::DoNotOptimize(listed);
    }
    figures.report(state);
    state.counters["listed"] = listed;
    state.counters["frame_us"] = 16667;
    dbCoreRelease();
}
BENCHMARK(BM_CardListFill)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The baseline: the sort the lists had before, each node inserted into the
// chain after a walk from its head (quadratic in the cards), values read once.
void insertionSortByName(DbSortList* list, int order)
{
    list->head = DbNode{};
    list->tail = DbNode{};
    list->head.next = &list->tail;
    list->tail.previous = &list->head;
    std::vector<const char*> names(list->capacity);
    for (std::uint16_t i = 0; i < list->capacity; ++i) {
        const char* name = dbGetCardRootSortName(dbGetCardRootData(list->nodes[i].key));
        names[i] = name != nullptr ? name : "";
    }
    for (std::uint16_t i = 0; i < list->capacity; ++i) {
        DbNode* node = &list->nodes[i];
        if (node->key == 0)
            continue;
        DbNode* at = list->head.next;
        while (at != &list->tail) {
            const int c = std::strcmp(names[i], names[static_cast<std::size_t>(at - list->nodes)]);
            if (order == 1 ? c < 0 : c > 0)
                break;
            at = at->next;
        }
        node->next = at;
        node->previous = at->previous;
        at->previous->next = node;
        at->previous = node;
    }
}

std::vector<std::uint32_t> chainOrder(const DbSortList* list)
{
    std::vector<std::uint32_t> rows;
    for (const DbNode* node = dbCardSortListFirst(list); node != nullptr; node = dbCardSortListNext(list, node))
        rows.push_back(node->key);
    return rows;
}

// arg 0: baseline, the former insertion sort; 1: the sort lists' sort. Both
// by name, ascending, over the 3,000 cards' sort list (built once).
void BM_CardSortByName(benchmark::State& state)
{
    if (!setUpList() || !dbCardSortListBuildAll()) {
        dbCoreRelease();
        return state.SkipWithError("set-up failed");
    }
    DbSortList* list = dbGetCardSortList(1);
    insertionSortByName(list, 1);
    const std::vector<std::uint32_t> before = chainOrder(list);
    dbCardSortListSort(list, 9, 1);
    if (chainOrder(list) != before || before.size() != static_cast<std::size_t>(kListCards - 1)) {
        dbCoreRelease();
        return state.SkipWithError("the two sorts disagree");
    }
    const bool baseline = state.range(0) == 0;
    for (auto _ : state) {
        if (baseline)
            insertionSortByName(list, 1);
        else
            dbCardSortListSort(list, 9, 1);
        benchmark::DoNotOptimize(list->head.next);
    }
    state.counters["cards"] = static_cast<double>(before.size());
    state.counters["frame_us"] = 16667;
    dbCardSortListFreeAll();
    dbCoreRelease();
}
BENCHMARK(BM_CardSortByName)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
