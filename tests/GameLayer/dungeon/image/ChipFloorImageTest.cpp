// A floor drawn by the chip-built map model from map model 1's fixture
// chips: the model loads on its "Load MapMdl" thread, enters the scene and
// places each cell's chips (floor tiles, walls, water with its edge and a
// decoration) for the camera's window. Beside it, the loader of single
// object models on the same fixture archive, and map objects whose models
// are built from the preloaded common model data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/model/ModelFixtures.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/Preload.h"
#include "ModelSceneFixture.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "support/CompositionWriter.h"

namespace {

using namespace modeltest;

class ChipFloorImage : public ModelSceneTest {
protected:
    ChipFloorImage() : ModelSceneTest(160, 90) {}

    void SetUp() override
    {
        ASSERT_TRUE(mountAvatarArchive());
        ModelSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        modelEnableLoaderThreads();
        dunMapReset();
        mapCamWindowReset();
    }
    void TearDown() override
    {
        dunMapReset();
        mapCamWindowReset();
        compTablesReset();
        ModelSceneTest::TearDown();
    }
};

TEST_F(ChipFloorImage, TheChipsOfEachCellAroundTheCamera)
{
    // W wall (chip 20), '.' and ',' the two floor tiles (16, 17), '~' water
    // (19) with its edge on the low-z side (bit 0: chip 6), 'd' a floor
    // tile with the small decoration (45).
    const std::vector<std::string> rows = {"WWWWWW", "W.,~.W", "W,.~,W", "W.,.dW", "WWWWWW"};
    DungeonMap& map = *dunGetMap();
    map.width = 6;
    map.height = 5;
    map.cellSize = 1.0f;
    for (int row = 0; row < map.height; ++row)
        for (int column = 0; column < map.width; ++column) {
            const int i = row * kMapSide + column;
            const char c = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            map.tileShapes[i] = static_cast<std::int8_t>(c == 'W' ? 20 : c == ',' ? 17 : c == '~' ? 19 : 16);
            map.decorations[i] = static_cast<std::int8_t>(c == 'd' ? 45 : 0);
            map.wallSides[i] = static_cast<std::int8_t>(c == '~' ? 1 : 0);
        }

    DbgCMapMdlChip chip;
    chip.reset();
    chip.setLook(1, 0);
    ASSERT_TRUE(pumpLoadsUntil([&] { return chip.queryA() != 0; }));
    for (int c : {16, 17, 19, 20, 6, 45})
        EXPECT_TRUE(chip.instance(c).hasObject()) << c;
    EXPECT_FALSE(chip.instance(2).hasObject()) << "not in the fixture";
    chip.notifyA();

    // The camera's window covers all but the last column.
    const std::int32_t window[4] = {0, 0, 5, 5};
    std::copy(window, window + 4, mapCamWindow().cells);
    chip.frameFirst();
    EXPECT_EQ(chip.instance(20).instanceCount(), 13);
    EXPECT_EQ(chip.instance(19).instanceCount(), 2);
    EXPECT_EQ(chip.instance(6).instanceCount(), 2);
    EXPECT_EQ(chip.instance(45).instanceCount(), 1);

    // Looking down on the floor from its +z side.
    gptSetCameraOrbit(3.0f, 0.0f, 2.5f, -0.95f, 0, 0, 7.0f, 0.8f);
    const testsupport::Image image = frame();
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/dungeon", "chip_floor"));
    chip.release();
    EXPECT_EQ(chip.instance(16).hasObject(), false);
}

// An object model entry at or past the table's count loads entry 9; the
// entry's motions come from its folder's "ANIME".
TEST_F(ChipFloorImage, AnObjectModelEntryPastTheTableLoadsEntryNine)
{
    std::vector<CompTestRecord> records(10);
    records[9] = compRecord("/vorlanth/ModelPC/pc01", "pc01.ism2", {}, {"bend.anm"});
    const std::vector<std::uint8_t> table = compTable(records);
    ASSERT_TRUE(compLoadTableA(table.data(), static_cast<std::int32_t>(table.size())));

    struct Case {
        int entry;
        bool loads;
    } const cases[] = {{12, true}, {-1, true}, {9, true}, {3, false}};
    for (const Case& c : cases) {
        CModel model;
        ASSERT_TRUE(mapLoadObjectModel(c.entry, &model));
        ASSERT_TRUE(pumpLoadsUntil([] { return mapObjectModelLoaded(); })) << c.entry;
        EXPECT_EQ(model.hasObject(), c.loads) << c.entry;
        if (c.loads) {
            EXPECT_TRUE(model.isAnimationsLoaded()) << c.entry;
            EXPECT_TRUE(ism2ObjPlayAnimation(model.object(), 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, 0))
                << "its motion is bound";
        }
        mapObjectModelJoin();
        model.release();
    }
    EXPECT_FALSE(mapLoadObjectModel(9, nullptr)) << "no model, no load";
}

// A crate (model number 4: the blue square) and a treasure chest (6: the
// red strip, bending) on their cells, their models built from the preload
// of compositions 4..8 and put into the scene by the floor's registration.
TEST_F(ChipFloorImage, ACrateAndAChestBuiltFromThePreloadStandOnTheirCells)
{
    std::vector<CompTestRecord> records(4);
    for (std::int16_t first : {0, 10})
        records.push_back(compRecord("pre", "sword.ism2", {"blade.tid"}, {}, kArchiveSystem, first));
    records.push_back(compRecord("pre", "body.ism2", {"skin.tid"}, {"bend.anm"}, kArchiveSystem, 20));
    for (std::int16_t first : {30, 40})
        records.push_back(compRecord("pre", "sword.ism2", {"blade.tid"}, {}, kArchiveSystem, first));
    const std::vector<std::uint8_t> table = compTable(records);
    ASSERT_TRUE(compLoadTableA(table.data(), static_cast<std::int32_t>(table.size())));
    preloadReset();
    const int common[] = {4, 5, 6, 7, 8};
    ASSERT_TRUE(preloadStart(common, 5));
    ASSERT_TRUE(pumpLoadsUntil([] { return preloadIsDone(); }));

    struct Placed {
        int slot;
        int kind;
        int model;
        int cellX;
        int cellZ;
    } const placed[] = {{50, 5, 4, 1, 2}, {70, 6, 6, 3, 1}};
    for (const Placed& p : placed) {
        CHR_BASE& obj = *mapGetChrSlot(p.slot);
        obj = CHR_BASE();
        obj.SetActive(1);
        obj.SetObjKind(p.kind);
        obj.SetModelValue(p.model);
        obj.modelSlot = static_cast<std::int16_t>(p.slot + 7);
        obj.cellX = static_cast<std::int16_t>(p.cellX);
        obj.cellZ = static_cast<std::int16_t>(p.cellZ);
        obj.position[0] = static_cast<float>(p.cellX) + 0.5f;
        obj.position[2] = static_cast<float>(p.cellZ) + 0.5f;
    }
    EXPECT_EQ(dunRegisterFollowerModels(), 2);
    gptSetCameraOrbit(2.5f, 0.3f, 2.0f, -0.6f, 0, 0, 5.0f, 0.8f);
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "GameLayer/dungeon", "map_objects_preloaded"));

    dunReleaseFollowerModels();
    for (const Placed& p : placed) {
        EXPECT_FALSE(getCharaModel(p.slot + 7)->hasObject()) << p.slot;
        *mapGetChrSlot(p.slot) = CHR_BASE();
    }
    preloadReleaseAll();
}

} // namespace
