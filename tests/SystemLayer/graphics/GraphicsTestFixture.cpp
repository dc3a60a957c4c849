/*
 * Gives each test a fresh graphics device on a GL window and checks afterwards that no GL error,
 * device object, listed texture or GPU memory is left. SetUp goes from the window through the
 * memory manager and the device to the matrix stack, and TearDown releases the stack before the
 * device. The helpers build quads whose corners follow the order of kQuadFan, make textures, and
 * read targets back as images. They work on the device's current state, so a draw selects and
 * clears the target, sets state, binds a set, and only then supplies its vertices.
 */
#include "GraphicsTestFixture.h"

#include <GL/glew.h>

#include <cstring>

#include "Platform/Resources.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SystemLayer/graphics/Win32RenderTarget.h"

namespace {

// Turns the true or false of the resource lookup into the hook's convention, 0 for found and −1
// for missing.
int embeddedShaderSource(std::uint32_t id, const void** data, std::uint32_t* size)
{
    return platform::findResource("SHADER", id, data, size) ? 0 : -1;
}

} // namespace

// As a fan these make the triangles 0 1 2 and 0 2 3, so a quad's vertices must run around its
// edge.
const std::uint16_t kQuadFan[4] = {0, 1, 2, 3};

// The corners run around the edge from (x0, y0), with u0 and v0 tied to x0 and y0. Swapping v0 and
// v1 therefore flips the image vertically.
std::array<TexVertex, 4> texQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                                 std::array<std::uint8_t, 4> c)
{
    return {{
        {x0, y0, 0.5f, u0, v0, {c[0], c[1], c[2], c[3]}},
        {x1, y0, 0.5f, u1, v0, {c[0], c[1], c[2], c[3]}},
        {x1, y1, 0.5f, u1, v1, {c[0], c[1], c[2], c[3]}},
        {x0, y1, 0.5f, u0, v1, {c[0], c[1], c[2], c[3]}},
    }};
}

std::array<FlatVertex, 4> flatQuad(float x0, float y0, float x1, float y1, std::array<std::uint8_t, 4> c)
{
    return {{
        {x0, y0, 0.5f, {c[0], c[1], c[2], c[3]}},
        {x1, y0, 0.5f, {c[0], c[1], c[2], c[3]}},
        {x1, y1, 0.5f, {c[0], c[1], c[2], c[3]}},
        {x0, y1, 0.5f, {c[0], c[1], c[2], c[3]}},
    }};
}

void GraphicsTest::SetUp()
{
    ASSERT_TRUE(testsupport::openGlWindow(kSize, kSize));
    // Set before the device is initialized, so that the source is at hand when the built-in shader
    // sets are made.
    gfxSetShaderSourceHook(embeddedShaderSource);
    // Taken before the memory manager and the device exist, so that the comparison in TearDown
    // covers their memory as well.
    gpuBytesBefore_ = gpuMemGetByteCount();
    ASSERT_TRUE(createGpuMemManager());
    ASSERT_TRUE(createGraphicsDevice());
    const auto width = static_cast<std::uint32_t>(targetWidth_);
    const auto height = static_cast<std::uint32_t>(targetHeight_);
    GraphicsDeviceDesc desc{width, height, width, height, 3, 6, 65538, 0};
    ASSERT_TRUE(gfxInitDevice(&desc));
    ASSERT_TRUE(createMatrixStack());
    ASSERT_EQ(glError(), 0u);
}

void GraphicsTest::TearDown()
{
    // Checked before anything is released, so that an error made by the test is not mixed up with
    // one from the teardown.
    EXPECT_EQ(glError(), 0u);
    // A failed ASSERT can end a test between its bind and its unbind, so the set is unbound here
    // in any case.
    gfxUnbindShaderSet();
    releaseMatrixStack();
    releaseGraphicsDevice();
    // The hooks outlive the device, so they are cleared to keep one test's hook from reaching the
    // next.
    gfxSetShaderSourceHook(nullptr);
    gfxSetPresentRectHook(nullptr);
    gfxSetMillisecondTimer(nullptr);
    EXPECT_EQ(deviceObjectTotal(), 0) << "device objects left alive";
    for (int kind = 0; kind < static_cast<int>(DeviceObjectKind::Count); ++kind)
        EXPECT_EQ(deviceObjectCount(static_cast<DeviceObjectKind>(kind)), 0) << "kind " << kind;
    EXPECT_EQ(textureGetList().count(), 0u);
    EXPECT_EQ(gpuMemGetByteCount(), gpuBytesBefore_);
    EXPECT_EQ(glError(), 0u);
}

IWin32GraphicsDevice* GraphicsTest::device() const
{
    return graphicsDevicePair().native;
}

// Returns the oldest error and drains the rest, so that a later check sees only errors raised
// after this one.
unsigned GraphicsTest::glError()
{
    GLenum first = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

void GraphicsTest::beginDefaultTarget(float r, float g, float b, float a)
{
    gfxSetRenderSurfaces(nullptr, nullptr);
    gfxSetClearColor(r, g, b, a);
    gfxClear(0);
}

// Changes only the read binding, so the framebuffer being drawn to stays bound.
testsupport::Image GraphicsTest::readTarget(CRenderTarget* target)
{
    auto* native = static_cast<IWin32RenderTarget*>(target->native());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, native->mainFramebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    testsupport::Image image =
        testsupport::readFramebuffer(0, 0, static_cast<int>(target->getWidth()), static_cast<int>(target->getHeight()));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return image;
}

testsupport::Image GraphicsTest::readDefaultTarget()
{
    return readTarget(device()->defaultRenderTarget());
}

// The set without blending brings texels through unmixed, but fully transparent ones are dropped
// and leave the black clear colour.
testsupport::Image GraphicsTest::drawFullScreen(CTexture* texture, float u0, float v0, float u1, float v1)
{
    beginDefaultTarget(0, 0, 0);
    gfxSetCullMode(0);
    gfxSetDepthFunc(7);
    CShaderSet* set = gfxFindShaderSet("draw2dtex_noblend");
    set->releaseRef();
    EXPECT_TRUE(gfxBindShaderSet(set, 0));
    const auto quad = texQuad(-1, -1, 1, 1, u0, v0, u1, v1);
    gfxSetVertexStream(0, quad.data());
    set->setTextureByKind(kSemanticTexture, "AlbedoTexture", texture);
    gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
    gfxUnbindShaderSet();
    return readDefaultTarget();
}

// Returns null if creation fails, but a texture without its pixels if the lock does. The caller
// passes width × height texels of four bytes and releases the texture before TearDown.
CTexture* GraphicsTest::makeTexture(const char* name, int width, int height, const std::vector<std::uint32_t>& rgba,
                                    std::uint32_t format)
{
    TextureLayerDesc layer{};
    layer.width = static_cast<std::uint32_t>(width);
    layer.height = static_cast<std::uint32_t>(height);
    layer.format = format;
    // Nearest filtering keeps texel edges sharp, so tests can compare exact colours.
    layer.minFilter = kFilterNearest;
    layer.magFilter = kFilterNearest;
    CTexture* texture = createColorTexture(name, &layer, 1);
    if (texture == nullptr)
        return nullptr;
    void* pixels = texture->lockLayer(0, kLockWrite);
    if (pixels == nullptr)
        return texture;
    // Like the game's textures, the first row is the top of the image
    // (sampled at v = 0) and goes up first.
    std::memcpy(pixels, rgba.data(), rgba.size() * 4);
    texture->unlockLayer(0);
    return texture;
}
