// Labelled heaps and the allocation registry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "SystemLayer/core/memory/LibSngmAm.h"

namespace {

// Owns a page-aligned region and the heap laid over it. The allocation is rounded up to whole
// 4096-byte pages because aligned_alloc wants a size that is a multiple of the alignment, while
// the heap is given the unrounded regionSize. region is declared before heap and filled in the
// initialiser list, so it is ready when the constructor body calls init.
struct NamedHeap {
    NamedHeap(std::size_t regionSize, std::size_t unit, bool movable)
        : size(regionSize), region(std::aligned_alloc(4096, (regionSize + 4095) / 4096 * 4096))
    {
        EXPECT_NE(heap.init(movable ? 1 : 0, region, regionSize, unit, "test"), 0u);
    }
    ~NamedHeap() { std::free(region); }
    std::size_t size;
    void* region;
    CLibAmasNamed heap;
};

std::string heapLabelOf(const CLibAmasNamed& heap, const void* block)
{
    char text[64];
    return heap.readLabel(block, text, sizeof text) ? std::string(text) : std::string("<none>");
}

} // namespace

TEST(NamedHeap, TagsBlocksAtTheirEndAndReportsTheUsableSize)
{
    NamedHeap h(64 * 1024, 256, false);
    // A heap that is already set up refuses a second init with 0 and goes on working with its
    // first settings.
    EXPECT_EQ(h.heap.init(0, h.region, h.size, 256, "again"), 0u);
    // 1 byte with a 13-character label takes one unit: 256 - 14 - 8 usable.
    void* block = h.heap.allocate(HeapFlags::Fixed, 1, "memDataBaseCo");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(h.heap.blockSize(block), 256u);
    EXPECT_EQ(h.heap.usableSize(block), 234u);
    EXPECT_EQ(heapLabelOf(h.heap, block), "memDataBaseCo");
    EXPECT_TRUE(h.heap.labelEquals(block, "memDataBaseCo"));
    // One label of equal length with a different last character and one that is a mere prefix: the
    // comparison has to cover the characters and the length.
    EXPECT_FALSE(h.heap.labelEquals(block, "memDataBaseCx"));
    EXPECT_FALSE(h.heap.labelEquals(block, "memDataBase"));

    // Without a label there is no tag, so the whole rounded size is usable: 300 bytes take two
    // units of 256, which is 512.
    void* plain = h.heap.allocate(HeapFlags::Fixed | HeapFlags::ZeroFill, 300, nullptr);
    EXPECT_EQ(h.heap.usableSize(plain), 512u);
    EXPECT_EQ(heapLabelOf(h.heap, plain), "<none>");

    // The caller's bytes never reach the tag.
    void* full = h.heap.allocate(HeapFlags::Fixed, 234, "memDataBaseCo");
    EXPECT_EQ(h.heap.blockSize(full), 256u);
    std::memset(full, 0xFF, 234);
    EXPECT_EQ(heapLabelOf(h.heap, full), "memDataBaseCo");
    // free answers null on success and something else on failure, so the second call, on a block
    // already gone, has to give a non-null result.
    EXPECT_EQ(h.heap.free(full), nullptr);
    EXPECT_NE(h.heap.free(full), nullptr);
}

TEST(NamedHeap, UntaggedBlocksWithRandomEndsReportNoTag)
{
    NamedHeap h(64 * 1024, 256, true);
    // 256 bytes without a label fill the unit completely, so the last 8 bytes, where a tag would
    // keep its signature and length, belong to the caller and can hold anything.
    void* block = h.heap.allocate(HeapFlags::Fixed, 256, nullptr);
    auto* bytes = static_cast<std::uint8_t*>(block);
    // Forge this heap's signature with a length word past the block.
    void* tagged = h.heap.allocate(HeapFlags::Fixed, 10, "x");
    // The tagged block also takes one unit (10 + 2 + 8 bytes), so its signature sits at the same
    // offset, 248, with the length word after it at 252. With a genuine signature in place, just
    // the length of 100000, far more than the 256-byte block, tells the reader that this is no
    // tag.
    std::memcpy(bytes + 248, static_cast<std::uint8_t*>(tagged) + 248, 4);
    const std::uint32_t huge = 100000;
    std::memcpy(bytes + 252, &huge, 4);
    EXPECT_EQ(heapLabelOf(h.heap, block), "<none>");
    EXPECT_EQ(h.heap.usableSize(block), 256u);
}

