// Model objects in the frame, compared with expected images: an item icon
// turned by two camera matrices, a field of 700 instances of one model, and
// the player avatar with its weapon on the body's joint, dimmed, with a
// face expression swapped in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Sys3d.h"
#include "ModelSceneFixture.h"
#include "ModelFixtures.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"
#include "support/CompositionWriter.h"

namespace {

using namespace modeltest;

class ModelImageTest : public ModelSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mountAvatarArchive());
        ModelSceneTest::SetUp();
        if (HasFatalFailure())
            return;
    }

    static GptTexture* checker()
    {
        return poolTexture("checker", 2, 2, {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(255, 255, 255)});
    }
};

TEST_F(ModelImageTest, AnItemIconFacesTheCamerasMatrix)
{
    GptTexture* texture = checker();
    ASSERT_NE(texture, nullptr);
    itemIconsInit();
    itemIconGet(0)->iconSetup(texture, 0, 0, 1, 1);
    itemIconGet(0)->setPosition(0, 0, 0);
    CMapMdlBase floorModel; // a map model that reports itself loaded
    mapMdlSet(&floorModel);
    gptSetCameraOrbit(0, 0, 0, 0, 0, 0, 2, kQuarterPi);
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame([] { itemIconsDraw(); }), "GameLayer/model", "item_icon_facing"));
    // A camera turned by 60 degrees about the vertical axis: the icon turns
    // with it, so this camera sees it edge-on as a narrower square.
    // The map camera looks level from (sin 60, 0, cos 60): its right axis
    // is (cos 60, 0, -sin 60).
    const float eye[3] = {std::sin(1.0471976f), 0.0f, std::cos(1.0471976f)};
    m4MakeLookAt(mapCamGet()->view, {eye[0], eye[1], eye[2]}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame([] { itemIconsDraw(); }), "GameLayer/model", "item_icon_turned"));
    m4MakeIdentity(mapCamGet()->view);
    mapMdlSet(nullptr);
    itemIconsInit();
    gptReleaseTexture(texture);
}

TEST_F(ModelImageTest, SevenHundredInstancesOfOneModel)
{
    GptTexture* texture = checker();
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint8_t> image = writeIsm2Model(texturedSquare(0.04f, {"checker.tid"}));
    CMdlInst field;
    ASSERT_EQ(field.init(), 1);
    ASSERT_TRUE(load_3d_modelEx(field.getModelWork(), image.data(), static_cast<std::uint32_t>(image.size()), 1, 1));
    ASSERT_TRUE(modelWorkSetTexture(field.getModelWork(), 0, texture));
    field.resetInstances();
    // 35 columns by 20 rows, each turned a little more than the last.
    for (int i = 0; i < 700; ++i)
        field.addInstance(-3.4f + 0.2f * static_cast<float>(i % 35), -1.9f + 0.2f * static_cast<float>(i / 35), 0,
                          0.01f * static_cast<float>(i));
    ASSERT_EQ(field.instanceCount(), 700);
    field.draw();
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "GameLayer/model", "instances_700"));
    field.release();
    gptReleaseTexture(texture);
}

// The map icons' instances are reset at every floor change and released at
// the dungeon's end: however often reset, an instance's model stands in the
// scene once, and its release takes it out.
TEST_F(ModelImageTest, AnInstanceResetAgainStandsInTheSceneOnceAndItsReleaseTakesItOut)
{
    std::vector<std::uint8_t> image = writeIsm2Model(texturedSquare(0.04f, {}));
    CMdlInst field;
    ASSERT_EQ(field.init(), 1);
    ASSERT_TRUE(load_3d_modelEx(field.getModelWork(), image.data(), static_cast<std::uint32_t>(image.size()), 1, 1));
    // Loaded as the model loader leaves a model it has read.
    field.getModelWork()->flags |= kSys3dStarted | kSys3dComplete;
    CSceneNodeBase* node = field.getModelWork()->obj->node;
    field.resetInstances();
    CSceneNodeBase* scene = node->parent();
    ASSERT_NE(scene, nullptr) << "the reset puts the model in the scene";
    auto inScene = [&] {
        const std::vector<CSceneNodeBase*>& children = scene->children();
        return std::count(children.begin(), children.end(), node);
    };
    field.resetInstances();
    field.resetInstances();
    EXPECT_EQ(inScene(), 1);
    field.release();
    EXPECT_EQ(inScene(), 0);
}

TEST_F(ModelImageTest, AnAvatarWithItsWeaponDimmedWithAnExpression)
{
    compTablesReset();
    const std::vector<std::uint8_t> table =
        compTable({CompTestRecord{}, compRecord("/vorlanth/ModelPC/pc01", "pc01.ism2", {}, {"bend.anm"})});
    ASSERT_TRUE(compLoadTableB(table.data(), static_cast<std::int32_t>(table.size())));
    progSetTripResult(0, 0);
    chrGetPlayer()->chrId = 1;
    CAvatar& avatar = *getPlayerAvatar();
    avatar.reset();
    avatar.selectPartsForCharacter();
    avatar.change(0);
    ASSERT_TRUE(pumpLoadsUntil([&] { return avatar.isLoaded(); }));
    avatar.playMotion(0, 2, 1.0f);
    avatar.assemble(1.0f);
    avatar.setColor(0.5f, 0.5f, 0.5f, 1.0f);
    ASSERT_TRUE(ism2ObjSetFixedFrame(avatar.getModel(0)->object(), true, 15));
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "GameLayer/model", "avatar_dimmed"));
    avatar.setExpression(1, 1);
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "GameLayer/model", "avatar_dimmed_skill_face"));
    avatar.reset();
    compTablesReset();
}

} // namespace
