// The card layer's memory card over the real save service and a storage
// folder of the test's own: both save areas under the card layer's own names
// beside the dungeon game's files, the save list's pick and cancel, the slot
// texts, the existence test and the delete, one request at a time.
#include "GameLayer/system/MemoryCard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemTestSupport.h"
#include "database/DataBaseFixture.h"
#include "support/ReportCapture.h"
#include "support/ScriptedFileList.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedFileList;

// One frame of what a request needs: the save list's per-frame step.
void runSaveListFrame()
{
    systemCallbackRunAll();
    std::this_thread::sleep_for(std::chrono::microseconds(200)); // the worker reads and writes files
}

// Polls until the answer is non-zero; that answer, or -1 when it never came.
int pollUntilAnswered(int (*poll)())
{
    for (int frame = 0; frame < 50000; ++frame) {
        runSaveListFrame();
        if (int answer = poll(); answer != kMcBusy)
            return answer;
    }
    return -1;
}

class MemoryCardTest : public dbtest::DataBaseTest {
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        ASSERT_TRUE(storage.started());
        ScriptedFileList::reset({});
        SaveDataHooks hooks = ScriptedFileList::hooks();
        saveDataSetHooks(&hooks);
        testsupport::Tables t;
        t.worlds.resize(2);
        t.worlds[0].name = "Sea";
        t.worlds[1].id = 1;
        t.worlds[1].name = "Ember Vale";
        t.strings[kDbStrSystem] = {{kMcTextListTitle, "Card saves"},
                                   {kMcTextPlaceElsewhere, "Guild"},
                                   {kMcTextPlayTime, "Time"},
                                   {kMcTextSaveFailed, "The save failed."}};
        setUpWith(t);
        mcDestroy();
        ASSERT_TRUE(mcCreate());
    }
    void TearDown() override
    {
        mcDestroy();
        saveDataSetHooks(nullptr);
        DataBaseTest::TearDown();
    }

    // Saves a file of the dungeon game directly through the service.
    bool saveOtherFile(const char* name, int slot, std::uint8_t fill)
    {
        IWinSaveDataUtility* service = saveDataUtilityCreate();
        SaveDataTexts texts{};
        SaveDataFile file{};
        std::strncpy(file.name, name, sizeof file.name - 1);
        file.slot = slot;
        file.texts = &texts;
        std::vector<std::uint8_t> data(192, fill);
        bool saved = service != nullptr && service->Save(&file, static_cast<std::int32_t>(data.size()), data.data()) == 0;
        while (saved && service->workerState.load() != kSaveWorkerIdle)
            runSaveListFrame();
        saved = saved && service->GetResultCode() == kSaveResultOk;
        saveDataUtilityDelete(&service);
        return saved;
    }
    static std::vector<std::uint8_t> fileBytes(const fs::path& path) { return testsupport::readFile(path); }

    systemtest::Storage storage;
};

} // namespace

TEST_F(MemoryCardTest, CreatedOnceAndDestroyedAtShutDown)
{
    MemoryCardWork* first = mcGetWork();
    ASSERT_NE(first, nullptr);
    first->resultValue = 77;
    EXPECT_FALSE(mcCreate()) << "a second create is refused";
    EXPECT_EQ(mcGetWork(), first);
    EXPECT_EQ(mcGetWork()->resultValue, 77) << "and the first block is kept";
    mcDestroy();
    EXPECT_EQ(mcGetWork(), nullptr);
    EXPECT_FALSE(mcSaveSystemData()) << "no work, no request";
    EXPECT_EQ(mcPollResult(), kMcBusy);
    EXPECT_EQ(mcAutoSaveSystemData(), kMcBusy);
}

