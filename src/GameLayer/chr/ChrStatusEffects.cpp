/*
 * Keeps a character's status effects as a bit set, activeEffects, whose bit number is the effect
 * id, with parallel arrays for value, turns and clear key. AddEffect sets the bit and fills the
 * arrays; RemoveEffect, TickEffects and CureEffects stop the visual and then call Deactivate,
 * which empties both. Adding and removing leave the marked and icon sets as they were:
 * UpdateEffectChanges derives those from activeEffects, and TickEffects ends by calling it. The
 * added and removed sets therefore describe the change between the last two updates.
 */
#include "GameLayer/chr/ChrStatusEffects.h"

#include <algorithm>
#include <iterator>
#include <bit>

#include "GameLayer/system/Presentation.h"

namespace {

// id: ailment, icon, counted.
constexpr StatusEffectRow kRows[kStatusEffectCount] = {
    {0, 0, 1},  {1, 14, 1}, {1, 14, 1}, {1, 9, 1},  {0, 0, 0},  {1, 11, 1}, {1, 10, 1}, {1, 0, 1}, {1, 12, 1},
    {1, 0, 1},  {0, 1, 1},  {1, 2, 1},  {0, 5, 1},  {1, 6, 1},  {0, 3, 1},  {1, 4, 1},  {0, 7, 1}, {1, 8, 1},
    {0, 13, 1}, {1, 0, 1},  {0, 0, 1},  {0, 0, 1},  {0, 0, 1},  {0, 0, 1},  {0, 0, 1},  {0, 0, 1}, {0, 0, 1},
    {0, 0, 1},  {0, 0, 1},  {0, 0, 1},  {1, 0, 1},  {1, 4, 1},  {0, 0, 0},  {0, 0, 0},  {1, 0, 0}, {0, 4, 1},
};

// The one is widened before the shift because ids reach 35, and shifting a 32-bit value that far
// would be undefined.
constexpr std::uint64_t bit(int id)
{
    return std::uint64_t{1} << id;
}

bool validId(int id)
{
    return id >= 1 && id < kStatusEffectCount;
}

// Ending effect 22 gives the player avatar its own colour back.
void restoreAvatarColour()
{
    presentation().avatarSetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

} // namespace

// An id out of range reads row 0, which is no ailment and has no icon, so the two lookups below
// need no check of their own.
const StatusEffectRow& statusEffectRow(int id)
{
    return kRows[id >= 0 && id < kStatusEffectCount ? id : 0];
}

bool statusEffectIsAilment(int id)
{
    return statusEffectRow(id).ailment != 0;
}

std::int32_t statusEffectGetIcon(int id)
{
    return statusEffectRow(id).icon;
}

// The constructor depends on this, since the value, turn, key and pending arrays have no
// initialisers. The previous sets are zeroed too, so the next update reports nothing as removed.
void CHR_STATUS_PARAM::ResetEffects()
{
    activeEffects = 0;
    std::fill(std::begin(effectValue), std::end(effectValue), 0);
    std::fill(std::begin(effectTurns), std::end(effectTurns), 0);
    std::fill(std::begin(effectClearKey), std::end(effectClearKey), 0);
    markedEffects = prevMarkedEffects = 0;
    addedMarkedCount = removedMarkedCount = addedIconCount = removedIconCount = 0;
    iconEffects = prevIconEffects = 0;
    std::fill(std::begin(pendingVisuals), std::end(pendingVisuals), 0);
    pendingVisualCount = 0;
}

bool CHR_STATUS_PARAM::HasEffect(int id) const
{
    return validId(id) && (activeEffects & bit(id)) != 0;
}

int CHR_STATUS_PARAM::GetEffectValue(int id) const
{
    return HasEffect(id) ? effectValue[id] : 0;
}

int CHR_STATUS_PARAM::GetEffectTurns(int id) const
{
    return HasEffect(id) ? effectTurns[id] : 0;
}

int CHR_STATUS_PARAM::GetEffectClearKey(int id) const
{
    return HasEffect(id) ? effectClearKey[id] : 0;
}

bool CHR_STATUS_PARAM::IsImmobilized() const
{
    return HasEffect(5) || HasEffect(6) || HasEffect(25);
}

bool CHR_STATUS_PARAM::HasAilment() const
{
    for (int id = 1; id < kStatusEffectCount; ++id)
        if (HasEffect(id) && kRows[id].ailment)
            return true;
    return false;
}

// Example: base 300 and value 10 give a loss of 30, so 500 becomes 470 and 20 becomes 1. With base
// 50 and value 1 the division truncates to 0, and the loss is raised to 1.
std::uint64_t CHR_STATUS_PARAM::ApplyEffect3Loss(std::uint64_t hp, std::int32_t base) const
{
    if (!HasEffect(3))
        return hp;
    std::int64_t loss = static_cast<std::int64_t>(base) * effectValue[3] / 100;
    if (loss < 1)
        loss = 1;
    std::int64_t left = static_cast<std::int64_t>(hp) - loss;
    return left <= 0 ? 1 : static_cast<std::uint64_t>(left);
}

void CHR_STATUS_PARAM::Deactivate(int id)
{
    activeEffects &= ~bit(id);
    effectValue[id] = 0;
    effectTurns[id] = 0;
    effectClearKey[id] = 0;
}

void CHR_STATUS_PARAM::ListPendingVisual(int id)
{
    if (pendingVisualCount >= kPendingVisualSlots)
        return;
    pendingVisuals[pendingVisualCount++] = static_cast<std::uint8_t>(id);
}

// Compacts the list in place and keeps its order; kept never runs ahead of i, so no entry is
// overwritten before it is read. Taking 5 out of 5, 7, 5, 9 leaves 7, 9 and a count of 2.
void CHR_STATUS_PARAM::UnlistPendingVisual(int id)
{
    int kept = 0;
    for (int i = 0; i < pendingVisualCount && i < kPendingVisualSlots; ++i)
        if (pendingVisuals[i] != id)
            pendingVisuals[kept++] = pendingVisuals[i];
    for (int i = kept; i < kPendingVisualSlots; ++i)
        pendingVisuals[i] = 0;
    pendingVisualCount = kept;
}

bool CHR_STATUS_PARAM::RemoveEffect(int id)
{
    if (!HasEffect(id))
        return false;
    bool hadColourEffect = HasEffect(22);
    presentation().efcStopOnCurrentChr(id);
    Deactivate(id);
    if (hadColourEffect)
        restoreAvatarColour();
    return true;
}

bool CHR_STATUS_PARAM::AddEffect(int id, std::int16_t value, std::int16_t turns, std::int16_t clearKey)
{
    if (!validId(id) || turns <= 0 || clearKey == 0 || clearKey == 1)
        return false;

    if (!HasEffect(id)) {
        // 19 cancels 2 instead of taking hold; 2 keeps 18 out.
        if (id == 19 && RemoveEffect(2))
            return true;
        if (id == 18 && HasEffect(2))
            return false;
        activeEffects |= bit(id);
        effectValue[id] = value;
        effectTurns[id] = turns;
        effectClearKey[id] = clearKey;
        // Matters when 2 itself has just been added: it drives out 18 and 19.
        if (HasEffect(2)) {
            RemoveEffect(18);
            RemoveEffect(19);
        }
        return true;
    }

    // 18 and 19 cancel each other before either is strengthened.
    if (id == 18 && RemoveEffect(19))
        return true;
    if (id == 19 && (RemoveEffect(18) || RemoveEffect(2)))
        return true;
    // Only a higher value replaces an active effect, and it brings its own turns and key. Against
    // value 20 with 3 turns, 20 for 5 turns is refused, while 30 for 1 turn is taken although it
    // ends sooner.
    if (effectValue[id] >= value)
        return false;
    effectValue[id] = value;
    effectTurns[id] = turns;
    effectClearKey[id] = clearKey;
    if (HasEffect(19)) {
        RemoveEffect(2);
        return true;
    }
    if (HasEffect(2)) {
        RemoveEffect(18);
        RemoveEffect(19);
    }
    return true;
}

void CHR_STATUS_PARAM::TickEffects(int clearKey)
{
    const std::uint64_t activeOnEntry = activeEffects;
    for (int id = 0; id < kStatusEffectCount; ++id) {
        if ((activeEffects & bit(id)) == 0 || effectClearKey[id] != clearKey)
            continue;
        // Effect 5 held at 999 turns freezes every effect of the turn key.
        if ((activeOnEntry & bit(5)) != 0 && clearKey == 2 && effectTurns[5] == 999)
            continue;
        // AddEffect admits only positive turns, so the countdown meets 0 exactly: an effect with 1
        // turn ends at the next matching tick.
        if (--effectTurns[id] != 0)
            continue;
        if (id == 22)
            restoreAvatarColour();
        presentation().efcStopOnCurrentChr(id);
        Deactivate(id);
    }
    // Runs even when nothing ended, so effects added or removed since the last update show up too.
    UpdateEffectChanges();
}

// Does not go through RemoveEffect, so an override of that is not run. Effect 22 is no ailment, so
// no avatar colour has to be restored here.
bool CHR_STATUS_PARAM::CureEffects()
{
    bool removed = false;
    for (int id = 0; id < kStatusEffectCount; ++id) {
        if ((activeEffects & bit(id)) == 0 || !kRows[id].ailment)
            continue;
        presentation().efcStopOnCurrentChr(id);
        Deactivate(id);
        removed = true;
    }
    return removed;
}

bool CHR_STATUS_PARAM::AddDownEffects(std::int16_t value, std::int16_t turns, std::int16_t clearKey)
{
    bool any = false;
    // The call stands before the || so that an earlier success does not skip the remaining ids.
    for (int id : {11, 13, 15, 17, 19})
        any = AddEffect(id, value, turns, clearKey) || any;
    return any;
}

bool CHR_STATUS_PARAM::AddUpEffects(std::int16_t value, std::int16_t turns, std::int16_t clearKey)
{
    bool any = false;
    for (int id : {10, 12, 14, 16, 18, 33})
        any = AddEffect(id, value, turns, clearKey) || any;
    return any;
}

// The marked and icon sets stay, so the next update reports the cleared effects as removed.
bool CHR_STATUS_PARAM::ClearEffects()
{
    for (int id = 0; id < kStatusEffectCount; ++id)
        Deactivate(id);
    return true;
}

// The cast drops ids 32 and up. Effect 35 is a counted one, so CountMarkedEffects includes it
// although it has no bit here.
std::uint32_t CHR_STATUS_PARAM::GetMarkedEffects() const
{
    return static_cast<std::uint32_t>(markedEffects);
}

std::uint32_t CHR_STATUS_PARAM::GetPrevMarkedEffects() const
{
    return static_cast<std::uint32_t>(prevMarkedEffects);
}

std::uint32_t CHR_STATUS_PARAM::GetAddedMarkedEffects() const
{
    return static_cast<std::uint32_t>(markedEffects & ~prevMarkedEffects);
}

std::uint32_t CHR_STATUS_PARAM::GetRemovedMarkedEffects() const
{
    return static_cast<std::uint32_t>(prevMarkedEffects & ~markedEffects);
}

int CHR_STATUS_PARAM::CountMarkedEffects() const
{
    return std::popcount(markedEffects);
}

int CHR_STATUS_PARAM::GetAddedMarkedCount() const
{
    return addedMarkedCount;
}

int CHR_STATUS_PARAM::GetRemovedMarkedCount() const
{
    return removedMarkedCount;
}

std::uint64_t CHR_STATUS_PARAM::GetIconEffects() const
{
    return iconEffects;
}

std::uint64_t CHR_STATUS_PARAM::GetPrevIconEffects() const
{
    return prevIconEffects;
}

std::uint64_t CHR_STATUS_PARAM::GetAddedIconEffects() const
{
    return iconEffects & ~prevIconEffects;
}

std::uint64_t CHR_STATUS_PARAM::GetRemovedIconEffects() const
{
    return prevIconEffects & ~iconEffects;
}

// Counts effects, not distinct icons: 1 and 2 share icon 14 and together add 2.
int CHR_STATUS_PARAM::CountIconEffects() const
{
    return std::popcount(iconEffects);
}

int CHR_STATUS_PARAM::GetAddedIconCount() const
{
    return addedIconCount;
}

int CHR_STATUS_PARAM::GetRemovedIconCount() const
{
    return removedIconCount;
}

// Each call moves the baseline, so a second call with no change in between empties the
// differences. Going from marked effects 1 and 3 to 3 and 10 gives one added and one removed.
void CHR_STATUS_PARAM::UpdateEffectChanges()
{
    prevMarkedEffects = markedEffects;
    prevIconEffects = iconEffects;
    markedEffects = 0;
    iconEffects = 0;
    for (int id = 0; id < kStatusEffectCount; ++id) {
        if ((activeEffects & bit(id)) == 0)
            continue;
        if (kRows[id].counted)
            markedEffects |= bit(id);
        if (kRows[id].icon != 0)
            iconEffects |= bit(id);
    }
    addedMarkedCount = std::popcount(markedEffects & ~prevMarkedEffects);
    removedMarkedCount = std::popcount(prevMarkedEffects & ~markedEffects);
    addedIconCount = std::popcount(iconEffects & ~prevIconEffects);
    removedIconCount = std::popcount(prevIconEffects & ~iconEffects);
}
