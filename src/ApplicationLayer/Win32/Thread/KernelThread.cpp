// Threads over POSIX threads. A created thread waits on its start signal
// until threadStart hands it the argument copy; its exit code travels as the
// POSIX thread's result, so returning from the entry and threadExit end it the
// same way.
#include "ApplicationLayer/Win32/Thread/KernelThread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <semaphore>
#include <thread>

#include "SystemLayer/core/memory/GameMemory.h"

struct ThreadHandle {
    pthread_t thread{};
    std::binary_semaphore startSignal{0};
    // Handed over by threadStart before the signal.
    ThreadEntry entry = nullptr;
    std::int32_t argumentSize = 0;
    void* argument = nullptr;
    int priority = 160;
    // Set by threadStart, or by a join of a thread never started (which lets
    // it end at once, without its entry).
    bool started = false;
    // The record and the not-yet-started thread each hold one reference.
    std::atomic<int> references{2};
    std::mutex joinLock;
    bool joined = false;
    std::int32_t exitCode = 0;
};

namespace {

struct ThreadFactory {
    std::mutex lock;
    std::map<std::uint32_t, KernelThreadInfo*> threads;
};

ThreadFactory* g_factory = nullptr;
std::mutex g_factoryCreation;
std::atomic<std::uint32_t> g_nextId{1};
std::atomic<int> g_liveThreads{0};

// Nice values relative to the process: one step either side of normal.
constexpr int kNiceStep = 1;

ThreadFactory* factory()
{
    std::lock_guard<std::mutex> hold(g_factoryCreation);
    if (!g_factory) {
        void* memory = hookAllocAligned(sizeof(ThreadFactory), 16, "ThreadFactoryInstance");
        if (memory)
            g_factory = new (memory) ThreadFactory();
    }
    return g_factory;
}

void releaseHandle(ThreadHandle* handle)
{
    if (handle->references.fetch_sub(1) == 1)
        delete handle;
}

void applyPriority(int priority)
{
    int nice = 0;
    switch (threadPriorityLevel(priority)) {
    case ThreadPriorityLevel::AboveNormal: nice = -kNiceStep; break;
    case ThreadPriorityLevel::Normal: return;
    case ThreadPriorityLevel::BelowNormal: nice = kNiceStep; break;
    }
    // Linux gives each thread its own nice value. Raising the priority needs
    // privileges the game does not have: the refusal is accepted and the
    // thread runs at normal priority with its value recorded.
    const int base = getpriority(PRIO_PROCESS, 0);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), base + nice);
}

extern "C" void* threadStartRoutine(void* parameter)
{
    auto* handle = static_cast<ThreadHandle*>(parameter);
    handle->startSignal.acquire();
    const ThreadEntry entry = handle->entry;
    const std::int32_t argumentSize = handle->argumentSize;
    void* argument = handle->argument;
    applyPriority(handle->priority);
    releaseHandle(handle);
    const std::int32_t code = entry ? entry(argumentSize, argument) : 0;
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(code));
}

KernelThreadInfo* findRecord(std::uint32_t id)
{
    ThreadFactory* f = factory();
    if (!f)
        return nullptr;
    std::lock_guard<std::mutex> hold(f->lock);
    auto found = f->threads.find(id);
    return found != f->threads.end() ? found->second : nullptr;
}

// Waits for the thread once; later calls read the stored code.
std::int32_t waitForExit(ThreadHandle* handle)
{
    std::lock_guard<std::mutex> hold(handle->joinLock);
    if (!handle->joined) {
        void* result = nullptr;
        pthread_join(handle->thread, &result);
        handle->exitCode = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(result));
        handle->joined = true;
    }
    return handle->exitCode;
}

// A record deleted while its thread may still run keeps the argument copy
// alive for the thread.
void freeRecord(KernelThreadInfo* record, bool freeArgument = true)
{
    if (freeArgument && record->argumentCopy)
        hookFree(record->argumentCopy);
    record->~KernelThreadInfo();
    hookFree(record);
}

} // namespace

ThreadPriorityLevel threadPriorityLevel(int priority)
{
    if (priority < 160)
        return ThreadPriorityLevel::AboveNormal;
    if (priority == 160)
        return ThreadPriorityLevel::Normal;
    return ThreadPriorityLevel::BelowNormal;
}

bool threadSystemInit() { return factory() != nullptr; }

