// The font engine on fake glyph pages: binding and byte order, damaged files,
// character decoding, glyph lookup, the cache and its replacement, the
// half-width page and what is drawn into the pages.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "SystemLayer/window/Font.h"
#include "support/ByteWriter.h"
#include "support/FontFixtures.h"

namespace {

using testsupport::artGlyph;
using testsupport::blockGlyph;
using testsupport::FakePages;

// Each test builds a font file in memory with ffuwriter, binds it to a FontSlot and checks what
// the engine's calls return, what the slot holds and which pixels reach the fake pages. BoundFont
// carries the shared setup: the slot works on the file bytes, pages and cache memory that the same
// object owns. Glyph requests reserve cells and draw into pages, an upload releases the drawn
// pages, and a tick ages the entries, so results depend on the order of requests and ticks. Cell
// and page sizes are kept small so that every expected position can be worked out by hand.
const std::vector<std::string> kGlyphA = {
    "..#..",
    ".#.#.",
    "#####",
    "#...#",
};

// A font bound to a slot over fake pages with its cache.
struct BoundFont {
    // The slot points into this buffer after parsing, so the bytes must stay alive and must not be
    // reallocated while the slot is used.
    std::vector<std::uint8_t> image;
    std::unique_ptr<FontSlot> slot = std::make_unique<FontSlot>();
    FakePages pages;
    std::vector<std::uint8_t> cache;

    // The order matters: the slot is reset before anything is bound, and the cache size is asked
    // for only once the file's cell size and the page geometry are known. The slot keeps the
    // address of pages, so a BoundFont has to stay where it was constructed.
    BoundFont(std::vector<std::uint8_t> bytes, int pageWidth = 64, int pageHeight = 32, int pageCount = 1)
        : image(std::move(bytes)), pages(pageWidth, pageHeight)
    {
        *slot = FontSlot{};
        fontReset(slot.get());
        // The result is stored instead of asserted, because a constructor cannot stop the test.
        // Tests whose later steps need the file check bound first.
        bound = fontParseFile(slot.get(), image.data(), image.size()) == 0;
        fontSetPageLock(slot.get(), FakePages::lockThunk, &pages);
        fontSetPageUnlock(slot.get(), FakePages::unlockThunk);
        fontSetPageGeometry(slot.get(), pageWidth, pageHeight, pageCount);
        cache.resize(fontGetCacheSize(slot.get()));
        // The cache vector must not be resized after this call, since the slot would be left with
        // the old address.
        fontBindCache(slot.get(), cache.data());
    }
    FontSlot* operator->() { return slot.get(); }
    FontSlot* get() { return slot.get(); }

    // fontGetGlyph's cell, or its failure's.
    std::int32_t cellOf(std::uint32_t code)
    {
        // The return value is dropped on purpose: a failed lookup also writes the cell, so
        // kFontCellMissing tells the caller enough.
        std::int32_t cell = 0;
        std::int32_t width = 0;
        fontGetGlyph(slot.get(), code, &cell, &width);
        return cell;
    }

