// Buttons on the window system with recording graphics: presets, faces,
// the focus frame, the window they make, and the pointer half of the hit test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "CardKitFixture.h"
#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/UiPulse.h"

namespace cardkit {
namespace {

// One zeroed and initialised button serves each test, without a window until the test creates one.
// Some tests call the face drawing directly and check the recorded quads. Others create the window
// and let a frame draw it, which adds the focus frame. Clicks go through the global mouse state,
// which the hit test reads, so that state is reset on both sides of every test.
class SysBtn : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        // The member has no initialiser. Zeroing it first gives every field, the window pointer
        // included, a known value before the button code sees it.
        std::memset(&button, 0, sizeof button);
        sysBtnWinInit(&button);
        mouseStateGet() = MouseState{};
    }
    void TearDown() override
    {
        sysBtnWinClose(&button);
        mouseStateGet() = MouseState{};
        CardKitTest::TearDown();
    }
    // A click at a layout position, where the screen shows it.
    static void click(float x, float y)
    {
        // The tests think in layout units while the mouse state holds screen positions, so both
        // coordinates are converted. The press stays set until a test or the fixture clears it.
        MouseState& mouse = mouseStateGet();
        mouse.x = layoutToScreenX(x);
        mouse.y = layoutToScreenY(y);
        mouse.pressed[0] = 1;
    }

    SysBtnWin button;
};

TEST_F(SysBtn, PresetsPlaceTheirPlateSheetFaces)
{
    struct Case {
        std::int32_t kind, x, y, u, v;
    };
    // Kinds 1 and 4 sit at the right, 800 + 160 = 960, and the others at the left edge. The first
    // four faces are stacked 72 texels apart in one column of the plate sheet: 8, 80, 152 and 224.
    const Case cases[] = {{1, 800, 480, 856, 8},  {2, 0, 480, 856, 80}, {3, 0, 480, 856, 152},
                          {4, 800, 480, 856, 224}, {5, 0, 480, 501, 51}, {6, 0, 480, 0, 101}};
    for (const Case& c : cases) {
        // A leftover flag is planted before each preset, to show that the preset resets the button
        // before filling it in.
        button.flags = kSysBtnShaded;
        sysBtnWinPreset(&button, c.kind);
        EXPECT_EQ(button.x, c.x) << "kind " << c.kind;
        EXPECT_EQ(button.y, c.y) << "kind " << c.kind;
        EXPECT_EQ(button.cellU, c.u) << "kind " << c.kind;
        EXPECT_EQ(button.cellV, c.v) << "kind " << c.kind;
        EXPECT_EQ(button.w, 160);
        EXPECT_EQ(button.h, 64);
        EXPECT_EQ(button.image, asTexture(plate));
        EXPECT_EQ(button.flags, kSysBtnNoFocusFrame) << "reset first, then only the focus frame is switched off";
    }
    button.flags = kSysBtnShaded;
    // Kind 7 is past the six presets. The button is still reset, so the planted flag and the image
    // left by kind 6 are both gone, and no face is set.
    sysBtnWinPreset(&button, 7);
    EXPECT_EQ(button.flags, 0u);
    EXPECT_EQ(button.image, nullptr);
}

TEST_F(SysBtn, OnlyAToggleButtonCanBeToggledOn)
{
    // Without the toggle flag the request is dropped rather than remembered: the flags stay 0.
    sysBtnWinSetToggled(&button, true);
    EXPECT_EQ(button.flags, 0u);
    sysBtnWinSetToggle(&button, true);
    sysBtnWinSetToggled(&button, true);
    EXPECT_EQ(button.flags, kSysBtnToggle | kSysBtnToggledOn);
    sysBtnWinSetToggled(&button, false);
    EXPECT_EQ(button.flags, kSysBtnToggle);
}

TEST_F(SysBtn, FacesShowTheirStateInShadeOrCell)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool pressed;
        float u, v, shade;
    };
    // Normal cell (200, 100), pressed cell (300, 100) only with flag 0x40.
    const Case cases[] = {
        {"idle", 0, false, 200, 100, 1.0f},
        {"pressed", 0, true, 200, 100, 0.5f},
        {"shaded", kSysBtnShaded, false, 200, 100, 0.5f},
        {"toggle off", kSysBtnToggle, false, 200, 100, 1.0f},
        {"toggle on", kSysBtnToggle | kSysBtnToggledOn, false, 200, 100, 0.5f},
        {"on without toggle", kSysBtnToggledOn, false, 200, 100, 1.0f},
        {"pressed cell", kSysBtnPressedCell, true, 300, 100, 1.0f},
        {"toggle on with pressed cell", kSysBtnToggle | kSysBtnToggledOn | kSysBtnPressedCell, false, 300, 100, 1.0f},
        {"pressed cell unused", kSysBtnPressedCell, false, 200, 100, 1.0f},
    };
    sysBtnWinSetImage(&button, asTexture(parts), 200, 100);
    button.pressedU = 300;
    button.pressedV = 100;
    for (const Case& c : cases) {
        button.flags = c.flags;
        graphics.clear();
        // A size of 80 by 40 at (10, 20) ends at (90, 60) on screen and covers the same span of
        // texels from the cell's corner. The 0.5 is the alpha and stays separate from the shade.
        sysBtnWinDrawFace(10, 20, 1, 80, 40, 0.5f, &button, c.pressed, false);
        std::vector<Primitive> quads = quadsOf(parts);
        ASSERT_EQ(quads.size(), 1u) << c.name;
        EXPECT_TRUE(sameBox(screen(quads[0]), {10, 20, 90, 60})) << c.name;
        EXPECT_TRUE(sameBox(texels(quads[0]), {c.u, c.v, c.u + 80, c.v + 40})) << c.name;
        EXPECT_EQ(colour(quads[0]), (std::array<float, 4>{c.shade, c.shade, c.shade, 0.5f})) << c.name;
    }
}

