// Save slots on a temporary storage folder: round trips, damage, deletion,
// and saves that fail or die half-way.
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Platform/RemoteStorage.h"
#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/SaveData/SaveSlotFormat.h"
#include "Platform/StoreClient.h"
#include "support/StorageFaults.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Exercises save slots as pairs of files, data and header, in a storage folder of their own. Each
// test writes through the fixture, disturbs the files or the storage steps, and reads back the
// state, the block and the data. A pair must come back whole or not at all, and after recovery or
// deletion the folder listing must show no leftovers. The storage folder, the fault hook and the
// slot key are set outside the fixture object, so a test or the teardown has to put them back.
SaveSlotRecord slotRecord(int slot, const char* title)
{
    SaveSlotRecord record{};
    record.slotNumber = slot;
    std::snprintf(record.block.label, sizeof record.block.label, "FILE %d", slot);
    std::snprintf(record.block.title, sizeof record.block.title, "%s", title);
    std::snprintf(record.block.detail, sizeof record.block.detail, "detail of %s", title);
    std::snprintf(record.block.subTitle, sizeof record.block.subTitle, "sub");
    return record;
}

class SaveSlot : public ::testing::Test {
public:
    void SetUp() override
    {
        platform::remoteStorageSetFolder(folder());
        ASSERT_TRUE(platform::storeStart());
    }
    void TearDown() override
    {
        // The hook goes first: a fatal assertion can leave a test while the hook is still armed,
        // and the shutdown and the next test must not run into it.
        platform::remoteStorageSetFaultHook(nullptr);
        platform::storeShutdown();
        platform::remoteStorageSetFolder({});
    }
    // The storage is a subfolder of the temporary directory, so a name that climbs out with "../"
    // would land where a test can still look for it.
    fs::path folder() const { return dir.path() / "remote"; }
    fs::path file(const std::string& name) const { return folder() / name; }

    // The data name picks the files, while the slot number only goes into the record. The data
    // record merely points into the caller's vector, so that vector has to live until the write
    // returns.
    bool save(const char* dataName, int slot, const char* title, const std::vector<std::uint8_t>& data)
    {
        SaveSlotRecord record = slotRecord(slot, title);
        SaveDataRecord dataRecord{dataName, data.data(), static_cast<std::int32_t>(data.size())};
        return saveSlotWrite(record, dataRecord);
    }
    // Lists bare file names as a set, so a comparison does not depend on directory order and any
    // extra file fails it. The folder must exist, or the iterator throws.
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder()))
            names.insert(entry.path().filename().string());
        return names;
    }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(SaveSlot, SaveAndLoadRoundTrip)
{
    std::vector<std::uint8_t> data = testsupport::patternedBytes(326552, 1);
    // The times taken on both sides of the save bracket the stamp that is checked further down.
    std::time_t before = std::time(nullptr);
    ASSERT_TRUE(save("SaveData_0003.sav", 3, "Floor 12", data));
    std::time_t after = std::time(nullptr);
    EXPECT_EQ(files(), (std::set<std::string>{"SaveData_0003.sav", "SaveData_0003.savslot"}));
    // 40 bytes of prefix and the 844-byte block.
    EXPECT_EQ(fs::file_size(file("SaveData_0003.savslot")), 884u);
    EXPECT_EQ(testsupport::readFile(file("SaveData_0003.sav")), data) << "the data file is the record unchanged";

    SaveSlotBlock block{};
    std::vector<std::uint8_t> loaded;
    ASSERT_EQ(saveSlotReadFile("SaveData_0003.sav", &block, &loaded), kSaveSlotValid);
    EXPECT_EQ(loaded, data);
    EXPECT_STREQ(block.label, "FILE 3");
    EXPECT_STREQ(block.title, "Floor 12");
    EXPECT_STREQ(block.detail, "detail of Floor 12");
    EXPECT_STREQ(block.subTitle, "sub");

    // The block carries the local time of the write.
    std::tm stamp{};
    // std::tm counts years from 1900 and months from 0, so a block holding 2024 and 3 gives 124
    // and 2.
    stamp.tm_year = block.year - 1900;
    stamp.tm_mon = block.month - 1;
    stamp.tm_mday = block.day;
    stamp.tm_hour = block.hour;
    stamp.tm_min = block.minute;
    stamp.tm_sec = block.second;
    // A negative value lets mktime work out whether daylight saving time applied, which the block
    // does not record.
    stamp.tm_isdst = -1;
    std::time_t written = std::mktime(&stamp);
    // One second of slack on each side keeps rounding to whole seconds from failing the test.
    EXPECT_GE(written, before - 1);
    EXPECT_LE(written, after + 1);
    // The stamp has millisecond resolution: 123000 passes, 123456 would not.
    EXPECT_EQ(block.microseconds % 1000, 0u);
    EXPECT_LT(block.microseconds, 1000000u);

    SaveSlotBlock byNumber{};
    // Slot number 3 must lead to the same pair as the name SaveData_0003.sav.
    EXPECT_EQ(saveSlotRead(3, &byNumber), kSaveSlotValid);
    EXPECT_EQ(std::memcmp(&byNumber, &block, sizeof block), 0);
    EXPECT_EQ(saveSlotRead(4, nullptr), kSaveSlotMissing);
}