    bool bound = false;
};

// The defaults give 8 x 8 cells, which take 9 x 9 pixels on a page with the one-pixel gap.
// Encoding, coding, ranges and palette stay at the writer's defaults until a test changes them.
ffuwriter::Font twoByteFont(std::vector<ffuwriter::Glyph> glyphs, std::uint8_t cellWidth = 8, std::uint8_t cellHeight = 8)
{
    ffuwriter::Font font;
    font.cellWidth = cellWidth;
    font.cellHeight = cellHeight;
    font.glyphs = std::move(glyphs);
    return font;
}

// ---- binding ---------------------------------------------------------------------

TEST(FontBinding, BigEndianTwinGivesTheSameGlyphsAndIsConvertedOnce)
{
    ffuwriter::Font font = twoByteFont({artGlyph('A', kGlyphA), blockGlyph(0x889F, 8, 8), blockGlyph(0x88A0, 3, 2)});
    font.bandTop = 1;
    font.bandBottom = 7;
    std::vector<std::uint8_t> little = ffuwriter::write(font);
    font.bigEndian = true;
    std::vector<std::uint8_t> big = ffuwriter::write(font);
    ASSERT_EQ(big[0], 'F');
    // Byte 11 marks the byte order. Together with the leading 'F' it shows that the input really
    // is the big-endian form, without which the comparison below would prove nothing.
    ASSERT_EQ(big[11], 2);

    EXPECT_EQ(fontSwapIfBigEndian(big.data(), big.size()), 1);
    EXPECT_EQ(big, little) << "converted in place into its little-endian twin";
    EXPECT_EQ(fontSwapIfBigEndian(big.data(), big.size()), 0) << "a second binding converts nothing";

    font.bigEndian = true;
    // The big-endian file goes through fontParseFile here without a separate swap, which shows
    // that binding does the conversion itself.
    BoundFont l(little), b(ffuwriter::write(font));
    ASSERT_TRUE(l.bound && b.bound);
    // The last code, 0x42, has no glyph, so failures are compared as well. Both fonts get the same
    // requests in the same order, which is what makes their cell numbers and page pixels
    // comparable.
    for (std::uint32_t code : {0x41u, 0x889Fu, 0x88A0u, 0x42u}) {
        EXPECT_EQ(fontGetGlyphWidth(l.get(), code), fontGetGlyphWidth(b.get(), code)) << code;
        EXPECT_EQ(l.cellOf(code), b.cellOf(code)) << code;
    }
    EXPECT_EQ(l.pages.pixels[0], b.pages.pixels[0]);
    EXPECT_EQ(fontGetBandTop(b.get()), 1);
    EXPECT_EQ(fontGetBandBottom(b.get()), 7);
}

// Header fields a damaged file can carry, written over a sound file.
struct Damage {
    const char* what;
    std::size_t offset;
    int width; // 1, 2 or 4 bytes written little-endian
    std::uint32_t value;
    // Zero means that the length is left alone. Otherwise the length is set outright, so a file
    // shorter than this is padded with zeros.
    std::size_t cutTo = 0; // then the file is cut to this length
};

TEST(FontBinding, DamagedFilesAreRefusedAndLeaveTheSlotAsItWas)
{
    std::vector<std::uint8_t> sound = ffuwriter::write(twoByteFont({artGlyph('A', kGlyphA)}));
    std::uint32_t size = static_cast<std::uint32_t>(sound.size());
    // The values sit just past a limit where possible: a range table at size - 11 or a glyph table
    // at size - 7 leaves too few bytes for a single record. Glyph count 0x20000000 times 8 bytes a
    // record is 2 to the power 32, which a 32-bit product would wrap to 0 and accept.
    const Damage cases[] = {
        {"shorter than the header", 0, 0, 0, 39},
        {"no magic", 0, 1, 'X'},
        {"\"FU\" without the big-endian byte", 0, 2, 0x5546},
        {"cell width 0", 9, 1, 0},
        {"cell height 0", 10, 1, 0},
        {"range table past the end", 20, 4, size - 11},
        {"range count past the end", 2, 2, 0xFFFF},
        {"glyph table past the end", 24, 4, size - 7},
        {"glyph count past the end", 4, 4, 0x20000000},
        {"bitmap area past the end", 28, 4, size + 1},
        {"palette flag without a palette", 15, 1, 1, kFontHeaderSize + kFontPaletteSize - 1},
    };
    for (const Damage& damage : cases) {
        // Every case starts from the sound bytes again, so that one damage is tested at a time.
        std::vector<std::uint8_t> bytes = sound;
        for (int i = 0; i < damage.width; ++i)
            bytes[damage.offset + i] = static_cast<std::uint8_t>(damage.value >> (8 * i));
        if (damage.cutTo != 0)
            bytes.resize(damage.cutTo);

        // The slot already holds a good file when the damaged one is offered. A refusal must keep
        // that binding, which the file pointer check below shows.
        BoundFont good(sound);
        ASSERT_TRUE(good.bound);
        // Taken after the damage is applied, so that the later comparison finds only changes made
        // by the parser.
        std::vector<std::uint8_t> before = bytes;
        EXPECT_EQ(fontParseFile(good.get(), bytes.data(), bytes.size()), -1) << damage.what;
        EXPECT_EQ(good->file, good.image.data()) << damage.what;
        EXPECT_EQ(bytes, before) << damage.what << ": nothing is converted";
    }
    FontSlot* none = nullptr;
    EXPECT_EQ(fontParseFile(none, sound.data(), sound.size()), -1);
}

TEST(FontBinding, BigEndianFileWhoseTablesRunPastTheEndIsNotConverted)
{
    ffuwriter::Font font = twoByteFont({artGlyph('A', kGlyphA)});
    font.bigEndian = true;
    std::vector<std::uint8_t> bytes = ffuwriter::write(font);
    // The count is stored high byte first in this file, so changing its first byte turns 1 into
    // 0x10000001. The sizes have to be checked before any swap, or a refused file would be left
    // half converted.
    bytes[4] = 0x10; // glyph count 0x10000001
    std::vector<std::uint8_t> before = bytes;
    EXPECT_EQ(fontSwapIfBigEndian(bytes.data(), bytes.size()), -1);
    EXPECT_EQ(bytes, before);
}

TEST(FontBinding, PaletteIsKeptInPageByteOrder)
{
    ffuwriter::Font font = twoByteFont({artGlyph('A', {"1f"}, ffuwriter::kCodingNibble)});
    font.coding = ffuwriter::kCodingNibble;
    std::array<std::uint8_t, 64> palette{};
    // Each channel gets its own range of values, so a swapped channel cannot go unnoticed. The
    // largest alpha is 15 * 16 = 240, which still fits a byte.
    for (int i = 0; i < 16; ++i) {
        palette[i * 4 + 0] = static_cast<std::uint8_t>(i);       // blue
        palette[i * 4 + 1] = static_cast<std::uint8_t>(i + 100); // green
        palette[i * 4 + 2] = static_cast<std::uint8_t>(i + 200); // red
        palette[i * 4 + 3] = static_cast<std::uint8_t>(i * 16);  // alpha
    }
    font.palette = palette;
    BoundFont f(ffuwriter::write(font));
    ASSERT_TRUE(f.bound);
    // The file stores blue, green, red, alpha, while the slot holds red first: entry 1 is written
    // as 1, 101, 201, 16 and read back as 201, 101, 1, 16.
    EXPECT_EQ(f->palette[1][0], 201);
    EXPECT_EQ(f->palette[1][1], 101);
    EXPECT_EQ(f->palette[1][2], 1);
    EXPECT_EQ(f->palette[1][3], 16);
}

// ---- decoding --------------------------------------------------------------------

struct DecodeCase {
    std::uint8_t encoding;
    std::uint8_t codeMode;
    const char* text;
    // 0 means a character was decoded, 1 the end of the text and -1 an invalid byte.
    int result;
    // The character's raw bytes, packed with the first one highest, and not a Unicode code point:
    // the UTF-8 bytes E3 81 82 give 0xE38182.
    std::uint32_t code;
    // Bytes to advance by. An invalid byte still counts as 1, so a caller's loop moves on, while
    // the end of the text gives 0.
    std::int32_t length;
};

TEST(FontDecoding, CharactersOfEachEncodingAndMode)
{
    const DecodeCase cases[] = {
        {0, 0, "", 1, 0, 0},
        {0, 0, "A", 0, 'A', 1},
        {0, 0, "\x88\x9F", 0, 0x889F, 2},
        {0, 0, "\x81\x20", 0, 0x81, 1},  // a space is no trail byte: two one-byte codes
        {0, 0, "\x81\x7F", 0, 0x81, 1},
        {0, 0, "\xFC\xFC", 0, 0xFCFC, 2},
        {0, 0, "\xA0\x40", 0, 0xA0, 1},  // half-width katakana range is no lead byte
        {0, 0, "\x81", 0, 0x81, 1},      // a lead byte before the end
        {0, 1, "\xA0\x40", 0, 0xA040, 2}, // high-bit mode: any high byte leads
        {0, 1, "\x80", 0, 0x80, 1},
        {1, 0, "A", 0, 'A', 1},
        {1, 0, "\xC3\xA9", 0, 0xC3A9, 2},
        {1, 0, "\xE3\x81\x82", 0, 0xE38182, 3},
        {1, 0, "\xF0\x9F\x98\x80", 0, 0xF09F9880, 4},
        {1, 0, "\xC1\x81", -1, 0, 1},
        {1, 0, "\xF8\x81", -1, 0, 1},
        {1, 0, "\x80", -1, 0, 1},
        {1, 0, "\xE3\x81", -1, 0, 1},     // cut by the end of the text: the terminator is never taken
        {2, 0, "A", -1, 0, 1},            // an unknown encoding makes every byte invalid
    };
    for (const DecodeCase& c : cases) {
        ffuwriter::Font font = twoByteFont({artGlyph('A', kGlyphA)});
        font.encoding = c.encoding;
        BoundFont f(ffuwriter::write(font));
        ASSERT_TRUE(f.bound);
        fontSetCodeMode(f.get(), c.codeMode);
        // The filler 99 is no expected value, so a path that leaves either field unwritten fails
        // the test.
        FontChar out{99, 99};
        EXPECT_EQ(fontDecodeChar(f.get(), c.text, &out), c.result) << c.text;
        EXPECT_EQ(out.code, c.code) << c.text;
        EXPECT_EQ(out.length, c.length) << c.text;
    }
}

// ---- glyph lookup ----------------------------------------------------------------

TEST(FontGlyphs, RangesMapCodesToGlyphsWithSixteenBitIndexArithmetic)
{
    // The widths 1, 2 and 3 identify glyphs 0, 1 and 2, so a width query shows which glyph a code
    // was mapped to. The codes given here are 0 because the explicit ranges below decide the
    // mapping.
    ffuwriter::Font font = twoByteFont({blockGlyph(0, 1, 1), blockGlyph(0, 2, 1), blockGlyph(0, 3, 1)});
    // A range's end is exclusive and its glyph index wraps at 16 bits: 0x101 gives 65535 + 1 =
    // 65536, which becomes 0. Were 0x102 inside the first range, it would wrap to glyph 1 and
    // return width 2 instead of -1.
    font.ranges = {
        {0x100, 0x102, 65535}, // 0x100 -> 65535 (past the table: none), 0x101 wraps to glyph 0
        {0x200, 0x203, 1},     // 0x200 -> 1, 0x201 -> 2, 0x202 -> 3 (past the table)
        {0x180, 0x190, 0},     // out of order: the walk stops at 0x200 first
    };
    BoundFont f(ffuwriter::write(font));
    ASSERT_TRUE(f.bound);
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 0x100), -1);
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 0x101), 1);
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 0x102), -1);
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 0x200), 2);
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 0x201), 3);
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 0x202), -1);
    // The third range does cover 0x185, but the walk gives up at the first range that starts above
    // the code. Ranges therefore have to be sorted by their start.
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 0x185), -1);
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 0xFF), -1);
}

