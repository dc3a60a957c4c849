/*
 * Implements named re-entrant locks with a mutex and a condition variable. Opening a name finds or
 * creates one shared NamedMutex in a registry and counts a reference; deleting a record gives the
 * reference back, and the last one destroys the shared lock. The registry's lock guards the map
 * and the counts, while the lock inside NamedMutex guards owner and depth. mtSafeObject wraps one
 * record of a fixed name, and its lock gives false until create has succeeded.
 */
#include "ApplicationLayer/Win32/Thread/LwMutex.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "SystemLayer/core/memory/GameMemory.h"

struct NamedMutex {
    std::string name;
    int references = 0; // open records, guarded by the registry's lock
    std::mutex lock;
    std::condition_variable released;
    // Has a meaning only while depth is above 0.
    std::thread::id owner;
    std::uint32_t depth = 0;
};

namespace {

struct MutexRegistry {
    std::mutex lock;
    std::map<std::string, NamedMutex*> byName;
};

MutexRegistry& registry()
{
    static MutexRegistry instance;
    return instance;
}

NamedMutex* openNamed(const char* name)
{
    MutexRegistry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto found = r.byName.find(name);
    NamedMutex* mutex = found != r.byName.end() ? found->second : nullptr;
    if (!mutex) {
        mutex = new (std::nothrow) NamedMutex();
        if (!mutex)
            return nullptr;
        mutex->name = name;
        r.byName.emplace(mutex->name, mutex);
    }
    ++mutex->references;
    return mutex;
}

void closeNamed(NamedMutex* mutex)
{
    MutexRegistry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (--mutex->references > 0)
        return;
    r.byName.erase(mutex->name);
    delete mutex;
}

} // namespace

std::uint64_t lwMutexWaitMilliseconds(std::uint32_t timeoutSeconds)
{
    return std::uint64_t(timeoutSeconds) * 1000u;
}

LwMutex* lwMutexCreate(const char* name, int)
{
    if (!name || !*name)
        return nullptr;
    const std::size_t length = std::strlen(name);
    // The record's array has 260 units, so 259 characters and the terminator just fit.
    if (length >= 260)
        return nullptr;
    void* memory = hookAllocAligned(sizeof(LwMutex), 16, "ThreadLwMutexWork");
    if (!memory)
        return nullptr;
    auto* record = new (memory) LwMutex{};
    // Runs to length inclusive to copy the terminator; the unsigned cast keeps bytes above 127
    // from being sign-extended.
    for (std::size_t i = 0; i <= length; ++i)
        record->name[i] = static_cast<unsigned char>(name[i]);
    record->handle = openNamed(name);
    if (!record->handle) {
        hookFree(memory);
        return nullptr;
    }
    return record;
}

LwMutex* lwMutexCreateInFactory(const char* name, int unused)
{
    return lwMutexCreate(name, unused);
}

bool lwMutexLock(LwMutex* record, std::uint32_t timeoutSeconds)
{
    if (!record || !record->handle)
        return false;
    NamedMutex& m = *record->handle;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(m.lock);
    // The owner re-enters without waiting: two locks give depth 2 and need two unlocks.
    if (m.depth > 0 && m.owner == self) {
        ++m.depth;
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lwMutexWaitMilliseconds(timeoutSeconds));
    // The condition is tested before any wait, so a time-out of 0 still takes a free lock.
    if (!m.released.wait_until(hold, deadline, [&m] { return m.depth == 0; }))
        return false;
    m.owner = self;
    m.depth = 1;
    return true;
}

void lwMutexUnlock(LwMutex* record)
{
    if (!record || !record->handle)
        return;
    NamedMutex& m = *record->handle;
    std::unique_lock<std::mutex> hold(m.lock);
    if (m.depth == 0 || m.owner != std::this_thread::get_id())
        return;
    if (--m.depth == 0) {
        m.owner = std::thread::id();
        // Unlocked first, so that the woken thread does not block on this lock again.
        hold.unlock();
        m.released.notify_one();
    }
}

void threadDeleteRecord(LwMutex** record)
{
    if (!record || !*record)
        return;
    if ((*record)->handle)
        closeNamed((*record)->handle);
    (*record)->~LwMutex();
    hookFree(*record);
    *record = nullptr;
}

mtSafeObject::~mtSafeObject() { threadDeleteRecord(&mutex_); }

bool mtSafeObject::create()
{
    // A second call keeps the open record, so no reference is lost.
    if (mutex_)
        return true;
    mutex_ = lwMutexCreate("mtSafeObject", 2);
    return mutex_ != nullptr;
}

bool mtSafeObject::lock() { return lwMutexLock(mutex_, kTimeoutSeconds); }

bool mtSafeObject::unlock()
{
    lwMutexUnlock(mutex_);
    return true;
}
