// The dungeon HUD's drawings replayed into a small target and compared with
// expected images.
#include <gtest/gtest.h>

#include <string>

#include "DungeonTestSupport.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GptTestFixture.h"
#include "support/ChrTableWriters.h"

using namespace testsupport;

namespace {

constexpr int kBossId = 2;

// A 192 x 192 target showing a 192 x 192 pixel screen.
class HudImageTest : public GptTest {
protected:
    static constexpr int kSide = 192;

    HudImageTest() : GptTest(kSide, kSide) {}

    void SetUp() override
    {
        GptTest::SetUp();
        dunseam::resetSeams();
        dunMapReset();
        minimapReset();
        chrSetVorlanth(nullptr);
    }
    void TearDown() override
    {
        chrSetVorlanth(nullptr);
        minimapReset();
        dunseam::resetSeams();
        dunMapReset();
        GptTest::TearDown();
    }

    static void begin()
    {
        gptSetRenderPass(kGptMode2D, 3);
        gptSetScreenSpace(kSide, kSide);
        gptSetPrimShader(kGptBlendMix);
    }
    testsupport::Image draw() { return replay({3}, {0.1f, 0.1f, 0.3f, 1}); }

    static void build(const MapFilePlan& plan)
    {
        std::vector<std::uint8_t> bytes = mapFile(plan);
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    }
    static CHR_BASE& put(int slot, int x, int z, int kind, int chrId = 0)
    {
        CHR_BASE& chr = *mapGetChrSlot(slot);
        chr = CHR_BASE();
        chr.SetObjKind(kind);
        chr.SetChrId(chrId);
        chr.cellX = static_cast<std::int16_t>(x);
        chr.cellZ = static_cast<std::int16_t>(z);
        chr.active = 1;
        dunSetCellOccupant(z, x, kind, &chr);
        return chr;
    }

    std::vector<std::uint8_t> status_;
};

// The top-left corner of a floor: a room with the player two cells from the
// left wall, a passage, stairs, the support, enemies, an item, a marked cell;
// the great boss's portrait sticks out of the frame's right edge and the
// area bar lies on the room's lowest row.
TEST_F(HudImageTest, MinimapAtTheMapEdgeInBothBlinkPhases)
{
    std::vector<StatusRecordFields> records(3);
    records[kBossId].bossIndex = 1;
    status_ = statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));

    build(asciiMap({
                    "####################",
                    "#..........#,,,,,,S#",
                    "#..........#,#######",
                    "#..........,,#~~~~~#",
                    "#..........#########",
                    "#..........#########",
                    "#..........#########",
                    "#..........#########",
                    "####################"}));
    for (int x = 1; x <= 10; ++x)
        dunseam::seams().areaBarCells[static_cast<std::size_t>(7 * 50 + x)] = true;
    dunSetBlockMark(5, 8, 0);
    minimapBuild(dunGetMap());

    put(0, 2, 2, kChrPlayer);
    put(1, 3, 3, kChrSupport);
    put(2, 6, 2, kChrEnemy);
    CHR_BASE& boss = put(3, 13, 1, kChrEnemy, kBossId);
    chrSetVorlanth(&boss);
    dunSetRouteMark(4, 4, 1);
    dunSetRouteMark(4, 5, 3);

    Minimap& m = minimapGet();
    m.ready = 1;
    m.visible = 1;
    m.tracking = 1;
    m.playerX = 2;
    m.playerZ = 2;
    m.originX = 7;
    m.originY = 7;
    m.layout.portrait = quadrantTexture();
    m.layout.portraitWidth = 48;
    m.layout.portraitHeight = 48;
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase);
        minimapMark(7, 6);
        begin();
        minimapDraw(dunGetMap());
        const std::string name = phase == 0 ? "minimap_edge_bright" : "minimap_edge_dim";
        EXPECT_TRUE(matchesExpectedImage(draw(), "GameLayer/dungeon", name));
        gptBeginFrame();
        gptFrameReset();
        for (int i = 0; i < 15; ++i)
            minimapTrack(2, 2);
    }
}

} // namespace
