// Request events from fixture ".evt" files of the GAME archive: the runner,
// the block skip, the mends for files that break the format, the wait for
// an event scene, and the 54 opcodes with their comparisons, draws, effects
// and calendar.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DungeonEvents.h"
#include "GameLayer/adv/AdvBacklog.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/ChrTableWriters.h"
#include "support/ReportCapture.h"
#include "support/TuningParamTable.h"

using namespace testsupport;

namespace {

// The fixture's progReset clears this flag before a case runs, so a set flag afterwards means that
// the script went into its block. A case's own setUp must leave it alone.
constexpr int kOut = 3000; // the flag a case script sets when its block runs

// ---- the cases, whose scripts go into the archive -----------------------------------------------

struct ConditionCase {
    // One row serves twice: opcode and operands go into a script when the archive is built, setUp
    // and holds are used when the test runs it. The row's index joins the two, as the script's id
    // is kFirstCondition plus that index.
    const char* what;
    EvtOpcode opcode;
    std::vector<std::int32_t> operands;
    // Runs after the fixture's reset and before the event starts, so the record compares against
    // exactly this state.
    std::function<void()> setUp;
    bool holds;
};

const std::vector<ConditionCase>& conditionCases()
{
    // The limits are signed. Heart 0 is not below -1, though an unsigned compare would say so. In
    // the last two rows the limit is 3,000,000,000; cut to a signed 32-bit value it would be
    // -1,294,967,296, and a total of 99,999,999 would then turn both expected answers round.
    static const std::vector<ConditionCase> cases = {
        {"or: flag 20 of 10 and 20", kHvIfOr, {10, 20}, [] { progSetFlag(20); }, true},
        {"or: neither", kHvIfOr, {10, 20}, [] {}, false},
        {"or: no flags", kHvIfOr, {}, [] { progSetFlag(0); }, false},
        {"player 3", kHvIfPlayer, {3}, [] {}, true},
        {"player 4", kHvIfPlayer, {4}, [] {}, false},
        {"character 5 in state 2", kHvIfChrState, {5, 2}, [] { progSetCharaFlag(5, 2); }, true},
        {"character 13 reads 0", kHvIfChrState, {13, 0}, [] {}, true},
        {"cycle 2", kHvIfPeriod, {2}, [] { progSetCycle(2); }, true},
        {"day 7", kHvIfDays, {7}, [] { progSetDay(6); }, false},
        {"stage 1", kHvIfContinent, {1}, [] { runSetStage(1); }, true},
        {"boss 2", kHvIfBossForm, {2}, [] { runSetBossIndex(2); }, true},
        {"heart 5 below 10", kHvIfIntimacyLow, {10}, [] { chrGetPlayer()->SetHeart(5); }, true},
        {"heart 0 below -1", kHvIfIntimacyLow, {-1}, [] {}, false},
        {"heart 5 above 4", kHvIfIntimacyFew, {4}, [] { chrGetPlayer()->SetHeart(5); }, true},
        {"present 120", kHvIfPresent, {120}, [] { runSetItemScreenValue(120); }, true},
        {"skill 77 held", kHvIfSkill, {77}, [] { chrGetPlayer()->AddSkill(77); }, true},
        {"skill -1", kHvIfSkill, {-1}, [] {}, false},
        {"training total 3", kHvIfTotalPracticeNum, {3}, [] { progAddShopLevel(3); }, true},
        {"player's practice 90", kHvIfPcChrTotalPracticeNum, {90}, [] { progSetTownGauge(90); }, true},
        {"omoi 5 below 5", kHvIfThoughtLow, {5}, [] { chrGetPlayer()->SetOmoi(5, 0); }, false},
        {"omoi 5 below 6", kHvIfThoughtLow, {6}, [] { chrGetPlayer()->SetOmoi(5, 0); }, true},
        {"omoi 5 above 4", kHvIfThoughtFew, {4}, [] { chrGetPlayer()->SetOmoi(5, 0); }, true},
        {"run total 50000 at most 5 x 10000", kHvIfTotalThoughtAndLow, {5}, [] { runAddOmoiGained(50000); }, true},
        {"run total 50000 at most 4 x 10000", kHvIfTotalThoughtAndLow, {4}, [] { runAddOmoiGained(50000); }, false},
        {"run total 50000 at least 5 x 10000", kHvIfTotalThoughtAndFew, {5}, [] { runAddOmoiGained(50000); }, true},
        // 300000 x 10000 passes 32 bits.
        {"run total at least 300000 x 10000", kHvIfTotalThoughtAndFew, {300000}, [] { runAddOmoiGained(99'999'999); },
         false},
        {"run total at most 300000 x 10000", kHvIfTotalThoughtAndLow, {300000}, [] { runAddOmoiGained(99'999'999); },
         true},
    };
    return cases;
}

struct EffectCase {
    const char* what;
    // All the records of a row go into a single script and run in this order, so a later one works
    // on what an earlier one left.
    std::vector<std::pair<EvtOpcode, std::vector<std::int32_t>>> records;
    std::function<void()> setUp;
    std::function<void()> check;
};

int bagCount(std::uint16_t id)
{
    // FindById answers an index, negative when the item is not held. That must not reach GetCount,
    // so an absent item reads as a count of 0.
    const int i = itemGetBag()->FindById(id);
    return i >= 0 ? itemGetBag()->GetCount(i) : 0;
}
int storageCount(std::uint16_t id)
{
    const int i = itemGetStorage()->FindById(id);
    return i >= 0 ? itemGetStorage()->GetCount(i) : 0;
}

const std::vector<EffectCase>& effectCases()
{
    // Several rows rest on limits. In the bag 7 + 3 passes 9, so the whole addition is dropped
    // rather than cut to 9. Weapon level 97 + 5 stops at 99. Stamina set to 150 is held at 100,
    // then 100 - 30 + 10 gives 80; without that limit it would come to 130.
    static const std::vector<EffectCase> cases = {
        {"flags", {{kHvFlagOn, {500}}, {kHvFlagOff, {501}}}, [] { progSetFlag(501); },
         [] {
             EXPECT_TRUE(progTestFlag(500));
             EXPECT_FALSE(progTestFlag(501));
         }},
        {"bag: three added", {{kHvAddItemBag, {5, 3}}}, [] {}, [] { EXPECT_EQ(bagCount(5), 3); }},
        {"bag: past 9 nothing is added", {{kHvAddItemBag, {5, 3}}}, [] { itemGetBag()->AddById(5, false, 7); },
         [] { EXPECT_EQ(bagCount(5), 7); }},
        {"bag: two of three taken, one not held", {{kHvDelItemBag, {5, 2}}, {kHvDelItemBag, {6, 1}}},
         [] { itemGetBag()->AddById(5, false, 3); },
         [] {
             // 3 - 2 leaves one of item 5. Taking item 6, which is not held, must neither fail the
             // script nor add an entry, so the length stays 1.
             EXPECT_EQ(bagCount(5), 1);
             EXPECT_EQ(itemGetBag()->GetLength(), 1);
         }},
        {"storage", {{kHvAddItemWare, {8, 2}}, {kHvDelItemWare, {9, 4}}}, [] { itemGetStorage()->AddById(9, false, 4); },
         [] {
             EXPECT_EQ(storageCount(8), 2);
             EXPECT_EQ(storageCount(9), 0);
         }},
        {"support stock", {{kHvAddOptChr, {3}}},
         [] {
             // Four support kinds on record.
             static const std::vector<std::uint8_t> records = supRecords(std::vector<SupRecordFields>(5));
             // The bytes are static and so still exist when the script runs, after this lambda has
             // returned. A failed ASSERT here leaves just the lambda, and the test still goes on
             // to run the script.
             ASSERT_TRUE(chrLoadSupRecords(records.data(), records.size()));
         },
         [] { EXPECT_GE(optChrGetOwnedStock()->Find(3), 0); }},
        {"money within 0 and 9,999,999", {{kHvAddMoney, {100}}, {kHvDelMoney, {150}}, {kHvAddMoney, {20'000'000}}},
         [] {}, [] { EXPECT_EQ(getMoneyCounter()->GetAmount(), 9'999'999); }},
        {"skill learned and kept in the run", {{kHvAddSkill, {88}}}, [] {},
         [] {
             EXPECT_TRUE(chrGetPlayer()->HasSkill(88));
             // The run's list was emptied by runReset, so the first skill learned lands in entry
             // 0.
             EXPECT_EQ(runGetLearnedSkill(0), 88);
         }},
        {"the six training values by their labels",
         {{kHvAddFighting, {1}}, {kHvAddMagic, {2}}, {kHvAddArt, {3}}, {kHvAddReaction, {4}}, {kHvAddCharm, {5}},
          {kHvAddSense, {6}}},
         [] {},
         [] {
             // fight = strength, magic = mind, art = technique, reaction = sense,
             // charm = agility, sense = charm (training order strength, mind,
             // technique, charm, sense, agility).
             const PC_CHR& p = *chrGetPlayer();
             // The six amounts all differ, so two labels exchanged in the mapping would show up as
             // wrong numbers. The values start at 0 because the fixture replaces the player.
             EXPECT_EQ(p.GetTraining(0), 1);
             EXPECT_EQ(p.GetTraining(1), 2);
             EXPECT_EQ(p.GetTraining(2), 3);
             EXPECT_EQ(p.GetTraining(4), 4);
             EXPECT_EQ(p.GetTraining(5), 5);
             EXPECT_EQ(p.GetTraining(3), 6);
         }},
        {"omoi lowered by a negative amount", {{kHvAddThought, {-5}}}, [] { chrGetPlayer()->SetOmoi(20, 0); },
         [] {
             // 20 - 5 = 15. The run's total of omoi gained is a separate count, and a loss must
             // leave it at 0.
             EXPECT_EQ(chrGetPlayer()->GetOmoi(), 15u);
             EXPECT_EQ(runGetOmoiGained(), 0u);
         }},
        {"heart up, then down to no less than 0", {{kHvAddIntimacy, {10}}, {kHvDelIntimacy, {30}}},
         [] { chrGetPlayer()->SetHeart(5); }, [] { EXPECT_EQ(chrGetPlayer()->GetHeart(), 0); }},
        {"weapon level without a weapon", {{kHvAddWeaponLv, {5}}}, [] {},
         [] { EXPECT_EQ(chrGetPlayer()->GetWeapon().GetLevel(), 0); }},
        {"weapon level up to 99", {{kHvAddWeaponLv, {5}}},
         [] {
             // The id has to be set for the level to rise: the row above shows that without a
             // weapon the same record leaves the level at 0.
             chrGetPlayer()->GetWeapon().id = 5;
             chrGetPlayer()->GetWeapon().SetLevel(97, false);
         },
         [] { EXPECT_EQ(chrGetPlayer()->GetWeapon().GetLevel(), 99); }},
        {"stamina set, raised, lowered", {{kHvSetFatigue, {150}}, {kHvDelFatigue, {30}}, {kHvAddFatigue, {10}}}, [] {},
         [] { EXPECT_EQ(chrGetPlayer()->GetStamina(), 80); }},
        {"revival", {{kHvRevival, {}}}, [] { runSetOmoiAtStart(321); },
         [] {
             PC_CHR& p = *chrGetPlayer();
             EXPECT_EQ(p.GetHp(), p.GetMaxHp());
             EXPECT_EQ(p.GetMp(), p.GetMaxMp());
             EXPECT_EQ(p.GetOmoi(), 321u);
         }},
        {"condition 7 is ignored; 4 clears 3",
         {{kHvAddTrainingCondition, {7, 1}}, {kHvAddTrainingCondition, {3, 5}}, {kHvAddTrainingCondition, {4, 2}}},
         [] {},
         [] {
             // The first record changes nothing, the second sets condition 3, and the third sets
             // condition 4 with a count of 2 and takes 3 away. The order matters, since 3 must be
             // present for its removal to be seen.
             EXPECT_FALSE(chrGetPlayer()->HasCondition(3));
             EXPECT_TRUE(chrGetPlayer()->HasCondition(4));
             EXPECT_EQ(chrGetPlayer()->GetConditionCount(4), 2);
         }},
        {"condition cleared", {{kHvDelTrainingCondition, {2}}}, [] { chrGetPlayer()->SetCondition(2, 3); },
         [] { EXPECT_FALSE(chrGetPlayer()->HasCondition(2)); }},
    };
    return cases;
}

struct CalendarCase {
    int day, cycle;
    EvtOpcode opcode;
    // The operand of the script's single record. It may be negative, as in the last row of the
    // table.
    int n;
    int dayAfter, cycleAfter;
};

const std::vector<CalendarCase>& calendarCases()
{
    // Days run from 1 to 7, and passing either end moves the cycle by one. Day 7 + 1 = 8 becomes
    // day 1 with cycle 2 going to 3; day 2 - 3 = -1 becomes day 6 with cycle 5 going to 4. Day 3 -
    // 3 = 0 is already past the low end and becomes 7.
    static const std::vector<CalendarCase> cases = {
        {7, 9, kHvAddDays, 1, 1, 9}, // the cycle stops at 9, the day still wraps
        {7, 2, kHvAddDays, 1, 1, 3},
        {3, 2, kHvAddDays, 2, 5, 2},
        {3, 0, kHvDelDays, 3, 7, 0}, // the cycle stops at 0
        {4, 0, kHvDelDays, 3, 1, 0},
        {2, 5, kHvDelDays, 3, 6, 4},
        {2, 5, kHvDelDays, INT32_MIN, 2, 5}, // 2 + 2^31: day 2 in the day's byte, no overflow
    };
    return cases;
}

// Ids of the kind-0 files.
enum : int {
    kOnlyStart = 1,
    kNestedSkip = 2,
    kElseAtDepth = 3,
    kThenPassesElse = 4,
    kNoEndIf = 5,
    kCloses = 6,
    kCallsScene = 10,
    kCallsNothing = 11,
    kRandomTwice = 12,
    kBadOpcode = 20,
    kPastTheEnd = 21,
    kTooFewOperands = 22,
    kNoEndRecord = 23,
    kCutHeader = 24,
    kFailedRead = 999,
    // The first id of a block, to which the row index of its table is added. Conditions have room
    // for 50 rows before they run into the random cases at 150, and those for 50 before the
    // effects at 200. A longer table would give two scripts the same id.
    kFirstCondition = 100,
    kFirstRandom = 150,
    kFirstEffect = 200,
    kFirstCalendar = 300,
};

std::vector<std::uint8_t> conditionScript(EvtOpcode opcode, const std::vector<std::int32_t>& operands)
{
    // There is no else part: a condition that fails skips to the end-if and leaves kOut clear, so
    // the flag alone tells the answer.
    return EvtWriter().op(kHvStart).op(opcode, operands).op(kHvFlagOn, {kOut}).op(kHvEndIf).end().build();
}

struct RandomCase {
    const char* what;
    EvtOpcode opcode;
    std::vector<std::int32_t> operands;
    int raw; // the generator's value: the draw is the low bound + raw mod the range's size
    bool holds;
};

const std::vector<RandomCase>& randomCases()
{
    // The draw for 1 to 3 with raw 1 is 1 + 1 mod 3 = 2. The row with 3 and 1 expects the same, so
    // the bounds are put in order before the draw. For 0 to 9 the size is 10 and the raw value is
    // the draw itself, which puts 4 and 5 on either side of the strict limit 5.
    static const std::vector<RandomCase> cases = {
        {"1 to 3 draws 2", kHvIfRand, {1, 3, 2}, 1, true},
        {"3 to 1 draws 2", kHvIfRand, {3, 1, 2}, 1, true},
        {"1 to 3 draws 3", kHvIfRand, {1, 3, 2}, 2, false},
        {"4 below 5", kHvIfRandLow, {0, 9, 5}, 4, true},
        {"5 not below 5", kHvIfRandLow, {0, 9, 5}, 5, false},
        {"6 above 5", kHvIfRandFew, {0, 9, 5}, 6, true},
    };
    return cases;
}

} // namespace

