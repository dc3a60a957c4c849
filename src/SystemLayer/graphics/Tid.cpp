// TID texture file accessors.
//
// Header (32-bit fields in the file's byte order):
//   0   3   "TID"
//   3   1   flags: 0x01 big-endian, 0x02 colours A,R,G,B, 0x04 swizzled,
//               0x08 (carried), 0x10 linear filtering, 0x80 extended header
//   8   4   offset of the first texture's pixel data
//   12  4   texture count (0 means 1)
//   16  4   extended: > 0 when the entries carry a format description;
//               legacy: entry 0 starts here
//   20  4   extended: offset of the entry table
// Entry i: legacy 64 bytes at 16 + 64 i, extended 96 bytes at table + 96 i:
//   0 name[36], 36 width, 40 height, 44 bits per pixel, 50 u16 mip count,
//   56 image data size, 60 pixel data offset; extended only: 64 pixel-format
//   flags, 68 four-character code (compared in file order), 88 and 89
//   attribute bytes.
// Palette colours (4 bytes, never reversed): legacy after entry i
// (entry + 64 + 4 c); extended at file offset 128 + 4 c for every texture.
#include "SystemLayer/graphics/Tid.h"

#include <algorithm>
#include <cstring>

#include "SystemLayer/core/ByteOrder.h"