TEST_F(MemoryCardTest, BothAreasSaveAndLoadUnderTheCardNamesBesideTheDungeonFiles)
{
    ASSERT_TRUE(saveOtherFile("SaveData", 2, 0x5A));
    ASSERT_TRUE(saveOtherFile("systemData", 0, 0x3C));
    const fs::path folder = storage.folder();
    const std::vector<std::uint8_t> dungeonSave = fileBytes(folder / "SaveData_0002.sav");
    const std::vector<std::uint8_t> dungeonSystem = fileBytes(folder / "systemData_0000.sav");

    SaveDataSystem* system = dbGetSaveDataSystem();
    SaveDataGame* game = dbGetSaveDataGame();
    system->money = 123456;
    game->worldId = 1;
    std::strcpy(game->chapterTitle, "Chapter 4");

    // The system area: direct, slot 0, the indicator on while it saves.
    ASSERT_TRUE(mcSaveSystemData());
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcDone);
    EXPECT_EQ(mcGetWork()->service, nullptr) << "the poll released the service";
    SaveSlotBlock header{};
    ASSERT_EQ(saveSlotReadFile("CardSystemData_0000.sav", &header, nullptr), kSaveSlotValid);
    EXPECT_STREQ(header.title, "System Data");
    EXPECT_STREQ(header.detail, "System Data");
    EXPECT_STREQ(header.subTitle, "/thumbnail/icon_empty.png");

    // The game area: through the save list, into the slot picked there.
    ScriptedFileList::reset({-1, 2});
    ASSERT_TRUE(mcSaveGameData(0));
    EXPECT_EQ(ScriptedFileList::openedAsSave, 1);
    EXPECT_EQ(pollUntilAnswered(mcPollDialog), kMcDone);
    EXPECT_EQ(ScriptedFileList::closed, 1);
    ASSERT_EQ(saveSlotReadFile("CardSaveData_0002.sav", &header, nullptr), kSaveSlotValid);
    EXPECT_STREQ(header.title, "Chapter 4 Guild");
    EXPECT_STREQ(header.subTitle, "/thumbnail/icon.png");

    // The dungeon game's files of the same slots are untouched.
    EXPECT_EQ(fileBytes(folder / "SaveData_0002.sav"), dungeonSave);
    EXPECT_EQ(fileBytes(folder / "systemData_0000.sav"), dungeonSystem);

    // Both load back.
    system->money = 0;
    game->worldId = 0;
    std::memset(game->chapterTitle, 0, sizeof game->chapterTitle);
    ASSERT_TRUE(mcLoadSystemData());
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcDone);
    EXPECT_EQ(system->money, 123456);
    ScriptedFileList::reset({2});
    ASSERT_TRUE(mcLoadGameData());
    EXPECT_EQ(ScriptedFileList::openedAsSave, 0);
    EXPECT_EQ(pollUntilAnswered(mcPollDialog), kMcDone);
    EXPECT_EQ(game->worldId, 1);
    EXPECT_STREQ(game->chapterTitle, "Chapter 4");
}

TEST_F(MemoryCardTest, ExistenceTestAndDeleteNameTheAreaAndSlotByTheirSlotNumber)
{
    auto exists = [](int slot) {
        return mcExistCheck(slot) ? pollUntilAnswered(mcPollResult) : -1;
    };
    EXPECT_EQ(exists(0), kMcFailed) << "nothing saved yet";
    EXPECT_EQ(exists(1), kMcFailed);
    EXPECT_EQ(mcGetWork()->resultValue, 0);

    ASSERT_TRUE(mcSaveSystemData());
    ASSERT_EQ(pollUntilAnswered(mcPollResult), kMcDone);
    ScriptedFileList::reset({1});
    ASSERT_TRUE(mcSaveGameData(0));
    ASSERT_EQ(pollUntilAnswered(mcPollDialog), kMcDone);
    ASSERT_TRUE(saveOtherFile("CardSaveData", 41, 0x41));
    ASSERT_TRUE(saveOtherFile("CardSaveData", 50, 0x50));
    ASSERT_TRUE(saveOtherFile("SaveData", 7, 0x07)); // the dungeon game's slot 7

    struct Case {
        int slot;
        int answer;
    };
    for (const Case& c : {Case{0, kMcDone}, Case{1, kMcDone}, Case{7, kMcFailed}, Case{41, kMcDone},
                          Case{42, kMcFailed}, Case{50, kMcDone}, Case{-1, -1}, Case{51, -1}})
        EXPECT_EQ(exists(c.slot), c.answer) << "slot " << c.slot;

    ASSERT_TRUE(mcDelete(41));
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcDone);
    EXPECT_FALSE(fs::exists(storage.folder() / "CardSaveData_0041.sav"));
    EXPECT_TRUE(fs::exists(storage.folder() / "CardSaveData_0050.sav"));
    EXPECT_TRUE(fs::exists(storage.folder() / "CardSaveData_0001.sav"));
    EXPECT_TRUE(fs::exists(storage.folder() / "CardSystemData_0000.sav"));
    ASSERT_TRUE(mcDelete(7));
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcFailed) << "no card save in slot 7";
    EXPECT_TRUE(fs::exists(storage.folder() / "SaveData_0007.sav")) << "the dungeon game's file stays";
    EXPECT_FALSE(mcDelete(51));
    EXPECT_FALSE(mcDelete(-1));
    EXPECT_EQ(mcGetWork()->service, nullptr) << "a refused slot starts nothing";
    ASSERT_TRUE(mcDelete(0));
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcDone);
    EXPECT_EQ(exists(0), kMcFailed);
    EXPECT_EQ(exists(1), kMcDone);
}

