/*
 * Checks what the player's commands do to the turn and the floor: picking up an item, attacking
 * with and without an area weapon, and the state that a special cell leads to. The pick-up tests
 * walk the player onto an item first, because the pick-up belongs to an arrival, and then look at
 * the bag, the statistics, the log and the cell together. The attack tests call the command
 * directly and read the battle and the list of target cells it leaves behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GameLayer/AI/EnemyMove.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "PlayerWorld.h"
#include "support/FloorTableWriter.h"

using ::testing::ElementsAre;

namespace {

// Adds to the shared player world a walk that ends on an item, and remembers the slot of that
// item's object for later checks.
class PlayerTurn : public PlayerWorld {
protected:
    // The player walks down onto a herb lying below it.
    void walkOntoHerb()
    {
        floor({"#####", "#.P.#", "#...#", "#####"});
        ItemRecord herb;
        herb.InitFromId(kHerb);
        object_ = dunDropItemObject(2, 2, herb, -1, 1, 0);
        // Item objects take character slots from 90 up, so a lower value means none was made. A
        // failed assertion leaves only this helper and not the test that called it.
        ASSERT_GE(object_, 90);
        // Runs until the player is idle, so that the step and its arrival are complete before a
        // test asks for the pick-up.
        frameUntilIdle(kDown);
    }
    int object_ = -1;
};

TEST_F(PlayerTurn, APickedUpItemGoesIntoTheBagAndLeavesTheFloor)
{
    walkOntoHerb();
    PC_CHR& p = *chrGetPlayer();
    // The step has used the turn, which makes the active turn at the end of the test a result of
    // the pick-up.
    ASSERT_FALSE(p.IsTurnActive());
    shown.clear();
    const std::uint32_t picked = progGetStat(5);
    EXPECT_EQ(dunPickUpItem(), 1);
    EXPECT_EQ(bagCount(kHerb), 1);
    EXPECT_EQ(progGetStat(5), picked + 1u) << "counted in the statistics";
    EXPECT_EQ(playerGetActionState(), kActPickUp);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 296 herb"));
    EXPECT_EQ(dunPickUpItem(), 0) << "once per arrival";
    // Ten frames let the pick-up action run out; the turn comes back with the return to idle, not
    // with the call itself.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(playerGetActionState(), kActIdle);
    EXPECT_TRUE(p.IsTurnActive());
    EXPECT_EQ(dunCellObjectActive(2, 2), 0);
    EXPECT_EQ(mapGetChrSlot(object_)->GetState(), 99) << "the object is taken";
}

TEST_F(PlayerTurn, AFullBagLeavesTheItemAndGivesTheTurnBack)
{
    // Fills as many places as the bag has, with a different id each time (30, 31 and so on) so
    // that no two items are of the same kind.
    for (int i = 0; i < itemGetBag()->GetCapacity(); ++i)
        ASSERT_TRUE(itemGetBag()->AddById(static_cast<std::uint16_t>(30 + i), false, 1));
    walkOntoHerb();
    shown.clear();
    const std::uint32_t picked = progGetStat(5);
    // A refused pick-up changes neither the statistics nor the cell, and the turn is back without
    // a further frame.
    EXPECT_EQ(dunPickUpItem(), 0);
    EXPECT_EQ(progGetStat(5), picked);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 2 herb"));
    EXPECT_TRUE(chrGetPlayer()->IsTurnActive());
    EXPECT_EQ(dunCellObjectActive(2, 2), kHerb);
}

TEST_F(PlayerTurn, TheAttackCommandSetsUpTheBattleOnTheFrontCell)
{
    floor({"#####", "#.P.#", "#.1.#", "#####"});
    // The argument is the state to go back to: it is returned when the attack is barred, and 29
    // when the attack goes ahead.
    EXPECT_EQ(dunAttackFront(28), 29);
    EXPECT_EQ(playerGetActionState(), kActAttackMotion);
    const CBattle& b = battleGet();
    EXPECT_TRUE(b.IsActive());
    EXPECT_EQ(b.GetTarget(), mapGetChrSlot(1));

    playerWorkReset();
    // The first attack left a battle active, which would hide whether the barred one sets up its
    // own.
    battleGet().ResetAll();
    floorBitSet(0);
    shown.clear();
    EXPECT_EQ(dunAttackFront(28), 28) << "attacks are barred on this floor";
    EXPECT_THAT(shown.lines("se"), ElementsAre("se 3"));
    EXPECT_FALSE(battleGet().IsActive());
}

TEST_F(PlayerTurn, AnAreaWeaponThatFindsNoCellAttacksTheFrontCell)
{
    struct Case {
        const char* name;
        std::initializer_list<std::uint16_t> codes;
        std::vector<std::string_view> rows;
        int cells;           // cells the area listed
        bool plainAttack;    // the battle is set up on the front cell
        bool supportInFront; // and strikes the support standing there
    };
    // The fallback depends on the list being empty, not on what stands in front. With one enemy
    // listed on the diagonal the battle stays inactive, even though a support is on the front
    // cell.
    const Case cases[] = {
        {"nothing in reach", {4}, {"#####", "#.P.#", "#...#", "#...#", "#####"}, 0, true, false},
        {"a support stops the piercing walk", {2}, {"#####", "#.P.#", "#.A.#", "#.1.#", "#####"}, 0, true, true},
        {"an enemy beside the support is listed", {1}, {"#####", "#.P.#", "#.A1#", "#####"}, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerWorkReset();
        battleGet().ResetAll();
        floor(c.rows);
        PC_CHR& p = *chrGetPlayer();
        p.GetWeapon() = item(kSword, c.codes);
        EXPECT_EQ(dunAttackFront(28), 29);
        EXPECT_EQ(playerGetActionState(), kActAttackMotion);
        EXPECT_EQ(dunAttackTargets().count, c.cells);
        const CBattle& b = battleGet();
        EXPECT_EQ(b.IsActive() != 0, c.plainAttack);
        if (c.plainAttack) {
            EXPECT_EQ(b.GetAttacker(), &p);
            // With nobody on the front cell the battle is still set up, but with a null target.
            EXPECT_EQ(b.GetTarget(), c.supportInFront ? static_cast<CHR_BASE*>(chrGetSupport(0)) : nullptr);
        }
    }
}

TEST_F(PlayerTurn, CellsLeadToTheirStates)
{
    // The stairs are on column 1, the exit on 3 and the B cell on 4; columns 2 and 5 are plain
    // floor.
    floor({"#######", "#S.XB.#", "#######"});
    runSetFloorId(4);
    dunGetCellRecord(1, 1)->param1 = 0xFFFF; // -1: the next floor
    dunGetCellRecord(1, 1)->param2 = 3;
    // The column comes first here, whereas dunGetCellRecord takes the row first. From floor 4 the
    // value -1 gives 4 + 1 = 5.
    EXPECT_EQ(dunNextStateForCell(1, 1), 37);
    EXPECT_EQ(runGetStartFloorId(), 5);
    EXPECT_EQ(runGetEntryPoint(), 3);
    // Any value tried here other than -1 is the floor number itself, so 9 leads to floor 9 and not
    // to 4 + 9.
    dunGetCellRecord(1, 1)->param1 = 9;
    dunNextStateForCell(1, 1);
    EXPECT_EQ(runGetStartFloorId(), 9);
    EXPECT_EQ(dunNextStateForCell(3, 1), 74);
    EXPECT_EQ(dunNextStateForCell(4, 1), 69);
    EXPECT_EQ(dunNextStateForCell(2, 1), 28);

    EXPECT_EQ(dunCellEventKind(1, 1, 0), 1);
    EXPECT_EQ(dunCellEventKind(3, 1, 0), 2);
    EXPECT_EQ(dunCellEventKind(4, 1, 0), 2);
    ItemRecord herb;
    herb.InitFromId(kHerb);
    dunDropItemObject(1, 5, herb, -1, 1, 0);
    // The last argument decides whether a lying item counts: the same herb gives kind 4 with 1 and
    // nothing with 0.
    EXPECT_EQ(dunCellEventKind(5, 1, 1), 4);
    EXPECT_EQ(dunCellEventKind(5, 1, 0), 0);
    EXPECT_EQ(dunCellEventKind(60, 1, 1), 0) << "off the grid";
}

TEST_F(PlayerTurn, AnItemOfTheMapDataLiesWithTheCellsValues)
{
    // The cell's second and third values: whether the player may pick the
    // item up, and whether the enemies' item search passes over it.
    struct Case {
        std::uint16_t pickable;
        std::uint16_t unsought;
        int pickedUp;
        int sought;
    };
    // The two values work independently: the second row can be picked up but is not sought, and
    // the third is sought but cannot be picked up.
    const Case cases[] = {{1, 0, 1, 1}, {1, 1, 1, 0}, {0, 0, 0, 1}};
    // The floor is spawned from the record of the current floor id, so a table holding id 1 is
    // loaded before the cases run.
    testsupport::FloorRecordPlan plan;
    plan.id = 1;
    const std::vector<std::uint8_t> floors = testsupport::floorTableFile({plan});
    ASSERT_TRUE(dunLoadFloorTable(floors.data(), static_cast<std::int32_t>(floors.size())));
    runSetFloorId(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "values " << c.pickable << ", " << c.unsought);
        // Bag and character slots are emptied for each case, or the herb of an earlier one would
        // be counted again.
        itemGetBag()->Clear();
        playerWorkReset();
        mapResetChrSlots();
        floor({"#####", "#.P.#", "#...#", "#####"});
        DunCell& cell = *dunGetCellRecord(2, 2);
        // Kind 7 marks a cell with an item, and its first value is the item's id. All of this must
        // be written before dunSpawnFloor, which makes the object from it.
        cell.kind = 7;
        cell.param0 = kHerb;
        cell.param1 = c.pickable;
        cell.param2 = c.unsought;
        dunSpawnFloor();
        // Rebuilt after the spawn, because the enemies' list can only take in objects that already
        // lie on the floor.
        itemListRebuild();
        EXPECT_EQ(itemListCount(), c.sought);
        frameUntilIdle(kDown);
        EXPECT_EQ(dunPickUpItem(), c.pickedUp);
        EXPECT_EQ(bagCount(kHerb), c.pickedUp);
    }
}

} // namespace
