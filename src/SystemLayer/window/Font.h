// Bitmap fonts: the .ffu file, its glyph cache and glyph pages.
//
// A font file stays in memory as loaded; a slot binds it and from then on
// serves glyphs. Characters are decoded from the text in the font's encoding,
// a glyph's bitmap is found by its code and drawn on demand into a small set
// of 32-bit glyph pages that work as a cache with least-recently-used
// replacement. The glyphs of the one-byte codes 0-255 are drawn once, at
// install, into a page of their own (the half-width page).
//
// The engine knows nothing of textures: it reaches a page only through two
// callbacks, lock (a pointer to the page's pixels, four bytes R, G, B, A a
// pixel, rows page width x 4 bytes apart) and unlock (upload what was drawn).
// Page index 8 names the half-width page.
//
// File layout (all offsets from the start of the file; little-endian, a
// big-endian file is converted in place once when it is bound):
//
//   0  u16 magic "UF" (a big-endian file starts "FU")   2  u16 range count
//   4  u32 glyph count                                  8  u8  coding (1 mono, 3 four-bit)
//   9  u8  cell width    10 u8 cell height              11 u8  byte order (2 big, 1 converted)
//   12 u8  encoding (0 two-byte, 1 UTF-8)               13 u8  band top   14 u8 band bottom
//   15 u8  flags (bit 0: palette at 40)                 16 u32 reserved
//   20 u32 range table    24 u32 glyph table            28 u32 bitmap area   32 8 reserved
//   40 palette: 16 x {blue, green, red, alpha}          (only with flag bit 0)
//   range (12 bytes): u32 first code, u32 end code (exclusive), u32 glyph index of the first code
//   glyph (8 bytes):  u8 width, u8 rows, u16 bitmap bytes, u32 bitmap offset from the bitmap area
//
// A bound file has been checked whole: header, palette, both tables and the
// bitmap area lie inside it; a glyph whose bitmap runs past the end, or whose
// index lies past the glyph table, is no glyph. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct GptTexture;

constexpr int kFontSlotCount = 4;
constexpr int kFontMaxPages = 8;
constexpr std::int32_t kFontHalfPage = 8;  // page index of the half-width page in the callbacks
constexpr int kFontMaxRows = 32;           // rows of cells a page
constexpr std::size_t kFontHeaderSize = 40;
constexpr std::size_t kFontPaletteSize = 64;
constexpr std::int32_t kFontMaxCapacity = 32767; // the 16-bit code map's limit

// Glyph cells reported by fontGetGlyph beside cache entry indices.
constexpr std::int32_t kFontCellNone = -1;     // code 0
constexpr std::int32_t kFontCellMissing = -2;  // no glyph, no room, or it could not be drawn
constexpr std::int32_t kFontCellHalf = -3;     // a one-byte code of the half-width page

// Cache entry states.
constexpr std::uint8_t kFontEntryFree = 0;
constexpr std::uint8_t kFontEntryIdle = 1;     // may be replaced
constexpr std::uint8_t kFontEntryUsedLastTick = 2;
constexpr std::uint8_t kFontEntryUsed = 3;

using FontPageLockFunc = std::uint8_t* (*)(std::int32_t page, void* user);
using FontPageUnlockFunc = void (*)(std::int32_t page, void* user);

struct FontCacheEntry {
    std::uint32_t code;
    std::uint16_t page;
    std::uint16_t x;
    std::uint16_t y;
    std::uint8_t width;         // glyph width
    std::uint8_t reservedWidth; // glyph width + 1: the cell keeps it when the glyph is replaced
    std::uint8_t state;
    std::uint32_t useCount;
    std::uint32_t idleStamp;    // the tick at which the entry became idle
    const std::uint8_t* glyph;  // its glyph record in the file
    FontCacheEntry* previous;
    FontCacheEntry* next;
};

struct FontHalfGlyph {
    std::uint16_t x;
    std::uint16_t y;
    std::uint8_t width; // 0: no glyph
};

struct FontChar {
    std::uint32_t code;
    std::int32_t length;
};

struct FontSlot {
    std::uint8_t* file; // null: the slot holds no font
    std::uint8_t encoding;
    std::uint8_t cellWidth;
    std::uint8_t cellHeight;
    std::int32_t capacity;
    std::uint8_t widestHalf;
    std::uint8_t tallestHalf;
    std::uint8_t halfCount;
    std::uint8_t* pagePixels[kFontMaxPages];
    std::uint8_t pageLocked[kFontMaxPages];
    std::int32_t pageWidth;
    std::int32_t pageHeight;
    std::int32_t pageCount;
    FontPageLockFunc lock;
    FontPageUnlockFunc unlock;
    void* user;
    FontCacheEntry* entries;
    FontCacheEntry listHead; // sentinels of the entries in allocation order
    FontCacheEntry listTail;
    std::uint16_t entryCount;
    std::uint16_t rowSpace[kFontMaxPages][kFontMaxRows]; // free width left at each row's right
    std::uint16_t rowsPerPage;
    std::uint32_t tick;
    std::int16_t codeMap[65536]; // entry of each two-byte code, -1 when not cached
    std::int32_t halfPageIndex;
    std::uint8_t* halfPagePixels;
    std::uint8_t halfPageReady;
    std::int32_t halfPageWidth;
    std::int32_t halfPageHeight;
    FontHalfGlyph halfTable[256];
    std::uint8_t palette[16][4]; // in page byte order R, G, B, A
    std::uint8_t codeMode;       // two-byte fonts: 0 Shift-JIS, 1 any high-bit byte leads
    std::uint8_t pagesBgra;      // the pages' pixels are B, G, R, A (palette colours are swapped to match)
    std::uint8_t* installedFile; // as installed by the window system (freed at uninstall)
    GptTexture* pageTextures[kFontMaxPages]; // full pages, then the half-width page
    std::uint32_t texturePageCount;
    std::int32_t measuredHalfHeight;

