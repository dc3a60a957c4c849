// The graphics device drawing through its built-in shader sets, checked as
// images read back from the default render target or the window.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "GraphicsTestFixture.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SystemLayer/graphics/Win32Shader.h"

namespace {

// The expected images are looked up under this folder, each by the short name that its test passes
// along.
const char* kFolder = "SystemLayer/graphics";

// Looks a shader set up by name and gives the reference from the lookup straight back. The result
// is therefore borrowed: callers use it while the device lives and must not release it again. An
// unknown name comes back as null.
CShaderSet* builtinSet(const char* name)
{
    CShaderSet* set = gfxFindShaderSet(name);
    if (set != nullptr)
        set->releaseRef();
    return set;
}

} // namespace

// A component c should read back as about c × 255: 0.25 gives 63.75, so 64, and 0.75 gives 191.25,
// so 191. 0.5 falls on 127.5, which may round either way, hence the tolerance of 1.
TEST_F(GraphicsTest, ClearFillsTheDefaultTargetWithTheClearColour)
{
    beginDefaultTarget(0.25f, 0.5f, 0.75f, 1.0f);
    const testsupport::Image image = readDefaultTarget();
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, kFolder, "clear"));
    const std::uint8_t* p = image.pixel(10, 10);
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 191, 1);
}

TEST_F(GraphicsTest, InitializeSetsTheDefaultClearColourAndState)
{
    // The target is selected by hand here because beginDefaultTarget would set a clear colour of
    // its own and hide the one that initialization left behind.
    gfxSetRenderSurfaces(nullptr, nullptr);
    gfxClear(0);
    const testsupport::Image image = readDefaultTarget();
    const std::uint8_t* p = image.pixel(0, 0);
    EXPECT_NEAR(p[0], 23, 1); // 0.09
    EXPECT_NEAR(p[1], 33, 1); // 0.13
    EXPECT_NEAR(p[2], 128, 1);
    EXPECT_EQ(gfxGetCullMode(), 1);
    EXPECT_EQ(gfxGetDepthFunc(), 3);
    EXPECT_TRUE(gfxGetDepthWrite());
    EXPECT_FLOAT_EQ(gfxGetFrameFactor(), 1.0f);
    EXPECT_FLOAT_EQ(gfxGetAverageFps(), 60.0f);
    EXPECT_EQ(device()->modeWord(), 1);
    EXPECT_TRUE(gfxIsAvailable());
    for (const char* name : {"clear", "draw2dflat", "draw2dtex", "draw2dtex_noblend", "draw3dflat", "draw3dtex"})
        EXPECT_NE(builtinSet(name), nullptr) << name;
    CShaderContainer* container = gfxGetShaderContainer();
    // The lookup by id hands out a reference too, so the set is released below, once its name has
    // been checked.
    CShaderSet* byId = container->findShaderSetById(2);
    ASSERT_NE(byId, nullptr);
    EXPECT_STREQ(byId->getName(), "draw2dtex");
    byId->releaseRef();
}

TEST_F(GraphicsTest, ClearSetDrawsItsTriangleFromAWholeVertexArray)
{
    // Three floats every 8 bytes: the last vertex reads 4 bytes past the
    // three 2D points, which the record holds, zeroed.
    const GPUMemHandle* vertices = device()->clearVertices();
    ASSERT_NE(vertices, nullptr);
    // With a stride of 8 bytes the third vertex starts at byte 16, and its three floats end at
    // byte 28.
    ASSERT_GE(vertices->size, 28u);
    const auto* floats = static_cast<const float*>(vertices->data);
    EXPECT_FLOAT_EQ(floats[4], -1.0f);
    EXPECT_FLOAT_EQ(floats[5], 3.0f);
    EXPECT_FLOAT_EQ(floats[6], 0.0f);
    beginDefaultTarget(0, 0, 0);
    // Initialization leaves cull mode 1 and depth function 3, so a test that wants its draw to
    // depend on neither sets both before drawing.
    gfxSetCullMode(0);
    gfxSetDepthFunc(7);
    CShaderSet* set = builtinSet("clear");
    ASSERT_TRUE(gfxBindShaderSet(set, 0));
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // The colour is set while the set is bound and before the draw that uses it. Its green of 0.5
    // is what reads back as 128 below.
    set->setUniform(kSemanticColor, "modColor", kValueVec4, 0, colour);
    gfxSetVertexStream(0, vertices->data);
    gfxDrawTriangles(kIndex16, device()->clearIndices()->data, 3);
    gfxUnbindShaderSet();
    const testsupport::Image image = readDefaultTarget();
    // The four corner pixels are the last that a single triangle would reach, so the right colour
    // in all of them shows that it covers the whole target.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}}) {
        EXPECT_EQ(image.pixel(x, y)[0], 255);
        EXPECT_EQ(image.pixel(x, y)[1], 128);
    }
}

