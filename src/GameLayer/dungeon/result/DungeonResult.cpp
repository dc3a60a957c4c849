/*
 * Shows the banner at the end of a dungeon trip and then the result screen, and works out what the
 * trip earned. Both are layouts that are loaded once and then driven by their event callbacks,
 * with a done flag that callers poll. For the result, dungeonResultOpen allocates a zeroed work
 * record, loads the layout and has dunCalcRewards fill in the gains. Each drawn frame moves a
 * small state machine on, while the part callbacks read the same record through g_result to count
 * the numbers up. A decide press in the last state pays the rewards once, and the layout's
 * destruction frees the record.
 */
#include "GameLayer/dungeon/result/DungeonResult.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

constexpr std::int32_t kPriority = -4510;

// ---- tuning values ----

std::int64_t paramInt(int n) { return static_cast<std::int64_t>(paramGetFloat(n)); }

// a / b, 0 when b is 0.
std::int64_t divOrZero(std::int64_t a, std::int64_t b) { return b == 0 ? 0 : a / b; }

PC_CHR* player() { return chrGetPlayer(); }

// Hit points in percent of the maximum (0 without a maximum).
std::int64_t hpPercent(CHR_BASE* chr)
{
    // Multiplying before dividing keeps the fraction that whole-number division would lose: 30 of
    // 120 is 3000 / 120 = 25. The result is rounded down.
    const auto max = static_cast<std::int64_t>(chr->GetMaxHp());
    return divOrZero(static_cast<std::int64_t>(chr->GetHp()) * 100, max);
}

int bossClass() { return chrGetStatusRecord(runGetBossChrId()).bossIndex(); }

// ---- the end banner ----

std::int32_t* g_bannerWork = nullptr;
// Starts at 1, so a caller that polls before any banner was opened does not wait.
int g_bannerDone = 1;

// Can be called repeatedly: the pointer is cleared after the free, so a second call just sets the
// done flag again. Opening a new banner relies on this to drop an earlier one.
void bannerEnd()
{
    if (g_bannerWork != nullptr)
        mgsMemFree(g_bannerWork);
    g_bannerWork = nullptr;
    g_bannerDone = 1;
}

std::int32_t bannerCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t, TiPart*)
{
    if (event == kTiEventAfterDraw && layout != nullptr) {
        // The close is asked for once the layout is neither opening nor closing and its animation
        // has stopped. The done flag follows later, with the destroyed event.
        const std::int32_t state = tiGetLayoutState(layout);
        if (state != kTiLayoutOpening && state != kTiLayoutClosingState && !tiIsAnimPlaying(layout, false))
            tiCloseLayoutNow(layout);
    } else if (event == kTiEventDestroyed) {
        // A layout that never came in ends here as well.
        bannerEnd();
    }
    return 0;
}

// Kind 3 has no banner voice. Types 1 and 2 speak in kind 1, types 0 and 3 in the other kinds, and
// every other pairing leaves place at -1, which is silent.
void bannerVoice(int type)
{
    const int kind = runGetDungeonKind();
    if (kind == 3)
        return;
    int place = -1;
    switch (type) {
    case 0: place = kind != 1 ? 82 : -1; break;
    case 1: place = kind == 1 ? 83 : -1; break;
    case 2: place = kind == 1 ? 84 : -1; break;
    case 3:
        if (kind != 1)
            place = hpPercent(player()) > 50 ? 80 : 81;
        break;
    default: break;
    }
    if (place >= 0)
        presentation().voiceUsePlace(player()->GetChrId(), place);
}

// ---- the result screen ----

DungeonResultWork* g_result = nullptr;
bool g_resultDone = true;

constexpr const char* kExpNodes[6] = {"fight", "magic", "technique", "sence", "reaction", "charm"};

