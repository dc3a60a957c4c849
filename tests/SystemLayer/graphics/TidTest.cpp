// TID accessors over fixture files of both header kinds and byte orders.
#include "SystemLayer/graphics/Tid.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TidWriter.h"

namespace {

using testsupport::buildTid;
using testsupport::TidFileLayout;
using testsupport::TidTextureLayout;

// Wraps the bytes without copying them, so the vector must outlive the result. Assigning to the
// vector can move its storage, which is why the tests call this again after each rebuild. The
// usual path is a layout, buildTid to turn it into bytes, this view, and then the accessors under
// test.
TidFile view(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.data(), bytes.size()};
}

// Describes a 32-bit texture with a single level of pixels. Its bytes count up from the seed and
// wrap after 255, so neighbouring pixels differ. Tests that want more levels must raise mipCount
// and enlarge the pixels themselves.
TidTextureLayout rgba32(std::uint32_t width, std::uint32_t height, std::uint8_t seed = 0)
{
    TidTextureLayout t;
    t.width = width;
    t.height = height;
    t.bits = 32;
    for (std::uint32_t i = 0; i < width * height * 4; ++i)
        t.pixels.push_back(static_cast<std::uint8_t>(seed + i));
    return t;
}

TEST(Tid, HeaderFieldsInEitherByteOrderAndHeaderKind)
{
    // All four combinations must give the same answers, since the byte order and header kind
    // affect how the file is stored and not what it describes.
    for (bool bigEndian : {false, true}) {
        for (bool extended : {false, true}) {
            SCOPED_TRACE(testing::Message() << "big-endian " << bigEndian << ", extended " << extended);
            TidFileLayout layout;
            layout.bigEndian = bigEndian;
            layout.extended = extended;
            layout.textures = {rgba32(8, 4), rgba32(16, 2)};
            layout.textures[0].mipCount = 2;
            // Room for both levels: 8 × 4 × 4 = 128 bytes and 4 × 2 × 4 = 32 bytes. The second
            // level is filled with zeros.
            layout.textures[0].pixels.resize(8 * 4 * 4 + 4 * 2 * 4);
            std::vector<std::uint8_t> bytes = buildTid(layout);
            TidFile file = view(bytes);
            EXPECT_EQ(tidIsFile(file), 1);
            EXPECT_EQ(tidGetTextureCount(file), 2u);
            // The accessors without an index read the first texture, here 8 wide; the Of variants
            // take the index.
            EXPECT_EQ(tidGetWidth(file), 8u);
            EXPECT_EQ(tidGetWidthOf(file, 0), 8u);
            EXPECT_EQ(tidGetWidthOf(file, 1), 16u);
            EXPECT_EQ(tidGetHeightOf(file, 1), 2u);
            EXPECT_EQ(tidGetBitsPerPixelOf(file, 1), 32u);
            EXPECT_EQ(tidGetMipCount(file), 2u);
            EXPECT_EQ(tidGetMipCountOf(file, 1), 1u);
            EXPECT_EQ(tidGetMipWidth(file, 1), 4u);
            // The first texture has levels 0 and 1, so level 2 reads as width 0 instead of halving
            // further.
            EXPECT_EQ(tidGetMipWidth(file, 2), 0u);
            EXPECT_EQ(tidGetDataSizeOf(file, 1), 16u * 2 * 4);
            // The index equals the count, the first value out of range.
            EXPECT_EQ(tidGetEntry(file, 2), nullptr);
            EXPECT_EQ(tidGetEntry(file, 0), tidGetFirstEntry(file));
            EXPECT_EQ(tidGetFormat(file), static_cast<std::uint32_t>(kTidFormatRgba));
            EXPECT_EQ(tidGetMipAddress(file, 0), file.data + tidGetDataOffset(file));
            EXPECT_EQ(tidGetMipAddress(file, 1), file.data + tidGetDataOffset(file) + 8 * 4 * 4);
            // Pixel data is packed back to back: the second texture begins after both levels of
            // the first, 128 + 32 = 160 bytes past the data offset.
            EXPECT_EQ(tidGetMipAddressOf(file, 1, 0) - file.data, static_cast<std::ptrdiff_t>(
                                                                        tidGetDataOffset(file) + 8 * 4 * 4 + 4 * 2 * 4));
        }
    }
}

