// PVRTC decoding, written from the public description of the format.
//
// Word (8 bytes, one little-endian 64-bit value):
//   bits 0-31    modulation data: 2 bits a texel at 4 bpp (texel x, y of the
//                word at bits 2 (4y + x)); 1 or 2 bits a texel at 2 bpp (below)
//   bit 32       modulation flag M
//   bits 33-46   colour A: opaque R5 G5 B4, translucent A3 R4 G4 B3
//   bit 47       first generation: colour A opaque; second: hard transition H
//   bits 48-62   colour B: opaque R5 G5 B5, translucent A3 R4 G4 B4
//   bit 63       first generation: colour B opaque; second: both colours opaque
//
// Colours are brought to 5 bits of red, green and blue (fewer bits repeat
// their top bits) and 4 bits of alpha (opaque 15; a 3-bit alpha gains a low
// 0, or a 1 for colour B of the second generation).
//
// The A colours of all words form one low-resolution image, the B colours
// another. A texel lies in the interpolation cell between the centres of four
// words: at 4 bpp XLow = floor((x - 2) / 4), YLow = floor((y - 2) / 4), the
// cell's words are W(XLow, YLow), W(XLow + 1, YLow), W(XLow, YLow + 1) and
// W(XLow + 1, YLow + 1), wrapping around the edges, and the texel's place in
// the cell is xr = x - 2 - 4 XLow, yr likewise; at 2 bpp the cell is 8 texels
// wide (x - 4, divided by 8). Each image is upscaled bilinearly over the cell
// (sums of 16ths, or 32nds at 2 bpp), each sum turned into 8 bits on its own
// (4 bpp: floor(C / 2) + floor(C / 64) for colour, C + floor(C / 16) for
// alpha; 2 bpp: floor(C / 4) + floor(C / 128) and floor(C / 2) +
// floor(C / 32)), and the texel is floor((A (8 - w) + B w) / 8) per channel
// with the modulation weight w of the word that holds the texel.
//
// Modulation weights:
//   4 bpp, M = 0: values 0, 1, 2, 3 give 0, 3, 5, 8.
//   4 bpp, M = 1 (punch-through): 0, 4, 4, 8; value 2 makes the texel's alpha
//     0 (first generation) or the whole texel transparent black (second).
//   2 bpp, M = 0: one bit a texel (bit 8y + x): 0 or 8.
//   2 bpp, M = 1: 2-bit values (0, 3, 5, 8) for the texels whose x + y is
//     even, at bits 8y + 2 floor(x / 2); the others take their neighbours'
//     weights (in whatever words those lie, wrapping): bit 0 of the data 0,
//     floor((sum of four + 2) / 4); bit 0 set and bit 20 set, floor((above +
//     below + 1) / 2); bit 0 set, bit 20 clear, the same from left and right.
//     Bit 0 is always a flag, so texel 0, 0 takes its bit 1 for both bits
//     (value 0 or 3); bit 20 is a flag only while bit 0 is set, and then
//     texel 4, 2 takes its bit 21 the same way.
//
// Second generation: words are in plain row order and the image may have any
// size (padded to whole words). H of W(XLow, YLow) governs the cell: a hard
// cell does not upscale its colours. At 4 bpp its texels whose own word has
// M = 0 use that word's colours with the weights 0, 3, 5, 8, and those whose
// word has M = 1 pick one of the cell's eight colours from the local palette
// (by value and place in the cell; kLocalPalette below). At 2 bpp a hard cell
// uses the colours of each texel's own word with the ordinary 2 bpp weights.
// Colours that are not upscaled widen to 8 bits by repeating their bits.
//
// The decoder walks cell by cell: the cell's four words are decoded once for
// its 16 (or 32) texels, and A's and B's channels travel together as eight
// 16-bit lanes of one vector, which no step can overflow (the largest value
// is 8 x 255).
#include "Platform/Pvrtc.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// Both images' values of one place side by side as eight 16-bit lanes: A's
// R, G, B, A, then B's. Every step works on the pair at once.
typedef std::uint16_t Pair __attribute__((vector_size(16)));
typedef std::uint64_t PairHalves __attribute__((vector_size(16)));

constexpr Pair kColourLanes = {0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0};

constexpr std::uint32_t widen3(std::uint32_t v)
{
    return (v << 2) | (v >> 1);
}
constexpr std::uint32_t widen4(std::uint32_t v)
{
    return (v << 1) | (v >> 3);
}

