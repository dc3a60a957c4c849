/*
 * Turns game messages into display strings held in one global record. A message runs through the
 * small formatter into the newest log slot, is cut into lines for the queue, and msgWindowStep
 * then moves a three-line view down that queue, one step a call. textLogBuildView lays out the log
 * from the scroll position and also works out whether scrolling may go further. Open and close
 * calls only set request bytes, which the layout callbacks consume later. The digit tables stand
 * apart: digitTextInit fills them from the system texts, so it has to run after those are loaded.
 */
#include "GameLayer/system/TextLog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "Platform/CodePage.h"

namespace {

// Counted in bytes: a text of double-byte characters only is cut after 159 of them.
constexpr std::size_t kFormatLimit = 319;
constexpr int kViewLinesPerEntry = 5;

TextLogState g_textLogState{};

// The byte length of the character at text (1 or 2), never past the end.
std::size_t charLength(const char* text)
{
    return platform::isCp932LeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0' ? 2 : 1;
}

// Appends at most `limit` bytes of source, whole characters only, keeping
// room for the terminator. Returns false when the destination is full.
bool append(char* destination, std::size_t size, std::size_t& length, const char* source, std::size_t limit)
{
    std::size_t taken = 0;
    while (source[taken] != '\0') {
        std::size_t n = charLength(source + taken);
        // Stopping at the limit still answers true; only a full destination answers false, which
        // callers take as the sign to stop writing.
        if (taken + n > limit)
            break;
        // The >= keeps one byte for the terminator: with size 4 and length 2, a double-byte
        // character is refused because 2 + 2 leaves no room.
        if (length + n >= size) {
            destination[length] = '\0';
            return false;
        }
        std::memcpy(destination + length, source + taken, n);
        length += n;
        taken += n;
    }
    destination[length] = '\0';
    return true;
}

// The destination must exist and hold at least one byte, since the terminator is written before
// any check. Passing size as the limit leaves the buffer's own bound as the one that cuts.
void textLogCopyText(char* destination, std::size_t size, const char* source)
{
    std::size_t length = 0;
    destination[0] = '\0';
    append(destination, size, length, source, size);
}

// The text cut into lines at every "#n" and line feed (the markers dropped),
// at most maxLines lines.
std::vector<std::string> splitLines(const char* text, int maxLines)
{
    std::vector<std::string> lines;
    if (text[0] == '\0')
        return lines;
    std::string line;
    for (std::size_t i = 0; text[i] != '\0';) {
        if (text[i] == '\n' || (text[i] == '#' && text[i + 1] == 'n')) {
            lines.push_back(line);
            line.clear();
            i += text[i] == '\n' ? 1 : 2;
            continue;
        }
        std::size_t n = charLength(text + i);
        line.append(text + i, n);
        i += n;
    }
    // The rest after the last marker is a line even when empty, so "a#n" gives "a" and "", while
    // an empty text gives no lines at all.
    lines.push_back(line);
    if (static_cast<int>(lines.size()) > maxLines)
        lines.resize(static_cast<std::size_t>(maxLines));
    return lines;
}

// Counts "#n" pairs only; a line feed, which splitLines also cuts at, adds nothing here.
int countLineBreaks(const char* text, std::size_t limit)
{
    int count = 0;
    for (std::size_t i = 0; i < limit && text[i] != '\0';) {
        if (text[i] == '#' && i + 1 < limit && text[i + 1] == 'n') {
            ++count;
            i += 2;
            continue;
        }
        i += charLength(text + i);
    }
    return count;
}

// Texts and counters move together, because slot i of one belongs to slot i of the other. The
// freed last slot becomes empty with counter -1, the value msgWindowStep reads as the end of the
// queue.
void shiftQueueUp()
{
    TextLogState& s = g_textLogState;
    std::memmove(s.queue[0], s.queue[1], sizeof(s.queue) - sizeof(s.queue[0]));
    std::memmove(&s.queueFrames[0], &s.queueFrames[1], sizeof(s.queueFrames) - sizeof(s.queueFrames[0]));
    s.queue[kTextLogQueueLines - 1][0] = '\0';
    s.queueFrames[kTextLogQueueLines - 1] = -1;
}

void queueEntry(const char* text)
{
    TextLogState& s = g_textLogState;
    // Lines at the front whose time is over (0) or that were primed away (-1) make room first. An
    // empty front slot or one still counting stops the shifting.
    for (int moves = 0; moves < kTextLogQueueLines && s.queueFrames[0] < 1 && s.queue[0][0] != '\0'; ++moves)
        shiftQueueUp();
    int used = 0;
    while (used < kTextLogQueueLines && s.queue[used][0] != '\0')
        ++used;
    // All 150 slots are taken and the front line is still counting: the message window skips this
    // text, and only the log holds it.
    if (used == kTextLogQueueLines)
        return;
    // Lines past the fourth stay in the log entry only.
    std::vector<std::string> lines = splitLines(text, kTextLogLinesPerEntry);
    if (lines.empty())
        return;
    int last = static_cast<int>(lines.size()) - 1;
    // The oldest lines give way even if still counting. With used 148 and four lines, 148 + 3 is 2
    // past slot 149, so two shifts bring used to 146 and the new lines fill 146 to 149.
    if (used + last > kTextLogQueueLines - 1) {
        int excess = used + last - (kTextLogQueueLines - 1);
        for (int i = 0; i < excess; ++i)
            shiftQueueUp();
        used -= excess;
    }
    auto frames = static_cast<std::int32_t>(paramGetFloat(kTextLogLineFramesParam));
    for (int i = 0; i <= last; ++i) {
        if (lines[static_cast<std::size_t>(i)].empty())
            continue;
        textLogCopyText(s.queue[used + i], kTextLogLineSize, lines[static_cast<std::size_t>(i)].c_str());
        s.queueFrames[used + i] = frames;
    }
}

// Joins the non-empty lines among three slots. first may be at most kTextLogQueueLines - 3, or the
// loop would read past the queue.
void showQueueLines(int first)
{
    TextLogState& s = g_textLogState;
    std::size_t length = 0;
    s.windowText[0] = '\0';
    bool any = false;
    for (int j = first; j < first + 3; ++j) {
        if (s.queue[j][0] == '\0')
            continue;
        if (any)
            append(s.windowText, kTextLogLineSize, length, "#n", 2);
        append(s.windowText, kTextLogLineSize, length, s.queue[j], kTextLogLineSize);
        any = true;
    }
}

} // namespace

