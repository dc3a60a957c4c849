// The effect files loaded by the real boot from fixture archives, and the
// effect manager playing their KV packages in the real frame loop: request
// timelines with their handles, slots that free when their animation ends,
// groups moved and stopped, full tables, the non-resident set of a sequence,
// and the game's presentation port reaching all of it.
#include "BootedGame.h"

#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/dungeon/GamePresentation.h"
#include "SystemLayer/core/TimeFPS.h"
#include "support/EffectFixtures.h"
#include "support/PresentationRecorder.h"

using namespace bootedgame;
using namespace testsupport;

namespace {

// The fixture effects and the non-resident names go into the boot archives.
const bool g_effects = [] {
    GameOptions& options = gameOptions();
    for (auto& [path, bytes] : fixtureEffectFiles())
        options.files.push_back({2, path, bytes});
    options.masterRows[48] = nonresidentFixtureNames();
    return true;
}();

class EffectsFrameTest : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_effects);
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        // The game-start load part (or a floor's load) starts the effects'
        // load; this program's road stops at the pre-title part, so the test
        // starts it as they do (nothing when a floor already has).
        efcStartLoadThread();
        // The static runs the wait once for the whole program; later tests reuse its result, so a
        // failed load fails each of them at the assertion instead of being waited for again.
        static const bool loaded = framesUntil([] { return efcIsLoaded(); });
        ASSERT_TRUE(loaded);
        effectMgr().Reset();
    }
    void TearDown() override { effectMgr().Reset(); }

    static CEffectMgr& mgr() { return effectMgr(); }
    // A frame of the loop (the KV objects advance) and the manager's update,
    // as the dungeon's character update runs it.
    static void effectFrame()
    {
        // The frame goes first so that the update sees the animations as this frame left them and
        // can free a slot whose animation has just ended.
        frame();
        mgr().Update();
    }
    static int playingSlots()
    {
        int n = 0;
        for (int i = 0; i < kEffectSlots; ++i)
            n += mgr().IsPlaying(i) ? 1 : 0;
        return n;
    }
};

TEST_F(EffectsFrameTest, TheBootLoadedTheTablesAndEveryPackageItFoundAndTheMissingOneEndedAsNone)
{
    ASSERT_TRUE(efcIsLoaded());
    EXPECT_TRUE(mgr().IsLoaded());
    // The count is the highest index plus one, not the number of packages loaded: the unnamed
    // index 4 is counted too.
    EXPECT_EQ(efcGetResidentCount(), kFixtureSlow + 1);
    for (int index : {kFixtureShort, kFixtureArrow, kFixtureLong, kFixtureGlint, kFixtureHit, kFixtureSlow})
        EXPECT_NE(efcGetResident(index), nullptr) << index;
    EXPECT_EQ(efcGetResident(kFixtureMissing), nullptr) << "its file is not in the archive";
    EXPECT_EQ(efcGetResident(4), nullptr) << "no name";
    const EffectDataRow& timeline = efcGetDataRow(kRowTimeline);
    EXPECT_EQ(timeline.steps[0].frame, 10);
    EXPECT_EQ(timeline.steps[0].value, kFixtureLong);
    EXPECT_EQ(timeline.steps[1].frame, 40);
    EXPECT_EQ(efcStartLoadThread(), 1) << "loaded: it starts nothing";
    EXPECT_TRUE(efcIsLoaded());
    // An effect without a package gives -1, the same answer as a full slot table, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(mgr().StartAt(kFixtureMissing, 0, 0, 0, 0, 0, 0, 1, 1), -1);
}

