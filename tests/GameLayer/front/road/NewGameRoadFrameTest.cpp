// The new-game road in the real frame loop: the language question, the
// opening event's choice of the next part, the closing event, the restart
// part, the first save, and what choosing a character does to the game.
#include "RoadGame.h"

#include <cstring>
#include <utility>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/front/GameOver.h"
#include "GameLayer/front/NewGameRoad.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/PartnerRoster.h"
#include "GameLayer/system/SaveRequest.h"

using namespace roadgame;

namespace {

// The part is run twice on one game. The shift waits until the current part is 84, so the stored
// option is read after the question's road has ended.
TEST_F(RoadTest, TheLanguageQuestionStoresTheAnswerAsOptionZeroAndGoesOnToThePrologue)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // The option starts at the opposite of the expected value, so an answer that stored
        // nothing would fail: for yes it starts at 0 and must end at 1.
        progSetOption(0, yes ? 0 : 1);
        partShift(89, 0, nullptr);
        EXPECT_EQ(boxText(), kLanguageQuestion);
        ASSERT_TRUE(answer(yes));
        ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 84; }));
        EXPECT_EQ(progGetOption(0), yes ? 1 : 0);
    }
}

// The opening event's choice, with parts 75, 77 and 78 starting nothing.
struct OpeningCase {
    const char* name;
    std::vector<int> flags;                    // progress flags set before
    std::vector<std::pair<int, int>> charaFlags; // (character, byte) set before
    int clearState;
    std::vector<int> joined; // joined bits set before
    // When false, the test starts kHoldingEvent first, so the runner is taken when part 76 asks
    // for event 20.
    bool eventStarts;
    int nextPart;
    std::vector<int> applied; // characters chosen in order; the last is the player
    int gameOverKind;         // 0: not set by the part
};

TEST_F(RoadTest, TheOpeningEventChoosesTheNextPartFromTheFlagsAndTheClearState)
{
    // The expected characters follow from the flags. With 228 and 64 set, flags 350 and 352 choose
    // 5 and then 7. Without 64, flags 56 and 59 are both set but just one partner, 4, is chosen,
    // and for that 3, 5 and 6 must have byte 0 at zero. In the game over 1 row partner 4 is
    // joined, but its zero byte makes it unavailable.
    const std::vector<OpeningCase> cases = {
        {"a new game goes to the select", {}, {}, 0, {}, true, 77, {}, 0},
        {"an event that cannot start is passed over", {}, {}, 0, {}, false, 77, {}, 0},
        {"flag 227: the opening game over", {227}, {}, 0, {}, true, 75, {}, 2},
        {"picked in the event, flag 64: each flagged pair", {228, 64, 350, 352}, {}, 0, {}, true, 78, {5, 7}, 0},
        {"picked without 64 and none of 3, 5, 6: the first flagged partner",
         {228, 56, 59}, {{3, 0}, {5, 0}, {6, 0}}, 0, {}, true, 78, {4}, 0},
        {"picked without 64 with 3, 5 and 6 available: the select", {228}, {}, 0, {}, true, 77, {}, 0},
        {"cleared with partner 11 joined alone: 11 is set up", {}, {}, 1, {11}, true, 78, {11}, 0},
        {"cleared with nobody both joined and available: game over 1",
         {}, {{4, 0}}, 1, {4}, true, 75, {}, 1},
        {"cleared with partner 4 joined: the select", {}, {}, 1, {4}, true, 77, {}, 0},
    };
    // With a null entry the road stops at the chosen part, which can then be read as the current
    // one. TearDown registers the front end's parts again.
    for (int part : {75, 77, 78})
        partRegisterEntry(part, nullptr);
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so its reset is repeated for each row. It has to
        // come before the row's flags, bytes and joined bits are written, or it would wipe them.
        progReset();
        newGameSetup();
        stcm2SetSuspendRequest(false);
        frontPlayerMarkUnset();
        startedEvents().clear();
        reqEveClose();
        // An event that cannot start: another one holds the runner.
        if (!c.eventStarts) {
            ASSERT_TRUE(reqEveStart(0, kHoldingEvent));
        }
        // The flag 227 row leaves kind 2 behind; without this the next row, which expects 0, would
        // read it.
        setGameOverKind(0);
        for (int flag : c.flags)
            progSetFlag(flag);
        for (const auto& [character, value] : c.charaFlags)
            progSetCharaFlag(character, value);
        for (int character : c.joined)
            progSetCharaBit(character, true);
        progSetClearState(c.clearState);

        ASSERT_TRUE(runPartUntilShift(76));
        EXPECT_EQ(partGetCurrent(), c.nextPart);
        // This holds in the refused row too: the request names event 20 although event 22 keeps
        // the runner.
        EXPECT_EQ(reqEveGetRequest().kind, 0);
        EXPECT_EQ(reqEveGetRequest().id, 20);
        // The observer adds an entry when it sees a block where the frame before had none. A
        // refused event 20 therefore adds nothing, and the holding event stands alone in the list.
        EXPECT_EQ(startedEvents(), c.eventStarts ? (Events{{0, 20}}) : (Events{{0, kHoldingEvent}}));
        reqEveClose();
        // With {5, 7} both characters must be marked chosen, but the player ends up set up as 7,
        // the last one applied.
        EXPECT_EQ(frontPlayerSetUpAs(), c.applied.empty() ? 0 : c.applied.back());
        for (int character : c.applied)
            EXPECT_EQ(progIsCharaFlagSet(character), 2) << "character " << character << " chosen";
        // The rows that set flag 228 show that the road uses it up; in the others it was never
        // set.
        EXPECT_EQ(progTestFlag(228), 0);
        EXPECT_EQ(getGameOverKind(), c.gameOverKind);
    }
}

