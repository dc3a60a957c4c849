// PVRTC decoding, written from the public descriptions of the format.
//
// Block (8 bytes, both 32-bit words little-endian):
//   bytes 0-3  modulation data: 2 bits a texel at 4 bpp (texel x, y of the block
//              at bits 2 (4y + x)); 1 or 2 bits a texel at 2 bpp (below)
//   bytes 4-7  colour word:
//     bit 31       first generation: colour B opaque; second: both colours opaque
//     bits 30-16   colour B: opaque R5 G5 B5, translucent A3 R4 G4 B4
//     bit 15       first generation: colour A opaque; second: hard transition
//     bits 14-1    colour A: opaque R5 G5 B4, translucent A3 R4 G4 B3
//     bit 0        modulation mode
//
// Decoding: the A colours of all blocks form one low-resolution image, the B
// colours another. Each is upscaled bilinearly with a block's colour placed at
// the block's centre (texel 2, 2 of a 4x4 block, 4, 2 of an 8x4 block), the
// four nearest block centres wrapping around the texture edges. A texel's
// modulation weight m (in eighths) then mixes the two: (A (8 - m) + B m) / 8.
//
// Colours are first brought to 5 bits of red, green and blue and 4 bits of
// alpha: fewer colour bits are widened by repeating their top bits, a 3-bit
// translucent alpha gets a zero bit appended, an opaque colour has alpha 15.
// The bilinear sums are kept exact and rounded once to 8 bits.
//
// Modulation weights:
//   4 bpp, mode 0: values 0, 1, 2, 3 give 0, 3, 5, 8.
//   4 bpp, mode 1 (punch-through): 0, 4, 4 with alpha 0, 8.
//   2 bpp, mode 0: one bit a texel (bit 8y + x), giving 0 or 8.
//   2 bpp, mode 1: 2-bit values (0, 3, 5, 8) for the texels whose x + y is
//     even, packed in row order (four a row); the others take the average of
//     their neighbours' weights: all four when bit 0 of the modulation word is
//     0, else the two above and below when bit 20 is 1, the two left and right
//     when it is 0. Those two flag bits are not weight bits: values 0 and 10
//     take their high bit for both bits.
//
// Second generation differences: one opacity flag for both colours, and a hard
// transition flag: a block that has it set uses its own colours for all its
// texels, without blending them with its neighbours'. A 4 bpp block with both
// the hard transition and the punch-through flags (the local palette mode) is
// decoded as a hard-transition punch-through block.
#include "Platform/Pvrtc.h"

#include <vector>

namespace {

struct Colour {
    std::uint32_t r, g, b, a; // 5, 5, 5 and 4 bits
};

struct Block {
    Colour a;
    Colour b;
    std::uint32_t modulation;
    bool modeFlag;
    bool hard;
};

constexpr std::uint32_t widen4to5(std::uint32_t v)
{
    return (v << 1) | (v >> 3);
}
constexpr std::uint32_t widen3to5(std::uint32_t v)
{
    return (v << 2) | (v >> 1);
}

// Colour B: the 15 bits 30-16 of the colour word.
Colour colourB(std::uint32_t word, bool opaque)
{
    std::uint32_t v = (word >> 16) & 0x7FFFu;
    if (opaque)
        return {(v >> 10) & 31u, (v >> 5) & 31u, v & 31u, 15u};
    return {widen4to5((v >> 8) & 15u), widen4to5((v >> 4) & 15u), widen4to5(v & 15u), ((v >> 12) & 7u) << 1};
}

// Colour A: the 14 bits 14-1 of the colour word (one blue bit fewer than B).
Colour colourA(std::uint32_t word, bool opaque)
{
    std::uint32_t v = (word >> 1) & 0x3FFFu;
    if (opaque)
        return {(v >> 9) & 31u, (v >> 4) & 31u, widen4to5(v & 15u), 15u};
    return {widen4to5((v >> 7) & 15u), widen4to5((v >> 3) & 15u), widen3to5(v & 7u), ((v >> 11) & 7u) << 1};
}

bool isTwoBpp(PvrtcFormat format)
{
    return format == PvrtcFormat::Pvrtc1Bpp2 || format == PvrtcFormat::Pvrtc2Bpp2;
}
bool isSecondGeneration(PvrtcFormat format)
{
    return format == PvrtcFormat::Pvrtc2Bpp4 || format == PvrtcFormat::Pvrtc2Bpp2;
}

std::uint32_t blocksAlong(std::uint32_t texels, std::uint32_t blockSize)
{
    return (texels + blockSize - 1) / blockSize;
}

// Floor division and remainder for a possibly negative texel offset.
inline std::int32_t floorDiv(std::int32_t value, std::int32_t divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

inline std::uint8_t to8(std::uint32_t sum, std::uint32_t maximum, std::uint32_t weightTotal)
{
    // sum / (maximum * weightTotal) * 255, rounded to the nearest.
    std::uint32_t denominator = maximum * weightTotal;
    return static_cast<std::uint8_t>((sum * 510u + denominator) / (2u * denominator));
}

constexpr std::uint8_t kWeights[4] = {0, 3, 5, 8};
constexpr std::uint8_t kUnstored = 0xFF;
constexpr std::uint8_t kPunchThrough = 0x80; // flag beside the weight of a punch-through texel

} // namespace

std::uint32_t pvrtcBlockWidth(PvrtcFormat format)
{
    return isTwoBpp(format) ? 8u : 4u;
}

std::size_t pvrtcDataSize(PvrtcFormat format, std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0)
        return 0;
    return static_cast<std::size_t>(blocksAlong(width, pvrtcBlockWidth(format))) * blocksAlong(height, 4) * 8u;
}