TEST(Tid, CountZeroMeansOneAndFlagsAreRead)
{
    TidFileLayout layout;
    // One texture is written although the stored count says 0. The count must read as 1, and entry
    // 0 must stay reachable through it.
    layout.storedCount = 0;
    // Three flags are set and the fourth is left alone, so the check on tidGetFlag3 would notice a
    // reader that tests the wrong bit.
    layout.argb = layout.swizzled = layout.linear = true;
    layout.textures = {rgba32(4, 4)};
    std::vector<std::uint8_t> bytes = buildTid(layout);
    TidFile file = view(bytes);
    EXPECT_EQ(tidGetTextureCount(file), 1u);
    EXPECT_NE(tidGetEntry(file, 0), nullptr);
    EXPECT_TRUE(tidIsArgbOrder(file));
    EXPECT_TRUE(tidIsSwizzled(file));
    EXPECT_TRUE(tidIsLinearFilter(file));
    EXPECT_FALSE(tidGetFlag3(file));
    EXPECT_EQ(tidGetFormat(file), static_cast<std::uint32_t>(kTidFormatArgb));
}

TEST(Tid, FormatCodesFromTheExtendedDescription)
{
    // One description and the code expected for it. The flags are looked at before the four
    // characters: "DXT1" gives 3 under flag 0x4 but 14 under 0x8. Flags 0x1, 0x2 and 0x20000 need
    // no characters at all.
    struct Case {
        std::uint32_t flags;
        const char* fourCC;
        bool describe;
        std::uint32_t expected;
    } cases[] = {
        {0x4, "DXT1", true, 3},  {0x4, "DXT2", true, 4},  {0x4, "DXT3", true, 5}, {0x4, "DXT4", true, 6},
        {0x4, "DXT5", true, 7},  {0x4, "ETC1", true, 14}, {0x8, "PV14", true, 10}, {0x8, "PV12", true, 11},
        {0x8, "PV24", true, 12}, {0x8, "PV22", true, 13}, {0x8, "DXT1", true, 14}, {0x41, "", true, 2},
        {0x1, "", true, 2},      {0x20000, "", true, 8},  {0x2, "", true, 9},     {0x0, "", true, 1},
        {0x4, "DXT1", false, 1}, // no description: plain format
    };
    for (bool bigEndian : {false, true}) {
        for (const Case& c : cases) {
            TidFileLayout layout;
            layout.bigEndian = bigEndian;
            layout.extended = true;
            layout.describe = c.describe;
            TidTextureLayout t = rgba32(4, 4);
            t.formatFlags = c.flags;
            t.fourCC = c.fourCC;
            // Two different values, so swapped attributes would be noticed.
            t.attr0 = 0x5A;
            t.attr1 = 0xA5;
            layout.textures = {t};
            std::vector<std::uint8_t> bytes = buildTid(layout);
            TidFile file = view(bytes);
            EXPECT_EQ(tidGetFormat(file), c.expected) << c.fourCC << " flags " << c.flags;
            EXPECT_EQ(tidGetFormatOf(file, 0), c.expected);
            // The DXT codes are the unbroken range 3 to 7. ETC1, also introduced by flag 0x4, has
            // code 14 and must not count as DXT.
            EXPECT_EQ(tidIsDxt(file), c.expected >= 3 && c.expected <= 7);
            // Without a description the flags and attributes read as 0, even though the layout was
            // given values for them.
            EXPECT_EQ(tidGetFormatFlags(file), c.describe ? c.flags : 0u);
            EXPECT_EQ(tidGetExtAttr0(file), c.describe ? 0x5Au : 0u);
            EXPECT_EQ(tidGetExtAttr1(file), c.describe ? 0xA5u : 0u);
        }
    }
}

