// The human-interface-device object family. Its only work is to call one
// registered message function twice per frame (messages 0 and then 1), which
// the pad layer uses to hand the frame to its listeners.
#pragma once

#include <cstdint>

using HidMessageFunction = int (*)(int message, std::uintptr_t user, std::uintptr_t a, std::uintptr_t b);

// The record given to initialise; start-up passes {306, 1}.
struct HidParameters {
    std::uint32_t words[2] = {};
};

class IHumanInterfaceDevice {
public:
    virtual ~IHumanInterfaceDevice() = default;
    virtual bool initialize(const HidParameters* parameters) = 0;
    virtual void terminate() = 0;
    // Returns the previous function; a null function changes nothing.
    virtual HidMessageFunction setMessageFunction(HidMessageFunction function, std::uintptr_t user) = 0;
    virtual void update() = 0;
    virtual HidMessageFunction getMessageFunction() const = 0;
    virtual std::uintptr_t getUserWord() const = 0;
};

class IWin32HumanInterfaceDevice final : public IHumanInterfaceDevice {
public:
    bool initialize(const HidParameters* parameters) override;
    void terminate() override;
    HidMessageFunction setMessageFunction(HidMessageFunction function, std::uintptr_t user) override;
    void update() override;
    HidMessageFunction getMessageFunction() const override { return function_; }
    std::uintptr_t getUserWord() const override { return user_; }

private:
    std::uint32_t parameterWord_ = 0;
    HidMessageFunction function_ = nullptr;
    std::uintptr_t user_ = 0;
};

// The neutral wrapper over the native object.
class CHumanInterfaceDeviceBase {
public:
    explicit CHumanInterfaceDeviceBase(IHumanInterfaceDevice* native) : native_(native) {}
    virtual ~CHumanInterfaceDeviceBase() = default;
    virtual bool initialize(const HidParameters* parameters) { return native_ && native_->initialize(parameters); }
    virtual IHumanInterfaceDevice* native() const { return native_; }

protected:
    IHumanInterfaceDevice* native_;
};

class CHumanInterfaceDevice final : public CHumanInterfaceDeviceBase {
public:
    using CHumanInterfaceDeviceBase::CHumanInterfaceDeviceBase;
};

// Makes the device object (through the allocation hooks) and initialises it;
// false for a null record or a failed allocation.
bool hidCreate(const HidParameters* parameters);
// Calls the message function with (0, user, 0, 0) and then (1, user, 0, 0).
// Once per frame, after present.
void hidUpdate();
// Returns the previous function; a null function changes nothing.
HidMessageFunction hidSetMessageFunction(HidMessageFunction function, std::uintptr_t user);
