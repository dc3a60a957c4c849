/*
 * Turns texture descriptions into the bytes of a TID file. buildTid writes the header, the entry
 * table and then the pixel data in that order, leaving placeholders for offsets it cannot know yet
 * and patching them once the data is placed. On the way each texture's pixels pass through
 * storedPixels, which reorders them and swaps bytes as the layout's flags ask. The remaining
 * functions fill a TidTextureLayout, block by block or pixel by pixel, and the whole-file ones
 * among them end in buildTid.
 */
#include "support/TidWriter.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "support/ByteWriter.h"

namespace testsupport {

namespace {

[[maybe_unused]] bool isPowerOfTwo(std::uint32_t v) // asserted only
{
    // v & (v - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4. Zero would pass that test
    // too, so it is ruled out first.
    return v != 0 && (v & (v - 1)) == 0;
}

// The grid that swizzling permutes, counted in blocks for compressed textures and in pixels
// otherwise.
struct Element {
    std::uint32_t columns, rows, bytes; // bytes 0: nibbles
};

Element elementOf(const TidTextureLayout& t)
{
    // Partial blocks count as whole ones: a width of 5 gives (5 + 3) / 4 = 2 columns.
    if (t.fourCC.rfind("DXT", 0) == 0)
        return {(t.width + 3) / 4, (t.height + 3) / 4, t.fourCC == "DXT1" ? 8u : 16u};
    // These two codes have blocks 8 texels wide, so they must be tested before the general PV
    // prefix, which would match them as 4 wide.
    if (t.fourCC == "PV12" || t.fourCC == "PV22")
        return {(t.width + 7) / 8, (t.height + 3) / 4, 8};
    if (t.fourCC.rfind("PV", 0) == 0)
        return {(t.width + 3) / 4, (t.height + 3) / 4, 8};
    // For 4-bit pixels the division gives 0, the mark for nibbles.
    return {t.width, t.height, t.bits / 8};
}

std::size_t levelZeroSize(const TidTextureLayout& t, const Element& e)
{
    // An odd number of nibbles rounds up to a whole byte. The cast comes before the product so
    // that it is not computed in 32 bits.
    return e.bytes == 0 ? (static_cast<std::size_t>(e.columns) * e.rows + 1) / 2
                        : static_cast<std::size_t>(e.columns) * e.rows * e.bytes;
}

std::vector<std::uint8_t> swizzle(const TidTextureLayout& t)
{
    Element e = elementOf(t);
    assert(isPowerOfTwo(e.columns) && isPowerOfTwo(e.rows));
    // Starting from a copy keeps whatever follows level 0, such as smaller mip levels, in its
    // given order.
    std::vector<std::uint8_t> out = t.pixels;
    std::size_t size = levelZeroSize(t, e);
    assert(t.pixels.size() >= size);
    // The nibble branch ORs into its target byte, so bits left from the copy would mix with the
    // moved ones.
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size), 0);
    for (std::uint32_t y = 0; y < e.rows; ++y) {
        for (std::uint32_t x = 0; x < e.columns; ++x) {
            std::uint64_t from = static_cast<std::uint64_t>(y) * e.columns + x;
            std::uint64_t to = referenceMorton(x, y, e.columns, e.rows);
            if (e.bytes == 0) {
                // The even element of a pair sits in the low nibble: element 5 is the high half of
                // byte 2.
                std::uint8_t nibble = (t.pixels[from / 2] >> ((from & 1) * 4)) & 0x0F;
                out[to / 2] = static_cast<std::uint8_t>(out[to / 2] | (nibble << ((to & 1) * 4)));
            } else {
                std::memcpy(&out[to * e.bytes], &t.pixels[from * e.bytes], e.bytes);
            }
        }
    }
    return out;
}

bool isCompressed(const TidTextureLayout& t)
{
    return t.fourCC.rfind("DXT", 0) == 0 || t.fourCC.rfind("PV", 0) == 0;
}

