// The card layer's title (part 7) in the booted game's frame loop: the
// first start, the menu's entries and cursor, the idle limit, and the
// delete-all road with its two questions, on the memory card over the
// game's storage folder. Keys are injected; the frame clock runs 16 ms a
// frame and a test moves it on for the idle limit.
#include "BootedGame.h"
#include "CardGame.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/cards/VxWorldMapZoom.h"
#include "GameLayer/cards/VxWorldmap.h"
#include "GameLayer/cards/battle/SavePart.h"
#include "GameLayer/cards/battle/TitlePart.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/ReportCapture.h"
#include "support/ScriptedFileList.h"

using namespace bootedgame;

namespace {

namespace fs = std::filesystem;

std::vector<std::int32_t> g_titleSounds;

class CardTitleFrame : public CardMessBoxTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        testsupport::ScriptedFileList::reset({});
        SaveDataHooks hooks = testsupport::ScriptedFileList::hooks();
        saveDataSetHooks(&hooks);
        frames(2);
        for (const auto& entry : fs::directory_iterator(storage()))
            if (entry.path().filename().string().rfind("Card", 0) == 0)
                fs::remove(entry.path());
        partShiftEffectReset();
        wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_titleSounds.push_back(kind); });
        g_titleSounds.clear();
        dbSetSystemFlagOn(0);
        dbSetSystemFlagOff(kTitleBaseMapFlag);
    }
    void TearDown() override
    {
        wndSetSoundFunc(gameUiSoundFunc);
        frameObserver() = nullptr;
        // Whatever the title handed over to runs on to the pre-title part.
        EXPECT_TRUE(framesUntil([] {
            return titlePartGetWork() == nullptr && scSystemCheckGetWork() == nullptr &&
                   savePartGetWork() == nullptr;
        }));
        EXPECT_EQ(partShiftEffectGetWork()->flags & kPartShiftFlagIndicator, 0u) << "the save indicator stays up";
        partShiftEffectReset();
        frames(2);
    }
    static fs::path storage() { return game().dir / "storage"; }
    static std::string state() { return titlePartStateName(); }
    static bool reaches(const char* name)
    {
        return framesUntil([name] { return state() == name; });
    }
    // Starts the title and presses through its prompt.
    static void startToMenu()
    {
        ASSERT_TRUE(partShift(kPartCardTitle, 0, nullptr));
        ASSERT_TRUE(reaches("PressStart"));
        press({kUsageReturn});
    }
    static void writeGameSlot(const char* name, int slot)
    {
        for (const StorageFile& file : saveSlotFiles(name, slot, SaveSlotBlock{}))
            writeFile(storage() / file.name, file.bytes);
    }
    static bool slotExists(const char* name, int slot)
    {
        char file[64];
        std::snprintf(file, sizeof file, "%s_%04d.sav", name, slot);
        return fs::exists(storage() / file);
    }
    static const SysMessBox* titleBox()
    {
        const TitleMainData* w = titlePartGetWork();
        return w != nullptr ? &w->box : nullptr;
    }
    static const char* boxText() { return messBoxText(titleBox()); }
    // Frames until the title's box shows the text, then a few so it takes keys.
    static bool boxShows(int text) { return messBoxShows(titleBox, dbGetStrSystem(text)); }
    static bool heard(std::int32_t sound)
    {
        return std::find(g_titleSounds.begin(), g_titleSounds.end(), sound) != g_titleSounds.end();
    }
};

} // namespace

TEST_F(CardTitleFrame, AFirstStartOffersOnlyTheNewGameSavesAndShowsTheNotices)
{
    dbSetSystemFlagOff(0);
    VxSetWorldMapZoom(0.9f);
    dbSetConfig6(4);
    startToMenu();
    ASSERT_TRUE(reaches("FirstWait"));
    const TitleMainData* w = titlePartGetWork();
    for (std::uint32_t entry = 1; entry <= 4; ++entry)
        EXPECT_EQ(w->buttons[entry].window != nullptr, entry == kTitleNewGame) << "entry " << entry;
    EXPECT_EQ(w->buttons[kTitleNewGame].x, 16);
    EXPECT_EQ(w->buttons[kTitleNewGame].y, 328);

    press({kUsageReturn});
    ASSERT_TRUE(boxShows(kTitleTextNotice1));
    EXPECT_TRUE(dbGetSystemFlag(0));
    EXPECT_TRUE(slotExists(kCardSystemDataName, 0)) << "the system data is saved before the notices";
    EXPECT_STREQ(dbProfileGetName(), "");
    EXPECT_EQ(dbProfileGetValue(), 4);
    press({kUsageReturn});
    ASSERT_TRUE(boxShows(kTitleTextNotice2));
    // The new game's world map is recorded, not entered.
    partRegisterEntry(kPartWorldMap, [](std::int32_t, void*) { return true; });
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartWorldMap; }));
    vxWorldmapRegister();
    EXPECT_EQ(VxGetWorldMapZoom(), kVxWorldMapDefaultZoom);
}

