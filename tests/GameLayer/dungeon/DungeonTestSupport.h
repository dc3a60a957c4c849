// A fixture for the grid tests: an empty floor, no room events, a fixed
// random seed, and a helper that builds a floor from a map file; characters
// put on cells, and the great boss of 1,234,567 hit points the HUD tests show.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "GameLayer/system/DunRunState.h"
#include "support/ChrTableWriters.h"
#include "support/MapFileWriter.h"

class DungeonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dunRoomEventsReset();
        mgsRandTestSeed(1234);
        dunMapReset();
    }
    void TearDown() override { mgsRandTestReset(); }

    static void build(const testsupport::MapFilePlan& plan)
    {
        std::vector<std::uint8_t> bytes = testsupport::mapFile(plan);
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    }
};

// A fresh character of a map-object kind in a map slot, active on its cell.
inline CHR_BASE& putOnCell(int slot, int x, int z, int kind, int chrId = 0)
{
    CHR_BASE& chr = *mapGetChrSlot(slot);
    chr = CHR_BASE();
    chr.SetObjKind(kind);
    chr.SetChrId(chrId);
    chr.cellX = static_cast<std::int16_t>(x);
    chr.cellZ = static_cast<std::int16_t>(z);
    chr.active = 1;
    dunSetCellOccupant(z, x, kind, &chr);
    return chr;
}

// Great boss 3 (no pool after it, so its own hit points show) in map slot 0
// with 1,234,567 of 2,000,000 hit points, the current boss of the run.
inline CHR_BASE& setUpBossOf1234567()
{
    std::vector<testsupport::StatusRecordFields> records(4);
    records[3].bossIndex = 3;
    const std::vector<std::uint8_t> status = testsupport::statusTable(records);
    EXPECT_TRUE(chrLoadStatusRecords(status.data(), status.size()));
    chrBuildIndices();
    chrResetVorlanthHpTables();
    runSetBossIndex(3);
    CHR_BASE& boss = *mapGetChrSlot(0);
    boss.PrepareSetup();
    boss.SetKind(kChrEnemy);
    boss.SetObjKind(3);
    boss.SetChrId(3);
    boss.SetBaseMaxHp(2000000);
    boss.SetHp(1234567, 0);
    chrSetVorlanth(&boss);
    EXPECT_EQ(chrGetVorlanthHpTotal(&boss), 1234567u);
    return boss;
}
