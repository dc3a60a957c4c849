// Heap engine. The bookkeeping is a byte map with one byte per unit. Every
// run of units (free or used) writes its length in octal digits, three bits a
// byte, at both ends:
//
//   head: most significant digit first; every byte but the last has 0x08 set
//   tail: the same digits in reverse byte order (the run's last byte holds the
//         most significant digit), so it reads backwards the same way
//
// so runs can be walked in both directions and a freed block merges with its
// neighbours without a walk. The high nibble of a run's first byte is its
// state (0x80 used, 0x40 movable, 0x20 pinned, 0x10 over-aligned; 0 free).
// Only the first byte of a used run ever has 0x80 set: a byte that stops being
// a run's first byte has its state cleared. That lets a block be recognised
// from its first unit alone.
//
// Handle table entry j (nine bytes): lock count (1 for a fixed block), the
// handle id currently given to the block that starts at unit j, and the home of
// handle id j (its block's first unit + 1; 0 = none). Handle id k is exposed as
// the complement of (map start + k + 1).
#include "SystemLayer/core/memory/LibAmas.h"
#include "SystemLayer/core/memory/ZeroedRegion.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define VORLANTH_HAVE_SINGLE_THREADED 1
#else
#define VORLANTH_HAVE_SINGLE_THREADED 0
#endif

namespace {

// The heap's critical section: a re-entrant lock. state: 0 free, 1 held, 2
// held and a thread may be sleeping in wait(); owner and depth belong to the
// holder. Taking and leaving it costs one atomic operation each way when
// nobody else wants it, and none while the process has a single thread (as the
// C library's own locks do): no other thread can then hold or want it, and
// the first thread start orders everything before it.
class HeapLock {
public:
    void lock()
    {
        const std::uintptr_t self = threadTag();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        if (singleThreaded()) {
            state_.store(1, std::memory_order_relaxed);
        } else {
            std::uint32_t seen = 0;
            if (!state_.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed))
                wait(seen);
        }
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }

    void unlock()
    {
        if (--depth_ != 0)
            return;
        owner_.store(0, std::memory_order_relaxed);
        if (singleThreaded())
            state_.store(0, std::memory_order_relaxed);
        else if (state_.exchange(0, std::memory_order_release) == 2)
            state_.notify_one();
    }

private:
    static bool singleThreaded()
    {
#if VORLANTH_HAVE_SINGLE_THREADED
        return __libc_single_threaded != 0;
#else
        return false;
#endif
    }

    static std::uintptr_t threadTag()
    {
        static thread_local char tag;
        return reinterpret_cast<std::uintptr_t>(&tag);
    }

    void wait(std::uint32_t seen)
    {
        // Heap operations are short: try a little before going to sleep.
        for (int spin = 0; spin < 100 && seen == 1; ++spin) {
            seen = state_.load(std::memory_order_relaxed);
            if (seen == 0 && state_.compare_exchange_weak(seen, 1, std::memory_order_acquire, std::memory_order_relaxed))
                return;
        }
        if (seen != 2)
            seen = state_.exchange(2, std::memory_order_acquire);
        while (seen != 0) {
            state_.wait(2, std::memory_order_relaxed);
            seen = state_.exchange(2, std::memory_order_acquire);
        }
    }

    std::atomic<std::uint32_t> state_{0};
    std::uint32_t depth_ = 0;
    std::atomic<std::uintptr_t> owner_{0};
};

} // namespace

struct AmasCore {
    HeapLock criticalSection;
    // Units [zeroFirst, zeroEnd) have never been part of a block since the
    // region came zeroed (see amasMarkRegionZeroed): they still hold zeros, and a
    // zero-filled block need not write them. Empty unless marked.
    std::uint32_t zeroFirst;
    std::uint32_t zeroEnd;
    std::uint8_t reserved[16];   // keeps the header at 128 bytes, which region layouts depend on
    std::uint32_t dirty;         // bit 0: a block was freed or resized since the last compaction
    std::uint32_t unitCount;     // N
    std::uint8_t* dataBase;      // a multiple of the unit size
    std::size_t dataSize;        // N x unit size
    std::uint32_t unitSize;
    std::uint32_t unitShift;
    std::uint32_t freeUnits;
    std::int64_t lowestFree;     // first unit of the lowest free run, N when none
    std::int64_t highestFree;    // last unit of the highest free run, -1 when none
    std::uint8_t* mapEnd;
    std::uint8_t* handleTable;   // null without movable blocks
    char* name;                  // null without name

    std::uint8_t* map() { return reinterpret_cast<std::uint8_t*>(this) + CLibAmas::headerSize(); }
    const std::uint8_t* map() const { return reinterpret_cast<const std::uint8_t*>(this) + CLibAmas::headerSize(); }
};