TEST_F(MemoryCardTest, OneRequestAtATimeAndFailuresKeepTheServiceValue)
{
    ASSERT_TRUE(mcLoadSystemData());
    for (auto start : {+[] { return mcSaveSystemData(); }, +[] { return mcLoadGameData(); },
                       +[] { return mcExistCheck(0); }, +[] { return mcDelete(1); }})
        EXPECT_FALSE(start()) << "a request is in progress";
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcFailed) << "nothing to load";
    EXPECT_EQ(mcGetWork()->service, nullptr);

    // A cancelled list ends as a failure of the dialog poll.
    ScriptedFileList::reset({-1, -2});
    ASSERT_TRUE(mcLoadGameData());
    EXPECT_EQ(pollUntilAnswered(mcPollDialog), kMcFailed);
    EXPECT_EQ(mcGetWork()->service, nullptr);
    EXPECT_EQ(mcGetWork()->autosaveStep, 0);
    EXPECT_EQ(ScriptedFileList::closed, 1);

    // Without the areas nothing starts.
    dbCoreRelease();
    EXPECT_FALSE(mcSaveSystemData());
    EXPECT_FALSE(mcLoadSystemData());
    EXPECT_FALSE(mcSaveGameData(1));
    EXPECT_FALSE(mcLoadGameData());
}

TEST_F(MemoryCardTest, AGivenUpRequestIsReleasedByTheNextStartOnceItHasEnded)
{
    ASSERT_TRUE(mcExistCheck(3));
    while (mcGetWork()->service->workerState.load() != kSaveWorkerIdle)
        runSaveListFrame();
    EXPECT_FALSE(mcDelete(3)) << "an ended request nobody gave up still waits for its poll";
    mcAbandon();
    ASSERT_TRUE(mcDelete(4)) << "the given-up one is released";
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcFailed) << "the new request's own answer";
    EXPECT_FALSE(mcGetWork()->abandoned);

    // A save list is never given up: the player is in it.
    ScriptedFileList::reset({-1, -1, -2});
    ASSERT_TRUE(mcLoadGameData());
    mcAbandon();
    EXPECT_FALSE(mcGetWork()->abandoned);
    EXPECT_EQ(pollUntilAnswered(mcPollDialog), kMcFailed);
}

