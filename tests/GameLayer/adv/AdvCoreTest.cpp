// The event-scene core without the booted game: the task tree alone runs
// the scene's part, the system task and the hub with its managers (recording
// ones where a test looks at what the core asked of them); the opcodes are
// called as the script machine calls them. A scene here has no script: its
// state is set by the test, and its task is kept from running where the test
// drives it by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "AdvOpcodeCall.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/adv/AdvFade.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvResourceFile.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "RecordingManagers.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "support/ReportCapture.h"

using namespace advtest;

namespace {

// Pad masks as pad 0 reports them. The tests write the other buttons as plain numbers: 0x10 turns
// auto on, 0x4000 toggles skip, and 0x20 held changes what cancel does.
constexpr std::uint32_t kDecide = 0x1000;
constexpr std::uint32_t kCancel = 0x2000;

// The part, the hub, the system task and the input devices are process-wide, so one test's
// leftovers reach the next. SetUp and TearDown therefore both clear the scene and hub, and the
// tests go through these static helpers instead of owning objects.
class AdvCore : public ::testing::Test {
protected:
    // Runs once per suite, and AdvInput inherits it, so in a full run the three inits are called a
    // second time in the same process and must bear it.
    static void SetUpTestSuite()
    {
        GameMemory::init();
        TaskRoots::init();
        VxPad_Init(2);
    }
    // Leftovers go first, then advInit makes sure the system task exists. That task outlives a
    // scene and keeps the backlog, so the lines and the current line must be emptied by hand. The
    // capture starts last, so reported() does not see what the clean-up wrote.
    void SetUp() override
    {
        endScene();
        advInit();
        advClearBacklog();
        advCurrentLineClear();
        capture_.emplace();
    }
    // The capture ends before the scene does, which keeps the reports of the teardown out of it.
    // Releasing the input stops a button pressed by a failed test from reaching the next one.
    void TearDown() override
    {
        capture_.reset();
        endScene();
        releaseInput();
    }

    static void frame() { TaskRoots::manager->execute(nullptr, kTaskPhaseExecute); }
    // Works with nothing to end: the part is looked up first, and closing without a hub does
    // nothing. The frame afterwards gives the task tree a walk with the scene and hub already told
    // to go.
    static void endScene()
    {
        if (ADV_PART* part = advGetPart())
            TaskRoots::manager->killTask(part->task);
        advCloseResource();
        frame();
    }
    // A scene in a state, its task kept from running (the test drives it).
    static ADV_PART& scene(std::int8_t state)
    {
        ADV_PART* part = advPartCreate();
        EXPECT_NE(part, nullptr);
        // This has to happen before any frame runs. An active part without a script ends its scene
        // in its first own frame, and the returned reference would outlive the scene. Tests call
        // Proc() or Input() on the part instead.
        TaskRoots::manager->deactivateTask(part->task);
        part->state = state;
        return *part;
    }
    // The hub, made ready by its frames (no font or texture reach it here).
    static void readyHub()
    {
        AdvResource(nullptr);
        // The hub is made outside the walk, so the first frame does not step it and the second can
        // make it ready. The bound of three turns a hub that stays unready into a failure instead
        // of a hang.
        for (int i = 0; i < 3 && !advResourceReady(); ++i)
            frame();
        ASSERT_TRUE(advResourceReady());
    }
    static void press(std::uint32_t triggered, std::uint32_t held = 0)
    {
        VxPad_Get(0)->triggered = triggered;
        // A button that has just gone down is also down, so the triggered bits are added to the
        // held ones. press(kCancel, 0x20) leaves 0x2020 held and 0x2000 triggered.
        VxPad_Get(0)->held = held | triggered;
    }
    // The tests write straight into the device state, which keeps a press until it is cleared.
    // Without this the same press would count again in the following frame of input.
    static void releaseInput()
    {
        VxPad_Get(0)->triggered = 0;
        VxPad_Get(0)->held = 0;
        MouseState& mouse = mouseStateGet();
        std::memset(mouse.pressed, 0, sizeof mouse.pressed);
        std::memset(mouse.held, 0, sizeof mouse.held);
        mouse.wheel = 0;
    }
    // Whether the game reported a line holding the text since the capture began.
    bool reported(const std::string& text) const
    {
        return capture_ && capture_->text().find(text) != std::string::npos;
    }

