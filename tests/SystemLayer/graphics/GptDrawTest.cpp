// What the gpt layer draws, replayed into the default target and compared
// with expected images: every primitive kind, the blend variants, clipping,
// sprites, the rainbow foil, and batches split over passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "GptTestFixture.h"
#include "SystemLayer/graphics/MatrixStack.h"

namespace {

constexpr float kPi = 3.14159265f;

class GptDrawTest : public GptTest {
protected:
    // The six drawing kinds in cells of a row: triangles, strip, fan, lines,
    // n + 1 points, n points. Cells are `cell` wide around centre (x, y);
    // flat shapes get a colour per vertex, textured ones white. sizeY < 0
    // turns the shapes for a y axis that grows upwards.
    static void drawKindRow(float x, float y, float cell, float sizeX, float sizeY, GptTexture* texture)
    {
        const GptColour colours[3] = {{1, 0.2f, 0.2f, 1}, {0.2f, 1, 0.2f, 1}, {0.3f, 0.3f, 1, 1}};
        auto v = [&](int i, float dx, float dy, float u, float t) {
            return gptVertex(x + dx * sizeX, y + dy * sizeY, 0, texture ? kWhite : colours[i % 3], u, t);
        };
        const GptVertex triangle[3] = {v(0, -1, 1, 0, 1), v(1, 0, -1, 0.5f, 0), v(2, 1, 1, 1, 1)};
        gptDrawPrim(kGptTriangles, triangle, 1, texture);
        x += cell;
        const GptVertex strip[4] = {v(0, -1, -1, 0, 0), v(1, 1, -1, 1, 0), v(2, -1, 1, 0, 1), v(0, 1, 1, 1, 1)};
        gptDrawPrim(kGptTriangleStrip, strip, 2, texture);
        x += cell;
        const GptVertex fan[5] = {v(0, 0, 1, 0.5f, 1), v(1, -1, 0, 0, 0.5f), v(2, -0.5f, -1, 0.25f, 0),
                                  v(1, 0.5f, -1, 0.75f, 0), v(2, 1, 0, 1, 0.5f)};
        gptDrawPrim(kGptTriangleFan, fan, 3, texture);
        x += cell;
        // Lines and points are 15 pixels wide: bars and squares.
        const GptVertex lines[4] = {v(0, -1.3f, -1.5f, 0.25f, 0.25f), v(1, 1.3f, -1.5f, 0.75f, 0.25f),
                                    v(2, -1.3f, 1.5f, 0.25f, 0.75f), v(0, 1.3f, 1.5f, 0.75f, 0.75f)};
        gptDrawPrim(kGptLines, lines, 2, texture);
        x += cell;
        const GptVertex points[3] = {v(0, 0, -2.3f, 0.25f, 0.25f), v(1, 0, 0, 0.75f, 0.25f), v(2, 0, 2.3f, 0.25f, 0.75f)};
        gptDrawPrim(kGptPointsPlusOne, points, 2, texture);
        gptDrawPrim(kGptNothing, points, 2, texture);
        x += cell;
        const GptVertex diagonal[3] = {v(0, -0.6f, -2.3f, 0.25f, 0.25f), v(1, 0, 0, 0.75f, 0.75f),
                                       v(2, 0.6f, 2.3f, 0.25f, 0.75f)};
        gptDrawPrim(kGptPoints, diagonal, 3, texture);
    }

    // A 3D camera looking down −z at the origin from z = 6.
    static void camera3D()
    {
        CMatrixStack* stack = matrixGetStack();
        stack->lookAt(0, 0, 6, 0, 0, 0, 0, 1, 0);
        stack->perspective(0.8f, 16.0f / 9.0f, 0.1f, 100.0f);
    }

