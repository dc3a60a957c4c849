// The end of a cycle in the real frame loop: the game-over scene, the final
// save with the items and companions it carries over, and the mode select
// that builds the next cycle with its kept progress flags.
#include "RoadGame.h"

#include "FrameCapture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/front/ClearGameMode.h"
#include "GameLayer/front/GameOver.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ChrTableWriters.h"
#include "support/HoldingEntries.h"
#include "support/ItemTableWriter.h"
#include "support/TuningParamTable.h"
#include "support/image/ImageTest.h"

using namespace roadgame;

namespace {

using testsupport::Entries;
using testsupport::entries;

// Both ability numbers index the 20 linked records filled in SetUp. Only the first one's item is
// expected to be carried over, so the second serves as the counterexample.
constexpr std::uint8_t kAbilityOfCarriedItem = 12; // linked to item 296
constexpr std::uint8_t kAbilityOfOtherItem = 13;   // linked to item 150
// The lowest companion kind that leaves the party in the final save: of the kinds used below, 3
// stays, 6 and 8 go. The code under test gets it as a float through parameter 329.
constexpr int kFirstCarriedKind = 5;               // tuning parameter 329

// A small world: 340 plain item definitions, twelve support kinds, the two
// linked items, tuning parameter 329, and a player whose weapon holds the
// abilities asked for.
class CycleEnd : public RoadTest {
protected:
    // The base set-up runs first, then the tables, and the boxes and stocks are emptied last, so
    // that the exact entry lists compared in the tests hold only what each test put in.
    void SetUp() override
    {
        RoadTest::SetUp();
        ASSERT_TRUE(loadPlainItems());
        const std::vector<std::uint8_t> supports = testsupport::supRecords(std::vector<testsupport::SupRecordFields>(12));
        ASSERT_TRUE(chrLoadSupRecords(supports.data(), supports.size()));
        // Record i first gets item 100 + i, so abilities 12 and 13 would point to items 112 and
        // 113 until the two lines after the loop replace them.
        std::vector<testsupport::LinkedItemFields> linked(20);
        for (std::uint16_t i = 0; i < linked.size(); ++i)
            linked[i] = {i, static_cast<std::uint16_t>(100 + i)};
        linked[kAbilityOfCarriedItem].itemId = kCarriedAbilityItem;
        linked[kAbilityOfOtherItem].itemId = 150;
        const std::vector<std::uint8_t> links = testsupport::linkedItems(linked);
        ASSERT_TRUE(chrLoadLinkedItems(links.data(), links.size()));
        ASSERT_TRUE(testsupport::loadTuningParams({{280, 30.0f}, {329, static_cast<float>(kFirstCarriedKind)}}));
        for (ItemBox* box : {itemGetBag(), itemGetStorage()})
            box->Clear();
        optChrGetPartyStock()->Clear();
        optChrGetOwnedStock()->Clear();
    }
    void TearDown() override
    {
        linkedItemsClear();
        RoadTest::TearDown();
    }
    // Overwrites every ability slot of the player's weapon: {12, 13, 12} fills slots 0 to 2 and
    // zeroes the rest, and an empty list clears them all, so nothing stays from an earlier case.
    // Abilities beyond kAbilitySlots are dropped.
    static void setWeaponAbilities(const std::vector<std::uint16_t>& abilities)
    {
        ItemRecord& weapon = chrGetPlayer()->GetWeapon();
        for (int slot = 0; slot < ItemRecord::kAbilitySlots; ++slot)
            weapon.abilities[slot] = slot < static_cast<int>(abilities.size()) ? abilities[slot] : 0;
    }
};

// ---- the game over ------------------------------------------------------------------------------

TEST_F(CycleEnd, TheGameOverPlaysItsEventIgnoresKeysForAHundredStillFramesThenGoesToTheFinalSave)
{
    // Part 86 is the final save; without an entry it does not start its questions here, and the
    // test can simply see that it was reached.
    partRegisterEntry(86, nullptr);
    for (const int clearState : {0, 1}) {
        SCOPED_TRACE(clearState == 1 ? "cleared" : "not cleared");
        progSetClearState(clearState);
        // The mark and flag 228 start opposite to what the uncleared pass expects at the end (mark
        // 1, flag 0), so both changes must come from this game over.
        progSetGameOverMark(0);
        progSetFlag(228);
        // The kind comes back as the second number of the started event, {9, 2}.
        setGameOverKind(2);
        startedEvents().clear();
        // The event calls a scene of 30 frames.
        partShift(75, 0, nullptr);
        frames(4);
        EXPECT_EQ(startedEvents(), (Events{{9, 2}}));
        EXPECT_EQ(gameOverGetWork()->step.state, kGameOverRunEvent);

        ASSERT_TRUE(framesUntil([] { return gameOverGetWork()->stillFrames > 0; })) << "the panel's fade ran out";
        // Two different keys are pressed inside the delay, and the one check after them covers
        // both: neither may leave a close request behind.
        press({kUsageReturn});
        frames(40);
        press({kUsageBackspace});
        EXPECT_EQ(gameOverGetWork()->closeRequest, 0) << "within the first 100 still frames";
        ASSERT_TRUE(framesUntil([] { return gameOverGetWork()->stillFrames >= kGameOverInputDelay; }));
        press({kUsageReturn});
        ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 86; }));
        // Only a game over without a clear leaves the mark; flag 228 goes in both passes.
        EXPECT_EQ(progGetGameOverMark(), clearState == 1 ? 0 : 1);
        EXPECT_EQ(progTestFlag(228), 0);
    }
}

