/*
 * Keeps the achievement records in step with the store client and reports unlocks from a worker
 * thread. A number enters the ring through trophyQueueUnlock, which wakes the thread; the thread
 * sets the achievement, stores the statistics and waits on events that the store callbacks signal.
 * Those callbacks run on the main thread, which must keep pumping them or the waits run to their
 * time limit. recordLock guards the changing fields of the records, queueLock the ring and its
 * counts. The achievements object must exist before an unlock can take effect, and the thread must
 * be joined before that object is deleted.
 */
#include "ApplicationLayer/Win32/Store/Achievements.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <cstring>

#include "SystemLayer/core/SystemCallback.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "Platform/StoreClient.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// ---- a Win32-style event -----------------------------------------------------

class Event {
public:
    Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}
    void set()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
        // A manual-reset event stays signalled, so all waiters may go on; an auto-reset signal is
        // used up by one waiter, so waking one is enough.
        if (manualReset_)
            changed_.notify_all();
        else
            changed_.notify_one();
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = false;
    }
    // True when signalled within the time (negative: no limit).
    bool wait(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The flag decides, not the notification: a set() made before the wait still counts, and a
        // wake without a signal does not.
        auto ready = [this] { return signalled_; };
        if (milliseconds < 0)
            changed_.wait(lock, ready);
        else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
            return false;
        // Still under the lock, so one auto-reset signal lets one waiter through. Several set()
        // calls before a wait merge into one signal, so the waiter must handle all the work it
        // finds.
        if (!manualReset_)
            signalled_ = false;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const bool manualReset_;
    bool signalled_;
};

// Limit of a single wait. unlockOnWorker waits twice, so without answers one number can hold the
// worker for about 20 seconds.
constexpr int kStoreWaitMilliseconds = 10000;

// ---- the record table -------------------------------------------------------

constexpr const char* kApiNames[kAchievementCount] = {
    "ACHIEVEMENT_000", "ACHIEVEMENT_001", "ACHIEVEMENT_002", "ACHIEVEMENT_003", "ACHIEVEMENT_004",
    "ACHIEVEMENT_005", "ACHIEVEMENT_006", "ACHIEVEMENT_007", "ACHIEVEMENT_008", "ACHIEVEMENT_009",
    "ACHIEVEMENT_010", "ACHIEVEMENT_011", "ACHIEVEMENT_012", "ACHIEVEMENT_013", "ACHIEVEMENT_014",
    "ACHIEVEMENT_015", "ACHIEVEMENT_016", "ACHIEVEMENT_017", "ACHIEVEMENT_018", "ACHIEVEMENT_019",
    "ACHIEVEMENT_020", "ACHIEVEMENT_021", "ACHIEVEMENT_022", "ACHIEVEMENT_023", "ACHIEVEMENT_024",
    "ACHIEVEMENT_025", "ACHIEVEMENT_026", "ACHIEVEMENT_027", "ACHIEVEMENT_028", "ACHIEVEMENT_029",
    "ACHIEVEMENT_030", "ACHIEVEMENT_031", "ACHIEVEMENT_032", "ACHIEVEMENT_033", "ACHIEVEMENT_034",
    "ACHIEVEMENT_035",
};

// The constructor fills in number and API name and leaves the texts empty and achieved at 0, so
// assigning a fresh RecordTable is a full reset.
struct RecordTable {
    AchievementRecord records[kAchievementCount];
    RecordTable()
    {
        for (int i = 0; i < kAchievementCount; ++i)
            records[i] = AchievementRecord{i, kApiNames[i], {}, {}, 0, 0};
    }
};

// The records are written by the stats callback on the main thread and read
// by the unlock thread's rule: one lock for both.
std::mutex recordLock;
RecordTable table;

// 0 to 35 pass, -1 and 36 do not. refresh and setAchievement index the records unchecked, so
// numbers from outside must pass here first.
bool validNumber(int number)
{
    return number >= 0 && number < kAchievementCount;
}

// ---- CSteamAchievements -----------------------------------------------------

