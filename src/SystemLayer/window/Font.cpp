/*
 * Serves bitmap-font glyphs: text is decoded to codes, a code is looked up in the font file's
 * range table, and the glyph's bitmap is drawn into a page reached through callbacks. Setup has an
 * order: fontParseFile clears earlier settings, fontSetPageGeometry needs the parsed cell size,
 * fontBindCache needs the resulting capacity, and fontMeasureHalfWidth must run before
 * fontPrerenderHalfWidth, which uses its row height. In a frame, fontGetGlyph draws what is not
 * yet cached, fontUploadDirtyPages hands the drawn pages over, and fontCacheTick ages the entries
 * so that unused ones can be replaced. The slot holds the shared state, and its glyph pointers
 * lead into the file image.
 */
#include "SystemLayer/window/Font.h"

#include <algorithm>
#include <cstring>

#include "SystemLayer/core/BinaryReader.h"
#include "SystemLayer/core/ByteOrder.h"

namespace {

constexpr std::size_t kRangeSize = 12;
constexpr std::size_t kGlyphSize = 8;
constexpr std::uint8_t kCodingMono = 1;
constexpr std::uint8_t kCodingNibble = 3;
constexpr std::uint8_t kEncodingTwoByte = 0;
constexpr std::uint8_t kEncodingUtf8 = 1;
constexpr std::uint8_t kFlagPalette = 0x1;

void swap16At(std::uint8_t* p) { std::swap(p[0], p[1]); }
void swap32At(std::uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// The glyph record's fields.
std::uint8_t glyphWidth(const std::uint8_t* g) { return g[0]; }
std::uint8_t glyphRows(const std::uint8_t* g) { return g[1]; }
// The loads here are little-endian, so a record may be read only after fontSwapIfBigEndian has
// seen the image.
std::uint16_t glyphBytes(const std::uint8_t* g) { return bytes::load_le16(g + 2); }
std::uint32_t glyphOffset(const std::uint8_t* g) { return bytes::load_le32(g + 4); }

// Decides how the cache is searched: two-byte codes index codeMap directly, while codes of other
// encodings can exceed 16 bits and are found by scanning the entries.
bool twoByteFont(const FontSlot* slot) { return slot->encoding == kEncodingTwoByte; }

// Needs the sentinels linked to each other, as fontReset and fontBindCache leave them; then an
// empty list is no special case. An entry keeps its place in the list when its cell is later given
// to another glyph.
void listAppend(FontSlot* slot, FontCacheEntry* entry)
{
    FontCacheEntry* last = slot->listTail.previous;
    entry->previous = last;
    entry->next = &slot->listTail;
    last->next = entry;
    slot->listTail.previous = entry;
}

// Lays the one-byte codes out in rows of the page width: cells of glyph
// width + 1, a new row when a cell would reach the right edge. The callback
// gets (code, glyph record, x, row).
template <typename Place>
int layoutHalfWidth(const FontSlot* slot, std::int32_t pageWidth, Place place)
{
    // Measuring and drawing both go through this walk, so with the same page width they arrive at
    // the same positions.
    std::int32_t x = 0;
    int row = 0;
    bool any = false;
    for (std::uint32_t code = 0; code < 256; ++code) {
        const std::uint8_t* glyph = fontFindGlyphEntry(slot, code);
        if (glyph == nullptr)
            continue;
        std::int32_t cell = glyphWidth(glyph) + 1;
        // On a page 256 wide with cells of 16, fifteen cells end at 240 and the sixteenth would
        // reach 256, so it opens a new row. The x > 0 test keeps a glyph wider than the page from
        // leaving an empty row before it.
        if (x + cell >= pageWidth && x > 0) {
            x = 0;
            ++row;
        }
        place(code, glyph, x, row);
        x += cell;
        any = true;
    }
    // Turns the last row's index into a count, with 0 kept apart for a font that has no one-byte
    // glyphs.
    return any ? row + 1 : 0;
}

// Draws a glyph's bitmap into a cell of (width + 1) x (rows) pixels at (x, y)
// of a page. Every cell pixel is cleared first; the pixels the bitmap's row
// bytes cover inside the cell then take the ink (coding 1) or coverage or
// palette colour (coding 3); rows past the glyph's own draw as empty ink.
// Writes stay inside the page even for a glyph wider than the page.
bool renderGlyph(const FontSlot* slot, const std::uint8_t* glyph, std::uint8_t* pixels, std::int32_t pageWidth,
                 std::int32_t pageHeight, std::int32_t x, std::int32_t y, std::int32_t cellRows)
{
    if (pixels == nullptr || (slot->coding != kCodingMono && slot->coding != kCodingNibble))
        return false;
    // No bounds check is needed on the bitmap here, because fontFindGlyphEntry returns only
    // records whose bitmap bytes lie inside the file.
    const std::uint8_t* bitmap = slot->file + slot->bitmapOffset + glyphOffset(glyph);
    std::int32_t rows = glyphRows(glyph);
    // The row stride is derived from the byte count: 72 bytes over 24 rows give 3 bytes a row,
    // which covers 24 pixels in coding 1 and 6 in coding 3. The max avoids a division by zero for
    // a glyph with no rows.
    std::int32_t rowBytes = glyphBytes(glyph) / std::max(rows, 1);
    std::int32_t pixelsPerByte = slot->coding == kCodingMono ? 8 : 2;
    std::int32_t covered = rowBytes * pixelsPerByte;
    std::int32_t cellWidth = std::min(glyphWidth(glyph) + 1, pageWidth - x);
    std::int32_t drawnRows = std::min(cellRows, pageHeight - y);
    bool palette = (slot->file[15] & kFlagPalette) != 0;
    for (std::int32_t r = 0; r < drawnRows; ++r) {
        std::uint8_t* out = pixels + (static_cast<std::size_t>(y + r) * static_cast<std::size_t>(pageWidth) + x) * 4;
        // Removes what an earlier glyph left and gives the extra column its transparent gap.
        // cellWidth is negative when x lies past the page, and without the max it would turn into
        // a huge size.
        std::memset(out, 0, static_cast<std::size_t>(std::max(cellWidth, 0)) * 4);
        // A null source stands for a row below the glyph's own; its pixels are drawn as value 0
        // and nothing is read past the bitmap.
        const std::uint8_t* source = r < rows ? bitmap + static_cast<std::size_t>(r) * rowBytes : nullptr;
        std::int32_t inked = std::min(covered, cellWidth);
        for (std::int32_t px = 0; px < inked; ++px) {
            std::uint8_t* p = out + static_cast<std::size_t>(px) * 4;
            if (slot->coding == kCodingMono) {
                // The leftmost pixel is the highest bit: pixel 10 is read from byte 1, bit 5.
                bool set = source != nullptr && ((source[px >> 3] >> (7 - (px & 7))) & 1) != 0;
                p[0] = p[1] = p[2] = 255;
                p[3] = set ? 255 : 0;
            } else {
                std::uint8_t value = 0;
                if (source != nullptr)
                    value = (px & 1) == 0 ? source[px >> 1] >> 4 : source[px >> 1] & 0x0F;
                if (palette) {
                    const std::uint8_t* colour = slot->palette[value];
                    // The slot's palette is held as R, G, B, A, so only red and blue change places
                    // for a B, G, R, A page.
                    p[0] = colour[slot->pagesBgra ? 2 : 0];
                    p[1] = colour[1];
                    p[2] = colour[slot->pagesBgra ? 0 : 2];
                    p[3] = colour[3];
                } else {
                    p[0] = p[1] = p[2] = 255;
                    // Spreads four bits over the full byte range: 0 stays 0, 8 becomes 136 and 15
                    // becomes 255.
                    p[3] = static_cast<std::uint8_t>(value * 17);
                }
            }
        }
    }
    return true;
}

// Idle entries are found too, so a glyph that fell out of use comes back without being redrawn as
// long as its cell was not replaced. A cell emptied by forgetCell can still match code 0 in the
// scan, which is why callers also check the entry's glyph pointer.
FontCacheEntry* findCached(FontSlot* slot, std::uint32_t code)
{
    if (slot->entries == nullptr)
        return nullptr;
    if (twoByteFont(slot)) {
        if (code > 0xFFFF || slot->codeMap[code] < 0)
            return nullptr;
        return &slot->entries[slot->codeMap[code]];
    }
    for (std::uint16_t i = 0; i < slot->entryCount; ++i)
        if (slot->entries[i].code == code && slot->entries[i].state != kFontEntryFree)
            return &slot->entries[i];
    return nullptr;
}

// A cell for a glyph of the given width: a new entry while rows have room
// and the capacity allows, else the longest-idle entry wide enough.
FontCacheEntry* allocateCell(FontSlot* slot, std::uint32_t code, const std::uint8_t* glyph)
{
    // One column more than the glyph, so that neighbours in a row do not touch.
    std::int32_t need = glyphWidth(glyph) + 1;
    if (slot->entryCount < slot->capacity) {
        for (std::int32_t page = 0; page < slot->pageCount; ++page) {
            for (std::int32_t row = 0; row < slot->rowsPerPage; ++row) {
                // The first row with enough room takes the glyph, and x follows from what is left:
                // on a page 256 wide, a need of 17 gives x = 0 and leaves 239, and the next glyph
                // starts at 256 - 239 = 17.
                std::uint16_t& space = slot->rowSpace[page][row];
                if (space < need)
                    continue;
                FontCacheEntry* entry = &slot->entries[slot->entryCount];
                *entry = FontCacheEntry{};
                entry->code = code;
                entry->page = static_cast<std::uint16_t>(page);
                entry->x = static_cast<std::uint16_t>(slot->pageWidth - space);
                entry->y = static_cast<std::uint16_t>(row * (slot->cellHeight + 1));
                entry->width = glyphWidth(glyph);
                // A glyph 255 wide needs 256, which does not fit the byte; stored as 255, the cell
                // can later take glyphs up to 254 wide.
                entry->reservedWidth = static_cast<std::uint8_t>(std::min(need, 255));
                entry->state = kFontEntryUsed;
                entry->idleStamp = slot->tick;
                entry->glyph = glyph;
                listAppend(slot, entry);
                // The index fits the signed 16-bit map because the capacity is held to
                // kFontMaxCapacity.
                if (twoByteFont(slot))
                    slot->codeMap[code] = static_cast<std::int16_t>(slot->entryCount);
                ++slot->entryCount;
                space = static_cast<std::uint16_t>(space - need);
                return entry;
            }
        }
    }
    FontCacheEntry* best = nullptr;
    // Only idle entries are candidates: one used in the last two ticks may still be on screen, and
    // overwriting its pixels would change text already laid out. Among equal stamps the lowest
    // index wins.
    for (std::uint16_t i = 0; i < slot->entryCount; ++i) {
        FontCacheEntry* entry = &slot->entries[i];
        if (entry->state != kFontEntryIdle || entry->reservedWidth < need)
            continue;
        if (best == nullptr || entry->idleStamp < best->idleStamp)
            best = entry;
    }
    if (best == nullptr)
        return nullptr;
    if (twoByteFont(slot)) {
        // The old code must lose its mapping, or it would keep finding this cell and show the new
        // glyph. The comparison leaves the mapping alone if it already points to a different
        // entry.
        if (best->code <= 0xFFFF && slot->codeMap[best->code] == best - slot->entries)
            slot->codeMap[best->code] = -1;
        slot->codeMap[code] = static_cast<std::int16_t>(best - slot->entries);
    }
    // Page, position and reservedWidth are left as they are, so a narrow glyph in a wide cell does
    // not shrink it for later ones.
    best->code = code;
    best->width = glyphWidth(glyph);
    best->glyph = glyph;
    best->state = kFontEntryUsed;
    best->idleStamp = slot->tick;
    return best;
}

// A cell whose glyph could not be drawn holds nothing: it leaves the code
// map and is the first to be replaced.
void forgetCell(FontSlot* slot, FontCacheEntry* entry)
{
    if (twoByteFont(slot) && entry->code <= 0xFFFF && slot->codeMap[entry->code] == entry - slot->entries)
        slot->codeMap[entry->code] = -1;
    // The cell's position and reservedWidth survive, since its width was already taken from the
    // row and can be used again only through this entry.
    entry->code = 0;
    entry->width = 0;
    entry->glyph = nullptr;
    entry->state = kFontEntryIdle;
    entry->idleStamp = 0;
}

} // namespace

// ---- binding ---------------------------------------------------------------------

int fontSwapIfBigEndian(std::uint8_t* image, std::size_t size)
{
    if (image == nullptr || size < kFontHeaderSize)
        return -1;
    // This also covers an image converted earlier, so binding the same image twice does not swap
    // it back.
    if (image[0] == 'U' && image[1] == 'F')
        return 0;
    if (image[0] != 'F' || image[1] != 'U' || image[11] != 2)
        return -1;
    // Everything the conversion touches is checked before the first byte moves.
    std::uint16_t rangeCount = bytes::load_be16(image + 2);
    std::uint32_t glyphCount = bytes::load_be32(image + 4);
    std::uint32_t rangeTable = bytes::load_be32(image + 20);
    std::uint32_t glyphTable = bytes::load_be32(image + 24);
    BinaryReader file(image, size, "font");
    if (!file.containsArray(rangeTable, rangeCount, kRangeSize) || !file.containsArray(glyphTable, glyphCount, kGlyphSize))
        return -1;
    swap16At(image + 0);
    swap16At(image + 2);
    // These are the header's 32-bit fields; the single-byte fields between them need no
    // conversion.
    for (std::size_t at : {4u, 16u, 20u, 24u, 28u})
        swap32At(image + at);
    image[11] = 1;
    for (std::uint32_t i = 0; i < rangeCount; ++i) {
        std::uint8_t* range = image + rangeTable + i * kRangeSize;
        swap32At(range);
        swap32At(range + 4);
        swap32At(range + 8);
    }
    for (std::uint32_t i = 0; i < glyphCount; ++i) {
        std::uint8_t* glyph = image + glyphTable + static_cast<std::size_t>(i) * kGlyphSize;
        // Width and rows are single bytes and stay; only the byte count and the bitmap offset are
        // swapped.
        swap16At(glyph + 2);
        swap32At(glyph + 4);
    }
    return 1;
}

// Drops the cache pointer without freeing it, so the owner must take the memory back first with
// fontDetachCacheMemory. The callbacks, page size, code map and row space are not touched; the
// last two are set up again by fontBindCache.
void fontReset(FontSlot* slot)
{
    slot->file = nullptr;
    slot->fileSize = 0;
    slot->entries = nullptr;
    slot->capacity = 0;
    slot->entryCount = 0;
    slot->listHead = FontCacheEntry{};
    slot->listTail = FontCacheEntry{};
    slot->listHead.next = &slot->listTail;
    slot->listTail.previous = &slot->listHead;
    std::memset(slot->pagePixels, 0, sizeof slot->pagePixels);
    std::memset(slot->pageLocked, 0, sizeof slot->pageLocked);
    slot->pageCount = 0;
    slot->halfPageIndex = kFontHalfPage;
    slot->halfPagePixels = nullptr;
    slot->halfPageReady = 0;
    slot->halfPageWidth = 0;
    slot->halfPageHeight = 0;
    std::memset(slot->halfTable, 0, sizeof slot->halfTable);
    slot->widestHalf = slot->tallestHalf = slot->halfCount = 0;
    slot->tick = 0;
}

// The image is referenced, not copied: the range and glyph tables and each cached glyph record
// point into it, so it must stay in place while the slot is bound. A big-endian image stays
// converted even if a later check refuses it.
int fontParseFile(FontSlot* slot, std::uint8_t* image, std::size_t size)
{
    if (slot == nullptr || image == nullptr || fontSwapIfBigEndian(image, size) < 0)
        return -1;
    if (image[0] != 'U' || image[1] != 'F')
        return -1;
    std::uint8_t flags = image[15];
    std::uint16_t rangeCount = bytes::load_le16(image + 2);
    std::uint32_t glyphCount = bytes::load_le32(image + 4);
    std::uint32_t rangeTable = bytes::load_le32(image + 20);
    std::uint32_t glyphTable = bytes::load_le32(image + 24);
    std::uint32_t bitmapArea = bytes::load_le32(image + 28);
    // Zero cell sizes are refused because the page geometry and row pitch are derived from them.
    if (image[9] == 0 || image[10] == 0)
        return -1;
    BinaryReader file(image, size, "font");
    if ((flags & kFlagPalette) != 0 && !file.contains(kFontHeaderSize, kFontPaletteSize))
        return -1;
    // Only the start of the bitmap area is checked here; each glyph's own bitmap is checked when
    // fontFindGlyphEntry looks it up.
    if (!file.containsArray(rangeTable, rangeCount, kRangeSize) || !file.containsArray(glyphTable, glyphCount, kGlyphSize) ||
        bitmapArea > size)
        return -1;

    // Comes after the last check, so that a refused file cannot disturb the font already bound.
    fontReset(slot);
    slot->file = image;
    slot->fileSize = size;
    slot->encoding = image[12];
    slot->cellWidth = image[9];
    slot->cellHeight = image[10];
    slot->coding = image[8];
    slot->rangeCount = rangeCount;
    slot->glyphCount = glyphCount;
    slot->ranges = image + rangeTable;
    slot->glyphs = image + glyphTable;
    slot->bitmapOffset = bitmapArea;
    std::memset(slot->palette, 0, sizeof slot->palette);
    if ((flags & kFlagPalette) != 0) {
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t* entry = image + kFontHeaderSize + i * 4;
            // The file stores blue first, so red and blue change places to give the R, G, B, A
            // order renderGlyph expects.
            slot->palette[i][0] = entry[2];
            slot->palette[i][1] = entry[1];
            slot->palette[i][2] = entry[0];
            slot->palette[i][3] = entry[3];
        }
    }
    // Both settings return to their defaults with every bound file, so fontSetCodeMode and
    // fontSetPageBgra have to be called after parsing.
    slot->codeMode = 0;
    slot->pagesBgra = 0;
    return 0;
}

