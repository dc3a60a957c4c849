// System texts: the lookup on damaged files, and the one load at boot.
#include "GameLayer/system/TextData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SystemLayer/core/FileSystem.h"
#include "SystemTestSupport.h"
#include "support/SystemTextWriter.h"

using testsupport::textDataFile;

namespace {

std::string find(const std::vector<std::uint8_t>& file, int id)
{
    // A missing text becomes "<null>", since a std::string cannot be built from a null pointer;
    // this also keeps it distinct from an empty text.
    const char* text = textDataFind(file.data(), file.size(), id);
    return text != nullptr ? std::string(text) : std::string("<null>");
}

} // namespace

TEST(TextData, LookupHandsOutOnlyTextsThatLieWhollyInTheFile)
{
    const std::vector<std::uint8_t> good = textDataFile({{0, "zero"}, {1, "one"}, {2, "two"}});

    // The file starts with a 16-byte header whose first word is the count, followed by 16-byte
    // entries that begin with the text's offset. Entry 1 therefore starts at byte 32, and its two
    // low bytes set to FF make the offset at least 65535.
    std::vector<std::uint8_t> offsetPastEnd = good;
    offsetPastEnd[16 + 16 * 1] = 0xFF; // text 1 at offset 0x..FF, past the file
    offsetPastEnd[16 + 16 * 1 + 1] = 0xFF;

    std::vector<std::uint8_t> unterminated = good;
    unterminated.pop_back(); // text 2 loses its terminator

    std::vector<std::uint8_t> countPastTable = good;
    countPastTable[0] = 200; // 200 entries claimed, 3 in the file

    // 38 bytes: the header, entry 0 and the first 6 bytes of entry 1.
    std::vector<std::uint8_t> cutInTable(good.begin(), good.begin() + 16 + 16 + 4 + 2);

    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* file;
        int id;
        const char* expected;
    };
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t> tooShort = {3, 0, 0};
    const Case cases[] = {
        {"first text", &good, 0, "zero"},
        {"last text (count - 1)", &good, 2, "two"},
        {"id equal to the count", &good, 3, "<null>"},
        {"negative id", &good, -1, "<null>"},
        {"offset past the end", &offsetPastEnd, 1, "<null>"},
        {"texts before it still read", &offsetPastEnd, 0, "zero"},
        {"text without terminator", &unterminated, 2, "<null>"},
        {"entry past the table the file holds", &countPastTable, 5, "<null>"},
        {"table entry cut by the end of the file", &cutInTable, 1, "<null>"},
        {"entry before the cut", &cutInTable, 0, "<null>"}, // its text lay past the cut
        {"empty file", &empty, 0, "<null>"},
        {"shorter than the count word", &tooShort, 0, "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(*c.file, c.id), c.expected) << c.what;
}

TEST(TextData, LoadsOnceThroughTheFileLayerAndAnswersNullUntilThen)
{
    // The state belongs to the whole program and the checks below need it untouched, so the result
    // depends on which tests ran before.
    if (textDataGetState() != kTextDataNotRequested)
        GTEST_SKIP() << "an earlier test of this program loaded the texts";
    // Nothing mounted yet: the file is missing.
    EXPECT_FALSE(textDataLoad());
    // A failed request leaves the state as it was, which is what lets the request after the mount
    // succeed.
    EXPECT_EQ(textDataGetState(), kTextDataNotRequested);

    ASSERT_TRUE(systemtest::mountFixtureArchive());
    ASSERT_TRUE(textDataLoad());
    // Nothing has pumped the file layer since the request, so the texts are not available yet.
    EXPECT_EQ(textDataGetState(), kTextDataRequested);
    EXPECT_EQ(getTextDataString(0), nullptr) << "before the load has ended";
    EXPECT_FALSE(textDataLoad()) << "a second request";

    // Finds the load already requested and just pumps until it ends.
    ASSERT_TRUE(systemtest::ensureSystemTexts());
    EXPECT_STREQ(getTextDataString(0), "first");
    EXPECT_STREQ(getTextDataString(900), "last");
    // The fixture names no text 2, but its highest id is 900, so 2 lies inside the table and reads
    // as empty while 901 lies outside and reads as null.
    EXPECT_STREQ(getTextDataString(2), "") << "an id the file holds as an empty text";
    EXPECT_EQ(getTextDataString(901), nullptr);
    EXPECT_EQ(getTextDataString(-5), nullptr);
    EXPECT_FALSE(textDataLoad());
}
