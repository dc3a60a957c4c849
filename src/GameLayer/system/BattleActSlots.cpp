#include "GameLayer/system/BattleActSlots.h"

namespace {
BattleActSlot slots[5];
}

BattleActSlot* battleActSlotGet(int i)
{
    return &slots[i >= 0 && i < 5 ? i : 0];
}

int battleActSlotFindFree()
{
    for (int i = 1; i < 5; ++i)
        if (!slots[i].pending)
            return i;
    return -1;
}

void battleActSlotSet(BattleActSlot* slot, int i, std::int32_t value, std::int32_t flag)
{
    if (!slot || i < 0 || i >= BattleActSlot::kWords)
        return;
    slot->words[i] = value;
    slot->flag = flag;
    slot->pending = true;
}

void battleActSlotsReset()
{
    for (BattleActSlot& slot : slots)
        slot = BattleActSlot{};
}
