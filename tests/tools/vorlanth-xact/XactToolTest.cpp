// The bank tool from the command line: a whole bank set that reads back,
// listing a bank's cues, and the three hash files.
#include <gtest/gtest.h>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/sound/XactBanks.h"
#include "SystemLayer/sound/XactTables.h"
#include "BankSet.h"
#include "XactWriter.h"
#include "support/BuiltProgram.h"
#include "support/TestSupport.h"

#include <set>
#include <string>
#include <vector>

using testsupport::runProcess;
using testsupport::TempDir;

namespace {

// `folder` is the working directory of the tool, so the tests can pass relative names such as
// "set" and look for the results under their temporary folder.
testsupport::ProcessResult tool(const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    std::vector<std::string> argv = {testsupport::builtProgram("VORLANTH_XACT_TOOL")};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, folder);
}

} // namespace

// Goes through the bank table and reads each listed pair of files back. The order matters: the
// settings come first and the wave bank before the sound bank, whose links are given the settings
// and the wave bank's name and entry count.
TEST(XactTool, WriteSetWritesEveryBankOfTheListAndEachReadsBack)
{
    TempDir dir;
    ASSERT_EQ(tool({"write-set", "set", "--silent"}, dir.path()).exitCode, 0);
    const std::filesystem::path set = dir / "set";
    std::vector<std::uint8_t> settingsBytes = testsupport::readFile(set / "VorlanthSteamSound.xgs");
    xact::GlobalSettingsInfo settings;
    ASSERT_TRUE(xact::readGlobalSettings(settingsBytes.data(), settingsBytes.size(), "xgs", &settings));
    EXPECT_EQ(settings.categories, (std::vector<std::string>{"Global", "Default", "Music"}));

    // A set, because the file count at the end needs distinct names: table rows with the same name
    // would share their files.
    std::set<std::string> names;
    for (int i = 0; i < kXactBankFileCount; ++i) {
        const XactBankFile& file = kXactBankFiles[i];
        names.insert(file.name);
        std::vector<std::uint8_t> waves = testsupport::readFile(set / (std::string(file.name) + ".xwb"));
        std::vector<std::uint8_t> sounds = testsupport::readFile(set / (std::string(file.name) + ".xsb"));
        xact::WaveBankInfo waveBank;
        ASSERT_TRUE(xact::readWaveBank(waves.data(), waves.size(), file.name, &waveBank)) << file.name;
        EXPECT_EQ(waveBank.name, file.name);
        EXPECT_EQ((waveBank.flags & xact::kWaveBankStreaming) != 0, file.streaming) << file.name;
        xact::SoundBankLinks links;
        links.settings = &settings;
        links.waveBanks.push_back({waveBank.name, waveBank.entries.size()});
        xact::SoundBankInfo soundBank;
        ASSERT_TRUE(xact::readSoundBank(sounds.data(), sounds.size(), file.name, links, &soundBank)) << file.name;
        EXPECT_EQ(soundBank.cueNames, xactwriter::bankSetCueNames(file.slot)) << file.name;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(set))
        ++files;
    // One settings file, and a wave bank and a sound bank for each distinct name; a stray file
    // would raise the count.
    EXPECT_EQ(files, 1 + 2 * names.size());
}

TEST(XactTool, ListPrintsTheCuesOfASoundBankOnly)
{
    TempDir dir;
    ASSERT_EQ(tool({"write-set", "set", "--silent"}, dir.path()).exitCode, 0);
    testsupport::ProcessResult listed = tool({"list", "set/SE.xsb"}, dir.path());
    ASSERT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.standardOutput.rfind("0 DECIDE\n1 CURSOR\n2 CANCEL\n", 0), 0u);
    // The leading newline ties the match to the start of a line, so a line such as "1103 0131"
    // would not pass.
    EXPECT_NE(listed.standardOutput.find("\n103 0131\n"), std::string::npos);
    // A file that is of the wrong kind or absent gives 1, while a command without its argument
    // gives 2.
    EXPECT_EQ(tool({"list", "set/SE.xwb"}, dir.path()).exitCode, 1);
    EXPECT_EQ(tool({"list", "set/missing.xsb"}, dir.path()).exitCode, 1);
    EXPECT_EQ(tool({"list"}, dir.path()).exitCode, 2);
}

