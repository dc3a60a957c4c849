// The card layer's log work: an arena of lines that refuses the entry that
// would reach its limit, and the converter that breaks marked-up Shift-JIS
// text into lines of window font 0's width.
#include "GameLayer/cards/Utility/VxLogWork.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SystemLayer/window/WindowFixture.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// Follows the line handles from the first until kVxLogNone. The texts are copied, so the result
// stays valid after the log is cleared or freed.
std::vector<std::string> linesOf(const VxLogWork* log)
{
    std::vector<std::string> lines;
    for (std::uint32_t line = VxLogFirstLine(log); line != kVxLogNone; line = VxLogNextLine(log, line))
        lines.emplace_back(VxLogLineText(log, line));
    return lines;
}

// Frees the log through VxLogFree even when a failed ASSERT leaves the test early.
struct LogDeleter {
    void operator()(VxLogWork* log) const { VxLogFree(log); }
};
using Log = std::unique_ptr<VxLogWork, LogDeleter>;

TEST(VxLogWork, TakesLinesWhileTheyStayBelowTheLimitAndRefusesTheOneThatWouldReachIt)
{
    // An arena of 100 bytes: the limit is 78, an entry 17 + length bytes.
    Log log(VxLogWorkCreate(100));
    ASSERT_NE(log, nullptr);
    // A successful add answers the number of lines now held, so the three that fit give 1, 2 and
    // 3.
    EXPECT_EQ(VxLogAdd(log.get(), "%s", "0123456789"), 1);             // 0 + 27 = 27
    EXPECT_EQ(VxLogAdd(log.get(), "line %d", 22), 2);                  // 27 + 24 = 51
    EXPECT_EQ(VxLogAdd(log.get(), "%s", "0123456789"), -1) << "51 + 27 reaches 78";
    // The refused entry changes neither the count nor the space used: the shorter one after it
    // still fits, at 51 + 26 = 77.
    EXPECT_EQ(log->count, 2);
    EXPECT_EQ(VxLogAdd(log.get(), "%s", "012345678"), 3) << "51 + 26 stays below 78";
    EXPECT_EQ(linesOf(log.get()), (std::vector<std::string>{"0123456789", "line 22", "012345678"}));

    // Backwards from the last line, then empty again.
    std::vector<std::string> backwards;
    for (std::uint32_t line = log->last; line != kVxLogNone; line = VxLogPreviousLine(log.get(), line))
        backwards.emplace_back(VxLogLineText(log.get(), line));
    EXPECT_EQ(backwards, (std::vector<std::string>{"012345678", "line 22", "0123456789"}));
    EXPECT_EQ(VxLogClear(log.get()), 1);
    EXPECT_EQ(log->count, 0);
    EXPECT_TRUE(linesOf(log.get()).empty());

    EXPECT_EQ(VxLogAdd(nullptr, "x"), -1);
    EXPECT_EQ(VxLogClear(nullptr), -1);
    // Creating so small an arena succeeds, but its limit is 10 - 22 = -12. It has to be compared
    // as a signed number; wrapped to unsigned it would accept lines.
    Log tiny(VxLogWorkCreate(10));
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(VxLogAdd(tiny.get(), "%s", ""), -1) << "an arena below the header's 22 bytes takes nothing";
    EXPECT_EQ(VxLogWorkCreate(-1), nullptr);
}

class VxLogConvert : public windowtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // One-byte glyphs 1 unit wide, two-byte glyphs 20 units.
        ASSERT_TRUE(install(0, windowtest::blockFont(20, 1)));
        // A mebibyte is far more than these texts need, so the arena's limit never decides where a
        // line ends.
        log_.reset(VxLogWorkCreate(1 << 20));
        ASSERT_NE(log_, nullptr);
    }
    // Releases in the reverse order of SetUp: the log, then the font, then the window system.
    void TearDown() override
    {
        log_.reset();
        wndFontUninstall(0);
        WindowTest::TearDown();
    }
    // Clears the log first, so the result holds only this text's lines.
    std::vector<std::string> convert(const std::string& text)
    {
        VxLogClear(log_.get());
        EXPECT_EQ(VxLogAddConverted(text.c_str(), log_.get()), 1);
        return linesOf(log_.get());
    }
    Log log_;
};