class CSteamAchievements {
public:
    // Registers the callbacks before asking for the statistics, so that the answer finds its
    // handler. Without a logged-on user nothing is requested here.
    CSteamAchievements(AchievementRecord* records, int count)
        : gameId_(platform::storeGameId()), records_(records), count_(count)
    {
        platform::StoreCallbacks callbacks;
        // The lambdas capture nothing; the object travels as the context and comes back as self.
        // Its address must therefore stay the same, which is why copying is deleted.
        callbacks.context = this;
        callbacks.statsReceived = [](void* self, std::uint64_t game, int result) {
            static_cast<CSteamAchievements*>(self)->onUserStatsReceived(game, result);
        };
        callbacks.statsStored = [](void* self, std::uint64_t game, int result) {
            static_cast<CSteamAchievements*>(self)->onUserStatsStored(game, result);
        };
        callbacks.achievementStored = [](void* self, std::uint64_t game, const char*) {
            static_cast<CSteamAchievements*>(self)->onAchievementStored(game);
        };
        platform::storeSetCallbacks(&callbacks);
        if (platform::storeUserLoggedOn())
            platform::storeRequestCurrentStats();
    }
    // Takes the callbacks back, since their context is the object that is about to go.
    ~CSteamAchievements() { platform::storeSetCallbacks(nullptr); }
    CSteamAchievements(const CSteamAchievements&) = delete;
    CSteamAchievements& operator=(const CSteamAchievements&) = delete;

    // Turns true with the first successful answer and stays true for the life of the object, even
    // when a later request fails. Every unlock path checks it first.
    bool statsReceived() const { return statsReceived_.load(); }
    Event& statsStoredEvent() { return statsStoredEvent_; }
    Event& statsReceivedEvent() { return statsReceivedEvent_; }

    // Reads an achievement back from the client into its record.
    bool refresh(int number)
    {
        // False means either not achieved or not readable; after a failed read the record keeps
        // its old value.
        bool achieved = false;
        if (!platform::storeGetAchievement(records_[number].apiName, &achieved))
            return false;
        // The client is asked before the lock is taken, so other users of the records wait only
        // for the assignment.
        std::lock_guard<std::mutex> lock(recordLock);
        records_[number].achieved = achieved ? 1 : 0;
        return achieved;
    }

    // Marks the record only once the client has accepted the change. This alone does not send it:
    // the callers follow with storeStoreStats.
    bool setAchievement(int number)
    {
        if (!platform::storeSetAchievement(records_[number].apiName))
            return false;
        std::lock_guard<std::mutex> lock(recordLock);
        records_[number].achieved = 1;
        return true;
    }

private:
    // Handles the answer to the constructor's request and to the one made after an unlock. Success
    // reloads state and texts of each record; failure leaves the records as they were.
    void onUserStatsReceived(std::uint64_t game, int result)
    {
        // An answer for another game must not release the worker, so it leaves the event alone
        // too.
        if (game != gameId_)
            return;
        if (result == platform::kStoreResultOk) {
            diagPrint("Received stats and achievements from Steam\n");
            statsReceived_.store(true);
            for (int i = 0; i < count_; ++i) {
                // Starts at false for each record, so one the client cannot read is not given its
                // predecessor's state.
                bool achieved = false;
                platform::storeGetAchievement(records_[i].apiName, &achieved);
                std::string name = platform::storeGetAchievementDisplayAttribute(records_[i].apiName, "name");
                std::string description = platform::storeGetAchievementDisplayAttribute(records_[i].apiName, "desc");
                std::lock_guard<std::mutex> lock(recordLock);
                records_[i].achieved = achieved ? 1 : 0;
                // snprintf cuts and terminates: at most 127 bytes of the name and 255 of the
                // description are kept.
                std::snprintf(records_[i].displayName, sizeof records_[i].displayName, "%s", name.c_str());
                std::snprintf(records_[i].description, sizeof records_[i].description, "%s", description.c_str());
            }
        } else {
            diagPrint("RequestStats - failed, %d\n", result);
        }
        // Signalled on failure too, because the worker waits for an answer of either kind and
        // would otherwise sit out its time limit.
        statsReceivedEvent_.set();
    }
    void onUserStatsStored(std::uint64_t game, int result)
    {
        if (game != gameId_)
            return;
        if (result == platform::kStoreResultOk)
            diagPrint("Stored stats for Steam\n");
        else
            diagPrint("StatsStored - failed, %d\n", result);
        // A failed store also counts as an answer; its result is printed and not passed to the
        // worker.
        statsStoredEvent_.set();
    }
    void onAchievementStored(std::uint64_t game)
    {
        if (game == gameId_)
            diagPrint("Stored Achievement for Steam\n");
    }