// Stands outside the unnamed namespace so that it can be called from other source files, while the
// case tables stay private to this one. Each generated id is a base plus a row index, the same sum
// the tests use to start the script.
std::vector<EvtFile> requestEventTestFiles()
{
    // Each entry is kind, id and the script's bytes. The block scripts set different flags at each
    // step, so the flags left behind show which records ran. Id 998 of kind 0 must stay free,
    // because a test expects its start to be refused.
    std::vector<EvtFile> files = {
        {0, kOnlyStart, EvtWriter().op(kHvStart).op(kHvFlagOn, {100}).end().build()},
        // A failed condition holding a nested block with its own else part
        // resumes at its own else.
        {0, kNestedSkip,
         EvtWriter()
             .op(kHvStart)
             .op(kHvIfOr, {1})
             .op(kHvFlagOn, {10})
             .op(kHvIfDays, {0})
             .op(kHvFlagOn, {14})
             .op(kHvElse)
             .op(kHvFlagOn, {15})
             .op(kHvEndIf)
             .op(kHvFlagOn, {11})
             .op(kHvElse)
             .op(kHvFlagOn, {12})
             .op(kHvEndIf)
             .op(kHvFlagOn, {13})
             .end()
             .build()},
        // An else at depth 1 does not stop the skip of the outer block.
        {0, kElseAtDepth,
         EvtWriter()
             .op(kHvStart)
             .op(kHvIfOr, {1})
             .op(kHvIfOr, {2})
             .op(kHvElse)
             .op(kHvFlagOn, {20})
             .op(kHvEndIf)
             .op(kHvFlagOn, {21})
             .op(kHvEndIf)
             .op(kHvFlagOn, {22})
             .end()
             .build()},
        {0, kThenPassesElse,
         EvtWriter()
             .op(kHvStart)
             .op(kHvIfOr, {2})
             .op(kHvFlagOn, {30})
             .op(kHvElse)
             .op(kHvFlagOn, {31})
             .op(kHvEndIf)
             .op(kHvFlagOn, {32})
             .end()
             .build()},
        {0, kNoEndIf, EvtWriter().op(kHvStart).op(kHvIfOr, {1}).op(kHvFlagOn, {40}).end().build()},
        // A close inside a skipped block is passed over; one that runs ends the script.
        {0, kCloses,
         EvtWriter()
             .op(kHvStart)
             .op(kHvIfOr, {1})
             .op(kHvCloseEvent)
             .op(kHvEndIf)
             .op(kHvFlagOn, {41})
             .op(kHvCloseEvent)
             .op(kHvFlagOn, {42})
             .end()
             .build()},
        {0, kCallsScene, EvtWriter().op(kHvStart).op(kHvFlagOn, {60}).op(kHvCall, {7}).op(kHvFlagOn, {61}).end().build()},
        {0, kCallsNothing, EvtWriter().op(kHvStart).op(kHvCall, {0}).op(kHvFlagOn, {62}).end().build()},
        {0, kRandomTwice,
         EvtWriter()
             .op(kHvStart)
             .op(kHvIfRand, {1, 3, 2})
             .op(kHvFlagOn, {70})
             .op(kHvEndIf)
             .op(kHvIfRand, {1, 3, 2})
             .op(kHvFlagOn, {71})
             .op(kHvEndIf)
             .end()
             .build()},
        // Broken files: each sets flag 80 before its fault and 81 after it.
        {0, kBadOpcode, EvtWriter().op(kHvFlagOn, {80}).op(54).op(kHvFlagOn, {81}).end().build()},
        {0, kPastTheEnd, EvtWriter().op(kHvFlagOn, {80}).record(kHvFlagOn, 400, {81, 0, 0, 0}).end().build()},
        {0, kTooFewOperands, EvtWriter().op(kHvFlagOn, {80}).op(kHvFlagOn).op(kHvFlagOn, {81}).end().build()},
        {0, kNoEndRecord, EvtWriter().op(kHvFlagOn, {80}).op(kHvFlagOn, {81}).build()},
        {0, kCutHeader, EvtWriter().op(kHvFlagOn, {80}).raw({kHvFlagOn, 0, 0}).build()},
        // Kinds 1 and 3 read the same file.
        {3, 5, EvtWriter().op(kHvStart).op(kHvFlagOn, {105}).end().build()},
    };
    for (std::size_t i = 0; i < conditionCases().size(); ++i)
        files.push_back({0, kFirstCondition + static_cast<int>(i),
                         conditionScript(conditionCases()[i].opcode, conditionCases()[i].operands)});
    for (std::size_t i = 0; i < randomCases().size(); ++i)
        files.push_back({0, kFirstRandom + static_cast<int>(i),
                         conditionScript(randomCases()[i].opcode, randomCases()[i].operands)});
    // A new writer for each row, so no records carry over from the row before. The start record is
    // written once, then the row's records in order, then the end record.
    for (std::size_t i = 0; i < effectCases().size(); ++i) {
        EvtWriter w;
        w.op(kHvStart);
        for (const auto& [opcode, operands] : effectCases()[i].records)
            w.op(opcode, operands);
        files.push_back({0, kFirstEffect + static_cast<int>(i), w.end().build()});
    }
    // These scripts have no start record, and the runner carries out their first record all the
    // same.
    for (std::size_t i = 0; i < calendarCases().size(); ++i)
        files.push_back({0, kFirstCalendar + static_cast<int>(i),
                         EvtWriter().op(calendarCases()[i].opcode, {calendarCases()[i].n}).end().build()});
    return files;
}

