// Turning a TID file into device texture layers: the description of each
// layer, Morton deswizzling, the per-format pixel copies, PVRTC decoding and
// the palettes of 4- and 8-bit textures.
//
// The CPU side (describe, fill, palette) works on plain buffers so that it can
// be checked without a device; tidCreateTexture puts it onto a texture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/graphics/Tid.h"

// Device pixel format codes a TID layer is made with.
constexpr std::uint32_t kTidDeviceFormatRgba8 = 6;
constexpr std::uint32_t kTidDeviceFormatRgba5551 = 16;
constexpr std::uint32_t kTidDeviceFormatIndex8 = 17;
constexpr std::uint32_t kTidDeviceFormatIndex4 = 19;
constexpr std::uint32_t kTidDeviceFormatDxt1 = 16777217;
constexpr std::uint32_t kTidDeviceFormatDxt3 = 16777219;
constexpr std::uint32_t kTidDeviceFormatDxt5 = 16777221;

// What one layer of the device texture is made from.
struct TidLayerPlan {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t mipCount = 0;
    std::uint32_t formatCode = 0; // device pixel format
    std::uint32_t dataSize = 0;   // image data size for DXT and PVRTC, else 0
    std::uint32_t filter = 0;     // 1 linear when the file asks for it, else 0 nearest
    std::uint32_t tidFormat = 0;  // the texture's TID format code
    std::uint32_t bits = 0;       // the texture's bits per pixel
};

// Index of v's highest set bit; -1 for 0.
int floorLog2(std::uint32_t v);
// Morton position of (x, y) in a width x height grid: bit i of x goes to bit
// 2i + 1 and bit i of y to bit 2i for the bits both sizes share; the rest of
// the larger dimension sits above.
std::uint64_t mortonIndex(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);

// Writes width x height elements of bits / 8 bytes in row order, packed, from
// a Morton-ordered source (sizes rounded up to powers of two for the order).
// 4 bits per element go to deswizzleMorton4. False, writing nothing, when
// either buffer is too small or bits is not 4 or a multiple of 8.
bool deswizzleMorton(std::uint8_t* destination, std::size_t destinationSize, const std::uint8_t* source,
                     std::size_t sourceSize, std::uint32_t width, std::uint32_t height, std::uint32_t bits);
// The 4-bit form: Morton order from the sizes as they are; destination rows
// of width nibbles (one more when width is odd); even nibbles are the low
// halves of their bytes. The other nibble of a written byte is kept.
bool deswizzleMorton4(std::uint8_t* destination, std::size_t destinationSize, const std::uint8_t* source,
                      std::size_t sourceSize, std::uint32_t width, std::uint32_t height);

// Describes texture i; false for a missing texture or a bit count without a
// device format (only 4, 8, 16 and 32 bits have one when not compressed).
bool tidDescribeLayer(TidFile file, std::uint32_t i, TidLayerPlan* plan);
// Whether the file holds, from texture i's level 0 on, at least the bytes its
// width and height call for in its format: a damaged size must not make the
// device allocate a texture far larger than the file could ever fill.
bool tidLayerFitsFile(TidFile file, std::uint32_t i, const TidLayerPlan& plan);
// Bytes the device stages for such a layer with rows of width pixels.
std::size_t tidLayerStagingSize(const TidLayerPlan& plan);
// Fills a locked layer (rows rowLength pixels apart) with texture i's level 0:
// compressed data copied or deswizzled, PVRTC decoded to RGBA, uncompressed
// pixels copied, reordered or rebuilt pixel by pixel. False when the source
// is not inside the file or the layer is too small.
bool tidFillLayer(TidFile file, std::uint32_t i, const TidLayerPlan& plan, std::uint32_t rowLength,
                  std::uint8_t* layer, std::size_t layerSize);
// Palette colours a layer needs: 16 for 4-bit, 256 for 8-bit textures, else 0.
std::uint32_t tidPaletteColourCount(const TidLayerPlan& plan);
// Writes texture i's palette as r << 24 | g << 16 | b << 8 | a; a colour that
// cannot be read leaves its entry unchanged.
void tidFillPalette(TidFile file, std::uint32_t i, std::uint32_t* entries, std::uint32_t count);
