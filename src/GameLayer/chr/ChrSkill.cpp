#include "GameLayer/chr/ChrSkill.h"

#include <algorithm>
#include <iterator>

#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/AchievementTriggers.h"

namespace {

const std::uint8_t fallbackRecord[SkillRecord::kSize] = {};
SkillTable theSkillTable;

} // namespace

bool SkillTable::Load(const std::uint8_t* data, std::size_t length)
{
    // The framework frees the block of an earlier table when a sub-file of
    // another length arrives: a refused block leaves no table rather than a
    // pointer into freed memory.
    if (!data || length % SkillRecord::kSize != 0) {
        data_ = nullptr;
        count_ = 0;
        return false;
    }
    data_ = data;
    count_ = static_cast<std::uint32_t>(length / SkillRecord::kSize);
    return true;
}

SkillRecord SkillTable::Get(int id) const
{
    if (id < 0 || static_cast<std::uint32_t>(id) >= count_)
        return SkillRecord(fallbackRecord, SkillRecord::kSize);
    return SkillRecord(data_ + static_cast<std::size_t>(id) * SkillRecord::kSize, SkillRecord::kSize);
}

SkillTable& skillTable()
{
    return theSkillTable;
}

SkillRecord skillGetRecord(int id)
{
    return theSkillTable.Get(id);
}

int skillGroupOf(int id)
{
    int group = id;
    const std::uint32_t limit = theSkillTable.GetCount();
    for (std::uint32_t step = 0; step < limit; ++step) {
        const int replaced = theSkillTable.Get(group).replacedId();
        if (replaced <= 0 || replaced == id)
            break;
        group = replaced;
    }
    return group;
}

void CHR_SKILL::Recount()
{
    int used = 0;
    for (int i = 0; i < capacity; ++i)
        if (entries[i].id != 0)
            ++used;
    count = static_cast<std::uint16_t>(used);
}

bool CHR_SKILL::SetEntry(int i, std::uint16_t id, std::uint16_t costWord, std::uint8_t state, std::uint16_t abilityKey)
{
    if (i < 0 || i >= capacity || HasSkill(id))
        return false;
    // The skill this one replaces stays in the list, held. The whole list in
    // use is searched: after a removal the entries need not be contiguous.
    SkillRecord record = skillGetRecord(id);
    if (record.replacedId() != 0) {
        bool replaced = false;
        for (int j = 0; j < capacity; ++j) {
            if (entries[j].id == static_cast<std::uint16_t>(record.replacedId())) {
                entries[j].state = 2;
                replaced = true;
                break;
            }
        }
        if (replaced && record.level() == 3 && record.kind() != 4)
            achTrigger23();
    }
    entries[i] = SkillEntry{id, costWord, state, 0, abilityKey};
    EntriesChanged();
    Recount();
    progSetSkillBit(id, true);
    RebuildSetSkills();
    return true;
}

bool CHR_SKILL::SetEntryById(int i, std::uint16_t id)
{
    SkillRecord record = skillGetRecord(id);
    return SetEntry(i, id, record.costWord(), 1, record.abilityKey());
}

bool CHR_SKILL::AddSkill(std::uint16_t id)
{
    // The first empty entry: writing at `count` would overwrite a skill that
    // follows a gap left by RemoveSkill.
    for (int i = 0; i < capacity; ++i)
        if (entries[i].id == 0)
            return SetEntryById(i, id);
    return false;
}

void CHR_SKILL::RemoveSkill(std::uint16_t id)
{
    if (id == 0)
        return;
    SkillRecord fallback = skillGetRecord(-1);
    for (int i = 0; i < capacity; ++i)
        if (entries[i].id == id)
            SetEntry(i, 0, fallback.costWord(), 1, fallback.abilityKey());
}

bool CHR_SKILL::HasSkill(std::uint16_t id) const
{
    if (id == 0)
        return false;
    for (int i = 0; i < capacity; ++i)
        if (entries[i].id == id)
            return true;
    return false;
}