TextLogState& textLogState() { return g_textLogState; }

std::size_t textCopyBounded(char* destination, std::size_t size, const char* source)
{
    if (destination == nullptr || size == 0)
        return 0;
    textLogCopyText(destination, size, source != nullptr ? source : "");
    return std::strlen(destination);
}

std::size_t textFormatBounded(char* destination, std::size_t size, const char* format, std::va_list arguments)
{
    if (destination == nullptr || size == 0)
        return 0;
    // Leaves an empty string behind when the format is missing.
    destination[0] = '\0';
    if (format == nullptr)
        return 0;
    std::vsnprintf(destination, size, format, arguments);
    // vsnprintf cuts at a byte: drop a lead byte left without its trail.
    std::size_t length = 0;
    while (destination[length] != '\0') {
        // Length 1 for a lead byte means the terminator follows it. With size 4, "ab" plus a
        // double-byte character is cut to "ab" and a lone lead byte, and the result becomes "ab"
        // with length 2.
        if (charLength(destination + length) == 1 &&
            platform::isCp932LeadByte(static_cast<unsigned char>(destination[length]))) {
            destination[length] = '\0';
            break;
        }
        length += charLength(destination + length);
    }
    return length;
}

namespace {

// msgFormat's loop: each "%s" takes nextText() (null ends the output there),
// each "%d" nextNumber()'s digits.
template <class NextText, class NextNumber>
void formatWith(char* destination, std::size_t size, const char* format, NextText nextText, NextNumber nextNumber)
{
    if (destination == nullptr || size == 0 || format == nullptr)
        return;
    char pattern[kFormatLimit + 1];
    // The format is copied before the destination is cleared, so it may even be the destination's
    // old content.
    textLogCopyText(pattern, sizeof(pattern), format);
    std::size_t length = 0;
    destination[0] = '\0';
    for (std::size_t i = 0; pattern[i] != '\0';) {
        if (pattern[i] == '%' && pattern[i + 1] == 's') {
            const char* text = nextText();
            if (text == nullptr)
                return; // the output ends here
            // append has already terminated the destination when it fails, so returning here
            // leaves a whole string.
            if (!append(destination, size, length, text, kFormatLimit))
                return;
            i += 2;
            continue;
        }
        if (pattern[i] == '%' && pattern[i + 1] == 'd') {
            const std::string number = nextNumber();
            if (!append(destination, size, length, number.c_str(), number.size()))
                return;
            i += 2;
            continue;
        }
        // A '%' that starts neither pair comes through here as a plain character. "%%d" with 5
        // gives "%5": the first '%' is copied, then "%d" takes the number.
        std::size_t n = charLength(pattern + i);
        char one[3] = {pattern[i], n == 2 ? pattern[i + 1] : '\0', '\0'};
        if (!append(destination, size, length, one, n))
            return;
        i += n;
    }
}

// A listed argument in its turn; past the last one, an empty text.
struct ListedArguments {
    const char* const* arguments;
    std::size_t count;
    std::size_t next = 0;
    // Hands out "" instead of null for a missing argument, because a null would make formatWith
    // end the output.
    const char* take()
    {
        const char* text = next < count && arguments[next] != nullptr ? arguments[next] : "";
        ++next;
        return text;
    }
};

// Entry 49 made by `format` (which writes the text into it), queued for the
// message window; the entry's line count.
template <class Format> std::int32_t addEntry(Format format)
{
    // Silent mode leaves log and queue untouched, and the arguments are never read.
    if (gameModeTestBit(kTextLogSilentModeBit))
        return 1;
    TextLogState& s = g_textLogState;
    // The counters are about to change, so the next msgWindowStart has to prime the queue again.
    s.queuePrimed = 0;
    // Entry 0, the oldest, is overwritten, and the last slot is free for the new text. The line
    // counts shift the same way to stay paired with their entries.
    std::memmove(s.log[0], s.log[1], sizeof(s.log) - sizeof(s.log[0]));
    std::memmove(&s.logLineCounts[0], &s.logLineCounts[1], sizeof(s.logLineCounts) - sizeof(s.logLineCounts[0]));
    char* entry = s.log[kTextLogEntries - 1];
    entry[0] = '\0';
    format(entry);
    queueEntry(entry);
    // One more than the lines between "#n" pairs, which leaves room for the separator the view
    // puts below an older entry: "a#nb" has one pair and counts 3.
    std::int32_t lines = countLineBreaks(entry, kTextLogLineSize - 1) + 2;
    s.logLineCounts[kTextLogEntries - 1] = lines;
    return lines;
}

} // namespace

