/*
 * Checks how the script system schedules, numbers, finds and ends threads. Several threads are
 * started from one shared image with different owners and run orders, and frames are then run to
 * see who executes, in which order, and which numbers come free. The later tests do the same from
 * inside a script, whose opcodes start a thread, change its run order and registers, and search
 * for threads by owner. Results come from the return values, the system's own tables and the
 * variables in the image.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ScriptFixture.h"

using namespace testsupport;

namespace {

constexpr std::uint32_t kSystemAssign = 0xFFFFFF14;
// Handlers are plain functions without state of their own, so the order is collected here and
// cleared before each frame that is checked.
std::vector<int> order;

// Advance together with Yield moves past the instruction and still ends the thread's turn. Without
// the yield the endless loop in the script would not give up the frame.
int recordSystemOrder(Stcm2Vm* vm)
{
    order.push_back(stcm2GetCurrentIndex(vm));
    return kStcm2Advance | kStcm2Yield;
}

} // namespace

TEST_F(ScriptTest, ThreadsRunByRunOrderThenHighestNumberFirst)
{
    stcm2RegisterOpcode(&vm->opcodes, 1501, recordSystemOrder);
    Stcm2Assembler a;
    a.exportLabel("main");
    a.label("loop");
    a.op(1501);
    a.op(6, {Label("loop")});
    image = a.build();
    // The three threads share one image and one owner and differ in run order, so the image must
    // not be rebuilt while they live.
    int first = stcm2StartThread(vm, image.data(), image.size(), "main", 1, 5);
    int second = stcm2StartThread(vm, image.data(), image.size(), "main", 1, 3);
    int third = stcm2StartThread(vm, image.data(), image.size(), "main", 1, 5);
    ASSERT_TRUE(first > 0 && second > 0 && third > 0);
    order.clear();
    frames(1);
    // Run order 3 goes first. The two threads at 5 are tied, and the higher number, third, goes
    // before first.
    EXPECT_EQ(order, (std::vector<int>{second, third, first}));

    // An out-of-range value is reported with -1 but still takes effect, clamped to 0 to 99: -3 is
    // stored as 0 and 100 as 99. A caller must not read -1 as "unchanged".
    EXPECT_EQ(stcm2SetThreadLayer(first, -3), -1);
    EXPECT_EQ(vm->system.runOrders[first], 0);
    EXPECT_EQ(stcm2SetThreadLayer(first, 100), -1);
    EXPECT_EQ(vm->system.runOrders[first], 99);
    EXPECT_EQ(stcm2SetThreadLayer(first, 1), 1);
    order.clear();
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{first, second, third}));

    // Scripts disabled: nothing advances, but objects are still placed.
    jsSetDrawLayer(first, 1);
    // Clears the script bit and leaves the others set, so only the running of scripts is switched
    // off.
    jsSetEnableWord(~kJsScript);
    order.clear();
    frames(1);
    EXPECT_TRUE(order.empty());
    int count = 0;
    const Stcm2DrawEntry* list = stcm2GetDrawList(vm, 1, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].object, first);
    EXPECT_EQ(list[0].runOrder, 1);

    // Returns how many threads were ended. Ending one of them again, or a number beyond the table,
    // returns 0 and does no harm.
    EXPECT_EQ(stcm2EndThreadsOfOwner(vm, 1), 3);
    EXPECT_TRUE(stcm2IsOwnerIdle(1));
    EXPECT_EQ(stcm2EndThread(vm, first), 0);
    EXPECT_EQ(stcm2EndThread(vm, 999), 0);
}

TEST_F(ScriptTest, EndedThreadsAreReleasedInTheSamePassAndTheirNumbersReused)
{
    Stcm2Assembler a;
    a.exportLabel("main");
    a.op(0);
    image = a.build();
    std::vector<int> numbers;
    // Fifteen threads use up the 16 objects, as number 0 is kept back.
    for (int k = 0; k < 15; ++k)
        numbers.push_back(stcm2StartThread(vm, image.data(), image.size(), "main", 2, 0));
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_EQ(numbers.back(), 15);
    EXPECT_EQ(stcm2StartThread(vm, image.data(), image.size(), "main", 2, 0), -1); // 0 is never handed out
    frames(1);
    EXPECT_TRUE(stcm2IsOwnerIdle(2));
    // Ended in the pass from the highest number down, so 15 is queued first.
    EXPECT_EQ(stcm2StartThread(vm, image.data(), image.size(), "main", 2, 0), 15);
    EXPECT_EQ(stcm2StartThread(vm, image.data(), image.size(), "nolabel", 2, 0), -1);
    // One thread is left on this image, the one that took number 15; the failed start at an
    // unknown label added none.
    EXPECT_EQ(stcm2EndThreadsOfImage(vm, image.data()), 1);
}

TEST_F(ScriptTest, ThreadOpcodesStartFindAndDriveOtherThreads)
{
    Stcm2Assembler a;
    a.variable("child", 0, 1, {0});
    a.variable("self", 0, 1, {0});
    a.variable("found", 0, 1, {0, 0, 0});
    a.variable("order", 0, 1, {0});
    a.variable("seen", 0, 1, {0, 0});
    a.exportLabel("main");
    a.op(200, {Var("self")});
    // Starts a second thread in the same image and stores its number in child, which the following
    // instructions use to address it.
    a.op(201, {Label("worker"), Imm(3), Var("child")});
    a.op(204, {Var("child"), Imm(42)});
    a.op(206, {Var("child"), Var("order")});
    a.op(210, {Var("child"), Imm(1), Imm(77)});
    a.op(211, {Var("child"), Imm(5), Imm(0)});
    a.op(210, {Var("child"), Imm(4), Imm(99)}); // out of range: nothing
    // Gives up the rest of the frame, so the test can look at the child's registers before this
    // thread reads one back.
    a.op(2);
    a.op(212, {Var("child"), Imm(1), Var("seen")});
    a.op(2);
    a.op(0);
    a.label("worker");
    a.op(kSystemAssign, {Var("seen", IndexImm(1)), IntReg(1)});
    // The worker stays in this loop so that it is still alive when its parent has ended.
    a.label("park");
    a.op(2);
    a.op(6, {Label("park")});
    int t = start(a, "main", 9);
    ASSERT_GT(t, 0);
    frames(1);
    EXPECT_EQ(intAt(a, "self"), t);
    int child = intAt(a, "child");
    EXPECT_GT(child, 0);
    EXPECT_NE(child, t);
    EXPECT_EQ(intAt(a, "order"), 42);
    EXPECT_EQ(vm->system.threads[child].registers[1], 77u);
    // The register array goes on past the four that opcode 210 may set, so a missing range check
    // would show up as 99 here.
    EXPECT_EQ(vm->system.threads[child].registers[4], 0u);
    frames(2);
    EXPECT_EQ(intAt(a, "seen", 0), 77);
    EXPECT_EQ(intAt(a, "seen", 1), 77); // the child ran with the register set
    EXPECT_FALSE(alive(t));
    EXPECT_TRUE(alive(child));
}

TEST_F(ScriptTest, FindingAnOwnersThreadsWalksThemInOrder)
{
    Stcm2Assembler a;
    // The position is both input and output: -1 starts the search, each call continues after the
    // number found last, and -1 comes back when there are no more.
    a.variable("pos", 0, 1, {0xFFFFFFFF});
    a.variable("hits", 0, 1, {0, 0, 0, 0});
    a.exportLabel("main");
    a.op(205, {Imm(5), Var("pos")});
    a.op(kSystemAssign, {Var("hits"), Var("pos")});
    a.op(205, {Imm(5), Var("pos")});
    a.op(kSystemAssign, {Var("hits", IndexImm(1)), Var("pos")});
    a.op(205, {Imm(5), Var("pos")});
    a.op(kSystemAssign, {Var("hits", IndexImm(2)), Var("pos")});
    a.op(0);
    a.exportLabel("idle");
    a.op(2);
    a.op(6, {Label("idle")});
    image = a.build();
    int x = stcm2StartThread(vm, image.data(), image.size(), "idle", 5, 0);
    // A thread of another owner sits between the two wanted ones, and the search has to step over
    // it.
    int other = stcm2StartThread(vm, image.data(), image.size(), "idle", 6, 0);
    int y = stcm2StartThread(vm, image.data(), image.size(), "idle", 5, 0);
    int finder = stcm2StartThread(vm, image.data(), image.size(), "main", 8, 0);
    ASSERT_TRUE(x > 0 && other > 0 && y > 0 && finder > 0);
    frames(1);
    std::int32_t hits[3];
    std::memcpy(hits, image.data() + a.offsetOf("hits") + 16, sizeof hits);
    EXPECT_EQ(hits[0], x);
    EXPECT_EQ(hits[1], y);
    EXPECT_EQ(hits[2], -1);
}
