/*
 * Keeps a character's component records within their rules: statistics are clamped, flags are
 * packed into 16-bit words, and hits, turn holds and effect handles are tracked. The PARAM_BASE
 * constructor copies the two tables into the object, and Clamp reads the object's copy, so changed
 * bounds act on later stores. HP bypasses those arrays and uses its own 64-bit pair. The resets
 * depend on order: a pending hold is counted before it is cleared, and a live effect is stopped
 * before its handle is dropped.
 */
#include "GameLayer/chr/ChrParts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "GameLayer/system/Presentation.h"

static_assert(sizeof(CChr) == 592, "the map-object part keeps its stored size");

namespace {

// The statistic bound tables: index 0 HP, 1 MP, 2 ATK, 3 INT, 4 DEF, 5 RES, 6 SPD, 7 CAP.
constexpr std::int32_t kStatMaxima[PARAM_BASE::kStats] = {9999, 9999, 999, 999, 999, 999, 999, 999};
constexpr std::int32_t kStatMinima[PARAM_BASE::kStats] = {0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

PARAM_BASE::PARAM_BASE()
{
    std::copy(std::begin(kStatMinima), std::end(kStatMinima), minStat);
    std::copy(std::begin(kStatMaxima), std::end(kStatMaxima), maxStat);
}

std::int64_t PARAM_BASE::Clamp(int i, std::int64_t v) const
{
    if (i < 0 || i >= kStats)
        return v;
    // The upper end is raised to at least the lower one, because std::clamp is undefined for
    // reversed bounds. With the default SPD bounds 0..999, 1200 gives 999 and -5 gives 0.
    return std::clamp<std::int64_t>(v, minStat[i], std::max(minStat[i], maxStat[i]));
}

void PARAM_BASE::SetHp(std::uint64_t v)
{
    statHp = std::clamp(v, hpMin, std::max(hpMin, hpMax));
}

std::int64_t PARAM_BASE::GetStoredForGrade(int i) const
{
    // DEF is 3 and INT is 4 here, the reverse of the bound tables, so an index for this function
    // must not be passed to Clamp.
    switch (i) {
    case 0:
        return static_cast<std::int32_t>(statHp & 0xFFFFFFFFu);
    case 1:
        return statMp;
    case 2:
        return atk;
    case 3:
        return def;
    case 4:
        return intel;
    case 5:
        return res;
    case 6:
        return spd;
    case 7:
        return cap;
    }
    return 0;
}

void CChr::Reset()
{
    // Every member to 0 (the reserved bytes too), then the three exceptions.
    std::fill(std::begin(position), std::end(position), 0.0f);
    std::fill(std::begin(moveFrom), std::end(moveFrom), 0.0f);
    std::fill(std::begin(moveTo), std::end(moveTo), 0.0f);
    cellX = cellZ = 0;
    facing = 0.0f;
    state = 0;
    stateTimer = 0;
    objKind = 0;
    knockback = ChrKnockback{};
    dropItemId = 0;
    itemRecord.Clear();
    moveState = 0;
    floatWork = 0.0f;
    attackHit = 0;
    lastDamage = 0;
    lastCritical = 0;
    std::fill(std::begin(damageWork), std::end(damageWork), 0);
    damageTotal = 0;
    std::fill(std::begin(attackerWork), std::end(attackerWork), 0);
    active = 0;
    hitMode = 0;
    modelValue = 0;
    std::fill(std::begin(flags), std::end(flags), 0);
    std::fill(std::begin(reserved), std::end(reserved), 0);
    hitState = 0;
    hitFrames = 0;
    std::fill(std::begin(stablePosition), std::end(stablePosition), 0.0f);
    useStablePosition = 0;
    turnToFace = 1;
    modelSlot = -1;
    reservationIndex = -1;
}

bool CChr::TestFlag(int n) const
{
    if (n < 0 || n >= kFlagWords * 16)
        return false;
    // Flag 18 is bit 2 of word 1: 18 / 16 = 1 and 18 % 16 = 2.
    return (flags[n / 16] >> (n % 16) & 1) != 0;
}

void CChr::SetFlag(int n, bool on)
{
    if (n < 0 || n >= kFlagWords * 16)
        return;
    std::uint16_t bit = static_cast<std::uint16_t>(1u << (n % 16));
    flags[n / 16] = static_cast<std::uint16_t>(on ? flags[n / 16] | bit : flags[n / 16] & ~bit);
}

void CChr::RecordDamage(std::int64_t damage, bool critical)
{
    lastDamage = damage;
    lastCritical = critical ? 1 : 0;
    AddToDamageTotal(damage);
}

void CChr::AddToDamageTotal(std::int64_t amount)
{
    // The sum is made in unsigned arithmetic so that overflow wraps instead of being undefined. A
    // negative amount lowers the total: 100 and then -30 leave 70.
    damageTotal = amount != 0 ? static_cast<std::int64_t>(static_cast<std::uint64_t>(damageTotal) +
                                                           static_cast<std::uint64_t>(amount))
                              : 0;
}

void CChrTurn::Reset(CHR_BASE* newOwner)
{
    owner = newOwner;
    turnState = 1;
    prevMode = 1;
    lead[0] = lead[1] = 0;
    further[0] = further[1] = 0;
    if (hold != 0)
        ++holdCount;
    hold = 0;
}

void CChrTurn::SetState(int v)
{
    turnState = v;
    // Clearing the hold with the count means a repeated SetState(1) does not count it twice.
    if (v == 1 && hold != 0) {
        ++holdCount;
        hold = 0;
    }
}

void CChrTurn::SetMode(int v)
{
    if (v != mode)
        mode = prevMode = v;
}

void CChrRegEfc::Clear()
{
    std::fill(std::begin(handles), std::end(handles), -1);
}

void CChrRegEfc::StopAll()
{
    for (std::int32_t& handle : handles) {
        // 0 is a live handle, so the test must include it.
        if (handle >= 0)
            presentation().efcStop(handle);
        handle = -1;
    }
}
