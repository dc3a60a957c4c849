// TID texture files: a header, one or more texture entries, optional palette
// colours and each texture's pixel data with its mip levels.
//
// The file is never converted: every accessor reads its field in place and
// reverses the bytes when the file is marked big-endian. Accessors come in
// pairs: the plain one reads the first texture (data offset from the header),
// the one ending in "Of" texture i (data offset from its entry). Every read is
// checked against the file's length; whatever lies outside it reads as 0,
// null or false, like an out-of-range texture or mip level.
#pragma once

#include <cstddef>
#include <cstdint>

// A TID file in memory: the bytes and how many there are.
struct TidFile {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Format codes (tidGetFormat).
enum TidFormat : std::uint32_t {
    kTidFormatArgb = 0,      // uncompressed, colours stored A, R, G, B
    kTidFormatRgba = 1,      // uncompressed, colours stored R, G, B, A
    kTidFormatFlags41 = 2,   // pixel-format flags 0x41
    kTidFormatDxt1 = 3,
    kTidFormatDxt2 = 4,
    kTidFormatDxt3 = 5,
    kTidFormatDxt4 = 6,
    kTidFormatDxt5 = 7,
    kTidFormatFlags20000 = 8,
    kTidFormatFlags2 = 9,
    kTidFormatPvrtc14 = 10,  // "PV14": PVRTC 4 bpp, first generation
    kTidFormatPvrtc12 = 11,  // "PV12": PVRTC 2 bpp, first generation
    kTidFormatPvrtc24 = 12,  // "PV24": PVRTC 4 bpp, second generation
    kTidFormatPvrtc22 = 13,  // "PV22": PVRTC 2 bpp, second generation
    kTidFormatUnknownCompressed = 14,
};

// Flags byte (header offset 3).
constexpr std::uint8_t kTidFlagBigEndian = 0x01;
constexpr std::uint8_t kTidFlagArgb = 0x02;
constexpr std::uint8_t kTidFlagSwizzled = 0x04;
constexpr std::uint8_t kTidFlag3 = 0x08;
constexpr std::uint8_t kTidFlagLinearFilter = 0x10;
constexpr std::uint8_t kTidFlagExtended = 0x80;

constexpr std::size_t kTidLegacyEntrySize = 64;
constexpr std::size_t kTidExtendedEntrySize = 96;

// 1 when the file begins with the letters T, I, D, else 0.
int tidIsFile(TidFile file);
// Texture count (a stored 0 reads as 1).
std::uint32_t tidGetTextureCount(TidFile file);
// Header offset 8: the first texture's pixel data.
std::uint32_t tidGetDataOffset(TidFile file);
// Entry 0 (legacy: file + 16; extended: file + entry table offset), or null.
const std::uint8_t* tidGetFirstEntry(TidFile file);
// Entry i, or null when i is not below the texture count or the entry is not in the file.
const std::uint8_t* tidGetEntry(TidFile file, std::uint32_t i);

std::uint32_t tidGetWidth(TidFile file);
std::uint32_t tidGetWidthOf(TidFile file, std::uint32_t i);
std::uint32_t tidGetHeight(TidFile file);
std::uint32_t tidGetHeightOf(TidFile file, std::uint32_t i);
std::uint32_t tidGetBitsPerPixel(TidFile file);
std::uint32_t tidGetBitsPerPixelOf(TidFile file, std::uint32_t i);
// Mip levels (a stored 0 reads as 1).
std::uint32_t tidGetMipCount(TidFile file);
std::uint32_t tidGetMipCountOf(TidFile file, std::uint32_t i);
// Width halved mip times (never below 1); 0 when mip is not below the mip count.
std::uint32_t tidGetMipWidth(TidFile file, std::uint32_t mip);
std::uint32_t tidGetMipWidthOf(TidFile file, std::uint32_t i, std::uint32_t mip);
// Image data size of texture i (entry offset 56).
std::uint32_t tidGetDataSizeOf(TidFile file, std::uint32_t i);
// The first texture's data size; times 8 for 4-bit and times 4 for 8-bit
// textures that are not DXT.
std::uint32_t tidGetUploadSize(TidFile file);
// Pixel-format flags and four-character code (0 without an extended description).
std::uint32_t tidGetFormatFlags(TidFile file);
std::uint32_t tidGetFormatFlagsOf(TidFile file, std::uint32_t i);
std::uint32_t tidGetFourCC(TidFile file);
std::uint32_t tidGetFourCCOf(TidFile file, std::uint32_t i);
std::uint32_t tidGetFormat(TidFile file);
std::uint32_t tidGetFormatOf(TidFile file, std::uint32_t i);
// The first texture's attribute bytes at entry offsets 88 and 89 (0 without an extended description).
std::uint32_t tidGetExtAttr0(TidFile file);
std::uint32_t tidGetExtAttr1(TidFile file);

bool tidIsArgbOrder(TidFile file);
bool tidIsSwizzled(TidFile file);
bool tidIsLinearFilter(TidFile file);
bool tidGetFlag3(TidFile file);
// Format code 3 to 7.
bool tidIsDxt(TidFile file);

// Bytes per pixel (unit; 0 when the format has none) and the format code of
// the first texture. False for DXT2, DXT4 and unknown compressed formats.
bool tidGetPixelInfo(TidFile file, std::uint32_t* unit, std::uint32_t* format);

// Address of mip level mip, or null (level out of range, no pixel unit, or
// a level that does not start inside the file).
const std::uint8_t* tidGetMipAddress(TidFile file, std::uint32_t mip);
const std::uint8_t* tidGetMipAddressOf(TidFile file, std::uint32_t i, std::uint32_t mip);

// Reads pixel (x, y) of mip level mip into bytes: one byte (holding the
// pixel's bits) for 1 to 8 bits per pixel, two for 16, four for 32. False for
// 24 bits or when the pixel is not inside the file.
bool tidGetPixel(TidFile file, std::uint32_t mip, std::uint32_t x, std::uint32_t y, std::uint8_t* bytes);
bool tidGetPixelOf(TidFile file, std::uint32_t i, std::uint32_t mip, std::uint32_t x, std::uint32_t y,
                   std::uint8_t* bytes);

// Palette colour c (each out-argument optional). False for textures of more
// than 15 bits per pixel or a colour outside the file.
bool tidGetPaletteColor(TidFile file, std::uint32_t c, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                        std::uint8_t* a);
bool tidGetPaletteColorOf(TidFile file, std::uint32_t i, std::uint32_t c, std::uint8_t* r, std::uint8_t* g,
                          std::uint8_t* b, std::uint8_t* a);

// Byte size of one mip level (w x h of a texture with this unit and format);
// false for the formats without level sizes (PVRTC and above) or a size too
// large to count.
bool tidGetLevelSize(std::uint32_t width, std::uint32_t height, std::uint32_t unit, std::uint32_t format,
                     std::uint64_t* size);