// Shared end of the screen, reached from the destroyed event and from a failed load. g_result is
// cleared before the record is freed so that the part callbacks, which test it for null, cannot
// read freed memory.
void resultEnd(DungeonResultWork* work)
{
    g_resultDone = true;
    dunSetMusicOn(1);
    if (g_result == work)
        g_result = nullptr;
    mgsMemFree(work);
}

// The counters' share of a gain: none in state 0, frames / 30 of it in the
// counting state, all of it after.
std::int64_t counted(const DungeonResultWork* work, int countingState, std::int64_t amount)
{
    // The money passes counting state 2, so it also stays at 0 while the gains count up in state
    // 1.
    if (work->state < countingState)
        return 0;
    // With an amount of 50 at frame 10 this is 10 * 50 / 30 = 16. The cap of 30 frames keeps the
    // share from passing the full amount.
    if (work->state == countingState)
        return std::min<std::int64_t>(work->frames, 30) * amount / 30;
    return amount;
}

std::int32_t expCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                         std::int32_t)
{
    const DungeonResultWork* work = g_result;
    if (message != kTiMsgUpdate || work == nullptr)
        return 0;
    for (int i = 0; i < 6; ++i) {
        TiPart* row = tiFindPart(part, kExpNodes[i]);
        // The gain itself is shown in full from the start; the running total is what counts up,
        // from the value held before the trip.
        const std::int64_t shown = counted(work, 1, work->gains[i]);
        layoutSetNumber(tiFindPart(row, "getexp_number"), work->gains[i]);
        layoutSetNumber(tiFindPart(row, "exp_number"), work->before[i] + shown);
    }
    return 0;
}

std::int32_t moneyCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    const DungeonResultWork* work = g_result;
    if (message != kTiMsgUpdate || work == nullptr)
        return 0;
    const std::int64_t shown = counted(work, 2, static_cast<std::int64_t>(work->money));
    layoutSetNumber(tiFindPart(tiFindPart(part, "getmoney"), "getmoney_number"), shown);
    layoutSetNumber(tiFindPart(tiFindPart(part, "Possession_money"), "money_number"), work->moneyBefore + shown);
    return 0;
}

std::int32_t periodCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || g_result == nullptr)
        return 0;
    const int cycle = progGetCycle(), day = progGetDay();
    layoutSetNumber(tiFindPart(part, "number1"), cycle);
    layoutSetNumber(tiFindPart(part, "number2"), day);
    // Pattern 0 belongs to a value of exactly 1; any other number, 0 included, selects pattern 1.
    layoutSelectPattern(tiFindPart(part, "Cycles"), cycle == 1 ? 0 : 1);
    layoutSelectPattern(tiFindPart(part, "Days"), day == 1 ? 0 : 1);
    return 0;
}

std::int32_t damageCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || g_result == nullptr)
        return 0;
    TiPart* number = tiFindPart(part, "damage_number");
    std::uint64_t damage = runGetDamageTaken();
    // Four groups of three digits, the lowest first; the groups above the
    // highest that is not 0 go with their units (the lowest always shows).
    int groups[4];
    // For 1234567 the groups are 567, 234, 1 and 0, so highest is 2 and number4 goes with Unit3. A
    // 0 group below the highest stays visible, as in 1000000. Digits beyond the twelfth are not
    // shown.
    int highest = 0;
    for (int g = 0; g < 4; ++g) {
        groups[g] = static_cast<int>(damage % 1000);
        damage /= 1000;
        if (groups[g] != 0)
            highest = g;
    }
    char name[24];
    for (int g = 0; g < 4; ++g) {
        std::snprintf(name, sizeof name, "number%d", g + 1);
        TiPart* digits = tiFindPart(number, name);
        tiShowPartIf(digits, g <= highest);
        layoutSetNumber(digits, groups[g]);
        if (g > 0) {
            std::snprintf(name, sizeof name, "Unit%d", g);
            tiShowPartIf(tiFindPart(number, name), g <= highest);
        }
    }
    return 0;
}

