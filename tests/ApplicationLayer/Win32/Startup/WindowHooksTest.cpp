// The game's window hooks: the input bits of the pad, the font palette and
// the icon cells registered with the window system.
#include "StartUpTest.h"

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/BootArchives.h"
#include "support/TidWriter.h"

namespace {

// Checks the pad translation as a plain function on made-up pad states, without a start-up, and
// the palette and icon cells through the window system's getters after a real one. The second test
// depends on its order: archives written, program started, system archive mounted, skin texture 1
// loaded, and then the two setup calls whose results it reads.
TEST(WindowInputBits, ThePadsHeldPressedAndRepeatingButtonsBecomeWindowBits)
{
    struct Case {
        const char* what;
        std::uint32_t held, triggered, repeat;
        std::uint32_t bits;
    };
    // Held, pressed and repeating buttons add their bits separately: up gives 0x8 while held,
    // 0x100 on a repeat and 0x4000 more on the press frame. Start counts while merely held,
    // turning 0x10005 into 0x10007, whereas cancel yields nothing unless pressed.
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0},
        {"decide pressed", 0x1000, 0x1000, 0, 0x10005},
        {"decide pressed while start is held", 0x1010, 0x1000, 0, 0x10007},
        {"start alone", 0x10, 0, 0, 0x2},
        {"up held, repeat firing on the press frame", 0x1, 0x1, 0x1, 0x8 | 0x100 | 0x4000},
        {"up held, a later repeat", 0x1, 0, 0x1, 0x8 | 0x100},
        {"down pressed and repeating", 0x2, 0x2, 0x2, 0x10 | 0x200 | 0x8000},
        {"cancel pressed", 0x2000, 0x2000, 0, 0x20000},
        {"shoulders repeating", 0x300, 0, 0x300, 0x1000 | 0x2000},
        {"left and right repeating", 0xC, 0, 0xC, 0x400 | 0x800},
        {"cancel held, not pressed", 0x2000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VxPadState pad;
        pad.held = c.held;
        pad.triggered = c.triggered;
        pad.repeat = c.repeat;
        EXPECT_EQ(gameWindowInputBits(&pad), c.bits) << c.what;
    }
    EXPECT_EQ(gameWindowInputBits(nullptr), 0u);
}

class WindowHooks : public StartUpTest {};

TEST_F(WindowHooks, ThePaletteAndTheIconCellsReachTheWindowSystem)
{
    // Icon cells are registered on a loaded skin texture 1.
    ASSERT_TRUE(testsupport::writeBootArchives(
        gameFolder() / "data",
        {{kArchiveSystem, "window/icon01.tid", testsupport::buildArgbTid("icon01", 512, 512, 0xFF, 0xFF, 0xFF, 0xFF)}}));
    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    ASSERT_TRUE(gptInit());
    // The relative path resolves because startUp made the game folder the current directory.
    ASSERT_TRUE(fsoEntryArchive(kArchiveSystem, "data/SYSTEM.cpk", nullptr, 0, 0));
    ASSERT_TRUE(wndSkinLoadTexture(1, kArchiveSystem, "/window/icon01.tid"));
    // The load is only begun above, and no frame loop runs here, so the wait itself pumps the file
    // reads and the texture updates.
    ASSERT_TRUE(testsupport::waitFor([] {
        fsoPump();
        gptUpdateTextures();
        return wndGetSkinTexture(1) != nullptr;
    }));
    gameWindowHooksSetup();
    EXPECT_EQ(wndGetInputFunc(), wndInput);
    float r = 0, g = 0, b = 0, a = 0;
    // The four variables are reused, so each lookup is asserted first: a failed one could leave an
    // earlier colour to be compared.
    ASSERT_TRUE(wndGetFontFaceColor(19, &r, &g, &b, &a));
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 230.0f / 255.0f);
    EXPECT_FLOAT_EQ(b, 203.0f / 255.0f);
    ASSERT_TRUE(wndGetFontEdgeColor(19, &r, &g, &b, &a));
    EXPECT_FLOAT_EQ(r, 221.0f / 255.0f);
    ASSERT_TRUE(wndGetFontEdgeColor(25, &r, &g, &b, &a));
    EXPECT_FLOAT_EQ(r, 0.8f);
    ASSERT_TRUE(wndGetFontFaceColor(28, &r, &g, &b, &a));
    EXPECT_FLOAT_EQ(g, 0.5f);
    EXPECT_FLOAT_EQ(a, 1.0f);

    gameSkinSetup();
    struct Cell {
        int id;
        float width, height;
    };
    for (Cell cell : {Cell{3, 32, 32}, Cell{163, 64, 32}, Cell{170, 128, 32}, Cell{213, 32, 32}, Cell{223, 32, 32}}) {
        WndIconInfo info{};
        ASSERT_TRUE(wndGetIconInfo(cell.id, &info)) << cell.id;
        EXPECT_EQ(info.width, cell.width) << cell.id;
        EXPECT_EQ(info.height, cell.height) << cell.id;
    }
    // Ids without a cell stay empty.
    for (int id : {20, 43, 184, 185}) {
        // Zeroed first, with the lookup's result ignored, so an id passes whether the lookup
        // writes nothing or returns an empty cell.
        WndIconInfo info{};
        wndGetIconInfo(id, &info);
        EXPECT_EQ(info.width, 0.0f) << id;
    }
}

} // namespace