namespace {

// The map operations below are small and sit on every allocation and free:
// they are inlined into the operations so that each compiles to one body.
#if defined(__GNUC__)
#define AMAS_INLINE [[gnu::always_inline]] inline
#define AMAS_COLD [[gnu::noinline]]
#else
#define AMAS_INLINE inline
#define AMAS_COLD
#endif

constexpr std::uint8_t kStateUsed = 0x80;
constexpr std::uint8_t kStateMovable = 0x40;
constexpr std::uint8_t kStatePinned = 0x20;
constexpr std::uint8_t kStateOverAligned = 0x10;
constexpr std::uint8_t kStateMask = 0xF0;
constexpr std::uint8_t kDigitMore = 0x08;
constexpr std::size_t kEntryBytes = 9;
constexpr std::uint32_t kNoUnit = 0xFFFFFFFFu;

bool isPowerOfTwo(std::size_t v) { return v != 0 && (v & (v - 1)) == 0; }

// ---- run encoding -------------------------------------------------------------
//
// Lengths up to 8 octal digits (runs below 2^24 units) are encoded and decoded
// a machine word at a time: "spread" puts digit k of a length into bits 0-2 of
// byte k, which is the tail's byte order read upwards from its lowest byte;
// the head is the same bytes reversed. The bytes written are exactly those of
// the digit-by-digit form, which longer runs still use.

constexpr std::uint64_t kDigitBits = 0x0707070707070707ull;
constexpr std::uint64_t kMoreBits = 0x0808080808080808ull;
constexpr std::uint32_t kWordDigitsLimit = 1u << 24; // lengths below it have at most 8 digits

AMAS_INLINE std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

AMAS_INLINE std::uint64_t spreadDigits(std::uint32_t length)
{
    std::uint64_t x = length;
    x = (x | (x << 20)) & 0x00000FFF00000FFFull;
    x = (x | (x << 10)) & 0x003F003F003F003Full;
    x = (x | (x << 5)) & kDigitBits;
    return x;
}

// The inverse: digit k in byte k (higher bytes zero) back to the length.
AMAS_INLINE std::uint32_t packDigits(std::uint64_t x)
{
    x = (x | (x >> 5)) & 0x003F003F003F003Full;
    x = (x | (x >> 10)) & 0x00000FFF00000FFFull;
    x = (x | (x >> 20)) & 0xFFFFFFull;
    return static_cast<std::uint32_t>(x);
}

// Stores the low `count` bytes of v (2 to 8) at p, nothing beyond.
AMAS_INLINE void storeBytes(std::uint8_t* p, std::uint64_t v, int count)
{
    if (count >= 4) {
        const std::uint32_t low = static_cast<std::uint32_t>(v);
        const std::uint32_t high = static_cast<std::uint32_t>(v >> (8 * (count - 4)));
        std::memcpy(p, &low, 4);
        std::memcpy(p + count - 4, &high, 4);
    } else {
        const std::uint16_t low = static_cast<std::uint16_t>(v);
        const std::uint16_t high = static_cast<std::uint16_t>(v >> (8 * (count - 2)));
        std::memcpy(p, &low, 2);
        std::memcpy(p + count - 2, &high, 2);
    }
}

AMAS_COLD std::uint32_t readHeadDigits(const std::uint8_t* map, std::uint32_t first)
{
    std::uint32_t length = 0;
    std::uint8_t byte;
    do {
        byte = map[first++];
        length = length * 8 + (byte & 7);
    } while (byte & kDigitMore);
    return length;
}

AMAS_COLD std::uint32_t readTailDigits(const std::uint8_t* map, std::uint32_t last)
{
    std::uint32_t length = 0;
    std::uint8_t byte;
    do {
        byte = map[last--];
        length = length * 8 + (byte & 7);
    } while (byte & kDigitMore);
    return length;
}

// Length of the run whose first byte is `first`. Only map bytes are read.
AMAS_INLINE std::uint32_t readHead(const AmasCore* core, std::uint32_t first)
{
    const std::uint8_t* map = core->map();
    const std::uint8_t byte = map[first];
    if (!(byte & kDigitMore))
        return byte & 7;
    const std::uint8_t second = map[first + 1];
    if (!(second & kDigitMore))
        return (byte & 7) << 3 | (second & 7);
    if (std::uint64_t(first) + 8 <= core->unitCount) {
        const std::uint64_t word = load64(map + first); // byte 0: most significant digit
        const std::uint64_t last = ~word & kMoreBits;   // bytes whose digit ends the length
        if (last) {
            const int count = std::countr_zero(last) / 8 + 1;
            return packDigits(__builtin_bswap64(word & kDigitBits) >> (64 - 8 * count));
        }
    }
    return readHeadDigits(map, first);
}

// Length of the run whose last byte is `last`.
AMAS_INLINE std::uint32_t readTail(const AmasCore* core, std::uint32_t last)
{
    const std::uint8_t* map = core->map();
    const std::uint8_t byte = map[last];
    if (!(byte & kDigitMore))
        return byte & 7;
    const std::uint8_t second = map[last - 1];
    if (!(second & kDigitMore))
        return (byte & 7) << 3 | (second & 7);
    if (last >= 7) {
        const std::uint64_t word = load64(map + last - 7); // byte 7: most significant digit
        const std::uint64_t ends = ~word & kMoreBits;
        if (ends) {
            const int count = std::countl_zero(ends) / 8 + 1;
            return packDigits((word & kDigitBits) >> (64 - 8 * count));
        }
    }
    return readTailDigits(map, last);
}

// Writes a run of `length` units at `first` with the given state nibble.
AMAS_INLINE void writeRun(std::uint8_t* map, std::uint32_t first, std::uint32_t length, std::uint8_t state)
{
    std::uint8_t* head = map + first;
    std::uint8_t* tail = map + first + length - 1;
    if (length < 8) { // one digit serves both ends
        *tail = static_cast<std::uint8_t>(length);
        *head = static_cast<std::uint8_t>(length | state);
        return;
    }
    if (length < 64) {
        const std::uint8_t high = static_cast<std::uint8_t>(kDigitMore | (length >> 3));
        const std::uint8_t low = static_cast<std::uint8_t>(length & 7);
        tail[0] = high;
        tail[-1] = low;
        head[1] = low;
        head[0] = static_cast<std::uint8_t>(high | state);
        return;
    }
    const int count = (std::bit_width(length) + 2) / 3; // octal digits
    if (length < kWordDigitsLimit) {
        const std::uint64_t tailBytes = spreadDigits(length) | ((kMoreBits >> (64 - 8 * count)) & ~0xFFull);
        const std::uint64_t headBytes = __builtin_bswap64(tailBytes) >> (64 - 8 * count);
        storeBytes(tail + 1 - count, tailBytes, count);
        storeBytes(head, headBytes | state, count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int shift = 3 * (count - 1 - i);
        const std::uint8_t byte = static_cast<std::uint8_t>(((length >> shift) & 7) | (i < count - 1 ? kDigitMore : 0));
        head[i] = byte;
        *(tail - i) = byte;
    }
    *head = static_cast<std::uint8_t>((*head & 0x0F) | state);
}

AMAS_INLINE bool isUsed(const std::uint8_t* map, std::uint32_t first) { return (map[first] & kStateUsed) != 0; }

// ---- handle table -------------------------------------------------------------

AMAS_INLINE std::uint8_t* entry(AmasCore* core, std::uint32_t unit) { return core->handleTable + std::size_t(unit) * kEntryBytes; }
AMAS_INLINE const std::uint8_t* entry(const AmasCore* core, std::uint32_t unit)
{
    return core->handleTable + std::size_t(unit) * kEntryBytes;
}

AMAS_INLINE std::uint32_t entryHandleId(const AmasCore* core, std::uint32_t unit)
{
    std::uint32_t v;
    std::memcpy(&v, entry(core, unit) + 1, 4);
    return v;
}
AMAS_INLINE void setEntryHandleId(AmasCore* core, std::uint32_t unit, std::uint32_t id) { std::memcpy(entry(core, unit) + 1, &id, 4); }

AMAS_INLINE std::uint32_t homeOf(const AmasCore* core, std::uint32_t id)
{
    std::uint32_t v;
    std::memcpy(&v, entry(core, id) + 5, 4);
    return v;
}
AMAS_INLINE void setHome(AmasCore* core, std::uint32_t id, std::uint32_t firstUnitPlusOne)
{
    std::memcpy(entry(core, id) + 5, &firstUnitPlusOne, 4);
}

AMAS_INLINE void* handleValue(const AmasCore* core, std::uint32_t id)
{
    const std::uintptr_t mapByte = reinterpret_cast<std::uintptr_t>(core->map()) + id;
    return reinterpret_cast<void*>(~(mapByte + 1));
}

AMAS_INLINE std::uint8_t* unitAddress(const AmasCore* core, std::uint32_t unit)
{
    return core->dataBase + (std::size_t(unit) << core->unitShift);
}

// First unit of the used block named by an address or a handle, or kNoUnit.
AMAS_INLINE std::uint32_t findBlock(const AmasCore* core, const void* value)
{
    const std::uintptr_t v = reinterpret_cast<std::uintptr_t>(value);
    const std::uint8_t* map = core->map();
    if (core->handleTable) {
        const std::uintptr_t complement = ~v;
        const std::uintptr_t mapStart = reinterpret_cast<std::uintptr_t>(map);
        if (complement > mapStart && complement - mapStart <= core->unitCount) {
            const std::uint32_t id = static_cast<std::uint32_t>(complement - mapStart - 1);
            const std::uint32_t home = homeOf(core, id);
            if (home == 0)
                return kNoUnit;
            const std::uint32_t first = home - 1;
            return isUsed(map, first) && entryHandleId(core, first) == id ? first : kNoUnit;
        }
    }
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(core->dataBase);
    if (v < base || v - base >= core->dataSize)
        return kNoUnit;
    const std::uint32_t unit = static_cast<std::uint32_t>((v - base) >> core->unitShift);
    return isUsed(map, unit) ? unit : kNoUnit;
}

// ---- free-run bookkeeping -----------------------------------------------------

// The first free run at or after `from`, not beyond `limit`; N when none.
AMAS_COLD std::int64_t nextFreeRun(const AmasCore* core, std::int64_t from, std::int64_t limit)
{
    const std::uint8_t* map = core->map();
    for (std::int64_t p = from; p <= limit && p < core->unitCount;) {
        const std::uint32_t first = static_cast<std::uint32_t>(p);
        if (!isUsed(map, first))
            return p;
        p += readHead(core, first);
    }
    return core->unitCount;
}

// The last unit of the free run ending at or before `from`, not below
// `limit`; -1 when none.
AMAS_COLD std::int64_t previousFreeRunEnd(const AmasCore* core, std::int64_t from, std::int64_t limit)
{
    const std::uint8_t* map = core->map();
    for (std::int64_t q = from; q >= limit && q >= 0;) {
        const std::uint32_t last = static_cast<std::uint32_t>(q);
        const std::uint32_t first = last + 1 - readTail(core, last);
        if (!isUsed(map, first))
            return q;
        q = std::int64_t(first) - 1;
    }
    return -1;
}

// Removes units [usedFirst, usedFirst + usedLength) from the free run
// [runFirst, runFirst + runLength): the pieces left on either side are
// written as free runs and the free bounds follow. The caller writes the
// used run itself.
AMAS_INLINE void takeFromRun(AmasCore* core, std::uint32_t runFirst, std::uint32_t runLength, std::uint32_t usedFirst,
                 std::uint32_t usedLength)
{
    std::uint8_t* map = core->map();
    const std::uint32_t runEnd = runFirst + runLength;
    const std::uint32_t usedEnd = usedFirst + usedLength;
    const bool lowPiece = usedFirst > runFirst;
    const bool highPiece = usedEnd < runEnd;
    if (lowPiece)
        writeRun(map, runFirst, usedFirst - runFirst, 0);
    if (highPiece)
        writeRun(map, usedEnd, runEnd - usedEnd, 0);
    core->freeUnits -= usedLength;

    const std::int64_t oldLowest = core->lowestFree;
    const std::int64_t oldHighest = core->highestFree;
    if (oldLowest == runFirst && !lowPiece)
        core->lowestFree = highPiece ? std::int64_t(usedEnd) : nextFreeRun(core, runEnd, oldHighest);
    if (oldHighest == std::int64_t(runEnd) - 1 && !highPiece)
        core->highestFree = lowPiece ? std::int64_t(usedFirst) - 1
                                     : previousFreeRunEnd(core, std::int64_t(runFirst) - 1, oldLowest);
    if (core->lowestFree >= core->unitCount || core->highestFree < 0) {
        core->lowestFree = core->unitCount;
        core->highestFree = -1;
    }
}

// A block now holds units [first, first + length): they leave the zeroed
// range, which keeps the larger of its parts before and after the block.
AMAS_INLINE void leaveZeroedRange(AmasCore* core, std::uint32_t first, std::uint32_t length)
{
    const std::uint32_t end = first + length;
    if (end <= core->zeroFirst || first >= core->zeroEnd)
        return;
    const std::uint32_t before = first > core->zeroFirst ? first - core->zeroFirst : 0;
    const std::uint32_t after = core->zeroEnd > end ? core->zeroEnd - end : 0;
    if (before == 0 && after == 0)
        core->zeroFirst = core->zeroEnd = 0;
    else if (before >= after)
        core->zeroEnd = first;
    else
        core->zeroFirst = end;
}

// Marks a used block as the first unit of a used run of `length` units.
// Every road by which units come to be written (allocation, resize,
// compaction) passes here.
AMAS_INLINE void writeUsed(AmasCore* core, std::uint32_t first, std::uint32_t length, bool movable, bool overAligned)
{
    leaveZeroedRange(core, first, length);
    std::uint8_t state = kStateUsed | (movable ? kStateMovable : kStatePinned);
    if (overAligned)
        state |= kStateOverAligned;
    writeRun(core->map(), first, length, state);
    if (core->handleTable)
        entry(core, first)[0] = movable ? 0 : 1;
}

struct Neighbours {
    std::uint32_t previousFirst = kNoUnit, previousLength = 0; // free run right before the block
    std::uint32_t nextFirst = kNoUnit, nextLength = 0;         // free run right after the block
};

AMAS_INLINE Neighbours freeNeighbours(const AmasCore* core, std::uint32_t first, std::uint32_t length)
{
    const std::uint8_t* map = core->map();
    Neighbours n;
    if (first > 0) {
        const std::uint32_t previousLength = readTail(core, first - 1);
        const std::uint32_t previousFirst = first - previousLength;
        if (!isUsed(map, previousFirst)) {
            n.previousFirst = previousFirst;
            n.previousLength = previousLength;
        }
    }
    const std::uint32_t end = first + length;
    if (end < core->unitCount && !isUsed(map, end)) {
        n.nextFirst = end;
        n.nextLength = readHead(core, end);
    }
    return n;
}

// Turns a used block into free units merged with its free neighbours.
AMAS_INLINE void releaseBlock(AmasCore* core, std::uint32_t first)
{
    std::uint8_t* map = core->map();
    const std::uint32_t length = readHead(core, first);
    const Neighbours n = freeNeighbours(core, first, length);
    std::uint32_t mergedFirst = first;
    std::uint32_t mergedEnd = first + length;
    if (n.previousFirst != kNoUnit)
        mergedFirst = n.previousFirst;
    if (n.nextFirst != kNoUnit)
        mergedEnd = n.nextFirst + n.nextLength;
    map[first] &= 0x0F;
    writeRun(map, mergedFirst, mergedEnd - mergedFirst, 0);
    core->freeUnits += length;
    core->dirty |= 1;
    core->lowestFree = std::min<std::int64_t>(core->lowestFree, mergedFirst);
    core->highestFree = std::max<std::int64_t>(core->highestFree, std::int64_t(mergedEnd) - 1);
}

// ---- search -------------------------------------------------------------------

AMAS_INLINE std::uint32_t padUnits(const AmasCore* core, std::uint32_t first, std::size_t alignment)
{
    if (alignment <= core->unitSize)
        return 0;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(unitAddress(core, first));
    const std::uintptr_t aligned = (address + alignment - 1) & ~std::uintptr_t(alignment - 1);
    return static_cast<std::uint32_t>((aligned - address) >> core->unitShift);
}

AMAS_INLINE bool fits(const AmasCore* core, std::uint32_t first, std::uint32_t length, std::uint32_t units, std::size_t alignment)
{
    const std::uint32_t pad = padUnits(core, first, alignment);
    return length >= units && length - units >= pad;
}

// Takes `units` from a fitting free run; returns the block's first unit.
AMAS_INLINE std::uint32_t takeLow(AmasCore* core, std::uint32_t first, std::uint32_t length, std::uint32_t units, std::size_t alignment)
{
    const std::uint32_t start = first + padUnits(core, first, alignment);
    takeFromRun(core, first, length, start, units);
    return start;
}

AMAS_INLINE std::uint32_t takeHigh(AmasCore* core, std::uint32_t first, std::uint32_t length, std::uint32_t units, std::size_t alignment)
{
    std::uint32_t start = first + length - units;
    if (alignment > core->unitSize) {
        const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(core->dataBase);
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(unitAddress(core, start));
        const std::uintptr_t aligned = address & ~std::uintptr_t(alignment - 1);
        start = static_cast<std::uint32_t>((aligned - base) >> core->unitShift);
    }
    takeFromRun(core, first, length, start, units);
    return start;
}

// Finds and takes a free run for `units`; returns the first unit or kNoUnit.
std::uint32_t searchAndTake(AmasCore* core, std::uint32_t flags, std::uint32_t units, std::size_t alignment)
{
    const std::uint8_t* map = core->map();
    const std::int64_t lowest = core->lowestFree;
    const std::int64_t highest = core->highestFree;
    const bool high = (flags & HeapFlags::HighEnd) != 0;
    const bool either = high && (flags & HeapFlags::EitherEnd) != 0;

    if (!high || either) {
        std::int64_t front = lowest;
        std::int64_t back = highest;
        while (front <= back) {
            const std::uint32_t f = static_cast<std::uint32_t>(front);
            const std::uint32_t frontLength = readHead(core, f);
            const std::uint32_t b = static_cast<std::uint32_t>(back);
            if (!isUsed(map, f) && fits(core, f, frontLength, units, alignment)) {
                // When both cursors stand in the same run, the back cursor's
                // side wins: the block comes from the run's high end.
                if (either && f + frontLength - 1 == b)
                    return takeHigh(core, f, frontLength, units, alignment);
                return takeLow(core, f, frontLength, units, alignment);
            }
            front += frontLength;
            if (!either)
                continue;
            const std::uint32_t backLength = readTail(core, b);
            const std::uint32_t backFirst = b + 1 - backLength;
            if (!isUsed(map, backFirst) && fits(core, backFirst, backLength, units, alignment))
                return takeHigh(core, backFirst, backLength, units, alignment);
            back = std::int64_t(backFirst) - 1;
        }
        return kNoUnit;
    }
    for (std::int64_t q = highest; q >= lowest;) {
        const std::uint32_t last = static_cast<std::uint32_t>(q);
        const std::uint32_t length = readTail(core, last);
        const std::uint32_t first = last + 1 - length;
        if (!isUsed(map, first) && fits(core, first, length, units, alignment))
            return takeHigh(core, first, length, units, alignment);
        q = std::int64_t(first) - 1;
    }
    return kNoUnit;
}

AMAS_INLINE bool unitsFor(const AmasCore* core, std::size_t size, std::uint32_t* units)
{
    if (size == 0 || size > core->dataSize)
        return false;
    *units = static_cast<std::uint32_t>((size + core->unitSize - 1) >> core->unitShift);
    return true;
}

// Result value of a block: its handle when movable in a heap with handle
// table, else its address.
AMAS_INLINE void* blockResult(const AmasCore* core, std::uint32_t first, bool movable)
{
    if (movable)
        return handleValue(core, entryHandleId(core, first));
    return unitAddress(core, first);
}

// After a movable block moved from `from` to `to`, gives it its old handle
// back: the two first units swap their handle ids and both homes follow.
void keepHandle(AmasCore* core, std::uint32_t from, std::uint32_t to)
{
    if (from == to)
        return;
    const std::uint32_t movedId = entryHandleId(core, from);
    const std::uint32_t otherId = entryHandleId(core, to);
    setEntryHandleId(core, to, movedId);
    setEntryHandleId(core, from, otherId);
    setHome(core, movedId, to + 1);
    setHome(core, otherId, from + 1);
}

} // namespace

// ---- set-up -----------------------------------------------------------------------

std::size_t CLibAmas::headerSize()
{
    static_assert(sizeof(void*) != 8 || (sizeof(AmasCore) + 15) / 16 * 16 == 128, "the header size sets region layouts");
    return (sizeof(AmasCore) + 15) & ~std::size_t(15);
}

std::size_t CLibAmas::initCore(int movable, void* region, std::size_t regionSize, std::size_t requestedUnit,
                               const char* name)
{
    if (core_ || !region)
        return 0;
    std::size_t unit = 16;
    int shift = 4;
    while (unit < requestedUnit && shift < 30) {
        unit <<= 1;
        ++shift;
    }
    // The header needs ordinary alignment and the data must start on a unit
    // boundary: a region that does not start on one is trimmed to it.
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(region);
    const std::uintptr_t alignedStart = (start + unit - 1) & ~std::uintptr_t(unit - 1);
    if (alignedStart - start >= regionSize)
        return 0;
    regionSize -= alignedStart - start;
    start = alignedStart;

    const std::size_t tableFactor = movable ? 10 : 1;
    const std::size_t tableExtra = movable ? 9 : 0;
    const std::size_t nameBytes = name ? std::strlen(name) + 1 : 0;
    const std::size_t header = headerSize();
    auto roundDown = [unit](std::size_t v) { return v & ~(unit - 1); };
    // X(n): the region bytes n units need, counted as the set-up rule does.
    auto needed = [&](std::size_t n) { return unit + roundDown(unit + tableExtra + header + n * tableFactor + nameBytes) + n * unit; };
    if (needed(0) > regionSize)
        return 0;
    // The unit count is the smallest n >= 1 whose need exceeds the region.
    std::size_t low = 1, high = regionSize / unit + 1;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (needed(mid) > regionSize)
            high = mid;
        else
            low = mid + 1;
    }
    const std::size_t units = low;
    if (units >= 0x7FFFFFFFu)
        return 0;

