// Layer descriptions, Morton deswizzle and the per-format layer fills, on the
// CPU: every format of fixture files in both byte orders, both header kinds,
// swizzled and plain, must fill the same layer (32-bit twins share their pixel
// bytes: the byte order covers fields, not 32-bit pixel data).
#include "SystemLayer/graphics/TextureDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <vector>

#include "support/TidWriter.h"

namespace {

using testsupport::buildTid;
using testsupport::TidFileLayout;
using testsupport::TidTextureLayout;

TidFile descriptionView(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.data(), bytes.size()};
}

std::vector<std::uint8_t> sequence(std::size_t count, std::uint8_t start = 1)
{
    std::vector<std::uint8_t> v(count);
    std::iota(v.begin(), v.end(), start);
    return v;
}

TEST(Deswizzle, FloorLog2AndMortonIndex)
{
    EXPECT_EQ(floorLog2(0), -1);
    EXPECT_EQ(floorLog2(1), 0);
    EXPECT_EQ(floorLog2(7), 2);
    EXPECT_EQ(floorLog2(0x80000000u), 31);
    // x bits on odd positions, y bits on even ones.
    EXPECT_EQ(mortonIndex(1, 0, 4, 4), 2u);
    EXPECT_EQ(mortonIndex(0, 1, 4, 4), 1u);
    EXPECT_EQ(mortonIndex(3, 3, 4, 4), 15u);
    // 8x2: one shared bit, the rest of x above it.
    EXPECT_EQ(mortonIndex(5, 1, 8, 2), 11u);
    // 2x8: the rest of y above.
    EXPECT_EQ(mortonIndex(0, 5, 2, 8), 9u);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(mortonIndex(x, y, 16, 8), testsupport::referenceMorton(x, y, 16, 8));
}

TEST(Deswizzle, ElementOrder)
{
    // 4x4 of 32-bit elements numbered by their source position.
    std::vector<std::uint32_t> source(16);
    std::iota(source.begin(), source.end(), 0u);
    std::vector<std::uint32_t> out(16);
    ASSERT_TRUE(deswizzleMorton(reinterpret_cast<std::uint8_t*>(out.data()), out.size() * 4,
                                reinterpret_cast<const std::uint8_t*>(source.data()), source.size() * 4, 4, 4, 32));
    EXPECT_EQ(std::vector<std::uint32_t>(out.begin(), out.begin() + 4), (std::vector<std::uint32_t>{0, 2, 8, 10}));

    // 8x2 of bytes: element (5, 1) comes from position 11.
    std::vector<std::uint8_t> bytes = sequence(16, 0);
    std::vector<std::uint8_t> plain(16);
    ASSERT_TRUE(deswizzleMorton(plain.data(), plain.size(), bytes.data(), bytes.size(), 8, 2, 8));
    EXPECT_EQ(plain[1 * 8 + 5], 11);

    // A width that is not a power of two reads inside the padded order.
    std::vector<std::uint8_t> small(3 * 3);
    EXPECT_TRUE(deswizzleMorton(small.data(), small.size(), bytes.data(), 13, 3, 3, 8));
    EXPECT_FALSE(deswizzleMorton(small.data(), small.size(), bytes.data(), 12, 3, 3, 8));
    // Refusals: small buffers, odd element sizes.
    EXPECT_FALSE(deswizzleMorton(plain.data(), plain.size(), bytes.data(), 15, 8, 2, 8));
    EXPECT_FALSE(deswizzleMorton(plain.data(), 15, bytes.data(), bytes.size(), 8, 2, 8));
    EXPECT_FALSE(deswizzleMorton(plain.data(), plain.size(), bytes.data(), bytes.size(), 8, 2, 12));

    // Nibbles: 4x2, source nibble s = position; even nibbles are low halves.
    std::vector<std::uint8_t> nibbles = {0x10, 0x32, 0x54, 0x76};
    std::vector<std::uint8_t> rows(4, 0);
    ASSERT_TRUE(deswizzleMorton(rows.data(), rows.size(), nibbles.data(), nibbles.size(), 4, 2, 4));
    // Row 0: positions 0, 2, 4, 6; row 1: 1, 3, 5, 7.
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{0x20, 0x64, 0x31, 0x75}));
}

// One format's fixture: the texture (pixels in row order) and the layer it must fill.
struct FormatCase {
    const char* name;
    std::function<TidTextureLayout()> texture;
    std::uint32_t formatCode;
    std::function<std::vector<std::uint8_t>(const TidTextureLayout&)> expected;
    bool argb = false;
};