TEST_F(SaveSlot, DamagedMissingAndValidPairs)
{
    struct Case {
        const char* what;
        std::function<void(SaveSlot&)> change;
        int expected;
    };
    // Sets a byte instead of flipping it, so a case must pick a value that differs from the one in
    // place or the pair stays valid. Offset 40 + 68 turns the title "one" into "Xne". An offset
    // past the end throws.
    auto patch = [](const fs::path& path, std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = testsupport::readFile(path);
        bytes.at(at) = value;
        testsupport::writeFile(path, bytes);
    };
    // Works in both directions: 883 cuts the last byte off the header, 885 appends a zero byte. A
    // size of 0 leaves a file that exists but counts as missing, not as damaged.
    auto resize = [](const fs::path& path, std::size_t size) { fs::resize_file(path, size); };
    const Case cases[] = {
        {"as written", [](SaveSlot&) {}, kSaveSlotValid},
        {"one byte of the data", [&](SaveSlot& t) { patch(t.file("SaveData_0001.sav"), 1000, 0xEE); },
         kSaveSlotDamaged},
        {"one byte of the title", [&](SaveSlot& t) { patch(t.file("SaveData_0001.savslot"), 40 + 68, 'X'); },
         kSaveSlotDamaged},
        {"header of 883 bytes", [&](SaveSlot& t) { resize(t.file("SaveData_0001.savslot"), 883); },
         kSaveSlotDamaged},
        {"header of 885 bytes", [&](SaveSlot& t) { resize(t.file("SaveData_0001.savslot"), 885); },
         kSaveSlotDamaged},
        {"version 0002", [&](SaveSlot& t) { patch(t.file("SaveData_0001.savslot"), 7, '2'); }, kSaveSlotDamaged},
        {"data file missing", [](SaveSlot& t) { fs::remove(t.file("SaveData_0001.sav")); }, kSaveSlotMissing},
        {"header file missing", [](SaveSlot& t) { fs::remove(t.file("SaveData_0001.savslot")); }, kSaveSlotMissing},
        {"data file empty", [&](SaveSlot& t) { resize(t.file("SaveData_0001.sav"), 0); }, kSaveSlotMissing},
        {"header file empty", [&](SaveSlot& t) { resize(t.file("SaveData_0001.savslot"), 0); }, kSaveSlotMissing},
        {"data shortened", [&](SaveSlot& t) { resize(t.file("SaveData_0001.sav"), 4095); }, kSaveSlotDamaged},
    };
    // Every case starts from a fresh valid pair, and the deletion at its end empties the folder,
    // so no damage carries over to the next one.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data = testsupport::patternedBytes(4096, 9);
        ASSERT_TRUE(save("SaveData_0001.sav", 1, "one", data)) << c.what;
        c.change(*this);
        SaveSlotBlock block{};
        std::vector<std::uint8_t> loaded;
        int state = saveSlotReadFile("SaveData_0001.sav", &block, &loaded);
        EXPECT_EQ(state, c.expected) << c.what;
        // The lookup by number, with no block asked for, must judge the pair just as the read by
        // name does.
        EXPECT_EQ(saveSlotRead(1, nullptr), c.expected) << c.what;
        if (state != kSaveSlotValid) {
            EXPECT_TRUE(loaded.empty()) << c.what << ": nothing of a bad pair is handed out";
        }

        // Deletion agrees with the state: both files go when both were there.
        bool bothThere = fs::exists(file("SaveData_0001.sav")) && fs::exists(file("SaveData_0001.savslot"));
        // The result depends on which files exist, not on whether the pair was valid: an emptied
        // file still counts as there. With one file missing the call returns false but still
        // removes the other, as the listing below confirms.
        EXPECT_EQ(saveSlotDelete("SaveData_0001.sav"), bothThere) << c.what;
        EXPECT_EQ(saveSlotRead(1, nullptr), kSaveSlotMissing) << c.what;
        EXPECT_TRUE(files().empty()) << c.what;
    }
}

