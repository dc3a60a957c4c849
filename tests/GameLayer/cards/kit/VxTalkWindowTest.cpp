// The talk window, text window, name plate and balloon on the window system
// with recording graphics: the typing speeds, the band and plate pieces, and
// the plates opening, closing and turning round half-way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxTalkWindow.h"
#include "SystemLayer/window/WndSystem.h"

namespace cardkit {
namespace {

// Runs the talk windows, name plate and balloon over block fonts of known width and one fake
// texture, so that widths and positions can be worked out by hand. The window system's part moves
// on with frame(), while the name plate and balloon also need their own Update calls. Only quads
// drawn with the frame texture are counted, which keeps text out of the piece counts. The message
// speed is a setting outside the window objects, so it is put back to 0 before and after each
// test.
class VxTalkWindowTest : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked for here before going on.
        if (HasFatalFailure())
            return;
        // This font's letters are 12 wide, which is the 12 in the widths worked out in the tests.
        ASSERT_TRUE(install(0, windowtest::blockFont(24, 12)));
        ASSERT_TRUE(install(1, windowtest::blockFont(32, 16)));
        frameSheet = graphics.make("parts1", 512, 512);
        vxSetMessageSpeed(0);
        talk.Init();
        talk.frameTexture = asTexture(frameSheet);
    }
    void TearDown() override
    {
        talk.frameTexture = nullptr; // the recorder's
        talk.Release();
        vxSetMessageSpeed(0);
        CardKitTest::TearDown();
    }
    std::vector<Primitive> framePieces() const { return quadsOf(frameSheet); }
    // Frames until the windows have opened, then one recorded.
    void settledFrame()
    {
        for (int n = 0; n < 30; ++n)
            frame();
        // Pieces from the opening frames would spoil the exact counts, so only the frame after
        // this is kept.
        graphics.clear();
        frame();
    }

    FakeTexture* frameSheet = nullptr;
    VxMapTalkWindow talk{};
};

TEST_F(VxTalkWindowTest, TheMessageTypesAtTheSettingsSpeedOrAllAtOnce)
{
    struct Case {
        std::int32_t speed;
        int framesToFinish; // 5 letters
    };
    // framesToFinish is an upper limit. Speed 3 shows everything in its first frame, while the
    // other two must take more than two frames, which proves that they type at all.
    for (const Case& c : {Case{3, 1}, Case{2, 11}, Case{0, 21}}) {
        SCOPED_TRACE(c.speed);
        vxSetMessageSpeed(c.speed);
        talk.OpenMessage(true);
        ASSERT_NE(talk.messageWindow, nullptr);
        talk.SetMessage("Hello");
        int frames = 0;
        // The limit of 100 turns typing that does not end into a failed check.
        while (!talk.IsTypingDone() && frames < 100) {
            frame();
            ++frames;
        }
        EXPECT_LE(frames, c.framesToFinish);
        if (c.speed == 3)
            EXPECT_EQ(frames, 1); // done in the frame that shows it
        else
            EXPECT_GT(frames, 2);
        talk.CloseMessage();
        // Closing forgets the window at once, without waiting for frames. With no window the
        // typing counts as done, so a caller waiting on it is not held up.
        EXPECT_EQ(talk.messageWindow, nullptr);
        EXPECT_TRUE(talk.IsTypingDone());
    }
    // Skipping shows the rest at once.
    talk.OpenMessage(true);
    // The last case left the speed at 0, so eleven letters cannot be done in one frame.
    talk.SetMessage("Hello there");
    frame();
    EXPECT_FALSE(talk.IsTypingDone());
    talk.SkipTyping();
    frame();
    EXPECT_TRUE(talk.IsTypingDone());
}