TEST_F(MemoryCardTest, TheSystemAreaTakesOnlyALoadThatSucceededAndIsNotSavedOverWhileNotLoaded)
{
    SaveDataSystem* system = dbGetSaveDataSystem();
    system->money = 777;
    auto areaBytes = [system] {
        const auto* p = reinterpret_cast<const std::uint8_t*>(system);
        return std::vector<std::uint8_t>(p, p + sizeof *system);
    };
    const std::vector<std::uint8_t> before = areaBytes();
    const fs::path file = storage.folder() / "CardSystemData_0000.sav";

    // A stored pair shorter than the area: the load fails and takes nothing.
    ASSERT_TRUE(saveOtherFile("CardSystemData", 0, 0x77));
    const std::vector<std::uint8_t> shortPair = fileBytes(file);
    ASSERT_TRUE(mcLoadSystemData());
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcFailed);
    EXPECT_EQ(areaBytes(), before);
    EXPECT_EQ(mcGetWork()->systemLoad, nullptr) << "the load's block is released with the request";

    // Marked not loaded: no save of the area starts, and the refusal is reported.
    mcSetSystemDataNotLoaded();
    {
        testsupport::ReportCapture report;
        EXPECT_FALSE(mcSaveSystemData());
        EXPECT_NE(report.text().find("the system data was not loaded"), std::string::npos) << report.text();
    }
    EXPECT_EQ(mcGetWork()->service, nullptr);
    EXPECT_EQ(fileBytes(file), shortPair);
    // A load that fails keeps the mark.
    ASSERT_TRUE(mcLoadSystemData());
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcFailed);
    EXPECT_TRUE(mcSystemDataNotLoaded());
    EXPECT_FALSE(mcSaveSystemData());

    // Made current (nothing stored, or a new start), the area saves again ...
    mcSetSystemDataCurrent();
    ASSERT_TRUE(mcSaveSystemData());
    ASSERT_EQ(pollUntilAnswered(mcPollResult), kMcDone);
    EXPECT_NE(fileBytes(file), shortPair);
    // ... and a load that succeeds fills the area and clears the mark.
    mcSetSystemDataNotLoaded();
    system->money = 1;
    ASSERT_TRUE(mcLoadSystemData());
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcDone);
    EXPECT_EQ(areaBytes(), before);
    EXPECT_FALSE(mcSystemDataNotLoaded());
    EXPECT_TRUE(mcSaveSystemData());
    EXPECT_EQ(pollUntilAnswered(mcPollResult), kMcDone);
}

TEST_F(MemoryCardTest, SlotTextsOfAGameSave)
{
    SaveDataGame* game = dbGetSaveDataGame();
    PartStack* parts = dbGetPartState();
    game->worldId = 1;
    std::strcpy(game->chapterTitle, "Chapter 4");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stack; // base first, the current part last
        std::uint64_t seconds;
        const char* title;
        const char* detail;
    };
    const Case cases[] = {
        {"from the world map", {33, 36}, 3725, "Chapter 4 Ember Vale", "Time 1:02"},
        {"the world map itself is current", {36, 33}, 59, "Chapter 4 Guild", "Time 0:00"},
        {"at the base of the stack", {33}, 3600 * 999 + 59 * 60, "Chapter 4 Guild", "Time 999:59"},
        {"hours past 32 bits", {40, 41}, 3600ull * 5000000000ull, "Chapter 4 Guild", "Time 5000000000:00"},
    };
    for (const Case& c : cases) {
        std::memset(parts, 0, sizeof *parts);
        std::copy(c.stack.begin(), c.stack.end(), parts->stack);
        parts->depth = static_cast<std::uint16_t>(c.stack.size() - 1);
        dbGetSaveDataSystem()->playTime = c.seconds * 1000000;
        SaveDataTexts texts{};
        mcBuildGameSlotTexts(&texts);
        EXPECT_STREQ(texts.title, c.title) << c.what;
        EXPECT_STREQ(texts.detail, c.detail) << c.what;
        EXPECT_STREQ(texts.subTitle, "/thumbnail/icon.png");
    }

    // A chapter title that fills its field is read to the area's end and no
    // further; the title is cut to its field after a whole character.
    std::memset(game->chapterTitle, 'A', sizeof game->chapterTitle);
    SaveDataTexts texts{};
    mcBuildGameSlotTexts(&texts);
    EXPECT_EQ(std::string(texts.title), std::string(sizeof texts.title - 1, 'A'));
    std::memset(game->chapterTitle, 0, sizeof game->chapterTitle);
    for (int i = 0; i < 100; ++i)
        std::memcpy(game->chapterTitle + 2 * i, "\x82\xa0", 2); // あ: three bytes in UTF-8
    mcBuildGameSlotTexts(&texts);
    EXPECT_EQ(std::strlen(texts.title), 126u) << "42 whole characters";
}
