/*
 * Checks how a raw block of floats becomes the tuning table and how numbers are read back from it.
 * The helper builds blocks of consecutive values, so a value tells which position it came from.
 * The table is shared by the program, so each test loads its own before reading.
 */
#include "GameLayer/system/TuningParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SystemLayer/core/Diagnostics.h"
#include "support/ByteWriter.h"
#include "support/ReportCapture.h"

namespace {

std::vector<std::uint8_t> floats(int count, float first)
{
    testsupport::ByteWriter out;
    for (int i = 0; i < count; ++i)
        out.f32(first + static_cast<float>(i));
    return out.bytes();
}


} // namespace

TEST(TuningParams, LengthsThatAreNotWholeFloatsAreRefusedAndKeepTheOldValues)
{
    std::vector<std::uint8_t> two = floats(2, 10.0f);
    ASSERT_TRUE(paramLoadTable(two.data(), 8));
    EXPECT_EQ(paramGetCount(), 2);
    EXPECT_FLOAT_EQ(paramGetFloat(0), 10.0f);
    EXPECT_FLOAT_EQ(paramGetFloat(1), 11.0f);

    std::vector<std::uint8_t> other = floats(3, 50.0f);
    // Lengths are in bytes and must be a positive multiple of 4. The values from 50 up would show
    // if a refused call had written part of the table.
    EXPECT_FALSE(paramLoadTable(other.data(), 6));
    EXPECT_FALSE(paramLoadTable(other.data(), 0));
    EXPECT_FALSE(paramLoadTable(other.data(), -4));
    EXPECT_FALSE(paramLoadTable(nullptr, 8));
    EXPECT_EQ(paramGetCount(), 2);
    EXPECT_FLOAT_EQ(paramGetFloat(1), 11.0f);
}

TEST(TuningParams, NumbersOutsideTheTableReadZeroAndALongTableIsCut)
{
    std::vector<std::uint8_t> many = floats(1001, 1.0f);
    testsupport::ReportCapture reports;
    ASSERT_TRUE(paramLoadTable(many.data(), static_cast<std::int32_t>(many.size())));
    // The capture ends before its text is read.
    reports.stop();
    EXPECT_NE(reports.text().find("1001"), std::string::npos) << reports.text();
    EXPECT_EQ(paramGetCount(), 1000);
    EXPECT_FLOAT_EQ(paramGetFloat(0), 1.0f);
    // Position i holds i + 1, so 999 reads 1000, while the cut value 1001 at position 1000 reads
    // 0.
    EXPECT_FLOAT_EQ(paramGetFloat(999), 1000.0f);
    for (int outside : {1000, 1001, -1, 1 << 30})
        EXPECT_EQ(paramGetFloat(outside), 0.0f) << outside;
}
