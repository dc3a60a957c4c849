// Textures of the formats callers upload: compressed, colour-index, packed
// 16-bit; layers, samplers and wrap modes.
#include <GL/glew.h>

#include <cstring>

#include "GraphicsTestFixture.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/Win32Texture.h"

namespace {

// Passed to matchesExpectedImage together with a short image name, so the expected images of these
// tests are looked up under one folder.
const char* kTextureFolder = "SystemLayer/graphics";

// Textures drawn over the whole default target (drawFullScreen: no
// blending; the layers made here sample the nearest texels).
class TextureDrawTest : public GraphicsTest {
protected:
    // Builds a one-layer texture. The description starts zeroed, so fields not set here stay 0.
    // Nearest filtering matters because the tests stretch a few texels over the whole target:
    // linear filtering would mix neighbours, and the pixel probes would read blends. The result
    // can be null, so callers assert on it first, and they hand it back with releaseTexture.
    CTexture* makeLayer(const char* name, std::uint32_t format, std::uint32_t width, std::uint32_t height)
    {
        TextureLayerDesc layer{};
        layer.width = width;
        layer.height = height;
        layer.format = format;
        layer.minFilter = kFilterNearest;
        layer.magFilter = kFilterNearest;
        return createColorTexture(name, &layer, 1);
    }
};

// Compares four bytes in R, G, B, A order, each channel on its own, so a failure shows which
// channel is off. Callers widen the tolerance for block-compressed and packed 16-bit formats.
void expectColour(const std::uint8_t* p, int r, int g, int b, int a, int tolerance = 1)
{
    EXPECT_NEAR(p[0], r, tolerance);
    EXPECT_NEAR(p[1], g, tolerance);
    EXPECT_NEAR(p[2], b, tolerance);
    EXPECT_NEAR(p[3], a, tolerance);
}

// One DXT1 block: two 5:6:5 colours and sixteen 2-bit indices, row by row.
void dxt1Block(std::uint8_t* out, std::uint16_t color0, std::uint16_t color1, const std::uint8_t rows[4])
{
    // Both colours go low byte first: 0xF800 is stored as 00 F8. The order of the two also selects
    // the decoding. With color0 numerically greater than color1, as in the calls below, indices 2
    // and 3 are blends; otherwise index 3 would stand for black.
    out[0] = static_cast<std::uint8_t>(color0);
    out[1] = static_cast<std::uint8_t>(color0 >> 8);
    out[2] = static_cast<std::uint8_t>(color1);
    out[3] = static_cast<std::uint8_t>(color1 >> 8);
    // One byte per row, two bits per texel, the leftmost texel in the lowest bits. 0x55 is 01 01
    // 01 01, a whole row of index 1.
    std::memcpy(out + 4, rows, 4);
}

} // namespace

TEST(TextureSizes, StagingSizesFollowTheFormat)
{
    // DXT1 takes 8 bytes per 4×4 block: 64 × 64 blocks × 8 = 32768. DXT5 takes 16 bytes per block,
    // hence twice that.
    EXPECT_EQ(surfaceStagingSize(kPixelFormatDxt1, 256, 256), 32768u);
    EXPECT_EQ(surfaceStagingSize(kPixelFormatRgba8, 256, 256), 262144u);
    EXPECT_EQ(surfaceStagingSize(kPixelFormatDxt5, 256, 256), 65536u);
    // Compressed images smaller than a block still take whole 4×4 blocks.
    EXPECT_EQ(surfaceStagingSize(kPixelFormatDxt1, 2, 2), 8u);
    EXPECT_EQ(surfaceStagingSize(kPixelFormatDxt3, 1, 1), 16u);
    // Width rounds up to whole blocks: 6 texels need two blocks, 2 × 8 = 16 bytes.
    EXPECT_EQ(surfaceStagingSize(kPixelFormatDxt1, 6, 4), 16u);
    // Indices alone are counted, one byte per texel. A palette of 256 four-byte colours would have
    // added 1024.
    EXPECT_EQ(surfaceStagingSize(kPixelFormatIndex8, 16, 16), 256u);
    // Two texels share a byte: 256 / 2 = 128.
    EXPECT_EQ(surfaceStagingSize(kPixelFormatIndex4, 16, 16), 128u);
    EXPECT_EQ(surfaceStagingSize(kPixelFormatRgb565, 4, 4), 32u);
    EXPECT_EQ(surfaceStagingSize(kPixelFormatRgba16F, 4, 4), 128u);
    // An unknown format yields size 0 rather than a guess from the dimensions.
    EXPECT_EQ(surfaceStagingSize(99, 4, 4), 0u);
}