void fontSetCodeMode(FontSlot* slot, std::uint8_t mode) { slot->codeMode = mode; }

void fontSetPageBgra(FontSlot* slot, bool bgra) { slot->pagesBgra = bgra ? 1 : 0; }

void fontSetPageLock(FontSlot* slot, FontPageLockFunc lock, void* user)
{
    slot->lock = lock;
    slot->user = user;
}

void fontSetPageUnlock(FontSlot* slot, FontPageUnlockFunc unlock) { slot->unlock = unlock; }

void fontSetPageGeometry(FontSlot* slot, std::int32_t width, std::int32_t height, std::int32_t count)
{
    slot->pageWidth = std::max(width, 0);
    slot->pageHeight = std::max(height, 0);
    slot->pageCount = std::clamp(count, 1, kFontMaxPages);
    // A slot with no parsed font has no cell size; it gets no capacity, and fontGetCacheSize then
    // reports 0.
    if (slot->cellWidth == 0 || slot->cellHeight == 0) {
        slot->capacity = 0;
        return;
    }
    // For two 512 x 512 pages and 24 x 24 cells this is (20 + 1) x 20 x 2 = 840. The extra row
    // only adds entries, for glyphs narrower than the cell that fit more to a row. The 64-bit
    // product keeps large page sizes from overflowing before the limit is applied.
    std::int64_t capacity = static_cast<std::int64_t>(slot->pageHeight / (slot->cellHeight + 1) + 1) *
                            (slot->pageWidth / (slot->cellWidth + 1)) * slot->pageCount;
    slot->capacity = static_cast<std::int32_t>(std::min<std::int64_t>(capacity, kFontMaxCapacity));
}