TEST_F(CardTitleFrame, SystemDataTooSlowToLoadIsNotSavedOverUntilThePlayerStartsAnew)
{
    // Stored system data, saved as the game saves it.
    dbGetSaveDataSystem()->money = 4321;
    ASSERT_TRUE(framesUntil([] { return mcAutoSaveSystemData() != kMcBusy; }));
    const fs::path file = storage() / "CardSystemData_0000.sav";
    const std::vector<std::uint8_t> stored = testsupport::readFile(file);
    ASSERT_FALSE(stored.empty());

    // The area as a fresh start has it. The existence test finds the data;
    // the load's worker is then held before it reads, past the wait limit.
    dbGetSaveDataSystem()->money = 1;
    dbSetSystemFlagOff(0);
    static std::atomic<bool> held;
    static std::atomic<bool> loadReached;
    held = true;
    loadReached = false;
    SaveDataHooks holding = testsupport::ScriptedFileList::hooks();
    holding.loadBegins = [] {
        loadReached = true;
        // Bounded: a test that fails before it lets go does not hang its end.
        for (int ms = 0; held && ms < 60000; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    saveDataSetHooks(&holding);
    struct LetGo {
        ~LetGo()
        {
            held = false;
            SaveDataHooks plain = testsupport::ScriptedFileList::hooks();
            saveDataSetHooks(&plain);
        }
    } letGo;
    testsupport::ReportCapture report;
    ASSERT_TRUE(partShift(kPartSystemCheck, 0, nullptr));
    for (int n = 0; scSystemCheckGetWork() != nullptr && n < 2 * kWaitLimitFrames; ++n)
        frame();
    ASSERT_TRUE(loadReached) << "the existence test found the data";
    EXPECT_EQ(scSystemCheckGetWork(), nullptr);
    EXPECT_NE(report.text().find("scSystemCheckMain : memory card wait time out !!"), std::string::npos)
        << report.text();
    EXPECT_EQ(dbGetSaveDataSystem()->money, 1);
    EXPECT_TRUE(mcSystemDataNotLoaded());

    // The given-up load ends late: its data never reaches the area.
    held = false;
    ASSERT_TRUE(framesUntil([] {
        const MemoryCardWork* w = mcGetWork();
        return w->service == nullptr || w->service->workerState.load() == kSaveWorkerIdle;
    }));
    frames(2);
    EXPECT_EQ(dbGetSaveDataSystem()->money, 1);
    EXPECT_TRUE(mcSystemDataNotLoaded());

    // The autosave is refused and reported, to the log and to the player.
    int answer = kMcBusy;
    ASSERT_TRUE(framesUntil([&answer] {
        answer = mcAutoSaveSystemData();
        return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0;
    }));
    EXPECT_EQ(answer, kMcBusy) << "the box waits for the player";
    frame(); // input counts once the box has opened
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([&answer] { return (answer = mcAutoSaveSystemData()) != kMcBusy; }));
    EXPECT_EQ(answer, kMcFailed);
    EXPECT_NE(report.text().find("mcSaveSystemData : the system data was not loaded"), std::string::npos)
        << report.text();
    EXPECT_EQ(testsupport::readFile(file), stored);

    // The player starts anew at the title's first start: that area is saved.
    startToMenu();
    ASSERT_TRUE(reaches("FirstWait"));
    press({kUsageReturn});
    ASSERT_TRUE(boxShows(kTitleTextNotice1));
    EXPECT_FALSE(mcSystemDataNotLoaded());
    std::vector<std::uint8_t> saved;
    ASSERT_EQ(saveSlotReadFile("CardSystemData_0000.sav", nullptr, &saved), kSaveSlotValid);
    ASSERT_EQ(saved.size(), sizeof(SaveDataSystem));
    SaveDataSystem area{};
    std::memcpy(&area, saved.data(), sizeof area);
    EXPECT_EQ(area.money, 1);
    press({kUsageReturn});
    ASSERT_TRUE(boxShows(kTitleTextNotice2));
    partRegisterEntry(kPartWorldMap, [](std::int32_t, void*) { return true; });
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartWorldMap; }));
    vxWorldmapRegister();
}