// One word: its colours (5-bit colour and 4-bit alpha lanes), modulation data and flags.
struct Word {
    Pair colours;
    std::uint32_t modulation;
    bool flagM;
    bool hard;
};

Word decodeWord(const std::uint8_t* p, bool second)
{
    std::uint32_t modulation = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    std::uint32_t colour = static_cast<std::uint32_t>(p[4]) | (static_cast<std::uint32_t>(p[5]) << 8) |
                           (static_cast<std::uint32_t>(p[6]) << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
    const bool opaqueB = (colour & 0x80000000u) != 0;
    const bool opaqueA = second ? opaqueB : (colour & 0x8000u) != 0;
    std::uint32_t a = (colour >> 1) & 0x3FFFu, b = (colour >> 16) & 0x7FFFu;
    std::uint32_t v[8];
    if (opaqueA)
        v[0] = (a >> 9) & 31u, v[1] = (a >> 4) & 31u, v[2] = widen4(a & 15u), v[3] = 15u;
    else
        v[0] = widen4((a >> 7) & 15u), v[1] = widen4((a >> 3) & 15u), v[2] = widen3(a & 7u), v[3] = ((a >> 11) & 7u) << 1;
    if (opaqueB)
        v[4] = (b >> 10) & 31u, v[5] = (b >> 5) & 31u, v[6] = b & 31u, v[7] = 15u;
    else
        v[4] = widen4((b >> 8) & 15u), v[5] = widen4((b >> 4) & 15u), v[6] = widen4(b & 15u),
        v[7] = (((b >> 12) & 7u) << 1) | (second ? 1u : 0u);
    Word w;
    for (int k = 0; k < 8; ++k)
        w.colours[k] = static_cast<std::uint16_t>(v[k]);
    w.modulation = modulation;
    w.flagM = (colour & 1u) != 0;
    w.hard = second && (colour & 0x8000u) != 0;
    return w;
}

// 8 bits from a bilinear sum of 16ths (4 bpp) or 32nds (2 bpp), each lane
// floored on its own.
inline Pair eightBitsOf16ths(Pair c)
{
    Pair colour = (c >> 1) + (c >> 6);
    Pair alpha = c + (c >> 4);
    return (colour & kColourLanes) | (alpha & ~kColourLanes);
}
inline Pair eightBitsOf32nds(Pair c)
{
    Pair colour = (c >> 2) + (c >> 7);
    Pair alpha = (c >> 1) + (c >> 5);
    return (colour & kColourLanes) | (alpha & ~kColourLanes);
}
// 8 bits from colours that are not upscaled: their bits repeated.
inline Pair eightBitsOfColours(Pair c)
{
    Pair colour = (c << 3) | (c >> 2);
    Pair alpha = (c << 4) | c;
    return (colour & kColourLanes) | (alpha & ~kColourLanes);
}

// The lane multipliers of modulation by w: 8 - w for A, w for B.
constexpr Pair kModulation[9] = {
    {8, 8, 8, 8, 0, 0, 0, 0}, {7, 7, 7, 7, 1, 1, 1, 1}, {6, 6, 6, 6, 2, 2, 2, 2}, {5, 5, 5, 5, 3, 3, 3, 3},
    {4, 4, 4, 4, 4, 4, 4, 4}, {3, 3, 3, 3, 5, 5, 5, 5}, {2, 2, 2, 2, 6, 6, 6, 6}, {1, 1, 1, 1, 7, 7, 7, 7},
    {0, 0, 0, 0, 8, 8, 8, 8},
};

// floor((A (8 - w) + B w) / 8) per channel of an 8-bit pair, as R, G, B, A
// bytes in one word (R in the lowest byte).
inline std::uint32_t modulate(Pair ab, std::uint32_t w)
{
    PairHalves t = reinterpret_cast<PairHalves>(ab * kModulation[w]);
    std::uint64_t v = ((t[0] + t[1]) >> 3) & 0x00FF00FF00FF00FFull;
    v = (v | (v >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<std::uint32_t>(v | (v >> 16));
}

inline void store(std::uint8_t* out, std::uint32_t rgba)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &rgba, 4);
    } else {
        out[0] = static_cast<std::uint8_t>(rgba);
        out[1] = static_cast<std::uint8_t>(rgba >> 8);
        out[2] = static_cast<std::uint8_t>(rgba >> 16);
        out[3] = static_cast<std::uint8_t>(rgba >> 24);
    }
}

