// The pointer-keyed hash table.
#include <gtest/gtest.h>

#include <cstdint>

#include "SystemLayer/core/PtrHashTable.h"

namespace {

struct Payload {
    int value;
    float weight;
};

// Keys chosen by their home index in a table of capacity 11.
const void* keyAt(std::uintptr_t home, std::uintptr_t round) { return reinterpret_cast<const void*>(home + 11 * round); }

} // namespace

TEST(PtrHashTable, MakesAPrimeCapacityAndFillsUp)
{
    PtrHashTable table;
    EXPECT_EQ(table.insert(keyAt(1, 0), nullptr), -1); // not made yet
    EXPECT_EQ(table.find(keyAt(1, 0)), nullptr);
    ASSERT_EQ(table.init(sizeof(Payload), 10), 0);
    EXPECT_EQ(table.capacity(), 11u);
    for (std::uintptr_t i = 0; i < 11; ++i) {
        const Payload p{int(i), 0.5f};
        EXPECT_EQ(table.insert(keyAt(3, i + 1), &p), 0); // all on one chain
    }
    const Payload extra{99, 0.0f};
    EXPECT_EQ(table.insert(keyAt(4, 50), &extra), -1);
    EXPECT_EQ(table.count(), 11u);
    EXPECT_EQ(table.insert(keyAt(3, 5), &extra), 1);
    auto* found = static_cast<Payload*>(table.find(keyAt(3, 5)));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, 4);
    EXPECT_EQ(table.find(keyAt(4, 50)), nullptr);
    EXPECT_EQ(table.getAt(-1), nullptr);
    EXPECT_EQ(table.getAt(11), nullptr);
    EXPECT_EQ(table.removeAt(11), -1);
    EXPECT_EQ(table.removeAt(-1), -1);

    PtrHashTable tiny;
    ASSERT_EQ(tiny.init(4, 0), 0);
    EXPECT_EQ(tiny.capacity(), 2u);
}

TEST(PtrHashTable, RemovalKeepsChainsFindableAndKeysUnique)
{
    PtrHashTable table;
    ASSERT_EQ(table.init(sizeof(Payload), 10), 0);
    const Payload a{1, 0}, b{2, 0}, c{3, 0};
    // Three keys with home 5 sit at entries 5, 6 and 7.
    ASSERT_EQ(table.insert(keyAt(5, 1), &a), 0);
    ASSERT_EQ(table.insert(keyAt(5, 2), &b), 0);
    ASSERT_EQ(table.insert(keyAt(5, 3), &c), 0);
    ASSERT_NE(table.getAt(6), nullptr);
    EXPECT_EQ(table.removeAt(6), 1);
    EXPECT_EQ(table.removeAt(6), 1);
    EXPECT_EQ(table.count(), 2u);
    EXPECT_EQ(table.getAt(6), nullptr);
    // The key behind the deleted entry is still found...
    auto* third = static_cast<Payload*>(table.find(keyAt(5, 3)));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->value, 3);
    // ...and inserting it again finds it instead of storing it twice.
    EXPECT_EQ(table.insert(keyAt(5, 3), &a), 1);
    EXPECT_EQ(table.count(), 2u);
    // A new key reuses the deleted entry.
    EXPECT_EQ(table.insert(keyAt(5, 4), &b), 0);
    EXPECT_EQ(static_cast<Payload*>(table.getAt(6))->value, 2);
    table.destroy();
    EXPECT_EQ(table.capacity(), 0u);
    EXPECT_EQ(table.find(keyAt(5, 3)), nullptr);
}