    auto* bytes = reinterpret_cast<std::uint8_t*>(start);
    auto* core = new (bytes) AmasCore();
    core->dirty = 0;
    core->zeroFirst = 0;
    core->zeroEnd = 0;
    core->unitCount = static_cast<std::uint32_t>(units);
    core->dataBase = bytes + roundDown(unit + tableExtra + header + (units - 1) * tableFactor + nameBytes);
    core->dataSize = units * unit;
    core->unitSize = static_cast<std::uint32_t>(unit);
    core->unitShift = static_cast<std::uint32_t>(shift);
    core->freeUnits = static_cast<std::uint32_t>(units);
    core->mapEnd = core->map() + units;
    core->handleTable = movable ? core->mapEnd : nullptr;
    std::uint8_t* nameAt = movable ? core->mapEnd + units * kEntryBytes : core->mapEnd;
    core->name = nullptr;
    if (name) {
        std::memcpy(nameAt, name, nameBytes);
        core->name = reinterpret_cast<char*>(nameAt);
    }
    // Bytes inside runs are never read, but a stale 0x80 would look like the
    // first byte of a used block: the map starts clean.
    std::memset(core->map(), 0, units);
    writeRun(core->map(), 0, core->unitCount, 0);
    core->lowestFree = 0;
    core->highestFree = std::int64_t(units) - 1;
    if (movable) {
        for (std::uint32_t j = 0; j < core->unitCount; ++j) {
            entry(core, j)[0] = 0;
            setEntryHandleId(core, j, j);
            setHome(core, j, j + 1);
        }
    }
    core_ = core;
    handleTable_ = movable != 0;
    return core->dataSize;
}

