#include <gtest/gtest.h>

#include "GameLayer/dungeon/DungeonInput.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

TEST(ControlScheme, SchemesSwapDecideAndCancel)
{
    // Before any choice: scheme 0's masks.
    EXPECT_EQ(controlSchemeButtonA(), 0x2000u);
    EXPECT_EQ(controlSchemeButtonB(), 0x1000u);
    setControlScheme(1);
    EXPECT_EQ(controlSchemeButtonA(), 0x1000u);
    EXPECT_EQ(controlSchemeButtonB(), 0x2000u);
    setControlScheme(2); // no such scheme: nothing changes
    setControlScheme(-1);
    EXPECT_EQ(controlSchemeButtonA(), 0x1000u);
    setControlScheme(0);
    EXPECT_EQ(controlSchemeButtonA(), 0x2000u);
}

TEST(ControlScheme, TheDashButtonIsTheThirdMaskOrThePointersButton)
{
    struct Case {
        int scheme;
        std::uint32_t held;
        std::uint8_t pointer;
        bool down;
    };
    const Case cases[] = {
        {1, 0x2000, 0, true}, {1, 0x1000, 0, false}, {0, 0x1000, 0, true},
        {0, 0x2000, 0, false}, {1, 0, 1, true},      {1, 0, 0, false},
    };
    ASSERT_GE(VxPad_Init(2), 0);
    for (const Case& c : cases) {
        setControlScheme(c.scheme);
        VxPad_Get(0)->held = c.held;
        mouseStateGet().held[0] = c.pointer;
        EXPECT_EQ(padSchemeButtonHeld(), c.down) << c.scheme << " " << c.held;
        EXPECT_EQ(padSchemeButtonReleased(), !c.down) << c.scheme << " " << c.held;
    }
    mouseStateGet() = MouseState{};
    VxPad_Term();
    setControlScheme(0);
}
