/*
 * Checks how raw pad, stick, mouse and touch state turns into the dungeon's button and movement
 * answers. The tests write that state straight into pad 0, the mouse state or the touch panel,
 * then call the query functions and compare. Pad access sits between VxPad_Init and VxPad_Term.
 * The control scheme, mouse state and progress flag 0 are global, so tests that change them put
 * them back for the ones that follow.
 */
#include <gtest/gtest.h>

#include "GameLayer/dungeon/DungeonInput.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

// The first checks rely on scheme 0 being active, which is why tests here that change the scheme
// finish by setting it to 0.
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

// The dash mask has the same value as controlSchemeButtonB: 0x2000 in scheme 1 and 0x1000 in
// scheme 0. The pointer's button counts on its own, with no pad button held.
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
        // Released is the plain opposite of held, not an edge: a button that was never pressed
        // also reads as released.
        EXPECT_EQ(padSchemeButtonReleased(), !c.down) << c.scheme << " " << c.held;
    }
    mouseStateGet() = MouseState{};
    VxPad_Term();
    setControlScheme(0);
}

namespace {

// Pad 0 with these stick values (stick 0 is the right stick, 1 the left).
void sticks(float x0, float y0, float x1, float y1)
{
    VxPadState* pad = VxPad_Get(0);
    pad->sticks[0].x = x0;
    pad->sticks[0].y = y0;
    pad->sticks[1].x = x1;
    pad->sticks[1].y = y1;
}

} // namespace

// The direction bits add up: negative y gives 1, positive y 2, negative x 4 and positive x 8, so
// (0.5, -0.7) is 8 + 1 = 9. A value of 0.5 counts and 0.49 does not.
TEST(DungeonInput, StickBitsButtonTestsAndTheMoveTest)
{
    ASSERT_GE(VxPad_Init(2), 0);
    struct StickCase {
        float x, y;
        int bits;
    };
    for (const StickCase& c : {StickCase{0.5f, -0.7f, 9}, StickCase{-0.5f, 0.5f, 6}, StickCase{0.49f, -0.49f, 0},
                               StickCase{-1.0f, -1.0f, 5}, StickCase{0.0f, 1.0f, 2}}) {
        // One stick is moved while the other rests at zero, so a mix-up of the two indices would
        // show.
        sticks(c.x, c.y, 0.0f, 0.0f);
        EXPECT_EQ(stickDirectionBits(0), c.bits) << c.x << " " << c.y;
        EXPECT_EQ(stickDirectionBits(1), 0);
        sticks(0.0f, 0.0f, c.x, c.y);
        EXPECT_EQ(stickDirectionBits(1), c.bits) << "stick 1";
    }

    VxPadState* pad = VxPad_Get(0);
    struct ButtonCase {
        std::uint32_t held;
        std::int32_t pointerHold;
        bool button4000, both;
    };
    // 0x3000 is 0x1000 and 0x2000 together; either alone is not enough for the decide-and-cancel
    // test. A pointer hold count of 3 passes the 0x4000 test without any pad button.
    for (const ButtonCase& c : {ButtonCase{0x4000, 0, true, false}, ButtonCase{0, 3, true, false},
                                ButtonCase{0x3000, 0, false, true}, ButtonCase{0x1000, 0, false, false},
                                ButtonCase{0x2000, 0, false, false}, ButtonCase{0x7000, 0, true, true}}) {
        pad->held = c.held;
        mouseStateGet().holdCount[0] = c.pointerHold;
        EXPECT_EQ(padButton4000Held(), c.button4000) << std::hex << c.held;
        EXPECT_EQ(padDecideAndCancelHeld(), c.both) << std::hex << c.held;
    }
    // Cleared so that no button or pointer hold left from the cases above can influence the move
    // checks.
    pad->held = 0;
    mouseStateGet() = MouseState{};

    // The move test: stick 1 sideways, not up or down, and nothing while
    // progress flag 0 is set.
    progClearFlag(0);
    sticks(0.0f, 0.0f, 0.0f, 0.9f);
    EXPECT_FALSE(stickOrPointerMove());
    sticks(0.0f, 0.0f, -0.5f, 0.0f);
    EXPECT_TRUE(stickOrPointerMove());
    // The stick is still at -0.5, so the changed answer comes from the flag alone.
    progSetFlag(0);
    EXPECT_FALSE(stickOrPointerMove());
    progClearFlag(0);
    sticks(0.0f, 0.0f, 0.0f, 0.0f);
    VxPad_Term();
}

// The screen spans 1920 by 1080 with its far corner included: (1920, 1080) is a move, while x =
// 2000 or y = -1 is not.
TEST(DungeonInput, ATouchOnTheScreenCountsAsAMoveAndOneOffItDoesNot)
{
    ASSERT_GE(VxPad_Init(2), 0);
    progClearFlag(0);
    struct Case {
        float x, y;
        bool move;
    };
    for (const Case& c : {Case{2000.0f, 300.0f, false}, Case{1920.0f, 1080.0f, true}, Case{5.0f, -1.0f, false},
                          Case{960.0f, 540.0f, true}}) {
        ASSERT_EQ(touchPanelInit(), 1);
        touchPanelUpdate(); // the points are free from the first update on
        // Checked before the touch is reported, to prove that no touch from the previous case
        // survives the new init.
        EXPECT_FALSE(stickOrPointerMove());
        touchPanelReport(*touchPanelGet(0), c.x, c.y, 1.0f, 0);
        EXPECT_EQ(stickOrPointerMove(), c.move) << c.x << " " << c.y;
    }
    touchPanelTerm();
    VxPad_Term();
}
