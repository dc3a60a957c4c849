/*
 * Stores text lines one after another in a single block and links them both ways by arena offsets.
 * VxLogAdd formats and appends a line; the readers walk from the first or any known line until
 * kVxLogNone. VxLogAddConverted breaks marked-up CP932 text into lines by glyph width and feeds
 * them through VxLogAdd, and VxOnlineShopUtf8 converts UTF-8 text for it first. Lines are never
 * removed singly: clearing resets the whole log, after which offsets and text pointers handed out
 * earlier must not be used.
 */
#include "GameLayer/cards/Utility/VxLogWork.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/window/Font.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// The entry's three links, then four bytes the entry keeps free.
constexpr std::uint32_t kTextOffset = 0;
constexpr std::uint32_t kPreviousOffset = 4;
constexpr std::uint32_t kNextOffset = 8;
constexpr std::uint32_t kTextStart = 16;
// The limit lies 22 bytes before the end of the allocation of 20 + n bytes.
constexpr std::int64_t kLimitBeforeArenaEnd = 22;

// An entry starts right where the previous one ended, without rounding, so its words may be
// unaligned; copying bytes avoids an unaligned access.
std::uint32_t loadWord(const VxLogWork* log, std::uint32_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, log->arena + at, sizeof value);
    return value;
}
void storeWord(VxLogWork* log, std::uint32_t at, std::uint32_t value)
{
    std::memcpy(log->arena + at, &value, sizeof value);
}

void reset(VxLogWork* log)
{
    log->count = 0;
    log->first = kVxLogNone;
    log->last = kVxLogNone;
    log->write = 0;
}

std::int32_t addV(VxLogWork* log, const char* format, std::va_list arguments)
{
    if (log == nullptr || format == nullptr)
        return -1;
    // Measuring uses up an argument list, so it works on a copy and leaves the original for the
    // real formatting below.
    std::va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return -1;
    const std::uint64_t end = static_cast<std::uint64_t>(log->write) + static_cast<std::uint64_t>(length) +
                              kVxLogEntryOverhead;
    // Refused before anything is written, so a line that does not fit leaves the log as it was.
    // The sum is taken in 64 bits so that it cannot wrap past the limit.
    if (end >= log->limit)
        return -1;
    const std::uint32_t entry = log->write;
    log->write = static_cast<std::uint32_t>(end);
    storeWord(log, entry + kTextOffset, entry + kTextStart);
    storeWord(log, entry + kPreviousOffset, log->last);
    storeWord(log, entry + kNextOffset, kVxLogNone);
    storeWord(log, entry + 12, 0);
    // The old last line must get its forward link before last moves on to the new entry.
    if (log->last != kVxLogNone)
        storeWord(log, log->last + kNextOffset, entry);
    if (log->first == kVxLogNone)
        log->first = entry;
    log->last = entry;
    std::vsnprintf(reinterpret_cast<char*>(log->arena + entry + kTextStart), static_cast<std::size_t>(length) + 1,
                   format, arguments);
    return ++log->count;
}

// One line under construction: its bytes, its width in font units.
struct LineBuilder {
    VxLogWork* log;
    char bytes[kVxLogLineBufferSize];
    std::size_t length = 0;
    std::int32_t width = 0;

