// Whole frames through the render environment, compared on the back buffer:
// gpt passes around a model node, the post-effect chain, screenshots, the
// camera and the shadow pass; the environment's wiring and its teardown.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <functional>

#include "SceneEnvFixture.h"
#include "SceneTestNodes.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/PostEffects.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderOrders.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"

namespace {

const GptColour kNavy{0, 0, 0.4f, 1};
const GptColour kGreen{0, 0.8f, 0, 1};
const GptColour kYellow{1, 1, 0, 1};
const GptColour kCyan{0, 1, 1, 1};
const GptColour kMagenta{1, 0, 1, 1};

// 2D drawing into a pass: 1920 × 1080 units, no depth test or writes.
void begin2D(std::int32_t pass)
{
    gptSetRenderPass(kGptMode2D, pass);
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
    gptSetDepthMode(0, 0);
}

void rect(std::int32_t pass, float x0, float y0, float x1, float y1, GptColour colour)
{
    begin2D(pass);
    const auto quad = gptQuad(x0, y0, x1, y1, colour);
    gptDrawPrim(kGptTriangleFan, quad.data(), 2, nullptr);
}

// The render environment of a 64 × 36 screen (1920 × 1080 at 30 units a
// pixel, fitting the test window) on the scene graph; frames run the
// renderer's part of the frame loop and are read from the back buffer.
class RenderEnvTest : public SceneEnvTest {
protected:
    void SetUp() override
    {
        SceneEnvTest::SetUp();
        if (HasFatalFailure())
            return;
        env_ = renderEnvParts();
    }
    void TearDown() override
    {
        SPFX::instance().setEnable(0);
        SPFX::instance().setLevels(0.6f, 0.8f);
        SceneEnvTest::TearDown();
        expectNoSceneObjectsLeft();
    }

    testsupport::Image frame(const std::function<void()>& record = {}) { return renderFrame(record); }

    // The pixel under a point of the 1920 × 1080 screen.
    static const std::uint8_t* at(const testsupport::Image& image, int x, int y)
    {
        return image.pixel(x * kWidth / 1920, y * kHeight / 1080);
    }
    static ::testing::AssertionResult isColour(const std::uint8_t* pixel, int r, int g, int b, int tolerance = 8)
    {
        if (std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance &&
            std::abs(pixel[2] - b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2])
                                             << ") is not (" << r << ", " << g << ", " << b << ")";
    }

