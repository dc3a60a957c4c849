// The device's state words, counters and callbacks.
#include <GL/glew.h>

#include "GraphicsTestFixture.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"

namespace {

// Reads one integer of OpenGL's own state, so a test can compare what the device reports with what
// reached OpenGL.
GLint glInteger(GLenum name)
{
    // glGetIntegerv writes nothing when it refuses a name, so the zero keeps the answer defined.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Gives a borrowed pointer: the lookup adds a reference, which is dropped at once, so callers must
// not release the set and rely on another owner to keep it alive. An unknown name gives null.
CShaderSet* builtin(const char* name)
{
    CShaderSet* set = gfxFindShaderSet(name);
    if (set != nullptr)
        set->releaseRef();
    return set;
}

// The time in milliseconds that fakeTimer answers; a test moves it by hand, so frame lengths are
// exact.
std::uint32_t fakeNow = 0;
std::uint32_t fakeTimer()
{
    return fakeNow;
}

// Filled by presentCallbackA, so a test can see that the two values given with the callback come
// back to it in order.
std::uint32_t callbackValues[2];
int presentCallbackA(std::uint32_t a, std::uint32_t b)
{
    callbackValues[0] = a;
    callbackValues[1] = b;
    // The results 7 and 9 differ from each other and from the 0 of a frame without a callback, so
    // the result tells which one ran.
    return 7;
}
int presentCallbackB(std::uint32_t, std::uint32_t)
{
    return 9;
}

} // namespace

TEST_F(GraphicsTest, ScissorInVirtualScreenUnitsScalesToTheViewport)
{
    // The arguments go in pairs, centre then half size: x 640 ± 640 and y 360 ± 360 give a
    // viewport of 1280 by 720.
    gfxSetViewport(640, 640, 360, 360, 0.5f, 0.5f);
    // The corners are inclusive in a space of 1920 by 1080: 0 to 1919 is 1920 units, scaled by
    // 1280/1920 to 1280 pixels, and 1080 units become 720.
    gfxSetScissor(0, 0, 1919, 1079);
    std::int32_t box[4];
    device()->scissorBox(box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 1280);
    EXPECT_EQ(box[3], 720);
    // A box at the top left lands at the top of OpenGL's bottom-left space.
    gfxSetScissor(0, 0, 959, 539);
    device()->scissorBox(box);
    // 540 of 1080 units are 360 rows, and counted from the bottom the box starts at 720 − 360 =
    // 360.
    EXPECT_EQ(box[1], 360);
    EXPECT_EQ(box[2], 640);
    GLint glBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, glBox);
    EXPECT_EQ(glBox[1], 360);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GraphicsTest, ViewportFromCentreAndHalfSizes)
{
    // Fractions show the rounding: 100.7 − 50.2 = 50.5 becomes 50 and the width 100.4 becomes 100.
    // In y, 60 − 20 = 40 and the height is 40.
    gfxSetViewport(100.7f, 50.2f, 60.0f, 20.0f, 0.5f, 0.25f);
    std::int32_t x, y, w, h;
    device()->viewport(&x, &y, &w, &h);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 40);
    GLfloat range[2];
    glGetFloatv(GL_DEPTH_RANGE, range);
    // The depth pair is also centre and half size: 0.5 − 0.25 and 0.5 + 0.25.
    EXPECT_FLOAT_EQ(range[0], 0.25f);
    EXPECT_FLOAT_EQ(range[1], 0.75f);
}

TEST_F(GraphicsTest, DrawsCountPrimitivesAndCallsAndRefuseUnknownIndexKinds)
{
    beginDefaultTarget(0, 0, 0);
    ASSERT_TRUE(gfxBindShaderSet(builtin("draw2dflat"), 0));
    const auto quad = flatQuad(-1, -1, 1, 1, {0, 0, 0, 255});
    // Six vertices, so that the indices 0 to 5 all name one that exists.
    const FlatVertex six[6] = {quad[0], quad[1], quad[3], quad[2], quad[0], quad[1]};
    gfxSetVertexStream(0, six);
    const std::uint16_t indices16[6] = {0, 1, 2, 3, 4, 5};
    const std::uint32_t indices32[6] = {0, 1, 2, 3, 4, 5};
    struct Case {
        std::int32_t primitive;
        std::int32_t indexKind;
        std::int32_t count;
        std::uint32_t primitives;
        std::uint32_t calls;
    };
    const Case cases[] = {
        {kPrimitiveTriangleStrip, kIndex16, 6, 4, 1},
        {kPrimitiveTriangleFan, kIndex32, 6, 4, 1},
        {kPrimitiveTriangles, kIndex16, 6, 2, 1},
        {kPrimitiveLines, kIndex32, 6, 3, 1},
        {kPrimitivePoints, kIndex16, 6, 6, 1},
        {kPrimitiveTriangleStrip, 2, 6, 0, 0}, // index kind 2: nothing drawn or counted
        {5, kIndex16, 6, 0, 0},                // no such primitive kind
    };
    for (const Case& c : cases) {
        // The counters run on over the whole frame, so only the difference around a draw belongs
        // to that draw.
        const std::uint32_t primitivesBefore = device()->primitivesThisFrame();
        const std::uint32_t callsBefore = device()->drawCallsThisFrame();
        gfxDraw(c.primitive, c.indexKind, c.indexKind == kIndex32 ? static_cast<const void*>(indices32) : indices16,
                c.count);
        EXPECT_EQ(device()->primitivesThisFrame() - primitivesBefore, c.primitives) << c.primitive;
        EXPECT_EQ(device()->drawCallsThisFrame() - callsBefore, c.calls) << c.primitive;
    }
    gfxUnbindShaderSet();
}

