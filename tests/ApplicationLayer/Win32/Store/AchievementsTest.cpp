// Achievements over the local store client: the unlock queue and its thread,
// persistence across a restart, and the all-unlocked rule.
#include "ApplicationLayer/Win32/Store/Achievements.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "ApplicationLayer/Win32/Store/StoreClient.h"
#include "SystemLayer/core/SystemCallback.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"
#include "support/TestSupport.h"

namespace {

// Each test gives the store a folder of its own, starts the client and pumps callbacks by hand, so
// the test decides when the stats and the store's answers arrive. Unlock numbers go through
// trophyCreate and trophyQueueUnlock to a worker thread. storeHas then asks the store itself,
// while achievementRecordGet shows the client's own records. The folder is set before St_Init, and
// a test that needs a prepared UserStats.ini writes it before start().
class Achievements : public ::testing::Test {
protected:
    void SetUp() override { platform::remoteStorageSetFolder(dir.path() / "remote"); }
    void TearDown() override
    {
        // The client stops first, because its worker may still be writing through the hook and
        // into the folder that the next two lines reset.
        St_Shutdown();
        platform::remoteStorageSetFaultHook(nullptr);
        platform::remoteStorageSetFolder({});
    }
    // Starts the client and pumps the stats-received callback.
    void start()
    {
        ASSERT_TRUE(St_Init());
        St_RunCallbacks();
        ASSERT_TRUE(achievementsStatsReceived());
    }
    // The folder stays the same across the restart, so what the records show afterwards was read
    // back from the files and not kept in memory.
    void restart()
    {
        St_Shutdown();
        start();
    }
    // The main thread's part while the unlock thread works: pump the store's
    // callbacks until the queue is empty and idle.
    static bool pumpUntilIdle()
    {
        // The pump is part of the polled condition, so callbacks run again at each poll. A single
        // pump beforehand would miss the answers to unlocks the worker reports later.
        return testsupport::waitFor([] {
            St_RunCallbacks();
            return !trophyBusy();
        }, 20);
    }
    static bool storeHas(int number)
    {
        AchievementRecord record{};
        bool achieved = false;
        // The record only turns the number into an API name; its own achieved field is not
        // consulted. A number without a record gives false before the store is asked.
        return achievementRecordGet(number, record) && platform::storeGetAchievement(record.apiName, &achieved) &&
               achieved;
    }
    void writeStats(const std::string& text)
    {
        // The file is written before the client starts, when the folder may not exist yet. An
        // existing folder is no error here.
        std::filesystem::create_directories(dir.path() / "remote");
        ASSERT_TRUE(testsupport::writeFile(dir.path() / "remote" / "UserStats.ini", text));
    }
    static std::string allButTheFirst()
    {
        std::string text;
        // Starts at 1 to leave out achievement 0, the one the all-unlocked rule grants. For i = 5
        // the section is [ACHIEVEMENT_005].
        for (int i = 1; i < kAchievementCount; ++i) {
            char section[64];
            std::snprintf(section, sizeof section, "[ACHIEVEMENT_%03d]\nachieved=1\n", i);
            text += section;
        }
        return text;
    }

    testsupport::TempDir dir;
};

// Guards the set below: the storage hook fills it on whichever thread writes, while the test reads
// it on the main thread.
std::mutex writersLock;
std::set<std::thread::id> writers;

} // namespace

TEST_F(Achievements, UnlocksAreReportedOnTheWorkerAndPersistAcrossARestart)
{
    start();
    ASSERT_EQ(trophyCreate(), 0);
    EXPECT_EQ(trophyCreate(), 0) << "a second create finds the queue";
    writers.clear();
    // Set only after start(), so files written during start-up are not counted. Returning false
    // lets the storage step go ahead; the hook just notes the thread.
    platform::remoteStorageSetFaultHook([](platform::RemoteStorageStep, std::string_view) {
        std::lock_guard<std::mutex> lock(writersLock);
        writers.insert(std::this_thread::get_id());
        return false;
    });

    ASSERT_EQ(trophyQueueUnlock(5), 0);
    ASSERT_EQ(trophyQueueUnlock(17), 0);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(storeHas(5));
    EXPECT_TRUE(storeHas(17));
    EXPECT_FALSE(storeHas(6));
    {
        std::lock_guard<std::mutex> lock(writersLock);
        // Checked first, because an empty set would also pass the next check without a single
        // write having been seen.
        EXPECT_FALSE(writers.empty());
        EXPECT_EQ(writers.count(std::this_thread::get_id()), 0u) << "the store is written by the unlock thread";
    }
    AchievementRecord record{};
    ASSERT_TRUE(achievementRecordGet(5, record));
    EXPECT_STREQ(record.apiName, "ACHIEVEMENT_005");
    EXPECT_EQ(record.number, 5);
    EXPECT_EQ(record.achieved, 1);
    EXPECT_EQ(trophyLastResult(), -1) << "the set is not complete";

    restart();
    ASSERT_TRUE(achievementRecordGet(5, record));
    EXPECT_EQ(record.achieved, 1);
    ASSERT_TRUE(achievementRecordGet(17, record));
    EXPECT_EQ(record.achieved, 1);
    ASSERT_TRUE(achievementRecordGet(6, record));
    EXPECT_EQ(record.achieved, 0);
}

