/*
 * Answers the dungeon's input questions from the current pad, pointer and touch panel readings.
 * The one state kept between calls is the control scheme, a copy of three masks and its index,
 * which setControlScheme changes together. The dash tests take their mask from it, while the other
 * tests use fixed masks or the sticks.
 */
#include "GameLayer/dungeon/DungeonInput.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

struct ControlScheme {
    std::uint32_t masks[3];
};

// In both rows the first and third masks are equal, so changing scheme swaps 0x1000 and 0x2000.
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
    // The pointer is looked at only when the dash button is up; a null pointer counts as not held.
    if (VxPad_IsHeld(nullptr, controlSchemeButtonDash()) != 0)
        return true;
    const MouseState* pointer = VxPad_GetPointer();
    return pointer != nullptr && pointer->held[0] != 0;
}

bool padSchemeButtonReleased()
{
    return !padSchemeButtonHeld();
}

int stickDirectionBits(int stick)
{
    const float x = VxPad_GetStick(nullptr, stick, 0);
    const float y = VxPad_GetStick(nullptr, stick, 1);
    // The axes are tested separately, so a diagonal sets two bits: x 0.7 with y -0.6 gives 1 | 8 =
    // 9.
    int bits = 0;
    if (y <= -0.5f)
        bits |= 1;
    if (y >= 0.5f)
        bits |= 2;
    if (x <= -0.5f)
        bits |= 4;
    if (x >= 0.5f)
        bits |= 8;
    return bits;
}

bool padButton4000Held()
{
    if (VxPad_IsHeld(nullptr, 0x4000) != 0)
        return true;
    const MouseState* pointer = VxPad_GetPointer();
    return pointer != nullptr && pointer->holdCount[0] != 0;
}

namespace {

// A touch of the front panel held on the screen.
bool touchOnScreen()
{
    const TouchPanel* panel = touchPanelGet(0);
    for (int i = 0; i < kTouchPointCount; ++i) {
        // Slots without a running touch are skipped before their position is read.
        if (touchPanelGetTouchFrames(panel, i) <= 0)
            continue;
        float at[2] = {};
        touchPanelGetTouchPos(panel, i, at, false);
        if (at[0] >= 0.0f && at[0] <= 1920.0f && at[1] >= 0.0f && at[1] <= 1080.0f)
            return true;
    }
    return false;
}

} // namespace

bool stickOrPointerMove()
{
    if (progTestFlag(0) != 0)
        return false;
    const float x = VxPad_GetStick(nullptr, 1, 0);
    // The panel is asked only when the stick leans less than 0.5.
    return x >= 0.5f || x <= -0.5f || touchOnScreen();
}

bool padDecideAndCancelHeld()
{
    // Fixed masks keep this test the same under either scheme.
    return VxPad_IsHeld(nullptr, 0x2000) != 0 && VxPad_IsHeld(nullptr, 0x1000) != 0;
}
