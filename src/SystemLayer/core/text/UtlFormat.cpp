/*
 * Formats text into a caller's buffer and appends to one within the size given. utlVsnprintf walks
 * the format once and sends literal characters and converted arguments through a single Output,
 * which decides whether a character still fits, so the conversion helpers do no bounds checks on
 * the destination. Without a buffer the same path runs and only counts. The two variadic functions
 * forward to it, while the append helpers work apart from Output and check the bounds themselves.
 */
#include "SystemLayer/core/text/UtlFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The cap also keeps parseNumber from overflowing: 65535 * 10 + 9 still fits an int.
constexpr int kMaxField = 65535;

// Collects output within the limit; counts when there is no buffer.
struct Output {
    char* buffer;
    std::size_t limit; // characters that may be produced
    // Also the index of the next character and, at the end, the result of utlVsnprintf.
    std::size_t count = 0;

    bool full() const { return count >= limit; }
    void put(char c)
    {
        if (count >= limit)
            return;
        if (buffer)
            buffer[count] = c;
        ++count;
    }
    // Stops once the output is full, so a width of 65535 costs little with a small buffer.
    void repeat(char c, int times)
    {
        for (int i = 0; i < times && !full(); ++i)
            put(c);
    }
    void text(const char* s, std::size_t length)
    {
        for (std::size_t i = 0; i < length && !full(); ++i)
            put(s[i]);
    }
};

// Moves f past all the digits, even those beyond the cap. Without a digit it returns 0 and leaves
// f alone, so "%.f" means precision 0.
int parseNumber(const char*& f)
{
    int value = 0;
    while (*f >= '0' && *f <= '9') {
        value = value * 10 + (*f - '0');
        if (value > kMaxField)
            value = kMaxField;
        ++f;
    }
    return value;
}

// Digits of v in the base, most significant first; returns the digit count.
int digitsOf(std::uint64_t v, unsigned base, bool upper, char* digits)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[24];
    int n = 0;
    // Runs at least once so that 0 gives one digit. The largest 64-bit value has 20 decimal
    // digits, which fit the 24 places.
    do {
        reversed[n++] = set[v % base];
        v /= base;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        digits[i] = reversed[n - 1 - i];
    return n;
}

void putNumber(Output& out, std::uint64_t magnitude, bool negative, unsigned base, bool upper, bool zeroFill, int width)
{
    char digits[24];
    const int n = digitsOf(magnitude, base, upper, digits);
    const int used = n + (negative ? 1 : 0);
    const int pad = width > used ? width - used : 0;
    // The sign goes before zeros but after spaces: -5 in width 4 gives "-005", or two spaces and
    // "-5".
    if (zeroFill) {
        if (negative)
            out.put('-');
        out.repeat('0', pad);
    } else {
        out.repeat(' ', pad);
        if (negative)
            out.put('-');
    }
    out.text(digits, static_cast<std::size_t>(n));
}

// Builds a format for snprintf and lets it do the conversion: zero fill, width 8 and precision 3
// give "%08.3f". A negative precision means none was given, which leaves snprintf its default of
// six decimals.
void putFloat(Output& out, double value, bool zeroFill, int width, int precision)
{
    char conversion[32];
    if (precision >= 0)
        std::snprintf(conversion, sizeof conversion, "%%%s%d.%df", zeroFill ? "0" : "", width, precision);
    else
        std::snprintf(conversion, sizeof conversion, "%%%s%df", zeroFill ? "0" : "", width);
    char small[128];
    const int length = std::snprintf(small, sizeof small, conversion, value);
    if (length < 0)
        return;
    if (static_cast<std::size_t>(length) < sizeof small) {
        out.text(small, static_cast<std::size_t>(length));
        return;
    }
    // snprintf returns the full length even when it cut the text, so the second pass gets an exact
    // buffer, with one byte more for the terminator.
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), conversion, value);
    out.text(large.data(), static_cast<std::size_t>(length));
}

} // namespace

