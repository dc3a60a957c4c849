/*
 * Keeps one process-wide device, a wrapper around a native object, and forwards calls to the
 * native part. hidCreate builds the pair and must succeed before a function is registered: until
 * then hidSetMessageFunction returns null and stores nothing, and hidUpdate does nothing.
 */
#include "ApplicationLayer/Win32/Device/HumanInterface/HumanInterfaceDevice.h"

#include <new>

#include "SystemLayer/core/memory/GameMemory.h"

namespace {

CHumanInterfaceDevice* g_device = nullptr;

IHumanInterfaceDevice* nativeDevice() { return g_device ? g_device->native() : nullptr; }

} // namespace

bool IWin32HumanInterfaceDevice::initialize(const HidParameters* parameters)
{
    if (!parameters)
        return false;
    parameterWord_ = parameters->words[0];
    return true;
}

void IWin32HumanInterfaceDevice::terminate()
{
    // setMessageFunction ignores null, so dropping a registered function takes this call.
    function_ = nullptr;
    user_ = 0;
}

HidMessageFunction IWin32HumanInterfaceDevice::setMessageFunction(HidMessageFunction function, std::uintptr_t user)
{
    HidMessageFunction previous = function_;
    if (function) {
        function_ = function;
        user_ = user;
    }
    return previous;
}

void IWin32HumanInterfaceDevice::update()
{
    if (!function_)
        return;
    function_(0, user_, 0, 0);
    function_(1, user_, 0, 0);
}

bool hidCreate(const HidParameters* parameters)
{
    if (!parameters)
        return false;
    if (!g_device) {
        void* wrapperBlock = hookAllocAligned(sizeof(CHumanInterfaceDevice), 16, "HIDGlobalInstance");
        void* nativeBlock = hookAllocAligned(sizeof(IWin32HumanInterfaceDevice), 16, "HIDNativeInstance");
        // Both blocks are needed. If one allocation fails, the other is freed and g_device stays
        // null, so a later hidCreate can try again.
        if (!wrapperBlock || !nativeBlock) {
            if (wrapperBlock)
                hookFree(wrapperBlock);
            if (nativeBlock)
                hookFree(nativeBlock);
            return false;
        }
        g_device = new (wrapperBlock) CHumanInterfaceDevice(new (nativeBlock) IWin32HumanInterfaceDevice);
    }
    // A repeated call allocates nothing; it passes the new record to the existing object, whose
    // registered function stays in place.
    return g_device->initialize(parameters);
}

void hidUpdate()
{
    if (IHumanInterfaceDevice* device = nativeDevice())
        device->update();
}

HidMessageFunction hidSetMessageFunction(HidMessageFunction function, std::uintptr_t user)
{
    IHumanInterfaceDevice* device = nativeDevice();
    return device ? device->setMessageFunction(function, user) : nullptr;
}
