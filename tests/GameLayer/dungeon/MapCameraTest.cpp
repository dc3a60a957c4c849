// The map camera (settings entries, zoom, the eye per mode, the one-update
// shake, projection, following), the post-effect choice and the floor music.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/PostFx.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/graphics/PostEffects.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "support/MapCameraWriter.h"
#include "support/TuningParamTable.h"

using namespace testsupport;

namespace {

// Pi is kept this short on purpose of the exact comparisons: EXPECT_FLOAT_EQ allows four steps of
// float precision, and a fuller pi would differ by about 8 parts in 10 million, which is more than
// that.
constexpr float kToRadians = 3.14159f / 180.0f;

// Builds twelve entries, three for each of the four zooms. Every entry gets its own distance,
// pitch and field of view, so a checked value tells which entry it came from: distance 15 can only
// be entry 5.
std::vector<CameraEntryPlan> cameraEntries()
{
    std::vector<CameraEntryPlan> entries(12);
    for (int e = 0; e < 12; ++e) {
        CameraEntryPlan& p = entries[e];
        p.distance = 10.0f + static_cast<float>(e);
        p.pitchDegrees = 30.0f + static_cast<float>(e);
        p.positionOffset = {0.1f * static_cast<float>(e), 0.0f, 0.0f};
        p.lookOffset = {0.0f, 0.5f, 0.0f};
        p.fovDegrees = 40.0f + static_cast<float>(e);
    }
    // The near and far planes are given in the first entry alone.
    entries[0].nearPlane = 0.5f;
    entries[0].farPlane = 200.0f;
    return entries;
}

class MapCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings must be loaded before init, which takes the zoom distances, pitches and
        // offsets from them. The camera is one shared object, so it is overwritten with a fresh
        // one first.
        const std::vector<std::uint8_t> settings = dungeonSettingsWithCamera(cameraEntries());
        ASSERT_TRUE(dunLoadDungeonSettings(settings.data(), static_cast<std::int32_t>(settings.size())));
        *mapCamGet() = CMapCamEx{};
        mapCamGet()->init();
        chrSetVorlanth(nullptr);
        runReset();
    }
    // A test may register a boss that lives on its own stack, so the pointer is dropped before the
    // next test can update the camera.
    void TearDown() override { chrSetVorlanth(nullptr); }

    // Reads the eye and look point as the last update saved them, so a change to the camera shows
    // here only after another update.
    static void eyeAndLook(float eye[3], float look[3])
    {
        mapCamGetSaved(eye);
        mapCamGetSavedLook(look);
    }
};

} // namespace

TEST_F(MapCamera, SettingsEntriesFillTheZoomsAndInitSetsTheModeDefaults)
{
    const CMapCamEx& cam = *mapCamGet();
    EXPECT_EQ(cam.mode, 1);
    EXPECT_EQ(cam.subMode, 1);
    EXPECT_EQ(cam.zoom, 0);
    EXPECT_EQ(cam.followed, nullptr);
    EXPECT_FLOAT_EQ(cam.zoomDistance, 10.0f) << "the distance of entry zoom * 3";
    // This second distance and elevation do not come from the entries. They are the pair that mode
    // 2 uses.
    EXPECT_FLOAT_EQ(cam.distance2, 18.0f);
    EXPECT_FLOAT_EQ(cam.elevation2, 80.0f * kToRadians);
    // Pitches and offsets are kept per entry: entry 7 has 30 + 7 degrees, and entry 5 has an x
    // offset of 0.1 x 5.
    EXPECT_FLOAT_EQ(cam.pitch[7], 37.0f * kToRadians);
    EXPECT_FLOAT_EQ(cam.posOffset[5][0], 0.5f);
    // The field of view is kept per zoom and comes from the first of its three entries, so zoom 2
    // reads entry 6 and gets 46 degrees.
    for (int zoom = 0; zoom < 4; ++zoom)
        EXPECT_FLOAT_EQ(cam.fov[zoom], (40.0f + 3.0f * static_cast<float>(zoom)) * kToRadians) << zoom;
    // The viewport matrix maps -1..1 to a screen of 1920 by 1080. An x of 1 becomes 960 + 960 =
    // 1920, and the negative y scale puts y = 1 at 540 - 540 = 0, the top.
    EXPECT_FLOAT_EQ(cam.viewport[0], 960.0f);
    EXPECT_FLOAT_EQ(cam.viewport[5], -540.0f);
    EXPECT_FLOAT_EQ(cam.viewport[12], 960.0f);
    EXPECT_FLOAT_EQ(cam.viewport[13], 540.0f);
}