namespace {

// Reads fields, pixels and palette colours out of a TID file held in memory, without copying or
// converting it. A public accessor locates its texture through first() or nth(), or takes the bare
// entry offset, and passes the result to a helper that reads relative to that entry. A failed
// lookup travels on as the offset kNone, which the bounded readers turn into 0 and the address and
// pixel functions into null or false. Pixel reads go through format(), mipOffset() and pixelAt()
// in that order. No state is kept between calls.
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Requires the whole 24-byte header, so code that has passed this test may read the flags byte and
// the header fields directly. entryOffset() calls it, so an entry other than kNone also implies a
// valid file.
bool isValid(TidFile file)
{
    return file.data && file.size >= kHeaderSize && file.data[0] == 'T' && file.data[1] == 'I' &&
           file.data[2] == 'D';
}
// Has no bounds check of its own: the file must have passed isValid() first, or a null or short
// buffer would be read.
std::uint8_t flags(TidFile file)
{
    return file.data[3];
}
bool isBigEndian(TidFile file)
{
    return (flags(file) & kTidFlagBigEndian) != 0;
}
bool isExtended(TidFile file)
{
    return (flags(file) & kTidFlagExtended) != 0;
}

std::uint32_t field32(TidFile file, std::size_t offset)
{
    // The offset is compared with the size before the subtraction, because size - offset is
    // unsigned and would wrap to a huge number for an offset past the end.
    if (offset == kNone || offset > file.size || file.size - offset < 4)
        return 0;
    return bytes::load32(file.data + offset, isBigEndian(file));
}
std::uint16_t field16(TidFile file, std::size_t offset)
{
    if (offset == kNone || offset > file.size || file.size - offset < 2)
        return 0;
    return bytes::load16(file.data + offset, isBigEndian(file));
}
std::uint8_t field8(TidFile file, std::size_t offset)
{
    if (offset == kNone || offset >= file.size)
        return 0;
    return file.data[offset];
}

// True when the entries carry the pixel-format description.
bool hasDescription(TidFile file)
{
    // The field is taken as signed, so a stored value of 0x80000000 or more counts as negative and
    // means no description, just like 0.
    return isExtended(file) && static_cast<std::int32_t>(field32(file, 16)) > 0;
}

std::uint32_t textureCount(TidFile file)
{
    std::uint32_t count = field32(file, 12);
    return count == 0 ? 1 : count;
}

std::size_t entrySize(TidFile file)
{
    return isExtended(file) ? kTidExtendedEntrySize : kTidLegacyEntrySize;
}

// File offset of entry i when it lies wholly inside the file, else kNone.
std::size_t entryOffset(TidFile file, std::uint32_t i)
{
    if (!isValid(file) || i >= textureCount(file))
        return kNone;
    // The sum is done in 64 bits so that a large table offset or index cannot wrap back into the
    // file. Example: legacy entry 2 starts at 16 + 2 * 64 = 144, and the file must hold at least
    // 208 bytes for it to be accepted.
    std::uint64_t base = isExtended(file) ? field32(file, 20) : 16;
    std::uint64_t offset = base + static_cast<std::uint64_t>(i) * entrySize(file);
    if (offset > file.size || file.size - offset < entrySize(file))
        return kNone;
    return static_cast<std::size_t>(offset);
}

// Passes kNone through unchanged. Plain addition would wrap, turning kNone + 36 into 35, and a
// missing texture would then read bytes from near the start of the file.
std::size_t at(std::size_t entry, std::size_t offset)
{
    return entry == kNone ? kNone : entry + offset;
}

// Everything an accessor needs about one texture.
struct Texture {
    // Also the validity mark: kNone means that the texture does not exist or its entry does not
    // fit in the file.
    std::size_t entry = kNone;
    // Counted from the start of the file, not from the entry. It is not checked here; mipOffset()
    // compares it with the file size.
    std::uint32_t dataOffset = 0;
};

// Differs from nth(file, 0) only in where the data offset comes from: header offset 8 here, entry
// offset 60 there. The two can disagree in a file that stores different values.
Texture first(TidFile file)
{
    Texture t;
    t.entry = entryOffset(file, 0);
    if (t.entry != kNone)
        t.dataOffset = field32(file, 8);
    return t;
}
Texture nth(TidFile file, std::uint32_t i)
{
    Texture t;
    t.entry = entryOffset(file, i);
    if (t.entry != kNone)
        t.dataOffset = field32(file, t.entry + 60);
    return t;
}

std::uint32_t width(TidFile file, const Texture& t)
{
    return field32(file, at(t.entry, 36));
}
std::uint32_t height(TidFile file, const Texture& t)
{
    return field32(file, at(t.entry, 40));
}
std::uint32_t bitsPerPixel(TidFile file, const Texture& t)
{
    return field32(file, at(t.entry, 44));
}
std::uint32_t mipCount(TidFile file, const Texture& t)
{
    // A missing texture has to be caught before the read, since field16() would give 0 for it and
    // the next step would turn that into one level.
    if (t.entry == kNone)
        return 0;
    std::uint16_t count = field16(file, t.entry + 50);
    return count == 0 ? 1 : count;
}
std::uint32_t formatFlags(TidFile file, const Texture& t)
{
    return t.entry != kNone && hasDescription(file) ? field32(file, t.entry + 64) : 0;
}
std::uint32_t fourCC(TidFile file, const Texture& t)
{
    return t.entry != kNone && hasDescription(file) ? field32(file, t.entry + 68) : 0;
}

// Compares the raw bytes, so the result does not depend on the big-endian flag. The caller must
// have checked hasDescription() and the entry: only the 96-byte extended entry is sure to contain
// offsets 68 to 71.
bool fourCCIs(TidFile file, const Texture& t, const char* letters)
{
    return std::memcmp(file.data + t.entry + 68, letters, 4) == 0;
}

// Reads the flags byte before looking at the entry, so callers check isValid() or the entry first.
// The flag tests run in a fixed order and the first match decides: with both 0x4 and 0x2 set, the
// four-character code is used and 0x2 is ignored.
std::uint32_t format(TidFile file, const Texture& t)
{
    std::uint32_t plain = (flags(file) & kTidFlagArgb) ? kTidFormatArgb : kTidFormatRgba;
    if (t.entry == kNone || !hasDescription(file))
        return plain;
    std::uint32_t f = formatFlags(file, t);
    if (f & 0x4u) {
        static const char* const dxt[] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};
        // The table follows the order of the enum, so the index is added to the first code: "DXT3"
        // is found at k = 2 and gives 3 + 2 = 5, kTidFormatDxt3. Reordering either one breaks the
        // mapping.
        for (std::uint32_t k = 0; k < 5; ++k)
            if (fourCCIs(file, t, dxt[k]))
                return kTidFormatDxt1 + k;
        return kTidFormatUnknownCompressed;
    }
    if (f & 0x8u) {
        static const char* const pvrtc[] = {"PV14", "PV12", "PV24", "PV22"};
        for (std::uint32_t k = 0; k < 4; ++k)
            if (fourCCIs(file, t, pvrtc[k]))
                return kTidFormatPvrtc14 + k;
        return kTidFormatUnknownCompressed;
    }
    // Either of the two bits, 0x40 or 0x01, is enough.
    if (f & 0x41u)
        return kTidFormatFlags41;
    if (f & 0x20000u)
        return kTidFormatFlags20000;
    if (f & 0x2u)
        return kTidFormatFlags2;
    return plain;
}

