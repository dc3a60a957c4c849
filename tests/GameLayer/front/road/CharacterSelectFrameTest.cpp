// The character select in the real frame loop on the fixture layout with
// coloured portraits: stepping through the partners with the arrows, the
// wheel and the pad, the portraits' rotation, the comments, choosing and
// confirming, and pictures of the three rotations.
#include "RoadGame.h"

#include "FrameCapture.h"
#include "GameLayer/front/CharacterSelect.h"
#include "GameLayer/system/PartnerRoster.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Fade.h"
#include "support/image/ImageTest.h"

using namespace roadgame;
using namespace framecapture;

namespace {

class CharacterSelect : public RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        partRegisterEntry(78, nullptr); // the closing event would take the keys
    }
    void TearDown() override
    {
        // A screen still open is closed with a cancelled confirmation.
        if (CharSelectWork* work = charSelectGetWork()) {
            work->step.state = kCharSelectEnd;
            framesUntil([] { return charSelectGetWork() == nullptr; });
        }
        RoadTest::TearDown();
    }

    // Opens the screen and waits until its portraits have settled and it
    // takes input.
    static bool open()
    {
        partShift(77, 0, nullptr);
        const bool ready = framesUntil([] { return work() != nullptr && work()->ready != 0; });
        frame();
        sounds().clear();
        return ready;
    }
    static CharSelectWork* work() { return charSelectGetWork(); }
    static int cursor() { return work()->cursor.top + work()->cursor.row; }
    // Notches of the wheel, as the platform counts them (three make one step
    // of the pointer record; turned away from the player, a negative one).
    static void wheel(int steps)
    {
        platform::injectMouseWheel(steps);
        frame();
        frame();
    }
};

TEST_F(CharacterSelect, TheDefaultRosterListsPartnersThreeFiveAndSixWithTheirComments)
{
    struct CommentCase {
        const char* name;
        int unavailable; // 0: all three available
        std::int32_t texts[3];
        std::uint8_t flags[3];
    };
    const CommentCase cases[] = {
        {"all three met", 0, {429, 428, 427}, {1, 1, 1}},
        {"partner 5 not available", 5, {432, 431, 430}, {1, 0, 1}},
    };
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int character : {3, 5, 6})
            progSetCharaFlag(character, character == c.unavailable ? 0 : 1);
        ASSERT_TRUE(open());
        ASSERT_EQ(work()->count, 3);
        EXPECT_EQ(std::vector<int>(work()->list, work()->list + 3), (std::vector<int>{3, 5, 6}));
        EXPECT_EQ((std::vector<int>{work()->previous, work()->current, work()->next}), (std::vector<int>{2, 0, 1}));
        EXPECT_EQ(work()->chosen, -1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(work()->commentText[i], c.texts[i]) << "entry " << i;
            EXPECT_EQ(work()->commentFlag[i], c.flags[i]) << "entry " << i;
        }
        TiPart* comment = tiFindLayoutPart(work()->layout, "comment");
        EXPECT_EQ(tiIsPartHidden(comment), 0) << "partner 3's comment shows";
        EXPECT_EQ(tiIsPartHidden(tiFindLayoutPart(work()->layout, "arrow_left")), 0);
        work()->step.state = kCharSelectEnd;
        ASSERT_TRUE(framesUntil([] { return charSelectGetWork() == nullptr; }));
    }
}

TEST_F(CharacterSelect, ArrowsWheelAndPadStepThroughTheListWrappingAndTurnThePortraits)
{
    ASSERT_TRUE(open());
    struct Step {
        const char* name;
        int action; // 0 right arrow, 1 left arrow, 2 wheel away, 3 wheel towards, 4 pad right, 5 pad left
        int cursor;
        std::int32_t rotation;
    };
    const Step steps[] = {
        {"right arrow", 0, 1, kCharSelectRotationForward}, {"right arrow", 0, 2, kCharSelectRotationForward},
        {"right arrow wraps", 0, 0, kCharSelectRotationForward}, {"left arrow wraps", 1, 2, kCharSelectRotationBack},
        {"wheel turned away: back", 2, 1, kCharSelectRotationBack},
        {"wheel turned towards: forward", 3, 2, kCharSelectRotationForward},
        {"pad right wraps", 4, 0, kCharSelectRotationForward}, {"pad left wraps", 5, 2, kCharSelectRotationBack},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        sounds().clear();
        switch (s.action) {
        case 0: clickArrow(kCharSelectRightArrow); break;
        case 1: clickArrow(kCharSelectLeftArrow); break;
        case 2: wheel(3); break;
        case 3: wheel(-3); break;
        case 4: press({kUsageRight}); break;
        default: press({kUsageLeft}); break;
        }
        EXPECT_EQ(cursor(), s.cursor);
        EXPECT_EQ(work()->current, s.cursor);
        EXPECT_EQ(work()->next, (s.cursor + 1) % 3);
        EXPECT_EQ(work()->previous, (s.cursor + 2) % 3);
        EXPECT_EQ(work()->rotation, s.rotation);
        if (s.action < 4) { // the pad's steps sound through the menu cursor's own player
            EXPECT_EQ(sounds(), (std::vector<std::int32_t>{2}));
        }
        EXPECT_EQ(work()->step.state, kCharSelectChoose) << "a click on an arrow does not decide";
    }
}

