// The heap engine: region sizing, the unit map encoding, the three searches,
// free and merge, resize, handles, locks and compaction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "SystemLayer/core/memory/LibAmas.h"
#include "SystemLayer/core/memory/ZeroedRegion.h"

namespace {

// A unit-aligned region owned by the test.
struct Region {
    explicit Region(std::size_t size)
        : size(size), bytes(static_cast<std::uint8_t*>(std::aligned_alloc(4096, (size + 4095) / 4096 * 4096)))
    {
    }
    ~Region() { std::free(bytes); }
    std::size_t size;
    std::uint8_t* bytes;
};

// The unit map of a heap built at the start of a unit-aligned region.
const std::uint8_t* mapOf(const Region& region) { return region.bytes + CLibAmas::headerSize(); }

// A small heap: `units` units of `unit` bytes (the region is sized by the set-up rule).
struct SmallHeap {
    SmallHeap(std::size_t units, std::size_t unit, bool movable)
        : region(regionFor(units, unit, movable))
    {
        EXPECT_EQ(heap.initCore(movable ? 1 : 0, region.bytes, region.size, unit, nullptr), units * unit);
        EXPECT_EQ(heap.unitCount(), units);
    }
    static std::size_t regionFor(std::size_t units, std::size_t unit, bool movable)
    {
        const std::size_t meta = CLibAmas::headerSize() + units * (movable ? 10 : 1);
        return (meta + unit - 1) / unit * unit + units * unit;
    }
    std::uint8_t* unitAddress(std::size_t i) const
    {
        return static_cast<std::uint8_t*>(const_cast<void*>(heap.dataBase())) + i * heap.unitSize();
    }
    const std::uint8_t* map() const { return mapOf(region); }
    Region region;
    CLibAmas heap;
};

} // namespace

TEST(Heap, SizesTheGameHeapsByTheSetUpRule)
{
    Region interface(64u << 20);
    CLibAmas a;
    EXPECT_EQ(a.initCore(0, interface.bytes, interface.size, 256, "memInterface"), 261123u * 256);
    EXPECT_EQ(a.unitCount(), 261123u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(a.dataBase()) - interface.bytes, 261376);
    EXPECT_STREQ(a.name(), "memInterface");
    EXPECT_EQ(a.getFreeBytes(), a.getSize());

    Region resource(256u << 20);
    CLibAmas b;
    const std::size_t size = b.initCore(1, resource.bytes, resource.size, 2048, "memResource");
    const std::size_t units = b.unitCount();
    EXPECT_EQ(size, units * 2048);
    // Data starts at the first unit boundary after header, map, table and name...
    const std::size_t meta = CLibAmas::headerSize() + units * 10 + 12;
    EXPECT_EQ(static_cast<std::size_t>(static_cast<const std::uint8_t*>(b.dataBase()) - resource.bytes),
              (meta + 2047) / 2048 * 2048);
    // ...and one unit more would no longer fit the region.
    EXPECT_LE((meta + 2047) / 2048 * 2048 + units * 2048, resource.size);
    EXPECT_GT((meta + 10 + 2047) / 2048 * 2048 + (units + 1) * 2048, resource.size);
    EXPECT_TRUE(b.hasHandleTable());
}

TEST(Heap, RefusesARegionTooSmallForOneUnitAndASecondSetUp)
{
    Region region(4096);
    CLibAmas heap;
    EXPECT_EQ(heap.initCore(0, region.bytes, 256, 256, nullptr), 0u);
    EXPECT_EQ(heap.allocate(0, 0, 16), nullptr);
    EXPECT_NE(heap.initCore(0, region.bytes, 4096, 16, nullptr), 0u);
    EXPECT_EQ(heap.initCore(0, region.bytes, 4096, 16, nullptr), 0u);
}

