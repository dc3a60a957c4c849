/*
 * Pairs zero-filled allocation with release through either installed functions or the C library,
 * so the function pointers must not change while a block is live.
 */
#include "SystemLayer/highend/mgs/ReplaceableAllocator.h"

#include <cstdlib>
#include <cstring>

void* ReplaceableAllocator::allocate(std::size_t size) const
{
    if (!allocFunction)
        return std::calloc(1, size);
    void* block = allocFunction(size, label);
    if (block)
        std::memset(block, 0, size);
    return block;
}

void ReplaceableAllocator::release(void* block) const
{
    if (!block)
        return;
    if (freeFunction)
        freeFunction(block);
    else
        std::free(block);
}
