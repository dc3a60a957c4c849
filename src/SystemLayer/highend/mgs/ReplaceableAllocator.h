// The allocator a runtime module takes its zero-filled work blocks from: the
// C library until the module's set-up installs the game heap's functions.
#pragma once

#include <cstddef>

using MgsAllocFunction = void* (*)(std::size_t size, const char* label);
using MgsFreeFunction = void (*)(void* block);

struct ReplaceableAllocator {
    MgsAllocFunction allocFunction = nullptr;
    MgsFreeFunction freeFunction = nullptr;
    const char* label = "";

    // A zero-filled block of size bytes, or null.
    void* allocate(std::size_t size) const;
    // Frees a block from allocate; nothing for null.
    void release(void* block) const;
};