// The return value and the unit say different things: true with a unit of 0 means that the format
// is accepted but has no whole-byte pixel size, as with PVRTC or 4-bit textures. DXT2, DXT4 and
// unknown compressed formats give false, which makes mipOffset() fail for them.
bool pixelInfo(std::uint32_t format, std::uint32_t bits, std::uint32_t* unit)
{
    *unit = 0;
    switch (format) {
    case kTidFormatArgb:
    case kTidFormatRgba:
    case kTidFormatFlags41:
    case kTidFormatFlags20000:
    case kTidFormatFlags2:
        *unit = bits == 8 ? 1 : bits == 16 ? 2 : bits == 24 ? 3 : bits == 32 ? 4 : 0;
        return true;
    case kTidFormatDxt1:
        *unit = 3;
        return true;
    case kTidFormatDxt3:
    case kTidFormatDxt5:
        *unit = 4;
        return true;
    case kTidFormatPvrtc14:
    case kTidFormatPvrtc12:
    case kTidFormatPvrtc24:
    case kTidFormatPvrtc22:
        return true;
    default:
        return false;
    }
}

// Relies on the four PVRTC codes being consecutive, 10 to 13.
bool isPvrtc(std::uint32_t format)
{
    return format >= kTidFormatPvrtc14 && format <= kTidFormatPvrtc22;
}

// File offset of mip level m of a texture, or kNone. The unit and format
// come from the texture the level belongs to.
std::size_t mipOffset(TidFile file, const Texture& t, std::uint32_t unitFormat, std::uint32_t unitBits,
                      std::uint32_t mip)
{
    if (t.entry == kNone || mip >= mipCount(file, t))
        return kNone;
    std::uint32_t unit;
    if (!pixelInfo(unitFormat, unitBits, &unit))
        return kNone;
    std::uint64_t offset = t.dataOffset;
    // tidGetLevelSize() rejects PVRTC, so the walk over the levels is skipped and each level below
    // the mip count resolves to the start of the texture's data.
    if (!isPvrtc(unitFormat)) {
        std::uint32_t w = width(file, t), h = height(file, t);
        // Adds up the sizes of the levels before the wanted one. Example: a 64 x 32 texture with
        // 4-byte pixels has levels of 8192 and 2048 bytes, so level 2 starts 10240 bytes after the
        // data offset.
        for (std::uint32_t level = 0; level < mip; ++level) {
            std::uint64_t size;
            // Rejecting a size above the file's length before adding it keeps the sum from
            // overflowing. Together with the check after the addition, it also ends the walk early
            // on damaged dimensions.
            if (!tidGetLevelSize(w, h, unit, unitFormat, &size) || size > file.size)
                return kNone;
            offset += size;
            if (offset >= file.size)
                return kNone;
            w = std::max<std::uint32_t>(w / 2, 1);
            h = std::max<std::uint32_t>(h / 2, 1);
        }
    }
    // Covers level 0 and PVRTC, where the loop has checked nothing. Only the first byte is known
    // to be inside the file; pixelAt() checks the bytes actually read.
    if (offset >= file.size)
        return kNone;
    return static_cast<std::size_t>(offset);
}

std::uint32_t mipWidth(TidFile file, const Texture& t, std::uint32_t mip)
{
    if (t.entry == kNone || mip >= mipCount(file, t))
        return 0;
    std::uint32_t w = width(file, t);
    // Shifting a 32-bit value by 32 or more is undefined, and the 16-bit mip count allows such
    // levels, so they are answered directly. Example: width 100 at level 3 gives 100 >> 3 = 12.
    return mip >= 32 ? 1 : std::max<std::uint32_t>(w >> mip, 1);
}

// offset + a * b + c, or kNone when it overflows or leaves the file for length bytes.
std::size_t pixelAt(TidFile file, std::size_t offset, std::uint64_t a, std::uint64_t b, std::uint64_t c,
                    std::size_t length)
{
    std::uint64_t product, sum;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum) ||
        __builtin_add_overflow(sum, offset, &sum))
        return kNone;
    if (sum > file.size || file.size - sum < length)
        return kNone;
    return static_cast<std::size_t>(sum);
}