TEST_F(CardTitleFrame, TheMenuCursorWrapsRefusesADisabledEntryAndTheIdleLimitEndsIt)
{
    writeGameSlot("SaveData", 3); // the dungeon game's: not a card save
    startToMenu();
    ASSERT_TRUE(reaches("Menu"));
    TitleMainData* w = titlePartGetWork();
    EXPECT_EQ(w->enabled[kTitleLoad], 0) << "no card save: the load entry is disabled";
    EXPECT_EQ(w->enabled[kTitleBaseMap], 0) << "system flag 210 is clear";
    EXPECT_EQ(w->selection, kTitleNewGame) << "and the cursor starts on the new game";
    for (std::uint32_t entry = 1; entry <= 4; ++entry) {
        EXPECT_NE(w->buttons[entry].window, nullptr);
        EXPECT_EQ(w->buttons[entry].x, 16 + 256 * static_cast<int>(entry - 1));
    }
    press({kUsageLeft});
    EXPECT_EQ(w->selection, kTitleLoad);
    press({kUsageLeft});
    EXPECT_EQ(w->selection, kTitleBaseMap) << "left on 1 gives 4";
    for (std::uint32_t refused : {kTitleBaseMap, kTitleLoad}) {
        g_titleSounds.clear();
        press({kUsageReturn});
        frames(2);
        EXPECT_TRUE(heard(6)) << "disabled entry " << refused << " is refused";
        EXPECT_EQ(state(), "Menu");
        press({kUsageRight});
    }
    EXPECT_EQ(w->selection, kTitleNewGame) << "right on 4 gives 1, then 2";

    // 106 s after the reveal, even while the menu is in use, the opening movie follows.
    std::vector<int> parts;
    frameObserver() = [&parts] {
        if (parts.empty() || parts.back() != partGetCurrent())
            parts.push_back(partGetCurrent());
    };
    g_frameMilliseconds += 106000;
    ASSERT_TRUE(framesUntil([] { return titlePartGetWork() == nullptr; }));
    frames(2);
    EXPECT_NE(std::find(parts.begin(), parts.end(), kPartOpeningMovie), parts.end());
}

TEST_F(CardTitleFrame, DeleteAllAsksTwiceAndRemovesOnlyTheCardSaves)
{
    dbSetSystemFlagOn(kTitleBaseMapFlag);
    writeGameSlot(kCardSaveDataName, 1);
    startToMenu();
    ASSERT_TRUE(reaches("Menu"));
    TitleMainData* w = titlePartGetWork();
    EXPECT_EQ(w->enabled[kTitleLoad], 1) << "a card save exists";
    EXPECT_EQ(w->enabled[kTitleBaseMap], 1);
    EXPECT_EQ(w->selection, kTitleLoad);

    // "No" to either question returns to the revealed title with the idle
    // limit anew: to the first at once, to the second after a "yes" to the first.
    for (int question : {1, 2}) {
        SCOPED_TRACE(question);
        ASSERT_TRUE(reaches("Menu"));
        w->selection = kTitleDeleteAll;
        press({kUsageReturn});
        ASSERT_TRUE(boxShows(kTitleTextDelete1));
        if (question == 2) {
            press({kUsageLeft}); // to "yes"
            press({kUsageReturn});
            ASSERT_TRUE(boxShows(kTitleTextDelete2));
        }
        const std::uint64_t revealed = w->revealTime;
        g_frameMilliseconds += 60000; // a minute in the questions
        press({kUsageReturn});          // the default: "no"
        ASSERT_TRUE(reaches("PressStart"));
        EXPECT_GT(w->revealTime, revealed + 60000000u);
        EXPECT_NE(w->copyright, nullptr);
        EXPECT_NE(w->version, nullptr);
        EXPECT_NE(w->prompt, nullptr);
        EXPECT_TRUE(slotExists(kCardSaveDataName, 1)) << "nothing deleted";
        press({kUsageReturn});
    }

    // "Yes" twice: every card save goes, the dungeon game's files stay, then the system check.
    for (int slot : {2, 50})
        writeGameSlot(kCardSaveDataName, slot);
    writeGameSlot(kCardSystemDataName, 0);
    writeGameSlot("SaveData", 1);
    writeGameSlot("systemData", 0);
    ASSERT_TRUE(reaches("Menu"));
    w->selection = kTitleDeleteAll;
    press({kUsageReturn});
    ASSERT_TRUE(boxShows(kTitleTextDelete1));
    press({kUsageLeft});
    press({kUsageReturn});
    ASSERT_TRUE(boxShows(kTitleTextDelete2));
    press({kUsageLeft});
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartSystemCheck; }));
    for (int slot : {1, 2, 50})
        EXPECT_FALSE(slotExists(kCardSaveDataName, slot)) << slot;
    EXPECT_FALSE(slotExists(kCardSystemDataName, 0));
    EXPECT_TRUE(slotExists("SaveData", 1));
    EXPECT_TRUE(slotExists("systemData", 0));
    EXPECT_FALSE(dbGetSystemFlag(0)) << "the system area starts afresh";
}