    RenderEnvParts env_{};
};

// A red model square of side 2 at the origin: on screen from about (699,
// 279) to (1221, 801).
TestModelNode redModel()
{
    return TestModelNode({255, 0, 0, 255}, 1.0f);
}

TEST_F(RenderEnvTest, PassesZeroAndOneDrawBehindTheModelsTwoInFrontThreeAndFourOver)
{
    TestModelNode model = redModel();
    renderEnvAddNode(&model);
    const testsupport::Image image = frame([] {
        rect(0, 0, 0, 1920, 1080, kNavy);
        rect(1, 200, 250, 900, 830, kGreen);
        rect(2, 900, 380, 1300, 700, kYellow);
        rect(3, 1200, 100, 1700, 500, kCyan);
        rect(4, 1500, 300, 1880, 980, kMagenta);
    });
    EXPECT_EQ(model.phasesSeen, (std::vector<std::int32_t>{0, 1})) << "the model scene draws in both phases";
    EXPECT_TRUE(isColour(at(image, 100, 1000), 0, 0, 102)) << "pass 0";
    EXPECT_TRUE(isColour(at(image, 400, 500), 0, 204, 0)) << "pass 1";
    EXPECT_TRUE(isColour(at(image, 800, 500), 255, 0, 0)) << "the model over pass 1";
    EXPECT_TRUE(isColour(at(image, 1000, 500), 255, 255, 0)) << "pass 2 over the model";
    EXPECT_TRUE(isColour(at(image, 1250, 450), 0, 255, 255)) << "pass 3 over pass 2";
    EXPECT_TRUE(isColour(at(image, 1600, 450), 255, 0, 255)) << "pass 4 over pass 3";
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/graphics", "scene_composed_frame"));
    renderEnvRemoveNode(&model);
}

TEST_F(RenderEnvTest, TheOrbitCameraMovesTheModels)
{
    TestModelNode model = redModel();
    renderEnvAddNode(&model);
    // Turned about y and tilted down, further out: the square, still looked
    // at, shrinks and is seen at a slant.
    gptSetCameraOrbit(0, 0, 0, -0.2f, 0.4f, 0, 8, kQuarterPi);
    float eye[3];
    getRenderEnv3DCamera()->getEye(eye);
    EXPECT_NEAR(eye[0], 8 * std::cos(0.2f) * std::sin(0.4f), 1e-4f);
    EXPECT_NEAR(eye[1], 8 * std::sin(0.2f), 1e-4f);
    const testsupport::Image image = frame([] { rect(0, 0, 0, 1920, 1080, kNavy); });
    EXPECT_TRUE(isColour(at(image, 960, 540), 255, 0, 0));
    EXPECT_TRUE(isColour(at(image, 1260, 540), 0, 0, 102)) << "inside the square seen from 5 units";
    EXPECT_TRUE(isColour(at(image, 960, 300), 0, 0, 102));
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/graphics", "scene_orbit_camera"));
    renderEnvRemoveNode(&model);
}

TEST_F(RenderEnvTest, PostEffectsBloomBrightPixelsAndSmoothHardEdges)
{
    auto scene = [] {
        rect(0, 0, 0, 1920, 1080, {0, 0, 0, 1});
        // A white triangle: a long hard diagonal edge.
        begin2D(2);
        const GptVertex triangle[3] = {gptVertex(600, 240, 0), gptVertex(1300, 240, 0), gptVertex(600, 840, 0)};
        gptDrawPrim(kGptTriangles, triangle, 1, nullptr);
    };
    const testsupport::Image plain = frame(scene);
    SPFX::instance().setEnable(1);
    const testsupport::Image effects = frame(scene);
    EXPECT_EQ(SPFX::instance().width(), kWidth) << "the chain's targets follow the main target";

    // The glow reaches past the triangle into the black around it, fading.
    EXPECT_TRUE(isColour(at(plain, 500, 540), 0, 0, 0, 0));
    EXPECT_GT(at(effects, 500, 540)[0], 10);
    EXPECT_GT(at(effects, 500, 540)[0], at(effects, 30, 1050)[0]);
    // The edge gets in-between values it did not have.
    int blended = 0;
    for (int y = 9; y < 27; ++y)
        for (int x = 20; x < 44; ++x) {
            const int before = plain.pixel(x, y)[1], after = effects.pixel(x, y)[1];
            if (before >= 250 && after < 235)
                ++blended;
        }
    EXPECT_GT(blended, 3) << "FXAA softens the diagonal";
    EXPECT_TRUE(testsupport::matchesExpectedImage(plain, "SystemLayer/graphics", "scene_post_effects_off"));
    EXPECT_TRUE(testsupport::matchesExpectedImage(effects, "SystemLayer/graphics", "scene_post_effects_on"));
}

TEST_F(RenderEnvTest, AScreenShotCapturesTheFramesPictureAndDrawsBack)
{
    TestModelNode model = redModel();
    renderEnvAddNode(&model);
    GptTexture* shot = gptCreateTexture("screenshot", kWidth, kHeight);
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(shot->low.texture, nullptr);
    const RenderTargetDesc desc{kWidth, kHeight, 6, 0, 65538};
    CRenderTarget* through = createRenderTarget(&desc);
    ASSERT_NE(through, nullptr);

    // Asked for during the frame's recording: honoured in its post-effect
    // render, which still copies to the screen, then forgotten.
    const testsupport::Image first = frame([&] {
        rect(0, 0, 0, 1920, 1080, kNavy);
        rect(1, 200, 250, 900, 830, kGreen);
        rect(3, 0, 0, 300, 300, kCyan); // over the 3D picture: not in the shot
        renderEnvRequestScreenShot(through, shot->low.texture);
    });
    EXPECT_FALSE(env_.orderPostEffect->screenShotPending());
    EXPECT_TRUE(isColour(at(first, 800, 500), 255, 0, 0));

    // Drawn back over a blank frame: the 3D picture, upright.
    renderEnvRemoveNode(&model);
    const testsupport::Image back = frame([&] {
        begin2D(3);
        const auto quad = gptQuad(0, 0, 1920, 1080);
        gptDrawPrim(kGptTriangleFan, quad.data(), 2, shot);
    });
    EXPECT_TRUE(isColour(at(back, 800, 500), 255, 0, 0));
    EXPECT_TRUE(isColour(at(back, 400, 300), 0, 204, 0));
    EXPECT_TRUE(isColour(at(back, 100, 100), 0, 0, 102)) << "the 2D passes are not in the shot";
    EXPECT_TRUE(testsupport::matchesExpectedImage(back, "SystemLayer/graphics", "scene_screenshot_drawn_back"));
    releaseRenderTarget(&through);
    gptReleaseTexture(shot);
}

class ShadowPassTest : public RenderEnvTest {
protected:
    ShadowPassTest() { shadowDesc_ = {64, 64, 6, 0, 65538}; }