// Swizzling comes first, while elements are still little-endian; it moves whole elements, so the
// byte swap afterwards only has to work within each one.
std::vector<std::uint8_t> storedPixels(const TidFileLayout& layout, const TidTextureLayout& t)
{
    std::vector<std::uint8_t> data = layout.swizzled ? swizzle(t) : t.pixels;
    // pixelsAsStored has no effect on 16-bit data, which is still swapped for big-endian files.
    bool asGiven = t.pixelsAsStored && t.bits == 32;
    if (layout.bigEndian && !asGiven && !isCompressed(t) && (t.bits == 16 || t.bits == 32)) {
        std::size_t width = t.bits / 8;
        // Covers all levels, not just the swizzled one. Trailing bytes too few for a whole element
        // stay as they are.
        for (std::size_t i = 0; i + width <= data.size(); i += width)
            std::reverse(data.begin() + static_cast<std::ptrdiff_t>(i),
                         data.begin() + static_cast<std::ptrdiff_t>(i + width));
    }
    return data;
}

} // namespace

// Expects x and y inside the grid. In a 4 × 4 grid, x = 1, y = 2 gives bits y0 = 0, x0 = 1, y1 =
// 1, x1 = 0 from the bottom, so index 6.
std::uint64_t referenceMorton(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height)
{
    std::uint64_t result = 0;
    int out = 0;
    std::uint32_t w = width, h = height;
    // Interleave while both sizes still have bits, y first.
    while (w > 1 && h > 1) {
        result |= static_cast<std::uint64_t>(y & 1u) << out++;
        result |= static_cast<std::uint64_t>(x & 1u) << out++;
        x >>= 1, y >>= 1, w >>= 1, h >>= 1;
    }
    // The longer side's leftover bits go on top unmixed: in an 8 × 2 grid, x = 5, y = 1 gives 3
    // from the first round, then 2 << 2, so 11. On a square grid nothing is left and this adds 0.
    result |= static_cast<std::uint64_t>(w > 1 ? x : y) << out;
    return result;
}

std::vector<std::uint8_t> buildTid(const TidFileLayout& layout)
{
    ByteWriter out(layout.bigEndian);
    const std::size_t count = layout.textures.size();
    // A storedCount of 0 or more overrides only the field, so a test can make it disagree with the
    // entries really written.
    const std::uint32_t storedCount =
        layout.storedCount >= 0 ? static_cast<std::uint32_t>(layout.storedCount) : static_cast<std::uint32_t>(count);
    std::uint8_t flags = (layout.bigEndian ? 0x01 : 0) | (layout.argb ? 0x02 : 0) | (layout.swizzled ? 0x04 : 0) |
                         (layout.linear ? 0x10 : 0) | (layout.extended ? 0x80 : 0);
    out.raw("TID", 3).u8(flags).u32(0);
    std::size_t firstDataField = out.placeholder32();
    out.u32(storedCount);

    std::size_t entrySize = layout.extended ? 96 : 64;
    std::size_t tableOffset = 16;
    std::size_t tableField = 0;
    if (layout.extended) {
        out.u32(layout.describe ? 1 : 0);
        tableField = out.placeholder32();
        // Pads the extended header to 128 bytes, where the palette begins.
        out.zeros(128 - out.size());
        std::size_t paletteBytes = 0;
        for (const TidTextureLayout& t : layout.textures)
            paletteBytes = std::max(paletteBytes, t.palette.size());
        // An extended file holds one palette for all its textures: the longest given, and the
        // first of those if several tie.
        for (const TidTextureLayout& t : layout.textures)
            if (t.palette.size() == paletteBytes) {
                out.raw(t.palette);
                break;
            }
        out.alignTo(16);
        tableOffset = out.size();
        out.patch32(tableField, static_cast<std::uint32_t>(tableOffset));
    } else {
        // A legacy palette directly follows its own entry, so one after the first entry would push
        // the second off the 64-byte spacing.
        assert(count <= 1 || layout.textures[0].palette.empty());
    }

    // One field position per texture, in texture order, patched in the data loop below.
    std::vector<std::size_t> dataFields;
    for (const TidTextureLayout& t : layout.textures) {
        std::size_t start = out.size();
        out.text(t.name, 36);
        out.u32(t.width).u32(t.height).u32(t.bits).u16(0).u16(t.mipCount).u32(0);
        out.u32(t.dataSize ? t.dataSize : static_cast<std::uint32_t>(t.pixels.size()));
        dataFields.push_back(out.placeholder32());
        if (layout.extended) {
            out.u32(t.formatFlags);
            std::string code = t.fourCC;
            // Pads a short or empty code with zeros, so that exactly four bytes can be read from
            // it.
            code.resize(4, '\0');
            out.raw(code.data(), 4);
            out.zeros(16).u8(t.attr0).u8(t.attr1);
        }
        // The legacy fields already fill 64 bytes; the extended ones reach 90 and get 6 bytes of
        // padding.
        out.zeros(entrySize - (out.size() - start));
        if (!layout.extended)
            out.raw(t.palette);
    }
    for (std::size_t i = 0; i < count; ++i) {
        out.alignTo(16);
        out.patch32(dataFields[i], static_cast<std::uint32_t>(out.size()));
        // The header repeats the data offset of the first texture; with no textures the
        // placeholder is left unpatched.
        if (i == 0)
            out.patch32(firstDataField, static_cast<std::uint32_t>(out.size()));
        out.raw(storedPixels(layout, layout.textures[i]));
    }
    return out.bytes();
}

