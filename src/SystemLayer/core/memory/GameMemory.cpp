#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/core/memory/ZeroedRegion.h"

#include <cstdlib>
#include <cstring>

// Under AddressSanitizer the regions are mapped pages that LeakSanitizer is
// shown only in part (see takeRegion).
#if defined(__SANITIZE_ADDRESS__)
#define VORLANTH_REGION_PAGES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLANTH_REGION_PAGES 1
#endif
#endif
#ifndef VORLANTH_REGION_PAGES
#define VORLANTH_REGION_PAGES 0
#endif

#if VORLANTH_REGION_PAGES
#include <sanitizer/lsan_interface.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace {

struct GameMemoryRecord {
    CLibAmasNamed interfaceHeap;
    CLibAmasNamed resourceHeap;
    CLibSngmAm interfaceRegistry;
    CLibSngmAm resourceRegistry;
};

// Never destroyed: blocks kept by statics of other files (master-table
// sub-files kept whole) go back through the hooks while the program exits,
// after a function-local static made later than those would already be gone.
GameMemoryRecord& record()
{
    static GameMemoryRecord* const instance = new GameMemoryRecord;
    return *instance;
}

constexpr std::uint32_t kWorkFlags = HeapFlags::Fixed | HeapFlags::ZeroFill;                    // 0x12
constexpr std::uint32_t kTopFlags = HeapFlags::Fixed | HeapFlags::ZeroFill | HeapFlags::HighEnd; // 0x1a

// The default hooks keep the address and size taken from the C library heap in
// the 16 bytes before the block.
constexpr std::size_t kDefaultHeader = 16;

constexpr AllocatorHooks kDefaults{defaultAllocAligned, defaultAlloc, defaultFree};

// Constant-initialised, so the hooks work during static initialisation.
constinit AllocatorHooks g_allocatorHooks{defaultAllocAligned, defaultAlloc, defaultFree};
constinit AllocatorHooks g_smallStorageHooks{defaultAllocAligned, defaultAlloc, defaultFree};

// The heap regions are pages mapped for them, between two inaccessible guard
// pages (a run past either end still faults). Fresh pages hold zeros, which
// the heaps are told (amasMarkRegionZeroed): a zero-filled block does not write
// the units no block has held yet, and pages never used are never touched.
//
// Under AddressSanitizer a region taken from the C library heap would be one
// live block to LeakSanitizer, which reads all of it for pointers at exit:
// 320 MiB a process, most of it pages never touched, several CPU seconds for
// each test program. At exit LeakSanitizer is given every page of the
// regions that was ever written as a root region: the pages it would read
// less the untouched ones, which hold only zeros, so memory of the C library
// heap that the game heaps point to is still found and every leak is still
// reported.
struct MappedRegion {
    std::uint8_t* begin;
    std::size_t size;
};
std::vector<MappedRegion>& mappedRegions()
{
    static auto* const regions = new std::vector<MappedRegion>;
    return *regions;
}

std::size_t pageBytes() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

#if VORLANTH_REGION_PAGES
void showWrittenPagesToLeakCheck()
{
    const std::size_t page = pageBytes();
    // Gaps of fewer untouched pages than this are read through (zeros), which
    // keeps the number of root regions small.
    constexpr std::size_t kJoinPages = 16;
    for (const MappedRegion& region : mappedRegions()) {
        const std::size_t pages = (region.size + page - 1) / page;
        std::vector<unsigned char> resident(pages);
        if (::mincore(region.begin, region.size, resident.data()) != 0) {
            __lsan_register_root_region(region.begin, region.size);
            continue;
        }
        std::size_t first = pages; // the first page of the open root region
        std::size_t last = 0;      // one past its last written page
        for (std::size_t i = 0; i <= pages; ++i) {
            const bool written = i < pages && (resident[i] & 1) != 0;
            if (written) {
                if (first == pages)
                    first = i;
                else if (i - last >= kJoinPages) {
                    __lsan_register_root_region(region.begin + first * page, (last - first) * page);
                    first = i;
                }
                last = i + 1;
            } else if (i == pages && first != pages) {
                __lsan_register_root_region(region.begin + first * page, (last - first) * page);
            }
        }
    }
}

#endif

void* takeRegion(std::size_t size)
{
    const std::size_t page = pageBytes();
    void* mapped = ::mmap(nullptr, size + 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(mapped);
    ::mprotect(bytes, page, PROT_NONE);
    ::mprotect(bytes + page + size, page, PROT_NONE);
#if VORLANTH_REGION_PAGES
    if (mappedRegions().empty())
        std::atexit(showWrittenPagesToLeakCheck); // before the leak check, registered at the start
#endif
    mappedRegions().push_back({bytes + page, size});
    return bytes + page;
}

void releaseRegion(void* region)
{
    std::vector<MappedRegion>& regions = mappedRegions();
    for (auto it = regions.begin(); it != regions.end(); ++it) {
        if (it->begin == region) {
            const std::size_t page = pageBytes();
            ::munmap(it->begin - page, it->size + 2 * page);
            regions.erase(it);
            return;
        }
    }
}

} // namespace

// ---- GameMemory ------------------------------------------------------------------------

