// A card-layer button in the real frame loop of the booted game, run as a
// card part runs it: its touch block started through the part's step
// machine, gestures arriving before the frame like the message pump delivers
// them, then sysTouchFrameBegin, the state function's hit test and
// sysTouchFrameEnd after it. A left click and a posted drag both press it.
#include "BootedGame.h"

#include <cstring>
#include <vector>

#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysState.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/TouchGestures.h"

using namespace bootedgame;

namespace {

// The state function of the little part: the button's hit test is its result.
std::int32_t buttonState(void* user) { return sysBtnWinHitTest(static_cast<SysBtnWin*>(user)); }

class SysBtnWinFrame : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        std::memset(&state, 0, sizeof state);
        std::memset(&button, 0, sizeof button);
        sysStateTouchBegin(&state);
        sysStateSet(&state, buttonState);
        // Layout x 480-576, y 272-326, shown at screen x 960-1152, y 540-648:
        // fractions 0.5-0.6 of the screen both ways.
        sysBtnWinInit(&button);
        sysBtnWinSetPos(&button, 480, 272);
        sysBtnWinSetSize(&button, 96, 54);
        sysBtnWinCreate(&button, 7, nullptr, kWndStyleTopmost, nullptr);
        ASSERT_NE(button.window, nullptr);
        frames(2); // every key and button up
    }
    void TearDown() override
    {
        sysBtnWinClose(&button);
        sysStateTouchEnd(&state);
        frames(2);
    }

    // A frame of the loop with the gestures arriving first, then the part's
    // step: the hit test's answer.
    std::int32_t partFrame(std::initializer_list<testsupport::GesturePlan> gestures = {})
    {
        for (const testsupport::GesturePlan& g : gestures)
            testsupport::post(kSysTouchFront, g);
        frame();
        sysTouchFrameBegin();
        const std::int32_t result = sysStateRun(&state, &button);
        sysTouchFrameEnd();
        return result;
    }
    static testsupport::GesturePlan drag(std::int16_t id, float startX, float startY, float x, float y)
    {
        testsupport::GesturePlan g;
        g.kind = kSysTouchDrag;
        g.id = id;
        g.startX = startX, g.startY = startY;
        g.x = x, g.y = y;
        return g;
    }

    SysState state;
    SysBtnWin button;
};

} // namespace

TEST_F(SysBtnWinFrame, AClickAndAFollowedDragBothPressIt)
{
    EXPECT_EQ(partFrame(), kSysBtnNone) << "the first test arms it";
    EXPECT_EQ(button.touchId, kSysBtnArmed);

    // A left click inside the button.
    int wx = 0, wy = 0;
    toWindow(1056.0f, 594.0f, &wx, &wy);
    platform::injectMouseInWindow(true);
    platform::injectMouseMotion(wx, wy, 1, 1);
    EXPECT_EQ(partFrame(), kSysBtnNone) << "hovering is no click";
    platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
    EXPECT_EQ(partFrame(), kSysBtnClicked);
    platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
    EXPECT_EQ(partFrame(), kSysBtnNone);

    // A drag that begins on the button is followed while it stays on it and
    // clicks when it is let go.
    EXPECT_EQ(partFrame({drag(3, 0.52f, 0.52f, 0.53f, 0.53f)}), kSysBtnPressed);
    EXPECT_EQ(button.touchId, 3);
    EXPECT_EQ(partFrame({drag(3, 0.52f, 0.52f, 0.59f, 0.58f)}), kSysBtnPressed);
    EXPECT_EQ(partFrame(), kSysBtnClicked) << "released: no drag event this frame";
    EXPECT_EQ(button.touchId, kSysBtnIdle);
    EXPECT_EQ(partFrame(), kSysBtnNone);
    EXPECT_EQ(button.touchId, kSysBtnArmed) << "armed again once no drag is under way";

    // One that slides off lets the button go without a click.
    EXPECT_EQ(partFrame({drag(4, 0.55f, 0.55f, 0.56f, 0.56f)}), kSysBtnPressed);
    EXPECT_EQ(partFrame({drag(4, 0.55f, 0.55f, 0.7f, 0.56f)}), kSysBtnNone);
    EXPECT_EQ(button.touchId, kSysBtnIdle);
    EXPECT_EQ(partFrame({drag(4, 0.55f, 0.55f, 0.56f, 0.56f)}), kSysBtnNone)
        << "back on it, the same drag does not arm it";
    EXPECT_EQ(partFrame(), kSysBtnNone);
    EXPECT_EQ(partFrame({drag(5, 0.3f, 0.3f, 0.55f, 0.55f)}), kSysBtnNone) << "a drag from elsewhere never presses it";
}

// A button given in layout units shows at twice its place, four rows up, and
// a click there presses it; the pointer maps back the same way.
TEST_F(SysBtnWinFrame, AButtonInLayoutUnitsIsPressedWhereTheScreenShowsIt)
{
    sysBtnWinClose(&button);
    sysBtnWinSetPos(&button, 100, 60);
    sysBtnWinSetSize(&button, 160, 64);
    sysBtnWinCreate(&button, 7, nullptr, kWndStyleTopmost, nullptr);
    ASSERT_NE(button.window, nullptr);
    EXPECT_EQ(partFrame(), kSysBtnNone) << "armed";

    // Layout (100, 60) is at screen (200, 116); the layout place itself misses.
    const auto clickAt = [this](float x, float y) {
        int wx = 0, wy = 0;
        toWindow(x, y, &wx, &wy);
        platform::injectMouseInWindow(true);
        platform::injectMouseMotion(wx, wy, 1, 1);
        partFrame();
        platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
        const std::int32_t answer = partFrame();
        platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
        partFrame();
        return answer;
    };
    EXPECT_EQ(clickAt(layoutToScreenX(180), layoutToScreenY(92)), kSysBtnClicked) << "its centre, mapped";
    EXPECT_EQ(clickAt(204, 120), kSysBtnClicked) << "just inside its top-left corner";
    EXPECT_EQ(clickAt(180, 92), kSysBtnNone) << "the unmapped place is outside it";

    // The screen's corner is layout (0, 2).
    float x = 0.0f, y = 0.0f;
    wndPointToWindow(button.window, &x, &y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_FLOAT_EQ(screenToLayoutX(960.0f), 480.0f);
    EXPECT_FLOAT_EQ(screenToLayoutY(540.0f), 272.0f);
}
