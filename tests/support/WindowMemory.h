// The window system's memory in a test: a cache heap and a file heap, each on
// a region of its own, and the system's work block; and the start of the
// system on them for a 1920 × 1080 screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/window/WndSystem.h"

namespace testsupport {

struct WindowMemory {
    explicit WindowMemory(std::size_t heapBytes) : heapBytes(heapBytes) {}

    // Makes the regions, the heaps on them and the work block; false when a
    // heap cannot be made.
    bool create(const char* cacheName = "cacheHeap", const char* fileName = "fileHeap")
    {
        cacheRegion.reset(new std::uint8_t[heapBytes]);
        fileRegion.reset(new std::uint8_t[heapBytes]);
        block.reset(new std::uint64_t[wndGetWorkSize() / 8 + 1]);
        return cacheHeap.init(0, cacheRegion.get(), heapBytes, 256, cacheName) != 0 &&
               fileHeap.init(0, fileRegion.get(), heapBytes, 256, fileName) != 0;
    }

    bool startWindowSystem()
    {
        WndInitParams params = {block.get(), wndGetWorkSize(), &cacheHeap, &fileHeap, 1920.0f, 1080.0f, 0};
        return wndInit(&params);
    }

    std::size_t heapBytes;
    std::unique_ptr<std::uint8_t[]> cacheRegion;
    std::unique_ptr<std::uint8_t[]> fileRegion;
    std::unique_ptr<std::uint64_t[]> block;
    CLibAmasNamed cacheHeap;
    CLibAmasNamed fileHeap;
};

} // namespace testsupport
