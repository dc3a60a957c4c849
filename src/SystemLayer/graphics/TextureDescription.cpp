// Texture layer description, Morton deswizzle and the per-format layer fills.
#include "SystemLayer/graphics/TextureDescription.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Pvrtc.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/graphics/DeviceObjects.h"

namespace {

// A range test: any code numbered between these two counts as PVRTC, so keep other formats out of
// that range.
bool isPvrtcFormat(std::uint32_t format)
{
    return format >= kTidFormatPvrtc14 && format <= kTidFormatPvrtc22;
}
// Formats whose tiles go to the device still compressed, unlike PVRTC, which tidFillLayer decodes
// to RGBA8 first.
bool isDeviceDxt(std::uint32_t format)
{
    return format == kTidFormatDxt1 || format == kTidFormatDxt3 || format == kTidFormatDxt5;
}

// Call it only after isPvrtcFormat has said yes: the default stands for kTidFormatPvrtc14 but
// would also swallow unrelated codes.
PvrtcFormat pvrtcFormatOf(std::uint32_t tidFormat)
{
    switch (tidFormat) {
    case kTidFormatPvrtc12:
        return PvrtcFormat::Pvrtc1Bpp2;
    case kTidFormatPvrtc24:
        return PvrtcFormat::Pvrtc2Bpp4;
    case kTidFormatPvrtc22:
        return PvrtcFormat::Pvrtc2Bpp2;
    default:
        return PvrtcFormat::Pvrtc1Bpp4;
    }
}

// The successive masked coordinates a deswizzle visits along one axis: the
// largest one decides how far into the source the copy reaches.
std::uint64_t largestStep(std::uint64_t mask, std::uint32_t count)
{
    // Subtracting the mask and masking again steps to the next number that uses only the mask's
    // bits. With mask 10 (binary 1010) the values run 0, 2, 8, 10 and then wrap to 0, so a count
    // of 3 gives 8.
    std::uint64_t value = 0, largest = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        largest = std::max(largest, value);
        value = (value - mask) & mask;
    }
    return largest;
}

// Bytes left in the file from p on.
std::size_t availableFrom(TidFile file, const std::uint8_t* p)
{
    // p must lie within the file's data; past the end the unsigned subtraction would wrap to a
    // huge size and defeat the checks built on it.
    return file.size - static_cast<std::size_t>(p - file.data);
}

// Multiplies and returns false on overflow. Use out only when the result is true. The sizes come
// from file fields, so a wrapped product could otherwise pass a bounds check.
bool product(std::uint64_t a, std::uint64_t b, std::uint64_t* out)
{
    return !__builtin_mul_overflow(a, b, out);
}

} // namespace

// Zero is handled apart because __builtin_clz is undefined for it; mortonIndex raises the
// resulting -1 to 0.
int floorLog2(std::uint32_t v)
{
    return v == 0 ? -1 : 31 - __builtin_clz(v);
}

// Interleaves the low bits of both coordinates, y on the even positions and x on the odd ones. In
// a 4 by 4 image x = 3, y = 1 gives 8 + 2 + 1 = 11. Called with one coordinate at its maximum and
// the other 0, it yields the bit mask of that axis, which is how the deswizzlers use it.
std::uint64_t mortonIndex(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height)
{
    int logW = std::max(floorLog2(width), 0);
    int logH = std::max(floorLog2(height), 0);
    int k = std::min(logW, logH);
    std::uint64_t result = 0;
    for (int i = 0; i < k; ++i) {
        result |= static_cast<std::uint64_t>((x >> i) & 1u) << (2 * i + 1);
        result |= static_cast<std::uint64_t>((y >> i) & 1u) << (2 * i);
    }
    // The longer side has bits left over once the shorter side's are used up; they go on top
    // uninterleaved. For 8 by 2, x = 5 and y = 1 give 2 + 1 from the interleaved bits and 4 << 1 =
    // 8 from the rest, so 11.
    if (width < height)
        result |= static_cast<std::uint64_t>(y & ~((1u << logW) - 1u)) << k;
    else
        result |= static_cast<std::uint64_t>(x & ~((1u << logH) - 1u)) << k;
    return result;
}

