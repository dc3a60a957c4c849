// The UTF-16 face of remote storage and the two text conversions.
#include "ApplicationLayer/Win32/Store/RemoteStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ApplicationLayer/Win32/Store/StoreClient.h"
#include "ApplicationLayer/Win32/Store/TextConversion.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"
#include "support/TestSupport.h"

// Covers names on their way from UTF-16 to files. The first two tests run the Shift-JIS
// conversions alone, with buffers small enough to force a cut. The fixture tests then call the
// remoteFile functions on a temporary folder, which is set before St_Init because they need a
// running client.
TEST(TextConversion, ShiftJisRoundTripsThroughUtf16)
{
    // "セーブ①表" (katakana, long vowel, an NEC extension, a 0x5C trail byte) and ASCII.
    const char* sjis = "\x83\x5A\x81\x5B\x83\x75\x87\x40\x95\x5C_0001.sav";
    char16_t wide[64];
    sjisToWide(wide, sjis);
    EXPECT_EQ(std::u16string(wide), u"セーブ①表_0001.sav");
    char back[64];
    wideToSjis(back, wide);
    EXPECT_STREQ(back, sjis);
}

TEST(TextConversion, OutputIsAlwaysTerminatedAndCutBetweenCharacters)
{
    char16_t wide[4];
    sjisToWide(wide, "abcdef", 4);
    EXPECT_EQ(std::u16string(wide), u"abc");

    char narrow[4];
    // The limit counts bytes and includes the terminator: 1 for "a", 2 for the katakana and 1 for
    // the zero make 4.
    wideToSjis(narrow, u"aセb", 4); // "a" + 2 bytes fit; "b" does not
    EXPECT_STREQ(narrow, "a\x83\x5A");
    wideToSjis(narrow, u"abセ", 4); // the double-byte character would not fit whole
    EXPECT_STREQ(narrow, "ab");

    // The exact form fails where wideToSjis would cut, and leaves the output empty. "abcd" needs 5
    // bytes with its terminator, "abc" exactly 4.
    EXPECT_FALSE(wideToSjisExact(narrow, u"abcd", 4)) << "a name that does not fit whole is refused";
    EXPECT_STREQ(narrow, "");
    EXPECT_TRUE(wideToSjisExact(narrow, u"abc", 4));

    sjisToWide(wide, "\x82"); // a lead byte without its trail byte
    EXPECT_EQ(wide[0], 0);
    wideToSjis(narrow, u"\U0001F600"); // no such character in code page 932
    EXPECT_STREQ(narrow, "");
}

class RemoteStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::remoteStorageSetFolder(dir.path() / "remote");
        ASSERT_TRUE(St_Init());
    }
    void TearDown() override
    {
        St_Shutdown();
        platform::remoteStorageSetFolder({});
    }
    testsupport::TempDir dir;
};

TEST_F(RemoteStorage, ShiftJisNamesRoundTrip)
{
    const char16_t* name = u"セーブ①表.sav";
    ASSERT_TRUE(remoteFileWrite(name, "abc", 3));
    // On disk the file carries the Unicode name, not its Shift-JIS bytes.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "remote" / std::filesystem::u8path("セーブ①表.sav")));
    EXPECT_TRUE(remoteFileExists(name));
    EXPECT_EQ(remoteFileSize(name), 3);
    char buffer[8] = {};
    EXPECT_EQ(remoteFileRead(name, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "abc");

    std::uint8_t* all = nullptr;
    std::int32_t size = 0;
    ASSERT_TRUE(remoteFileReadAll(name, &all, &size));
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::memcmp(all, "abc", 3), 0);
    // The buffer belongs to the caller and was allocated as an array.
    delete[] all;

    EXPECT_TRUE(remoteFileRename(name, u"別名.sav"));
    EXPECT_FALSE(remoteFileExists(name));
    EXPECT_TRUE(remoteFileDelete(u"別名.sav"));
    EXPECT_FALSE(remoteFileDelete(u"別名.sav"));
}

TEST_F(RemoteStorage, EmptyMissingAndEscapingNames)
{
    // Junk start values, never dereferenced, so the checks below prove that a failed read resets
    // both outputs.
    std::uint8_t* all = reinterpret_cast<std::uint8_t*>(1);
    std::int32_t size = 5;
    ASSERT_TRUE(remoteFileWrite(u"empty", "", 0));
    EXPECT_FALSE(remoteFileReadAll(u"empty", &all, &size)) << "an empty file reads as none";
    EXPECT_EQ(all, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(remoteFileReadAll(u"missing", &all, &size));

    // Parent steps, absolute paths, subfolders and the empty name are all refused, so a name
    // cannot reach outside the folder.
    for (const char16_t* name : {u"../x", u"/tmp/x", u"a/b", u"..", u""}) {
        EXPECT_FALSE(remoteFileWrite(name, "x", 1));
        EXPECT_FALSE(remoteFileExists(name));
    }
    std::u16string longName(600, u'n');
    EXPECT_FALSE(remoteFileWrite(longName.c_str(), "x", 1)) << "a name is never shortened into another";

    // Without a running client a write fails, even with a valid name and the folder still set.
    St_Shutdown();
    EXPECT_FALSE(remoteFileWrite(u"after", "x", 1));
    EXPECT_EQ(remoteFileSize(u"empty"), 0);
    // Started again so that the shutdown in TearDown has a client to stop.
    ASSERT_TRUE(St_Init());
}
