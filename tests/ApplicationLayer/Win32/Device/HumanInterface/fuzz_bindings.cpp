// Binding values from the settings file: any text must either be refused or
// give bindings every device can evaluate without leaving its tables.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/ControllerBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size); // stops at an embedded NUL, like a C string
    for (int device = 0; device < 3; ++device) {
        ActionState actions[kActionCount];
        bindingsSetDefaults(actions, device != 2);
        ActionState& action = actions[size % kActionCount];
        bindingApplyStoredValue(action, device, text.c_str());
        for (const Binding& binding : action.bindings) {
            if (!bindingIsUsable(device, binding))
                std::abort();
        }
        char stored[64];
        bindingFormatStoredValue(action, stored, sizeof stored);
    }
    return 0;
}