TEST(NamedHeap, MovableLabelledBlocksKeepTheirLabelThroughLocks)
{
    NamedHeap h(64 * 1024, 256, true);
    void* handle = h.heap.allocate(HeapFlags::Movable, 100, "libSngm");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(heapLabelOf(h.heap, handle), "libSngm");
    EXPECT_EQ(h.heap.unlock(handle), 0u); // reading the tag left no lock behind
    // The label can be read through the handle or through the locked address. One lock is
    // outstanding here, so the unlock below reaches 0 only if reading by address added no lock of
    // its own.
    void* address = h.heap.lock(handle);
    EXPECT_EQ(heapLabelOf(h.heap, address), "libSngm");
    EXPECT_EQ(h.heap.unlock(handle), 0u);
}

TEST(NamedHeap, ResizeKeepingTheUnitsRefusesATagTheBlockCannotHold)
{
    NamedHeap h(64 * 1024, 16, false);
    // A 7-byte request still takes a 16-byte unit, so all 16 bytes can be filled with a pattern
    // that reveals a write running backwards out of the next block.
    auto* before = static_cast<std::uint8_t*>(h.heap.allocate(HeapFlags::Fixed, 7, nullptr));
    void* block = h.heap.allocate(HeapFlags::Fixed, 1, "m"); // one 16-byte unit
    ASSERT_TRUE(before && block);
    std::memset(before, 0x3C, 16);
    const std::size_t freeBytes = h.heap.getFreeBytes();
    // Size 0 keeps the unit; a 30-character label's tag does not fit in it.
    EXPECT_EQ(h.heap.resize(block, HeapFlags::AlwaysMove, 0, "a_label_of_thirty_characters_x"), nullptr);
    EXPECT_EQ(heapLabelOf(h.heap, block), "m");
    EXPECT_EQ(before[0], 0x3C);
    EXPECT_EQ(before[15], 0x3C);
    EXPECT_STREQ(h.heap.name(), "test");
    EXPECT_EQ(h.heap.getFreeBytes(), freeBytes);
    // A tag that fits is written again at the same end.
    EXPECT_EQ(h.heap.resize(block, 0, 0, "n"), block);
    EXPECT_EQ(heapLabelOf(h.heap, block), "n");
}

TEST(NamedHeap, FallsBackToTheNextHeapOfTheChain)
{
    NamedHeap first(8 * 1024, 256, false);
    NamedHeap second(64 * 1024, 256, true);
    first.heap.setNextHeap(&second.heap);
    // 16 KB cannot fit in the first heap's 8 KB, so the request goes on to the second. The caller
    // keeps using the first heap: label, size, lock and free are all asked there and have to reach
    // the heap that owns the block.
    void* big = first.heap.allocate(HeapFlags::Fixed, 16 * 1024, "spill");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(second.heap.owns(big));
    EXPECT_EQ(heapLabelOf(first.heap, big), "spill");
    EXPECT_EQ(first.heap.usableSize(big), second.heap.usableSize(big));
    // A fixed block has no separate handle, so locking it gives back the same pointer.
    EXPECT_EQ(first.heap.lock(big), big);
    first.heap.unlock(big);
    EXPECT_EQ(first.heap.free(big), nullptr);
    EXPECT_EQ(second.heap.getFreeBytes(), second.heap.getSize());
}

TEST(Registry, MakesItsTableInWholeUnits)
{
    // A table of 1000 (block, owner) entries plus its tag in either game heap
    // unit size: the capacity is what the whole units hold.
    for (std::size_t unit : {std::size_t(256), std::size_t(2048)}) {
        NamedHeap h(1 << 20, unit, unit == 2048);
        CLibSngmAm registry;
        const std::size_t entry = 2 * sizeof(void*);
        const std::size_t bytes = 1000 * entry + CLibAmasNamed::tagBytes(7);
        // With 8-byte pointers an entry is 16 bytes and the table needs 16000 + 16 = 16016. Units
        // of 256 round that to 63 units, or 16128 bytes, which leaves room for 1007 entries; units
        // of 2048 round it to 8 units, or 16384 bytes, and 1023 entries.
        const std::size_t units = (bytes + unit - 1) / unit;
        const std::uint32_t expected = static_cast<std::uint32_t>((units * unit - 8 - 8) / entry);
        EXPECT_EQ(registry.init(&h.heap, 3, 1000), expected);
        EXPECT_GE(expected, 1000u);
        EXPECT_EQ(registry.capacity(), expected);
    }
    CLibSngmAm none;
    EXPECT_EQ(none.init(nullptr, 3, 10), 0u);
    EXPECT_EQ(none.allocNamed("x", nullptr, 2, 10), nullptr);
}