    // Optional so that its life can begin after SetUp's clean-up and end before TearDown's; a
    // plain member would span both.
    std::optional<testsupport::ReportCapture> capture_;
};

// ---- ramps, fade, resource files ----------------------------------------------------------------

TEST_F(AdvCore, RampsMoveByTheirStepAndArriveExactly)
{
    AdvRamp ramp{};
    ramp.set(0.25f);
    ramp.move(1.0f, 0.0f);
    EXPECT_EQ(ramp.current, 1.0f) << "over 0 seconds it jumps in the same call";
    EXPECT_FALSE(ramp.running());

    // 0 to 1 over a second at 30 frames a second: each advance is two steps' worth.
    ramp.begin(0.0f, 1.0f, 1.0f);
    // A step is the change in a sixtieth of a second, here 1/60. Scaled by 2 an advance adds 1/30,
    // so 30 advances cover the way. The exact comparison with 1.0 below needs the ramp to land on
    // its target and not on a rounded sum. The limit of 100 keeps a ramp that does not arrive from
    // hanging the test.
    int advances = 0;
    while (!ramp.finished() && advances < 100) {
        ramp.advanceScaled(2.0f);
        ++advances;
    }
    EXPECT_EQ(advances, 30);
    EXPECT_EQ(ramp.current, 1.0f);
    EXPECT_EQ(ramp.start, 1.0f) << "an arrived ramp starts from its target";

    // add() takes a distance, not a target: from 1.0 it heads for 0.5. Half a second is 30 steps,
    // hence -0.5 / 30 a step.
    ramp.add(-0.5f, 0.5f);
    EXPECT_FLOAT_EQ(ramp.step, -0.5f / 30.0f);
    // The speed's own sign is dropped and the direction comes from where the target lies. The ramp
    // still stands at 1.0, so 3.0 is above it and -3.0 below.
    ramp.runToward(3.0f, -0.25f);
    EXPECT_EQ(ramp.step, 0.25f) << "towards a higher target the speed is positive";
    ramp.runToward(-3.0f, 0.25f);
    EXPECT_EQ(ramp.step, -0.25f);
}

TEST_F(AdvCore, AShakeChannelSwingsUntilItsTimeIsUpOrForEverWithoutOne)
{
    // Swings of 2 frames between -4 and 4, for a second.
    AdvShakeChannel channel{};
    // Both amplitudes are 4, which leaves no range between them and makes the outputs predictable.
    // The third value is the length of a swing in seconds, the fourth the time of the whole shake.
    channel.fill(4.0f, 4.0f, 2.0f / 60.0f, 1.0f);
    std::vector<float> outputs;
    for (int frame = 0; frame < 80; ++frame) {
        channel.step();
        outputs.push_back(channel.output);
    }
    // The first swing goes from 0 to 4 in two frames, 2 a frame. Those after it cross from one
    // side to the other, 8 in two frames, so they move by 4 a frame and pass through 0.
    EXPECT_EQ(std::vector<float>(outputs.begin(), outputs.begin() + 7), (std::vector<float>{0, 2, 4, 0, -4, 0, 4}))
        << "each swing reaches its amplitude, the next one the other way";
    // One second is 60 frames, so the 80 above already exceed it. Up to ten more are allowed
    // before the channel has to report that it stopped.
    for (int frame = 0; frame < 10 && channel.running(); ++frame)
        channel.step();
    ASSERT_FALSE(channel.running());
    const float last = channel.output;
    for (int frame = 0; frame < 20; ++frame)
        channel.step();
    EXPECT_EQ(channel.output, last) << "after its second the channel keeps its last output";

    // A time of 0 means no end here, unlike a ramp, where 0 seconds means arriving at once. The
    // 600 steps are ten seconds' worth.
    channel.fill(4.0f, 4.0f, 2.0f / 60.0f, 0.0f);
    float widest = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        channel.step();
        widest = std::max(widest, std::fabs(channel.output));
    }
    EXPECT_NE(channel.progress.current, channel.progress.target) << "with no time it never arrives";
    EXPECT_EQ(widest, 4.0f) << "and still swings";
}

TEST_F(AdvCore, TheFadeMovesItsLevelAndSkippingMakesItFourTimesFaster)
{
    AdvFadeWork fade{};
    fade.level.set(0.0f);
    // The arguments after the kind are the target level and the seconds. Kind 9 is stored, yet the
    // target of 1.0 is not taken over.
    advFadeStart(fade, 9, 1.0f, 2.0f);
    EXPECT_EQ(fade.kind, 9);
    EXPECT_EQ(fade.level.target, 0.0f) << "kind 9 leaves the level where it was";

    // Two seconds are 120 frames at 60 a second; at four times the speed that makes 30. The kind 9
    // call before it left the level at 0, so the whole way to 1.0 is measured.
    advFadeStart(fade, 0, 1.0f, 2.0f);
    fade.flags = kAdvFadeSkipping;
    int frames = 0;
    while (fade.level.running() && frames < 500) {
        advFadeStep(fade);
        ++frames;
    }
    EXPECT_EQ(frames, 30) << "a 2-second fade takes half a second while skipping";

    advFadeSetColour(fade, 0.5f, -1.0f, 0.25f);
    EXPECT_EQ(fade.red, 0.5f);
    EXPECT_EQ(fade.green, 0.0f) << "a negative component is kept";
    EXPECT_EQ(fade.blue, 0.25f);
    // The assignment also drops the skipping flag. The fade above left the level at 1.0, so a step
    // that ignored the freeze would show as a value below it.
    fade.flags = kAdvFadeFrozen;
    advFadeStart(fade, 0, 0.0f, 1.0f);
    advFadeStep(fade);
    EXPECT_EQ(fade.level.current, 1.0f) << "frozen";
}

TEST_F(AdvCore, ResourceReadsAndTextureTestsWithoutTheirFiles)
{
    FsoLoadHandle handle = nullptr;
    FsoLoadParams params;
    EXPECT_FALSE(readAdvResource(&handle, &params, 2, "/EVENT/SCRIPT/DATA/0001.gbin", 2));
    EXPECT_EQ(handle, nullptr) << "nothing started";
    EXPECT_EQ(checkAdvTexture(nullptr), -1);
    // The record owns its block: the release has to clear the pointer too, since a pointer left
    // behind would refer to memory already given back.
    AdvResourceLoad record{};
    record.block = GameMemory::allocResource(64, "copy");
    record.size = 64;
    advResourceLoadRelease(record);
    EXPECT_EQ(record.block, nullptr);
}

// ---- backlog -----------------------------------------------------------------------------------