TEST(FontGlyphs, GlyphWhoseBitmapRunsPastTheFileIsNoGlyph)
{
    std::vector<std::uint8_t> bytes = ffuwriter::write(twoByteFont({artGlyph('A', kGlyphA), artGlyph('B', kGlyphA)}));
    // Glyph 1's bitmap offset (glyph table at 24, its record 8 bytes in, offset at +4).
    std::size_t glyphTable = bytes[24] | bytes[25] << 8;
    // Only this one record is damaged and the tables still fit the file, so binding succeeds. The
    // bad offset is found when the glyph is looked up, and 'A' stays usable.
    bytes[glyphTable + 8 + 4] = 0xF0;
    BoundFont f(bytes);
    ASSERT_TRUE(f.bound);
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 'A'), 5);
    EXPECT_EQ(fontGetGlyphWidth(f.get(), 'B'), -1);
    EXPECT_EQ(f.cellOf('B'), kFontCellMissing);
}

TEST(FontGlyphs, LookupResultsForCodeZeroMissingAndCachedCodes)
{
    BoundFont f(ffuwriter::write(twoByteFont({artGlyph('A', kGlyphA), blockGlyph(0x889F, 8, 8)})));
    std::int32_t cell = 5, width = 5;
    // Code 0 counts as a success with nothing to draw, unlike a code without a glyph, which
    // returns -1.
    EXPECT_EQ(fontGetGlyph(f.get(), 0, &cell, &width), 0);
    EXPECT_EQ(cell, kFontCellNone);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(fontGetGlyph(f.get(), 0x88A0, &cell, &width), -1);
    EXPECT_EQ(cell, kFontCellMissing);
    EXPECT_EQ(fontGetGlyph(f.get(), 0x889F, &cell, &width), 0);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(width, 8);
    // No half-width page has been drawn for this font, so even a one-byte code takes a cache cell.
    EXPECT_EQ(fontGetGlyph(f.get(), 'A', &cell, &width), 0);
    EXPECT_EQ(cell, 1);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(fontGetGlyph(f.get(), 0x889F, &cell, &width), 0) << "a hit";
    EXPECT_EQ(cell, 0);
    // Two requests within one tick leave the count at 1.
    EXPECT_EQ(f->entries[0].useCount, 1u);

    std::int32_t x, y, w, h, pw, ph;
    EXPECT_EQ(fontGetGlyphQuad(f.get(), 'A', 1, &x, &y, &w, &h, &pw, &ph), 0);
    // Cell 0 holds a glyph 8 wide and reserves 8 + 1 pixels, so cell 1 starts at x 9. The width is
    // the glyph's own 5, but the height is the cell's 8 and not the 4 rows of the art.
    EXPECT_EQ(std::vector<int>({x, y, w, h, pw, ph}), std::vector<int>({9, 0, 5, 8, 64, 32}));
    EXPECT_EQ(fontGetGlyphQuad(f.get(), 'B', 1, &x, &y, &w, &h, &pw, &ph), -1) << "not cached";
    // A refused quad clears all six outputs, so stale coordinates are not left behind.
    EXPECT_EQ(std::vector<int>({x, y, w, h, pw, ph}), std::vector<int>(6, 0));
}