// ---- the final save -------------------------------------------------------------------------------

struct CarryCase {
    const char* name;
    std::vector<std::uint16_t> weaponAbilities;
    // Each kind listed is added with a count of one, in this order; the stocks are expected back
    // sorted by kind.
    std::vector<int> party;
    Entries ownedBefore;
    // Expected after the carry-over; the storage is empty before it.
    Entries storage;
    Entries partyAfter;
    Entries ownedAfter;
};

TEST_F(CycleEnd, TheFinalSaveCarriesTheWeaponsLinkedItemsAndTheLaterCompanionsWhereThereIsRoom)
{
    // Ability 12 in two slots gives two of item 296, while ability 13 gives no item 150. From the
    // party {8, 3, 6}, kind 3 is below 5 and stays; 6 and 8 join the 9 already owned. In the last
    // case 99 of kind 8 leave no room for another, yet kind 6 still moves: one refusal does not
    // stop the rest.
    const std::vector<CarryCase> cases = {
        {"two abilities of the carried item, one of another",
         {kAbilityOfCarriedItem, kAbilityOfOtherItem, kAbilityOfCarriedItem}, {}, {}, {{296, 2}}, {}, {}},
        {"companions from kind 5 on move to the owned stock, sorted",
         {}, {8, 3, 6}, {{9, 1}}, {}, {{3, 1}}, {{6, 1}, {8, 1}, {9, 1}}},
        {"a kind the owned stock cannot take stays in the party",
         {}, {8, 6}, {{8, 99}}, {}, {{8, 1}}, {{6, 1}, {8, 99}}},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.name);
        itemGetStorage()->Clear();
        optChrGetPartyStock()->Clear();
        optChrGetOwnedStock()->Clear();
        // Also needed for the cases with an empty list, or the first case's abilities would put
        // items into their storage.
        setWeaponAbilities(c.weaponAbilities);
        for (int kind : c.party)
            ASSERT_TRUE(optChrGetPartyStock()->Add(kind, 1));
        for (const auto& [kind, count] : c.ownedBefore)
            ASSERT_TRUE(optChrGetOwnedStock()->Add(kind, count));
        finalSaveCarryOver();
        EXPECT_EQ(entries(*itemGetStorage()), c.storage);
        EXPECT_EQ(entries(*optChrGetPartyStock()), c.partyAfter);
        EXPECT_EQ(entries(*optChrGetOwnedStock()), c.ownedAfter);
    }
}