TEST_F(GraphicsTest, FlatQuadThroughTheBuiltInSet)
{
    beginDefaultTarget(0, 0, 0);
    gfxSetCullMode(0);
    gfxSetDepthFunc(7);
    ASSERT_TRUE(gfxBindShaderSet(builtinSet("draw2dflat"), 0));
    const FlatVertex vertices[4] = {
        {-0.5f, -0.5f, 0.5f, {255, 0, 0, 255}},
        {0.5f, -0.5f, 0.5f, {0, 255, 0, 255}},
        {0.5f, 0.5f, 0.5f, {0, 0, 255, 255}},
        {-0.5f, 0.5f, 0.5f, {255, 255, 255, 255}},
    };
    gfxSetVertexStream(0, vertices);
    gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
    gfxUnbindShaderSet();
    // One call with a fan of four indices counts as one draw but two primitives, as a fan of n
    // vertices makes n − 2 triangles.
    EXPECT_EQ(device()->drawCallsThisFrame(), 1u);
    EXPECT_EQ(device()->primitivesThisFrame(), 2u);
    EXPECT_TRUE(testsupport::matchesExpectedImage(readDefaultTarget(), kFolder, "flat_quad"));
}

TEST_F(GraphicsTest, TexturedQuadThroughTheBuiltInSet)
{
    const std::uint32_t r = rgba(255, 0, 0), g = rgba(0, 255, 0), b = rgba(0, 0, 255), w = rgba(255, 255, 255);
    CTexture* texture = makeTexture("checker", 4, 4, {r, g, r, g, b, w, b, w, r, g, r, g, b, w, b, w});
    ASSERT_NE(texture, nullptr);
    beginDefaultTarget(0, 0, 0);
    gfxSetCullMode(0);
    gfxSetDepthFunc(7);
    CShaderSet* set = builtinSet("draw2dtex");
    ASSERT_TRUE(gfxBindShaderSet(set, 0));
    // On the 64 pixel target this quad spans pixels 8 to 56, so each of the four texels across is
    // 12 pixels wide. Pixel (10, 10), checked below, lies inside the first texel, which is red.
    const auto quad = texQuad(-0.75f, -0.75f, 0.75f, 0.75f);
    gfxSetVertexStream(0, quad.data());
    set->setTextureByKind(kSemanticTexture, "AlbedoTexture", texture);
    gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
    gfxUnbindShaderSet();
    const testsupport::Image image = readDefaultTarget();
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, kFolder, "textured_quad"));
    // The texture's first row is at the top of the quad.
    const std::uint8_t* topLeft = image.pixel(10, 10);
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(topLeft[1], 0);
    // The call also clears the caller's pointer. The texture has to go before the test ends,
    // because TearDown expects the texture list to be empty.
    releaseTexture(&texture);
    EXPECT_EQ(texture, nullptr);
}

// The 2 × 2 texture is stretched over the whole target, so each texel fills 32 × 32 pixels and the
// checks read one pixel from each kind. Blue tells the outcomes apart: the clear colour has it
// full and the yellow texels have none. Had the half transparent texel been blended, its blue
// would read about 127 instead of 0.
TEST_F(GraphicsTest, AlphaTestDropsFullyTransparentTexelsEvenWithoutBlending)
{
    const std::uint32_t solid = rgba(255, 255, 0, 255), half = rgba(255, 255, 0, 128), clear = rgba(255, 255, 0, 0);
    CTexture* texture = makeTexture("alpha", 2, 2, {solid, half, clear, clear});
    ASSERT_NE(texture, nullptr);
    beginDefaultTarget(0, 0, 1);
    gfxSetCullMode(0);
    gfxSetDepthFunc(7);
    CShaderSet* set = builtinSet("draw2dtex_noblend");
    ASSERT_TRUE(gfxBindShaderSet(set, 0));
    const auto quad = texQuad(-1, -1, 1, 1);
    gfxSetVertexStream(0, quad.data());
    // No sampler name is given here, so the kind alone has to find the texture slot.
    set->setTextureByKind(kSemanticTexture, nullptr, texture);
    gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
    gfxUnbindShaderSet();
    const testsupport::Image image = readDefaultTarget();
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, kFolder, "alpha_test"));
    EXPECT_EQ(image.pixel(8, 8)[2], 0);    // opaque yellow drawn
    EXPECT_EQ(image.pixel(40, 8)[2], 0);   // half alpha drawn, not blended
    EXPECT_EQ(image.pixel(8, 40)[2], 255); // alpha 0 dropped: the clear colour stays
    releaseTexture(&texture);
}

