// The program's own small printf for 8-bit text (Shift-JIS passes through
// byte by byte) and three string helpers.
//
// Conversions: "%" [0] [width] [.precision] [l | ll] one of
//   d (int32)  u (uint32)  x X (int32 as hexadecimal)  c (a character)
//   s (text)   f (double, with width and precision)
// where "l" and "ll" make d, u, x and X read a long or long long (64 bits).
// any other character, "%" included, stands for itself. Widths and
// precisions above 65535 are taken as 65535.
//
// Every writer takes the destination's size in bytes and always terminates
// what it wrote. Format strings are the program's own: text read from a data
// file is passed as an "%s" argument, never as the format.
#pragma once

#include <cstdarg>
#include <cstddef>

// Writes at most size - 1 characters and a terminator; returns the count
// written. A null output (or a size of 0) writes nothing and only counts:
// without output the count stops at size - 1 when a size is given.
int utlVsnprintf(char* out, std::size_t size, const char* format, va_list args);
int utlSnprintf(char* out, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int utlSprintf(char* out, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Appends `append` (nothing for a null or empty text) within the size of
// `text`; returns text.
char* utlStrcat(char* text, std::size_t size, const char* append);
// Appends at most n characters of `append` within the size of `text` and
// terminates; returns text.
char* utlStrncat(char* text, std::size_t size, const char* append, std::size_t n);
// The length of the text; 0 for null.
std::size_t utlStrlen(const char* text);
