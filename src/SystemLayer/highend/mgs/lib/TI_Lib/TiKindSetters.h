// Setters of kind-specific parts. Text, number and gauge values go into the
// part's parameter block inside the layout block, so every layout made from
// one block shows them; a pattern's mask is the part's own. Each ignores an
// invalid part and a part of another kind.
#pragma once

#include <cstdint>

struct TiPart;

// Text (kind 1): window n of the part shows the text; setting the text it
// already shows leaves the window (and its reveal) as it is.
void tiSetPartText(TiPart* part, const char* text, std::int32_t window);
// Text (kind 1): printf into window 0.
void tiPrintPartText(TiPart* part, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Number (kind 30): the 64-bit value from its two words; 1, 0 when refused.
std::int32_t tiSetPartNumber(TiPart* part, std::uint32_t low, std::uint32_t high);
// Number (kind 30): sets or clears the zero-pad flag (pad to the part's digit
// count); 1, 0 when refused.
std::int32_t tiSetPartNumberZeroPad(TiPart* part, bool on);
// Gauge (kind 20): fill and offset rates, each clamped to 0..1; 1, 0 when refused.
std::int32_t tiSetPartGauge(TiPart* part, float fill, float offset);
// Pattern (kind 31): the 64-bit mask of images drawn. Bits of 64 or more are
// refused (0); 1 otherwise.
std::int32_t tiClearPattern(TiPart* part);
std::int32_t tiSetPatternBit(TiPart* part, std::int32_t bit, bool on);
std::int32_t tiSelectPattern(TiPart* part, std::int32_t bit);