TEST_F(TextureDrawTest, S3tcTextureDrawsItsBlocks)
{
    CTexture* texture = makeLayer("dxt1", kPixelFormatDxt1, 8, 8);
    ASSERT_NE(texture, nullptr);
    // The pointer leads to staging memory that is filled before unlockLayer. An 8×8 DXT1 image is
    // 2 × 2 blocks, so 32 bytes may be written.
    auto* blocks = static_cast<std::uint8_t*>(texture->lockLayer(0, kLockWrite));
    ASSERT_NE(blocks, nullptr);
    const std::uint8_t rows[4] = {0x00, 0x55, 0xAA, 0xFF}; // rows of index 0, 1, 2, 3
    const std::uint8_t solid[4] = {0, 0, 0, 0};
    // Blocks lie left to right, then top to bottom: offset 8 is the top right block and offset 16
    // the bottom left. In the first block, index 2 is two thirds red and index 3 two thirds blue.
    dxt1Block(blocks + 0, 0xF800, 0x001F, rows);  // red over blue, with the two blends between
    dxt1Block(blocks + 8, 0x07E0, 0x0000, solid); // green
    dxt1Block(blocks + 16, 0xFFFF, 0x0000, solid); // white
    dxt1Block(blocks + 24, 0xFFE0, 0x0000, solid); // yellow
    texture->unlockLayer(0);
    const testsupport::Image image = drawFullScreen(texture);
    // The stored image covers the whole picture, including the blended rows and the yellow block,
    // which the single probes below do not touch.
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, kTextureFolder, "s3tc"));
    expectColour(image.pixel(4, 1), 255, 0, 0, 255, 8);
    expectColour(image.pixel(4, 12), 0, 0, 255, 255, 8);
    expectColour(image.pixel(40, 4), 0, 255, 0, 255, 8);
    expectColour(image.pixel(4, 40), 255, 255, 255, 255, 8);
    releaseTexture(&texture);
}

TEST_F(TextureDrawTest, S3tcImageSmallerThanABlockUploadsOneBlock)
{
    CTexture* texture = makeLayer("dxt1small", kPixelFormatDxt1, 2, 2);
    ASSERT_NE(texture, nullptr);
    auto* block = static_cast<std::uint8_t*>(texture->lockLayer(0, kLockWrite));
    ASSERT_NE(block, nullptr);
    IWin32Surface* surface = nativeTexture(texture)->layerNativeSurface(0);
    // Four texels at half a byte would be 2 bytes, but the staging area must hold the complete
    // 8-byte block that dxt1Block writes.
    EXPECT_EQ(surface->stagedSize(), 8u);
    // 0x04 is 00 00 01 00 in bits: the lowest pair gives texel 0 index 0, the next pair gives
    // texel 1 index 1. The remaining columns and rows are padding outside the 2×2 image.
    const std::uint8_t rows[4] = {0x04, 0x04, 0, 0}; // the 2×2 corner: red, blue / red, blue
    dxt1Block(block, 0xF800, 0x001F, rows);
    texture->unlockLayer(0);
    // OpenGL rejects a compressed upload whose byte count does not fit its dimensions, so a
    // wrongly rounded size would show here as an error.
    EXPECT_EQ(glError(), 0u);
    const testsupport::Image image = drawFullScreen(texture);
    expectColour(image.pixel(8, 8), 255, 0, 0, 255, 8);
    expectColour(image.pixel(48, 8), 0, 0, 255, 255, 8);
    releaseTexture(&texture);
}