void amasMarkRegionZeroed(const CLibAmas& heap)
{
    // The header lives in the heap's own writable region.
    auto* core = const_cast<AmasCore*>(heap.core());
    if (!core)
        return;
    std::lock_guard<HeapLock> hold(core->criticalSection);
    if (core->freeUnits == core->unitCount) {
        core->zeroFirst = 0;
        core->zeroEnd = core->unitCount;
    }
}

// ---- operations -------------------------------------------------------------------

namespace {

// The two searches' usual first step, done without the general search: the
// highest free run (high end) or the lowest (low end) is longer than the
// request and no alignment pad is needed. The block is taken exactly as the
// search would take it; when the first run does not qualify nothing is
// changed and kNoUnit sends the caller to the full search, which then
// starts from the same run.
AMAS_INLINE std::uint32_t takeFromHighestRun(AmasCore* core, std::uint32_t units)
{
    const std::int64_t highest = core->highestFree;
    if (highest < 0 || highest < core->lowestFree)
        return kNoUnit;
    std::uint8_t* map = core->map();
    const std::uint32_t last = static_cast<std::uint32_t>(highest);
    const std::uint32_t length = readTail(core, last);
    const std::uint32_t first = last + 1 - length;
    if (length <= units || isUsed(map, first))
        return kNoUnit;
    const std::uint32_t start = last + 1 - units;
    writeRun(map, first, start - first, 0);
    core->freeUnits -= units;
    core->highestFree = std::int64_t(start) - 1;
    return start;
}

AMAS_INLINE std::uint32_t takeFromLowestRun(AmasCore* core, std::uint32_t units)
{
    const std::int64_t lowest = core->lowestFree;
    if (lowest > core->highestFree)
        return kNoUnit;
    std::uint8_t* map = core->map();
    const std::uint32_t first = static_cast<std::uint32_t>(lowest);
    const std::uint32_t length = readHead(core, first);
    if (length <= units || isUsed(map, first))
        return kNoUnit;
    writeRun(map, first + units, length - units, 0);
    core->freeUnits -= units;
    core->lowestFree = std::int64_t(first) + units;
    return first;
}

AMAS_COLD std::uint32_t searchAndTakeAfterCompaction(CLibAmas& heap, AmasCore* core, std::uint32_t flags,
                                                     std::uint32_t units, std::size_t alignment)
{
    if (flags & HeapFlags::CompactFirst)
        heap.compact();
    return searchAndTake(core, flags, units, alignment);
}

// The allocation itself, under the heap's lock: returns the block's first
// unit or kNoUnit, and whether it became movable. A zero-filled block is
// zeroed up to its last `tailBytes` bytes, which the caller writes.
AMAS_INLINE std::uint32_t allocateUnits(CLibAmas& heap, AmasCore* core, std::uint32_t flags, std::size_t alignment,
                                        std::uint32_t units, bool* movable, std::size_t tailBytes = 0)
{
    const bool high = (flags & HeapFlags::HighEnd) != 0;
    const bool either = high && (flags & HeapFlags::EitherEnd) != 0;
    std::uint32_t first = kNoUnit;
    if (!(flags & HeapFlags::CompactFirst) && !either && alignment <= core->unitSize)
        first = high ? takeFromHighestRun(core, units) : takeFromLowestRun(core, units);
    if (first == kNoUnit)
        first = searchAndTakeAfterCompaction(heap, core, flags, units, alignment);
    if (first == kNoUnit)
        return kNoUnit;
    *movable = (flags & HeapFlags::Movable) && core->handleTable;
    // The bytes of the block that still hold the region's zeros: none of
    // its units was ever part of a block before.
    const std::uint32_t zeroedFirst = std::max(first, core->zeroFirst);
    const std::uint32_t zeroedEnd = std::min(first + units, core->zeroEnd);
    writeUsed(core, first, units, *movable, alignment > core->unitSize);
    if (flags & HeapFlags::ZeroFill) {
        std::uint8_t* block = unitAddress(core, first);
        const std::size_t bytes = (std::size_t(units) << core->unitShift) - tailBytes;
        if (zeroedFirst >= zeroedEnd) {
            std::memset(block, 0, bytes);
        } else {
            const std::size_t zeroedFrom = std::size_t(zeroedFirst - first) << core->unitShift;
            const std::size_t zeroedTo = std::size_t(zeroedEnd - first) << core->unitShift;
            std::memset(block, 0, std::min(zeroedFrom, bytes));
            if (zeroedTo < bytes)
                std::memset(block + zeroedTo, 0, bytes - zeroedTo);
        }
    }
    return first;
}

} // namespace

