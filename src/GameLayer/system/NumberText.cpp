/*
 * Turns 64-bit values into comma-grouped decimal text inside a caller's buffer, and interpolates
 * between two numbers. Both grouping forms share one routine that splits the value into groups,
 * lowest first, and prints them back highest first. The append form formats into a buffer of its
 * own and then writes after the text already there.
 */
#include "GameLayer/system/NumberText.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kWorkSize = 192;

// The highest group plainly, the others zero-padded: three digits each, the
// lowest one lowDigits wide.
void withCommas(std::int64_t value, int lowDigits, char* out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return;
    if (value <= 0) {
        std::snprintf(out, size, "0");
        return;
    }
    std::int64_t parts[12] = {};
    int count = 0;
    std::int64_t divisor = lowDigits == 2 ? 100 : 1000;
    // Just the first split uses the two-digit divisor: 123456 gives 56, 234 and 1, printed as
    // 1,234,56.
    while (value > 0) {
        parts[count++] = value % divisor;
        value /= divisor;
        divisor = 1000;
    }
    char text[kWorkSize];
    int used = std::snprintf(text, sizeof text, "%" PRId64, parts[count - 1]);
    for (int i = count - 2; i >= 0; --i) {
        const char* format = i == 0 && lowDigits == 2 ? ",%02" PRId64 : ",%03" PRId64;
        used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), format, parts[i]);
    }
    std::snprintf(out, size, "%s", text);
}

} // namespace

void fmtNumberWithCommas(std::int64_t value, char* out, std::size_t size) { withCommas(value, 3, out, size); }

void fmtNumberWithCommas2(std::int64_t value, char* out, std::size_t size) { withCommas(value, 2, out, size); }

void fmtAppendNumberWithCommas(std::int64_t value, char* out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return;
    // With no terminator inside size, length equals size and out is left untouched.
    const std::size_t length = strnlen(out, size);
    if (length >= size)
        return;
    char number[kWorkSize];
    if (value == 0)
        std::snprintf(number, sizeof number, " 0 ");
    else
        fmtNumberWithCommas(value, number, sizeof number);
    std::snprintf(out + length, size - length, "%s", number);
}

float lerpByRange(float a, float b, float x0, float x1, float x)
{
    if (x0 == x1)
        return a;
    // t is not clamped, so an x outside x0..x1 extrapolates.
    const float t = (x - x0) / (x1 - x0);
    return (1.0f - t) * a + t * b;
}
