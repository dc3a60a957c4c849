// Birth and death of device-layer objects. Every object exists as a native
// (OpenGL) object and a wrapper; factories allocate both through the engine's
// allocation hooks, 16-byte aligned and labelled with the kind's name plus
// "NativeInstance" or "GlobalInstance", and release them together. The
// factories also count the live pairs of each kind, so a test can check that
// everything it made was released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

enum class DeviceObjectKind : int {
    GraphicsDevice,
    MatrixStack,
    RenderTarget,
    ShaderContainer,
    ShaderProgram,
    ShaderSet,
    ShaderParameter,
    Surface,
    Texture,
    Count
};

// Live objects of one kind (wrapper and native counted as one).
std::int32_t deviceObjectCount(DeviceObjectKind kind);
// Live objects of all kinds.
std::int32_t deviceObjectTotal();
void deviceObjectBorn(DeviceObjectKind kind);
void deviceObjectDied(DeviceObjectKind kind);

// 16-byte aligned, zero-filled storage from the allocation hooks; null on failure.
void* deviceAlloc(std::size_t size, const char* label);
void deviceFree(void* block);

// A deviceAlloc block freed when it goes out of scope; null for size 0 or when
// the allocation fails.
class DeviceBlock {
public:
    DeviceBlock(std::size_t size, const char* label) : data_(size != 0 ? deviceAlloc(size, label) : nullptr) {}
    ~DeviceBlock() { deviceFree(data_); }
    DeviceBlock(const DeviceBlock&) = delete;
    DeviceBlock& operator=(const DeviceBlock&) = delete;
    void* get() const { return data_; }

private:
    void* data_;
};

// Allocates and constructs one object; null when the allocation fails.
template <class T, class... Args>
T* deviceNew(const char* label, Args&&... args)
{
    static_assert(alignof(T) <= 16);
    void* block = deviceAlloc(sizeof(T), label);
    if (block == nullptr)
        return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

// Destroys and frees one object made by deviceNew; nothing for null.
template <class T>
void deviceDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    deviceFree(object);
}
