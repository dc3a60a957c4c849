// Request events and event scenes in the real frame loop of the booted game
// (frames on a fake clock, keys and the mouse injected through the
// platform's queue): a screen's set-up task runs a request event whose call
// plays an assembled scene, the player's input drives the scene's modes, and
// the card layer's game script waits for a scene of its own.
#include "BootedGame.h"

#include <string>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "BankSet.h"
#include "GameLayer/adv/AdvFade.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/AdvSceneFixture.h"
#include "support/EvtWriter.h"
#include "support/SystemLayouts.h"

namespace {

using namespace bootedgame;

constexpr int kUsageB = 5;      // pad 0x10: auto
constexpr int kUsageO = 18;     // pad 0x4000: skip
constexpr int kUsageTab = 43;   // pad 0x20: the view button
constexpr const char* kLayoutPath = "vorlanth/TI_GUI/adv_test.CL3";

// Scenes and request events on file.
enum : int {
    kSceneCalled = 100,  // open, 10 frames, a quarter second, a timed shake, decide, close
    kSceneLocked = 101,  // open with skip and auto locked until decide, then a long wait
    kSceneLong = 102,    // open and a long wait
    kSceneScript = 103,  // 20 frames without opening
    kSceneModes = 104,   // open in mode 1, decide, mode 0, two frames, decide, modes 2 then 0, a long wait
    kSceneMissing = 999, // no script on file
    kEventCalling = 1,   // calls kSceneCalled between two flags
    kEventMissingScene = 2,
    kFlagBeforeCall = 3001,
    kFlagAfterCall = 3002,
    kFlagAfterMissing = 3003,
};

void configure()
{
    GameOptions& options = gameOptions();
    using testsupport::AdvSceneScript;
    AdvSceneScript called;
    AdvSceneScript::Motion shake;
    shake.flags = 3;
    shake.wait = 1;
    shake.x = 4.0f;
    shake.y = 8.0f;
    shake.frames = 4.0f;
    shake.seconds = 0.2f;
    called.open().waitFrames(10).waitSeconds(0.25f).motion(shake).waitDecide().close();
    AdvSceneScript locked;
    locked.open().locks(kAdvLockSkip | kAdvLockAuto, 1).waitDecide().locks(kAdvLockSkip | kAdvLockAuto, -1).waitFrames(36000).close();
    AdvSceneScript longScene;
    longScene.open().waitFrames(36000).close();
    AdvSceneScript script;
    script.waitFrames(20);
    AdvSceneScript modes;
    modes.open(1).waitDecide().mode(0).waitFrames(2).waitDecide().mode(2).mode(0).waitFrames(36000).close();
    for (const testsupport::AdvSceneFile& file :
         {called.file(kSceneCalled), locked.file(kSceneLocked), longScene.file(kSceneLong), script.file(kSceneScript),
          modes.file(kSceneModes), testsupport::advPartsTexture()})
        options.files.push_back({file.archiveId, file.path, file.data});

    using testsupport::EvtWriter;
    options.files.push_back({2, testsupport::evtPath(0, kEventCalling),
                             EvtWriter()
                                 .op(testsupport::kHvStart)
                                 .op(testsupport::kHvFlagOn, {kFlagBeforeCall})
                                 .op(testsupport::kHvCall, {kSceneCalled})
                                 .op(testsupport::kHvFlagOn, {kFlagAfterCall})
                                 .end()
                                 .build()});
    options.files.push_back({2, testsupport::evtPath(0, kEventMissingScene),
                             EvtWriter()
                                 .op(testsupport::kHvStart)
                                 .op(testsupport::kHvCall, {kSceneMissing})
                                 .op(testsupport::kHvFlagOn, {kFlagAfterMissing})
                                 .end()
                                 .build()});
    // The screen the set-up task opens after its event: one panel.
    TiLayoutPlan layout;
    testsupport::systemlayouts::paint(
        testsupport::systemlayouts::at(layout.part("panel", testsupport::systemlayouts::kRect), 100, 100, 400, 200), 0.2f,
        0.4f, 0.8f);
    options.files.push_back({2, kLayoutPath, testsupport::systemlayouts::container("adv_test.til", layout)});
    options.texts[508] = testsupport::kAdvQuitText;
    // Silent banks whose voices last ten seconds.
    options.prepareData = [](const std::filesystem::path& data) {
        xactwriter::BankSetOptions banks;
        banks.silent = true;
        banks.voiceSeconds = 10.0;
        std::string error;
        return xactwriter::writeBankSet(data, banks, &error);
    };
}

// ---- a screen with a set-up task (as the facility screens have) -------------------------------------

struct SetUpScreen {
    int step = 0; // 0 start the event, 1 run it, 2 the layout loads, 3 the layout is up
    TI_LOAD_HANDLE* layout = nullptr;
    int eventEndFrame = -1;
};
SetUpScreen g_screen;
int g_frame = 0;

std::int32_t layoutCallback(TiLayout*, std::int32_t event, void*, std::intptr_t, TiPart*)
{
    if (event == 2)
        g_screen.step = 3;
    if (event == 5)
        g_screen.layout = nullptr;
    return 0;
}

std::int32_t setUpTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    switch (g_screen.step) {
    case 0:
        g_screen.step = reqEveStart(0, kEventCalling) ? 1 : 2;
        return kTaskResultContinue;
    case 1:
        if (reqEveUpdate())
            return kTaskResultContinue;
        g_screen.eventEndFrame = g_frame;
        g_screen.step = 2;
        return kTaskResultContinue;
    default:
        g_screen.layout = tilLoad(kArchiveGame, kLayoutPath, 0, layoutCallback, 0);
        return kTaskResultEnd;
    }
}

class AdvFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { configure(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready);
        frames(2);
        progReset();
    }
    void TearDown() override
    {
        // A scene left running ends with its test.
        if (ADV_PART* part = advGetPart())
            TaskRoots::manager->killTask(part->task);
        reqEveClose();
        frames(2);
    }
    static void counted(int n)
    {
        for (int i = 0; i < n; ++i) {
            frame();
            ++g_frame;
        }
    }
    static bool sceneInState(std::int8_t state)
    {
        return framesUntil([state] { return advGetPart() != nullptr && advGetPart()->state == state; });
    }
    static void rightClick()
    {
        pointTo(960, 540); // the pointer is seen over the picture only
        int x = 0, y = 0;
        toWindow(960, 540, &x, &y);
        platform::injectMouseButton(platform::kMouseRight, true, x, y);
        frame();
        platform::injectMouseButton(platform::kMouseRight, false, x, y);
        frame();
    }
    static std::uint32_t flags() { return advGetPart() != nullptr ? advGetPart()->sceneFlags : 0; }
};

TEST_F(AdvFrame, ASetUpTaskRunsItsEventWhoseCallPlaysASceneThenOpensItsLayout)
{
    // The ADV opcodes sit on the game's machine beside the game opcodes.
    const ScriptOpcodeTable& opcodes = stcm2GetSystem()->opcodes;
    EXPECT_NE(opcodes.handlers[1501], nullptr);
    EXPECT_NE(opcodes.handlers[3001], nullptr);
    EXPECT_NE(opcodes.handlers[3171], nullptr);

    g_screen = SetUpScreen{};
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "AdvTestSetUp", 0, 0, setUpTask, nullptr), nullptr);
    ASSERT_TRUE(framesUntil([] { return advIsActive(); })) << "the call starts the scene";
    EXPECT_TRUE(progTestFlag(kFlagBeforeCall));
    EXPECT_FALSE(progTestFlag(kFlagAfterCall));
    ASSERT_TRUE(sceneInState(kAdvPartInteractive)) << "3001 opens the input once the hub is ready";
    ASSERT_TRUE(advHasResource());
    advBacklogPushLine("a line of the scene");

    // 10 frames, a quarter second and the shake's 0.2 seconds pass; then
    // 3005 301 waits for decide.
    counted(90);
    EXPECT_TRUE(advIsActive());
    EXPECT_EQ(g_screen.step, 1) << "the event waits for its scene";
    platform::injectKey(kUsageReturn, true);
    frame();
    platform::injectKey(kUsageReturn, false);
    // 3002 takes its frames; the request goes on in the frame the scene ends.
    int sceneEndFrame = -1;
    bool wentOnWithTheScene = false;
    for (int i = 0; i < 30 && g_screen.eventEndFrame < 0; ++i) {
        counted(1);
        if (!advIsActive() && sceneEndFrame < 0) {
            sceneEndFrame = g_frame;
            wentOnWithTheScene = progTestFlag(kFlagAfterCall);
        }
    }
    EXPECT_TRUE(wentOnWithTheScene) << "the scene's task runs before the screen's: the script went on in the "
                                       "frame the scene ended";
    EXPECT_FALSE(advHasResource()) << "3002 closed the hub";
    EXPECT_EQ(advBacklogRecord(0), nullptr) << "the backlog was cleared before the event went on";
    // g_frame counts the frames run before the current one.
    EXPECT_EQ(g_screen.eventEndFrame, sceneEndFrame) << "the frame after reported the event's end";
    ASSERT_TRUE(framesUntil([] { return g_screen.step == 3; })) << "the layout opens after the event";
    tiCloseLayoutNow(g_screen.layout->layout);
    frames(3);
}