// Weights by M (times 4) plus value, and what is kept of a texel: value 2
// under M = 1 (punch-through) clears alpha in the first generation and the
// whole texel in the second.
constexpr std::uint8_t kWeights[8] = {0, 3, 5, 8, 0, 4, 4, 8};
constexpr std::uint32_t kKeepFirst[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, 0x00FFFFFFu, ~0u};
constexpr std::uint32_t kKeepSecond[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, 0u, ~0u};

// The local palette: which of the cell's colours a texel takes, by its
// row in the cell, its value and its column. Colours are numbered A00, B00,
// A10, B10, A01, B01, A11, B11; 8 and 9 are (5 A00 + 3 B00) / 8 and
// (3 A00 + 5 B00) / 8.
enum : std::uint8_t { A00, B00, A10, B10, A01, B01, A11, B11, Blend53, Blend35 };
constexpr std::uint8_t kLocalPalette[4][4][4] = {
    {{A00, A00, A00, A00}, {Blend53, B00, B00, B00}, {Blend35, A10, A10, A10}, {B00, B10, B10, B10}},
    {{A00, A00, A00, A11}, {B00, B00, B00, B00}, {A01, A10, A10, A10}, {B01, B01, B10, B10}},
    {{A00, A00, A00, A11}, {B00, B00, B11, B11}, {A01, A01, A01, A10}, {B01, B01, B10, B10}},
    {{A00, A00, A11, A11}, {B00, B11, B11, B11}, {A01, A01, A01, A01}, {B01, B01, B01, B10}},
};

struct Decoder {
    bool twoBpp;
    bool second;
    const std::uint8_t* source;
    std::uint32_t width, height;
    std::uint32_t wordsX, wordsY;
    std::uint8_t* rgba;
    std::vector<Word> top, bottom;    // the two word rows of the current cell row
    std::vector<std::uint8_t> weights; // 2 bpp: every texel's weight over the padded grid

    std::uint32_t wrap(std::int64_t v, std::uint32_t n) const
    {
        return static_cast<std::uint32_t>(((v % n) + n) % n);
    }

    void decodeRow(std::uint32_t row, std::vector<Word>& out) const
    {
        const std::uint8_t* p = source + static_cast<std::size_t>(row) * wordsX * 8;
        for (std::uint32_t x = 0; x < wordsX; ++x, p += 8)
            out[x] = decodeWord(p, second);
    }

    // ---- 2 bpp weights ---------------------------------------------------------
    static constexpr std::uint8_t kMissing = 0xFF;

    void buildWeights()
    {
        const std::uint32_t gridW = wordsX * 8, gridH = wordsY * 4;
        weights.assign(static_cast<std::size_t>(gridW) * gridH, 0);
        std::vector<Word> row(wordsX);
        for (std::uint32_t wy = 0; wy < wordsY; ++wy) {
            decodeRow(wy, row);
            for (std::uint32_t wx = 0; wx < wordsX; ++wx) {
                const std::uint32_t bits = row[wx].modulation;
                std::uint8_t* at = &weights[static_cast<std::size_t>(wy) * 4 * gridW + wx * 8];
                for (std::uint32_t ly = 0; ly < 4; ++ly, at += gridW) {
                    for (std::uint32_t lx = 0; lx < 8; ++lx) {
                        if (!row[wx].flagM) {
                            at[lx] = ((bits >> (8 * ly + lx)) & 1u) ? 8 : 0;
                        } else if (((lx + ly) & 1u) != 0) {
                            at[lx] = kMissing;
                        } else {
                            std::uint32_t index = 8 * ly + 2 * (lx / 2);
                            std::uint32_t value = (bits >> index) & 3u;
                            if (index == 0 || (index == 20 && (bits & 1u)))
                                value = (value & 2u) ? 3u : 0u; // the low bit is a flag
                            at[lx] = kWeights[value];
                        }
                    }
                }
            }
        }
        // The missing weights, from stored neighbours (the checkerboard keeps
        // its parity across words and around the edges: the grid is even).
        for (std::uint32_t wy = 0; wy < wordsY; ++wy) {
            decodeRow(wy, row);
            for (std::uint32_t wx = 0; wx < wordsX; ++wx) {
                if (!row[wx].flagM)
                    continue;
                const std::uint32_t bits = row[wx].modulation;
                for (std::uint32_t ly = 0; ly < 4; ++ly) {
                    for (std::uint32_t lx = (ly & 1u) ? 0 : 1; lx < 8; lx += 2) {
                        const std::uint32_t x = wx * 8 + lx, y = wy * 4 + ly;
                        const std::uint32_t xLeft = x == 0 ? gridW - 1 : x - 1, xRight = x + 1 == gridW ? 0 : x + 1;
                        const std::uint32_t yUp = y == 0 ? gridH - 1 : y - 1, yDown = y + 1 == gridH ? 0 : y + 1;
                        const std::uint8_t* rowOf = &weights[static_cast<std::size_t>(y) * gridW];
                        std::uint32_t left = rowOf[xLeft], right = rowOf[xRight];
                        std::uint32_t up = weights[static_cast<std::size_t>(yUp) * gridW + x];
                        std::uint32_t down = weights[static_cast<std::size_t>(yDown) * gridW + x];
                        std::uint32_t weight;
                        if ((bits & 1u) == 0)
                            weight = (left + right + up + down + 2) / 4;
                        else if ((bits >> 20) & 1u)
                            weight = (up + down + 1) / 2;
                        else
                            weight = (left + right + 1) / 2;
                        weights[static_cast<std::size_t>(y) * gridW + x] = static_cast<std::uint8_t>(weight);
                    }
                }
            }
        }
    }

