// Labelled heap: every block can carry a label (the name of what it holds),
// stored in a tag at the very end of the block itself:
//
//   ... caller bytes ... | label + terminator | heap signature (32) | label length with terminator (32)
//
// A labelled allocation of s bytes reserves s + label length + 9 bytes, so
// the tag never overlaps the caller's bytes. Heaps can be chained: an
// allocation that does not fit falls back to the next heap (none of the game's
// heaps has one).
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/core/memory/LibAmas.h"

class CLibAmasNamed : public CLibAmas {
public:
    // Builds the heap (see CLibAmas::initCore); 0 on failure, also when the
    // heap is already built.
    std::size_t init(int movable, void* region, std::size_t regionSize, std::size_t unitSize, const char* name);

    // Allocates in this heap, else in the next heap of the chain, and tags the
    // block with the label (none when label is null). Returns an address, a
    // handle (movable blocks) or null.
    void* allocate(std::uint32_t flags, std::size_t size, const char* label);
    void* allocateAligned(std::uint32_t flags, std::size_t alignment, std::size_t size, const char* label);
    // Resizes a labelled block so that `size` caller bytes fit before a fresh
    // tag with the label (the block may move). Size 0 keeps the block's units
    // and rewrites the tag at its end. Null when it cannot (also when the
    // kept units cannot hold the tag); the block is then left as it was.
    void* resize(void* block, std::uint32_t flags, std::size_t size, const char* label);
    // Returns 0 when some heap of the chain freed the block, else the argument.
    void* free(void* block);
    // Lock and unlock in the heap of the chain that owns the block.
    void* lock(void* block);
    std::uint32_t unlock(void* block);

    // The block size minus its tag when it carries this heap's tag, else the
    // plain block size (0 for no block of the chain).
    std::size_t usableSize(const void* block) const override;

    // Copies the block's label into out (always terminated). False when the
    // block carries no tag of this heap.
    bool readLabel(const void* block, char* out, std::size_t outSize) const;
    // True when the block's label equals the text.
    bool labelEquals(const void* block, const char* label) const;

    // Chains a labelled heap behind this one.
    void setNextHeap(CLibAmasNamed* next) { CLibAmas::setNextHeap(next); }

    // Bytes a label of this length adds to an allocation.
    static constexpr std::size_t tagBytes(std::size_t labelLength) { return labelLength + 9; }

private:
    // The heap of the chain that owns the value, or null.
    CLibAmasNamed* ownerOf(const void* block);
    const CLibAmasNamed* ownerOf(const void* block) const;
    std::uint32_t signature() const;
    // Builds the tag of a label into `tag` (tagBytes(labelLength) bytes).
    void buildTag(std::uint8_t* tag, const char* label, std::size_t labelLength) const;
    // Finds this heap's tag; on success the block stays locked (heaps with a
    // handle table) and the caller calls unlock(handle).
    bool findTag(const void* block, void** handle, const char** label, std::uint32_t* lengthWithTerminator) const;
};
