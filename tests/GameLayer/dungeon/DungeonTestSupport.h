// A fixture for the grid tests: an empty floor, fresh stand-ins, a fixed
// random seed, and a helper that builds a floor from a map file.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonSeams.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/MapFileWriter.h"

class DungeonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dunseam::resetSeams();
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
