// The cockpit HUD, the battle menu's ring and a damage number drawn from
// their layouts made in memory, replayed into a 384 x 216 target (5 units a
// pixel), and the HUD with the minimap in its frame (2 units a pixel, so
// that a cell's square is three pixels wide), compared with expected images.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DungeonTestSupport.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/BattleMenu.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/DungeonHud.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GraphicsTestFixture.h"
#include "support/HudLayouts.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ChrTableWriters.h"
#include "support/MapFileWriter.h"
#include "support/PoolTexture.h"
#include "support/TuningParamTable.h"

using namespace testsupport;

namespace {

constexpr const char* kFolder = "GameLayer/dungeon";

class HudLayoutImageTest : public GraphicsTest {
protected:
    HudLayoutImageTest(int width = 384, int height = 216) : GraphicsTest(width, height) {}

    void SetUp() override
    {
        GraphicsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(gptInit());
        gptBeginFrame();
        gptFrameReset();
        texture_ = poolTextureOf("hud", 256, 128, hudTexturePixels());
        ASSERT_NE(texture_, nullptr);
        dunMenuRequestClear();
        ASSERT_TRUE(loadTuningParams({{249, 100}}));
    }
    void TearDown() override
    {
        loadTuningParams({});
        gptTerm();
        GraphicsTest::TearDown();
    }

    // One frame of the layout drawn into pass 3, read back (as the layout tests draw).
    Image draw(TiLayout* layout)
    {
        gptSetRenderPass(kGptMode2D, 3);
        tiLayoutUpdate(layout);
        gptFlushState();
        beginDefaultTarget(0.1f, 0.1f, 0.15f, 1.0f);
        gptRunPass(3);
        gfxUnbindShaderSet();
        Image image = readDefaultTarget();
        gptBeginFrame();
        gptFrameReset();
        return image;
    }

