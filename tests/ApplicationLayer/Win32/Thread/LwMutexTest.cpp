// Named mutexes: sharing by name, re-entrance, time-outs, mtSafeObject.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "ApplicationLayer/Win32/Thread/LwMutex.h"

namespace {

// Runs `body` on another thread and returns what it returned.
template <typename Body>
bool onOtherThread(Body body)
{
    // Needs no atomic: the join below ends the other thread before the value is read.
    bool result = false;
    std::thread other([&] { result = body(); });
    other.join();
    return result;
}

} // namespace

// Follows one lock through its count. Records a and b share a handle, so locking both on this
// thread makes the count 2. Unlocking b leaves 1, which still keeps other threads out, and
// unlocking a frees it.
TEST(LwMutex, OneNameIsOneLockAcrossRecords)
{
    LwMutex* a = lwMutexCreate("MessageManager", 0);
    LwMutex* b = lwMutexCreateInFactory("MessageManager", 0);
    LwMutex* other = lwMutexCreate("GpuMemManager", 0);
    ASSERT_TRUE(a && b && other);
    EXPECT_EQ(a->handle, b->handle);
    EXPECT_EQ(a->name[0], u'M');
    // "MessageManager" has 14 letters, so index 14 holds the terminator of the UTF-16 copy.
    EXPECT_EQ(a->name[14], u'\0');

    ASSERT_TRUE(lwMutexLock(a, 0));
    EXPECT_TRUE(lwMutexLock(b, 0)); // the owner may lock again
    EXPECT_FALSE(onOtherThread([&] { return lwMutexLock(b, 0); }));
    EXPECT_TRUE(onOtherThread([&] {
        const bool got = lwMutexLock(other, 0);
        // The unlock has to happen on the thread that took the lock, since an unlock from any
        // other thread does nothing.
        lwMutexUnlock(other);
        return got;
    }));
    lwMutexUnlock(b);
    EXPECT_FALSE(onOtherThread([&] { return lwMutexLock(a, 0); })); // still held once
    onOtherThread([&] {
        lwMutexUnlock(a); // not the owner: nothing happens
        return true;
    });
    EXPECT_FALSE(onOtherThread([&] { return lwMutexLock(a, 0); }));
    lwMutexUnlock(a);
    EXPECT_TRUE(onOtherThread([&] {
        const bool got = lwMutexLock(b, 0);
        lwMutexUnlock(b);
        return got;
    }));

    threadDeleteRecord(&a);
    threadDeleteRecord(&b);
    threadDeleteRecord(&other);
    EXPECT_EQ(a, nullptr);
    // Deleting a record also nulls the caller's pointer, and locking a null record simply fails.
    EXPECT_FALSE(lwMutexLock(a, 0));
    EXPECT_EQ(lwMutexCreate(nullptr, 0), nullptr);
    EXPECT_EQ(lwMutexCreate("", 0), nullptr);
    EXPECT_EQ(lwMutexCreate(std::string(260, 'x').c_str(), 0), nullptr);
}

TEST(LwMutex, AWaiterTimesOutAfterItsSecondsOrGetsTheLockWhenReleased)
{
    LwMutex* mutex = lwMutexCreate("ism2thread_native_mutex", 0);
    ASSERT_TRUE(lwMutexLock(mutex, 0));
    const auto start = std::chrono::steady_clock::now();
    // Tried from another thread because the owner would re-enter at once instead of waiting.
    EXPECT_FALSE(onOtherThread([&] { return lwMutexLock(mutex, 1); }));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The bound lies 10 ms under the full second, so a slightly early wake-up still passes.
    EXPECT_GE(waited, std::chrono::milliseconds(990));
    EXPECT_LT(waited, std::chrono::seconds(5));

    // A waiter with a long time-out gets the lock as soon as it is released.
    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        acquired = lwMutexLock(mutex, 16000);
        lwMutexUnlock(mutex);
    });
    // Gives the waiter time to begin its wait. The check below holds even if it has not, because
    // this thread owns the lock until the unlock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired.load());
    lwMutexUnlock(mutex);
    waiter.join();
    EXPECT_TRUE(acquired.load());
    threadDeleteRecord(&mutex);
}

TEST(LwMutex, TimeOutsAreComputedWithoutWrapping)
{
    EXPECT_EQ(lwMutexWaitMilliseconds(16000), 16000000u);
    // 10,000,000 seconds times 1000 no longer fits in 32 bits, where the product would wrap to
    // 1,410,065,408 and cut the wait short.
    EXPECT_EQ(lwMutexWaitMilliseconds(mtSafeObject::kTimeoutSeconds), 10000000000u);
    EXPECT_EQ(lwMutexWaitMilliseconds(0xFFFFFFFFu), 4294967295000u);
}

TEST(mtSafeObject, ReportsWhetherTheLockWasTaken)
{
    mtSafeObject notCreated;
    EXPECT_FALSE(notCreated.lock());

    mtSafeObject object;
    ASSERT_TRUE(object.create());
    EXPECT_TRUE(object.lock());
    EXPECT_TRUE(object.lock()); // re-entrant for its owner
    // Two locks need two unlocks before another thread could take it.
    EXPECT_TRUE(object.unlock());
    EXPECT_TRUE(object.unlock());
    mtSafeObject second;
    ASSERT_TRUE(second.create());
    EXPECT_TRUE(onOtherThread([&] {
        const bool got = second.lock();
        second.unlock();
        return got;
    }));
}
