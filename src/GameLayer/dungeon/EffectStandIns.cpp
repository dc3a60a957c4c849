/*
 * Keeps each effect request in one shared state object and starts nothing; the answers about a
 * break effect and a summon come from flags preset in that state.
 */
#include "GameLayer/dungeon/EffectStandIns.h"

namespace efcseam {

namespace {
EffectStandInState g_state;
}

EffectStandInState& effectStandIns() { return g_state; }
void resetEffectStandIns() { g_state = EffectStandInState{}; }

int partEffectStart(CHR_BASE* boss, CModel* model, int a, int b, int bossIndex)
{
    // The slot is the number of earlier records, so the tenth call returns 9 and later ones 0.
    const int slot = static_cast<int>(g_state.partEffects.size());
    g_state.partEffects.push_back({boss, model, a, b, bossIndex});
    return slot < kPartEffectSlots ? slot : 0;
}

void efcRequestSet(int number) { g_state.effectSets.push_back(number); }

bool partBreakEffectStart(int group)
{
    g_state.partBreaks.push_back(group);
    return g_state.partBreakStarts;
}

void summonAppear(const CHR_BASE* chr) { g_state.summons.push_back(chr); }
bool summonAppearDone() { return g_state.summonDone; }
void counterEffect(const CHR_BASE* chr) { g_state.counters.push_back(chr); }

} // namespace efcseam