TEST(Heap, WritesRunLengthsInOctalAtBothEnds)
{
    SmallHeap h(64, 16, false);
    void* ten = h.heap.allocate(0, 0, 10 * 16);
    void* one = h.heap.allocate(0, 0, 1);
    void* five = h.heap.allocate(0, 0, 5 * 16);
    ASSERT_TRUE(ten && one && five);
    const std::uint8_t* map = h.map();
    // A fixed block of 10 units (octal 12): 0xA9 0x02 ... 0x02 0x09.
    EXPECT_EQ(map[0], 0xA9);
    EXPECT_EQ(map[1], 0x02);
    EXPECT_EQ(map[8], 0x02);
    EXPECT_EQ(map[9] & 0x0F, 0x09);
    EXPECT_EQ(map[10], 0xA1); // one unit: one byte serves both ends
    EXPECT_EQ(map[11], 0xA5); // five units: the single digit 5 at both ends
    EXPECT_EQ(map[15] & 0x0F, 0x05);

    EXPECT_EQ(h.heap.free(ten), nullptr);
    // Now a free run of 10 units: the whole state nibble is 0.
    EXPECT_EQ(map[0], 0x09);
    EXPECT_EQ(map[1], 0x02);
    EXPECT_EQ(map[8], 0x02);
    EXPECT_EQ(map[9], 0x09);
}

TEST(Heap, WritesLongRunLengthsDigitByDigit)
{
    // The octal digits of n as the map holds them at a run's head (most
    // significant first, 0x08 on every byte but the last).
    auto headBytes = [](std::uint32_t n) {
        std::vector<std::uint8_t> digits;
        for (; n; n >>= 3)
            digits.insert(digits.begin(), static_cast<std::uint8_t>(n & 7));
        for (std::size_t i = 0; i + 1 < digits.size(); ++i)
            digits[i] |= 0x08;
        return digits;
    };
    // A run of n units starting at `first`: head forwards, the same bytes backwards at the tail.
    auto expectRun = [&](const std::uint8_t* map, std::uint32_t first, std::uint32_t n, std::uint8_t state) {
        const std::vector<std::uint8_t> bytes = headBytes(n);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            EXPECT_EQ(map[first + i], i == 0 ? (bytes[0] | state) : bytes[i]) << "head of " << n << ", byte " << i;
            if (bytes.size() > 1) { // a one-digit run's only byte is its head
                EXPECT_EQ(map[first + n - 1 - i], bytes[i]) << "tail of " << n << ", byte " << i;
            }
        }
    };
    constexpr std::uint32_t kUnits = 40000; // octal 116100: six digits
    for (std::uint32_t n : {7u, 8u, 63u, 64u, 65u, 511u, 512u, 4095u, 4096u, 32767u, 32768u}) {
        SCOPED_TRACE(n);
        SmallHeap h(kUnits, 16, false);
        const std::uint8_t* map = h.map();
        expectRun(map, 0, kUnits, 0);
        void* low = h.heap.allocate(0, 0, n * 16);
        ASSERT_EQ(low, h.unitAddress(0));
        expectRun(map, 0, n, 0xA0);
        expectRun(map, n, kUnits - n, 0);
        void* high = h.heap.allocate(HeapFlags::HighEnd, 0, (kUnits - n) / 2 * 16);
        ASSERT_NE(high, nullptr);
        const std::uint32_t highUnits = static_cast<std::uint32_t>(h.heap.blockSize(high) / 16);
        expectRun(map, n, kUnits - n - highUnits, 0);
        expectRun(map, kUnits - highUnits, highUnits, 0xA0);
        h.heap.free(low);
        expectRun(map, 0, kUnits - highUnits, 0);
        h.heap.free(high);
        expectRun(map, 0, kUnits, 0);
    }
}

