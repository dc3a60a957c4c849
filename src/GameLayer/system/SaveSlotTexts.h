// The texts that describe a game save in the save list: a title of three
// lines (chapter, cycle and day, level), a detail line and the icon. They
// are built from the progress record and system texts; the system texts
// that carry numbers ("Cycle %d Day %d") are data, so their conversions are
// filled by a formatter that takes only integers and never reads beyond
// the numbers it was given.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kSlotTitleSize = 128;
inline constexpr std::size_t kSlotDetailSize = 512;
inline constexpr std::size_t kSlotIconSize = 64;

// The star that marks clear data, in code page 932.
inline constexpr const char* kClearStar = "\x81\x9A";

// Writes text into out, cut to at most size - 1 bytes on a character
// boundary of code page 932, and terminates. A null text writes "".
void textCopyCut(char* out, std::size_t size, const char* text);

// Formats a number text: each %d, %i or %u (with an optional '-' or '0'
// flag and a width) takes the next of the given values; "%%" is a percent
// sign; every other conversion, and one past the given values, is copied as
// it stands. Always terminated, cut on a character boundary.
void textFormatNumbers(char* out, std::size_t size, const char* format, const std::int64_t* values, int count);

// The slot title, detail and icon of the current game.
void saveSlotTitle(char* out, std::size_t size);
void saveSlotDetail(char* out, std::size_t size);
