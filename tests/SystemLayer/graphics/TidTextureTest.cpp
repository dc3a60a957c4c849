// TID files made into device textures under Mesa: every format drawn and read
// back, twins of both byte orders and of swizzled and plain data alike.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GraphicsTestFixture.h"
#include "SystemLayer/graphics/TidTexture.h"
#include "support/TidWriter.h"

namespace {

using testsupport::buildTid;
using testsupport::TidFileLayout;
using testsupport::TidTextureLayout;

class TidTextureTest : public GraphicsTest {
protected:
    // Makes the texture from the file, draws it and releases it.
    testsupport::Image drawFile(const std::vector<std::uint8_t>& bytes)
    {
        CTexture* texture = nullptr;
        EXPECT_TRUE(tidCreateTexture("tid", {bytes.data(), bytes.size()}, &texture));
        if (!texture)
            return {};
        testsupport::Image image = drawFullScreen(texture);
        releaseTexture(&texture);
        return image;
    }
};

void expectTidColour(const std::uint8_t* p, int r, int g, int b, int a, int tolerance = 8)
{
    EXPECT_NEAR(p[0], r, tolerance);
    EXPECT_NEAR(p[1], g, tolerance);
    EXPECT_NEAR(p[2], b, tolerance);
    EXPECT_NEAR(p[3], a, tolerance);
}

void dxtColourBlock(std::vector<std::uint8_t>& out, std::uint16_t c0, std::uint16_t c1, std::uint32_t indices)
{
    for (std::uint32_t v : {std::uint32_t(c0), std::uint32_t(c0) >> 8, std::uint32_t(c1), std::uint32_t(c1) >> 8})
        out.push_back(static_cast<std::uint8_t>(v));
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<std::uint8_t>(indices >> (8 * k)));
}

TidTextureLayout compressed(const char* code, std::uint32_t flags, std::uint32_t size, std::vector<std::uint8_t> data)
{
    TidTextureLayout t;
    t.width = t.height = size;
    t.bits = 4;
    t.fourCC = code;
    t.formatFlags = flags;
    t.pixels = std::move(data);
    return t;
}

TEST_F(TidTextureTest, Dxt1TwinsUploadAndReadBackAlike)
{
    // 8x8: red over blue (rows of indices 0, 2, 3, 1), green, white, yellow.
    std::vector<std::uint8_t> blocks;
    dxtColourBlock(blocks, 0xF800, 0x001F, 0x55FFAA00u);
    dxtColourBlock(blocks, 0x07E0, 0x0000, 0);
    dxtColourBlock(blocks, 0xFFFF, 0x0000, 0);
    dxtColourBlock(blocks, 0xFFE0, 0x0000, 0);
    std::vector<testsupport::Image> images;
    for (bool bigEndian : {false, true}) {
        for (bool swizzled : {false, true}) {
            TidFileLayout layout;
            layout.extended = true, layout.bigEndian = bigEndian, layout.swizzled = swizzled;
            layout.textures = {compressed("DXT1", 0x4, 8, blocks)};
            images.push_back(drawFile(buildTid(layout)));
        }
    }
    const testsupport::Image& image = images[0];
    expectTidColour(image.pixel(4, 1), 255, 0, 0, 255);    // top rows of block 0: colour 0
    expectTidColour(image.pixel(4, 20), 85, 0, 170, 255);  // third row: index 3, a third of the way
    expectTidColour(image.pixel(4, 28), 0, 0, 255, 255);   // fourth row: index 1, colour 1
    expectTidColour(image.pixel(40, 4), 0, 255, 0, 255);   // block 1
    expectTidColour(image.pixel(4, 40), 255, 255, 255, 255); // block 2
    expectTidColour(image.pixel(40, 40), 255, 255, 0, 255);  // block 3
    for (const testsupport::Image& other : images)
        EXPECT_TRUE(other.rgba == image.rgba);
}

