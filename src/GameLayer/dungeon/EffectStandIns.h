// Stand-ins for the effect services that the dungeon's parts call and that
// no part of the program defines yet: the great boss's part effects, the
// numbered effect sets, a boss part's break effect, a summoned enemy's
// appearance and the counter effect. Each records what it was asked in
// memory (effectStandIns(), which tests read and script); the names are the
// services' own, inside this namespace so that they never clash.
#pragma once

#include <vector>

class CHR_BASE;
class CModel;

namespace efcseam {

// A great-boss part effect as it was started.
struct PartEffectStart {
    const CHR_BASE* boss = nullptr;
    const CModel* model = nullptr;
    int a = 0;
    int b = 0;
    int bossIndex = 0;
};

inline constexpr int kPartEffectSlots = 10;

struct EffectStandInState {
    std::vector<PartEffectStart> partEffects;
    // Effect sets requested by number.
    std::vector<int> effectSets;
    // The break effects asked for (boss part groups), and whether they start.
    std::vector<int> partBreaks;
    bool partBreakStarts = true;
    // The summoned enemies whose appearance was asked for, and whether the
    // last one reports done.
    std::vector<const CHR_BASE*> summons;
    bool summonDone = true;
    // The characters whose counter effect was asked for.
    std::vector<const CHR_BASE*> counters;
};

EffectStandInState& effectStandIns();
void resetEffectStandIns();

// Takes the first free of the ten part-effect slots for the boss (its model
// record) and starts the effect there with the two values and the great-boss
// index; the slot, 0 also when none is free.
int partEffectStart(CHR_BASE* boss, CModel* model, int a, int b, int bossIndex);
// The effect set of that number.
void efcRequestSet(int number);
// Starts the break effect of the boss part model of a group; false when it
// cannot start.
bool partBreakEffectStart(int group);
// A summoned enemy's appearance on its model, and whether the last one ended.
void summonAppear(const CHR_BASE* chr);
bool summonAppearDone();
// The counter effect on a character.
void counterEffect(const CHR_BASE* chr);

} // namespace efcseam