TEST_F(AdvCore, TheBacklogKeepsFiftyLinesWithTheirNamesAndVoices)
{
    for (int i = 1; i <= 51; ++i)
        advBacklogPushLine(("line " + std::to_string(i)).c_str());
    ASSERT_NE(advBacklogRecord(49), nullptr);
    EXPECT_STREQ(advBacklogRecord(49)->text, "line 2") << "the first pushed line is gone";
    EXPECT_STREQ(advBacklogRecord(0)->text, "line 51");

    advClearBacklog();
    // Name and voices are gathered on the current line first, and the push attaches them to the
    // new record. They must be set before the push; the voice slots are emptied by it, so the line
    // after starts without voices.
    advCurrentLineSetName("Aria");
    // Three results are told apart: 1 for a voice newly recorded, 0 for one already on the line,
    // -1 when the six slots are full.
    EXPECT_EQ(advCurrentLineAddVoice(301), 1);
    EXPECT_EQ(advCurrentLineAddVoice(302), 1);
    EXPECT_EQ(advCurrentLineAddVoice(301), 0) << "the same voice keeps one slot";
    advBacklogPushLine("two voices");
    advBacklogPushLine("none");
    ASSERT_NE(advBacklogRecord(1), nullptr);
    EXPECT_STREQ(advBacklogRecord(1)->name, "Aria");
    EXPECT_EQ(advBacklogRecord(1)->voices[0].voiceNo, 301);
    EXPECT_EQ(advBacklogRecord(1)->voices[1].voiceNo, 302);
    EXPECT_EQ(advBacklogRecord(1)->voices[2].voiceNo, 0);
    EXPECT_EQ(advBacklogRecord(0)->voices[0].voiceNo, 0) << "the next line starts with empty slots";
    EXPECT_EQ(advBacklogRecord(0)->voices[0].reserved, -1);
    EXPECT_EQ(advBacklogRecord(2), nullptr) << "read up to the first empty record";

    // The last push emptied the slots, so exactly six different voices fit. A voice left over from
    // an earlier line would make one of these calls fail.
    for (int voice = 1; voice <= 6; ++voice)
        EXPECT_EQ(advCurrentLineAddVoice(voice), 1);
    EXPECT_EQ(advCurrentLineAddVoice(7), -1) << "a seventh voice is not recorded";
    EXPECT_EQ(advFindFreeVoiceChannel(), -1) << "each slot with a voice reserves its channel";
    // Clearing the line also gives its channels back, so the search finds channel 0 again.
    advCurrentLineClear();
    EXPECT_EQ(advFindFreeVoiceChannel(), 0);
}

TEST_F(AdvCore, LongTextsAndNamesAreCutAtWholeCharacters)
{
    // 510 single bytes, then a double-byte character across the 511th and 512th.
    std::string text(510, 'a');
    // A record's text holds 511 bytes. After 510 single ones a single byte is left, too few for a
    // two-byte character, so the cut falls at 510; half a character would garble the end of the
    // line.
    text += "\x82\xA0";
    text += "tail";
    // The same edge for names: 126 bytes and a two-byte character need 128 without the terminator,
    // and the name stays at 126.
    std::string name(126, 'n');
    name += "\x93\xFA";
    advCurrentLineSetName(name.c_str());
    advBacklogPushLine(text.c_str());
    ASSERT_NE(advBacklogRecord(0), nullptr);
    EXPECT_EQ(std::strlen(advBacklogRecord(0)->text), 510u) << "the character that does not fit is left out whole";
    EXPECT_EQ(std::strlen(advBacklogRecord(0)->name), 126u);
    // With single bytes there is no character to split, so the text fills up to its limit of 511.
    advBacklogPushLine(std::string(600, 'b').c_str());
    EXPECT_EQ(std::strlen(advBacklogRecord(0)->text), 511u);
}

// ---- the scene's part ---------------------------------------------------------------------------

TEST_F(AdvCore, StartingAnEventRefusesNumbersBelowOneAndOpensTheInputOfARunningScene)
{
    EXPECT_FALSE(advStartEvent(0));
    EXPECT_FALSE(advStartEvent(-3));
    EXPECT_FALSE(advIsActive());

    // No script loader here: the script is missing, the scene ends in its
    // first frame of its own (made outside the frame's walk, it runs from
    // the frame after the next).
    EXPECT_TRUE(advStartEvent(12));
    EXPECT_TRUE(advIsActive());
    EXPECT_EQ(advGetPart()->eventNo, 12u);
    EXPECT_EQ(advGetPart()->task->priority, 1) << "after the hub (2), before the system task (0)";
    EXPECT_EQ(advGetSystemTask()->priority, 0);
    frame();
    frame();
    EXPECT_FALSE(advIsActive());
    EXPECT_TRUE(reported("Err AdvPart NotEvent[No:12]"));

    // A fresh part has event number 0. It stays 0 through the next two starts, which shows that
    // neither 40 nor 41 was taken over although both calls returned true. The return value alone
    // does not tell a caller that its event began.
    ADV_PART& part = scene(kAdvPartRunning);
    EXPECT_TRUE(advStartEvent(40));
    EXPECT_EQ(part.state, kAdvPartInteractive) << "a start for the running scene opens its input";
    EXPECT_TRUE(advStartEvent(41));
    EXPECT_EQ(part.state, kAdvPartInteractive);
    EXPECT_EQ(part.eventNo, 0u) << "and starts nothing";

    // The restart reuses the same part, so the reference stays good. Mode and lock flags must be
    // cleared with it, or the new event would begin with skip on and its button locked.
    part.state = kAdvPartWaitFiles;
    part.sceneFlags = kAdvSceneSkip | kAdvSceneAuto;
    part.lockFlags = kAdvLockSkip;
    EXPECT_TRUE(advStartEvent(42));
    EXPECT_EQ(part.state, kAdvPartOpen) << "any other state restarts the scene";
    EXPECT_EQ(part.eventNo, 42u);
    EXPECT_EQ(part.sceneFlags, 0u);
    EXPECT_EQ(part.lockFlags, 0u);
}

TEST_F(AdvCore, TheSystemTaskKeepsTheBacklogAndCostsNothingOnceIdle)
{
    ASSERT_TRUE(advIsSystemReady());
    Task* system = advGetSystemTask();
    frame();
    frame();
    EXPECT_EQ(system->flags & kTaskFlagActive, 0u) << "a data holder from its second frame";
    // The backlog needs the system task's memory, not its frames, so lines can be pushed after it
    // has gone inactive. A second advInit must find the task and leave it alone; a new one would
    // lose the lines.
    advBacklogPushLine("kept");
    advInit();
    EXPECT_EQ(advGetSystemTask(), system) << "made once";
    EXPECT_NE(advBacklogRecord(0), nullptr);
}