std::size_t fontGetCacheSize(const FontSlot* slot)
{
    return static_cast<std::size_t>(std::max(slot->capacity, 0)) * sizeof(FontCacheEntry);
}

// The page geometry must be set first: the number of bytes cleared, the width of each row and the
// row count all come from it. The memory must hold at least fontGetCacheSize bytes.
void fontBindCache(FontSlot* slot, void* memory)
{
    slot->entries = static_cast<FontCacheEntry*>(memory);
    slot->entryCount = 0;
    slot->listHead.next = &slot->listTail;
    slot->listTail.previous = &slot->listHead;
    if (slot->entries != nullptr)
        std::memset(static_cast<void*>(slot->entries), 0, fontGetCacheSize(slot));
    // Bytes of 0xFF make each signed 16-bit element -1, the mark for a code that is not cached.
    std::memset(slot->codeMap, 0xFF, sizeof slot->codeMap);
    std::uint16_t free = static_cast<std::uint16_t>(std::min(slot->pageWidth, 0xFFFF));
    for (auto& page : slot->rowSpace)
        for (auto& row : page)
            row = free;
    // A page 1024 high with cells 24 high has room for 1024 / 25 = 40 rows, but 32 are used, the
    // size of rowSpace.
    slot->rowsPerPage = static_cast<std::uint16_t>(
        slot->cellHeight == 0 ? 0 : std::min(slot->pageHeight / (slot->cellHeight + 1), kFontMaxRows));
}