    GptTexture* texture_ = nullptr;
};

// The boss layout of a run in dungeon kind 1: the player's gauges and face,
// the great boss's 1,234,567 hit points in three groups, two fighting
// devils, the omoi points, the skill list slid out on the attack tab.
TEST_F(HudLayoutImageTest, CockpitWithBossGroupsAndDevils)
{
    runSetDungeonKind(1);
    CHR_BASE& boss = setUpBossOf1234567();
    ASSERT_FALSE(HasFailure());

    std::vector<SkillRecordFields> skills(3);
    for (int id : {1, 2}) {
        skills[id].kind = 1;
        skills[id].subKind = 1;
        skills[id].menu = 2;
        skills[id].level = static_cast<std::uint8_t>(10 * id);
        skills[id].icon = static_cast<std::uint8_t>(id + 2);
        skills[id].costWord = static_cast<std::uint16_t>(30 * id);
    }
    std::vector<std::uint8_t> skillData = skillRecords(skills);
    ASSERT_TRUE(skillTable().Load(skillData.data(), skillData.size()));
    PC_CHR& p = *chrGetPlayer();
    p.ZeroAll();
    p.SetCapacity(CHR_SKILL::kMaxEntries);
    p.AddSkill(1);
    p.AddSkill(2); // costs 60: more than the player has, drawn grey
    p.SetChrId(3);
    p.SetBaseMaxHp(500);
    p.SetHp(320, 0);
    p.SetBaseMaxMp(60);
    p.SetMp(40, 0);
    p.SetOmoi(1234, 0);

    const int devilIds[2] = {19, 3};
    const std::uint64_t devilHp[2] = {50, 200};
    for (int i = 0; i < 2; ++i) {
        SUP_CHR& d = *chrGetSupport(i);
        d = SUP_CHR();
        d.SetActive(1);
        d.SetChrId(devilIds[i]);
        d.SetSupWork(1);
        d.SetBaseMaxHp(200);
        d.SetHp(devilHp[i], 0);
    }

    DungeonHudWork* work = dungeonHudCreate();
    ASSERT_NE(work, nullptr);
    {
        LayoutOnWork hud(cockpitLayoutPlan(true), dungeonHudLayoutCallback, work, &texture_);
        dunMenuSlideIn();
        dunMenuRequest().state = 3; // the skill list slides out
        for (int i = 0; i < 3; ++i)
            hud.frame();
        EXPECT_TRUE(matchesExpectedImage(draw(hud.layout), kFolder, "hud_cockpit_boss"));
        dunMenuRequest().state = 0;
    }
    for (int i = 0; i < 2; ++i)
        *chrGetSupport(i) = SUP_CHR();
    chrSetVorlanth(nullptr);
    boss = CHR_BASE();
    skillTable().Load(nullptr, 0);
    runSetDungeonKind(0);
}

class HudMinimapImageTest : public HudLayoutImageTest {
protected:
    HudMinimapImageTest() : HudLayoutImageTest(960, 540) {}
};

// A run outside the boss floors with the HUD slid in on a small floor: the
// minimap in the lower right, in the frame where the layout's hidden "map"
// part lies, centred on the player in a room (its square blue), with the
// support (orange) beside it, two enemies (red), the stairs (teal), a
// passage (light orange) and a marked cell (yellow); the rows and columns
// beyond the map's top and left edges stay empty.
TEST_F(HudMinimapImageTest, CockpitWithTheMinimapOnASmallFloor)
{
    std::vector<std::uint8_t> map = mapFile(asciiMap({
        "################",
        "#......#########",
        "#......,,,,....#",
        "#......#..#..S.#",
        "#......#..#....#",
        "########..######",
        "########..######",
        "################"}));
    dunMapReset();
    ASSERT_TRUE(dunBuildGridFromMapFile(map.data(), map.size(), 1.0f));
    minimapReset();
    minimapBuild(dunGetMap());
    putOnCell(0, 3, 3, kChrPlayer);
    putOnCell(1, 4, 3, kChrSupport);
    putOnCell(2, 12, 2, kChrEnemy);
    putOnCell(3, 9, 6, kChrEnemy);
    Minimap& m = minimapGet();
    m.tracking = 1; // as the dungeon's frame hands the player's cell over
    minimapTrack(3, 3);
    m.visible = 1;
    minimapMark(5, 1);

    PC_CHR& p = *chrGetPlayer();
    p.ZeroAll();
    p.SetChrId(3);
    p.SetBaseMaxHp(500);
    p.SetHp(320, 0);
    p.SetBaseMaxMp(60);
    p.SetMp(40, 0);
    p.SetOmoi(0, 0);
    DungeonHudWork* work = dungeonHudCreate();
    ASSERT_NE(work, nullptr);
    {
        LayoutOnWork hud(cockpitLayoutPlan(false), dungeonHudLayoutCallback, work, &texture_);
        dunMenuSlideIn();
        for (int i = 0; i < 3; ++i)
            hud.frame();
        minimapMark(5, 1); // the frames' draws used the mark
        EXPECT_EQ(m.ready, 1);
        EXPECT_TRUE(matchesExpectedImage(draw(hud.layout), kFolder, "hud_cockpit_minimap"));
    }
    EXPECT_EQ(m.ready, 0);
    for (int i = 0; i < 4; ++i)
        *mapGetChrSlot(i) = CHR_BASE();
    minimapReset();
    dunMapReset();
}

// The ring with the cursor on status, and the same in prologue mode, where
// only options and help are drawn in full colour.
TEST_F(HudLayoutImageTest, BattleMenuRing)
{
    TaskRoots::init();
    for (const bool prologue : {false, true}) {
        if (prologue)
            progSetFlag(0);
        ScreenLink link{};
        screenLinkPrepare(&link, nullptr);
        BattleMenuWork* work = cockpitMenuOpen(&link);
        ASSERT_NE(work, nullptr);
        {
            LayoutOnWork menu(battleMenuLayoutPlan(), battleMenuLayoutCallback, work, &texture_);
            menu.frame();
            EXPECT_TRUE(matchesExpectedImage(draw(menu.layout), kFolder,
                                             prologue ? "battle_menu_ring_prologue" : "battle_menu_ring"));
            work->subState = kBattleMenuDone; // closes on the next frame
            menu.frame();
        }
        EXPECT_EQ(battleMenuWork(), nullptr);
        progClearFlag(0);
    }
}

// A damage number of the player's side the frame it shows: its parts play
// animation 1, which colours them yellow (animation 0 would colour them red).
TEST_F(HudLayoutImageTest, DamageNumber)
{
    const TiLayoutPlan plan = damagePopupLayoutPlan();
    damagePcPool() = DamagePool{};
    DamagePopup& record = damagePcPool().records[0];
    LayoutOnWork popup(plan, dunPopupLayoutCallback, &record.head, &texture_);
    damageShow(damagePcPool(), 0, 1234, 900, 500, 0);
    popup.frame(); // shows the number and starts animation 1
    EXPECT_TRUE(matchesExpectedImage(draw(popup.layout), kFolder, "damage_popup"));
    damagePcPool() = DamagePool{};
}

} // namespace