    // What binding read from the checked file.
    std::size_t fileSize;
    std::uint8_t coding;
    std::uint16_t rangeCount;
    std::uint32_t glyphCount;
    const std::uint8_t* ranges;
    const std::uint8_t* glyphs;
    std::uint32_t bitmapOffset;
};

// ---- binding ---------------------------------------------------------------------

// 0: a little-endian file, nothing to do; 1: a big-endian file ("FU", byte 11
// = 2) converted in place; -1: neither, or a file too short for what the
// conversion touches (then nothing is changed).
int fontSwapIfBigEndian(std::uint8_t* image, std::size_t size);

// Clears the slot's engine state: no file, no cache, no pages, half page index 8.
void fontReset(FontSlot* slot);

// Binds the image (converted first when big-endian): 0, or -1 for a null
// image, a wrong magic, or a file whose header, palette, tables or bitmap
// area do not lie inside its size, or whose cell width or height is 0. A
// refused file leaves the slot as it was.
int fontParseFile(FontSlot* slot, std::uint8_t* image, std::size_t size);

void fontSetCodeMode(FontSlot* slot, std::uint8_t mode);
// The pages take their pixels as B, G, R, A rather than R, G, B, A (only
// palette colours differ: ink is white).
void fontSetPageBgra(FontSlot* slot, bool bgra);
void fontSetPageLock(FontSlot* slot, FontPageLockFunc lock, void* user);
void fontSetPageUnlock(FontSlot* slot, FontPageUnlockFunc unlock);
// Page size in pixels and the count (clamped to 1-8); sets the cache capacity
// (rows a page + 1) x (cells a row) x pages, at most 32767.
void fontSetPageGeometry(FontSlot* slot, std::int32_t width, std::int32_t height, std::int32_t count);
// Bytes of cache memory the capacity needs.
std::size_t fontGetCacheSize(const FontSlot* slot);
// Binds the caller's cache memory (fontGetCacheSize bytes) and resets the
// cache: no entries, every code unmapped, every row free.
void fontBindCache(FontSlot* slot, void* memory);
void* fontGetCacheMemory(const FontSlot* slot);
// Unbinds the cache memory (the caller frees it) and returns it.
void* fontDetachCacheMemory(FontSlot* slot);

// Lays out codes 0-255 in rows of the page width; the height the half-width
// page needs (a power of two, at least 128), or 0 when there is nothing to draw.
std::int32_t fontMeasureHalfWidth(FontSlot* slot, std::int32_t pageWidth);
// Draws codes 0-255 into the half-width page (locked and unlocked through the
// callbacks); false when the page gives no pixels.
bool fontPrerenderHalfWidth(FontSlot* slot, std::int32_t pageWidth, std::int32_t pageHeight);

// ---- glyphs ----------------------------------------------------------------------

// 1 at the end of the text (code 0, length 0); 0 for a character; -1 for a
// byte that starts no character (code 0, length 1: skip it).
int fontDecodeChar(const FontSlot* slot, const char* text, FontChar* out);

// The glyph record of a code, or null.
const std::uint8_t* fontFindGlyphEntry(const FontSlot* slot, std::uint32_t code);

// Makes sure the glyph of a code is in a page: 0 with the cell (-1 code 0,
// -3 a code of the half-width page, else the cache entry) and the glyph
// width; -1 with cell -2 and width 0 when there is no glyph, no cell for it,
// or it could not be drawn.
int fontGetGlyph(FontSlot* slot, std::uint32_t code, std::int32_t* cell, std::int32_t* width);

// Where a glyph lies: the page (an index into the slot's page textures; the
// half-width page follows the full pages) and its rectangle in pixels, with
// the page's size. -1 and all zeros when the glyph is not in a page or was
// not used in the last two ticks.
std::int32_t fontGetGlyphQuad(const FontSlot* slot, std::uint32_t code, std::int32_t cell, std::int32_t* x,
                              std::int32_t* y, std::int32_t* width, std::int32_t* height, std::int32_t* pageWidth,
                              std::int32_t* pageHeight);

// The glyph's width, or -1 without a glyph.
std::int32_t fontGetGlyphWidth(const FontSlot* slot, std::uint32_t code);

// Each 0 without a font.
std::int32_t fontGetCellWidth(const FontSlot* slot);
std::int32_t fontGetCellHeight(const FontSlot* slot);
std::int32_t fontGetMaxHalfWidth(const FontSlot* slot);
std::int32_t fontGetBandTop(const FontSlot* slot);
std::int32_t fontGetBandBottom(const FontSlot* slot);

// Unlocks (uploads) every page drawn into since the last call.
void fontUploadDirtyPages(FontSlot* slot);
// Once a frame: entries used in the last two ticks age by one; those that
// become idle are stamped with the new tick. 0, or -1 without a font.
int fontCacheTick(FontSlot* slot);
