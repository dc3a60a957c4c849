// Threads: creation, argument copies, exit codes, join, priorities, sleep.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"

namespace {

// These tests take threads through create, start, exit code and join. The entry functions leave
// what they received in atomics shared by the tests, so a test reads them only after
// threadGetExitCode or threadJoin has waited for the thread. A thread counts as live from its
// creation, and its id stays valid until it is joined, so each test joins what it creates.
struct Argument {
    int value;
    char text[12];
};

// -1 stands for an entry that has not run, as no test passes a negative size.
std::atomic<int> g_seenSize{-1};
std::atomic<int> g_seenValue{0};
std::atomic<bool> g_seenNull{false};

std::int32_t recordArgument(std::int32_t size, void* argument)
{
    g_seenSize = size;
    g_seenNull = argument == nullptr;
    if (argument) {
        auto* a = static_cast<Argument*>(argument);
        g_seenValue = a->value;
        // Each outcome has its own code: twice the value for an intact copy (21 gives 42), -1 for
        // damaged text, and 7 below for a null argument.
        return std::strcmp(a->text, "copied") == 0 ? a->value * 2 : -1;
    }
    return 7;
}

std::int32_t exitThroughThreadExit(std::int32_t, void*)
{
    // Does not return, so the entry needs no return statement; 41 reaches the exit code through
    // this call alone.
    threadExit(41);
}

std::int32_t exitWithoutCount(std::int32_t, void*)
{
    threadExitNoCount(43);
}

} // namespace

TEST(Thread, StartsWithACopyOfTheArgumentAndReportsItsExitCode)
{
    ASSERT_TRUE(threadSystemInit());
    // Counts are compared with a starting value because the counter is shared by the whole process
    // and ExitEndsTheThreadWithItsCode leaves it one lower.
    const int liveBefore = threadLiveCount();
    Argument argument{21, "copied"};
    std::uint32_t id = 0;
    ASSERT_TRUE(threadCreate(&id, "Load", recordArgument, nullptr, 160));
    EXPECT_NE(id, 0u);
    EXPECT_EQ(threadLiveCount(), liveBefore + 1);
    ASSERT_TRUE(threadStart(id, sizeof argument, &argument));
    // Nothing synchronises this write with the running thread, so threadStart must have finished
    // its copy before returning. Otherwise the entry could see 99.
    argument.value = 99; // the thread works on its own copy
    std::int32_t code = 0;
    // Waits for the thread to end, which is why the atomics can be checked right after it.
    ASSERT_TRUE(threadGetExitCode(id, &code));
    EXPECT_EQ(code, 42);
    EXPECT_EQ(g_seenSize.load(), int(sizeof argument));
    EXPECT_EQ(g_seenValue.load(), 21);
    EXPECT_TRUE(threadGetExitCode(id, &code)); // readable until joined
    threadJoin(id);
    EXPECT_EQ(threadLiveCount(), liveBefore);
    EXPECT_FALSE(threadGetExitCode(id, &code));
    threadJoin(id); // a second join does nothing
    EXPECT_EQ(threadLiveCount(), liveBefore);
}

TEST(Thread, NullDataStartsWithANullArgumentAndTheGivenSize)
{
    // The size of 12 is passed on although there is no data, so an entry must test the pointer and
    // not the size.
    const std::uint32_t id = threadCreateStart("LoadMdl", recordArgument, nullptr, 12, 160);
    ASSERT_NE(id, 0u);
    std::int32_t code = 0;
    ASSERT_TRUE(threadGetExitCode(id, &code));
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(g_seenNull.load());
    EXPECT_EQ(g_seenSize.load(), 12);
    threadJoin(id);
}