std::int32_t scoreCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (message != kTiMsgUpdate || g_result == nullptr)
        return 0;
    PC_CHR* pc = player();
    const auto hp = static_cast<std::int64_t>(pc->GetHp());
    // Pattern 0 also serves outcomes the switch does not name. For outcome 0 without GetOmoi above
    // 0, half the maximum is rounded down: of 101 hit points, 51 give pattern 1 and 50 give
    // pattern 2.
    int pattern = 0;
    switch (runGetOutcome()) {
    case 0:
        pattern = pc->GetOmoi() > 0 ? 0 : hp > static_cast<std::int64_t>(pc->GetMaxHp()) / 2 ? 1 : 2;
        break;
    case 1: pattern = 4; break;
    case 2: pattern = 3; break;
    case 4: pattern = hp <= 0 ? 4 : 3; break;
    default: break;
    }
    layoutSelectPattern(tiFindPart(part, "icon"), pattern);
    return 0;
}

void resultVoice()
{
    const int outcome = runGetOutcome();
    int place = -1;
    switch (runGetDungeonKind()) {
    case 3:
        // The grade is 0 to 2, so a cleared floor speaks place 43, 44 or 45.
        if (outcome == 0)
            place = 43 + dunResultFloorGrade();
        else if (outcome >= 1 && outcome <= 3)
            place = 46;
        break;
    case 2: {
        CHR_BASE* boss = chrGetVorlanth();
        // Without the boss there are no hit points to judge by, so outcomes other than 0 share
        // place 57. With it, outcomes 2 to 4 choose between 56 and 55 by whether more than half of
        // its hit points are left.
        if (boss == nullptr)
            place = outcome != 0 ? 57 : 54;
        else if (outcome == 0)
            place = 54;
        else if (outcome == 1)
            place = 57;
        else if (outcome >= 2 && outcome <= 4)
            place = hpPercent(boss) > 50 ? 56 : 55;
        break;
    }
    default: break;
    }
    if (place >= 0)
        presentation().voiceUsePlace(player()->GetChrId(), place);
}

// One step a frame; the next state.
std::int32_t resultStep(DungeonResultWork* work)
{
    const bool decided = screenDecidePressed();
    switch (work->state) {
    case 0:
        if (decided)
            return 4;
        return work->frames > 45 ? 1 : 0;
    case 1:
    case 2:
        if (decided)
            return 4;
        return work->frames >= 30 ? work->state + 1 : work->state;
    case 3:
        return 4;
    default:
        // frames is 0 on the first frame of this state and then grows up to its limit without
        // wrapping, so the voice is asked for once.
        if (work->frames == 0)
            resultVoice();
        // The applied mark guards the payment, because dunApplyRewards adds its amounts anew at
        // each call.
        if (decided && work->applied == 0) {
            dunApplyRewards(work);
            work->applied = 1;
        }
        return 4;
    }
}

void resultFrame(TiLayout* layout, DungeonResultWork* work)
{
    work->animPlaying = tiIsAnimPlaying(layout, false) ? 1 : 0;
    if (work->closing == 0) {
        if (work->applied != 0) {
            // The close: the animation runs to its end, then the layout goes.
            work->closing = 1;
            tiPlayAnimToEnd(layout, 0);
        } else {
            const std::int32_t next = resultStep(work);
            // frames counts within one state and restarts at 0 on a change, which the waits in
            // resultStep and the shares in counted both depend on.
            if (next == work->state) {
                if (work->frames < 0x7fffffff)
                    ++work->frames;
            } else {
                work->state = next;
                work->frames = 0;
            }
            return;
        }
    }
    if (work->animPlaying != 0) {
        work->closeSeen = 1;
        return;
    }
    tiCloseLayoutNow(layout);
}