TEST_F(EffectsFrameTest, ATimelineStartsItsEffectOnTheEleventhUpdateAndItsHandleStopsIt)
{
    const int handle = mgr().RequestAtPos(kRowTimeline, 3.0f, 0.0f, 4.0f, 0.5f, 1.5f, 1.0f);
    ASSERT_GE(handle, 0);
    // Update 1 stands for frame 0, so update 10 is frame 9 and the step at frame 10 comes due on
    // update 11. Until then the handle already names a group, with no slots in it.
    for (int update = 1; update <= 10; ++update) {
        effectFrame();
        EXPECT_EQ(mgr().GetGroup(handle)->count, 0) << "update " << update;
    }
    effectFrame();
    ASSERT_EQ(mgr().GetGroup(handle)->count, 1);
    const int slot = mgr().GetGroup(handle)->slots[0];
    EXPECT_TRUE(mgr().IsPlaying(slot));
    const EffectSlot& s = *mgr().GetSlot(slot);
    EXPECT_EQ(s.resource, kFixtureLong);
    EXPECT_FLOAT_EQ(s.control.position[0], 3.0f);
    EXPECT_FLOAT_EQ(s.control.rotation[1], 0.5f);
    EXPECT_FLOAT_EQ(s.control.scale[2], 1.5f);
    mgr().Stop(handle);
    EXPECT_FALSE(mgr().IsPlaying(slot));
    effectFrame();
    EXPECT_EQ(mgr().GetGroup(handle)->inUse, 0) << "free by the next update";

    // Stopped before its start, the request ends with it: nothing starts.
    const int early = mgr().RequestAtPos(kRowTimeline, 0, 0, 0, 0, 1, 1);
    for (int update = 0; update < 5; ++update)
        effectFrame();
    mgr().Stop(early);
    // 5 updates before the stop and 10 after it make 15, past the eleventh on which the effect
    // would have started.
    for (int update = 0; update < 10; ++update)
        effectFrame();
    EXPECT_EQ(playingSlots(), 0);
}

TEST_F(EffectsFrameTest, StepsOfOneFrameRunTogetherAndAHoldNeverEnds)
{
    PresentationRecorder shown;
    mgr().RequestAtPos(kRowSounds, 0, 0, 0, 0, 1, 1);
    effectFrame();
    EXPECT_EQ(shown.lines("se"), (std::vector<std::string>{"se 60", "se 69"}));
    const int hold = mgr().RequestAtPos(kRowHold, 0, 0, 0, 0, 1, 1);
    for (int update = 0; update < 60; ++update)
        effectFrame();
    // The sounds' request came first, so the hold is read in place 1. After 60 updates it has run
    // its first step and still waits at step 1, with its effect in the group; Reset ends it.
    EXPECT_EQ(mgr().requests[1].active, 1) << "held";
    EXPECT_EQ(mgr().requests[1].step, 1);
    EXPECT_EQ(mgr().GetGroup(hold)->count, 1);
    mgr().Reset();
    EXPECT_EQ(mgr().requests[1].active, 0);
    EXPECT_EQ(playingSlots(), 0);
}

TEST_F(EffectsFrameTest, ASlotFreesWhenItsAnimationEndsAndItsGroupWithIt)
{
    const int handle = mgr().StartAtPos(kFixtureShort, 1, 0, 1, 0, 0, 0, 1, 1);
    ASSERT_GE(handle, 0);
    const int slot = mgr().GetGroup(handle)->slots[0];
    ASSERT_TRUE(mgr().IsPlaying(slot));
    // 400 is one past the last slot: GetSlot must not give this test's slot for it, and IsPlaying
    // answers false.
    EXPECT_NE(mgr().GetSlot(400), mgr().GetSlot(slot));
    EXPECT_FALSE(mgr().IsPlaying(400));
    int frames = 0;
    while (mgr().slots[slot].active == 1 && frames < 200) {
        effectFrame();
        ++frames;
    }
    EXPECT_EQ(mgr().slots[slot].active, 0) << "freed after " << frames << " frames";
    EXPECT_GE(frames, 15);
    // No update runs between the slot's end and this check, so the update that freed the group's
    // last slot freed the group as well.
    EXPECT_EQ(mgr().GetGroup(handle)->inUse, 0);
}

