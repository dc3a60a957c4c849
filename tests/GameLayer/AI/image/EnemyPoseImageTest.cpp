// Enemy models as the enemy procedures pose them each frame, drawn through
// the scene: one enemy as it stands and one moved by its record's model
// offsets, enlarged, turned and highlighted; and the frames of a dying
// enemy's blink.
#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/AI/EnemyProc.h"
#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "ModelSceneFixture.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "support/ChrTableWriters.h"
#include "support/Ism2ModelWriter.h"

namespace {

class EnemyPoseImage : public ModelSceneTest {
protected:
    void SetUp() override
    {
        ModelSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        overlayReset();
        texture_ = quadrantTexture();
        ASSERT_NE(texture_, nullptr);
        // A unit square showing its four quadrants.
        square_ = testsupport::writeIsm2Model(testsupport::texturedSquare(0.5f, {"quadrants.tid"}));
    }
    void TearDown() override
    {
        for (int slot : used_) {
            getCharaModel(slot)->release();
            mapGetChrSlot(slot)->SetActive(0);
            mapGetChrSlot(slot)->modelSlot = -1;
        }
        chrClearTables();
        gptReleaseTexture(texture_);
        ModelSceneTest::TearDown();
    }

    // Status records by character id (id 0 first).
    void records(const std::vector<testsupport::StatusRecordFields>& list)
    {
        status_ = testsupport::statusTable(list);
        ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
    }

    // An enemy in map slot `slot` standing at world (x, 0, 0) with the square
    // as its model, in the scene.
    CHR_BASE& enemy(int slot, int chrId, float x)
    {
        CHR_BASE& e = *mapGetChrSlot(slot);
        e.SetChrId(chrId);
        e.SetObjKind(3);
        e.SetActive(1);
        e.position[0] = x;
        e.position[1] = 0.0f;
        e.position[2] = 0.0f;
        e.modelSlot = static_cast<std::int16_t>(slot);
        CModel& model = *getCharaModel(slot);
        EXPECT_TRUE(load_3d_modelEx(model.getModelWork(), square_.data(), static_cast<std::uint32_t>(square_.size()), 1, 0));
        EXPECT_TRUE(modelWorkSetTexture(model.getModelWork(), 0, texture_));
        model.attach(nullptr, nullptr);
        EXPECT_EQ(model.getAttachState(), 1);
        used_.push_back(slot);
        return e;
    }

    static Ism2Obj* objectOf(const CHR_BASE& e) { return chrGetModel(&e)->object(); }

private:
    GptTexture* texture_ = nullptr;
    std::vector<std::uint8_t> square_;
    std::vector<std::uint8_t> status_;
    std::vector<int> used_;
};

TEST_F(EnemyPoseImage, RecordOffsetsScaleFacingShadowAndHighlight)
{
    std::vector<testsupport::StatusRecordFields> list(12);
    list[11].pairA = 1; // one unit to the right
    list[11].pairB = -2; // two units away from the camera
    records(list);
    CHR_BASE& plain = enemy(0, 10, -1.2f);
    CHR_BASE& marked = enemy(1, 11, 0.0f);
    marked.SetModelScale(1.5f);
    marked.facing = 0.6f;
    plain.SetModelScale(1.0f);
    plain.SetHasShadow(1);
    plain.SetShadowSize(0.5f);
    marked.SetHasShadow(1);
    marked.SetShadowSize(0.75f);
    marked.SetHighlight(1);
    // The overlays' pulse a fifth of the way through its beat: 0.75, the
    // marked enemy drawn in (1, 0.75, 0.75).
    for (int i = 0; i < 12; ++i)
        overlayStepFrame();
    overlayPulse();
    ASSERT_FLOAT_EQ(overlayGetAlpha(), 0.75f);

    blobShadowsReset();
    enemyPoseModel(&plain);
    enemyPoseModel(&marked);
    EXPECT_EQ(marked.GetHighlight(), 0) << "a highlight lasts one frame";
    ASSERT_EQ(blobShadows().layers[0].count, 2);
    const BlobShadow& shadow = *blobShadows().layers[0].shadows[1];
    EXPECT_EQ((std::vector<float>{shadow.x, shadow.y, shadow.z, shadow.size, shadow.alpha}),
              (std::vector<float>{1.0f, 0.0f, -2.0f, 0.75f, 1.0f}))
        << "under the model, not under the cell, at full alpha";
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "GameLayer/AI", "enemy_pose"));

    // Without its shadow, the marked enemy casts none; the next frame is
    // white again.
    marked.SetHasShadow(0);
    blobShadowsReset();
    enemyPoseModel(&marked);
    EXPECT_EQ(blobShadows().used, 0);
}

TEST_F(EnemyPoseImage, AnEnemyTakesTheMotionOfItsLastStateOnlyWhileNoActionSequencePlays)
{
    records(std::vector<testsupport::StatusRecordFields>(11));
    CHR_BASE& e = enemy(0, 10, 0.0f);
    chrSetPrevState(&e, 1); // it has just walked
    e.SetMotion(0);
    chrEveGetPlayer()->ended = 0; // a sequence plays and drives the models
    enemyPoseModel(&e);
    EXPECT_EQ(e.GetMotion(), 0);
    chrEveReset(chrEveGetPlayer());
    enemyPoseModel(&e);
    EXPECT_EQ(e.GetMotion(), 1) << "the walk";
}

TEST_F(EnemyPoseImage, ADyingEnemyBlinksFromItsTenthFrame)
{
    records(std::vector<testsupport::StatusRecordFields>(11));
    CHR_BASE& e = enemy(0, 10, 0.0f);
    e.SetModelScale(2.0f);
    e.SetState(99);
    // Frames 9 to 14 side by side: shown, then hidden on even frames.
    testsupport::Image strip(6 * kWidth, kHeight);
    for (int f = 9; f <= 14; ++f) {
        e.stateTimer = static_cast<std::uint16_t>(f);
        enemyDeathStep(&e);
        enemyPoseModel(&e);
        EXPECT_EQ(ism2ObjGetDrawType(objectOf(e)), f % 2 == 1 ? 1 : 2) << f;
        const testsupport::Image shot = frame();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    strip.pixel((f - 9) * kWidth + x, y)[c] = shot.pixel(x, y)[c];
    }
    EXPECT_EQ(e.IsActive(), 1) << "it goes after frame 15";
    EXPECT_TRUE(testsupport::matchesExpectedImage(strip, "GameLayer/AI", "enemy_death_blink"));
}

} // namespace