namespace {

// The title's pictures: the presented frame (640 x 360) with the highlights'
// pulse at a fixed phase, once the entry effects have run a fixed number of
// frames on the test's frame clock.
class CardTitleImage : public CardTitleFrame {
protected:
    static ::testing::AssertionResult looksLike(const char* name)
    {
        const UiPulseClock clock = uiPulseSetClock([]() -> std::uint64_t { return 0; });
        framecapture::CaptureInstalled capture;
        framecapture::g_capture.wanted = true;
        frame();
        uiPulseSetClock(clock);
        const testsupport::Image& shot = framecapture::g_capture.picture;
        if (shot.width != framecapture::kPictureWidth)
            return ::testing::AssertionFailure() << "no frame was presented";
        return testsupport::matchesExpectedImage(shot, "GameLayer/cards/frame", name, 16);
    }
    // The idle limit ends the title (on to the opening movie).
    static void leaveByIdleLimit()
    {
        g_frameMilliseconds += 106000;
        ASSERT_TRUE(framesUntil([] { return titlePartGetWork() == nullptr; }));
    }
};

} // namespace

TEST_F(CardTitleImage, TheFirstStartShowsOneButtonWhereTheFirstEntryStands)
{
    // The new game's frame at x 16 (layout), over the title's background and copyright line.
    dbSetSystemFlagOff(0);
    startToMenu();
    ASSERT_TRUE(reaches("FirstWait"));
    frames(30);
    EXPECT_TRUE(looksLike("card_title_first_start"));
    leaveByIdleLimit();
}

TEST_F(CardTitleImage, TheMenuWithItsLoadAndBaseMapDisabledStartsOnTheNewGame)
{
    // No card save and system flag 210 clear: load and base map are disabled,
    // their effects tinted dark red, and the cursor's frame stands on entry 2.
    // (The fixture's entry effects play one frame and stop: the picture shows
    // the buttons' frames, the tints are read from the effects.)
    startToMenu();
    ASSERT_TRUE(reaches("Menu"));
    const TitleMainData* w = titlePartGetWork();
    ASSERT_EQ(w->enabled[kTitleLoad], 0);
    ASSERT_EQ(w->enabled[kTitleBaseMap], 0);
    frames(30);
    for (std::uint32_t entry = 1; entry <= 4; ++entry) {
        const float* colour = w->effects[entry].control.control.colour;
        const bool disabled = entry == kTitleLoad || entry == kTitleBaseMap;
        EXPECT_EQ(colour[0], disabled ? 0.5f : 1.0f) << "entry " << entry;
        EXPECT_EQ(colour[1], disabled ? 0.0f : 1.0f) << "entry " << entry;
        EXPECT_EQ(colour[2], disabled ? 0.0f : 1.0f) << "entry " << entry;
    }
    EXPECT_TRUE(looksLike("card_title_menu_no_save"));
    leaveByIdleLimit();
}