TEST_F(Achievements, TheAllUnlockedRuleFiresOnce)
{
    writeStats(allButTheFirst());
    start();
    ASSERT_EQ(trophyCreate(), 0);
    ASSERT_EQ(trophyQueueUnlock(12), 0); // already achieved: the rule still runs
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(storeHas(0));
    // 0 means this pass of the rule granted achievement 0; a pass that grants nothing leaves -1,
    // as the second unlock below shows.
    EXPECT_EQ(trophyLastResult(), 0);

    ASSERT_EQ(trophyQueueUnlock(13), 0);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(trophyLastResult(), -1) << "achievement 0 is already there";
    EXPECT_FALSE(trophyUnlockAllClear());
}

TEST_F(Achievements, UnlockAllClearAppliesTheRuleDirectly)
{
    // Section 035 now appears twice, and the later achieved=0 wins over the achieved=1 from the
    // helper. Achievements 1 to 34 stay unlocked, so only 35 holds the rule back.
    writeStats(allButTheFirst() + "[ACHIEVEMENT_035]\nachieved=0\n");
    start();
    EXPECT_FALSE(trophyUnlockAllClear()) << "35 is missing";
    // Called directly on this thread; this test never creates the queue.
    EXPECT_TRUE(steamSetAchievement(35));
    EXPECT_TRUE(trophyUnlockAllClear());
    EXPECT_TRUE(storeHas(0));
    EXPECT_FALSE(trophyUnlockAllClear());
    restart();
    EXPECT_TRUE(storeHas(0));
}

TEST_F(Achievements, TheQueueHolds64AndRefusesBadNumbers)
{
    start();
    EXPECT_EQ(trophyQueueUnlock(1), -1) << "no queue yet";
    EXPECT_EQ(trophyIsReady(), 0);
    ASSERT_EQ(trophyCreate(), 0);
    EXPECT_EQ(trophyIsReady(), 0);
    systemCallbackRunAll(); // the first frame after creation
    EXPECT_EQ(trophyIsReady(), 1);
    EXPECT_EQ(trophyQueueUnlock(-1), -1);
    // Valid numbers run from 0 to 35, so -1 and 36 are the nearest ones outside the range.
    EXPECT_EQ(trophyQueueUnlock(36), -1);

    // The first unlock keeps the thread waiting for the store's answer, which
    // only the pump below delivers; meanwhile the queue fills.
    ASSERT_EQ(trophyQueueUnlock(1), 0);
    // Polls without running callbacks, unlike pumpUntilIdle. Pumping here would deliver the answer
    // and let the worker go on to empty the queue.
    testsupport::waitFor([] { return storeHas(1); }, 20);
    ASSERT_TRUE(storeHas(1));
    // Number 1 has already left the queue, so all 64 places are free. The numbers cycle through 2
    // to 31: i = 29 gives 31 and i = 30 gives 2 again, so a number that is already queued is
    // accepted a second time.
    for (int i = 0; i < kTrophyQueueSize; ++i)
        EXPECT_EQ(trophyQueueUnlock(2 + i % 30), 0) << i;
    EXPECT_EQ(trophyQueueUnlock(2), -1) << "the 65th is refused";
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(storeHas(31));
    EXPECT_EQ(trophyQueueUnlock(3), 0) << "an emptied queue takes numbers again";
    ASSERT_TRUE(pumpUntilIdle());
}

TEST_F(Achievements, UnlocksBeforeTheStatsArriveAreDropped)
{
    ASSERT_TRUE(St_Init()); // no pump: the stats have not arrived
    EXPECT_FALSE(achievementsStatsReceived());
    EXPECT_FALSE(steamSetAchievement(4));
    ASSERT_EQ(trophyCreate(), 0);
    // The queue takes the number even without stats; it is the worker that drops it later.
    ASSERT_EQ(trophyQueueUnlock(4), 0);
    // pumpUntilIdle would not do here, since its callbacks would deliver the very stats this test
    // keeps away.
    testsupport::waitFor([] { return !trophyBusy(); }, 20);
    EXPECT_FALSE(trophyBusy());
    EXPECT_FALSE(storeHas(4));
}

TEST_F(Achievements, ShutDownStopsTheWorkerEvenWhileItWaitsForTheStore)
{
    start();
    ASSERT_EQ(trophyCreate(), 0);
    ASSERT_EQ(trophyQueueUnlock(8), 0);
    ASSERT_EQ(trophyQueueUnlock(9), 0);
    auto before = std::chrono::steady_clock::now();
    St_Shutdown(); // nobody pumps: the worker must not sit out its waits
    auto elapsed = std::chrono::steady_clock::now() - before;
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_EQ(trophyQueueUnlock(1), -1) << "the queue is gone";

    // The second client reads the folder afresh, so 8 and 9 must have reached the files before the
    // shutdown returned.
    start();
    EXPECT_TRUE(storeHas(8));
    EXPECT_TRUE(storeHas(9)) << "what was queued was still reported";
}

TEST_F(Achievements, DisplayNamesAndDescriptionsComeFromTheStatistics)
{
    std::string longName(200, 'n');
    writeStats("[ACHIEVEMENT_010]\nname=" + longName + "\ndesc=Clear floor 10\n");
    start();
    AchievementRecord record{};
    ASSERT_TRUE(achievementRecordGet(10, record));
    // The 200 characters are cut to 127, without failing the record.
    EXPECT_EQ(std::string(record.displayName), std::string(127, 'n'));
    EXPECT_STREQ(record.description, "Clear floor 10");
    ASSERT_TRUE(achievementRecordGet(11, record));
    EXPECT_STREQ(record.displayName, "");
    EXPECT_FALSE(achievementRecordGet(36, record));
}
