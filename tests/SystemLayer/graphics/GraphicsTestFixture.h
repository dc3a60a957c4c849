// A graphics device on the test program's OpenGL context, drawing into a
// small default render target, with the matrix stack and the embedded shader
// sources. Tear-down releases everything and checks that no device object,
// texture or GPU memory byte is left behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Texture.h"
#include "support/image/ImageTest.h"

class IWin32GraphicsDevice;

class GraphicsTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64; // window, and the default render target unless a test asks for another size

    GraphicsTest() = default;
    GraphicsTest(int targetWidth, int targetHeight) : targetWidth_(targetWidth), targetHeight_(targetHeight) {}

    void SetUp() override;
    void TearDown() override;

    IWin32GraphicsDevice* device() const;
    // Binds the default render target for drawing, with a clear of the given colour.
    void beginDefaultTarget(float r, float g, float b, float a = 1.0f);
    // The default render target's colour, top row first.
    testsupport::Image readDefaultTarget();
    // Draws the texture over the whole default target through
    // "draw2dtex_noblend" (no blending) and reads the result back.
    testsupport::Image drawFullScreen(CTexture* texture, float u0 = 0, float v0 = 1, float u1 = 1, float v1 = 0);
    // Reads a target's resolved colour (its main framebuffer).
    testsupport::Image readTarget(CRenderTarget* target);
    // An RGBA8 texture with these pixels (top row first), nearest filtering.
    CTexture* makeTexture(const char* name, int width, int height, const std::vector<std::uint32_t>& rgba,
                          std::uint32_t format = kPixelFormatRgba8);
    unsigned glError();

    std::int32_t gpuBytesBefore_ = 0;
    int targetWidth_ = kSize;
    int targetHeight_ = kSize;
};

// A pixel as it lies in memory: red, green, blue, alpha bytes.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 255)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// 2D vertices of the built-in layouts (positions in clip space).
struct FlatVertex {
    float x, y, z;
    std::uint8_t rgba[4];
};
struct TexVertex {
    float x, y, z;
    float u, v;
    std::uint8_t rgba[4];
};

// A quad from (x0, y0) to (x1, y1) in clip space, corners counter-clockwise
// from the bottom left; texture coordinates u0..u1 and v0 at the bottom,
// v1 at the top (the image's first row is at v = 0, drawn at the top).
std::array<TexVertex, 4> texQuad(float x0, float y0, float x1, float y1, float u0 = 0, float v0 = 1, float u1 = 1,
                                 float v1 = 0, std::array<std::uint8_t, 4> rgba = {255, 255, 255, 255});
std::array<FlatVertex, 4> flatQuad(float x0, float y0, float x1, float y1, std::array<std::uint8_t, 4> rgba);
extern const std::uint16_t kQuadFan[4];
