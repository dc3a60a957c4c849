/*
 * Passes GST allocations and frees to the hooks, under one fixed source path.
 */
#include "SystemLayer/highend/loader/GstMemory.h"

#include "SystemLayer/core/memory/GameMemory.h"

void* gstMemoryAllocate(std::size_t size)
{
    return hookAlloc(size, "SystemLayer/highend/loader/Gst.cpp");
}

void gstMemoryFree(void* block)
{
    if (block)
        hookFree(block);
}