    // A 16 × 16 texture of smooth gradients, linear sampling.
    static GptTexture* gradientTexture()
    {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels.push_back(rgba(static_cast<std::uint32_t>(x * 16), static_cast<std::uint32_t>(y * 16),
                                      static_cast<std::uint32_t>(255 - x * 8)));
        GptTexture* texture = poolTexture("gradient", 16, 16, pixels);
        gptSetTextureFilter(&texture->low, 1, 1);
        return texture;
    }
};

TEST_F(GptDrawTest, EveryKindFlatAndTexturedIn2D)
{
    GptTexture* texture = quadrantTexture();
    begin2D();
    drawKindRow(160, 270, 320, 100, 100, nullptr);
    drawKindRow(160, 810, 320, 100, 100, texture);
    EXPECT_TRUE(testsupport::matchesExpectedImage(replay({3}), "SystemLayer/graphics", "gpt_kinds_2d"));
}

TEST_F(GptDrawTest, EveryKindFlatAndTexturedIn3D)
{
    GptTexture* texture = quadrantTexture();
    camera3D();
    gptSetRenderPass(kGptMode3D, 2);
    gptResetWorldMatrix();
    gptSetPrimShader(kGptBlendMix);
    // y grows upwards in 3D: the flat row on top, the textured one below.
    drawKindRow(-3.75f, 1.25f, 1.5f, 0.4f, -0.35f, nullptr);
    drawKindRow(-3.75f, -1.25f, 1.5f, 0.4f, -0.35f, texture);
    EXPECT_TRUE(testsupport::matchesExpectedImage(replay({2}), "SystemLayer/graphics", "gpt_kinds_3d"));
}

TEST_F(GptDrawTest, BlendVariants)
{
    // Over a grey ground: a half-transparent flat quad (top) and the
    // quadrant texture at half alpha (bottom), for MIX, MULTIPLE, ADD and
    // SUBTRACT from left to right.
    GptTexture* texture = quadrantTexture();
    begin2D();
    for (std::int32_t variant = 0; variant < 4; ++variant) {
        const float x = 60.0f + 480.0f * static_cast<float>(variant);
        gptSetPrimShader(variant);
        const auto flat = gptQuad(x, 60, x + 360, 480, {0.9f, 0.2f, 0.5f, 0.5f});
        gptDrawPrim(kGptTriangleFan, flat.data(), 2, nullptr);
        const auto textured = gptQuad(x, 600, x + 360, 1020, {1, 1, 1, 0.5f});
        gptDrawPrim(kGptTriangleFan, textured.data(), 2, texture);
    }
    EXPECT_TRUE(testsupport::matchesExpectedImage(replay({3}, {0.4f, 0.5f, 0.6f, 1}), "SystemLayer/graphics", "gpt_blend"));
}

TEST_F(GptDrawTest, ACpuClippedQuadEqualsItsTwinUnderAScissor)
{
    // The clip rectangle lies on pixel edges (15 units a pixel). The device's
    // scissor corners are inclusive, the CPU clip's far edges exclusive.
    GptTexture* texture = gradientTexture();
    const auto quad = gptQuad(120, 90, 1800, 990, kWhite, 0, 0, 1, 1);
    begin2D();
    gptSetScissor(300, 150, 1200 - 1, 810 - 1);
    gptDrawPrim(kGptTriangleFan, quad.data(), 2, texture);
    const testsupport::Image scissored = replay({3});

    gptBeginFrame();
    gptFrameReset();
    begin2D();
    gptSetScissorCached(300, 150, 1200, 810);
    gptResetScissor(); // the clip flag stays: only the CPU clips
    gptDrawPrim(kGptTriangleFan, quad.data(), 2, texture);
    const testsupport::Image clipped = replay({3});

    EXPECT_EQ(clipped.pixel(19, 30)[0], 0) << "left of the rectangle";
    EXPECT_GT(clipped.pixel(20, 30)[3], 0) << "its first column";
    EXPECT_GT(clipped.pixel(79, 53)[3], 0) << "its last pixel";
    EXPECT_EQ(clipped.pixel(80, 53)[3], 255) << "beyond it: the cleared target";
    EXPECT_EQ(clipped.pixel(80, 53)[1], 0);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 4; ++c)
                differing += std::abs(clipped.pixel(x, y)[c] - scissored.pixel(x, y)[c]) > 2;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(testsupport::matchesExpectedImage(clipped, "SystemLayer/graphics", "gpt_clipped_quad"));
}

TEST_F(GptDrawTest, Sprites)
{
    GptTexture* texture = quadrantTexture();
    struct Case {
        const char* what;
        float width, height, x, y;
        bool textured;
        std::array<std::int32_t, 4> texels; // all 0: the whole texture
        std::function<void(SpriteDrawParam&)> adjust;
    };
    const Case cases[] = {
        {"pivot at the top-left corner: (60, 60) to (300, 300)", 240, 240, 60, 60, true, {},
         [](SpriteDrawParam& s) { s.pivotX = s.pivotY = 0; }},
        {"centred pivot, twice as wide", 120, 120, 600, 180, true, {}, [](SpriteDrawParam& s) { s.scaleX = 2; }},
        {"turned by 30 degrees about its centre, tinted", 240, 240, 1080, 180, true, {},
         [](SpriteDrawParam& s) {
             s.rotationZ = kPi / 6;
             s.r = 0.5f;
         }},
        {"the texel rectangle of the green quadrant, added", 240, 240, 1560, 180, true, {2, 0, 2, 2},
         [](SpriteDrawParam& s) { s.blendType = 3; }},
        {"flat, half transparent, mixed", 360, 240, 600, 720, false, {},
         [](SpriteDrawParam& s) {
             s.g = 0.6f;
             s.a = 0.5f;
         }},
        {"its own coordinates: the bottom half", 480, 240, 1320, 720, true, {},
         [](SpriteDrawParam& s) { s.rect[1] = 0.5f; }},
    };
    begin2D();
    for (const Case& c : cases) {
        SpriteDrawParam sprite;
        spriteDrawParamInit(&sprite, c.width, c.height);
        if (c.textured)
            spriteDrawParamSetTexture(&sprite, texture, c.texels[0], c.texels[1], c.texels[2], c.texels[3]);
        c.adjust(sprite);
        EXPECT_TRUE(gptDrawSprite(&sprite, c.x, c.y, 0)) << c.what;
    }
    EXPECT_TRUE(testsupport::matchesExpectedImage(replay({3}), "SystemLayer/graphics", "gpt_sprites"));
}