TEST_F(GraphicsTest, EndOfFrameCopiesTheDefaultTargetOntoTheBackBuffer)
{
    beginDefaultTarget(0, 0.5f, 0);
    gfxSetCullMode(0);
    gfxSetDepthFunc(7);
    ASSERT_TRUE(gfxBindShaderSet(builtinSet("draw2dflat"), 0));
    // In clip space y points up, so x from −1 to 0 and y from 0 to 1 is the top left quarter,
    // pixels 0 to 31 each way in the image. An image copied upside down would put it at the bottom
    // and fail the check at (5, 5).
    const auto quad = flatQuad(-1, 0, 0, 1, {255, 0, 255, 255}); // top-left quarter
    gfxSetVertexStream(0, quad.data());
    gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
    EXPECT_EQ(gfxEndFrame(), 0);
    // The quad above was one draw call, so a count of 0 shows that ending the frame starts the
    // counters afresh.
    EXPECT_EQ(device()->drawCallsThisFrame(), 0u);
    const testsupport::Image image = testsupport::readBackBuffer(kSize, kSize);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, kFolder, "end_of_frame"));
    EXPECT_EQ(image.pixel(5, 5)[0], 255); // the quarter stays top left
    EXPECT_EQ(image.pixel(50, 50)[1], 128);
}

// Draws four upright strips side by side, each through a shader set that differs from the others
// only in its blend state, over the same clear colour. The expected values are then worked out on
// the CPU from the formulas beside the table.
TEST_F(GraphicsTest, EachBlendModeCombinesWithTheTarget)
{
    struct Mode {
        const char* name;
        std::uint16_t equation, source, dest;
    };
    const Mode modes[4] = {
        {"test_mix", 2, 4, 5},      // source × alpha + target × (1 − alpha)
        {"test_multiple", 2, 4, 6}, // source × alpha + target × target
        {"test_add", 2, 4, 1},      // source × alpha + target
        {"test_subtract", 4, 4, 1}, // target − source × alpha
    };
    beginDefaultTarget(0.2f, 0.4f, 0.6f);
    gfxSetCullMode(0);
    gfxSetDepthFunc(7);
    for (int i = 0; i < 4; ++i) {
        ShaderSetDesc desc{};
        desc.colorEquation = desc.alphaEquation = modes[i].equation;
        desc.sourceColorFactor = modes[i].source;
        desc.destColorFactor = modes[i].dest;
        desc.sourceAlphaFactor = 4;
        desc.destAlphaFactor = 8;
        CShaderSet* set = graphicsDevicePair().wrapper->createShaderSet(modes[i].name, 10 + i, "draw2dflat_vp",
                                                                        "draw2dflat_fp", &desc);
        ASSERT_NE(set, nullptr) << modes[i].name;
        // The layout must match FlatVertex: three position floats fill bytes 0 to 11, the four
        // colour bytes start at 12, and the stride is 16. Attributes and stream are declared
        // before the commit, and the set is bound only after it.
        ASSERT_TRUE(set->addPosition(0, 0, kElementFloat, 3));
        ASSERT_TRUE(set->addColor(0, 12, kElementUnsignedByteNormalized, 4));
        ASSERT_TRUE(set->addStream(16, 0, nullptr));
        ASSERT_TRUE(set->commit());
        ASSERT_TRUE(gfxBindShaderSet(set, 0));
        // Each strip is 0.5 wide in clip space, which is 16 pixels: strip 0 covers x from 0 to 15,
        // strip 3 from 48 to 63.
        const float x0 = -1.0f + 0.5f * static_cast<float>(i);
        const auto quad = flatQuad(x0, -1, x0 + 0.5f, 1, {255, 128, 0, 128});
        gfxSetVertexStream(0, quad.data());
        gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
    }
    gfxUnbindShaderSet();
    const testsupport::Image image = readDefaultTarget();
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, kFolder, "blend_modes"));
    const float alpha = 128.0f / 255.0f;
    const float source[3] = {1.0f, 128.0f / 255.0f, 0.0f};
    const float target[3] = {0.2f, 0.4f, 0.6f};
    for (int channel = 0; channel < 3; ++channel) {
        const float s = source[channel] * alpha;
        const float t = target[channel];
        // For red, s is 1 × 0.502 and t is 0.2. Mixing gives 0.502 + 0.2 × 0.498 = 0.602, about
        // 153; adding gives 0.702, about 179; subtracting gives −0.302, which the target holds as
        // 0. The min and max stand for that clamping.
        const float expected[4] = {s + t * (1 - alpha), s + t * t, std::min(1.0f, s + t), std::max(0.0f, t - s)};
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_NEAR(image.pixel(8 + 16 * mode, 32)[channel], expected[mode] * 255.0f, 2.0f)
                << modes[mode].name << " channel " << channel;
    }
}

