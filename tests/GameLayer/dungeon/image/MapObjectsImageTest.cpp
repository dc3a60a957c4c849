// Map objects as their own updates pose them, drawn through the scene: a
// shrine tinted by its motion number beside a closed gate, which shows, and
// an open one, which does not; and the frames of an object going away.
#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "ModelSceneFixture.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "support/Ism2ModelWriter.h"
#include "support/MapFileWriter.h"

namespace {

class MapObjectsImage : public ModelSceneTest {
protected:
    void SetUp() override
    {
        ModelSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        texture_ = quadrantTexture();
        ASSERT_NE(texture_, nullptr);
        // A unit square showing its four quadrants.
        square_ = testsupport::writeIsm2Model(testsupport::texturedSquare(0.5f, {"quadrants.tid"}));
        // Gates on (1, 0), closed, and (2, 0), open.
        testsupport::MapFilePlan plan = testsupport::asciiMap({"....."});
        plan.at(0, 1).kind = 10;
        plan.at(0, 1).param[1] = 1;
        plan.at(0, 2).kind = 10;
        map_ = testsupport::mapFile(plan);
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(map_.data(), map_.size(), 1.0f));
    }
    void TearDown() override
    {
        for (int slot : used_) {
            getCharaModel(slot)->release();
            *mapGetChrSlot(slot) = CHR_BASE();
        }
        dunMapReset();
        gptReleaseTexture(texture_);
        ModelSceneTest::TearDown();
    }

    // A map object of the kind in map slot `slot` on the cell, standing at
    // world (x, 0, 0) with the square as its model, in the scene.
    CHR_BASE& object(int slot, int kind, int cellX, float x)
    {
        CHR_BASE& obj = *mapGetChrSlot(slot);
        obj = CHR_BASE();
        obj.SetObjKind(kind);
        obj.SetActive(1);
        obj.cellX = static_cast<std::int16_t>(cellX);
        obj.cellZ = 0;
        obj.position[0] = x;
        obj.modelSlot = static_cast<std::int16_t>(slot);
        CModel& model = *getCharaModel(slot);
        EXPECT_TRUE(load_3d_modelEx(model.getModelWork(), square_.data(), static_cast<std::uint32_t>(square_.size()), 1, 0));
        EXPECT_TRUE(modelWorkSetTexture(model.getModelWork(), 0, texture_));
        model.attach(nullptr, nullptr);
        used_.push_back(slot);
        return obj;
    }

    static Ism2Obj* objectOf(const CHR_BASE& obj) { return chrGetModel(&obj)->object(); }

private:
    GptTexture* texture_ = nullptr;
    std::vector<std::uint8_t> square_;
    std::vector<std::uint8_t> map_;
    std::vector<int> used_;
};

TEST_F(MapObjectsImage, AShrineInItsColourAClosedGateAndAnOpenOne)
{
    CHR_BASE& shrine = object(50, 7, 0, -1.2f);
    shrine.SetMotion(1); // (31, 205, 255)
    CHR_BASE& closed = object(51, 8, 1, 0.0f);
    CHR_BASE& open = object(52, 8, 2, 1.2f);
    mapObjKind7Update(&shrine);
    mapObjKind8Update(&closed);
    mapObjKind8Update(&open);
    EXPECT_EQ(ism2ObjGetDrawType(objectOf(closed)), 1);
    EXPECT_EQ(ism2ObjGetDrawType(objectOf(open)), 2);
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "GameLayer/dungeon", "map_objects_shrine_gates"));
}

TEST_F(MapObjectsImage, AnObjectGoingAwayIsDrawnOnOddFramesUntilItLeaves)
{
    struct Case {
        int kind;
        int leavesAt; // the count on the update that takes it off the map
    } const cases[] = {{5, 15}, {7, 30}, {8, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CHR_BASE& obj = object(53, c.kind, 4, 0.0f);
        obj.SetState(99);
        obj.stateTimer = 0;
        for (int count = 0; count <= c.leavesAt; ++count) {
            ASSERT_EQ(obj.stateTimer, count);
            switch (c.kind) {
            case 5: mapObjKind5Update(&obj); break;
            case 7: mapObjKind7Update(&obj); break;
            default: mapObjKind8Update(&obj); break;
            }
            EXPECT_EQ(ism2ObjGetDrawType(objectOf(obj)), count < c.leavesAt && count % 2 == 1 ? 1 : 2) << count;
            EXPECT_EQ(obj.IsActive(), count < c.leavesAt ? 1 : 0) << count;
        }
        getCharaModel(53)->release();
    }
}

} // namespace