void msgFormatV(char* destination, std::size_t size, const char* format, std::va_list arguments)
{
    // The caller's list is walked through a copy of it.
    std::va_list walk;
    va_copy(walk, arguments);
    // Both callbacks read the same list, so arguments are consumed in format order. "%s" must
    // match a const char* and "%d" an int; after a null text nothing more is read.
    formatWith(
        destination, size, format, [&] { return va_arg(walk, const char*); },
        [&] { return std::to_string(va_arg(walk, int)); });
    va_end(walk);
}

void msgFormat(char* destination, std::size_t size, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    msgFormatV(destination, size, format, arguments);
    va_end(arguments);
}

void msgFormatList(char* destination, std::size_t size, const char* format, const char* const* arguments,
                   std::size_t count)
{
    // One cursor serves both kinds, so a "%d" after a "%s" takes the following argument.
    ListedArguments list{arguments, count};
    formatWith(destination, size, format, [&] { return list.take(); }, [&] { return std::string(list.take()); });
}

std::int32_t textLogPrintf(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::int32_t lines = addEntry([&](char* entry) { msgFormatV(entry, kTextLogLineSize, format, arguments); });
    va_end(arguments);
    return lines;
}

std::int32_t textLogPrintList(const char* format, const char* const* arguments, std::size_t count)
{
    return addEntry([&](char* entry) { msgFormatList(entry, kTextLogLineSize, format, arguments, count); });
}

