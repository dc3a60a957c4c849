// Words drawn into a texture's pixels with a .ffu bitmap font, for fixture
// pictures that a person reads (the sample's town icons): one-byte
// characters only, each glyph's coverage blended over the pixels in one
// colour, the pen moving by the glyph's width. A font that cannot be read,
// or a character it does not hold, draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The constructor checks the header and tables once, and glyph() checks each bitmap as it is
// looked up. width() and draw() both go through glyph(), so they agree on which characters count
// and how far the pen moves.
class FfuFont {
public:
    // Only a reference to the bytes is kept, so the caller's vector must outlive the font and stay
    // unchanged.
    explicit FfuFont(const std::vector<std::uint8_t>& bytes) : bytes_(bytes)
    {
        // This size check comes before the header reads below, the last of which ends at byte 31.
        if (bytes_.size() < kHeader || bytes_[0] != 'U' || bytes_[1] != 'F')
            return;
        coding_ = bytes_[8];
        cellHeight_ = bytes_[10];
        ranges_ = u16(2);
        glyphs_ = u32(4);
        rangeTable_ = u32(20);
        glyphTable_ = u32(24);
        bitmapArea_ = u32(28);
        // The table sizes are computed as size_t so that a large count does not wrap in 32 bits.
        // For the bitmaps only the start is checked here.
        valid_ = (coding_ == kCodingMono || coding_ == kCodingNibble) && fits(rangeTable_, std::size_t{12} * ranges_) &&
                 fits(glyphTable_, std::size_t{8} * glyphs_) && bitmapArea_ <= bytes_.size();
    }

    bool valid() const { return valid_; }
    int cellHeight() const { return cellHeight_; }

    // The width of a one-byte text: the sum of its glyphs' widths.
    int width(const std::string& text) const
    {
        int sum = 0;
        // unsigned char keeps bytes above 127 from turning into negative values and then huge
        // codes.
        for (unsigned char c : text)
            if (const Glyph g = glyph(c); g.width > 0)
                sum += g.width;
        return sum;
    }

    // Draws the text with its top left at (x, y) into pixels of
    // 0xAABBGGRR values, `stride` a row; what falls outside is left out.
    void draw(const std::string& text, std::vector<std::uint32_t>& pixels, int stride, int x, int y,
              std::uint32_t colour) const
    {
        if (stride <= 0)
            return;
        // The division rounds down, so an incomplete last row is not drawn into.
        const int rows = static_cast<int>(pixels.size() / static_cast<std::size_t>(stride));
        for (unsigned char c : text) {
            const Glyph g = glyph(c);
            if (g.width <= 0)
                continue;
            const int pixelsPerByte = coding_ == kCodingMono ? 8 : 2;
            // Rows start on whole bytes: a glyph 10 wide takes 2 bytes a row at one bit per pixel,
            // and one 5 wide takes 3 at four bits.
            const int rowBytes = (g.width + pixelsPerByte - 1) / pixelsPerByte;
            for (int gy = 0; gy < g.rows; ++gy)
                for (int gx = 0; gx < g.width; ++gx) {
                    const std::size_t at = g.bitmap + static_cast<std::size_t>(gy * rowBytes + gx / pixelsPerByte);
                    // A bitmap shorter than its rows need leaves the remaining pixels untouched
                    // instead of reading past its end.
                    if (at >= g.bitmapEnd)
                        continue;
                    const std::uint8_t byte = bytes_[at];
                    // The leftmost pixel is in the highest bits. Both codings are brought to
                    // 0..255: a set bit gives 255, and a nibble is multiplied by 17, so 15 gives
                    // 255 and 8 gives 136.
                    const int coverage = coding_ == kCodingMono ? ((byte >> (7 - (gx & 7))) & 1) * 255
                                                                : ((gx & 1) == 0 ? byte >> 4 : byte & 15) * 17;
                    const int px = x + gx, py = y + gy;
                    if (coverage == 0 || px < 0 || py < 0 || px >= stride || py >= rows)
                        continue;
                    std::uint32_t& pixel = pixels[static_cast<std::size_t>(py) * stride + px];
                    // The pixel keeps its own alpha; the alpha of colour is not used.
                    std::uint32_t blended = pixel & 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const int under = static_cast<int>((pixel >> shift) & 0xFF);
                        const int over = static_cast<int>((colour >> shift) & 0xFF);
                        // With coverage 136, 100 under 200 becomes (100 * 119 + 200 * 136) / 255 =
                        // 153. Full coverage gives exactly the new colour.
                        blended |= static_cast<std::uint32_t>((under * (255 - coverage) + over * coverage) / 255) << shift;
                    }
                    pixel = blended;
                }
            x += g.width;
        }
    }

private:
    static constexpr std::size_t kHeader = 40;
    static constexpr std::uint8_t kCodingMono = 1;
    static constexpr std::uint8_t kCodingNibble = 3;

    // A width of 0 means there is nothing to draw. The bitmap offsets count from the start of the
    // file, and bitmapEnd is one past the last byte.
    struct Glyph {
        int width = 0, rows = 0;
        std::size_t bitmap = 0, bitmapEnd = 0;
    };

    // Little-endian reads without a bounds check; callers must have checked the offset first.
    std::uint32_t u16(std::size_t at) const { return bytes_[at] | bytes_[at + 1] << 8; }
    std::uint32_t u32(std::size_t at) const
    {
        return bytes_[at] | bytes_[at + 1] << 8 | bytes_[at + 2] << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    }
    // Subtracting from the size, rather than adding to the offset, keeps a huge size from wrapping
    // round and passing.
    bool fits(std::size_t at, std::size_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }

    Glyph glyph(std::uint32_t code) const
    {
        Glyph g;
        if (!valid_)
            return g;
        for (std::uint32_t r = 0; r < ranges_; ++r) {
            const std::size_t range = rangeTable_ + std::size_t{12} * r;
            const std::uint32_t first = u32(range), end = u32(range + 4), index = u32(range + 8);
            // A range covers first up to but not including end. With first 32 and index 0, code 65
            // is glyph 33. A glyph number past the table moves the search on to the next range.
            if (code < first || code >= end || index + (code - first) >= glyphs_)
                continue;
            // An entry holds width, rows, a 16-bit bitmap size and a 32-bit offset counted from
            // the bitmap area.
            const std::size_t entry = glyphTable_ + std::size_t{8} * (index + (code - first));
            const std::size_t bitmap = std::size_t{bitmapArea_} + u32(entry + 4);
            const std::size_t size = u16(entry + 2);
            if (!fits(bitmap, size))
                return g;
            g.width = bytes_[entry];
            g.rows = bytes_[entry + 1];
            g.bitmap = bitmap;
            g.bitmapEnd = bitmap + size;
            return g;
        }
        return g;
    }

    const std::vector<std::uint8_t>& bytes_;
    bool valid_ = false;
    std::uint8_t coding_ = 0;
    int cellHeight_ = 0;
    std::uint32_t ranges_ = 0, glyphs_ = 0, rangeTable_ = 0, glyphTable_ = 0, bitmapArea_ = 0;
};

} // namespace testsupport