int utlVsnprintf(char* out, std::size_t size, const char* format, va_list args)
{
    if (out && size == 0)
        return 0;
    // One byte is kept for the terminator, so size 8 allows 7 characters. Size 0 gets here only
    // without a buffer, and counting then has no practical limit.
    Output o{out, size == 0 ? SIZE_MAX : size - 1};
    const char* f = format ? format : "";
    while (*f && !o.full()) {
        if (*f != '%') {
            o.put(*f++);
            continue;
        }
        ++f;
        const bool zeroFill = *f == '0';
        if (zeroFill)
            ++f;
        const int width = parseNumber(f);
        // -1 marks a missing precision. Only f uses the value; the other conversions accept one
        // and ignore it.
        int precision = -1;
        if (*f == '.') {
            ++f;
            precision = parseNumber(f);
        }
        // "l" and "ll" read the integer conversions' long and long long
        // arguments (64 bits here), as the compiler checks them.
        int longs = 0;
        while (*f == 'l' && longs < 2) {
            ++longs;
            ++f;
        }
        const char conversion = *f;
        // A format that ends inside a conversion ends the output here, before f can step past the
        // terminator.
        if (conversion == '\0')
            break;
        ++f;
        switch (conversion) {
        case 'd': {
            // va_arg has to name the type the caller passed, hence one read per length; only the
            // chosen branch consumes an argument.
            const std::int64_t v = longs == 0 ? va_arg(args, std::int32_t)
                                   : longs == 1 ? va_arg(args, long)
                                                : va_arg(args, long long);
            // Negating as unsigned also covers the lowest 64-bit value, whose magnitude has no
            // signed form.
            const std::uint64_t magnitude = v < 0 ? 0u - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            putNumber(o, magnitude, v < 0, 10, false, zeroFill, width);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            // Read as unsigned, a 32-bit -1 prints under x as ffffffff, without sign extension to
            // 64 bits.
            const std::uint64_t v = longs == 0 ? va_arg(args, std::uint32_t)
                                    : longs == 1 ? va_arg(args, unsigned long)
                                                 : va_arg(args, unsigned long long);
            putNumber(o, v, false, conversion == 'u' ? 10 : 16, conversion == 'X', zeroFill, width);
            break;
        }
        case 'c':
            o.put(static_cast<char>(va_arg(args, int)));
            break;
        case 's': {
            const char* text = va_arg(args, const char*);
            if (!text)
                text = "";
            const std::size_t length = std::strlen(text);
            // Text is right-aligned with spaces even when zero fill is given, and a width below
            // its length does not cut it.
            if (static_cast<std::size_t>(width) > length)
                o.repeat(' ', width - static_cast<int>(length));
            o.text(text, length);
            break;
        }
        case 'f':
            putFloat(o, va_arg(args, double), zeroFill, width, precision);
            break;
        default:
            // No argument is consumed here, so "%%" leaves the following conversions matched to
            // their arguments.
            o.put(conversion);
            break;
        }
    }
    if (out)
        out[o.count] = '\0';
    return static_cast<int>(o.count);
}

int utlSnprintf(char* out, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int count = utlVsnprintf(out, size, format, args);
    va_end(args);
    return count;
}

int utlSprintf(char* out, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int count = utlVsnprintf(out, size, format, args);
    va_end(args);
    return count;
}

char* utlStrncat(char* text, std::size_t size, const char* append, std::size_t n)
{
    if (!text || size == 0 || !append)
        return text;
    const std::size_t length = strnlen(text, size);
    if (length >= size)
        return text; // no terminator inside the buffer: nothing can be added safely
    std::size_t i = 0;
    // Keeps the last byte for the terminator: with size 8 and "abcde" in the buffer, two more
    // characters fit and the terminator lands at index 7.
    while (i < n && append[i] != '\0' && length + i < size - 1) {
        text[length + i] = append[i];
        ++i;
    }
    text[length + i] = '\0';
    return text;
}

char* utlStrcat(char* text, std::size_t size, const char* append)
{
    if (!append || !*append)
        return text;
    // SIZE_MAX lifts the character limit, so only the buffer's size and the end of append stop the
    // copy.
    return utlStrncat(text, size, append, SIZE_MAX);
}

std::size_t utlStrlen(const char* text) { return text ? std::strlen(text) : 0; }