// Takes its layout from the bit count; the format matters only for finding the level through
// mipOffset(). That call also rejects levels past the mip count, so mipWidth() cannot return 0
// below.
bool readPixel(TidFile file, const Texture& t, std::uint32_t format, std::uint32_t bits, std::uint32_t mip,
               std::uint32_t x, std::uint32_t y, std::uint8_t* out)
{
    if (!out)
        return false;
    std::size_t base = mipOffset(file, t, format, bits, mip);
    if (base == kNone)
        return false;
    std::uint64_t w = mipWidth(file, t, mip);
    std::uint64_t index = 0;
    switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8: {
        // Several pixels share a byte below 8 bits, and the whole byte is returned for the caller
        // to pick from. Example: 4 bits, width 16, pixel (5, 3) reads byte 3 * 8 + 2 = 26 of the
        // level, which holds pixels 4 and 5.
        std::uint64_t perByte = 8 / bits;
        std::size_t p = pixelAt(file, base, y, w / perByte, x / perByte, 1);
        if (p == kNone)
            return false;
        out[0] = file.data[p];
        return true;
    }
    case 16: {
        std::size_t p = kNone;
        // The pixel index is built with overflow checks before pixelAt() scales it to bytes, since
        // a wrapped index could land back inside the file.
        if (!__builtin_mul_overflow(static_cast<std::uint64_t>(y), w, &index) &&
            !__builtin_add_overflow(index, static_cast<std::uint64_t>(x), &index))
            p = pixelAt(file, base, index, 2, 0, 2);
        if (p == kNone)
            return false;
        std::uint16_t v = bytes::load16(file.data + p, isBigEndian(file));
        // Rotates right by one bit: the lowest bit moves to the top and the others move down, so
        // 0x0001 becomes 0x8000 and 0x8000 becomes 0x4000.
        if (flags(file) & kTidFlagArgb)
            v = static_cast<std::uint16_t>((v >> 1) | (v << 15));
        // The low byte goes out first whatever the file's byte order, which load16() has already
        // dealt with.
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        return true;
    }
    case 32: {
        std::size_t p = kNone;
        if (!__builtin_mul_overflow(static_cast<std::uint64_t>(y), w, &index) &&
            !__builtin_add_overflow(index, static_cast<std::uint64_t>(x), &index))
            p = pixelAt(file, base, index, 4, 0, 4);
        if (p == kNone)
            return false;
        std::uint32_t v = bytes::load32(file.data + p, isBigEndian(file));
        // Moves the value's lowest byte to the end. In a little-endian file, stored bytes A, R, G,
        // B load with A lowest and come out as R, G, B, A.
        if (flags(file) & kTidFlagArgb) {
            out[0] = static_cast<std::uint8_t>(v >> 8);
            out[1] = static_cast<std::uint8_t>(v >> 16);
            out[2] = static_cast<std::uint8_t>(v >> 24);
            out[3] = static_cast<std::uint8_t>(v);
        } else {
            out[0] = static_cast<std::uint8_t>(v);
            out[1] = static_cast<std::uint8_t>(v >> 8);
            out[2] = static_cast<std::uint8_t>(v >> 16);
            out[3] = static_cast<std::uint8_t>(v >> 24);
        }
        return true;
    }
    default:
        return false;
    }
}

// The out-arguments are written only after all checks have passed, so they keep their old values
// on failure; tidFillPalette() promises its callers the same for its entries.
bool paletteColour(TidFile file, const Texture& t, std::uint32_t c, std::uint8_t* r, std::uint8_t* g,
                   std::uint8_t* b, std::uint8_t* a)
{
    if (t.entry == kNone || bitsPerPixel(file, t) > 15)
        return false;
    // Example: colour 3 of legacy entry 0 lies at 16 + 64 + 3 * 4 = 92. In an extended file it
    // lies at 128 + 12 = 140 whichever texture is asked for.
    std::uint64_t offset = isExtended(file) ? 128u : static_cast<std::uint64_t>(t.entry) + 64u;
    offset += static_cast<std::uint64_t>(c) * 4u;
    if (offset > file.size || file.size - offset < 4)
        return false;
    const std::uint8_t* p = file.data + offset;
    std::uint8_t red, green, blue, alpha;
    if (flags(file) & kTidFlagArgb)
        alpha = p[0], red = p[1], green = p[2], blue = p[3];
    else
        red = p[0], green = p[1], blue = p[2], alpha = p[3];
    if (r)
        *r = red;
    if (g)
        *g = green;
    if (b)
        *b = blue;
    if (a)
        *a = alpha;
    return true;
}

} // namespace

