// Eight threads allocate, fill, check and free at once in one labelled heap
// with movable blocks, through its registry too, while compaction runs.
// (Run once under ThreadSanitizer as well as in the ordinary suite.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "SystemLayer/core/memory/LibSngmAm.h"

// Runs random allocations, checks, frees, compactions and registry calls from eight threads on one
// heap. A thread fills its blocks with its own number and looks for it again before freeing, so
// overlapping blocks or a bad move show up as a wrong byte. Threads only raise a shared counter;
// the results are judged after all have joined, when the registry must be empty and the free bytes
// back at their starting value.
TEST(HeapStress, EightThreadsShareOneHeapSafely)
{
    constexpr std::size_t kRegion = 8u << 20;
    void* region = std::aligned_alloc(4096, kRegion);
    CLibAmasNamed heap;
    ASSERT_NE(heap.init(1, region, kRegion, 256, "stress"), 0u);
    CLibSngmAm registry;
    ASSERT_GT(registry.init(&heap, 3, 16), 0u);
    // Measured after the registry's set-up, so anything that took from the heap is not counted as
    // lost.
    const std::size_t freeAtStart = heap.getFreeBytes();

    constexpr int kThreads = 8;
    constexpr int kRounds = 1500;
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            unsigned seed = 12345u + unsigned(t);
            // Drops the low 8 bits, which repeat quickly in this kind of generator: the lowest
            // three have a period of 8, and the choice below is taken modulo 8.
            auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
            struct Held {
                void* block;
                std::size_t size;
                bool movable;
            };
            std::vector<Held> held;
            for (int round = 0; round < kRounds; ++round) {
                const unsigned choice = next() % 8;
                if (choice < 4 || held.empty()) {
                    const std::size_t size = 1 + next() % 3000;
                    const bool movable = choice == 1;
                    const std::uint32_t flags = (movable ? HeapFlags::Movable : HeapFlags::Fixed) |
                                                (choice == 2 ? HeapFlags::HighEnd : 0) |
                                                (choice == 3 ? HeapFlags::HighEnd | HeapFlags::EitherEnd : 0);
                    void* block = heap.allocate(flags, size, "memStress");
                    // A full heap is a normal outcome here, not an error.
                    if (!block)
                        continue;
                    // A movable block may be shifted by another thread's compaction, so its
                    // address is used only between lock and unlock.
                    auto* bytes = static_cast<std::uint8_t*>(heap.lock(block));
                    std::memset(bytes, t + 1, size);
                    heap.unlock(block);
                    held.push_back({block, size, movable});
                } else if (choice < 7) {
                    const std::size_t index = next() % held.size();
                    Held h = held[index];
                    auto* bytes = static_cast<std::uint8_t*>(heap.lock(h.block));
                    if (!bytes || bytes[0] != t + 1 || bytes[h.size - 1] != t + 1)
                        corrupted.fetch_add(1);
                    heap.unlock(h.block);
                    if (heap.free(h.block) != nullptr)
                        corrupted.fetch_add(1);
                    // Fills the gap with the last entry, as the order of held blocks does not
                    // matter.
                    held[index] = held.back();
                    held.pop_back();
                } else if (t % 2 == 0) {
                    heap.compact();
                } else {
                    // The address of this local is the key, so threads using the same name do not
                    // find each other's entries.
                    int owner = t;
                    void* named = registry.allocNamed("mmMemAcbPlayWork_", &owner, 0x1a, 64);
                    if (named && registry.findNamed("mmMemAcbPlayWork_", &owner) != named)
                        corrupted.fetch_add(1);
                    registry.freeOwner(&owner);
                }
            }
            for (const Held& h : held) {
                auto* bytes = static_cast<std::uint8_t*>(heap.lock(h.block));
                if (!bytes || bytes[h.size - 1] != t + 1)
                    corrupted.fetch_add(1);
                heap.unlock(h.block);
                heap.free(h.block);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_EQ(heap.getFreeBytes(), freeAtStart);
    std::free(region);
}
