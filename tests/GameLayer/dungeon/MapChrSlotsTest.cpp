// Queries over the map character slots and the enemy phase's begin and done.
#include <gtest/gtest.h>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"

namespace {

class MapSlots : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        mapReleaseAllChrSlots();
        *chrGetPlayer() = PC_CHR();
        dunMapReset();
    }
    static CHR_BASE& use(int slot, int kind, int x = 0, int z = 0)
    {
        CHR_BASE& chr = *mapGetChrSlot(slot);
        chr.SetActive(1);
        chr.SetObjKind(kind);
        chr.cellX = static_cast<std::int16_t>(x);
        chr.cellZ = static_cast<std::int16_t>(z);
        chr.position[0] = dunCellToWorld(x);
        chr.position[2] = dunCellToWorld(z);
        return chr;
    }
};

TEST_F(MapSlots, FreeSlotsAndCounts)
{
    struct Case {
        int first;
        int end;
        int expected;
    };
    use(0, 3);
    use(1, 3);
    use(90, 4);
    const Case cases[] = {
        {0, 50, 2}, {0, 2, -1}, {90, 110, 91}, {0, 111, -1}, {-1, 10, -1}, {5, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapFindFreeChrSlot(c.first, c.end), c.expected) << c.first << ".." << c.end;
    EXPECT_EQ(mapCountInUse(), 3);
    EXPECT_EQ(mapCountActiveOfKind(3), 2);
    EXPECT_EQ(mapCountActiveOfKind(4), 1);

    for (int i = 0; i < kMapChrSlots; ++i)
        mapGetChrSlot(i)->SetActive(1);
    EXPECT_EQ(mapGetChrSlot(-1), nullptr);
    EXPECT_EQ(mapGetChrSlot(110), nullptr);
    EXPECT_EQ(mapGetChrSlot(-2), nullptr);
}

TEST_F(MapSlots, TheCharacterOnACellIsFoundByItsWorldPosition)
{
    CHR_BASE& a = use(3, 3, 4, 7);
    use(4, 5, 9, 9).SetActive(0); // not in use: never found
    EXPECT_EQ(mapFindChrAtCell(4, 7), &a);
    EXPECT_EQ(mapFindChrAtCell(7, 4), nullptr);
    EXPECT_EQ(mapFindChrAtCell(9, 9), nullptr);
}

TEST_F(MapSlots, TheEnemiesPhaseEndsWhenEveryEnemyHasActedAndStands)
{
    struct Case {
        int state;
        bool acted;
        bool done;
    };
    const Case cases[] = {
        {0, true, true}, {3, true, true}, {6, true, true}, {8, true, true},
        {1, true, false}, {2, true, false}, {0, false, false},
    };
    for (const Case& c : cases) {
        clear();
        CHR_BASE& idle = use(0, 3);
        CHR_BASE& other = use(1, 3);
        use(60, 5); // an object never holds the phase
        mapEnemiesBegin();
        EXPECT_EQ(turnIsCounting(idle), 1);
        EXPECT_EQ(mapEnemiesDone(), false);
        for (CHR_BASE* chr : {&idle, &other}) {
            chr->further[0] = 0;
            chr->SetTurnActive(1);
        }
        other.SetState(c.state);
        if (!c.acted)
            other.SetTurnActive(0);
        EXPECT_EQ(mapEnemiesDone(), c.done) << c.state;
        EXPECT_EQ(other.GetState(), c.done && c.state == 3 ? 0 : c.state);
    }
    clear();
    EXPECT_TRUE(mapEnemiesDone()); // no enemies
}

TEST_F(MapSlots, AFastEnemyReloadsBelowThePlayer)
{
    chrGetPlayer()->prevMode = 5;
    use(0, 3).prevMode = 5;
    use(1, 5).prevMode = 1; // an object: not an enemy
    mapNoteFastEnemy();
    EXPECT_EQ(mapIsFastEnemy(), 0);
    use(2, 3).prevMode = 4;
    mapNoteFastEnemy();
    EXPECT_EQ(mapIsFastEnemy(), 1);
}

TEST_F(MapSlots, ResetSlotsCountInTheEnemyPhaseWithTheirHitGroups)
{
    use(7, 3);
    mapResetChrSlots();
    EXPECT_EQ(mapCountInUse(), 0);
    for (int i : {0, 7, 109}) {
        EXPECT_EQ(mapGetChrSlot(i)->turnKind, 3);
        EXPECT_EQ(mapGetChrSlot(i)->GetHitGroup(), i + 9);
    }
}
} // namespace
