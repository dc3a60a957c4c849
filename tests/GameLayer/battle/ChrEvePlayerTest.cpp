// The sequence player in the dungeon's frames: start-up and step timing,
// the order of commands within a step, skips, the sequence camera and its
// return, sound banks, fades, post-effect values and the effect preload.
#include "ChrEveTestSupport.h"

#include <cstring>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/PostFx.h"
#include "support/EffectFixtures.h"
#include "SystemLayer/graphics/PostEffects.h"
#include "SystemLayer/window/Fade.h"

using namespace chrevetest;

namespace {

// Both helpers drive whole dungeon frames while the player's state is 0, which means running; 1
// means ended. The limits keep a sequence that never ends from hanging the test, and runToEnd then
// returns the limit itself.
class ChrEvePlay : public SequenceTest {
protected:
    // Runs display frames until the sequence has ended; the frames it took.
    int runToEnd(int limit = 2000)
    {
        int frames = 0;
        while (chrEveGetState(chrEveGetPlayer()) == 0 && frames < limit) {
            dungeonFrame();
            ++frames;
        }
        return frames;
    }
    // The display frame (counted from the start) at which each sound played.
    std::vector<int> soundFrames(int limit = 200)
    {
        std::vector<int> at;
        // Only entries added since the previous frame are stamped. port.effects must be empty when
        // counting begins, or sounds of an earlier sequence would all be stamped with frame 1.
        std::size_t heard = 0;
        for (int frame = 1; frame <= limit && chrEveGetState(chrEveGetPlayer()) == 0; ++frame) {
            dungeonFrame();
            for (; heard < port.effects.size(); ++heard)
                at.push_back(frame);
        }
        return at;
    }
};

// A skill table whose record `id` has category byte +160 set to category.
std::vector<std::uint8_t> skillTableWith(int id, int category)
{
    // The table has to reach through record id, so it holds id + 1 records; all the others keep
    // category 0.
    std::vector<std::uint8_t> table(static_cast<std::size_t>(id + 1) * SkillRecord::kSize, 0);
    table[static_cast<std::size_t>(id) * SkillRecord::kSize + 160] = static_cast<std::uint8_t>(category);
    return table;
}

} // namespace

// A step lasts two display frames. The first sound comes in display frame 5, so the one at
// sequence frame 5 follows 5 * 2 = 10 later, in display frame 15.
TEST_F(ChrEvePlay, FrameZeroRunsAfterStartUpAndFrameFiveTenDisplayFramesLater)
{
    startSequence({command(0, 94, {1}), command(5, 94, {2}), command(5, 0)});
    const std::vector<int> at = soundFrames();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], 5) << "start-up takes the preload, the sound-bank check and the first step";
    EXPECT_EQ(at[1] - at[0], 10) << "five steps of two display frames";
    EXPECT_EQ(chrEveGetState(chrEveGetPlayer()), 1);
    // The player lets go of the command list at the end, so the caller's storage is no longer
    // needed after that.
    EXPECT_EQ(chrEveGetPlayer()->commands, nullptr);

    // Declared sound banks add one step of delay.
    port.effects.clear();
    // One more step is two more display frames, which moves the first sound from 5 to 7.
    startSequence({command(0, 95, {1}), command(0, 94, {1}), command(1, 0)});
    EXPECT_EQ(soundFrames(), std::vector<int>{7});
}