TEST_F(VxLogConvert, MarkupBecomesLinesIconsAndNothing)
{
    const std::string kanji = "\x88\x9F";
    // The literal in the case without a glyph is split before "B" because a hex escape takes every
    // hex digit that follows, and B is one.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"an icon between two letters", "a&#169;b", {"a#Icon[22]b"}},
        {"both icons", "&#174;&#169;", {"#Icon[21]#Icon[22]"}},
        {"two line ends give an empty line", "one<br><br>two", {"one", "", "two"}},
        {"#n ends a line", "a#nb", {"a", "b"}},
        {"tags are dropped", "<font color=red>A</font>B", {"AB"}},
        {"line feeds are dropped", "A\r\nB\n", {"AB"}},
        {"a character without a glyph is dropped", "A~\x88\xB0" "B", {"AB"}},
        {"two-byte characters stay whole", "A" + kanji + "B", {"A" + kanji + "B"}},
        {"an unclosed tag takes the rest", "AB<br", {"AB"}},
        {"an empty text gives no line", "", {}},
        {"a trailing line end leaves its line only", "A<br>", {"A"}},
    };
    // The same log serves all cases. Line ends inside a text can give an empty line, but the end
    // of the text adds none of its own.
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.text), c.lines) << c.name;
}

TEST_F(VxLogConvert, ALineEndsOnceItsWidthPasses1356)
{
    // The width is tested after a character is added: at 1356 the line goes on, the next letter
    // makes it 1357 and ends it, and 2000 - 1357 = 643 letters remain.
    std::vector<std::string> lines = convert(std::string(2000, 'A'));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1357u);
    EXPECT_EQ(lines[1].size(), 643u);

    // Two-byte glyphs of 20: the 68th passes 1356 (68 x 20 = 1360).
    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "\x88\x9F";
    lines = convert(wide);
    ASSERT_EQ(lines.size(), 2u);
    // Sizes are in bytes, two per character: 68 characters make 136 and the other 32 make 64.
    EXPECT_EQ(lines[0].size(), 136u);
    EXPECT_EQ(lines[1].size(), 64u);
}

TEST_F(VxLogConvert, IconsAddNoWidthAndALineFullOfThemEndsBeforeItsBufferWould)
{
    // 600 icons of 9 bytes: 455 fit the 4095 bytes of a line, never a part of one.
    std::string text;
    // Each entity becomes the nine bytes of #Icon[21]. As icons have no width, only the line
    // buffer can end the line: 455 x 9 = 4095 fills it exactly, and 145 icons go to the second
    // line.
    for (int i = 0; i < 600; ++i)
        text += "&#174;";
    const std::vector<std::string> lines = convert(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 455u * 9);
    EXPECT_EQ(lines[1].size(), 145u * 9);
    // A split icon would leave a fragment at the start of the second line.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("#Icon[21]#Icon[21]"), 0u);
}

TEST_F(VxLogConvert, WithoutWindowFont0NothingIsAdded)
{
    // TearDown uninstalls the same slot again after this.
    wndFontUninstall(0);
    EXPECT_EQ(VxLogAddConverted("AB", log_.get()), -1);
    EXPECT_EQ(VxOnlineShopUtf8("AB", log_.get()), -1);
    EXPECT_EQ(log_->count, 0);
}

TEST_F(VxLogConvert, Utf8TextIsConvertedToCodePage932First)
{
    // U+4E9C is 0x889F in code page 932.
    EXPECT_EQ(VxOnlineShopUtf8("A\xE4\xBA\x9C<br>B", log_.get()), 1);
    EXPECT_EQ(linesOf(log_.get()), (std::vector<std::string>{"A\x88\x9F", "B"}));
    EXPECT_EQ(VxOnlineShopUtf8(nullptr, log_.get()), -1);
}

} // namespace
