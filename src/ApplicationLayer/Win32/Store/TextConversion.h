// Shift-JIS text meets UTF-16 interfaces here. Both conversions run under the
// text-conversion lock. The output is always terminated: text that does not
// fit is cut at a character boundary, text that does not convert gives "".
#pragma once

#include <cstddef>

inline constexpr std::size_t kSjisToWideCapacity = 10240; // characters, with the terminator
inline constexpr std::size_t kWideToSjisCapacity = 512;   // bytes, with the terminator

char16_t* sjisToWide(char16_t* wide, const char* sjis, std::size_t capacity = kSjisToWideCapacity);
char* wideToSjis(char* buffer, const char16_t* wide, std::size_t capacity = kWideToSjisCapacity);

// As above, but false (and "") when the text does not convert or does not fit
// whole; for names, where a shortened name would be another file.
bool sjisToWideExact(char16_t* wide, const char* sjis, std::size_t capacity);
bool wideToSjisExact(char* buffer, const char16_t* wide, std::size_t capacity);
