#include "SystemLayer/graphics/DeviceObjects.h"

#include <array>
#include <cstring>

#include "SystemLayer/core/memory/GameMemory.h"

namespace {

std::array<std::int32_t, static_cast<std::size_t>(DeviceObjectKind::Count)> liveCounts{};

} // namespace

std::int32_t deviceObjectCount(DeviceObjectKind kind)
{
    return liveCounts[static_cast<std::size_t>(kind)];
}

std::int32_t deviceObjectTotal()
{
    std::int32_t total = 0;
    for (std::int32_t count : liveCounts)
        total += count;
    return total;
}

void deviceObjectBorn(DeviceObjectKind kind)
{
    ++liveCounts[static_cast<std::size_t>(kind)];
}

void deviceObjectDied(DeviceObjectKind kind)
{
    --liveCounts[static_cast<std::size_t>(kind)];
}

// The hooks serve zero-filled blocks after start-up, but not before it (and
// tests run without the game heaps): clear them here.
void* deviceAlloc(std::size_t size, const char* label)
{
    void* block = hookAllocAligned(size, 16, label);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

void deviceFree(void* block)
{
    if (block != nullptr)
        hookFree(block);
}