// The work record travels as the user value here, unlike in the part callbacks, which go through
// g_result. The built event installs those callbacks by part name, after-draw drives the screen,
// and destroyed ends it whether or not the layout was ever built.
std::int32_t resultCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<DungeonResultWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        tiSetPartCallbackByName(layout, "Exp", expCallback);
        tiSetPartCallbackByName(layout, "money", moneyCallback);
        if (work->bossLayout != 0) {
            // No next period is shown after a win over a boss of class 3, or while progress flag
            // 227 is set.
            const bool noPeriod = (bossClass() == 3 && runGetOutcome() == 0) || progTestFlag(227) != 0;
            if (noPeriod)
                tiHidePart(tiFindLayoutPart(layout, "nextPeriod"));
            else
                tiSetPartCallbackByName(layout, "nextPeriod", periodCallback);
            // Kind 5 borrows the boss layout when its outcome is not 0, and its damage part is
            // hidden there.
            if (runGetDungeonKind() == 5)
                tiHidePart(tiFindLayoutPart(layout, "damage"));
            else
                tiSetPartCallbackByName(layout, "damage", damageCallback);
        }
        if (work->dummyLayout != 0)
            tiSetPartCallbackByName(layout, "score", scoreCallback);
        work->frames = 0;
        break;
    case kTiEventAfterDraw:
        if (layout != nullptr)
            resultFrame(layout, work);
        break;
    case kTiEventDestroyed:
        if (layout == nullptr)
            diagPrint("dungeonResultOpen: the result layout was never built\n");
        resultEnd(work);
        break;
    default: break;
    }
    return 0;
}

// ---- the rewards by trip kind ----

// A gain as the 16-bit field holds it: a larger one stays at the largest,
// never wrapping round to a small one.
std::uint16_t gainOf(double value)
{
    // The negated test also catches a value that is not a number, whose conversion to an integer
    // would be undefined. 12.9 becomes 12 and 70000 becomes 65535.
    if (!(value > 0.0))
        return 0;
    return value >= 65535.0 ? std::uint16_t{65535} : static_cast<std::uint16_t>(value);
}