// The unit counts only for uncompressed formats; DXT sizes come from whole 4 x 4 blocks, rounded
// up. Example: 10 x 10 in DXT1 takes 3 * 3 * 8 = 72 bytes, in DXT5 144, and a 1 x 1 level still
// takes a full block. Check the result before using size: it is left unset for formats above 9 and
// holds a wrapped value after an overflow.
bool tidGetLevelSize(std::uint32_t width, std::uint32_t height, std::uint32_t unit, std::uint32_t format,
                     std::uint64_t* size)
{
    if (format > 9)
        return false;
    std::uint64_t w = width, h = height;
    if (format == kTidFormatDxt1 || (format >= kTidFormatDxt2 && format <= kTidFormatDxt5)) {
        std::uint64_t blocks = ((w + 3) / 4) * ((h + 3) / 4); // fits: both factors below 2^31
        return !__builtin_mul_overflow(blocks, static_cast<std::uint64_t>(format == kTidFormatDxt1 ? 8u : 16u), size);
    }
    std::uint64_t pixels = w * h; // below 2^64: both factors below 2^32
    return !__builtin_mul_overflow(pixels, static_cast<std::uint64_t>(unit), size);
}

// Needs only the three letters, so a file cut short within its header still gives 1 here while the
// other accessors report 0, null or false.
int tidIsFile(TidFile file)
{
    return file.data && file.size >= 3 && file.data[0] == 'T' && file.data[1] == 'I' && file.data[2] == 'D' ? 1 : 0;
}

std::uint32_t tidGetTextureCount(TidFile file)
{
    return isValid(file) ? textureCount(file) : 0;
}

std::uint32_t tidGetDataOffset(TidFile file)
{
    return isValid(file) ? field32(file, 8) : 0;
}

// The pointer leads into the caller's buffer and is valid only as long as that buffer is. The
// whole entry, 64 or 96 bytes, is inside the file.
const std::uint8_t* tidGetFirstEntry(TidFile file)
{
    std::size_t offset = entryOffset(file, 0);
    return offset == kNone ? nullptr : file.data + offset;
}

const std::uint8_t* tidGetEntry(TidFile file, std::uint32_t i)
{
    std::size_t offset = entryOffset(file, i);
    return offset == kNone ? nullptr : file.data + offset;
}

std::uint32_t tidGetWidth(TidFile file) { return width(file, first(file)); }
std::uint32_t tidGetWidthOf(TidFile file, std::uint32_t i) { return width(file, nth(file, i)); }
std::uint32_t tidGetHeight(TidFile file) { return height(file, first(file)); }
std::uint32_t tidGetHeightOf(TidFile file, std::uint32_t i) { return height(file, nth(file, i)); }
std::uint32_t tidGetBitsPerPixel(TidFile file) { return bitsPerPixel(file, first(file)); }
std::uint32_t tidGetBitsPerPixelOf(TidFile file, std::uint32_t i) { return bitsPerPixel(file, nth(file, i)); }
std::uint32_t tidGetMipCount(TidFile file) { return mipCount(file, first(file)); }
std::uint32_t tidGetMipCountOf(TidFile file, std::uint32_t i) { return mipCount(file, nth(file, i)); }
std::uint32_t tidGetMipWidth(TidFile file, std::uint32_t mip) { return mipWidth(file, first(file), mip); }
std::uint32_t tidGetMipWidthOf(TidFile file, std::uint32_t i, std::uint32_t mip)
{
    return mipWidth(file, nth(file, i), mip);
}

std::uint32_t tidGetDataSizeOf(TidFile file, std::uint32_t i)
{
    return field32(file, at(entryOffset(file, i), 56));
}

// The factors bring indexed pixels to 4 bytes each: a 64 x 64 texture of 4 bits has 2048 bytes and
// gives 16384. The product is formed in 64 bits and capped at 0xFFFFFFFF instead of wrapping to a
// small size.
std::uint32_t tidGetUploadSize(TidFile file)
{
    Texture t = first(file);
    if (t.entry == kNone)
        return 0;
    std::uint64_t size = field32(file, t.entry + 56);
    std::uint32_t f = format(file, t);
    if (f < kTidFormatDxt1 || f > kTidFormatDxt5) {
        std::uint32_t bits = bitsPerPixel(file, t);
        if (bits == 4)
            size *= 8;
        else if (bits == 8)
            size *= 4;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu));
}