TEST_F(AdvCore, TheSceneWaitsCountDownInFramesWithoutTheInputStep)
{
    // A scene in state 5 (or in modes 1 and 2) reads no input: its waits count
    // down in its own frames, so that a 3005 102 or 103 of such a scene ends.
    ADV_PART& part = scene(kAdvPartRunning);
    part.waitFrames = 3;
    // 2.0 in 1/30 of a second is two frames, so one frame moves the ramp by 1.0. Of the three
    // Proc() calls the first alone counts: waitFrames goes from 3 to 2 and the ramp from 0 to 1.0,
    // then the scene has ended.
    part.waitRamp.begin(0.0f, 2.0f, 1.0f / 30.0f);
    for (int i = 0; i < 3; ++i)
        part.Proc();
    // Without a script the state machine ends the scene in its first frame;
    // the countdown ran before it.
    EXPECT_EQ(part.waitFrames, 2);
    EXPECT_FLOAT_EQ(part.waitRamp.current, 1.0f);
}

// ---- opcodes -----------------------------------------------------------------------------------

TEST_F(AdvCore, TheEighteenOpcodesAreRegisteredOnceBesideTheGameOpcodes)
{
    // Stands in for the script machine. A result of 1 means the instruction is done and the script
    // goes on; 2 asks for the same instruction to be called again.
    AdvOpcodeCall call;
    const std::uint32_t numbers[] = {3001, 3002, 3003, 3005, 3006, 3010, 3020, 3030, 3031,
                                     3034, 3040, 3045, 3050, 3100, 3105, 3150, 3160, 3171};
    for (std::uint32_t n : numbers)
        EXPECT_TRUE(call.registered(n)) << n;
    // Two numbers that are not opcodes of the core, so that registered() is shown to be able to
    // say no.
    EXPECT_FALSE(call.registered(3000));
    EXPECT_FALSE(call.registered(3004));
    // The managers' own opcodes are done at once until they exist; without
    // a scene the core's are done at once too.
    for (std::uint32_t n : numbers)
        EXPECT_EQ(call.run(n, {std::int32_t{1}}), 1) << n;
}

TEST_F(AdvCore, OpenMakesTheHubWaitsForItAndOpensTheInput)
{
    // The recorders have to exist before the hub is made and asked to do anything. As a local they
    // are gone before TearDown closes what is left of the scene, unlike the member in AdvInput.
    RecordingManagers managers;
    ADV_PART& part = scene(kAdvPartRunning);
    AdvOpcodeCall call;
    // instruction() sets the arguments of a new instruction; call() then runs the opcode on them
    // once, so repeated calls continue the same instruction. run() in other tests does both in one
    // go.
    call.instruction({std::int32_t{0}});
    EXPECT_EQ(call.call(3001), 2) << "the hub is made; at least a frame passes";
    ASSERT_TRUE(advHasResource());
    Task* hub = advGetResource()->hubTask;
    EXPECT_EQ(call.call(3001), 2) << "the hub still loads";
    frame(); // made outside the walk, the hub steps from the frame after
    frame();
    EXPECT_EQ(call.call(3001), 1);
    EXPECT_EQ(part.state, kAdvPartInteractive);

    // Even with a ready hub the first call of a new instruction returns 2, so opening costs a
    // frame each time.
    call.instruction({std::int32_t{0}});
    EXPECT_EQ(call.call(3001), 2);
    EXPECT_EQ(call.call(3001), 1) << "a second open completes as soon as the hub is ready";
    EXPECT_EQ(advGetResource()->hubTask, hub) << "and keeps the hub";
}

TEST_F(AdvCore, TheModeResetsTheModesAndResumesTheManagers)
{
    RecordingManagers managers;
    ADV_PART& part = scene(kAdvPartInteractive);
    AdvOpcodeCall call;
    // Auto and hidden windows are to be reset, the open backlog is not. The check compares the
    // whole flag word, so an extra bit set or lost fails as well.
    part.sceneFlags = kAdvSceneAuto | kAdvSceneWindowsHidden | kAdvSceneBacklogOpen;
    managers.indicator = 2;
    EXPECT_EQ(call.run(3003, {2}), 1);
    EXPECT_EQ(part.mode, 2);
    EXPECT_EQ(part.sceneFlags, kAdvSceneBacklogOpen) << "the mode reset leaves the backlog alone";
    EXPECT_EQ(managers.indicator, -1);
    EXPECT_EQ(managers.calls.back(), "resume");
}

TEST_F(AdvCore, CloseTakesFourFramesWaitingForTheBacklogAndTheHiddenWindows)
{
    RecordingManagers managers;
    ADV_PART& part = scene(kAdvPartInteractive);
    readyHub();
    // The background removal depends on how far the fade has covered the scene. 0.95 lies above
    // the 0.9 limit, so the backgrounds can go early without being seen to vanish.
    advGetFadeWork()->level.set(0.95f);
    AdvOpcodeCall call;
    call.instruction({});
    part.sceneFlags = kAdvSceneBacklogOpen;
    // A held call returns 2 without using up a step, so the closing sequence still lies ahead in
    // full when the flags are cleared.
    EXPECT_EQ(call.call(3002), 2);
    EXPECT_EQ(call.step(), 0u) << "while the backlog is open";
    part.sceneFlags = kAdvSceneWindowsHidden;
    EXPECT_EQ(call.call(3002), 2);
    EXPECT_EQ(call.step(), 0u) << "while the windows are hidden";
    part.sceneFlags = 0;
    // Four calls return 2 and the fifth returns 1. The order of the removals matters too: effects
    // before backgrounds.
    std::vector<int> results;
    for (int i = 0; i < 5; ++i)
        results.push_back(call.call(3002));
    EXPECT_EQ(results, (std::vector<int>{2, 2, 2, 2, 1}));
    EXPECT_EQ(managers.callsOf("remove"), (std::vector<std::string>{"remove effects", "remove backgrounds"}))
        << "faded above 0.9: the backgrounds go in step 1";
    EXPECT_FALSE(advHasResource());
    EXPECT_EQ(part.state, kAdvPartInteractive) << "the scene itself goes on";
}