// True means silent mode refused the request. Otherwise a close still waiting is cancelled, so
// msgWindowCloseAfter has to come after the open it belongs to.
bool msgWindowOpen()
{
    bool silent = gameModeTestBit(kTextLogSilentModeBit);
    if (!silent) {
        g_textLogState.windowOpenRequest = 1;
        g_textLogState.windowClosePending = 0;
    }
    return silent;
}

void msgWindowCloseAfter(std::int32_t frames)
{
    g_textLogState.windowClosePending = 1;
    g_textLogState.windowCloseDelay = frames;
}

// Ignored while the log is shown or another request waits, so an open and a close are not pending
// together.
void textLogRequestOpen()
{
    TextLogState& s = g_textLogState;
    if (s.logOpenRequest == 0 && s.logCloseRequest == 0 && s.logShown == 0)
        s.logOpenRequest = 1;
}

void textLogRequestClose()
{
    TextLogState& s = g_textLogState;
    if (s.logShown != 0 && s.logOpenRequest == 0 && s.logCloseRequest == 0) {
        s.logCloseRequest = 1;
        s.closedByPlayer = 1;
    }
}

// The scroll position, the built view and the pending requests stay as they were.
void textLogClear()
{
    TextLogState& s = g_textLogState;
    s.windowText[0] = '\0';
    std::memset(s.log, 0, sizeof(s.log));
    std::memset(s.logLineCounts, 0, sizeof(s.logLineCounts));
    std::memset(s.queue, 0, sizeof(s.queue));
    std::memset(s.queueFrames, 0, sizeof(s.queueFrames));
}

void textLogClearLines() { std::memset(g_textLogState.log, 0, sizeof(g_textLogState.log)); }

// Marks every line as expired but leaves its text in place; queueEntry and msgWindowStep later
// shift such lines out from the front.
void textLogPrimeQueue()
{
    for (std::int32_t& frames : g_textLogState.queueFrames)
        frames = -1;
    g_textLogState.queuePrimed = 1;
}

const char* msgWindowStep()
{
    TextLogState& s = g_textLogState;
    // Summed in 64 bits so that 150 large counters cannot overflow.
    std::int64_t remaining = 0;
    for (std::int32_t frames : s.queueFrames)
        remaining += frames > 0 ? frames : 0;
    // With nothing left to count, the last text stays as it is, so the final lines remain readable
    // until the window closes.
    if (remaining <= 0)
        return s.windowText;
    // Only primed lines (-1) are dropped here; a line at 0 keeps its slot, since the view may
    // still include it.
    for (int moves = 0; moves < kTextLogQueueLines && s.queueFrames[0] == -1 && s.queue[0][0] != '\0'; ++moves)
        shiftQueueUp();
    // The bound keeps j + 3 inside the queue.
    for (int j = 0; j < kTextLogQueueLines - 3; ++j) {
        // Only the top line of the view counts down. Once it reaches 0, the next call finds the
        // slot below, and the view moves down by one line.
        if (s.queueFrames[j] > 0) {
            --s.queueFrames[j];
            showQueueLines(j);
            return s.windowText;
        }
        // With lines A to D at 2 frames each and -1 after them, A counts for two calls under ABC,
        // then B for two under BCD. B is now 0 and the slot three below it is -1, so BCD stays
        // while C and then D count down.
        if (s.queueFrames[j] == 0 && s.queueFrames[j + 3] < 0) {
            // The end of the queue is in view: the lines below count down in turn.
            for (int k = j + 1; k <= j + 2; ++k) {
                if (s.queueFrames[k] > 0) {
                    --s.queueFrames[k];
                    break;
                }
            }
            showQueueLines(j);
            return s.windowText;
        }
    }
    s.windowText[0] = '\0';
    return s.windowText;
}