void* fontGetCacheMemory(const FontSlot* slot) { return slot->entries; }

// With the capacity at 0 as well, allocateCell cannot hand out entries from the detached memory.
// One-byte codes are still served once the half-width page is ready.
void* fontDetachCacheMemory(FontSlot* slot)
{
    void* memory = slot->entries;
    slot->entries = nullptr;
    slot->entryCount = 0;
    slot->capacity = 0;
    return memory;
}

// Besides the height it leaves widestHalf and tallestHalf in the slot. fontPrerenderHalfWidth
// takes its row pitch from the latter, so this must run first and with the same page width.
std::int32_t fontMeasureHalfWidth(FontSlot* slot, std::int32_t pageWidth)
{
    std::uint8_t widest = 0;
    std::uint8_t tallest = 0;
    int count = 0;
    int rows = layoutHalfWidth(slot, pageWidth, [&](std::uint32_t, const std::uint8_t* glyph, std::int32_t, int) {
        widest = std::max(widest, glyphWidth(glyph));
        tallest = std::max(tallest, glyphRows(glyph));
        ++count;
    });
    slot->widestHalf = widest;
    slot->tallestHalf = tallest;
    // The count is held in one byte, so a font with all 256 one-byte glyphs is recorded as 255.
    slot->halfCount = static_cast<std::uint8_t>(std::min(count, 255));
    if (rows == 0 || widest == 0 || tallest == 0) {
        slot->measuredHalfHeight = 0;
        return 0;
    }
    // Each row is one pixel taller than the tallest glyph: 5 rows of 30 need 155 pixels, and the
    // doubling from 128 stops at 256.
    std::int64_t need = static_cast<std::int64_t>(rows) * (tallest + 1);
    std::int64_t height = 128;
    while (height < need)
        height *= 2;
    slot->measuredHalfHeight = static_cast<std::int32_t>(height);
    return slot->measuredHalfHeight;
}