void* CLibAmas::allocate(std::uint32_t flags, std::size_t alignment, std::size_t size)
{
    if (!core_ || (alignment != 0 && !isPowerOfTwo(alignment)))
        return nullptr;
    std::uint32_t units;
    if (!unitsFor(core_, size, &units))
        return nullptr;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    bool movable = false;
    const std::uint32_t first = allocateUnits(*this, core_, flags, alignment, units, &movable);
    return first == kNoUnit ? nullptr : blockResult(core_, first, movable);
}

void* CLibAmas::free(void* block)
{
    if (!core_)
        return block;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    const std::uint32_t first = findBlock(core_, block);
    if (first == kNoUnit)
        return block;
    releaseBlock(core_, first);
    return nullptr;
}

void* CLibAmas::resize(void* block, std::uint32_t flags, std::size_t size)
{
    if (!core_)
        return nullptr;
    if (!block)
        return allocate(flags, 2, size);
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    AmasCore* core = core_;
    std::uint8_t* map = core->map();
    const std::uint32_t first = findBlock(core, block);
    if (first == kNoUnit)
        return nullptr;
    const std::uint8_t oldState = map[first] & kStateMask;
    bool movable = (oldState & kStateMovable) != 0;
    if (flags & HeapFlags::Movable)
        movable = true;
    else if (flags & HeapFlags::Fixed)
        movable = false;
    movable = movable && core->handleTable;

    const std::uint32_t oldUnits = readHead(core, first);
    std::uint32_t units = oldUnits;
    if (size != 0 && !unitsFor(core, size, &units))
        return nullptr;

    const Neighbours n = freeNeighbours(core, first, oldUnits);
    const bool canGrowInPlace = n.nextFirst != kNoUnit && oldUnits + n.nextLength >= units;
    std::uint32_t result = first;
    if ((flags & HeapFlags::AlwaysMove) || (units > oldUnits && !canGrowInPlace)) {
        // Move: free the block, take a fixed block of the new size (the search
        // may reuse the freed units), copy what both sizes hold.
        const std::int64_t lowest = core->lowestFree, highest = core->highestFree;
        const std::uint32_t freeUnits = core->freeUnits, dirty = core->dirty;
        releaseBlock(core, first);
        const std::uint32_t to = searchAndTake(core, flags & (HeapFlags::HighEnd | HeapFlags::EitherEnd), units, 0);
        if (to == kNoUnit) {
            // Restore the block and the free runs around it exactly.
            if (n.previousFirst != kNoUnit)
                writeRun(map, n.previousFirst, n.previousLength, 0);
            writeRun(map, first, oldUnits, oldState);
            if (n.nextFirst != kNoUnit)
                writeRun(map, n.nextFirst, n.nextLength, 0);
            core->lowestFree = lowest;
            core->highestFree = highest;
            core->freeUnits = freeUnits;
            core->dirty = dirty;
            return nullptr;
        }
        std::memmove(unitAddress(core, to), unitAddress(core, first), std::size_t(std::min(oldUnits, units)) << core->unitShift);
        if ((flags & HeapFlags::ZeroFill) && units > oldUnits)
            std::memset(unitAddress(core, to + oldUnits), 0, std::size_t(units - oldUnits) << core->unitShift);
        if (movable)
            keepHandle(core, first, to);
        result = to;
    } else if (units > oldUnits) {
        takeFromRun(core, n.nextFirst, n.nextLength, n.nextFirst, units - oldUnits);
        if (flags & HeapFlags::ZeroFill)
            std::memset(unitAddress(core, first + oldUnits), 0, std::size_t(units - oldUnits) << core->unitShift);
        core->dirty |= 1;
    } else if (units < oldUnits) {
        const std::uint32_t tailFirst = first + units;
        const std::uint32_t tailEnd = n.nextFirst != kNoUnit ? n.nextFirst + n.nextLength : first + oldUnits;
        writeRun(map, tailFirst, tailEnd - tailFirst, 0);
        core->freeUnits += oldUnits - units;
        core->lowestFree = std::min<std::int64_t>(core->lowestFree, tailFirst);
        core->highestFree = std::max<std::int64_t>(core->highestFree, std::int64_t(tailEnd) - 1);
        core->dirty |= 1;
    }
    writeUsed(core, result, units, movable, false);
    return blockResult(core, result, movable);
}