TEST_F(TidTextureTest, Dxt3AndDxt5CarryTheirAlpha)
{
    // DXT3: explicit 4-bit alpha 8 (136) everywhere; DXT5: both alpha endpoints 68.
    std::vector<std::uint8_t> dxt3(8, 0x88);
    dxtColourBlock(dxt3, 0x07E0, 0x07E0, 0);
    std::vector<std::uint8_t> dxt5 = {68, 68, 0, 0, 0, 0, 0, 0};
    dxtColourBlock(dxt5, 0x001F, 0x001F, 0);
    struct Case {
        const char* code;
        std::vector<std::uint8_t> block;
        int r, g, b, a;
    } cases[] = {{"DXT3", dxt3, 0, 255, 0, 136}, {"DXT5", dxt5, 0, 0, 255, 68}};
    for (const Case& c : cases) {
        TidFileLayout layout;
        layout.extended = true;
        layout.textures = {compressed(c.code, 0x4, 4, c.block)};
        testsupport::Image image = drawFile(buildTid(layout));
        expectTidColour(image.pixel(32, 32), c.r, c.g, c.b, c.a);
    }
}

TEST_F(TidTextureTest, UncompressedPalettedAndPvrtcTextures)
{
    // 32-bit A,R,G,B pixels: opaque red.
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout argb;
    argb.width = argb.height = 2;
    argb.bits = 32;
    for (int p = 0; p < 4; ++p)
        argb.pixels.insert(argb.pixels.end(), {0xFF, 0xFF, 0x00, 0x00});
    layout.textures = {argb};
    expectTidColour(drawFile(buildTid(layout)).pixel(32, 32), 255, 0, 0, 255);

    // 8-bit indices through a palette: colour 1 is green.
    layout = {};
    layout.extended = true;
    TidTextureLayout indexed;
    indexed.width = indexed.height = 2;
    indexed.bits = 8;
    indexed.pixels = {1, 1, 1, 1};
    indexed.palette.assign(256 * 4, 0);
    indexed.palette[4 + 1] = 0xFF;
    indexed.palette[4 + 3] = 0xFF;
    layout.textures = {indexed};
    expectTidColour(drawFile(buildTid(layout)).pixel(32, 32), 0, 255, 0, 255);

    // PVRTC (first generation, 4 bpp): opaque red A with weight 0 everywhere.
    std::vector<std::uint8_t> pvrtc;
    for (int b = 0; b < 4; ++b)
        pvrtc.insert(pvrtc.end(), {0, 0, 0, 0, 0x00, 0xFC, 0x00, 0x80});
    layout = {};
    layout.extended = true;
    layout.textures = {compressed("PV14", 0x8, 8, pvrtc)};
    expectTidColour(drawFile(buildTid(layout)).pixel(32, 32), 255, 0, 0, 255, 1);
}

TEST_F(TidTextureTest, RefusalsLeaveNoTextureBehind)
{
    CTexture* texture = nullptr;
    EXPECT_FALSE(tidCreateTexture(nullptr, {nullptr, 0}, &texture));
    TidFileLayout layout;
    TidTextureLayout rgb;
    rgb.width = rgb.height = 2;
    rgb.bits = 24;
    rgb.pixels.assign(12, 0);
    layout.textures = {rgb};
    std::vector<std::uint8_t> bytes = buildTid(layout);
    EXPECT_FALSE(tidCreateTexture("rgb", {bytes.data(), bytes.size()}, &texture));
    // Data cut short: the texture made for it is released again.
    layout = {};
    layout.extended = true;
    layout.textures = {compressed("DXT1", 0x4, 8, std::vector<std::uint8_t>(32, 0))};
    bytes = buildTid(layout);
    bytes.resize(bytes.size() - 4);
    EXPECT_FALSE(tidCreateTexture("cut", {bytes.data(), bytes.size()}, &texture));
    EXPECT_EQ(texture, nullptr);
}

} // namespace
