// Skills: the skill table of the master data and each character's skill list.
//
// A skill is a record of the skill table; the rules of the game treat the
// skills a character holds both as actions and as passive abilities: "the
// character's ability k" is the skill it holds whose ability key is k
// (CHR_SKILL::FindByAbility), and that skill's ten values are the ability's
// values per statistic kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/chr/RecordBytes.h"

// One 616-byte skill record, read in place. Each offset has one name that
// covers all its uses.
class SkillRecord : public RecordBytes {
public:
    static constexpr std::size_t kSize = 616;
    static constexpr int kValueCount = 10;

    using RecordBytes::RecordBytes;

    // +160: the skill's level ("Lv"); level 3 is what the replacement rule tests.
    std::uint8_t level() const { return u8(160); }
    // +163: 1 and 2 active skills, 3 support skill, 4 set skill (joins the five-slot set).
    std::uint8_t kind() const { return u8(163); }
    // +164: sub-kind, the damage category of an active skill.
    std::uint8_t subKind() const { return u8(164); }
    // +165: the menu byte (the category the training and skill menus group by).
    std::uint8_t menu() const { return u8(165); }
    // +176: the cost word, copied into the skill-list entry.
    std::uint16_t costWord() const { return u16(176); }
    // +182: the skill this one replaces, which is also its prerequisite (0 = none).
    std::int16_t replacedId() const { return s16(182); }
    // +318: kind of effect.
    std::int16_t effectKind() const { return s16(318); }
    // +320..+338: value k of the ten, by statistic kind 0..9; 0 for any other k.
    std::int16_t value(int k) const { return k >= 0 && k < kValueCount ? s16(320 + 2 * static_cast<std::size_t>(k)) : 0; }
    // +342: the bonus cap of counted abilities.
    std::int16_t bonusCap() const { return s16(342); }
    // +358: the ability key, copied into the skill-list entry.
    std::uint16_t abilityKey() const { return u16(358); }
};

// The skill table: it points into the master data as loaded (the framework
// keeps that block) and copies nothing.
class SkillTable {
public:
    // Sub-file 20: refuses a null block or a length that is not a multiple of
    // 616, and then holds no table (the block of the previous one may be
    // gone); otherwise points at the block.
    bool Load(const std::uint8_t* data, std::size_t length);
    // The record of id, or the fallback record (616 zero bytes) for an id
    // outside the table.
    SkillRecord Get(int id) const;
    std::uint32_t GetCount() const { return count_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::uint32_t count_ = 0;
};

SkillTable& skillTable();
SkillRecord skillGetRecord(int id);
// The skill's group: the first skill of the chain it belongs to, followed
// back through the skills each one replaces (+182). A skill that replaces
// none is its own group; a chain longer than the table, or one that loops,
// ends at the skill where it was cut.
int skillGroupOf(int id);

// One entry of a skill list (8 bytes in the stored character).
struct SkillEntry {
    std::uint16_t id = 0;       // 0 = empty
    std::uint16_t costWord = 0; // copied from the record
    std::uint8_t state = 0;     // 1 active, 2 held (kept but replaced by a newer skill)
    std::uint8_t zero = 0;
    std::uint16_t abilityKey = 0;
};

// A character's skill list: up to 300 entries, of which `capacity` are in use
// for this character, and the sorted set of up to five set skills.
class CHR_SKILL {
public:
    static constexpr int kMaxEntries = 300;
    static constexpr int kSetSlots = 5;

    // Stores an entry at index i: refused when i is not below the capacity or
    // the list already holds id. A record that replaces a skill held in the
    // list makes that entry held (state 2). Marks the skill learned and
    // rebuilds the set skills.
    bool SetEntry(int i, std::uint16_t id, std::uint16_t costWord, std::uint8_t state, std::uint16_t abilityKey);
    // SetEntry with state 1 and the record's cost word and ability key.
    bool SetEntryById(int i, std::uint16_t id);
    // SetEntryById at the first empty entry; false when none is empty.
    bool AddSkill(std::uint16_t id);
    // Every entry of that id becomes an empty entry.
    void RemoveSkill(std::uint16_t id);
    bool HasSkill(std::uint16_t id) const;
    // The skill with that ability key: the first active one, else the last
    // held one, else 0.
    std::uint16_t FindByAbility(int key) const;

    // Entry i (zeros at or above the capacity).
    void GetEntry(int i, SkillEntry* out) const;
    const SkillEntry* GetEntryPtr(int i) const;
    SkillEntry* GetEntryPtr(int i);
    // The first entry of that id, else zeros.
    void FindEntry(std::uint16_t id, SkillEntry* out) const;
    int GetCount() const { return count; }
    int GetCapacity() const { return capacity; }
    // At most 300 (and not below 0).
    void SetCapacity(int n);
    // Set slot i (0 for i outside 0..4).
    std::uint16_t GetSetSkill(int i) const;
    int GetSetCount() const { return setCount; }
    // Zeroes the five set slots and their count (the list's extra block).
    void ClearExtra();
    // Empties every entry and sets the count to 0.
    void ClearAll();
    // Closes the gaps, then orders the used entries by skill id.
    void Sort();
    // The player's flag skills (tuning parameters 335, 336, 337 with game
    // flags 463, 496, 464): added while the flag is set, removed while it is
    // clear; losing the third removes items 278..294 from the bag and the
    // storage. The list is sorted after a change.
    void SyncFlagSkills();
    // The set skills from all 300 entries: kind 4 skills, at most five,
    // each once, sorted ascending.
    void RebuildSetSkills();
    // Zeroes everything: entries, count, capacity and the extra block.
    void ZeroAll();
    // To be called after the stored members below were written directly
    // (a loaded image): the ability answers are worked out again.
    void EntriesChanged() { abilityIndexValid_ = false; }

    // Member order and widths are those of the stored character.
    SkillEntry entries[kMaxEntries];
    std::uint16_t count = 0;
    std::uint16_t capacity = 0;
    std::uint16_t setSkills[kSetSlots] = {};
    std::uint16_t setCount = 0;

private:
    void Recount();
    void BuildAbilityIndex() const;

    // The answer of FindByAbility for every ability key the entries carry,
    // sorted by key: the rules ask about dozens of abilities per strike, most
    // of which a character lacks, and a binary search replaces a walk over
    // the whole list. Worked out on the first question after a change.
    struct AbilityAnswer {
        std::uint16_t key;
        std::uint16_t id;
    };
    mutable AbilityAnswer abilityIndex_[kMaxEntries];
    mutable std::uint16_t abilityIndexCount_ = 0;
    mutable bool abilityIndexValid_ = false;
};
