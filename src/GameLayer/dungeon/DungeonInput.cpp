#include "GameLayer/dungeon/DungeonInput.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

struct ControlScheme {
    std::uint32_t masks[3];
};

constexpr ControlScheme kControlSchemes[2] = {
    {{0x1000, 0x2000, 0x1000}},
    {{0x2000, 0x1000, 0x2000}},
};

// Before any choice the masks are those of scheme 0.
ControlScheme g_controlScheme = kControlSchemes[0];
int g_controlSchemeIndex = 0;

} // namespace

void setControlScheme(int index)
{
    if (index < 0 || index > 1)
        return;
    g_controlScheme = kControlSchemes[index];
    g_controlSchemeIndex = index;
}

int controlSchemeGetIndex() { return g_controlSchemeIndex; }

std::uint32_t controlSchemeButtonB() { return g_controlScheme.masks[0]; }

std::uint32_t controlSchemeButtonA() { return g_controlScheme.masks[1]; }

std::uint32_t controlSchemeButtonDash() { return g_controlScheme.masks[2]; }

bool padSchemeButtonHeld()
{
    if (VxPad_IsHeld(nullptr, controlSchemeButtonDash()) != 0)
        return true;
    const MouseState* pointer = VxPad_GetPointer();
    return pointer != nullptr && pointer->held[0] != 0;
}

bool padSchemeButtonReleased()
{
    return !padSchemeButtonHeld();
}
