// The save/load file list in the real frame loop, run by the save-data
// service's list requests and driven by injected keys and the mouse: the
// cursor's first slot, the overwrite question, picks that save or load, and
// cancels.
#include "BootedGame.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "ApplicationLayer/Win32/Startup/SaveFileList.h"
#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"

using namespace bootedgame;

namespace {

std::vector<std::int32_t> g_windowSounds;

SaveSlotBlock stamped(int year, int month, int day, int hour, int minute, const char* title)
{
    SaveSlotBlock block{};
    block.year = static_cast<std::uint16_t>(year);
    block.month = static_cast<std::uint16_t>(month);
    block.day = static_cast<std::uint16_t>(day);
    block.hour = static_cast<std::uint16_t>(hour);
    block.minute = static_cast<std::uint16_t>(minute);
    std::snprintf(block.title, sizeof block.title, "%s", title);
    return block;
}

class SaveList : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        std::filesystem::remove_all(storage());
        std::filesystem::create_directories(storage());
        fileListForgetPick();
        service_ = saveDataUtilityCreate();
        ASSERT_NE(service_, nullptr);
        wndSetSoundFunc([](std::int32_t id, std::int32_t) {
            if (id == 1 || id == 2) // decide and cancel; cursor movements are not counted
                g_windowSounds.push_back(id);
        });
        frames(2); // every key up
        g_windowSounds.clear();
    }
    void TearDown() override
    {
        platform::injectMouseButton(platform::kMouseRight, false, 10, 10);
        platform::injectMouseInWindow(false);
        frames(2);
        EXPECT_EQ(fileListGetWindow(kFileListList), nullptr) << "the list outlived its request";
        saveDataUtilityDelete(&service_);
        wndSetSoundFunc(gameUiSoundFunc);
    }

    static std::filesystem::path storage() { return game().dir / "storage"; }

    // Starts a list request; its file list is open after it.
    bool startList(std::int32_t mode, std::vector<std::uint8_t>& buffer)
    {
        file_ = SaveDataFile{};
        std::snprintf(file_.name, sizeof file_.name, "SaveData");
        std::snprintf(texts_.title, sizeof texts_.title, "Floor 3");
        file_.texts = &texts_;
        if (service_->StartDialog(mode, &file_, static_cast<std::int32_t>(buffer.size()), buffer.data()) != 0)
            return false;
        // The list's windows open. The list moves its cursor only once its
        // open animation has ended, and the animation's frames follow the
        // measured frame rate: the faster the frames, the more of them.
        return framesUntil([] {
            const Wnd* list = fileListGetWindow(kFileListList);
            return list != nullptr && (list->style & kWndStyleAnimating) == 0;
        });
    }
    // Frames until the request has ended (the service finishes it itself).
    bool requestEnds()
    {
        return framesUntil([this] { return service_->listStep == 0 && service_->workerState.load() == 0; });
    }
    // The overwrite question's frame window is open (the list polls the
    // question itself: a second poll would take its answer away).
    static bool questionOpen()
    {
        for (Wnd* window = wndWork()->head; window != nullptr; window = window->next)
            if (std::strcmp(window->name, "AnswerCheckWindow") == 0)
                return true;
        return false;
    }
    static int cursorRow() { return wndListGetSelection(fileListGetWindow(kFileListList)); }
    static std::string infoText()
    {
        Wnd* info = fileListGetWindow(kFileListInfo);
        return info != nullptr && info->mainItem.text != nullptr ? info->mainItem.text : "";
    }

    IWinSaveDataUtility* service_ = nullptr;
    SaveDataFile file_{};
    SaveDataTexts texts_{};
};