TEST_F(RoadTest, ChoosingACharacterClearsItsGrowthAndTheRunCountersAndMarksItChosen)
{
    // Character 5 gets 10 to 15 and character 6 gets 40. The counters below also start above zero,
    // so a value that was not cleared shows.
    for (int j = 0; j < 6; ++j)
        progAddCharaValue(5, j, 10 + j);
    progAddCharaValue(6, 0, 40);
    progAddIdToList(17);
    progSetGrowthWord(3);
    progSetTownGauge(90);
    runSetItemUseCount(4);

    charSelectApply(5);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(progGetCharaValue(5, j), 0) << "value " << j;
    EXPECT_EQ(progGetCharaValue(6, 0), 40) << "only the chosen character's";
    EXPECT_EQ(frontPlayerSetUpAs(), 5);
    EXPECT_EQ(progIsCharaFlagSet(5), 2);
    // Character 6 keeps 1, its state after the new-game set-up; being chosen is what raises the
    // byte to 2.
    EXPECT_EQ(progIsCharaFlagSet(6), 1);
    EXPECT_EQ(progGetIdListCount(), 0);
    EXPECT_EQ(progGetGrowthWord(), 0);
    EXPECT_EQ(progGetTownGauge(), 0);
    EXPECT_EQ(runGetItemUseCount(), 0);
}

TEST_F(RoadTest, InASecondCycleWithEveryPartnerMetTheCarriedTrainingApplies)
{
    PC_CHR* player = chrGetPlayer();
    ASSERT_NE(player, nullptr);
    // Block totals 500, 510, ... 550: a tenth each.
    std::uint8_t* block = saveRecord() + kCarryBlockAt;
    for (int j = 0; j < 6; ++j) {
        const std::uint64_t total = 500 + 10 * static_cast<std::uint64_t>(j);
        std::memcpy(block + 8 * j, &total, sizeof total); // little-endian host
    }
    struct CarryCase {
        const char* name;
        int clearState;
        int unmetCharacter; // its byte 0; 0: every partner met
        bool applies;
    };
    // The second and third rows each break one condition of the first: one partner not met, or a
    // clear state of 1 instead of 2.
    const CarryCase cases[] = {
        {"second cycle, all met", 2, 0, true},
        {"second cycle, partner 9 not met", 2, 9, false},
        {"cleared first cycle", 1, 0, false},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is neither 0 nor one of 50 to 55, so both outcomes prove that the set-up wrote the
        // training.
        for (int j = 0; j < 6; ++j)
            player->SetTraining(j, 7);
        // This also undoes the chosen mark that the previous row left on character 3. An
        // unmetCharacter of 0 matches nobody in 2 to 11, so all of them count as met.
        for (int character = 2; character <= 11; ++character)
            progSetCharaFlag(character, character == c.unmetCharacter ? 0 : 1);
        progSetClearState(c.clearState);
        charSelectApply(3);
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(player->GetTraining(j), c.applies ? 50 + j : 0) << "parameter " << j << ": the set-up clears it";
    }
}

TEST_F(RoadTest, TheClosingEventShowsTheClearNoticeOnceThenEntersTheTown)
{
    // The road stops at the town's entry save, which would go on at once.
    partRegisterEntry(kPartTownEntrySave, nullptr);
    progSetTownLimit(3);
    progSetClearCount(2);
    progSetTownVisits(5);
    partShift(78, 0, nullptr);
    // Five frames fall well inside the 30-frame scene, so the three zeros below show that the part
    // clears the town's counters before its event ends.
    frames(5);
    EXPECT_EQ(partGetCurrent(), 78) << "the event still runs: it plays a scene of 30 frames";
    EXPECT_EQ(startedEvents(), (Events{{0, 21}}));
    EXPECT_EQ(progGetTownLimit(), 0);
    EXPECT_EQ(progGetClearCount(), 0);
    EXPECT_EQ(progGetTownVisits(), 0);
    // No box is answered here, so a notice shown by mistake would hold the road and the wait would
    // fail.
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 69; })) << "no clear data: no notice";

    // With clear data the notice shows once.
    progSetClearState(2);
    partShift(78, 0, nullptr);
    EXPECT_EQ(boxText(), "Clear data found.");
    // Answering no sends Return alone, which is enough to close the notice.
    ASSERT_TRUE(answer(false));
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 69; }));
    EXPECT_NE(progTestFlag(490), 0);
    // Flag 490 is still set from the pass before, so this time the road must reach the town with
    // no key pressed.
    ASSERT_TRUE(runPartUntilShift(78));
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "seen already";
    EXPECT_EQ(partGetCurrent(), 69);
}