bool fontPrerenderHalfWidth(FontSlot* slot, std::int32_t pageWidth, std::int32_t pageHeight)
{
    if (slot->file == nullptr || slot->lock == nullptr)
        return false;
    std::uint8_t* pixels = slot->lock(kFontHalfPage, slot->user);
    if (pixels == nullptr)
        return false;
    slot->halfPagePixels = pixels;
    slot->halfPageWidth = pageWidth;
    slot->halfPageHeight = pageHeight;
    // Cleared first so that codes without a glyph, or left out below, keep width 0, the sign that
    // nothing can be drawn.
    std::memset(slot->halfTable, 0, sizeof slot->halfTable);
    std::int32_t pitch = slot->tallestHalf + 1;
    layoutHalfWidth(slot, pageWidth, [&](std::uint32_t code, const std::uint8_t* glyph, std::int32_t x, int row) {
        std::int32_t y = row * pitch;
        // A row that starts below the page is left out; one that starts inside is drawn as far as
        // the page goes.
        if (y >= pageHeight)
            return;
        slot->halfTable[code] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), glyphWidth(glyph)};
        renderGlyph(slot, glyph, pixels, pageWidth, pageHeight, x, y, pitch);
    });
    if (slot->unlock != nullptr)
        slot->unlock(kFontHalfPage, slot->user);
    // The callbacks know this page by the fixed index 8, but fontGetGlyphQuad reports it as
    // following the full pages: with two full pages it becomes 2. The page count must therefore be
    // set before this call.
    slot->halfPageIndex = slot->pageCount;
    slot->halfPageReady = 1;
    return true;
}

