// Builds TID texture files for tests: legacy or extended headers, either byte
// order, palettes, swizzled (Morton-ordered) or plain pixel data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct TidTextureLayout {
    std::string name = "texture";
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bits = 32;
    std::uint16_t mipCount = 1; // stored as is (0 reads as 1)
    // Pixel data of every level in row order. 16- and 32-bit elements are
    // given little-endian and written in the file's byte order; compressed
    // blocks and 4- and 8-bit data are written as they stand.
    std::vector<std::uint8_t> pixels;
    // Extended headers only: pixel-format flags and four-character code.
    std::uint32_t formatFlags = 0;
    std::string fourCC;
    std::uint8_t attr0 = 0;
    std::uint8_t attr1 = 0;
    // Palette colour bytes (4 a colour), written as they stand.
    std::vector<std::uint8_t> palette;
    // Image data size field; 0 writes the size of pixels.
    std::uint32_t dataSize = 0;
    // True: 32-bit pixels are written exactly as given in either byte order,
    // so that byte-order twins share their pixel bytes.
    bool pixelsAsStored = false;
};

struct TidFileLayout {
    bool bigEndian = false;
    bool extended = false;
    bool argb = false;
    bool swizzled = false;
    bool linear = false;
    bool describe = true;               // extended: the value at offset 16 is 1 (else 0)
    std::int64_t storedCount = -1;      // the count field; -1 writes the number of textures
    std::vector<TidTextureLayout> textures;
};

// Size of a texture's swizzle element: the compressed block for DXT and
// PVRTC codes, else the pixel. Swizzling covers level 0 only and needs
// power-of-two sizes (in elements).
std::vector<std::uint8_t> buildTid(const TidFileLayout& layout);

// A DXT1 texture of w × h texels, filled block by block in row order with
// appendDxt1Block (colours R, G, B 5:6:5, two index bits a texel, texel 0 in
// the low bits); a file of one texture with an extended header; 0xAABBGGRR
// (red in the low byte) as 5:6:5.
TidTextureLayout dxt1Texture(const std::string& name, std::uint32_t width, std::uint32_t height);
void appendDxt1Block(TidTextureLayout& texture, std::uint16_t colour0, std::uint16_t colour1, std::uint32_t indices);
// A block of 16 texels (0xAABBGGRR, row by row): texels with alpha below 128
// are clear, the others take the nearer of the block's two most frequent
// colours (a block of clear and two colours uses DXT1's clear index).
void appendDxt1Texels(TidTextureLayout& texture, const std::uint32_t (&texels)[16]);
std::vector<std::uint8_t> buildExtendedTid(TidTextureLayout texture);
std::uint16_t rgb565(std::uint32_t pixel);

// Small whole files for texture tests: one 4 × 4 DXT1 block of one colour
// (R, G, B 5:6:5) with an extended header; w × h 32-bit pixels of one colour
// stored A, R, G, B.
std::vector<std::uint8_t> buildDxt1Tid(const std::string& name, std::uint16_t colour565);
std::vector<std::uint8_t> buildArgbTid(const std::string& name, std::uint32_t width, std::uint32_t height,
                                       std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// One 32-bit texture of w × h pixels given as 0xAABBGGRR values (red in the
// low byte, as TextureText draws them), stored A, R, G, B; drawn with linear
// filtering when asked.
std::vector<std::uint8_t> buildPixelTid(const std::string& name, std::uint32_t width, std::uint32_t height,
                                        const std::vector<std::uint32_t>& pixels, bool linear = false);
// A w × h 32-bit sheet of 32 × 32 squares, each with its own blue level,
// red running left to right and green top to bottom, an opaque two-texel
// edge and a faint (alpha 72) inside, so each sub-rectangle a window takes
// from it shows where it comes from, which way up it is drawn, and what
// lies under it.
std::vector<std::uint8_t> buildPatternTid(const std::string& name, std::uint32_t width, std::uint32_t height);

// Morton order of a power-of-two grid, the reference for the fixtures:
// bit i of y at bit 2i and of x at bit 2i + 1 while both have bits, the rest
// of the larger coordinate above.
std::uint64_t referenceMorton(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);

} // namespace testsupport