bool threadCreate(std::uint32_t* id, const char* name, ThreadEntry entry, const void*, int priority)
{
    ThreadFactory* f = factory();
    if (!f || !id)
        return false;
    void* memory = hookAllocAligned(sizeof(KernelThreadInfo), 16, "KernelThreadInfo");
    if (!memory)
        return false;
    auto* record = new (memory) KernelThreadInfo{};
    record->ownsArgument = 1;
    record->entry = entry;
    record->priority = priority;
    auto* handle = new (std::nothrow) ThreadHandle();
    if (!handle) {
        freeRecord(record);
        return false;
    }
    handle->priority = priority;
    if (pthread_create(&handle->thread, nullptr, threadStartRoutine, handle) != 0) {
        delete handle;
        freeRecord(record);
        return false;
    }
    if (name) {
        char shortName[16] = {}; // the system keeps 15 characters
        std::strncpy(shortName, name, sizeof shortName - 1);
        pthread_setname_np(handle->thread, shortName);
    }
    record->handle = handle;
    record->id = g_nextId.fetch_add(1);
    {
        std::lock_guard<std::mutex> hold(f->lock);
        f->threads.emplace(record->id, record);
    }
    *id = record->id;
    g_liveThreads.fetch_add(1);
    return true;
}

bool threadStart(std::uint32_t id, std::int32_t argumentSize, const void* data)
{
    KernelThreadInfo* record = findRecord(id);
    if (!record || !record->handle)
        return false;
    void* copy = nullptr;
    if (data && argumentSize > 0) {
        copy = hookAllocAligned(static_cast<std::size_t>(argumentSize), 16, "ThreadArgWork");
        if (!copy)
            return false; // stays suspended rather than run without its argument
        std::memcpy(copy, data, static_cast<std::size_t>(argumentSize));
    }
    record->argumentCopy = copy;
    record->argumentSize = argumentSize;
    ThreadHandle* handle = record->handle;
    handle->entry = record->entry;
    handle->argumentSize = argumentSize;
    handle->argument = copy;
    handle->started = true;
    handle->startSignal.release();
    return true;
}

std::uint32_t threadCreateStart(const char* name, ThreadEntry entry, const void* data, std::int32_t argumentSize,
                                int priority)
{
    std::uint32_t id = 0;
    if (!threadCreate(&id, name, entry, data, priority))
        return 0;
    threadStart(id, argumentSize, data);
    return id;
}

void threadJoin(std::uint32_t id)
{
    ThreadFactory* f = factory();
    if (!f)
        return;
    KernelThreadInfo* record = nullptr;
    {
        std::lock_guard<std::mutex> hold(f->lock);
        auto found = f->threads.find(id);
        if (found == f->threads.end())
            return;
        record = found->second;
        f->threads.erase(found);
    }
    // A thread that was never started would wait for its start for ever.
    if (!record->handle->started) {
        record->handle->entry = nullptr;
        record->handle->started = true;
        record->handle->startSignal.release();
    }
    waitForExit(record->handle);
    releaseHandle(record->handle);
    freeRecord(record);
    g_liveThreads.fetch_sub(1);
}

bool threadGetExitCode(std::uint32_t id, std::int32_t* exitCode)
{
    KernelThreadInfo* record = findRecord(id);
    if (!record || !exitCode)
        return false;
    *exitCode = waitForExit(record->handle);
    return true;
}

bool threadGetPriority(std::uint32_t id, int* priority)
{
    KernelThreadInfo* record = findRecord(id);
    if (!record || !priority)
        return false;
    *priority = record->priority;
    return true;
}

void threadExit(std::int32_t exitCode)
{
    g_liveThreads.fetch_sub(1);
    pthread_exit(reinterpret_cast<void*>(static_cast<std::intptr_t>(exitCode)));
}

void threadExitNoCount(std::int32_t exitCode)
{
    pthread_exit(reinterpret_cast<void*>(static_cast<std::intptr_t>(exitCode)));
}

std::uint32_t threadSleepMilliseconds(std::uint32_t microseconds)
{
    const std::uint32_t milliseconds = microseconds / 1000;
    return milliseconds == 0 ? 1 : milliseconds;
}

void threadSleep(std::uint32_t microseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(threadSleepMilliseconds(microseconds)));
}

int threadLiveCount() { return g_liveThreads.load(); }

void threadDeleteRecord(KernelThreadInfo** record)
{
    if (!record || !*record)
        return;
    KernelThreadInfo* r = *record;
    if (ThreadFactory* f = factory()) {
        std::lock_guard<std::mutex> hold(f->lock);
        auto found = f->threads.find(r->id);
        if (found != f->threads.end() && found->second == r)
            f->threads.erase(found);
    }
    if (ThreadHandle* handle = r->handle) {
        {
            std::lock_guard<std::mutex> hold(handle->joinLock);
            if (!handle->joined) {
                pthread_detach(handle->thread);
                handle->joined = true;
            }
        }
        releaseHandle(handle);
    }
    freeRecord(r, false);
    *record = nullptr;
}