    const std::uint64_t gameId_;
    AchievementRecord* records_;
    const int count_;
    // Atomic because the callback writes it while the unlock thread may read it, without
    // recordLock.
    std::atomic<bool> statsReceived_{false};
    // Manual-reset, so an answer that comes before the worker starts waiting is not lost. Both
    // events start signalled, so a wait with no request in flight passes at once.
    Event statsStoredEvent_{true, true};
    Event statsReceivedEvent_{true, true};
};

// The unlock thread reads this pointer without a lock, so it may only be cleared after that thread
// has been joined.
CSteamAchievements* achievements = nullptr;

// All-unlocked rule: 0 not achieved and 1 to 35 achieved sets 0 as well.
bool applyAllUnlockedRule()
{
    CSteamAchievements* current = achievements;
    if (current == nullptr || !current->statsReceived())
        return false;
    // With 0 already achieved there is nothing left to do, which keeps the rule from firing twice.
    if (current->refresh(0))
        return false;
    // The first number not achieved ends the check: with 1 to 34 achieved and 35 open, 0 stays as
    // it is. A failed read counts as not achieved.
    for (int i = 1; i < kAchievementCount; ++i) {
        if (!current->refresh(i))
            return false;
    }
    current->setAchievement(0);
    platform::storeStoreStats();
    return true;
}

// ---- ISteamAchievement: the unlock queue ---------------------------------------

class ISteamAchievement {
public:
    virtual ~ISteamAchievement() = default;

    // Set by TrophyDialog_CallbackFunc and read by trophyIsReady. The worker does not look at it,
    // so numbers queued earlier are reported all the same.
    std::atomic<std::uint8_t> ready{0};
    std::int32_t word = 0;
    // The worker puts this back to -1 before each number, so a later plain unlock replaces an
    // earlier 0.
    std::atomic<std::int32_t> lastResult{-1};
    // A ring of numbers (-1 = empty) with its counts, all under queueLock.
    std::int32_t queue[kTrophyQueueSize];
    // Both counts run on and are taken modulo the ring size: a writeCount of 70 uses slot 6. They
    // restart at 0 when popNumber finds nothing pending.
    std::int32_t writeCount = 0;
    std::int32_t readCount = 0;
    // When both counts point at the same slot the ring is either empty or full; pending tells
    // which, 0 or 64.
    std::int32_t pending = 0;
    // Covers the time from a number leaving the ring until the worker comes back for the next one.
    bool working = false;
    std::mutex queueLock;
    // Auto-reset: a set() made while the worker is draining is kept and costs at most one extra
    // round over an empty ring.
    Event wake{false, false};
    std::uint32_t worker = 0;
    // Clearing running ends the thread's loop after the current drain; stopping makes waitForStore
    // skip its waits.
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
};

ISteamAchievement* trophyQueue = nullptr;

// Waits for the store's answer unless shut-down is under way.
void waitForStore(ISteamAchievement& queue, Event& event)
{
    // The result of the wait is dropped: after the time limit the worker goes on as if an answer
    // had come.
    if (!queue.stopping.load())
        event.wait(kStoreWaitMilliseconds);
}

