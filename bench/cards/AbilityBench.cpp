// Ability executors on a full field (21 units: player 0's on columns 0..3,
// player 1's on the other three), one per executor family, against a frame's
// share of 1 ms: a parameter block's plain operation and its push, a unit
// executor that sends every unit off the field, a player type, and the
// hand, discard and deck types. The baseline beside them is a bare look-up
// of the 21 cells. Pattern 20 (the whole field) is walked in all three
// visiting orders, in targets per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "FrameFigures.h"
#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/CardDataBaseWriter.h"

namespace {

void installTable(int id, const std::vector<std::uint8_t>& file)
{
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(file.size(), "bench"));
    std::memcpy(image, file.data(), file.size());
    dbInstallTableImage(id, image, file.size());
}

// Eight cards and one ability record per benchmark (key 1), installed anew.
bool setUpDatabase()
{
    static const bool made = [] {
        GameMemory::init();
        if (!dbCreateCore())
            return false;
        testsupport::Tables t;
        for (std::uint32_t row = 0; row < 8; ++row) {
            testsupport::CardPlan c;
            c.key = row + 1;
            c.id = 100000 * (row % 4 + 1) + row;
            c.race = c.aura = static_cast<std::uint8_t>(row % 4 + 1);
            c.type = 3;
            c.param = {10, 0, 5, 10, 1, 1, 1, 2};
            t.cards.push_back(c);
        }
        for (int id = 0; id < kDbTableCount; ++id)
            installTable(id, t.table(id));
        dbCoreSetup();
        return true;
    }();
    return made;
}

const std::uint8_t* installAbility(std::uint32_t type, std::int32_t p1, std::uint32_t flags, std::uint32_t index)
{
    testsupport::AbilityPlan a;
    a.key = 1;
    a.type = type;
    a.args = {static_cast<std::uint32_t>(p1), 0, 0};
    a.targetFlags = flags;
    a.targetIndex = index;
    installTable(kDbAbilityRoot, testsupport::abilityTable({a}));
    return dbFindAbilityRoot(1);
}

// A fresh battle with both fields full and ten cards in every list.
void setUpBattle()
{
    batCreateMainData();
    for (int p = 0; p < 2; ++p) {
        BattlePlayerData* player = batGetPlayerData(p);
        batSetController(player, p == 0 ? kBattleHuman : kBattleNpc);
        const BattleRule rule = batPlayerDefaultRule();
        batStoreRule(player, &rule);
        batInitStatus(batGetStatusOf(p), p);
        for (std::uint32_t i = 0; i < 8; ++i) {
            const BattleCardEntry e{dbGetCardRootId(dbGetCardRootData(i)), i, 0};
            batAddCard(batGetDeck(player), &e);
            batAddCard(batGetHandOf(p), &e);
            batAddCard(batGetDiscardOf(p), &e);
        }
    }
    batInitPopupPool();
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 3; ++r) {
            const int p = c < 4 ? 0 : 1;
            const int own = p == 0 ? c : 6 - c;
            BattleField* field = batGetFieldOf(p);
            BattleUnit* unit = batGetFreeUnit(field);
            const std::uint32_t row = static_cast<std::uint32_t>(c + r) % 8;
            const BattleCardEntry e{dbGetCardRootId(dbGetCardRootData(row)), row, 0};
            batSetUnitFromCard(unit, &e);
            batSetUnitCell(unit, own, r, false);
            batSetUnitSide(unit, p);
            batSetFieldCell(field, own, r, unit);
        }
}

AbilityWork* prepare(const std::uint8_t* ability)
{
    AbilityWork* work = batGetAbilityWork();
    batAbilityClear(work);
    work->ability = ability;
    work->trigger = kAbilitySummon;
    work->column = 3;
    work->row = 1;
    work->type = batAbilityWorkParams(work, &work->params[0], &work->params[1], &work->params[2]);
    if (work->type < kAbilityUnitTypes)
        batAbilityCountTargets(work);
    return work;
}

struct Family {
    const char* name;
    std::uint32_t type;
    std::int32_t p1;
    std::uint32_t flags;
    void (*choose)(AbilityWork*);
};

void noChoice(AbilityWork*) {}

// Arg: 0 the baseline, then each family.
const Family kFamilies[] = {
    {"baseline: 21-cell look-up", 0, 0, 0, noChoice},
    {"block 1 raise all (8)", 8, 3, 0x3, noChoice},
    {"block 1 push (31)", 31, 3, 0x3, noChoice},
    {"unit executor: to the deck (271)", 271, 0, 0x3, noChoice},
    {"player: mana (290)", 290, 3, 0x3, noChoice},
    {"hand: to the discard pile (304)", 304, 5, 0x4001, batProcAbiHandSelectRandom},
    {"discard: to the deck (311)", 311, 5, 0x8001, batProcAbiDiscardSelectRandom},
    {"deck: draw (312)", 312, 5, 0x2001, noChoice},
};

void BM_AbilityExecutor(benchmark::State& state)
{
    if (!setUpDatabase()) {
        state.SkipWithError("database");
        return;
    }
    const Family& family = kFamilies[state.range(0)];
    const std::uint8_t* ability = installAbility(family.type, family.p1, family.flags, 20);
    mgsRandTestSeed(7);
    FrameFigures figures;
    std::int64_t sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setUpBattle();
        AbilityWork* work = state.range(0) == 0 ? nullptr : prepare(ability);
        state.ResumeTiming();
        if (work == nullptr) {
            for (int c = 0; c < 7; ++c)
                for (int r = 0; r < 3; ++r)
                    sink += batGetFieldUnit(c, r) != nullptr;
        } else {
            // The family's choice (step 2) and its executor (step 12).
            family.choose(work);
            sink += batAbilityExec(work);
        }
        benchmark::DoNotOptimize(sink);
    }
    figures.report(state);
    state.SetLabel(family.name);
    batDeleteMainData();
}
BENCHMARK(BM_AbilityExecutor)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// Pattern 20 on the full field in order 0, 1 and 2: targets per second.
void BM_Pattern20(benchmark::State& state)
{
    if (!setUpDatabase()) {
        state.SkipWithError("database");
        return;
    }
    const std::uint8_t* ability = installAbility(1, 0, 0x3, 20);
    setUpBattle();
    AbilityWork* work = prepare(ability);
    using Next = int (*)(AbilityWork*, AbilityTargetIter*);
    const Next orders[3] = {batAbilityNextTarget, batAbilityNextTargetBack, batAbilityNextTargetLow};
    const Next next = orders[state.range(0)];
    std::int64_t targets = 0;
    for (auto _ : state) {
        AbilityTargetIter iter = batAbilityTargetIter(work);
        while (next(work, &iter) == 1)
            ++targets;
        benchmark::DoNotOptimize(iter.current);
    }
    state.counters["targets"] = benchmark::Counter(static_cast<double>(targets), benchmark::Counter::kIsRate);
    batDeleteMainData();
}
BENCHMARK(BM_Pattern20)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);

} // namespace
