/*
 * Tests the script interpreter itself: arithmetic, operand kinds, calls, waits, locals, damaged
 * code, image tables and opcode registration. Most tests assemble a script, run it for a few
 * frames and compare the variables left in the image. Where a variable cannot show what happened,
 * small handlers registered under free opcode numbers record what they were given in the shared
 * seen record, which a test resets before it runs them. Damaged scripts must end their own thread
 * with a report and leave the following instruction unexecuted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "ScriptFixture.h"

using namespace testsupport;

namespace {

// Copies the bits of a float, so integer and float operands can share one table of words and
// results can be compared exactly.
std::uint32_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The numeric order matters: the arithmetic test treats values from kAddTo upwards as the
// two-operand forms.
constexpr std::uint32_t kAdd = 0xFFFFFF00, kSub = 0xFFFFFF01, kMul = 0xFFFFFF02, kDiv = 0xFFFFFF03,
                        kMod = 0xFFFFFF04, kShl = 0xFFFFFF05, kShr = 0xFFFFFF06, kAnd = 0xFFFFFF07,
                        kXor = 0xFFFFFF08, kOr = 0xFFFFFF09, kAddTo = 0xFFFFFF0A, kDivBy = 0xFFFFFF0D,
                        kModBy = 0xFFFFFF0E, kAssign = 0xFFFFFF14;

// A game-registered opcode that records what it sees and waits until its
// third run: operands stay decoded while an instruction repeats.
struct Seen {
    std::vector<std::uint32_t> repeats;
    // The step word as found on each run, before the handler adds 10 to it.
    std::vector<std::uint32_t> steps;
    // Operand addresses, compared to prove that the operand was not decoded again.
    std::vector<void*> pointers;
    std::vector<std::int32_t> values;
    std::vector<int> order;
    void* resource = nullptr;
};
Seen seen;

// Yielding without Advance repeats the same instruction in the next frame with repeat one higher.
// The step word keeps its value between the runs, so it reads 0, 10 and 20.
int recordAndWait(Stcm2Vm* vm)
{
    seen.repeats.push_back(vm->thread->repeat);
    seen.steps.push_back(*stcm2GetStepWord(vm));
    seen.pointers.push_back(stcm2GetArg(vm, 0));
    seen.values.push_back(stcm2GetArgInt(vm, 0));
    *stcm2GetStepWord(vm) += 10;
    // Repeats 0 and 1 yield and repeat 2 advances, which makes three runs.
    return vm->thread->repeat >= 2 ? kStcm2Advance : kStcm2Yield;
}

// Serves as a handler that can be told from recordAndWait by its address when registration is
// tested; no script here executes it.
int recordOrder(Stcm2Vm* vm)
{
    seen.order.push_back(stcm2GetCurrentIndex(vm));
    return kStcm2Advance | kStcm2Yield;
}

int readResource(Stcm2Vm* vm)
{
    // The argument is read before the write is tried; the test later checks that the slot still
    // holds the same object.
    seen.resource = stcm2GetArgResource(vm, 0);
    stcm2SetArgInt(vm, 0, 5); // refused: a resource argument is read-only
    return kStcm2Advance;
}

} // namespace

TEST_F(ScriptTest, ArithmeticFollowsTheDestinationType)
{
    struct Case {
        std::uint32_t opcode;
        std::uint8_t destinationType, aType, bType;
        std::uint32_t a, b, expected;
    };
    const std::uint8_t I = Stcm2Assembler::kInt, F = Stcm2Assembler::kFloat;
    // Integer results follow fixed rules where C++ leaves the result undefined: division by zero
    // gives 0, and INT_MIN / -1 stays INT_MIN. Other quotients round towards zero, so -7 / 2 is -3
    // with remainder -1. A right shift keeps the sign, and a shift by 33 acts as a shift by 1.
    // With a float source of 2.9 the product is 3 * 2 = 6, because the source is truncated before
    // the multiplication.
    const Case cases[] = {
        {kAdd, I, I, I, 7, 5, 12},
        {kSub, I, I, I, 7, 9, static_cast<std::uint32_t>(-2)},
        {kMul, I, I, F, 3, bitsOf(2.9f), 6}, // a float source is truncated
        {kDiv, I, I, I, static_cast<std::uint32_t>(-7), 2, static_cast<std::uint32_t>(-3)},
        {kDiv, I, I, I, 7, 0, 0},
        {kDiv, I, I, I, static_cast<std::uint32_t>(INT_MIN), static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(INT_MIN)},
        {kMod, I, I, I, static_cast<std::uint32_t>(-7), 2, static_cast<std::uint32_t>(-1)},
        {kMod, I, I, I, 7, 0, 0},
        {kShl, I, I, I, 1, 33, 2}, // shift counts modulo 32
        {kShr, I, I, I, static_cast<std::uint32_t>(-16), 2, static_cast<std::uint32_t>(-4)},
        {kAnd, I, I, I, 12, 10, 8},
        {kXor, I, I, I, 12, 10, 6},
        {kOr, I, I, I, 12, 10, 14},
        {kAdd, F, F, I, bitsOf(1.5f), 2, bitsOf(3.5f)}, // an integer source is converted
        {kDiv, F, F, F, bitsOf(1.0f), bitsOf(0.0f), bitsOf(0.0f)},
        {kMod, F, F, F, bitsOf(7.0f), bitsOf(2.0f), 0xDEAD}, // stores nothing
        {kAddTo, I, I, I, 40, 2, 42},
        {kDivBy, I, I, I, 40, 0, 0},
        {kModBy, F, F, F, bitsOf(5.0f), bitsOf(2.0f), bitsOf(5.0f)}, // unchanged
        {kAssign, F, F, I, bitsOf(9.0f), 4, bitsOf(4.0f)},
        {kAdd, 2, I, I, 1, 2, 0xDEAD}, // a destination of another type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.opcode << " " << c.a << " " << c.b);
        Stcm2Assembler a;
        bool compound = c.opcode >= kAddTo;
        // A compound form reads its first operand from d, so d starts as a. Otherwise d starts as
        // 0xDEAD, and finding that value afterwards means that nothing was stored.
        a.variable("d", c.destinationType, 1, {compound ? c.a : 0xDEADu});
        a.variable("a", c.aType, 1, {c.a});
        a.variable("b", c.bType, 1, {c.b});
        a.exportLabel("main");
        if (compound)
            a.op(c.opcode, {Var("d"), Var("b")});
        else
            a.op(c.opcode, {Var("d"), Var("a"), Var("b")});
        a.op(0);
        int t = start(a);
        ASSERT_GT(t, 0);
        frames(1);
        // Compares bit patterns, so float results must match exactly.
        EXPECT_EQ(static_cast<std::uint32_t>(intAt(a, "d")), c.expected);
        EXPECT_FALSE(alive(t));
    }
}

TEST_F(ScriptTest, CallsPassArgumentsByReferenceAndReturnAfterTheCall)
{
    Stcm2Assembler a;
    a.variable("x", 0, 1, {1});
    a.variable("trace", 0, 1, {0});
    a.exportLabel("main");
    // Passes x itself and not its value: the called code adds 5 to x directly, giving 6.
    a.call("add", {Var("x"), Imm(5)});
    a.op(kAddTo, {Var("trace"), Imm(100)});
    a.op(0);
    a.label("add");
    a.op(kAddTo, {Arg(0), Arg(1)});
    // Hands on its own argument, so the nested code still reaches x through two call frames and
    // takes it from 6 to 1006.
    a.call("nested", {Arg(0)});
    // Opcode 0 returns to the caller inside a call and ends the thread in the outermost frame.
    a.op(0);
    a.label("nested");
    a.op(kAddTo, {Arg(0), Imm(1000)});
    a.op(0);
    int t = start(a);
    frames(1);
    EXPECT_EQ(intAt(a, "x"), 1006);
    // Exactly 100 shows that execution came back behind the call and passed there once.
    EXPECT_EQ(intAt(a, "trace"), 100);
    EXPECT_FALSE(alive(t));
}

TEST_F(ScriptTest, WaitsYieldAndResumeWithTheSameOperands)
{
    stcm2RegisterOpcode(&vm->opcodes, 1501, recordAndWait);
    // The record is shared by the tests in this file, so it is emptied before use.
    seen = {};
    Stcm2Assembler a;
    a.variable("table", 0, 1, {20, 30});
    a.variable("idx", 0, 1, {0});
    a.variable("count", 0, 1, {0});
    a.exportLabel("main");
    a.op(8, {Imm(3)});
    a.op(kAddTo, {Var("count"), Imm(1)});
    // The index is resolved when the instruction is first decoded, with idx at 0, and so selects
    // 20. Decoding again after idx becomes 1 would give 30.
    a.op(1501, {Var("table", IndexVar("idx"))});
    a.op(kAddTo, {Var("count"), Imm(1)});
    a.op(0);
    int t = start(a);
    ASSERT_GT(t, 0);
    // A wait of 3 holds the thread for three whole frames before the counter moves.
    for (int frame = 1; frame <= 3; ++frame) {
        frames(1);
        EXPECT_EQ(intAt(a, "count"), 0) << "frame " << frame;
    }
    frames(1); // the wait ends on the fourth frame; 1501 runs once and yields
    EXPECT_EQ(intAt(a, "count"), 1);
    setIntAt(a, "idx", 0, 1); // the index changes while 1501 repeats
    // The second run of 1501 yields again; the third, one frame later, advances, and the script
    // then counts to 2 and ends in that same frame.
    frames(1);
    EXPECT_EQ(intAt(a, "count"), 1);
    frames(1);
    EXPECT_EQ(intAt(a, "count"), 2);
    EXPECT_FALSE(alive(t));
    EXPECT_EQ(seen.repeats, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(seen.steps, (std::vector<std::uint32_t>{0, 10, 20}));
    EXPECT_EQ(seen.values, (std::vector<std::int32_t>{20, 20, 20}));
    EXPECT_EQ(seen.pointers[0], seen.pointers[2]);
}

TEST_F(ScriptTest, LocalsRegistersAndRefusedAllocations)
{
    Stcm2Assembler a;
    a.variable("out", 0, 1, {0, 0, 0});
    a.floatVariable("outF", 1, {0});
    a.exportLabel("main");
    a.op(17, {Imm(0), Imm(2)});                       // int local, 2 words
    // Locals are numbered from the newest, which is 1. This is the integer local for now; once the
    // float local exists it becomes number 2.
    a.op(kAssign, {Local(1, IndexImm(1)), Imm(7)});
    a.op(17, {Imm(1), Imm(1)});                       // float local
    a.op(kAssign, {Local(1), Imm(3)});                // stored as 3.0
    a.op(17, {Imm(0), Imm(300)});                     // does not fit: refused
    // The refused allocation must not add a local, or number 2 would no longer be the integer one
    // and 7 would not be found.
    a.op(kAssign, {Var("out"), Local(2, IndexImm(1))});
    a.op(kAssign, {Var("outF"), Local(1)});
    a.op(kAssign, {IntReg(2), Imm(11)});
    a.op(kAssign, {FloatReg(1), Imm(2)});
    a.op(kAssign, {Var("out", IndexImm(1)), IntReg(2)});
    // The float register holds 2.0 and is converted back to the integer 2 by the type of the
    // destination.
    a.op(kAssign, {Var("out", IndexImm(2)), FloatReg(1)});
    // Releases the newest local; the second instruction releases the other one.
    a.op(18);
    a.op(18);
    a.op(kAssign, {Var("out"), Local(1)});            // no local left: the thread ends
    a.op(kAssign, {Var("out"), Imm(99)});
    a.op(0);
    int t = start(a);
    frames(1);
    // Still 7, because the thread ended at the access to a missing local before 99 could be
    // assigned.
    EXPECT_EQ(intAt(a, "out", 0), 7);
    EXPECT_EQ(floatAt(a, "outF"), 3.0f);
    EXPECT_EQ(intAt(a, "out", 1), 11);
    EXPECT_EQ(intAt(a, "out", 2), 2);
    EXPECT_FALSE(alive(t));
    EXPECT_TRUE(reported("operand outside"));
}

TEST_F(ScriptTest, DamagedScriptsEndTheirThreadAndAreReported)
{
    struct Case {
        const char* what;
        const char* report;
        // A plain function pointer is enough, as the lambdas capture nothing. Each writes its
        // instruction at main and may use the names the loop below defines: v, small, long and
        // end.
        void (*write)(Stcm2Assembler&);
    };
    // An instruction takes 16 bytes plus 12 per operand. The entry with 17 operands has the
    // matching length of 220, so it is the count that must be refused. The one with a single
    // operand needs 28 bytes but claims 16. The script that calls main from main never returns, so
    // it fills the call stack within one frame.
    const Case cases[] = {
        {"opcode without handler", "has no handler", [](Stcm2Assembler& a) { a.op(1499); }},
        {"opcode beyond the table", "has no handler", [](Stcm2Assembler& a) { a.op(5000); }},
        {"jump outside the image", "outside the image", [](Stcm2Assembler& a) { a.op(6, {Raw(0xFFFFFF40, 0xFFFFFF00)}); }},
        {"variable outside the image", "operand outside", [](Stcm2Assembler& a) { a.op(kAssign, {Raw(0x3FFFFF00), Imm(1)}); }},
        {"index outside the variable", "operand outside", [](Stcm2Assembler& a) { a.op(kAssign, {Var("v", IndexImm(0x100000)), Imm(1)}); }},
        {"argument with no calling frame", "operand outside", [](Stcm2Assembler& a) { a.op(kAssign, {Arg(0), Imm(1)}); }},
        {"unknown special operand", "operand outside", [](Stcm2Assembler& a) { a.op(kAssign, {Raw(0xFFFFFF30), Imm(1)}); }},
        {"too many operands", "outside the image", [](Stcm2Assembler& a) { a.rawInstruction(0, 2, 17, 16 + 12 * 17); }},
        {"length shorter than the operands", "outside the image", [](Stcm2Assembler& a) { a.rawInstruction(0, 2, 1, 16, {Imm(0)}); }},
        {"arithmetic without operands", "without its operands", [](Stcm2Assembler& a) { a.op(kAdd, {Var("v")}); }},
        {"handler without operands", "without its operands", [](Stcm2Assembler& a) { a.op(3, {Imm(1)}); }},
        {"calls deeper than the stack", "deeper than the call stack", [](Stcm2Assembler& a) { a.call("main"); }},
        {"call outside the image", "outside the image", [](Stcm2Assembler& a) { a.rawInstruction(1, 0x7FFFFFF0, 0, 16); }},
        {"text copied past the image", "does not fit", [](Stcm2Assembler& a) { a.op(80, {Label("end"), Label("long")}); }},
        {"text appended to an unterminated text", "does not fit", [](Stcm2Assembler& a) { a.op(81, {Label("end"), Label("small")}); }},
        {"unterminated source text", "does not fit", [](Stcm2Assembler& a) { a.op(80, {Label("long"), Label("end")}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a report from an earlier one cannot satisfy the check.
        reports().clear();
        Stcm2Assembler a;
        a.variable("v", 0, 1, {0});
        a.variable("after", 0, 1, {0});
        a.textBlock("small", "ab", 4);
        // The text needs 12 bytes with its terminator, and the block named end has four, so
        // copying it there would run past the image.
        a.textBlock("long", "a long text", 32);
        a.exportLabel("main");
        c.write(a);
        a.op(kAssign, {Var("after"), Imm(1)});
        a.op(0);
        a.block("end", {'x', 'y', 'z', 'w'}); // the last bytes of the image, no terminator
        int t = start(a);
        ASSERT_GT(t, 0);
        frames(1);
        EXPECT_FALSE(alive(t));
        // Still 0 when the thread stopped at the damaged instruction and did not skip over it.
        EXPECT_EQ(intAt(a, "after"), 0);
        EXPECT_TRUE(reported(c.report)) << (reports().empty() ? "" : reports().back());
        EXPECT_NE(image.size(), 0u);
    }
}

TEST_F(ScriptTest, ImageEntryPointsAndResources)
{
    Stcm2Assembler a;
    a.resources(2);
    a.exportLabel("main");
    a.op(1502, {Resource(1)});
    a.op(0);
    a.exportLabel("second");
    a.op(0);
    image = a.build();
    std::uint8_t* data = image.data();
    EXPECT_TRUE(stcm2IsImage(data, image.size()));
    // Names are matched exactly, including case.
    EXPECT_EQ(stcm2FindExport(data, image.size(), "second"), data + a.offsetOf("second"));
    EXPECT_EQ(stcm2FindExport(data, image.size(), "Second"), nullptr);
    // The lookup by index answers with an address 16 bytes beyond the one the lookup by name
    // gives, the same distance the fixture skips to reach a variable's values.
    EXPECT_EQ(stcm2GetExport(data, image.size(), 1), data + a.offsetOf("second") + 16);
    EXPECT_EQ(stcm2GetExport(data, image.size(), 2), nullptr);
    EXPECT_NE(stcm2GetResourceSlot(data, image.size(), 1), nullptr);
    EXPECT_EQ(stcm2GetResourceSlot(data, image.size(), 2), nullptr);

    int object = 1234;
    // The slot refers to a local object of this test, which therefore has to live until the slots
    // are emptied below.
    ASSERT_TRUE(stcm2SetResourceObject(data, image.size(), 1, &object));
    stcm2RegisterOpcode(&vm->opcodes, 1502, readResource);
    seen = {};
    int t = stcm2StartThread(vm, data, image.size(), "main", 1, 0);
    frames(1);
    EXPECT_EQ(seen.resource, &object);
    // Unchanged after the script ran, so the integer write in readResource had no effect.
    EXPECT_EQ(stcm2GetResourceObject(stcm2GetResourceSlot(data, image.size(), 1)), &object);
    EXPECT_FALSE(alive(t));
    stcm2ForgetResourceObjects(data, image.size());
    EXPECT_EQ(stcm2GetResourceObject(stcm2GetResourceSlot(data, image.size(), 1)), nullptr);

    // A wrong magic hides every export; a wrong byte order mark starts nothing;
    // a ready word other than 1 leaves the thread as it was.
    Stcm2Thread thread{};
    stcm2ResetThread(&thread);
    // Each damage is done to a copy, because the good image is used again further down.
    std::vector<std::uint8_t> other = image;
    other[4] = '3';
    EXPECT_EQ(stcm2FindExport(other.data(), other.size(), "main"), nullptr);
    other = image;
    other[5] = 'B';
    EXPECT_EQ(stcm2SetThreadLabel(&thread, other.data(), other.size(), "main"), 1);
    EXPECT_EQ(stcm2GetExport(other.data(), other.size(), 0), nullptr);
    other = image;
    other[40] = 0;
    // This call returns 0 although no label was set, so 0 alone does not prove that the thread is
    // ready; its image is still null. Starting a thread from the same data does fail, with -1.
    EXPECT_EQ(stcm2SetThreadLabel(&thread, other.data(), other.size(), "main"), 0);
    EXPECT_EQ(thread.image, nullptr);
    EXPECT_EQ(stcm2StartThread(vm, other.data(), other.size(), "main", 1, 0), -1);
    EXPECT_EQ(stcm2SetThreadLabel(&thread, data, image.size(), "missing"), 1);
    EXPECT_EQ(stcm2SetThreadLabel(&thread, data, image.size(), "second"), 0);
    // The thread starts at the instruction itself, the address that the lookup by name returns.
    EXPECT_EQ(thread.pc, data + a.offsetOf("second"));
    // Damaged tables.
    other = image;
    other[36] = 0xFF; // export count far beyond the image
    // An absent name makes the search walk on through the table, where it must stop at the end of
    // the image; a name found early would not test that.
    EXPECT_EQ(stcm2FindExport(other.data(), other.size(), "nothere"), nullptr);
    // Twenty bytes are too few for the header, whose export count alone sits at byte 36.
    EXPECT_EQ(stcm2FindExport(data, 20, "main"), nullptr);
}

TEST_F(ScriptTest, OpcodeRegistrationIsOncePerNumberAndAbortEndsThreads)
{
    EXPECT_EQ(stcm2RegisterOpcode(&vm->opcodes, 1600, recordOrder), 0);
    // A number that is taken is refused with 1 and keeps its first handler. The same answer is
    // given for 4096, which lies beyond the table.
    EXPECT_EQ(stcm2RegisterOpcode(&vm->opcodes, 1600, recordAndWait), 1);
    EXPECT_EQ(vm->opcodes.handlers[1600], recordOrder);
    EXPECT_EQ(stcm2RegisterOpcode(&vm->opcodes, 4096, recordOrder), 1);
    EXPECT_EQ(stcm2RegisterOpcode(&vm->opcodes, 0, recordOrder), 1); // the core return

    Stcm2Assembler a;
    a.variable("n", 0, 1, {0});
    a.exportLabel("main");
    a.op(kAddTo, {Var("n"), Imm(1)});
    // Yields after the addition, so each later frame resumes at the goto. Two frames therefore
    // count to 2.
    a.op(2);
    a.op(6, {Label("main")});
    int t = start(a);
    frames(2);
    EXPECT_EQ(intAt(a, "n"), 2);
    // The next frame resumes at the goto and is stopped there, before the jump can lead to another
    // addition.
    stcm2SetAbortRequest(true);
    frames(1);
    EXPECT_EQ(intAt(a, "n"), 2); // the frame's first table opcode (the goto) ends it
    EXPECT_FALSE(alive(t));
}