void* CLibAmas::lock(void* block)
{
    if (!core_ || !core_->handleTable)
        return block;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    const std::uint32_t first = findBlock(core_, block);
    if (first == kNoUnit)
        return nullptr;
    std::uint8_t& count = entry(core_, first)[0];
    if (count < 255)
        ++count;
    core_->map()[first] |= kStatePinned;
    return unitAddress(core_, first);
}

std::uint32_t CLibAmas::unlock(void* block)
{
    if (!core_)
        return 256;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    const std::uint32_t first = findBlock(core_, block);
    if (first == kNoUnit)
        return 256;
    if (!core_->handleTable)
        return 0;
    std::uint8_t& count = entry(core_, first)[0];
    if (count > 0)
        --count;
    if (count == 0)
        core_->map()[first] &= static_cast<std::uint8_t>(~kStatePinned);
    return count;
}

void* CLibAmas::handleOf(const void* block) const
{
    if (!core_)
        return nullptr;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    const std::uint32_t first = findBlock(core_, block);
    if (first == kNoUnit)
        return nullptr;
    if (core_->handleTable)
        return handleValue(core_, entryHandleId(core_, first));
    return unitAddress(core_, first);
}

std::size_t CLibAmas::blockSize(const void* block) const
{
    if (!core_)
        return 0;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    const std::uint32_t first = findBlock(core_, block);
    if (first == kNoUnit)
        return 0;
    return std::size_t(readHead(core_, first)) << core_->unitShift;
}