TEST(Tid, MipAddressesPerFormat)
{
    TidFileLayout layout;
    layout.extended = true;
    TidTextureLayout dxt1;
    dxt1.width = 64, dxt1.height = 32, dxt1.bits = 4, dxt1.mipCount = 3;
    dxt1.formatFlags = 0x4, dxt1.fourCC = "DXT1";
    // At 4 bits per pixel the levels take 64 × 32 / 2 = 1024, 32 × 16 / 2 = 256 and 16 × 8 / 2 =
    // 64 bytes.
    dxt1.pixels.resize(1024 + 256 + 64);
    layout.textures = {dxt1};
    std::vector<std::uint8_t> bytes = buildTid(layout);
    TidFile file = view(bytes);
    const std::uint8_t* level0 = tidGetMipAddress(file, 0);
    ASSERT_NE(level0, nullptr);
    // Level 2 starts after the two larger levels, at 1280.
    EXPECT_EQ(tidGetMipAddress(file, 2) - level0, 1024 + 256);
    // Levels 0 to 2 exist, so 3 is the first one refused.
    EXPECT_EQ(tidGetMipAddress(file, 3), nullptr);
    std::uint32_t unit = 0, format = 0;
    EXPECT_TRUE(tidGetPixelInfo(file, &unit, &format));
    EXPECT_EQ(unit, 3u);
    EXPECT_EQ(format, 3u);

    // PVRTC: every level is level 0.
    layout.textures[0].formatFlags = 0x8, layout.textures[0].fourCC = "PV14", layout.textures[0].mipCount = 4;
    // The file is rebuilt from the changed layout, and the view is taken again because the old one
    // may point at released storage.
    bytes = buildTid(layout);
    file = view(bytes);
    EXPECT_EQ(tidGetMipAddress(file, 3), tidGetMipAddress(file, 0));
    EXPECT_NE(tidGetMipAddress(file, 0), nullptr);

    // DXT2 has no pixel unit: no levels at all beyond failing info.
    layout.textures[0].formatFlags = 0x4, layout.textures[0].fourCC = "DXT2";
    bytes = buildTid(layout);
    file = view(bytes);
    EXPECT_FALSE(tidGetPixelInfo(file, &unit, &format));
    EXPECT_EQ(tidGetMipAddress(file, 1), nullptr);

    // A level that would start past the end of the file is null.
    layout.textures[0].formatFlags = 0x4, layout.textures[0].fourCC = "DXT1";
    // Enough for level 0 alone. The mip count is still 4 from the PVRTC case, so level 1 is
    // refused because it would start at byte 1024, the end of the data, and not because of the
    // count.
    layout.textures[0].pixels.resize(1024);
    bytes = buildTid(layout);
    file = view(bytes);
    EXPECT_NE(tidGetMipAddress(file, 0), nullptr);
    EXPECT_EQ(tidGetMipAddress(file, 1), nullptr);
}