// ---- glyphs ----------------------------------------------------------------------

int fontDecodeChar(const FontSlot* slot, const char* text, FontChar* out)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(text);
    out->code = 0;
    out->length = 0;
    if (p[0] == 0)
        return 1;
    // Set before the sequence is examined, so that a failure below leaves length 1 and the caller
    // can step over the byte.
    out->length = 1;
    std::uint8_t lead = p[0];
    if (slot->encoding == kEncodingUtf8) {
        // Bytes 0x80 to 0xC1 and those from 0xF8 up start no character: the former are
        // continuation bytes or leads of overlong forms.
        int length = lead <= 0x7F ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                      : lead >= 0xF0 && lead <= 0xF7 ? 4 : 0;
        if (length == 0)
            return -1;
        // The continuation bytes are taken as they stand, but never the
        // terminator: a sequence cut by the end of the text is no character.
        std::uint32_t code = 0;
        // The code is the raw bytes packed together, not the Unicode code point: the two bytes C3
        // A9 give 0xC3A9, not 0xE9. The font's ranges are matched against this packed form.
        for (int i = 0; i < length; ++i) {
            if (i > 0 && p[i] == 0)
                return -1;
            code = (code << 8) | p[i];
        }
        out->code = code;
        out->length = length;
        return 0;
    }
    if (slot->encoding != kEncodingTwoByte)
        return -1;
    // Reading the second byte is within the text because the first is not the terminator.
    std::uint8_t trail = p[1];
    // In mode 0 the bytes 82 A0 form the pair 0x82A0, while B1, a half-width katakana, is outside
    // both lead ranges and stays a one-byte code.
    bool pair = slot->codeMode == 0
                    ? ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
                          ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))
                    : lead > 0x7F && trail != 0;
    if (pair) {
        out->code = static_cast<std::uint32_t>(lead) << 8 | trail;
        out->length = 2;
    } else {
        out->code = lead;
    }
    return 0;
}

