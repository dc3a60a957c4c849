// Whole battles of two NPCs on headless services: every seed ends, each
// road to the end is reached, and a seed replays its transcript exactly.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/system/database/DataBaseFixture.h"
#include "support/HeadlessBattle.h"
#include "support/HeadlessBattleTables.h"

namespace {

using testsupport::HeadlessBattleOptions;
using testsupport::HeadlessBattleReport;
using testsupport::runHeadlessNpcBattle;

class HeadlessBattleTest : public dbtest::DataBaseTest {
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the tables would be loaded onto a database that failed to start.
        if (HasFatalFailure())
            return;
        setUpWith(testsupport::headlessBattleTables());
    }
    // Plays one battle to its end from a given seed and hands back the report. The transcript can
    // be switched off, as the two hundred battle test does because it reads only the result
    // fields.
    static HeadlessBattleReport run(std::uint32_t a, std::uint32_t b, std::uint32_t seed, bool transcript = true)
    {
        HeadlessBattleOptions options;
        options.seed = seed;
        options.transcript = transcript;
        return runHeadlessNpcBattle(a, b, options);
    }
};

TEST_F(HeadlessBattleTest, TwoHundredSeedsEndByEveryRoad)
{
    struct Pair {
        std::uint32_t a, b;
        const char* what;
        int seeds;
    };
    // Each pair is set up for a different way to finish. The checks after the loop name the pairs
    // by their position here, so reordering these rows means changing those indexes as well.
    const Pair pairs[] = {
        {testsupport::kHeadlessNorth, testsupport::kHeadlessSouth, "full decks", 50},
        {testsupport::kHeadlessShort, testsupport::kHeadlessShort, "short decks", 50},
        {testsupport::kHeadlessShortByLife, testsupport::kHeadlessShortByLife, "short decks, flag 3", 50},
        {testsupport::kHeadlessRefill, testsupport::kHeadlessRefill, "short decks, flag 4", 50},
    };
    int lifeOut[4] = {}, emptyDeck[4] = {}, byLife[4] = {}, maxTurns[4] = {};
    // The seed runs on across the pairs instead of starting again: 1-50 for the first, 51-100 for
    // the second, up to 200 for the last.
    std::uint32_t seed = 1;
    for (int i = 0; i < 4; ++i) {
        for (int n = 0; n < pairs[i].seeds; ++n, ++seed) {
            const HeadlessBattleReport r = run(pairs[i].a, pairs[i].b, seed, false);
            // The first battle that does not finish stops the test, and the message names the pair
            // and the seed needed to play it again.
            ASSERT_TRUE(r.finished) << pairs[i].what << ", seed " << seed << " ran " << r.frames << " frames";
            ASSERT_NE(r.resultCode, 0u) << pairs[i].what << ", seed " << seed;
            lifeOut[i] += r.resultReason == kBattleReasonLifeOut ? 1 : 0;
            // An empty deck: decided against the drawer, or by lives under flag 3.
            emptyDeck[i] += r.resultReason == kBattleReasonByLife && r.resultCode == kBattleResultDecided ? 1 : 0;
            // This counts each battle decided by life or by an empty deck, with any result code.
            // The emptyDeck count above is the part of these that also ended as decided, so it
            // cannot be larger.
            byLife[i] += r.resultReason == kBattleReasonByLife ? 1 : 0;
            maxTurns[i] = std::max(maxTurns[i], static_cast<int>(r.turns));
        }
    }
    EXPECT_GT(lifeOut[0], 0) << "a life reaches 0";
    // All 50 battles of this pair have to end this way, while the checks on lifeOut and emptyDeck
    // ask for just one.
    EXPECT_EQ(byLife[1], 50) << "six cards run out before nine lives";
    EXPECT_EQ(byLife[2], 50);
    EXPECT_GT(emptyDeck[1], 0);
    // The refilled decks outlast the short ones: the discard pile came back.
    EXPECT_GT(maxTurns[3], maxTurns[1]);
    // The spread is printed for the reader and has no effect on whether the test passes.
    std::printf("life 0: %d %d %d %d; empty deck: %d %d %d %d; turns at most %d %d %d %d\n", lifeOut[0], lifeOut[1],
                lifeOut[2], lifeOut[3], emptyDeck[0], emptyDeck[1], emptyDeck[2], emptyDeck[3], maxTurns[0],
                maxTurns[1], maxTurns[2], maxTurns[3]);
}

// The golden transcripts: VORLANTH_UPDATE_GOLDEN=1 rewrites them.
std::filesystem::path goldenPath(std::uint32_t seed)
{
    // Without the variable the path starts at the working directory, so the tests then have to run
    // from the source root to find the golden files.
    const char* source = std::getenv("VORLANTH_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "tests" / "GameLayer" / "cards" / "battle" /
           "golden" / ("battle_seed" + std::to_string(seed) + ".txt");
}

TEST_F(HeadlessBattleTest, ASeedReplaysItsTranscriptByteForByte)
{
    for (std::uint32_t seed : {11u, 12u, 13u}) {
        const HeadlessBattleReport first = run(testsupport::kHeadlessNorth, testsupport::kHeadlessSouth, seed);
        // The second run in the same process would differ if the first battle left any state
        // behind that the next one reads. The golden file below compares against an earlier run of
        // the program instead.
        const HeadlessBattleReport again = run(testsupport::kHeadlessNorth, testsupport::kHeadlessSouth, seed);
        ASSERT_TRUE(first.finished);
        EXPECT_EQ(first.transcript, again.transcript) << "seed " << seed;
        const std::filesystem::path path = goldenPath(seed);
        const char* update = std::getenv("VORLANTH_UPDATE_GOLDEN");
        // In update mode the file is written and the comparison skipped, so such a run proves only
        // that the two battles above agree.
        if (update != nullptr && *update == '1') {
            std::ofstream(path, std::ios::binary) << first.transcript;
            continue;
        }
        // Reading and writing are both binary, so line ends are not translated on Windows and the
        // comparison stays exact to the byte.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path;
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(first.transcript, golden.str()) << "seed " << seed;
    }
    // Two seeds have to give different battles. If the seed were ignored, the replay checks above
    // would still hold.
    EXPECT_NE(run(testsupport::kHeadlessNorth, testsupport::kHeadlessSouth, 11).transcript,
              run(testsupport::kHeadlessNorth, testsupport::kHeadlessSouth, 12).transcript);
}

TEST_F(HeadlessBattleTest, AFrameCapEndsARunawayBattleAsUnfinished)
{
    HeadlessBattleOptions options;
    options.seed = 5;
    // The cap is far too short for full decks to finish, so the run has to stop at exactly 300
    // frames and say so in its transcript.
    options.frameCap = 300;
    const HeadlessBattleReport r = runHeadlessNpcBattle(testsupport::kHeadlessNorth, testsupport::kHeadlessSouth, options);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.frames, 300u);
    EXPECT_NE(r.transcript.find("unfinished"), std::string::npos);
    EXPECT_EQ(batGetMainData(), nullptr) << "the stopped battle is gone";
    // A missing opponent sets nothing up.
    EXPECT_FALSE(runHeadlessNpcBattle(testsupport::kHeadlessNorth, 99, options).finished);
}

} // namespace