// Pixels start empty: the caller appends one block per 4 × 4 texels, rounding both sizes up.
TidTextureLayout dxt1Texture(const std::string& name, std::uint32_t width, std::uint32_t height)
{
    TidTextureLayout t;
    t.name = name;
    t.width = width;
    t.height = height;
    t.bits = 4;
    t.fourCC = "DXT1";
    t.formatFlags = 0x4;
    return t;
}

void appendDxt1Block(TidTextureLayout& texture, std::uint16_t colour0, std::uint16_t colour1, std::uint32_t indices)
{
    // Splitting by shifts fixes the order as little-endian on any host: colour 0x1234 becomes
    // 0x34, 0x12.
    texture.pixels.insert(texture.pixels.end(),
                          {static_cast<std::uint8_t>(colour0), static_cast<std::uint8_t>(colour0 >> 8),
                           static_cast<std::uint8_t>(colour1), static_cast<std::uint8_t>(colour1 >> 8),
                           static_cast<std::uint8_t>(indices), static_cast<std::uint8_t>(indices >> 8),
                           static_cast<std::uint8_t>(indices >> 16), static_cast<std::uint8_t>(indices >> 24)});
}

// Counts the opaque colours, picks the two most frequent as end points, then gives each texel an
// index. Colours are compared after reduction to 5:6:5, so texels that differ only in the dropped
// bits count as one.
void appendDxt1Texels(TidTextureLayout& texture, const std::uint32_t (&texels)[16])
{
    // The opaque colours by how often they come, as 5:6:5.
    std::uint16_t colours[16];
    int counts[16] = {};
    int distinct = 0;
    for (std::uint32_t texel : texels) {
        if ((texel >> 24) < 128)
            continue;
        const std::uint16_t c = rgb565(texel);
        int i = 0;
        while (i < distinct && colours[i] != c)
            ++i;
        if (i == distinct)
            colours[distinct++] = c;
        ++counts[i];
    }
    std::uint16_t first = 0, second = 0;
    int best = -1, next = -1;
    for (int i = 0; i < distinct; ++i) {
        if (counts[i] > best) {
            // The old leader must move to second place before it is overwritten. Strict
            // comparisons let the colour seen first win a tie.
            next = best;
            second = first;
            best = counts[i];
            first = colours[i];
        } else if (counts[i] > next) {
            next = counts[i];
            second = colours[i];
        }
    }
    // next is still negative when there are fewer than two opaque colours; an all-clear block then
    // ends with both colours 0.
    if (next < 0)
        second = first;
    // Three-colour mode (colour 0 not above colour 1) keeps index 3 clear;
    // a block of one or two opaque colours reads the same in it.
    const std::uint16_t c0 = std::min(first, second), c1 = std::max(first, second);
    auto distance = [](std::uint16_t a, std::uint16_t b) {
        const int dr = (a >> 11) - (b >> 11), dg = ((a >> 5) & 0x3F) - ((b >> 5) & 0x3F), db = (a & 0x1F) - (b & 0x1F);
        // A step in 5-bit red or blue is about twice a step in 6-bit green, so their squares weigh
        // 4 times as much.
        return dr * dr * 4 + dg * dg + db * db * 4;
    };
    std::uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        std::uint32_t index = 3;
        if ((texels[i] >> 24) >= 128) {
            const std::uint16_t c = rgb565(texels[i]);
            // Ties go to index 0, so a block of one colour uses only that index for its opaque
            // texels.
            index = distance(c, c0) <= distance(c, c1) ? 0u : 1u;
        }
        indices |= index << (2 * i);
    }
    appendDxt1Block(texture, c0, c1, indices);
}