const std::uint8_t* fontFindGlyphEntry(const FontSlot* slot, std::uint32_t code)
{
    if (slot == nullptr || slot->file == nullptr)
        return nullptr;
    for (std::uint16_t i = 0; i < slot->rangeCount; ++i) {
        const std::uint8_t* range = slot->ranges + static_cast<std::size_t>(i) * kRangeSize;
        std::uint32_t first = bytes::load_le32(range);
        // The search relies on ranges sorted by first code: once one starts past the code, no
        // later one can hold it.
        if (first > code)
            return nullptr;
        // The end is exclusive. For a range from 0x20 to 0x7F whose first glyph index is 0, code
        // 0x41 passes and gets index 33.
        if (bytes::load_le32(range + 4) <= code)
            continue;
        // The index is 16-bit arithmetic: a range may wrap past 65535 to 0.
        std::uint32_t index = (bytes::load_le32(range + 8) - first + code) & 0xFFFF;
        if (index >= slot->glyphCount)
            return nullptr;
        const std::uint8_t* glyph = slot->glyphs + static_cast<std::size_t>(index) * kGlyphSize;
        std::size_t bitmap = static_cast<std::size_t>(slot->bitmapOffset) + glyphOffset(glyph);
        // The offset and length come from the file, so they are checked on each lookup;
        // renderGlyph reads the bitmap relying on this.
        if (!BinaryReader(slot->file, slot->fileSize).contains(bitmap, glyphBytes(glyph)))
            return nullptr;
        return glyph;
    }
    return nullptr;
}

int fontGetGlyph(FontSlot* slot, std::uint32_t code, std::int32_t* cell, std::int32_t* width)
{
    *cell = kFontCellMissing;
    *width = 0;
    if (code == 0) {
        *cell = kFontCellNone;
        return 0;
    }
    if (slot->file == nullptr)
        return -1;
    // Once the half-width page is ready, one-byte codes do not enter the cache. A code without a
    // glyph still returns 0, but with width 0, and fontGetGlyphQuad then gives -1 for it.
    if (code < 256 && slot->halfPageReady) {
        *cell = kFontCellHalf;
        *width = slot->halfTable[code].width;
        return 0;
    }
    // A cached code always has a glyph record, so the cache is asked first.
    if (FontCacheEntry* hit = findCached(slot, code); hit != nullptr && hit->glyph != nullptr) {
        // Back to the highest state, which protects the cell from replacement for two more ticks.
        hit->state = kFontEntryUsed;
        ++hit->useCount;
        *cell = static_cast<std::int32_t>(hit - slot->entries);
        *width = hit->width;
        return 0;
    }
    const std::uint8_t* glyph = fontFindGlyphEntry(slot, code);
    if (glyph == nullptr || slot->entries == nullptr)
        return -1;
    // The code map has 65536 elements, so a larger code must not reach allocateCell in a two-byte
    // font.
    if (!twoByteFont(slot) || code <= 0xFFFF) {
        FontCacheEntry* entry = allocateCell(slot, code, glyph);
        if (entry == nullptr)
            return -1;
        std::uint16_t page = entry->page;
        // A page is locked on the first glyph drawn into it and stays locked until
        // fontUploadDirtyPages, so further glyphs share one lock and one upload. A lock that gives
        // no pixels is tried again for the next glyph.
        if (!slot->pageLocked[page]) {
            slot->pagePixels[page] = slot->lock != nullptr ? slot->lock(page, slot->user) : nullptr;
            if (slot->pagePixels[page] != nullptr)
                slot->pageLocked[page] = 1;
        }
        if (!slot->pageLocked[page] ||
            !renderGlyph(slot, glyph, slot->pagePixels[page], slot->pageWidth, slot->pageHeight, entry->x, entry->y,
                         slot->cellHeight + 1)) {
            // The entry was already mapped to the code; left so, the next request would hit it and
            // report a glyph that was not drawn.
            forgetCell(slot, entry);
            return -1;
        }
        *cell = static_cast<std::int32_t>(entry - slot->entries);
        *width = entry->width;
        return 0;
    }
    return -1;
}