TEST(Heap, TakesWholeUnitsAndReportsUnknownBlocks)
{
    SmallHeap h(16, 256, false);
    void* block = h.heap.allocate(0, 0, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(h.heap.blockSize(block), 256u);
    EXPECT_EQ(h.heap.getFreeBytes(), 15u * 256);
    EXPECT_EQ(h.heap.allocate(0, 0, 0), nullptr);

    int outside = 0;
    void* middle = static_cast<std::uint8_t*>(h.heap.allocate(0, 0, 3 * 256)) + 2 * 256;
    for (void* bogus : {static_cast<void*>(&outside), middle, static_cast<void*>(h.unitAddress(10))}) {
        EXPECT_EQ(h.heap.free(bogus), bogus);
        EXPECT_EQ(h.heap.blockSize(bogus), 0u);
        EXPECT_EQ(h.heap.unlock(bogus), 256u);
        EXPECT_EQ(h.heap.handleOf(bogus), nullptr);
    }
    EXPECT_EQ(h.heap.free(block), nullptr);
    EXPECT_EQ(h.heap.free(block), block); // a second free finds no used block
}

TEST(Heap, ReturnsNullWhenFullAndRecoversAfterFree)
{
    SmallHeap h(8, 256, true);
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(h.heap.allocate(i % 2 ? HeapFlags::Movable : 0, 0, 256));
    for (void* b : blocks)
        ASSERT_NE(b, nullptr);
    EXPECT_EQ(h.heap.getFreeBytes(), 0u);
    EXPECT_EQ(h.heap.allocate(0, 0, 1), nullptr);
    EXPECT_EQ(h.heap.allocate(HeapFlags::HighEnd, 0, 1), nullptr);
    EXPECT_EQ(h.heap.allocate(HeapFlags::HighEnd | HeapFlags::EitherEnd, 0, 1), nullptr);
    EXPECT_EQ(h.heap.allocate(0, 0, std::size_t(1) << 40), nullptr);
    EXPECT_EQ(h.heap.free(blocks[5]), nullptr);
    EXPECT_NE(h.heap.allocate(0, 0, 200), nullptr);
}

TEST(Heap, SearchesFromTheLowTheHighOrEitherEnd)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::size_t units;
        std::size_t expectedUnit; // first unit of the block taken
    };
    // Free runs after set-up: [0,2) [3,7) [8,16) (units 2 and 7 are used).
    const Case cases[] = {
        {"low end, first run that fits", 0, 2, 0},
        {"low end skips a run too short", 0, 3, 3},
        {"high end takes the top of the highest run", HeapFlags::HighEnd, 3, 13},
        {"high end skips a run too short", HeapFlags::HighEnd, 9, 16}, // none fits
        {"either end finds the low run first", HeapFlags::HighEnd | HeapFlags::EitherEnd, 2, 0},
        {"either end takes from the top when found there", HeapFlags::HighEnd | HeapFlags::EitherEnd, 5, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallHeap h(16, 256, false);
        void* a = h.heap.allocate(0, 0, 2 * 256);
        void* used2 = h.heap.allocate(0, 0, 256);
        void* b = h.heap.allocate(0, 0, 4 * 256);
        void* used7 = h.heap.allocate(0, 0, 256);
        ASSERT_TRUE(a && used2 && b && used7);
        h.heap.free(a);
        h.heap.free(b);
        void* block = h.heap.allocate(c.flags, 0, c.units * 256);
        if (c.expectedUnit == 16) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        EXPECT_EQ(block, h.unitAddress(c.expectedUnit));
    }
}

TEST(Heap, EitherEndTakesFromTheTopWhenOnlyTheTopIsFree)
{
    SmallHeap h(16, 256, false);
    ASSERT_NE(h.heap.allocate(0, 0, 12 * 256), nullptr);
    EXPECT_EQ(h.heap.allocate(HeapFlags::HighEnd | HeapFlags::EitherEnd, 0, 256), h.unitAddress(15));
    EXPECT_EQ(h.heap.allocate(0, 0, 256), h.unitAddress(12));
}

TEST(Heap, OverAlignedBlocksLeaveTheirPadFree)
{
    SmallHeap h(64, 256, false);
    void* first = h.heap.allocate(0, 0, 256);
    ASSERT_EQ(first, h.unitAddress(0));
    // The data base is unit-aligned; find where the next 4096 boundary falls.
    const auto base = reinterpret_cast<std::uintptr_t>(h.heap.dataBase());
    const std::size_t alignedUnit = ((base + 256 + 4095) / 4096 * 4096 - base) / 256;
    void* block = h.heap.allocate(0, 4096, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 4096, 0u);
    EXPECT_EQ(block, h.unitAddress(alignedUnit));
    EXPECT_EQ(h.map()[alignedUnit] >> 4, 0xB);
    if (alignedUnit > 1) {
        EXPECT_EQ(h.heap.allocate(0, 0, (alignedUnit - 1) * 256), h.unitAddress(1)); // the pad stayed free
    }
    void* top = h.heap.allocate(HeapFlags::HighEnd, 4096, 100);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(top) % 4096, 0u);
    EXPECT_EQ(h.heap.allocate(0, 24, 16), nullptr); // not a power of two
}