TEST_F(TextureDrawTest, ColourIndexTextureUploadsOnceBothPixelsAndPaletteAreIn)
{
    CTexture* texture = makeLayer("index8", kPixelFormatIndex8, 4, 4);
    ASSERT_NE(texture, nullptr);
    IWin32Surface* surface = nativeTexture(texture)->layerNativeSurface(0);

    // Palette first: nothing can be uploaded before the pixels.
    auto* palette = static_cast<std::uint32_t*>(texture->lockPalette(0));
    ASSERT_NE(palette, nullptr);
    // Every entry gets a defined colour before the five special cases, so a wrong index shows up
    // as black and not as leftover memory.
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = 0x000000FFu; // opaque black
    palette[1] = 0xFF0000FFu;     // r·2^24 + g·2^16 + b·2^8 + a: red
    palette[2] = 0x00FF00FFu;     // green
    palette[3] = 0x0000FFFFu;     // blue
    palette[4] = 0xFFFFFF00u;     // white, transparent
    texture->unlockPalette(0);
    // The palette is complete but has to wait: its state stops at unlocked because the pixels have
    // not been staged yet.
    EXPECT_EQ(surface->paletteState(), kStageUnlocked);
    EXPECT_EQ(surface->pixelState(), kStageNone);

    auto* indices = static_cast<std::uint8_t*>(texture->lockLayer(0, kLockWrite));
    ASSERT_NE(indices, nullptr);
    // Four 2×2 quadrants using indices 1 to 4, so each palette colour covers a quarter of the
    // target.
    const std::uint8_t pattern[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    std::memcpy(indices, pattern, sizeof pattern);
    texture->unlockLayer(0);
    // Unlocking the pixels supplies the missing half, and this one call moves both the pixels and
    // the waiting palette to uploaded.
    EXPECT_EQ(surface->pixelState(), kStageUploaded);
    EXPECT_EQ(surface->paletteState(), kStageUploaded);

    const testsupport::Image image = drawFullScreen(texture);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, kTextureFolder, "colour_index"));
    expectColour(image.pixel(8, 8), 255, 0, 0, 255, 2);
    expectColour(image.pixel(40, 8), 0, 255, 0, 255, 2);
    expectColour(image.pixel(8, 40), 0, 0, 255, 255, 2);
    expectColour(image.pixel(40, 40), 0, 0, 0, 255); // alpha 0: dropped by the alpha test
    releaseTexture(&texture);
}

TEST_F(TextureDrawTest, FourBitIndexTextureIsExpandedAndUploaded)
{
    CTexture* texture = makeLayer("index4", kPixelFormatIndex4, 4, 2);
    ASSERT_NE(texture, nullptr);
    // Four colours are given and the other twelve entries are zero. Index 0 is opaque black, so it
    // can be told by its alpha from an entry left unset.
    const std::uint32_t palette[16] = {0x000000FFu, 0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu};
    auto* indices = static_cast<std::uint8_t*>(texture->lockLayer(0, kLockWrite));
    ASSERT_NE(indices, nullptr);
    // Two pixels a byte, the first in the low nibble: row 0 = 1 2 1 2, row 1 = 3 3 0 0.
    const std::uint8_t packed[4] = {0x21, 0x21, 0x33, 0x00};
    std::memcpy(indices, packed, sizeof packed);
    texture->unlockLayer(0);
    // The reverse order of the 8-bit test: pixels are already unlocked when the palette arrives,
    // so setting the palette has to complete the texture.
    texture->setPalette(0, 16, palette);
    const testsupport::Image image = drawFullScreen(texture);
    // The probes tell the nibble order apart: byte 0x21 must give index 1 (red) first and index 2
    // (green) second. Swapped nibbles would exchange the two colours.
    expectColour(image.pixel(4, 8), 255, 0, 0, 255, 2);
    expectColour(image.pixel(20, 8), 0, 255, 0, 255, 2);
    expectColour(image.pixel(4, 40), 0, 0, 255, 255, 2);
    expectColour(image.pixel(40, 40), 0, 0, 0, 255, 2);
    releaseTexture(&texture);
}