    void flush()
    {
        bytes[length] = '\0';
        // The text goes in as an argument, not as the format, so a percent sign in it stays plain
        // text. An empty buffer still adds a line, which is how two breaks in a row give a blank
        // one.
        VxLogAdd(log, "%s", bytes);
        length = 0;
        width = 0;
    }
    // A piece goes in whole: one that the buffer could not hold ends the line first.
    void put(const char* piece, std::size_t size)
    {
        if (size > kVxLogLineBufferSize - 1 - length)
            flush();
        std::memcpy(bytes + length, piece, size);
        length += size;
    }
};

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The lead and trail ranges of a two-byte CP932 character; 0x7F is not a trail byte.
bool isLeadByte(std::uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isTrailByte(std::uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

} // namespace

VxLogWork* VxLogWorkCreate(std::int32_t n)
{
    if (n < 0)
        return nullptr;
    auto* log = static_cast<VxLogWork*>(
        mgsMemAlloc(kVxLogHeaderSize + static_cast<std::size_t>(n), 0, 0, "VxLogWork"));
    if (log == nullptr)
        return nullptr;
    reset(log);
    // With n 1000 the limit is 978, and an entry has to end below that. For n up to 22 the limit
    // is 0 and no line fits.
    const std::int64_t limit = static_cast<std::int64_t>(n) - kLimitBeforeArenaEnd;
    log->limit = limit > 0 ? static_cast<std::uint32_t>(limit) : 0;
    return log;
}

void VxLogFree(VxLogWork* log)
{
    if (log != nullptr)
        mgsMemFree(log);
}

std::int32_t VxLogClear(VxLogWork* log)
{
    if (log == nullptr)
        return -1;
    reset(log);
    return 1;
}

std::int32_t VxLogAdd(VxLogWork* log, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::int32_t result = addV(log, format, arguments);
    va_end(arguments);
    return result;
}

std::uint32_t VxLogFirstLine(const VxLogWork* log) { return log != nullptr ? log->first : kVxLogNone; }
std::uint32_t VxLogNextLine(const VxLogWork* log, std::uint32_t line)
{
    return log != nullptr && line != kVxLogNone ? loadWord(log, line + kNextOffset) : kVxLogNone;
}
std::uint32_t VxLogPreviousLine(const VxLogWork* log, std::uint32_t line)
{
    return log != nullptr && line != kVxLogNone ? loadWord(log, line + kPreviousOffset) : kVxLogNone;
}
// The pointer leads into the arena itself, so it is valid only while the log exists and is not
// refilled after a clear.
const char* VxLogLineText(const VxLogWork* log, std::uint32_t line)
{
    if (log == nullptr || line == kVxLogNone)
        return nullptr;
    return reinterpret_cast<const char*>(log->arena + loadWord(log, line + kTextOffset));
}

std::int32_t VxLogAddConverted(const char* text, VxLogWork* log)
{
    const FontSlot* font = wndGetFontSlot(0);
    if (!wndFontInstalled(font))
        return -1;
    if (text == nullptr)
        return 1;
    LineBuilder line{log, {}};
    // Single bytes repeat through a long text: their widths are looked up once.
    constexpr std::int32_t kUnknown = -2;
    std::int32_t byteWidths[256];
    std::fill(std::begin(byteWidths), std::end(byteWidths), kUnknown);
    const auto* p = reinterpret_cast<const std::uint8_t*>(text);
    while (*p != 0) {
        const std::uint8_t c = *p;
        // Tested first because a trail byte can equal an ASCII character and must not be read on
        // its own. The closing zero is no trail byte, so a lone lead byte at the end does not
        // carry p past it. Bytes 0x82 0xA0 are looked up as 0x82A0; a character without a positive
        // width is skipped.
        if (isLeadByte(c) && isTrailByte(p[1])) {
            const std::int32_t width = fontGetGlyphWidth(font, static_cast<std::uint32_t>(c) << 8 | p[1]);
            if (width > 0) {
                line.put(reinterpret_cast<const char*>(p), 2);
                line.width += width;
            }
            p += 2;
        } else if (c == '\n' || c == '\r') {
            ++p;
        } else if (c == '&' && startsWith(reinterpret_cast<const char*>(p), "&#174;")) {
            line.put("#Icon[21]", 9);
            p += 6;
        } else if (c == '&' && startsWith(reinterpret_cast<const char*>(p), "&#169;")) {
            line.put("#Icon[22]", 9);
            p += 6;
        } else if ((c == '<' && startsWith(reinterpret_cast<const char*>(p), "<br>")) || (c == '#' && p[1] == 'n')) {
            line.flush();
            p += c == '<' ? 4 : 2;
        } else if (c == '<') {
            // A tag is dropped up to its '>'; one that never closes takes the rest of the text.
            const char* close = std::strchr(reinterpret_cast<const char*>(p), '>');
            if (close == nullptr)
                break;
            p = reinterpret_cast<const std::uint8_t*>(close) + 1;
        } else {
            if (byteWidths[c] == kUnknown)
                byteWidths[c] = fontGetGlyphWidth(font, c);
            const std::int32_t width = byteWidths[c];
            if (width > 0) {
                line.put(reinterpret_cast<const char*>(p), 1);
                line.width += width;
            }
            ++p;
        }
        // Tested after the glyph went in, so a line may exceed the width by its last glyph.
        if (line.width > kVxLogLineWidth)
            line.flush();
    }
    // Text that ends with a break leaves nothing here, so no extra blank line follows.
    if (line.length > 0)
        line.flush();
    return 1;
}

std::int32_t VxOnlineShopUtf8(const char* text, VxLogWork* log)
{
    if (text == nullptr)
        return -1;
    // The UTF-8 size is enough: ASCII stays one byte, and longer characters need at most two in
    // CP932.
    const std::size_t size = std::strlen(text) + 1;
    auto* converted = static_cast<char*>(mgsMemAlloc(size, 0, 0, "VxOnlineShopUtf8"));
    if (converted == nullptr)
        return -1;
    std::memset(converted, 0, size);
    dbConvUtf8ToCp932(converted, size, text);
    const std::int32_t result = VxLogAddConverted(converted, log);
    // The log holds its own formatted copy of each line, so the buffer can go.
    mgsMemFree(converted);
    return result;
}
