/*
 * Allocates client memory for vertices and indices and keeps one running total of the bytes held.
 * A handle taken from small storage records one block's size and address; allocating fills in both
 * and raises the total, and freeing lowers it by the recorded size before zeroing both. Destroying
 * a handle releases only the record, so its memory has to be freed first. The same functions can
 * also be reached through a table of pointers.
 */
#include "SystemLayer/graphics/GpuMemory.h"

#include <cstring>

#include "ApplicationLayer/Win32/Thread/LwMutex.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/GeometryStream.h"

namespace {

// The manager: its named mutex and the byte count. No operation locks the
// mutex: all GPU memory is allocated on the main thread.
struct GpuMemManager {
    LwMutex* mutex = nullptr;
    std::int32_t byteCount = 0;
};
GpuMemManager manager;

} // namespace

bool gpuMemCreateHandle(GPUMemHandle** out)
{
    if (out == nullptr)
        return false;
    auto* handle = static_cast<GPUMemHandle*>(smallStorageAlloc(sizeof(GPUMemHandle), "GPUMemHandle"));
    if (handle == nullptr)
        return false;
    // Zero size and null data mark an empty record, so gpuMemFree returns early on a handle that
    // never got memory.
    std::memset(handle, 0, sizeof *handle);
    *out = handle;
    return true;
}

void gpuMemDestroyHandle(GPUMemHandle** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    smallStorageFree(*handle);
    *handle = nullptr;
}

bool gpuMemAlloc(std::uint32_t size, GPUMemHandle* handle)
{
    if (size == 0 || handle == nullptr)
        return false;
    void* data = deviceAlloc(size, "GpuSystemMem");
    if (data == nullptr)
        return false;
    manager.byteCount += static_cast<std::int32_t>(size);
    handle->size = size;
    handle->data = data;
    return true;
}

bool gpuMemAlloc(std::uint32_t size, GPUMemHandle* handle, std::int32_t)
{
    return gpuMemAlloc(size, handle);
}

void gpuMemFree(GPUMemHandle* handle)
{
    if (handle == nullptr || handle->data == nullptr || handle->size == 0)
        return;
    // The static entry is looked up by address, so it goes before deviceFree, after which a new
    // block could get that address.
    geometryForgetStatic(handle->data);
    deviceFree(handle->data);
    manager.byteCount -= static_cast<std::int32_t>(handle->size);
    handle->data = nullptr;
    handle->size = 0;
}

bool gpuMemSetStatic(GPUMemHandle* handle)
{
    if (handle == nullptr || handle->data == nullptr || handle->size == 0)
        return false;
    geometryKeepStatic(handle->data, handle->size);
    return true;
}

void* gpuMemAddress(GPUMemHandle* handle, std::int32_t)
{
    return handle == nullptr ? nullptr : handle->data;
}

void gpuMemRelease(GPUMemHandle*)
{
}

const GpuMemFunctionTable& gpuMemFunctions()
{
    // Entries are matched by position. gpuMemFree and gpuMemRelease have the same type, so
    // swapping them would still compile.
    static const GpuMemFunctionTable table = {
        gpuMemCreateHandle,
        gpuMemDestroyHandle,
        static_cast<bool (*)(std::uint32_t, GPUMemHandle*)>(gpuMemAlloc),
        static_cast<bool (*)(std::uint32_t, GPUMemHandle*, std::int32_t)>(gpuMemAlloc),
        gpuMemFree,
        gpuMemAddress,
        gpuMemRelease,
    };
    return table;
}

bool createGpuMemManager()
{
    if (manager.mutex == nullptr)
        manager.mutex = lwMutexCreate("GpuMemManager", 0);
    return manager.mutex != nullptr;
}

std::int32_t gpuMemGetByteCount()
{
    return manager.byteCount;
}
