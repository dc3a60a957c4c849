// Heap engine: one large caller region managed as fixed-size units.
//
// Region layout: the header, the unit map (one byte per unit), the handle
// table (nine bytes per unit, heaps with movable blocks only), the heap's
// name, then the data units from the next unit boundary on. Nothing is
// allocated outside the region.
//
// A block is fixed (the caller gets its address) or movable (the caller gets a
// handle and locks it to get an address; unlocked movable blocks may be slid
// down by compact()). Every operation that takes "a block" accepts either the
// address or the handle. Handles are the complement of an address inside the
// unit map, so a handle never equals an address of the heap's data.
//
// Every operation is thread-safe: each heap has its own re-entrant lock,
// which Guard also lets a caller hold across several calls.
#pragma once

#include <cstddef>
#include <cstdint>

// Allocation flags of CLibAmas::allocate and CLibAmas::resize.
namespace HeapFlags {
constexpr std::uint32_t Movable = 0x01;     // needs a handle table; otherwise fixed
constexpr std::uint32_t Fixed = 0x02;       // the default when neither kind is given
constexpr std::uint32_t EitherEnd = 0x04;   // with HighEnd: search from both ends
constexpr std::uint32_t HighEnd = 0x08;     // search from the high end
constexpr std::uint32_t ZeroFill = 0x10;    // zero the block (or the grown part)
constexpr std::uint32_t AlwaysMove = 0x20;  // resize: always move the block
constexpr std::uint32_t CompactFirst = 0x40; // compact before allocating
} // namespace HeapFlags

struct AmasCore; // the header at the start of a heap's region

class CLibAmas {
public:
    CLibAmas() = default;
    virtual ~CLibAmas() = default;
    CLibAmas(const CLibAmas&) = delete;
    CLibAmas& operator=(const CLibAmas&) = delete;

    // Chain-aware block size: answered by this heap when it owns the block,
    // else by the next heap; 0 when no heap of the chain owns it.
    virtual std::size_t usableSize(const void* block) const;

    // Builds the heap in the region. movable: 1 for a heap with a handle table.
    // The unit size is the requested size raised to a power of two of at least
    // 16. The region must stay alive as long as the heap. Returns the data
    // size in bytes, 0 when the region cannot hold one unit (or the heap is
    // already built).
    std::size_t initCore(int movable, void* region, std::size_t regionSize, std::size_t unitSize,
                         const char* name);

    // Returns an address (fixed block), a handle (movable block) or null when
    // no free run fits. Size 0 returns null. alignment: a power of two.
    void* allocate(std::uint32_t flags, std::size_t alignment, std::size_t size);
    // Returns 0 when freed; the argument itself when it is no used block here.
    void* free(void* block);
    // Grows or shrinks a block (null allocates with alignment 2; size 0 keeps
    // the unit count). Without Movable or Fixed the block keeps its kind.
    // Returns the new address or handle; null when the block is unknown or
    // cannot grow, in which case the block is left exactly as it was.
    void* resize(void* block, std::uint32_t flags, std::size_t size);
    // Pins the block and returns its address (null for no used block). A heap
    // without handle table returns the argument.
    void* lock(void* block);
    // Returns the lock count left; 256 when the value names no used block.
    std::uint32_t unlock(void* block);
    // The block's handle (its address in a heap without handle table), or null.
    void* handleOf(const void* block) const;
    // The block's size in bytes (whole units), 0 when it is no used block.
    std::size_t blockSize(const void* block) const;
    // Slides unlocked movable blocks down to close holes; returns 0.
    int compact();
    std::size_t getSize() const;
    std::size_t getFreeBytes() const;

    // True when the value is one of this heap's handles or points inside its data.
    bool owns(const void* block) const;
    bool hasHandleTable() const { return handleTable_; }
    std::size_t unitSize() const;
    std::size_t unitCount() const;
    const char* name() const;
    const void* dataBase() const;
    const AmasCore* core() const { return core_; }

    // The next heap of the chain (none in the game's heaps).
    CLibAmas* nextHeap() const { return next_; }
    void setNextHeap(CLibAmas* next) { next_ = next; }

    // Holds the heap's re-entrant lock for the lifetime of the object.
    class Guard {
    public:
        explicit Guard(const CLibAmas& heap);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        AmasCore* core_;
    };

    // Size in bytes of the header at the start of every region (the set-up
    // rule counts it).
    static std::size_t headerSize();

protected:
    // allocate (or resize), then, still under the heap's lock, writes a tail
    // at the very end of the block (the label tag of CLibAmasNamed): the
    // block cannot move before its tag is in place. allocateWithTail's tail
    // is `textBytes` bytes of text followed by the two 32-bit words; the
    // resize takes the tail's bytes ready-made.
    void* allocateWithTail(std::uint32_t flags, std::size_t alignment, std::size_t size, const void* text,
                           std::size_t textBytes, std::uint32_t word0, std::uint32_t word1);
    void* resizeWithTail(void* block, std::uint32_t flags, std::size_t size, const void* tail, std::size_t tailBytes);

private:
    void writeTail(void* result, const void* tail, std::size_t tailBytes);

    AmasCore* core_ = nullptr;
    std::uintptr_t reserved_ = 0;
    CLibAmas* next_ = nullptr;
    bool handleTable_ = false; // kept here too: asked on every labelled operation
};