TEST_F(TextureDrawTest, PackedSixteenBitFormatsUploadTheirChannels)
{
    struct Case {
        std::uint32_t format;
        std::uint16_t pixel;
        int r, g, b;
    };
    // The formats with alpha also need their alpha bits set, since a texel of alpha 0 is dropped
    // when drawn: 0x0F0F has F in green and in alpha, and 0x07C1 is the green field 0x07C0 plus
    // alpha bit 1.
    const Case cases[] = {
        {kPixelFormatRgb565, 0xF800, 255, 0, 0},
        {kPixelFormatBgr565, 0x001F, 255, 0, 0}, // blue in the high field: swapped before the upload
        {kPixelFormatBgr565, 0xF800, 0, 0, 255},
        {kPixelFormatRgba4, 0x0F0F, 0, 255, 0},  // 4_4_4_4: red in the top nibble
        {kPixelFormatRgb5A1, 0x07C1, 0, 255, 0}, // 5_5_5_1: green in bits 6-10
    };
    for (const Case& c : cases) {
        CTexture* texture = makeLayer("packed", c.format, 2, 2);
        ASSERT_NE(texture, nullptr);
        auto* pixels = static_cast<std::uint16_t*>(texture->lockLayer(0, kLockWrite));
        ASSERT_NE(pixels, nullptr);
        // All four texels are equal, so the probe near the middle does not depend on which texel
        // the sampling picks there.
        for (int i = 0; i < 4; ++i)
            pixels[i] = c.pixel;
        texture->unlockLayer(0);
        EXPECT_EQ(glError(), 0u) << c.format;
        const testsupport::Image image = drawFullScreen(texture);
        expectColour(image.pixel(32, 32), c.r, c.g, c.b, 255, 9);
        releaseTexture(&texture);
    }
}

TEST_F(TextureDrawTest, ClampAndMirrorClampWrapModes)
{
    const std::uint32_t r = rgba(255, 0, 0), g = rgba(0, 255, 0), b = rgba(0, 0, 255), w = rgba(255, 255, 255);
    CTexture* texture = makeTexture("wrap", 2, 2, {r, g, b, w});
    ASSERT_NE(texture, nullptr);
    texture->setWrapS(kWrapClamp);
    texture->setWrapT(kWrapClamp);
    // Coordinates run from -1 to 2, which puts the image in the middle third with one image width
    // of wrapped area on each side.
    const testsupport::Image clamped = drawFullScreen(texture, -1, 2, 2, -1);
    EXPECT_TRUE(testsupport::matchesExpectedImage(clamped, kTextureFolder, "wrap_clamp"));
    // The same texture is drawn again without a new lock or upload, so a changed wrap mode must
    // take effect on the next draw.
    texture->setWrapS(kWrapMirrorClamp);
    texture->setWrapT(kWrapMirrorClamp);
    const testsupport::Image mirrored = drawFullScreen(texture, -1, 2, 2, -1);
    EXPECT_TRUE(testsupport::matchesExpectedImage(mirrored, kTextureFolder, "wrap_mirror_clamp"));
    // Left of the image: clamp repeats the edge texel, mirror clamp the mirrored image.
    expectColour(clamped.pixel(2, 30), 255, 0, 0, 255, 2);
    // On a target 64 pixels wide, pixel 2 lies near coordinate -0.88. Clamping takes it to 0, the
    // red texel; mirroring turns it into 0.88, the green one beside it.
    expectColour(mirrored.pixel(2, 30), 0, 255, 0, 255, 2);
    releaseTexture(&texture);
}

