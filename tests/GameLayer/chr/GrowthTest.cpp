/*
 * Drives the growth session from the player to a work copy and back: a snapshot copies the
 * player's values and points into the global growth state, training and learning steps change that
 * copy, and a commit writes it to the player. Tests therefore set the player's fields before the
 * snapshot and read the state until the commit. Daily training is the exception, since it changes
 * the player directly. Growth rows, learning rows, skills and tuning parameters are small tables
 * built per test, and the random draws are queued where a result depends on them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/ChrTableWriters.h"
#include "support/GameModeBits.h"
#include "support/GrowthTableWriter.h"
#include "support/PresentationRecorder.h"
#include "support/RandomDraws.h"
#include "support/StoreRecorder.h"
#include "support/TestSupport.h"
#include "support/TuningParamTable.h"

using namespace testsupport;

namespace {

// Skills of the learning fixture: one ability key (7) of menu category 2
// with the chain 501 -> 502 -> 503, and a lone skill 520 of key 9.
constexpr std::uint16_t kSkillA = 501, kSkillB = 502, kSkillC = 503, kLone = 520;

// The code under test keeps its data in globals, so SetUp puts each of them into a known state
// before every test. The helpers are mostly static because they act on those globals; the members
// hold what one test builds up.
class GrowthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes draws that no test has queued repeatable.
        mgsRandTestSeed(3);
        gameModeReset();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with
        // missing parameters.
        ASSERT_TRUE(loadTuningParams(params()));
        progReset();
        runReset();
        // Assigning a fresh value resets the state in place, so references from growthGetState()
        // keep pointing at the live object.
        growthGetState() = GrowthState{};
        growthClearRows();
        growthClearLearnA();
        growthClearLearnB();
        skillFields_.clear();
        static const std::uint8_t none = 0;
        // A length of zero empties the skill table; the static byte merely supplies a pointer that
        // is not null.
        skillTable().Load(&none, 0);
        townEventReset();
        // A fresh player of character id 1 with room for skills.
        *chrGetPlayer() = PC_CHR{};
        player().SetKind(1);
        player().SetChrId(1);
        player().SetCapacity(CHR_SKILL::kMaxEntries);
    }
    void TearDown() override { mgsRandTestReset(); }

    ScopedStoreRecorder store_;
    // Sorted by id, so the last key gives the table size. It gathers the skills described so far,
    // because each describeSkill call rebuilds the whole table.
    std::map<int, SkillRecordFields> skillFields_;
    // A member and not a local, so that the bytes last as long as the test that reads the table
    // loaded from them.
    std::vector<std::uint8_t> skillData_;

    static std::map<int, float> params()
    {
        // Parameters 149 to 152 (100, 80, 60, 40) match the stamina bands of the injury test and
        // 153 to 159 (10 to 70) its roll limits, so changing a value here moves the expected
        // results there.
        return {{249, 300.0f}, {142, 1.5f}, {143, 2.0f}, {144, 3.0f}, {149, 100.0f}, {150, 80.0f}, {151, 60.0f}, {152, 40.0f},
                {153, 10.0f}, {154, 20.0f}, {155, 30.0f}, {156, 40.0f},  {157, 50.0f}, {158, 60.0f}, {159, 70.0f},
                {160, 5.0f},  {161, 7.0f},  {162, 3.0f},  {163, 6.0f}};
    }

    static PC_CHR& player() { return *chrGetPlayer(); }
    static PC_CHR* chr() { return chrGetPlayer(); }

    // The player holds exactly these skills (in this order).
    static void holdSkills(std::initializer_list<std::uint16_t> skills)
    {
        player().ClearAll();
        for (std::uint16_t skill : skills)
            ASSERT_TRUE(player().AddSkill(skill));
    }
    static std::vector<std::uint16_t> heldSkills()
    {
        std::vector<std::uint16_t> held;
        for (int i = 0; i < player().CHR_SKILL::GetCount(); ++i)
            held.push_back(player().GetEntryPtr(i)->id);
        return held;
    }
    // Conditions 0..6 set from a bit mask, each for one turn.
    static void setConditions(int mask)
    {
        // Clearing first drops what an earlier case left behind, including conditions that the
        // training itself set.
        for (int n = 0; n < PC_CHR::kConditions; ++n)
            player().ClearCondition(n);
        for (int n = 0; n < PC_CHR::kConditions; ++n)
            if (mask >> n & 1)
                player().SetCondition(n, 1);
    }

    static void loadRows(const std::vector<GrowthRowFields>& rows)
    {
        // The buffer is gone when this helper returns, yet the tests look rows up afterwards, so
        // the loader has to keep its own copy.
        std::vector<std::uint8_t> file = growthRowFile(rows);
        ASSERT_TRUE(growthLoadRows(file.data(), lengthOf(file)));
    }

    // Adds a skill record to the skill table (records 0 up to the highest id).
    void describeSkill(std::uint16_t skill, int menu, int prerequisite, int key)
    {
        // Creates the entry or reuses it, so values that a test put into skillFields_ beforehand
        // survive and reach the table.
        SkillRecordFields& fields = skillFields_[skill];
        fields.menu = static_cast<std::uint8_t>(menu);
        fields.replacedId = static_cast<std::int16_t>(prerequisite);
        fields.abilityKey = static_cast<std::uint16_t>(key);
        // Records are found by position, so the vector runs to the highest id: describing skill
        // 503 makes 504 records, with defaults in the gaps.
        std::vector<SkillRecordFields> records(static_cast<std::size_t>(skillFields_.rbegin()->first) + 1);
        for (const auto& [id, record] : skillFields_)
            records[static_cast<std::size_t>(id)] = record;
        skillData_ = skillRecords(records);
        ASSERT_TRUE(skillTable().Load(skillData_.data(), skillData_.size()));
    }

    // Learning table A: row 0 unused, then the rows given, each costing the
    // player (character id 1) the given Strength.
    static std::vector<int> loadLearning(const std::vector<std::pair<std::uint16_t, std::int16_t>>& skillsAndCosts)
    {
        // Row 0 stays blank because the chain lookups return 0 for no row. The first skill given
        // therefore gets index 1.
        std::vector<LearningRowFields> rows(1);
        std::vector<int> indexes;
        for (auto [skill, cost] : skillsAndCosts) {
            LearningRowFields row{.skill = skill};
            // The first index is the character id, 1 as set in SetUp, and the second the point
            // type that pays.
            row.costs[1][0] = cost;
            indexes.push_back(static_cast<int>(rows.size()));
            rows.push_back(row);
        }
        std::vector<std::uint8_t> file = learningFile(rows);
        EXPECT_TRUE(growthLoadLearnA(file.data(), lengthOf(file)));
        return indexes;
    }

    void chainFixture()
    {
        describeSkill(kSkillA, 2, 0, 7);
        describeSkill(kSkillB, 2, kSkillA, 7);
        describeSkill(kSkillC, 2, kSkillB, 7);
        describeSkill(kLone, 2, 0, 9);
    }
};

} // namespace

TEST_F(GrowthTest, TableHandlersAndRowLookups)
{
    loadRows({{.kind = 1, .bound = 100, .gain = 10, .grade = 1},
              {.kind = 3, .bound = 50, .gain = 5, .grade = 2},
              {.kind = 1, .bound = 500, .gain = 20, .grade = 3}});
    // A lookup takes the first row of the kind whose bound is not below the value: 100 still fits
    // the bound 100, 101 moves on to the row with bound 500, and 501 fits none.
    EXPECT_EQ(growthRow(1, 100).grade, 1);
    EXPECT_EQ(growthRow(1, 101).grade, 3);
    EXPECT_EQ(growthRow(1, 501).grade, 1); // none: row 0
    EXPECT_EQ(growthRow(9, 0).grade, 1);
    EXPECT_EQ(growthRow(3, 0).grade, 2);

    std::vector<std::uint8_t> bad(23);
    // Refused blocks (a length that is no whole row, an empty one, a null pointer) must leave the
    // loaded table as it was, which the lookup after them checks.
    EXPECT_FALSE(growthLoadRows(bad.data(), lengthOf(bad)));
    EXPECT_FALSE(growthLoadMenus(bad.data(), 0));
    EXPECT_FALSE(growthLoadLearnB(nullptr, 146));
    EXPECT_EQ(growthRow(3, 0).grade, 2); // kept

    std::vector<TrainingMenuFields> menus(12);
    menus[9].staminaChange = -9;
    menus[10].staminaChange = -10; // past the ten kept
    menus[0].staminaChange = 4;
    std::vector<std::uint8_t> menuFile = trainingMenuFile(menus);
    ASSERT_TRUE(growthLoadMenus(menuFile.data(), lengthOf(menuFile)));
    TrainingMenuRow row;
    growthGetMenu(&row, 9);
    EXPECT_EQ(row.staminaChange, -9);
    // Twelve menus were given and ten kept, so index 10 falls back to menu 0 and its 4, not to the
    // -10 in the file.
    growthGetMenu(&row, 10);
    EXPECT_EQ(row.staminaChange, 4);

    // Table B serves the learning rows after a trip of result kind 5.
    std::vector<std::uint8_t> a = learningFile({{.skill = 1}, {.skill = 11}});
    std::vector<std::uint8_t> b = learningFile({{.skill = 2}, {.skill = 22}});
    ASSERT_TRUE(growthLoadLearnA(a.data(), lengthOf(a)));
    ASSERT_TRUE(growthLoadLearnB(b.data(), lengthOf(b)));
    EXPECT_EQ(growthLearnRow(1).skill, 11);
    EXPECT_EQ(growthLearnRow(2).skill, 1);
    // The table is picked at each lookup, so changing the trip result is enough and nothing is
    // reloaded. The fallback to row 0 then also reads table B.
    progSetTripResult(5, 1);
    EXPECT_EQ(growthLearnRow(1).skill, 22);
    EXPECT_EQ(growthLearnRow(-1).skill, 2);
}

TEST_F(GrowthTest, TrainingHitsTheCapAndUndoesTheGainMade)
{
    // Parameter n trains with rows of kind n + 1, so kind 1 serves growthTrain(0) and kind 4
    // growthTrain(3). The costs are listed by point type: the first row takes 3 of type 0 and 1 of
    // type 5.
    loadRows({{.kind = 1, .bound = 9999, .costs = {3, 0, 0, 0, 0, 1}, .gain = 30},
              {.kind = 4, .bound = 999, .costs = {0, 2}, .gain = 20}});
    player().baseMaxHp = 9990;
    player().hp = 9990;
    player().def = 990;
    player().training[0] = 10;
    player().training[1] = 10;
    player().training[5] = 1;
    growthSnapshot(chr(), false, true);
    GrowthState& s = growthGetState();

    // 9990 + 30 is cut at 9999, so the gain really made is 9. It is stored with a capped mark so
    // that the undo can take back 9 and not 30.
    growthTrain(0);
    EXPECT_EQ(s.maxHp, 9999u);
    EXPECT_EQ(s.hp, 9999u);
    EXPECT_EQ(s.cappedGain.hp, 9u);
    EXPECT_EQ(s.capped[0], 1);
    EXPECT_EQ(s.points[0], 7);
    EXPECT_EQ(s.points[5], 0);
    EXPECT_EQ(s.paramsChanged, 1);
    EXPECT_FALSE(growthIsBelowCap(0));
    growthTrain(0); // at the cap: nothing
    EXPECT_EQ(s.points[0], 7);
    // Undo subtracts the stored 9, clears the mark and refunds the points. A next undo finds no
    // mark and takes the row's full 30, from 9990 to 9960.
    growthUntrain(0);
    EXPECT_EQ(s.maxHp, 9990u);
    EXPECT_EQ(s.hp, 9990u);
    EXPECT_EQ(s.capped[0], 0);
    EXPECT_EQ(s.points[0], 10);
    growthUntrain(0); // no longer capped: the row's whole gain
    EXPECT_EQ(s.maxHp, 9960u);

    growthTrain(3); // DEF 990 + 20 stops at 999
    EXPECT_EQ(growthGetValue(3, false), 999);
    EXPECT_EQ(s.def, 999);
    // DEF is parameter 3 but entry 2 of the stats array: the two orders differ, so an index can't
    // be carried from one to the other by a fixed offset.
    EXPECT_EQ(s.cappedGain.stats[2], 9);
    EXPECT_EQ(s.capped[3], 1);
    EXPECT_EQ(s.points[1], 8);
    growthUntrain(3);
    EXPECT_EQ(s.def, 990);
    EXPECT_EQ(s.points[1], 10);
}

// The undo has to find the row by the value before the step. From 95 the step adds 10 and lands on
// 105, which belongs to the second row; looking that up would take off 20, leave 85 and refund 2
// points for 1 paid.
TEST_F(GrowthTest, UndoUsesTheRowTheStepUsed)
{
    loadRows({{.kind = 3, .bound = 100, .costs = {1}, .gain = 10},
              {.kind = 3, .bound = 200, .costs = {2}, .gain = 20}});
    struct Case {
        int start, trained;
    };
    // 100 and 101 sit on either side of the first bound. 110 goes back by 10 because 100 fits the
    // first row, while 121 goes back by 20 because 101 does not.
    for (Case c : {Case{95, 105}, Case{100, 110}, Case{150, 170}, Case{101, 121}}) {
        SCOPED_TRACE(c.start);
        player().atk = c.start;
        player().training[0] = 50;
        growthSnapshot(chr(), false, true);
        growthTrain(2);
        EXPECT_EQ(growthGetValue(2, false), c.trained);
        growthUntrain(2);
        EXPECT_EQ(growthGetValue(2, false), c.start);
        EXPECT_EQ(growthGetState().points[0], 50);
    }
    // Hit points never go below 0 when a row's gain is larger than the value.
    loadRows({{.kind = 1, .bound = 100, .gain = 30}});
    player().baseMaxHp = 12;
    player().hp = 5;
    growthSnapshot(chr(), false, true);
    // No training came before this, and undo still acts: 12 - 30 and 5 - 30 are both held at 0.
    growthUntrain(0);
    EXPECT_EQ(growthGetValue(0, false), 0);
    EXPECT_EQ(growthGetValue(0, true), 0);
    growthUntrain(0); // at 0: nothing
    EXPECT_EQ(growthGetValue(0, false), 0);
}

TEST_F(GrowthTest, CanTrainChecksCapAndPointsUnlessToldOtherwise)
{
    loadRows({{.kind = 1, .bound = 9999, .costs = {5}, .gain = 1}, {.kind = 2, .bound = 9999, .costs = {5}, .gain = 1}});
    player().training[0] = 4;
    player().baseMaxHp = 100;
    growthSnapshot(chr(), false, true);
    // The step costs 5 and the player has 4 points. Passing false as the last argument skips the
    // points check.
    EXPECT_FALSE(growthCanTrain(0, 100, true));
    EXPECT_TRUE(growthCanTrain(0, 100, false));
    EXPECT_TRUE(growthCanTrain(5, 0, true)); // fewer rows than the kind
    // Mode bit 40 waives the cost. It is switched off again below so that the check with exactly 5
    // points proves that the points alone suffice.
    testsupport::setGameModeBit(40, true);
    EXPECT_TRUE(growthCanTrain(0, 100, true));
    testsupport::setGameModeBit(40, false);
    growthGetState().points[0] = 5;
    EXPECT_TRUE(growthCanTrain(0, 100, true));
    // The cap is read from the work copy, so a change to the state counts at once, without a new
    // snapshot.
    growthGetState().maxHp = 9999;
    EXPECT_FALSE(growthCanTrain(0, 100, true));
    EXPECT_TRUE(growthIsBelowCap(9));
    EXPECT_EQ(growthGetValue(8, true), -1);
}

TEST_F(GrowthTest, CommitWritesTheWorkCopyBack)
{
    loadRows({{.kind = 1, .bound = 9999, .grade = 1}, {.kind = 3, .bound = 999, .costs = {1, 1}, .gain = 4, .grade = 7}});
    player().baseMaxHp = 500;
    player().hp = 200;
    player().baseMaxMp = 60;
    player().mp = 10;
    player().atk = 30;
    player().training[0] = 9;
    player().training[1] = 9;
    growthSnapshot(chr(), false, true);
    // With nothing changed the commit reports success and leaves hit points at 200. Once a step
    // has been taken, the same call also fills hit and magic points to their maximum.
    EXPECT_TRUE(growthCommitParams(chr())); // nothing changed: nothing written
    EXPECT_EQ(player().hp, 200u);
    EXPECT_FALSE(growthCommitParams(nullptr));

    growthTrain(2);
    ASSERT_TRUE(growthCommitParams(chr()));
    EXPECT_EQ(player().atk, 34);
    EXPECT_EQ(player().hp, 500u); // full, set without absorbing
    EXPECT_EQ(player().mp, 60);
    EXPECT_EQ(player().training[0], 8);
    EXPECT_EQ(player().training[1], 8);
    EXPECT_EQ(player().GetStatGrade(2), 7); // the grades follow the growth rows
    // Kind 4 has no row in this table, so the lookup falls back to row 0 and its grade 1.
    EXPECT_EQ(player().GetStatGrade(3), 1);
    EXPECT_EQ(growthGetState().paramsChanged, 0);
}

TEST_F(GrowthTest, PrerequisitesQueuedHeldAndLocked)
{
    chainFixture();
    std::vector<int> rows = loadLearning({{kSkillA, 5}, {kSkillB, 5}, {kSkillC, 50}});
    player().training[0] = 12;
    growthSnapshot(chr(), false, true);
    int a = rows[0], b = rows[1], c = rows[2];

    // The status values as these checks show them: 0 can be learned, 1 is held by the player, 2
    // costs more points than are left, 3 is queued in this session, 4 lacks its prerequisite.
    EXPECT_EQ(growthLearnStatus(a), 0);
    EXPECT_EQ(growthLearnStatus(b), 4);
    growthLearn(a);
    EXPECT_EQ(growthLearnStatus(a), 3);
    EXPECT_TRUE(growthPrereqQueued(b));
    EXPECT_EQ(growthLearnStatus(b), 0); // a queued prerequisite is enough
    EXPECT_EQ(growthGetState().points[0], 7);
    growthLearn(b);
    // The queued second skill satisfies the prerequisite, so what blocks the third is its price:
    // 50 against the 2 points left after 12 - 5 - 5.
    EXPECT_EQ(growthLearnStatus(c), 2); // 50 points needed
    // Taking back the first skill refunds its 5 points but does not remove the second one, which
    // stays queued with status 3 even though its prerequisite is gone.
    growthUnlearn(a);
    EXPECT_EQ(growthGetState().points[0], 7);
    EXPECT_EQ(growthLearnStatus(a), 0);
    growthLearn(a);
    growthUnlearn(a);
    EXPECT_EQ(growthLearnStatus(b), 3);
    EXPECT_EQ(growthLearnStatus(c), 2);
    growthUnlearn(b);
    EXPECT_EQ(growthLearnStatus(b), 4); // locked again
    EXPECT_EQ(growthGetState().learnCount, 0);
    EXPECT_EQ(growthGetState().points[0], 12);

    // The status reads the player's skills directly, so this takes effect without a new snapshot.
    holdSkills({kSkillA});
    EXPECT_EQ(growthLearnStatus(a), 1);
    EXPECT_EQ(growthLearnStatus(b), 0);

    // With system flag 40 a skill too costly is learnable and the points go below 0.
    holdSkills({kSkillA, kSkillB});
    testsupport::setGameModeBit(40, true);
    EXPECT_EQ(growthLearnStatus(c), 0);
    growthLearn(c);
    // 12 - 50 = -38: the points are signed and are not held at 0 here.
    EXPECT_EQ(growthGetState().points[0], -38);
}

TEST_F(GrowthTest, CommittingSkillsAddsSortsAndRecordsThem)
{
    chainFixture();
    std::vector<int> rows = loadLearning({{kSkillB, 1}, {kSkillA, 1}, {kLone, 2}});
    player().training[0] = 10;
    holdSkills({600});
    growthSnapshot(chr(), false, true);
    // An empty queue makes this commit return false, whereas growthCommitParams returns true when
    // it has nothing to write.
    EXPECT_FALSE(growthCommitSkills(chr())); // nothing learned
    growthLearn(rows[1]);
    growthLearn(rows[2]);
    // A null character is refused without using up the queue, so the commit that follows still
    // finds both skills.
    EXPECT_FALSE(growthCommitSkills(nullptr));
    ASSERT_TRUE(growthCommitSkills(chr()));
    // The new skills are merged and ordered by id, 501, 520, 600, and not appended behind the 600
    // already held. The points fall by 1 + 1 + 2 less the unlearned row: 10 - 1 - 2 = 7.
    EXPECT_EQ(heldSkills(), (std::vector<std::uint16_t>{kSkillA, kLone, 600}));
    EXPECT_EQ(player().training[0], 7);
    EXPECT_EQ(runGetLearnedSkillCount(), 2);
    EXPECT_EQ(runGetLearnedSkill(0), kSkillA);
    EXPECT_EQ(growthGetState().learnChanged, 0);
}

TEST_F(GrowthTest, TheLearningIndexOrdersEachKeyAsAChain)
{
    chainFixture();
    describeSkill(530, 3, 0, 0); // key 0: never listed
    for (int s = 540; s < 546; ++s)
        describeSkill(static_cast<std::uint16_t>(s), 4, s == 540 ? 0 : s - 1, 11);
    // The rows are shuffled on purpose: the level order has to come from the prerequisites and not
    // from row positions. For example the third skill of key 7 sits in row 1 and the first in row
    // 3.
    std::vector<int> rows = loadLearning({{kSkillC, 0}, {530, 0}, {kSkillA, 0}, {kLone, 0}, {kSkillB, 0},
                                          {542, 0}, {540, 0}, {544, 0}, {541, 0}, {543, 0}, {545, 0}});
    // Counts the distinct ability keys of a menu category: 7 and 9 in category 2, none in category
    // 3, where the one skill has key 0, and key 11 in category 4.
    EXPECT_EQ(growthKeyCount(2), 2);
    EXPECT_EQ(growthKeyCount(3), 0);
    EXPECT_EQ(growthKeyCount(4), 1);
    player().training[0] = 99;
    growthSnapshot(chr(), false, true);
    const int rowA = rows[2], rowB = rows[4], rowC = rows[0];

    EXPECT_EQ(growthNextLevel(2, 0), rowA);
    // The result packs the status into the upper 16 bits and the row into the lower. Status 0
    // leaves the bare row number, which is why it equals rowA.
    EXPECT_EQ(growthNextLevelStatus(2, 0), rowA);
    // The first level is still open, so there is no next level after the first and the answer is
    // 0.
    EXPECT_EQ(growthNextLevelAfterFirst(2, 0), 0);
    EXPECT_EQ(growthNextLevelOrLast(2, 0), rowA); // status 0 on the first level
    EXPECT_EQ(growthNextLevel(2, 1), rows[3]);
    EXPECT_EQ(growthNextLevel(2, 2), 0); // no such key
    EXPECT_EQ(growthCurrentLevel(2, 0), rowA) << "nothing done: the first level";
    EXPECT_EQ(growthCurrentLevel(2, 2), 0);

    holdSkills({kSkillA});
    EXPECT_EQ(growthNextLevel(2, 0), rowB);
    EXPECT_EQ(growthNextLevelAfterFirst(2, 0), rowB);
    EXPECT_EQ(growthNextLevelOrLast(2, 0), rowB);
    EXPECT_EQ(growthIsKeyQueued(2, 0), 0);
    EXPECT_EQ(growthCurrentLevel(2, 0), rowA) << "the last done level";
    // Learning queues the level without giving it to the player, and the index then moves on to
    // the third level as if the second were held.
    growthLearn(rowB);
    EXPECT_EQ(growthIsKeyQueued(2, 0), 1);
    EXPECT_EQ(growthCurrentLevel(2, 0), rowB) << "a queued level counts as done";
    EXPECT_EQ(growthNextLevelStatus(2, 0), 0 << 16 | rowC);
    EXPECT_EQ(growthIsKeyComplete(2, 0), 0);

    holdSkills({kSkillA, kSkillB, kSkillC});
    EXPECT_EQ(growthIsKeyComplete(2, 0), 1);
    // With the whole chain held, the next level stays on the last row and its status says held: 1
    // << 16 | 1 is 65537. The variant that skips the first level answers 0 instead.
    EXPECT_EQ(growthNextLevel(2, 0), rowC);
    EXPECT_EQ(growthNextLevelStatus(2, 0), 1 << 16 | rowC);
    EXPECT_EQ(growthNextLevelAfterFirst(2, 0), 0);
    EXPECT_EQ(growthNextLevelOrLast(2, 0), rowC);
    EXPECT_EQ(growthIsKeyQueued(2, 0), 0); // held, though still queued

    // Key 11 of category 4: five levels in chain order 540 .. 544 (the
    // sixth row, 545, is dropped); with all five done there is no next level.
    const int row544 = rows[7];
    // The level still open is the fifth, so the next level is the row of 544, although that row
    // stands before those of 541 and 543 in the table.
    holdSkills({540, 541, 542, 543});
    EXPECT_EQ(growthNextLevel(4, 0), row544);
    EXPECT_EQ(growthNextLevelAfterFirst(4, 0), row544);
    holdSkills({540, 541, 542, 543, 544, 545});
    EXPECT_EQ(growthNextLevel(4, 0), 0);
    EXPECT_EQ(growthIsKeyComplete(4, 0), 0);
    EXPECT_EQ(growthCurrentLevel(4, 0), row544) << "all five done: the last level";
}

TEST_F(GrowthTest, DailyTrainingRollsScalesAndAppliesGains)
{
    std::vector<TrainingMenuFields> menus(3);
    // Each pair is the lowest and highest roll of one parameter, in the order of the player's
    // training array. The rolls below stay inside these ranges.
    menus[2] = {.staminaChange = -15, .gains = {{{10, 20}, {0, 4}, {1, 1}, {5, 5}, {0, 0}, {2, 9}}}};
    std::vector<std::uint8_t> file = trainingMenuFile(menus);
    ASSERT_TRUE(growthLoadMenus(file.data(), lengthOf(file)));
    player().SetStamina(30);
    PresentationRecorder shown;

    struct Case {
        const char* what;
        int rank;
        int notice;
        float multiplier;
        bool doubled;
        int boost;
        std::map<int, int> percents; // ability 76 scales, 144 adds from the heart
        std::vector<int> gains;
    };
    const std::vector<int> rolls = {14, 3, 1, 5, 0, 7};
    // Gains are rounded in two ways. Rank and revenge cut the fraction, so rank 0 turns 14 into 11
    // (14 x 0.8 = 11.2), while ability 76 and boost 1 round up, 3 x 1.5 giving 5. With rank 2 and
    // condition 6 the cut comes before the doubling: 14 x 1.2 = 16.8, then 16 x 2 = 32. Ability
    // 144 adds 20 percent of heart 50, so 10, but a roll of 0 stays 0.
    const Case cases[] = {
        {"plain", 1, 0, 1.0f, false, 0, {}, {14, 3, 1, 5, 0, 7}},
        {"rank 0", 0, 0, 1.0f, false, 0, {}, {11, 2, 0, 4, 0, 5}},
        {"rank 3", 3, 0, 1.0f, false, 0, {}, {21, 4, 1, 7, 0, 10}},
        {"revenge multiplier", 1, 2, 2.5f, false, 0, {}, {35, 7, 2, 12, 0, 17}},
        {"the multiplier only with revenge", 1, 1, 2.5f, false, 0, {}, {14, 3, 1, 5, 0, 7}},
        {"condition 6 doubles", 2, 0, 1.0f, true, 0, {}, {32, 6, 2, 12, 0, 16}},
        {"ability 76 scales up", 1, 0, 1.0f, false, 0, {{76, 50}}, {21, 5, 2, 8, 0, 11}},
        {"ability 144 adds heart", 1, 0, 1.0f, false, 0, {{144, 20}}, {24, 13, 11, 15, 0, 17}},
        {"boost 2 doubles", 1, 0, 1.0f, false, 2, {}, {28, 6, 2, 10, 0, 14}},
        {"boost 1 rounds up", 1, 0, 1.0f, false, 1, {}, {21, 5, 2, 8, 0, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Training adds to these points, so without the reset each case would carry the gains of
        // the one before.
        player().training[0] = player().training[1] = player().training[2] = 0;
        player().training[3] = player().training[4] = player().training[5] = 0;
        setConditions(c.doubled ? 1 << 6 : 0);
        player().SetStamina(30);
        player().SetOmoi(0, 0);
        shown.clear();
        // The player holds a skill of each ability, its first value the percentage.
        player().ClearAll();
        for (auto [ability, percent] : c.percents) {
            const std::uint16_t skill = static_cast<std::uint16_t>(600 + ability);
            // Has to be set before describeSkill, which writes the table from skillFields_; a
            // later change would not reach the loaded records.
            skillFields_[skill].values[0] = static_cast<std::int16_t>(percent);
            describeSkill(skill, 0, 0, ability);
            ASSERT_TRUE(player().AddSkill(skill));
        }
        player().SetHeart(50);
        growthGetState().noticeKind = static_cast<std::uint8_t>(c.notice);
        // The draws are used in order: six parameter rolls, each paired with the low end of its
        // range, then the injury roll. 99 lies above every injury limit set in params().
        queueDraws({{rolls[0], 10}, {rolls[1], 0}, {rolls[2], 1}, {rolls[3], 5}, {rolls[4], 0}, {rolls[5], 2}, {99, 0}});
        growthDailyTraining(2, c.rank, c.multiplier, c.boost, 40);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(growthLastGain(i), c.gains[static_cast<std::size_t>(i)]) << "parameter " << i;
            EXPECT_EQ(player().training[i], c.gains[static_cast<std::size_t>(i)]) << "parameter " << i;
        }
        EXPECT_EQ(player().GetOmoi(), 40u);
        EXPECT_EQ(shown.lines("se"), std::vector<std::string>{"se 9"}); // the omoi gain sounds
        EXPECT_EQ(player().GetStamina(), 15);
        EXPECT_EQ(growthLastStaminaChange(), -15);
        EXPECT_EQ(growthLastInjury(), 0);
    }
    // The counter goes up once per training and is not reset between cases, so it ends at the
    // number of cases.
    EXPECT_EQ(progGetCounter7(1), std::size(cases));
}

TEST_F(GrowthTest, StaminaEventsAndInjuries)
{
    // A default menu has no gains and no stamina change, so the stamina set for a case is also the
    // one that decides the injury and the event.
    std::vector<TrainingMenuFields> menus(1);
    std::vector<std::uint8_t> file = trainingMenuFile(menus);
    ASSERT_TRUE(growthLoadMenus(file.data(), lengthOf(file)));
    std::vector<TownEventFields> events(110);
    // Ids start at 1000, so a pending id of 1104 means that row 104 of the event table was chosen.
    for (std::size_t i = 0; i < events.size(); ++i)
        events[i].eventId = static_cast<std::uint16_t>(1000 + i);
    std::vector<std::uint8_t> eventFile = townEventFile(events);
    ASSERT_TRUE(townEventLoad(eventFile.data(), lengthOf(eventFile)));

    struct Case {
        int stamina;
        bool resting; // condition 5 adds parameters 161 and 160 (12) to the thresholds
        int roll;
        int injury;
        int pending; // -1 none
    };
    // Each stamina band has two inclusive limits, the lower for injury 1 and the upper for injury
    // 2: at 100 a roll of 10 gives 1, 20 gives 2 and 21 none. Condition 5 raises the first limit
    // to 10 + 12 = 22. From 40 to below 60 there is a single limit, 70, for injury 2, and below 40
    // no injury occurs. At stamina 50 and 45 event 1105 goes with an injury, and 45 without one
    // leaves nothing pending.
    const Case cases[] = {
        {100, false, 10, 1, 1104}, {100, false, 11, 2, 1104}, {100, false, 20, 2, 1104}, {100, false, 21, 0, 1104},
        {100, true, 22, 1, 1104},  {90, false, 30, 1, 1103},  {90, false, 40, 2, 1103},  {90, false, 41, 0, 1103},
        {80, false, 31, 2, 1102},  {60, false, 50, 1, 1102},  {60, false, 60, 2, 1102},  {51, false, 71, 0, 1102},
        {50, false, 50, 2, 1105},  {45, false, 70, 2, 1105},  {45, false, 71, 0, -1},    {40, false, 0, 2, 1105},
        {39, false, 0, 0, -1},     {39, true, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stamina " << c.stamina << " roll " << c.roll);
        // Drops the event left pending by the case before; otherwise a case that expects -1 would
        // see the old id.
        townEventReset();
        player().SetStamina(c.stamina);
        setConditions(c.resting ? 1 << 5 : 0);
        // The first six draws serve the parameter rolls. The injury roll must stay seventh, or it
        // would be taken as a gain.
        queueDraws({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {c.roll, 0}});
        growthDailyTraining(0, 1, 1.0f, 0, 0);
        EXPECT_EQ(growthLastInjury(), c.injury);
        EXPECT_EQ(townEventGetPicker().pendingId, c.pending);
        // The numbering is crossed: injury 1 sets condition 4 with a count of 3, and injury 2 sets
        // condition 3 with a count of 6.
        bool sprained = player().HasCondition(4);
        bool strained = player().HasCondition(3);
        EXPECT_EQ(sprained, c.injury == 1);
        EXPECT_EQ(strained, c.injury == 2);
        if (c.injury == 1) {
            EXPECT_EQ(player().GetConditionCount(4), 3);
        }
        if (c.injury == 2) {
            EXPECT_EQ(player().GetConditionCount(3), 6);
        }
    }
}

TEST_F(GrowthTest, SnapshotAndSession)
{
    player().hp = 40;
    player().baseMaxHp = 90;
    player().mp = 5;
    player().baseMaxMp = 8;
    player().atk = 10;
    player().intel = 11;
    player().def = 12;
    player().res = 13;
    player().spd = 14;
    player().cap = 15;
    for (int i = 0; i < 6; ++i)
        player().training[i] = 20 + i;
    GrowthState& s = growthGetState();
    // Leftovers of an earlier session, planted to see which of them a snapshot clears.
    s.learnQueue[0] = 7;
    s.learnCount = 1;
    s.feverDays = 4;
    s.capped[2] = 1;
    s.cappedGain.cleared = 5;
    // With both flags false the values are copied afresh and the cap marks are dropped, since they
    // describe steps on the old copy. The learning queue and the fever days stay until the call
    // with both flags true.
    growthSnapshot(chr(), false, false);
    GrowthBasics basics;
    growthGetBasics(&basics);
    EXPECT_EQ(basics.hp, 40u);
    EXPECT_EQ(basics.maxHp, 90u);
    EXPECT_EQ(basics.mp, 5);
    EXPECT_EQ(basics.maxMp, 8);
    EXPECT_EQ(basics.atk, 10);
    EXPECT_EQ(basics.int_, 11);
    EXPECT_EQ(basics.cap, 15);
    std::int32_t points[6];
    growthGetPoints(points);
    EXPECT_EQ(points[5], 25);
    // The parameter numbers put DEF at 3 and INT at 4, while the player's fields and the basics
    // list INT before DEF.
    EXPECT_EQ(growthGetValue(4, false), 11); // INT
    EXPECT_EQ(growthGetValue(3, false), 12); // DEF
    EXPECT_EQ(s.capped[2], 0);
    EXPECT_EQ(s.cappedGain.cleared, 0);
    EXPECT_EQ(s.learnCount, 1);
    EXPECT_EQ(s.feverDays, 4);
    growthSnapshot(chr(), true, true);
    EXPECT_EQ(s.learnCount, 0);
    EXPECT_EQ(s.feverDays, 0);
    growthClearSession();
    EXPECT_EQ(growthGetValue(0, false), 0);
    EXPECT_EQ(s.points[5], 0);
}

TEST_F(GrowthTest, TownCountersHoldTheirRanges)
{
    GrowthState& s = growthGetState();
    // The count stops at 3, and the same call starts notice kind 1 with 8 days.
    growthAddFever(5);
    EXPECT_EQ(s.GetFeverCount(), 3);
    EXPECT_EQ(s.GetNoticeKind(), 1);
    EXPECT_EQ(s.GetFeverDays(), 8);
    s.SetNoticeFlag(1);
    // Seven ticks leave one of the 8 days, so the notice still stands. The eighth ends it and
    // clears the kind, the flag and the count together.
    for (int day = 0; day < 7; ++day)
        growthTickFever();
    EXPECT_EQ(s.GetNoticeKind(), 1);
    growthTickFever();
    EXPECT_EQ(s.GetNoticeKind(), 0);
    EXPECT_EQ(s.GetNoticeFlag(), 0);
    EXPECT_EQ(s.GetFeverCount(), 0);
    growthTickFever(); // no days left: nothing
    EXPECT_EQ(s.GetFeverDays(), 0);

    s.SetRevengeFlag(1);
    // A count of 2 leaves the revenge flag alone. Reaching 3 sets notice kind 2 and clears the
    // flag.
    growthAddRevenge(2);
    EXPECT_EQ(s.GetRevengeCount(), 2);
    EXPECT_EQ(s.GetRevengeFlag(), 1);
    growthAddRevenge(1);
    EXPECT_EQ(s.GetRevengeCount(), 3);
    EXPECT_EQ(s.GetNoticeKind(), 2);
    EXPECT_EQ(s.GetRevengeFlag(), 0);

    growthAddHutCounter(9990);
    // 9990 + 20 = 10010 is held at 9999.
    growthAddHutCounter(20);
    EXPECT_EQ(s.GetHutCounter(), 9999);
    s.SetHutCounter(10000);
    // The setters treat values that are too large differently: the hut counter and the revenge
    // count stop at their maximum, while a fever count of 4 becomes 0.
    s.SetFeverCount(4);
    s.SetRevengeCount(9);
    EXPECT_EQ(s.GetHutCounter(), 9999);
    EXPECT_EQ(s.GetFeverCount(), 0);
    EXPECT_EQ(s.GetRevengeCount(), 3);
    s.SetNoticeFlag(1);
    // Kind 3 is out of range and becomes 0, which also clears the notice flag set just before.
    s.SetNoticeKind(3);
    EXPECT_EQ(s.GetNoticeKind(), 0);
    EXPECT_EQ(s.GetNoticeFlag(), 0);
    s.SetRevengeTarget(77);
    growthResetTown();
    EXPECT_EQ(s.GetHutCounter(), 0);
    EXPECT_EQ(s.GetRevengeCount(), 0);
    EXPECT_EQ(s.GetRevengeTarget(), 0);
}

TEST_F(GrowthTest, TheSaveReadsAndRestoresTheTownCounters)
{
    GrowthState& s = growthGetState();
    growthAddFever(3);
    // One revenge stays below the 3 that would switch the notice to kind 2, so the fever notice,
    // kind 1, is the one saved.
    growthAddRevenge(1);
    s.SetHutCounter(1234);
    s.SetNoticeFlag(1);
    s.SetRevengeFlag(1);
    s.SetRevengeTarget(321);
    GrowthSaveValues saved = growthServices().growthValues();
    EXPECT_EQ(saved.hutCounter, 1234);
    EXPECT_EQ(saved.revengeTarget, 321);
    // The saved values are a separate copy, so the reset empties the state without touching them
    // and the checks below can pass through the restore alone.
    growthResetTown();
    growthServices().setGrowthValues(saved);
    EXPECT_EQ(s.GetHutCounter(), 1234);
    EXPECT_EQ(s.GetFeverCount(), 3);
    EXPECT_EQ(s.GetRevengeCount(), 1);
    EXPECT_EQ(s.GetNoticeKind(), 1);
    EXPECT_EQ(s.GetFeverDays(), 8);
    EXPECT_EQ(s.GetNoticeFlag(), 1);
    EXPECT_EQ(s.GetRevengeFlag(), 1);
    EXPECT_EQ(s.GetRevengeTarget(), 321);
}