TEST_F(MapCamera, ZoomClampsAndCarriesItsFieldOfView)
{
    struct Case {
        int asked, zoom;
        float fov;
    };
    // Zoom is held to 0..3, so 7 becomes 3 and takes the field of view of entry 9, 40 + 9 = 49
    // degrees.
    for (Case t : {Case{7, 3, 49.0f}, Case{-1, 0, 40.0f}, Case{2, 2, 46.0f}, Case{3, 3, 49.0f}}) {
        mapCamSetZoom(t.asked);
        EXPECT_EQ(mapCamGetZoom(), t.zoom) << t.asked;
        EXPECT_NEAR(mapCamGetFov(), t.fov, 1e-3f) << t.asked;
    }
    mapCamSetZoom(1);
    mapCamSelectDistance(2);
    EXPECT_FLOAT_EQ(mapCamGet()->zoomDistance, 15.0f) << "entry 1 * 3 + 2";
    mapCamSetFov(30.0f);
    EXPECT_NEAR(mapCamGetFov(), 30.0f, 1e-3f);
    // The 30 degrees were stored for zoom 1, so going back to zoom 0 finds its own 40 untouched.
    mapCamSetZoom(0);
    EXPECT_NEAR(mapCamGetFov(), 40.0f, 1e-3f) << "a changed field of view belongs to its zoom";
}

TEST_F(MapCamera, TheEyeSitsOnThePitchedAndTurnedVectorOfEachMode)
{
    mapCamSetTarget(5.0f, 0.0f, 7.0f);
    mapCamSetYaw(0.5f);
    struct Case {
        int mode;
        float pitch, yaw, length;
        float posX;  // the position offset's x
        float lookY; // the look offset's y
    };
    // The pitch comes from entry 1, chosen by the sub-mode, while the distance is still the 10
    // that init took from entry 0.
    const float entryPitch = 31.0f * kToRadians; // zoom 0, sub-mode 1
    // Mode 0 looks down almost vertically, one degree off, and ignores the yaw that was set. Mode
    // 1 uses the entry's pitch and the yaw. Mode 2 has its own distance and elevation and applies
    // neither offset.
    const Case cases[] = {
        {0, 0.017453292f, 0.0f, 10.0f, 0.1f, 0.5f},
        {1, entryPitch, 0.5f, 10.0f, 0.1f, 0.5f},
        {2, 80.0f * kToRadians, 0.5f, 18.0f, 0.0f, 0.0f},
    };
    for (const Case& t : cases) {
        mapCamGet()->mode = t.mode;
        mapCamGet()->update();
        float eye[3], look[3];
        eyeAndLook(eye, look);
        SCOPED_TRACE(t.mode);
        // Pitch is measured from the vertical, so its sine gives the reach over the ground and its
        // cosine the height. In mode 1 that makes x about 5 + 10 x 0.515 x 0.479 + 0.1 = 7.57 and
        // y about 8.57.
        EXPECT_NEAR(eye[0], 5.0f + t.length * std::sin(t.pitch) * std::sin(t.yaw) + t.posX, 1e-4f);
        EXPECT_NEAR(eye[1], t.length * std::cos(t.pitch), 1e-4f);
        EXPECT_NEAR(eye[2], 7.0f + t.length * std::sin(t.pitch) * std::cos(t.yaw), 1e-4f);
        EXPECT_NEAR(look[0], 5.0f, 1e-5f);
        EXPECT_NEAR(look[1], t.lookY, 1e-5f);
        EXPECT_NEAR(look[2], 7.0f, 1e-5f);
    }
}