TEST_F(AdvCore, TheSystemCommandsWaitReportAndLock)
{
    RecordingManagers managers;
    ADV_PART& part = scene(kAdvPartInteractive);
    readyHub();
    AdvOpcodeCall call;

    // 101 with mask -1 and no wait writes the busy bits only.
    managers.busyBits = kAdvBusyBackground | kAdvBusyStill;
    advGetFadeWork()->level.begin(0.0f, 1.0f, 1.0f);
    EXPECT_EQ(call.run(3005, {101, -1, 0, 0}), 1);
    EXPECT_EQ(call.intAt(3), static_cast<std::int32_t>(kAdvBusyBackground | kAdvBusyStill | kAdvBusyFade));
    EXPECT_EQ(call.run(3005, {101, static_cast<std::int32_t>(kAdvBusyCharacter), 1, 0}), 1) << "nothing selected is busy";
    EXPECT_EQ(call.run(3005, {101, static_cast<std::int32_t>(kAdvBusyFade), 1}), 2) << "waits while the fade moves";

    // 102: 30 frames while skipping completes at once; else it counts down.
    part.sceneFlags = kAdvSceneSkip;
    EXPECT_EQ(call.run(3005, {102, 30}), 1);
    part.sceneFlags = 0;
    // The first call sets the count to 2, and Input() takes one off each time. After the first the
    // opcode still waits with 1 left; after the second it is done. The task is inactive, so
    // without these calls the wait would not move.
    EXPECT_EQ(call.run(3005, {102, 2}), 2);
    part.Input();
    EXPECT_EQ(call.call(3005), 2);
    part.Input();
    EXPECT_EQ(call.call(3005), 1);

    // 103: only in state 6; the wait ramp runs to 2.0 over the seconds.
    part.state = kAdvPartRunning;
    EXPECT_EQ(call.run(3005, {103, 0, 0, 0, 0, 0.05f}), 1);
    part.state = kAdvPartInteractive;
    // 0.05 seconds are three frames at 60 a second. run() starts the ramp, so the loop alternates
    // asking and counting until three calls of Input() have carried it to 2.0.
    EXPECT_EQ(call.run(3005, {103, 0, 0, 0, 0, 0.05f}), 2);
    int frames = 0;
    while (call.call(3005) == 2 && frames < 10) {
        part.Input();
        ++frames;
    }
    EXPECT_EQ(frames, 3);

    // 201: set, clear, replace.
    call.run(3005, {201, 0x9, 1});
    EXPECT_EQ(part.lockFlags, 0x9u);
    call.run(3005, {201, 0x1, -1});
    EXPECT_EQ(part.lockFlags, 0x8u);
    call.run(3005, {201, 0x6, 0});
    EXPECT_EQ(part.lockFlags, 0x6u);

    // 301 waits for the decide button.
    EXPECT_EQ(call.run(3005, {301}), 2);
    // Input() is not called in between: the command reads the pad itself.
    press(kDecide);
    EXPECT_EQ(call.call(3005), 1);
    releaseInput();

    // 501 and 502 drive the fade.
    call.run(3005, {501, 0, 0, 0, 0, 1.0f, -1.0f, 0.5f});
    EXPECT_EQ(advGetFadeWork()->red, 1.0f);
    EXPECT_EQ(advGetFadeWork()->blue, 0.5f);
    call.run(3005, {502, 3, 0, 0, 0, 0.0f, 0.0f});
    EXPECT_EQ(advGetFadeWork()->kind, 3);
    EXPECT_EQ(advGetFadeWork()->level.current, 0.0f);
    // An unknown command counts as done, so a script holding one goes on instead of waiting for
    // good.
    EXPECT_EQ(call.run(3005, {999}), 1);
}

TEST_F(AdvCore, MessageShowsLinesIntoTheBacklogAndWaitsForTheirWindowToClose)
{
    RecordingManagers managers;
    ADV_PART& part = scene(kAdvPartInteractive);
    readyHub();
    AdvOpcodeCall call;
    RecordingTalk& talk = managers.talkPort;

    // The arguments are the sub-command, the wait choice a, the name and the text. The line goes
    // into the window and the backlog in the first call; the repeated calls wait and must not show
    // or push it again.
    EXPECT_EQ(call.run(3040, {1, 1, std::string("Aria"), std::string("Hello.")}), 2);
    EXPECT_EQ(talk.calls, (std::vector<std::string>{"name Aria", "text Hello."}));
    ASSERT_NE(advBacklogRecord(0), nullptr);
    EXPECT_STREQ(advBacklogRecord(0)->text, "Hello.");
    EXPECT_STREQ(advBacklogRecord(0)->name, "Aria");
    EXPECT_EQ(call.call(3040), 2) << "the text window is open";
    talk.open = false;
    EXPECT_EQ(call.call(3040), 1);
    EXPECT_EQ(talk.calls.back(), "clear voices");
    EXPECT_STREQ(advCurrentLine()->name, "") << "the current line is cleared";

    // a = 0 only waits for an open text window to close.
    talk.calls.clear();
    // Name and text are passed but must be ignored; the empty call list shows that nothing reached
    // the window.
    talk.open = true;
    EXPECT_EQ(call.run(3040, {1, 0, std::string("Nobody"), std::string("unseen")}), 2);
    EXPECT_TRUE(talk.calls.empty());
    talk.open = false;
    EXPECT_EQ(call.call(3040), 1);

    // Hidden windows hold every sub-command.
    part.sceneFlags = kAdvSceneWindowsHidden;
    EXPECT_EQ(call.run(3040, {10}), 2);
    part.sceneFlags = 0;
    // One row for each sub-command that completes in a single call, with the request it must make
    // of the window first.
    struct Case {
        std::vector<AdvArg> args;
        std::string call;
    } const cases[] = {
        {{10}, "close"},           {{200}, "remove name"},    {{201, std::string("Rin")}, "name Rin"},
        {{300}, "remove face"},    {{301, 5}, "face 5"},      {{10001, 2}, "type 2"},
        {{20001, 640.0f}, "x 640"}, {{20002, 43}, "y 43"},   {{20101, 1}, "preset 1"},
        {{20201, 3}, "at 3"},      {{101, std::string("More.")}, "text More."},
    };
    for (const Case& c : cases) {
        talk.calls.clear();
        EXPECT_EQ(call.run(3040, c.args), 1) << c.call;
        // Stops the test before front() is used on an empty list.
        ASSERT_FALSE(talk.calls.empty()) << c.call;
        EXPECT_EQ(talk.calls.front(), c.call);
    }
    // The list was last cleared for the final row of the table, so its entry is still the newest
    // if face 0 made no request.
    EXPECT_EQ(call.run(3040, {301, 0}), 1);
    EXPECT_EQ(talk.calls.back(), "text More.") << "face 0 is not shown";

    // Without the talk task every sub-command is done at once.
    managers.talkWindow = false;
    EXPECT_EQ(call.run(3040, {1, 1, std::string("A"), std::string("B")}), 1);
}

