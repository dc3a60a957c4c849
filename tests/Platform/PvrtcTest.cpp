// PVRTC decoding checked against words built from named fields, with texels
// worked out by hand from the format's description: colour fields widened,
// bilinear sums turned into 8 bits one image at a time, then modulated with
// floor((A (8 - w) + B w) / 8).
#include "Platform/Pvrtc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;

// Colour fields at their stored widths. Colour A: opaque R5 G5 B4,
// translucent A3 R4 G4 B3; colour B: opaque R5 G5 B5, translucent A3 R4 G4 B4.
struct Opaque {
    std::uint32_t r, g, b;
};
struct Translucent {
    std::uint32_t a, r, g, b;
};
// Bits 14-1 and 30-16 of the colour word.
std::uint32_t fieldA(Opaque c)
{
    return ((c.r << 9) | (c.g << 4) | c.b) << 1;
}
std::uint32_t fieldA(Translucent c)
{
    return ((c.a << 11) | (c.r << 7) | (c.g << 3) | c.b) << 1;
}
std::uint32_t fieldB(Opaque c)
{
    return ((c.r << 10) | (c.g << 5) | c.b) << 16;
}
std::uint32_t fieldB(Translucent c)
{
    return ((c.a << 12) | (c.r << 8) | (c.g << 4) | c.b) << 16;
}

// One word. In the first generation bit 15 marks colour A opaque and bit 31
// colour B; in the second bit 31 marks both opaque and bit 15 is the hard
// transition flag. Bit 0 of the colour word is the modulation flag M.
struct Word {
    std::uint32_t modulation = 0;
    std::uint32_t colourA = 0; // fieldA
    std::uint32_t colourB = 0; // fieldB
    bool bit15 = false;
    bool bit31 = false;
    bool flagM = false;
};

void put(std::vector<std::uint8_t>& data, const Word& w)
{
    std::uint32_t colour = w.colourA | w.colourB | (w.bit15 ? 0x8000u : 0) | (w.bit31 ? 0x80000000u : 0) |
                           (w.flagM ? 1u : 0);
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<std::uint8_t>(w.modulation >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<std::uint8_t>(colour >> (8 * i)));
}

// 4 bpp modulation data from the 16 values of a word, row by row.
std::uint32_t values4(const std::array<std::uint32_t, 16>& values)
{
    std::uint32_t bits = 0;
    for (std::uint32_t i = 0; i < 16; ++i)
        bits |= values[i] << (2 * i);
    return bits;
}
std::uint32_t everywhere4(std::uint32_t value)
{
    return value * 0x55555555u;
}