TEST(XactTool, HashFilesIndexTheSheetsByDigest)
{
    TempDir dir;
    std::vector<std::vector<std::uint8_t>> sheets;
    // The sheets differ in length (100, 101 and 102 bytes) as well as in seed, so that each has a
    // digest of its own.
    for (int i = 0; i < 3; ++i) {
        sheets.push_back(testsupport::patternedBytes(100 + static_cast<std::size_t>(i), static_cast<std::uint32_t>(i)));
        testsupport::writeFile(dir / ("sheet" + std::to_string(i) + ".acb"), sheets.back());
    }
    // The sheets bring 2, 1 and 3 names, six in all, numbered in argument order.
    ASSERT_EQ(tool({"write-hashes", "out", "sheet0.acb=A,B", "sheet1.acb=C", "sheet2.acb=D,E,F"}, dir.path()).exitCode, 0);
    std::vector<std::uint8_t> index = testsupport::readFile(dir / "out/SeHashIndex.dat");
    std::vector<std::uint8_t> list = testsupport::readFile(dir / "out/SeHashList.dat");
    std::vector<std::uint8_t> names = testsupport::readFile(dir / "out/WavNameList.dat");
    // The index has a 16-bit entry for each value of a digest's first two bytes. A list record is
    // 18 bytes: the 16 of the MD5 digest, then a 16-bit base. Each name fills 64 bytes.
    ASSERT_EQ(index.size(), 65536u * 2);
    ASSERT_EQ(list.size(), 3u * 18);
    ASSERT_EQ(names.size(), 6u * 64);
    EXPECT_STREQ(reinterpret_cast<const char*>(names.data() + 3 * 64), "D");

    // A sheet's base is the number of its first name: 0 for A, 2 for C after A and B, 3 for D.
    const std::uint16_t bases[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        std::vector<std::uint8_t> digest = xactwriter::md5Digest(sheets[static_cast<std::size_t>(i)]);
        // The first two digest bytes pick the index entry, high byte first: 12 34 selects entry
        // 0x1234, at byte 0x2468. The entry gives the list record where the search starts; it goes
        // on from there, since different digests can begin with the same two bytes.
        std::size_t first = bytes::load_le16(index.data() + 2 * ((digest[0] << 8) | digest[1]));
        bool found = false;
        for (std::size_t r = first; r < 3 && !found; ++r) {
            if (std::equal(digest.begin(), digest.end(), list.begin() + static_cast<std::ptrdiff_t>(r * 18))) {
                EXPECT_EQ(bytes::load_le16(list.data() + r * 18 + 16), bases[i]);
                found = true;
            }
        }
        EXPECT_TRUE(found) << "sheet " << i;
    }
    EXPECT_EQ(tool({"write-hashes", "out", "missing.acb=A"}, dir.path()).exitCode, 1);
}

TEST(XactTool, VoiceCuesByNumberGetSilentWavesOfTheirLengthsInBothVoiceBanks)
{
    TempDir dir;
    ASSERT_EQ(tool({"write-set", "set", "--silent", "--voice", "100005=2.5", "--voice", "7=1"}, dir.path()).exitCode,
              0);
    // Counts the banks that were checked, as the loop would also pass if the table had none in
    // slots 1 and 3.
    int banks = 0;
    for (int i = 0; i < kXactBankFileCount; ++i) {
        const XactBankFile& file = kXactBankFiles[i];
        if (file.slot != 1 && file.slot != 3)
            continue;
        ++banks;
        std::vector<std::uint8_t> waves = testsupport::readFile(dir / "set" / (std::string(file.name) + ".xwb"));
        std::vector<std::uint8_t> sounds = testsupport::readFile(dir / "set" / (std::string(file.name) + ".xsb"));
        xact::WaveBankInfo waveBank;
        ASSERT_TRUE(xact::readWaveBank(waves.data(), waves.size(), file.name, &waveBank));
        xact::SoundBankLinks links;
        // No settings or wave banks are filled into these links, so the bank is read without
        // checking against them.
        links.checkLinks = false;
        xact::SoundBankInfo soundBank;
        ASSERT_TRUE(xact::readSoundBank(sounds.data(), sounds.size(), file.name, links, &soundBank));
        std::vector<std::string> expected = xactwriter::bankSetCueNames(file.slot);
        // Voice cues follow the regular ones in command-line order, not by number, and their names
        // are padded to six digits: 7 becomes 000007.
        expected.insert(expected.end(), {"100005", "000007"});
        EXPECT_EQ(soundBank.cueNames, expected) << file.name;
        // The regular cues add no waves of their own here, so the count stays at 3 however many
        // names the bank has. Entries 1 and 2 are the voice waves, in the order given.
        ASSERT_EQ(waveBank.entries.size(), 3u) << "the shared silence and one wave a voice cue";
        EXPECT_EQ(waveBank.entries[1].duration, 55125u) << "2.5 seconds at 22050 Hz";
        EXPECT_EQ(waveBank.entries[2].duration, 22050u);
    }
    EXPECT_EQ(banks, 2);
    // In turn: no length, a cue that is not a number, a length of zero, a letter after the length,
    // and a negative cue. Each counts as a usage error, as does --voice with nothing after it.
    for (const char* bad : {"100005", "x=1", "5=0", "5=1s", "-1=2"})
        EXPECT_EQ(tool({"write-set", "set", "--voice", bad}, dir.path()).exitCode, 2) << bad;
    EXPECT_EQ(tool({"write-set", "set", "--voice"}, dir.path()).exitCode, 2);
}