std::vector<std::uint8_t> same(const TidTextureLayout& t)
{
    return t.pixels;
}

TidTextureLayout plainTexture(std::uint32_t w, std::uint32_t h, std::uint32_t bits, std::size_t bytes)
{
    TidTextureLayout t;
    t.width = w, t.height = h, t.bits = bits;
    t.pixels = sequence(bytes);
    return t;
}

// 32-bit pixels written as given in both byte orders.
TidTextureLayout sharedPixelBytes(TidTextureLayout t)
{
    t.pixelsAsStored = true;
    return t;
}

TidTextureLayout compressedTexture(std::uint32_t w, std::uint32_t h, const char* code, std::uint32_t flags,
                                 std::size_t bytes)
{
    TidTextureLayout t = plainTexture(w, h, 4, bytes);
    t.fourCC = code;
    t.formatFlags = flags;
    return t;
}

// Red A over blue B, opaque, in each first-generation block; the modulation
// word varies so that the decoded layer shows the block order.
TidTextureLayout pvrtcTexture(const char* code, std::uint32_t w, std::uint32_t h)
{
    TidTextureLayout t = compressedTexture(w, h, code, 0x8, 0);
    bool twoBpp = code[3] == '2';
    std::size_t blocks = static_cast<std::size_t>(w / (twoBpp ? 8 : 4)) * (h / 4);
    bool second = code[2] == '2';
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint32_t modulation = static_cast<std::uint32_t>(i * 0x9E3779B1u);
        std::uint32_t colour = 0x80000000u | (31u << 16) | (31u << 10) | (second ? 0 : 0x8000u);
        for (int k = 0; k < 4; ++k)
            t.pixels.push_back(static_cast<std::uint8_t>(modulation >> (8 * k)));
        for (int k = 0; k < 4; ++k)
            t.pixels.push_back(static_cast<std::uint8_t>(colour >> (8 * k)));
    }
    return t;
}

std::vector<FormatCase> formatCases()
{
    return {
        {"32-bit", [] { return sharedPixelBytes(plainTexture(8, 4, 32, 8 * 4 * 4)); }, 6, same},
        {"32-bit A,R,G,B", [] { return sharedPixelBytes(plainTexture(4, 4, 32, 4 * 4 * 4)); }, 6,
         [](const TidTextureLayout& t) {
             std::vector<std::uint8_t> out = t.pixels;
             for (std::size_t i = 0; i < out.size(); i += 4)
                 std::rotate(out.begin() + i, out.begin() + i + 1, out.begin() + i + 4);
             return out;
         },
         true},
        {"8-bit", [] { return plainTexture(16, 8, 8, 16 * 8); }, 17, same},
        {"4-bit", [] { return plainTexture(8, 4, 4, 8 * 4 / 2); }, 19, same},
        {"16-bit", [] { return plainTexture(4, 8, 16, 4 * 8 * 2); }, 16,
         [](const TidTextureLayout& t) {
             // Each pixel's two bytes land swapped.
             std::vector<std::uint8_t> out = t.pixels;
             for (std::size_t i = 0; i < out.size(); i += 2)
                 std::swap(out[i], out[i + 1]);
             return out;
         }},
        {"16-bit A,R,G,B", [] { return plainTexture(4, 4, 16, 4 * 4 * 2); }, 16,
         [](const TidTextureLayout& t) {
             std::vector<std::uint8_t> out;
             for (std::size_t i = 0; i < t.pixels.size(); i += 2) {
                 std::uint16_t v = static_cast<std::uint16_t>(t.pixels[i] | (t.pixels[i + 1] << 8));
                 v = static_cast<std::uint16_t>((v >> 1) | (v << 15));
                 out.push_back(static_cast<std::uint8_t>(v >> 8));
                 out.push_back(static_cast<std::uint8_t>(v));
             }
             return out;
         },
         true},
        {"DXT1", [] { return compressedTexture(64, 64, "DXT1", 0x4, 16 * 16 * 8); }, 16777217, same},
        {"DXT3", [] { return compressedTexture(16, 8, "DXT3", 0x4, 4 * 2 * 16); }, 16777219, same},
        {"DXT5", [] { return compressedTexture(8, 16, "DXT5", 0x4, 2 * 4 * 16); }, 16777221, same},
    };
}

