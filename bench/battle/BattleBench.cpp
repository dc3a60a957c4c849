// Headless battle steps: one attack through the whole protocol (resolve,
// result loop, finish) on one target and on eight, between characters that
// hold 300 skills each, with a presentation port that only counts; and a
// 50-attack enemy phase against its goal of 2 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "GameLayer/battle/Battle.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// World fills the skill and tuning tables, swaps in the counting port and seeds the random
// generator; its helpers then dress up the game's own player and character slots as fighters. Both
// benchmarks build a World first and pass those fighters to step, which drives the one shared
// battle object. Tables, port, characters and battle are global state, so the benchmarks rely on
// the set-up World makes before the timed loop.
class CountingPort : public PresentationPort {
public:
    void textLogLine(int, const std::vector<LogArg>&) override { ++count; }
    void voice(VoiceSource, int, int, int) override { ++count; }
    void efcPlaySkillHit(std::int64_t, int, const CHR_BASE*, const CHR_BASE*, int) override { ++count; }
    long count = 0;
};

// Skills 1..400, each with an ability key of its own beyond the ones the
// battle reads, so every ability lookup walks a whole 300-skill list.
struct World {
    // Records are 616 bytes and indexed by id, so 401 of them cover ids 0 to 400; record 0 stays
    // zeroed.
    std::vector<std::uint8_t> skills = std::vector<std::uint8_t>(616 * 401);
    std::vector<float> params = std::vector<float>(1000);
    CountingPort port;
    PresentationPort* previous = nullptr;

    World()
    {
        // The key sits at byte 358 of its record: id 1 puts key 1001 at offset 616 + 358 = 974,
        // and id 400 gets key 1400.
        for (int id = 1; id <= 400; ++id) {
            std::uint16_t key = static_cast<std::uint16_t>(1000 + id);
            std::memcpy(&skills[static_cast<std::size_t>(id) * 616 + 358], &key, 2);
        }
        skillTable().Load(skills.data(), skills.size());
        params[49] = 2;
        params[53] = 3;
        params[95] = 10;
        params[284] = 10;
        params[165] = 1000;
        params[88] = params[89] = params[90] = 300;
        for (int n : {55, 56, 57, 96, 106, 116})
            params[static_cast<std::size_t>(n)] = 1000;
        // The size is in bytes, not entries: 1000 floats make 4000. Entries not set above stay 0.
        paramLoadTable(params.data(), static_cast<std::int32_t>(params.size() * sizeof(float)));
        previous = presentationInstall(&port);
        dunMapReset();
        mgsRandTestSeed(5);
    }
    ~World()
    {
        // This body runs before the members are destroyed, so the global port is switched back
        // while the counting one still exists.
        presentationInstall(previous);
        mgsRandTestReset();
    }

    // The ids are distinct because 300 is below 400. Offset 0 gives ids 1 to 300 and offset 50
    // gives 51 to 350, so the two sides share 250 skills.
    static void fill(CHR_BASE& chr, int skillOffset)
    {
        chr.SetCapacity(300);
        for (int i = 0; i < 300; ++i)
            chr.AddSkill(static_cast<std::uint16_t>(1 + (i + skillOffset) % 400));
    }

    PC_CHR& player()
    {
        PC_CHR& p = *chrGetPlayer();
        p.SetKind(kChrPlayer);
        p.SetObjKind(1);
        p.SetBaseMaxHp(9999);
        p.SetAtk(50);
        p.SetDef(20);
        p.hitMode = 1;
        p.SetFaction(1);
        fill(p, 0);
        return p;
    }

    static CHR_BASE& enemy(int slot)
    {
        CHR_BASE& e = *mapGetChrSlot(slot);
        // Slots outlive a World, so the assignment drops what an earlier run left before the
        // fields are set.
        e = CHR_BASE();
        e.SetKind(kChrEnemy);
        e.SetObjKind(3);
        e.SetBaseMaxHp(1'000'000'000);
        e.SetAtk(30);
        e.SetDef(1);
        e.hitMode = 1;
        e.SetFaction(1);
        e.cellX = static_cast<std::int16_t>(slot % 8);
        e.cellZ = 3;
        fill(e, 50);
        return e;
    }
};

// Every target is resolved before the results are applied once: eight targets mean eight Resolve
// calls but a single ApplyResults.
void step(CHR_BASE& attacker, CHR_BASE* const* targets, int count)
{
    CBattle& b = battleGet();
    b.SetAttackKind(kBattleAttack);
    for (int i = 0; i < count; ++i) {
        b.SetParticipants(&attacker, targets[i], attacker.cellX, attacker.cellZ, targets[i]->cellX, targets[i]->cellZ);
        b.Resolve();
    }
    b.ApplyResults(1);
    b.SetActive(0);
}

void BM_PlayerAttack(benchmark::State& state)
{
    World world;
    PC_CHR& p = world.player();
    const int targets = static_cast<int>(state.range(0));
    std::vector<CHR_BASE*> foes;
    for (int i = 0; i < targets; ++i)
        foes.push_back(&World::enemy(i));
    for (auto _ : state) {
        // Refilled inside the timing, so damage does not build up over the iterations.
        for (CHR_BASE* e : foes)
            e->SetHp(1'000'000'000, 0);
        step(p, foes.data(), targets);
    }
    // An iteration counts as one step whether it hits one target or eight.
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(world.port.count);
}
BENCHMARK(BM_PlayerAttack)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// Fifty enemies attack the player once each: one enemy phase (goal: under 2 ms).
void BM_EnemyPhase50(benchmark::State& state)
{
    World world;
    PC_CHR& p = world.player();
    p.cellX = 4;
    p.cellZ = 4;
    std::vector<CHR_BASE*> foes;
    for (int i = 0; i < 50; ++i)
        foes.push_back(&World::enemy(i));
    // step expects an array of pointers; the address of this one serves as an array of length 1.
    CHR_BASE* target = &p;
    for (auto _ : state) {
        for (CHR_BASE* e : foes) {
            // HP and state are reset before each of the fifty attacks, so no attack inherits the
            // effects of the one before.
            p.SetHp(9999, 0);
            p.SetState(0);
            step(*e, &target, 1);
        }
    }
    state.counters["phases/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(world.port.count);
}
// In this unit the 2 ms goal reads as 2000.
BENCHMARK(BM_EnemyPhase50)->Unit(benchmark::kMicrosecond);

} // namespace
