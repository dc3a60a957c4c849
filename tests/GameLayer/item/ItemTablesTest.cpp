/*
 * Feeds the item table loaders with byte images made by the test writers and reads the records
 * back through the lookups. The four tables (definitions, abilities, presents, ability links) are
 * shared by the whole process, so each test loads what it reads. A good load replaces the old
 * contents and a refused one leaves them in place. Lookups that miss do not fail but answer from
 * record 0, so callers get a usable record for an unknown index or key.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "GameLayer/item/ItemTables.h"
#include "support/ItemTableWriter.h"
#include "support/TestSupport.h"

using namespace testsupport;

TEST(ItemTables, HandlersRefuseBadLengthsAndKeepWhatTheyHad)
{
    // One row per loader. Presents and ability links are probed by lambdas that return 3 only when
    // a known record is found: key 3 in row 2, or skill 20 for ability 2.
    struct Table {
        const char* name;
        bool (*load)(const void*, std::int32_t);
        std::vector<std::uint8_t> good;
        std::function<int()> count;
    };
    std::vector<ItemDefinitionFields> definitions(3);
    definitions[2].name = "kept";
    Table tables[] = {
        {"definitions", itemLoadDefinitions, itemDefinitionFile(definitions), itemGetDefinitionCount},
        {"abilities", itemLoadAbilities, abilityFile(std::vector<AbilityFields>(3)), itemGetAbilityCount},
        {"presents", itemLoadPresents, presentFile({{.key = 1}, {.key = 2}, {.key = 3}}),
         [] { return itemPresentRow(3) == 2 ? 3 : -1; }},
        {"ability links", itemLoadAbilitySkills, abilitySkillFile({{1, 10}, {2, 20}}),
         [] { return itemAbilitySkill(2).skill == 20 ? 3 : -1; }},
    };
    for (Table& t : tables) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(t.load(t.good.data(), lengthOf(t.good)));
        EXPECT_EQ(t.count(), 3);
        // One byte short, so the last record is incomplete and the load must be refused as a
        // whole.
        std::vector<std::uint8_t> cut(t.good.begin(), t.good.end() - 1);
        EXPECT_FALSE(t.load(cut.data(), lengthOf(cut)));
        EXPECT_FALSE(t.load(t.good.data(), 0));
        EXPECT_FALSE(t.load(t.good.data(), -4));
        EXPECT_FALSE(t.load(nullptr, lengthOf(t.good)));
        EXPECT_EQ(t.count(), 3);
    }
    // The contents have to survive the refused loads too, not just the count.
    EXPECT_EQ(itemGetDefinition(2).GetName(), "kept");
}

TEST(ItemTables, ASubFileLongerThanItsTableKeepsItsFirstRecords)
{
    std::vector<ItemDefinitionFields> definitions(kItemDefinitionCapacity + 2);
    definitions[kItemDefinitionCapacity - 1].name = "last kept";
    // First index past the capacity; this record and the one after it are left out, and the load
    // still succeeds.
    definitions[kItemDefinitionCapacity].name = "dropped";
    std::vector<std::uint8_t> file = itemDefinitionFile(definitions);
    ASSERT_TRUE(itemLoadDefinitions(file.data(), lengthOf(file)));
    EXPECT_EQ(itemGetDefinitionCount(), kItemDefinitionCapacity);
    EXPECT_EQ(itemGetDefinition(kItemDefinitionCapacity - 1).GetName(), "last kept");

    std::vector<AbilitySkillFields> links(kAbilitySkillCapacity + 5);
    // Ability i + 1 maps to skill 1000 + i, so ability 199 comes from i = 198 and reads 1198.
    // Ability 200 no longer fits and reads the zero entry.
    for (std::size_t i = 0; i < links.size(); ++i)
        links[i] = {static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(1000 + i)};
    std::vector<std::uint8_t> linkFile = abilitySkillFile(links);
    ASSERT_TRUE(itemLoadAbilitySkills(linkFile.data(), lengthOf(linkFile)));
    // 199 file entries follow the zero entry 0.
    EXPECT_EQ(itemAbilitySkill(199).skill, 1198);
    EXPECT_EQ(itemAbilitySkill(200).skill, 0);
}

TEST(ItemTables, LookupsFallBackToRecordZero)
{
    std::vector<ItemDefinitionFields> definitions(2);
    definitions[0].name = "fallback";
    definitions[1] = {.name = "Pot", .text = "A small pot.", .kind = 7, .hitSound = 12, .model = 33,
                      .effectCode = 0x0203, .effectValues = {4, 5, 6, 7, 8}, .visualEffect = -2,
                      .strengthenPrice = 44};
    std::vector<std::uint8_t> file = itemDefinitionFile(definitions);
    ASSERT_TRUE(itemLoadDefinitions(file.data(), lengthOf(file)));
    EXPECT_EQ(itemGetDefinition(1).GetKind(), 7);
    EXPECT_EQ(itemGetDefinition(1).GetText(), "A small pot.");
    EXPECT_EQ(itemGetDefinition(1).GetHitSound(), 12);
    EXPECT_EQ(itemGetDefinition(1).GetModel(), 33);
    EXPECT_EQ(itemGetDefinition(1).GetVisualEffect(), -2);
    EXPECT_EQ(itemGetDefinition(1).GetStrengthenPrice(), 44);
    std::uint8_t effect[ItemDefinition::kEffectSize];
    itemGetDefinition(1).GetEffect(effect);
    // The effect block starts with the code, low byte first, followed by five two-byte values; the
    // fifth, 8, therefore sits at byte 10.
    EXPECT_EQ(effect[0], 0x03);
    EXPECT_EQ(effect[1], 0x02);
    EXPECT_EQ(effect[10], 8);
    EXPECT_EQ(itemGetDefinition(1).GetEffectCode(), 0x0203);
    // Only indexes 0 and 1 were loaded, so 2 here and 70000 below both read record 0.
    EXPECT_EQ(itemGetDefinition(2).GetName(), "fallback");
    ItemDefinition copy;
    itemCopyDefinition(&copy, 70000);
    EXPECT_EQ(copy.GetName(), "fallback");

    std::vector<std::uint8_t> abilities = abilityFile({{.kindA = 9}, {.kindA = 1, .kindB = 2, .iconGroup = 3}});
    ASSERT_TRUE(itemLoadAbilities(abilities.data(), lengthOf(abilities)));
    AbilityRecord ability;
    itemCopyAbility(&ability, 1);
    EXPECT_EQ(ability.iconGroup, 3);
    itemCopyAbility(&ability, 2);
    EXPECT_EQ(ability.kindA, 9);

    // An unlisted ability reads entry 0, which is all zero.
    std::vector<std::uint8_t> links = abilitySkillFile({{4, 40}, {5, 50}});
    ASSERT_TRUE(itemLoadAbilitySkills(links.data(), lengthOf(links)));
    EXPECT_EQ(itemAbilitySkill(5).skill, 50);
    EXPECT_EQ(itemAbilitySkill(6).ability, 0);
    EXPECT_EQ(itemAbilitySkill(6).skill, 0);

    std::vector<std::uint8_t> presents = presentFile({
        {.key = 100, .values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, .longValues = {-1, 2, 3, 4, 5}},
        {.key = 200, .values = {21}, .longValues = {-70000}},
        {.key = 200, .values = {31}},
    });
    ASSERT_TRUE(itemLoadPresents(presents.data(), lengthOf(presents)));
    // Key 200 occurs twice and the first match wins: row 1 with value 21, not row 2 with 31. An
    // unknown key gives the row 0xFFFF, although the value lookups below then read row 0.
    EXPECT_EQ(itemPresentRow(200), 1);
    EXPECT_EQ(itemPresentRow(300), 0xFFFF);
    EXPECT_EQ(itemPresentValue(200, 0), 21);
    EXPECT_EQ(itemPresentValue(100, 10), 11);
    EXPECT_EQ(itemPresentValue(300, 2), 3); // row 0 when no key matches
    EXPECT_EQ(itemPresentLong(200, 0), -70000);
    EXPECT_EQ(itemPresentLong(999, 0), -1);
    // A row has eleven values and five long values. A column past the end gives 0, even for a key
    // that exists.
    EXPECT_EQ(itemPresentValue(100, 11), 0);
    EXPECT_EQ(itemPresentLong(100, 5), 0);
}

TEST(ItemTables, FullResetEmptiesDefinitionsAndAbilitiesOnly)
{
    std::vector<std::uint8_t> definitions = itemDefinitionFile({{.name = "a"}, {.name = "b", .kind = 3}});
    std::vector<std::uint8_t> abilities = abilityFile({{}, {.kindA = 4}});
    std::vector<std::uint8_t> links = abilitySkillFile({{8, 80}});
    std::vector<std::uint8_t> presents = presentFile({{.key = 5, .values = {55}}});
    ASSERT_TRUE(itemLoadDefinitions(definitions.data(), lengthOf(definitions)));
    ASSERT_TRUE(itemLoadAbilities(abilities.data(), lengthOf(abilities)));
    ASSERT_TRUE(itemLoadAbilitySkills(links.data(), lengthOf(links)));
    ASSERT_TRUE(itemLoadPresents(presents.data(), lengthOf(presents)));

    itemResetTables();
    EXPECT_EQ(itemGetDefinitionCount(), 0);
    EXPECT_EQ(itemGetAbilityCount(), 0);
    // Index 1 had kind 3 before the reset. With no definitions left it is past the end and reads
    // the emptied record 0.
    EXPECT_EQ(itemGetDefinition(1).GetKind(), 0);
    EXPECT_EQ(itemGetDefinition(0).GetName(), "");
    // Links and presents are not part of the reset and still answer with what was loaded.
    EXPECT_EQ(itemAbilitySkill(8).skill, 80);
    EXPECT_EQ(itemPresentValue(5, 0), 55);
}