TEST_F(SaveList, SaveListStartsOnTheNewestSlotAsksBeforeOverwritingAndSavesIntoAnEmptySlot)
{
    writeSaveSlot(2, stamped(2024, 3, 5, 14, 7, "Floor 12"));
    writeSaveSlot(3, stamped(2025, 1, 1, 0, 0, "Damaged"), true);
    writeSaveSlot(5, stamped(2023, 8, 1, 9, 30, "Floor 2"));
    std::vector<std::uint8_t> data = testsupport::patternedBytes(300, 4);
    ASSERT_TRUE(startList(kSaveModeListSave, data));
    EXPECT_STREQ(fileListGetWindow(kFileListTitle)->mainItem.text, "SAVE");
    EXPECT_EQ(cursorRow(), 1) << "slot 2 is the newest valid one; the damaged slot 3 counts as empty";
    EXPECT_EQ(infoText(), "[File02]\n2024/03/05  14:07\nFloor 12");

    // An occupied slot asks first; CANCEL (selected first) returns to the list.
    press({kUsageReturn});
    ASSERT_TRUE(questionOpen());
    frames(15); // the question fades in before it takes input
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return !questionOpen(); }));
    EXPECT_EQ(service_->listStep, 1) << "still in the list";
    EXPECT_EQ(g_windowSounds, (std::vector<std::int32_t>{1, 2}));

    // The damaged slot below is written over without a question.
    press({kUsageDown});
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(infoText(), "[File03]\nNONE\n");
    press({kUsageReturn});
    ASSERT_TRUE(requestEnds());
    EXPECT_EQ(service_->GetResultCode(), kSaveResultOk);
    EXPECT_EQ(fileListRememberedPick(), 3);
    SaveSlotBlock block{};
    ASSERT_EQ(saveSlotRead(3, &block), kSaveSlotValid);
    EXPECT_STREQ(block.title, "Floor 3");

    // The next list, a load list, starts on the slot picked last.
    std::vector<std::uint8_t> buffer(data.size());
    ASSERT_TRUE(startList(kSaveModeListLoad, buffer));
    EXPECT_STREQ(fileListGetWindow(kFileListTitle)->mainItem.text, "LOAD");
    EXPECT_EQ(cursorRow(), 2);
    press({kUsageReturn});
    ASSERT_TRUE(requestEnds());
    EXPECT_EQ(service_->GetResultCode(), kSaveResultOk);
    EXPECT_EQ(buffer, data);
}

TEST_F(SaveList, OverwriteQuestionAnsweredOkPicksTheOccupiedSlot)
{
    writeSaveSlot(1, stamped(2024, 3, 5, 14, 7, "Old"));
    std::vector<std::uint8_t> data = testsupport::patternedBytes(100, 6);
    ASSERT_TRUE(startList(kSaveModeListSave, data));
    EXPECT_EQ(cursorRow(), 0);
    press({kUsageReturn});
    ASSERT_TRUE(questionOpen());
    frames(15);
    press({kUsageUp}); // CANCEL to OK
    press({kUsageReturn});
    ASSERT_TRUE(requestEnds());
    EXPECT_EQ(service_->GetResultCode(), kSaveResultOk);
    EXPECT_EQ(fileListRememberedPick(), 1);
    SaveSlotBlock block{};
    ASSERT_EQ(saveSlotRead(1, &block), kSaveSlotValid);
    EXPECT_STREQ(block.title, "Floor 3");
}

TEST_F(SaveList, LoadListIgnoresEmptySlotsAndTheRightButtonCancels)
{
    writeSaveSlot(4, stamped(2022, 2, 2, 2, 2, "Only"));
    std::vector<std::uint8_t> buffer(64);
    ASSERT_TRUE(startList(kSaveModeListLoad, buffer));
    EXPECT_EQ(cursorRow(), 3);
    press({kUsageDown});
    EXPECT_EQ(cursorRow(), 4);
    press({kUsageReturn});
    frames(3);
    EXPECT_EQ(service_->listStep, 1) << "an empty slot cannot be loaded";
    EXPECT_TRUE(g_windowSounds.empty()) << "and deciding on it is silent";

    // Holding the right button cancels without a cancel press.
    pointTo(1800, 1000); // the pointer is seen over the picture only
    int x = 0, y = 0;
    toWindow(1800, 1000, &x, &y);
    platform::injectMouseButton(platform::kMouseRight, true, x, y);
    ASSERT_TRUE(requestEnds());
    EXPECT_EQ(service_->GetResultCode(), kSaveResultCancelled);
    EXPECT_EQ(g_windowSounds, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(fileListRememberedPick(), -1) << "a cancel picks nothing";
}

} // namespace