TEST(FontGlyphs, FontWithoutAFileAnswersNothing)
{
    auto slot = std::make_unique<FontSlot>();
    *slot = FontSlot{};
    // A reset slot with no file must answer each query with its failure value or 0, without page
    // callbacks or cache memory being set.
    fontReset(slot.get());
    std::int32_t cell, width;
    EXPECT_EQ(fontGetGlyph(slot.get(), 'A', &cell, &width), -1);
    EXPECT_EQ(cell, kFontCellMissing);
    EXPECT_EQ(fontGetGlyphWidth(slot.get(), 'A'), -1);
    EXPECT_EQ(fontGetCellWidth(slot.get()), 0);
    EXPECT_EQ(fontGetCellHeight(slot.get()), 0);
    EXPECT_EQ(fontCacheTick(slot.get()), -1);
}

// ---- cache -----------------------------------------------------------------------

TEST(FontCache, PageGeometryGivesRowsAndCapacity)
{
    struct Case {
        int pageWidth, pageHeight, pageCount, cellWidth, cellHeight;
        int rows, capacity;
    };
    // Each cell takes one extra pixel both ways. For 32 x 32 cells on a 1024 x 512 page, 512 / 33
    // gives 15 rows and 1024 / 33 gives 31 columns, and the capacity counts one row more than the
    // page has.
    const Case cases[] = {
        {1024, 512, 1, 32, 32, 15, 496},   // (15 + 1) x 31
        {1024, 512, 3, 32, 32, 15, 1488},
        {1024, 512, 8, 32, 32, 15, 3968},
        {1024, 512, 9, 32, 32, 15, 3968},  // at most 8 pages
        {512, 512, 1, 24, 24, 20, 420},    // (20 + 1) x 20
        {2048, 2048, 8, 1, 1, 32, 32767},  // rows cut at 32; capacity at the code map's limit
    };
    for (const Case& c : cases) {
        ffuwriter::Font font = twoByteFont({artGlyph('A', kGlyphA)}, static_cast<std::uint8_t>(c.cellWidth),
                                           static_cast<std::uint8_t>(c.cellHeight));
        BoundFont f(ffuwriter::write(font), c.pageWidth, c.pageHeight, c.pageCount);
        EXPECT_EQ(f->rowsPerPage, c.rows) << c.pageWidth << "x" << c.pageHeight;
        EXPECT_EQ(f->capacity, c.capacity) << c.pageWidth << "x" << c.pageHeight << " x" << c.pageCount;
    }
}