namespace {

// The runner, the progress flags, the run state, the wallet, the item boxes and the player are all
// shared by the whole process. SetUp therefore brings each back to a known state, and the table
// tests call it again for each row.
class RequestEvent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mountDungeonTestEvents());
        // A start is refused while an event is loaded, so one left over from an earlier test would
        // block the next.
        reqEveClose();
        progReset();
        runReset();
        walletReset();
        itemBoxResetAll();
        optChrGetOwnedStock()->Clear();
        *chrGetPlayer() = PC_CHR{};
        // The player was replaced just above, so id and skill capacity have to be set after that.
        // The rows "player 3" and "player 4" depend on this id.
        chrGetPlayer()->SetChrId(3);
        chrGetPlayer()->SetCapacity(CHR_SKILL::kMaxEntries);
        ASSERT_TRUE(loadTuningParams({{530, 100.0f}}));
        // Comes last so that anything reported during the resets stays out of the capture. emplace
        // ends a capture already held before it makes the new one.
        capture_.emplace();
    }
    void TearDown() override
    {
        capture_.reset();
        // Drops draws still queued by a test, so that they cannot decide a draw in the next one.
        mgsRandTestReset();
        reqEveClose();
    }

    // Whether the game reported a line holding the text since the capture began.
    bool reported(const std::string& text) const
    {
        return capture_ && capture_->text().find(text) != std::string::npos;
    }

    // Starts the event and runs it with the file layer pumped first; the
    // runner's answers, one a frame, until it answers false (at most 10).
    static std::vector<bool> run(int kind, int id)
    {
        // A refused start answers with an empty list, which no test mistakes for the usual true,
        // false of a script that ran and ended.
        std::vector<bool> answers;
        if (!reqEveStart(kind, id))
            return answers;
        // With the file already read, the first update runs the script, so no extra true appears
        // for a loading frame.
        pumpFiles();
        // The limit keeps a script that goes on waiting from hanging the test; it then shows as
        // ten answers of true.
        for (int frame = 0; frame < 10; ++frame) {
            answers.push_back(reqEveUpdate());
            if (!answers.back())
                break;
        }
        return answers;
    }
    // The result keeps the order of the candidates, so an expected list has to be written in that
    // order too.
    static std::vector<int> setFlags(std::initializer_list<int> candidates)
    {
        std::vector<int> set;
        for (int flag : candidates)
            if (progTestFlag(flag))
                set.push_back(flag);
        return set;
    }

    std::optional<testsupport::ReportCapture> capture_;
};

} // namespace