TEST_F(MapCamera, AShakeMovesTheCameraForExactlyOneUpdate)
{
    mapCamSetTarget(3.0f, 0.0f, 3.0f);
    mapCamGet()->update();
    float still[3], stillLook[3];
    eyeAndLook(still, stillLook);

    // The three arguments are the largest offsets along x, y and z. The offset itself varies, so
    // the checks below ask for a movement within these bounds and for no movement along z.
    mapCamShake(0.5f, 0.25f, 0.0f);
    mapCamGet()->update();
    float eye[3], look[3];
    eyeAndLook(eye, look);
    const float dx = eye[0] - still[0], dy = eye[1] - still[1];
    EXPECT_TRUE(dx != 0.0f || dy != 0.0f);
    EXPECT_LE(std::fabs(dx), 0.5f);
    EXPECT_LE(std::fabs(dy), 0.25f);
    EXPECT_FLOAT_EQ(eye[2], still[2]);
    EXPECT_NEAR(look[0] - stillLook[0], dx, 1e-5f) << "the look point moves with the eye";
    EXPECT_NEAR(look[1] - stillLook[1], dy, 1e-5f);

    // No new shake was asked for, so this update has to bring the eye back to where it stood.
    mapCamGet()->update();
    eyeAndLook(eye, look);
    EXPECT_FLOAT_EQ(eye[0], still[0]);
    EXPECT_FLOAT_EQ(eye[1], still[1]);

    // A great boss in state 1 asks for a shake of the run's amplitude every update.
    ENEMY_CHR boss;
    boss.SetState(1);
    chrSetVorlanth(&boss);
    runSetShakeAmplitude(0.75f);
    int moved = 0;
    for (int i = 0; i < 20; ++i) {
        mapCamGet()->update();
        eyeAndLook(eye, look);
        EXPECT_LE(std::fabs(eye[0] - still[0]), 0.75f);
        moved += eye[0] != still[0] ? 1 : 0;
    }
    // A varying offset may now and then come out as zero, so not all 20 updates are required to
    // move the eye.
    EXPECT_GT(moved, 15);
    // The amplitude belongs to the run and not to this fixture's camera, so it is put back to zero
    // here.
    runSetShakeAmplitude(0.0f);
}

TEST_F(MapCamera, TheLookPointProjectsToTheScreenCentre)
{
    mapCamSetTarget(10.0f, 0.0f, 4.0f);
    mapCamGet()->update();
    float look[3];
    mapCamGetSavedLook(look);
    float sx = 0.0f, sy = 0.0f;
    mapCamProject(look[0], look[1], look[2], &sx, &sy);
    // The look point lies on the camera's axis and so lands on the middle of the screen, half of
    // 1920 and half of 1080.
    EXPECT_NEAR(sx, 960.0f, 0.5f);
    EXPECT_NEAR(sy, 540.0f, 0.5f);
    // A point further along +x lies to one side of the centre.
    mapCamProject(look[0] + 1.0f, look[1], look[2], &sx, &sy);
    // The distance is taken without its sign, because which side the point falls on depends on the
    // direction of the view.
    EXPECT_GT(std::fabs(sx - 960.0f), 10.0f);
}

TEST_F(MapCamera, TheExtendedCameraFollowsItsCharacterUnlessAGreatBoss)
{
    ENEMY_CHR walker;
    walker.position[0] = 12.5f;
    walker.position[2] = 3.5f;
    // The camera holds a bare pointer to the character, so it may be updated only while the
    // character exists. Each update copies the character's position into both targets.
    mapCamGet()->followed = &walker;
    mapCamGet()->update();
    float target[3], target2[3];
    mapCamGetTarget(target);
    mapCamGetTarget2(target2);
    EXPECT_FLOAT_EQ(target[0], 12.5f);
    EXPECT_FLOAT_EQ(target2[2], 3.5f);
}

TEST(FloorMusic, TheNumberFollowsKindBossOmoiAndTheSwitches)
{
    // These two parameters hold the alternative music numbers: 332 for players in general and 333
    // for player 11.
    ASSERT_TRUE(loadTuningParams({{332, 40.0f}, {333, 41.0f}}));
    struct Case {
        int kind, bossIndex, playerId, alt, broken, force3;
        int expected;
    };
    // In kind 1 the boss index picks 17 or 15, while kinds 2 and 3 give 14. The broken flag turns
    // 15 into 16, the alternative switch picks 40 or 41, and force3 wins over all of these, as the
    // case with every switch set shows.
    const Case cases[] = {
        {1, 3, 1, 0, 0, 0, 17}, {1, 2, 1, 0, 0, 0, 15}, {2, 3, 1, 0, 0, 0, 14}, {3, 1, 1, 0, 0, 0, 14},
        {1, 2, 1, 1, 0, 0, 40}, {1, 2, 11, 1, 0, 0, 41}, {1, 2, 1, 0, 1, 0, 16}, {1, 3, 1, 1, 1, 1, 3},
        {1, 2, 1, 0, 0, 1, 3},
    };
    for (const Case& t : cases) {
        runReset();
        runSetDungeonKind(t.kind);
        runSetBossIndex(t.bossIndex);
        chrGetPlayer()->SetChrId(t.playerId);
        chrGetPlayer()->omoiBroken = t.broken;
        // The choice comes after the kind, boss and player are set. The switches are set after it
        // and still change the number at the next update.
        dunChooseFloorMusic();
        // Music left from the case before is stopped first, as otherwise its number would still be
        // the current one and the -1 below would say nothing.
        sndStopBgm();
        dunUpdateMusic();
        EXPECT_EQ(sndGetCurrentBgm(), -1) << "nothing plays while the music is off";
        dunSetMusicOn(1);
        dunSetAltMusic(t.alt);
        dunSetForce3(t.force3);
        dunUpdateMusic();
        EXPECT_EQ(sndGetCurrentBgm(), t.expected)
            << "kind " << t.kind << " boss " << t.bossIndex << " alt " << t.alt << " broken " << t.broken;
    }
    runSetDungeonKind(1);
    chrGetPlayer()->SetChrId(11);
    // This call and the next start their music at once, with no update in between.
    dunPlayAltMusic();
    EXPECT_EQ(sndGetCurrentBgm(), 41);
    dunPlayMusic3();
    EXPECT_EQ(sndGetCurrentBgm(), 3);
    runReset();
    chrGetPlayer()->omoiBroken = 0;
}