// A thread whose start failed (or never came) is still joined: it ends
// without running its entry instead of waiting for its start for ever.
TEST(Thread, AThreadNeverStartedIsJoinedWithoutRunningItsEntry)
{
    const int liveBefore = threadLiveCount();
    // Earlier tests leave their own sizes here; without the reset the last check could not tell
    // whether the entry ran.
    g_seenSize = -1;
    std::uint32_t id = 0;
    ASSERT_TRUE(threadCreate(&id, "SaveDataWorking", recordArgument, nullptr, 160));
    threadJoin(id);
    EXPECT_EQ(threadLiveCount(), liveBefore);
    EXPECT_EQ(g_seenSize.load(), -1);
}

TEST(Thread, ExitEndsTheThreadWithItsCode)
{
    const int liveBefore = threadLiveCount();
    const std::uint32_t counted = threadCreateStart("Load Anm", exitThroughThreadExit, nullptr, 0, 160);
    const std::uint32_t uncounted = threadCreateStart("ArchiveEntryThread", exitWithoutCount, nullptr, 0, 128);
    std::int32_t code = 0;
    ASSERT_TRUE(threadGetExitCode(counted, &code));
    EXPECT_EQ(code, 41);
    ASSERT_TRUE(threadGetExitCode(uncounted, &code));
    EXPECT_EQ(code, 43);
    // threadExit counted one thread less already; the join counts once more.
    EXPECT_EQ(threadLiveCount(), liveBefore + 1);
    threadJoin(counted);
    threadJoin(uncounted);
    // Two creations add 2, threadExit takes off 1 and the two joins take off 2, which gives -1.
    // threadExitNoCount takes off nothing.
    EXPECT_EQ(threadLiveCount(), liveBefore - 1);
}

TEST(Thread, UnknownIdsAreRefused)
{
    // A value to be left alone: the failed lookup must not write to its output.
    std::int32_t code = 5;
    EXPECT_FALSE(threadStart(0xFFFFFFF0u, 0, nullptr));
    EXPECT_FALSE(threadGetExitCode(0xFFFFFFF0u, &code));
    EXPECT_EQ(code, 5);
    threadJoin(0xFFFFFFF0u);
    int priority = 0;
    EXPECT_FALSE(threadGetPriority(0xFFFFFFF0u, &priority));
}

TEST(Thread, PrioritiesMapToThreeLevelsAndAreRecorded)
{
    struct Case {
        int priority;
        ThreadPriorityLevel level;
    };
    // Smaller numbers mean higher priority. 159, 160 and 161 sit on both sides of the single
    // Normal value.
    for (const Case& c : {Case{128, ThreadPriorityLevel::AboveNormal}, Case{159, ThreadPriorityLevel::AboveNormal},
                          Case{160, ThreadPriorityLevel::Normal}, Case{161, ThreadPriorityLevel::BelowNormal},
                          Case{172, ThreadPriorityLevel::BelowNormal}}) {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(threadPriorityLevel(c.priority), c.level);
        // Raising needs privileges we do not have: still created, value kept.
        const std::uint32_t id = threadCreateStart("fsoLoadEndCallbackCallThr", recordArgument, nullptr, 0, c.priority);
        ASSERT_NE(id, 0u);
        int recorded = 0;
        EXPECT_TRUE(threadGetPriority(id, &recorded));
        EXPECT_EQ(recorded, c.priority);
        std::int32_t code = 0;
        EXPECT_TRUE(threadGetExitCode(id, &code));
        EXPECT_EQ(code, 7);
        threadJoin(id);
    }
}

TEST(Thread, SleepsWholeMillisecondsAndAtLeastOne)
{
    // The argument is in microseconds and is rounded down: 2500 gives 2. Anything that would come
    // to 0, such as 100, is raised to 1.
    EXPECT_EQ(threadSleepMilliseconds(0), 1u);
    EXPECT_EQ(threadSleepMilliseconds(100), 1u);
    EXPECT_EQ(threadSleepMilliseconds(2500), 2u);
    EXPECT_EQ(threadSleepMilliseconds(16000), 16u);
    const auto start = std::chrono::steady_clock::now();
    threadSleep(100);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1));
}
