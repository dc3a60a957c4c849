// Clock, code page 932 conversion, the single-instance lock file and the
// remote-storage folder.
#include <gtest/gtest.h>

#include "Platform/Clock.h"
#include "Platform/CodePage.h"
#include "Platform/InstanceLock.h"
#include "Platform/RemoteStorage.h"
#include "support/TestSupport.h"

#include <sys/stat.h>

#include <cstdlib>

namespace {

TEST(Clock, IsMonotonicAndSleepsAtLeastTheTimeAsked)
{
    std::uint64_t before = platform::clockMicroseconds();
    platform::sleepMicroseconds(2000);
    std::uint64_t after = platform::clockMicroseconds();
    // There is no upper bound, because the system may wake the thread later than asked.
    EXPECT_GE(after - before, 2000u);
    platform::sleepMicroseconds(0);
    EXPECT_GE(platform::clockMicroseconds(), after);

    // The deadline is a point on the clock of clockMicroseconds(), not a length of time.
    std::uint64_t deadline = platform::clockMicroseconds() + 1500;
    platform::sleepUntilMicroseconds(deadline);
    EXPECT_GE(platform::clockMicroseconds(), deadline);
    platform::sleepUntilMicroseconds(0); // long past: returns at once
}

// One text in three encodings; what names the row in a failure message.
struct CodePageCase {
    const char* what;
    std::string cp932;
    std::u16string utf16;
    std::string utf8;
};

TEST(CodePage, ConvertsBothWaysExactly)
{
    // Each row must convert without loss in all six directions. Bytes 81 60 give U+FF5E, as in the
    // Windows table; other Shift-JIS tables use U+301C, which would fail here.
    const CodePageCase cases[] = {
        {"ASCII", "Vorlanth.ini", u"Vorlanth.ini", "Vorlanth.ini"},
        {"hiragana", "\x82\xA0\x82\xA2", u"\u3042\u3044", "\xE3\x81\x82\xE3\x81\x84"},
        {"half-width katakana", "\xB1", u"\uFF71", "\xEF\xBD\xB1"},
        {"NEC circled digit", "\x87\x40", u"\u2460", "\xE2\x91\xA0"},
        {"wave dash row", "\x81\x60", u"\uFF5E", "\xEF\xBD\x9E"},
        {"backslash stays a backslash", "\\", u"\\", "\\"},
        {"trail byte 0x5C", "\x95\x5C", u"\u8868", "\xE8\xA1\xA8"},
        {"empty", "", u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string wide;
        std::string narrow;
        ASSERT_TRUE(platform::cp932ToUtf16(c.cp932, wide));
        EXPECT_EQ(wide, c.utf16);
        ASSERT_TRUE(platform::utf16ToCp932(c.utf16, narrow));
        EXPECT_EQ(narrow, c.cp932);
        // narrow still holds the result of the conversion before, so each call must replace its
        // output and not append to it.
        ASSERT_TRUE(platform::cp932ToUtf8(c.cp932, narrow));
        EXPECT_EQ(narrow, c.utf8);
        ASSERT_TRUE(platform::utf8ToCp932(c.utf8, narrow));
        EXPECT_EQ(narrow, c.cp932);
        ASSERT_TRUE(platform::utf8ToUtf16(c.utf8, wide));
        EXPECT_EQ(wide, c.utf16);
        ASSERT_TRUE(platform::utf16ToUtf8(c.utf16, narrow));
        EXPECT_EQ(narrow, c.utf8);
    }
}

TEST(CodePage, RefusesInvalidCutAndUnmappableText)
{
    // Filled beforehand to show that a failing call empties its output: neither "stale" nor the
    // "ab" that was already converted may remain.
    std::u16string wide = u"stale";
    std::string narrow = "stale";
    EXPECT_FALSE(platform::cp932ToUtf16("ab\x82", wide)) << "lead byte without its trail byte";
    EXPECT_TRUE(wide.empty());
    EXPECT_FALSE(platform::cp932ToUtf16("\x85\x40", wide)) << "unassigned row";
    EXPECT_FALSE(platform::cp932ToUtf8("\x85\x40", narrow));
    EXPECT_TRUE(narrow.empty());
    EXPECT_FALSE(platform::utf16ToCp932(u"\u00E9", narrow)) << "no such character in the code page";
    EXPECT_FALSE(platform::utf16ToCp932(std::u16string(1, char16_t(0xD800)), narrow)) << "unpaired surrogate";
    EXPECT_FALSE(platform::utf8ToCp932("\xC3", narrow)) << "cut UTF-8 sequence";
    // The byte FF cannot occur anywhere in UTF-8.
    EXPECT_FALSE(platform::utf8ToUtf16("\xFF", wide));
}

TEST(CodePage, LossyUtf8MarksEachBrokenSequenceAndKeepsTheRest)
{
    struct Case {
        const char* utf8;
        std::u16string wide;
    };
    // A broken sequence gives one question mark however many bytes it has: E3 81 gives one, and so
    // do the four bytes F7 BF BF BF, which would decode to 1FFFFF. The literal with the stray byte
    // is split because a hex escape takes in every hex digit after it, and "b" is one.
    const Case cases[] = {
        {"a\xE3\x81\x8Bz", u"a\u304Bz"},
        {"\xF0\x9F\x8E\xAE", u"\U0001F3AE"},
        {"a\x80" "b", u"a?b"},       // stray continuation byte
        {"a\xE3\x81", u"a?"},       // cut at the end
        {"\xC3z", u"?z"},            // lead byte without its continuation
        {"\xF7\xBF\xBF\xBF", u"?"}, // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::utf8ToUtf16Lossy(c.utf8), c.wide) << c.utf8;
}

TEST(InstanceLock, OneHolderAtATimeAndTheFileIsPrivate)
{
    testsupport::TempDir dir;
    // The folder "nested" does not exist yet, so acquire() has to create it along with the file.
    auto path = dir / "nested" / "Vorlanth.lock";
    platform::InstanceLock first;
    ASSERT_EQ(first.acquire(path), platform::InstanceLock::Result::Acquired);
    EXPECT_TRUE(first.held());
    EXPECT_EQ(first.acquire(path), platform::InstanceLock::Result::Acquired) << "a holder asking again keeps it";

    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 0777 drops the file type and leaves the permission bits: read and write for the
    // owner, nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Both locks live in this one process, so the hold must belong to the object. Classic fcntl
    // record locks belong to the process and would let the second one in.
    platform::InstanceLock second;
    EXPECT_EQ(second.acquire(path), platform::InstanceLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());

    first.release();
    EXPECT_EQ(second.acquire(path), platform::InstanceLock::Result::Acquired);
}

TEST(InstanceLock, ReportsAPathThatCannotBeCreated)
{
    testsupport::TempDir dir;
    // A plain file stands where a folder is needed. The answer is Failed and not HeldElsewhere, so
    // a caller can tell a bad path from a second instance.
    ASSERT_TRUE(testsupport::writeFile(dir / "file", std::string("x")));
    platform::InstanceLock lock;
    EXPECT_EQ(lock.acquire(dir / "file" / "below.lock"), platform::InstanceLock::Result::Failed);
}

TEST(InstanceLock, DefaultPathIsInTheRuntimeFolder)
{
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4321", 1);
    // The runtime folder takes the file directly. Without it the cache folder is used, with a
    // subfolder in lower case, while the file name keeps its capital.
    EXPECT_EQ(platform::InstanceLock::defaultPath("Vorlanth"), "/run/user/4321/Vorlanth.lock");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_CACHE_HOME", "/home/someone/.cache", 1);
    EXPECT_EQ(platform::InstanceLock::defaultPath("Vorlanth"), "/home/someone/.cache/vorlanth/Vorlanth.lock");
}

class RemoteStorageTest : public ::testing::Test {
protected:
    // The folder is named but not created here, so the 0700 mode checked later comes from the
    // storage code.
    void SetUp() override { platform::remoteStorageSetFolder(dir_ / "storage"); }
    void TearDown() override { platform::remoteStorageSetFolder({}); }
    testsupport::TempDir dir_;
};

TEST_F(RemoteStorageTest, WritesReadsReplacesAndDeletesWholeFiles)
{
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(platform::remoteStorageExists("SaveData_0000.sav"));
    EXPECT_FALSE(platform::remoteStorageRead("SaveData_0000.sav", bytes));
    EXPECT_EQ(platform::remoteStorageSize("SaveData_0000.sav"), 0u);

    const std::string first = "first content";
    ASSERT_TRUE(platform::remoteStorageWrite("SaveData_0000.sav", first.data(), first.size()));
    EXPECT_TRUE(platform::remoteStorageExists("SaveData_0000.sav"));
    EXPECT_EQ(platform::remoteStorageSize("SaveData_0000.sav"), first.size());
    ASSERT_TRUE(platform::remoteStorageRead("SaveData_0000.sav", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), first);

    // Shorter than the 13 bytes before it, so a leftover tail would show.
    ASSERT_TRUE(platform::remoteStorageWrite("SaveData_0000.sav", "2", 1));
    ASSERT_TRUE(platform::remoteStorageRead("SaveData_0000.sav", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "2");

    // A null pointer is accepted with a size of 0. Reading the empty file succeeds, unlike the
    // missing one above, and clears the "2" still in bytes.
    ASSERT_TRUE(platform::remoteStorageWrite("empty", nullptr, 0));
    EXPECT_TRUE(platform::remoteStorageRead("empty", bytes));
    EXPECT_TRUE(bytes.empty());

    struct stat info{};
    ASSERT_EQ(::stat((dir_ / "storage" / "SaveData_0000.sav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir_ / "storage").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Only the two files: no temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_ / "storage"))
        ++files;
    EXPECT_EQ(files, 2);

    EXPECT_TRUE(platform::remoteStorageDelete("SaveData_0000.sav"));
    EXPECT_FALSE(platform::remoteStorageExists("SaveData_0000.sav"));
    // Deleting what is already gone reports false.
    EXPECT_FALSE(platform::remoteStorageDelete("SaveData_0000.sav"));
}

TEST_F(RemoteStorageTest, RefusesNamesThatLeaveTheFolder)
{
    // A real file for "../outside" to reach: without it, a read that escaped the folder would fail
    // anyway and go unnoticed.
    ASSERT_TRUE(testsupport::writeFile(dir_ / "outside", std::string("secret")));
    std::vector<std::uint8_t> bytes;
    // The last name needs its length of 3; without it the string would end at the zero byte and
    // become the valid name "a".
    const std::string names[] = {"", ".", "..", "../outside", "a/b", "/etc/passwd", "a\\b", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Each call has to refuse the name by itself, without relying on the caller to ask
        // remoteStorageNameValid() first.
        EXPECT_FALSE(platform::remoteStorageNameValid(name));
        EXPECT_FALSE(platform::remoteStorageRead(name, bytes));
        EXPECT_FALSE(platform::remoteStorageWrite(name, "x", 1));
        EXPECT_FALSE(platform::remoteStorageExists(name));
        EXPECT_FALSE(platform::remoteStorageDelete(name));
    }
    EXPECT_TRUE(std::filesystem::exists(dir_ / "outside"));
    // Two leading dots are allowed when more follows and there is no separator. The store client
    // has a tighter rule and refuses "x..y".
    EXPECT_TRUE(platform::remoteStorageNameValid("..hidden"));
}

TEST(RemoteStorage, DefaultFolderIsInTheUsersDataHome)
{
    ::setenv("XDG_DATA_HOME", "/home/someone/.local/share", 1);
    // This needs no folder to be set, which is why the fixture above hands back an empty path in
    // TearDown.
    EXPECT_EQ(platform::remoteStorageFolder(), "/home/someone/.local/share/vorlanth");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/other", 1);
    // The second answer differs from the first, so the default is worked out from the environment
    // on each call and not remembered.
    EXPECT_EQ(platform::remoteStorageFolder(), "/home/other/.local/share/vorlanth");
}

} // namespace
