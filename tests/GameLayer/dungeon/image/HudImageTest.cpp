// The dungeon HUD's drawings replayed into a small target and compared with
// expected images.
#include <gtest/gtest.h>

#include <string>

#include "DungeonTestSupport.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "GptTestFixture.h"
#include "support/ChrTableWriters.h"
#include "support/DataTableWriter.h"

using namespace testsupport;

namespace {

constexpr int kHudBossId = 2;

// A 192 x 192 target showing a 192 x 192 pixel screen.
class HudImageTest : public GptTest {
protected:
    static constexpr int kSide = 192;

    HudImageTest() : GptTest(kSide, kSide) {}

    void SetUp() override
    {
        GptTest::SetUp();
        dunRoomEventsReset();
        dunMapReset();
        minimapReset();
        chrSetVorlanth(nullptr);
    }
    void TearDown() override
    {
        chrSetVorlanth(nullptr);
        for (int i = 0; i < kMapChrSlots; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
        minimapReset();
        dunRoomEventsReset();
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

    // Ready to draw the next case's frame.
    static void nextFrame()
    {
        gptBeginFrame();
        gptFrameReset();
    }
    // The characters' status records for the test's cases.
    void loadStatus(const std::vector<StatusRecordFields>& records)
    {
        status_ = statusTable(records);
        ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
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
    records[kHudBossId].bossIndex = 1;
    ASSERT_NO_FATAL_FAILURE(loadStatus(records));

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
    dunSetBlockMark(5, 8, 0);
    minimapBuild(dunGetMap());

    putOnCell(0, 2, 2, kChrPlayer);
    putOnCell(1, 3, 3, kChrSupport);
    putOnCell(2, 6, 2, kChrEnemy);
    CHR_BASE& boss = putOnCell(3, 13, 1, kChrEnemy, kHudBossId);
    chrSetVorlanth(&boss);
    dunSetRouteMark(4, 4, 1);
    dunSetRouteMark(4, 5, 3);

    Minimap& m = minimapGet();
    // No room event marks a row for the area bar: its drawing is shown on a
    // row set by hand.
    m.barStart = 1;
    m.barEnd = 11;
    m.barRow = 7;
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
        nextFrame();
        for (int i = 0; i < 15; ++i)
            minimapTrack(2, 2);
    }
}


// ---- grid overlays ------------------------------------------------------------------------------

// Range table 1: row 0 a plus of five cells (the skill's area), row 1 one
// cell (its centre), row 2 a 3 x 3 block (an enemy's attack area); only the
// line of direction 0 is filled.
std::vector<std::uint8_t> rangeTableOne()
{
    using Cells = std::vector<std::pair<std::int16_t, std::int16_t>>;
    const Cells plus = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const Cells one = {{0, 0}};
    Cells block;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            block.push_back({static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dz)});
    std::vector<std::uint8_t> table = dataTableFile({{5, 5, plus}, {1, 1, one}, {9, 9, block}});
    std::vector<std::uint8_t> empty = dataTableFile({});
    return regDataCollection({empty, table});
}

std::vector<std::uint8_t> directionFreeRangeTable();

class OverlayImageTest : public HudImageTest {
protected:
    // One frame of the loop's display work in the command state, drawn.
    testsupport::Image displayFrame()
    {
        dunLoopSetState(28);
        begin3D();
        dunUpdateDisplay(28);
        return draw3D();
    }
    // The range tables of the loop's own overlays (directionFreeRangeTable).
    void loadDirectionFreeRanges()
    {
        regData_ = directionFreeRangeTable();
        dataTablesInit();
        ASSERT_TRUE(dataTablesLoadRegData(regData_.data(), static_cast<std::int32_t>(regData_.size())));
    }
    void SetUp() override
    {
        HudImageTest::SetUp();
        if (HasFatalFailure())
            return;
        overlayReset();
        // Each slot's texture a colour of its own, framed darker so the squares show.
        for (int slot = 0; slot < 20; ++slot) {
            const std::uint32_t r = 60 + (slot * 97) % 196, g = 60 + (slot * 53) % 196, b = 60 + (slot * 151) % 196;
            const std::uint32_t inner = rgba(r, g, b), edge = rgba(r / 3, g / 3, b / 3);
            std::vector<std::uint32_t> pixels;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    pixels.push_back(x == 0 || y == 0 || x == 3 || y == 3 ? edge : inner);
            overlayGet().textures[slot] = poolTexture(("slot" + std::to_string(slot)).c_str(), 4, 4, pixels);
        }
        regData_ = rangeTableOne();
        dataTablesInit();
        ASSERT_TRUE(dataTablesLoadRegData(regData_.data(), static_cast<std::int32_t>(regData_.size())));
        *chrGetPlayer() = PC_CHR();
        build(asciiMap({"#############",
                        "#...........#",
                        "#...........#",
                        "#...........#",
                        "#.....#.....#",
                        "#...........#",
                        "#...........#",
                        "#...........#",
                        "#...........#",
                        "#...........#",
                        "#...........#",
                        "#...........#",
                        "#############"}));
    }
    void TearDown() override
    {
        overlayGet() = GridOverlay{}; // the pool textures go with the pool
        overlaySetSkill({});
        dataTablesInit();
        HudImageTest::TearDown();
    }