TEST_F(GraphicsTest, DepthFunctionsCullModesAndDepthWrites)
{
    // The position in this table is the device's number for the function, from 0 for never to 7
    // for always.
    const GLenum functions[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    for (std::int32_t i = 0; i < 8; ++i) {
        gfxSetDepthFunc(i);
        EXPECT_EQ(glInteger(GL_DEPTH_FUNC), static_cast<GLint>(functions[i]));
    }
    // A number outside the table falls back to GL_LESS in OpenGL, while the getter still answers
    // the 9 that was set.
    gfxSetDepthFunc(9);
    EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(gfxGetDepthFunc(), 9);

    // Modes 1 and 2 differ only in which winding counts as the front; 0 turns culling off.
    gfxSetCullMode(2);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glInteger(GL_FRONT_FACE), GL_CW);
    gfxSetCullMode(1);
    EXPECT_EQ(glInteger(GL_FRONT_FACE), GL_CCW);
    gfxSetCullMode(0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(gfxGetCullMode(), 0);

    gfxSetDepthWrite(false);
    EXPECT_EQ(glInteger(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_FALSE(gfxGetDepthWrite());
    gfxClear(0); // clearing turns depth writes on
    EXPECT_TRUE(gfxGetDepthWrite());
    gfxSetModeWord(2);
    EXPECT_EQ(device()->modeWord(), 2);
}

TEST_F(GraphicsTest, PresentCallbackGivesTheEndOfFrameResult)
{
    EXPECT_EQ(gfxSetPresentCallback(nullptr, 1, 2), nullptr);
    EXPECT_EQ(gfxEndFrame(), 0);
    // The setter answers the callback it replaces, which is still null here because the null given
    // above installed nothing.
    EXPECT_EQ(gfxSetPresentCallback(presentCallbackA, 11, 22), nullptr);
    EXPECT_EQ(gfxEndFrame(), 7);
    EXPECT_EQ(callbackValues[0], 11u);
    EXPECT_EQ(callbackValues[1], 22u);
    // A null callback changes nothing and answers null.
    EXPECT_EQ(gfxSetPresentCallback(nullptr, 0, 0), nullptr);
    EXPECT_EQ(gfxEndFrame(), 7);
    EXPECT_EQ(gfxSetPresentCallback(presentCallbackB, 0, 0), presentCallbackA);
    EXPECT_EQ(gfxEndFrame(), 9);
}

TEST_F(GraphicsTest, EndOfFrameMeasuresTheFrameWithTheTimer)
{
    fakeNow = 10000;
    gfxSetMillisecondTimer(fakeTimer);
    gfxEndFrame(); // starts the clock at 10000 ms
    fakeNow += 200;
    gfxEndFrame();
    // 200 ms against a frame of 16 ms is 200 / 16 = 12.5.
    EXPECT_FLOAT_EQ(gfxGetFrameFactor(), 12.5f);
    // This is the time at which the frame ended, 10,200 ms in microseconds, and not its length.
    EXPECT_EQ(gfxGetFrameTimeUs(), 10200000u);
    EXPECT_EQ(device()->frameClock().durationUs, 200000u);
    fakeNow += 400;
    gfxEndFrame();
    // 400 / 16 would be 25, but the factor stops at 20, and the duration follows it: 20 × 16 ms =
    // 320,000 µs.
    EXPECT_FLOAT_EQ(gfxGetFrameFactor(), 20.0f);
    EXPECT_EQ(device()->frameClock().durationUs, 320000u);
}

TEST_F(GraphicsTest, BindingAnUnknownSetFailsAndKeepsTheCurrentOne)
{
    ASSERT_TRUE(graphicsDevicePair().wrapper->bindShaderSet("draw2dflat"));
    CShaderSet* current = device()->currentShaderSet();
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(graphicsDevicePair().wrapper->bindShaderSet("no such set"));
    EXPECT_EQ(device()->currentShaderSet(), current);
    // A null set is refused in the same way as an unknown name: the set bound before stays
    // current.
    EXPECT_FALSE(gfxBindShaderSet(nullptr, 0));
    EXPECT_EQ(device()->currentShaderSet(), current);
    gfxUnbindShaderSet();
    EXPECT_EQ(device()->currentShaderSet(), nullptr);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
}

TEST_F(GraphicsTest, BindingASetAppliesItsBlendAndAlphaTest)
{
    ASSERT_TRUE(gfxBindShaderSet(builtin("draw2dflat"), 0));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(glInteger(GL_ALPHA_TEST_FUNC), GL_NOTEQUAL);
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    // Bound straight over the first set, without an unbind between, so the blending left on by
    // that one has to be turned off by this bind.
    ASSERT_TRUE(gfxBindShaderSet(builtin("draw2dtex_noblend"), 0));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Unbinding must also clear the alpha test, or it would leak into whatever is drawn next.
    gfxUnbindShaderSet();
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}
