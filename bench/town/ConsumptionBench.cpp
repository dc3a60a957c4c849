// The item consumption screen's list of the presents tab built from a full
// storage of 800 entries and a full bag of 24 (every entry a present, ids in
// falling order so that the sort moves every entry), with its sort
// ("build_us", held against 1 ms), against a bare walk of the same
// entries that reads each record and its definition's kind ("walk_us").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/myRoom/ItemConsumptionList.h"
#include "support/ItemTableWriter.h"

namespace {

struct Fixture {
    ItemBoxStorage<800> storage;
    ItemBoxStorage<24> bag;
    std::vector<std::uint8_t> definitions;
    Fixture()
    {
        std::vector<testsupport::ItemDefinitionFields> rows(900);
        for (auto& row : rows)
            row.kind = 21;
        definitions = testsupport::itemDefinitionFile(rows);
        itemLoadDefinitions(definitions.data(), static_cast<std::int32_t>(definitions.size()));
        for (int i = 0; i < 800; ++i)
            storage.box.AddById(static_cast<std::uint16_t>(850 - i), true, 1);
        for (int i = 0; i < 24; ++i)
            bag.box.AddById(static_cast<std::uint16_t>(880 - i), true, 1);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void ConsumptionList(benchmark::State& state)
{
    Fixture& f = fixture();
    static ::ConsumptionList list;
    const bool bare = state.range(0) == 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (bare) {
            int sum = 0;
            for (ItemBox* box : {&f.storage.box, &f.bag.box})
                for (int i = 0; i < box->GetLength(); ++i)
                    sum += itemGetDefinition(box->GetItem(i)->id).GetKind() + box->GetCount(i);
            benchmark::DoNotOptimize(sum);
        } else {
            consumptionBuildList(&list, 0, &f.storage.box, &f.bag.box, nullptr);
            benchmark::DoNotOptimize(list.count);
        }
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters[bare ? "walk_us" : "build_us"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(ConsumptionList)->Arg(0)->Arg(1);

} // namespace
