/*
 * Checks a bounds-checked reader over a byte buffer: fields come out in order in either byte
 * order, and a bad read returns an empty value and marks the reader failed for good.
 */
#include <gtest/gtest.h>

#include <limits>

#include "SystemLayer/core/BinaryReader.h"
#include "support/ByteWriter.h"

TEST(BinaryReader, ReadsFieldsInEitherByteOrder)
{
    for (bool big : {false, true}) {
        testsupport::ByteWriter w(big);
        // The text fills a fixed field of 8 bytes, so reading it back as 8 must drop the padding
        // and leave nothing remaining.
        w.u8(0xAB).u16(0x1234).u32(0xDEADBEEF).f32(1.5f).text("abc", 8);
        BinaryReader r(w.bytes().data(), w.size(), "fixture", big);
        EXPECT_EQ(r.u8(), 0xAB);
        EXPECT_EQ(r.u16(), 0x1234);
        EXPECT_EQ(r.u32(), 0xDEADBEEFu);
        EXPECT_EQ(r.f32(), 1.5f);
        EXPECT_EQ(r.fixedString(8), "abc");
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(BinaryReader, RefusesEveryReadPastTheEndAndStaysFailed)
{
    const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    BinaryReader r(data, sizeof data);
    EXPECT_EQ(r.u32(), 0x04030201u);
    EXPECT_EQ(r.u32(), 0u); // only two bytes left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0u); // failed stays failed
    // Two bytes were never read, but a failed reader reports none left.
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(BinaryReader, RangeChecksDoNotOverflow)
{
    const std::uint8_t data[16] = {};
    BinaryReader r(data, sizeof data);
    constexpr std::size_t huge = std::numeric_limits<std::size_t>::max();
    EXPECT_TRUE(r.contains(0, 16));
    EXPECT_TRUE(r.contains(16, 0));
    EXPECT_FALSE(r.contains(8, huge));
    EXPECT_FALSE(r.contains(huge, 1));
    // Multiplying count by element size would wrap around here, so the check must not rely on the
    // plain product.
    EXPECT_FALSE(r.containsArray(4, huge / 2, 4));
    // 4 + 3 * 4 = 16 just fits; a fourth element would need 20.
    EXPECT_TRUE(r.containsArray(4, 3, 4));
    EXPECT_FALSE(r.containsArray(4, 4, 4));
    EXPECT_EQ(r.span(12, 8), nullptr);
    EXPECT_FALSE(r.skip(huge));
}

TEST(BinaryReader, UnterminatedStringsAreRefused)
{
    const std::uint8_t data[4] = {'a', 'b', 'c', 'd'};
    BinaryReader r(data, sizeof data);
    EXPECT_EQ(r.stringAt(0), "");
    EXPECT_EQ(r.fixedString(4), "");
    EXPECT_FALSE(r.ok());
}
