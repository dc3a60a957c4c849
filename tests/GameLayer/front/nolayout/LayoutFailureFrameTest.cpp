// The road's screens when their layouts cannot be loaded (the archives hold
// none of them): none of them may leave its part waiting. The character
// select goes on to the closing event with the player unchanged, the game
// over goes on to the final save, the mode select takes mode 2, and the
// loading screen is released at once. The town's screens tell their openers
// as a close would (a container that fails to upload too), the skill popup
// reads closed at once, and the town itself, which the game cannot go on
// without, ends the game naming its layout. A trip's end banner and result
// screen are done at once (the floor music's control back on), the trip's
// loading screen of either layout goes on to part 71 still taking a boss
// trip's revive (never below 0), and the progress map stores the trip's new
// place at once and goes on.
#include "RoadGame.h"

#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/front/CharacterSelect.h"
#include "GameLayer/front/ClearGameMode.h"
#include "GameLayer/front/GameOver.h"
#include "GameLayer/front/LoadingScreen.h"
#include "GameLayer/chr/VxSkillInfo.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/result/DungeonResult.h"
#include "GameLayer/dungeon/result/ProgressMap.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/prepareMenu/LoadingScreen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/town/Town.h"
#include "GameLayer/town/ValleyHut.h"
#include "GameLayer/training/TrainingResult.h"
#include "support/TuningParamTable.h"

using namespace roadgame;

