// Slot texts: titles and details by the state of the game, the number
// formatter over data texts, and cuts on character boundaries.
#include "GameLayer/system/SaveSlotTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameLayer/system/GameProgress.h"
#include "support/RecordRecorder.h"
#include "SystemTestSupport.h"

namespace {

// Formats into a buffer of exactly size bytes, so size is also the limit handed to the formatter.
// A null text goes through unchanged, which lets a test check that case too.
std::string format(const char* text, std::vector<std::int64_t> values, std::size_t size = 128)
{
    std::vector<char> out(size);
    textFormatNumbers(out.data(), size, text, values.data(), static_cast<int>(values.size()));
    return out.data();
}

} // namespace

TEST(SaveSlotTexts, NumberTextsTakeOnlyIntegers)
{
    struct Case {
        const char* format;
        std::vector<std::int64_t> values;
        const char* expected;
    };
    // Each row pins one rule. The sign counts towards the width, so -42 under %05d gives "-0042"
    // and not "-00042". A conversion that has run out of values stays as written: one value for
    // three %d gives "1 %d %d". %s and %x are copied as text even though values are there for
    // them.
    const Case cases[] = {
        {"Cycle %d Day %d", {2, 5}, "Cycle 2 Day 5"},
        {"%03d|%-3d|%3u", {7, 8, 9}, "007|8  |  9"},
        {"%05d", {-42}, "-0042"},
        {"100%% %d", {1}, "100% 1"},
        {"%s and %x stay", {1, 2}, "%s and %x stay"},
        {"%d %d %d", {1}, "1 %d %d"},
        {"\x93\xFA %d", {3}, "\x93\xFA 3"}, // a double-byte character before the number
        {"%", {}, "%"},
        {"", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.format, c.values), c.expected) << c.format;
    // The size includes the terminator: 8 bytes leave 7 for text, "Day " takes 4 and the number is
    // cut after "123".
    EXPECT_EQ(format("Day %d", {123456}, 8), "Day 123");
    EXPECT_EQ(format(nullptr, {}), "");
}

TEST(SaveSlotTexts, CutsNeverSplitADoubleByteCharacter)
{
    // Six bytes hold five of text and the terminator. "abc" with one double-byte character is 5
    // bytes and fits exactly.
    char out[6];
    textCopyCut(out, sizeof out, "ab\x93\xFA\x93\xFA");
    EXPECT_STREQ(out, "ab\x93\xFA") << "the second character would need bytes 5 and 6";
    textCopyCut(out, sizeof out, "abc\x93\xFA");
    EXPECT_STREQ(out, "abc\x93\xFA");
    textCopyCut(out, sizeof out, nullptr);
    EXPECT_STREQ(out, "");
}

TEST(SaveSlotTexts, TitleAndDetailFollowTheGame)
{
    ASSERT_TRUE(systemtest::ensureSystemTexts());
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string title;
        std::string detail;
    };
    const std::string star = kClearStar;
    // The rows also pin precedence. Flag 44 alone gives Chapter 11, but with flag 35 set as well
    // the title says Chapter 2. Save kind 2 replaces the whole title, so the name, cycle and level
    // drop out of it.
    const Case cases[] = {
        {"prologue", [] {}, "Prologue Rei \nCycle 1 Day 2 \nLv 30", "Vorlanth\nLeader Rei"},
        {"the first chapter flag set", [] { progSetFlag(44); progSetFlag(35); }, "Chapter 2 Rei \nCycle 1 Day 2 \nLv 30",
         "Vorlanth\nLeader Rei"},
        {"flag 44", [] { progSetFlag(44); }, "Chapter 11 Rei \nCycle 1 Day 2 \nLv 30", "Vorlanth\nLeader Rei"},
        {"cleared", [] { progSetFlag(34); progSetClearState(1); }, "Epilogue " + star + "Rei \nCycle 1 Day 2 \nLv 30",
         "Vorlanth\nLeader Rei"},
        {"clear data", [] { progSetClearState(2); }, "Prologue " + star + "Rei \nCycle 1 Day 2 \nLv 30",
         "Vorlanth\nLeader Rei"},
        {"game-clear save", [] { progSetSaveKind(2); }, star + "Game clear data", "Clear data"},
        {"game-clear save after a game over", [] { progSetSaveKind(2); progSetGameOverMark(1); }, "Game over data",
         "Clear data (game over)"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, since the texts depend on no flag being left over: "clear data"
        // expects the prologue right after a case that set flag 34.
        systemtest::Records records;
        recordRecorder().name = "Rei";
        progSetCycle(1);
        progSetDay(2);
        progSetLevel(30);
        // Runs after the common values are set, so a case states just what differs from them.
        c.arrange();
        char title[kSlotTitleSize];
        char detail[kSlotDetailSize];
        saveSlotTitle(title, sizeof title);
        saveSlotDetail(detail, sizeof detail);
        EXPECT_EQ(title, c.title) << c.what;
        EXPECT_EQ(detail, c.detail) << c.what;
    }

    // A long name of double-byte characters is cut on a character boundary.
    systemtest::Records records;
    std::string name;
    // 80 characters make 160 bytes, more than the title can take after "Prologue ".
    for (int i = 0; i < 80; ++i)
        name += "\x93\xFA";
    recordRecorder().name = name;
    char title[kSlotTitleSize];
    saveSlotTitle(title, sizeof title);
    std::string cut = title;
    EXPECT_EQ(cut.size(), 127u) << "\"Prologue \" is 9 bytes, then 59 characters";
    // 118 bytes are 59 whole characters. The name uses up the room, so the cycle and level lines
    // are gone.
    EXPECT_EQ(cut.substr(9), name.substr(0, 118));
}
