/*
 * Runs small assembled scripts to pin down the built-in opcodes for comparison, counted loops,
 * text, mathematics, random numbers and timed waits. Each test assembles a script, starts it
 * through the fixture, runs one or more frames and then reads the script's variables back from the
 * image, where the opcodes stored their results. Random draws come from a queue that the test
 * fills beforehand, and timed waits follow the shared time step, which the fixture resets to 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ScriptFixture.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace testsupport;

namespace {
constexpr std::uint32_t kCoreAssign = 0xFFFFFF14, kCoreAddTo = 0xFFFFFF0A;
}

TEST_F(ScriptTest, ComparisonsBranchAndLoopsCount)
{
    struct Case {
        std::int32_t a, relation, b;
        bool continues;
    };
    // Relation 0 continues for 3 against 2 but not for 2 against 2, relation 2 continues on equal
    // values, and the unknown relation 6 does not continue.
    const Case cases[] = {{3, 0, 2, true}, {2, 0, 2, false}, {2, 2, 2, true}, {1, 1, 2, true},
                          {3, 3, 2, false}, {2, 4, 2, true}, {2, 5, 2, false}, {2, 6, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " rel " << c.relation << " " << c.b);
        Stcm2Assembler a;
        a.variable("r", 0, 1, {0});
        // Opcode 4 repeats the comparison with a float on the left and the same integer immediate
        // on the right.
        a.floatVariable("fa", 1, {static_cast<float>(c.a)});
        a.exportLabel("main");
        // A relation that holds falls through to the next instruction; one that fails jumps to the
        // label and skips the addition.
        a.op(3, {Imm(static_cast<std::uint32_t>(c.a)), Imm(static_cast<std::uint32_t>(c.relation)),
                 Imm(static_cast<std::uint32_t>(c.b)), Label("no")});
        a.op(kCoreAddTo, {Var("r"), Imm(1)});
        a.label("no");
        a.op(4, {Var("fa"), Imm(static_cast<std::uint32_t>(c.relation)), Imm(static_cast<std::uint32_t>(c.b)),
                 Label("end")});
        a.op(kCoreAddTo, {Var("r"), Imm(10)});
        a.label("end");
        a.op(0);
        start(a);
        frames(1);
        // The two additions differ, so a wrong sum of 1 or 10 tells which of the opcodes 3 and 4
        // disagreed.
        EXPECT_EQ(intAt(a, "r"), c.continues ? 11 : 0);
    }

    // Counted loops: a counter at limit - 1 leaves after one increment, one
    // above the limit leaves at once; from 0 to 4 the body runs four times.
    const std::pair<std::int32_t, std::int32_t> loops[] = {{4, 1}, {9, 1}, {0, 5}};
    for (auto [counter, bodyRuns] : loops) {
        Stcm2Assembler a;
        a.variable("i", 0, 1, {static_cast<std::uint32_t>(counter)});
        a.variable("runs", 0, 1, {0});
        a.exportLabel("main");
        a.label("body");
        a.op(kCoreAddTo, {Var("runs"), Imm(1)});
        // Adds one to i and jumps back while i is below 5. From 0, i becomes 1, 2, 3 and 4 with a
        // jump each time, then 5 without one, so the body runs five times.
        a.op(5, {Label("body"), Var("i"), Imm(5)});
        a.op(0);
        start(a);
        frames(1);
        EXPECT_EQ(intAt(a, "runs"), bodyRuns) << counter;
    }
}

TEST_F(ScriptTest, TextOpcodesBuildShiftJisNumbers)
{
    Stcm2Assembler a;
    a.textBlock("text", "", 64);
    a.textBlock("hello", "Lv.", 8);
    a.exportLabel("main");
    // Opcode 80 replaces the text, while 81 and 82 append to it, so the order of these
    // instructions is the order of the pieces in the result.
    a.op(80, {Label("text"), Label("hello")});
    a.op(82, {Label("text"), Imm(0), Imm(12)});
    a.op(82, {Label("text"), Imm(1), Imm(7)});
    a.op(82, {Label("text"), Imm(9), Imm(7)}); // unknown mode: nothing
    a.op(81, {Label("text"), Label("hello")});
    a.op(kCoreAssign, {IntReg(0), Imm(205)});
    a.op(0xFFFFFF01, {IntReg(0), Imm(0), IntReg(0)}); // -205
    a.op(82, {Label("text"), Imm(2), IntReg(0)});
    a.op(0);
    start(a);
    frames(1);
    const char* text = reinterpret_cast<const char*>(image.data() + a.offsetOf("text"));
    // The pieces are "Lv.", 12 without padding, 7 padded with spaces to four places, "Lv." again,
    // and -205 in two-byte Shift-JIS characters. The pair 82 4F is the full-width zero, so 2 is 82
    // 51 and 5 is 82 54.
    EXPECT_EQ(std::string(text), "Lv.12   7Lv.\x81\x7C\x82\x51\x82\x4F\x82\x54");
}

TEST_F(ScriptTest, TrigonometryRandomAndGeometry)
{
    // Exact draws: 111 with bounds 5 and 2 spans 2..5; 110 adds the second
    // draw mod 3 to the first; 112 scales by (r mod 10000) / 10000.
    const int draws[] = {0, 1, 2, 3, 4, 10, 5, 2500, 12345};
    // The draws are used up in script order: 0 to 4 by the five 111 instructions, 10 and 5 by
    // opcode 110, then 2500 by opcode 112.
    mgsRandTestQueue(draws, sizeof draws / sizeof draws[0]);
    Stcm2Assembler a;
    a.floatVariable("f", 1, {0, 0, 0, 0, 0, 0});
    a.variable("i", 0, 1, std::vector<std::uint32_t>(8, 0));
    // The result vector starts as nines, so the zeros expected later must have been written by
    // opcode 117.
    a.floatVariable("p", 3, {1, 2, 3, 1, 2, 3, 9, 9, 9});
    // Four vectors in a row: translation, rotation in degrees, the point, and room for the result.
    a.floatVariable("t", 3, {10, 0, 0, 0, 90, 0, 1, 0, 0, 0, 0, 0});
    a.floatVariable("bounds", 1, {4, 8});
    a.exportLabel("main");
    // The angle opcodes work in degrees: the sine of 90 is 1, the cosine of 180 is -1, and equal
    // sides give an arc tangent of 45. Opcode 115 measures from (0, 0) to (3, 4), which is 5.
    a.op(100, {Var("f"), Imm(90)});
    a.op(101, {Var("f", IndexImm(1)), Imm(180)});
    a.op(103, {Var("f", IndexImm(2)), Imm(1), Imm(1)});
    a.op(115, {Var("f", IndexImm(3)), Imm(0), Imm(0), Imm(3), Imm(4)});
    a.op(117, {Var("p"), Var("p", IndexImm(3)), Var("p", IndexImm(6))});
    a.op(118, {Var("t"), Var("t", IndexImm(3)), Var("t", IndexImm(6)), Var("t", IndexImm(9))});
    for (std::uint32_t k = 0; k < 5; ++k)
        a.op(111, {Var("i", IndexImm(k)), Imm(5), Imm(2)});
    a.op(110, {Var("i", IndexImm(5)), Imm(7)});
    a.op(112, {Var("f", IndexImm(4)), Var("bounds"), Var("bounds", IndexImm(1))});
    // Equal bounds leave 4 as the single possible value, whatever is drawn.
    a.op(111, {Var("i", IndexImm(6)), Imm(4), Imm(4)});
    // A bound of zero must not lead to a division by zero; the variable is 0 afterwards.
    a.op(110, {Var("i", IndexImm(7)), Imm(0)});
    a.op(0);
    start(a);
    frames(1);
    // Drops whatever is left in the queue so that it cannot reach a later test.
    mgsRandTestReset();
    EXPECT_NEAR(floatAt(a, "f", 0), 1.0f, 1e-5f);
    EXPECT_NEAR(floatAt(a, "f", 1), -1.0f, 1e-5f);
    EXPECT_NEAR(floatAt(a, "f", 2), 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(floatAt(a, "f", 3), 5.0f);
    for (int k = 6; k < 9; ++k)
        EXPECT_EQ(floatAt(a, "p", k), 0.0f) << "identical points give zero angles";
    // T(10,0,0) · Ry(90°) applied to (1,0,0) gives about (10, 0, -1).
    EXPECT_NEAR(floatAt(a, "t", 9), 10.0f, 1e-4f);
    EXPECT_NEAR(floatAt(a, "t", 11), -1.0f, 1e-4f);
    EXPECT_EQ(intAt(a, "i", 0), 2);
    EXPECT_EQ(intAt(a, "i", 1), 3);
    EXPECT_EQ(intAt(a, "i", 2), 4);
    EXPECT_EQ(intAt(a, "i", 3), 5);
    // The range 2 to 5 has four values, so draw 4 wraps round: 4 mod 4 is 0, which gives 2 again.
    EXPECT_EQ(intAt(a, "i", 4), 2);
    EXPECT_EQ(intAt(a, "i", 5), 5);          // (10 + 5 mod 3) mod 7
    EXPECT_FLOAT_EQ(floatAt(a, "f", 4), 5.0f); // (8 - 4) × 0.25 + 4
    EXPECT_EQ(intAt(a, "i", 6), 4);
    EXPECT_EQ(intAt(a, "i", 7), 0);
}

TEST_F(ScriptTest, KvTimeWaitFollowsTheTimeStep)
{
    Stcm2Assembler a;
    a.variable("done", 0, 1, {0});
    a.exportLabel("main");
    a.op(7, {Imm(4)});
    a.op(kCoreAssign, {Var("done"), Imm(1)});
    a.op(0);
    int t = start(a);
    kvGetTimeStep().current = 2.0f; // twice as fast: s × 2 reaches 4 at s = 2
    // The wait sees s = 0 and s = 1 in these frames, which scale to 0 and 2, both short of 4. The
    // third frame sees s = 2 and goes on.
    frames(2);
    EXPECT_EQ(intAt(a, "done"), 0);
    frames(1);
    EXPECT_EQ(intAt(a, "done"), 1);
    EXPECT_FALSE(alive(t));

    // A stopped clock waits for ever; a fixed-rate object counts frames.
    int u = start(a);
    kvGetTimeStep().current = 0.0f;
    frames(10);
    EXPECT_TRUE(alive(u));
    // The time step is still 0 here, so it is fixedRate alone that lets the wait of 4 finish
    // within the next five frames.
    jsGetObject(u)->fixedRate = 1;
    frames(5);
    EXPECT_FALSE(alive(u));
}