    // ---- cells -----------------------------------------------------------------
    // The texels of the cell whose upper-left word is (cx, cy) (cx and cy may
    // be -1: the cell that wraps round the left or top edge).
    void cell(std::int32_t cx, std::int32_t cy, const Word* q00, const Word* q10, const Word* q01, const Word* q11)
    {
        const std::int32_t cellW = twoBpp ? 8 : 4;
        const std::int32_t x0 = cx * cellW + cellW / 2, y0 = cy * 4 + 2;
        const std::int32_t xrBegin = x0 < 0 ? -x0 : 0, yrBegin = y0 < 0 ? -y0 : 0;
        const std::int32_t xrEnd = std::min<std::int32_t>(cellW, static_cast<std::int32_t>(width) - x0);
        const std::int32_t yrEnd = std::min<std::int32_t>(4, static_cast<std::int32_t>(height) - y0);
        if (second && q00->hard) {
            hardCell(x0, y0, xrBegin, xrEnd, yrBegin, yrEnd, q00, q10, q01, q11);
            return;
        }
        for (std::int32_t yr = yrBegin; yr < yrEnd; ++yr) {
            const std::uint16_t up = static_cast<std::uint16_t>(4 - yr), down = static_cast<std::uint16_t>(yr);
            const Pair left = q00->colours * up + q01->colours * down;
            const Pair right = q10->colours * up + q11->colours * down;
            const std::uint32_t y = static_cast<std::uint32_t>(y0 + yr);
            std::uint8_t* out = rgba + (static_cast<std::size_t>(y) * width + static_cast<std::uint32_t>(x0 + xrBegin)) * 4;
            if (!twoBpp) {
                const Word* leftWord = yr < 2 ? q00 : q01;
                const Word* rightWord = yr < 2 ? q10 : q11;
                const std::uint32_t shift = 8 * ((static_cast<std::uint32_t>(yr) + 2) & 3u);
                const std::uint32_t* keep = second ? kKeepSecond : kKeepFirst;
                for (std::int32_t xr = xrBegin; xr < xrEnd; ++xr, out += 4) {
                    const Word* own = xr < 2 ? leftWord : rightWord;
                    std::uint32_t lx = (static_cast<std::uint32_t>(xr) + 2) & 3u;
                    std::uint32_t mode = ((own->modulation >> (shift + 2 * lx)) & 3u) | (own->flagM ? 4u : 0u);
                    const std::uint16_t l = static_cast<std::uint16_t>(4 - xr), r = static_cast<std::uint16_t>(xr);
                    store(out, modulate(eightBitsOf16ths(left * l + right * r), kWeights[mode]) & keep[mode]);
                }
            } else {
                const std::uint8_t* weight = &weights[static_cast<std::size_t>(y) * wordsX * 8 +
                                                      static_cast<std::uint32_t>(x0 + xrBegin)];
                for (std::int32_t xr = xrBegin; xr < xrEnd; ++xr, out += 4, ++weight) {
                    const std::uint16_t l = static_cast<std::uint16_t>(8 - xr), r = static_cast<std::uint16_t>(xr);
                    store(out, modulate(eightBitsOf32nds(left * l + right * r), *weight));
                }
            }
        }
    }

