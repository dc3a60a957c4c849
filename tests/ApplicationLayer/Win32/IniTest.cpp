// The settings file: defaults, round trips, integer reading, damaged files,
// and the file's code page.
#include <gtest/gtest.h>

#include "ApplicationLayer/Win32/Ini.h"
#include "Platform/RemoteStorage.h"
#include "support/TestSupport.h"

#include <string>

#include <sys/stat.h>

namespace {

// Gives each test an empty temporary folder as the storage folder. Tests put raw bytes on disk
// with writeSettings and look at them with settingsText, while the ini functions reach the same
// file through file_, so both sides of a read or write can be checked apart.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // file_ is a bare name without a folder, so this setting decides which file the ini calls
        // touch.
        platform::remoteStorageSetFolder(dir_.path());
        iniGetFileName(file_);
    }
    // The folder setting is global. It is cleared here, before dir_ is destroyed with the fixture,
    // so it does not outlive the folder it names.
    void TearDown() override { platform::remoteStorageSetFolder({}); }

    void writeSettings(const std::string& text) { ASSERT_TRUE(testsupport::writeFile(dir_ / "Vorlanth.ini", text)); }
    std::string settingsText()
    {
        // Bytes as stored, without conversion, so non-ASCII text shows up here in code page 932.
        auto bytes = testsupport::readFile(dir_ / "Vorlanth.ini");
        return std::string(bytes.begin(), bytes.end());
    }
    std::u16string readString(const char16_t* section, const char16_t* key, const char16_t* fallback,
                              std::size_t size = 64)
    {
        // Filled with # so that the zero checked at out[length] must have been written by the
        // call. The returned length leaves out that terminator.
        std::u16string out(size, u'#');
        std::size_t length = iniReadString(section, key, fallback, out.data(), size, file_);
        EXPECT_EQ(out[length], u'\0');
        return out.substr(0, length);
    }

    testsupport::TempDir dir_;
    char16_t file_[kIniPathLength] = {};
};

TEST_F(IniTest, FileNameIsVorlanthIni) { EXPECT_EQ(std::u16string(file_), u"Vorlanth.ini"); }

TEST_F(IniTest, AMissingFileGivesDefaultsAndTheFirstWriteCreatesIt)
{
    EXPECT_EQ(iniReadInt(u"GRAPHICS", u"Width", 1920, file_), 1920);
    EXPECT_EQ(readString(u"GRAPHICS", u"FullScreen", u"0"), u"0");
    // Reading with defaults must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Vorlanth.ini"));

    ASSERT_TRUE(iniWriteString(u"GRAPHICS", u"FullScreen", u"2", file_));
    std::string text = settingsText();
    EXPECT_NE(text.find("[GRAPHICS]"), std::string::npos) << text;
    EXPECT_NE(text.find("FullScreen"), std::string::npos) << text;
    EXPECT_EQ(text.find("Width"), std::string::npos) << "only the written key: " << text;
    EXPECT_EQ(iniReadInt(u"GRAPHICS", u"FullScreen", 0, file_), 2);
}

TEST_F(IniTest, WritingOneKeyKeepsEverythingElse)
{
    // SYSTEM and System differ only in case, yet each holds a key the other lacks. Both keys must
    // still be found after the write, so a lookup that gave up at the first matching section would
    // fail here.
    writeSettings("[SYSTEM]\r\nlogDetail=3\r\n\r\n[GRAPHICS]\r\nFullScreen=0\r\nWidth=1280\r\nHeight=720\r\n\r\n"
                  "[System]\r\nController={6f1d2b61-d5a0-11cf-bfc7-444553540000}\r\n\r\n"
                  "[Controller {6f1d2b61-d5a0-11cf-bfc7-444553540000}]\r\nInput00=1,200,-1,-1\r\n");
    ASSERT_TRUE(iniWriteString(u"GRAPHICS", u"FullScreen", u"1", file_));
    EXPECT_EQ(iniReadInt(u"GRAPHICS", u"FullScreen", 0, file_), 1);
    EXPECT_EQ(iniReadInt(u"GRAPHICS", u"Width", 0, file_), 1280);
    EXPECT_EQ(iniReadInt(u"GRAPHICS", u"Height", 0, file_), 720);
    EXPECT_EQ(iniReadInt(u"SYSTEM", u"logDetail", 0, file_), 3);
    EXPECT_EQ(readString(u"System", u"Controller", u""), u"{6f1d2b61-d5a0-11cf-bfc7-444553540000}");
    // Commas have no meaning to the reader; the value comes back as one string.
    EXPECT_EQ(readString(u"Controller {6f1d2b61-d5a0-11cf-bfc7-444553540000}", u"Input00", u"-1,-1,-1,-1"),
              u"1,200,-1,-1");
    EXPECT_EQ(readString(u"Controller {6f1d2b61-d5a0-11cf-bfc7-444553540000}", u"Input01", u"-1,-1,-1,-1"),
              u"-1,-1,-1,-1");
}

TEST_F(IniTest, WritingTheValueAlreadyStoredLeavesTheFileAlone)
{
    writeSettings("[GRAPHICS]\nWidth=1280\n");
    // Replacing the file gives it a new inode, so an unchanged number shows that no new file was
    // put in its place, which equal contents alone could not show.
    auto inode = [&] {
        struct stat info {};
        EXPECT_EQ(::stat((dir_ / "Vorlanth.ini").c_str(), &info), 0);
        return info.st_ino;
    };
    const auto before = inode();
    // Names match without regard to case, and the different spelling alone is no reason to write.
    ASSERT_TRUE(iniWriteString(u"graphics", u"width", u"1280", file_));
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(settingsText(), "[GRAPHICS]\nWidth=1280\n");

    ASSERT_TRUE(iniWriteString(u"GRAPHICS", u"Width", u"1281", file_));
    EXPECT_NE(inode(), before) << "a changed value replaces the file";
    EXPECT_EQ(iniReadInt(u"GRAPHICS", u"Width", 0, file_), 1281);
}