TEST_F(TextureDrawTest, LayersKeepTheirOwnSamplersAndReleaseThem)
{
    TextureLayerDesc layers[2]{};
    for (TextureLayerDesc& layer : layers) {
        layer.width = 4;
        layer.height = 2;
        layer.format = kPixelFormatRgba8;
        layer.minFilter = kFilterLinear;
        layer.magFilter = kFilterLinear;
    }
    // Different widths make it visible when a query or a returned row length belongs to the wrong
    // layer.
    layers[1].width = 8;
    CTexture* texture = createColorTexture("two", layers, 2);
    ASSERT_NE(texture, nullptr);
    // createColorTexture writes the row length back into the caller's descriptions. It counts
    // texels, not bytes: 4 for a width of 4, although an RGBA8 row takes 16 bytes.
    EXPECT_EQ(layers[0].rowLength, 4u);
    EXPECT_EQ(layers[1].rowLength, 8u);
    EXPECT_EQ(texture->getLayerCount(), 2u);
    EXPECT_EQ(texture->getWidth(1), 8u);
    // With two layers the valid indices are 0 and 1. Sizes asked beyond them read as 0 instead of
    // failing.
    EXPECT_EQ(texture->getWidth(2), 0u);
    EXPECT_EQ(texture->getHeight(5), 0u);
    EXPECT_FALSE(texture->isLayerValid(2, true));
    EXPECT_TRUE(texture->isLayerValid(1, true));
    IWin32Texture* native = nativeTexture(texture);
    const GLuint sampler0 = native->applySamplerSettings(0);
    const GLuint sampler1 = native->applySamplerSettings(1);
    EXPECT_NE(sampler0, sampler1);
    EXPECT_TRUE(glIsSampler(sampler0));
    texture->setMinFilter(1, kFilterNearest);
    // The setter's value has to reach the existing sampler object through this call. The query
    // below uses the earlier name sampler1, so a newly created sampler would not satisfy it.
    native->applySamplerSettings(1);
    GLint filter = 0;
    glGetSamplerParameteriv(sampler1, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    glGetSamplerParameteriv(sampler0, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    releaseTexture(&texture);
    // Releasing the texture must delete its samplers too; glIsSampler returns false for a deleted
    // name.
    EXPECT_FALSE(glIsSampler(sampler0));
    EXPECT_FALSE(glIsSampler(sampler1));
}

TEST_F(TextureDrawTest, AFailingLayerFailsTheTextureAndLeavesNothing)
{
    TextureLayerDesc layers[3]{};
    for (TextureLayerDesc& layer : layers) {
        layer.width = 4;
        layer.height = 4;
        layer.format = kPixelFormatRgba8;
    }
    // The bad layer sits in the middle, so a good one comes before it and must be undone when
    // creation fails.
    layers[1].kind = 5;
    EXPECT_EQ(createColorTexture("broken", layers, 3), nullptr);
    layers[1].kind = 0;
    // Now the last layer is the bad one, with two good layers ahead of it to clean up.
    layers[2].format = 99; // no such format
    EXPECT_EQ(createColorTexture("broken", layers, 3), nullptr);
    EXPECT_EQ(createColorTexture("none", layers, 0), nullptr);
    // Larger than the driver can hold.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    layers[2].format = kPixelFormatRgba8;
    // One row more than the driver's limit. The format is valid again, so the height alone makes
    // this creation fail.
    layers[2].height = static_cast<std::uint32_t>(largest) + 1;
    EXPECT_EQ(createColorTexture("huge", layers, 3), nullptr);
    // Only the device's own target textures remain.
    EXPECT_EQ(deviceObjectCount(DeviceObjectKind::Texture), 2);
    // Counted after all four failed creations, so a leftover from any of them would raise the
    // number.
    EXPECT_EQ(deviceObjectCount(DeviceObjectKind::Surface), 2);
}