TEST(Tid, PixelReads)
{
    for (bool bigEndian : {false, true}) {
        TidFileLayout layout;
        layout.bigEndian = bigEndian;
        layout.argb = true;
        TidTextureLayout t;
        t.width = 2, t.height = 2, t.bits = 16;
        t.pixels = {0x01, 0x00, 0x34, 0x12, 0, 0, 0, 0}; // 0x0001, 0x1234
        layout.textures = {t};
        std::vector<std::uint8_t> bytes = buildTid(layout);
        std::uint8_t out[4] = {};
        ASSERT_TRUE(tidGetPixel(view(bytes), 0, 0, 0, out));
        // The ARGB flag moves the lowest bit to the top: 0x0001 becomes 0x8000. The result is
        // stored low byte first in out.
        EXPECT_EQ(out[0] | (out[1] << 8), 0x8000); // rotated right by one
        ASSERT_TRUE(tidGetPixel(view(bytes), 0, 1, 0, out));
        // 0x1234 has a 0 as its lowest bit, so the rotation is a plain halving to 0x091A.
        EXPECT_EQ(out[0] | (out[1] << 8), 0x091A);
        // Column 0 of row 2 would begin at 2 × 2 × 2 = 8 bytes, exactly where the pixel data ends.
        EXPECT_FALSE(tidGetPixel(view(bytes), 0, 0, 2, out)); // past the data

        t.bits = 32;
        t.pixels = {0x11, 0x22, 0x33, 0x44};
        t.width = t.height = 1;
        // The layout holds a copy of t, so changes to t count only after this assignment and a new
        // buildTid.
        layout.textures = {t};
        bytes = buildTid(layout);
        ASSERT_TRUE(tidGetPixel(view(bytes), 0, 0, 0, out));
        // v = 0x44332211 read in the file's order; A, R, G, B order gives v >> 8, v >> 16, v >> 24, v.
        EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0x22, 0x33, 0x44, 0x11}));
        // The same pixel without the flag keeps its stored byte order, which shows that the
        // reordering above comes from the flag.
        layout.argb = false;
        bytes = buildTid(layout);
        ASSERT_TRUE(tidGetPixel(view(bytes), 0, 0, 0, out));
        EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0x11, 0x22, 0x33, 0x44}));

        // 24-bit pixels are refused although all three bytes are present.
        t.bits = 24;
        t.pixels = {1, 2, 3};
        layout.textures = {t};
        bytes = buildTid(layout);
        EXPECT_FALSE(tidGetPixel(view(bytes), 0, 0, 0, out));
    }

    // 4 bits: the whole byte holding the pixel.
    TidFileLayout layout;
    TidTextureLayout t;
    t.width = 4, t.height = 2, t.bits = 4;
    t.pixels = {0x10, 0x32, 0x54, 0x76};
    layout.textures = {t};
    std::vector<std::uint8_t> bytes = buildTid(layout);
    std::uint8_t out[4] = {};
    // Column 3 of row 1 is pixel 1 × 4 + 3 = 7, which lies in byte 7 / 2 = 3. Picking the right
    // nibble out of 0x76 is left to the caller.
    ASSERT_TRUE(tidGetPixel(view(bytes), 0, 3, 1, out));
    EXPECT_EQ(out[0], 0x76);
}

TEST(Tid, PaletteColoursOfBothHeaderKinds)
{
    for (bool extended : {false, true}) {
        for (bool argb : {false, true}) {
            TidFileLayout layout;
            layout.extended = extended;
            layout.argb = argb;
            TidTextureLayout t;
            t.width = 2, t.height = 2, t.bits = 8;
            t.pixels = {0, 1, 1, 0};
            // Two colours of four bytes each, enough for the indices 0 and 1 used by the pixels.
            t.palette = {0x10, 0x20, 0x30, 0x40, 0x11, 0x21, 0x31, 0x41};
            layout.textures = {t};
            std::vector<std::uint8_t> bytes = buildTid(layout);
            TidFile file = view(bytes);
            if (!extended) {
                EXPECT_EQ(bytes[80], 0x10); // right after the only entry
            }
            std::uint8_t r, g, b, a;
            // Colour 1 occupies bytes 4 to 7. With the ARGB flag the first of them, 0x11, is
            // alpha; otherwise it is red. The assertion stops the test before the four variables
            // are read unset.
            ASSERT_TRUE(tidGetPaletteColor(file, 1, &r, &g, &b, &a));
            if (argb)
                EXPECT_EQ(std::vector<int>({r, g, b, a}), (std::vector<int>{0x21, 0x31, 0x41, 0x11}));
            else
                EXPECT_EQ(std::vector<int>({r, g, b, a}), (std::vector<int>{0x11, 0x21, 0x31, 0x41}));
            // Outputs the caller does not want may be null; the call still succeeds.
            EXPECT_TRUE(tidGetPaletteColorOf(file, 0, 0, nullptr, &g, nullptr, nullptr));
        }
    }
    TidFileLayout layout;
    layout.textures = {rgba32(2, 2)};
    std::vector<std::uint8_t> bytes = buildTid(layout);
    EXPECT_FALSE(tidGetPaletteColor(view(bytes), 0, nullptr, nullptr, nullptr, nullptr)); // 32 bits: none
}