TEST(FontCache, CellsFillRowsFromTheLeftThenTheNextRowAndPage)
{
    // 20-pixel pages, 8x8 cells: two rows a page; glyphs of width 6 reserve 7.
    std::vector<ffuwriter::Glyph> glyphs;
    for (std::uint32_t code = 0x8840; code < 0x8848; ++code)
        glyphs.push_back(blockGlyph(code, 6, 8));
    BoundFont f(ffuwriter::write(twoByteFont(glyphs)), 20, 20, 2);
    struct Place {
        int page, x, y;
    };
    // A third glyph in a row would end at 7 + 7 + 7 = 21, past the 20-pixel page, so it moves down
    // by 8 + 1 to y 9. After two rows the next glyph opens page 1.
    const Place expected[] = {{0, 0, 0}, {0, 7, 0}, {0, 0, 9}, {0, 7, 9}, {1, 0, 0}, {1, 7, 0}, {1, 0, 9}, {1, 7, 9}};
    for (int i = 0; i < 8; ++i) {
        std::uint32_t code = 0x8840 + static_cast<std::uint32_t>(i);
        ASSERT_EQ(f.cellOf(code), i);
        std::int32_t x, y, w, h, pw, ph;
        EXPECT_EQ(fontGetGlyphQuad(f.get(), code, i, &x, &y, &w, &h, &pw, &ph), expected[i].page) << i;
        EXPECT_EQ(x, expected[i].x) << i;
        EXPECT_EQ(y, expected[i].y) << i;
    }
    EXPECT_EQ(f->entryCount, 8);
    // Per page the capacity is (2 + 1) x 2 = 6, so 12 for both pages, while the reserved widths
    // leave room for 8 glyphs. Either limit can be the one that ends filling.
    EXPECT_LT(f->entryCount, f->capacity) << "the rows ran out before the capacity";
}

// Frames of a font of one page with room for exactly two cells: each frame
// requests some codes, then the draw's upload and tick run.
TEST(FontCache, LeastRecentlyUsedIdleCellIsReplacedAfterTwoTicks)
{
    std::vector<ffuwriter::Glyph> glyphs;
    for (std::uint32_t code = 0x8840; code < 0x8844; ++code)
        glyphs.push_back(blockGlyph(code, 6, 8));
    // Two glyphs of 6 + 1 pixels fill the 14-pixel row exactly, and the capacity is also 2: one
    // row plus one, times 14 / 9 = 1 column. A third code must therefore replace a cell or fail.
    BoundFont f(ffuwriter::write(twoByteFont(glyphs)), 14, 9, 1); // one row of two cells
    auto frame = [&](std::vector<std::uint32_t> codes) {
        std::vector<std::int32_t> cells;
        for (std::uint32_t code : codes)
            cells.push_back(f.cellOf(code));
        // Requests come first and the tick last, so codes asked for in a frame count as used when
        // that frame's tick runs.
        fontUploadDirtyPages(f.get());
        fontCacheTick(f.get());
        return cells;
    };
    const std::uint32_t a = 0x8840, b = 0x8841, c = 0x8842, d = 0x8843;
    EXPECT_EQ(frame({a, b}), std::vector<std::int32_t>({0, 1})); // frame n: both cells taken
    EXPECT_EQ(frame({a, c}), std::vector<std::int32_t>({0, kFontCellMissing}))
        << "b was used one tick ago: not yet replaceable";
    EXPECT_EQ(frame({a, c}), std::vector<std::int32_t>({0, 1})) << "from the tick after frame n + 1, b's cell is taken";
    // c took cell 1 in the frame before and is only one tick old, so d finds nothing to replace.
    EXPECT_EQ(frame({a, d}), std::vector<std::int32_t>({0, kFontCellMissing})) << "a, requested every frame, never is";
    std::int32_t x, y, w, h, pw, ph;
    EXPECT_EQ(fontGetGlyphQuad(f.get(), b, 1, &x, &y, &w, &h, &pw, &ph), -1) << "b left the cache";

    // Among idle cells the oldest stamp goes first, then the lowest index.
    frame({});
    frame({});
    // The two empty frames have left both cells idle. Equal stamps are forced here so that the
    // index alone decides the order.
    f->entries[0].idleStamp = 7;
    f->entries[1].idleStamp = 7;
    EXPECT_EQ(f.cellOf(b), 0);
    EXPECT_EQ(f.cellOf(d), 1);
}