std::int32_t fontGetGlyphQuad(const FontSlot* slot, std::uint32_t code, std::int32_t cell, std::int32_t* x,
                              std::int32_t* y, std::int32_t* width, std::int32_t* height, std::int32_t* pageWidth,
                              std::int32_t* pageHeight)
{
    *x = *y = *width = *height = *pageWidth = *pageHeight = 0;
    if (slot == nullptr || slot->file == nullptr)
        return -1;
    if (cell == kFontCellHalf) {
        if (!slot->halfPageReady || code >= 256 || slot->halfTable[code].width == 0)
            return -1;
        const FontHalfGlyph& half = slot->halfTable[code];
        *x = half.x;
        *y = half.y;
        *width = half.width;
        *height = slot->tallestHalf;
        *pageWidth = slot->halfPageWidth;
        *pageHeight = slot->halfPageHeight;
        return slot->halfPageIndex;
    }
    if (cell < 0 || slot->entries == nullptr)
        return -1;
    const FontCacheEntry* entry = nullptr;
    // A two-byte font goes by the code alone, so it finds the glyph even if it has moved to
    // another cell. In other fonts the cell index is used, and the code comparison rejects a cell
    // that has since been given to another glyph.
    if (twoByteFont(slot)) {
        if (code > 0xFFFF || slot->codeMap[code] < 0)
            return -1;
        entry = &slot->entries[slot->codeMap[code]];
    } else {
        if (cell >= slot->entryCount || slot->entries[cell].code != code)
            return -1;
        entry = &slot->entries[cell];
    }
    // An idle entry may still hold its pixels, but the next allocateCell could overwrite them, so
    // its rectangle is not given out.
    if (entry->state != kFontEntryUsed && entry->state != kFontEntryUsedLastTick)
        return -1;
    *x = entry->x;
    *y = entry->y;
    *width = entry->width;
    *height = slot->cellHeight;
    *pageWidth = slot->pageWidth;
    *pageHeight = slot->pageHeight;
    return entry->page;
}

std::int32_t fontGetGlyphWidth(const FontSlot* slot, std::uint32_t code)
{
    if (slot == nullptr || slot->file == nullptr)
        return -1;
    // The cast is only for findCached's signature; the lookup changes nothing. Asking for a width
    // neither draws the glyph nor keeps its entry from ageing.
    if (const FontCacheEntry* hit = findCached(const_cast<FontSlot*>(slot), code); hit != nullptr && hit->glyph)
        return hit->width;
    const std::uint8_t* glyph = fontFindGlyphEntry(slot, code);
    return glyph != nullptr ? glyphWidth(glyph) : -1;
}

std::int32_t fontGetCellWidth(const FontSlot* slot) { return slot && slot->file ? slot->cellWidth : 0; }
std::int32_t fontGetCellHeight(const FontSlot* slot) { return slot && slot->file ? slot->cellHeight : 0; }
std::int32_t fontGetMaxHalfWidth(const FontSlot* slot) { return slot && slot->file ? slot->widestHalf : 0; }
std::int32_t fontGetBandTop(const FontSlot* slot) { return slot && slot->file ? slot->file[13] : 0; }
std::int32_t fontGetBandBottom(const FontSlot* slot) { return slot && slot->file ? slot->file[14] : 0; }

void fontUploadDirtyPages(FontSlot* slot)
{
    // Covers the full pages only; the half-width page is unlocked by fontPrerenderHalfWidth
    // itself.
    for (std::int32_t page = 0; page < kFontMaxPages; ++page) {
        if (!slot->pageLocked[page])
            continue;
        if (slot->unlock != nullptr)
            slot->unlock(page, slot->user);
        slot->pageLocked[page] = 0;
        // The pointer is given up with the lock, so the next glyph drawn into this page has to
        // lock it again.
        slot->pagePixels[page] = nullptr;
    }
}

int fontCacheTick(FontSlot* slot)
{
    if (slot == nullptr || slot->file == nullptr)
        return -1;
    ++slot->tick;
    for (std::uint16_t i = 0; i < slot->entryCount; ++i) {
        FontCacheEntry& entry = slot->entries[i];
        if (entry.state != kFontEntryUsed && entry.state != kFontEntryUsedLastTick)
            continue;
        // The states are numbered so that a decrement is one step of ageing: an entry used before
        // tick 11 goes from 3 to 2 at that tick and to 1 at tick 12, where it is stamped 12. A
        // glyph requested each frame is set back to 3 in between and does not become idle.
        if (--entry.state == kFontEntryIdle)
            entry.idleStamp = slot->tick;
    }
    return 0;
}
