/*
 * Checks the number formatters and the range interpolation against fixed expected results. Each
 * value passes through the plain, the two-digit and the appending formatter, all sharing one
 * buffer. Further tests shrink the destination until the text is cut, and interpolate inside, at
 * and beyond the bounds.
 */
#include "GameLayer/system/NumberText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NumberText, GroupsOfThousands)
{
    struct Case {
        std::int64_t value;
        const char* plain;
        const char* twoDigitLow;
        const char* appended;
    };
    // The two-digit form splits off the last two digits before grouping by three. Appending 0 adds
    // spaces around it, while a negative value gives a bare 0.
    const Case cases[] = {
        {12345, "12,345", "123,45", "x12,345"},
        {1000, "1,000", "10,00", "x1,000"},
        {123456, "123,456", "1,234,56", "x123,456"},
        {999, "999", "9,99", "x999"},
        {5, "5", "5", "x5"},
        {1000001, "1,000,001", "10,000,01", "x1,000,001"},
        {0, "0", "0", "x 0 "},
        {-42, "0", "0", "x0"},
        {INT64_MAX, "9,223,372,036,854,775,807", "92,233,720,368,547,758,07", "x9,223,372,036,854,775,807"},
    };
    for (const Case& c : cases) {
        char out[64];
        fmtNumberWithCommas(c.value, out, sizeof out);
        EXPECT_STREQ(out, c.plain) << c.value;
        fmtNumberWithCommas2(c.value, out, sizeof out);
        EXPECT_STREQ(out, c.twoDigitLow) << c.value;
        // Appending needs a terminated text to start from.
        std::strcpy(out, "x");
        fmtAppendNumberWithCommas(c.value, out, sizeof out);
        EXPECT_STREQ(out, c.appended) << c.value;
    }
}

TEST(NumberText, TextsStayInsideTheirDestination)
{
    char small[6];
    std::memset(small, 'z', sizeof small);
    fmtNumberWithCommas(1234567, small, sizeof small);
    // Six bytes hold five characters and the terminator.
    EXPECT_STREQ(small, "1,234");
    std::strcpy(small, "abc");
    fmtAppendNumberWithCommas(98765, small, sizeof small);
    EXPECT_STREQ(small, "abc98");
    std::memset(small, 'q', sizeof small);
    fmtAppendNumberWithCommas(1, small, sizeof small) ;
    EXPECT_EQ(small[5], 'q') << "an unterminated text is left alone";
    // With size 0 not even a terminator is written.
    fmtNumberWithCommas(7, small, 0);
    EXPECT_EQ(small[0], 'q');
}

TEST(NumberText, LerpByRange)
{
    EXPECT_FLOAT_EQ(lerpByRange(2.0f, 10.0f, 1.0f, 5.0f, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(lerpByRange(2.0f, 10.0f, 1.0f, 5.0f, 5.0f), 10.0f);
    // Halfway: 2 + 8 * 2/4 = 6. At 7 the factor is 6/4, giving 14 without clamping.
    EXPECT_FLOAT_EQ(lerpByRange(2.0f, 10.0f, 1.0f, 5.0f, 3.0f), 6.0f);
    EXPECT_FLOAT_EQ(lerpByRange(2.0f, 10.0f, 1.0f, 5.0f, 7.0f), 14.0f) << "beyond the range";
    EXPECT_FLOAT_EQ(lerpByRange(2.0f, 10.0f, 3.0f, 3.0f, 3.0f), 2.0f) << "equal bounds give a";
}

} // namespace
