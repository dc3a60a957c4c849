// The game heaps, the allocation hooks and their labels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SystemLayer/core/memory/GameMemory.h"
#include "support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer builds bring the leak check with them; in other builds the leak test skips
// itself.
#define VORLANTH_TEST_LEAK_CHECK 1
#else
#define VORLANTH_TEST_LEAK_CHECK 0
#endif

namespace {

// The heaps are process-wide: the first test that needs them builds them.
bool gameMemoryReady()
{
    // Keeps the first result, because a second call of init returns -1 even when the heaps are
    // ready. Tests should ask this helper and not call init themselves.
    static const int result = GameMemory::init();
    return result == 0;
}

std::string labelOf(const CLibAmasNamed& heap, const void* block)
{
    char text[128];
    return heap.readLabel(block, text, sizeof text) ? std::string(text) : std::string("<none>");
}

bool allZero(const void* block, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// Restores the default hook tables whatever a test installed.
class HookTest : public ::testing::Test {
protected:
    // GoogleTest calls this after a failed assertion too, so later tests don't inherit hooks that
    // point at the game heaps.
    void TearDown() override
    {
        setAllocatorHooks(defaultAlloc, defaultAllocAligned, defaultFree);
        setSmallStorageHooks(defaultAlloc, defaultAllocAligned, defaultFree);
    }
};

} // namespace

TEST(GameMemory, BuildsBothHeapsOnce)
{
    ASSERT_TRUE(gameMemoryReady());
    EXPECT_EQ(GameMemory::init(), -1);
    EXPECT_STREQ(GameMemory::interfaceHeap().name(), "memInterface");
    EXPECT_EQ(GameMemory::interfaceHeap().unitSize(), 256u);
    // 261123 units of 256 bytes are 66,847,488 bytes, which is 1021 units less than 64 MiB.
    // HeapTest gets the same count from a 64 MiB region, where the header, unit map and name take
    // the difference.
    EXPECT_EQ(GameMemory::interfaceHeap().unitCount(), 261123u);
    EXPECT_FALSE(GameMemory::interfaceHeap().hasHandleTable());
    EXPECT_STREQ(GameMemory::resourceHeap().name(), "memResource");
    EXPECT_EQ(GameMemory::resourceHeap().unitSize(), 2048u);
    EXPECT_TRUE(GameMemory::resourceHeap().hasHandleTable());
    EXPECT_GE(GameMemory::interfaceRegistry().capacity(), 1000u);
    EXPECT_GE(GameMemory::resourceRegistry().capacity(), 1000u);
}

TEST(GameMemory, WorkComesZeroFilledFromTheLowEndAndHookRequestsFromTheHighEnd)
{
    ASSERT_TRUE(gameMemoryReady());
    // One row pairs an allocator with its matching release and heap; top tells which half of the
    // heap the block must lie in.
    struct Case {
        const char* name;
        void* (*allocate)(std::size_t, const char*);
        void (*release)(void*);
        CLibAmasNamed& heap;
        bool top;
    };
    const Case cases[] = {
        {"allocInterface", GameMemory::allocInterface, GameMemory::freeInterface, GameMemory::interfaceHeap(), false},
        {"allocInterfaceTop", GameMemory::allocInterfaceTop, GameMemory::freeInterface, GameMemory::interfaceHeap(), true},
        {"allocResource", GameMemory::allocResource, GameMemory::freeResource, GameMemory::resourceHeap(), false},
        {"allocResourceTop", GameMemory::allocResourceTop, GameMemory::freeResource, GameMemory::resourceHeap(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t freeBefore = c.heap.getFreeBytes();
        // Dirties the units and gives them back first. As the next request must return the same
        // address, its zeros can only come from the allocation clearing them, not from memory that
        // was still untouched.
        void* dirty = c.allocate(5000, "memDirty");
        std::memset(dirty, 0xCD, 5000);
        c.release(dirty);
        void* block = c.allocate(5000, "memBattleData");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block, dirty); // the same units again, zero-filled this time
        EXPECT_TRUE(allZero(block, 5000));
        EXPECT_EQ(labelOf(c.heap, block), "memBattleData");
        // The middle of the heap separates the two ends. 5000 bytes take just 20 interface units
        // or 3 resource units, so a block near its own end stays well inside its half.
        const auto offset = static_cast<const std::uint8_t*>(block) - static_cast<const std::uint8_t*>(c.heap.dataBase());
        if (c.top)
            EXPECT_GT(std::size_t(offset), c.heap.getSize() / 2);
        else
            EXPECT_LT(std::size_t(offset), c.heap.getSize() / 2);
        c.release(block);
        // Releasing null must change nothing, which the free byte count on the next line confirms.
        c.release(nullptr);
        EXPECT_EQ(c.heap.getFreeBytes(), freeBefore);
    }
    // 4096 is larger than the 256-byte unit, and 8192 below is larger than the 2048-byte one, so
    // starting on a unit boundary is not enough to meet either alignment.
    void* aligned = GameMemory::allocInterfaceAlignedTop(4096, 10, "ThreadArgWork");
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 4096, 0u);
    GameMemory::freeInterface(aligned);
    void* alignedResource = GameMemory::allocResourceAlignedTop(8192, 10, "ThreadArgWork");
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alignedResource) % 8192, 0u);
    GameMemory::freeResource(alignedResource);
}

