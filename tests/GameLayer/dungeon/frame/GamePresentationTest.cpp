// The booted game's presentation port: lines reach the text log formatted by
// the log's own formatter from the arguments, sound effects reach the sound
// layer (its effects: EffectsFrameTest.cpp), and a recorder installed over
// the port gives it back.
#include "BootedGame.h"

#include <string>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/GamePresentation.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/sound/Multimedia.h"
#include "support/PresentationRecorder.h"

namespace {

using namespace bootedgame;
using testsupport::PresentationRecorder;

// The texts and the effect cue sheet go into the boot archives before the game starts.
const bool g_portFixture = [] {
    GameOptions& options = gameOptions();
    options.texts[1000] = "%s found %d gold";
    options.texts[1001] = "%s picked up %s";
    options.texts[1002] = "a potion";
    options.texts[1003] = "%n%s%x%d%s";
    options.texts[1004] = "%d damage#nand more";
    options.files.push_back({2, "vorlanth/sound/se/SE.acb", testsupport::patternedBytes(1000, 1)});
    return true;
}();

class GamePresentationTest : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_portFixture);
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
    }
    // New lines enter at the end of the log, so the newest is its last entry.
    static std::string newestLine() { return textLogState().log[kTextLogEntries - 1]; }
    static bool effectPlaying(int bank, int cue)
    {
        // The check does not depend on which handle the play took, so the search covers them all;
        // a place that gives null is passed over.
        for (int i = 0; i < kMmEffectHandles; ++i) {
            const mmHandle* handle = mmGetHandle(MmKind::Effect, i);
            if (handle != nullptr && handle->inUse && handle->bank == bank && handle->cue == cue)
                return true;
        }
        return false;
    }
};

TEST_F(GamePresentationTest, TheBootInstallsThePortAndARecorderGivesItBack)
{
    EXPECT_EQ(&presentation(), &gamePresentation());
    {
        // The inner scope ends the recorder's life, and its destructor puts back the port that was
        // installed before.
        PresentationRecorder shown;
        EXPECT_EQ(&presentation(), &shown);
    }
    EXPECT_EQ(&presentation(), &gamePresentation());
}

TEST_F(GamePresentationTest, ALineIsItsTextFilledFromTheArgumentsNeverAPrintfFormat)
{
    struct Case {
        const char* what;
        int text;
        std::vector<LogArg> args;
        const char* line;
    };
    // Arguments fill %s and %d in order, whatever their type. In text 1003 the one argument goes
    // to the first %s; %n and %x are copied as they stand, and the %d and the last %s find no
    // argument and write nothing, which gives %nAldo%x. A real printf would take %n as an address
    // to write to.
    const Case cases[] = {
        {"a name and a number", 1000, {std::string("Aldo"), std::int64_t{1234}}, "Aldo found 1234 gold"},
        {"a system text as an argument", 1001, {std::string("Aldo"), SystemTextRef{1002}}, "Aldo picked up a potion"},
        {"a 64-bit number", 1004, {std::int64_t{12345678901}}, "12345678901 damage#nand more"},
        {"a number where a text goes", 1001, {std::int64_t{7}, std::string("x")}, "7 picked up x"},
        {"other conversions stay; missing arguments write nothing", 1003, {std::string("Aldo")}, "%nAldo%x"},
        {"more arguments than the text takes", 1002, {std::string("unused")}, "a potion"},
    };
    for (const Case& c : cases) {
        presentation().textLogLine(c.text, c.args);
        EXPECT_EQ(newestLine(), c.line) << c.what;
    }
    // This takes the format itself instead of a text number, with the same filling: the reference
    // to text 1002 becomes "a potion".
    presentation().textLogFormatLine("%s %s!", {std::string("Aldo"), SystemTextRef{1002}});
    EXPECT_EQ(newestLine(), "Aldo a potion!");
    presentation().textLogEmptyLine();
    EXPECT_EQ(newestLine(), "");
    // A text the table does not hold writes no line.
    presentation().textLogLine(1001, {std::string("Aldo"), std::string("it")});
    // Text 5000 is not in the table. The line written just before differs from the empty one, so
    // finding it still the newest shows that nothing was added.
    presentation().textLogLine(5000, {});
    EXPECT_EQ(newestLine(), "Aldo picked up it");
}

TEST_F(GamePresentationTest, ASoundEffectReachesTheSoundLayer)
{
    ASSERT_TRUE(framesUntil([] { return mmIsAcbLoaded(1); }));
    // Asked before the play, so that the handle found afterwards is known to come from it.
    EXPECT_FALSE(effectPlaying(1, 4));
    presentation().sndPlaySe(4);
    EXPECT_TRUE(effectPlaying(1, 4));
}

} // namespace
