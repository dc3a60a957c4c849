// The two game heaps, the allocation hooks and the labelled allocation helpers.
//
// "memInterface": 64 MiB in 256-byte units, fixed blocks only.
// "memResource":  256 MiB in 2048-byte units, movable blocks possible.
// Each has a registry of 1000 entries. Game work comes from the low end of a
// heap (allocInterface / allocResource), requests through the hooks from the
// high end, so long-lived engine objects and game work grow towards each other.
// Every block carries a label; a request without label is labelled with the
// name of the hook function that served it.
//
// The hook tables start with defaults over the C library heap; start-up
// installs the game heap functions after GameMemory::init. They are written
// before any worker thread exists and only read afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/core/memory/LibSngmAm.h"

class GameMemory {
public:
    // Builds both heaps and their registries: 0, or -1 on failure (also when
    // they are already built).
    static int init();

    // Zero-filled fixed blocks; null when the heap is full or not built.
    static void* allocInterface(std::size_t size, const char* label);     // low end
    static void* allocInterfaceTop(std::size_t size, const char* label);  // high end
    static void* allocInterfaceAlignedTop(std::size_t alignment, std::size_t size, const char* label);
    static void freeInterface(void* block); // null ignored
    static void* allocResource(std::size_t size, const char* label);
    static void* allocResourceTop(std::size_t size, const char* label);
    static void* allocResourceAlignedTop(std::size_t alignment, std::size_t size, const char* label);
    static void freeResource(void* block); // null ignored
    // Free units of memResource in bytes.
    static std::size_t getResourceFreeBytes();

    static CLibAmasNamed& interfaceHeap();
    static CLibAmasNamed& resourceHeap();
    static CLibSngmAm& interfaceRegistry();
    static CLibSngmAm& resourceRegistry();

    static constexpr std::size_t kInterfaceRegionBytes = 64u << 20;
    static constexpr std::size_t kInterfaceUnit = 256;
    static constexpr std::size_t kResourceRegionBytes = 256u << 20;
    static constexpr std::size_t kResourceUnit = 2048;
    static constexpr std::uint32_t kRegistryEntries = 1000;
};

// ---- allocation hooks ------------------------------------------------------------

using HookAllocAligned = void* (*)(std::size_t size, std::size_t alignment, const char* label);
using HookAlloc = void* (*)(std::size_t size, const char* label);
using HookFree = void (*)(void* block);

struct AllocatorHooks {
    HookAllocAligned allocAligned;
    HookAlloc alloc;
    HookFree free;
};
// The second table (GPU memory accounting) has the same shape.
using SmallStorageHooks = AllocatorHooks;

// Installs the three functions; false (and nothing changes) when any is null.
bool setAllocatorHooks(HookAlloc alloc, HookAllocAligned allocAligned, HookFree free);
bool setSmallStorageHooks(HookAlloc alloc, HookAllocAligned allocAligned, HookFree free);
const AllocatorHooks& allocatorHooks();
const SmallStorageHooks& smallStorageHooks();
// The defaults over the C library heap, as they were before start-up replaced
// the tables (the model runtime allocates through these).
const AllocatorHooks& defaultAllocatorHooks();

// Shorthands through the current tables.
inline void* hookAllocAligned(std::size_t size, std::size_t alignment, const char* label)
{
    return allocatorHooks().allocAligned(size, alignment, label);
}
inline void* hookAlloc(std::size_t size, const char* label) { return allocatorHooks().alloc(size, label); }
inline void hookFree(void* block) { allocatorHooks().free(block); }
inline void* smallStorageAllocAligned(std::size_t size, std::size_t alignment, const char* label)
{
    return smallStorageHooks().allocAligned(size, alignment, label);
}
inline void* smallStorageAlloc(std::size_t size, const char* label) { return smallStorageHooks().alloc(size, label); }
inline void smallStorageFree(void* block) { smallStorageHooks().free(block); }

// Defaults: the aligned one takes alignment max(alignment, 8) and refuses one
// that is not a power of two; neither zero-fills; the label is ignored.
void* defaultAllocAligned(std::size_t size, std::size_t alignment, const char* label);
void* defaultAlloc(std::size_t size, const char* label);
void defaultFree(void* block);

// The hook functions start-up installs: zero-filled blocks from the high end
// of memResource (AllocatorHooks) and of memInterface (SmallStorageHooks).
void* customMemAlign(std::size_t size, std::size_t alignment, const char* label);
void* customMamAlloc(std::size_t size, const char* label);
void customMemFree(void* block);
void* customSmallStrageAlign(std::size_t size, std::size_t alignment, const char* label);
void* customSmallStrageAlloc(std::size_t size, const char* label);
void customSmallStrageFree(void* block);

// A 64-byte aligned block through the allocation hooks (callers pass their
// source path as the label); the two middle values are not read.
void* mgsMemAlloc(std::size_t size, int unused1, int unused2, const char* label);
// Frees through the hooks; returns 1.
int mgsMemFree(void* block);