TEST_F(AdvCore, MotionFillsTheLayersChannelsAndWaitsOnlyForATimedMotion)
{
    RecordingManagers managers;
    scene(kAdvPartInteractive);
    readyHub();
    AdvOpcodeCall call;
    // The limits are how far a layer may move before its edge would show: a for the horizontal
    // channel, b for the vertical one.
    RecordedLayer layer;
    layer.limitA = 50.0f;
    layer.limitB = 8.0f;
    managers.backgrounds = {layer, layer};

    // Time 0 with wait set: done at once, and the motion keeps running.
    EXPECT_EQ(call.run(3171, {100, 3, 1, 0, 0, 10.0f, 20.0f, 6.0f, 0.0f}), 1);
    // The reference stays valid to the end of the test because the list of backgrounds is not
    // resized after this.
    AdvMotion& first = managers.backgrounds[0].motion;
    EXPECT_EQ(first.a.minimum, 20.0f) << "twice x";
    EXPECT_EQ(first.a.maximum, 40.0f) << "twice y, within the margin";
    EXPECT_EQ(first.b.maximum, 8.0f) << "clamped to the vertical margin";
    EXPECT_FLOAT_EQ(first.a.interval, 0.1f) << "6 frames";
    EXPECT_EQ(managers.backgrounds[1].motion.a.maximum, 40.0f) << "every layer gets the same records";
    // 300 steps are five seconds; a motion with time 0 must still be under way, which is why
    // waiting for it would block the script.
    for (int i = 0; i < 300; ++i)
        first.a.step();
    EXPECT_FALSE(first.a.progress.finished());

    // A timed motion with wait: again until every layer's ramps have finished,
    // then the records are cleared.
    EXPECT_EQ(call.run(3171, {100, 1, 1, 0, 0, 1.0f, 1.0f, 2.0f, 0.1f}), 2);
    // The layers are run out one after the other. In the second round the first layer has stopped
    // and the opcode must still return 2 for the other, so looking at the first layer alone would
    // not do.
    for (RecordedLayer& l : managers.backgrounds) {
        EXPECT_EQ(call.call(3171), 2) << "a layer still shakes";
        for (int i = 0; i < 20 && l.motion.a.running(); ++i)
            l.motion.a.step();
    }
    EXPECT_EQ(call.call(3171), 1);
    EXPECT_EQ(first.a.maximum, 0.0f);

    // Skipping halves the time.
    advGetPart()->sceneFlags = kAdvSceneSkip;
    call.run(3171, {100, 1, 0, 0, 0, 1.0f, 1.0f, 2.0f, 1.0f});
    // Half of one second is 30 frames, so the progress moves by 1/30 a frame in place of 1/60.
    EXPECT_FLOAT_EQ(first.a.progress.step, 1.0f / 30.0f);
    advGetPart()->sceneFlags = 0;

    // Characters: key -1 with no character 0 changes nothing.
    RecordedLayer character;
    // Key -1 means the whole cast, walked from key 0 upwards. With key 1 alone the walk ends
    // before it starts, and the opcode is done although the wait flag is set.
    character.key = 1;
    managers.characters = {character};
    EXPECT_EQ(call.run(3171, {200, -1, 1, 1, 0, 5.0f, 5.0f, 2.0f, 1.0f}), 1);
    EXPECT_EQ(managers.characters[0].motion.a.maximum, 0.0f);
    // Keys 0, 1 ... up to the first missing one; limits only when above 0.
    character.key = 0;
    // Key 0 is appended behind key 1, so the walk has to look characters up by key and not by
    // place in the list.
    managers.characters.push_back(character);
    EXPECT_EQ(call.run(3171, {200, -1, 2, 0, 0, 5.0f, 7.0f, 2.0f, 1.0f}), 1);
    // Characters take y as it is: 7 stays 7, where a background would have got 14. Without a limit
    // above 0 nothing is clamped.
    EXPECT_EQ(managers.characters[0].motion.b.maximum, 7.0f);
    EXPECT_EQ(managers.characters[1].motion.b.maximum, 7.0f);

    // The still: the loop flag goes to its flags.
    managers.stills = {RecordedLayer{}};
    // For the still the argument that means wait elsewhere is the loop flag, so the call is done
    // at once with a motion of one second running.
    EXPECT_EQ(call.run(3171, {300, 1, 1, 0, 0, 1.0f, 1.0f, 1.0f, 1.0f}), 1);
    EXPECT_EQ(managers.stills[0].flags, 0x2u);
    EXPECT_EQ(call.run(3171, {300, -1, 0, 0, 0, 1.0f, 1.0f, 1.0f, 1.0f}), 1);
    EXPECT_EQ(managers.stills[0].flags, 0u);
    EXPECT_EQ(managers.stills[0].motion.a.maximum, 0.0f) << "flags 0 or less stop it";

    // Without a background manager there is nothing to shake or to wait for, and a script must not
    // get stuck on the wait flag.
    managers.hasBackgrounds = false;
    EXPECT_EQ(call.run(3171, {100, 3, 1, 0, 0, 1.0f, 1.0f, 1.0f, 1.0f}), 1);
    EXPECT_EQ(call.run(3171, {400}), 1);
}