// Copies elements from Morton order into tightly packed rows. The element may be a pixel or a
// whole compressed tile, with width and height counted in the same unit. Sizes are checked before
// the first write, so a false result leaves the destination unchanged.
bool deswizzleMorton(std::uint8_t* destination, std::size_t destinationSize, const std::uint8_t* source,
                     std::size_t sourceSize, std::uint32_t width, std::uint32_t height, std::uint32_t bits)
{
    if (bits == 4)
        return deswizzleMorton4(destination, destinationSize, source, sourceSize, width, height);
    if (!destination || !source || bits == 0 || bits % 8 != 0)
        return false;
    // An empty image succeeds with nothing copied, but null pointers have already been refused
    // above, even for an empty one.
    if (width == 0 || height == 0)
        return true;
    const std::size_t element = bits / 8;
    std::uint64_t total;
    if (!product(width, height, &total) || !product(total, element, &total) || total > destinationSize)
        return false;
    // Each side is rounded up to a power of two, since the masks need full runs of bits: 5 gives 2
    // * 5 - 1 = 9 and so 8, while 4 gives 7 and stays 4. The 64-bit copies keep the doubling from
    // overflowing.
    std::uint64_t w = width, h = height;
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): width is at least 1 here (0 returned above), so 2w - 1 is
    std::uint32_t paddedW = static_cast<std::uint32_t>(1ull << floorLog2(static_cast<std::uint32_t>(std::min<std::uint64_t>(2 * w - 1, 0xFFFFFFFFu))));
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): height is at least 1 here, so 2h - 1 is
    std::uint32_t paddedH = static_cast<std::uint32_t>(1ull << floorLog2(static_cast<std::uint32_t>(std::min<std::uint64_t>(2 * h - 1, 0xFFFFFFFFu))));
    std::uint64_t xmask = mortonIndex(paddedW - 1, 0, paddedW, paddedH);
    std::uint64_t ymask = mortonIndex(0, paddedH - 1, paddedW, paddedH);
    // A padded layout spreads the pixels out, so the source must be larger than the pixel count
    // suggests. For 3 by 3 the masks are 10 and 5, the largest steps 8 and 4, and 13 source
    // elements are needed for 9 pixels.
    std::uint64_t reach = largestStep(xmask, width) + largestStep(ymask, height) + 1;
    // Dividing the source size avoids a multiplication by the element size that could overflow.
    if (reach > sourceSize / element)
        return false;

    std::uint8_t* out = destination;
    std::uint64_t ym = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint64_t xm = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            // The two masks share no bits, so adding the partial indices equals combining them
            // with OR.
            const std::uint8_t* in = source + (xm + ym) * element;
            switch (element) {
            case 1:
                *out = *in;
                break;
            case 4:
                std::memcpy(out, in, 4);
                break;
            case 8:
                std::memcpy(out, in, 8);
                break;
            default:
                std::memcpy(out, in, element);
                break;
            }
            out += element;
            // Moves to the next column's index without recomputing the interleave; after the last
            // column of the padded width it wraps to 0.
            xm = (xm - xmask) & xmask;
        }
        ym = (ym - ymask) & ymask;
    }
    return true;
}

