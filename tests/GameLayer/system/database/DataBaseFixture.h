// A database core for one test: created empty (nothing mounted, so no load
// starts), given the tables a test writes, released afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/CardDataBaseWriter.h"

namespace dbtest {

// A copy of a file on the resource heap, as a load would leave it.
inline std::uint8_t* heapCopy(const std::vector<std::uint8_t>& bytes)
{
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(bytes.size(), "test table"));
    if (image != nullptr)
        std::memcpy(image, bytes.data(), bytes.size());
    return image;
}

class DataBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameMemory::init(); // -1 when an earlier test built the heaps
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
    }
    void TearDown() override
    {
        dbSetPlayClockSource(nullptr);
        dbCoreRelease();
    }
    // Every table and string table of t, then the indexes; the save areas stay zero.
    void install(const testsupport::Tables& t)
    {
        for (int id = 0; id < kDbTableCount; ++id) {
            std::vector<std::uint8_t> file = t.table(id);
            ASSERT_TRUE(dbInstallTableImage(id, heapCopy(file), file.size())) << kDbTableNames[id];
        }
        for (int id = 0; id < kDbStringCount; ++id) {
            if (t.strings[static_cast<std::size_t>(id)].empty())
                continue;
            std::vector<std::uint8_t> file = testsupport::stringTable(t.strings[static_cast<std::size_t>(id)]);
            ASSERT_TRUE(dbInstallStringImage(id, heapCopy(file), file.size())) << kDbStringNames[id];
        }
        dbBuildIndexes();
    }
    // install, then both save areas initialised as at boot.
    void setUpWith(const testsupport::Tables& t)
    {
        install(t);
        dbCoreSetup();
    }
};

} // namespace dbtest