TEST_F(EffectsFrameTest, AGroupMovesAllItsSlotsButAFifthSlotIsOutOfItsReach)
{
    const int handle = mgr().RequestAtPos(kRowFive, 0, 0, 0, 0, 1, 1);
    effectFrame();
    EXPECT_EQ(playingSlots(), 5) << "all five play";
    const EffectGroup& group = *mgr().GetGroup(handle);
    // A group has room for four slots. The row starts five effects in one update, so the last one
    // plays without being recorded, and neither the transform nor Stop reaches it through the
    // handle.
    ASSERT_EQ(group.count, 4);
    ASSERT_TRUE(mgr().SetGroupTransform(handle, 2.0f, 1.0f, 3.0f, 1.25f, 2.0f, 0.5f));
    for (int k = 0; k < 4; ++k) {
        const KvLoaderControl& c = mgr().GetSlot(group.slots[k])->control;
        EXPECT_FLOAT_EQ(c.position[2], 3.0f);
        EXPECT_FLOAT_EQ(c.rotation[1], 1.25f);
        EXPECT_FLOAT_EQ(c.scale[0], 2.0f);
        EXPECT_FLOAT_EQ(c.control.speed, 0.5f);
    }
    mgr().Stop(handle);
    EXPECT_EQ(playingSlots(), 1) << "the fifth plays on";
}

TEST_F(EffectsFrameTest, FullSlotsRefuseAndFullGroupsLeaveEffectsWithoutAHandle)
{
    // Groups are given out from the lowest index up, so start i returns handle i until none is
    // left.
    for (int i = 0; i < kEffectGroups; ++i)
        ASSERT_EQ(mgr().StartAtPos(kFixtureLong, 0, 0, 0, 0, 0, 0, 1, 1), i);
    int slot = -1;
    EXPECT_EQ(mgr().StartAtPos(kFixtureLong, 0, 0, 0, 0, 0, 0, 1, 1, &slot), -1) << "no group";
    EXPECT_GE(slot, 0) << "but it plays";
    EXPECT_EQ(mgr().RequestAtPos(kRowHit, 0, 0, 0, 0, 1, 1), -1) << "queued without a handle";
    effectFrame();
    // One effect for each group, one started with no group left, and the hit whose request had no
    // handle: kEffectGroups + 2.
    EXPECT_EQ(playingSlots(), kEffectGroups + 2);
    // StartAt needs no group: its result stays at 0 or above with the groups used up and turns to
    // -1 once the last slot is taken, which ends the loop.
    while (mgr().StartAt(kFixtureLong, 0, 0, 0, 0, 0, 0, 1, 1) >= 0) {
    }
    EXPECT_EQ(playingSlots(), kEffectSlots);
    EXPECT_EQ(mgr().StartAt(kFixtureShort, 0, 0, 0, 0, 0, 0, 1, 1), -1) << "400 taken";
    mgr().Reset();
    EXPECT_EQ(playingSlots(), 0);
}

TEST_F(EffectsFrameTest, Effect257PlaysAndPacesTheLoopAtThirty)
{
    ASSERT_GE(mgr().StartAtPos(kFixtureSlow, 0, 0, 0, 0, 0, 0, 1, 1), 0);
    // The start itself changes the period, before an update has run: 1000000 / 30 gives 33333
    // microseconds. Reset alone puts back 16666, which is 1000000 / 60.
    EXPECT_EQ(g_timeFPS.period(), 33333u);
    effectFrame();
    mgr().Reset();
    EXPECT_EQ(g_timeFPS.period(), 16666u);
}

