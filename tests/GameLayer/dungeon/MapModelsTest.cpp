// The floor's map models without their files: the chip model's placement
// from the grid's tile layers around the camera's window, and the slots both
// kinds share with the map view's camera window; the floor load's start of
// the floor's model.
#include <gtest/gtest.h>

#include <vector>

#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"

namespace {

class MapModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        modelEnableLoaderThreads();
        dunDestroyMapModels(); // whatever a floor load before left
        dunMapReset();
        mapCamWindowReset();
    }
    void TearDown() override
    {
        dunDestroyMapModels();
        dunMapReset();
        mapCamWindowReset();
    }

    // A floor of the size, every layer empty.
    static DungeonMap& floor(int width, int height)
    {
        DungeonMap& map = *dunGetMap();
        map.width = width;
        map.height = height;
        map.cellSize = 1.0f;
        return map;
    }

    static void setCell(DungeonMap& map, int row, int column, int tile, int decoration, int edges)
    {
        const int i = row * kMapSide + column;
        map.tileShapes[i] = static_cast<std::int8_t>(tile);
        map.decorations[i] = static_cast<std::int8_t>(decoration);
        map.wallSides[i] = static_cast<std::int8_t>(edges);
    }

    // A chip model whose load found no files: loaded, in the scene, placing.
    static void loadWithoutFiles(DbgCMapMdlChip& chip)
    {
        chip.reset();
        chip.setLook(3, 0);
        while (chip.queryA() == 0)
            modelPumpLoads();
        chip.notifyA();
        ASSERT_EQ(chip.queryB(), 1);
    }

    static void setWindow(int x0, int y0, int x1, int y1)
    {
        const std::int32_t cells[4] = {x0, y0, x1, y1};
        std::copy(cells, cells + 4, mapCamWindow().cells);
    }

    // The cells (column, row) of chip c's placements, in order.
    static std::vector<std::pair<int, int>> placedCells(DbgCMapMdlChip& chip, int c)
    {
        std::vector<std::pair<int, int>> cells;
        CMdlInst& instance = chip.instance(c);
        for (int i = 0; i < instance.instanceCount(); ++i) {
            const float* m = instance.instanceMatrix(i);
            cells.emplace_back(static_cast<int>(m[12] - 0.5f), static_cast<int>(m[14] - 0.5f));
        }
        return cells;
    }
};

using Cells = std::vector<std::pair<int, int>>;

TEST_F(MapModels, TheChipModelPlacesEachCellsTilesEdgesAndDecorationOnceItsWindowMoves)
{
    DungeonMap& map = floor(40, 40);
    setCell(map, 2, 3, 16, 45, 0);
    setCell(map, 5, 5, 19, 0, 0b1011); // water with edges at bits 0, 1 and 3
    setCell(map, 33, 35, 17, 0, 0);
    DbgCMapMdlChip chip;
    loadWithoutFiles(chip);
    EXPECT_EQ(chip.placements(), 0) << "nothing before the first frame";

    setWindow(0, 0, 10, 10);
    chip.frameFirst();
    EXPECT_EQ(chip.placements(), 1);
    EXPECT_EQ(placedCells(chip, 16), (Cells{{3, 2}}));
    EXPECT_EQ(placedCells(chip, 45), (Cells{{3, 2}}));
    EXPECT_EQ(placedCells(chip, 19), (Cells{{5, 5}}));
    for (int edgeChip : {6, 5, 4})
        EXPECT_EQ(placedCells(chip, edgeChip), (Cells{{5, 5}})) << edgeChip;
    EXPECT_TRUE(placedCells(chip, 3).empty()) << "bit 2 is clear";
    EXPECT_TRUE(placedCells(chip, 17).empty()) << "outside the window";

    // An unchanged window places nothing new, even over a changed grid,
    // until the model is told to forget its window.
    setCell(map, 4, 4, 18, 0, 0);
    chip.frameFirst();
    EXPECT_EQ(chip.placements(), 1);
    EXPECT_TRUE(placedCells(chip, 18).empty());
    chip.notifyC();
    chip.frameFirst();
    EXPECT_EQ(placedCells(chip, 18), (Cells{{4, 4}}));
    EXPECT_EQ(placedCells(chip, 16), (Cells{{3, 2}})) << "placed afresh, not twice";

    // Windows cut to the grid and to 30 cells: one past cell 30 of a 40
    // grid reaches it, none goes beyond the grid's cells.
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        std::int32_t placed[4];
    } const cases[] = {
        {"around the camera", 2, 1, 12, 8, {2, 1, 12, 8}},
        {"before the grid", -5, -8, 4, 3, {0, 0, 4, 3}},
        {"wider than 30 cells", -5, 0, 60, 40, {0, 0, 30, 30}},
        {"inverted", 12, 12, 4, 4, {12, 12, 12, 12}},
        {"past cell 30", 20, 25, 60, 60, {20, 25, 40, 40}},
    };
    for (const Case& c : cases) {
        setWindow(c.x0, c.y0, c.x1, c.y1);
        chip.frameFirst();
        EXPECT_EQ(std::vector<std::int32_t>(chip.placedWindow(), chip.placedWindow() + 4),
                  std::vector<std::int32_t>(c.placed, c.placed + 4))
            << c.what;
    }
    EXPECT_EQ(placedCells(chip, 17), (Cells{{35, 33}})) << "the last window reaches cell 35";

    // Out of the scene nothing is placed; the release forgets the view's window.
    chip.notifyB();
    EXPECT_EQ(chip.queryB(), 0);
    setWindow(0, 0, 10, 10);
    chip.frameFirst();
    EXPECT_EQ(chip.instance(16).instanceCount(), 0);
    chip.release();
    EXPECT_EQ(chip.queryA(), 0);
    EXPECT_EQ(mapCamWindow().cells[2], 30);
}