TEST_F(RequestEvent, AScriptRunsWholeInTheFrameOfItsFirstRunAndTheNextFrameReportsItsEnd)
{
    EXPECT_FALSE(reqEveUpdate()) << "nothing started, nothing runs";
    ASSERT_TRUE(reqEveStart(0, kOnlyStart));
    EXPECT_TRUE(reqEveUpdate()) << "its file still loads";
    EXPECT_FALSE(progTestFlag(100));
    pumpFiles();
    EXPECT_TRUE(reqEveUpdate()) << "it runs and closes";
    EXPECT_TRUE(progTestFlag(100));
    // The script's memory is given up in the frame it ends, though that frame still answers true.
    // The kind and id of the request outlast it, as the checks below show.
    EXPECT_EQ(reqEveGetState().block, nullptr);
    EXPECT_FALSE(reqEveUpdate());
    EXPECT_EQ(reqEveGetRequest().kind, 0);
    EXPECT_EQ(reqEveGetRequest().id, kOnlyStart);
}

TEST_F(RequestEvent, StartsAreRefusedForKindsWithoutAFileAndWhileOneIsLoaded)
{
    struct Case {
        int kind, id;
    } const refused[] = {{2, 5}, {11, 5}, {255, 5}, {-1, 5}, {0, 998}};
    for (const Case& c : refused) {
        EXPECT_FALSE(reqEveStart(c.kind, c.id)) << c.kind << " " << c.id;
        EXPECT_EQ(reqEveGetState().block, nullptr);
        EXPECT_FALSE(reqEveUpdate());
    }
    for (int kind : {1, 3}) {
        // Both kinds set the same flag, so it is cleared first; otherwise the second round would
        // pass on what the first left.
        progClearFlag(105);
        EXPECT_EQ(run(kind, 5), (std::vector<bool>{true, false})) << "kind " << kind;
        EXPECT_TRUE(progTestFlag(105)) << "kind " << kind << " reads D005";
    }
    // Cleared once more so that the last check can show that the refused start of kind 3 ran
    // nothing.
    progClearFlag(105);
    ASSERT_TRUE(reqEveStart(0, kOnlyStart));
    EXPECT_FALSE(reqEveStart(3, 5)) << "another kind while one is loaded";
    EXPECT_FALSE(reqEveStart(0, kOnlyStart));
    pumpFiles();
    EXPECT_TRUE(reqEveUpdate());
    EXPECT_TRUE(progTestFlag(100)) << "the first runs undisturbed";
    EXPECT_FALSE(progTestFlag(105));
}