void CHR_SKILL::BuildAbilityIndex() const
{
    // The entries that can answer, in list order, grouped by key (a stable
    // sort keeps list order within a key).
    struct Candidate {
        std::uint16_t key;
        std::uint16_t id;
        std::uint8_t state;
    };
    Candidate candidates[kMaxEntries];
    int n = 0;
    for (int i = 0; i < capacity; ++i) {
        const SkillEntry& entry = entries[i];
        if (entry.id != 0 && (entry.state == 1 || entry.state == 2))
            candidates[n++] = {entry.abilityKey, entry.id, entry.state};
    }
    std::stable_sort(candidates, candidates + n, [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
    // Per key: the first active skill, else the last held one.
    int answers = 0;
    for (int first = 0; first < n;) {
        int end = first;
        std::uint16_t active = 0, held = 0;
        for (; end < n && candidates[end].key == candidates[first].key; ++end) {
            if (candidates[end].state == 1 && active == 0)
                active = candidates[end].id;
            else if (candidates[end].state == 2)
                held = candidates[end].id;
        }
        abilityIndex_[answers++] = {candidates[first].key, active != 0 ? active : held};
        first = end;
    }
    abilityIndexCount_ = static_cast<std::uint16_t>(answers);
    abilityIndexValid_ = true;
}

std::uint16_t CHR_SKILL::FindByAbility(int key) const
{
    if (key < 0 || key > 0xFFFF)
        return 0;
    if (!abilityIndexValid_)
        BuildAbilityIndex();
    const AbilityAnswer* begin = abilityIndex_;
    const AbilityAnswer* end = begin + abilityIndexCount_;
    const AbilityAnswer* at = std::lower_bound(begin, end, key,
                                               [](const AbilityAnswer& a, int k) { return a.key < k; });
    return at != end && at->key == key ? at->id : 0;
}

void CHR_SKILL::GetEntry(int i, SkillEntry* out) const
{
    if (!out)
        return;
    *out = i >= 0 && i < capacity ? entries[i] : SkillEntry{};
}

const SkillEntry* CHR_SKILL::GetEntryPtr(int i) const
{
    return i >= 0 && i < capacity ? &entries[i] : nullptr;
}

SkillEntry* CHR_SKILL::GetEntryPtr(int i)
{
    EntriesChanged(); // the caller may write the entry
    return i >= 0 && i < capacity ? &entries[i] : nullptr;
}

void CHR_SKILL::FindEntry(std::uint16_t id, SkillEntry* out) const
{
    if (!out)
        return;
    *out = SkillEntry{};
    for (int i = 0; i < capacity; ++i)
        if (entries[i].id == id) {
            *out = entries[i];
            return;
        }
}

void CHR_SKILL::SetCapacity(int n)
{
    EntriesChanged();
    capacity = static_cast<std::uint16_t>(std::clamp(n, 0, kMaxEntries));
}

std::uint16_t CHR_SKILL::GetSetSkill(int i) const
{
    return i >= 0 && i < kSetSlots ? setSkills[i] : 0;
}

void CHR_SKILL::ClearExtra()
{
    std::fill(std::begin(setSkills), std::end(setSkills), 0);
    setCount = 0;
}

void CHR_SKILL::ClearAll()
{
    // Every entry in use, not only the first `count`: after a removal the
    // used entries need not be the first ones.
    for (int i = 0; i < capacity; ++i)
        entries[i] = SkillEntry{};
    count = 0;
    EntriesChanged();
}

void CHR_SKILL::Sort()
{
    EntriesChanged();
    // Close the gaps, keeping the order.
    int next = 0;
    for (int i = 0; i < capacity; ++i) {
        if (entries[i].id == 0)
            continue;
        if (i != next) {
            entries[next] = entries[i];
            entries[i] = SkillEntry{};
        }
        ++next;
    }
    // Then a bubble sort of the used entries by id.
    int used = std::min<int>(count, capacity);
    for (int pass = 0; pass + 1 < used; ++pass)
        for (int j = 0; j + 1 < used - pass; ++j)
            if (entries[j].id > entries[j + 1].id)
                std::swap(entries[j], entries[j + 1]);
}

void CHR_SKILL::RebuildSetSkills()
{
    ClearExtra();
    for (const SkillEntry& entry : entries) {
        if (entry.id == 0 || skillGetRecord(entry.id).kind() != 4)
            continue;
        bool present = false;
        int empty = -1;
        for (int s = 0; s < kSetSlots; ++s) {
            if (setSkills[s] == entry.id)
                present = true;
            else if (setSkills[s] == 0 && empty < 0)
                empty = s;
        }
        if (!present && empty >= 0)
            setSkills[empty] = entry.id;
    }
    // Slots fill from the front, so the used ones are already contiguous.
    int used = 0;
    while (used < kSetSlots && setSkills[used] != 0)
        ++used;
    setCount = static_cast<std::uint16_t>(used);
    for (int i = 0; i + 1 < used; ++i) {
        int lowest = i;
        for (int j = i + 1; j < used; ++j)
            if (setSkills[j] < setSkills[lowest])
                lowest = j;
        std::swap(setSkills[i], setSkills[lowest]);
    }
}

void CHR_SKILL::ZeroAll()
{
    for (SkillEntry& entry : entries)
        entry = SkillEntry{};
    count = 0;
    capacity = 0;
    ClearExtra();
    EntriesChanged();
}