struct DrawCall {
    float x, y, w, h, shade;
    void* user;
    GptTexture* image;
};
// The draw callback is a plain function, so its records are kept at file scope and the test has to
// empty them before it starts.
std::vector<DrawCall> g_calls;
void recordDraw(float x, float y, float, float w, float h, float shade, void* user, GptTexture* image)
{
    g_calls.push_back({x, y, w, h, shade, user, image});
}

TEST_F(SysBtn, PlatesImagesAndTheDrawCallback)
{
    g_calls.clear();
    int user = 0;
    sysBtnWinSetDrawFn(&button, recordDraw, &user);
    // No image: a plate at half shade when highlighted.
    sysBtnWinDrawFace(100, 100, 0, 160, 64, 1, &button, true, false);
    // Without an image the button is built from three quads of the plate texture. The callback
    // gets the same half shade as the quads.
    std::vector<Primitive> quads = quadsOf(plate);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(colour(quads[0]), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].shade, 0.5f);
    EXPECT_EQ(g_calls[0].user, &user);

    // Own-draw-only calls skip the callback unless flag 0x80.
    sysBtnWinDrawFace(100, 100, 0, 160, 64, 1, &button, false, true);
    // The last argument is now true, so the button draws only its own part and the count stays at
    // 1.
    EXPECT_EQ(g_calls.size(), 1u);
    sysBtnWinSetFlag80(&button, true);
    sysBtnWinDrawFace(100, 100, 0, 160, 64, 1, &button, false, true);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].shade, 1.0f);

    // An image still loading, or without size, draws nothing at all.
    sysBtnWinSetImage(&button, asTexture(parts), 0, 0);
    parts->ready = false;
    graphics.clear();
    sysBtnWinDrawFace(100, 100, 0, 160, 64, 1, &button, false, false);
    // This is the second case: the image is loaded but has zero width. Both draws are judged
    // together below, and the callback is held back as well, so the count stays at 2.
    parts->ready = true;
    parts->width = 0;
    sysBtnWinDrawFace(100, 100, 0, 160, 64, 1, &button, false, false);
    EXPECT_TRUE(graphics.prims.empty());
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(SysBtn, TheWindowDrawsTheFaceAndTheFocusFrameAroundIt)
{
    struct Case {
        const char* name;
        bool image;
        std::uint32_t flags;
        bool frame;
        Box frameBox;
    };
    // The button covers 100 to 260 and 200 to 264. Around an image the frame grows by 2 on each
    // side, giving 98, 198, 262, 266. Around a plain plate it grows by 20 sideways and 16 up and
    // down, giving 80, 184, 280, 280. Hiding the face does not hide the frame.
    const Case cases[] = {
        {"image, focused", true, kSysBtnFocused, true, {98, 198, 262, 266}},
        {"plate, focused", false, kSysBtnFocused, true, {80, 184, 280, 280}},
        {"image, not focused", true, 0, false, {}},
        {"focused, no frame", true, kSysBtnFocused | kSysBtnNoFocusFrame, false, {}},
        {"no face", true, kSysBtnFocused | kSysBtnNoFace, true, {98, 198, 262, 266}},
    };
    for (const Case& c : cases) {
        sysBtnWinReset(&button);
        sysBtnWinSetPos(&button, 100, 200);
        sysBtnWinSetSize(&button, 160, 64);
        if (c.image)
            sysBtnWinSetImage(&button, asTexture(plate), 856, 8);
        // The flags are written after the reset, which would clear them, and before the frame that
        // draws with them.
        button.flags = c.flags;
        sysBtnWinCreate(&button, 7, nullptr, 0, nullptr);
        ASSERT_NE(button.window, nullptr);
        EXPECT_STREQ(wndGetName(button.window), "sys_btn_win");
        EXPECT_EQ(wndGetValue(button.window), 7);
        EXPECT_EQ(wndGetWork(button.window), &button);
        EXPECT_EQ(button.touchId, kSysBtnIdle);
        graphics.clear();
        frame();
        // The image under test is the plate texture itself, so this finds the face both with an
        // image and without one.
        const std::vector<Primitive> faces = quadsOf(plate);
        EXPECT_EQ(faces.empty(), (c.flags & kSysBtnNoFace) != 0) << c.name;
        const std::vector<Primitive> frames = quadsOf(parts);
        ASSERT_EQ(frames.size(), c.frame ? 8u : 0u) << c.name;
        if (c.frame) {
            // Among the eight quads, quad 0 gives the top left corner of the frame and quad 3 the
            // bottom right.
            EXPECT_TRUE(sameBox({frames[0].left(), frames[0].top(), frames[3].right(), frames[3].bottom()}, c.frameBox))
                << c.name;
        }
    }
    // A pressed button gets the frame without focus.
    sysBtnWinReset(&button);
    sysBtnWinSetImage(&button, asTexture(plate), 856, 8);
    sysBtnWinCreate(&button, 0, nullptr, 0, nullptr);
    // An id that is neither idle nor armed means the button is following a touch. That alone
    // brings out the frame, since the reset cleared the focus flag.
    button.touchId = 3;
    graphics.clear();
    frame();
    EXPECT_EQ(quadsOf(parts).size(), 8u);
}