std::vector<std::uint8_t> fill(const std::vector<std::uint8_t>& bytes, std::uint32_t i, TidLayerPlan* planOut = nullptr)
{
    TidFile file = descriptionView(bytes);
    TidLayerPlan plan;
    EXPECT_TRUE(tidDescribeLayer(file, i, &plan));
    EXPECT_TRUE(tidLayerFitsFile(file, i, plan));
    std::vector<std::uint8_t> layer(tidLayerStagingSize(plan), 0xCD);
    EXPECT_TRUE(tidFillLayer(file, i, plan, plan.width, layer.data(), layer.size()));
    if (planOut)
        *planOut = plan;
    return layer;
}

TEST(TextureLayers, EveryFormatFillsTheSameLayerFromEveryTwin)
{
    for (const FormatCase& c : formatCases()) {
        TidTextureLayout texture = c.texture();
        std::vector<std::uint8_t> expected = c.expected(texture);
        for (bool bigEndian : {false, true}) {
            for (bool extended : {false, true}) {
                for (bool swizzled : {false, true}) {
                    if (!extended && !texture.fourCC.empty())
                        continue; // compressed formats need the extended description
                    SCOPED_TRACE(testing::Message() << c.name << ", big-endian " << bigEndian << ", extended "
                                                    << extended << ", swizzled " << swizzled);
                    TidFileLayout layout;
                    layout.bigEndian = bigEndian, layout.extended = extended, layout.swizzled = swizzled;
                    layout.argb = c.argb;
                    layout.textures = {texture};
                    TidLayerPlan plan;
                    std::vector<std::uint8_t> layer = fill(buildTid(layout), 0, &plan);
                    EXPECT_EQ(plan.formatCode, c.formatCode);
                    if (c.argb && swizzled && texture.bits == 32)
                        EXPECT_EQ(layer, texture.pixels); // swizzled copies are not reordered
                    else
                        EXPECT_EQ(layer, expected);
                }
            }
        }
    }
}

TEST(TextureLayers, ThirtyTwoBitPixelsKeepTheirFileBytesAndOnlyPlainArgbDataMoves)
{
    // 2x2 pixels in row order, their bytes as they stand in the file.
    const std::vector<std::uint8_t> stored = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                              0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00};
    // A, R, G, B moved to R, G, B, A: the first byte of each pixel goes last.
    const std::vector<std::uint8_t> moved = {0x22, 0x33, 0x44, 0x11, 0x66, 0x77, 0x88, 0x55,
                                             0xAA, 0xBB, 0xCC, 0x99, 0xEE, 0xFF, 0x00, 0xDD};
    struct Case {
        bool bigEndian, argb, swizzled;
        const std::vector<std::uint8_t>& expected;
    } cases[] = {
        {false, false, false, stored}, {true, false, false, stored}, {false, false, true, stored},
        {true, false, true, stored},   {false, true, false, moved},  {true, true, false, moved},
        {false, true, true, stored},   {true, true, true, stored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "big-endian " << c.bigEndian << ", A,R,G,B " << c.argb << ", swizzled "
                                        << c.swizzled);
        TidTextureLayout t;
        t.width = t.height = 2, t.bits = 32, t.pixels = stored, t.pixelsAsStored = true;
        TidFileLayout layout;
        layout.bigEndian = c.bigEndian, layout.argb = c.argb, layout.swizzled = c.swizzled;
        layout.textures = {t};
        EXPECT_EQ(fill(buildTid(layout), 0), c.expected);
    }
}

TEST(TextureLayers, DescriptionWords)
{
    TidFileLayout layout;
    layout.extended = true;
    layout.linear = true;
    layout.textures = {compressedTexture(8, 8, "DXT5", 0x4, 64), plainTexture(2, 2, 32, 16),
                     compressedTexture(8, 8, "PV14", 0x8, 32)};
    layout.textures[1].mipCount = 1;
    layout.textures[0].mipCount = 0;
    std::vector<std::uint8_t> bytes = buildTid(layout);
    TidLayerPlan plan;
    ASSERT_TRUE(tidDescribeLayer(descriptionView(bytes), 0, &plan));
    EXPECT_EQ(plan.width, 8u);
    EXPECT_EQ(plan.mipCount, 1u);
    EXPECT_EQ(plan.formatCode, kTidDeviceFormatDxt5);
    EXPECT_EQ(plan.dataSize, 64u);
    EXPECT_EQ(plan.filter, 1u);
    ASSERT_TRUE(tidDescribeLayer(descriptionView(bytes), 1, &plan));
    EXPECT_EQ(plan.formatCode, kTidDeviceFormatRgba8);
    EXPECT_EQ(plan.dataSize, 0u);
    ASSERT_TRUE(tidDescribeLayer(descriptionView(bytes), 2, &plan));
    EXPECT_EQ(plan.formatCode, kTidDeviceFormatRgba8);
    EXPECT_EQ(plan.dataSize, 32u);
    EXPECT_EQ(tidLayerStagingSize(plan), 8u * 8 * 4);
    EXPECT_FALSE(tidDescribeLayer(descriptionView(bytes), 3, &plan));

    // 24-bit textures have no device format.
    layout.textures = {plainTexture(2, 2, 24, 12)};
    bytes = buildTid(layout);
    EXPECT_FALSE(tidDescribeLayer(descriptionView(bytes), 0, &plan));
}