TEST_F(SaveSlot, TheSlotKeyIsASettingWhoseDefaultKeepsOldSavesValid)
{
    char16_t ini[kIniPathLength];
    iniGetFileName(ini);
    std::uint8_t defaultKey[kSaveSlotKeySize];
    // Kept to put the key back at the end, since the key in force outlives this test.
    std::memcpy(defaultKey, kSaveSlotDefaultKey, kSaveSlotKeySize);

    // No setting: the built-in key, so a save made before the setting existed loads.
    saveSlotLoadKeySetting();
    // This pair is written once under the built-in key and never again, so its state in the loop
    // tells which key is in force.
    ASSERT_TRUE(save("SaveData_0001.sav", 1, "old", {1, 2, 3}));
    EXPECT_EQ(saveSlotRead(1, nullptr), kSaveSlotValid);

    struct Case {
        const char16_t* value;
        bool keyChanges;
    };
    const Case cases[] = {
        {u"Another8", true},   // eight printable ASCII characters: taken
        {u"short", false},     // wrong length: default kept
        {u"NineChars", false}, // wrong length: default kept
        {u"with sp ", false},  // spaces are not key characters
    };
    // The order matters: after the accepted value, the too short one must make slot 1 valid again.
    // A rejected setting therefore falls back to the built-in key and not to the one configured
    // before it.
    for (const auto& c : cases) {
        ASSERT_TRUE(iniWriteString(u"SYSTEM", u"SaveSlotKey", c.value, ini));
        // A changed setting takes effect only through this call, so it has to follow the write to
        // the ini file.
        saveSlotLoadKeySetting();
        EXPECT_EQ(saveSlotRead(1, nullptr), c.keyChanges ? kSaveSlotDamaged : kSaveSlotValid);
        if (c.keyChanges) {
            // Saves made under the configured key verify under it.
            ASSERT_TRUE(save("SaveData_0002.sav", 2, "new", {4, 5}));
            EXPECT_EQ(saveSlotRead(2, nullptr), kSaveSlotValid);
        }
    }
    saveSlotSetKey(defaultKey);
}

TEST_F(SaveSlot, RequestNamesOtherThanSaveDataWorkTheSameWay)
{
    std::vector<std::uint8_t> data = testsupport::patternedBytes(60824, 3);
    char name[kSaveSlotNameSize];
    ASSERT_TRUE(saveSlotDataFileName("SDataBP", 2, name));
    // The number is padded to four digits, so prefix "SDataBP" and slot 2 give SDataBP_0002.sav.
    EXPECT_STREQ(name, "SDataBP_0002.sav");
    ASSERT_TRUE(save(name, 2, "card", data));
    EXPECT_EQ(saveSlotReadFile(name, nullptr, nullptr), kSaveSlotValid);
    EXPECT_EQ(saveSlotRead(2, nullptr), kSaveSlotMissing) << "the SaveData pair of slot 2 is another pair";
    EXPECT_TRUE(saveSlotDelete(name));
    EXPECT_EQ(saveSlotReadFile(name, nullptr, nullptr), kSaveSlotMissing);

    std::string tooLong(200, 'n');
    // A name that does not fit the fixed buffer is refused, and the save refuses it as well.
    EXPECT_FALSE(saveSlotDataFileName(tooLong.c_str(), 1, name));
    EXPECT_FALSE(save(tooLong.c_str(), 1, "long", data));
    EXPECT_FALSE(save("../escape.sav", 1, "escape", data));
    EXPECT_FALSE(fs::exists(dir.path() / "escape.sav"));
}