// Reports one unlock and waits for the store's answers; true when it also
// completed the set.
bool unlockOnWorker(ISteamAchievement& queue, int number)
{
    // A number taken before the first statistics have arrived is not put back into the ring.
    CSteamAchievements* current = achievements;
    if (current == nullptr || !current->statsReceived())
        return false;
    // The reset must come before the store call. The answer may arrive on the main thread right
    // after it, and a later reset would wipe it out and cost the full wait.
    current->statsStoredEvent().reset();
    current->setAchievement(number);
    if (!platform::storeStoreStats())
        return false;
    waitForStore(queue, current->statsStoredEvent());
    // Fresh statistics reload the records before the all-unlocked rule runs. Without a logged-on
    // user no request goes out, so the event is not reset either.
    if (platform::storeUserLoggedOn()) {
        current->statsReceivedEvent().reset();
        platform::storeRequestCurrentStats();
    }
    waitForStore(queue, current->statsReceivedEvent());
    return applyAllUnlockedRule();
}

// Takes the oldest number; false when the queue is empty (the counts restart).
bool popNumber(ISteamAchievement& queue, int& number)
{
    std::lock_guard<std::mutex> lock(queue.queueLock);
    // With nothing pending, writer and reader can restart together at slot 0, which also keeps the
    // counts from growing without end.
    if (queue.pending == 0) {
        queue.writeCount = 0;
        queue.readCount = 0;
        queue.working = false;
        return false;
    }
    std::int32_t& slot = queue.queue[queue.readCount % kTrophyQueueSize];
    number = slot;
    slot = -1;
    ++queue.readCount;
    --queue.pending;
    // Changed under the same lock as pending, so trophyBusy cannot catch a moment when the number
    // is in neither place.
    queue.working = number != -1;
    return number != -1;
}

// The argument block holds the queue's address, not the queue, hence the size check against a
// pointer. A null or wrongly sized argument ends the thread with -1.
std::int32_t TrophyUnlockThread(std::int32_t argumentSize, void* argument)
{
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
    if (argument == nullptr || argumentSize != static_cast<std::int32_t>(sizeof(ISteamAchievement*)))
        return -1;
    ISteamAchievement* queue;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, copied in by value
    std::memcpy(&queue, argument, sizeof queue);
    // Every wake drains the queue, the last one (from trophyDestroy) too.
    do {
        // This wait has no limit, so whoever clears running must also signal wake, or the join
        // would never return.
        queue->wake.wait(-1);
        int number = -1;
        while (popNumber(*queue, number)) {
            queue->lastResult.store(-1);
            if (unlockOnWorker(*queue, number))
                queue->lastResult.store(0);
        }
    } while (queue->running.load());
    return 0;
}

} // namespace

// ---- records ---------------------------------------------------------------------

bool achievementRecordGet(int number, AchievementRecord& out)
{
    if (!validNumber(number))
        return false;
    std::lock_guard<std::mutex> lock(recordLock);
    // Copied whole under the lock, so the caller cannot get the texts of one update with the state
    // of another.
    out = table.records[number];
    return true;
}

// A second call keeps the existing object and its statistics. Lack of memory gives false instead
// of an exception.
bool achievementsCreate()
{
    if (achievements != nullptr)
        return true;
    achievements = new (std::nothrow) CSteamAchievements(table.records, kAchievementCount);
    return achievements != nullptr;
}

void achievementsDestroy()
{
    // The object goes first, so its callbacks are taken back before the table they write to is
    // reset. Without an object this only resets the table.
    delete achievements;
    achievements = nullptr;
    std::lock_guard<std::mutex> lock(recordLock);
    table = RecordTable();
}

bool achievementsStatsReceived()
{
    return achievements != nullptr && achievements->statsReceived();
}

// Works on the caller's thread, past the queue. True means that the client took both calls, not
// that the store has answered; the all-unlocked rule is not applied here.
bool steamSetAchievement(int number)
{
    if (!validNumber(number) || achievements == nullptr || !achievements->statsReceived())
        return false;
    return achievements->setAchievement(number) && platform::storeStoreStats();
}

bool trophyUnlockAllClear()
{
    return applyAllUnlockedRule();
}