// Fills fourteen slots from the bottom up, starting with the entry the scroll selects and going
// back to older ones. Also updates overflow, lastEntryShown and logAtTop, which textLogScroll
// depends on.
const char* textLogBuildView()
{
    TextLogState& s = g_textLogState;
    std::string display[kTextLogViewLines];
    int slot = kTextLogViewLines - 1;
    bool first = true;
    s.overflow = 0;
    int entry = kTextLogEntries - 1 - s.logScroll;
    for (; entry >= 0 && slot >= 0; --entry) {
        const char* text = s.log[entry];
        std::vector<std::string> lines = splitLines(text, kViewLinesPerEntry);
        for (std::string& line : lines)
            line += '\n';
        if (!first && text[0] != '\0')
            lines.emplace_back("\n"); // the separator below an older entry
        first = false;
        bool topFilled = false;
        for (int k = static_cast<int>(lines.size()) - 1; k >= 0 && slot >= 0; --k, --slot) {
            display[slot] = lines[static_cast<std::size_t>(k)];
            if (slot == 0) {
                // Counts this entry's lines already placed below the top slot, less 4. Five lines
                // and a separator with the first line on top give 6 - 1 - 0 - 4 = 1; the separator
                // itself on top gives -4.
                s.overflow = static_cast<int>(lines.size()) - 1 - k - (kViewLinesPerEntry - 1);
                topFilled = true;
            }
        }
        s.lastEntryShown = entry;
        if (topFilled || entry == 0)
            break;
    }
    std::size_t length = 0;
    s.logView[0] = '\0';
    append(s.logView, kTextLogLineSize, length, "#Pos[8,0]", 9);
    // Unused slots at the top become blank lines, which keeps a short log at the bottom of the
    // view.
    for (const std::string& line : display)
        append(s.logView, kTextLogLineSize, length, line.empty() ? "\n" : line.c_str(), kTextLogLineSize);

    std::int32_t newest = s.logLineCounts[kTextLogEntries - 1];
    std::int64_t older = s.overflow;
    for (int i = 0; i < s.lastEntryShown; ++i)
        older += s.logLineCounts[i];
    // At the top when less remains above than the newest entry counts. With newest 2 and overflow
    // 1, no older entries give 1 and the top is reached; one older entry of count 2 gives 3, and
    // scrolling may go on.
    s.logAtTop = newest == 0 || older < newest ? 1 : 0;
    return s.logView;
}

// Moves by entries, not lines, and stays within 0 to 49 so that textLogBuildView starts at a valid
// entry. The way to older entries is barred by logAtTop from the last built view.
void textLogScroll(std::int32_t delta)
{
    TextLogState& s = g_textLogState;
    if (delta < 0)
        s.logScroll = s.logScroll + delta < 0 ? 0 : s.logScroll + delta;
    else if (delta > 0 && s.logAtTop == 0)
        s.logScroll = s.logScroll + delta > kTextLogEntries - 1 ? kTextLogEntries - 1 : s.logScroll + delta;
}

std::int32_t textLogGetScroll() { return g_textLogState.logScroll; }

bool textLogIsAtTop() { return g_textLogState.logAtTop != 0; }

namespace {
constexpr std::int32_t kDigitTextFirst = 394;
constexpr std::size_t kDigitTextSize = 16;
char g_digitTexts[2][10][kDigitTextSize];
} // namespace

// Both tables receive the same strings. Before the system texts are loaded each lookup gives null,
// and the digits would be stored as empty.
void digitTextInit()
{
    for (int table = 0; table < 2; ++table)
        for (int digit = 0; digit < 10; ++digit) {
            const char* text = getTextDataString(kDigitTextFirst + digit);
            textLogCopyText(g_digitTexts[table][digit], kDigitTextSize, text != nullptr ? text : "");
        }
}

// A negative n leaves the destination empty.
void digitTextFormat(std::int32_t n, char* destination, std::size_t size, bool secondTable)
{
    if (destination == nullptr || size == 0)
        return;
    destination[0] = '\0';
    if (n < 0)
        return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", n);
    // Each digit's string goes in whole or not at all.
    std::size_t length = 0;
    for (const char* d = digits; *d != '\0'; ++d) {
        const char* digit = g_digitTexts[secondTable ? 1 : 0][*d - '0'];
        const std::size_t n = std::strlen(digit);
        // length stays below size, so the subtraction cannot wrap. With two-byte digit strings and
        // size 6, 123 comes out as the strings for 1 and 2: the third needs 2 bytes plus a
        // terminator and only 2 are left.
        if (n >= size - length)
            return;
        std::memcpy(destination + length, digit, n + 1);
        length += n;
    }
}
