// The battle action slots: five queued actions of 19 words each with a flag.
// A slot is pending from the time a word is stored until its action runs.
//
// Stand-in until the game framework's action slots are built: the words are
// kept and nothing runs them.
#pragma once

#include <cstdint>

struct BattleActSlot {
    static constexpr int kWords = 19;
    std::int32_t words[kWords] = {};
    std::int32_t flag = 0;
    bool pending = false;
};

// Slot i; slot 0 for an index outside 0..4.
BattleActSlot* battleActSlotGet(int i);
// The first of slots 1..4 that is not pending; -1 when none.
int battleActSlotFindFree();
// Stores value at word i (0..18) with the flag and marks the slot pending;
// a word above 18 stores nothing.
void battleActSlotSet(BattleActSlot* slot, int i, std::int32_t value, std::int32_t flag);
// Every slot empty.
void battleActSlotsReset();