TEST_F(GraphicsTest, ThreeDimensionalDrawWithDepthThroughTheMatrixStack)
{
    // The eye is at z = 5 with a 60 degree field of view. The near square at z = 1 is 4 away,
    // where the view reaches 4 × tan 30° = 2.31 from the centre, so it covers roughly pixels 18 to
    // 46. The far square is 6 away, where the view reaches 3.46, so its half width of 4 fills the
    // target.
    CMatrixStack* stack = matrixGetStack();
    stack->lookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    stack->perspective(std::acos(-1.0f) / 3, 1.0f, 1.0f, 100.0f);
    // Comes after both the view and the projection are set, so that what is derived from them is
    // current when the draws use it.
    matrixUpdateDerived();
    beginDefaultTarget(0, 0, 0);
    gfxSetCullMode(0);
    gfxSetDepthFunc(3);
    // The near square has to leave its depth behind; without depth writes the far square, drawn
    // second, would cover it.
    gfxSetDepthWrite(true);
    ASSERT_TRUE(gfxBindShaderSet(builtinSet("draw3dflat"), 0));
    // The near red square is drawn first; the far blue one behind it must not cover it.
    const FlatVertex nearSquare[4] = {
        {-1, -1, 1, {255, 0, 0, 255}}, {1, -1, 1, {255, 0, 0, 255}}, {1, 1, 1, {255, 0, 0, 255}}, {-1, 1, 1, {255, 0, 0, 255}}};
    const FlatVertex farSquare[4] = {
        {-4, -4, -1, {0, 0, 255, 255}}, {4, -4, -1, {0, 0, 255, 255}}, {4, 4, -1, {0, 0, 255, 255}}, {-4, 4, -1, {0, 0, 255, 255}}};
    gfxSetVertexStream(0, nearSquare);
    gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
    gfxSetVertexStream(0, farSquare);
    gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
    gfxUnbindShaderSet();
    const testsupport::Image image = readDefaultTarget();
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, kFolder, "depth_3d"));
    EXPECT_EQ(image.pixel(32, 32)[0], 255);
    // Blue at the centre would mean that the depth test let the far square through. The corner at
    // (2, 2) lies outside the near square and shows that the far one was drawn at all.
    EXPECT_EQ(image.pixel(32, 32)[2], 0);
    EXPECT_EQ(image.pixel(2, 2)[2], 255);
}

TEST_F(GraphicsTest, EndOfFramePlacesTheImageByThePresentRectangle)
{
    // A full-screen letterbox: the image keeps its size, centred in a
    // 64 × 64 view that is drawn 32 high.
    gfxSetPresentRectHook([](float* cx, float* cy, float* w, float* h, float* vw, float* vh) {
        *cx = 32;
        *cy = 32;
        *w = 64;
        *h = 32;
        *vw = 64;
        *vh = 64;
    });
    // Blackens the window itself first, since the test expects the end of the frame to leave the
    // bars alone and they would otherwise show old contents. The scissor test is turned off
    // because it also limits glClear.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    beginDefaultTarget(1, 1, 1);
    EXPECT_EQ(gfxEndFrame(), 0);
    const testsupport::Image image = testsupport::readBackBuffer(kSize, kSize);
    EXPECT_EQ(image.pixel(32, 32)[0], 255);
    EXPECT_EQ(image.pixel(32, 4)[0], 0);  // above the image: untouched window
    EXPECT_EQ(image.pixel(32, 60)[0], 0); // below it
}