// The 4-bit form of deswizzleMorton: two pixels share a byte, so it works on half bytes instead of
// copying elements. The masks come from the width and height as given, without padding.
bool deswizzleMorton4(std::uint8_t* destination, std::size_t destinationSize, const std::uint8_t* source,
                      std::size_t sourceSize, std::uint32_t width, std::uint32_t height)
{
    if (!destination || !source)
        return false;
    if (width == 0 || height == 0)
        return true;
    // Rows are padded to an even pixel count so that each starts on a byte boundary: a width of 5
    // takes 6 half bytes, or 3 bytes.
    std::uint64_t rowLength = static_cast<std::uint64_t>(width) + (width & 1u);
    std::uint64_t nibbles;
    if (!product(rowLength, height, &nibbles) || (nibbles + 1) / 2 > destinationSize)
        return false;
    std::uint64_t xmask = mortonIndex(width - 1, 0, width, height);
    std::uint64_t ymask = mortonIndex(0, height - 1, width, height);
    std::uint64_t reach = largestStep(xmask, width) + largestStep(ymask, height);
    // Here reach is the last index itself, not a count, hence the comparison with >=. For 4 by 4
    // it is 15, which lies in byte 7, so 8 source bytes are enough.
    if (reach / 2 >= sourceSize)
        return false;

    std::uint64_t ym = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint64_t xm = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint64_t s = xm + ym;
            // An even index is the low half of its byte, an odd one the high half; the writes
            // below follow the same order.
            std::uint8_t nibble = (s & 1u) ? (source[s / 2] >> 4) : (source[s / 2] & 0x0Fu);
            std::uint64_t d = y * rowLength + x;
            std::uint8_t& target = destination[d / 2];
            // The other half of the byte is kept, as it may hold a neighbouring pixel already
            // written.
            if (d & 1u)
                target = static_cast<std::uint8_t>((target & 0x0Fu) | (nibble << 4));
            else
                target = static_cast<std::uint8_t>((target & 0xF0u) | nibble);
            xm = (xm - xmask) & xmask;
        }
        ym = (ym - ymask) & ymask;
    }
    return true;
}

// Reads the entry's fields and picks the device format. The result is built in a local, so plan is
// untouched when the call fails.
bool tidDescribeLayer(TidFile file, std::uint32_t i, TidLayerPlan* plan)
{
    if (!plan || !tidGetEntry(file, i))
        return false;
    TidLayerPlan p;
    p.width = tidGetWidthOf(file, i);
    p.height = tidGetHeightOf(file, i);
    p.mipCount = tidGetMipCountOf(file, i);
    p.tidFormat = tidGetFormatOf(file, i);
    p.bits = tidGetBitsPerPixelOf(file, i);
    p.filter = tidIsLinearFilter(file) ? 1 : 0;
    switch (p.tidFormat) {
    case kTidFormatDxt1:
        p.formatCode = kTidDeviceFormatDxt1;
        break;
    case kTidFormatDxt3:
        p.formatCode = kTidDeviceFormatDxt3;
        break;
    case kTidFormatDxt5:
        p.formatCode = kTidDeviceFormatDxt5;
        break;
    case kTidFormatPvrtc14:
    case kTidFormatPvrtc12:
    case kTidFormatPvrtc24:
    case kTidFormatPvrtc22:
        // PVRTC layers are decoded in memory by tidFillLayer, so the device sees plain RGBA8.
        p.formatCode = kTidDeviceFormatRgba8;
        break;
    default:
        // For the remaining formats the pixel size alone decides; a size other than 4, 8, 16 or 32
        // bits is refused.
        switch (p.bits) {
        case 4:
            p.formatCode = kTidDeviceFormatIndex4;
            break;
        case 8:
            p.formatCode = kTidDeviceFormatIndex8;
            break;
        case 16:
            p.formatCode = kTidDeviceFormatRgba5551;
            break;
        case 32:
            p.formatCode = kTidDeviceFormatRgba8;
            break;
        default:
            return false;
        }
    }
    // The stored data size is taken for compressed layers alone. The others derive their byte
    // counts from width, height and bits.
    if (isDeviceDxt(p.tidFormat) || isPvrtcFormat(p.tidFormat))
        p.dataSize = tidGetDataSizeOf(file, i);
    *plan = p;
    return true;
}