TEST_F(MapModels, BothKindsShareTheCameraWindowAndThePlainModelKeepsElevenColours)
{
    DbgCMapMdl plain;
    DbgCMapMdlChip chip;
    plain.reset();
    chip.reset();
    std::int32_t params[4];

    plain.setTwo(4, 7);
    EXPECT_EQ(std::vector<std::int32_t>(mapCamWindow().base.values, mapCamWindow().base.values + 6),
              (std::vector<std::int32_t>{7, 4, 0, 30, 0, 30}));
    plain.setThreeA(3, 5, 6);
    plain.readWindow(params);
    EXPECT_EQ(std::vector<std::int32_t>(params, params + 4), (std::vector<std::int32_t>{3, 3, 5, 6}));
    chip.setThreeA(3, 5, 6);
    chip.readWindow(params);
    EXPECT_EQ(std::vector<std::int32_t>(params, params + 4), (std::vector<std::int32_t>{3, -3, 5, 6}));

    EXPECT_EQ(plain.queryC(), 11);
    EXPECT_EQ(chip.queryC(), 0);
    float r, g, b;
    plain.setColour(10, 0.5f, 0.25f, 0.125f);
    plain.getColour(10, &r, &g, &b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{0.5f, 0.25f, 0.125f}));
    plain.setColour(11, 0.5f, 0.5f, 0.5f); // no such model
    plain.getColour(11, &r, &g, &b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{1, 1, 1}));
    plain.reset();
    plain.getColour(10, &r, &g, &b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{1, 1, 1})) << "white after a reset";

    // A floor whose model files are missing still reports its load done,
    // enters and leaves the scene, and is forgotten by its release.
    plain.setLook(7, 0);
    EXPECT_EQ(plain.modelCount(), 10);
    while (plain.queryA() == 0)
        modelPumpLoads();
    plain.notifyA();
    EXPECT_EQ(plain.queryB(), 1);
    plain.notifyB();
    EXPECT_EQ(plain.queryB(), 0);
    plain.release();
    EXPECT_EQ(plain.queryA(), 0);
    EXPECT_EQ(plain.modelCount(), 0);

    char folder[48];
    mapModelFolder(7, folder, sizeof folder);
    EXPECT_STREQ(folder, "/halvane/MapModel/BG_07");
    EXPECT_STREQ(mapChipFileName(1), "outside.ism2");
    EXPECT_STREQ(mapChipFileName(45), "obj_s_01.ism2");
    EXPECT_EQ(mapChipFileName(46), nullptr);
}

// The floor load makes the model its floor's kind asks for once, and the
// stop destroys it.
TEST_F(MapModels, TheFloorsModelKindChoosesTheModelAndTheHolderKeepsIt)
{
    dunCreateMapModel(1);
    ASSERT_NE(dunGetMapChipModel(), nullptr);
    EXPECT_EQ(mapMdlGet(), dunGetMapChipModel());
    dunCreateMapModel(0); // the holder has one already
    EXPECT_EQ(dunGetMapModel(), nullptr);
    EXPECT_FALSE(mapMdlIsLoaded());
    dunDestroyMapModels();
    EXPECT_EQ(dunGetMapChipModel(), nullptr);
    EXPECT_EQ(mapMdlGet(), &mapMdlHolder().fallback);
    EXPECT_FALSE(mapMdlIsLoaded()) << "the default stands for no model";

    dunCreateMapModel(2);
    ASSERT_NE(dunGetMapModel(), nullptr);
    EXPECT_EQ(mapMdlGet(), dunGetMapModel());
    dunDestroyMapModels();
}

// The floor load starts the holder's model on the floor's map model number,
// or once on the game mode's override.
TEST_F(MapModels, TheMapModelOverrideIsUsedOnceThenCleared)
{
    struct LookModel : CMapMdlBase {
        std::vector<int> looks;
        void setLook(int number, int) override { looks.push_back(number); }
    } model;
    mapMdlSet(&model);
    runSetFloorId(0);
    const int floorLook = floorTable().GetLookNumber(0);
    gameModeGet().values[kGameModeMapModelOverride] = floorLook + 7;
    dunStartMapModelLoad();
    dunStartMapModelLoad();
    EXPECT_EQ(model.looks, (std::vector<int>{floorLook + 7, floorLook}));
    EXPECT_EQ(gameModeGet().values[kGameModeMapModelOverride], 0);
    gameModeGet().values[kGameModeMapModelOverride] = -3; // not above 0: the floor's
    dunStartMapModelLoad();
    EXPECT_EQ(model.looks.back(), floorLook);
    gameModeReset();
    mapMdlSet(nullptr);
}

} // namespace