void CLibAmas::writeTail(void* result, const void* tail, std::size_t tailBytes)
{
    const std::uint32_t first = findBlock(core_, result);
    std::uint8_t* end = unitAddress(core_, first) + (std::size_t(readHead(core_, first)) << core_->unitShift);
    std::memcpy(end - tailBytes, tail, tailBytes);
}

void* CLibAmas::allocateWithTail(std::uint32_t flags, std::size_t alignment, std::size_t size, const void* text,
                                 std::size_t textBytes, std::uint32_t word0, std::uint32_t word1)
{
    const std::size_t tailBytes = textBytes + 8;
    if (!core_ || size < tailBytes || (alignment != 0 && !isPowerOfTwo(alignment)))
        return nullptr;
    std::uint32_t units;
    if (!unitsFor(core_, size, &units))
        return nullptr;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    bool movable = false;
    const std::uint32_t first = allocateUnits(*this, core_, flags, alignment, units, &movable, tailBytes);
    if (first == kNoUnit)
        return nullptr;
    std::uint8_t* end = unitAddress(core_, first) + (std::size_t(units) << core_->unitShift);
    std::memcpy(end - tailBytes, text, textBytes);
    std::memcpy(end - 8, &word0, 4);
    std::memcpy(end - 4, &word1, 4);
    return blockResult(core_, first, movable);
}

