// The battle camera's tweens, presets and orbit, the stage sub-sequence on
// missing models, and the card picture cache.
#include <cmath>

#include "BattleFixture.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePictures.h"
#include "GameLayer/cards/battle/BattleStage.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "SystemLayer/highend/mgs/JointSystem.h"

namespace battletest {
namespace {

// Checks the battle camera on the live camera record: each test starts a battle, sets tweens
// through a setter or preset, steps them with batUpdateCamera and reads targets and current values
// back. The two helpers look the record up by tween index at every call, so they show the state
// after the latest update. The last two tests leave the camera and cover the stage loading procs
// and the picture cache.
class BattleCameraTest : public BattleTest {
protected:
    static const CameraTween& tween(int i) { return batGetCameraData()->tweens[i]; }
    static float current(int i) { return tween(i).current; }
};

TEST_F(BattleCameraTest, TweensEaseToTheirTargetsAndStop)
{
    startBattle();
    batResetCamera();
    EXPECT_EQ(current(kCameraEyeZ), 7.5f);
    EXPECT_EQ(current(kCameraZoom), 1.5f);
    // Applied at once: the KV system gets the unzoomed eye; the scene eye lies
    // zoom times as far from the look-at point, (0, 6, 11.25).
    const float* kv = jsGetCameraPosition();
    // kv is fetched once and read again after later updates, so it must point at the KV system's
    // own storage and not at a snapshot.
    EXPECT_FLOAT_EQ(kv[1], 4.0f);
    EXPECT_FLOAT_EQ(kv[2], 7.5f);
    // Both angles come from the vector from eye to look-at point, here (0, -4, -7.5): elevation
    // sets its drop against the horizontal distance, about -28 degrees, and heading takes x before
    // z, which gives pi for an eye straight out on +z.
    EXPECT_FLOAT_EQ(batGetCameraData()->elevation, std::atan2(-4.0f, 7.5f));
    EXPECT_FLOAT_EQ(batGetCameraData()->heading, std::atan2(0.0f, -7.5f));
    EXPECT_TRUE(batIsCameraIdle());

    batSetCameraEyeY(8.0f, 40, kCameraEaseOut);
    batSetCameraZoom(0.0f, 0, 0);
    EXPECT_EQ(current(kCameraZoom), 0.02f) << "a zoom of 0 or less becomes 0.02";
    // The floor also applies to the target of a timed move. The zoom already stands at 0.02, so
    // this tween runs its 10 frames without changing the value.
    batSetCameraZoom(-3.0f, 10, kCameraEaseIn);
    EXPECT_EQ(tween(kCameraZoom).target, 0.02f);
    for (int frame = 1; frame <= 20; ++frame)
        batUpdateCamera();
    EXPECT_FLOAT_EQ(current(kCameraEyeY), easeValue(4.0f, 8.0f, 20.0f, 40.0f, 2)) << "eased out";
    EXPECT_EQ(current(kCameraZoom), 0.02f);
    // After 20 updates the 10-frame zoom has ended and only the 40-frame eye height still runs.
    EXPECT_EQ(batGetCameraData()->runningTweens, 1u);
    EXPECT_FALSE(batIsCameraIdle());
    for (int frame = 21; frame <= 40; ++frame)
        batUpdateCamera();
    // The comparison is exact on purpose: the last frame must land on the target itself, with no
    // rounding left over from the easing.
    EXPECT_EQ(current(kCameraEyeY), 8.0f);
    EXPECT_EQ(tween(kCameraEyeY).flags, 0u);
    EXPECT_TRUE(batIsCameraIdle());

    // With every tween stopped the camera is not applied again.
    kvSetCameraPosition(9.0f, 9.0f, 9.0f);
    // The position was moved behind the camera's back. If an idle update applied the tweens again,
    // kv[0] would return to the eye's own x of 0.
    batUpdateCamera();
    EXPECT_EQ(kv[0], 9.0f);
    EXPECT_EQ(batGetCameraData()->runningTweens, 0u);

    // A half frame factor takes twice the frames.
    TestClock::factor = 0.5f;
    batSetCameraEyeX(1.0f, 4, 0);
    for (int frame = 1; frame <= 4; ++frame)
        batUpdateCamera();
    // Four updates at factor 0.5 advance two of the four frames: 0 + 1 x 2/4 = 0.5.
    EXPECT_FLOAT_EQ(current(kCameraEyeX), 0.5f) << "linear";
    batDeleteMainData();
    EXPECT_TRUE(batIsCameraIdle()) << "without a battle";
    batUpdateCamera();
}

TEST_F(BattleCameraTest, PresetsAndThePendingDefault)
{
    startBattle();
    batResetCamera();
    batCameraDefault(40);
    EXPECT_EQ(tween(kCameraEyeZ).target, 5.5f);
    EXPECT_EQ(tween(kCameraZoom).duration, 40u);
    EXPECT_EQ(tween(kCameraZoom).flags, kCameraRunning | kCameraEaseOut);
    EXPECT_NE(batGetCameraData()->flags & kCameraPresetPending, 0u);
    // A single tween can still be set while a preset is pending. This value differs from the
    // default's own zoom of 1, so a second default that got through would show.
    batSetCameraZoom(2.0f, 0, 0);
    batCameraDefault(40);
    EXPECT_EQ(tween(kCameraZoom).target, 2.0f) << "a pending preset: the default changes nothing";
    for (int frame = 0; frame < 40; ++frame)
        batUpdateCamera();
    EXPECT_TRUE(batIsCameraIdle());
    EXPECT_EQ(batGetCameraData()->flags & kCameraPresetPending, 0u) << "cleared once idle";
    // Accepted only because the 40 updates above brought the camera to rest and so cleared the
    // pending bit. With 0 frames nothing is left running, and the bit is not left set either.
    batCameraDefault(0);
    EXPECT_EQ(current(kCameraZoom), 1.0f) << "0 frames: at once";
    EXPECT_EQ(batGetCameraData()->flags & kCameraPresetPending, 0u);

    batCameraHome(30);
    EXPECT_EQ(tween(kCameraEyeY).target, 5.0f);
    // Height eases in while depth eases out, so the two axes progress at different rates and the
    // eye does not travel in a straight line.
    EXPECT_EQ(tween(kCameraEyeY).flags, kCameraRunning | kCameraEaseIn);
    EXPECT_EQ(tween(kCameraEyeZ).flags, kCameraRunning | kCameraEaseOut);
    EXPECT_EQ(tween(kCameraEyeZ).target, 0.5f);

    // The play event's unit, seen from the side of the player whose turn it is.
    BattleUnit* unit = placeUnit(1, kFire1, 1, 2); // combined (5, 2)
    batSetPlayEvent(kPlayEventPlaced, unit, nullptr);
    // The tweens are retargeted although those of the home move are still marked running; no
    // update has been made in between.
    batCameraToEventUnitClose();
    // Player 1's column 1 is combined column 6 - 1 = 5. The expected point fits a cell pitch of
    // 1.1875 measured from column 3, row 1: x = (5 - 3) x 1.1875 = 2.375 and z = (2 - 1) x 1.1875.
    EXPECT_FLOAT_EQ(tween(kCameraLookX).target, 2.375f);
    EXPECT_FLOAT_EQ(tween(kCameraLookY).target, 0.5f);
    EXPECT_FLOAT_EQ(tween(kCameraLookZ).target, 1.1875f);
    EXPECT_EQ(tween(kCameraEyeY).target, 3.0f);
    EXPECT_EQ(tween(kCameraZoom).target, 0.5f);
    EXPECT_EQ(tween(kCameraZoom).duration, 40u);
    batSetCurrentPlayer(1);
    batCameraToUnitFromSide(unit);
    // The unit stays the same and belongs to player 1 in both calls; only the current player
    // changes, and with it the sign of the eye's x.
    EXPECT_EQ(tween(kCameraEyeX).target, 5.6f);
    batSetCurrentPlayer(0);
    batCameraToUnitFromSide(unit);
    EXPECT_EQ(tween(kCameraEyeX).target, -5.6f);
}

TEST_F(BattleCameraTest, TheOrbitTurnsTheEyeAboutTheLookAtPoint)
{
    startBattle();
    batCameraDefault(0);
    batSetCameraOrbit(true, 0.25f);
    EXPECT_NE(batGetCameraData()->flags & kCameraOrbitOn, 0u);
    batUpdateCamera();
    // One frame of an 8-frame move toward the eye turned by 4 x 0.25 degrees.
    const float turn = 4.0f * 0.25f * 3.14159f / 180.0f;
    // One degree on a radius of 5.5 gives x of about -0.096 and z of about 5.499. The first of
    // eight frames then moves x by an eighth, to about -0.012.
    EXPECT_NEAR(tween(kCameraEyeX).target, -std::sin(turn) * 5.5f, 2e-3f);
    EXPECT_NEAR(tween(kCameraEyeZ).target, std::cos(turn) * 5.5f, 1e-4f);
    EXPECT_NEAR(current(kCameraEyeX), tween(kCameraEyeX).target / 8.0f, 1e-6f);
    EXPECT_FALSE(batIsCameraIdle()) << "the orbit keeps the camera moving";
    float previous = current(kCameraEyeX);
    for (int frame = 0; frame < 100; ++frame)
        batUpdateCamera();
    EXPECT_LT(current(kCameraEyeX), previous);
    // x and z alone give the radius because the look-at point has both at 0 here. The check
    // catches an orbit that drifts inward or outward over many small steps.
    EXPECT_NEAR(std::hypot(current(kCameraEyeX), current(kCameraEyeZ)), 5.5f, 0.01f) << "on its circle";
    batCameraDefault(40);
    // No update has run since the preset, so the flag and the stored sine must be cleared by the
    // preset call itself.
    EXPECT_EQ(batGetCameraData()->flags & kCameraOrbitOn, 0u) << "a preset stops the orbit";
    EXPECT_EQ(batGetCameraData()->orbitSin, 0.0f);
}

// Missing stage and base files end their loads at once: the sub-sequence
// still resumes its continuation.
std::int32_t stageContinuation(void*) { return 7; }

TEST_F(BattleCameraTest, TheStageSubSequenceResumesWithoutModels)
{
    startBattle();
    batStoreStageNumbers(5, 12);
    batStoreBaseModelNumbers(1, 3, 4);
    std::uint32_t area = 0, variant = 0;
    batGetStageNumbers(&area, &variant);
    EXPECT_EQ(area, 5u);
    EXPECT_EQ(variant, 12u);
    EXPECT_EQ(batGetBaseModelNumbers(1)[1], 4u);
    // Sides are 0 and 1; any other side must answer null, as must a stage model index past the
    // last slot.
    EXPECT_EQ(batGetBaseModelNumbers(2), nullptr);
    EXPECT_EQ(batGetStageModel(16), nullptr);
    char folder[64];
    batFormatStageFolder(folder, sizeof folder, 5, 12);
    // The first number is padded to two digits and the second to three, in both folder formats.
    EXPECT_STREQ(folder, "/MODEL/BG/BATTLE/05_012");
    batFormatBaseFolder(folder, sizeof folder, 3, 4);
    EXPECT_STREQ(folder, "/MODEL/BG/BASE/03_004");

    SysState* state = &batGetPartState()->state;
    batSetNextProc(nullptr, batProcLoadStage);
    batSetReturnProc(nullptr, stageContinuation);
    int frames = 0;
    // The loop ends as soon as the continuation becomes the current state, before it is run. The
    // limit of 10 keeps a load that never finishes from hanging the test.
    while (state->state != stageContinuation && frames < 10) {
        sysStateRun(state, batGetMainData());
        ++frames;
    }
    EXPECT_EQ(frames, 4) << "load, wait, load the bases, wait";
    EXPECT_EQ(batGetStageModel(0)->flags, 0u);
    // Release and draw type must both cope with slots that never received a model.
    batReleaseStageModels();
    batSetStageDrawType(false);
}

TEST_F(BattleCameraTest, ThePictureCacheHoldsEachCardOnceUpToEighty)
{
    startBattle();
    // Deck 0 gets ids 1000 to 1039 and deck 1 gets 1010 to 1049, so 1010 to 1039 occur in both: 40
    // + 40 - 30 = 50 entries.
    for (std::uint32_t i = 0; i < 40; ++i) {
        const BattleCardEntry a{1000 + i, 0, 0};
        const BattleCardEntry b{1010 + i, 0, 0};
        batAddCard(batGetDeck0(), &a);
        batAddCard(batGetDeck1(), &b);
    }
    batBuildPictureCache();
    BattlePictureCache* cache = batGetPictureCache();
    ASSERT_EQ(cache->count, 50u) << "30 ids shared";
    EXPECT_EQ(cache->entries[0].cardId, 1000u);
    EXPECT_EQ(cache->entries[39].cardId, 1039u);
    EXPECT_EQ(cache->entries[40].cardId, 1040u) << "player 1's new cards follow in their order";
    EXPECT_EQ(cache->entries[0].small, nullptr) << "nothing loads at build";

    // A card in neither deck: appended; its picture has no file here and stays null.
    BattlePictureEntry* fire = batFindPicture(100001);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(cache->count, 51u);
    EXPECT_EQ(fire->card, dbGetCardRootData(kFire1));
    EXPECT_EQ(fire->small, nullptr);
    // A second search must return the same entry and leave the count alone; otherwise repeated
    // lookups would fill the cache.
    EXPECT_EQ(batFindPicture(100001), fire);
    EXPECT_EQ(cache->count, 51u);
    EXPECT_EQ(batFindPicture(0), nullptr);
    EXPECT_FALSE(batLoadPicture(fire));
    // Each new id adds one entry, so 29 ids from 2000 on take the count from 51 to 80. The ASSERT
    // leaves the loop if a search fails, since the count would then stop rising.
    for (std::uint32_t id = 2000; cache->count < 80; ++id)
        ASSERT_NE(batFindPicture(id), nullptr);
    EXPECT_EQ(batFindPicture(9999), nullptr) << "full";
    EXPECT_EQ(batAddPicture(9999), nullptr);
    EXPECT_EQ(cache->count, 80u);

    // A big picture that fails to load must leave its slot both free and settled, so that nothing
    // waits for it.
    EXPECT_FALSE(batLoadBigPicture(dbGetCardRootData(kFire1)));
    EXPECT_TRUE(batIsBigPictureFree());
    EXPECT_TRUE(batIsBigPictureSettled());
    EXPECT_EQ(batGetBattleSheet(), nullptr);
    batReleasePictureCache();
    EXPECT_EQ(cache->count, 0u);
}

} // namespace
} // namespace battletest