TEST(TextureLayers, PalettesOfFourAndEightBitTextures)
{
    for (std::uint32_t bits : {4u, 8u}) {
        for (bool argb : {false, true}) {
            TidFileLayout layout;
            layout.extended = true;
            layout.argb = argb;
            TidTextureLayout t = plainTexture(4, 4, bits, bits == 4 ? 8 : 16);
            std::uint32_t colours = bits == 4 ? 16 : 256;
            t.palette = sequence(colours * 4, 0);
            layout.textures = {t};
            std::vector<std::uint8_t> bytes = buildTid(layout);
            TidLayerPlan plan;
            ASSERT_TRUE(tidDescribeLayer(descriptionView(bytes), 0, &plan));
            ASSERT_EQ(tidPaletteColourCount(plan), colours);
            std::vector<std::uint32_t> entries(colours, 0xDEADBEEF);
            tidFillPalette(descriptionView(bytes), 0, entries.data(), colours);
            // Colour 1 is bytes 4, 5, 6, 7.
            EXPECT_EQ(entries[1], argb ? 0x05060704u : 0x04050607u);
            EXPECT_EQ(entries[colours - 1] & 0xFF, (argb ? colours * 4 - 4 : colours * 4 - 1) & 0xFF);
        }
    }
    // A palette cut by the end of the file leaves the missing entries as they were.
    TidFileLayout layout;
    layout.extended = true;
    TidTextureLayout t = plainTexture(2, 2, 8, 4);
    layout.textures = {t};
    std::vector<std::uint8_t> bytes = buildTid(layout);
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 136);
    std::vector<std::uint32_t> entries(256, 7);
    tidFillPalette(descriptionView(cut), 0, entries.data(), 256);
    EXPECT_EQ(entries[2], 7u);
}

