#include "GameLayer/cards/battle/BattleStatusWindows.h"

#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"

namespace {
// The mana numbers' layout x of both players; the effect takes layout
// coordinates about the screen's centre.
constexpr float kManaNumberX[2] = {88.0f, 874.0f};
constexpr float kLayoutCentreX = 480.0f;
constexpr float kManaEffectY = -241.0f;
} // namespace

void batShowManaChange(int p, int change)
{
    BattleStatus* status = batGetStatusOf(p);
    if (status == nullptr)
        return;
    status->manaShowFlag |= 0x1;
    status->manaShowHold = 0;
    status->manaShowFrames = 16;
    status->manaShowAmount = static_cast<std::int8_t>(change);
    batStartEffect(kEffectManaGain, kManaNumberX[p] - kLayoutCentreX, kManaEffectY, 0.0f);
}
