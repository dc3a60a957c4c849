// The text log and message window: the formatter, entries and their line
// counts, the queue the window shows three lines of, and the log's view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/TextLog.h"
#include "support/TuningParamTable.h"

namespace {

// Gives each test an empty log, a primed queue, cleared mode bits and a display time of 2 frames
// per line, because the log state and the game mode are shared by the whole program.
class TextLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        textLogState() = TextLogState{};
        textLogPrimeQueue();
        gameModeReset();
        ASSERT_TRUE(testsupport::loadTuningParams({{kTextLogLineFramesParam, 2.0f}}));
    }
    // Collects the waiting lines in queue order. Empty slots are skipped, so a blank line in the
    // queue would not show up here.
    static std::vector<std::string> queued()
    {
        std::vector<std::string> lines;
        for (const auto& line : textLogState().queue)
            if (line[0] != '\0')
                lines.emplace_back(line);
        return lines;
    }
};

TEST(MsgFormat, OnlyStringsAndNumbersAreConverted)
{
    char out[64];
    msgFormat(out, sizeof(out), "%s hits for %d", "Ardent", -42);
    EXPECT_STREQ(out, "Ardent hits for -42");
    // Anything other than the two known conversions is copied as it stands, including "%%" and a
    // lone "%" at the end.
    msgFormat(out, sizeof(out), "100%% %x %");
    EXPECT_STREQ(out, "100%% %x %");
    // A null string ends the output at that point, so " after" is lost too.
    msgFormat(out, sizeof(out), "before %s after", static_cast<const char*>(nullptr));
    EXPECT_STREQ(out, "before ");
    // A bounded destination keeps whole double-byte characters: "あいう" is 6 bytes.
    char small[6];
    // Six bytes leave room for five and the terminator. Two characters take four, and half of the
    // third must not be written.
    msgFormat(small, sizeof(small), "%s", "\x82\xa0\x82\xa2\x82\xa4");
    EXPECT_STREQ(small, "\x82\xa0\x82\xa2");
    char tiny[4];
    msgFormat(tiny, sizeof(tiny), "abcdef%d", 7);
    EXPECT_STREQ(tiny, "abc");
    // Strings and formats are read to 319 characters.
    std::string longText(400, 'x');
    char big[1024];
    msgFormat(big, sizeof(big), "%s", longText.c_str());
    EXPECT_EQ(std::strlen(big), 319u);
    msgFormat(big, sizeof(big), longText.c_str());
    EXPECT_EQ(std::strlen(big), 319u);
    // A null destination or format has to be tolerated; there is no output to compare, so
    // returning is the whole check.
    msgFormat(nullptr, 10, "x");
    msgFormat(out, sizeof(out), nullptr);
}

TEST_F(TextLog, AnEntryWithALineBreakCountsThreeLinesAndQueuesTwo)
{
    // The count is the number of text lines plus one for the separator line in the log's view: 2 +
    // 1 = 3.
    EXPECT_EQ(textLogPrintf("%s attacks#n%d damage", "Slime", 12), 3);
    EXPECT_STREQ(textLogState().log[kTextLogEntries - 1], "Slime attacks#n12 damage");
    EXPECT_EQ(queued(), (std::vector<std::string>{"Slime attacks", "12 damage"}));
    EXPECT_EQ(textLogState().queueFrames[0], 2);
}

TEST_F(TextLog, TheFiftyFirstEntryPushesOutTheOldestWithItsCount)
{
    // Entries 0 to 50 go into 50 slots with the newest in slot 49, so entry 0 drops out and entry
    // 1 moves to slot 0. Its two breaks make three lines, two of them empty, and the count is 3 +
    // 1 = 4.
    for (int i = 0; i < 51; ++i)
        textLogPrintf(i == 1 ? "one#n#n" : "entry %d", i);
    EXPECT_STREQ(textLogState().log[0], "one#n#n");
    EXPECT_EQ(textLogState().logLineCounts[0], 4);
    EXPECT_STREQ(textLogState().log[49], "entry 50");
    EXPECT_EQ(textLogState().logLineCounts[49], 2);
}

