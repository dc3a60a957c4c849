// The character's status-effect rules: resistances by kind, the voices of a
// new ailment and of the last one ending, and the visuals started and
// stopped on this character.
#include "GameLayer/battle/ItemAbilities.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/system/Presentation.h"

namespace {

// Visual requests act on the effect layer's current character: this one for
// the length of a call.
class CurrentChr {
public:
    // The destructor sets null and does not bring back an earlier character, so scopes must not
    // nest: when an inner one ends, the rest of the outer one runs with no current character.
    explicit CurrentChr(const CHR_BASE* chr) { presentation().efcSetCurrentChr(chr); }
    ~CurrentChr() { presentation().efcSetCurrentChr(nullptr); }
    CurrentChr(const CurrentChr&) = delete;
    CurrentChr& operator=(const CurrentChr&) = delete;
};

// The support skills that keep one status effect away (skill id, effect).
constexpr int kSupportGuards[][2] = {{85, 3}, {86, 6}, {87, 5}, {88, 8}, {89, 7}, {89, 9}};

} // namespace

// Works in a fixed order: guards by kind, voice, base class add, visual. A guarded effect leaves
// before the voice, so it makes neither sound nor change; the voice itself is requested before the
// add and does not wait for its result.
bool CHR_BASE::AddEffectWithRules(int id, std::int16_t value, std::int16_t turns, std::int16_t clearKey,
                                  bool listVisual)
{
    switch (kind) {
    case kChrPlayer:
        // The weapon is asked before turns is touched. With clearKey 2 in phase 1, a request for 3
        // turns is stored as 4.
        if (itemGuardsEffect(EquippedWeapon(), id))
            return false;
        // An effect given during the player's own phase is counted from the next turn.
        if (clearKey == 2 && TurnPhaseCtrl::IsPhase(1))
            turns = static_cast<std::int16_t>(turns + 1);
        break;
    case kChrSupport:
        // Skill 89 has two rows because it keeps off both 7 and 9. An effect with no row passes
        // for every support.
        for (const auto& guard : kSupportGuards)
            if (guard[1] == id && HasSkill(static_cast<std::uint16_t>(guard[0])))
                return false;
        break;
    case kChrEnemy:
        // The caller's turns and clearKey are overwritten here, so an ailment asked for 10 turns
        // still gets 3. Effects that are not ailments keep the caller's values.
        if (chrIsVorlanth(chrId) && statusEffectIsAilment(id)) {
            turns = 3;
            clearKey = 2;
        }
        break;
    default:
        return false;
    }

    if (kind == kChrPlayer && statusEffectIsAilment(id))
        presentation().voice(VoiceSource::Speaker, chrId, 21, 1000);
    else if (objKind == 3)
        presentation().voice(VoiceSource::CharacterData, chrId, 21, 1000);

    // The qualified name is needed: a plain AddEffect would find CHR_BASE::AddEffect, which calls
    // this method again without end.
    bool added = CHR_STATUS_PARAM::AddEffect(id, value, turns, clearKey);
    if (added) {
        // A listed visual waits for StartListedEffects; otherwise it starts at once. The effect
        // itself is active from the add in both cases.
        if (listVisual) {
            ListPendingVisual(id);
        } else {
            CurrentChr current(this);
            presentation().efcRegisterOnCurrentChr(id);
        }
    }
    return added;
}

bool CHR_BASE::AddEffect(int id, std::int16_t value, std::int16_t turns, std::int16_t clearKey)
{
    return AddEffectWithRules(id, value, turns, clearKey, false);
}

bool CHR_BASE::AddEffectListed(int id, std::int16_t value, std::int16_t turns, std::int16_t clearKey)
{
    return AddEffectWithRules(id, value, turns, clearKey, true);
}

void CHR_BASE::StartListedEffects()
{
    CurrentChr current(this);
    // The count is held against the slot number as well, so the array is not read past its end.
    // The list is emptied afterwards, so a second call does not start the same visuals again.
    for (int i = 0; i < pendingVisualCount && i < kPendingVisualSlots; ++i)
        presentation().efcRegisterOnCurrentChr(pendingVisuals[i]);
    ClearStatusEffects();
}

// Empties only the list of waiting visuals; the active effects and their turns stay.
void CHR_BASE::ClearStatusEffects()
{
    for (std::uint8_t& id : pendingVisuals)
        id = 0;
    pendingVisualCount = 0;
}

bool CHR_BASE::RemoveEffect(int id)
{
    bool removed = CHR_STATUS_PARAM::RemoveEffect(id);
    if (removed) {
        CurrentChr current(this);
        presentation().efcStopOnCurrentChr(id);
    }
    // Done even when nothing was removed, so that a visual still waiting cannot start later for an
    // effect that is gone.
    UnlistPendingVisual(id);
    return removed;
}

void CHR_BASE::TickEffects(int clearKey)
{
    // Taken before the tick, because voice 22 marks the step from some ailment to none. If one of
    // two ailments ends, HasAilment still holds and there is no voice.
    bool hadAilment = HasAilment();
    {
        CurrentChr current(this);
        CHR_STATUS_PARAM::TickEffects(clearKey);
    }
    if (!hadAilment || HasAilment())
        return;
    switch (kind) {
    case kChrPlayer:
        presentation().voice(VoiceSource::Speaker, chrId, 22, 1000);
        break;
    case kChrSupport:
        presentation().voice(VoiceSource::SupportSpeaker, chrId, 22, 1000);
        break;
    case kChrEnemy:
        presentation().voice(VoiceSource::CharacterData, chrId, 22, 1000);
        break;
    }
}

bool CHR_BASE::CureEffects()
{
    CurrentChr current(this);
    return CHR_STATUS_PARAM::CureEffects();
}

bool CHR_BASE::AddDownEffects(std::int16_t value, std::int16_t turns, std::int16_t clearKey)
{
    CurrentChr current(this);
    return CHR_STATUS_PARAM::AddDownEffects(value, turns, clearKey);
}

bool CHR_BASE::AddUpEffects(std::int16_t value, std::int16_t turns, std::int16_t clearKey)
{
    CurrentChr current(this);
    return CHR_STATUS_PARAM::AddUpEffects(value, turns, clearKey);
}

void CHR_BASE::RefreshEffectVisuals()
{
    UpdateEffectChanges();
    CurrentChr current(this);
    // The shift binds before the mask, so bit n stands for effect n: with bits 0 and 5 set,
    // effects 0 and 5 are registered.
    for (int id = 0; id < 64; ++id)
        if (iconEffects >> id & 1)
            presentation().efcRegisterOnCurrentChr(id);
}