struct Image {
    std::uint32_t width = 0;
    std::vector<std::uint8_t> rgba;
    Rgba at(std::uint32_t x, std::uint32_t y) const
    {
        const std::uint8_t* p = &rgba[(y * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

Image decode(PvrtcFormat format, const std::vector<Word>& words, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> data;
    for (const Word& w : words)
        put(data, w);
    Image image{width, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0xCD)};
    EXPECT_TRUE(pvrtcDecode(format, data.data(), data.size(), width, height, image.rgba.data(), image.rgba.size()));
    return image;
}

// Opaque red A over opaque blue B.
const Word kRedOverBlue1{.colourA = fieldA(Opaque{31, 0, 0}), .colourB = fieldB(Opaque{0, 0, 31}), .bit15 = true,
                         .bit31 = true};
const Word kRedOverBlue2{.colourA = fieldA(Opaque{31, 0, 0}), .colourB = fieldB(Opaque{0, 0, 31}), .bit31 = true};

TEST(Pvrtc, FourBppWeightsAndPunchThroughInBothGenerations)
{
    // One word: every cell is that word, so both images are flat. Row 0 holds
    // the values 0, 1, 2, 3.
    std::uint32_t row = values4({0, 1, 2, 3});
    struct Case {
        const char* name;
        PvrtcFormat format;
        Word word;
        bool punchThrough;
        Rgba expected[4];
    } cases[] = {
        // 255 (8 - w) / 8 and 255 w / 8, floored: w 3 gives 159 and 95, w 5 95 and 159.
        {"first generation, standard", PvrtcFormat::Pvrtc1Bpp4, kRedOverBlue1, false,
         {{255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}}},
        {"second generation, standard", PvrtcFormat::Pvrtc2Bpp4, kRedOverBlue2, false,
         {{255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}}},
        // M = 1: 0, 4, 4, 8; value 2 loses its alpha (first) or everything (second).
        {"first generation, punch-through", PvrtcFormat::Pvrtc1Bpp4, kRedOverBlue1, true,
         {{255, 0, 0, 255}, {127, 0, 127, 255}, {127, 0, 127, 0}, {0, 0, 255, 255}}},
        {"second generation, punch-through", PvrtcFormat::Pvrtc2Bpp4, kRedOverBlue2, true,
         {{255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}, {0, 0, 255, 255}}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.word.modulation = row;
        c.word.flagM = c.punchThrough;
        Image image = decode(c.format, {c.word}, 4, 4);
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(image.at(x, 0), c.expected[x]) << "value " << x;
    }
}

TEST(Pvrtc, ColourFieldsWiden)
{
    // Flat single-word images; weight 0 shows A, weight 8 shows B. Each field
    // widens to 5 bits (alpha 4) by repeating its top bits (a 3-bit alpha gets
    // a 0, or a 1 for the second generation's colour B), then to 8 bits as a
    // flat bilinear sum: c << 3 | c >> 2, alpha a << 4 | a.
    struct Case {
        const char* name;
        PvrtcFormat format;
        Word word;
        bool showB;
        Rgba expected;
    } cases[] = {
        // R5 21 -> 173, G5 10 -> 82, B4 9 (10011 = 19) -> 156.
        {"opaque A", PvrtcFormat::Pvrtc1Bpp4, {.colourA = fieldA(Opaque{21, 10, 9}), .bit15 = true}, false,
         {173, 82, 156, 255}},
        // R5 3 -> 24, G5 30 -> 247, B5 17 -> 140.
        {"opaque B", PvrtcFormat::Pvrtc1Bpp4, {.colourB = fieldB(Opaque{3, 30, 17}), .bit31 = true}, true,
         {24, 247, 140, 255}},
        // A3 3 (0110 = 6) -> 102, R4 6 (01100 = 12) -> 99, G4 11 (10111 = 23) -> 189, B3 5 (10110 = 22) -> 181.
        {"translucent A", PvrtcFormat::Pvrtc1Bpp4, {.colourA = fieldA(Translucent{3, 6, 11, 5})}, false,
         {99, 189, 181, 102}},
        {"translucent A, second generation", PvrtcFormat::Pvrtc2Bpp4, {.colourA = fieldA(Translucent{3, 6, 11, 5})},
         false, {99, 189, 181, 102}},
        // A3 6 (1100 = 12) -> 204, R4 9 (10011 = 19) -> 156, G4 4 (01000 = 8) -> 66, B4 14 (11101 = 29) -> 239.
        {"translucent B", PvrtcFormat::Pvrtc1Bpp4, {.colourB = fieldB(Translucent{6, 9, 4, 14})}, true,
         {156, 66, 239, 204}},
        // Second generation: A3 6 becomes 1101 = 13 -> 221.
        {"translucent B, second generation", PvrtcFormat::Pvrtc2Bpp4, {.colourB = fieldB(Translucent{6, 9, 4, 14})},
         true, {156, 66, 239, 221}},
        // Second generation: bit 31 makes both opaque, bit 15 does not.
        {"second generation, one opacity flag", PvrtcFormat::Pvrtc2Bpp4,
         {.colourA = fieldA(Opaque{21, 10, 9}), .bit31 = true}, false, {173, 82, 156, 255}},
        {"second generation, bit 15 is no opacity", PvrtcFormat::Pvrtc2Bpp2,
         {.colourA = fieldA(Translucent{3, 6, 11, 5}), .bit15 = true}, false, {99, 189, 181, 102}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        bool twoBpp = c.format == PvrtcFormat::Pvrtc2Bpp2;
        c.word.modulation = c.showB ? 0xFFFFFFFFu : 0;
        Image image = decode(c.format, {c.word}, twoBpp ? 8 : 4, 4);
        EXPECT_EQ(image.at(1, 2), c.expected);
    }
}

TEST(Pvrtc, BilinearSumsBecomeEightBitsBeforeModulation)
{
    // Colour A of W(0, 0) is opaque white, every other colour is translucent
    // black; weight 0 everywhere, so texels show image A. In the cell of
    // W(0, 0) (texels 2-5 at 4 bpp, 4-11 at 2 bpp, rows 2-5) every channel is
    // C = 31 k (alpha 15 k) with k the bilinear weight of W(0, 0).
    const Word white{.colourA = fieldA(Opaque{31, 31, 15}), .bit15 = true};
    const Word black{};
    // 4 bpp, k = (4 - xr)(4 - yr): floor(C / 2) + floor(C / 64); alpha C + floor(C / 16).
    // k: 16 -> 255, 12 -> 191, 9 -> 143, 8 -> 127, 6 -> 95, 4 -> 63, 3 -> 47,
    // 2 -> 31 (a single rounding would give 32), 1 -> 15 (16).
    const int fourBpp[4][4] = {{255, 191, 127, 63}, {191, 143, 95, 47}, {127, 95, 63, 31}, {63, 47, 31, 15}};
    Image image = decode(PvrtcFormat::Pvrtc1Bpp4, {white, black, black, black}, 8, 8);
    for (std::uint32_t yr = 0; yr < 4; ++yr)
        for (std::uint32_t xr = 0; xr < 4; ++xr) {
            int v = fourBpp[yr][xr];
            EXPECT_EQ(image.at(2 + xr, 2 + yr), (Rgba{v, v, v, v})) << xr << "," << yr;
        }

    // 2 bpp, k = (8 - xr)(4 - yr): floor(C / 4) + floor(C / 128), alpha
    // floor(C / 2) + floor(C / 32). k 21: colour 651 -> 167, alpha 315 -> 166;
    // k 1: 31 -> 7, 15 -> 7; k 10: 310 -> 79, 150 -> 79; k 32: 255.
    struct Case {
        std::uint32_t xr, yr;
        Rgba expected;
    } cases[] = {{0, 0, {255, 255, 255, 255}}, {1, 1, {167, 167, 167, 166}}, {7, 3, {7, 7, 7, 7}},
                 {3, 2, {79, 79, 79, 79}}};
    image = decode(PvrtcFormat::Pvrtc1Bpp2, {white, black, black, black}, 16, 8);
    for (const Case& c : cases)
        EXPECT_EQ(image.at(4 + c.xr, 2 + c.yr), c.expected) << c.xr << "," << c.yr;

    // Each image floored to 8 bits, then modulated and floored again: at k = 12
    // A is 191 (191.25); with B black and w = 3, floor(191 x 5 / 8) = 119 where
    // rounding the exact mix once gives 120.
    Word whiteMix = white, blackMix = black;
    whiteMix.modulation = blackMix.modulation = everywhere4(1);
    image = decode(PvrtcFormat::Pvrtc1Bpp4, {whiteMix, blackMix, blackMix, blackMix}, 8, 8);
    EXPECT_EQ(image.at(3, 2), (Rgba{119, 119, 119, 119}));
}

TEST(Pvrtc, BilinearUpscaleWrapsAroundTheEdges)
{
    // 2x2 words of colour A: red, green / blue, black; weight 0 everywhere.
    auto opaqueA = [](Opaque c) { return Word{.colourA = fieldA(c), .bit15 = true}; };
    Image image = decode(PvrtcFormat::Pvrtc1Bpp4,
                         {opaqueA({31, 0, 0}), opaqueA({0, 31, 0}), opaqueA({0, 0, 15}), opaqueA({0, 0, 0})}, 8, 8);
    EXPECT_EQ(image.at(2, 2), (Rgba{255, 0, 0, 255})); // W(0, 0)'s centre
    // 12/16 red, 4/16 green: C 372 -> 191, 124 -> 63.
    EXPECT_EQ(image.at(3, 2), (Rgba{191, 63, 0, 255}));
    // Texel 0, 0 lies between the centres of all four words (wrapped): 4/16 each.
    EXPECT_EQ(image.at(0, 0), (Rgba{63, 63, 63, 255}));
    // Texel 7, 7: 9/16 black, 3/16 blue (wrapped right), 3/16 green (wrapped
    // down), 1/16 red (both): C 31 -> 15, 93 -> 47.
    EXPECT_EQ(image.at(7, 7), (Rgba{15, 47, 47, 255}));
}

TEST(Pvrtc, OneWordWideFirstGenerationImagesWrapOntoTheSameWord)
{
    // 4x8 at 4 bpp and 8x8 at 2 bpp: one word wide, two high; red over blue.
    auto red = Word{.colourA = fieldA(Opaque{31, 0, 0}), .bit15 = true};
    auto blue = Word{.colourA = fieldA(Opaque{0, 0, 15}), .bit15 = true};
    for (PvrtcFormat format : {PvrtcFormat::Pvrtc1Bpp4, PvrtcFormat::Pvrtc1Bpp2}) {
        std::uint32_t width = format == PvrtcFormat::Pvrtc1Bpp4 ? 4 : 8;
        Image image = decode(format, {red, blue}, width, 8);
        // Both columns of every cell come from the same word: rows 2 and 6
        // are the words' centres whatever the column, row 4 half of each.
        for (std::uint32_t x = 0; x < width; ++x) {
            EXPECT_EQ(image.at(x, 2), (Rgba{255, 0, 0, 255})) << x;
            EXPECT_EQ(image.at(x, 6), (Rgba{0, 0, 255, 255})) << x;
            EXPECT_EQ(image.at(x, 4), (Rgba{127, 0, 127, 255})) << x;
        }
    }
}

TEST(Pvrtc, TwoBppDirectModeUsesOneBitATexel)
{
    Word word = kRedOverBlue1;
    word.modulation = 0x000000F0u | (1u << 31); // texels 4-7 of row 0 and 7 of row 3
    Image image = decode(PvrtcFormat::Pvrtc1Bpp2, {word}, 8, 4);
    EXPECT_EQ(image.at(3, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.at(4, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(image.at(7, 3), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(image.at(6, 3), (Rgba{255, 0, 0, 255}));
}

TEST(Pvrtc, TwoBppInterpolatedModesFillTheCheckerboard)
{
    // One word, red over blue, M = 1. Samples of the texels with x + y even
    // sit at bits 8y + 2 floor(x / 2); the others are interpolated.
    // Weights 0 -> red, 2 -> (191, 0, 63), 4 -> (127, 0, 127), 3 -> (159, 0, 95), 8 -> blue.
    const Rgba red{255, 0, 0, 255}, w2{191, 0, 63, 255}, w3{159, 0, 95, 255}, half{127, 0, 127, 255},
        blue{0, 0, 255, 255};
    struct Case {
        const char* name;
        std::uint32_t modulation;
        std::uint32_t x, y;
        Rgba expected;
    } cases[] = {
        // Texel 2, 0 (bits 3-2) has weight 8, every other sample 0.
        // Bit 0 clear: the mean of four, floor((8 + 2) / 4) = 2.
        {"four, beside it", 0x0000000Cu, 1, 0, w2},
        {"four, below it", 0x0000000Cu, 2, 1, w2},
        // Bit 0 set, bit 20 clear: left and right, floor((8 + 1) / 2) = 4.
        {"horizontal, beside it", 0x0000000Du, 1, 0, half},
        {"horizontal, below it", 0x0000000Du, 2, 1, red},
        // Bits 0 and 20 set: above and below.
        {"vertical, below it", 0x0010000Du, 2, 1, half},
        {"vertical, beside it", 0x0010000Du, 1, 0, red},
        // Texel 0, 0: bit 0 is always a flag, its sample is bit 1 taken twice.
        {"texel 0,0 bit 1 set", 0x00000002u, 0, 0, blue},
        {"texel 0,0 bit 0 set", 0x00000001u, 0, 0, red},
        // Texel 4, 2 (bits 21-20): bit 20 is a flag only while bit 0 is set.
        {"texel 4,2 ordinary", 0x00100000u, 4, 2, w3},
        {"texel 4,2 flagged, bit 21", 0x00200001u, 4, 2, blue},
        {"texel 4,2 flagged, bit 20", 0x00100001u, 4, 2, red},
        // Neighbours round the edges of the one word: texel 0, 1's left one is
        // 7, 1 (bits 15-14), texel 1, 0's upper one 1, 3 (bits 25-24).
        {"wrapping left", 3u << 14, 0, 1, w2},
        {"wrapping up", 3u << 24, 1, 0, w2},
    };
    for (const Case& c : cases) {
        Word word = kRedOverBlue1;
        word.modulation = c.modulation;
        word.flagM = true;
        Image image = decode(PvrtcFormat::Pvrtc1Bpp2, {word}, 8, 4);
        EXPECT_EQ(image.at(c.x, c.y), c.expected) << c.name;
    }
}

TEST(Pvrtc, TwoBppInterpolationCrossesIntoNeighbouringWords)
{
    // Two words side by side (16x4), both red over blue. W(0, 0) has M = 1
    // with every sample 0; W(1, 0) has M = 0 and every bit set, so each of its
    // texels weighs 8. Texel 7, 0 takes its right neighbour 8, 0 from W(1, 0);
    // texel 0, 1 its left neighbour 15, 1 (wrapped); each mean is
    // floor((8 + 2) / 4) = 2. Texel 3, 0's neighbours all lie in W(0, 0).
    Word interpolated = kRedOverBlue1, direct = kRedOverBlue1;
    interpolated.flagM = true;
    direct.modulation = 0xFFFFFFFFu;
    Image image = decode(PvrtcFormat::Pvrtc1Bpp2, {interpolated, direct}, 16, 4);
    EXPECT_EQ(image.at(7, 0), (Rgba{191, 0, 63, 255}));
    EXPECT_EQ(image.at(0, 1), (Rgba{191, 0, 63, 255}));
    EXPECT_EQ(image.at(3, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.at(8, 0), (Rgba{0, 0, 255, 255}));
}

// Second generation, 2x2 words, colour A red, green / blue, white, B black,
// weight 0: W(1, 1) has the hard transition flag. It governs the cell that
// wraps round the image corner (XLow = YLow = 1 for texels x, y in 6, 7, 0,
// 1 at 4 bpp; x in 12-15, 0-3 at 2 bpp): there each texel shows its own
// word's colour A, not upscaled.
std::vector<Word> cornerWords()
{
    auto opaqueA = [](Opaque c) { return Word{.colourA = fieldA(c), .bit31 = true}; };
    std::vector<Word> words = {opaqueA({31, 0, 0}), opaqueA({0, 31, 0}), opaqueA({0, 0, 15}), opaqueA({31, 31, 15})};
    words[3].bit15 = true;
    return words;
}

TEST(Pvrtc, SecondGenerationHardTransitionGovernsTheCellAtTheCorner)
{
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    struct Case {
        PvrtcFormat format;
        std::uint32_t width;
        std::uint32_t x, y;
        Rgba expected;
    } cases[] = {
        {PvrtcFormat::Pvrtc2Bpp4, 8, 0, 0, red},
        {PvrtcFormat::Pvrtc2Bpp4, 8, 1, 1, red}, // in W(0, 0), whose own flag is clear
        {PvrtcFormat::Pvrtc2Bpp4, 8, 7, 7, white},
        {PvrtcFormat::Pvrtc2Bpp4, 8, 6, 0, green},
        {PvrtcFormat::Pvrtc2Bpp4, 8, 0, 6, blue},
        // Outside it, in W(0, 0): texel 2, 0 lies in the cell of W(0, 1), half
        // blue and half red (C 248 -> 127); texel 3, 3 in W(0, 0)'s own cell,
        // 9/16 red, 3/16 green, 3/16 blue, 1/16 white (C 310 -> 159, 124 -> 63).
        {PvrtcFormat::Pvrtc2Bpp4, 8, 2, 0, {127, 0, 127, 255}},
        {PvrtcFormat::Pvrtc2Bpp4, 8, 3, 3, {159, 63, 63, 255}},
        {PvrtcFormat::Pvrtc2Bpp2, 16, 0, 0, red},
        {PvrtcFormat::Pvrtc2Bpp2, 16, 3, 1, red},
        {PvrtcFormat::Pvrtc2Bpp2, 16, 15, 7, white},
        {PvrtcFormat::Pvrtc2Bpp2, 16, 12, 0, green},
        {PvrtcFormat::Pvrtc2Bpp2, 16, 0, 6, blue},
        // Texel 4, 0 lies in the cell of W(0, 1): half blue, half red (C 496 -> 127 at 2 bpp).
        {PvrtcFormat::Pvrtc2Bpp2, 16, 4, 0, {127, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        Image image = decode(c.format, cornerWords(), c.width, 8);
        EXPECT_EQ(image.at(c.x, c.y), c.expected) << c.width << ": " << c.x << "," << c.y;
    }
    // In a hard cell a word with M = 0 keeps its own weights: value 1 is 3/8
    // of B (black), floor(255 x 5 / 8) = 159.
    std::vector<Word> words = cornerWords();
    words[0].modulation = everywhere4(1);
    Image image = decode(PvrtcFormat::Pvrtc2Bpp4, words, 8, 8);
    EXPECT_EQ(image.at(0, 0), (Rgba{159, 0, 0, 255}));
}

// The local palette as the format describes it: by row yr of the cell, value
// v and column xr, one of the cell's eight colours ("5/3" and "3/5" are
// floor((5 A00 + 3 B00) / 8) and floor((3 A00 + 5 B00) / 8)).
const char* const kPalette[4][4][4] = {
    {{"A00", "A00", "A00", "A00"}, {"5/3", "B00", "B00", "B00"}, {"3/5", "A10", "A10", "A10"}, {"B00", "B10", "B10", "B10"}},
    {{"A00", "A00", "A00", "A11"}, {"B00", "B00", "B00", "B00"}, {"A01", "A10", "A10", "A10"}, {"B01", "B01", "B10", "B10"}},
    {{"A00", "A00", "A00", "A11"}, {"B00", "B00", "B11", "B11"}, {"A01", "A01", "A01", "A10"}, {"B01", "B01", "B10", "B10"}},
    {{"A00", "A00", "A11", "A11"}, {"B00", "B11", "B11", "B11"}, {"A01", "A01", "A01", "A01"}, {"B01", "B01", "B01", "B10"}},
};

TEST(Pvrtc, LocalPaletteCellsPickTheirColours)
{
    // Two sets of eight distinct colours on 2x2 words, every word with H and
    // M set and one value everywhere, so that every texel of the 8x8 image
    // is in a local-palette cell. Colours widen to 8 bits by repetition.
    struct Colours {
        Word words[4];
        Rgba a[4], b[4]; // by word, 8 bits
    };
    const Colours sets[] = {
        {{{.colourA = fieldA(Opaque{31, 0, 0}), .colourB = fieldB(Opaque{0, 0, 31}), .bit31 = true},
          {.colourA = fieldA(Opaque{0, 31, 0}), .colourB = fieldB(Opaque{31, 31, 0}), .bit31 = true},
          {.colourA = fieldA(Opaque{0, 0, 8}), .colourB = fieldB(Opaque{0, 31, 31}), .bit31 = true},
          {.colourA = fieldA(Opaque{16, 8, 4}), .colourB = fieldB(Opaque{31, 31, 31}), .bit31 = true}},
         // B4 8 (10001 = 17) -> 140; 16 -> 132, 8 -> 66, B4 4 (01000 = 8) -> 66
         {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 140, 255}, {132, 66, 66, 255}},
         {{0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}}},
        {{{.colourA = fieldA(Translucent{1, 2, 3, 4}), .colourB = fieldB(Translucent{5, 6, 7, 8})},
          {.colourA = fieldA(Translucent{7, 15, 0, 7}), .colourB = fieldB(Translucent{0, 1, 14, 15})},
          {.colourA = fieldA(Translucent{4, 8, 12, 1}), .colourB = fieldB(Translucent{3, 0, 5, 10})},
          {.colourA = fieldA(Translucent{2, 5, 9, 2}), .colourB = fieldB(Translucent{6, 12, 3, 6})}},
         // A: alpha a3 -> a3 0 (4 bits) -> a << 4 | a; R4, G4 -> 5 bits -> 8; B3 -> 5 bits -> 8.
         // 1: alpha 2 -> 34; R 2 (00100 = 4) -> 33; G 3 (00110 = 6) -> 49; B 4 (10010 = 18) -> 148.
         {{33, 49, 148, 34}, {255, 0, 255, 238}, {140, 206, 33, 136}, {82, 156, 74, 68}},
         // B: alpha a3 -> a3 1. 5: alpha 11 -> 187; R 6 (01100) -> 99; G 7 (01110 = 14) -> 115; B 8 (10001 = 17) -> 140.
         {{99, 115, 140, 187}, {16, 239, 255, 17}, {0, 82, 173, 119}, {206, 49, 99, 221}}},
    };
    for (const Colours& set : sets) {
        for (std::uint32_t v = 0; v < 4; ++v) {
            std::vector<Word> words(set.words, set.words + 4);
            for (Word& w : words)
                w.modulation = everywhere4(v), w.flagM = true, w.bit15 = true;
            Image image = decode(PvrtcFormat::Pvrtc2Bpp4, words, 8, 8);
            for (std::uint32_t y = 0; y < 8; ++y) {
                for (std::uint32_t x = 0; x < 8; ++x) {
                    // The cell: XLow = floor((x - 2) / 4), wrapped over two words.
                    std::uint32_t xLow = ((x + 6) / 4) % 2, yLow = ((y + 6) / 4) % 2;
                    std::uint32_t xr = (x + 2) % 4, yr = (y + 2) % 4;
                    std::string name = kPalette[yr][v][xr];
                    Rgba expected;
                    if (name == "5/3" || name == "3/5") {
                        int weight = name == "5/3" ? 3 : 5;
                        const Rgba& a = set.a[yLow * 2 + xLow];
                        const Rgba& b = set.b[yLow * 2 + xLow];
                        for (int k = 0; k < 4; ++k)
                            expected[k] = (a[k] * (8 - weight) + b[k] * weight) / 8;
                    } else {
                        std::uint32_t wx = (xLow + (name[1] - '0')) % 2, wy = (yLow + (name[2] - '0')) % 2;
                        expected = name[0] == 'A' ? set.a[wy * 2 + wx] : set.b[wy * 2 + wx];
                    }
                    ASSERT_EQ(image.at(x, y), expected) << "value " << v << " at " << x << "," << y << " (" << name
                                                        << ")";
                }
            }
        }
    }
}

TEST(Pvrtc, SecondGenerationSizesThatAreNotWholeWords)
{
    // 6x3 at 4 bpp: two words by one, padded. Red (W0) and green (W1) as
    // colour A; rows wrap onto the same word row.
    auto opaqueA = [](Opaque c) { return Word{.colourA = fieldA(c), .bit31 = true}; };
    Image image = decode(PvrtcFormat::Pvrtc2Bpp4, {opaqueA({31, 0, 0}), opaqueA({0, 31, 0})}, 6, 3);
    ASSERT_EQ(image.rgba.size(), 6u * 3 * 4);
    // Texel 5, 2: XLow 0, xr 3: 4/16 red, 12/16 green (C 124 -> 63, 372 -> 191).
    EXPECT_EQ(image.at(5, 2), (Rgba{63, 191, 0, 255}));
    // Texel 0, 0: XLow -1 (W1), xr 2: half each (C 248 -> 127).
    EXPECT_EQ(image.at(0, 0), (Rgba{127, 127, 0, 255}));
    // 10x5 at 2 bpp: two words by two. Texel 9, 4: XLow 0, xr 5; YLow 0, yr 2:
    // W0 3 x 2, W1 5 x 2, W2 3 x 2, W3 5 x 2 (in 32nds): red A in W0 and W2,
    // blue A in W1 and W3: C 12 x 31 = 372 -> 95, 20 x 31 = 620 -> 159.
    image = decode(PvrtcFormat::Pvrtc2Bpp2,
                   {opaqueA({31, 0, 0}), opaqueA({0, 0, 15}), opaqueA({31, 0, 0}), opaqueA({0, 0, 15})}, 10, 5);
    ASSERT_EQ(image.rgba.size(), 10u * 5 * 4);
    EXPECT_EQ(image.at(9, 4), (Rgba{95, 0, 159, 255}));
}

// The format's rules applied texel by texel, straight from the description,
// to compare the decoder with on random words (which hit every mode).
class Reference {
public:
    Reference(PvrtcFormat format, const std::vector<std::uint8_t>& data, int width, int height)
        : data_(data), twoBpp_(format == PvrtcFormat::Pvrtc1Bpp2 || format == PvrtcFormat::Pvrtc2Bpp2),
          second_(format == PvrtcFormat::Pvrtc2Bpp4 || format == PvrtcFormat::Pvrtc2Bpp2),
          wordW_(twoBpp_ ? 8 : 4), wordsX_((width + wordW_ - 1) / wordW_), wordsY_((height + 3) / 4)
    {
    }

    Rgba texel(int x, int y) const
    {
        const int half = wordW_ / 2;
        const int xLow = floorDiv(x - half, wordW_), yLow = floorDiv(y - 2, 4);
        const int xr = x - half - wordW_ * xLow, yr = y - 2 - 4 * yLow;
        const std::uint64_t own = word(x / wordW_, y / 4);
        const bool flagM = (own >> 32) & 1;
        const bool hard = second_ && ((word(xLow, yLow) >> 47) & 1);
        const int lx = x % wordW_, ly = y % 4;
        const std::uint32_t bits = static_cast<std::uint32_t>(own);
        if (hard && flagM && !twoBpp_)
            return palette(xLow, yLow, xr, yr, (bits >> (2 * (4 * ly + lx))) & 3);
        int w;
        bool punch = false;
        if (twoBpp_) {
            w = weight2(x, y);
        } else {
            int value = (bits >> (2 * (4 * ly + lx))) & 3;
            w = flagM ? std::array<int, 4>{0, 4, 4, 8}[value] : std::array<int, 4>{0, 3, 5, 8}[value];
            punch = flagM && value == 2;
        }
        Rgba a, b;
        for (int k = 0; k < 4; ++k) {
            if (hard) {
                a[k] = repeat(colour(own, false)[k], k);
                b[k] = repeat(colour(own, true)[k], k);
                continue;
            }
            int sumA = 0, sumB = 0;
            for (int corner = 0; corner < 4; ++corner) {
                int dx = corner & 1, dy = corner >> 1;
                int weight = (dx ? xr : wordW_ - xr) * (dy ? yr : 4 - yr);
                std::uint64_t w64 = word(xLow + dx, yLow + dy);
                sumA += colour(w64, false)[k] * weight;
                sumB += colour(w64, true)[k] * weight;
            }
            a[k] = eightBits(sumA, k);
            b[k] = eightBits(sumB, k);
        }
        Rgba out;
        for (int k = 0; k < 4; ++k)
            out[k] = (a[k] * (8 - w) + b[k] * w) / 8;
        if (punch && second_)
            out = {0, 0, 0, 0};
        else if (punch)
            out[3] = 0;
        return out;
    }

private:
    static int floorDiv(int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }
    std::uint64_t word(int x, int y) const
    {
        x = ((x % wordsX_) + wordsX_) % wordsX_;
        y = ((y % wordsY_) + wordsY_) % wordsY_;
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | data_[(static_cast<std::size_t>(y) * wordsX_ + x) * 8 + i];
        return v;
    }
    // R, G, B at 5 bits and A at 4.
    std::array<int, 4> colour(std::uint64_t w, bool isB) const
    {
        const std::uint32_t c = static_cast<std::uint32_t>(w >> 32);
        const bool opaque = isB || second_ ? (c >> 31) & 1 : (c >> 15) & 1;
        auto rep4 = [](int v) { return (v << 1) | (v >> 3); };
        auto rep3 = [](int v) { return (v << 2) | (v >> 1); };
        if (isB) {
            int v = (c >> 16) & 0x7FFF;
            if (opaque)
                return {(v >> 10) & 31, (v >> 5) & 31, v & 31, 15};
            return {rep4((v >> 8) & 15), rep4((v >> 4) & 15), rep4(v & 15), (((v >> 12) & 7) << 1) | (second_ ? 1 : 0)};
        }
        int v = (c >> 1) & 0x3FFF;
        if (opaque)
            return {(v >> 9) & 31, (v >> 4) & 31, rep4(v & 15), 15};
        return {rep4((v >> 7) & 15), rep4((v >> 3) & 15), rep3(v & 7), ((v >> 11) & 7) << 1};
    }
    static int repeat(int v, int channel) { return channel == 3 ? (v << 4) | v : (v << 3) | (v >> 2); }
    int eightBits(int c, int channel) const
    {
        if (twoBpp_)
            return channel == 3 ? c / 2 + c / 32 : c / 4 + c / 128;
        return channel == 3 ? c + c / 16 : c / 2 + c / 64;
    }
    int weight2(int x, int y) const
    {
        const int gridW = wordsX_ * 8, gridH = wordsY_ * 4;
        x = ((x % gridW) + gridW) % gridW;
        y = ((y % gridH) + gridH) % gridH;
        const std::uint64_t own = word(x / 8, y / 4);
        const std::uint32_t bits = static_cast<std::uint32_t>(own);
        const int lx = x % 8, ly = y % 4;
        if (!((own >> 32) & 1))
            return (bits >> (8 * ly + lx)) & 1 ? 8 : 0;
        if ((lx + ly) % 2 == 0) {
            int at = 8 * ly + 2 * (lx / 2);
            int value = (bits >> at) & 3;
            if (at == 0 || (at == 20 && (bits & 1)))
                value = (value & 2) ? 3 : 0;
            return std::array<int, 4>{0, 3, 5, 8}[value];
        }
        if (!(bits & 1))
            return (weight2(x - 1, y) + weight2(x + 1, y) + weight2(x, y - 1) + weight2(x, y + 1) + 2) / 4;
        if ((bits >> 20) & 1)
            return (weight2(x, y - 1) + weight2(x, y + 1) + 1) / 2;
        return (weight2(x - 1, y) + weight2(x + 1, y) + 1) / 2;
    }
    Rgba palette(int xLow, int yLow, int xr, int yr, int value) const
    {
        std::string name = kPalette[yr][value][xr];
        auto colour8 = [&](int dx, int dy, bool isB) {
            std::array<int, 4> c = colour(word(xLow + dx, yLow + dy), isB);
            return Rgba{repeat(c[0], 0), repeat(c[1], 1), repeat(c[2], 2), repeat(c[3], 3)};
        };
        if (name == "5/3" || name == "3/5") {
            int w = name == "5/3" ? 3 : 5;
            Rgba a = colour8(0, 0, false), b = colour8(0, 0, true), out;
            for (int k = 0; k < 4; ++k)
                out[k] = (a[k] * (8 - w) + b[k] * w) / 8;
            return out;
        }
        return colour8(name[1] - '0', name[2] - '0', name[0] == 'B');
    }

    const std::vector<std::uint8_t>& data_;
    bool twoBpp_, second_;
    int wordW_, wordsX_, wordsY_;
};

TEST(Pvrtc, RandomWordsDecodeAsTheRulesSayTexelByTexel)
{
    std::mt19937 random(20240601);
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1, 1}, {3, 2}, {4, 4}, {8, 8}, {5, 7}, {4, 12},
                                                             {16, 8}, {33, 9}, {12, 20}, {64, 32}};
    for (PvrtcFormat format :
         {PvrtcFormat::Pvrtc1Bpp4, PvrtcFormat::Pvrtc1Bpp2, PvrtcFormat::Pvrtc2Bpp4, PvrtcFormat::Pvrtc2Bpp2}) {
        for (auto [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << ", " << width << "x" << height);
            std::vector<std::uint8_t> data(pvrtcDataSize(format, width, height));
            for (std::uint8_t& byte : data)
                byte = static_cast<std::uint8_t>(random());
            Image image{width, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
            ASSERT_TRUE(pvrtcDecode(format, data.data(), data.size(), width, height, image.rgba.data(), image.rgba.size()));
            Reference reference(format, data, static_cast<int>(width), static_cast<int>(height));
            for (std::uint32_t y = 0; y < height; ++y)
                for (std::uint32_t x = 0; x < width; ++x)
                    ASSERT_EQ(image.at(x, y), reference.texel(static_cast<int>(x), static_cast<int>(y))) << x << "," << y;
        }
    }
}

TEST(Pvrtc, SizesAndRefusals)
{
    EXPECT_EQ(pvrtcDataSize(PvrtcFormat::Pvrtc1Bpp4, 8, 8), 32u);
    EXPECT_EQ(pvrtcDataSize(PvrtcFormat::Pvrtc1Bpp2, 16, 8), 32u);
    EXPECT_EQ(pvrtcDataSize(PvrtcFormat::Pvrtc2Bpp4, 6, 3), 16u); // partial words round up
    EXPECT_EQ(pvrtcDataSize(PvrtcFormat::Pvrtc2Bpp2, 0, 8), 0u);
    std::vector<std::uint8_t> data(24);
    std::vector<std::uint8_t> out(8 * 8 * 4);
    EXPECT_FALSE(pvrtcDecode(PvrtcFormat::Pvrtc1Bpp4, data.data(), data.size(), 8, 8, out.data(), out.size()));
    data.resize(32);
    EXPECT_FALSE(pvrtcDecode(PvrtcFormat::Pvrtc1Bpp4, data.data(), data.size(), 8, 8, out.data(), out.size() - 1));
    EXPECT_FALSE(pvrtcDecode(PvrtcFormat::Pvrtc1Bpp4, data.data(), data.size(), 0, 8, out.data(), out.size()));
    EXPECT_TRUE(pvrtcDecode(PvrtcFormat::Pvrtc1Bpp4, data.data(), data.size(), 8, 8, out.data(), out.size()));
}

} // namespace