// A lower bound check on the first mip level: false means the layer cannot be complete.
// tidFillLayer still makes its own exact checks, since padding and Morton order can reach further.
bool tidLayerFitsFile(TidFile file, std::uint32_t i, const TidLayerPlan& plan)
{
    const std::uint8_t* source = tidGetMipAddressOf(file, i, 0);
    if (!source)
        return false;
    const std::uint64_t w = plan.width, h = plan.height;
    // As few bytes as any copy of the layer reads: compressed formats one
    // word per tile, the others every pixel (4-bit rows of w / 2 bytes).
    std::uint64_t tiles = 0, needed = 0;
    if (isPvrtcFormat(plan.tidFormat)) {
        std::uint32_t blockW = pvrtcBlockWidth(pvrtcFormatOf(plan.tidFormat));
        if (!product((w + blockW - 1) / blockW, (h + 3) / 4, &tiles) || !product(tiles, 8, &needed))
            return false;
    } else if (isDeviceDxt(plan.tidFormat)) {
        // Partial tiles count as whole ones. A 10 by 6 layer has 3 * 2 = 6 tiles, so 48 bytes as
        // DXT1 and 96 as DXT3 or DXT5.
        if (!product((w + 3) / 4, (h + 3) / 4, &tiles) ||
            !product(tiles, plan.tidFormat == kTidFormatDxt1 ? 8 : 16, &needed))
            return false;
    } else if (plan.bits == 4) {
        if (!product(w / 2, h, &needed))
            return false;
    } else if (!product(w, h, &needed) || !product(needed, plan.bits / 8, &needed)) {
        return false;
    }
    return needed <= availableFrom(file, source);
}

// Goes by the device format, so a PVRTC layer is counted at its decoded size. For 64 by 64 pixels
// that is 16384 bytes as RGBA8, 8192 as RGBA5551, 2048 as Index4 or DXT1 and 4096 for the rest.
std::size_t tidLayerStagingSize(const TidLayerPlan& plan)
{
    std::uint64_t pixels = static_cast<std::uint64_t>(plan.width) * plan.height;
    switch (plan.formatCode) {
    case kTidDeviceFormatRgba8:
        return static_cast<std::size_t>(pixels * 4);
    case kTidDeviceFormatRgba5551:
        return static_cast<std::size_t>(pixels * 2);
    case kTidDeviceFormatIndex4:
    case kTidDeviceFormatDxt1:
        return static_cast<std::size_t>(pixels / 2);
    default:
        return static_cast<std::size_t>(pixels);
    }
}

// Compressed formats are ruled out first, because their bits per pixel may also be 4 or 8 though
// they have no palette.
std::uint32_t tidPaletteColourCount(const TidLayerPlan& plan)
{
    if (isDeviceDxt(plan.tidFormat) || isPvrtcFormat(plan.tidFormat))
        return 0;
    return plan.bits == 4 ? 16u : plan.bits == 8 ? 256u : 0u;
}

// Packs each colour with red in the top byte and alpha in the lowest: 0x11, 0x22, 0x33, 0x44
// becomes 0x11223344. An entry whose colour cannot be read keeps its old value, so clear the array
// first if that matters.
void tidFillPalette(TidFile file, std::uint32_t i, std::uint32_t* entries, std::uint32_t count)
{
    for (std::uint32_t c = 0; c < count; ++c) {
        std::uint8_t r, g, b, a;
        if (tidGetPaletteColorOf(file, i, c, &r, &g, &b, &a))
            entries[c] = (static_cast<std::uint32_t>(r) << 24) | (static_cast<std::uint32_t>(g) << 16) |
                         (static_cast<std::uint32_t>(b) << 8) | a;
    }
}