// ---- input -------------------------------------------------------------------------------------

class AdvInput : public AdvCore {
protected:
    // managers_ is a member and so exists before SetUp runs, which lets the hub be made with the
    // recorders in place. The base SetUp comes first, since its clean-up would end the scene made
    // here.
    void SetUp() override
    {
        AdvCore::SetUp();
        part_ = &scene(kAdvPartInteractive);
        readyHub();
    }
    // One frame of input with these pad bits (and held ones).
    void input(std::uint32_t triggered, std::uint32_t held = 0)
    {
        // The part's task is inactive, so this call is the frame's input. The release afterwards
        // makes input(0) a frame without a press. The task tree does not run here; a test that
        // needs it calls frame() as well.
        press(triggered, held);
        part_->Input();
        releaseInput();
    }
    // Not owned: the part belongs to its task and goes when endScene kills that.
    ADV_PART* part_ = nullptr;
    RecordingManagers managers_;
};

TEST_F(AdvInput, HoldingTheViewButtonTurnsCancelIntoTheQuitPrompt)
{
    input(kCancel, 0x20);
    EXPECT_NE(part_->sceneFlags & kAdvSceneQuitPrompt, 0u);
    EXPECT_EQ(part_->sceneFlags & kAdvSceneWindowsHidden, 0u) << "not hidden";
    // Without its layout the box ends at once with no: the prompt closes.
    for (int i = 0; i < 5 && (part_->sceneFlags & kAdvSceneQuitPrompt) != 0; ++i) {
        // The box lives in the task tree and needs a frame to end; the part notices the answer in
        // its next input. Both are therefore repeated in turn, five times at most.
        frame();
        input(0);
    }
    EXPECT_EQ(part_->sceneFlags & kAdvSceneQuitPrompt, 0u);
}

TEST_F(AdvInput, HiddenWindowsTakeNoDecideAndAutoOrSkipShowsThemAgain)
{
    RecordingTalk& talk = managers_.talkPort;
    // An open line gives decide something to end, so the check after it can tell a blocked press
    // from one with no effect.
    talk.open = true;
    input(kCancel);
    EXPECT_NE(part_->sceneFlags & kAdvSceneWindowsHidden, 0u);
    EXPECT_EQ(managers_.indicator, 0);
    EXPECT_EQ(managers_.callsOf("visibility").back(), "visibility scene shown, windows hidden");
    input(kDecide);
    EXPECT_TRUE(talk.open) << "the line does not end while hidden";
    // One press does two things: it brings the windows back and turns auto on, so the player need
    // not press twice.
    input(0x10);
    EXPECT_EQ(part_->sceneFlags & kAdvSceneWindowsHidden, 0u);
    EXPECT_NE(part_->sceneFlags & kAdvSceneAuto, 0u);
    EXPECT_EQ(managers_.calls.back(), "visibility scene shown, windows shown");
    input(kCancel);
    input(0x4000);
    EXPECT_NE(part_->sceneFlags & kAdvSceneSkip, 0u) << "skip shows them again too";
    EXPECT_EQ(reqEveGetState().mark, 1) << "skip marks the request event";
}

TEST_F(AdvInput, ALockedToggleTakesItsPressAndChangesNothing)
{
    RecordingTalk& talk = managers_.talkPort;
    talk.open = true;
    part_->lockFlags = kAdvLockAuto | kAdvLockSkip | kAdvLockHide | kAdvLockBacklog;
    // Auto and decide arrive in the same frame. The locked auto still uses up the frame, so decide
    // does not get its turn.
    input(0x10 | kDecide);
    EXPECT_EQ(part_->sceneFlags, 0u);
    EXPECT_TRUE(talk.open) << "the rest of the frame's input is skipped";
    input(0x4000);
    input(kCancel);
    input(0x8000);
    EXPECT_EQ(part_->sceneFlags, 0u);
    // Decide has no lock of its own here: pressed alone it works with the four locks still set.
    input(kDecide);
    EXPECT_FALSE(talk.open) << "decide ends the line";
}

TEST_F(AdvInput, ARightClickWithTheLeftHeldHidesThenTurnsAutoOnInOneFrame)
{
    MouseState& mouse = mouseStateGet();
    // The left button is held without a new press, the right one is newly pressed. Input() handles
    // the hiding first and the auto toggle later in the same call, which shows the windows again;
    // the one recorded pause proves that the hiding did take place.
    mouse.held[0] = 1;
    mouse.pressed[1] = 1;
    mouse.held[1] = 1;
    part_->Input();
    releaseInput();
    EXPECT_NE(part_->sceneFlags & kAdvSceneAuto, 0u);
    EXPECT_EQ(part_->sceneFlags & kAdvSceneWindowsHidden, 0u);
    EXPECT_EQ(managers_.callsOf("pause").size(), 1u);
    EXPECT_EQ(managers_.calls.back(), "visibility scene shown, windows shown");
}

TEST_F(AdvInput, SkipCompletesTheTextStopsTheVoicesAndEndsTheLineWhenReady)
{
    RecordingTalk& talk = managers_.talkPort;
    input(0x4000);
    talk.open = true;
    talk.typing_ = true;
    // A frame without a press: skip acts through its flag. It completes the typing text and
    // silences the voices, but the line must stay open until the window says it is ready, or the
    // script would run ahead of it.
    input(0);
    EXPECT_EQ(talk.calls, (std::vector<std::string>{"complete", "stop voices", "clear long wait"}));
    EXPECT_TRUE(talk.open);
    talk.ready_ = true;
    input(0);
    EXPECT_FALSE(talk.open);
    EXPECT_GT(managers_.skipFrames, 0) << "the managers are told each frame";
    EXPECT_NE(advGetFadeWork()->flags & kAdvFadeSkipping, 0u);
    // A second press turns skip off. The scene's flag is checked at once, the fade's after one
    // more frame of input, since it is passed on frame by frame.
    input(0x4000);
    EXPECT_EQ(part_->sceneFlags & kAdvSceneSkip, 0u);
    input(0);
    EXPECT_EQ(advGetFadeWork()->flags & kAdvFadeSkipping, 0u);
}