TEST(TextureLayers, PvrtcDecodesAndSwizzledTwinsMatch)
{
    struct Case {
        const char* code;
        std::uint32_t width;
    } cases[] = {{"PV14", 16}, {"PV12", 32}, {"PV24", 16}, {"PV22", 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TidTextureLayout t = pvrtcTexture(c.code, c.width, 16);
        std::vector<std::vector<std::uint8_t>> layers;
        for (bool swizzled : {false, true}) {
            for (bool bigEndian : {false, true}) {
                TidFileLayout layout;
                layout.extended = true, layout.swizzled = swizzled, layout.bigEndian = bigEndian;
                layout.textures = {t};
                layers.push_back(fill(buildTid(layout), 0));
            }
        }
        ASSERT_EQ(layers[0].size(), c.width * 16u * 4);
        for (const auto& layer : layers)
            EXPECT_EQ(layer, layers[0]);
        // Every colour is red over blue, so each texel is a mix of the two:
        // floor(255 (8 - w) / 8) red and floor(255 w / 8) blue.
        for (std::size_t p = 0; p < layers[0].size(); p += 4) {
            ASSERT_EQ(layers[0][p + 1], 0);
            bool mix = false;
            for (int w = 0; w <= 8; ++w)
                mix = mix || (layers[0][p] == 255 * (8 - w) / 8 && layers[0][p + 2] == 255 * w / 8);
            ASSERT_TRUE(mix) << int(layers[0][p]) << ", " << int(layers[0][p + 2]);
            ASSERT_EQ(layers[0][p + 3], 255);
        }
    }
    // Hand-worked texels: PV14 with block 0's weights 0 and the others' 8.
    TidTextureLayout t = pvrtcTexture("PV14", 8, 8);
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 4; ++b)
            t.pixels[static_cast<std::size_t>(k) * 8 + b] = k == 0 ? 0x00 : 0xFF;
    TidFileLayout layout;
    layout.extended = true;
    layout.textures = {t};
    std::vector<std::uint8_t> layer = fill(buildTid(layout), 0);
    // Block 0 (weight 0) shows colour A, block 1 (weight 8) colour B.
    auto texel = [&](int x, int y) {
        std::size_t at = static_cast<std::size_t>(y * 8 + x) * 4;
        return std::vector<int>(layer.begin() + static_cast<std::ptrdiff_t>(at),
                                layer.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    EXPECT_EQ(texel(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(texel(2, 2), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(texel(4, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(texel(7, 7), (std::vector<int>{0, 0, 255, 255}));
}

TEST(TextureLayers, SeveralTexturesFillTheirOwnLayers)
{
    TidFileLayout layout;
    layout.extended = true;
    layout.textures = {plainTexture(4, 4, 32, 64), plainTexture(2, 2, 32, 16)};
    layout.textures[1].pixels = sequence(16, 100);
    std::vector<std::uint8_t> bytes = buildTid(layout);
    EXPECT_EQ(fill(bytes, 1), sequence(16, 100));
    EXPECT_EQ(fill(bytes, 0), sequence(64));
}

TEST(TextureLayers, SizesTheFileCannotHoldAreRefusedBeforeAnyLayerIsMade)
{
    // Every format's data is exactly what its size calls for: one byte less
    // no longer fits.
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.name);
        TidFileLayout layout;
        layout.extended = !c.texture().fourCC.empty();
        layout.textures = {c.texture()};
        std::vector<std::uint8_t> bytes = buildTid(layout);
        TidLayerPlan plan;
        ASSERT_TRUE(tidDescribeLayer(descriptionView(bytes), 0, &plan));
        EXPECT_TRUE(tidLayerFitsFile(descriptionView(bytes), 0, plan));
        bytes.pop_back();
        EXPECT_FALSE(tidLayerFitsFile(descriptionView(bytes), 0, plan));
    }
    // A damaged size far beyond the data, and one whose byte count overflows.
    for (std::uint32_t size : {4096u, 0xFFFFFFFFu}) {
        TidFileLayout layout;
        layout.textures = {plainTexture(size, size, 32, 16)};
        std::vector<std::uint8_t> bytes = buildTid(layout);
        TidLayerPlan plan;
        ASSERT_TRUE(tidDescribeLayer(descriptionView(bytes), 0, &plan));
        EXPECT_FALSE(tidLayerFitsFile(descriptionView(bytes), 0, plan)) << size;
    }
}

TEST(TextureLayers, DamagedSourcesFail)
{
    TidFileLayout layout;
    layout.extended = true;
    layout.textures = {compressedTexture(16, 16, "DXT1", 0x4, 128)};
    std::vector<std::uint8_t> bytes = buildTid(layout);
    TidLayerPlan plan;
    ASSERT_TRUE(tidDescribeLayer(descriptionView(bytes), 0, &plan));
    std::vector<std::uint8_t> layer(tidLayerStagingSize(plan));
    // Cut inside the data: the image data size no longer fits.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(tidFillLayer(descriptionView(cut), 0, plan, 16, layer.data(), layer.size()));
    // A layer smaller than the data.
    EXPECT_FALSE(tidFillLayer(descriptionView(bytes), 0, plan, 16, layer.data(), layer.size() - 1));
    // Swizzled and cut: the deswizzle would read past the end.
    layout.swizzled = true;
    bytes = buildTid(layout);
    cut.assign(bytes.begin(), bytes.end() - 8);
    EXPECT_FALSE(tidFillLayer(descriptionView(cut), 0, plan, 16, layer.data(), layer.size()));
    EXPECT_TRUE(tidFillLayer(descriptionView(bytes), 0, plan, 16, layer.data(), layer.size()));

    // 16-bit pixels cut short, and 32-bit rows longer than the layer.
    layout = {};
    layout.textures = {plainTexture(4, 4, 16, 32)};
    bytes = buildTid(layout);
    ASSERT_TRUE(tidDescribeLayer(descriptionView(bytes), 0, &plan));
    layer.assign(tidLayerStagingSize(plan), 0);
    cut.assign(bytes.begin(), bytes.end() - 2);
    EXPECT_FALSE(tidFillLayer(descriptionView(cut), 0, plan, 4, layer.data(), layer.size()));
    EXPECT_FALSE(tidFillLayer(descriptionView(bytes), 0, plan, 8, layer.data(), layer.size()));
    EXPECT_TRUE(tidFillLayer(descriptionView(bytes), 0, plan, 4, layer.data(), layer.size()));
}

} // namespace