TEST_F(SysBtn, ACaptionIsSetInTheButtonsFontAtItsTextPosition)
{
    sysBtnWinSetPos(&button, 100, 200);
    sysBtnWinSetSize(&button, 160, 64);
    // The last two arguments become the caption's position, checked below as 12 and 16.
    sysBtnWinSetTextStyle(&button, 0, 30, 12, 16);
    sysBtnWinCreate(&button, 0, nullptr, 0, "OK");
    ASSERT_NE(button.window, nullptr);
    EXPECT_STREQ(button.window->mainItem.text, "OK");
    EXPECT_EQ(button.window->mainItem.x, 12.0f);
    EXPECT_EQ(button.window->mainItem.y, 16.0f);
    EXPECT_EQ(button.window->text.letterSpeed, 0);
    EXPECT_NE(button.window->text.textFlags & kWndTextShadow, 0u);
    EXPECT_NE(button.window->text.textFlags & kWndTextClip, 0u);
    EXPECT_NE(button.window->text.textFlags & kWndTextKerning, 0u);

    // Creating again replaces the window; closing forgets it.
    std::int32_t free = 0, used = 0, total = 0;
    // A frame runs before each count so that windows made or closed earlier are settled in the
    // pool.
    frame();
    wndPoolStats(&free, &used, &total);
    const std::int32_t withOne = used;
    // The button is not closed first, so an unchanged count shows that creating again gives up the
    // old window.
    sysBtnWinCreate(&button, 1, nullptr, 0, nullptr);
    frame();
    wndPoolStats(&free, &used, &total);
    EXPECT_EQ(used, withOne);
    EXPECT_NE(button.window, nullptr);
    sysBtnWinClose(&button);
    EXPECT_EQ(button.window, nullptr);
    frame();
    wndPoolStats(&free, &used, &total);
    EXPECT_EQ(used, withOne - 1);
}

TEST_F(SysBtn, APointerClickInsideClicksOnceTheButtonIsArmed)
{
    // A null button and a button without a window are both answered with none, so callers may test
    // before creating.
    EXPECT_EQ(sysBtnWinHitTest(nullptr), kSysBtnNone);
    EXPECT_EQ(sysBtnWinHitTest(&button), kSysBtnNone) << "no window";
    sysBtnWinSetPos(&button, 100, 200);
    sysBtnWinSetSize(&button, 160, 64);
    sysBtnWinCreate(&button, 0, nullptr, 0, nullptr);

    // The pointer is already pressed inside the button, yet the first test answers none, because a
    // new button is idle and that call only arms it.
    click(150, 230);
    EXPECT_EQ(sysBtnWinHitTest(&button), kSysBtnNone) << "the first test only arms the button";
    EXPECT_EQ(button.touchId, kSysBtnArmed);
    struct Case {
        float x, y;
        bool pressed;
        std::int32_t expected;
    };
    // Both edges belong to the button: (100, 200) and (260, 264) click, while 261 across or 199
    // down misses by one. The first three cases click in a row, so a pointer click leaves the
    // button armed, unlike a touch release.
    const Case cases[] = {{150, 230, true, kSysBtnClicked}, {100, 200, true, kSysBtnClicked},
                          {260, 264, true, kSysBtnClicked}, {261, 230, true, kSysBtnNone},
                          {150, 199, true, kSysBtnNone},    {150, 230, false, kSysBtnNone}};
    for (const Case& c : cases) {
        click(c.x, c.y);
        // The helper sets the press each time, so the case without one has to clear it afterwards.
        mouseStateGet().pressed[0] = c.pressed ? 1 : 0;
        EXPECT_EQ(sysBtnWinHitTest(&button), c.expected) << c.x << ", " << c.y;
    }
    // The button is armed, but no touch is held and the last case left the mouse button up, so the
    // hold test answers none.
    EXPECT_EQ(sysBtnWinHoldTest(&button, 10), kSysBtnNone);
}

} // namespace
} // namespace cardkit
