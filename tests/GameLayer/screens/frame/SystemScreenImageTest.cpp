// Pictures of the system screens in the booted game, read from the frame as
// it is presented: the save list's three skinned windows with their texts,
// the question box, the number popup, the message window and the text log;
// card faces on fixture sheets, one of them showing the close-up that a
// virtual controller's right stick chooses.
#include "BootedGame.h"
#include "FrameCapture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "ApplicationLayer/Win32/Startup/GameCore.h"
#include "ApplicationLayer/Win32/Startup/SaveFileList.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseFixture.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndWork.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardSheets.h"
#include "support/PoolTexture.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;
using namespace framecapture;

namespace {

class SystemScreenImage : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        g_capture = Capture{};
        g_capture.previous = gfxSetPresentCallback(capturingPresent, 0, 0);
        frames(2);
    }
    void TearDown() override { gfxSetPresentCallback(g_capture.previous, 0, 0); }

    // Runs frames until the screen has settled, then captures one.
    testsupport::Image settledPicture(int frameCount)
    {
        frames(frameCount);
        g_capture.wanted = true;
        frame();
        return g_capture.picture;
    }
    static void expectPicture(const testsupport::Image& picture, const char* name)
    {
        ASSERT_EQ(picture.width, kPictureWidth) << "no frame was presented";
        EXPECT_TRUE(testsupport::matchesExpectedImage(picture, "GameLayer/screens/frame", name, 16));
    }
};

TEST_F(SystemScreenImage, SaveList)
{
    std::filesystem::remove_all(game().dir / "storage");
    for (int slot : {2, 5}) {
        SaveSlotBlock block{};
        block.year = 2024;
        block.month = 3;
        block.day = static_cast<std::uint16_t>(slot);
        block.hour = 14;
        block.minute = 7;
        std::snprintf(block.title, sizeof block.title, "Floor %d", slot * 3);
        writeSaveSlot(slot, block);
    }
    fileListForgetPick();
    fileListOpen(1);
    frame();
    for (int i = 0; i < 30; ++i) {
        fileListUpdate(); // as the save service runs it, once a frame
        frame();
    }
    // The selection bar pulses by a step of the average frame rate: the
    // captured frame's step ends at the top of the pulse.
    wndWork()->cursorPhase = 1.5707964f - 0.0872665f * wndStepOf(gfxGetAverageFps());
    g_capture.wanted = true;
    fileListUpdate();
    frame();
    ASSERT_GT(wndGetCursorPulse(), 0.99f);
    expectPicture(g_capture.picture, "save_list");
    fileListClose();
    frames(20);
}

TEST_F(SystemScreenImage, QuestionBoxWithNoChosen)
{
    VxMessageBoxOpen(kVxMessageBoxYesNo, "Overwrite the file?");
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    frame();
    press({kUsageRight});
    ASSERT_EQ(VxMessageBoxGetWork()->selection, 1);
    expectPicture(settledPicture(10), "question_box");
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() == nullptr; }));
}

// The first frame that draws a box shows it whole: its message and the
// buttons of its kind with the default chosen, as it stands when settled.
TEST_F(SystemScreenImage, QuestionBoxIsWholeInTheFirstFrameThatDrawsIt)
{
    VxMessageBoxOpen(kVxMessageBoxYesNo, "Overwrite the file?");
    VxMessageBoxSetDefault(kVxMessageBoxNo);
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    g_capture.wanted = true;
    frame();
    expectPicture(g_capture.picture, "question_box");
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() == nullptr; }));
    EXPECT_EQ(VxMessageBoxResult(), kVxMessageBoxNo);
}

TEST_F(SystemScreenImage, NumberPopup)
{
    getMoneyCounter()->Set(1000);
    VxNumberBoxOpenSimple("Buy how many?", "Herb", 4, 5, 0, 0, 150, 0, true);
    ASSERT_TRUE(framesUntil([] { return VxNumberBoxGetWork() != nullptr && VxNumberBoxGetWork()->ready != 0; }));
    expectPicture(settledPicture(10), "number_popup");
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return VxNumberBoxGetWork() == nullptr; }));
}

