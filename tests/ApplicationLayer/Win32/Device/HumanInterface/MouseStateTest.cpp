#include <gtest/gtest.h>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/LibWin.h"

namespace {

// Drives the pointer record sample by sample with an injected clock.
struct Pointer {
    MouseState state;
    std::uint8_t buttons[8] = {};
    std::uint32_t now = 1000000;
    bool active = true;
    float x = 100.0f, y = 200.0f;
    std::int32_t wheelTotal = 0, previousWheelTotal = 0;

    void sample(std::uint32_t milliseconds = 16)
    {
        now += milliseconds;
        PointerInput input;
        input.windowActive = active;
        input.x = x;
        input.y = y;
        input.buttons = buttons;
        input.wheelTotal = wheelTotal;
        input.previousWheelTotal = previousWheelTotal;
        input.now = now;
        mouseStateStep(state, input);
    }
    void press(int button) { buttons[button] = 0x80; }
    void release(int button) { buttons[button] = 0; }
    // Presence needs four samples after activation.
    void becomePresent()
    {
        for (int i = 0; i < 4; ++i)
            sample();
    }
};

} // namespace

TEST(MouseState, TapAndLongPressDependOnHowLongTheButtonWasHeld)
{
    struct Case {
        int frames;
        bool tap, longPress;
    };
    for (const Case c : {Case{1, true, false}, Case{2, true, false}, Case{3, false, false}, Case{4, false, true},
                         Case{30, false, true}}) {
        Pointer p;
        p.becomePresent();
        p.press(0);
        p.sample();
        EXPECT_TRUE(p.state.pressed[0]);
        EXPECT_FALSE(p.state.dragging);
        for (int i = 1; i < c.frames; ++i) {
            p.sample();
            EXPECT_FALSE(p.state.pressed[0]);
            EXPECT_TRUE(p.state.holding[0]);
            EXPECT_TRUE(p.state.dragging);
        }
        p.release(0);
        p.sample();
        EXPECT_EQ(p.state.tap[0] != 0, c.tap) << c.frames;
        EXPECT_EQ(p.state.longPress[0] != 0, c.longPress) << c.frames;
        EXPECT_TRUE(p.state.released[0]);
        EXPECT_TRUE(p.state.clicked[0]);
        p.sample();
        EXPECT_FALSE(p.state.tap[0] || p.state.longPress[0] || p.state.released[0] || p.state.clicked[0]);
    }
}

TEST(MouseState, HoldRepeatFiresFromTheTwentiethFrameEveryFifth)
{
    Pointer p;
    p.becomePresent();
    p.press(1);
    std::vector<int> fired;
    for (int frame = 1; frame <= 31; ++frame) {
        p.sample();
        if (p.state.holdRepeat[1])
            fired.push_back(frame);
    }
    EXPECT_EQ(fired, (std::vector<int>{20, 25, 30}));
}

TEST(MouseState, SecondQuickClickIsDoubleAndTheThirdStartsOver)
{
    Pointer p;
    p.becomePresent(); // the first present sample counts as a click of every button
    p.sample(1000);
    auto click = [&](std::uint32_t gap) {
        p.press(0);
        p.sample(gap);
        p.release(0);
        p.sample();
    };
    click(16);
    EXPECT_TRUE(p.state.clicked[0]);
    EXPECT_FALSE(p.state.doubleClicked[0]);
    click(100);
    EXPECT_TRUE(p.state.doubleClicked[0]);
    click(100);
    EXPECT_TRUE(p.state.clicked[0]);
    EXPECT_FALSE(p.state.doubleClicked[0]);
    click(100);
    EXPECT_TRUE(p.state.doubleClicked[0]);

    // Too slow, or moved on the releasing sample: plain clicks.
    click(p.state.doubleClickTime + 50);
    EXPECT_FALSE(p.state.doubleClicked[0]);
    p.press(0);
    p.sample();
    p.release(0);
    p.x += 3.0f;
    p.sample();
    EXPECT_TRUE(p.state.clicked[0]);
    EXPECT_FALSE(p.state.doubleClicked[0]);
}

TEST(MouseState, PointerAppearsOnTheFourthSampleAfterActivation)
{
    Pointer p;
    p.press(0); // the activating click is still held
    p.sample();
    p.sample();
    EXPECT_EQ(p.state.presenceFrames, 0);
    EXPECT_EQ(p.state.x, -1.0f);
    p.release(0);
    for (int i = 0; i < 3; ++i) {
        p.sample();
        EXPECT_EQ(p.state.x, -1.0f) << i;
        EXPECT_FALSE(p.state.up[0]);
    }
    p.sample();
    EXPECT_EQ(p.state.x, 100.0f);
    EXPECT_EQ(p.state.y, 200.0f);
    // The first present sample reports a click for every button that is up.
    EXPECT_TRUE(p.state.clicked[0]);
    EXPECT_TRUE(p.state.released[7]);

    p.active = false;
    p.sample();
    EXPECT_EQ(p.state.x, -1.0f);
    EXPECT_EQ(p.state.presenceFrames, 0);
}

