// Which carried items the battle item set lets the player use: consumables
// (kinds 4 and 28) only, and an item of effect code 47 only in a run of
// dungeon kind 3.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/mainMenu/ItemMenu.h"
#include "GameLayer/system/DunRunState.h"
#include "support/ItemTableWriter.h"

namespace {

TEST(ItemMenuUse, ConsumablesAreUsableAndCodeFortySevenOnlyInDungeonKindThree)
{
    // 1 potion (4), 2 tonic (28), 3 warp stone (4, code 47), 4 doll (21), 5 sword (1).
    std::vector<testsupport::ItemDefinitionFields> definitions(6);
    definitions[1] = {.name = "potion", .kind = 4, .effectCode = 13};
    definitions[2] = {.name = "tonic", .kind = 28, .effectCode = 72};
    definitions[3] = {.name = "warp stone", .kind = 4, .effectCode = 47};
    definitions[4] = {.name = "doll", .kind = 21};
    definitions[5] = {.name = "sword", .kind = 1};
    const std::vector<std::uint8_t> file = testsupport::itemDefinitionFile(definitions);
    ASSERT_TRUE(itemLoadDefinitions(file.data(), static_cast<std::int32_t>(file.size())));
    struct Case {
        std::uint16_t id;
        int dungeonKind;
        bool usable;
    } const cases[] = {
        {1, 1, true}, {2, 1, true}, {3, 1, false}, {3, 2, false}, {3, 3, true}, {4, 3, false}, {5, 3, false},
    };
    const int kept = runGetDungeonKind();
    for (const Case& c : cases) {
        runSetDungeonKind(c.dungeonKind);
        ItemRecord item;
        item.InitFromId(c.id);
        EXPECT_EQ(itemMenuCanUse(item), c.usable) << "item " << c.id << " in dungeon kind " << c.dungeonKind;
    }
    runSetDungeonKind(kept);
    itemResetTables();
}

} // namespace