TEST_F(VxTalkWindowTest, TheBandCrossesTheScreenMirroredAndTheNamePlateStretches)
{
    // The text is set before the window exists here and after it in the typing test, so both
    // orders have to work.
    talk.SetMessage("Hi");
    talk.OpenMessage(true);
    settledFrame();
    std::vector<Primitive> band = framePieces();
    ASSERT_EQ(band.size(), 4u);
    const Box screens[4] = {{0, 905, 184, 1081}, {184, 905, 960, 1081}, {960, 905, 1736, 1081}, {1736, 905, 1920, 1081}};
    // In the left half the source runs from right to left, which mirrors it. The end pieces are
    // 184 wide at their own size, and each middle piece stretches 4 texels over 776 units.
    const Box sources[4] = {{512, 336, 328, 512}, {328, 336, 324, 512}, {324, 336, 328, 512}, {328, 336, 512, 512}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(sameBox(screen(band[i]), screens[i])) << i;
        EXPECT_TRUE(sameBox(texels(band[i]), sources[i])) << i;
    }
    // The band uses the same texture as the name plate, so it has to go before the plate's pieces
    // are counted.
    talk.CloseMessage();

    // A name of 6 letters of 12 is 72 wide: the middle piece stretches by 24.
    talk.SetName("Merlin");
    talk.OpenName(true);
    settledFrame();
    float w = 0.0f, h = 0.0f;
    ASSERT_TRUE(wndGetSize(talk.nameWindow, &w, &h));
    // The middle piece is w - 48 wide, so at 48 or less it would have no width to check.
    ASSERT_GT(w, 48.0f);
    const std::vector<Primitive> plate = framePieces();
    ASSERT_EQ(plate.size(), 3u);
    EXPECT_TRUE(sameBox(screen(plate[0]), {112, 385, 219, 449}));
    EXPECT_TRUE(sameBox(texels(plate[0]), {1, 448, 107, 512}));
    EXPECT_TRUE(sameBox(screen(plate[1]), {219, 385, 219 + w - 48, 449}));
    EXPECT_TRUE(sameBox(texels(plate[1]), {107, 448, 125, 512}));
    // The right piece keeps its width of 35 and only moves: for w = 72 it goes from 243 to 278.
    EXPECT_TRUE(sameBox(screen(plate[2]), {219 + w - 48, 385, 254 + w - 48, 449}));
    talk.CloseName();
    EXPECT_EQ(talk.nameWindow, nullptr);
}

TEST_F(VxTalkWindowTest, ATextWindowIsForgottenWhenItsCloseEnds)
{
    VxTextWindow text{};
    text.Init(asTexture(frameSheet));
    EXPECT_TRUE(text.IsReady());
    text.Open(960, 540, "Saved");
    ASSERT_NE(text.window, nullptr);
    EXPECT_EQ(text.state, 1);
    settledFrame();
    // Nine pieces of the frame around the window, at least 64 each way.
    const std::vector<Primitive> pieces = framePieces();
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_TRUE(sameBox(texels(pieces[0]), {320, 320, 336, 336}));
    EXPECT_GE(pieces[8].bottom() - pieces[0].top(), 64.0f);
    // The x given to Open is the centre of the frame, not its left edge.
    EXPECT_NEAR((pieces[0].left() + pieces[8].right()) * 0.5f, 960.0f, 1.0f);
    // Unlike the talk window's close, this one takes frames: state 2 keeps the window until its
    // close ends, and then state and pointer go back to 0 and null together.
    text.Close();
    EXPECT_EQ(text.state, 2);
    for (int n = 0; n < 60 && text.state != 0; ++n)
        frame();
    EXPECT_EQ(text.state, 0);
    EXPECT_EQ(text.window, nullptr);
    text.Release();
}