int GameMemory::init()
{
    GameMemoryRecord& memory = record();
    if (memory.interfaceHeap.core() || memory.resourceHeap.core())
        return -1;
    void* interfaceRegion = takeRegion(kInterfaceRegionBytes);
    if (!interfaceRegion)
        return -1;
    if (!memory.interfaceHeap.init(0, interfaceRegion, kInterfaceRegionBytes, kInterfaceUnit, "memInterface")) {
        releaseRegion(interfaceRegion);
        return -1;
    }
    amasMarkRegionZeroed(memory.interfaceHeap);
    if (!memory.interfaceRegistry.init(&memory.interfaceHeap, 3, kRegistryEntries))
        return -1;
    void* resourceRegion = takeRegion(kResourceRegionBytes);
    if (!resourceRegion)
        return -1;
    if (!memory.resourceHeap.init(1, resourceRegion, kResourceRegionBytes, kResourceUnit, "memResource")) {
        releaseRegion(resourceRegion);
        return -1;
    }
    amasMarkRegionZeroed(memory.resourceHeap);
    return memory.resourceRegistry.init(&memory.resourceHeap, 3, kRegistryEntries) ? 0 : -1;
}

void* GameMemory::allocInterface(std::size_t size, const char* label)
{
    return record().interfaceHeap.allocate(kWorkFlags, size, label);
}

void* GameMemory::allocInterfaceTop(std::size_t size, const char* label)
{
    return record().interfaceHeap.allocate(kTopFlags, size, label);
}

void* GameMemory::allocInterfaceAlignedTop(std::size_t alignment, std::size_t size, const char* label)
{
    return record().interfaceHeap.allocateAligned(kTopFlags, alignment, size, label);
}

void GameMemory::freeInterface(void* block)
{
    if (block)
        record().interfaceHeap.free(block);
}

void* GameMemory::allocResource(std::size_t size, const char* label)
{
    return record().resourceHeap.allocate(kWorkFlags, size, label);
}

void* GameMemory::allocResourceTop(std::size_t size, const char* label)
{
    return record().resourceHeap.allocate(kTopFlags, size, label);
}

void* GameMemory::allocResourceAlignedTop(std::size_t alignment, std::size_t size, const char* label)
{
    return record().resourceHeap.allocateAligned(kTopFlags, alignment, size, label);
}

void GameMemory::freeResource(void* block)
{
    if (block)
        record().resourceHeap.free(block);
}

std::size_t GameMemory::getResourceFreeBytes() { return record().resourceHeap.getFreeBytes(); }

CLibAmasNamed& GameMemory::interfaceHeap() { return record().interfaceHeap; }
CLibAmasNamed& GameMemory::resourceHeap() { return record().resourceHeap; }
CLibSngmAm& GameMemory::interfaceRegistry() { return record().interfaceRegistry; }
CLibSngmAm& GameMemory::resourceRegistry() { return record().resourceRegistry; }

// ---- hooks ---------------------------------------------------------------------------------

bool setAllocatorHooks(HookAlloc alloc, HookAllocAligned allocAligned, HookFree free)
{
    if (!alloc || !allocAligned || !free)
        return false;
    g_allocatorHooks = AllocatorHooks{allocAligned, alloc, free};
    return true;
}

bool setSmallStorageHooks(HookAlloc alloc, HookAllocAligned allocAligned, HookFree free)
{
    if (!alloc || !allocAligned || !free)
        return false;
    g_smallStorageHooks = AllocatorHooks{allocAligned, alloc, free};
    return true;
}

const AllocatorHooks& allocatorHooks() { return g_allocatorHooks; }
const SmallStorageHooks& smallStorageHooks() { return g_smallStorageHooks; }
const AllocatorHooks& defaultAllocatorHooks() { return kDefaults; }

void* defaultAllocAligned(std::size_t size, std::size_t alignment, const char*)
{
    const std::size_t a = alignment < 8 ? 8 : alignment;
    if ((a & (a - 1)) != 0)
        return nullptr;
    if (size > SIZE_MAX - kDefaultHeader - a)
        return nullptr;
    const std::size_t takenSize = size + kDefaultHeader + a;
    void* taken = std::malloc(takenSize);
    if (!taken)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(taken) + kDefaultHeader;
    auto* result = reinterpret_cast<std::uint8_t*>((start + a - 1) & ~std::uintptr_t(a - 1));
    std::memcpy(result - 16, &taken, sizeof taken);
    std::memcpy(result - 8, &takenSize, sizeof takenSize);
    return result;
}

void* defaultAlloc(std::size_t size, const char* label) { return defaultAllocAligned(size, 8, label); }

void defaultFree(void* block)
{
    if (!block)
        return;
    auto* bytes = static_cast<std::uint8_t*>(block);
    void* taken;
    std::memcpy(&taken, bytes - 16, sizeof taken);
    std::memset(bytes - 16, 0, 16);
    std::free(taken);
}

void* customMemAlign(std::size_t size, std::size_t alignment, const char* label)
{
    return GameMemory::allocResourceAlignedTop(alignment, size, label ? label : "customMemAlign");
}

void* customMamAlloc(std::size_t size, const char* label)
{
    return GameMemory::allocResourceTop(size, label ? label : "customMamAlloc");
}

void customMemFree(void* block) { GameMemory::freeResource(block); }

void* customSmallStrageAlign(std::size_t size, std::size_t alignment, const char* label)
{
    return GameMemory::allocInterfaceAlignedTop(alignment, size, label ? label : "customSmallStrageAlign");
}

void* customSmallStrageAlloc(std::size_t size, const char* label)
{
    return GameMemory::allocInterfaceTop(size, label ? label : "customSmallStrageAlloc");
}

void customSmallStrageFree(void* block) { GameMemory::freeInterface(block); }

void* mgsMemAlloc(std::size_t size, int, int, const char* label) { return hookAllocAligned(size, 64, label); }

int mgsMemFree(void* block)
{
    hookFree(block);
    return 1;
}