TEST_F(RequestEvent, FailedConditionsSkipTheirBlocksCountingNestedOnes)
{
    struct Case {
        const char* what;
        int id;
        std::vector<int> flags; // of the candidates below, those the script sets
    } const cases[] = {
        {"nested block and its else are skipped whole", kNestedSkip, {12, 13}},
        {"an else at depth 1 does not stop the skip", kElseAtDepth, {22}},
        {"a then-part passes its else", kThenPassesElse, {30, 32}},
        {"no end-if: the skip meets the end record", kNoEndIf, {}},
        {"a skipped close is passed over; a run one ends it", kCloses, {41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        progReset();
        // Flag 1 stays clear and flag 2 is set, so blocks asking for 1 are skipped and those
        // asking for 2 run. In kNestedSkip the inner condition raises the depth to 1, its else is
        // ignored there, its end-if brings the depth back to 0, and the next else ends the skip:
        // flags 12 and 13. In kElseAtDepth, stopping at the inner else would have set 20 and 21.
        progSetFlag(2);
        EXPECT_EQ(run(0, c.id), (std::vector<bool>{true, false}));
        EXPECT_EQ(setFlags({10, 11, 12, 13, 14, 15, 20, 21, 22, 30, 31, 32, 40, 41, 42}), c.flags);
    }
}

TEST_F(RequestEvent, AFileThatBreaksTheFormatEndsAsAtItsEndRecordReported)
{
    struct Case {
        const char* what;
        int id;
        const char* report;
        // True just for the file without an end record: its fault comes after the record for flag
        // 81. In the other files the script ends before such a record, or holds none.
        bool lastRecordRuns; // the record setting flag 81 is sound
    } const cases[] = {
        {"opcode 54", kBadOpcode, "opcode 54", false},
        {"a record past the end of the file", kPastTheEnd, "passes the end of the file", false},
        {"too few operands", kTooFewOperands, "too few operands", false},
        {"no end record", kNoEndRecord, "ends without an end record", true},
        {"a header cut short", kCutHeader, "ends without an end record", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        progReset();
        capture_.emplace(); // a fresh capture for each case
        EXPECT_EQ(run(0, c.id), (std::vector<bool>{true, false}));
        EXPECT_TRUE(progTestFlag(80));
        EXPECT_EQ(progTestFlag(81) != 0, c.lastRecordRuns);
        EXPECT_TRUE(reported(c.report));
        EXPECT_EQ(reqEveGetState().block, nullptr);
    }
}

TEST_F(RequestEvent, AReadThatFailsEndsTheScriptAndLaterStartsGoOn)
{
    // The start has to come before the cut, since it must be accepted and fail later, in the read
    // itself.
    ASSERT_TRUE(reqEveStart(0, kFailedRead));
    // The event's volume is cut after the request was made: its read fails.
    std::filesystem::resize_file(requestEventArchiveDir() / volumeName("GAME", 1), 4);
    // The failure is met while the file layer is pumped. The event is closed there, without an
    // update in between, so the next update already answers false.
    pumpFiles();
    EXPECT_TRUE(reported("could not be read"));
    EXPECT_EQ(reqEveGetState().block, nullptr);
    EXPECT_FALSE(reqEveUpdate());
    EXPECT_EQ(run(0, kOnlyStart), (std::vector<bool>{true, false}));
}

TEST_F(RequestEvent, AReadTheFileLayerRefusesLeavesNothingLoaded)
{
    // Every request record of the file layer taken by reads of the same file.
    std::vector<std::uint8_t> sink(64);
    FsoLoadParams params;
    int taken = 0;
    // Takes requests until the layer answers null. The bound of 5000 ends the loop if it never
    // does. The reads may share one buffer because its contents are never looked at, but it must
    // live until the pump further down has finished them.
    while (fsoCreateLoadRequest(kReqEveArchive, "/EVENT/REQUEST/T001.evt", sink.data(), &params, 9) != nullptr &&
           taken < 5000)
        ++taken;
    // If not even one request was taken, the refusal would have some other cause than full
    // records, and the test would prove nothing.
    ASSERT_GT(taken, 0);
    EXPECT_FALSE(reqEveStart(0, kOnlyStart));
    EXPECT_TRUE(reported("was refused"));
    EXPECT_EQ(reqEveGetState().block, nullptr);
    EXPECT_FALSE(reqEveUpdate());
    // Finishing the queued reads gives their request records back, which the next start needs.
    pumpFiles();
    EXPECT_EQ(run(0, kOnlyStart), (std::vector<bool>{true, false})) << "later starts go on";
}

TEST_F(RequestEvent, ACallWaitsForItsSceneThenGoesOnInTheFrameTheSceneEndsWithTheBacklogCleared)
{
    // The scene runs as a task, so the game memory and the task roots must exist before the script
    // reaches its call.
    GameMemory::init();
    TaskRoots::init();
    ASSERT_TRUE(reqEveStart(0, kCallsScene));
    pumpFiles();
    EXPECT_TRUE(reqEveUpdate());
    EXPECT_TRUE(progTestFlag(60));
    EXPECT_FALSE(progTestFlag(61));
    ASSERT_TRUE(advIsActive()) << "scene 7 started";
    EXPECT_EQ(reqEveGetState().waitingForScene, 1);
    // Gives the backlog something to lose. It must still be there after a waiting frame and be
    // gone once the script goes on.
    advBacklogPushLine("a line of the scene");
    EXPECT_TRUE(reqEveUpdate()) << "the scene still runs";
    ASSERT_NE(advBacklogRecord(0), nullptr);

    // Scene 7 has no script: it ends in its first frame of its own (the frame
    // after the one it was made in, as with any task made outside the walk).
    int frames = 0;
    while (advIsActive() && frames < 5) {
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
        ++frames;
        // The runner is updated just while the scene is active. The first update after the scene's
        // end is left for the checks below, which need to see flag 61 still clear before it.
        if (advIsActive()) {
            EXPECT_TRUE(reqEveUpdate()) << "waits while the scene runs";
        }
    }
    EXPECT_FALSE(advIsActive());
    EXPECT_FALSE(progTestFlag(61));
    EXPECT_TRUE(reqEveUpdate());
    EXPECT_TRUE(progTestFlag(61)) << "the records after the call run once the scene has ended";
    EXPECT_EQ(advBacklogRecord(0), nullptr) << "cleared before the script went on";
    EXPECT_FALSE(reqEveUpdate());

    // A call of a scene that cannot start is passed over.
    EXPECT_EQ(run(0, kCallsNothing), (std::vector<bool>{true, false}));
    EXPECT_TRUE(progTestFlag(62));
}

TEST_F(RequestEvent, ConditionsCompareSigned)
{
    for (std::size_t i = 0; i < conditionCases().size(); ++i) {
        const ConditionCase& c = conditionCases()[i];
        SCOPED_TRACE(c.what);
        // Called by hand because a row changes the player, the run and the flags, and gtest resets
        // the fixture once per test, not per row. It must come before the row's own setUp, which
        // it would otherwise undo.
        SetUp();
        c.setUp();
        run(0, kFirstCondition + static_cast<int>(i));
        EXPECT_EQ(progTestFlag(kOut) != 0, c.holds);
    }
}

TEST_F(RequestEvent, RandomConditionsDrawAnewEachTimeInEitherOrder)
{
    mgsRandTestSeed(1);
    for (std::size_t i = 0; i < randomCases().size(); ++i) {
        const RandomCase& c = randomCases()[i];
        SCOPED_TRACE(c.what);
        progReset();
        mgsRandTestQueue(&c.raw, 1);
        run(0, kFirstRandom + static_cast<int>(i));
        EXPECT_EQ(progTestFlag(kOut) != 0, c.holds);
    }
    progReset();
    // The first draw is 1 + 1 = 2 and holds, the second is 1 + 0 = 1 and does not. A draw kept
    // from the first record would set flag 71 as well.
    const int raws[] = {1, 0};
    mgsRandTestQueue(raws, 2);
    run(0, kRandomTwice);
    EXPECT_EQ(setFlags({70, 71}), std::vector<int>{70}) << "the second run of the record drew 1";
}

TEST_F(RequestEvent, EffectsChangeTheGameState)
{
    for (std::size_t i = 0; i < effectCases().size(); ++i) {
        const EffectCase& c = effectCases()[i];
        SCOPED_TRACE(c.what);
        SetUp();
        c.setUp();
        // Also shows that the script ended within the usual two answers, so check sees the state
        // after its last record.
        EXPECT_EQ(run(0, kFirstEffect + static_cast<int>(i)), (std::vector<bool>{true, false}));
        c.check();
    }
}

TEST_F(RequestEvent, TheCalendarWrapsOnceAndStopsTheCycleAtItsEnds)
{
    for (std::size_t i = 0; i < calendarCases().size(); ++i) {
        const CalendarCase& c = calendarCases()[i];
        SCOPED_TRACE(testing::Message() << "day " << c.day << " cycle " << c.cycle << " op " << c.opcode);
        // Day and cycle are all these scripts change, and both are set anew for each row, so no
        // full reset is needed here.
        progSetDay(c.day);
        progSetCycle(c.cycle);
        run(0, kFirstCalendar + static_cast<int>(i));
        EXPECT_EQ(progGetDay(), c.dayAfter);
        EXPECT_EQ(progGetCycle(), c.cycleAfter);
    }
}
