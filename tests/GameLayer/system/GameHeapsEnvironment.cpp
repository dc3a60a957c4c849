// The game's heaps are built once for every test of this program: the
// database core, kept-whole master-table rows and the save buffers all
// allocate from them, in whatever order the tests run.
#include <gtest/gtest.h>

#include "SystemLayer/core/memory/GameMemory.h"

namespace {

class GameHeaps : public ::testing::Environment {
public:
    void SetUp() override { GameMemory::init(); }
};

[[maybe_unused]] ::testing::Environment* const g_heaps = ::testing::AddGlobalTestEnvironment(new GameHeaps);

} // namespace