TEST_F(SaveSlot, OverwritingReplacesThePairAndLeavesNothingElse)
{
    ASSERT_TRUE(save("SaveData_0005.sav", 5, "first", testsupport::patternedBytes(5000, 1)));
    // The second data is shorter, 3000 bytes after 5000, so a tail left over from the first save
    // would show in the loaded bytes.
    ASSERT_TRUE(save("SaveData_0005.sav", 5, "second", testsupport::patternedBytes(3000, 2)));
    SaveSlotBlock block{};
    std::vector<std::uint8_t> loaded;
    ASSERT_EQ(saveSlotReadFile("SaveData_0005.sav", &block, &loaded), kSaveSlotValid);
    EXPECT_STREQ(block.title, "second");
    EXPECT_EQ(loaded, testsupport::patternedBytes(3000, 2));
    EXPECT_EQ(files(), (std::set<std::string>{"SaveData_0005.sav", "SaveData_0005.savslot"}));
}

// States a save can leave behind when the process dies between its steps.
TEST_F(SaveSlot, AnInterruptedSaveIsFinishedOrUndoneOnTheNextAccess)
{
    const std::vector<std::uint8_t> oldData = testsupport::patternedBytes(2000, 1);
    const std::vector<std::uint8_t> newData = testsupport::patternedBytes(2500, 2);
    // Builds the leftovers by hand. The new save runs first only to obtain its header, then the
    // old one replaces it, and its data moves to the .bak name. The flags then add the new data
    // and the new header, in the order a save writes them.
    auto prepare = [&](bool headerIsNew, bool dataPresent) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        ASSERT_TRUE(save("SaveData_0007.sav", 7, "new", newData));
        // Must be read here, because the next save overwrites the header file.
        std::vector<std::uint8_t> newHeader = testsupport::readFile(file("SaveData_0007.savslot"));
        ASSERT_TRUE(save("SaveData_0007.sav", 7, "old", oldData));
        fs::rename(file("SaveData_0007.sav"), file("SaveData_0007.sav.bak"));
        if (dataPresent)
            testsupport::writeFile(file("SaveData_0007.sav"), newData);
        if (headerIsNew)
            testsupport::writeFile(file("SaveData_0007.savslot"), newHeader);
    };
    struct Case {
        const char* what;
        bool headerIsNew, dataPresent;
        const char* title;
    };
    const Case cases[] = {
        {"died after moving the old data aside", false, false, "old"},
        {"died after writing the new data", false, true, "old"},
        {"died after writing the new header", true, true, "new"},
    };
    // The header decides the outcome. While the old one is in place, new data does not match it
    // and the old data returns from .bak. Once the new header is there, it matches the new data
    // and the save counts as done. Either way the read also clears the .bak file away.
    for (const Case& c : cases) {
        prepare(c.headerIsNew, c.dataPresent);
        SaveSlotBlock block{};
        std::vector<std::uint8_t> loaded;
        ASSERT_EQ(saveSlotReadFile("SaveData_0007.sav", &block, &loaded), kSaveSlotValid) << c.what;
        EXPECT_STREQ(block.title, c.title) << c.what;
        EXPECT_EQ(loaded, std::string(c.title) == "new" ? newData : oldData) << c.what;
        EXPECT_EQ(files(), (std::set<std::string>{"SaveData_0007.sav", "SaveData_0007.savslot"})) << c.what;
    }
}

using StepCounter = testsupport::StorageStepCounter;

