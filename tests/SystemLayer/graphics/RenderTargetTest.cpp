// Render targets bound through the device: their own textures or given
// surfaces, depth-only and colour-only targets, multisampling resolved by blit.
#include <GL/glew.h>

#include "GraphicsTestFixture.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SystemLayer/graphics/Win32RenderTarget.h"
#include "SystemLayer/graphics/Win32Texture.h"

namespace {

// Drives render targets through a real GL context and asks GL itself what ended up bound. A test
// builds a RenderTargetDesc, creates a target from it, binds it, and compares the attached object
// names, viewport and write state with what the target reports. Binding changes state shared by
// the whole device, so a test that binds goes back to the window framebuffer, name 0, before it
// releases its targets. The last test also draws a triangle and checks the pixels read back.
const char* kTargetFolder = "SystemLayer/graphics";

GLint targetInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Returns the name of the object attached to the framebuffer bound at the moment, or 0 for an
// empty attachment point; GL gives no object the name 0, so the two cannot be confused. It has to
// be called while a target is bound, because the window framebuffer has no GL_COLOR_ATTACHMENT0.
GLint attachmentName(GLenum attachment)
{
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_NONE)
        return 0;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return name;
}

// Signed like the result of attachmentName, so the two compare without a sign mismatch.
GLint surfaceName(CSurface* surface)
{
    return static_cast<GLint>(nativeSurface(surface)->glName());
}

} // namespace

