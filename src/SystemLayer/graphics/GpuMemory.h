// Client-side memory for vertices and indices. Every drawing subsystem keeps
// its vertex and index data in these records: create a handle, allocate it,
// take its address, write the data and pass the address to the device; on
// teardown free the memory and destroy the handle. The GPU memory manager
// only counts the bytes held. The device copies what it is given into
// buffer objects of its own at each draw, except the records declared
// static, which it uploads once.
#pragma once

#include <cstdint>

struct GPUMemHandle {
    std::uint32_t size;      // bytes held, 0 when none
    void* data;              // 16-byte aligned, null when none
    std::uint32_t unused[2]; // stay zero
};

// The seven operations, in the order of the table callers read.
bool gpuMemCreateHandle(GPUMemHandle** out);          // zero-filled handle; false for a null out
void gpuMemDestroyHandle(GPUMemHandle** handle);      // frees the handle and clears the pointer
bool gpuMemAlloc(std::uint32_t size, GPUMemHandle* handle);  // false for size 0 or a null handle
bool gpuMemAlloc(std::uint32_t size, GPUMemHandle* handle, std::int32_t kind); // kind ignored
void gpuMemFree(GPUMemHandle* handle);                // frees the memory once; the count drops
void* gpuMemAddress(GPUMemHandle* handle, std::int32_t mode);  // the data pointer; mode ignored
void gpuMemRelease(GPUMemHandle* handle);             // no effect

// Declares the record's contents final (model data written once after
// loading): the device uploads them at their first draw into a buffer object
// of their own and draws from there, so later writes to the memory are not
// seen. Freeing the record ends this. False for a record without memory.
bool gpuMemSetStatic(GPUMemHandle* handle);

struct GpuMemFunctionTable {
    bool (*createHandle)(GPUMemHandle**);
    void (*destroyHandle)(GPUMemHandle**);
    bool (*alloc)(std::uint32_t, GPUMemHandle*);
    bool (*allocKind)(std::uint32_t, GPUMemHandle*, std::int32_t);
    void (*free)(GPUMemHandle*);
    void* (*address)(GPUMemHandle*, std::int32_t);
    void (*release)(GPUMemHandle*);
};
const GpuMemFunctionTable& gpuMemFunctions();

// Creates the manager's mutex "GpuMemManager"; start-up stops when this fails.
bool createGpuMemManager();
// Bytes currently held by GPU memory records (bookkeeping only).
std::int32_t gpuMemGetByteCount();
