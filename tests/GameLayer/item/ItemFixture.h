// A small item world shared by the item tests: definitions and abilities
// loaded through their handlers, and the progress stand-in reset.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemProgress.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/item/ItemTables.h"
#include "support/ItemTableWriter.h"

namespace itemtest {

// Item ids of the fixture.
enum : std::uint16_t {
    kNothing = 0,
    kSword = 1,    // kind 1, two slots, default ability 7
    kStaff = 2,    // kind 2
    kArmour = 3,   // kind 3, four slots
    kHerb = 4,     // kind 4, no slot
    kRing = 5,    // kind 5, never damaged
    kTalisman = 6, // kind 12, never damaged
    kFeather = 7,  // kind 4, effect code 46: used up instead of losing the bag
    kGold = 8,     // kind 11 (money kind)
    kAxe = 9,      // kind 1, atk 30
    kLance = 10,   // kind 1, atk 0x8000 (negative as signed)
    kBareSword = 11, // kind 1, no base slot, default ability 7
    kDefinitionCount = 12,
};

inline std::vector<testsupport::ItemDefinitionFields> definitions()
{
    std::vector<testsupport::ItemDefinitionFields> rows(kDefinitionCount);
    rows[kNothing] = {.name = "nothing"};
    rows[kSword] = {.name = "Sword", .kind = 1, .atk = 20, .intel = 4, .def = 2, .res = 3, .spd = 5, .cap = 6,
                    .defaultAbility = 7, .baseSlots = 2, .price = 100, .price2 = 40};
    rows[kStaff] = {.name = "Staff", .kind = 2, .atk = 5, .intel = 12, .def = 1, .res = 1, .baseSlots = 1};
    rows[kArmour] = {.name = "Armour", .kind = 3, .atk = 1, .intel = 1, .def = 15, .res = 9, .baseSlots = 4,
                     .price = 300};
    rows[kHerb] = {.name = "Herb", .kind = 4, .price = 10, .price2 = 5};
    rows[kRing] = {.name = "Ring", .kind = 5};
    rows[kTalisman] = {.name = "Talisman", .kind = 12};
    rows[kFeather] = {.name = "Feather", .kind = 4, .effectCode = 46};
    rows[kGold] = {.name = "Gold", .kind = 11};
    rows[kAxe] = {.name = "Axe", .kind = 1, .atk = 30, .baseSlots = 2};
    rows[kLance] = {.name = "Lance", .kind = 1, .atk = 0x8000, .baseSlots = 2};
    rows[kBareSword] = {.name = "Bare sword", .kind = 1, .atk = 8, .defaultAbility = 7};
    return rows;
}

// Abilities: 0 and 7 any kind; 20 weapons only (kind 1); 21 kind 1 or kind
// 3; 3, 13, 53 and 54 any kind (the two exclusive pairs).
inline std::vector<testsupport::AbilityFields> abilities()
{
    std::vector<testsupport::AbilityFields> rows(60);
    rows[20] = {.kindA = 1};
    rows[21] = {.kindA = 1, .kindB = 3};
    return rows;
}

inline void loadItemTables()
{
    std::vector<std::uint8_t> defs = testsupport::itemDefinitionFile(definitions());
    std::vector<std::uint8_t> abil = testsupport::abilityFile(abilities());
    ASSERT_TRUE(itemLoadDefinitions(defs.data(), static_cast<std::int32_t>(defs.size())));
    ASSERT_TRUE(itemLoadAbilities(abil.data(), static_cast<std::int32_t>(abil.size())));
}

class ItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        progReset();
        loadItemTables();
    }

    static ItemRecord make(std::uint16_t id)
    {
        ItemRecord record;
        record.InitFromId(id);
        return record;
    }
};

} // namespace itemtest