TEST_F(IniTest, SectionsAndKeysIgnoreCaseButKeepTheirSpelling)
{
    writeSettings("[graphics]\nwidth=1600\n");
    EXPECT_EQ(iniReadInt(u"GRAPHICS", u"Width", 0, file_), 1600);
    // A third spelling must find the existing key; the text check below shows that no second
    // section was added.
    ASSERT_TRUE(iniWriteString(u"GRAPHICS", u"WIDTH", u"800", file_));
    EXPECT_EQ(iniReadInt(u"graphics", u"width", 0, file_), 800);
    std::string text = settingsText();
    EXPECT_EQ(text.find("GRAPHICS"), std::string::npos) << "one section, not two: " << text;
}

TEST_F(IniTest, IntegersAreDecimalOrHexAndAnythingTrailingGivesTheDefault)
{
    struct Case {
        const char* value;
        int expected;
    };
    // The default -7 is not the true value of any entry, so a fallback cannot pass for a parsed
    // number. Numbers outside the int range stop at its ends instead of falling back, and 0x
    // without digits counts as no number.
    const Case cases[] = {
        {"12", 12},          {"-5", -5},         {"0x10", 16},        {"0X1f", 31},       {"0", 0},
        {"12abc", -7},       {"abc", -7},        {"", -7},            {"0x", -7},         {"0xZZ", -7},
        {"1.5", -7},         {"99999999999", 2147483647},             {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        writeSettings(std::string("[SYSTEM]\nlogDetail=") + c.value + "\n");
        EXPECT_EQ(iniReadInt(u"SYSTEM", u"logDetail", -7, file_), c.expected);
    }
}

TEST_F(IniTest, ReadStringCutsToTheBufferAndGivesTheDefaultForMissingKeys)
{
    writeSettings("[GRAPHICS]\nWidth=abcdef\nEmpty=\n");
    // Four units hold three characters and the terminator, so "abcdef" is cut to "abc".
    EXPECT_EQ(readString(u"GRAPHICS", u"Width", u"1920", 4), u"abc");
    EXPECT_EQ(readString(u"GRAPHICS", u"Empty", u"default"), u"") << "present but empty is not missing";
    EXPECT_EQ(readString(u"GRAPHICS", u"Height", u"1080"), u"1080");
    EXPECT_EQ(readString(u"NOSECTION", u"Width", u"1920"), u"1920");
    // The key exists, but its text is not a number, so the integer read falls back where the
    // string read does not.
    EXPECT_EQ(iniReadInt(u"GRAPHICS", u"Width", 1920, file_), 1920);
}

TEST_F(IniTest, DamagedFilesGiveEveryDefault)
{
    // The binary entry gives its length because it starts with a zero byte, where a plain literal
    // would end; 16 bytes reach just past the W.
    const std::string damaged[] = {
        std::string("[GRAPHICS]\nWidth=1280\n\x85\x40\n"),          // not code page 932
        std::string("\x00\x01\x02\xff\xfe[GRAPHICS\nWidth", 16),    // binary
        std::string("[GRAPHICS\nWidth=1280\n"),                     // section never closed
    };
    for (const std::string& text : damaged) {
        writeSettings(text);
        EXPECT_EQ(iniReadInt(u"GRAPHICS", u"Height", 1080, file_), 1080);
        EXPECT_EQ(readString(u"GRAPHICS", u"FullScreen", u"0"), u"0");
    }
    // A damaged file is replaced by a good one on the next write.
    ASSERT_TRUE(iniWriteString(u"GRAPHICS", u"Width", u"1366", file_));
    // The write started from the last text of the loop, the unclosed section, and the file must be
    // readable again afterwards.
    EXPECT_EQ(iniReadInt(u"GRAPHICS", u"Width", 0, file_), 1366);
}

TEST_F(IniTest, TheFileTextIsCodePage932)
{
    ASSERT_TRUE(iniWriteString(u"System", u"Controller", u"\u30C6\u30B9\u30C8", file_));
    std::string text = settingsText();
    // Each of the three katakana becomes two bytes, for example U+30C6 as 83 65.
    EXPECT_NE(text.find("\x83\x65\x83\x58\x83\x67"), std::string::npos) << text;
    EXPECT_EQ(readString(u"System", u"Controller", u""), u"\u30C6\u30B9\u30C8");
}

TEST_F(IniTest, LogSwitchesAreReadOnceWithTheirDefaults)
{
    // Two switches are set and two left out, so the checks cover both stored values and the
    // default 0. The hex 0x10 reads as 16.
    writeSettings("[SYSTEM]\nlogAllDisable=1\nlogDetail=0x10\n");
    logSystemInit();
    const LogSwitches& switches = logSystemSwitches();
    EXPECT_TRUE(switches.read);
    EXPECT_EQ(switches.logAllDisable, 1);
    EXPECT_EQ(switches.logDebugViewDisable, 0);
    EXPECT_EQ(switches.logConsoleLogDisable, 0);
    EXPECT_EQ(switches.logDetail, 16);

    writeSettings("[SYSTEM]\nlogDetail=2\n");
    // The switches stay for the life of the process and the fixture does not reset them. The
    // values above therefore depend on no earlier call to logSystemInit in the same run.
    logSystemInit();
    EXPECT_EQ(logSystemSwitches().logDetail, 16) << "only the first call reads";
    // Both locks are held together, text before file, and released in reverse order when the test
    // ends.
    std::lock_guard text(textConversionLock());
    std::lock_guard file(fileLock());
}

} // namespace