TEST_F(RoadTest, TheRestartPartClearsTheLoopValueAndRunsTheRoadFromTheOpeningEvent)
{
    partRegisterEntry(77, nullptr);
    runSetLoopValue(6);
    // Part 79 leads through the opening event to the select, where the null entry stops it; event
    // 20 in the list shows that the road was not cut short.
    partShift(79, 0, nullptr);
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 77; }));
    EXPECT_EQ(runGetLoopValue(), 0);
    EXPECT_EQ(startedEvents(), (Events{{0, 20}}));
}

TEST_F(RoadTest, TheFirstSaveAsksAgainAfterAFailureAndGoesToTheLoadRoadWithTheChosenSlot)
{
    // Both values start away from their expected ends: the failed save must raise the pending mark
    // to 1, and the successful one must replace slot -1.
    progSetAutosavePending(0);
    progSetSaveSlot(-1);
    testsupport::ScriptedFileList::reset({-1, -2});
    partShift(73, 0, nullptr);
    EXPECT_EQ(boxText(), "The game is saved now.");
    ASSERT_TRUE(answer(false));
    EXPECT_EQ(boxText(), "The save failed.") << "a cancelled list is a failed save";
    EXPECT_EQ(progGetAutosavePending(), 1);
    ASSERT_TRUE(answer(false));

    testsupport::ScriptedFileList::reset({-1, 9}); // a slot no other test of the program saves into
    EXPECT_EQ(boxText(), "The game is saved now.") << "asked again";
    ASSERT_TRUE(answer(false));
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() != 73; }))
        << "box open: " << (VxMessageBoxGetWork() != nullptr ? VxMessageBoxGetWork()->message : "none");
    // Part 64 routes on at once; it stays below the part it chose.
    const PartStack* stack = dbGetPartState();
    // The depth is the index of the top entry, so a stack of one part has depth 0. An entry below
    // the top exists from depth 1 on, which is checked before indexing.
    ASSERT_GE(stack->depth, 1);
    EXPECT_EQ(stack->stack[stack->depth - 1], 64);
    // The count starts again with the second reset, so the cancelled list is not in it.
    EXPECT_EQ(testsupport::ScriptedFileList::openedAsSave, 1);
    EXPECT_GE(progGetSaveSlot(), 0);
    EXPECT_EQ(progGetSaveSlot(), smpGetChosenSlot());
}

TEST_F(RoadTest, ASaveThatCannotStartIsAFailedSaveInTheFirstAndTheFinalSave)
{
    {
        SCOPED_TRACE("first save");
        ASSERT_TRUE(holdSaveService());
        partShift(73, 0, nullptr);
        EXPECT_EQ(boxText(), "The game is saved now.");
        ASSERT_TRUE(answer(false));
        EXPECT_EQ(boxText(), "The save failed.");
        // The one list counted is the load list that holds the service.
        EXPECT_EQ(testsupport::ScriptedFileList::opened, 1) << "no save list opened";
        ASSERT_TRUE(answer(false));
        EXPECT_EQ(boxText(), "The game is saved now.") << "asked again";
        // The service is freed while the question still waits, so the next answer can start a
        // save. The new script comes after this because releasing writes its own cancelling answer
        // over the script.
        ASSERT_TRUE(releaseSaveService());
        testsupport::ScriptedFileList::reset({-1, 11}); // a slot no other test of the program saves into
        gameModeSetStartWord(1); // the load road then goes to the town entry, which starts nothing here
        ASSERT_TRUE(answer(false));
        ASSERT_TRUE(framesUntil([] { return partGetCurrent() != 73; }));
        // The start word is put back here because neither SetUp nor TearDown sets it.
        gameModeSetStartWord(0);
        EXPECT_EQ(progGetSaveSlot(), 11);
    }
    {
        SCOPED_TRACE("final save");
        partRegisterEntry(kPartPreTitle, nullptr); // the title would follow
        ASSERT_TRUE(holdSaveService());
        partShift(86, 0, nullptr);
        EXPECT_EQ(boxText(), "Save the cleared game?");
        ASSERT_TRUE(answer(true));
        // Unlike the first save, the final save does not report the failure or ask again; it moves
        // on to its next question.
        EXPECT_EQ(boxText(), "Back to the title?") << "the failed save leads to the last question";
        EXPECT_EQ(testsupport::ScriptedFileList::opened, 1) << "no save list opened";
        EXPECT_EQ(progGetSaveKind(), 0);
        ASSERT_TRUE(releaseSaveService());
        ASSERT_TRUE(answer(true));
        ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartPreTitle; }));
    }
}

} // namespace