TEST_F(VxTalkWindowTest, ANamePlateOpensBesideItsPointAndTurnsRoundHalfWay)
{
    VxNamePlate plate{};
    plate.Init("map_basename_text", asTexture(frameSheet), 320, 320);
    const float view[4] = {100, 50, 1100, 612.5f}; // scale 0.5: 2000 x 1125 on screen
    // A point in the right half: the plate stands to its left.
    plate.Open(1000, 400, "Castle");
    // Six letters of 12 and 32 for the two ends make 104.
    EXPECT_EQ(plate.width, 12 * 6 + 32);
    float left = 0.0f, top = 0.0f;
    plate.Place(view, 0.5f, &left, &top);
    // The point is at (1000 - 100) / 0.5 = 1800 on screen, so the plate starts at 1800 - 104 - 58
    // = 1638.
    EXPECT_FLOAT_EQ(left, (1000 - 100) / 0.5f - plate.width - 58);
    EXPECT_FLOAT_EQ(top, (400 - 50) / 0.5f - 20);
    plate.Open(200, 100, "Other"); // ignored while opening
    EXPECT_FLOAT_EQ(plate.anchorX, 1000.0f);

    // Measures from the first piece's left edge to the last one's right, or gives 0 when Draw
    // leaves no pieces.
    auto drawnWidth = [&] {
        graphics.clear();
        plate.Draw(view, 0.5f, 0);
        const std::vector<Primitive> pieces = framePieces();
        return pieces.empty() ? 0.0f : pieces.back().right() - pieces.front().left();
    };
    plate.Update(view, 0.5f);
    plate.Update(view, 0.5f);
    const float halfOpen = drawnWidth();
    // Two of the four opening updates are done. Only the text's 72 is scaled and the ends keep
    // their 32, so the width is 36 + 32 = 68.
    EXPECT_FLOAT_EQ(halfOpen, (plate.width - 32) * 0.5f + 32);
    // Closing now goes back from the same size.
    plate.Close();
    EXPECT_EQ(plate.state, kVxPlateClosing);
    EXPECT_FLOAT_EQ(drawnWidth(), halfOpen);
    plate.Close(); // ignored while closing
    // Closing turns back from the counter it had reached, so two updates undo two.
    plate.Update(view, 0.5f);
    plate.Update(view, 0.5f);
    EXPECT_EQ(plate.state, kVxPlateHidden);

    // Opened in full, the plate is its window's; a point in the left half puts it to the right.
    plate.Open(300, 100, "Town");
    for (int n = 0; n < 4; ++n)
        plate.Update(view, 0.5f);
    EXPECT_EQ(plate.state, kVxPlateShown);
    ASSERT_NE(plate.window, nullptr);
    float x = 0.0f, y = 0.0f;
    wndGetPos(plate.window, &x, &y);
    // The point is at 400 on screen; the gap of 58 and 16 inside the plate put the window at 474.
    EXPECT_FLOAT_EQ(x, (300 - 100) / 0.5f + 58 + 16);
    // Once the window carries the plate, Draw must add no pieces of its own, or the plate would be
    // drawn twice.
    EXPECT_FLOAT_EQ(drawnWidth(), 0.0f);
    plate.Release();
}

TEST_F(VxTalkWindowTest, ABalloonMakesItsWindowWhenOpenAndShrinksAsItCloses)
{
    VxBalloon balloon{};
    balloon.Init("pack_balloon", asTexture(frameSheet), 0, 400, 200, 40, true);
    balloon.Open(600, 300, "Pack", 4);
    for (int n = 1; n <= 3; ++n) {
        balloon.Update();
        EXPECT_EQ(balloon.window, nullptr);
    }
    balloon.Update(); // the counter reaches 0: the window comes
    ASSERT_NE(balloon.window, nullptr);
    EXPECT_EQ(balloon.state, kVxPlateOpening);
    // The window comes one update before the state changes to shown.
    balloon.Update();
    EXPECT_EQ(balloon.state, kVxPlateShown);
    graphics.clear();
    balloon.Draw(0);
    std::vector<Primitive> pieces = framePieces();
    ASSERT_EQ(pieces.size(), 3u);
    // Unlike the name plate, the balloon still draws its own three pieces while its window is
    // there: 48 for four letters and 24 more.
    EXPECT_FLOAT_EQ(pieces[2].right() - pieces[0].left(), 12 * 4 + 24.0f);
    EXPECT_FLOAT_EQ((pieces[0].left() + pieces[2].right()) * 0.5f, 600.0f);

    balloon.Close(8);
    // The window goes at once and only the empty balloon shrinks, so no text is left in it.
    EXPECT_EQ(balloon.window, nullptr);
    balloon.Update();
    balloon.Update();
    graphics.clear();
    balloon.Draw(0);
    pieces = framePieces();
    ASSERT_EQ(pieces.size(), 3u);
    // Six of eight steps remain: 40 * 6 / 8 = 30, and with the fixed 32 the balloon is 62 wide.
    // The alpha falls at the same rate.
    EXPECT_FLOAT_EQ(pieces[2].right() - pieces[0].left(), (72.0f - 32.0f) * 6 / 8 + 32);
    EXPECT_FLOAT_EQ(colour(pieces[0])[3], 6.0f / 8.0f);
    for (int n = 0; n < 6; ++n)
        balloon.Update();
    EXPECT_EQ(balloon.state, kVxPlateHidden);
    balloon.Release();
}

} // namespace
} // namespace cardkit