TEST(Heap, FreeMergesWithBothNeighbours)
{
    SmallHeap h(16, 256, false);
    void* a = h.heap.allocate(0, 0, 2 * 256);
    void* b = h.heap.allocate(0, 0, 3 * 256);
    void* c = h.heap.allocate(0, 0, 256);
    ASSERT_TRUE(a && b && c);
    h.heap.free(b);
    h.heap.free(a);
    EXPECT_EQ(h.map()[0], 0x05); // one free run of 5 units
    EXPECT_EQ(h.heap.allocate(0, 0, 5 * 256), a);
    h.heap.free(c);
    h.heap.free(a);
    EXPECT_EQ(h.map()[0], 0x0A); // everything merged again: 16 = octal 20
    EXPECT_EQ(h.map()[1], 0x00);
    EXPECT_EQ(h.heap.getFreeBytes(), 16u * 256);
}

TEST(Heap, MovableBlocksAreHandlesThatLockToAddresses)
{
    SmallHeap h(16, 256, true);
    void* handle = h.heap.allocate(HeapFlags::Movable | HeapFlags::ZeroFill, 0, 300);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(h.heap.owns(handle) && handle >= h.heap.dataBase() &&
                 handle < static_cast<const std::uint8_t*>(h.heap.dataBase()) + h.heap.getSize());
    EXPECT_EQ(h.map()[0] >> 4, 0xC);
    auto* address = static_cast<std::uint8_t*>(h.heap.lock(handle));
    EXPECT_EQ(address, h.unitAddress(0));
    EXPECT_EQ(h.map()[0] >> 4, 0xE);
    EXPECT_EQ(address[0], 0);
    EXPECT_EQ(h.heap.handleOf(address), handle);
    EXPECT_EQ(h.heap.blockSize(handle), 512u);
    EXPECT_EQ(h.heap.unlock(handle), 0u);
    EXPECT_EQ(h.map()[0] >> 4, 0xC);

    for (int i = 0; i < 256; ++i)
        h.heap.lock(handle);
    EXPECT_EQ(h.heap.unlock(handle), 254u); // the count stopped at 255

    void* fixed = h.heap.allocate(0, 0, 10);
    EXPECT_EQ(h.map()[2] >> 4, 0xA);
    EXPECT_EQ(h.heap.lock(fixed), fixed);

    EXPECT_EQ(h.heap.free(handle), nullptr);
    EXPECT_EQ(h.heap.lock(handle), nullptr);
    EXPECT_EQ(h.heap.unlock(handle), 256u);
}

TEST(Heap, ResizeGrowsInPlaceOrMovesWithTheContents)
{
    SmallHeap h(16, 256, false);
    auto* a = static_cast<std::uint8_t*>(h.heap.allocate(0, 0, 256));
    ASSERT_NE(a, nullptr);
    std::memset(a, 0x5A, 256);
    // The neighbour is free: grows in place, the grown part zero-filled.
    EXPECT_EQ(h.heap.resize(a, HeapFlags::ZeroFill, 3 * 256), a);
    EXPECT_EQ(h.heap.blockSize(a), 3u * 256);
    EXPECT_EQ(a[255], 0x5A);
    EXPECT_EQ(a[256], 0);
    EXPECT_EQ(h.heap.getFreeBytes(), 13u * 256);

    void* wall = h.heap.allocate(0, 0, 256); // unit 3
    ASSERT_EQ(wall, h.unitAddress(3));
    // The neighbour is used: the block moves and keeps its bytes.
    auto* moved = static_cast<std::uint8_t*>(h.heap.resize(a, 0, 5 * 256));
    ASSERT_EQ(moved, h.unitAddress(4));
    EXPECT_EQ(moved[0], 0x5A);
    EXPECT_EQ(moved[255], 0x5A);
    EXPECT_EQ(h.heap.blockSize(a), 0u); // the old units are free again

    // Shrinking frees the tail; size 0 keeps the unit count.
    EXPECT_EQ(h.heap.resize(moved, 0, 256), moved);
    EXPECT_EQ(h.heap.blockSize(moved), 256u);
    EXPECT_EQ(h.heap.resize(moved, 0, 0), moved);
    EXPECT_EQ(h.heap.getFreeBytes(), 14u * 256);
    EXPECT_EQ(h.heap.resize(nullptr, 0, 10), h.unitAddress(0));
}