// ---- the unlock queue ----------------------------------------------------------

int TrophyDialog_CallbackFunc(void* data);

namespace {

// The queue was built by placement new in a block from hookAllocAligned, so delete would not fit:
// the destructor is called by hand and the block goes back through hookFree.
void freeQueue(ISteamAchievement* queue)
{
    queue->~ISteamAchievement();
    hookFree(queue);
}

} // namespace

int trophyCreate()
{
    if (trophyQueue != nullptr)
        return 0;
    void* block = hookAllocAligned(sizeof(ISteamAchievement), 16, "AchievementManagerInstance");
    if (block == nullptr)
        return -1;
    auto* queue = new (block) ISteamAchievement;
    // -1 marks an empty slot; popNumber does not hand it out as a number.
    for (std::int32_t& slot : queue->queue)
        slot = -1;
    // Registered before the thread exists, so a failure here needs no join, only the freeing of
    // the block.
    if (!systemCallbackAdd("TrophyDialog_CallbackFunc", TrophyDialog_CallbackFunc, queue)) {
        freeQueue(queue);
        return -1;
    }
    // Running is set before the thread starts, so that a stop can never be
    // overwritten by the thread's own start.
    queue->running.store(true);
    std::uint32_t id = 0;
    if (!threadCreate(&id, "TrophyUnlockThread", TrophyUnlockThread, nullptr, 160) ||
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
        !threadStart(id, static_cast<std::int32_t>(sizeof queue), &queue)) {
        // The callback only marks the queue ready: it must not outlive it.
        queue->running.store(false);
        // trophyDestroy works on the global pointer, so it is set for this clean-up. worker is
        // still 0, so no join is tried.
        trophyQueue = queue;
        trophyDestroy();
        return -1;
    }
    queue->worker = id;
    trophyQueue = queue;
    return 0;
}

void trophyDestroy()
{
    ISteamAchievement* queue = trophyQueue;
    if (queue == nullptr)
        return;
    // The thread finishes what is queued without waiting for answers the
    // main thread will no longer pump, then leaves its loop.
    queue->stopping.store(true);
    queue->running.store(false);
    if (achievements != nullptr) {
        // Releases a worker that is already inside a wait. stopping is set before this, so even if
        // the worker resets an event afterwards, it skips the wait that follows.
        achievements->statsStoredEvent().set();
        achievements->statsReceivedEvent().set();
    }
    queue->wake.set();
    if (queue->worker != 0)
        threadJoin(queue->worker);
    // Cleared before the memory goes, so a callback that comes later finds no match and leaves the
    // block alone.
    trophyQueue = nullptr;
    freeQueue(queue);
}

int TrophyDialog_CallbackFunc(void* data)
{
    // The queue may have been destroyed before the first frame ran.
    auto* queue = static_cast<ISteamAchievement*>(data);
    if (queue == trophyQueue) {
        queue->ready.store(1);
        queue->word = 0;
    }
    return -1;
}

int trophyIsReady()
{
    return trophyQueue != nullptr ? trophyQueue->ready.load() : 0;
}

int trophyQueueUnlock(int number)
{
    ISteamAchievement* queue = trophyQueue;
    if (queue == nullptr || !validNumber(number))
        return -1;
    {
        std::lock_guard<std::mutex> lock(queue->queueLock);
        // A full ring refuses the number instead of overwriting one that waits. The number being
        // reported has already left the ring and does not count.
        if (queue->pending >= kTrophyQueueSize)
            return -1;
        queue->queue[queue->writeCount % kTrophyQueueSize] = number;
        ++queue->writeCount;
        ++queue->pending;
    }
    // Signalled after queueLock is released, so the woken worker does not run straight into it.
    queue->wake.set();
    return 0;
}

int trophyLastResult()
{
    return trophyQueue != nullptr ? trophyQueue->lastResult.load() : -1;
}

bool trophyBusy()
{
    ISteamAchievement* queue = trophyQueue;
    if (queue == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(queue->queueLock);
    return queue->pending != 0 || queue->working;
}