TEST_F(CharacterSelect, FourPartnersOneWithoutAPortraitStillOpenAndTheArrowsWrapOverFour)
{
    rosterRecord().entries[7] = 1; // no portrait file for partner 7
    ASSERT_TRUE(open());
    ASSERT_EQ(work()->count, 4);
    EXPECT_EQ(work()->list[3], 7);
    EXPECT_FALSE(gptTextureIsDrawable(work()->portraits[3])) << "its load failed and it settled";
    EXPECT_EQ(work()->previous, 3);
    for (int expected : {1, 2, 3, 0}) {
        clickArrow(kCharSelectRightArrow);
        EXPECT_EQ(cursor(), expected);
    }
    clickArrow(kCharSelectLeftArrow);
    EXPECT_EQ(cursor(), 3);
    EXPECT_EQ(work()->next, 0);
}

TEST_F(CharacterSelect, AChosenPartnerIsRefusedAndAnAvailableOneIsAskedForAndBecomesThePlayer)
{
    progSetCharaFlag(5, 2);
    ASSERT_TRUE(open());
    clickArrow(kCharSelectRightArrow);
    ASSERT_EQ(cursor(), 1);
    sounds().clear();
    press({kUsageReturn});
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{6}));
    EXPECT_EQ(work()->step.state, kCharSelectChoose);

    clickArrow(kCharSelectRightArrow);
    sounds().clear();
    clickAt(960.0f, 200.0f); // a click away from the arrows decides
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(work()->step.state, kCharSelectConfirm);
    EXPECT_EQ(work()->chosen, 2);
    EXPECT_EQ(boxText().rfind("Choose ", 0), 0u);
    EXPECT_EQ(boxText().substr(boxText().size() - 6), "? 100%") << "the name filled in, %% a percent sign";
    ASSERT_TRUE(answer(false));
    frame();
    EXPECT_EQ(work()->step.state, kCharSelectChoose) << "no: back to the choice";
    EXPECT_EQ(frontPlayerSetUpAs(), 0);

    press({kUsageReturn});
    ASSERT_EQ(work()->step.state, kCharSelectConfirm);
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([] { return charSelectGetWork() == nullptr; }));
    EXPECT_EQ(frontPlayerSetUpAs(), 6);
    EXPECT_EQ(progIsCharaFlagSet(6), 2);
    EXPECT_EQ(partGetCurrent(), 78);
}

// ---- pictures -------------------------------------------------------------------------------------

class CharacterSelectImage : public CharacterSelect {
protected:
    void SetUp() override
    {
        CharacterSelect::SetUp();
        g_capture = Capture{};
        g_capture.previous = gfxSetPresentCallback(capturingPresent, 0, 0);
    }
    void TearDown() override
    {
        gfxSetPresentCallback(g_capture.previous, 0, 0);
        CharacterSelect::TearDown();
    }
    static testsupport::Image picture()
    {
        framesUntil([] { return fadeIsIdle(6); });
        g_capture.wanted = true;
        frame();
        return g_capture.picture;
    }
};

// Red partner 3, green 5, blue 6; the places: left (character_left), centre
// (its next sibling), right (the one after). Rotation 0 puts next, previous
// and current at centre, left and right; the current one is in white, the
// others grey. Partner 6 is not available: grey 0.3 when current.
TEST_F(CharacterSelectImage, PortraitsForTheThreeRotations)
{
    progSetCharaFlag(6, 0);
    ASSERT_TRUE(open());
    const testsupport::Image still = picture();
    ASSERT_EQ(still.width, kPictureWidth) << "no frame was presented";
    EXPECT_TRUE(testsupport::matchesExpectedImage(still, "GameLayer/front/road", "character_select_rotation0", 8));

    clickArrow(kCharSelectRightArrow);
    ASSERT_EQ(work()->rotation, kCharSelectRotationForward);
    EXPECT_TRUE(testsupport::matchesExpectedImage(picture(), "GameLayer/front/road", "character_select_rotation1", 8));

    clickArrow(kCharSelectLeftArrow);
    clickArrow(kCharSelectLeftArrow);
    ASSERT_EQ(work()->rotation, kCharSelectRotationBack);
    ASSERT_EQ(cursor(), 2);
    EXPECT_TRUE(testsupport::matchesExpectedImage(picture(), "GameLayer/front/road", "character_select_rotation2", 8));
}

} // namespace