TEST(GameMemory, ExhaustionReturnsNullInBothHeaps)
{
    ASSERT_TRUE(gameMemoryReady());
    for (auto allocate : {GameMemory::allocInterface, GameMemory::allocResource}) {
        EXPECT_EQ(allocate(std::size_t(512) << 20, "memTooBig"), nullptr);
        // Rounding this up to whole units would wrap: SIZE_MAX - 4 + 255 is 250, which is zero
        // units. It must be refused as too large and not served as a tiny request.
        EXPECT_EQ(allocate(SIZE_MAX - 4, "memTooBig"), nullptr);
    }
    const std::size_t freeBytes = GameMemory::getResourceFreeBytes();
    // Fill without zeroing (zeroing 256 MiB is slow under the sanitizers).
    std::vector<void*> blocks;
    while (void* block = GameMemory::resourceHeap().allocate(HeapFlags::Fixed, 16 << 20, "memFill"))
        blocks.push_back(block);
    // The loop stopped at the first refusal, so less than one more block may be left. A larger
    // remainder would mean that the fill had left gaps.
    EXPECT_LT(GameMemory::getResourceFreeBytes(), std::size_t(16) << 20);
    EXPECT_EQ(GameMemory::allocResource(16 << 20, "memFill"), nullptr);
    for (void* block : blocks)
        GameMemory::freeResource(block);
    EXPECT_EQ(GameMemory::getResourceFreeBytes(), freeBytes);
}

TEST_F(HookTest, HooksServeTheCHeapUntilStartUpInstallsTheGameHeaps)
{
    ASSERT_TRUE(gameMemoryReady());
    // Taken while the default hooks are in place, so it belongs to the C heap and has to outlive
    // the switch below.
    void* early = hookAlloc(100, "FrameworkInstance");
    ASSERT_NE(early, nullptr);
    EXPECT_FALSE(GameMemory::resourceHeap().owns(early));
    EXPECT_FALSE(GameMemory::interfaceHeap().owns(early));

    // Both tables must be installed before the array below is built, because its initializers make
    // the allocations.
    ASSERT_TRUE(setAllocatorHooks(customMamAlloc, customMemAlign, customMemFree));
    ASSERT_TRUE(setSmallStorageHooks(customSmallStrageAlloc, customSmallStrageAlign, customSmallStrageFree));
    struct Case {
        void* block;
        CLibAmasNamed& heap;
        const char* label;
    };
    // A null label is replaced by the name of the hook that served the request; a given label is
    // kept. The frees below pick blocks by index, so the order of the rows matters.
    const Case cases[] = {
        {hookAlloc(100, nullptr), GameMemory::resourceHeap(), "customMamAlloc"},
        {hookAllocAligned(100, 16, nullptr), GameMemory::resourceHeap(), "customMemAlign"},
        {hookAllocAligned(100, 16, "FrameworkInstance"), GameMemory::resourceHeap(), "FrameworkInstance"},
        {smallStorageAlloc(100, nullptr), GameMemory::interfaceHeap(), "customSmallStrageAlloc"},
        {smallStorageAllocAligned(100, 16, nullptr), GameMemory::interfaceHeap(), "customSmallStrageAlign"},
        {mgsMemAlloc(100, 0, 0, "Root\\SystemLayer\\highend\\mgs\\SystemWrap\\PSP2\\SW_Tuch"), GameMemory::resourceHeap(),
         "Root\\SystemLayer\\highend\\mgs\\SystemWrap\\PSP2\\SW_Tuch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.block, nullptr);
        EXPECT_TRUE(c.heap.owns(c.block));
        EXPECT_EQ(labelOf(c.heap, c.block), c.label);
        EXPECT_TRUE(allZero(c.block, 100));
        const auto offset = static_cast<const std::uint8_t*>(c.block) - static_cast<const std::uint8_t*>(c.heap.dataBase());
        EXPECT_GT(std::size_t(offset), c.heap.getSize() / 2);
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cases[5].block) % 64, 0u);
    // The first three blocks came through the allocator hooks and the next two through the small
    // storage hooks. The two tables serve different heaps, so a block has to go back through its
    // own table.
    hookFree(cases[0].block);
    hookFree(cases[1].block);
    hookFree(cases[2].block);
    smallStorageFree(cases[3].block);
    smallStorageFree(cases[4].block);
    EXPECT_EQ(mgsMemFree(cases[5].block), 1);
    hookFree(nullptr);
    smallStorageFree(nullptr);

    // The copy of the defaults still serves the C heap.
    void* model = defaultAllocatorHooks().alloc(100, "ism2");
    EXPECT_FALSE(GameMemory::resourceHeap().owns(model));
    defaultAllocatorHooks().free(model);
    // Uses defaultFree and not hookFree, which by now leads to the resource heap and not to the C
    // heap that owns this block.
    defaultFree(early);
}

