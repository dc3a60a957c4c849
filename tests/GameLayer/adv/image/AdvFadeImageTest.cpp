// The scene fade drawn over a scene: a colour over the whole screen (kind 0
// in the doubled space, kind 7 in the plain one) and the five wipes, whose
// one side turns opaque over the first half of the level and the other over
// the second. The scene under it is a white screen with a black bar across
// the middle, so that what the fade covers shows.
#include "GameLayer/adv/AdvFade.h"

#include <string>

#include "GptTestFixture.h"

namespace {

class AdvFadeImage : public GptTest {
protected:
    AdvFadeImage() : GptTest(64, 36) {}

    // The scene, then the fade of that kind, level and colour, read back.
    testsupport::Image draw(std::int32_t kind, float level, GptColour colour = {0.9f, 0.1f, 0.1f, 1.0f})
    {
        begin2D();
        auto screen = gptQuad(0, 0, 1920, 1080, kWhite);
        gptDrawPrim(kGptTriangleFan, screen.data(), 2, nullptr);
        auto bar = gptQuad(0, 480, 1920, 600, {0, 0, 0, 1});
        gptDrawPrim(kGptTriangleFan, bar.data(), 2, nullptr);
        AdvFadeWork fade{};
        fade.kind = kind;
        spriteDrawParamInit(&fade.sprite, 3840.0f, 2160.0f);
        fade.sprite.pivotX = fade.sprite.pivotY = 0.0f;
        fade.red = colour.r;
        fade.green = colour.g;
        fade.blue = colour.b;
        fade.level.set(level);
        advFadeDraw(fade);
        return replay({3});
    }
};

TEST_F(AdvFadeImage, AColourHalfWayCoversTheSceneAtHalfItsAlpha)
{
    testsupport::Image half = draw(0, 0.5f);
    const std::uint8_t* top = half.pixel(32, 4);
    EXPECT_NEAR(top[0], (255 + 230) / 2, 3);
    EXPECT_NEAR(top[1], (255 + 26) / 2, 3);
    EXPECT_TRUE(testsupport::matchesExpectedImage(half, "GameLayer/adv", "fade_colour_half"));

    // Kind 7 stays in the screen space the scene drew in: the whole screen, opaque.
    testsupport::Image plain = draw(7, 1.0f, {0.1f, 0.2f, 0.9f, 1.0f});
    EXPECT_NEAR(plain.pixel(32, 18)[2], 230, 3) << "the bar is covered";
    EXPECT_TRUE(testsupport::matchesExpectedImage(plain, "GameLayer/adv", "fade_plain_full"));

    EXPECT_GT(draw(6, 1.0f).pixel(32, 4)[1], 240) << "kind 6 draws nothing";
}

TEST_F(AdvFadeImage, WipesCoverTheirFirstSideInTheFirstHalfAndTheOtherInTheSecond)
{
    struct Case {
        std::int32_t kind;
        const char* name;
        int openX, openY;   // a pixel of the side that turns opaque first
        int closedX, closedY; // one of the side that turns opaque last
    } const cases[] = {
        {1, "centre", 32, 18, 1, 1},
        {2, "down", 32, 1, 32, 34},
        {3, "up", 32, 34, 32, 1},
        {4, "right", 1, 10, 62, 10},
        {5, "left", 62, 10, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const float level : {0.25f, 0.75f}) {
            testsupport::Image image = draw(c.kind, level);
            const std::uint8_t* first = image.pixel(c.openX, c.openY);
            const std::uint8_t* last = image.pixel(c.closedX, c.closedY);
            EXPECT_LT(first[1], last[1] + 1) << "the first side is the more covered";
            if (level > 0.5f) {
                EXPECT_LT(first[1], 40) << "the first side is opaque past half the level";
            } else {
                EXPECT_GT(last[1], 200) << "the last side is still clear before half";
            }
            const std::string name = std::string("fade_wipe_") + c.name + (level < 0.5f ? "_quarter" : "_three_quarters");
            EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", name));
        }
    }
}

} // namespace
