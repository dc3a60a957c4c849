// PVRTC texture decoding to 8-bit RGBA.
//
// The device has no PVRTC format, so textures stored in it are decoded on the
// CPU before upload, texel for texel as the public description of the format
// says. Four formats: the first generation at 4 and 2 bits per texel and the
// second generation at 4 and 2 bits per texel. Every format stores 64-bit
// words (4x4 texels at 4 bpp, 8x4 at 2 bpp) in row order (callers turn the
// first generation's Morton order into row order first); an image of any
// size is padded to whole words and decoded at its own size.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PvrtcFormat {
    Pvrtc1Bpp4, // "PV14"
    Pvrtc1Bpp2, // "PV12"
    Pvrtc2Bpp4, // "PV24"
    Pvrtc2Bpp2, // "PV22"
};

// Width of a word in texels (8 for the 2 bpp formats, else 4); words are 4 texels high.
std::uint32_t pvrtcBlockWidth(PvrtcFormat format);

// Bytes of compressed data for a width x height image: one 8-byte word per
// word-sized tile, partial tiles rounded up. 0 for a zero size.
std::size_t pvrtcDataSize(PvrtcFormat format, std::uint32_t width, std::uint32_t height);

// Decodes width x height texels into rgba (width * 4 bytes a row, R, G, B, A).
// False, with rgba untouched, when a size is zero, the source holds fewer
// bytes than pvrtcDataSize or the destination fewer than width * height * 4.
bool pvrtcDecode(PvrtcFormat format, const std::uint8_t* source, std::size_t sourceSize, std::uint32_t width,
                 std::uint32_t height, std::uint8_t* rgba, std::size_t rgbaSize);