TEST_F(GraphicsTest, TargetBindsItsOwnTexturesAndSetsViewportAndScissor)
{
    // Width and height differ so that swapping them anywhere on the way to the viewport or scissor
    // would show.
    const RenderTargetDesc desc{48, 32, kPixelFormatRgba8, 0, kDepthFormat24Stencil8};
    CRenderTarget* target = createRenderTarget(&desc);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getWidth(), 48u);
    EXPECT_STREQ(target->getColorTexture()->getName(), "RenderColorTarget");
    EXPECT_STREQ(target->getDepthTexture()->getName(), "RenderDepthStencilTarget");
    // Null surfaces select the target's own colour and depth.
    EXPECT_EQ(gfxSetRenderTarget(target, nullptr, nullptr, 0), 1);
    EXPECT_EQ(targetInteger(GL_FRAMEBUFFER_BINDING),
              static_cast<GLint>(static_cast<IWin32RenderTarget*>(target->native())->mainFramebuffer()));
    EXPECT_EQ(attachmentName(GL_COLOR_ATTACHMENT0), surfaceName(target->getColorSurface()));
    EXPECT_EQ(attachmentName(GL_DEPTH_ATTACHMENT), surfaceName(target->getDepthSurface()));
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    std::int32_t x, y, w, h;
    device()->viewport(&x, &y, &w, &h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 32);
    std::int32_t box[4];
    // The box is x, y, width, height, so elements 2 and 3 are the size.
    device()->scissorBox(box);
    EXPECT_EQ(box[2], 48);
    EXPECT_EQ(box[3], 32);
    EXPECT_TRUE(device()->virtualScreen());
    gfxRestoreRenderTarget();
    EXPECT_EQ(targetInteger(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(device()->boundRenderTarget(), nullptr);
    releaseRenderTarget(&target);
    EXPECT_EQ(target, nullptr);
    releaseRenderTarget(&target); // nothing for a null target
}

TEST_F(GraphicsTest, DepthOnlyTargetDetachesColourAndTakesItsSizeFromDepth)
{
    // Colour format 0 asks for no colour texture; the size then has only the depth part to come
    // from.
    const RenderTargetDesc desc{32, 16, 0, 0, kDepthFormat24Stencil8};
    CRenderTarget* target = createRenderTarget(&desc);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getColorTexture(), nullptr);
    EXPECT_EQ(target->getColorSurface(), nullptr);
    ASSERT_EQ(gfxSetRenderTarget(target, nullptr, nullptr, 0), 1);
    // 0 here shows that no colour left from an earlier bind is still attached.
    EXPECT_EQ(attachmentName(GL_COLOR_ATTACHMENT0), 0);
    EXPECT_NE(attachmentName(GL_DEPTH_ATTACHMENT), 0);
    std::int32_t x, y, w, h;
    device()->viewport(&x, &y, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    gfxRestoreRenderTarget();
    releaseRenderTarget(&target);
}

TEST_F(GraphicsTest, ColourOnlyTargetTurnsDepthAndStencilWritesOff)
{
    const RenderTargetDesc desc{16, 16, kPixelFormatRgba8, 0, 0};
    CRenderTarget* target = createRenderTarget(&desc);
    ASSERT_NE(target, nullptr);
    // Set to another value before the bind, so the 7 read afterwards can only have come from
    // binding a target without depth.
    gfxSetDepthFunc(3);
    ASSERT_EQ(gfxSetRenderTarget(target, nullptr, nullptr, 0), 1);
    EXPECT_EQ(gfxGetDepthFunc(), 7);
    EXPECT_FALSE(gfxGetDepthWrite());
    EXPECT_EQ(targetInteger(GL_STENCIL_WRITEMASK), 0);
    EXPECT_EQ(targetInteger(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(attachmentName(GL_DEPTH_ATTACHMENT), 0);
    gfxRestoreRenderTarget();
    // The bind left the stencil write mask at 0. Opening the low eight bits again keeps later
    // tests from drawing and clearing with stencil writes off.
    glStencilMask(0xFF);
    releaseRenderTarget(&target);
}

TEST_F(GraphicsTest, TargetBindsGivenSurfacesInPlaceOfItsOwn)
{
    const RenderTargetDesc desc{16, 16, kPixelFormatRgba8, 0, kDepthFormat24Stencil8};
    CRenderTarget* a = createRenderTarget(&desc);
    CRenderTarget* b = createRenderTarget(&desc);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each surface is replaced on its own: the colour given here comes from b, while the null
    // depth falls back to a's own surface, as the two checks below show.
    ASSERT_EQ(gfxSetRenderTarget(a, b->getColorSurface(), nullptr, 0), 1);
    EXPECT_EQ(attachmentName(GL_COLOR_ATTACHMENT0), surfaceName(b->getColorSurface()));
    EXPECT_EQ(attachmentName(GL_DEPTH_ATTACHMENT), surfaceName(a->getDepthSurface()));
    gfxRestoreRenderTarget();
    // The device's own framebuffer with a given colour surface and the default depth.
    gfxSetRenderSurfaces(b->getColorSurface(), nullptr);
    EXPECT_EQ(attachmentName(GL_COLOR_ATTACHMENT0), surfaceName(b->getColorSurface()));
    EXPECT_EQ(attachmentName(GL_DEPTH_ATTACHMENT), surfaceName(device()->getDepthSurface()));
    std::int32_t x, y, w, h;
    device()->viewport(&x, &y, &w, &h);
    // The viewport is as wide as the given colour surface, 16.
    EXPECT_EQ(w, 16);
    gfxRestoreRenderTarget();
    EXPECT_EQ(targetInteger(GL_FRAMEBUFFER_BINDING), 0);
    releaseRenderTarget(&a);
    releaseRenderTarget(&b);
}

TEST_F(GraphicsTest, ResolveWithoutMultisamplingOnlyBindsTheWindow)
{
    const RenderTargetDesc desc{16, 16, kPixelFormatRgba8, 0, kDepthFormat24Stencil8};
    CRenderTarget* target = createRenderTarget(&desc);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(static_cast<IWin32RenderTarget*>(target->native())->multisampleFramebuffer(), 0u);
    // Bound directly on the target and not through gfxSetRenderTarget, so resolve alone is
    // responsible for the window framebuffer being bound afterwards.
    target->bind(nullptr, nullptr);
    target->resolve();
    EXPECT_EQ(targetInteger(GL_FRAMEBUFFER_BINDING), 0);
    releaseRenderTarget(&target);
}

TEST_F(GraphicsTest, FailingTargetLeavesNothingBehind)
{
    // Device objects are counted before and after, so a texture or surface left over from a
    // half-made target would raise the total. The depth format is valid and only the colour format
    // is refused, which makes the creation fail partway rather than for want of any usable part.
    const std::int32_t before = deviceObjectTotal();
    const RenderTargetDesc badColour{16, 16, 99, 0, kDepthFormat24Stencil8};
    EXPECT_EQ(createRenderTarget(&badColour), nullptr);
    EXPECT_EQ(createRenderTarget(nullptr), nullptr);
    EXPECT_EQ(deviceObjectTotal(), before);
}

TEST_F(GraphicsTest, MultisampleTargetIsResolvedByBlit)
{
    const RenderTargetDesc desc{kSize, kSize, kPixelFormatRgba8, 2, kDepthFormat24Stencil8}; // code 2: four samples
    CRenderTarget* target = createRenderTarget(&desc);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(gfxSetRenderTarget(target, nullptr, nullptr, 0), 1);
    // With multisampling on, drawing goes to the multisample framebuffer and not to
    // mainFramebuffer, which the first test finds bound.
    EXPECT_EQ(targetInteger(GL_FRAMEBUFFER_BINDING),
              static_cast<GLint>(static_cast<IWin32RenderTarget*>(target->native())->multisampleFramebuffer()));
    EXPECT_EQ(targetInteger(GL_SAMPLES), 4);
    gfxSetClearColor(0, 0, 0, 1);
    gfxClear(0);
    gfxSetCullMode(0);
    gfxSetDepthFunc(7);
    CShaderSet* set = gfxFindShaderSet("draw2dflat");
    set->releaseRef();
    ASSERT_TRUE(gfxBindShaderSet(set, 0));
    // All three edges are slanted, so they cut through many pixels and leave them only partly
    // covered.
    const FlatVertex triangle[3] = {
        {-0.9f, -0.8f, 0.5f, {255, 255, 255, 255}},
        {0.9f, -0.3f, 0.5f, {255, 255, 255, 255}},
        {-0.2f, 0.9f, 0.5f, {255, 255, 255, 255}},
    };
    const std::uint16_t indices[3] = {0, 1, 2};
    gfxSetVertexStream(0, triangle);
    gfxDrawTriangles(kIndex16, indices, 3);
    gfxUnbindShaderSet();
    gfxRestoreRenderTarget();
    EXPECT_EQ(targetInteger(GL_FRAMEBUFFER_BINDING), 0);
    const testsupport::Image image = readTarget(target);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, kTargetFolder, "multisample_resolve"));
    // Counts pixels whose red lies strictly between the black background and the white triangle. A
    // pixel with two of its four samples covered resolves to about 255 × 2 / 4, or 128; without
    // smoothing each pixel would be 0 or 255 and the count would stay 0.
    int partial = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            partial += image.pixel(x, y)[0] > 0 && image.pixel(x, y)[0] < 255;
    EXPECT_GT(partial, 20) << "the edges are smoothed";
    // A pixel inside the triangle has all four samples covered, so averaging leaves it fully
    // white.
    EXPECT_EQ(image.pixel(30, 34)[0], 255);
    releaseRenderTarget(&target);
}
