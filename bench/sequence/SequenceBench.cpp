// One step of an action sequence (two display frames of the player) with
// 300 bound actors, six active tracks each: 110 character actors on the map
// slots and 190 effect actors; beside it the same step with no actor bound.
#include <benchmark/benchmark.h>

#include <vector>

#include "GameLayer/battle/ChrEveActors.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/QuietChrEvePort.h"

namespace {

testsupport::QuietChrEvePort g_port;

// A sequence whose only command lies far ahead: every step is the camera
// and the actor update.
std::vector<ChrEveCommand> farCommands()
{
    ChrEveCommand wait;
    wait.frame = 1 << 30;
    wait.opcode = 0;
    return {wait};
}

void startWithActors(const std::vector<ChrEveCommand>& commands, bool bound)
{
    GameMemory::init();
    chrEvePortInstall(&g_port);
    effectMgr().Reset();
    chrEveStart(chrEveGetPlayer(), commands.data(), static_cast<int>(commands.size()), nullptr, 0);
    // Past the start-up sub-states.
    for (int i = 0; i < 8; ++i)
        chrEveUpdate(chrEveGetPlayer());
    if (!bound)
        return;
    const float start[4] = {0, 0, 0, 0};
    const float target[4] = {10, 1, 10, 1};
    for (int n = 0; n < kChrEveActors; ++n) {
        ChrEveActor* a = chrEveGetActor(n);
        if (n < kChrEveSlots) {
            a->actorKind = 2;
            a->character = mapGetChrSlot(n);
            a->charValid = 1;
        } else {
            a->actorKind = 1;
            a->effectSlot = -1; // the fallback slot: no effect files are loaded here
        }
        a->inUse = 1;
        for (ChrEveTween& track : a->tracks)
            chrEveTweenSet(&track, start, target, 1 << 26);
    }
}

void BM_SequenceStep300Actors(benchmark::State& state)
{
    const std::vector<ChrEveCommand> commands = farCommands();
    startWithActors(commands, true);
    for (auto _ : state) {
        chrEveUpdate(chrEveGetPlayer());
        chrEveUpdate(chrEveGetPlayer());
    }
    state.SetLabel("300 actors x 6 tracks");
    chrEvePortInstall(nullptr);
}
BENCHMARK(BM_SequenceStep300Actors)->Unit(benchmark::kMicrosecond);

void BM_SequenceStepNoActors(benchmark::State& state)
{
    const std::vector<ChrEveCommand> commands = farCommands();
    startWithActors(commands, false);
    for (auto _ : state) {
        chrEveUpdate(chrEveGetPlayer());
        chrEveUpdate(chrEveGetPlayer());
    }
    chrEvePortInstall(nullptr);
}
BENCHMARK(BM_SequenceStepNoActors)->Unit(benchmark::kMicrosecond);

} // namespace
