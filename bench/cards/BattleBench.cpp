// Whole headless battles of two NPCs on fixed seeds (battles per second,
// frames per battle) and one NPC decision on a full field with a ten-card
// hand (the target: under 1 ms), beside a baseline of one battle
// frame that does nothing (the battle task's idle state), in one process.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "FrameFigures.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleNpc.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/HeadlessBattle.h"
#include "support/HeadlessBattleTables.h"

namespace {

bool setUpDatabase()
{
    static const bool made = [] {
        GameMemory::init();
        return dbCreateCore() && testsupport::installHeadlessBattleTables();
    }();
    return made;
}

// Arg: the first of four seeds of a North against South battle.
void BM_HeadlessBattle(benchmark::State& state)
{
    if (!setUpDatabase()) {
        state.SkipWithError("database");
        return;
    }
    std::uint32_t seed = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t frames = 0, battles = 0;
    FrameFigures figures;
    for (auto _ : state) {
        testsupport::HeadlessBattleOptions options;
        options.seed = seed + static_cast<std::uint32_t>(battles % 4);
        options.transcript = false;
        const testsupport::HeadlessBattleReport report =
            testsupport::runHeadlessNpcBattle(testsupport::kHeadlessNorth, testsupport::kHeadlessSouth, options);
        frames += report.frames;
        ++battles;
        benchmark::DoNotOptimize(report.resultCode);
    }
    figures.report(state);
    state.counters["battles_per_s"] = benchmark::Counter(static_cast<double>(battles), benchmark::Counter::kIsRate);
    state.counters["frames_per_battle"] = static_cast<double>(frames) / static_cast<double>(battles ? battles : 1);
    state.SetLabel("whole battle, 4 fixed seeds");
}
BENCHMARK(BM_HeadlessBattle)->Arg(101)->Unit(benchmark::kMillisecond);

// Both fields full (21 units) and ten cards in the NPC's hand, its program
// of five stages: attack, defense, aura, fusion, random.
void setUpFullField()
{
    BattleSetup setup{};
    setup.kind = kBattleKindNpcOnly;
    batSetupEnemyPlayer(&setup, 0, dbGetEnemyRootData(testsupport::kHeadlessNorth));
    batSetupEnemyPlayer(&setup, 1, dbGetEnemyRootData(testsupport::kHeadlessSouth));
    batSetUpBattle(&setup);
    for (int p = 0; p < 2; ++p)
        batInitStatus(batGetStatusOf(p), p);
    batGetStatus1()->mana = 20;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 3; ++r) {
            const int p = c < 4 ? 0 : 1;
            const int own = p == 0 ? c : 6 - c;
            BattleField* field = batGetFieldOf(p);
            BattleUnit* unit = batGetFreeUnit(field);
            const std::uint32_t row = static_cast<std::uint32_t>(c + r) % testsupport::kHeadlessCardCount;
            const BattleCardEntry e{dbGetCardRootId(dbGetCardRootData(row)), row, 0};
            batSetUnitFromCard(unit, &e);
            batSetUnitCell(unit, own, r, false);
            batSetUnitSide(unit, p);
            batSetFieldCell(field, own, r, unit);
        }
    for (std::uint32_t i = 0; i < 10; ++i) {
        const std::uint32_t row = i % testsupport::kHeadlessCardCount;
        const BattleCardEntry e{dbGetCardRootId(dbGetCardRootData(row)), row, 0};
        batAddCard(batGetHand1(), &e);
    }
    batSetCurrentPlayer(1);
}

// Arg 0: the baseline (one run of an idle state); 1: one NPC decision, from
// its entry to the dispatch of its play.
void BM_NpcDecision(benchmark::State& state)
{
    if (!setUpDatabase()) {
        state.SkipWithError("database");
        return;
    }
    setUpFullField();
    BattleMainData* battle = batGetMainData();
    std::vector<std::uint8_t> saved(sizeof(BattleMainData));
    std::memcpy(saved.data(), static_cast<void*>(battle), saved.size());
    SysState* machine = &batGetPartState()->state;
    const bool decide = state.range(0) == 1;
    std::int64_t frames = 0, decisions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(static_cast<void*>(battle), saved.data(), saved.size());
        batSetNextProc(battle, decide ? batProcNpcAi : batProcIdle);
        state.ResumeTiming();
        do {
            sysStateRun(machine, battle);
            ++frames;
        } while (decide && batGetCurrentProc() != batProcActionDispatch);
        ++decisions;
    }
    state.counters["states_per_run"] = static_cast<double>(frames) / static_cast<double>(decisions ? decisions : 1);
    state.SetLabel(decide ? "NPC decision: full field, 10-card hand" : "baseline: one idle state run");
    batDeleteMainData();
}
BENCHMARK(BM_NpcDecision)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

} // namespace