TEST(Tid, DamagedFilesReadAsNothing)
{
    TidFileLayout layout;
    layout.extended = true;
    // Two textures of 64 bytes each. The cases below damage a fresh copy of this file, so one
    // fault does not hide another.
    layout.textures = {rgba32(4, 4), rgba32(4, 4)};
    std::vector<std::uint8_t> bytes = buildTid(layout);

    // No data at all is answered like a damaged file: zeros instead of a read through the null
    // pointer.
    EXPECT_EQ(tidIsFile({nullptr, 0}), 0);
    EXPECT_EQ(tidGetWidth({nullptr, 0}), 0u);
    std::vector<std::uint8_t> bad = bytes;
    // With the first byte wrong the file is not recognised, and the count reads 0 although the
    // stored one is intact.
    bad[0] = 'X';
    EXPECT_EQ(tidIsFile(view(bad)), 0);
    EXPECT_EQ(tidGetTextureCount(view(bad)), 0u);

    // Entry table offset past the end.
    bad = bytes;
    // The offset becomes far larger than the file. Everything reached through the entry table must
    // then read as null or 0.
    bad[20] = bad[21] = bad[22] = 0xFF;
    EXPECT_EQ(tidGetFirstEntry(view(bad)), nullptr);
    EXPECT_EQ(tidGetWidth(view(bad)), 0u);
    EXPECT_EQ(tidGetMipAddress(view(bad), 0), nullptr);

    // A huge texture count does not reach entries outside the file.
    bad = bytes;
    bad[12] = bad[13] = bad[14] = bad[15] = 0xFF;
    // The index is below the stored count, so the count alone would let it through; the entry's
    // position has to be checked against the file size as well. Entry 1 still lies inside and
    // stays readable.
    EXPECT_EQ(tidGetEntry(view(bad), 0x10000), nullptr);
    EXPECT_NE(tidGetEntry(view(bad), 1), nullptr);

    // Data offset past the end, and a file cut inside the pixels.
    bad = bytes;
    // The entries remain intact here, so it is the pixel address that must be checked.
    bad[8] = bad[9] = bad[10] = 0xEE;
    EXPECT_EQ(tidGetMipAddress(view(bad), 0), nullptr);
    std::uint8_t out[4];
    EXPECT_FALSE(tidGetPixel(view(bad), 0, 0, 0, out));
    // The second texture's pixels end the file, and the cut leaves 56 of their 64 bytes. In row 3,
    // column 1 covers bytes 52 to 55 and still reads; column 2 would need 56 to 59.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 8);
    EXPECT_TRUE(tidGetPixelOf(view(cut), 1, 0, 1, 3, out));
    EXPECT_FALSE(tidGetPixelOf(view(cut), 1, 0, 2, 3, out));
    // Coordinates at the 32-bit limit must be refused too, and not wrap round to a small offset
    // inside the file.
    EXPECT_FALSE(tidGetPixelOf(view(cut), 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, out));
    // Huge sizes do not wrap the level arithmetic.
    bad = bytes;
    // Taken from the intact file as an offset, because the pointer itself belongs to another
    // buffer than the copy being damaged.
    std::size_t entry = static_cast<std::size_t>(tidGetFirstEntry(view(bytes)) - bytes.data());
    for (int k = 0; k < 8; ++k)
        bad[entry + 36 + k] = 0xFF;
    bad[entry + 50] = 4;
    // Level 3 lies behind three enormous levels. If their summed sizes wrapped, the result could
    // fall back inside the file and come out as a believable address.
    EXPECT_EQ(tidGetMipAddress(view(bad), 3), nullptr);
}

} // namespace