TEST(FontCache, QuadOfAnEntryIdleForTwoTicksIsRefused)
{
    BoundFont f(ffuwriter::write(twoByteFont({blockGlyph(0x8840, 6, 8)})));
    ASSERT_EQ(f.cellOf(0x8840), 0);
    std::int32_t x, y, w, h, pw, ph;
    fontCacheTick(f.get());
    // Asking for a quad does not count as a use: the entry still goes idle at the next tick,
    // although its quad was read in between. Only fontGetGlyph keeps a glyph alive.
    EXPECT_EQ(fontGetGlyphQuad(f.get(), 0x8840, 0, &x, &y, &w, &h, &pw, &ph), 0);
    fontCacheTick(f.get());
    EXPECT_EQ(fontGetGlyphQuad(f.get(), 0x8840, 0, &x, &y, &w, &h, &pw, &ph), -1);
    // The stamp is the number of the tick at which the entry was found idle, here the second one.
    EXPECT_EQ(f->entries[0].idleStamp, 2u);
}

TEST(FontCache, Utf8FontsFindCachedGlyphsByTheirCell)
{
    ffuwriter::Font font = twoByteFont({blockGlyph(0xE38182, 8, 8), blockGlyph(0xE38184, 5, 8)});
    font.encoding = ffuwriter::kEncodingUtf8;
    BoundFont f(ffuwriter::write(font));
    // Cells are handed out in order of request and not of code, so the second glyph of the font
    // gets cell 0.
    EXPECT_EQ(f.cellOf(0xE38184), 0);
    EXPECT_EQ(f.cellOf(0xE38182), 1);
    EXPECT_EQ(f.cellOf(0xE38184), 0) << "found again by its code";
    std::int32_t x, y, w, h, pw, ph;
    EXPECT_EQ(fontGetGlyphQuad(f.get(), 0xE38182, 1, &x, &y, &w, &h, &pw, &ph), 0);
    // The glyph in cell 0 is 5 wide and reserves 5 + 1 pixels.
    EXPECT_EQ(x, 6);
    // The code is checked against the cell's entry, so a stale cell number is refused and does not
    // yield another glyph's picture.
    EXPECT_EQ(fontGetGlyphQuad(f.get(), 0xE38182, 0, &x, &y, &w, &h, &pw, &ph), -1) << "the cell holds another code";
}

// ---- drawing into pages ----------------------------------------------------------

