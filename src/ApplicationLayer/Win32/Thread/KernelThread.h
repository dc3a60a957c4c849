// Worker threads in the style of a console kernel: created suspended and
// known by a thread id, started with a copied argument block, joined by id.
//
// Priority scale: below 160 is above normal, 160 normal, above 160 below
// normal (start-up uses 128, 160 and 172). The value is always recorded; a
// level the process may not take (raising needs privileges on Linux) stays a
// recorded value and is never a failure.
//
// Threads are created and joined by main-thread code; workers only call
// threadExit, threadExitNoCount and threadSleep.
#pragma once

#include <cstdint>

struct LwMutex;
struct ThreadHandle; // the platform thread behind a record

// The thread's entry: (argument size, argument copy or null) → exit code.
using ThreadEntry = std::int32_t (*)(std::int32_t argumentSize, void* argument);

// One live thread (label "KernelThreadInfo").
struct KernelThreadInfo {
    ThreadHandle* handle;
    std::uint32_t id;
    std::uint8_t ownsArgument; // always 1
    std::int32_t argumentSize;
    void* argumentCopy;        // "ThreadArgWork", freed by threadJoin
    ThreadEntry entry;
    int priority;              // as asked for, on the scale above
};

enum class ThreadPriorityLevel { AboveNormal, Normal, BelowNormal };
ThreadPriorityLevel threadPriorityLevel(int priority);

// Creates the thread factory on first use; true when it exists.
bool threadSystemInit();
// Creates a suspended thread and writes its id. name: shown to debuggers only.
bool threadCreate(std::uint32_t* id, const char* name, ThreadEntry entry, const void* unused, int priority);
// Copies the argument block (when data is given) and starts the thread.
// False for an id that is not a created thread.
bool threadStart(std::uint32_t id, std::int32_t argumentSize, const void* data);
// threadCreate then threadStart; returns the id, 0 when creation fails.
std::uint32_t threadCreateStart(const char* name, ThreadEntry entry, const void* data, std::int32_t argumentSize,
                                int priority);
// Waits for the thread without limit and frees its record and argument copy.
// An unknown id (or one already joined) does nothing.
void threadJoin(std::uint32_t id);
// Waits for the thread without limit and reads its exit code; false for an
// unknown id.
bool threadGetExitCode(std::uint32_t id, std::int32_t* exitCode);
// The priority the thread was created with; false for an unknown id.
bool threadGetPriority(std::uint32_t id, int* priority);
// Ends the calling thread with the code, counting one live thread less.
[[noreturn]] void threadExit(std::int32_t exitCode);
// Ends the calling thread without touching the live count.
[[noreturn]] void threadExitNoCount(std::int32_t exitCode);
// Sleeps microseconds / 1000 milliseconds, at least 1 ms.
void threadSleep(std::uint32_t microseconds);
std::uint32_t threadSleepMilliseconds(std::uint32_t microseconds);
// Threads created and not yet joined or exited through threadExit.
int threadLiveCount();
// Closes the record's handle, frees the record and clears the pointer (a
// thread that still runs goes on running, detached).
void threadDeleteRecord(KernelThreadInfo** record);
void threadDeleteRecord(LwMutex** record);
