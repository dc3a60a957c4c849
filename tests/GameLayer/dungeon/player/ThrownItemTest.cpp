/*
 * Throws herbs from the player's bag along the grid and checks how the flight ends: on an enemy,
 * on a floor cell, or with the herb lost. throwHerb() fills the bag and launches an object in a
 * map slot from 90 up; itemObjUpdate() then advances it one frame at a time, called directly or
 * through fly(). The player's own update is not run here. The end of a throw shows in the
 * thrower's throwDone and in the herbs left in the bag.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/system/Directions.h"
#include "PlayerWorld.h"

namespace {

class ThrownItem : public PlayerWorld {
protected:
    // The player throws one herb of the bag (3 held) in direction d; the
    // object's slot.
    int throwHerb(int direction, bool fromFloor = false)
    {
        herbIndex_ = bagAdd(kHerb, 3);
        ItemRecord herb = *itemGetBag()->GetItem(herbIndex_);
        const int slot = itemThrowFrom(*chrGetPlayer(), herb, direction, herbIndex_);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_GE(slot, 90);
        if (fromFloor)
            itemObjSetFromFloor(mapGetChrSlot(slot), 1);
        return slot;
    }
    // Frames of the object until it lies, is gone or the limit passes; the
    // number of frames.
    static int fly(int slot, int limit = 40)
    {
        CHR_BASE* object = mapGetChrSlot(slot);
        int n = 0;
        // State 1 is the lying state. It is looked at only after the first update, so an active
        // object gets at least one update whatever state it starts in.
        while (n < limit && object->IsActive() && !(n > 0 && object->GetState() == 1)) {
            itemObjUpdate(object);
            ++n;
        }
        return n;
    }
    int herbIndex_ = -1;
};

TEST_F(ThrownItem, AnItemThrownAtAnEnemyTwoCellsAwayStrikesItAfterFourFrames)
{
    floor({"#######", "#P.1..#", "#######"});
    const int slot = throwHerb(2);
    CHR_BASE* object = mapGetChrSlot(slot);
    CHR_BASE& enemy = *mapGetChrSlot(1);
    EXPECT_EQ(chrGetPlayer()->throwDone, 0);
    // The first update launches the herb, the second and third cross column 2, and the fourth
    // strikes as the herb enters column 3, where the enemy stands.
    for (int frame = 1; frame <= 3; ++frame) {
        itemObjUpdate(object);
        EXPECT_TRUE(object->IsActive()) << frame;
        EXPECT_EQ(enemy.GetState(), 0) << frame;
    }
    itemObjUpdate(object);
    EXPECT_FALSE(object->IsActive()) << "the object is spent on the strike";
    EXPECT_EQ(enemy.GetState(), 11);
    EXPECT_EQ(enemy.stateTimer, 0);
    EXPECT_FLOAT_EQ(enemy.facing, dirGetAngle(6)) << "facing back toward the thrower";
    EXPECT_EQ(enemy.thrower, chrGetPlayer());
    EXPECT_EQ(enemy.thrownItemId, kHerb);
    EXPECT_EQ(dunCellObjectActive(1, 2), 0) << "nothing left on the cells it crossed";
    EXPECT_EQ(bagCount(kHerb), 3) << "the strike's effect uses the item, not the flight";
    // Takes the struck enemy, not the player; the mark lands on the player, whom enemy.thrower
    // names.
    throwerSetDone(&enemy);
    EXPECT_EQ(chrGetPlayer()->throwDone, 1);
}

TEST_F(ThrownItem, AFlyingItemTakesACellEveryTwoFrames)
{
    floor({"########", "#P.....#", "########"});
    const int slot = throwHerb(2);
    CHR_BASE* object = mapGetChrSlot(slot);
    itemObjUpdate(object); // made, and away
    itemObjUpdate(object);
    EXPECT_EQ(object->cellX, 2);
    // cellX runs ahead of the position: it already says 2 while the herb is half a unit past
    // column 1. The next update covers the other half.
    EXPECT_FLOAT_EQ(object->position[0], dunCellToWorld(1) + 0.5f) << "halfway between the cells";
    itemObjUpdate(object);
    EXPECT_FLOAT_EQ(object->position[0], dunCellToWorld(2));
    itemObjUpdate(object);
    itemObjUpdate(object);
    EXPECT_EQ(object->cellX, 3);
}

TEST_F(ThrownItem, WhereAStoppedItemEndsUp)
{
    struct Case {
        const char* name;
        std::vector<std::string_view> rows;
        int direction;
        bool fromFloor;
        bool lies;     // else lost
        // The end of the throw takes one herb, 3 - 1 = 2, whether it lands or is lost. One flagged
        // as coming from the floor costs the bag nothing.
        int bagAfter;  // herbs left of 3
    };
    const Case cases[] = {
        {"wall next to the thrower: lands beside it", {"#####", "#...#", "#.P##", "#...#", "#####"}, 2, false, true, 2},
        {"flies to the far wall and lands before it", {"######", "#P...#", "######"}, 2, false, true, 2},
        {"picked up from the floor: the bag keeps its herbs", {"#####", "#...#", "#.P##", "#...#", "#####"}, 2,
         true, true, 3},
        {"only water within two rings: lost, still taken from the bag", {"#####", "#~P##", "#####"}, 2, false, false,
         2},
        {"no free cell within two rings: lost", {"####", "#P##", "####"}, 2, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        itemBoxResetAll();
        // Empties the object slots so that an item lying from the case before cannot affect this
        // landing.
        for (int i = 90; i < 110; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
        floor(c.rows);
        const int slot = throwHerb(c.direction, c.fromFloor);
        CHR_BASE* object = mapGetChrSlot(slot);
        fly(slot);
        EXPECT_EQ(chrGetPlayer()->throwDone, 1) << "the throw is over";
        EXPECT_EQ(bagCount(kHerb), c.bagAfter);
        EXPECT_EQ(object->IsActive() != 0, c.lies);
        if (!c.lies)
            continue;
        const PC_CHR& p = *chrGetPlayer();
        EXPECT_EQ(object->GetState(), 1);
        EXPECT_LE(std::abs(object->cellX - p.cellX), 4);
        EXPECT_EQ(dunGetTerrainClass(object->cellZ, object->cellX, 0) == 1, false) << "never in a wall";
        EXPECT_EQ(dunCellObjectActive(object->cellZ, object->cellX), kHerb) << "it lies on its cell";
        EXPECT_EQ(itemObjGetValueA(object), 1);
        EXPECT_EQ(itemObjGetValueB(object), 0);
        EXPECT_EQ(object->thrower, nullptr);
    }
}

TEST_F(ThrownItem, StairsStopTheFlightUnlessTheirFourthParameterIsAboveOne)
{
    // 0xFFFF stops the flight like 1 does, as it would when read as a signed 16-bit -1, which is
    // not above one.
    for (const auto& [param3, stops] : {std::pair<int, bool>{1, true}, {0xFFFF, true}, {2, false}}) {
        SCOPED_TRACE(param3);
        for (int i = 90; i < 110; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
        floor({"########", "#P..S..#", "########"});
        dunGetCellRecord(1, 4)->param3 = static_cast<std::uint16_t>(param3);
        const int slot = throwHerb(2);
        CHR_BASE* object = mapGetChrSlot(slot);
        fly(slot);
        ASSERT_TRUE(object->IsActive());
        // The stairs are in column 4: a stopped herb lies short of them, one that flies on ends in
        // column 4 or beyond.
        EXPECT_EQ(object->cellX < 4, stops) << object->cellX;
    }
}

} // namespace
