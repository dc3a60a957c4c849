// Status effects of a character: effects 1..35, each active one with a
// strength value, a remaining turn count and the clear key of the turn event
// that counts it down; the sets shown as icons or counted by the HUD with
// their changes since the last update; and the list of effects whose visual
// waits to be started.
//
// CHR_STATUS_PARAM is the one base of the character record with virtual
// operations; the character (CHR_BASE) overrides adding, removing, ticking
// and curing to add its resistance rules, visuals and voices.
#pragma once

#include <cstdint>

// The constant row of an effect id.
struct StatusEffectRow {
    std::uint8_t ailment; // removed by CureEffects, counted by the last-ailment rule
    std::int32_t icon;    // 0 = no icon
    std::uint8_t counted; // counted by the HUD
};

constexpr int kStatusEffectCount = 36; // rows 0..35; ids 1..35 can be active

// The row of id (row 0 outside 0..35).
const StatusEffectRow& statusEffectRow(int id);
bool statusEffectIsAilment(int id);
std::int32_t statusEffectGetIcon(int id);

class CHR_STATUS_PARAM {
public:
    static constexpr int kPendingVisualSlots = 32;
    static constexpr int kReservedBytes = 68;

    CHR_STATUS_PARAM() { ResetEffects(); }
    virtual ~CHR_STATUS_PARAM() = default;
    CHR_STATUS_PARAM(const CHR_STATUS_PARAM&) = default;
    CHR_STATUS_PARAM& operator=(const CHR_STATUS_PARAM&) = default;

    // Removes one active effect; false outside 1..35 or when not active.
    virtual bool RemoveEffect(int id);
    // Adds or strengthens one effect, with the rules between effects 2, 18
    // and 19; false for an id outside 1..35, no turns, or clear key 0 or 1.
    virtual bool AddEffect(int id, std::int16_t value, std::int16_t turns, std::int16_t clearKey);
    // Counts down the effects of that clear key.
    virtual void TickEffects(int clearKey);
    // Removes every active ailment; true when one was removed.
    virtual bool CureEffects();
    // AddEffect for 11, 13, 15, 17, 19; true when any call was.
    virtual bool AddDownEffects(std::int16_t value, std::int16_t turns, std::int16_t clearKey);
    // AddEffect for 10, 12, 14, 16, 18, 33; true when any call was.
    virtual bool AddUpEffects(std::int16_t value, std::int16_t turns, std::int16_t clearKey);
    // Deactivates every effect without touching visuals; true.
    virtual bool ClearEffects();
    // The counted sets, as ids 0..31.
    virtual std::uint32_t GetMarkedEffects() const;
    virtual std::uint32_t GetPrevMarkedEffects() const;
    virtual std::uint32_t GetAddedMarkedEffects() const;
    virtual std::uint32_t GetRemovedMarkedEffects() const;
    virtual int CountMarkedEffects() const;
    virtual int GetAddedMarkedCount() const;
    virtual int GetRemovedMarkedCount() const;
    // The icon sets, whole.
    virtual std::uint64_t GetIconEffects() const;
    virtual std::uint64_t GetPrevIconEffects() const;
    virtual std::uint64_t GetAddedIconEffects() const;
    virtual std::uint64_t GetRemovedIconEffects() const;
    virtual int CountIconEffects() const;
    virtual int GetAddedIconCount() const;
    virtual int GetRemovedIconCount() const;
    // Rebuilds the counted and icon sets from the active effects, keeping the
    // previous sets and counting the differences.
    virtual void UpdateEffectChanges();

    // Clears everything: the active set, values, turns, keys, change sets and
    // counts and the pending list.
    void ResetEffects();

    bool HasEffect(int id) const;
    // The value of an active effect, else 0.
    int GetEffectValue(int id) const;
    int GetEffectTurns(int id) const;
    int GetEffectClearKey(int id) const;
    // Effect 5, 6 or 25 is active.
    bool IsImmobilized() const;
    // Some active effect is an ailment.
    bool HasAilment() const;
    // The hit points after effect 3's loss per turn: loss = base x value / 100,
    // at least 1; a loss that would end at 0 or less leaves 1.
    std::uint64_t ApplyEffect3Loss(std::uint64_t hp, std::int32_t base) const;

    int GetPendingVisualCount() const { return pendingVisualCount; }
    int GetPendingVisual(int i) const { return i >= 0 && i < pendingVisualCount ? pendingVisuals[i] : 0; }

    // Member order and widths are those of the stored character.
    std::uint64_t activeEffects = 0;
    std::int16_t effectValue[kStatusEffectCount];
    std::int16_t effectTurns[kStatusEffectCount];
    std::int16_t effectClearKey[kStatusEffectCount];
    std::uint64_t markedEffects = 0;
    std::uint64_t prevMarkedEffects = 0;
    std::int32_t addedMarkedCount = 0;
    std::int32_t removedMarkedCount = 0;
    std::int32_t addedIconCount = 0;
    std::int32_t removedIconCount = 0;
    std::uint64_t iconEffects = 0;
    std::uint64_t prevIconEffects = 0;
    std::uint8_t pendingVisuals[kPendingVisualSlots];
    std::int32_t pendingVisualCount = 0;
    std::uint8_t reserved[kReservedBytes] = {}; // copied with the record, otherwise untouched

protected:
    // Deactivates id and zeroes its value, turns and key.
    void Deactivate(int id);
    // Appends id to the pending visuals (ignored when the list is full);
    // removes every occurrence of id from it.
    void ListPendingVisual(int id);
    void UnlistPendingVisual(int id);
};