TEST_F(TextLog, LinesPastTheFourthStayInTheLogOnly)
{
    // Both "#n" and a newline break a line. The limit of four applies to one entry, not to the
    // queue, which takes five lines from separate entries in the next test.
    textLogPrintf("a#nb\nc#nd#ne");
    EXPECT_EQ(queued(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_STREQ(textLogState().log[49], "a#nb\nc#nd#ne");
}

TEST_F(TextLog, TheWindowShowsThreeLinesAndMovesOnAsEachRunsOut)
{
    for (int i = 1; i <= 5; ++i)
        textLogPrintf("line %d", i);
    std::vector<std::string> shown;
    // Five lines of 2 frames need at most 10 steps, so 14 leave some over to show that the window
    // stops moving. Equal texts in a row are recorded once, which makes the check independent of
    // the exact frame of each change.
    for (int frame = 0; frame < 14; ++frame) {
        std::string text = msgWindowStep();
        if (shown.empty() || shown.back() != text)
            shown.push_back(text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"line 1#nline 2#nline 3", "line 2#nline 3#nline 4",
                                               "line 3#nline 4#nline 5"}));
    // Every counter has run out; the last lines stay in view.
    for (std::int32_t frames : textLogState().queueFrames)
        EXPECT_LE(frames, 0);
    EXPECT_STREQ(msgWindowStep(), "line 3#nline 4#nline 5");
}

TEST_F(TextLog, GameModeBit47SilencesTheLogAndTheWindow)
{
    // The mode bits are stored eight to a byte: bit 47 is byte 47 >> 3 = 5, mask 1 << 7.
    gameModeGet().modeBits[kTextLogSilentModeBit >> 3] |= 1 << (kTextLogSilentModeBit & 7);
    // Callers still get a success value while silenced; just the stored state shows that nothing
    // was logged or opened.
    EXPECT_NE(textLogPrintf("hidden"), 0);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(textLogState().log[49][0], '\0');
    EXPECT_TRUE(msgWindowOpen());
    EXPECT_EQ(textLogState().windowOpenRequest, 0);
}

TEST_F(TextLog, TheViewFillsFourteenLinesFromTheNewestEntryUp)
{
    textLogPrintf("old");
    textLogPrintf("middle#nsecond");
    textLogPrintf("new");
    std::string view = textLogBuildView();
    // Fourteen lines: 8 blank, then the three entries with their separators.
    EXPECT_EQ(view, "#Pos[8,0]" + std::string(8, '\n') + "old\n" + "\n" + "middle\n" + "second\n" + "\n" + "new\n");
    EXPECT_TRUE(textLogIsAtTop());
    // With the oldest entry already in view, the scroll is held at 0.
    textLogScroll(1);
    EXPECT_EQ(textLogGetScroll(), 0) << "nothing older to show";

    // Many entries: the view ends at the top; scrolling back shows older ones.
    for (int i = 0; i < 20; ++i)
        textLogPrintf("entry %d", i);
    view = textLogBuildView();
    EXPECT_NE(view.find("entry 19\n"), std::string::npos);
    EXPECT_EQ(view.find("entry 10\n"), std::string::npos);
    EXPECT_FALSE(textLogIsAtTop());
    textLogScroll(3);
    view = textLogBuildView();
    EXPECT_EQ(textLogGetScroll(), 3);
    EXPECT_EQ(view.find("entry 19\n"), std::string::npos);
    EXPECT_NE(view.find("entry 16\n"), std::string::npos);
    // Scrolling past the newest entry stops at 0 instead of going negative.
    textLogScroll(-10);
    EXPECT_EQ(textLogGetScroll(), 0);
}

TEST_F(TextLog, ClearingEmptiesEntriesQueueAndWindow)
{
    textLogPrintf("a#nb");
    msgWindowStep();
    // Clearing the lines empties the log but leaves the queue waiting; textLogClear below also
    // empties the queue and the window's text.
    textLogClearLines();
    EXPECT_EQ(textLogState().log[49][0], '\0');
    EXPECT_FALSE(queued().empty());
    textLogClear();
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(textLogState().windowText[0], '\0');
    EXPECT_EQ(textLogState().logLineCounts[49], 0);
}

} // namespace