TEST_F(CycleEnd, TheFinalSaveAsksAgainAfterTwoNoesAndSavesAGameClearSaveAfterAFailedOne)
{
    // One slot only, so each carry-over adds exactly one of item 296 and the storage count at the
    // end tells how often it ran.
    setWeaponAbilities({kAbilityOfCarriedItem});
    progSetClearState(1);
    testsupport::ScriptedFileList::reset({}); // the first save's list stays open
    partShift(86, 0, nullptr);
    EXPECT_EQ(boxText(), "Save the cleared game?");
    ASSERT_TRUE(answer(false));
    EXPECT_EQ(boxText(), "Really not?");
    ASSERT_TRUE(answer(false));
    EXPECT_EQ(boxText(), "Save the cleared game?") << "asked again";
    ASSERT_TRUE(answer(true));

    // While the save runs, the resident background shows dimmed under it.
    ASSERT_TRUE(framesUntil([] { return testsupport::ScriptedFileList::opened == 1; }));
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/front/road", "final_save_dim", 8));
    // Given to the list that is already open, which keeps the save waiting until the picture has
    // been taken.
    testsupport::ScriptedFileList::answers = {-2}; // and is cancelled
    EXPECT_EQ(boxText(), "Back to the title?") << "a failed save leads to the last question";
    // The kind must be back at 0 on the failed path too, not just after a successful save.
    EXPECT_EQ(progGetSaveKind(), 0);
    // A no here does not end the part: it leads round to the first question, where the second save
    // begins.
    ASSERT_TRUE(answer(false));

    testsupport::ScriptedFileList::reset({-1, 3});
    EXPECT_EQ(boxText(), "Save the cleared game?");
    ASSERT_TRUE(answer(true));
    EXPECT_EQ(boxText(), "Back to the title?");
    EXPECT_EQ(testsupport::ScriptedFileList::openedAsSave, 1);
    EXPECT_EQ(smpGetResult(), 0);
    // Reads the kind out of the progress block inside the built record, not from the running game,
    // whose own kind is checked next.
    EXPECT_EQ(progGetSaveKindOf(saveRecord() + kSaveProgressAt), 2)
        << "the record was built as a game-clear save";
    EXPECT_EQ(progGetSaveKind(), 0) << "and the game's own kind put back";
    // The storage is not emptied between the saves: the cancelled one added the first piece and
    // the successful one the second, 1 + 1 = 2.
    EXPECT_EQ(entries(*itemGetStorage()), (Entries{{296, 2}})) << "carried once per save";
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartPreTitle; }));
}

// ---- the mode select and the new cycle ------------------------------------------------------------

TEST_F(CycleEnd, AGameOverClearWithoutAchievementElevenBuildsAModeTwoCycleWithoutAChoice)
{
    // Part 84 follows the mode select; with no entry it does nothing that could disturb the
    // checks.
    partRegisterEntry(84, nullptr);
    progSetClearState(1);
    progSetGameOverMark(1);
    partShift(87, 0, nullptr);
    frame();
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 84; }));
    EXPECT_EQ(progGetClearState(), 2);
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr);
    EXPECT_EQ(clearModeGetWork(), nullptr);
}

TEST_F(CycleEnd, TheModeSelectTakesThePadAndThePointerAndConfirmsTheChoice)
{
    partRegisterEntry(84, nullptr);
    progSetClearState(1);
    // This achievement is the one difference in set-up from the test before, and it is what brings
    // up the choice.
    progSetAchievement(11);
    progSetGameOverMark(1);
    partShift(87, 0, nullptr);
    // The work exists before its layout does, so both are awaited, the work first because the
    // layout is read through it.
    ASSERT_TRUE(framesUntil([] { return clearModeGetWork() != nullptr && clearModeGetWork()->layout != nullptr; }));
    TiLayout* layout = clearModeGetWork()->layout;
    frames(3);
    press({kUsageDown});
    frame();
    // The layout names its rows from 1 while the cursor counts from 0: part "1" is row 0 and part
    // "2" is row 1. One step down must therefore hide the marks of "1" and show those of "2".
    EXPECT_NE(tiIsPartHidden(tiFindLayoutSubPart(layout, "1", "base_select")), 0);
    EXPECT_NE(tiIsPartHidden(tiFindLayoutSubPart(layout, "1", "cursor")), 0);
    EXPECT_EQ(tiIsPartHidden(tiFindLayoutSubPart(layout, "2", "base_select")), 0);
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "Start from the events?") << "row 1: mode 1";
    ASSERT_TRUE(answer(false));
    frame();
    EXPECT_EQ(clearModeGetWork()->step.state, kClearModeChoose);

    // The pointer: hovering row 0 moves the cursor with a sound, a click decides.
    const std::int32_t* row = kModeSelectRows[0];
    // A row is given as left, top, width and height, so this is its centre.
    const float x = static_cast<float>(row[0] + row[2] / 2), y = static_cast<float>(row[1] + row[3] / 2);
    sounds().clear();
    pointTo(x, y);
    // A second position in the same row must add no sound: only the cursor's change from row 1 to
    // row 0 is heard.
    pointTo(x + 4, y);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{2}));
    click(x, y);
    // The list was not cleared after the hover, so its 2 still stands before the click's 1.
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(boxText(), "Carry everything over?") << "row 0: mode 2";
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 84; }));
    EXPECT_EQ(progGetClearState(), 2);
    EXPECT_EQ(clearModeGetWork(), nullptr);
}

