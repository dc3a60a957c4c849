/*
 * Serialises a bitmap font into one byte vector and packs coverage rasters into glyph bitmaps.
 * write() settles the ranges first, because the table offsets in the header follow from the number
 * of ranges and glyphs, then emits the sections in the order those offsets assume. packBitmap()
 * comes earlier, while a caller fills in each glyph; write() copies the bitmaps unchanged.
 */
#include "FfuWriter.h"

#include <algorithm>

namespace ffuwriter {

namespace {

class Out {
public:
    explicit Out(bool bigEndian) : bigEndian_(bigEndian) {}
    void u8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    std::vector<std::uint8_t> bytes;

private:
    // Keeps the low width bytes of v: 0x1234 at width 2 becomes 12 34 in big-endian form and 34 12
    // otherwise.
    void put(std::uint32_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            u8(v >> (bigEndian_ ? 8 * (width - 1 - i) : 8 * i));
    }
    bool bigEndian_;
};

} // namespace

std::vector<std::uint8_t> write(const Font& font)
{
    std::vector<Glyph> glyphs = font.glyphs;
    std::vector<Range> ranges = font.ranges;
    if (ranges.empty()) {
        std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
        // Codes 0x41, 0x42 and 0x44 give {0x41, 0x43, 0} and {0x44, 0x45, 2}. A repeated code no
        // longer matches the exclusive end, so it starts another range.
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (!ranges.empty() && ranges.back().end == glyphs[i].code)
                ++ranges.back().end;
            else
                ranges.push_back({glyphs[i].code, glyphs[i].code + 1, static_cast<std::uint32_t>(i)});
        }
    }

    // Must equal the bytes written before the palette: 16 bytes of small fields and counts, then
    // six 32-bit words.
    constexpr std::uint32_t kHeader = 40;
    std::uint32_t rangeTable = kHeader + (font.palette ? 64u : 0u);
    std::uint32_t glyphTable = rangeTable + static_cast<std::uint32_t>(ranges.size() * 12);
    std::uint32_t bitmapArea = glyphTable + static_cast<std::uint32_t>(glyphs.size() * 8);

    Out out(font.bigEndian);
    out.u8(font.bigEndian ? 'F' : 'U');
    out.u8(font.bigEndian ? 'U' : 'F');
    out.u16(static_cast<std::uint32_t>(ranges.size()));
    out.u32(static_cast<std::uint32_t>(glyphs.size()));
    out.u8(font.coding);
    out.u8(font.cellWidth);
    out.u8(font.cellHeight);
    out.u8(font.bigEndian ? 2 : 1);
    out.u8(font.encoding);
    out.u8(font.bandTop);
    out.u8(font.bandBottom);
    out.u8(font.palette ? 1 : 0);
    out.u32(0);
    out.u32(rangeTable);
    out.u32(glyphTable);
    out.u32(bitmapArea);
    out.u32(0);
    out.u32(0);
    if (font.palette)
        for (std::uint8_t byte : *font.palette)
            out.u8(byte);
    for (const Range& range : ranges) {
        out.u32(range.first);
        out.u32(range.end);
        out.u32(range.glyphIndex);
    }
    // Offsets count from the start of the bitmap area, so the bitmaps must follow in this same
    // glyph order, without gaps.
    std::uint32_t offset = 0;
    for (const Glyph& glyph : glyphs) {
        out.u8(glyph.width);
        out.u8(glyph.rows);
        out.u16(static_cast<std::uint32_t>(glyph.bitmap.size()));
        out.u32(offset);
        offset += static_cast<std::uint32_t>(glyph.bitmap.size());
    }
    for (const Glyph& glyph : glyphs)
        out.bytes.insert(out.bytes.end(), glyph.bitmap.begin(), glyph.bitmap.end());
    return out.bytes;
}

std::vector<std::uint8_t> packBitmap(const std::uint8_t* coverage, int width, int rows, std::uint8_t coding)
{
    int pixelsPerByte = coding == kCodingMono ? 8 : 2;
    // Rounds up to whole bytes: 9 mono pixels take 2 bytes. A width of 0 still takes one byte a
    // row.
    int rowBytes = std::max(1, (width + pixelsPerByte - 1) / pixelsPerByte);
    std::vector<std::uint8_t> bitmap(static_cast<std::size_t>(rowBytes) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t value = coverage[y * width + x];
            std::uint8_t& byte = bitmap[static_cast<std::size_t>(y) * rowBytes + x / pixelsPerByte];
            if (coding == kCodingMono) {
                if (value >= 128)
                    byte = static_cast<std::uint8_t>(byte | (0x80 >> (x & 7)));
            } else {
                // Maps 0-255 onto 0-15: 255 gives 15 and 128 gives 7.
                std::uint8_t nibble = static_cast<std::uint8_t>(value / 17);
                byte = static_cast<std::uint8_t>(byte | ((x & 1) == 0 ? nibble << 4 : nibble));
            }
        }
    }
    return bitmap;
}

} // namespace ffuwriter