TEST_F(SaveSlot, EveryFailingWriteFlushOrRenameKeepsThePreviousSave)
{
    const std::vector<std::uint8_t> oldData = testsupport::patternedBytes(326552, 1);
    const std::vector<std::uint8_t> newData = testsupport::patternedBytes(326552, 2);

    // Without an earlier save there is nothing to move aside and nothing to fall back on, so a
    // failed save must then leave an empty folder.
    for (bool previousExists : {true, false}) {
        // A dry run counts the steps of one save.
        fs::remove_all(folder());
        fs::create_directories(folder());
        if (previousExists) {
            ASSERT_TRUE(save("SaveData_0002.sav", 2, "old", oldData));
        }
        // With -1 no step fails, so the save succeeds and the counter ends at the number of steps
        // it took.
        StepCounter::arm(-1, false);
        ASSERT_TRUE(save("SaveData_0002.sav", 2, "new", newData));
        platform::remoteStorageSetFaultHook(nullptr);
        const int steps = StepCounter::count;
        // One rename aside plus three steps for each of two files makes 7; without an earlier save
        // it is 6. This lower bound catches a hook that misses steps, which would leave them
        // untested in the loop below.
        ASSERT_GE(steps, previousExists ? 7 : 6) << "rename aside, then write, flush and rename of both files";

        for (int failing = 0; failing < steps; ++failing) {
            // Start over for each failing step, so that what one failure leaves cannot help or
            // hide the next.
            fs::remove_all(folder());
            fs::create_directories(folder());
            if (previousExists) {
                ASSERT_TRUE(save("SaveData_0002.sav", 2, "old", oldData));
            }
            StepCounter::arm(failing, false);
            EXPECT_FALSE(save("SaveData_0002.sav", 2, "new", newData)) << "step " << failing;
            // Only the save may fail: the hook comes off before the read, which has to find the
            // previous save with the storage working again.
            platform::remoteStorageSetFaultHook(nullptr);

            SaveSlotBlock block{};
            std::vector<std::uint8_t> loaded;
            int state = saveSlotReadFile("SaveData_0002.sav", &block, &loaded);
            if (previousExists) {
                ASSERT_EQ(state, kSaveSlotValid) << "step " << failing;
                EXPECT_STREQ(block.title, "old") << "step " << failing;
                EXPECT_TRUE(loaded == oldData) << "step " << failing;
                EXPECT_EQ(files(), (std::set<std::string>{"SaveData_0002.sav", "SaveData_0002.savslot"}))
                    << "step " << failing;
            } else {
                EXPECT_EQ(state, kSaveSlotMissing) << "step " << failing;
                EXPECT_TRUE(files().empty()) << "step " << failing;
            }
        }
    }
}

TEST_F(SaveSlot, AProcessKilledInTheMiddleOfASaveLeavesTheOldOrTheNewSave)
{
    const std::vector<std::uint8_t> oldData = testsupport::patternedBytes(100000, 1);
    const std::vector<std::uint8_t> newData = testsupport::patternedBytes(90000, 2);

    // This first save puts a pair in place, so the counted one below is an overwrite and has the
    // same steps as the saves in the child.
    ASSERT_TRUE(save("SaveData_0009.sav", 9, "old", oldData));
    StepCounter::arm(-1, false);
    ASSERT_TRUE(save("SaveData_0009.sav", 9, "old", oldData));
    const int steps = StepCounter::count;
    platform::remoteStorageSetFaultHook(nullptr);

    std::set<std::string> outcomes;
    // The bound is inclusive: with killAt equal to steps no step is left to be killed at, and the
    // child finishes its save.
    for (int killAt = 0; killAt <= steps; ++killAt) {
        // Puts the old save back, also after a round in which the child got as far as the new one.
        ASSERT_TRUE(save("SaveData_0009.sav", 9, "old", oldData));
        // The child saves and is killed before step killAt (or finishes);
        // the next run of the program finds what it left.
        ASSERT_TRUE(testsupport::saveInKilledChild(killAt, steps,
                                                   [&] { return save("SaveData_0009.sav", 9, "new", newData); }));

        SaveSlotBlock block{};
        std::vector<std::uint8_t> loaded;
        ASSERT_EQ(saveSlotReadFile("SaveData_0009.sav", &block, &loaded), kSaveSlotValid) << "step " << killAt;
        std::string title = block.title;
        ASSERT_TRUE(title == "old" || title == "new") << "step " << killAt;
        // Title and data come from different files, so this catches a header of one save paired
        // with the data of the other.
        EXPECT_TRUE(loaded == (title == "old" ? oldData : newData)) << "step " << killAt;
        outcomes.insert(title);
        EXPECT_EQ(files(), (std::set<std::string>{"SaveData_0009.sav", "SaveData_0009.savslot"}))
            << "step " << killAt << ": nothing half-written stays behind";
    }
    // Both results must turn up over the whole loop; otherwise the kills would all have fallen on
    // one side of the point where the new save takes over.
    EXPECT_EQ(outcomes, (std::set<std::string>{"old", "new"}));
}