TEST(FontPages, MonoGlyphIsDrawnIntoItsCellAndTheCellEdgesAreCleared)
{
    BoundFont f(ffuwriter::write(twoByteFont({artGlyph(0x8840, {"#..#....", ".##.....", "#......#", "........"})})));
    ASSERT_EQ(f.cellOf(0x8840), 0);
    // The cell is 9 x 9 pixels: each bitmap row byte covers 8 of them, the
    // ninth is cleared; rows past the bitmap's 4 are empty ink.
    auto at = [&](int x, int y) {
        const std::uint8_t* p = f.pages.pixel(0, x, y);
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    using Pixel = std::array<int, 4>;
    // Three kinds of empty pixel are told apart: drawn without ink is white with alpha 0, cleared
    // is all zero, and 0xEE is the fake page's own filling, which shows that nothing wrote there.
    const Pixel ink{255, 255, 255, 255}, none{255, 255, 255, 0}, cleared{0, 0, 0, 0}, untouched{0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(at(0, 0), ink);
    EXPECT_EQ(at(1, 0), none);
    EXPECT_EQ(at(3, 0), ink);
    EXPECT_EQ(at(1, 1), ink);
    EXPECT_EQ(at(7, 2), ink);
    EXPECT_EQ(at(8, 0), cleared) << "inside the cell, covered by no bitmap byte";
    EXPECT_EQ(at(0, 5), none) << "a row past the bitmap";
    EXPECT_EQ(at(0, 8), none) << "the gap row";
    EXPECT_EQ(at(9, 0), untouched) << "right of the cell";
    EXPECT_EQ(at(0, 9), untouched) << "below the cell";
}

TEST(FontPages, NibbleGlyphIsDrawnAsCoverageOrPaletteColours)
{
    ffuwriter::Font font = twoByteFont({artGlyph(0x8840, {"1f#."}, ffuwriter::kCodingNibble)});
    font.coding = ffuwriter::kCodingNibble;
    BoundFont plain(ffuwriter::write(font));
    ASSERT_EQ(plain.cellOf(0x8840), 0);
    // The 16 levels are spread over 0 to 255 in steps of 17, so level 1 gives alpha 17 and '#',
    // level 15, gives 255.
    EXPECT_EQ(plain.pages.pixel(0, 0, 0)[3], 17);
    EXPECT_EQ(plain.pages.pixel(0, 1, 0)[3], 0) << "'f' is no level";
    EXPECT_EQ(plain.pages.pixel(0, 2, 0)[3], 255);
    EXPECT_EQ(plain.pages.pixel(0, 2, 0)[0], 255);

    // All entries but 15 stay zero, so a pixel that picks any other entry comes out fully
    // transparent.
    std::array<std::uint8_t, 64> palette{};
    palette[15 * 4 + 0] = 30; // entry 15: blue 30, green 20, red 10, alpha 200
    palette[15 * 4 + 1] = 20;
    palette[15 * 4 + 2] = 10;
    palette[15 * 4 + 3] = 200;
    font.palette = palette;
    BoundFont coloured(ffuwriter::write(font));
    ASSERT_EQ(coloured.cellOf(0x8840), 0);
    const std::uint8_t* p = coloured.pages.pixel(0, 2, 0);
    EXPECT_EQ(std::vector<int>({p[0], p[1], p[2], p[3]}), std::vector<int>({10, 20, 30, 200}));

    BoundFont bgra(ffuwriter::write(font));
    // The byte order is set after binding, when the palette has already been read, and must still
    // apply to glyphs drawn later.
    fontSetPageBgra(bgra.get(), true);
    ASSERT_EQ(bgra.cellOf(0x8840), 0);
    p = bgra.pages.pixel(0, 2, 0);
    EXPECT_EQ(std::vector<int>({p[0], p[1], p[2], p[3]}), std::vector<int>({30, 20, 10, 200}))
        << "pages of B, G, R, A bytes get the same colour";
    EXPECT_EQ(bgra.pages.pixel(0, 0, 0)[3], 0) << "entry 1 of this palette is transparent black";
}

TEST(FontPages, PagesAreLockedOnceAndUploadedOnceAfterDrawing)
{
    std::vector<ffuwriter::Glyph> glyphs;
    for (std::uint32_t code = 0x8840; code < 0x8844; ++code)
        glyphs.push_back(blockGlyph(code, 6, 8));
    BoundFont f(ffuwriter::write(twoByteFont(glyphs)), 14, 9, 2);
    // The first draw into a page locks it, and the page stays locked for the second glyph, so the
    // log has one 'L' for two draws.
    f.cellOf(0x8840);
    f.cellOf(0x8841);
    f.cellOf(0x8842); // second page
    f.cellOf(0x8840); // a hit draws nothing
    EXPECT_EQ(f.pages.log, (std::vector<std::pair<char, int>>{{'L', 0}, {'L', 1}}));
    fontUploadDirtyPages(f.get());
    // The second upload finds no page drawn into since the first, so it must not unlock anything
    // again.
    fontUploadDirtyPages(f.get());
    EXPECT_EQ(f.pages.log, (std::vector<std::pair<char, int>>{{'L', 0}, {'L', 1}, {'U', 0}, {'U', 1}}));
}

TEST(FontPages, GlyphThatCannotBeDrawnIsMissingAndItsCellIsTheFirstReplaced)
{
    std::vector<ffuwriter::Glyph> glyphs = {blockGlyph(0x8840, 6, 8), blockGlyph(0x8841, 6, 8),
                                            blockGlyph(0x8842, 6, 8)};
    BoundFont f(ffuwriter::write(twoByteFont(glyphs)), 14, 9, 1); // room for two cells
    f.pages.refuse = true;
    // The failed glyph still occupies entry 0, which is why the next code gets cell 1. Its quad is
    // refused, because the cell has no picture.
    EXPECT_EQ(f.cellOf(0x8840), kFontCellMissing) << "the page gives no pixels";
    EXPECT_EQ(f.pages.log, (std::vector<std::pair<char, int>>{{'L', 0}}));
    std::int32_t x, y, w, h, pw, ph;
    EXPECT_EQ(fontGetGlyphQuad(f.get(), 0x8840, 0, &x, &y, &w, &h, &pw, &ph), -1);
    f.pages.refuse = false;
    EXPECT_EQ(f.cellOf(0x8841), 1) << "a fresh cell while the capacity allows";
    // A failed cell need not wait for two idle ticks as a drawn one does. The request after this
    // finds both cells freshly used and fails.
    EXPECT_EQ(f.cellOf(0x8842), 0) << "then the failed cell, though used this tick";
    EXPECT_EQ(f.cellOf(0x8840), kFontCellMissing) << "no idle cell is left";

    ffuwriter::Font badCoding = twoByteFont(glyphs);
    badCoding.coding = 2;
    BoundFont bad(ffuwriter::write(badCoding));
    EXPECT_EQ(bad.cellOf(0x8840), kFontCellMissing) << "a coding other than 1 or 3 draws nothing";
    EXPECT_EQ(fontGetGlyphQuad(bad.get(), 0x8840, 0, &x, &y, &w, &h, &pw, &ph), -1);
}

// ---- half-width page -------------------------------------------------------------

TEST(FontHalfPage, OneByteCodesAreLaidOutInRowsAndDrawnOnce)
{
    // 16-pixel rows: 'A' (5 + 1) and 'B' (5 + 1) fit; 'C' would reach the edge.
    ffuwriter::Font font = twoByteFont({artGlyph('A', kGlyphA), artGlyph('B', kGlyphA), blockGlyph('C', 7, 6),
                                        blockGlyph(0xE9, 2, 3), blockGlyph(0x8840, 8, 8)});
    BoundFont f(ffuwriter::write(font), 16, 32);
    // 'A' and 'B' take 6 pixels each, and 'C' would end at 12 + 8 = 20, past the 16-pixel row.
    // That makes two rows, and the 14 pixels they need are raised to the minimum of 128.
    EXPECT_EQ(fontMeasureHalfWidth(f.get(), 16), 128) << "rows x (tallest + 1) = 2 x 7, at least 128";
    EXPECT_EQ(fontGetMaxHalfWidth(f.get()), 7);
    EXPECT_EQ(f->tallestHalf, 6);
    // The two-byte code 0x8840 is left out, while 0xE9 counts as a one-byte code although its high
    // bit is set.
    EXPECT_EQ(f->halfCount, 4);
    // The fake half-width page has to be given the height that the prerender call uses, since that
    // call locks the page and draws into it.
    f.pages.halfHeight = 128;
    ASSERT_TRUE(fontPrerenderHalfWidth(f.get(), 16, 128));
    // The callbacks know the half-width page as 8, behind the at most 8 full pages, whatever the
    // real page count is. The prerender unlocks the page itself, so no upload call is needed.
    EXPECT_EQ(f.pages.log, (std::vector<std::pair<char, int>>{{'L', 8}, {'U', 8}}));
    EXPECT_EQ(f->halfPageIndex, 1) << "after the one full page";

    struct Expected {
        std::uint32_t code;
        int x, y, width;
    };
    for (const Expected& e : {Expected{'A', 0, 0, 5}, Expected{'B', 6, 0, 5}, Expected{'C', 0, 7, 7},
                              Expected{0xE9, 8, 7, 2}}) {
        std::int32_t cell = 0, width = 0;
        EXPECT_EQ(fontGetGlyph(f.get(), e.code, &cell, &width), 0);
        EXPECT_EQ(cell, kFontCellHalf);
        EXPECT_EQ(width, e.width);
        std::int32_t x, y, w, h, pw, ph;
        // The returned page number is halfPageIndex, 1 here, and not the 8 that the lock callback
        // sees. The height is the tallest one-byte glyph's 6 for every code, even for the art of 4
        // rows.
        EXPECT_EQ(fontGetGlyphQuad(f.get(), e.code, cell, &x, &y, &w, &h, &pw, &ph), 1);
        EXPECT_EQ(std::vector<int>({x, y, w, h, pw, ph}), std::vector<int>({e.x, e.y, e.width, 6, 16, 128}))
            << e.code;
    }
    // 'B' starts at x 6 and the top row of its art has ink in column 2.
    EXPECT_EQ(f.pages.pixel(8, 6 + 2, 0)[3], 255) << "B's top row";
    // A one-byte code without a glyph: cell -3, width 0, nothing to draw.
    std::int32_t cell = 0, width = 9;
    // Once the half-width page exists, a one-byte code without a glyph is a success of width 0,
    // where the cache path would return -1. Only the quad call reports that there is nothing to
    // draw.
    EXPECT_EQ(fontGetGlyph(f.get(), 'Z', &cell, &width), 0);
    EXPECT_EQ(cell, kFontCellHalf);
    EXPECT_EQ(width, 0);
    std::int32_t x, y, w, h, pw, ph;
    EXPECT_EQ(fontGetGlyphQuad(f.get(), 'Z', cell, &x, &y, &w, &h, &pw, &ph), -1);
    EXPECT_EQ(f.cellOf(0x8840), 0) << "two-byte codes still go through the cache";
}

TEST(FontHalfPage, GlyphWiderThanThePageIsCutAtItsEdge)
{
    BoundFont f(ffuwriter::write(twoByteFont({blockGlyph('W', 40, 8), blockGlyph('i', 3, 8)})), 32, 32);
    ASSERT_EQ(fontMeasureHalfWidth(f.get(), 32), 128);
    f.pages.halfHeight = 128;
    ASSERT_TRUE(fontPrerenderHalfWidth(f.get(), 32, 128)) << "writes stay inside the 32-pixel rows";
    // Column 31 is the last one of the page. The glyph's remaining 8 columns are dropped and must
    // not spill into the next row.
    EXPECT_EQ(f.pages.pixel(8, 31, 0)[3], 255);
    // The next row starts at the tallest height plus one, 8 + 1 = 9.
    EXPECT_EQ(f.pages.pixel(8, 0, 9)[3], 255) << "'i' starts the next row";
}

TEST(FontHalfPage, HeightIsAPowerOfTwoOrZeroWithoutOneByteGlyphs)
{
    std::vector<ffuwriter::Glyph> many;
    for (std::uint32_t code = 0x21; code < 0x7F; ++code)
        many.push_back(blockGlyph(code, 9, 20));
    BoundFont tall(ffuwriter::write(twoByteFont(many, 10, 20)), 64, 32);
    // The rows need 16 x 21 = 336 pixels, and the next power of two is 512.
    EXPECT_EQ(fontMeasureHalfWidth(tall.get(), 64), 512) << "94 cells of 10, 6 a row: 16 rows of 21";

    BoundFont none(ffuwriter::write(twoByteFont({blockGlyph(0x8840, 8, 8)})));
    EXPECT_EQ(fontMeasureHalfWidth(none.get(), 64), 0);
    BoundFont flat(ffuwriter::write(twoByteFont({blockGlyph('A', 0, 4)})));
    // A one-byte glyph does exist here, but with a widest width of 0 there is nothing to lay out,
    // so the result is the same as for a font without one.
    EXPECT_EQ(fontMeasureHalfWidth(flat.get(), 64), 0) << "widest 0";
}

} // namespace