TEST_F(AdvInput, DecideShowsTheRestOfTheTextThenEndsTheLine)
{
    RecordingTalk& talk = managers_.talkPort;
    talk.open = true;
    talk.typing_ = true;
    // Two presses are needed while text is typing: the first completes it, the second closes the
    // line. Closing at once would lose text the player has not seen.
    input(kDecide);
    EXPECT_EQ(talk.calls.back(), "rest");
    EXPECT_TRUE(talk.open);
    input(kDecide);
    EXPECT_FALSE(talk.open);
    managers_.pending = true;
    talk.open = true;
    input(kDecide);
    EXPECT_TRUE(talk.open) << "a window waiting for the player takes the input";
    managers_.pending = false;
    // Decide has to be out of the picture here: the press turns auto on, and the following frame
    // without a press closes the line because it is ready.
    input(0x10);
    talk.ready_ = true;
    input(0);
    EXPECT_FALSE(talk.open) << "auto ends a ready line";
}

TEST_F(AdvInput, TheBacklogPausesHidesAndRestoresTheScene)
{
    managers_.backlogFrames = 2;
    mouseStateGet().wheel = -1;
    // Input() is called directly because input() ends with releaseInput(), which sets the wheel to
    // 0 itself and would hide whether the part took the movement.
    part_->Input();
    EXPECT_NE(part_->sceneFlags & kAdvSceneBacklogOpen, 0u);
    EXPECT_EQ(mouseStateGet().wheel, 0) << "the wheel's movement is taken";
    // The opening frame does not hide the scene yet. The next one does, the backlog then stays for
    // the frames the recorder was given, and the last one clears both flags and resumes the
    // managers.
    input(0);
    EXPECT_NE(part_->sceneFlags & kAdvSceneHiddenByBacklog, 0u) << "its first frame hides the scene";
    input(0);
    EXPECT_EQ(managers_.calls.back(), "visibility scene hidden, windows shown");
    input(0);
    EXPECT_EQ(part_->sceneFlags & (kAdvSceneBacklogOpen | kAdvSceneHiddenByBacklog), 0u);
    EXPECT_EQ(managers_.callsOf("pause").size(), 1u);
    EXPECT_EQ(managers_.calls.back(), "resume");
}

// ---- the hub -------------------------------------------------------------------------------------

TEST_F(AdvCore, TheHubHoldsTenManagersInCreationOrderAndIsMadeOnce)
{
    RecordingManagers managers;
    advCloseResource(); // none: nothing happens
    Task* hub = AdvResource(nullptr);
    ASSERT_NE(hub, nullptr);
    // A second call must hand back the same task: two hubs would mean two sets of managers for one
    // scene.
    EXPECT_EQ(AdvResource(nullptr), hub) << "the existing hub, nothing made";
    TaskManager* tasks = TaskRoots::manager;
    std::vector<std::string> children;
    for (int i = 0; i < tasks->getChildCount(hub); ++i)
        children.push_back(tasks->getTaskName(tasks->getChild(hub, i)));
    EXPECT_EQ(children, (std::vector<std::string>{"AdvSeManage", "AdvIcon-Work", "AdvBgManage", "AdvCharaManage",
                                                  "AdvLipsync-Work", "AdvStillManage", "AdvFade-Work", "AdvEffectManage",
                                                  "AdvTalk", "AdvInfoManage"}));
    // The slot lookup has to agree with the children by name; a change in the creation order that
    // missed the slots would show here.
    EXPECT_EQ(tasks->getTaskName(advGetManagerTask(kAdvSlotFade)), std::string("AdvFade-Work"));
    EXPECT_EQ(tasks->getTaskName(advGetManagerTask(kAdvSlotTalk)), std::string("AdvTalk"));
    EXPECT_EQ(hub->priority, 2);
    EXPECT_EQ(advGetResource()->state, kAdvResourceWait);

    // Here the event font cannot be loaded: the wait ends at once, reported
    // (made outside the walk, the hub steps from the frame after).
    frame();
    frame();
    EXPECT_EQ(advGetResource()->state, kAdvResourceReady);
    EXPECT_TRUE(reported("the event font did not arrive"));
    // The managers are told once, and also when the font failed, so a missing font does not keep
    // the scene from opening.
    EXPECT_EQ(managers.callsOf("hub ready").size(), 1u);

    // The hub is gone for callers as soon as this returns; no frame is needed before
    // advGetResource() gives null.
    advCloseResource();
    EXPECT_EQ(advGetResource(), nullptr);
    EXPECT_EQ(managers.callsOf("hub ending").size(), 1u);
}

TEST_F(AdvCore, AFontLoadThatNeverEndsHoldsTheHubForTheWaitLimitOnly)
{
    AdvResource(nullptr);
    frame(); // made outside the walk, the hub steps from the frame after
    AdvResourceWork* hub = advGetResource();
    // A load that stays under way: its handle set, no pages ever.
    FsoLoadRequest* const pending = reinterpret_cast<FsoLoadRequest*>(&hub->waitFrames);
    hub->fontLoad = pending;
    // Checks the limit to the frame: one short of it the hub still waits, and the next frame makes
    // it ready.
    for (int i = 0; i < kWaitLimitFrames - 1; ++i)
        frame();
    EXPECT_EQ(hub->state, kAdvResourceWait);
    frame();
    EXPECT_EQ(hub->state, kAdvResourceReady);
    EXPECT_TRUE(reported("the event font did not arrive within the wait limit"));
    // Must come before TearDown, which closes the hub while this field would still look like a
    // load under way.
    hub->fontLoad = nullptr; // no real load to abort
}

} // namespace
