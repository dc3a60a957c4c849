// The local store client: its folder, remote-storage files, achievements and
// callbacks.
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/StoreInternal.h"
#include "support/TestSupport.h"

namespace {

// Each test runs a started client over its own temporary folder. The folder is set before
// storeStart() because starting already works on it, clearing out left-over temporaries.
class StoreClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::remoteStorageSetFolder(dir.path() / "remote");
        ASSERT_TRUE(platform::storeStart());
    }
    void TearDown() override
    {
        // Callbacks and fault hook go first, so the shutdown runs without either: the callback
        // context points at a local of a test body that has already ended. The folder is reset
        // once the client has stopped.
        platform::storeSetCallbacks(nullptr);
        platform::remoteStorageSetFaultHook(nullptr);
        platform::storeShutdown();
        platform::remoteStorageSetFolder({});
    }
    // Acts as a second run of the program over the same folder, to tell what was saved from what
    // was just held in memory.
    void restart()
    {
        platform::storeShutdown();
        ASSERT_TRUE(platform::storeStart());
    }
    // One level below the temporary folder, so that a name such as "../outside" would land in dir,
    // where a test can look for it.
    std::filesystem::path folder() const { return dir.path() / "remote"; }

    testsupport::TempDir dir;
};

bool write(const char* name, const std::string& text)
{
    return platform::storeFileWrite(name, text.data(), static_cast<std::int32_t>(text.size()));
}

std::string read(const char* name)
{
    // The size sets the buffer and the count returned by the read trims it. A missing file has
    // size 0 and so reads as "", the same as an empty one; use storeFileExists() to tell them
    // apart.
    std::string text(static_cast<std::size_t>(platform::storeFileSize(name)), '\0');
    text.resize(static_cast<std::size_t>(platform::storeFileRead(name, text.data(), static_cast<std::int32_t>(text.size()))));
    return text;
}

} // namespace

TEST_F(StoreClient, FilesRoundTripAndReplaceWhole)
{
    EXPECT_FALSE(platform::storeFileExists("Vorlanth.ini"));
    EXPECT_EQ(platform::storeFileSize("Vorlanth.ini"), 0);
    ASSERT_TRUE(write("Vorlanth.ini", "[GRAPHICS]\nWidth=1920\n"));
    EXPECT_TRUE(platform::storeFileExists("Vorlanth.ini"));
    EXPECT_EQ(read("Vorlanth.ini"), "[GRAPHICS]\nWidth=1920\n");
    // One byte over 22: a write that reused the old file without cutting it would leave a tail
    // behind the "x".
    ASSERT_TRUE(write("Vorlanth.ini", "x"));
    EXPECT_EQ(read("Vorlanth.ini"), "x");

    // Just 3 of the ten bytes are asked for, so the fourth stays zero and ends the string that is
    // compared.
    char partial[4] = {};
    ASSERT_TRUE(write("ten", "0123456789"));
    EXPECT_EQ(platform::storeFileRead("ten", partial, 3), 3);
    EXPECT_EQ(std::string(partial), "012");

    EXPECT_TRUE(platform::storeFileRename("ten", "eleven"));
    EXPECT_FALSE(platform::storeFileExists("ten"));
    EXPECT_EQ(read("eleven"), "0123456789");
    EXPECT_FALSE(platform::storeFileRename("ten", "eleven")) << "the source is gone";

    EXPECT_TRUE(platform::storeFileDelete("eleven"));
    EXPECT_FALSE(platform::storeFileDelete("eleven"));

    // Nothing but the files themselves (and no temporary) stays in the folder.
    std::vector<std::string> names;
    // The iterator's order is unspecified, which does not matter while a single name is expected.
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Vorlanth.ini"});
}