TEST_F(AdvFrame, ASceneWithoutItsScriptEndsAtOnceAndTheEventGoesOn)
{
    ASSERT_TRUE(reqEveStart(0, kEventMissingScene));
    ASSERT_TRUE(framesUntil([] {
        reqEveUpdate();
        return reqEveGetState().waitingForScene != 0;
    }));
    EXPECT_TRUE(advIsActive());
    // The scene's task, made between two frames, runs from the second on: its
    // first run finds no script and ends the scene.
    frames(2);
    EXPECT_FALSE(advIsActive()) << "state 1 finds no script";
    EXPECT_TRUE(reqEveUpdate());
    EXPECT_TRUE(progTestFlag(kFlagAfterMissing));
    EXPECT_FALSE(reqEveUpdate());
}

TEST_F(AdvFrame, AVoicePlayingBeforeASceneStopsOnceItsResourcesAreReady)
{
    ASSERT_NE(mmPlayVOICE(kArchiveSound, "/VOICE/010001.hca", 2, false, 1), nullptr);
    ASSERT_TRUE(framesUntil([] { return mmIsVOICEPlaying(2) != 0; }));
    ASSERT_TRUE(advStartEvent(kSceneScript));
    ASSERT_TRUE(framesUntil([] { return advGetPart() != nullptr && advGetPart()->state >= kAdvPartWaitFiles; }));
    EXPECT_TRUE(framesUntil([] { return mmIsVOICEPlaying(2) == 0; })) << "stopped in state 2";
    EXPECT_TRUE(framesUntil([] { return !advIsActive(); })) << "20 frames without opening: state 5 counts them down";
}

TEST_F(AdvFrame, SkipAndAutoFollowTheirLocksAndALockedToggleEatsItsPress)
{
    ASSERT_TRUE(advStartEvent(kSceneLocked));
    ASSERT_TRUE(sceneInState(kAdvPartInteractive));
    ASSERT_TRUE(framesUntil([] { return advGetPart()->lockFlags != 0; }));
    press({kUsageB});
    press({kUsageO});
    EXPECT_EQ(flags() & (kAdvSceneAuto | kAdvSceneSkip), 0u) << "locked: the presses change nothing";
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return advGetPart()->lockFlags == 0; }));
    press({kUsageB});
    EXPECT_NE(flags() & kAdvSceneAuto, 0u);
    press({kUsageB});
    EXPECT_EQ(flags() & kAdvSceneAuto, 0u);
    press({kUsageO});
    EXPECT_EQ(reqEveGetState().mark, 1);
    // Skipping ends the long wait: the scene closes and ends.
    EXPECT_TRUE(framesUntil([] { return !advIsActive(); }));
}