TEST_F(SystemScreenImage, MessageWindow)
{
    textLogClear();
    textLogPrimeQueue();
    textLogPrintf("The door opens.");
    msgWindowOpen();
    ASSERT_TRUE(framesUntil([] { return textLogState().windowShown != 0; }));
    expectPicture(settledPicture(10), "message_window");
    msgWindowCloseAfter(0);
    ASSERT_TRUE(framesUntil([] { return textLogState().windowShown == 0; }));
}

TEST_F(SystemScreenImage, TextLog)
{
    textLogClear();
    for (const char* line : {"Found a key.", "The door opens.", "A slime attacks!"})
        textLogPrintf("%s", line);
    textLogRequestOpen();
    ASSERT_TRUE(framesUntil([] { return textLogState().logShown != 0; }));
    expectPicture(settledPicture(10), "text_log");
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return textLogState().logShown == 0; }));
    frames(3);
}

// Card faces drawn every frame by a task under "DrawScreen".
std::vector<UiSprite> g_faces;

std::int32_t drawFacesTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
    for (const UiSprite& face : g_faces)
        uiSpriteDraw(&face);
    return kTaskResultContinue;
}

TEST_F(SystemScreenImage, ACardFaceShowsTheCloseUpTheRightStickChooses)
{
    // One card of type 3 with Atk 45, Int 12, Hp 23 in the game's database.
const std::vector<std::uint8_t> table = testsupport::cardTable({testsupport::drawnCardPlan()});
    ASSERT_TRUE(dbInstallTableImage(kDbCardRoot, dbtest::heapCopy(table), table.size()));
    dbBuildIndexes();
    ASSERT_NE(dbGetCardRootData(0), nullptr);

    // The card parts sheet and the picture from the fixtures.
    VxMainWork* work = VxMainGetWork();
    ASSERT_NE(work, nullptr);
    GptTexture* const keptSheet = work->textures[kVxCardPartsSlot];
    GptTexture* sheet = testsupport::poolTextureOf("parts", 1024, 1024, testsupport::cardSheetPixels(true));
    GptTexture* picture = testsupport::poolTextureOf("picture", 256, 512, testsupport::cardPicturePixels());
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(picture, nullptr);
    work->textures[kVxCardPartsSlot] = sheet;

    // Two medium faces: the left one keeps its standard view, the right one
    // follows pad 0's stick 0.
    for (const float x : {300.0f, 1100.0f}) {
        UiSprite face;
        uiSpriteInit(&face);
        uiSpriteSetTexture(&face, picture);
        uiSpriteOrFlags(&face, x < 1000.0f ? kUiSpriteStandardView : 0u);
        uiSpriteSetPos(&face, x, 160, 0);
        uiSpriteSetSize(&face, 480, 672);
        uiSpriteSetCard(&face, dbGetCardRootData(0));
        g_faces.push_back(face);
    }
    Task* task = gameCreateDrawScreenTask("CardFaces", 0, drawFacesTask, nullptr);
    ASSERT_NE(task, nullptr);

    // The controller arrives and takes over the pad (no input device is
    // chosen in the settings); its right stick pushed fully left picks the
    // Atk close-up.
    char16_t settings[kIniPathLength];
    iniGetFileName(settings);
    ASSERT_TRUE(iniWriteString(u"System", u"Controller", u"", settings));
    const int controller = platform::virtualControllerAttach(true, 0, 0, 0);
    ASSERT_GE(controller, 0);
    frames(2);
    ASSERT_TRUE(platform::virtualControllerAxis(controller, static_cast<int>(platform::PadAxis::RightX), -32768));
    const testsupport::Image picture0 = settledPicture(3);
    EXPECT_LT(VxPad_GetStick(VxPad_Get(0), 0, 0), -0.75f);

    TaskRoots::manager->killTask(task);
    platform::virtualControllerDetach(controller);
    frames(2); // the last frame that drew them is presented before the sheets go
    g_faces.clear();
    work->textures[kVxCardPartsSlot] = keptSheet;
    gptReleaseTexture(sheet);
    gptReleaseTexture(picture);
    expectPicture(picture0, "card_face_stick_view");
}

} // namespace
