/*
 * Maps pointers to fixed-size payloads in one flat block, using open addressing with linear
 * probing. An entry's state steers each search: an empty one ends it, a deleted one is stepped
 * over. The table never grows, so init must succeed before anything can be stored, and it fixes
 * the capacity.
 */
#include "SystemLayer/core/PtrHashTable.h"

#include <cstring>

#include "SystemLayer/core/math/Prime.h"
#include "SystemLayer/core/memory/GameMemory.h"

// Forgets the memory without freeing it; destroy frees it first.
void PtrHashTable::clear()
{
    entries_ = nullptr;
    entrySize_ = 0;
    capacity_ = 0;
    payloadSize_ = 0;
    count_ = 0;
}

int PtrHashTable::init(std::size_t payloadSize, std::uint32_t wantedCount)
{
    destroy();
    const std::uint32_t capacity = nextPrime(wantedCount);
    // The payload is rounded up to a multiple of 8, so 20 bytes take 24. The next test catches a
    // wrap here and in the product.
    const std::size_t entrySize = kHeaderBytes + (payloadSize + 7) / 8 * 8;
    if (entrySize < payloadSize || std::size_t(capacity) > SIZE_MAX / entrySize)
        return -1;
    void* memory = hookAllocAligned(std::size_t(capacity) * entrySize, 16, "PtrHashTable");
    if (!memory)
        return -1;
    entries_ = static_cast<std::uint8_t*>(memory);
    entrySize_ = entrySize;
    capacity_ = capacity;
    payloadSize_ = payloadSize;
    count_ = 0;
    for (std::uint32_t i = 0; i < capacity_; ++i) {
        entry(i)->key = 0;
        entry(i)->state = Empty;
    }
    return 0;
}

void PtrHashTable::destroy()
{
    if (entries_)
        hookFree(entries_);
    clear();
}

int PtrHashTable::insert(const void* key, const void* payload)
{
    const auto k = reinterpret_cast<std::uintptr_t>(key);
    if (capacity_ == 0)
        return -1;
    // The whole chain is searched before a freed entry is reused: a key that
    // sits beyond a deleted entry must be found, not stored a second time.
    std::uint32_t index = static_cast<std::uint32_t>(k % capacity_);
    std::int64_t freeEntry = -1;
    for (std::uint32_t probe = 0; probe < capacity_; ++probe) {
        EntryHeader* e = entry(index);
        if (e->state == Used) {
            if (e->key == k)
                return 1;
        } else {
            // The first reusable entry is remembered, which keeps chains short.
            if (freeEntry < 0)
                freeEntry = index;
            if (e->state == Empty)
                break; // the chain ends here
        }
        index = index + 1 == capacity_ ? 0 : index + 1;
    }
    // Every entry is used by other keys: the table is full.
    if (freeEntry < 0)
        return -1;
    const auto slot = static_cast<std::uint32_t>(freeEntry);
    entry(slot)->key = k;
    entry(slot)->state = Used;
    // payload may be null only when the payload size is 0.
    if (payloadSize_)
        std::memcpy(payloadOf(slot), payload, payloadSize_);
    ++count_;
    return 0;
}

void* PtrHashTable::find(const void* key) const
{
    const auto k = reinterpret_cast<std::uintptr_t>(key);
    if (capacity_ == 0)
        return nullptr;
    std::uint32_t index = static_cast<std::uint32_t>(k % capacity_);
    for (std::uint32_t probe = 0; probe < capacity_; ++probe) {
        const EntryHeader* e = entry(index);
        if (e->state == Empty)
            return nullptr;
        if (e->state == Used && e->key == k)
            return payloadOf(index);
        index = index + 1 == capacity_ ? 0 : index + 1;
    }
    return nullptr;
}

void* PtrHashTable::getAt(std::int64_t index) const
{
    if (index < 0 || index >= capacity_ || entry(static_cast<std::uint32_t>(index))->state != Used)
        return nullptr;
    return payloadOf(static_cast<std::uint32_t>(index));
}

int PtrHashTable::removeAt(std::int64_t index)
{
    if (index < 0 || index >= capacity_)
        return -1;
    EntryHeader* e = entry(static_cast<std::uint32_t>(index));
    // Only a used entry counts down, so removing twice keeps the count right.
    if (e->state == Used)
        --count_;
    // Marked deleted, not empty: if two keys hash to 3 and the second sits at 4, emptying 3 would
    // make find stop before reaching it.
    if (e->state != Empty)
        e->state = Deleted;
    return 1;
}
