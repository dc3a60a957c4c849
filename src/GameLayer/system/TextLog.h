// The message window and the system text log. Every battle and event result
// of dungeon play is written with one printf-style call (textLogPrintf): the
// text becomes the newest of the log's last 50 entries, and its lines are
// queued for the message window, which shows three at a time, each for a
// fixed number of frames. The strings built here carry the window system's
// '#' markup ("#n" line breaks, "#Pos[8,0]" indent) and are Shift-JIS.
//
// Every text written here is bounded by its buffer and never cut inside a
// double-byte character.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

inline constexpr int kTextLogEntries = 50;
inline constexpr int kTextLogQueueLines = 150;
inline constexpr std::size_t kTextLogLineSize = 2048;
inline constexpr int kTextLogViewLines = 14;
// One call queues at most this many message-window lines (the log entry keeps them all).
inline constexpr int kTextLogLinesPerEntry = 4;
// Game-mode bit that silences the log and the message window.
inline constexpr int kTextLogSilentModeBit = 47;
// Tuning parameter: frames a queued line stays.
inline constexpr int kTextLogLineFramesParam = 280;

// The game's small formatter: "%s" (at most 319 characters; a null string
// ends the output there) and "%d" only; '%' before any other character is
// written as it stands. The format itself is read up to 319 characters.
// Nothing happens for a missing destination or format; the output always
// ends inside the destination with a terminator.
void msgFormat(char* destination, std::size_t size, const char* format, ...);
void msgFormatV(char* destination, std::size_t size, const char* format, std::va_list arguments);
// The same rules over arguments already written out as text: "%s" and "%d"
// each take the next one in turn; once they run out (or for a null one)
// nothing is written. The format is never given more than it takes.
void msgFormatList(char* destination, std::size_t size, const char* format, const char* const* arguments,
                   std::size_t count);

// Bounded writes of Shift-JIS text for the screens' own buffers: the result
// always ends inside the destination, never in the middle of a double-byte
// character. Both answer the length written.
std::size_t textCopyBounded(char* destination, std::size_t size, const char* source);
std::size_t textFormatBounded(char* destination, std::size_t size, const char* format, std::va_list arguments)
    __attribute__((format(printf, 3, 0)));

// The newest log entry and its queued lines; the entry's line count ("#n"
// pairs + 2), or a non-zero value at once while game-mode bit 47 is set.
std::int32_t textLogPrintf(const char* format, ...);
// textLogPrintf with msgFormatList's arguments.
std::int32_t textLogPrintList(const char* format, const char* const* arguments, std::size_t count);

// Message-window requests: open (unless bit 47 is set; answers the bit),
// close once the queue has run out and then frames have passed (negative:
// never counts down).
bool msgWindowOpen();
void msgWindowCloseAfter(std::int32_t frames);

// Text-log window requests.
void textLogRequestOpen();
void textLogRequestClose();

void textLogClear();      // entries, counts, window text and the whole queue
void textLogClearLines(); // entries only

// The message window's text for this frame: advances the queue's counters
// and joins the lines in view with "#n" (empty when nothing is in view).
const char* msgWindowStep();
// The text log's view for the current scroll, "#Pos[8,0]" and fourteen lines.
const char* textLogBuildView();
void textLogScroll(std::int32_t delta); // toward older (positive) or newer entries
std::int32_t textLogGetScroll();
bool textLogIsAtTop();

// The digit strings of the game's own number glyphs: system texts 394 to
// 403 into both ten-entry tables (a text missing from the table reads as
// empty). digitTextFormat writes n (0 or more) as its decimal digits, most
// significant first, each as its string from the first or second table;
// bounded by size, whole characters only.
void digitTextInit();
void digitTextFormat(std::int32_t n, char* destination, std::size_t size, bool secondTable);

// The two windows: "/vorlanth/TI_GUI/message.CL3" (priority -5010) and
// "/vorlanth/TI_GUI/sys_textlog.CL3" (priority -5000) in the GAME archive.
// With a link they start only while its open byte is 0 and its ready byte
// set; both report their ready and closed states into it.
struct BootScreenLink;
void msgWindowStart(BootScreenLink* link);
// Ends both windows.
void msgWindowEnd();
struct TiLayout;
struct TiPart;
std::int32_t msgWindowLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart* part);
std::int32_t textLogLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                   TiPart* part);

// The record, for the windows and for tests.
struct TextLogState {
    char windowText[kTextLogLineSize];
    char log[kTextLogEntries][kTextLogLineSize];
    std::int32_t logLineCounts[kTextLogEntries];
    char queue[kTextLogQueueLines][kTextLogLineSize];
    std::int32_t queueFrames[kTextLogQueueLines];
    std::uint8_t queuePrimed;
    char logView[kTextLogLineSize];
    std::uint8_t logOpenRequest, logCloseRequest, logShown;
    std::uint8_t windowOpenRequest, windowClosePending;
    std::int32_t windowCloseDelay;
    std::uint8_t endRequest, windowShown;
    std::int32_t logScroll;
    std::int32_t lastEntryShown, overflow;
    std::uint8_t logAtTop;
    std::uint8_t inputLatch;
    std::uint8_t closedByPlayer;
};
TextLogState& textLogState();
// Every queue counter to -1 (the message window's start does it once).
void textLogPrimeQueue();
