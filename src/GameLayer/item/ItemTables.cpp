/*
 * Keeps the definition, ability, ability-skill and present tables in one static state, filled by
 * copying loaded blocks and read through lookups. The value lookups don't report a miss: an id
 * past the count or an unknown key falls back to entry 0, so callers can use the result without a
 * check. References and text views point into the object they were taken from, so reloading or
 * resetting a table changes what they show.
 */
#include "GameLayer/item/ItemTables.h"

#include <cstring>

#include "GameLayer/system/CopyTable.h"

namespace {

struct ItemTables {
    ItemDefinition definitions[kItemDefinitionCapacity];
    int definitionCount;
    AbilityRecord abilities[kAbilityCapacity];
    int abilityCount;
    AbilitySkillEntry abilitySkills[kAbilitySkillCapacity];
    int abilitySkillCount;
    PresentRow presents[kPresentCapacity];
    int presentCount;
};

ItemTables& itemTables()
{
    // The state starts zeroed, so a lookup made before any load finds a zeroed entry 0.
    static ItemTables state{};
    return state;
}

std::string_view boundedText(const char* field, std::size_t size)
{
    // A text that fills its whole field has no terminator, so the search stops at the field's size
    // and the view then covers all of it.
    const void* end = std::memchr(field, 0, size);
    return {field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size};
}

int presentRowIndex(std::uint16_t key)
{
    const ItemTables& t = itemTables();
    // If a key occurs more than once, the first row wins.
    for (int row = 0; row < t.presentCount; ++row)
        if (t.presents[row].key == key)
            return row;
    return -1;
}

} // namespace

std::string_view ItemDefinition::GetName() const
{
    return boundedText(name, sizeof name);
}

std::string_view ItemDefinition::GetText() const
{
    return boundedText(text, sizeof text);
}

void ItemDefinition::GetEffect(std::uint8_t* out) const
{
    if (out)
        std::memcpy(out, effect, kEffectSize);
}

std::uint16_t ItemDefinition::GetEffectCode() const
{
    // The first two effect bytes are read low byte first: 0x34, 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(effect[0] | (effect[1] << 8));
}

bool itemLoadDefinitions(const void* block, std::int32_t length)
{
    ItemTables& t = itemTables();
    return copyTableLoad(t.definitions, &t.definitionCount, block, length);
}

bool itemLoadAbilities(const void* block, std::int32_t length)
{
    ItemTables& t = itemTables();
    return copyTableLoad(t.abilities, &t.abilityCount, block, length);
}

bool itemLoadAbilitySkills(const void* block, std::int32_t length)
{
    // Entry 0 stays zero: the file's entries follow it.
    int records = copyTableRecords(block, length, sizeof(AbilitySkillEntry), kAbilitySkillCapacity - 1);
    // A rejected block returns before anything is touched, so the previous table stays in use.
    if (records < 0)
        return false;
    ItemTables& t = itemTables();
    // Clearing the whole table keeps entries of a longer earlier load from surviving behind a
    // shorter one.
    std::memset(t.abilitySkills, 0, sizeof t.abilitySkills);
    std::memcpy(&t.abilitySkills[1], block, static_cast<std::size_t>(records) * sizeof(AbilitySkillEntry));
    // The count includes the zero entry: 10 records in the block make 11, held at indexes 1 to 10.
    // That is why the limit passed above is one below the capacity.
    t.abilitySkillCount = records + 1;
    return true;
}

bool itemLoadPresents(const void* block, std::int32_t length)
{
    ItemTables& t = itemTables();
    return copyTableLoad(t.presents, &t.presentCount, block, length);
}

// Ability skills and presents keep their contents and counts.
void itemResetTables()
{
    ItemTables& t = itemTables();
    std::memset(t.definitions, 0, sizeof t.definitions);
    std::memset(t.abilities, 0, sizeof t.abilities);
    t.definitionCount = 0;
    t.abilityCount = 0;
}

const ItemDefinition& itemGetDefinition(std::uint32_t id)
{
    const ItemTables& t = itemTables();
    // The comparison is unsigned, so a negative id converted by the caller becomes a large number
    // and also lands on entry 0.
    return t.definitions[id < static_cast<std::uint32_t>(t.definitionCount) ? id : 0];
}

void itemCopyDefinition(ItemDefinition* out, std::uint32_t id)
{
    if (out)
        *out = itemGetDefinition(id);
}

int itemGetDefinitionCount()
{
    return itemTables().definitionCount;
}

const AbilityRecord& itemGetAbility(std::uint32_t id)
{
    const ItemTables& t = itemTables();
    return t.abilities[id < static_cast<std::uint32_t>(t.abilityCount) ? id : 0];
}

void itemCopyAbility(AbilityRecord* out, std::uint32_t id)
{
    if (out)
        *out = itemGetAbility(id);
}

int itemGetAbilityCount()
{
    return itemTables().abilityCount;
}

AbilitySkillEntry itemAbilitySkill(std::uint16_t ability)
{
    const ItemTables& t = itemTables();
    // The scan starts at the zero entry, so ability 0 matches there at once and gets the same
    // empty result as an ability that isn't listed.
    for (int i = 0; i < t.abilitySkillCount; ++i)
        if (t.abilitySkills[i].ability == ability)
            return t.abilitySkills[i];
    return t.abilitySkills[0];
}

std::uint16_t itemPresentValue(std::uint16_t key, int column)
{
    // A column out of range gives 0, while an unknown key reads the column from row 0.
    if (column < 0 || column >= PresentRow::kShortColumns)
        return 0;
    int row = presentRowIndex(key);
    return itemTables().presents[row < 0 ? 0 : row].values[column];
}

std::int64_t itemPresentLong(std::uint16_t key, int column)
{
    if (column < 0 || column >= PresentRow::kLongColumns)
        return 0;
    int row = presentRowIndex(key);
    return itemTables().presents[row < 0 ? 0 : row].longValues[column];
}

std::uint16_t itemPresentRow(std::uint16_t key)
{
    int row = presentRowIndex(key);
    // Unlike the value lookups, this one tells a missing key (0xFFFF) apart from a key found in
    // row 0.
    return row < 0 ? 0xFFFF : static_cast<std::uint16_t>(row);
}