TEST_F(HookTest, RefusesIncompleteHookTables)
{
    EXPECT_FALSE(setAllocatorHooks(customMamAlloc, nullptr, customMemFree));
    EXPECT_FALSE(setSmallStorageHooks(nullptr, customSmallStrageAlign, customSmallStrageFree));
    // The first refused table had a valid alloc entry, so finding defaultAlloc here shows that a
    // refused table is not installed in part.
    EXPECT_EQ(allocatorHooks().alloc, defaultAlloc);
    EXPECT_EQ(smallStorageHooks().alloc, defaultAlloc);
}

TEST(DefaultHooks, AlignOnPowersOfTwoOfAtLeastEight)
{
    // 24 is a multiple of 8 but not a power of two, so it is refused.
    EXPECT_EQ(defaultAllocAligned(10, 24, nullptr), nullptr);
    void* zero = defaultAllocAligned(10, 0, nullptr);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zero) % 8, 0u);
    void* page = defaultAllocAligned(10, 4096, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(page) % 4096, 0u);
    std::memset(page, 1, 10);
    // Adding the alignment would wrap: SIZE_MAX - 8 + 16 is 7. The request has to fail before such
    // a sum is used as a size.
    EXPECT_EQ(defaultAllocAligned(SIZE_MAX - 8, 16, nullptr), nullptr);
    defaultFree(zero);
    defaultFree(page);
    defaultFree(nullptr);
}

// The leak check at exit follows pointers that blocks of the game heaps hold
// into the C library heap, at both ends of a heap, and still reports a block
// whose last pointer is gone. The child case runs in a process of its own
// (this program, started again) so that its exit runs the check.
namespace {

// Kept out of line: no register or frame of the caller keeps the pointers.
[[gnu::noinline]] void storeCHeapPointersInGameHeaps(bool drop)
{
    void* blocks[] = {GameMemory::allocResource(64, "leakLow"), GameMemory::allocResourceTop(64, "leakHigh"),
                      GameMemory::allocInterface(64, "leakInterface")};
    for (void* block : blocks) {
        ASSERT_NE(block, nullptr);
        // The copy in the game heap block is the only lasting pointer to this memory. With drop
        // set it is zeroed again, which leaves three unreachable blocks; the game blocks
        // themselves are not freed in either mode.
        void* held = std::malloc(100);
        std::memcpy(block, &held, sizeof held);
        if (drop)
            std::memset(block, 0, sizeof held);
    }
}

} // namespace

// The DISABLED_ prefix keeps this out of ordinary runs. The test below starts it with the flag
// that lifts this and with the mode in the environment; without the mode it fails.
TEST(GameMemoryLeakChild, DISABLED_StoresPointers)
{
    ASSERT_TRUE(gameMemoryReady());
    const char* mode = std::getenv("VORLANTH_LEAK_CHILD");
    ASSERT_NE(mode, nullptr);
    storeCHeapPointersInGameHeaps(std::string(mode) == "dropped");
}

TEST(GameMemory, TheLeakCheckFollowsPointersHeldInTheHeapsAndReportsDroppedOnes)
{
    // A plain if and not a preprocessor block, so the rest of the test is compiled in all builds.
    if (!VORLANTH_TEST_LEAK_CHECK)
        GTEST_SKIP() << "no leak check in this build";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    testsupport::TempDir dir;
    for (const char* mode : {"held", "dropped"}) {
        testsupport::ProcessResult result = testsupport::runProcess(
            {self, "--gtest_also_run_disabled_tests", "--gtest_filter=GameMemoryLeakChild.*"}, dir.path(),
            {std::string("VORLANTH_LEAK_CHILD=") + mode});
        // Without this check, a child that matched no test would exit with no leaks and pass for a
        // good "held" run.
        EXPECT_NE(result.standardOutput.find("[  PASSED  ] 1 test"), std::string::npos) << mode;
        const bool reported = result.standardError.find("LeakSanitizer: detected memory leaks") != std::string::npos;
        if (std::string(mode) == "held") {
            EXPECT_EQ(result.exitCode, 0) << result.standardError;
            EXPECT_FALSE(reported) << result.standardError;
        } else {
            // The child's test has passed, so the failing exit code comes from the leak check that
            // runs at exit.
            EXPECT_NE(result.exitCode, 0);
            EXPECT_TRUE(reported) << result.standardError;
            // One lost block for each of the three game blocks: resource low end, resource high
            // end and interface.
            EXPECT_NE(result.standardError.find("3 allocation(s)"), std::string::npos) << result.standardError;
        }
    }
}
