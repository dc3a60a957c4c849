// Numbers as the dungeon game shows them, and a small interpolation.
#pragma once

#include <cstddef>
#include <cstdint>

// Decimal text with "," between groups of three digits ("12,345"); zero and
// negative values give "0". Always terminated within size bytes (cut when
// the text does not fit); nothing is written for size 0.
void fmtNumberWithCommas(std::int64_t value, char* out, std::size_t size);
// The same with a two-digit lowest group ("1,234,56").
void fmtNumberWithCommas2(std::int64_t value, char* out, std::size_t size);
// Appends fmtNumberWithCommas (value), or " 0 " for zero, to the text in out.
void fmtAppendNumberWithCommas(std::int64_t value, char* out, std::size_t size);

// (1 - t) a + t b with t = (x - x0) / (x1 - x0); a when x0 equals x1.
float lerpByRange(float a, float b, float x0, float x1, float x);