struct CycleCase {
    const char* name;
    int mode;
    std::vector<int> flagsBefore;
    std::vector<int> flagsAfter;    // set after the build
    // Holds flags that were set and must be dropped as well as flags that were never set and must
    // not appear.
    std::vector<int> clearedAfter;  // clear after the build
    // The complete list for characters 2 to 11: one that is missing here must not have joined.
    std::vector<int> joinedAfter;   // joined bits
};

TEST_F(CycleEnd, ANewCycleKeepsItsKeptFlagsJoinsTheMetPartnersAndTakesWhatItsModeCarries)
{
    // Mode 2 keeps twelve of its fifteen flags and drops 55, 100 and 216, the last right beside
    // the kept 215. Mode 1 keeps 300 and 15, drops 60, and the build itself sets 22, 61, 323, 324,
    // 325 and 357.
    const std::vector<CycleCase> cases = {
        {"mode 2", 2, {207, 215, 233, 304, 305, 367, 376, 463, 469, 478, 490, 496, 55, 100, 216},
         {207, 215, 233, 304, 305, 367, 376, 463, 469, 478, 490, 496}, {100, 216, 206, 15, 22, 55},
         {2, 3, 5, 6}},
        {"mode 1", 1, {60, 300, 15}, {300, 15, 22, 61, 323, 324, 325, 357}, {60, 301, 496}, {3, 5, 6, 11}},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, flags built by the first case could pass for results of the second.
        progReset();
        progSetAchievement(4);
        for (int flag : c.flagsBefore)
            progSetFlag(flag);
        // The carry-over block holds money 1234.
        const std::uint64_t money = 1234;
        // Must be in place before the build, which reads the money from here in mode 2 only.
        std::memcpy(saveRecord() + kCarryBlockAt + 48, &money, sizeof money);
        // A value unlike the carried 1234, so a counter left untouched by the mode 2 build would
        // show.
        getMoneyCounter()->Set(77);

        clearModeBuildCycle(c.mode);
        EXPECT_EQ(progGetClearState(), c.mode);
        for (int flag : c.flagsAfter)
            EXPECT_NE(progTestFlag(flag), 0) << "flag " << flag;
        for (int flag : c.clearedAfter)
            EXPECT_EQ(progTestFlag(flag), 0) << "flag " << flag;
        for (int character = 2; character <= 11; ++character) {
            const bool joined = std::find(c.joinedAfter.begin(), c.joinedAfter.end(), character) != c.joinedAfter.end();
            EXPECT_EQ(progTestCharaBit(character) != 0, joined) << "character " << character;
        }
        EXPECT_NE(progTestAchievement(4), 0) << "carried over by the progress record";
        // Mode 1 starts with the amount in parameter 206 instead; the cast drops any fraction, as
        // 30.9 would become 30.
        EXPECT_EQ(getMoneyCounter()->GetAmount(), c.mode == 2 ? 1234 : static_cast<std::int64_t>(paramGetFloat(206)));
    }
}

} // namespace
