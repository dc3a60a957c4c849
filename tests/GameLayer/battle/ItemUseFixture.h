// A world for item use: the battle world with floors drawn as rows of text,
// item definitions written from their effect blocks, and the pending action
// and the item-use stand-ins fresh.
//
// Floor rows: row i is z = i, column j is x = j. '#' wall, '.' room floor,
// ',' passage; 'P' the player, 'A' support slot 0, '0'..'9' the enemy in
// map slot n, each on room floor. The player faces +z unless a test turns it.
#pragma once

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/front/AddonState.h"

// One effect block, written as the definition stores it.
struct EffectPlan {
    std::uint16_t code = 0;
    std::int16_t p1 = 0;
    std::int16_t p2 = 0;
    std::int16_t p3 = 0;
    std::uint16_t area = 4;
    std::int16_t visual = 0;
};

class ItemUseWorld : public BattleWorld {
protected:
    // Item ids the tests define.
    static constexpr std::uint16_t kUsed = 20;   // the item a test uses (kind 5)
    static constexpr std::uint16_t kKey = 303;   // a key item (kind 5)
    static constexpr std::uint16_t kHerb = 21;   // a plain item in the bag (kind 5)
    static constexpr std::uint16_t kSword = 1;   // a weapon (kind 1)

    ItemUseWorld()
    {
        actionGet() = ActionContext{};
        minimapReset();
        const std::uint8_t noUses[kKeyItemCount] = {};
        addonCopyCountersIn(noUses);
        floorState() = FloorState{};
        walletReset();
        definitions_.resize(330);
        define(kSword, {}, 1, "sword");
        definitions_[kSword].baseSlots = 4;
        define(3, {}, 3, "ring");
        define(kHerb, {}, 5, "herb");
        define(kUsed, {}, 5, "tonic");
        define(kKey, {}, 5, "key");
    }
    ~ItemUseWorld() override { actionGet() = ActionContext{}; }

    // Item id's definition: its kind, name (kept when none is given) and effect block.
    void define(std::uint16_t id, const EffectPlan& effect, std::uint8_t kind = 5, std::string name = "")
    {
        testsupport::ItemDefinitionFields& row = definitions_.at(id);
        if (!name.empty())
            row.name = name;
        else if (row.name.empty())
            row.name = "item" + std::to_string(id);
        row.kind = kind;
        row.effectCode = effect.code;
        row.effectValues[0] = effect.p1;
        row.effectValues[1] = effect.p2;
        row.effectValues[2] = effect.p3;
        row.effectValues[3] = static_cast<std::int16_t>(effect.area);
        row.effectValues[4] = effect.visual;
        const std::vector<std::uint8_t> file = testsupport::itemDefinitionFile(definitions_);
        ASSERT_TRUE(itemLoadDefinitions(file.data(), static_cast<std::int32_t>(file.size())));
    }

    // Draws the floor and stands the characters of the rows on it.
    void floor(const std::vector<std::string_view>& rows)
    {
        std::vector<std::string> drawn;
        for (std::string_view row : rows) {
            std::string cells(row);
            for (char& c : cells)
                if (c == 'P' || c == 'A' || (c >= '0' && c <= '9'))
                    c = '.';
            drawn.push_back(cells);
        }
        testsupport::MapFilePlan plan;
        plan.height = static_cast<std::int16_t>(drawn.size());
        plan.width = static_cast<std::int16_t>(drawn.front().size());
        for (const std::string& row : drawn)
            for (char c : row)
                plan.cells.push_back(testsupport::asciiCell(c));
        const std::vector<std::uint8_t> bytes = testsupport::mapFile(plan);
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
        int z = 0;
        for (std::string_view row : rows) {
            for (int x = 0; x < static_cast<int>(row.size()); ++x) {
                const char c = row[static_cast<std::size_t>(x)];
                if (c == 'P')
                    hero(x, z);
                else if (c == 'A')
                    ally(0, x, z);
                else if (c >= '0' && c <= '9')
                    foe(c - '0', x, z);
            }
            ++z;
        }
    }

    // Puts n of item id in the bag; its index.
    static int bagAdd(std::uint16_t id, int n = 1, bool damaged = false)
    {
        ItemRecord record;
        record.InitFromId(id);
        record.damaged = damaged ? 1 : 0;
        EXPECT_TRUE(itemGetBag()->Add(record, false, n));
        return itemGetBag()->FindRecord(record);
    }
    static int bagCount(std::uint16_t id)
    {
        const int i = itemGetBag()->FindById(id);
        return i < 0 ? 0 : itemGetBag()->GetCount(i);
    }

    // Uses the bag's item at index with the given kind (3 or 4) and target;
    // the player uses it unless a user is named.
    static bool use(int kind, int bagIndex, CHR_BASE* target = nullptr, CHR_BASE* user = nullptr,
                    ItemRecord* objectItem = nullptr)
    {
        actionSetContext(kind, user ? user : chrGetPlayer(), itemGetBag()->GetItem(bagIndex), bagIndex, target,
                         objectItem, 0, 0);
        actionReleaseHeld();
        return actionExecute() != 0;
    }

private:
    std::vector<testsupport::ItemDefinitionFields> definitions_;
};
