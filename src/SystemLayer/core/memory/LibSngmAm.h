// Allocation registry over a labelled heap: a table of (block, owner) pairs,
// kept in a movable block "libSngm" of the same heap, that finds blocks by
// label (and owner) and frees every block of an owner at once. Every
// operation holds the heap's re-entrant lock for its whole length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/core/memory/LibAmasNamed.h"

class CLibSngmAm {
public:
    // How allocNamed treats a label that is already registered.
    enum DuplicateMode : std::uint32_t {
        AllowDuplicates = 0,   // the game's registries
        RefuseLabel = 1,       // refuse a label that exists
        RefuseLabelOfOwner = 2 // refuse a label that exists with the same owner
    };

    CLibSngmAm() = default;
    virtual ~CLibSngmAm() = default;
    CLibSngmAm(const CLibSngmAm&) = delete;
    CLibSngmAm& operator=(const CLibSngmAm&) = delete;

    // Makes the table for `capacity` entries (whole units may give more).
    // Returns the capacity, 0 on failure (null heap, no room).
    std::uint32_t init(CLibAmasNamed* heap, int unused, std::uint32_t capacity);
    // Allocates a labelled block with the heap flags and registers it under
    // the owner. Null when the allocation, the table growth or the duplicate
    // mode refuses.
    void* allocNamed(const char* label, const void* owner, std::uint32_t flags, std::size_t size);
    // The first registered block of the owner with the label, or null.
    void* findNamed(const char* label, const void* owner) const;
    // The first registered block with the label, whatever its owner, or null.
    void* findByName(const char* label) const;
    // Frees a registered block and forgets it.
    void freeBlock(void* block);
    // Frees every block of the owner.
    void freeOwner(const void* owner);
    // Frees every registered block and the table.
    void release();

    std::uint32_t count() const { return count_; }
    std::uint32_t capacity() const { return capacity_; }
    CLibAmasNamed* heap() const { return heap_; }
    void setDuplicateMode(DuplicateMode mode) { duplicateMode_ = mode; }

private:
    struct Entry {
        void* block;
        const void* owner;
    };
    Entry* lockTable() const;
    void unlockTable() const;
    // A locked table with room for one more entry, or null.
    Entry* reserveEntry();
    void* find(const char* label, const void* owner, bool anyOwner) const;
    void removeAt(Entry* entries, std::uint32_t index);

    CLibAmasNamed* heap_ = nullptr;
    void* table_ = nullptr; // address or handle of the "libSngm" block
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
    DuplicateMode duplicateMode_ = AllowDuplicates;
};
