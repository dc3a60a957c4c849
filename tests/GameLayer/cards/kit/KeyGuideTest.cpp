// The key guide record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/window/KeyGuide.h"

namespace {

// Drives the single global key guide through its free functions and reads the results from the
// live record. Each test starts with keyGuideInit and ends with keyGuideTerm, so requests, flags
// and prefix do not leak from one test to the next. A failed init ends SetUp with a fatal failure,
// which keeps the test body from running. The guide() helper dereferences the global pointer, so
// it must not be used after a test has called keyGuideTerm itself.
class KeyGuideTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GameMemory::init(); } // -1 once an earlier test made the heaps
    void SetUp() override
    {
        keyGuideInit();
        ASSERT_NE(keyGuideGet(), nullptr);
    }
    void TearDown() override { keyGuideTerm(); }
    static const KeyGuide& guide() { return *keyGuideGet(); }
    // Entry 37 is bit 5 of word 1, since 37 / 32 = 1 and 37 % 32 = 5.
    static bool requested(int entry) { return (guide().requests[entry / 32] >> (entry % 32)) & 1u; }
};

TEST_F(KeyGuideTest, RequestsSetTheirBitAndShowTheGuideBelowFiveHundredTwelve)
{
    keyGuideHide();
    ASSERT_TRUE(guide().flags & kKeyGuideHidden);
    const KeyGuide before = guide();
    // The returned mask comes from the low five bits even when the entry is refused: 600 % 32 is
    // 24, and -1 has all five set, giving 31.
    EXPECT_EQ(keyGuideRequest(600), 1u << 24);
    EXPECT_EQ(keyGuideRequest(-1), 1u << 31);
    EXPECT_EQ(std::memcmp(&before, &guide(), sizeof before), 0) << "entries outside 0-511 change nothing";

    EXPECT_EQ(keyGuideRequest(37), 1u << 5);
    EXPECT_TRUE(requested(37));
    EXPECT_EQ(keyGuideRequest(511), 1u << 31);
    EXPECT_TRUE(requested(511));
    EXPECT_FALSE(guide().flags & kKeyGuideHidden) << "a request shows a hidden guide";
    EXPECT_EQ(guide().window, nullptr);
    EXPECT_EQ(guide().line[0], '\0');
}

TEST_F(KeyGuideTest, ShowHideAndLayoutResetRequestsAndPrefix)
{
    struct Case {
        const char* name;
        void (*call)();
        bool hidden;
        float width;
    };
    // All rows run on one guide, so the narrow row follows the wide one.
    const Case cases[] = {{"show", keyGuideShow, false, 960},
                          {"hide", keyGuideHide, true, 960},
                          {"wide", [] { keyGuideSetLayout(1); }, false, 1920},
                          {"narrow", [] { keyGuideSetLayout(0); }, false, 960}};
    for (const Case& c : cases) {
        keyGuideShow();
        keyGuideRequest(3);
        keyGuideSetPrefix("Menu");
        c.call();
        EXPECT_FALSE(requested(3)) << c.name;
        EXPECT_EQ(guide().prefix[0], '\0') << c.name;
        // Masking both bits checks two things at once: the prefix bit is gone and a rebuild is
        // pending.
        EXPECT_EQ(guide().flags & (kKeyGuidePrefixSet | kKeyGuideRebuild), kKeyGuideRebuild) << c.name;
        EXPECT_EQ((guide().flags & kKeyGuideHidden) != 0, c.hidden) << c.name;
        EXPECT_EQ(guide().w, c.width) << c.name;
    }
}

TEST_F(KeyGuideTest, ThePrefixIsCutToFitAndAnEmptyOneClearsIt)
{
    keyGuideSetPrefix("Deck");
    EXPECT_STREQ(guide().prefix, "Deck");
    EXPECT_EQ(guide().flags & (kKeyGuidePrefixSet | kKeyGuideRebuild), kKeyGuidePrefixSet | kKeyGuideRebuild);

    const std::string longText(700, 'k');
    keyGuideSetPrefix(longText.c_str());
    EXPECT_EQ(std::string(guide().prefix), std::string(511, 'k'));

    // The cast gives both list elements the type const char*; a bare nullptr would stop the list's
    // type from being deduced.
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        keyGuideSetPrefix("Deck");
        keyGuideSetPrefix(empty);
        EXPECT_EQ(guide().prefix[0], '\0');
        EXPECT_EQ(guide().flags & (kKeyGuidePrefixSet | kKeyGuideRebuild), kKeyGuideRebuild);
    }
}

TEST_F(KeyGuideTest, AnAbsentGuideIgnoresEveryCall)
{
    keyGuideTerm();
    ASSERT_EQ(keyGuideGet(), nullptr);
    EXPECT_EQ(keyGuideRequest(5), 1u << 5);
    keyGuideShow();
    keyGuideHide();
    keyGuideSetLayout(1);
    keyGuideSetPrefix("x");
    keyGuideClearPrefix();
    keyGuideTerm();
    EXPECT_EQ(keyGuideGet(), nullptr);
    // TearDown releases this second guide.
    keyGuideInit();
    EXPECT_NE(keyGuideGet(), nullptr) << "a later init makes the guide";
}

} // namespace
