// The text formatting utilities.
#include <gtest/gtest.h>

#include <string>

#include "SystemLayer/core/text/UtlFormat.h"

namespace {

// Passes the arguments on as C varargs. Taking them by value turns string literals into pointers.
// Results longer than 511 characters would be cut by the buffer.
template <typename... Args>
std::string format(const char* f, Args... args)
{
    char buffer[512];
    utlSnprintf(buffer, sizeof buffer, f, args...);
    return buffer;
}

} // namespace

TEST(UtlFormat, FormatsEveryConversion)
{
    // The sign counts towards the width and comes before the zeros.
    EXPECT_EQ(format("%04d", -5), "-005");
    EXPECT_EQ(format("%4d", -5), "  -5");
    // The lowest int is written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(format("%d|%d", 2147483647, -2147483647 - 1), "2147483647|-2147483648");
    EXPECT_EQ(format("%03d", 7), "007");
    EXPECT_EQ(format("%02x", 10), "0a");
    EXPECT_EQ(format("%X", 255), "FF");
    EXPECT_EQ(format("%x", -1), "ffffffff");
    EXPECT_EQ(format("%u", 4000000000u), "4000000000");
    EXPECT_EQ(format("%5u", 42u), "   42");
    EXPECT_EQ(format("%5s", "ab"), "   ab");
    // A width is a minimum and never shortens the text.
    EXPECT_EQ(format("%1s", "abc"), "abc");
    EXPECT_EQ(format("%c%c", 'o', 'k'), "ok");
    EXPECT_EQ(format("100%%"), "100%");
    // -2.25 is an exact tie and rounds to the even digit, -2.2; zeros after the sign fill it to 6
    // characters.
    EXPECT_EQ(format("%5.2f|%f|%06.1f", 3.14159, 0.5, -2.25), " 3.14|0.500000|-002.2");
    EXPECT_EQ(format("#Icon[%d]%s", 3, "\x83\x41\x83\x43"), "#Icon[3]\x83\x41\x83\x43"); // Shift-JIS passes through
    EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "");
    // A lone % at the end of the format is dropped.
    EXPECT_EQ(format("ends with %"), "ends with ");
    // 64-bit arguments: values past 32 bits are not cut, and the argument
    // after one is read from its own place.
    EXPECT_EQ(format("%llu:%02llu|%d", 5000000000ull, 7ull, 9), "5000000000:07|9");
    EXPECT_EQ(format("%lld|%ld", -9000000000ll, -3l), "-9000000000|-3");
    EXPECT_EQ(format("%llx|%lX", 0x123456789abcull, 255ul), "123456789abc|FF");
    EXPECT_EQ(format("%lld", -9223372036854775807ll - 1), "-9223372036854775808");
}

TEST(UtlFormat, StaysInsideTheDestinationAndTerminates)
{
    char small[4] = {'x', 'x', 'x', 'x'};
    // The result is the number of characters stored, 3, and not the 6 that standard snprintf would
    // report.
    EXPECT_EQ(utlSnprintf(small, sizeof small, "abcdef"), 3);
    EXPECT_STREQ(small, "abc");
    // The padding comes first, so the cut leaves three spaces and none of the text.
    EXPECT_EQ(utlSnprintf(small, sizeof small, "%5s", "ab"), 3);
    EXPECT_STREQ(small, "   ");
    EXPECT_EQ(utlSprintf(small, sizeof small, "%d", 123456), 3);
    EXPECT_STREQ(small, "123");

    // Wide fields are honoured, and cut at the destination's end.
    char wide[80];
    // The sign, 37 zeros and two digits make 40.
    EXPECT_EQ(utlSnprintf(wide, sizeof wide, "%040d", -42), 40);
    EXPECT_EQ(std::string(wide), "-" + std::string(37, '0') + "42");
    EXPECT_EQ(utlSnprintf(wide, sizeof wide, "%200d", 1), 79);
    EXPECT_EQ(std::string(wide), std::string(79, ' '));
    EXPECT_EQ(utlSnprintf(nullptr, 0, "%70000d", 1), 65535); // widths saturate
    // The full text has 302 characters: "1." and 300 decimals.
    EXPECT_EQ(utlSnprintf(wide, sizeof wide, "%.300f", 1.0), 79);

    // A null output only counts; a zero size writes nothing.
    EXPECT_EQ(utlSnprintf(nullptr, 0, "%05d-%s", 12, "abc"), 9);
    // With a null output, a nonzero size still limits the count, here to 4 - 1; size 0 above
    // counts everything.
    EXPECT_EQ(utlSnprintf(nullptr, 4, "abcdef"), 3);
    char untouched[2] = {'q', 'q'};
    EXPECT_EQ(utlSnprintf(untouched, 0, "abc"), 0);
    EXPECT_EQ(untouched[0], 'q');
}

TEST(UtlFormat, StringHelpersAlwaysTerminate)
{
    char text[8] = "abc";
    EXPECT_EQ(utlStrcat(text, sizeof text, "de"), text);
    EXPECT_STREQ(text, "abcde");
    utlStrcat(text, sizeof text, nullptr);
    utlStrcat(text, sizeof text, "");
    EXPECT_STREQ(text, "abcde");
    // Only two of the five letters fit: 5 + 2 characters and the terminator fill all 8 bytes.
    utlStrcat(text, sizeof text, "fghij");
    EXPECT_STREQ(text, "abcdefg");

    char other[8] = "ab";
    utlStrncat(other, sizeof other, "cdefgh", 2);
    EXPECT_STREQ(other, "abcd");
    utlStrncat(other, sizeof other, "xyz", 10); // n beyond the text: stops at its end
    EXPECT_STREQ(other, "abcdxyz");
    // The buffer already holds 7 characters, so nothing is added.
    utlStrncat(other, sizeof other, "more", 4);
    EXPECT_STREQ(other, "abcdxyz");

    EXPECT_EQ(utlStrlen("abc"), 3u);
    EXPECT_EQ(utlStrlen(nullptr), 0u);
}
