// The cockpit HUD on its layout made in memory: the rules of its elements
// (boss hit points in groups, list colours and costs, the scroll bar, the
// passive rows, the party rows), its request machine driven by the pad, and
// the minimap in the frame of its "map" part.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "DungeonTestSupport.h"
#include "support/GameArchiveChild.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/chr/VxSkillInfo.h"
#include "GameLayer/dungeon/BattleMenu.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DungeonHud.h"
#include "support/FloorModelListFake.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/TextData.h"
#include "support/HudLayouts.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ChrTableWriters.h"
#include "support/PresentationRecorder.h"
#include "support/SystemTextWriter.h"
#include "support/TuningParamTable.h"

using namespace testsupport;
using ::testing::ElementsAre;

namespace {

// ---- rules -----------------------------------------------------------------------------------

TEST(HudRules, BossHitPointsShowInGroupsOfThreeDigits)
{
    struct Case {
        std::uint64_t hp;
        std::vector<int> groups; // the groups shown, lowest first
        std::vector<bool> zeroPad;
    } const cases[] = {
        {1234567, {567, 234, 1}, {true, true, false}},
        {1002003, {3, 2, 1}, {true, true, false}}, // "003" and "002" keep their zeros
        {999, {999}, {false}},
        {1000, {0, 1}, {true, false}},
        {0, {0}, {false}}, // the lowest group always shows
        {12345678901234, {234, 901, 678, 345, 12}, {true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        const HudBossGroups g = hudBossGroups(c.hp);
        for (std::size_t i = 0; i < 5; ++i) {
            const bool shown = i < c.groups.size();
            EXPECT_EQ(g.shown[i], shown) << c.hp << " group " << i;
            if (shown) {
                EXPECT_EQ(g.group[i], c.groups[i]) << c.hp << " group " << i;
                EXPECT_EQ(g.zeroPad[i], c.zeroPad[i]) << c.hp << " group " << i;
            }
        }
    }
}

// Checks each text against what it reads with the value "7"; prints the
// ones that differ and exits with 1 when any did.
void formatTextsOfTheData()
{
    struct Case {
        int text;
        const char* data;
        const char* shown;
    } const cases[] = {
        {2, "%s%s", "7"},
        {3, "a%nb%n", "a7b"},
        {4, "%d%d", "7"},
        {5, "HP %", "HP "},
        {6, "100%% of %s", "100% of 7"},
        {7, "%-08lld then %5.2f", "7 then "},
    };
    std::map<int, std::string> texts;
    for (const Case& c : cases)
        texts[c.text] = c.data;
    mountGameArchiveOrExit({{kArchiveGame, "vorlanth/TextData.bin", textDataFile(texts)}});
    GameMemory::init();
    if (!textDataLoad() || !waitFor([] {
            fsoPump();
            return textDataGetState() == kTextDataLoaded;
        })) {
        std::fprintf(stderr, "no system texts\n");
        std::exit(1);
    }
    int differed = 0;
    for (const Case& c : cases) {
        const std::string shown = hudFormatText(c.text, "7");
        if (shown != c.shown) {
            std::fprintf(stderr, "\"%s\" reads \"%s\", not \"%s\"\n", c.data, shown.c_str(), c.shown);
            ++differed;
        }
    }
    std::exit(differed == 0 ? 0 : 1);
}

TEST(HudRules, ASystemTextIsNeverUsedAsAFormat)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(formatTextsOfTheData(), ::testing::ExitedWithCode(0), "");
}

TEST(HudRules, ScrollBarOfACategory)
{
    struct Case {
        int rows, position;
        float fill, offset;
    } const cases[] = {
        {0, 0, 1.0f, 0.0f}, // nothing to scroll: a full bar at the top, no division by n - 1
        {1, 0, 1.0f, 0.0f},
        {7, 0, 1.0f, 0.0f},
        {7, 6, 1.0f, 1.0f},
        {13, 3, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        const ScreenScrollBar bar = hudScrollBar(c.rows, c.position);
        EXPECT_FLOAT_EQ(bar.fill, c.fill) << c.rows << " " << c.position;
        EXPECT_FLOAT_EQ(bar.offset, c.offset) << c.rows << " " << c.position;
    }
}

TEST(HudRules, DevilFaces)
{
    EXPECT_EQ(devilIconPattern(3), 2);
    EXPECT_EQ(devilIconPattern(19), 0);
    EXPECT_EQ(devilIconPattern(20), 4);
    EXPECT_EQ(devilIconPattern(22), 12);
    EXPECT_EQ(devilIconPattern(23), 22);
}

// ---- the HUD on a layout ---------------------------------------------------------------------

// Skill ids of the fixture table.
enum : std::uint16_t {
    kSlash = 1,     // attack, cost 10
    kHeal = 2,      // recovery, cost 40
    kGuard = 3,     // support, cost 5
    kOldThrust = 4, // attack of ability 9, replaced by kThrust
    kThrust = 5,
    kTownOnly = 6,  // an attack the menu does not list (menu byte 1)
    kCostCut = 7,   // ability 46: costs 50 % less
    kRegen = 8,     // ability 1 (a passive row)
    kSkillCount = 9,
};

class HudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dunMenuRequestClear();
        battleMenuClearClosedFlag();
        gameModeReset();
        progClearFlag(0);
        runSetDungeonKind(1);
        TaskRoots::init(); // once per program: the battle menu's set-up task lives under its work root
        ASSERT_GE(VxPad_Init(2), 0);
        ASSERT_NE(VxPad_Get(0), nullptr);
        mouseStateGet() = MouseState{};
        shown_ = std::make_unique<PresentationRecorder>();

        ASSERT_TRUE(loadTuningParams({{249, 100}})); // maximum points at 100 % of their base
        std::vector<SkillRecordFields> skills(kSkillCount);
        auto menuSkill = [&](std::uint16_t id, const char* name, int kind, int subKind, int cost) -> SkillRecordFields& {
            SkillRecordFields& s = skills[id];
            s.name = name;
            s.kind = static_cast<std::uint8_t>(kind);
            s.subKind = static_cast<std::uint8_t>(subKind);
            s.menu = 2;
            s.costWord = static_cast<std::uint16_t>(cost);
            s.level = static_cast<std::uint8_t>(id);
            s.icon = static_cast<std::uint8_t>(id + 1);
            return s;
        };
        menuSkill(kSlash, "Slash", 1, 1, 10);
        menuSkill(kHeal, "Heal", 2, 2, 40);
        menuSkill(kGuard, "Guard", 3, 0, 5);
        menuSkill(kOldThrust, "Thrust", 1, 1, 8).abilityKey = 9;
        SkillRecordFields& thrust = menuSkill(kThrust, "Thrust+", 1, 1, 12);
        thrust.abilityKey = 9;
        thrust.replacedId = kOldThrust;
        menuSkill(kTownOnly, "Dance", 1, 1, 1).menu = 1;
        skills[kCostCut].abilityKey = 46;
        skills[kCostCut].values[0] = 50;
        skills[kRegen].abilityKey = 1;
        skills[kRegen].values[4] = 3;
        skills[kRegen].bonusCap = 10;
        skillData_ = skillRecords(skills);
        ASSERT_TRUE(skillTable().Load(skillData_.data(), skillData_.size()));

        PC_CHR& p = *chrGetPlayer();
        p.ZeroAll();
        p.SetCapacity(CHR_SKILL::kMaxEntries);
        for (std::uint16_t id : {kSlash, kHeal, kGuard, kOldThrust, kThrust, kTownOnly})
            ASSERT_TRUE(p.AddSkill(id));
        p.SetChrId(3);
        p.SetBaseMaxHp(500);
        p.SetHp(320, 0);
        p.SetBaseMaxMp(60);
        p.SetMp(20, 0);
        p.SetOmoi(0, 0);
    }
    void TearDown() override
    {
        layout_.reset();
        shown_.reset();
        skillTable().Load(nullptr, 0);
        loadTuningParams({});
        VxPad_Term();
        setControlScheme(0); // the pad's start chose scheme 1
        runSetDungeonKind(0);
    }

    // The HUD's work with its layout, built and open.
    DungeonHudWork& open(bool bossLayout = true)
    {
        DungeonHudWork* work = dungeonHudCreate();
        EXPECT_NE(work, nullptr);
        layout_ = std::make_unique<LayoutOnWork>(cockpitLayoutPlan(bossLayout), dungeonHudLayoutCallback, work);
        dunMenuSlideIn();
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(tiGetLayoutState(layout()), kTiLayoutOpen);
        return *work;
    }
    TiLayout* layout() const { return layout_->layout; }
    TiPart* part(const char* name) const { return tiFindLayoutPart(layout(), name); }
    TiPart* part(const char* parent, const char* name) const { return tiFindPart(part(parent), name); }
    void frame(std::uint32_t triggered = 0)
    {
        VxPad_Get(0)->triggered = triggered;
        tiLayoutUpdate(layout());
        tiLayoutAdvance(layout());
        VxPad_Get(0)->triggered = 0;
    }
    static bool hidden(TiPart* part) { return tiIsPartHidden(part) != 0; }
    static bool zeroPadded(TiPart* part) { return (ti::u32(tiGetPartParams(part), 0) & 0x8) != 0; }
    static int entryOf(std::uint16_t id)
    {
        for (int i = 0; i < chrGetPlayer()->GetCapacity(); ++i)
            if (chrGetPlayer()->GetEntryPtr(i)->id == id)
                return i;
        return -1;
    }

    // The battle menu's layout on its work.
    struct HudMenuLayout : LayoutOnWork {
        explicit HudMenuLayout(BattleMenuWork* work)
            : LayoutOnWork(battleMenuLayoutPlan(), battleMenuLayoutCallback, work)
        {
        }
        void frame(std::uint32_t triggered = 0) const
        {
            VxPad_Get(0)->triggered = triggered;
            LayoutOnWork::frame();
            VxPad_Get(0)->triggered = 0;
        }
    };

    std::vector<std::uint8_t> skillData_;
    std::unique_ptr<LayoutOnWork> layout_;
    std::unique_ptr<PresentationRecorder> shown_;
};

TEST_F(HudTest, CategoryListsHoldTheMenusActiveSkills)
{
    DungeonHudWork& work = open();
    // The replaced thrust and the skill of another menu are left out.
    EXPECT_THAT(std::vector<int>(work.entries[kHudAttack], work.entries[kHudAttack] + work.counts[kHudAttack]),
                ElementsAre(entryOf(kSlash), entryOf(kThrust)));
    EXPECT_EQ(work.counts[kHudRecovery], 1);
    EXPECT_EQ(work.entries[kHudRecovery][0], entryOf(kHeal));
    EXPECT_EQ(work.counts[kHudSupport], 1);
    EXPECT_EQ(work.entries[kHudSupport][0], entryOf(kGuard));
}

TEST_F(HudTest, ListColourFollowsWhatThePlayerCanPay)
{
    struct Case {
        std::uint16_t skill;
        int mp;
        std::uint64_t omoi;
        bool costCut, freeSkills;
        int colour;
    } const cases[] = {
        {kSlash, 10, 0, false, false, kHudColourAffordable},
        {kSlash, 5, 4, false, false, kHudColourUnaffordable},
        {kSlash, 5, 5, false, false, kHudColourAffordable}, // omoi points pay the rest
        {kHeal, 20, 0, false, false, kHudColourUnaffordable},
        {kHeal, 20, 0, true, false, kHudColourAffordable}, // ability 46 halves 40
        {kHeal, 0, 0, false, true, kHudColourAffordable},  // game-mode bit 10: skills cost nothing
    };
    PC_CHR& p = *chrGetPlayer();
    for (const Case& c : cases) {
        p.SetMp(c.mp, 0);
        p.SetOmoi(c.omoi, 0);
        if (c.costCut)
            p.AddSkill(kCostCut);
        else
            p.RemoveSkill(kCostCut);
        gameModeReset();
        if (c.freeSkills)
            gameModeGet().modeBits[1] |= 0x04; // bit 10
        const HudRowLook look = hudRowLook(entryOf(c.skill));
        EXPECT_EQ(look.colour, c.colour) << c.skill << " " << c.mp << " " << c.omoi;
        const std::string name = c.skill == kSlash ? "Slash" : "Heal";
        EXPECT_EQ(look.name, "#FontColor[" + std::to_string(c.colour) + "]" + name);
        EXPECT_FLOAT_EQ(look.levelGrey, c.colour == kHudColourAffordable ? 1.0f : 0.7f);
    }
    gameModeReset();
}

TEST_F(HudTest, BossHitPointsOnTheLayout)
{
    // Great boss 3 has no pool after it: its hit points are what shows.
    CHR_BASE& boss = setUpBossOf1234567();
    ASSERT_FALSE(HasFailure());

    open();
    struct Group {
        const char* number;
        const char* unit;
        bool shown;
        std::int64_t value;
        bool zeroPad;
    } const groups[] = {
        {"HP1", nullptr, true, 567, true}, {"HP2", "man", true, 234, true}, {"HP3", "oku", true, 1, false},
        {"HP4", "tyou", false, 0, false},  {"HP5", "cyou", false, 0, false},
    };
    for (const Group& g : groups) {
        TiPart* digits = part("vorlanth gage1", g.number);
        EXPECT_EQ(hidden(digits), !g.shown) << g.number;
        if (g.unit != nullptr) {
            EXPECT_EQ(hidden(part("vorlanth gage1", g.unit)), !g.shown) << g.unit;
        }
        if (g.shown) {
            EXPECT_EQ(partNumber(digits), g.value) << g.number;
            EXPECT_EQ(zeroPadded(digits), g.zeroPad) << g.number;
        }
    }
    EXPECT_TRUE(hidden(part("vorlanth gage1", "gage")));
    EXPECT_EQ(partPatterns(part("vorlanth gage1", "name")), 1u << 1); // dungeon kind 1

    // Down to 999: one group, no zeros in front.
    boss.SetHp(999, 0);
    frame();
    EXPECT_EQ(partNumber(part("vorlanth gage1", "HP1")), 999);
    EXPECT_FALSE(zeroPadded(part("vorlanth gage1", "HP1")));
    EXPECT_TRUE(hidden(part("vorlanth gage1", "HP2")));

    chrSetVorlanth(nullptr);
    boss = CHR_BASE();
    frame();
    EXPECT_EQ(partNumber(part("vorlanth gage1", "HP1")), 0); // no great boss: 0, and nothing above it
    EXPECT_TRUE(hidden(part("vorlanth gage1", "HP2")));
}

// The floor's "Load" thread writes the characters while the HUD is on the
// screen: until the load is done the HUD reads none of them and its parts keep
// what they showed.
TEST_F(HudTest, WhileAFloorLoadsTheHudReadsNoCharacter)
{
    CHR_BASE& boss = setUpBossOf1234567();
    ASSERT_FALSE(HasFailure());
    open();
    ASSERT_EQ(partNumber(part("vorlanth gage1", "HP1")), 567);
    ASSERT_EQ(partNumber(part("HP", "HPcurrent")), 320);

    // The load waits for its models: the test stands in for its writes.
    testsupport::FloorModelListHold hold;
    dunStartFloorLoad(0);
    ASSERT_EQ(dunFloorLoadDone(), 0);
    boss.SetHp(999, 0);
    chrGetPlayer()->SetHp(100, 0);
    frame();
    EXPECT_EQ(partNumber(part("vorlanth gage1", "HP1")), 567);
    EXPECT_EQ(partNumber(part("HP", "HPcurrent")), 320);

    // Done (aborted at its next wait): the HUD reads them again.
    dunFloorLoadSetAbort(1);
    hold.release();
    dunFloorLoadJoin();
    dunFloorLoadSetAbort(0);
    frame();
    EXPECT_EQ(partNumber(part("vorlanth gage1", "HP1")), 999);
    EXPECT_EQ(partNumber(part("HP", "HPcurrent")), 100);
    chrSetVorlanth(nullptr);
    boss = CHR_BASE();
}

TEST_F(HudTest, CockpitPartyAndGuides)
{
    SUP_CHR& devil = *chrGetSupport(1);
    devil = SUP_CHR();
    devil.SetActive(1);
    devil.SetChrId(20);
    devil.SetSupWork(1);
    devil.SetBaseMaxHp(200);
    devil.SetHp(50, 0);
    SUP_CHR& idle = *chrGetSupport(3);
    idle = SUP_CHR();
    idle.SetActive(1); // active but not fighting: its row stays hidden
    DungeonHudWork& work = open();

    EXPECT_EQ(partNumber(part("HP", "HPcurrent")), 320);
    EXPECT_EQ(partNumber(part("HP", "HPmax")), 500);
    EXPECT_EQ(partNumber(part("MP", "MPcurrent")), 20);
    EXPECT_TRUE(hidden(part("omoi gage2", "point"))); // omoi 0
    EXPECT_EQ(partPatterns(part("cockpit", "chara_face")), 1u << 2);

    EXPECT_EQ(work.devilCount, 2);
    EXPECT_FALSE(hidden(part("devil", "devil1")));
    EXPECT_EQ(partPatterns(tiFindPart(part("devil", "devil1"), "face")), 1u << 4);
    EXPECT_TRUE(hidden(part("devil", "devil2")));
    for (const char* rest : {"devil3", "devil4", "devil5"})
        EXPECT_TRUE(hidden(part("devil", rest))) << rest;

    EXPECT_FALSE(hidden(part("guid")));
    EXPECT_TRUE(hidden(part("map")));
    EXPECT_TRUE(hidden(part("1more")));
    chrGetPlayer()->SetDashState(1);
    chrGetPlayer()->SetExtraActions(1);
    progSetFlag(0); // prologue mode
    frame();
    EXPECT_FALSE(hidden(part("1more")));
    EXPECT_TRUE(hidden(part("guid")));
    progClearFlag(0);
    chrGetPlayer()->SetDashState(0);
    chrGetPlayer()->SetExtraActions(0);
    devil = SUP_CHR();
    idle = SUP_CHR();
}

TEST_F(HudTest, SlidingOutHidesEveryPartUntilItSlidesIn)
{
    open();
    dunMenuSlideOut();
    frame();
    EXPECT_TRUE(hidden(part("cockpit")));
    EXPECT_TRUE(hidden(part("Pskill")));
    EXPECT_EQ(dunMenuRequest().changed, 0);
    dunMenuSlideIn();
    frame();
    EXPECT_FALSE(hidden(part("cockpit")));
}

// The layout's set-up makes the minimap ready in the frame of the hidden
// "map" part; from then on the HUD's every frame draws it (a draw uses the
// marked cells once), except while a floor loads; the layout's end takes
// the frame away.
TEST_F(HudTest, TheMinimapDrawsInTheMapFrameWhileTheLayoutLives)
{
    minimapReset();
    open();
    EXPECT_TRUE(hidden(part("map")));
    const Minimap& m = minimapGet();
    EXPECT_EQ(m.ready, 1);
    float position[3] = {};
    tiGetPartWorldPosition(part("map"), position);
    EXPECT_FLOAT_EQ(m.originX, position[0]);
    EXPECT_FLOAT_EQ(m.originY, position[1]);
    EXPECT_FLOAT_EQ(position[0], 1600.0f) << "the frame's top-left";
    EXPECT_FLOAT_EQ(position[1], 700.0f);
    EXPECT_FLOAT_EQ(m.layout.frameWidth, 200.0f);
    EXPECT_FLOAT_EQ(m.layout.frameHeight, 200.0f);
    EXPECT_FLOAT_EQ(m.pitch, 6.0f);

    auto marked = [&m] { return m.marks[3 * kMapSide + 4] != 0; };
    minimapGet().visible = 1;
    minimapMark(4, 3);
    frame();
    EXPECT_FALSE(marked()) << "drawn with the layout";
    {
        testsupport::FloorModelListHold hold;
        dunStartFloorLoad(0);
        ASSERT_EQ(dunFloorLoadDone(), 0);
        minimapMark(4, 3);
        frame();
        EXPECT_TRUE(marked()) << "not drawn while the load's thread writes the grid";
        dunFloorLoadSetAbort(1);
        hold.release();
        dunFloorLoadJoin();
        dunFloorLoadSetAbort(0);
    }
    frame();
    EXPECT_FALSE(marked());
    minimapGet().visible = 0;

    layout_.reset();
    EXPECT_EQ(m.ready, 0);
    minimapReset();
}

TEST_F(HudTest, TheHudsCloseHealsThePlayer)
{
    open();
    dunMenuRequest().state = 8;
    frame();
    layout_.reset(); // the loader's task destroys the closed layout
    EXPECT_EQ(dungeonHudWork(), nullptr);
    EXPECT_EQ(chrGetPlayer()->GetHp(), 500u);
    EXPECT_EQ(chrGetPlayer()->GetMp(), 60);

    // The dungeon part's end closes it at once, slid out or not, and one
    // still loading as soon as it is built.
    chrGetPlayer()->SetHp(100, 0);
    open();
    dunMenuSlideOut();
    frame();
    dungeonMenuClose();
    frame();
    EXPECT_EQ(tiGetLayoutState(layout()), kTiLayoutClosed);
    layout_.reset();
    EXPECT_EQ(dungeonHudWork(), nullptr);
    EXPECT_EQ(chrGetPlayer()->GetHp(), 500u);
    dungeonMenuClose(); // no HUD: nothing
    DungeonHudWork* loading = dungeonHudCreate();
    ASSERT_NE(loading, nullptr);
    dungeonMenuClose();
    layout_ = std::make_unique<LayoutOnWork>(cockpitLayoutPlan(true), dungeonHudLayoutCallback, loading);
    EXPECT_EQ(tiGetLayoutState(layout()), kTiLayoutClosed);
    layout_.reset();

    // A layout that never got built closes nothing: no heal.
    chrGetPlayer()->SetHp(100, 0);
    DungeonHudWork* work = dungeonHudCreate();
    ASSERT_NE(work, nullptr);
    dungeonHudLayoutCallback(nullptr, kTiEventDestroyed, nullptr, reinterpret_cast<std::intptr_t>(work), nullptr);
    EXPECT_EQ(dungeonHudWork(), nullptr);
    EXPECT_EQ(chrGetPlayer()->GetHp(), 100u);
}

TEST_F(HudTest, PassiveRowsWithTheirValues)
{
    PC_CHR& p = *chrGetPlayer();
    p.AddSkill(kRegen);
    p.SetStayCounter(0, 2);
    HudPassiveRow rows[kHudPassiveRows];
    ASSERT_EQ(hudPassiveRows(rows), 1);
    EXPECT_EQ(rows[0].textNumber, 710);
    EXPECT_EQ(rows[0].value, 6); // 3 a step x 2
    EXPECT_EQ(rows[0].pattern, 1);
    p.SetStayCounter(0, 9);
    hudPassiveRows(rows);
    EXPECT_EQ(rows[0].value, 10); // at most the cap
    p.SetStayCounter(0, 0);
}

TEST_F(HudTest, SkillListChoosesAnAffordableSkill)
{
    DungeonHudWork& work = open();
    DunMenuRequest& r = dunMenuRequest();
    r.state = 3;
    frame();
    EXPECT_EQ(r.state, 4);

    // Down to the second attack (Thrust+, cost 12), then decide: 20 magic points pay for it.
    frame(0x2);
    EXPECT_EQ(work.cursor.row, 1);
    frame(vxPadDecideMask);
    EXPECT_EQ(r.state, 5);
    EXPECT_EQ(r.skillDecided, 1);
    EXPECT_EQ(r.skillIndex, entryOf(kThrust));
    frame();
    EXPECT_EQ(r.state, 7); // no slide animation to wait for

    // Heal costs 40: refused with the cancel sound, the list stays.
    r = DunMenuRequest{};
    r.state = 3;
    frame();
    frame(0x8); // the next category
    EXPECT_EQ(work.category, kHudRecovery);
    shown_->clear();
    frame(vxPadDecideMask);
    EXPECT_EQ(r.state, 4);
    EXPECT_EQ(r.skillDecided, 0);
    EXPECT_THAT(shown_->lines(), ElementsAre("se 3"));
}

TEST_F(HudTest, AnEmptyCategoryChoosesNothing)
{
    chrGetPlayer()->RemoveSkill(kGuard);
    DungeonHudWork& work = open();
    DunMenuRequest& r = dunMenuRequest();
    r.state = 3;
    frame();
    frame(256); // attack -> support, wrapping back
    EXPECT_EQ(work.category, kHudSupport);
    EXPECT_EQ(hudSelectedEntry(work), -1);
    frame(vxPadDecideMask);
    frame(0x8000);
    EXPECT_EQ(r.state, 4);
    EXPECT_EQ(r.skillDecided, 0);
    EXPECT_EQ(VxSkillInfoState(), kVxSkillInfoClosed) << "nothing to show";
    const ScreenScrollBar bar = hudScrollBar(work.counts[work.category], 0);
    EXPECT_FLOAT_EQ(bar.fill, 1.0f);

    // The information popup of a filled row, then back: without the
    // archives its layout cannot be shown, so it reads closed at once and
    // the list takes input again on the next frame (the booted run shows it).
    frame(512);
    frame(0x8000);
    EXPECT_EQ(r.state, 6);
    EXPECT_EQ(VxSkillInfoGetWork(), nullptr);
    EXPECT_EQ(VxSkillInfoState(), kVxSkillInfoClosed);
    frame();
    EXPECT_EQ(r.state, 4);
    frame(vxPadCancelMask);
    EXPECT_EQ(r.state, 5);
}

TEST_F(HudTest, TheBattleMenuOpensOnceAndItsCloseEndsTheRequest)
{
    DungeonHudWork& work = open();
    DunMenuRequest& r = dunMenuRequest();
    chrGetPlayer()->SetCurrentSkill(kSlash);
    r.skillDecided = 1;
    r.state = 1;
    frame();
    ASSERT_NE(battleMenuWork(), nullptr);
    EXPECT_EQ(work.menuLink.open, 1);
    EXPECT_EQ(chrGetPlayer()->GetCurrentSkill(), 0);
    EXPECT_EQ(r.skillDecided, 0);
    // The item menu decides while the battle menu lives: nothing clears that again.
    r.itemUseDecided = 1;
    frame();
    EXPECT_EQ(r.itemUseDecided, 1);
    EXPECT_EQ(r.state, 1);

    // The menu on its layout: a cancel closes it for good.
    {
        HudMenuLayout menu(battleMenuWork());
        menu.frame(vxPadCancelMask);
        EXPECT_TRUE(battleMenuClosedFlag());
        menu.frame();
        frame();
        EXPECT_EQ(r.state, 1); // the menu still closes
    }
    EXPECT_EQ(battleMenuWork(), nullptr);
    EXPECT_EQ(work.menuLink.open, 0);
    frame();
    EXPECT_EQ(r.state, 7);
    EXPECT_FALSE(battleMenuClosedFlag());
    EXPECT_EQ(r.itemUseDecided, 1);
}

} // namespace
