// The training screen in the booted game, opened from the town: status steps
// staged by held keys and the pointer's auto-repeat and taken back, the
// commit with its omoi points and the party sent back over CAP, skill chains
// on the passive and active tabs with the range grids, the tab areas, the
// owned-skill overview and the discard question; each view against its
// picture.
#include "TownGame.h"

#include "FrameCapture.h"

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/training/Strength.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ChrTableWriters.h"
#include "support/GrowthTableWriter.h"

using namespace towngame;

namespace {

constexpr const char* kTrainingFolder = "GameLayer/town/frame";
constexpr int kTrainingTolerance = 16;
constexpr int kTrainingUsageB = 5;          // pad 0x10: confirm
constexpr int kTrainingUsageTab = 43;       // pad 0x20: the overview
constexpr int kTrainingUsageSemicolon = 51; // pad 0x200: the next tab
// Tuning number of the omoi points paid for each committed step. The town's own values do not
// include it, so each test sets it through tuneOmoi before it opens the screen.
constexpr int kTrainingOmoiParam = 22;

// Passive skill 31 (key 31); active chain 41 -> 42 (key 41); skills 50..53
// owned active ones of the overview. Learning rows: 1 skill 31, 2 skill 41,
// 3 skill 42, costs for character 5.
class TrainingScreen : public TownTest {
protected:
    // Replaces the skill, step and learning tables with small ones and then builds a character
    // whose points make each outcome countable by hand. The base SetUp runs first, because it sets
    // the character id that picks the learning costs.
    void SetUp() override
    {
        TownTest::SetUp();
        std::vector<SkillRecordFields> fields(54);
        // List 1 puts a skill on the passive tab and 2 on the active one. Skills with the same key
        // form a chain, in which the prerequisite names the skill replaced: 42 has key 41 and
        // replaces 41. The level is the id's last digit, so 41 is level 1 and 42 level 2.
        auto describe = [&fields](int id, int list, int key, int prerequisite) {
            fields[id].name = "skill " + std::to_string(id);
            fields[id].menu = static_cast<std::uint8_t>(list);
            fields[id].kind = 1;
            fields[id].level = static_cast<std::uint8_t>(id % 10);
            fields[id].icon = static_cast<std::uint8_t>(id % 8 + 1);
            fields[id].abilityKey = static_cast<std::uint16_t>(key);
            fields[id].replacedId = static_cast<std::int16_t>(prerequisite);
        };
        describe(31, 1, 31, 0);
        describe(41, 2, 41, 0);
        describe(42, 2, 41, 41);
        for (int id = 50; id <= 53; ++id)
            describe(id, 2, id, 0);
        skills_ = skillRecords(fields);
        ASSERT_TRUE(skillTable().Load(skills_.data(), skills_.size()));

        // An HP step costs 5 strength and gives 10, while the other seven kinds cost one of the
        // second point and give 1. With 12 strength and 80 HP exactly two HP steps can be paid,
        // ending at 100 HP with 2 strength left.
        std::vector<GrowthRowFields> steps = {{.kind = 1, .bound = 9999, .costs = {5, 0, 0, 0, 0, 0}, .gain = 10}};
        for (std::uint16_t kind = 2; kind <= 8; ++kind)
            steps.push_back({.kind = kind, .bound = 999, .costs = {0, 1, 0, 0, 0, 0}, .gain = 1});
        steps_ = growthRowFile(steps);
        ASSERT_TRUE(growthLoadRows(steps_.data(), static_cast<std::int32_t>(steps_.size())));
        // Four rows leave row 0 blank, so rows are numbered from 1 as in the calls to
        // growthLearnStatus. Costs are kept per character, and only index 5 is filled because the
        // tests play character 5.
        std::vector<LearningRowFields> learning(4);
        learning[1].skill = 31;
        learning[1].costs[5] = {0, 3, 0, 0, 0, 0};
        learning[2].skill = 41;
        learning[2].costs[5] = {0, 0, 4, 0, 0, 0};
        learning[3].skill = 42;
        learning[3].costs[5] = {0, 0, 4, 0, 0, 0};
        learning_ = learningFile(learning);
        ASSERT_TRUE(growthLoadLearnA(learning_.data(), static_cast<std::int32_t>(learning_.size())));

        PC_CHR& player = *chrGetPlayer();
        // Clearing comes first, since it would wipe the skills and values that follow. The four
        // owned skills then take entries 0 to 3, which is id minus 50.
        player.ClearAll();
        player.SetCapacity(CHR_SKILL::kMaxEntries);
        for (std::uint16_t id = 50; id <= 53; ++id)
            ASSERT_TRUE(player.SetEntryById(id - 50, id));
        player.SetBaseMaxHp(80);
        for (int j = 0; j < 6; ++j)
            player.SetTraining(j, 10);
        // Has to follow the loop, which gives 10 to all six kinds of point; the tests count on 12
        // here.
        player.SetStrength(12);
        player.SetOmoi(0, 0);
    }
    void TearDown() override
    {
        // The pointer's place outlasts a test. Left on a row or a tab, it could take part in the
        // next test's screen.
        pointTo(10.0f, 1070.0f); // off every row
        chrGetPlayer()->ClearAll();
        growthClearRows();
        growthClearLearnA();
        // One static byte with a size of 0 empties both the skill and the companion table.
        static const std::uint8_t none = 0;
        skillTable().Load(&none, 0);
        chrLoadSupRecords(&none, 0);
        optChrGetPartyStock()->Clear();
        optChrGetOwnedStock()->Clear();
        TownTest::TearDown();
    }
    // Loads the town's values again with the omoi value added, in place of what SetUp loaded. A
    // failed assertion in here returns only from this helper; the calling test runs on with its
    // failure recorded.
    static void tuneOmoi(float value)
    {
        std::map<int, float> values = townTuning();
        values[kTrainingOmoiParam] = value;
        ASSERT_TRUE(loadTuningParams(values));
    }
    static ::testing::AssertionResult picture(const char* name)
    {
        return framecapture::nextFrameMatches([] { frame(); }, kTrainingFolder, name, kTrainingTolerance);
    }
    static ::testing::AssertionResult openTraining()
    {
        if (!enterTown())
            return ::testing::AssertionFailure() << "no town";
        chooseMainEntry(3);
        // The screen counts as open once its work and layout exist and its opening animation has
        // ended. One more frame then runs, so that a test's first press meets a screen that is
        // already taking input.
        if (!framesUntil([] {
                const StrengthWork* work = strengthGetWork();
                return work != nullptr && work->layout != nullptr && !popupAnimIsBusy(&work->anim);
            }))
            return ::testing::AssertionFailure() << "no training screen";
        frame();
        return ::testing::AssertionSuccess();
    }
    // Base HP with the staged steps counted in: 80 with none and 100 with two. The character's own
    // value changes only at the commit.
    static std::int64_t stagedHp() { return growthGetValue(0, false); }
    std::vector<std::uint8_t> skills_, steps_, learning_;
};

TEST_F(TrainingScreen, StatusStepsStageByHeldKeysAndPointerAndTheCommitPaysAndSendsThePartyBack)
{
    // The value is also above 2147483647, the largest signed 32-bit number.
    tuneOmoi(3.0e9f); // the reward is a 64-bit product: 3e9 x 1 step reaches the omoi cap
    // Companion ids index this table, so two records are needed for id 1. Its cost of 30000 is
    // what the commit later finds to be over the player's CAP.
    std::vector<SupRecordFields> companions(2, SupRecordFields{.capacityCost = 30000});
    std::vector<std::uint8_t> records = supRecords(companions);
    ASSERT_TRUE(chrLoadSupRecords(records.data(), records.size()));
    ASSERT_TRUE(optChrGetPartyStock()->Add(1, 1));
    ASSERT_TRUE(openTraining());
    // Refers to the screen's own work, so it may be read only until the screen closes; after that
    // strengthGetWork is asked again.
    const StrengthWork& work = *strengthGetWork();
    EXPECT_EQ(startedEvents().back(), (std::pair<int, int>{0, 3}));
    EXPECT_EQ(work.tab, kStrengthTabStatus);
    EXPECT_EQ(work.activeView, 1);

    // Decide held: a step per key repeat until strength 12 cannot pay a third 5.
    platform::injectKey(kUsageReturn, true);
    // Far more frames than two steps need, so the points end the repeat and not the release: 12 -
    // 5 - 5 leaves 2, too little for another 5.
    frames(90);
    platform::injectKey(kUsageReturn, false);
    frame();
    EXPECT_EQ(stagedHp(), 100);
    EXPECT_EQ(work.stepCount, 2);
    std::int32_t points[6];
    growthGetPoints(points);
    EXPECT_EQ(points[0], 2);

    press({kUsageSpace}); // 0x4000: one step back
    EXPECT_EQ(stagedHp(), 90);
    EXPECT_EQ(work.stepCount, 1);
    EXPECT_EQ(work.statusStaged, 1);
    EXPECT_TRUE(picture("training_status_staged"));

    // The pointer held on the HP row repeats too.
    pointTo(1300.0f, 360.0f);
    int wx = 0, wy = 0;
    toWindow(1300.0f, 360.0f, &wx, &wy);
    platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
    // One step was taken back, so 7 strength remain and pay for a single step more. However long
    // the button is held, the value ends at 100 again.
    frames(30);
    platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
    frame();
    EXPECT_EQ(stagedHp(), 100);
    press({kUsageSpace});
    press({kUsageSpace});
    EXPECT_EQ(stagedHp(), 80);
    EXPECT_EQ(work.statusStaged, 0) << "back at the character's values nothing is staged";
    // Stages the one step that the commit will write: 80 + 10 = 90 HP and 12 - 5 = 7 strength.
    press({kUsageReturn});
    ASSERT_EQ(work.stepCount, 1);

    press({kTrainingUsageB}); // 0x10: commit
    EXPECT_EQ(boxText(), "<565>");
    ASSERT_TRUE(answer(true));
    EXPECT_EQ(chrGetPlayer()->GetBaseMaxHp(), 90u);
    EXPECT_EQ(chrGetPlayer()->GetStrength(), 7);
    // One step at 3e9 points is held at the cap instead of being stored as it is.
    EXPECT_EQ(chrGetPlayer()->GetOmoi(), CHR_BASE::kMaxOmoi);
    EXPECT_EQ(work.stepCount, 0);
    EXPECT_EQ(boxText(), "<563>") << "30000 of CAP is over the player's";
    EXPECT_EQ(optChrGetPartyStock()->GetLength(), 0);
    // Find gives a position, so 0 means that companion 1 is the first entry of the owned stock: it
    // was moved there from the party and not lost.
    EXPECT_EQ(optChrGetOwnedStock()->Find(1), 0);
    ASSERT_TRUE(answer(true));
    // The commit ends with two boxes in a row, its question and then the CAP notice. Cancel is
    // pressed only once the tab has control again, or the press could go to a box that is still
    // closing.
    ASSERT_TRUE(framesUntil([&work] { return work.state == kStrengthTab; }));

    press({kUsageBackspace}); // nothing staged: no question
    EXPECT_TRUE(framesUntil([] { return strengthGetWork() == nullptr; }));
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr && townState() == kTownStateMainMenu; }));
}

