// Failures of the remote storage on demand: counts the write, flush and
// rename steps of the storage and fails the one numbered target, or kills
// the process there (as a power cut or a crash would), in a child process
// whose end the test then examines.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"

namespace testsupport {

struct StorageStepCounter {
    static inline std::atomic<int> count{0};
    static inline int target = -1;
    static inline bool kill = false;

    static bool hook(platform::RemoteStorageStep, std::string_view)
    {
        int step = count++;
        if (step != target)
            return false;
        if (kill)
            ::raise(SIGKILL);
        return true;
    }
    // Counts from 0 again; step `at` fails (or kills) and -1 fails none.
    static void arm(int at, bool killAtIt)
    {
        count = 0;
        target = at;
        kill = killAtIt;
        platform::remoteStorageSetFaultHook(hook);
    }
};

// Runs save in a child process that is killed at storage step killAt (a
// killAt past the save's steps lets it finish), then starts the store client
// again, as the next run of the program would after a crash. Succeeds when
// the child ended as expected: killed, or saved when it was not.
//
// The process must fork with no thread of the game running: the child has
// only the forking thread, while the thread records it inherits (the C
// library's and ThreadSanitizer's) still hold the others, and a thread the
// child starts can be given the identity of one of them (ThreadSanitizer
// then stops the child at its join: "dup thread with used id").
inline ::testing::AssertionResult saveInKilledChild(int killAt, int steps, const std::function<bool()>& save)
{
    if (const int running = threadLiveCount(); running != 0)
        return ::testing::AssertionFailure() << running << " threads of the game still run; stop them before the fork";
    pid_t child = ::fork();
    if (child < 0)
        return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        StorageStepCounter::arm(killAt, true);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return ::testing::AssertionFailure() << "the child was lost";
    bool expected = killAt < steps ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL
                                   : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    platform::storeShutdown();
    if (!platform::storeStart())
        return ::testing::AssertionFailure() << "the store client did not start again";
    if (!expected)
        return ::testing::AssertionFailure() << "step " << killAt << ": the child ended with status " << status;
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