    // Looking straight down on the floor's middle, +z up the picture.
    static void begin3D()
    {
        CMatrixStack* stack = matrixGetStack();
        stack->lookAt(6.5f, 20.0f, 6.5f, 6.5f, 0.0f, 6.5f, 0.0f, 0.0f, 1.0f);
        stack->perspective(0.75f, 1.0f, 1.0f, 100.0f);
        gptSetRenderPass(kGptMode3D, 2);
        gptSetWorldMatrix(nullptr);
        gptSetPrimShader(kGptBlendMix);
    }
    testsupport::Image draw3D() { return replay({2}, {0.1f, 0.1f, 0.3f, 1}); }
    // The pixels something was drawn on: the clear colour has little red,
    // every overlay square much more.
    static int litPixels(const testsupport::Image& image)
    {
        int lit = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                lit += image.pixel(x, y)[0] > 40 ? 1 : 0;
        return lit;
    }

    std::vector<std::uint8_t> regData_;
};

TEST_F(OverlayImageTest, MoveRangeSkillPatternAndDangerArea)
{
    struct Case {
        const char* image;
        void (*draw)();
    } const cases[] = {
        // The player's range around (6, 3): floor cells only, then the line it faces.
        {"overlay_move_range",
         [] {
             overlayGet().shown = 1;
             overlayGet().rangeX = 3;
             overlayGet().rangeZ = 2;
             overlayMoveRange(dunGetMap(), 6.5f, 3.5f, 0, 1);
         }},
        // A skill aimed two cells ahead: its plus-shaped area with the marked
        // centre, the centre pattern on the player's cell and the target marker.
        {"overlay_skill_pattern",
         [] {
             overlayGet().shown = 1;
             OverlaySkill skill;
             skill.valid = 1;
             skill.areaRow = 0;
             skill.originX = 6;
             skill.originZ = 8;
             skill.markCentre = 1;
             skill.centreRow = 1;
             skill.hasTargetMarker = 1;
             skill.targetX = 6;
             skill.targetZ = 10;
             overlaySetSkill(skill);
             overlaySkillRange(6, 5, 1.0f);
         }},
        // An enemy's attack area as the danger display lays it.
        {"overlay_danger_area", [] { overlayPattern(4, 4, 3, 0.102f, 9, 1.0f, 1, 2, 1.0f, 0); }},
        // The goal line while the boss's goal sequence shows it alone: the
        // cells of row 9 that carry mark 3, and nothing of the player's range.
        {"overlay_goal_line",
         [] {
             for (int x = 1; x <= 11; ++x)
                 dunSetRouteMark(9, x, 3);
             dunViewReset();
             dunOverlayWork().goalDisplay = 1;
             progSetOption(5, 1);
             dunUpdateDisplay(28);
             progSetOption(5, 0);
             dunViewReset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        overlayGet().shown = 0;
        begin3D();
        c.draw();
        EXPECT_TRUE(matchesExpectedImage(draw3D(), "GameLayer/dungeon", c.image));
        nextFrame();
    }
}

// The enemy goal's route: the marked cells, its first with overlay 11, its
// last with 12 and those between with 10; a route of one cell shows 11 and
// 12 on the same cell; a hidden route shows nothing.
TEST_F(OverlayImageTest, TheGoalRouteFromItsFirstCellToItsLast)
{
    struct Case {
        const char* image; // none: nothing drawn
        std::vector<std::pair<int, int>> cells; // (column, row)
        bool shown;
    } const cases[] = {
        {"overlay_goal_route", {{3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}, {9, 8}}, true},
        {"overlay_goal_route_one_cell", {{6, 6}}, true},
        {nullptr, {{3, 9}, {4, 9}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image != nullptr ? c.image : "hidden");
        MapFilePlan plan = asciiMap({"#############", "#...........#", "#...........#", "#...........#",
                                     "#...........#", "#...........#", "#...........#", "#...........#",
                                     "#...........#", "#...........#", "#...........#", "#...........#",
                                     "#############"});
        for (const auto& [column, row] : c.cells)
            plan.at(row, column).flags |= 0x20;
        build(plan);
        dunGoalRouteInit(dunGetMap());
        dunGoalRouteSetShown(c.shown);
        begin3D();
        dunGoalRouteDraw();
        const testsupport::Image picture = draw3D();
        if (c.image != nullptr) {
            EXPECT_TRUE(matchesExpectedImage(picture, "GameLayer/dungeon", c.image));
        } else {
            EXPECT_EQ(litPixels(picture), 0);
        }
        nextFrame();
    }
    dunRoomEventsReset();
}

// Range table 1 for the loop's own overlays: every direction line of row 0
// a 3 x 3 block, of row 1 three cells ahead in +z, of row 2 a 2 x 2 block.
std::vector<std::uint8_t> directionFreeRangeTable()
{
    using Cells = std::vector<std::pair<std::int16_t, std::int16_t>>;
    auto everyLine = [](const Cells& shape) {
        Cells lines;
        for (int line = 0; line < 8; ++line)
            lines.insert(lines.end(), shape.begin(), shape.end());
        return lines;
    };
    Cells block, ahead = {{0, 1}, {0, 2}, {0, 3}}, small = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            block.push_back({static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dz)});
    std::vector<std::uint8_t> table = dataTableFile(
        {{9, 9, everyLine(block)}, {3, 3, everyLine(ahead)}, {4, 4, everyLine(small)}});
    return regDataCollection({dataTableFile({}), table});
}

// What the loop lays on the grid by itself in the command state: the great
// boss's two acting parts by attack order (order 1 over order 4), a summon
// leader's and a summoned follower's areas, the danger area of a marked enemy
// (its twin linked to another unit shows none) and the turn diamonds over the
// marked enemies, coloured by the turns before they act (1 and 3).
TEST_F(OverlayImageTest, AttackOrderSummonsDangerAndTurnDiamonds)
{
    ASSERT_NO_FATAL_FAILURE(loadDirectionFreeRanges());
    constexpr int kMarked = 1;
    std::vector<StatusRecordFields> records(3);
    records[kMarked].byte233 = 1; // danger area
    records[kMarked].byte272 = 1; // turn diamond
    records[kHudBossId].bossIndex = 1;
    ASSERT_NO_FATAL_FAILURE(loadStatus(records));
    chrGetPlayer()->mode = 10; // the player's step: turn values count in tens

    auto enemy = [](int slot, int x, int z, int chrId, int turnValue) -> CHR_BASE& {
        CHR_BASE& chr = putOnCell(slot, x, z, kChrEnemy, chrId);
        chr.position[0] = dunCellToWorld(x);
        chr.position[2] = dunCellToWorld(z);
        chr.SetKind(kChrEnemy);
        chr.SetRangeTable(1);
        chr.SetTurnValue(turnValue);
        chr.SetAreaMode(1);
        return chr;
    };
    // The boss: a part acting on its own cell (3 x 3, order 1) and one acting
    // on a target cell (three cells ahead, order 4), whose first cell lies
    // under the other's area.
    CHR_BASE& root = enemy(10, 3, 8, kHudBossId, 10);
    CHR_BASE& far = enemy(11, 4, 9, kHudBossId, 40);
    for (CHR_BASE* part : {&root, &far}) {
        part->SetActionPhase(2);
        part->SetAiRangeBase(1);
    }
    root.SetSkillId(0);
    far.SetAreaMode(0);
    far.SetSkillId(1);
    far.CChrAtk::SetTarget(4, 8);
    root.SetNextPart(&far);
    far.SetParentPart(&root);
    chrSetVorlanth(&root);
    // A summon's leader and one of its followers (2 x 2 each).
    CHR_BASE& leader = enemy(2, 9, 1, 0, 0);
    leader.SetSpawnKind(1);
    leader.SetSkillId(2);
    CHR_BASE& follower = enemy(3, 1, 1, 0, 0);
    follower.SetSpawnKind(2);
    follower.SetSkillId(2);
    // Two marked enemies: one shows its 3 x 3 attack area, the linked one none.
    CHR_BASE& marked = enemy(0, 8, 4, kMarked, 25);
    marked.SetRangeRow(0);
    CHR_BASE& linked = enemy(1, 2, 4, kMarked, 5);
    linked.SetRangeRow(0);
    linked.SetLinkedChr(&marked);

    static const OverlayColour kColours[kOverlayColours] = {
        {1, 1, 1}, {0.2f, 0.9f, 0.2f}, {0.9f, 0.9f, 0.2f}, {0.9f, 0.5f, 0.1f}, {0.9f, 0.1f, 0.1f}};
    std::copy(std::begin(kColours), std::end(kColours), overlayGet().colours);
    dunViewReset();
    dunOverlayWork().rangeMarkers = 1;
    EXPECT_TRUE(matchesExpectedImage(displayFrame(), "GameLayer/dungeon", "overlay_attack_order"));
    dunViewReset();
    dunLoopReset();
}

// An enemy's danger area shows only while game-mode bit 51 is clear and the
// enemy is linked to no other unit; a great boss's only while the boss range
// test is on.
TEST_F(OverlayImageTest, DangerAreasFollowTheirSwitches)
{
    ASSERT_NO_FATAL_FAILURE(loadDirectionFreeRanges());
    constexpr int kMarked = 1;
    std::vector<StatusRecordFields> records(3);
    records[kMarked].byte233 = 1;
    records[kHudBossId].byte233 = 1;
    records[kHudBossId].bossIndex = 1;
    ASSERT_NO_FATAL_FAILURE(loadStatus(records));
    struct Case {
        int chrId;
        bool linked;
        bool bit51;
        int bossRangeTest;
        bool shown;
    } const cases[] = {
        {kMarked, false, false, 1, true}, {kMarked, false, true, 1, false}, {kMarked, true, false, 1, false},
        {kHudBossId, false, false, 1, true}, {kHudBossId, false, false, 0, false}, {0, false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.chrId << " linked " << c.linked << " bit 51 " << c.bit51
                                        << " boss range test " << c.bossRangeTest);
        CHR_BASE& enemy = putOnCell(0, 6, 6, kChrEnemy, c.chrId);
        enemy.SetKind(kChrEnemy);
        enemy.SetRangeTable(1);
        enemy.SetRangeRow(0);
        enemy.SetLinkedChr(c.linked ? chrGetPlayer() : nullptr);
        gameModeReset();
        if (c.bit51)
            gameModeGet().modeBits[51 >> 3] |= 1u << (51 & 7);
        dunViewReset();
        dunOverlayWork().bossRangeTest = c.bossRangeTest;
        EXPECT_EQ(litPixels(displayFrame()) > 0, c.shown);
        nextFrame();
    }
    gameModeReset();
    dunViewReset();
    dunLoopReset();
}

// The great boss's parts lay their order areas while they act (always with
// game-mode bit 35); with the order display on only the battle's current
// attacker does.
TEST_F(OverlayImageTest, TheAttackOrderShowsActingPartsOrTheAttackerAlone)
{
    ASSERT_NO_FATAL_FAILURE(loadDirectionFreeRanges());
    std::vector<StatusRecordFields> records(3);
    records[kHudBossId].bossIndex = 1;
    ASSERT_NO_FATAL_FAILURE(loadStatus(records));
    enum Attacker { kNoAttacker, kThePart, kAnother };
    struct Case {
        int phase;
        bool bit35;
        bool orderDisplay;
        Attacker attacker;
        bool shown;
    } const cases[] = {
        {2, false, false, kNoAttacker, true}, {0, false, false, kNoAttacker, false},
        {0, true, false, kNoAttacker, true},  {2, false, true, kThePart, true},
        {2, false, true, kAnother, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " bit 35 " << c.bit35 << " order display "
                                        << c.orderDisplay << " attacker " << c.attacker);
        CHR_BASE& part = putOnCell(10, 6, 6, kChrEnemy, kHudBossId);
        part.SetKind(kChrEnemy);
        part.SetRangeTable(1);
        part.SetAreaMode(1);
        part.SetSkillId(0);
        part.SetAiRangeBase(1);
        part.SetActionPhase(c.phase);
        chrSetVorlanth(&part);
        CHR_BASE& other = putOnCell(11, 1, 1, kChrEnemy, 0);
        CHR_BASE* attacker = c.attacker == kThePart ? &part : c.attacker == kAnother ? &other : nullptr;
        battleGet().SetParticipants(attacker, nullptr, 0, 0, 0, 0);
        gameModeReset();
        if (c.bit35)
            gameModeGet().modeBits[35 >> 3] |= 1u << (35 & 7);
        dunViewReset();
        dunOverlayWork().orderDisplay = c.orderDisplay ? 1 : 0;
        EXPECT_EQ(litPixels(displayFrame()) > 0, c.shown);
        nextFrame();
    }
    battleGet().SetParticipants(nullptr, nullptr, 0, 0, 0, 0);
    gameModeReset();
    dunViewReset();
    dunLoopReset();
}

// A marked enemy's turn diamond takes the overlay colour of the player's
// turns before it acts (its wait over the player's step, rounded up, at most
// 4), and shows only in action states 0 and 5 to 7.
TEST_F(OverlayImageTest, TurnDiamondsColouredByTheTurnsLeft)
{
    std::vector<StatusRecordFields> records(2);
    records[1].byte272 = 1;
    ASSERT_NO_FATAL_FAILURE(loadStatus(records));
    static const OverlayColour kColours[kOverlayColours] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}};
    std::copy(std::begin(kColours), std::end(kColours), overlayGet().colours);
    struct Case {
        int wait, step, state;
        int colour; // -1: no diamond
    } const cases[] = {
        {0, 10, 0, 0},  {1, 10, 0, 1}, {10, 10, 0, 1}, {11, 10, 0, 2}, {25, 10, 5, 3},
        {500, 10, 7, 4}, {20, 0, 6, 4}, // a step of 0 counts as 1
        {20, 10, 3, -1}, {20, 10, 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wait " << c.wait << " step " << c.step << " state " << c.state);
        CHR_BASE& enemy = putOnCell(0, 6, 6, kChrEnemy, 1);
        enemy.position[0] = dunCellToWorld(6);
        enemy.position[2] = dunCellToWorld(6);
        enemy.SetTurnValue(c.wait);
        enemy.SetState(c.state);
        chrGetPlayer()->mode = c.step;
        dunViewReset();
        dunOverlayWork().rangeMarkers = 1;
        testsupport::Image image = displayFrame();
        const std::uint8_t* centre = image.pixel(kSide / 2, kSide / 2); // the camera looks straight at it
        if (c.colour < 0) {
            EXPECT_EQ(litPixels(image), 0);
        } else {
            const OverlayColour& want = kColours[c.colour];
            const float channels[3] = {want.r, want.g, want.b};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(centre[i] > 200, channels[i] > 0) << "channel " << i << ": " << int(centre[i]);
        }
        nextFrame();
    }
    dunViewReset();
    dunLoopReset();
}

// A summon's leader lays its area with overlay 5, a summoned follower with 8,
// or 7 when the follower is no enemy; a character placed on the floor lays
// none.
TEST_F(OverlayImageTest, SummonedCharactersLayTheirAreasByTheirPart)
{
    ASSERT_NO_FATAL_FAILURE(loadDirectionFreeRanges());
    struct Case {
        int spawnKind;
        int kind; // the character's own kind
        int overlay; // -1: none
    } const cases[] = {{1, kChrEnemy, 5}, {2, kChrEnemy, 8}, {2, kChrSupport, 7}, {0, kChrEnemy, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spawn kind " << c.spawnKind << " kind " << c.kind);
        // A 2 x 2 area from its own cell, whose first cell is under the camera.
        CHR_BASE& chr = putOnCell(0, 6, 6, kChrEnemy, 0);
        chr.SetKind(c.kind);
        chr.SetRangeTable(1);
        chr.SetAreaMode(1);
        chr.SetSkillId(2);
        chr.SetSpawnKind(c.spawnKind);
        dunViewReset();
        const testsupport::Image image = displayFrame();
        if (c.overlay < 0) {
            EXPECT_EQ(litPixels(image), 0);
        } else {
            const int slot = overlayKindSlot(c.overlay);
            const int want[3] = {60 + (slot * 97) % 196, 60 + (slot * 53) % 196, 60 + (slot * 151) % 196};
            const std::uint8_t* centre = image.pixel(kSide / 2, kSide / 2);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(centre[i], want[i], 8) << "channel " << i;
        }
        nextFrame();
    }
    dunViewReset();
    dunLoopReset();
}

// ---- popups and the debug graph ----------------------------------------------------------------

std::int32_t g_graphUsed[kMemGraphPairs][2];
int g_graphSample = 0;

void twoSamples(std::int32_t used[kMemGraphPairs], std::int32_t free[kMemGraphPairs])
{
    for (int i = 0; i < kMemGraphPairs; ++i) {
        used[i] = g_graphUsed[i][g_graphSample];
        free[i] = 1000 - used[i];
    }
}

// The memory graph of a white sample at the dungeon's start and a red one at
// a floor's start, drawn over the 1920 x 1080 screen.
TEST_F(HudImageTest, TheDebugMemoryGraph)
{
    for (int i = 0; i < kMemGraphPairs; ++i) {
        g_graphUsed[i][0] = 100 + 120 * i;
        g_graphUsed[i][1] = 50 + 60 * i;
    }
    MemGraphSource previous = memGraphSetSource(twoSamples);
    memGraphClear();
    g_graphSample = 0;
    memGraphSample(1, 1, 1);
    g_graphSample = 1;
    memGraphSample(1, 0, 0);
    gptSetRenderPass(kGptMode2D, 3);
    gptSetScreenSpace(960, 960);
    memGraphDraw();
    EXPECT_TRUE(matchesExpectedImage(draw(), "GameLayer/dungeon", "memory_graph"));
    memGraphSetSource(previous);
    memGraphClear();
}

} // namespace