void* CLibAmas::resizeWithTail(void* block, std::uint32_t flags, std::size_t size, const void* tail,
                               std::size_t tailBytes)
{
    if (!core_ || (size != 0 && size < tailBytes))
        return nullptr;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    // Size 0 keeps the unit count: a tail the block cannot hold would be
    // written in front of it, over its neighbour (or the heap's own map).
    if (size == 0 && tailBytes > blockSize(block))
        return nullptr;
    void* result = resize(block, flags, size);
    if (result && tailBytes)
        writeTail(result, tail, tailBytes);
    return result;
}

int CLibAmas::compact()
{
    if (!core_ || !core_->handleTable)
        return 0;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    AmasCore* core = core_;
    std::uint8_t* map = core->map();
    constexpr std::uint8_t kMovableUnlocked = kStateUsed | kStateMovable;

    while (core->dirty & 1) {
        const std::int64_t highest = core->highestFree;
        if (core->lowestFree > highest) {
            core->dirty &= ~1u;
            break;
        }
        // The free run the scan works on, and the start of the last free run.
        std::uint32_t hole = static_cast<std::uint32_t>(core->lowestFree);
        const std::uint32_t lastFreeLength = readTail(core, static_cast<std::uint32_t>(highest));
        const std::uint32_t lastFree = static_cast<std::uint32_t>(highest) + 1 - lastFreeLength;
        if (hole == lastFree) { // only one free run
            core->dirty &= ~1u;
            break;
        }
        bool moved = false;
        while (hole < lastFree) {
            const std::uint32_t holeLength = readHead(core, hole);
            std::uint32_t exact = kNoUnit, fitting = kNoUnit, adjacent = kNoUnit;
            std::uint32_t nextHole = kNoUnit;
            for (std::uint32_t p = hole + holeLength; p < lastFree;) {
                const std::uint32_t length = readHead(core, p);
                if (!isUsed(map, p)) {
                    if (nextHole == kNoUnit)
                        nextHole = p;
                } else if ((map[p] & kStateMask) == kMovableUnlocked) {
                    if (p == hole + holeLength)
                        adjacent = p;
                    if (length == holeLength)
                        exact = p;
                    else if (length < holeLength)
                        fitting = p;
                }
                p += length;
            }
            const std::uint32_t candidate = exact != kNoUnit ? exact : fitting != kNoUnit ? fitting : adjacent;
            if (candidate == kNoUnit) {
                if (nextHole == kNoUnit)
                    nextHole = lastFree;
                hole = nextHole;
                continue;
            }
            // Slide the candidate into the hole; it keeps its handle.
            const std::uint32_t length = readHead(core, candidate);
            releaseBlock(core, candidate);
            takeFromRun(core, hole, readHead(core, hole), hole, length);
            writeUsed(core, hole, length, true, false);
            std::memmove(unitAddress(core, hole), unitAddress(core, candidate), std::size_t(length) << core->unitShift);
            keepHandle(core, candidate, hole);
            moved = true;
            break;
        }
        if (!moved) {
            core->dirty &= ~1u;
            break;
        }
    }
    return 0;
}

std::size_t CLibAmas::getSize() const { return core_ ? core_->dataSize : 0; }

std::size_t CLibAmas::getFreeBytes() const
{
    if (!core_)
        return 0;
    std::lock_guard<HeapLock> hold(core_->criticalSection);
    return std::size_t(core_->freeUnits) << core_->unitShift;
}

bool CLibAmas::owns(const void* block) const
{
    if (!core_)
        return false;
    const std::uintptr_t v = reinterpret_cast<std::uintptr_t>(block);
    if (core_->handleTable) {
        const std::uintptr_t complement = ~v;
        const std::uintptr_t mapStart = reinterpret_cast<std::uintptr_t>(core_->map());
        if (complement > mapStart && complement - mapStart <= core_->unitCount)
            return true;
    }
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(core_->dataBase);
    return v >= base && v - base < core_->dataSize;
}

std::size_t CLibAmas::usableSize(const void* block) const
{
    if (owns(block))
        return blockSize(block);
    return next_ ? next_->usableSize(block) : 0;
}

std::size_t CLibAmas::unitSize() const { return core_ ? core_->unitSize : 0; }
std::size_t CLibAmas::unitCount() const { return core_ ? core_->unitCount : 0; }
const char* CLibAmas::name() const { return core_ ? core_->name : nullptr; }
const void* CLibAmas::dataBase() const { return core_ ? core_->dataBase : nullptr; }

CLibAmas::Guard::Guard(const CLibAmas& heap) : core_(heap.core_)
{
    if (core_)
        core_->criticalSection.lock();
}

CLibAmas::Guard::~Guard()
{
    if (core_)
        core_->criticalSection.unlock();
}
