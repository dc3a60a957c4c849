#include <gtest/gtest.h>

#include "GameLayer/dungeon/DungeonInput.h"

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