std::vector<std::uint8_t> buildExtendedTid(TidTextureLayout texture)
{
    TidFileLayout layout;
    layout.extended = true;
    layout.textures = {std::move(texture)};
    return buildTid(layout);
}

std::uint16_t rgb565(std::uint32_t pixel)
{
    // Drops the low bits of each channel and ignores alpha: 0xFF0000FF, opaque red, becomes
    // 0xF800.
    return static_cast<std::uint16_t>((((pixel & 0xFF) >> 3) << 11) | ((((pixel >> 8) & 0xFF) >> 2) << 5) |
                                      (((pixel >> 16) & 0xFF) >> 3));
}

std::vector<std::uint8_t> buildDxt1Tid(const std::string& name, std::uint16_t colour565)
{
    // Colour 0 and 1 alike, every index 0.
    TidTextureLayout t = dxt1Texture(name, 4, 4);
    appendDxt1Block(t, colour565, colour565, 0);
    return buildExtendedTid(std::move(t));
}

std::vector<std::uint8_t> buildArgbTid(const std::string& name, std::uint32_t width, std::uint32_t height,
                                       std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout t;
    t.name = name;
    t.width = width;
    t.height = height;
    t.bits = 32;
    // The file is little-endian by default, so the four bytes reach it in exactly this order.
    for (std::uint32_t p = 0; p < width * height; ++p)
        t.pixels.insert(t.pixels.end(), {a, r, g, b});
    layout.textures = {t};
    return buildTid(layout);
}

std::vector<std::uint8_t> buildPixelTid(const std::string& name, std::uint32_t width, std::uint32_t height,
                                        const std::vector<std::uint32_t>& pixels, bool linear)
{
    TidFileLayout layout;
    layout.argb = true;
    layout.linear = linear;
    TidTextureLayout t;
    t.name = name;
    t.width = width;
    t.height = height;
    t.bits = 32;
    t.pixels.reserve(pixels.size() * 4);
    // 0x80102030 is stored as 80, 30, 20, 10 in hex. The number of pixels written comes from the
    // vector, not from width and height.
    for (std::uint32_t p : pixels)
        t.pixels.insert(t.pixels.end(), {static_cast<std::uint8_t>(p >> 24), static_cast<std::uint8_t>(p),
                                         static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p >> 16)});
    layout.textures = {t};
    return buildTid(layout);
}

std::vector<std::uint8_t> buildPatternTid(const std::string& name, std::uint32_t width, std::uint32_t height)
{
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout t;
    t.name = name;
    t.width = width;
    t.height = height;
    t.bits = 32;
    t.pixels.reserve(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Sets the blue level per square: one to the right of the origin gives 7 × 53 mod 256
            // = 115, one below it 13 × 53 mod 256 = 177.
            const std::uint32_t square = (x / 32) * 7 + (y / 32) * 13;
            const bool edge = x % 32 < 2 || x % 32 >= 30 || y % 32 < 2 || y % 32 >= 30;
            t.pixels.insert(t.pixels.end(), {static_cast<std::uint8_t>(edge ? 255 : 72),
                                             static_cast<std::uint8_t>(40 + (x % 32) * 6),
                                             static_cast<std::uint8_t>(40 + (y % 32) * 6),
                                             static_cast<std::uint8_t>((square * 53) % 256)});
        }
    layout.textures = {t};
    return buildTid(layout);
}

} // namespace testsupport