// The gain before the equipment's share, as an int (0 for a value that is
// not a number).
int gainBase(double b)
{
    // A NaN is the one value unequal to itself. It has to go before the clamp, which would let it
    // through to the conversion.
    if (b != b)
        return 0;
    return static_cast<int>(std::clamp(b, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

void gainsFromRun(DungeonResultWork* work)
{
    std::int16_t totals[6] = {};
    runCopyStatGains(totals);
    for (int i = 0; i < 6; ++i)
        work->gains[i] = static_cast<std::uint16_t>(totals[i]);
}

void allGains(DungeonResultWork* work, double s)
{
    for (std::uint16_t& gain : work->gains)
        gain = gainOf(s);
}

// A day count as (cycle, day), a day 0 being the last day of the cycle before.
void storeDays(std::int64_t n, std::int64_t daysPerCycle)
{
    std::int64_t cycle = n / daysPerCycle;
    std::int64_t day = n % daysPerCycle;
    if (day == 0) {
        --cycle;
        day = daysPerCycle;
    }
    progSetCycle(static_cast<int>(cycle));
    progSetDay(static_cast<int>(day));
}

// Fills the gains and money of a boss trip from the damage and the outcome, then sets the next
// cycle and day. The date is written to the progress at once, when the screen opens, whereas gains
// and money wait in the work record for dunApplyRewards.
void bossTripRewards(DungeonResultWork* work)
{
    const int outcome = runGetOutcome();
    const auto damage = static_cast<std::int64_t>(runGetDamageTaken());
    const bool f = bossClass() > 1;
    std::int64_t base = 0;
    if (outcome == 0)
        base = paramInt(32);
    else if (outcome == 2)
        base = paramInt(34);
    else if (outcome == 1 || outcome == 3 || outcome == 4)
        base = paramInt(33);
    const double divisor = paramGetFloat(305);
    // Damage 5000, divisor 1000 and base 20 give 100. A divisor of 0 gives 0, which the minimum
    // from parameter 320 then replaces if that is larger. The minimum applies before
    // calcAbilityScaled.
    double b = divisor == 0.0 ? 0.0 : std::trunc(static_cast<double>(damage) / divisor * static_cast<double>(base));
    if (f)
        b *= static_cast<double>(paramInt(306));
    b = std::max(b, static_cast<double>(paramInt(320)));
    allGains(work, calcAbilityScaled(gainBase(b)));
    if (outcome == 0)
        work->money += static_cast<std::uint64_t>(f ? paramInt(36) : paramInt(35));

    const int clearCount = progGetClearCount();
    std::int64_t cycle = 0, day = 0;
    bool dated = true;
    switch (outcome) {
    case 0:
        // A win with the player at 0 hit points takes the date of parameters 316 and 317, as
        // outcome 1 does for boss indexes other than 3.
        if (player()->GetHp() > 0) {
            cycle = paramInt(307);
            day = paramInt(308);
        } else {
            cycle = paramInt(316);
            day = paramInt(317);
        }
        break;
    case 1:
        cycle = paramInt(runGetBossIndex() == 3 ? 318 : 316);
        day = paramInt(runGetBossIndex() == 3 ? 319 : 317);
        break;
    case 2:
    case 4: {
        cycle = std::max<std::int64_t>(paramInt(309) - clearCount, 0);
        if (progGetTripResult() == 4)
            cycle += paramInt(536);
        // Damage up to the level's allowance adds no days. Beyond it, each full parameter 314 adds
        // one: with a start of 2, a divisor of 100 and a limit of 6, an excess of 350 gives day 5
        // and one of 900 stops at 6.
        const std::int64_t allowed = progGetLevel() * paramInt(310 + runGetBossIndex());
        const std::int64_t over = damage > allowed ? damage - allowed : 0;
        day = std::min(paramInt(310) + divOrZero(over, paramInt(314)), paramInt(315));
        break;
    }
    default: {
        const std::int64_t q = std::min(divOrZero(damage, paramInt(304)), paramInt(321));
        // The days may run past a cycle here, so storeDays splits the total and dated is cleared
        // to keep the plain store below from overwriting it. 2 cycles, 3 days and q 5 make 22,
        // which is cycle 3 day 1.
        const std::int64_t n = std::max<std::int64_t>(paramInt(309) - clearCount, 0) * 7 + paramInt(310) + q;
        storeDays(n, 7);
        dated = false;
        break;
    }
    }
    if (dated) {
        progSetCycle(static_cast<int>(cycle));
        progSetDay(static_cast<int>(day));
    }
    // This extension reads back the date just stored, so it has to follow the store above. With 7
    // days a cycle, cycle 2 day 3, a skill value of 1 and v 2, the sum is 14 + 3 + 7 + 2 = 26, or
    // cycle 3 day 5.
    if (outcome == 1 && progGetTripResult() == 4) {
        std::int64_t perCycle = runGetDaysPerCycle();
        // storeDays divides by this number, so 0 or less falls back to 7.
        if (perCycle <= 0)
            perCycle = 7;
        std::int64_t v = 0;
        if (progGetPrevTripResult() == 2) {
            int stocked = 0;
            for (int i = 0; i < 10; ++i) {
                int chrId = 0, state = 0;
                progGetPartySlot(i, &chrId, &state);
                stocked += state == 2;
            }
            v = static_cast<std::int64_t>(paramGetFloat(254) * static_cast<float>(stocked));
        }
        const std::int64_t n = perCycle * progGetCycle() + progGetDay() + perCycle * skillGetRecord(498).value(0) + v;
        storeDays(n, perCycle);
    }
}

void dummyTripRewards(DungeonResultWork* work)
{
    const int outcome = runGetOutcome();
    const auto damage = static_cast<std::int64_t>(runGetDamageTaken());
    // The turn count divides the winning money below, so fewer turns pay more; the minimum of 1
    // avoids a division by 0.
    const std::int64_t r = std::max(TurnPhaseCtrl::GetTurnCount(), 1);
    const bool f = bossClass() > 4;
    CHR_BASE* boss = chrGetVorlanth();
    const std::uint64_t bossMax = boss != nullptr ? boss->GetMaxHp() : 0;
    const double b = bossMax == 0 ? 0.0
                                  : std::ceil(static_cast<double>(paramGetFloat(13)) * static_cast<double>(damage) /
                                              static_cast<double>(bossMax));
    allGains(work, calcAbilityScaled(gainBase(b)));
    if (outcome == 0) {
        std::int64_t m = paramInt(2) * paramInt(5) / r;
        if (f)
            m *= paramInt(6);
        const std::uint32_t trips = static_cast<std::uint32_t>(progGetTripCounter()) - 1u;
        const std::int64_t t = std::min<std::int64_t>(trips, paramInt(269));
        // The bonus is a percentage for each earlier trip, up to the cap: m 1500, t 2 and 10
        // percent give 1500 + 300 = 1800. Parameter 3 then sets the least that a win pays.
        m = m + t * paramInt(268) * m / 100;
        m = std::max(m, paramInt(3));
        work->money += static_cast<std::uint64_t>(m);
    } else if (outcome >= 1 && outcome <= 4) {
        work->money += static_cast<std::uint64_t>(paramInt(9));
    }
}

} // namespace

// ---- the end banner ----

int dunEndEffectTypeOfOutcome(int outcome)
{
    switch (outcome) {
    case 0: return 3;
    case 2: return 2;
    case 4: return 1;
    default: return 0;
    }
}

void dungeonEndEffectOpen(int type)
{
    static constexpr const char* kLayouts[4] = {"/vorlanth/TI_GUI/failure.CL3", "/vorlanth/TI_GUI/failure.CL3",
                                                "/vorlanth/TI_GUI/escape.CL3", "/vorlanth/TI_GUI/win.CL3"};
    // The type indexes kLayouts, so a value outside 0 to 3 is turned into 0 first.
    if (type < 0 || type > 3)
        type = 0;
    bannerEnd();
    g_bannerWork = static_cast<std::int32_t*>(mgsMemAlloc(sizeof(std::int32_t), 0, 0, "dungeon/result/dungeonEndEffect"));
    if (g_bannerWork != nullptr)
        *g_bannerWork = 0;
    const bool loading = tilLoad(kArchiveGame, kLayouts[type], kPriority, bannerCallback, 0) != nullptr;
    if (type == 2)
        presentation().sndPlaySe(73);
    else if (type == 3 && runGetDungeonKind() == 1 && runGetBossIndex() == 3)
        sndPlayJingle(230);
    g_bannerDone = 0;
    bannerVoice(type);
    // A failed load brings no layout to finish the banner, so it is ended here; otherwise a caller
    // polling the done flag would wait forever.
    if (!loading) {
        diagPrint("dungeonEndEffectOpen: %s cannot be loaded; the banner is skipped\n", kLayouts[type]);
        bannerEnd();
    }
}

int dunEndEffectIsDone() { return g_bannerDone; }

// ---- the rewards ----

void dunCalcRewards(DungeonResultWork* work)
{
    // Starts from no gains and the money picked up during the run, to which the boss and dummy
    // trips add. A kind not listed keeps just that money.
    std::fill(std::begin(work->gains), std::end(work->gains), std::uint16_t{0});
    work->money = runGetMoneyPicked();
    switch (runGetDungeonKind()) {
    case 1: bossTripRewards(work); break;
    case 2: dummyTripRewards(work); break;
    case 3:
        gainsFromRun(work);
        // An outcome other than 0 scales each gain by parameter 529, rounded down: 25 at 0.5
        // becomes 12.
        if (runGetOutcome() != 0)
            for (std::uint16_t& gain : work->gains)
                gain = gainOf(static_cast<double>(gain) * static_cast<double>(paramGetFloat(529)));
        break;
    case 4: gainsFromRun(work); break;
    case 5:
        gainsFromRun(work);
        progSetCycle(static_cast<int>(paramInt(42)));
        progSetDay(static_cast<int>(paramInt(43)));
        break;
    default: break;
    }
}

void dunApplyRewards(DungeonResultWork* work)
{
    PC_CHR* pc = player();
    pc->AddStrength(work->gains[0]);
    pc->AddMind(work->gains[1]);
    pc->AddTechnique(work->gains[2]);
    pc->AddCharm(work->gains[3]);
    pc->AddSense(work->gains[4]);
    pc->AddAgility(work->gains[5]);
    runLoadGrowthSnapshot(pc->GetChrId());
    getMoneyCounter()->Add(static_cast<std::int64_t>(work->money));
}

// ---- the result screen ----

int dunResultFloorGrade()
{
    int grade = 0;
    for (int row = 0; row < kMapSide; ++row) {
        for (int column = 0; column < kMapSide; ++column) {
            const int kind = dunGetCellOccupantKind(row, column);
            // Kind 3 outranks kind 6, so it ends the search at once, while a 6 merely raises the
            // grade because a 3 may still follow.
            if (kind == 3)
                return 2;
            if (kind == 6)
                grade = 1;
        }
    }
    return grade;
}

// Order matters here: the done flag drops first, the old totals are taken before any reward is
// paid, and g_result is set before the load so that the part callbacks find the record. Running
// out of memory or failing to load sets the done flag again and turns the music back on.
void dungeonResultOpen()
{
    g_resultDone = false;
    dunMenuSlideIn();
    textLogClear();
    msgWindowCloseAfter(0);
    auto* work = static_cast<DungeonResultWork*>(
        mgsMemAlloc(sizeof(DungeonResultWork), 0, 0, "dungeon/result/dungeonResultMain"));
    sndStopBgm();
    dunSetMusicOn(0);
    if (work == nullptr) {
        diagPrint("dungeonResultOpen: no memory for the result screen\n");
        g_resultDone = true;
        dunSetMusicOn(1);
        return;
    }
    // The zeroes are the screen's starting point: state 0, frame 0, nothing applied and not
    // closing.
    std::memset(work, 0, sizeof *work);
    const int kind = runGetDungeonKind();
    const char* path = "/vorlanth/TI_GUI/result_senjin.CL3";
    int jingle = 144;
    if (kind == 1) {
        work->bossLayout = 1;
        jingle = 146;
    } else if (kind == 2) {
        work->dummyLayout = 1;
        jingle = 146;
    } else if (kind == 5 && runGetOutcome() != 0) {
        work->bossLayout = 1;
    }
    if (work->bossLayout != 0)
        path = "/vorlanth/TI_GUI/result_boss.CL3";
    else if (work->dummyLayout != 0)
        path = "/vorlanth/TI_GUI/result_mokujin.CL3";
    sndPlayJingle(jingle);
    PC_CHR* pc = player();
    for (int i = 0; i < 6; ++i)
        work->before[i] = pc->GetTraining(i);
    work->moneyBefore = getMoneyCounter()->GetAmount();
    g_result = work;
    if (tilLoad(kArchiveGame, path, kPriority, resultCallback, reinterpret_cast<std::intptr_t>(work)) == nullptr) {
        diagPrint("dungeonResultOpen: %s cannot be loaded; the result is skipped\n", path);
        resultEnd(work);
        return;
    }
    // Reached after the load was accepted, so a skipped result earns nothing and leaves the cycle
    // and day as they were.
    dunCalcRewards(work);
}

bool dunResultIsDone() { return g_resultDone; }

// Null while no result screen is open, since resultEnd clears the pointer.
DungeonResultWork* dungeonResultGetWork() { return g_result; }