TEST_F(GptDrawTest, SpriteCornersFollowPivotAndScale)
{
    begin2D();
    SpriteDrawParam sprite;
    spriteDrawParamInit(&sprite, 100, 50);
    sprite.pivotX = sprite.pivotY = 0;
    sprite.scaleX = 2;
    sprite.scaleY = 3;
    EXPECT_TRUE(gptDrawSprite(&sprite, 10, 20, 0.5f));
    struct Flat {
        float x, y, z;
        std::uint8_t rgba[4];
    };
    Flat corners[4];
    std::memcpy(corners, gptContext()->batch.vertexStart, sizeof corners);
    const float expected[4][2] = {{10, 20}, {210, 20}, {10, 170}, {210, 170}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(corners[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(corners[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(corners[i].z, 0.5f) << i;
    }
    // A texture without its device texture yet: nothing is drawn.
    GptTexture* unmade = gptCreateTexture("unmade", 0, 0);
    ASSERT_NE(unmade, nullptr);
    spriteDrawParamSetTexture(&sprite, unmade, 0, 0, 0, 0);
    const std::uint32_t before = gptContext()->batch.vertexCount;
    EXPECT_FALSE(gptDrawSprite(&sprite, 10, 20, 0));
    EXPECT_EQ(gptContext()->batch.vertexCount, before);
    gptReleaseTexture(unmade);
}

TEST_F(GptDrawTest, RainbowFoil)
{
    // The normal map tilts x from 0 to 1 over four columns; with the light
    // straight up (no touch motion, frame time 0) each column picks the
    // rainbow ramp's texel at its tilt: red, yellow, green, blue.
    GptTexture* albedo = poolTexture("albedo", 1, 1, {rgba(128, 128, 128)});
    std::vector<std::uint32_t> normals;
    for (std::uint32_t x : {128u, 170u, 212u, 255u})
        normals.push_back(rgba(x, 128, 255));
    GptTexture* normal = poolTexture("normal", 4, 1, normals);
    GptTexture* ramp =
        poolTexture("rainbow", 4, 1, {rgba(255, 0, 0), rgba(255, 255, 0), rgba(0, 255, 0), rgba(0, 0, 255)});
    gptSetTextureWrap(&ramp->low, 0, 0);

    begin2D();
    gptSetPrimShader(kGptBlendCustom);
    const auto quad = gptQuad(120, 90, 1800, 990, kWhite, 0, 0, 1, 1);
    gptDrawPrim(kGptTriangleFan, quad.data(), 2, albedo);
    EXPECT_EQ(gptDrawHoloEffect(normal, ramp, 1, 1), 1);
    EXPECT_EQ(gptDrawHoloEffect(normal, ramp, 1, 1), 0) << "the batch is taken";
    const testsupport::Image image = replay({3});
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/graphics", "gpt_rainbow"));
}

TEST_F(GptDrawTest, TwentyThousandQuadsInOnePassEqualFourPassesOfFiveThousand)
{
    // 200 × 100 quads over the screen, a colour each; 80,000 vertices do not
    // fit one batch's 16-bit indices.
    auto drawQuads = [](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            const float x = static_cast<float>(i % 200) * 9.6f, y = static_cast<float>(i / 200) * 10.8f;
            const GptColour c{static_cast<float>(i % 7) / 6.0f, static_cast<float>(i % 11) / 10.0f,
                              static_cast<float>(i % 13) / 12.0f, 1};
            const auto q = gptQuad(x, y, x + 19.2f, y + 21.6f, c);
            gptDrawPrim(kGptTriangleFan, q.data(), 2, nullptr);
        }
    };
    begin2D(3);
    drawQuads(0, 20000);
    gptFlushState();
    const std::vector<GptDrawPayload> split = draws(3);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].indexCount, 16384 * 6);
    const testsupport::Image onePass = replay({3});

    gptBeginFrame();
    gptFrameReset();
    for (int pass = 0; pass < 4; ++pass) {
        begin2D(pass);
        drawQuads(pass * 5000, 5000);
    }
    const testsupport::Image fourPasses = replay({0, 1, 2, 3});
    EXPECT_EQ(onePass.rgba, fourPasses.rgba);
}

} // namespace