bool pvrtcDecode(PvrtcFormat format, const std::uint8_t* source, std::size_t sourceSize, std::uint32_t width,
                 std::uint32_t height, std::uint8_t* rgba, std::size_t rgbaSize)
{
    if (!source || !rgba || width == 0 || height == 0 || width > 0x8000u || height > 0x8000u)
        return false;
    if (sourceSize < pvrtcDataSize(format, width, height))
        return false;
    if (rgbaSize / 4 / width < height)
        return false;

    const bool twoBpp = isTwoBpp(format);
    const bool second = isSecondGeneration(format);
    const std::uint32_t blockW = twoBpp ? 8u : 4u;
    const std::uint32_t blockH = 4u;
    const std::uint32_t blocksX = blocksAlong(width, blockW);
    const std::uint32_t blocksY = blocksAlong(height, blockH);

    std::vector<Block> blocks(static_cast<std::size_t>(blocksX) * blocksY);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::uint8_t* p = source + i * 8;
        std::uint32_t modulation = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        std::uint32_t word = static_cast<std::uint32_t>(p[4]) | (static_cast<std::uint32_t>(p[5]) << 8) |
                             (static_cast<std::uint32_t>(p[6]) << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
        Block& block = blocks[i];
        bool opaqueB = (word & 0x80000000u) != 0;
        bool opaqueA = second ? opaqueB : (word & 0x8000u) != 0;
        block.a = colourA(word, opaqueA);
        block.b = colourB(word, opaqueB);
        block.modulation = modulation;
        block.modeFlag = (word & 1u) != 0;
        block.hard = second && (word & 0x8000u) != 0;
    }

    // Modulation weights over the whole block grid (partial blocks included,
    // so neighbours of edge texels exist and wrap like the colours).
    const std::uint32_t gridW = blocksX * blockW;
    const std::uint32_t gridH = blocksY * blockH;
    std::vector<std::uint8_t> weights(static_cast<std::size_t>(gridW) * gridH);
    for (std::uint32_t y = 0; y < gridH; ++y) {
        for (std::uint32_t x = 0; x < gridW; ++x) {
            const Block& block = blocks[static_cast<std::size_t>(y / blockH) * blocksX + x / blockW];
            std::uint32_t lx = x % blockW;
            std::uint32_t ly = y % blockH;
            std::uint8_t weight;
            if (!twoBpp) {
                std::uint32_t value = (block.modulation >> (2 * (ly * 4 + lx))) & 3u;
                if (block.modeFlag)
                    weight = value == 0 ? 0 : value == 3 ? 8 : (value == 2 ? (4 | kPunchThrough) : 4);
                else
                    weight = kWeights[value];
            } else if (!block.modeFlag) {
                weight = ((block.modulation >> (ly * 8 + lx)) & 1u) ? 8 : 0;
            } else if (((lx + ly) & 1u) != 0) {
                weight = kUnstored;
            } else {
                std::uint32_t bits = block.modulation;
                // Bits 0 and 20 are flags: their values repeat their high bit.
                bits = (bits & ~1u) | ((bits >> 1) & 1u);
                bits = (bits & ~(1u << 20)) | (((bits >> 21) & 1u) << 20);
                std::uint32_t index = ly * 4 + lx / 2;
                weight = kWeights[(bits >> (2 * index)) & 3u];
            }
            weights[static_cast<std::size_t>(y) * gridW + x] = weight;
        }
    }
    if (twoBpp) {
        auto at = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
            std::uint32_t wx = static_cast<std::uint32_t>((x % gridW + gridW) % gridW);
            std::uint32_t wy = static_cast<std::uint32_t>((y % gridH + gridH) % gridH);
            return weights[static_cast<std::size_t>(wy) * gridW + wx];
        };
        for (std::uint32_t y = 0; y < gridH; ++y) {
            for (std::uint32_t x = 0; x < gridW; ++x) {
                std::uint8_t& weight = weights[static_cast<std::size_t>(y) * gridW + x];
                if (weight != kUnstored)
                    continue;
                const Block& block = blocks[static_cast<std::size_t>(y / blockH) * blocksX + x / blockW];
                std::uint32_t left = at(std::int64_t(x) - 1, y), right = at(std::int64_t(x) + 1, y);
                std::uint32_t up = at(x, std::int64_t(y) - 1), down = at(x, std::int64_t(y) + 1);
                // Neighbours of an unstored texel are always stored ones (the
                // checkerboard keeps its parity across blocks of even size).
                if ((block.modulation & 1u) == 0)
                    weight = static_cast<std::uint8_t>((left + right + up + down + 2) / 4);
                else if ((block.modulation >> 20) & 1u)
                    weight = static_cast<std::uint8_t>((up + down + 1) / 2);
                else
                    weight = static_cast<std::uint8_t>((left + right + 1) / 2);
            }
        }
    }

    // 8-bit values of every possible bilinear sum (weights total blockW x
    // blockH) and of a single colour (hard transition), so the texel loop
    // divides nothing.
    const std::uint32_t totalWeight = blockW * blockH;
    std::vector<std::uint8_t> colourTable(31 * totalWeight + 1), alphaTable(15 * totalWeight + 1);
    for (std::uint32_t v = 0; v < colourTable.size(); ++v)
        colourTable[v] = to8(v, 31, totalWeight);
    for (std::uint32_t v = 0; v < alphaTable.size(); ++v)
        alphaTable[v] = to8(v, 15, totalWeight);
    std::uint8_t colourSingle[32], alphaSingle[16];
    for (std::uint32_t v = 0; v < 32; ++v)
        colourSingle[v] = to8(v, 31, 1);
    for (std::uint32_t v = 0; v < 16; ++v)
        alphaSingle[v] = to8(v, 15, 1);

    const std::int32_t halfW = static_cast<std::int32_t>(blockW / 2);
    const std::int32_t halfH = static_cast<std::int32_t>(blockH / 2);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::int32_t py = static_cast<std::int32_t>(y) - halfH;
        std::int32_t by0 = floorDiv(py, static_cast<std::int32_t>(blockH));
        std::uint32_t fy = static_cast<std::uint32_t>(py - by0 * static_cast<std::int32_t>(blockH));
        std::uint32_t row0 = static_cast<std::uint32_t>((by0 % std::int32_t(blocksY) + std::int32_t(blocksY)) %
                                                        std::int32_t(blocksY));
        std::uint32_t row1 = (row0 + 1) % blocksY;
        std::uint8_t* out = rgba + static_cast<std::size_t>(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            const Block& own = blocks[static_cast<std::size_t>(y / blockH) * blocksX + x / blockW];
            std::uint32_t sumA[4], sumB[4];
            const std::uint8_t* colourOf = colourTable.data();
            const std::uint8_t* alphaOf = alphaTable.data();
            if (own.hard) {
                colourOf = colourSingle;
                alphaOf = alphaSingle;
                sumA[0] = own.a.r, sumA[1] = own.a.g, sumA[2] = own.a.b, sumA[3] = own.a.a;
                sumB[0] = own.b.r, sumB[1] = own.b.g, sumB[2] = own.b.b, sumB[3] = own.b.a;
            } else {
                std::int32_t px = static_cast<std::int32_t>(x) - halfW;
                std::int32_t bx0 = floorDiv(px, static_cast<std::int32_t>(blockW));
                std::uint32_t fx = static_cast<std::uint32_t>(px - bx0 * static_cast<std::int32_t>(blockW));
                std::uint32_t column0 = static_cast<std::uint32_t>(
                    (bx0 % std::int32_t(blocksX) + std::int32_t(blocksX)) % std::int32_t(blocksX));
                std::uint32_t column1 = (column0 + 1) % blocksX;
                const Block* corner[4] = {&blocks[static_cast<std::size_t>(row0) * blocksX + column0],
                                          &blocks[static_cast<std::size_t>(row0) * blocksX + column1],
                                          &blocks[static_cast<std::size_t>(row1) * blocksX + column0],
                                          &blocks[static_cast<std::size_t>(row1) * blocksX + column1]};
                std::uint32_t weight[4] = {(blockW - fx) * (blockH - fy), fx * (blockH - fy), (blockW - fx) * fy,
                                           fx * fy};
                for (int c = 0; c < 4; ++c)
                    sumA[c] = sumB[c] = 0;
                for (int k = 0; k < 4; ++k) {
                    const Colour& a = corner[k]->a;
                    const Colour& b = corner[k]->b;
                    sumA[0] += a.r * weight[k], sumA[1] += a.g * weight[k];
                    sumA[2] += a.b * weight[k], sumA[3] += a.a * weight[k];
                    sumB[0] += b.r * weight[k], sumB[1] += b.g * weight[k];
                    sumB[2] += b.b * weight[k], sumB[3] += b.a * weight[k];
                }
            }
            std::uint32_t m = weights[static_cast<std::size_t>(y) * gridW + x];
            bool punch = (m & kPunchThrough) != 0;
            m &= 0x0Fu;
            for (int c = 0; c < 3; ++c) {
                std::uint32_t a = colourOf[sumA[c]], b = colourOf[sumB[c]];
                out[c] = static_cast<std::uint8_t>((a * (8 - m) + b * m + 4) / 8);
            }
            std::uint32_t alphaA = alphaOf[sumA[3]], alphaB = alphaOf[sumB[3]];
            out[3] = static_cast<std::uint8_t>((alphaA * (8 - m) + alphaB * m + 4) / 8);
            if (punch)
                out[3] = 0;
        }
    }
    return true;
}