TEST_F(StoreClient, NamesThatWouldLeaveTheFolderAreRefused)
{
    // The rule is stricter than staying in the folder: "x..y" would stay inside, and ".~write-" is
    // the prefix of the client's own temporaries.
    const char* refused[] = {"", "../outside", "..", ".", "a/b", "/tmp/absolute", "x..y", ".~write-123456",
                             "\x82", /* a cut double-byte character */};
    for (const char* name : refused) {
        EXPECT_FALSE(write(name, "data")) << name;
        EXPECT_FALSE(platform::storeFileExists(name)) << name;
        // A refused name answers just as a missing file does, with size 0 and no separate error.
        EXPECT_EQ(platform::storeFileSize(name), 0) << name;
        EXPECT_FALSE(platform::storeFileDelete(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside"));
    // is_empty() throws for a missing folder, so the folder must exist even though no write
    // succeeded.
    EXPECT_TRUE(std::filesystem::is_empty(folder()));
}

TEST_F(StoreClient, ShiftJisNamesAreStoredUnderTheirUtf8Form)
{
    // "セーブ①.sav": katakana, a long vowel mark and an NEC extension.
    const char* name = "\x83\x5A\x81\x5B\x83\x75\x87\x40.sav";
    ASSERT_TRUE(write(name, "slot"));
    // Looks at the disk directly, since reading back through the client would also succeed if the
    // raw bytes had been used as the file name.
    EXPECT_TRUE(std::filesystem::exists(folder() / std::filesystem::u8path("セーブ①.sav")));
    EXPECT_EQ(read(name), "slot");
    // 0x5C as a trail byte ("表" is 95 5C) is part of a character, not a separator.
    ASSERT_TRUE(write("\x95\x5C", "table"));
    EXPECT_EQ(read("\x95\x5C"), "table");
}

TEST_F(StoreClient, NothingWorksBeforeStartOrAfterShutdown)
{
    ASSERT_TRUE(write("kept", "1"));
    platform::storeShutdown();
    EXPECT_FALSE(platform::storeRunning());
    // The file is still on disk; the answer is false because the client is not running, as the
    // read after the new start shows.
    EXPECT_FALSE(platform::storeFileExists("kept"));
    EXPECT_FALSE(write("other", "1"));
    EXPECT_FALSE(platform::storeSetAchievement("ACHIEVEMENT_001"));
    EXPECT_FALSE(platform::storeStoreStats());
    ASSERT_TRUE(platform::storeStart());
    EXPECT_TRUE(platform::storeStart()) << "a second start while running answers true";
    EXPECT_EQ(read("kept"), "1");
}

TEST_F(StoreClient, EveryFailingStepOfAWriteKeepsTheOldFile)
{
    ASSERT_TRUE(write("file", "old contents"));
    // The hook is a lambda without captures, so the step it compares against must be static to be
    // reachable from it.
    static platform::RemoteStorageStep failing;
    for (platform::RemoteStorageStep step :
         {platform::RemoteStorageStep::Write, platform::RemoteStorageStep::Flush, platform::RemoteStorageStep::Rename}) {
        failing = step;
        platform::remoteStorageSetFaultHook([](platform::RemoteStorageStep s, std::string_view) { return s == failing; });
        // The new text is longer than the old, so even a partly written replacement would show in
        // the comparison below.
        EXPECT_FALSE(write("file", "new contents that are longer"));
        platform::remoteStorageSetFaultHook(nullptr);
        EXPECT_EQ(read("file"), "old contents");
        // The empty braces become the end iterator, so this counts the folder's entries: "file"
        // and nothing else.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1) << "no temporary left";
    }
}

TEST_F(StoreClient, ATemporaryLeftByACrashIsRemovedAtStart)
{
    // Written straight to disk because the client refuses names with this prefix. SetUp has
    // already started the client once, so it takes a restart to trigger the removal.
    testsupport::writeFile(folder() / ".~write-AbCdEf", std::string("half"));
    restart();
    EXPECT_FALSE(std::filesystem::exists(folder() / ".~write-AbCdEf"));
}

namespace {

// All three callbacks append to one list, so a comparison checks their order as well as their
// contents.
struct Received {
    std::vector<std::string> events;
};

// The result keeps a pointer to received, which must outlive any pump that can still run these
// callbacks.
platform::StoreCallbacks recorder(Received& received)
{
    platform::StoreCallbacks callbacks;
    callbacks.context = &received;
    callbacks.statsReceived = [](void* c, std::uint64_t game, int result) {
        static_cast<Received*>(c)->events.push_back("received " + std::to_string(result));
        EXPECT_EQ(game, platform::storeGameId());
    };
    callbacks.statsStored = [](void* c, std::uint64_t, int result) {
        static_cast<Received*>(c)->events.push_back("stored " + std::to_string(result));
    };
    callbacks.achievementStored = [](void* c, std::uint64_t, const char* name) {
        static_cast<Received*>(c)->events.push_back(std::string("achievement ") + name);
    };
    return callbacks;
}

} // namespace

TEST_F(StoreClient, AchievementsPersistAndCallbacksWaitForThePump)
{
    Received received;
    platform::StoreCallbacks callbacks = recorder(received);
    platform::storeSetCallbacks(&callbacks);

    // Starts as true so that the false below must have been written by the call.
    bool achieved = true;
    ASSERT_TRUE(platform::storeRequestCurrentStats());
    ASSERT_TRUE(platform::storeGetAchievement("ACHIEVEMENT_007", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_TRUE(received.events.empty()) << "callbacks run only in the pump";
    platform::storeRunCallbacks();
    EXPECT_EQ(received.events, std::vector<std::string>{"received 1"});

    received.events.clear();
    ASSERT_TRUE(platform::storeSetAchievement("ACHIEVEMENT_007"));
    ASSERT_TRUE(platform::storeStoreStats());
    ASSERT_TRUE(platform::storeStoreStats()); // stored again: no second achievement callback
    platform::storeRunCallbacks();
    // The first store reports its result and then the newly stored achievement; the second adds
    // just its result.
    EXPECT_EQ(received.events, (std::vector<std::string>{"stored 1", "achievement ACHIEVEMENT_007", "stored 1"}));

    EXPECT_FALSE(platform::storeSetAchievement("bad name"));
    EXPECT_FALSE(platform::storeGetAchievement("ACHIEVEMENT/1", &achieved));

    restart();
    // No stats request is made after the restart, yet the saved state is there. An achievement
    // that was never set is no error: the call succeeds and reports false.
    ASSERT_TRUE(platform::storeGetAchievement("ACHIEVEMENT_007", &achieved));
    EXPECT_TRUE(achieved);
    ASSERT_TRUE(platform::storeGetAchievement("ACHIEVEMENT_008", &achieved));
    EXPECT_FALSE(achieved);
}

TEST_F(StoreClient, DisplayNamesComeFromTheStatisticsFileAndSurviveARewrite)
{
    // Line ends and spacing are mixed on purpose: "name = Third Floor" with CR LF must give "Third
    // Floor", without the blanks or the CR. The file appears after the client has started, so its
    // values cannot come from the start itself.
    ASSERT_TRUE(write("UserStats.ini", "[ACHIEVEMENT_003]\r\nname = Third Floor\r\ndesc=Reach floor 3\r\n"
                                       "achieved=0\r\n[ACHIEVEMENT_004]\nachieved=1\nunlocked=1700000000\n"));
    ASSERT_TRUE(platform::storeRequestCurrentStats());
    EXPECT_EQ(platform::storeGetAchievementDisplayAttribute("ACHIEVEMENT_003", "name"), "Third Floor");
    EXPECT_EQ(platform::storeGetAchievementDisplayAttribute("ACHIEVEMENT_003", "desc"), "Reach floor 3");
    // A section without the key and an attribute that is not known both give an empty string.
    EXPECT_EQ(platform::storeGetAchievementDisplayAttribute("ACHIEVEMENT_004", "name"), "");
    EXPECT_EQ(platform::storeGetAchievementDisplayAttribute("ACHIEVEMENT_003", "other"), "");

    ASSERT_TRUE(platform::storeSetAchievement("ACHIEVEMENT_003"));
    // Storing rewrites the file, so the names, and the whole section of ACHIEVEMENT_004 that
    // nothing here touched, have to be carried over.
    ASSERT_TRUE(platform::storeStoreStats());
    restart();
    bool achieved = false;
    EXPECT_EQ(platform::storeGetAchievementDisplayAttribute("ACHIEVEMENT_003", "name"), "Third Floor");
    ASSERT_TRUE(platform::storeGetAchievement("ACHIEVEMENT_003", &achieved));
    EXPECT_TRUE(achieved);
    ASSERT_TRUE(platform::storeGetAchievement("ACHIEVEMENT_004", &achieved));
    EXPECT_TRUE(achieved);
    // Checked in the raw text, as the calls used here do not return the time.
    EXPECT_NE(read("UserStats.ini").find("unlocked=1700000000"), std::string::npos) << "unlock times are kept";
}

TEST_F(StoreClient, AFailedStoreIsReportedAsFailed)
{
    Received received;
    platform::StoreCallbacks callbacks = recorder(received);
    platform::storeSetCallbacks(&callbacks);
    ASSERT_TRUE(platform::storeSetAchievement("ACHIEVEMENT_001"));
    // Set after the achievement, so that just the store meets the fault.
    platform::remoteStorageSetFaultHook([](platform::RemoteStorageStep, std::string_view) { return true; });
    EXPECT_FALSE(platform::storeStoreStats());
    platform::remoteStorageSetFaultHook(nullptr);
    platform::storeRunCallbacks();
    // The failure is told twice: at once by the return value and later, in the pump, as result 2
    // where success is 1. No achievement is announced.
    EXPECT_EQ(received.events, std::vector<std::string>{"stored 2"});
    received.events.clear();
    ASSERT_TRUE(platform::storeStoreStats()); // the achievement is still waiting to be stored
    platform::storeRunCallbacks();
    EXPECT_EQ(received.events, (std::vector<std::string>{"stored 1", "achievement ACHIEVEMENT_001"}));
}
