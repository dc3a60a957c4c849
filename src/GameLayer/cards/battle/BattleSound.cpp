/*
 * Plays the battle's effects and music and keeps the turn clock. The clock's state lives in the
 * battle header: batStartTurnTimer fills in the time left and the tick stamp, batTurnTimeCheck
 * charges passed time against it, and batGetTurnSecondsLeft turns it into whole seconds. Effects
 * sound only while the cue sheet is loaded, so batLoadBattleSound has to come before batPlaySE.
 */
#include "GameLayer/cards/battle/BattleSound.h"

#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleClock.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {
constexpr std::int32_t kGameArchive = 2;
constexpr std::int32_t kSheetKind = 3;
constexpr std::uint64_t kMicroseconds = 1000000;

bool timeLimitOn()
{
    const BattleRule* rule = batGetRule0();
    return rule != nullptr && (rule->flags & 0x1) != 0;
}
} // namespace

bool batLoadBattleSound()
{
    // An earlier sheet in the slot is unloaded by the install.
    return mmInstFile(kBattleCueSheet, kGameArchive, "/BattlePart/sound_effect.acb", kSheetKind);
}

void batUnloadBattleSound() { mmUninstACB(kBattleCueSheet); }

void batPlaySE(int n)
{
    if (n < 0 || n >= kBattleSoundLimit || !mmIsAcbLoaded(kBattleCueSheet))
        return;
    mmPlaySE(kBattleCueSheet, n, sndGetSeVolume());
}

void batStopBattleSE()
{
    if (mmIsAcbLoaded(kBattleCueSheet))
        mmStopSE(false);
}

int batBattleBGMNumber()
{
    const BattleStageData* stage = batGetStageData();
    if (stage == nullptr)
        return 1;
    // Variants 3 to 5 override the area: variant 4 in area 6 gives 10, while variant 0 in area 6
    // gives 6. Areas outside 2 to 8 fall back to 1.
    switch (stage->variant) {
    case 5: return 11;
    case 4: return 10;
    case 3: return 9;
    default: break;
    }
    return stage->area >= 2 && stage->area <= 8 ? static_cast<int>(stage->area) : 1;
}

void batPlayBattleBGM() { gamePlayBGM(batBattleBGMNumber()); }
void batStopBattleBGM() { gameStopBGM(true); }

void batStartTurnTimer()
{
    BattleMainData* battle = batGetMainData();
    if (battle == nullptr)
        return;
    BattleHeader& h = battle->header;
    if (timeLimitOn()) {
        h.turnTimeLeft = static_cast<std::uint64_t>(batGetRule0()->value8) * kMicroseconds;
        h.flags |= kBattleTimerRunning;
        // Stamped now so that the first check charges only the time since this start.
        h.lastTick = batFrameTimeUs();
    } else {
        h.flags &= ~kBattleTimerRunning;
        h.turnTimeLeft = 0;
        h.lastTick = 0;
    }
}

void batStopTurnTimer()
{
    BattleMainData* battle = batGetMainData();
    if (battle != nullptr && batGetRule0() != nullptr)
        battle->header.flags &= ~kBattleTimerRunning;
}

bool batTurnTimeCheck(bool count)
{
    BattleMainData* battle = batGetMainData();
    if (battle == nullptr)
        return false;
    BattleHeader& h = battle->header;
    const std::uint64_t now = batFrameTimeUs();
    const std::uint64_t elapsed = now - h.lastTick;
    h.lastTick = now;
    // The running flag is not consulted here; the caller's count alone decides whether the time is
    // charged.
    if (!count || !timeLimitOn())
        return false;
    // Comparing before subtracting keeps the unsigned value from wrapping: with 10000 left and
    // 16667 elapsed, the result is 0 and true.
    if (elapsed >= h.turnTimeLeft) {
        h.turnTimeLeft = 0;
        return true;
    }
    h.turnTimeLeft -= elapsed;
    return false;
}

bool batIsTurnTimeLimited() { return timeLimitOn(); }

std::uint32_t batGetTurnSecondsLeft()
{
    BattleMainData* battle = batGetMainData();
    if (battle == nullptr || !timeLimitOn())
        return 0;
    // While the clock is not running, the full limit is shown instead of what was left.
    if ((battle->header.flags & kBattleTimerRunning) == 0)
        return batGetRule0()->value8;
    // The division rounds down, so 1999999 microseconds read as 1 second.
    return static_cast<std::uint32_t>(battle->header.turnTimeLeft / kMicroseconds);
}
