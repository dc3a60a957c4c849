// A pointer-keyed table with fixed-size payloads stored inline: open
// addressing with linear probing over a prime number of entries, allocated
// once at initialisation and never grown. Callers iterate by index
// (0 .. capacity - 1) with getAt and remove by index with removeAt.
#pragma once

#include <cstddef>
#include <cstdint>

class PtrHashTable {
public:
    PtrHashTable() = default;
    ~PtrHashTable() { destroy(); }
    PtrHashTable(const PtrHashTable&) = delete;
    PtrHashTable& operator=(const PtrHashTable&) = delete;

    // Forgets everything without freeing (the empty state).
    void clear();
    // Capacity = the smallest prime not below wantedCount (at least 2).
    // 0, or -1 when the entries cannot be allocated.
    int init(std::size_t payloadSize, std::uint32_t wantedCount);
    void destroy();
    // 0 added (payload copied in), 1 the key is already there, -1 full. A key
    // is stored at most once.
    int insert(const void* key, const void* payload);
    // The key's payload inside the table, or null.
    void* find(const void* key) const;
    // The payload of entry `index` when it is used, else null.
    void* getAt(std::int64_t index) const;
    // Marks entry `index` deleted: 1, or -1 for an index out of range.
    int removeAt(std::int64_t index);

    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t count() const { return count_; }
    std::size_t payloadSize() const { return payloadSize_; }

private:
    enum State : std::int32_t { Empty = 1, Used = 2, Deleted = 3 };
    struct EntryHeader {
        std::uintptr_t key;
        std::int32_t state;
    };
    static constexpr std::size_t kHeaderBytes = 16; // key and state, payload 8-aligned after them

    EntryHeader* entry(std::uint32_t index) const
    {
        return reinterpret_cast<EntryHeader*>(entries_ + std::size_t(index) * entrySize_);
    }
    void* payloadOf(std::uint32_t index) const { return entries_ + std::size_t(index) * entrySize_ + kHeaderBytes; }

    std::uint8_t* entries_ = nullptr;
    std::size_t entrySize_ = 0;
    std::uint32_t capacity_ = 0;
    std::size_t payloadSize_ = 0;
    std::uint32_t count_ = 0;
};
