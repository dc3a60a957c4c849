// The card layer's log work: a fixed arena of text lines in a doubly linked
// list. Screens collect formatted messages in it (what a package grant gave,
// the lines of a long text broken to the window font's width) and hand it to
// a message box or a list.
//
// Layout of one allocation of 20 + n bytes:
//   header  count, first, last, write position, limit (five 32-bit words)
//   arena   n bytes of line entries packed one after the other, unaligned:
//           text, previous, next (32-bit arena offsets), 4 bytes unused,
//           then the text and its terminator: 17 + length bytes an entry.
// Links are arena offsets, not addresses, so an entry takes the same room
// on every machine and an arena of n bytes holds the same lines.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t kVxLogNone = 0xFFFFFFFFu;
inline constexpr std::uint32_t kVxLogEntryOverhead = 17;

struct VxLogWork {
    std::int32_t count;
    std::uint32_t first;    // arena offset of the first entry, kVxLogNone when empty
    std::uint32_t last;
    std::uint32_t write;    // arena offset where the next entry goes
    std::uint32_t limit;    // an entry that would reach it is refused: arena size - 22
    std::uint8_t arena[1];  // n bytes
};
inline constexpr std::size_t kVxLogHeaderSize = 20;
static_assert(offsetof(VxLogWork, arena) == kVxLogHeaderSize);

// A log with an arena of n bytes ("VxLogWork"); null for a negative n or
// when memory is short. Freed with VxLogFree.
VxLogWork* VxLogWorkCreate(std::int32_t n);
void VxLogFree(VxLogWork* log);
// Empties the log: 1, or -1 for none.
std::int32_t VxLogClear(VxLogWork* log);
// Formats a new last line: the new count, or -1 for no log or when the
// entry would reach the limit (the log is then unchanged).
std::int32_t VxLogAdd(VxLogWork* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Walking the lines: entries by arena offset, kVxLogNone past the ends.
std::uint32_t VxLogFirstLine(const VxLogWork* log);
std::uint32_t VxLogNextLine(const VxLogWork* log, std::uint32_t line);
std::uint32_t VxLogPreviousLine(const VxLogWork* log, std::uint32_t line);
const char* VxLogLineText(const VxLogWork* log, std::uint32_t line);

// Width of a log line in window font 0's advance units.
inline constexpr std::int32_t kVxLogLineWidth = 1356;
// The line buffer of the converter, terminator included.
inline constexpr std::size_t kVxLogLineBufferSize = 4096;

// Appends the lines of a Shift-JIS text with markup: two-byte characters and
// single bytes that window font 0 has a glyph for, "&#174;" and "&#169;" as
// the inline icons 21 and 22, "<br>" and "#n" as line ends, other tags
// dropped; a line ends once its width passes kVxLogLineWidth, and before a
// piece that the line buffer could not hold whole. 1, or -1 when window
// font 0 is not available.
std::int32_t VxLogAddConverted(const char* text, VxLogWork* log);
// The same for UTF-8 text, converted to code page 932 first; -1 when the
// text or the conversion buffer is missing.
std::int32_t VxOnlineShopUtf8(const char* text, VxLogWork* log);