TEST(Registry, GrowsAFullTableByOneEntryEvenWhenItMoves)
{
    NamedHeap h(1 << 20, 2048, true);
    CLibSngmAm registry;
    const std::uint32_t capacity = registry.init(&h.heap, 3, 1);
    ASSERT_GT(capacity, 0u);
    int owner = 0;
    // One entry was asked for, but the table fills its whole unit, so the loop runs to the
    // reported capacity to leave no free entry.
    for (std::uint32_t i = 0; i < capacity; ++i)
        ASSERT_NE(registry.allocNamed("filler", &owner, HeapFlags::Fixed, 16), nullptr);
    // The first filler sits right after the table, so growing must move it.
    void* extra = registry.allocNamed("STCM2SCRIPT_GROUP7", &owner, HeapFlags::Fixed | HeapFlags::HighEnd, 100);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(registry.count(), capacity + 1);
    EXPECT_GT(registry.capacity(), capacity);
    EXPECT_EQ(registry.findNamed("STCM2SCRIPT_GROUP7", &owner), extra);
    // The fillers were entered before the table grew, so finding one shows that the old entries
    // were carried over.
    EXPECT_NE(registry.findByName("filler"), nullptr);
}

TEST(Registry, FindsByLabelAndOwnerAndFreesAnOwnersBlocks)
{
    NamedHeap h(256 * 1024, 256, false);
    CLibSngmAm registry;
    ASSERT_GT(registry.init(&h.heap, 3, 4), 0u);
    int a = 0, b = 0;
    const std::size_t freeBefore = h.heap.getFreeBytes();
    // Both owners use the same label on purpose. An owner is just an address that tells callers
    // apart; the search by name alone gives the earlier block, a1, until that one is freed.
    void* a1 = registry.allocNamed("mmMemAcbPlayWork_se", &a, 0x1a, 16);
    void* b1 = registry.allocNamed("mmMemAcbPlayWork_se", &b, 0x1a, 16);
    void* a2 = registry.allocNamed("STCM2SCRIPT_GROUP1", &a, 0x1a, 64);
    void* b2 = registry.allocNamed("STCM2SCRIPT_GROUP2", &b, 0x1a, 64);
    void* a3 = registry.allocNamed("STCM2SCRIPT_GROUP3", &a, 0x1a, 64);
    ASSERT_TRUE(a1 && b1 && a2 && b2 && a3);
    EXPECT_EQ(registry.findNamed("mmMemAcbPlayWork_se", &b), b1);
    EXPECT_EQ(registry.findByName("mmMemAcbPlayWork_se"), a1);
    EXPECT_EQ(registry.findNamed("STCM2SCRIPT_GROUP2", &a), nullptr);
    EXPECT_EQ(registry.findByName("STCM2SCRIPT_GROUP"), nullptr);

    // The blocks of a were entered first, third and fifth, between those of b. Removing them must
    // neither skip an entry nor disturb b1 and b2.
    registry.freeOwner(&a);
    EXPECT_EQ(registry.count(), 2u);
    EXPECT_EQ(registry.findNamed("STCM2SCRIPT_GROUP3", &a), nullptr);
    EXPECT_EQ(registry.findByName("mmMemAcbPlayWork_se"), b1);
    EXPECT_EQ(registry.findNamed("STCM2SCRIPT_GROUP2", &b), b2);
    EXPECT_EQ(h.heap.blockSize(a1), 0u);

    registry.freeBlock(b1);
    EXPECT_EQ(registry.findByName("mmMemAcbPlayWork_se"), nullptr);
    EXPECT_EQ(registry.count(), 1u);
    registry.release();
    EXPECT_EQ(registry.count(), 0u);
    // release gives back the remaining block b2 and the table itself, so the heap is entirely free
    // again; freeBefore was taken with the table already in place.
    EXPECT_EQ(h.heap.getFreeBytes(), h.heap.getSize());
    EXPECT_LE(freeBefore, h.heap.getSize());
}

TEST(Registry, DuplicateModesRefuseExistingLabels)
{
    NamedHeap h(256 * 1024, 256, false);
    int a = 0, b = 0;
    struct Case {
        CLibSngmAm::DuplicateMode mode;
        bool sameOwnerAllowed;
        bool otherOwnerAllowed;
    };
    for (const Case& c : {Case{CLibSngmAm::AllowDuplicates, true, true}, Case{CLibSngmAm::RefuseLabel, false, false},
                          Case{CLibSngmAm::RefuseLabelOfOwner, false, true}}) {
        CLibSngmAm registry;
        ASSERT_GT(registry.init(&h.heap, 3, 8), 0u);
        registry.setDuplicateMode(c.mode);
        ASSERT_NE(registry.allocNamed("work", &a, 2, 8), nullptr);
        // The first "work" block makes the label exist; these two calls repeat it for the same
        // owner and then for another one, and only the mode decides which of them succeed.
        EXPECT_EQ(registry.allocNamed("work", &a, 2, 8) != nullptr, c.sameOwnerAllowed);
        EXPECT_EQ(registry.allocNamed("work", &b, 2, 8) != nullptr, c.otherOwnerAllowed);
        // All three modes share one heap, so each registry hands its blocks and table back before
        // the next one starts.
        registry.release();
    }
}