std::uint32_t tidGetFormatFlags(TidFile file) { return formatFlags(file, first(file)); }
std::uint32_t tidGetFormatFlagsOf(TidFile file, std::uint32_t i) { return formatFlags(file, nth(file, i)); }
std::uint32_t tidGetFourCC(TidFile file) { return fourCC(file, first(file)); }
std::uint32_t tidGetFourCCOf(TidFile file, std::uint32_t i) { return fourCC(file, nth(file, i)); }
// The validity check must come first because format() reads the flags byte. The 0 returned for an
// invalid file equals kTidFormatArgb, so the result alone cannot tell the two apart.
std::uint32_t tidGetFormat(TidFile file) { return isValid(file) ? format(file, first(file)) : 0; }
std::uint32_t tidGetFormatOf(TidFile file, std::uint32_t i) { return isValid(file) ? format(file, nth(file, i)) : 0; }

std::uint32_t tidGetExtAttr0(TidFile file)
{
    Texture t = first(file);
    return t.entry != kNone && hasDescription(file) ? field8(file, t.entry + 88) : 0;
}
std::uint32_t tidGetExtAttr1(TidFile file)
{
    Texture t = first(file);
    return t.entry != kNone && hasDescription(file) ? field8(file, t.entry + 89) : 0;
}

bool tidIsArgbOrder(TidFile file) { return isValid(file) && (flags(file) & kTidFlagArgb); }
bool tidIsSwizzled(TidFile file) { return isValid(file) && (flags(file) & kTidFlagSwizzled); }
bool tidIsLinearFilter(TidFile file) { return isValid(file) && (flags(file) & kTidFlagLinearFilter); }
bool tidGetFlag3(TidFile file) { return isValid(file) && (flags(file) & kTidFlag3); }

// Includes DXT2 and DXT4, for which tidGetPixelInfo() and the mip addresses fail.
bool tidIsDxt(TidFile file)
{
    std::uint32_t f = tidGetFormat(file);
    return isValid(file) && f >= kTidFormatDxt1 && f <= kTidFormatDxt5;
}

// Both out-arguments may be null, and neither is written when the result is false.
bool tidGetPixelInfo(TidFile file, std::uint32_t* unit, std::uint32_t* formatOut)
{
    Texture t = first(file);
    if (t.entry == kNone)
        return false;
    std::uint32_t f = format(file, t);
    std::uint32_t u;
    if (!pixelInfo(f, bitsPerPixel(file, t), &u))
        return false;
    if (unit)
        *unit = u;
    if (formatOut)
        *formatOut = f;
    return true;
}

// Only the start of the level is known to be inside the file, so a caller that reads the whole
// level has to compare its size with the bytes that remain.
const std::uint8_t* tidGetMipAddress(TidFile file, std::uint32_t mip)
{
    Texture t = first(file);
    if (t.entry == kNone)
        return nullptr;
    std::size_t offset = mipOffset(file, t, format(file, t), bitsPerPixel(file, t), mip);
    return offset == kNone ? nullptr : file.data + offset;
}

const std::uint8_t* tidGetMipAddressOf(TidFile file, std::uint32_t i, std::uint32_t mip)
{
    Texture t = nth(file, i);
    if (t.entry == kNone)
        return nullptr;
    std::size_t offset = mipOffset(file, t, format(file, t), bitsPerPixel(file, t), mip);
    return offset == kNone ? nullptr : file.data + offset;
}

bool tidGetPixel(TidFile file, std::uint32_t mip, std::uint32_t x, std::uint32_t y, std::uint8_t* bytes)
{
    Texture t = first(file);
    if (t.entry == kNone)
        return false;
    return readPixel(file, t, format(file, t), bitsPerPixel(file, t), mip, x, y, bytes);
}

bool tidGetPixelOf(TidFile file, std::uint32_t i, std::uint32_t mip, std::uint32_t x, std::uint32_t y,
                   std::uint8_t* bytes)
{
    Texture t = nth(file, i);
    if (t.entry == kNone)
        return false;
    return readPixel(file, t, format(file, t), bitsPerPixel(file, t), mip, x, y, bytes);
}

bool tidGetPaletteColor(TidFile file, std::uint32_t c, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                        std::uint8_t* a)
{
    return paletteColour(file, first(file), c, r, g, b, a);
}

bool tidGetPaletteColorOf(TidFile file, std::uint32_t i, std::uint32_t c, std::uint8_t* r, std::uint8_t* g,
                          std::uint8_t* b, std::uint8_t* a)
{
    return paletteColour(file, nth(file, i), c, r, g, b, a);
}