TEST(Heap, AFailedMoveLeavesTheHeapExactlyAsItWas)
{
    SmallHeap h(16, 256, true);
    void* a = h.heap.allocate(0, 0, 4 * 256);
    void* b = h.heap.allocate(HeapFlags::Movable, 0, 2 * 256);
    void* c = h.heap.allocate(0, 0, 4 * 256);
    ASSERT_TRUE(a && b && c);
    h.heap.free(a);
    std::vector<std::uint8_t> before(h.map(), h.map() + 16);
    const std::size_t freeBefore = h.heap.getFreeBytes();
    EXPECT_EQ(h.heap.resize(b, 0, 12 * 256), nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(h.map(), h.map() + 16), before);
    EXPECT_EQ(h.heap.getFreeBytes(), freeBefore);
    EXPECT_EQ(h.heap.blockSize(b), 2u * 256);
    // The free runs around it still serve allocations from both ends.
    EXPECT_EQ(h.heap.allocate(0, 0, 4 * 256), h.unitAddress(0));
    EXPECT_EQ(h.heap.allocate(HeapFlags::HighEnd, 0, 6 * 256), h.unitAddress(10));
}

TEST(Heap, CompactionSlidesUnlockedMovableBlocksAndKeepsTheirHandles)
{
    SmallHeap h(16, 256, true);
    void* hole1 = h.heap.allocate(0, 0, 2 * 256);
    void* pinned = h.heap.allocate(HeapFlags::Movable, 0, 256);
    void* hole2 = h.heap.allocate(0, 0, 256);
    void* mover = h.heap.allocate(HeapFlags::Movable, 0, 2 * 256);
    void* fixed = h.heap.allocate(0, 0, 256);
    ASSERT_TRUE(hole1 && pinned && hole2 && mover && fixed);
    std::memset(h.heap.lock(mover), 0x77, 512);
    h.heap.unlock(mover);
    auto* pinnedAddress = static_cast<std::uint8_t*>(h.heap.lock(pinned));
    pinnedAddress[0] = 0x42;
    h.heap.free(hole1);
    h.heap.free(hole2);

    // The exact fit for the first hole is the unlocked mover; the locked one stays.
    h.heap.compact();
    EXPECT_EQ(h.heap.lock(pinned), pinnedAddress);
    h.heap.unlock(pinned);
    auto* moverAddress = static_cast<std::uint8_t*>(h.heap.lock(mover));
    EXPECT_EQ(moverAddress, h.unitAddress(0));
    EXPECT_EQ(moverAddress[511], 0x77);
    h.heap.unlock(mover);

    // After its last unlock the other one can move too: it slides down.
    h.heap.unlock(pinned);
    h.heap.free(fixed);
    void* wall = h.heap.allocate(0, 0, 256);
    ASSERT_EQ(wall, h.unitAddress(3));
    void* topWall = h.heap.allocate(HeapFlags::HighEnd, 0, 256);
    ASSERT_EQ(topWall, h.unitAddress(15));
    h.heap.free(wall);
    h.heap.compact();
    auto* slid = static_cast<std::uint8_t*>(h.heap.lock(pinned));
    EXPECT_EQ(slid, h.unitAddress(2));
    EXPECT_EQ(slid[0], 0x42);
    h.heap.unlock(pinned);
    EXPECT_EQ(h.heap.allocate(0, 0, 12 * 256), h.unitAddress(3)); // one hole left
}