namespace {

class LayoutFailure : public RoadTest {
protected:
    static void SetUpTestSuite()
    {
        // One layout that is there but no container: its load fails after it started.
        const std::string garbage = "not a container";
        gameOptions().files.push_back(
            {2, "vorlanth/TI_GUI/traning_result.CL3", std::vector<std::uint8_t>(garbage.begin(), garbage.end())});
        configure(false);
    }
};

// One test: each booted test program costs a boot.
TEST_F(LayoutFailure, EveryScreenOfTheRoadGoesOnWithoutItsLayout)
{
    {
        SCOPED_TRACE("character select");
        partRegisterEntry(78, nullptr);
        partShift(77, 0, nullptr);
        ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 78; }));
        EXPECT_EQ(charSelectGetWork(), nullptr) << "its work is released";
        EXPECT_EQ(frontPlayerSetUpAs(), 0);
        for (int character = 1; character <= 11; ++character)
            EXPECT_EQ(progIsCharaFlagSet(character), 1) << "character " << character << " was not chosen";
    }
    {
        SCOPED_TRACE("game over");
        partRegisterEntry(86, nullptr);
        progSetClearState(0);
        progSetGameOverMark(0);
        setGameOverKind(1);
        partShift(75, 0, nullptr);
        ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 86; }));
        EXPECT_EQ(progGetGameOverMark(), 1);
        EXPECT_EQ(VxMessageBoxGetWork(), nullptr);
    }
    {
        SCOPED_TRACE("mode select");
        partRegisterEntry(84, nullptr);
        progSetClearState(1);
        progSetGameOverMark(0); // the choice would be offered
        partShift(87, 0, nullptr);
        ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 84; }));
        EXPECT_EQ(progGetClearState(), 2) << "mode 2";
        EXPECT_EQ(clearModeGetWork(), nullptr);
        EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "nothing asked";
    }
    {
        SCOPED_TRACE("loading screen");
        dunMenuRequestClear();
        dunMenuSlideOut();
        dunMenuRequest().changed = 0;
        ScreenLink link{0, 1, 0, nullptr};
        mainLoading(&link, 7, 8, true);
        ASSERT_TRUE(framesUntil([] { return !mainLoadingIsOpen(); }));
        EXPECT_EQ(link.open, 0);
        EXPECT_EQ(link.done, 1) << "its caller is told it closed";
        EXPECT_EQ(dunMenuRequest().hidden, 1) << "the cockpit slid in and out again";
        EXPECT_EQ(dunMenuRequest().changed, 1);
    }
    {
        SCOPED_TRACE("town screens");
        TrainingResultRecord record{};
        screenLinkPrepare(&record.link, nullptr);
        ASSERT_TRUE(trainingResultOpen(&record)) << "the file is there";
        ASSERT_TRUE(framesUntil([&] { return record.link.done == 1; }));
        EXPECT_EQ(record.link.open, 0);
        EXPECT_EQ(trainingResultGetWork(), nullptr) << "its work is freed";
        ValleyHutLink hut{};
        screenLinkPrepare(&hut.link, nullptr);
        ASSERT_TRUE(valleyHutOpen(&hut));
        ASSERT_TRUE(framesUntil([&] { return hut.link.done == 1; }));
        EXPECT_EQ(valleyHutGetWork(), nullptr);
        EXPECT_EQ(hut.depart, 0);
        EXPECT_EQ(VxSkillInfoOpen(0, 0), 1);
        EXPECT_EQ(VxSkillInfoState(), kVxSkillInfoClosed);
        dunFloorLoadSetAbort(0);
    }
    {
        SCOPED_TRACE("a trip's end and its loading screens");
        runSetDungeonKind(1);
        runSetOutcome(0);
        dungeonEndEffectOpen(3);
        EXPECT_TRUE(framesUntil([] { return dunEndEffectIsDone() != 0; }));
        dungeonResultOpen();
        EXPECT_TRUE(framesUntil([] { return dunResultIsDone(); }));
        EXPECT_EQ(dungeonResultGetWork(), nullptr) << "its work is freed";
        EXPECT_EQ(dunGetMusicOn(), 1) << "the floor music's control is back on";
        partRegisterEntry(71, nullptr);
        for (const int kind : {3, 1}) {
            runSetDungeonKind(kind);
            chrGetPlayer()->SetReviveCount(0);
            progClearFlag(97);
            partShift(60, 0, nullptr);
            frame();
            partShift(83, 0, nullptr);
            EXPECT_TRUE(framesUntil([] { return partGetCurrent() == 71; })) << "kind " << kind;
            EXPECT_EQ(loadingScreenGetWork(), nullptr);
            EXPECT_EQ(chrGetPlayer()->GetReviveCount(), 0) << "kind " << kind << ": never below 0";
            EXPECT_EQ(progTestFlag(97), kind == 1 ? 1 : 0) << "kind " << kind << ": the last revive taken";
        }
        // An escape removing 3 of the block's 5 points; the player's
        // character flag clear: part 76 follows.
        partRegisterEntry(76, nullptr);
        const int player = chrGetPlayer()->GetChrId();
        const int flag = progIsCharaFlagSet(player);
        progSetCharaFlag(player, 0);
        ASSERT_TRUE(testsupport::loadTuningParams({{227, 3.0f}}));
        runSetOutcome(1);
        runSetStage(0);
        runSetStageStep(0);
        runSetStagePoint(5);
        partShift(82, 0, nullptr);
        EXPECT_TRUE(framesUntil([] { return partGetCurrent() == 76; }));
        EXPECT_EQ(progressMapGetWork(), nullptr);
        EXPECT_EQ(runGetStagePoint(), 2) << "the plan applied at once";
        ASSERT_TRUE(testsupport::loadTuningParams({}));
        progSetCharaFlag(player, flag);
        runSetOutcome(0);
        runSetDungeonKind(0);
        progClearFlag(97);
    }
    {
        // Last: the game quits.
        SCOPED_TRACE("town");
        partShift(80, 0, nullptr);
        ASSERT_TRUE(framesUntil([] { return screenGetFatalFailure() != nullptr; }));
        EXPECT_STREQ(screenGetFatalFailure(), "the town layout /vorlanth/TI_GUI/main_menu.CL3 cannot be loaded");
        EXPECT_TRUE(libWinIsQuitRequested());
        EXPECT_EQ(townGetWork(), nullptr);
    }
}

} // namespace