TEST_F(AdvFrame, ARightClickHidesTheWindowsAndTheViewButtonWithCancelAsksToQuit)
{
    ASSERT_TRUE(advStartEvent(kSceneLong));
    ASSERT_TRUE(sceneInState(kAdvPartInteractive));
    rightClick();
    EXPECT_NE(flags() & kAdvSceneWindowsHidden, 0u);
    EXPECT_NE(advGetResource()->flags & kAdvResourcePaused, 0u) << "the managers are paused";
    rightClick();
    EXPECT_EQ(flags() & kAdvSceneWindowsHidden, 0u);

    // The quit prompt: no closes it.
    press({kUsageTab, kUsageBackspace});
    EXPECT_NE(flags() & kAdvSceneQuitPrompt, 0u);
    EXPECT_EQ(flags() & kAdvSceneWindowsHidden, 0u) << "cancel with the view button held does not hide";
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    EXPECT_STREQ(VxMessageBoxGetWork()->message, testsupport::kAdvQuitText);
    frame();
    press({kUsageReturn}); // the default: no
    ASSERT_TRUE(framesUntil([] { return (flags() & kAdvSceneQuitPrompt) == 0; }));
    EXPECT_FALSE(libWinIsQuitRequested());

    // Yes asks the program to quit.
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() == nullptr; }));
    press({kUsageTab, kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    frame();
    press({kUsageLeft});
    press({kUsageReturn});
    EXPECT_TRUE(framesUntil([] { return libWinIsQuitRequested(); }));
}

TEST_F(AdvFrame, TheScenesModeKeepsThePartTransitionOrEndsIt)
{
    partShiftEffectStartNoCapture(kPartShiftBlack);
    ASSERT_TRUE(partShiftEffectIsHolding());
    ASSERT_TRUE(advStartEvent(kSceneModes));
    ASSERT_TRUE(sceneInState(kAdvPartInteractive));
    EXPECT_EQ(advGetPart()->mode, 1);
    EXPECT_TRUE(partShiftEffectIsHolding()) << "mode 1 keeps the transition";
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return advGetPart()->mode == 0; }));
    EXPECT_TRUE(partShiftEffectIsHolding()) << "mode 0 after mode 1 keeps it";
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return !partShiftEffectIsHolding(); })) << "mode 0 after mode 2 ends it";
    EXPECT_EQ(advGetPart()->mode, 0);
    press({kUsageO}); // skip ends the long wait
    EXPECT_TRUE(framesUntil([] { return !advIsActive(); }));
    EXPECT_TRUE(framesUntil([] { return partShiftEffectIsOff(); }));
}

TEST_F(AdvFrame, AHubThatEndsBeforeItsFontArrivesInstallsNothingAndReleasesOnce)
{
    const std::uint32_t texturesBefore = gptTexturePoolLists().loaded->count + gptTexturePoolLists().loading->count;
    ASSERT_NE(AdvResource(nullptr), nullptr);
    ASSERT_NE(advGetResource()->fontLoad, nullptr) << "the event font is on its way";
    advCloseResource();
    frames(5);
    EXPECT_FALSE(wndFontInstalled(wndGetFontSlot(kAdvFontSlot))) << "the aborted load installs nothing";
    EXPECT_EQ(gptTexturePoolLists().loaded->count + gptTexturePoolLists().loading->count, texturesBefore)
        << "the parts texture was given back";

    // A hub that lives has the font in its slot once it is ready.
    AdvResource(nullptr);
    ASSERT_TRUE(framesUntil([] { return advResourceReady(); }));
    EXPECT_TRUE(wndFontInstalled(wndGetFontSlot(kAdvFontSlot)));
    EXPECT_NE(advGetResource()->partsTexture[0], nullptr);
    advCloseResource();
    frames(2);
    EXPECT_FALSE(wndFontInstalled(wndGetFontSlot(kAdvFontSlot))) << "the hub's end empties the slot";
}

TEST_F(AdvFrame, TheGameScriptsEventCallPlaysASceneAndWaitsForIt)
{
    ASSERT_TRUE(scrSetAdvScene(kSceneScript));
    ASSERT_TRUE(scrStartMain());
    EXPECT_TRUE(advIsActive());
    int frames = 0;
    while (scrIsRunning() && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_FALSE(advIsActive());
    EXPECT_GE(frames, 20) << "the scene's 20 frames";
}

TEST_F(AdvFrame, ARestartBeforeTheSceneRunsKeepsItsHub)
{
    ASSERT_TRUE(advStartEvent(kSceneLong));
    // State 1 makes the talk data and the hub (a task made between two frames
    // runs from the second on).
    ASSERT_TRUE(framesUntil([] { return advHasResource(); }));
    Task* hub = advGetResource()->hubTask;
    ASSERT_LT(advGetPart()->state, kAdvPartRun);
    ASSERT_TRUE(advStartEvent(kSceneCalled));
    EXPECT_EQ(advGetPart()->state, kAdvPartOpen);
    EXPECT_EQ(advGetPart()->eventNo, static_cast<std::uint32_t>(kSceneCalled));
    frame();
    EXPECT_EQ(advGetResource()->hubTask, hub) << "the new request finds the hub of the first";
    ASSERT_TRUE(sceneInState(kAdvPartInteractive));
}

} // namespace