TEST_F(EffectsFrameTest, ASequencesNonResidentEffectLoadsOnceAndIsReleased)
{
    std::vector<ChrEveCommand> commands(5);
    // Commands 0 and 1 name the same effect, command 2 names one marked resident, and 3 and 4 keep
    // their default opcode. The effect index travels as a float in p[2].
    for (int i = 0; i < 3; ++i) {
        commands[static_cast<std::size_t>(i)].opcode = 44;
        commands[static_cast<std::size_t>(i)].p[2] =
            static_cast<float>(i == 2 ? kFixtureMarkedResident : kFixtureNonresident);
    }
    efcLoadNonresidentList(commands.data(), static_cast<int>(commands.size()));
    EXPECT_EQ(efcNonresidentIsLoaded(), 0);
    ASSERT_TRUE(framesUntil([] { return efcNonresidentIsLoaded() == 1; }));
    EXPECT_TRUE(efcIsNonresidentRequested(kFixtureNonresident));
    EXPECT_FALSE(efcIsNonresidentRequested(kFixtureMarkedResident)) << "marked resident";
    KvFileWork* work = efcGetNonresident(kFixtureNonresident);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(efcGetNonresident(kFixtureMarkedResident), nullptr);
    const int handle = mgr().StartAtPos(kFixtureNonresident, 0, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_GE(handle, 0) << "a start falls back on the non-resident set";
    // The effect plays from the non-resident package, so it is stopped before the release takes
    // that package away.
    mgr().Reset();
    efcReleaseNonresident();
    EXPECT_EQ(efcGetNonresident(kFixtureNonresident), nullptr);
    EXPECT_FALSE(efcIsNonresidentRequested(kFixtureNonresident));

    // One index at a time, for the death cut-in.
    efcLoadNonresidentOne(kFixtureNonresident);
    ASSERT_TRUE(framesUntil([] { return efcNonresidentIsLoaded() == 1; }));
    EXPECT_NE(efcGetNonresident(kFixtureNonresident), nullptr);
    // A new load while one runs first waits for it.
    efcLoadNonresidentOne(kFixtureNonresident);
    efcReleaseNonresident();
    // The release leaves no load running, so 1 here means that nothing is under way, not that a
    // package is present: the lookup below gives null.
    EXPECT_EQ(efcNonresidentIsLoaded(), 1);
    EXPECT_EQ(efcGetNonresident(kFixtureNonresident), nullptr);

    // The run's stop and the game's end join a load still running, and
    // keep what it loaded.
    dunJoinLoaders();
    // This is taken after a join, so a loader left from before cannot upset the count; the load
    // below adds one thread and the next join takes it away.
    const int threadsBefore = threadLiveCount();
    efcLoadNonresidentOne(kFixtureNonresident);
    EXPECT_EQ(threadLiveCount(), threadsBefore + 1);
    dunJoinLoaders();
    EXPECT_EQ(threadLiveCount(), threadsBefore);
    EXPECT_EQ(efcNonresidentIsLoaded(), 1);
    EXPECT_NE(efcGetNonresident(kFixtureNonresident), nullptr);
    efcReleaseNonresident();
}

TEST_F(EffectsFrameTest, ThePortsEffectsReachTheEffectManager)
{
    CHR_BASE chr;
    chr.position[0] = 1.0f;
    chr.position[2] = 2.0f;
    chr.facing = 0.25f;
    PresentationPort& port = gamePresentation();
    // After Reset the three starts take slots 0, 1 and 2 in this order, which the checks below
    // rely on.
    port.efcStartOnChr(kFixtureLong, &chr);
    port.efcStartAtCell(kFixtureLong, 3, 4);
    port.efcStartAtPos(kFixtureLong, 5.0f, 1.0f, 6.0f, 2.0f);
    EXPECT_FLOAT_EQ(mgr().slots[0].control.position[2], 2.0f);
    EXPECT_FLOAT_EQ(mgr().slots[0].control.rotation[1], 0.25f);
    EXPECT_FLOAT_EQ(mgr().slots[1].control.position[0], 3.5f) << "the cell's centre";
    EXPECT_FLOAT_EQ(mgr().slots[2].control.scale[1], 2.0f);
    port.efcPlayOnChr(kRowHit, &chr);
    port.efcPlayOnChr(0, &chr); // plays nothing
    port.efcRequestOnChr(kRowHit, &chr);
    port.efcRequestAtPos(kRowHit, 1.0f, 0.0f, 1.0f, 0.5f, 3.0f);
    effectFrame();
    EXPECT_EQ(playingSlots(), 6);
    port.efcSetCurrentChr(&chr);
    efcEnableChrEffects(1);
    port.efcRegisterOnCurrentChr(10); // icon 1
    port.efcRegisterOnCurrentChr(10); // not twice
    effectFrame();
    // The second registration of 10 adds nothing: 6 + 1 = 7.
    EXPECT_EQ(playingSlots(), 7);
    // Registering 10 keeps its group handle in the character's handles[1]; -1 there means that
    // none plays, as after the stop.
    const int aura = chr.handles[1];
    ASSERT_GE(aura, 0);
    port.efcStopOnCurrentChr(10);
    EXPECT_EQ(chr.handles[1], -1);
    EXPECT_EQ(playingSlots(), 6);
    // The character lives on this test's stack, so the port must let go of it before the test
    // returns; the switch for character effects is put back for the tests that follow.
    port.efcSetCurrentChr(nullptr);
    efcEnableChrEffects(0);
}

} // namespace