// Writes the first mip level into the mapped layer in the form the plan's device format expects.
// On false the layer may be partly written, as when a decode fails, so its contents should not be
// used.
bool tidFillLayer(TidFile file, std::uint32_t i, const TidLayerPlan& plan, std::uint32_t rowLength,
                  std::uint8_t* layer, std::size_t layerSize)
{
    const std::uint8_t* source = tidGetMipAddressOf(file, i, 0);
    if (!source || !layer)
        return false;
    const std::size_t available = availableFrom(file, source);
    const bool swizzled = tidIsSwizzled(file);
    const std::uint32_t w = plan.width, h = plan.height, r = rowLength;
    if (r < w)
        return false;

    if (isPvrtcFormat(plan.tidFormat)) {
        PvrtcFormat format = pvrtcFormatOf(plan.tidFormat);
        std::uint32_t blockW = pvrtcBlockWidth(format);
        // PVRTC comes first because it needs a decode. A swizzled file has its 64-bit blocks put
        // in order in a temporary buffer, where deswizzleMorton checks the source size; otherwise
        // the decoder reads straight from the file.
        std::size_t compressedSize = pvrtcDataSize(format, w, h);
        std::vector<std::uint8_t> compressed;
        const std::uint8_t* blocks = source;
        if (swizzled) {
            compressed.resize(compressedSize);
            if (!deswizzleMorton(compressed.data(), compressed.size(), source, available, (w + blockW - 1) / blockW,
                                 (h + 3) / 4, 64))
                return false;
            blocks = compressed.data();
        } else if (plan.dataSize > available || plan.dataSize < compressedSize) {
            return false;
        }
        std::uint64_t rowBytes = static_cast<std::uint64_t>(r) * 4;
        // Comparing with layerSize / h keeps rowBytes * h from overflowing; the test for h avoids
        // a division by zero.
        if (h != 0 && rowBytes > layerSize / h)
            return false;
        if (r == w)
            return pvrtcDecode(format, blocks, compressedSize, w, h, layer, layerSize);
        // The decoder takes no row length, so for a wider layer it fills a tight buffer first and
        // the rows are then copied out with the layer's stride. Bytes beyond w in each row are
        // left alone.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        if (!pvrtcDecode(format, blocks, compressedSize, w, h, rgba.data(), rgba.size()))
            return false;
        for (std::uint32_t y = 0; y < h; ++y)
            std::memcpy(layer + y * rowBytes, rgba.data() + static_cast<std::size_t>(y) * w * 4, w * 4u);
        return true;
    }

    if (isDeviceDxt(plan.tidFormat)) {
        // The Morton order applies to whole tiles, so the grid is counted in tiles and an element
        // is 8 bytes for DXT1 or 16 for the other two.
        if (swizzled)
            return deswizzleMorton(layer, layerSize, source, available, (w + 3) / 4, (h + 3) / 4,
                                   plan.tidFormat == kTidFormatDxt1 ? 64 : 128);
        if (plan.dataSize > available || plan.dataSize > layerSize)
            return false;
        std::memcpy(layer, source, plan.dataSize);
        return true;
    }

    std::uint64_t rowPixels;
    if (!product(h, r, &rowPixels))
        return false;
    switch (plan.bits) {
    case 8:
        if (swizzled)
            return deswizzleMorton(layer, layerSize, source, available, w, h, 8);
        if (rowPixels > available || rowPixels > layerSize)
            return false;
        std::memcpy(layer, source, static_cast<std::size_t>(rowPixels));
        return true;
    case 32: {
        // Pixel bytes are copied as they stand in the file: the big-endian
        // flag turns header and entry fields, not pixel data. Only a plain
        // (not swizzled) A, R, G, B file has its bytes moved.
        if (swizzled)
            return deswizzleMorton(layer, layerSize, source, available, w, h, 32);
        // Divided by 4 rather than multiplied, since rowPixels * 4 could overflow; after this test
        // the multiplication below fits.
        if (rowPixels > available / 4 || rowPixels > layerSize / 4)
            return false;
        std::memcpy(layer, source, static_cast<std::size_t>(rowPixels * 4));
        if (tidIsArgbOrder(file)) {
            // A, R, G, B becomes R, G, B, A in every pixel of every row.
            for (std::uint32_t y = 0; y < h; ++y) {
                // The stride is r but only the first w pixels are turned, so row padding keeps its
                // bytes.
                std::uint8_t* p = layer + static_cast<std::size_t>(y) * r * 4;
                for (std::uint32_t x = 0; x < w; ++x, p += 4) {
                    // The alpha byte must be saved before the shift overwrites it: FF 10 20 30
                    // becomes 10 20 30 FF.
                    std::uint8_t alpha = p[0];
                    p[0] = p[1];
                    p[1] = p[2];
                    p[2] = p[3];
                    p[3] = alpha;
                }
            }
        }
        return true;
    }
    case 4:
    case 16: {
        // Pixel by pixel into the layer, or for a swizzled file into a work
        // block in the source's order that is then deswizzled.
        const bool sixteen = plan.bits == 16;
        std::uint64_t sourceBytes = sixteen ? static_cast<std::uint64_t>(w) * h * 2
                                            : static_cast<std::uint64_t>(w / 2) * (h - 1) + (w - 1) / 2 + 1;
        // With a zero side the sum above may have wrapped, but it is dropped here unused.
        if (w == 0 || h == 0)
            return true;
        if (sourceBytes > available)
            return false;
        std::uint8_t* target = layer;
        std::size_t targetSize = layerSize;
        // The work block is needed for swizzled files alone, so a null from work matters only in
        // that case.
        std::size_t workSize = swizzled ? static_cast<std::size_t>(rowPixels) * 4 : 0;
        DeviceBlock work(workSize, "DESWIZZLE_WORK");
        if (swizzled) {
            if (!work.get())
                return false;
            target = static_cast<std::uint8_t*>(work.get());
            targetSize = workSize;
        }
        // The end of the last pixel written, not of the last full row, so the final row may lack
        // its padding. For 16 bits with r = 8, w = 6 and h = 4 that is (32 - 8 + 6) * 2 = 60
        // bytes, not 64.
        std::uint64_t lastIndex = sixteen ? (rowPixels - r + w) * 2 : ((h - 1) * static_cast<std::uint64_t>(r)) / 2 + (w - 1) / 2 + 1;
        if (lastIndex > targetSize)
            return false;
        const bool bigEndian = (file.data[3] & kTidFlagBigEndian) != 0;
        const bool argb = tidIsArgbOrder(file);
        // The test comes before the decrement, so the body sees h - 1 down to 0 and the unsigned
        // counter ends the loop without an endless wrap.
        for (std::uint32_t y = h; y-- > 0;) {
            for (std::uint32_t x = w; x-- > 0;) {
                if (sixteen) {
                    std::uint16_t v = bytes::load16(source + (static_cast<std::size_t>(y) * w + x) * 2, bigEndian);
                    if (argb)
                        v = static_cast<std::uint16_t>((v >> 1) | (v << 15));
                    // The two bytes of the pixel land swapped (first byte high).
                    std::uint16_t swapped = bytes::swap16(v);
                    std::memcpy(target + (static_cast<std::size_t>(y) * r + x) * 2, &swapped, 2);
                } else {
                    // Whole bytes are copied, so both pixels of a pair write the same byte and the
                    // order of the two halves is kept.
                    target[(static_cast<std::size_t>(y) * r) / 2 + x / 2] =
                        source[static_cast<std::size_t>(y) * (w / 2) + x / 2];
                }
            }
        }
        // The prepared pixels now serve as the source. A bits value of 4 leads on to
        // deswizzleMorton4, while 16 moves two-byte elements.
        if (swizzled)
            return deswizzleMorton(layer, layerSize, target, targetSize, w, h, plan.bits);
        return true;
    }
    default:
        return false;
    }
}