    void hardCell(std::int32_t x0, std::int32_t y0, std::int32_t xrBegin, std::int32_t xrEnd, std::int32_t yrBegin,
                  std::int32_t yrEnd, const Word* q00, const Word* q10, const Word* q01, const Word* q11)
    {
        const Word* corner[4] = {q00, q10, q01, q11};
        Pair eightBit[4];
        std::uint32_t palette[10];
        for (int k = 0; k < 4; ++k) {
            eightBit[k] = eightBitsOfColours(corner[k]->colours);
            palette[2 * k] = modulate(eightBit[k], 0);
            palette[2 * k + 1] = modulate(eightBit[k], 8);
        }
        palette[Blend53] = modulate(eightBit[0], 3);
        palette[Blend35] = modulate(eightBit[0], 5);
        const std::int32_t half = twoBpp ? 4 : 2;
        for (std::int32_t yr = yrBegin; yr < yrEnd; ++yr) {
            const std::uint32_t y = static_cast<std::uint32_t>(y0 + yr);
            std::uint8_t* out = rgba + (static_cast<std::size_t>(y) * width + static_cast<std::uint32_t>(x0 + xrBegin)) * 4;
            for (std::int32_t xr = xrBegin; xr < xrEnd; ++xr, out += 4) {
                const int k = (xr < half ? 0 : 1) + (yr < 2 ? 0 : 2);
                if (twoBpp) {
                    std::uint32_t x = static_cast<std::uint32_t>(x0 + xr);
                    store(out, modulate(eightBit[k], weights[static_cast<std::size_t>(y) * wordsX * 8 + x]));
                    continue;
                }
                const Word* own = corner[k];
                std::uint32_t lx = (static_cast<std::uint32_t>(xr) + 2) & 3u, ly = (static_cast<std::uint32_t>(yr) + 2) & 3u;
                std::uint32_t value = (own->modulation >> (2 * (4 * ly + lx))) & 3u;
                if (own->flagM)
                    store(out, palette[kLocalPalette[yr][value][xr]]);
                else
                    store(out, modulate(eightBit[k], kWeights[value]));
            }
        }
    }

    void run()
    {
        if (twoBpp)
            buildWeights();
        top.resize(wordsX);
        bottom.resize(wordsX);
        // Cell rows from the one wrapping round the top edge (YLow = -1) down.
        decodeRow(wordsY - 1, top);
        decodeRow(0, bottom);
        for (std::int32_t cy = -1; cy < static_cast<std::int32_t>(wordsY); ++cy) {
            if (cy >= 0) {
                std::swap(top, bottom);
                decodeRow(wrap(cy + 1, wordsY), bottom);
            }
            for (std::int32_t cx = -1; cx < static_cast<std::int32_t>(wordsX); ++cx) {
                std::uint32_t left = wrap(cx, wordsX), right = wrap(cx + 1, wordsX);
                cell(cx, cy, &top[left], &top[right], &bottom[left], &bottom[right]);
            }
        }
    }
};

bool isTwoBpp(PvrtcFormat format)
{
    return format == PvrtcFormat::Pvrtc1Bpp2 || format == PvrtcFormat::Pvrtc2Bpp2;
}
bool isSecondGeneration(PvrtcFormat format)
{
    return format == PvrtcFormat::Pvrtc2Bpp4 || format == PvrtcFormat::Pvrtc2Bpp2;
}

std::uint32_t wordsAlong(std::uint32_t texels, std::uint32_t wordSize)
{
    return (texels + wordSize - 1) / wordSize;
}

} // namespace

std::uint32_t pvrtcBlockWidth(PvrtcFormat format)
{
    return isTwoBpp(format) ? 8u : 4u;
}

std::size_t pvrtcDataSize(PvrtcFormat format, std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0)
        return 0;
    return static_cast<std::size_t>(wordsAlong(width, pvrtcBlockWidth(format))) * wordsAlong(height, 4) * 8u;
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
    Decoder decoder;
    decoder.twoBpp = isTwoBpp(format);
    decoder.second = isSecondGeneration(format);
    decoder.source = source;
    decoder.width = width;
    decoder.height = height;
    decoder.wordsX = wordsAlong(width, pvrtcBlockWidth(format));
    decoder.wordsY = wordsAlong(height, 4);
    decoder.rgba = rgba;
    decoder.run();
    return true;
}
