// PVRTC decoding checked against blocks whose colours are worked out by hand
// from the format's description.
#include "Platform/Pvrtc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;

// One 8-byte block: modulation word, then colour word (both little-endian).
void putBlock(std::vector<std::uint8_t>& data, std::uint32_t modulation, std::uint32_t colour)
{
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<std::uint8_t>(modulation >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<std::uint8_t>(colour >> (8 * i)));
}

struct Image {
    std::uint32_t width;
    std::vector<std::uint8_t> rgba;
    Rgba at(std::uint32_t x, std::uint32_t y) const
    {
        const std::uint8_t* p = &rgba[(y * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

Image decode(PvrtcFormat format, const std::vector<std::uint8_t>& data, std::uint32_t width, std::uint32_t height)
{
    Image image{width, std::vector<std::uint8_t>(width * height * 4, 0xCD)};
    EXPECT_TRUE(pvrtcDecode(format, data.data(), data.size(), width, height, image.rgba.data(), image.rgba.size()));
    return image;
}

// Opaque colours of the first generation: A is R5 G5 B4 in bits 14-1 with
// bit 15 set, B is R5 G5 B5 in bits 30-16 with bit 31 set.
constexpr std::uint32_t kOpaqueRedA = 0x8000u | (31u << 10);
constexpr std::uint32_t kOpaqueGreenA = 0x8000u | (31u << 5);
constexpr std::uint32_t kOpaqueBlueA = 0x8000u | (15u << 1);
constexpr std::uint32_t kOpaqueBlackA = 0x8000u;
constexpr std::uint32_t kOpaqueBlueB = 0x80000000u | (31u << 16);

TEST(Pvrtc, FlatColourAndTheFourStandardWeights)
{
    // Four identical blocks: A red, B blue; every texel's weight from the word.
    struct Case {
        std::uint32_t modulation;
        Rgba expected;
    } cases[] = {
        {0x00000000u, {255, 0, 0, 255}},  // weight 0: colour A
        {0x55555555u, {159, 0, 96, 255}}, // weight 3/8: (255*5 + 4) / 8, (255*3 + 4) / 8
        {0xAAAAAAAAu, {96, 0, 159, 255}}, // weight 5/8
        {0xFFFFFFFFu, {0, 0, 255, 255}},  // weight 1: colour B
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data;
        for (int i = 0; i < 4; ++i)
            putBlock(data, c.modulation, kOpaqueRedA | kOpaqueBlueB);
        Image image = decode(PvrtcFormat::Pvrtc1Bpp4, data, 8, 8);
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                ASSERT_EQ(image.at(x, y), c.expected) << std::hex << c.modulation << " at " << x << "," << y;
    }
}

TEST(Pvrtc, PunchThroughModeHalvesAndClearsAlpha)
{
    // Texels 0..3 of each row take values 0, 1, 2, 3.
    std::uint32_t modulation = 0;
    for (int y = 0; y < 4; ++y)
        modulation |= (0u | (1u << 2) | (2u << 4) | (3u << 6)) << (8 * y);
    std::vector<std::uint8_t> data;
    putBlock(data, modulation, kOpaqueRedA | kOpaqueBlueB | 1u);
    Image image = decode(PvrtcFormat::Pvrtc1Bpp4, data, 4, 4);
    EXPECT_EQ(image.at(0, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.at(1, 1), (Rgba{128, 0, 128, 255}));
    EXPECT_EQ(image.at(2, 1), (Rgba{128, 0, 128, 0}));
    EXPECT_EQ(image.at(3, 1), (Rgba{0, 0, 255, 255}));
}

TEST(Pvrtc, TranslucentColoursWidenTheirBits)
{
    // A: alpha 5 (3 bits, then 10 of 15), red 15, green 8, blue 3 (3 bits).
    // B: alpha 7 (14 of 15), red 0, green 15, blue 1 (4 bits).
    std::uint32_t a = (5u << 12) | (15u << 8) | (8u << 4) | (3u << 1);
    std::uint32_t b = ((7u << 12) | (0u << 8) | (15u << 4) | 1u) << 16;
    for (std::uint32_t modulation : {0x00000000u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> data;
        putBlock(data, modulation, a | b);
        Image image = decode(PvrtcFormat::Pvrtc1Bpp4, data, 4, 4);
        if (modulation == 0) // red 31, green 17 (140), blue 13 (107), alpha 10 (170)
            EXPECT_EQ(image.at(2, 3), (Rgba{255, 140, 107, 170}));
        else // red 0, green 31, blue 2 (16), alpha 14 (238)
            EXPECT_EQ(image.at(2, 3), (Rgba{0, 255, 16, 238}));
    }
}

TEST(Pvrtc, BilinearUpscaleWrapsAroundTheEdges)
{
    // 2x2 blocks of colour A: red, green / blue, black; weight 0 everywhere.
    std::vector<std::uint8_t> data;
    putBlock(data, 0, kOpaqueRedA);
    putBlock(data, 0, kOpaqueGreenA);
    putBlock(data, 0, kOpaqueBlueA);
    putBlock(data, 0, kOpaqueBlackA);
    Image image = decode(PvrtcFormat::Pvrtc1Bpp4, data, 8, 8);
    // Texel 2,2 is block 0's centre.
    EXPECT_EQ(image.at(2, 2), (Rgba{255, 0, 0, 255}));
    // One texel right: 3/4 red, 1/4 green.
    EXPECT_EQ(image.at(3, 2), (Rgba{191, 64, 0, 255}));
    // Texel 0,0 lies between the centres of all four blocks (wrapped): 1/4 each.
    EXPECT_EQ(image.at(0, 0), (Rgba{64, 64, 64, 255}));
    // Texel 7,7: 9/16 black, 3/16 blue (right neighbour wrapped), 3/16 green
    // (lower neighbour wrapped), 1/16 red (both wrapped).
    EXPECT_EQ(image.at(7, 7), (Rgba{16, 48, 48, 255}));
}

TEST(Pvrtc, TwoBppDirectModeUsesOneBitATexel)
{
    std::vector<std::uint8_t> data;
    putBlock(data, 0x000000F0u | (1u << 31), kOpaqueRedA | kOpaqueBlueB);
    Image image = decode(PvrtcFormat::Pvrtc1Bpp2, data, 8, 4);
    EXPECT_EQ(image.at(3, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.at(4, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(image.at(7, 3), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(image.at(6, 3), (Rgba{255, 0, 0, 255}));
}

TEST(Pvrtc, TwoBppInterpolatedModesFillTheCheckerboard)
{
    // Stored texels (x + y even) all weight 0 except texel 2,0 (value 1 of the
    // packed list) with weight 8. A red, B blue.
    struct Case {
        const char* name;
        std::uint32_t modulation;
        std::uint32_t x, y;
        Rgba expected;
    } cases[] = {
        // four neighbours: (0 + 8 + 0 + 0 + 2) / 4 = 2
        {"all four, left of it", 0x0000000Cu, 1, 0, {191, 0, 64, 255}},
        {"all four, below it", 0x0000000Cu, 2, 1, {191, 0, 64, 255}},
        // bit 0 set, bit 20 clear: left and right only: (0 + 8 + 1) / 2 = 4
        {"horizontal, beside it", 0x0000000Du, 1, 0, {128, 0, 128, 255}},
        {"horizontal, below it", 0x0000000Du, 2, 1, {255, 0, 0, 255}},
        // bit 20 set: above and below only
        {"vertical, below it", 0x0010000Du, 2, 1, {128, 0, 128, 255}},
        {"vertical, beside it", 0x0010000Du, 1, 0, {255, 0, 0, 255}},
        // flag bits take their value's high bit: bits 1,0 = 1,0 is value 3
        {"flag bit repeats", 0x00000002u, 0, 0, {0, 0, 255, 255}},
        {"flag bit repeats, other", 0x00000001u, 0, 0, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data;
        putBlock(data, c.modulation, kOpaqueRedA | kOpaqueBlueB | 1u);
        Image image = decode(PvrtcFormat::Pvrtc1Bpp2, data, 8, 4);
        EXPECT_EQ(image.at(c.x, c.y), c.expected) << c.name;
    }
}

TEST(Pvrtc, SecondGenerationHardTransitionKeepsTheBlockColours)
{
    // Block 0 (hard, bit 15) red; the other three green. Second generation:
    // bit 31 makes both colours opaque, bit 15 is the hard flag.
    std::uint32_t opaque = 0x80000000u;
    std::uint32_t red = opaque | 0x8000u | (31u << 10);
    std::uint32_t green = opaque | (31u << 5);
    std::vector<std::uint8_t> data;
    putBlock(data, 0, red);
    putBlock(data, 0, green);
    putBlock(data, 0, green);
    putBlock(data, 0, green);
    Image image = decode(PvrtcFormat::Pvrtc2Bpp4, data, 8, 8);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            ASSERT_EQ(image.at(x, y), (Rgba{255, 0, 0, 255})) << x << "," << y;
    // Texel 4,2 of the next block still blends half of block 0's red.
    EXPECT_EQ(image.at(4, 2), (Rgba{128, 128, 0, 255}));
    EXPECT_EQ(image.at(6, 6), (Rgba{0, 255, 0, 255}));
}

TEST(Pvrtc, SecondGenerationOpacityFlagCoversBothColours)
{
    // Bit 31 clear: both colours translucent, whatever bit 15 says (there it
    // is the hard flag). A: alpha 5, red 15, green 8, blue 3; B: alpha 7, green 15, blue 1.
    std::uint32_t a = (5u << 12) | (15u << 8) | (8u << 4) | (3u << 1);
    std::uint32_t b = ((7u << 12) | (15u << 4) | 1u) << 16;
    std::vector<std::uint8_t> data;
    putBlock(data, 0x0000FF00u, a | b | 0x8000u);
    Image image = decode(PvrtcFormat::Pvrtc2Bpp4, data, 4, 4);
    EXPECT_EQ(image.at(0, 0), (Rgba{255, 140, 107, 170}));
    EXPECT_EQ(image.at(0, 1), (Rgba{0, 255, 16, 238}));
    // Bit 31 set: both opaque; A is then R5 G5 B4.
    data.clear();
    putBlock(data, 0x0000FF00u, 0x80000000u | (31u << 10) | (31u << 16));
    image = decode(PvrtcFormat::Pvrtc2Bpp4, data, 4, 4);
    EXPECT_EQ(image.at(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.at(0, 1), (Rgba{0, 0, 255, 255}));
}

TEST(Pvrtc, SecondGenerationTwoBpp)
{
    std::vector<std::uint8_t> data;
    putBlock(data, 0x0000FF00u, 0x80000000u | (31u << 10) | (31u << 16));
    Image image = decode(PvrtcFormat::Pvrtc2Bpp2, data, 8, 4);
    EXPECT_EQ(image.at(5, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.at(5, 1), (Rgba{0, 0, 255, 255}));
}

TEST(Pvrtc, SizesAndRefusals)
{
    EXPECT_EQ(pvrtcDataSize(PvrtcFormat::Pvrtc1Bpp4, 8, 8), 32u);
    EXPECT_EQ(pvrtcDataSize(PvrtcFormat::Pvrtc1Bpp2, 16, 8), 32u);
    EXPECT_EQ(pvrtcDataSize(PvrtcFormat::Pvrtc2Bpp4, 6, 3), 16u); // partial blocks round up
    EXPECT_EQ(pvrtcDataSize(PvrtcFormat::Pvrtc2Bpp2, 0, 8), 0u);
    std::vector<std::uint8_t> data(24);
    std::vector<std::uint8_t> out(8 * 8 * 4);
    EXPECT_FALSE(pvrtcDecode(PvrtcFormat::Pvrtc1Bpp4, data.data(), data.size(), 8, 8, out.data(), out.size()));
    data.resize(32);
    EXPECT_FALSE(pvrtcDecode(PvrtcFormat::Pvrtc1Bpp4, data.data(), data.size(), 8, 8, out.data(), out.size() - 1));
    EXPECT_FALSE(pvrtcDecode(PvrtcFormat::Pvrtc1Bpp4, data.data(), data.size(), 0, 8, out.data(), out.size()));
    EXPECT_TRUE(pvrtcDecode(PvrtcFormat::Pvrtc1Bpp4, data.data(), data.size(), 8, 8, out.data(), out.size()));
    // A partial block at the edge decodes (6x3 texels from 2x1 blocks).
    data.assign(16, 0);
    EXPECT_TRUE(pvrtcDecode(PvrtcFormat::Pvrtc1Bpp4, data.data(), data.size(), 6, 3, out.data(), 6 * 3 * 4));
}

} // namespace
