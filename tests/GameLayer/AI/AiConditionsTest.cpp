/*
 * Checks that AI condition rows are loaded or refused as a whole, that condition codes are judged
 * rightly against an actor and a target list, and that the eight conditions of a row combine into
 * one answer. Most tests hand single conditions straight to the evaluator, while the row test
 * loads its cases as a table and asks by index. The table, the last percent roll and the status
 * records live outside the characters, so a test sets them before it evaluates anything that reads
 * them.
 */
#include <gtest/gtest.h>

#include "AiFixture.h"

namespace {

using testsupport::ConditionFields;
using testsupport::ConditionRowFields;

// Every maximum is 100, so the hit points set here are also percentages: actor 50, near 30, far
// 80. The two distances give the distance codes one target on each side of a bound.
class Conditions : public AiWorld {
protected:
    Conditions()
    {
        actor = &foe(0, 5, 5, 30, 1, 100);
        actor->SetHp(50, 0);
        near = &foe(1, 7, 5, 30, 1, 100); // distance 2
        near->SetHp(30, 0);
        far = &foe(2, 5, 10, 30, 1, 100); // distance 5
        far->SetHp(80, 0);
        both.Add(near);
        both.Add(far);
    }

    CHR_BASE* actor = nullptr;
    CHR_BASE* near = nullptr;
    CHR_BASE* far = nullptr;
    ChrTargetList both;
    ChrTargetList none;
};

TEST_F(Conditions, LoadingRefusesBadLengthsAndKeepsTheTable)
{
    conditions({ConditionRowFields{}});
    struct Case {
        std::size_t length;
        bool taken;
    };
    const Case cases[] = {{0, false}, {63, false}, {65, false}, {64, true}, {6400, true}, {6464, false}};
    for (const Case& c : cases) {
        // One row is loaded again before every case, so a refusal must leave a count of 1. Without
        // it the 6464-byte case would find the 100 rows of the case before.
        aiLoadConditionRows(std::vector<std::uint8_t>(64, 0).data(), 64);
        const std::vector<std::uint8_t> bytes(c.length, 0);
        EXPECT_EQ(aiLoadConditionRows(bytes.data(), bytes.size()), c.taken) << c.length;
        EXPECT_EQ(aiConditionRowCount(), c.taken ? static_cast<int>(c.length / 64) : 1)
            << c.length << ": a refused file keeps the table (101 rows would not fit it)";
    }
    EXPECT_FALSE(aiLoadConditionRows(nullptr, 64));
}

TEST_F(Conditions, CodesTestTheActorAndTheList)
{
    struct Case {
        const char* what;
        ConditionFields condition;
        const ChrTargetList* list;
        bool holds;
    };
    // Bounds are inclusive. Codes 3 to 5 need one matching target and so fail on an empty list;
    // codes 6 to 8 judge the length of the list, which may well be zero.
    const Case cases[] = {
        {"code 0 always", {0, 0, 0}, &none, true},
        {"code 2: own 50 % within [50, 50]", {2, 50, 50}, &none, true},
        {"code 2: own 50 % below [51, 100]", {2, 51, 100}, &none, false},
        {"code 3: the far target's 80 %", {3, 75, 85}, &both, true},
        {"code 3: nobody within [40, 60]", {3, 40, 60}, &both, false},
        {"code 3: empty list", {3, 0, 100}, &none, false},
        {"code 4: a target at 5 or more", {4, 5, 0}, &both, true},
        {"code 4: none at 6 or more", {4, 6, 0}, &both, false},
        {"code 4: empty list", {4, 0, 0}, &none, false},
        {"code 5: a target at 2 or less", {5, 2, 0}, &both, true},
        {"code 5: none at 1 or less", {5, 1, 0}, &both, false},
        {"code 5: empty list", {5, 99, 0}, &none, false},
        {"code 6: two within [2, 3]", {6, 2, 3}, &both, true},
        {"code 6: two outside [3, 4]", {6, 3, 4}, &both, false},
        {"code 6: zero within [0, 0]", {6, 0, 0}, &none, true},
        {"code 7: two, at least 2", {7, 2, 0}, &both, true},
        {"code 7: two, not at least 3", {7, 3, 0}, &both, false},
        {"code 8: zero, at most 0", {8, 0, 0}, &none, true},
        {"code 8: two, not at most 1", {8, 1, 0}, &both, false},
        {"code 10 is not defined", {10, 0, 0}, &both, false},
    };
    for (const Case& c : cases) {
        AiCondition condition{c.condition.code, c.condition.first, c.condition.second, 0};
        EXPECT_EQ(aiEvalCondition(actor, c.list, condition), c.holds) << c.what;
    }
}

TEST_F(Conditions, HitPointCodesNeverHoldWithoutAMaximum)
{
    // The range 0 to 100 would take any percentage, so only the missing maximum can make these
    // fail. near serves once as the actor and once as the listed target.
    near->baseMaxHp = 0;
    ChrTargetList list;
    list.Add(near);
    EXPECT_FALSE(aiEvalCondition(near, &list, AiCondition{2, 0, 100, 0}));
    EXPECT_FALSE(aiEvalCondition(actor, &list, AiCondition{3, 0, 100, 0}));
}

TEST_F(Conditions, CodeOneReadsTheSharedRoll)
{
    struct Case {
        int raw;
        int first;
        bool holds;
    };
    // The raw number is cut to its remainder by 100 and must be below the bound: 149 gives 49,
    // which is below 50, while 32767 gives 67, which is not below 67.
    const Case cases[] = {{0, 0, false}, {99, 100, true}, {149, 50, true}, {50, 50, false}, {32767, 67, false}};
    for (const Case& c : cases) {
        queue({c.raw});
        aiRollPercent();
        EXPECT_EQ(aiPercentRoll(), c.raw % 100);
        EXPECT_EQ(aiEvalCondition(actor, &none, AiCondition{1, static_cast<std::int16_t>(c.first), 0, 0}), c.holds)
            << "roll " << c.raw % 100 << " against " << c.first;
    }
}

TEST_F(Conditions, CodeNineComparesTheProgramWithTheRecord)
{
    status(2).aiProgram = 15;
    status(2).altProgram = 16;
    loadStatus();
    struct Case {
        int program;
        int first;
        bool holds;
    };
    // 0 selects aiProgram of the record and 1 selects altProgram, so 15 matches only with 0 and 16
    // only with 1.
    const Case cases[] = {{15, 0, true}, {15, 1, false}, {16, 1, true}, {16, 0, false}, {0, 0, false}};
    for (const Case& c : cases) {
        actor->SetAiProgram(c.program);
        EXPECT_EQ(aiEvalCondition(actor, &none, AiCondition{9, static_cast<std::int16_t>(c.first), 0, 0}), c.holds)
            << c.program << " " << c.first;
    }
    // Program 15 with 0 held in the loop above, so the change of kind alone makes it fail.
    actor->SetAiProgram(15);
    actor->SetKind(kChrSupport);
    EXPECT_FALSE(aiEvalCondition(actor, &none, AiCondition{9, 0, 0, 0})) << "only enemies";
}

TEST_F(Conditions, RowsCombinePairsAndHalves)
{
    const ConditionFields t{7, 0, 0};  // always true over any list
    const ConditionFields f{7, 99, 0}; // never
    const ConditionFields o{};         // empty slot
    struct Case {
        const char* what;
        std::array<ConditionFields, 8> row;
        bool holds;
    };
    // Each half has two pairs, and both halves must pass. A half passes when it is empty or when
    // one of its filled pairs holds: in {f, t, t, t} the second pair carries the half, but in {f,
    // o, o, o} the empty second pair does not rescue it.
    const Case cases[] = {
        {"all empty", {o, o, o, o, o, o, o, o}, true},
        {"conditions 0 and 4 both true", {t, o, o, o, t, o, o, o}, true},
        {"condition 0 true, 4 false", {t, o, o, o, f, o, o, o}, false},
        {"half 0 empty, half 1 one false pair", {o, o, o, o, f, t, o, o}, false},
        {"second pair of half 0 holds", {f, t, t, t, o, o, o, o}, true},
        {"no pair of half 0 holds", {f, t, t, f, o, o, o, o}, false},
        {"second pair of half 1 holds", {t, t, o, o, f, f, t, t}, true},
        {"both halves need a pair", {t, t, f, f, f, f, f, t}, false},
    };
    std::vector<ConditionRowFields> rows;
    for (const Case& c : cases)
        rows.push_back({c.row});
    conditions(rows);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(aiEvalConditionRow(actor, &both, static_cast<int>(i)), cases[i].holds) << cases[i].what;
    EXPECT_FALSE(aiEvalConditionRow(actor, &both, static_cast<int>(std::size(cases)))) << "a row past the table";
    EXPECT_FALSE(aiEvalConditionRow(actor, &both, -1));
    // Row 1 held in the loop, so the null argument is the only reason for the refusal here and in
    // the next check.
    EXPECT_FALSE(aiEvalConditionRow(nullptr, &both, 1)) << "no character: every condition fails";
    EXPECT_FALSE(aiEvalConditionRow(actor, nullptr, 1)) << "no list";
}

} // namespace