TEST_F(ChrEvePlay, CommandsOfOneStepRunInFileOrderAndAYieldDelaysTheRest)
{
    // Opcode 1 is the yield. Sounds 1 and 2 share a step, and 3 waits for the next one. Sound 5
    // asks for frame 1 but stands behind the command for frame 3, so it is already due when the
    // player reaches it and runs in the same step as sound 4.
    startSequence({command(0, 94, {1}), command(0, 94, {2}), command(0, 1), command(0, 94, {3}),
                   command(3, 94, {4}), command(1, 94, {5}), command(3, 0)});
    const std::vector<int> at = soundFrames();
    EXPECT_EQ(port.effects, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_EQ(at.size(), 5u);
    EXPECT_EQ(at[1], at[0]);
    EXPECT_EQ(at[2], at[0] + 2) << "the yield holds the third sound to the next step";
    EXPECT_EQ(at[4], at[3]) << "a smaller frame after a larger one runs with it";
}

// A skip counts from its own position: at index 0 a skip of 3 lands on index 3, which is sound 3.
// Values below 1 move on by one command, as otherwise the player would stay on the skip for good.
TEST_F(ChrEvePlay, SkipsJumpForwardAndASkipBelowOneStillMoves)
{
    struct Case {
        float skip;
        std::vector<int> heard;
    };
    for (const Case& t : {Case{3, {3}}, Case{1, {1, 2, 3}}, Case{0, {1, 2, 3}}, Case{-5, {1, 2, 3}}}) {
        port.effects.clear();
        startSequence({command(0, 105, {t.skip}), command(0, 94, {1}), command(0, 94, {2}), command(0, 94, {3}),
                       command(0, 0)});
        EXPECT_LT(runToEnd(), 100) << t.skip;
        EXPECT_EQ(port.effects, t.heard) << "skip " << t.skip;
    }
    // A skip past the data ends the sequence as its end command would.
    port.effects.clear();
    // Fifty commands ahead lies far behind the three that exist, so the player has to notice the
    // end of the data by the command count.
    startSequence({command(0, 106, {50}), command(0, 94, {1}), command(0, 0)});
    EXPECT_LT(runToEnd(), 100);
    EXPECT_TRUE(port.effects.empty());
    EXPECT_EQ(port.markerSwitches.back(), 1) << "the end ran";
}

TEST_F(ChrEvePlay, ADurationZeroLookAtLandsInTheFrameItRuns)
{
    mapCamSetTarget(4.0f, 0.0f, 4.0f);
    startSequence({command(0, 7, {10, 1, 20, 0}), command(2, 0)});
    // Five display frames are the start-up plus the first step, so the command at frame 0 has just
    // run.
    for (int i = 0; i < 5; ++i)
        dungeonFrame();
    float target[3];
    mapCamGetTarget(target);
    EXPECT_FLOAT_EQ(target[0], 10.0f);
    EXPECT_FLOAT_EQ(target[1], 1.0f);
    EXPECT_FLOAT_EQ(target[2], 20.0f);
    EXPECT_EQ(chrEveGetRun().cameraTaken, 1);
    EXPECT_EQ(mapCamGet()->sequenceDriven, 1);

    // A tween of 4 display frames passes through its quarters.
    startSequence({command(0, 7, {0, 0, 0, 4}), command(9, 0)});
    for (int i = 0; i < 5; ++i)
        dungeonFrame();
    // The fifth start-up frame already includes the first quarter, so the list begins at 7.5
    // rather than 10. The second 0 checks that the camera stays there once the tween is over.
    const float expected[] = {7.5f, 5.0f, 2.5f, 0.0f, 0.0f};
    for (float x : expected) {
        mapCamGetTarget(target);
        EXPECT_FLOAT_EQ(target[0], x);
        dungeonFrame();
    }
}

TEST_F(ChrEvePlay, TheFieldOfViewTweenStopsAtNinety)
{
    startSequence({command(0, 24, {120, 4}), command(5, 0)});
    float seen = 0.0f;
    // Five frames of start-up and the four of the tween. The limit is checked in each frame, so an
    // overshoot on the way to the requested 120 would also be seen.
    for (int i = 0; i < 5 + 4; ++i) {
        dungeonFrame();
        seen = mapCamGetFov();
        EXPECT_LE(seen, 90.0001f);
    }
    EXPECT_NEAR(seen, 90.0f, 1e-3f);
}

TEST_F(ChrEvePlay, ASequenceWithoutCameraCommandsLeavesTheCameraUntouched)
{
    // Values unlike those a sequence sets, so that taking the camera, even for a moment, would
    // leave a trace in the comparison.
    mapCamGet()->mode = 1;
    mapCamGet()->zoom = 2;
    mapCamSetTarget(7.0f, 0.0f, 9.0f);
    mapCamSetYaw(0.25f);
    const CMapCamEx before = *mapCamGet();
    startSequence({command(0, 94, {1}), command(3, 0)});
    runToEnd();
    const CMapCamEx& after = *mapCamGet();
    EXPECT_EQ(chrEveGetRun().cameraTaken, 0);
    EXPECT_EQ(after.mode, 1);
    EXPECT_EQ(after.zoom, 2);
    EXPECT_FLOAT_EQ(after.yaw, 0.25f);
    EXPECT_EQ(std::memcmp(after.target, before.target, sizeof before.target), 0);
    EXPECT_EQ(after.sequenceDriven, 0);
}

// Two things keep the camera after the end: a target whose current skill has category 4, or the
// loop asking for it through port.keepCamera. Skill 40 is the one record with category 4; record 0
// has category 0, so in the last case the loop alone decides.
TEST_F(ChrEvePlay, TheCameraReturnsAtTheEndUnlessTheTargetsSkillHasCategoryFour)
{
    const std::vector<std::uint8_t> skills = skillTableWith(40, 4);
    ASSERT_TRUE(skillTable().Load(skills.data(), skills.size()));
    PC_CHR* pc = chrGetPlayer();
    struct Case {
        int skill;
        bool loopKeeps;
        bool kept;
    };
    for (Case t : {Case{40, false, true}, Case{0, false, false}, Case{0, true, true}}) {
        *mapCamGet() = CMapCamEx{};
        // Mode 1 is what the sequence has to save and give back, as it runs the camera in mode 0
        // itself.
        mapCamGet()->mode = 1;
        mapCamSetTarget(1.0f, 0.0f, 1.0f);
        pc->SetCurrentSkill(t.skill);
        port.keepCamera = t.loopKeeps;
        // Actor 100 is the sequence's character; opcode 27 makes it the target.
        startSequence({command(0, 7, {5, 0, 5, 0}), command(0, 27, {100, 3}), command(1, 0)}, pc);
        runToEnd();
        SCOPED_TRACE(testing::Message() << "skill " << t.skill << " loop keeps " << t.loopKeeps);
        EXPECT_EQ(chrEveGetPlayer()->target, pc);
        EXPECT_EQ(chrEveIsCameraKept(chrEveGetPlayer()), t.kept ? 1 : 0);
        EXPECT_EQ(chrEveGetRun().cameraTaken, t.kept ? 1 : 0);
        EXPECT_EQ(mapCamGet()->mode, t.kept ? 0 : 1) << "the sequence's mode 0, or the mode given back";
        float target[3];
        mapCamGetTarget(target);
        EXPECT_FLOAT_EQ(target[0], 5.0f) << "the look-at point stays where the sequence left it";
        // A kept camera is released only by this call. Where the end has already returned it, the
        // call changes nothing and mode 1 stays.
        chrEveRestoreCamera();
        EXPECT_EQ(chrEveGetRun().cameraTaken, 0);
        EXPECT_EQ(mapCamGet()->mode, 1);
    }
    // The player and the skill table outlive this test, so both are put back.
    pc->SetCurrentSkill(0);
    skillTable().Load(nullptr, 0);
}

TEST_F(ChrEvePlay, DeclaredSoundBanksLoadAtTheStartAndAreUnloadedAtTheEnd)
{
    // Opcodes 95 and 99 declare banks and map their numbers differently: 3 becomes bank 31 for 95,
    // and 2 becomes 17 for 99. The numbers 200 and -50 stop at 127 and 16. The repeated 3 loads
    // nothing more, and the 9 behind the end command is not declared.
    startSequence({command(0, 95, {3}), command(0, 99, {2}), command(0, 95, {3}), command(0, 95, {200}),
                   command(0, 99, {-50}), command(0, 96, {3, 7}), command(0, 100, {2, 8}), command(1, 0),
                   command(0, 95, {9})});
    // No frame has run yet, so the banks are requested by the start of the sequence and not by the
    // commands when they execute.
    EXPECT_EQ(port.banksLoaded, (std::vector<int>{31, 17, 127, 16})) << "once each, clamped, up to the end";
    runToEnd();
    // Opcodes 96 and 100 use the same numbering as the declarations, so their cues reach the banks
    // loaded for them.
    EXPECT_EQ(port.cues, (std::vector<std::pair<int, int>>{{31, 7}, {17, 8}}));
    EXPECT_EQ(port.banksUnloaded, port.banksLoaded);
    EXPECT_EQ(port.resyncs, 1) << "the end restarts the frame timer";
}

TEST_F(ChrEvePlay, FadesArePutBackAtTheEndUnlessKept)
{
    fadeResetAll();
    // Opcode 31 gives slot 2 its colour, with 255 becoming 1.0; opcode 32 gives its alpha and the
    // duration of 10.
    startSequence({command(0, 31, {2, 255, 0, 0}), command(0, 32, {2, 255, 10}), command(1, 0)});
    for (int i = 0; i < 5; ++i)
        dungeonFrame();
    const FadeSlot* slot = fadeGetSlot(2);
    ASSERT_NE(slot, nullptr);
    EXPECT_FLOAT_EQ(slot->target[0], 1.0f);
    EXPECT_FLOAT_EQ(slot->target[3], 1.0f);
    EXPECT_EQ(slot->duration, 10);
    runToEnd();
    EXPECT_FLOAT_EQ(slot->target[0], 0.0f);
    EXPECT_FLOAT_EQ(slot->target[3], 0.0f);

    startSequence({command(0, 103), command(0, 31, {3, 0, 0, 255}), command(0, 32, {3, 255, 10}), command(1, 0)});
    runToEnd();
    EXPECT_FLOAT_EQ(fadeGetSlot(3)->target[2], 1.0f) << "opcode 103 keeps the fades for once";
    // The flag is back at 1 after the end, so the next sequence resets its fades again. The fade
    // kept here is cleared by hand below.
    EXPECT_EQ(chrEveGetRun().resetFades, 1);
    fadeResetAll();
}

TEST_F(ChrEvePlay, PostEffectValuesAndTheEffectVolumeAreSavedAndGivenBack)
{
    postFxSetParams(0.7f, 0.2f);
    port.volume = 0.8f;
    // The volume is changed twice on purpose. Only the value before the first change may be saved,
    // or opcode 98 would later give back 0.1 instead of 0.8.
    startSequence({command(0, 28, {3}), command(0, 29, {2.0f, 0.9f}), command(0, 97, {0.1f}), command(0, 97, {0.3f}),
                   command(1, 0)});
    for (int i = 0; i < 5; ++i)
        dungeonFrame();
    EXPECT_FLOAT_EQ(postFxGetExposure(), 2.0f);
    EXPECT_TRUE(SPFX::instance().isEnabled());
    EXPECT_FLOAT_EQ(port.volume, 0.3f);
    runToEnd();
    EXPECT_FLOAT_EQ(postFxGetExposure(), 0.7f);
    EXPECT_FLOAT_EQ(postFxGetThreshold(), 0.2f);
    EXPECT_FLOAT_EQ(SPFX::instance().luminance(), 0.7f) << "the screen effect has the levels back";
    EXPECT_FLOAT_EQ(SPFX::instance().threshold(), 0.2f);
    EXPECT_EQ(postFx().enabled, 3) << "the switch stays";
    // The end of the sequence gives back the levels but not the switch, so the test turns it off
    // itself.
    postFxSetEnabled(0);
    EXPECT_FLOAT_EQ(port.volume, 0.3f) << "the volume stays until opcode 98";
    // The saved volume outlives the sequence that changed it, so a later one can still restore it.
    startSequence({command(0, 98), command(1, 0)});
    runToEnd();
    EXPECT_FLOAT_EQ(port.volume, 0.8f);
}

TEST_F(ChrEvePlay, TheEffectPreloadFollowsSkipsAndAStuckPreloadIsGivenUp)
{
    // Names for indices 0..104, 103 marked resident; their packages are in
    // no archive. These frames do not serve the loader thread, so its load
    // stays stuck until the sequence's end waits for it.
    std::vector<testsupport::NonresidentNamePlan> names(105);
    // Indices 0 to 100 stay without a name. Only 103 carries the resident flag, which excuses it
    // from the preload.
    for (int i = 101; i <= 104; ++i)
        names[static_cast<std::size_t>(i)] = {"n" + std::to_string(i) + ".CL3", static_cast<std::uint16_t>(i == 103)};
    const std::vector<std::uint8_t> bytes = testsupport::nonresidentNamesFile(names);
    ASSERT_TRUE(efcSetNonresidentNames(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    // A short limit on the start-up wait, because this load cannot finish while the frames run.
    chrEveSetStartTimeout(6);
    // The skip at index 1 leads to index 1 + 2 = 3, so 102 is passed over and 103 is looked at but
    // already resident. That leaves 101 and 104 to be requested.
    startSequence({command(0, 44, {0, 0, 101}), command(0, 105, {2}), command(0, 44, {0, 0, 102}),
                   command(0, 44, {0, 0, 103}), command(0, 44, {0, 0, 104}), command(0, 94, {1}), command(0, 0)});
    std::vector<int> requested;
    for (int i = 100; i <= 105; ++i)
        if (efcIsNonresidentRequested(i))
            requested.push_back(i);
    EXPECT_EQ(requested, (std::vector<int>{101, 104}));
    const std::vector<int> at = soundFrames();
    ASSERT_EQ(at.size(), 1u);
    // Without a pending preload the first sound comes in frame 5, so a frame after 12 shows both
    // that start-up waited and that it went on at last.
    EXPECT_GT(at[0], 12) << "start-up waited for the preload";
    EXPECT_EQ(efcNonresidentIsLoaded(), 1) << "the end waited for the load, then released it";
    EXPECT_FALSE(efcIsNonresidentRequested(101));
}