TEST(MouseState, WheelCountsWholeMultiplesOf256Units)
{
    Pointer p;
    p.becomePresent();
    // Three notches of 120 forward in one read.
    p.previousWheelTotal = 0;
    p.wheelTotal = 360;
    p.sample();
    EXPECT_EQ(p.state.wheel, -1);
    p.previousWheelTotal = 360;
    p.sample();
    EXPECT_EQ(p.state.wheel, 0);
    EXPECT_EQ(p.state.previousWheel, -1);
}

TEST(MouseState, PressOrderAndPositionsAreKeptPerButton)
{
    Pointer p;
    p.becomePresent();
    p.press(1);
    p.sample();
    p.x = 300.0f;
    p.press(0);
    p.sample();
    EXPECT_TRUE(p.state.moved);
    EXPECT_EQ(p.state.pressOrder[1] + 1, p.state.pressOrder[0]);
    EXPECT_EQ(p.state.pressX[1], 100.0f);
    EXPECT_EQ(p.state.pressX[0], 300.0f);
    EXPECT_EQ(p.state.button0PressX, 300.0f);
    EXPECT_EQ(p.buttons[0], 0x81); // the press was consumed
}

TEST(MouseState, PointerMapsThroughTheDrawnPicture)
{
    struct Case {
        const char* what;
        PointerViewport viewport;
        float cursorX, cursorY;
        float x, y;
    };
    const Case cases[] = {
        // Windowed: the picture fills the client area.
        {"windowed centre", {0, 640, 360, 1280, 720}, 640, 360, 960, 540},
        {"windowed bottom edge stays", {0, 640, 360, 1280, 720}, 0, 720, 0, 1080},
        {"windowed right edge is off", {0, 640, 360, 1280, 720}, 1280, 100, -1, -1},
        // 16:10 full screen: the 16:9 picture is letterboxed top and bottom.
        {"letterbox top-left of picture", {2, 960, 600, 1920, 1080}, 0, 60, 0, 0},
        {"letterbox bar is off", {2, 960, 600, 1920, 1080}, 500, 30, -1, -1},
        {"letterbox centre", {2, 960, 600, 1920, 1080}, 960, 600, 960, 540},
        // 4:3 full screen: the picture is drawn over the whole screen.
        {"4:3 bottom row", {1, 512, 384, 1024, 768}, 512, 767, 960, 1078.59375f},
        // 21:9: drawn 2560 wide.
        {"21:9 right side", {2, 1280, 540, 2560, 1080}, 2400, 540, 1800, 540},
        // Full screen drops the last row the window keeps.
        {"full screen last row is off", {2, 960, 540, 1920, 1080}, 10, 1079.5f, -1, -1},
    };
    for (const Case& c : cases) {
        float x = 0, y = 0;
        pointerToVirtualScreen(c.cursorX, c.cursorY, c.viewport, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.what;
        EXPECT_FLOAT_EQ(y, c.y) << c.what;
    }
}

TEST(MouseState, ClicksLandWhereTheWindowLayerDrawsThePicture)
{
    // The placement the graphics device presents with, for a 16:10, a 4:3 and
    // a 21:9 screen and a window: the pointer maps through the same rectangle.
    struct Case {
        int mode;
        float clientWidth, clientHeight, screenWidth, screenHeight;
        float cursorX, cursorY, x, y;
    };
    const Case cases[] = {
        {2, 0, 0, 1920, 1200, 960, 60, 960, 0},       // top of the letterboxed picture
        {2, 0, 0, 1920, 1200, 960, 1139, 960, 1079},  // its last row
        {2, 0, 0, 1920, 1200, 960, 30, -1, -1},       // the bar above it
        {1, 0, 0, 1024, 768, 1023, 767, 1918.125f, 1078.59375f},
        {2, 0, 0, 2560, 1080, 2558, 0, 1918.5f, 0},
        {0, 1280, 720, 1920, 1080, 320, 720, 480, 1080},
    };
    for (const Case& c : cases) {
        const LibWinScreenMetrics m =
            libWinComputeScreenMetrics(c.mode, c.clientWidth, c.clientHeight, c.screenWidth, c.screenHeight);
        PointerViewport viewport{c.mode, m.centreX, m.centreY, m.drawWidth, m.drawHeight};
        float x = 0, y = 0;
        pointerToVirtualScreen(c.cursorX, c.cursorY, viewport, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.screenWidth << "x" << c.screenHeight << " at " << c.cursorY;
        EXPECT_FLOAT_EQ(y, c.y) << c.screenWidth << "x" << c.screenHeight << " at " << c.cursorY;
    }
}