    testsupport::Image shadowMap() { return readTarget(env_.shadowTarget); }
};

TEST_F(ShadowPassTest, TheShadowPassDrawsTheModelsFromTheEnabledLight)
{
    TestModelNode model = redModel();
    renderEnvAddNode(&model);
    // Off after set-up: the shadow map is only cleared.
    frame();
    const testsupport::Image cleared = shadowMap();
    for (std::size_t i = 0; i < cleared.rgba.size(); ++i)
        ASSERT_EQ(cleared.rgba[i], 0) << "byte " << i;

    // The light is placed in the camera's view space; with the camera at the
    // origin looking down -z that is world space. From the right of the
    // square, 45 degrees round: seen at a slant.
    gptSetCameraOrbit(0, 0, 0, 0, 0, 0, 0, kQuarterPi);
    model.place(0, 0, -5);
    env_.light->setLightPosition(5, 0, 0);
    env_.light->setLightDirection(-1, 0, -1);
    env_.light->setEnabled(1);
    frame();
    const testsupport::Image map = shadowMap();
    EXPECT_EQ(map.pixel(32, 32)[0], 255);
    EXPECT_EQ(map.pixel(2, 32)[0], 0);
    EXPECT_TRUE(testsupport::matchesExpectedImage(map, "SystemLayer/graphics", "scene_shadow_map"));
    float lightViewProjection[16];
    ASSERT_TRUE(matrixGet(kMatrixLightViewProjection, lightViewProjection));
    EXPECT_NE(lightViewProjection[0], 1.0f) << "the light's view-projection reached the stack";
    renderEnvRemoveNode(&model);
}

// ---- wiring -----------------------------------------------------------------------------------

TEST_F(RenderEnvTest, SetUpWiresTheOrdersScenesCamerasAndLight)
{
    EXPECT_EQ(sceneGraphOrders(), (std::vector<CRenderSceneOrder*>{env_.order3D, env_.orderPostEffect, env_.order2D}));
    EXPECT_EQ(env_.order3D->priority, 0x50000u);
    EXPECT_EQ(env_.orderPostEffect->priority, 0x70000u);
    EXPECT_EQ(env_.order2D->priority, 0x90000u);
    EXPECT_EQ(env_.background->getRootNode()->children(), (std::vector<CSceneNodeBase*>{env_.node3DBG}));
    EXPECT_EQ(env_.foreground->getRootNode()->children(), (std::vector<CSceneNodeBase*>{env_.node3D}));
    EXPECT_EQ(env_.scene2D->getRootNode()->children(), (std::vector<CSceneNodeBase*>{env_.node2D}));
    EXPECT_TRUE(env_.spare->getRootNode()->children().empty());
    EXPECT_STREQ(env_.node3DBG->getName(), "MGS3DBG");
    EXPECT_EQ(env_.node2D->getDrawMode(), kDrawModeAlways);
    EXPECT_STREQ(env_.camera3D->getName(), "3D Scene Camera");
    EXPECT_STREQ(env_.camera2D->getName(), "2D Scene Camera");
    EXPECT_EQ(getRenderEnv3DCamera(), env_.camera3D);
    EXPECT_EQ(renderEnvGetShadowTarget(), env_.shadowTarget);
    // The light: the model scene's, off, type 2.
    EXPECT_EQ(env_.model->getLightAt(0), env_.light);
    EXPECT_EQ(env_.light->isEnabled(), 0);
    EXPECT_EQ(env_.light->getType(), 2);
    EXPECT_EQ(env_.light->getLightDirection()[1], -1);
    EXPECT_STREQ(env_.orderPostEffect->finalizeNode()->getName(), "PostEffectFinalizeNode");
    for (auto [name, id] : {std::pair{"PostEffectFinalizeShaderSet", 4096}, std::pair{"PostEffectReductionShaderSet", 4097}}) {
        CShaderSet* set = gfxFindShaderSet(name);
        ASSERT_NE(set, nullptr) << name;
        EXPECT_EQ(set->getId(), id);
        set->releaseRef();
    }

    // Each swap moves the 3D order to the other main target, and the
    // post-effect sources with it; two swaps give the first one back.
    CRenderTarget* const a = env_.mainTargets[0];
    CRenderTarget* const b = env_.mainTargets[1];
    EXPECT_EQ(env_.order3D->target(), a);
    renderEnvSwap();
    EXPECT_EQ(env_.order3D->target(), b);
    EXPECT_EQ(env_.orderPostEffect->sourceColor(), b->getColorTexture());
    EXPECT_EQ(env_.orderPostEffect->sourceDepth(), b->getDepthTexture());
    renderEnvSwap();
    EXPECT_EQ(env_.order3D->target(), a);
    EXPECT_EQ(env_.orderPostEffect->sourceColor(), a->getColorTexture());
}

TEST_F(RenderEnvTest, TheDevicesFinalizeLeavesNothingOfTheChainOrdersOrNodes)
{
    SPFX::instance().setEnable(1);
    frame([] { rect(0, 0, 0, 1920, 1080, kNavy); });
    const SPFX::Objects objects = SPFX::instance().objects();
    ASSERT_NE(objects.framebuffers[0], 0u) << "the chain made its targets";

    renderEnvRelease();
    sceneGraphRelease();
    gptTerm();
    releaseGraphicsDevice();

    for (std::uint32_t program : objects.programs)
        EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsBuffer(objects.quadBuffer));
    for (std::uint32_t framebuffer : objects.framebuffers)
        EXPECT_FALSE(glIsFramebuffer(framebuffer));
    for (std::uint32_t texture : objects.textures)
        EXPECT_FALSE(glIsTexture(texture));
    expectNoSceneObjectsLeft();
}

} // namespace
