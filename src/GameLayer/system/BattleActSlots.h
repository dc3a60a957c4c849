// Model reload slots of battle actions and enemy steps: five slots, each a
// list of up to 20 map character slots whose models are reloaded one after
// another through the dungeon's map-model load, then optionally put back to
// rest. Slot 0 is the battle's own; slots 1-4 are handed out.
#pragma once

#include <cstdint>

struct BattleActSlot {
    static constexpr int kChrSlots = 20;
    std::int32_t chrSlots[kChrSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t state = 0; // 0 idle, 1 start, 2 next, 3 waiting, 4 finish
    std::int32_t cursor = 0;
    std::int32_t resetAfter = 0;
    std::int32_t done = 0;
};

// Slot i; slot 0 for an index outside 0..4.
BattleActSlot* battleActSlotGet(int i);
// The first of slots 1..4 that is idle; -1 when none.
int battleActSlotFindFree();
// Character slot at position i (0..18) with the reset-after flag; the slot
// starts (state 1, done 0). False for i outside 0..18.
bool battleActSlotSet(BattleActSlot* slot, int i, std::int32_t chrSlot, std::int32_t resetAfter);
bool battleActSlotIsIdle(const BattleActSlot* slot);
bool battleActSlotIsDone(const BattleActSlot* slot);
// Every slot: all character slots -1, state 0.
void battleActSlotsClear();
// Every frame: each slot's step.
void battleActSlotsUpdate();