TEST_F(TrainingScreen, SkillChainsStageOnTheirTabsTheOverviewListsOwnedSkillsAndCancelAsks)
{
    tuneOmoi(7.0f);
    ASSERT_TRUE(openTraining());
    const StrengthWork& work = *strengthGetWork();
    press({kTrainingUsageSemicolon});
    ASSERT_EQ(work.tab, kStrengthTabPassive);
    press({kUsageReturn});
    // The argument is a learning row and not a skill id: row 1 teaches skill 31, row 2 skill 41
    // and row 3 skill 42. Status 3 means staged, 0 not staged.
    EXPECT_EQ(growthLearnStatus(1), 3) << "skill 31 staged";
    press({kUsageReturn});
    EXPECT_EQ(work.stepCount, 1) << "an owned or staged skill is refused";

    press({kTrainingUsageSemicolon});
    ASSERT_EQ(work.tab, kStrengthTabActive);
    EXPECT_EQ(work.activeView, 1) << "tab 2 opens on the range grids";
    press({kUsageReturn});
    EXPECT_EQ(growthLearnStatus(2), 3);
    // The grids follow the staged steps on the next frame, so one has to run before their ids are
    // read. They hold learning rows as well: row 2 is shown as before and row 3 as after.
    frame();
    EXPECT_EQ(work.gridIds[0], 2) << "the staged step is the one before";
    EXPECT_EQ(work.gridIds[1], 3);
    EXPECT_EQ(work.hasAfter, 1);
    EXPECT_TRUE(picture("training_active_grid"));
    press({kUsageReturn});
    EXPECT_EQ(growthLearnStatus(3), 3);
    press({kUsageReturn});
    EXPECT_EQ(work.stepCount, 3) << "a complete chain stages nothing more";
    frame();
    EXPECT_EQ(work.hasAfter, 0);
    // Steps come back in the reverse of the order they were staged in. Row 3 goes first, which
    // leaves rows 1 and 2 and a count of 2.
    press({kUsageSpace});
    EXPECT_EQ(growthLearnStatus(3), 0) << "the last staged step is taken back";
    EXPECT_EQ(work.stepCount, 2);

    // The first tab's area.
    pointTo(172.0f, 224.0f);
    click(172.0f, 224.0f);
    EXPECT_EQ(work.tab, kStrengthTabStatus);

    press({kTrainingUsageTab}); // 0x20: the overview of the owned skills
    ASSERT_EQ(work.state, kStrengthOverview);
    EXPECT_EQ(work.overviewListShown, 1);
    // Counts the owned skills 50 to 53 only; skill 41 is staged at this point and does not appear
    // among them.
    EXPECT_EQ(work.activeSkills.count, 4);
    press({kTrainingUsageSemicolon});
    EXPECT_EQ(work.overviewListShown, 2);
    press({kUsageRight});
    frame();
    EXPECT_TRUE(picture("training_overview"));
    // Cancel here leaves the overview alone. The staged steps are still in place, so it takes a
    // second cancel from the tab to bring up the question.
    press({kUsageBackspace});
    EXPECT_EQ(work.state, kStrengthTab);

    // Cancel with staged steps asks; no keeps them, yes drops them unwritten.
    press({kUsageBackspace});
    EXPECT_EQ(boxText(), "<564>");
    ASSERT_TRUE(answer(false));
    ASSERT_TRUE(framesUntil([&work] { return work.state == kStrengthTab; }));
    // The two are rows 1 and 2, staged on different tabs: neither changing tabs, nor the overview,
    // nor the refused cancel has dropped them.
    EXPECT_EQ(growthGetState().GetLearnCount(), 2);
    EXPECT_EQ(work.skillsStaged, 1);
    press({kUsageBackspace});
    ASSERT_TRUE(answer(true));
    EXPECT_TRUE(framesUntil([] { return strengthGetWork() == nullptr; }));
    // Staging never touched the character, so dropping the steps leaves no skill to remove and no
    // points to take back.
    EXPECT_FALSE(chrGetPlayer()->HasSkill(31));
    EXPECT_EQ(chrGetPlayer()->GetOmoi(), 0u);
}