TEST(Heap, CompactFirstFlagMakesRoomForALargeBlock)
{
    SmallHeap h(8, 256, true);
    void* blocks[8];
    for (int i = 0; i < 8; ++i)
        blocks[i] = h.heap.allocate(HeapFlags::Movable, 0, 256);
    for (int i = 0; i < 8; i += 2)
        h.heap.free(blocks[i]);
    EXPECT_EQ(h.heap.allocate(0, 0, 4 * 256), nullptr);
    // Compaction fills holes 0 and 2 with the blocks of units 5 and 3.
    void* big = h.heap.allocate(HeapFlags::CompactFirst, 0, 4 * 256);
    EXPECT_EQ(big, h.unitAddress(3));
    for (int i = 1; i < 8; i += 2)
        EXPECT_NE(h.heap.lock(blocks[i]), nullptr);
}

// A heap whose region came zeroed leaves the units no block has held yet
// unwritten; every zero-filled block must still read zero however the units
// were used before: allocations from either end, frees, resizes that grow in
// place or move, compaction and over-aligned blocks, each block written over
// as soon as it is taken. A region not marked zeroed (here full of 0xEE) is
// cleared block by block as before.
TEST(Heap, ZeroFilledBlocksReadZeroWhateverTheUnitsHeldBefore)
{
    struct Case {
        const char* name;
        bool markedZeroed;
        std::uint8_t regionFill;
    };
    const Case cases[] = {{"a region marked zeroed", true, 0x00}, {"a region not marked", false, 0xEE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr std::size_t kUnits = 64, kUnit = 64;
        Region region(SmallHeap::regionFor(kUnits, kUnit, true));
        std::memset(region.bytes, c.regionFill, region.size);
        CLibAmas heap;
        ASSERT_EQ(heap.initCore(1, region.bytes, region.size, kUnit, nullptr), kUnits * kUnit);
        if (c.markedZeroed)
            amasMarkRegionZeroed(heap);
        std::vector<void*> live;
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t below) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % below;
        };
        auto written = [&heap](void* block) {
            auto* bytes = static_cast<std::uint8_t*>(heap.lock(block));
            heap.unlock(block);
            return bytes;
        };
        auto zeroed = [&](void* block) {
            const std::uint8_t* bytes = written(block);
            for (std::size_t i = 0; i < heap.blockSize(block); ++i)
                if (bytes[i] != 0)
                    return false;
            return true;
        };
        int zeroFilled = 0;
        for (int step = 0; step < 3000; ++step) {
            const std::uint32_t op = next(10);
            if (op < 5 || live.empty()) {
                static constexpr std::uint32_t kEnds[] = {0, HeapFlags::HighEnd, HeapFlags::HighEnd | HeapFlags::EitherEnd};
                const std::uint32_t flags = kEnds[next(3)] | (next(2) ? HeapFlags::Movable : 0u) |
                                            (next(4) != 0 ? HeapFlags::ZeroFill : 0u) |
                                            (next(8) == 0 ? HeapFlags::CompactFirst : 0u);
                const std::size_t alignment = next(6) == 0 ? 4 * kUnit : 0;
                void* block = heap.allocate(flags, alignment, 1 + next(6 * kUnit));
                if (block == nullptr)
                    continue;
                if (flags & HeapFlags::ZeroFill) {
                    ASSERT_TRUE(zeroed(block)) << "step " << step;
                    ++zeroFilled;
                }
                std::memset(written(block), 0xA5, heap.blockSize(block));
                live.push_back(block);
            } else if (op < 8) {
                const std::size_t i = next(static_cast<std::uint32_t>(live.size()));
                heap.free(live[i]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (op < 9) {
                const std::size_t i = next(static_cast<std::uint32_t>(live.size()));
                const std::size_t oldSize = heap.blockSize(live[i]);
                const std::uint32_t flags = HeapFlags::ZeroFill | (next(3) == 0 ? HeapFlags::AlwaysMove : 0u);
                void* resized = heap.resize(live[i], flags, 1 + next(8 * kUnit));
                if (resized == nullptr)
                    continue;
                live[i] = resized;
                const std::uint8_t* bytes = written(resized);
                for (std::size_t b = oldSize; b < heap.blockSize(resized); ++b)
                    ASSERT_EQ(bytes[b], 0) << "step " << step << ": the grown part at byte " << b;
                std::memset(written(resized), 0xA5, heap.blockSize(resized));
            } else {
                heap.compact();
            }
        }
        EXPECT_GT(zeroFilled, 500);
    }
}