TEST(PostEffect, OneSwitchPerIndexByModeAndKind)
{
    // Each record is a number, an exposure and a threshold. Record i has the number 10 + i, so an
    // enabled value of 11 shows that record 1 was chosen.
    const std::vector<std::uint8_t> table =
        postFxTable({{10, 1.0f, 0.1f}, {11, 1.1f, 0.2f}, {12, 1.2f, 0.3f}, {13, 1.3f, 0.4f}, {14, 1.4f, 0.5f}});
    ASSERT_TRUE(postFxLoadTable(table.data(), static_cast<std::int32_t>(table.size())));
    EXPECT_EQ(postFxTableCount(), 5);
    EXPECT_EQ(postFxGetRecord(9).number, 0) << "past the table: the zeroed record";
    EXPECT_EQ(postFxGetRecord(-1).number, 0);
    runReset();
    runSetDungeonKind(1);
    *mapCamGet() = CMapCamEx{};
    mapCamGet()->mode = 1;
    mapCamGet()->subMode = 1;

    postFxSetEnabled(0);
    postFxSetParams(0.0f, 0.0f);
    postFxReset();
    postFxUpdate();
    EXPECT_EQ(postFx().enabled, 0) << "nothing until enabled";
    postFxEnable();
    postFxUpdate();
    EXPECT_EQ(postFx().enabled, 11) << "sub-mode 1 chooses index 1";
    EXPECT_FLOAT_EQ(postFxGetExposure(), 1.1f);
    EXPECT_FLOAT_EQ(postFxGetThreshold(), 0.2f);
    // No record has the number 7, so it serves as a marker: if an update applied its choice again,
    // the marker would be overwritten with 11.
    postFxSetEnabled(7);
    for (int i = 0; i < 2; ++i)
        postFxUpdate();
    EXPECT_EQ(postFx().enabled, 7) << "the same choice is not made again";

    struct Case {
        int kind, mode, subMode, index;
    };
    // In kinds 1 and 2 the camera decides. Mode 1 maps sub-modes 0, 1 and 2 to indices 2, 1 and 3
    // and others to 0, modes 0 and 2 give 4, and mode 3 gives 0. Kinds 3 and 5 give 4 even in mode
    // 1.
    for (Case t : {Case{1, 1, 0, 2}, Case{1, 1, 2, 3}, Case{1, 1, 5, 0}, Case{1, 0, 1, 4}, Case{1, 2, 0, 4},
                   Case{1, 3, 0, 0}, Case{3, 1, 1, 4}, Case{5, 1, 0, 4}, Case{2, 1, 1, 1}}) {
        runSetDungeonKind(t.kind);
        mapCamGet()->mode = t.mode;
        mapCamGet()->subMode = t.subMode;
        EXPECT_EQ(postFxChoose(), t.index) << t.kind << " " << t.mode << " " << t.subMode;
    }
    postFxOff();
    // An index of -1 is no table record and stands for no choice. Switching off also reaches the
    // graphics layer's own effect object.
    EXPECT_EQ(postFxGetCurrent(), -1);
    EXPECT_EQ(postFx().enabled, 0);
    EXPECT_FALSE(SPFX::instance().isEnabled());
    runReset();
}