TEST_F(TrainingScreen, ACommitOfSkillsPaysForEachStep)
{
    tuneOmoi(7.0f);
    ASSERT_TRUE(openTraining());
    const StrengthWork& work = *strengthGetWork();
    press({kTrainingUsageSemicolon});
    press({kTrainingUsageSemicolon});
    // The second press stages the next skill of the same chain, which is open because the first is
    // staged, though not yet owned.
    press({kUsageReturn});
    press({kUsageReturn});
    ASSERT_EQ(work.stepCount, 2);
    press({kTrainingUsageB});
    ASSERT_TRUE(answer(true));
    // With nobody in the party no CAP notice follows, so a single answer leads back to the tab.
    ASSERT_TRUE(framesUntil([&work] { return work.state == kStrengthTab; }));
    EXPECT_TRUE(chrGetPlayer()->HasSkill(41));
    EXPECT_TRUE(chrGetPlayer()->HasSkill(42));
    EXPECT_EQ(chrGetPlayer()->GetOmoi(), 14u) << "7 for each of the two skills";
    // Each skill costs 4 of the third kind of point, so 10 - 4 - 4 leaves 2.
    EXPECT_EQ(chrGetPlayer()->GetTechnique(), 2);
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return strengthGetWork() == nullptr; }));
}

} // namespace
