#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "PlayerWorld.h"

using ::testing::ElementsAre;

namespace {

class PlayerTurnStates : public PlayerWorld {
protected:
    static constexpr int kMovable = 2;   // an enemy that skills may move
    static constexpr int kAnchored = 4;  // an enemy without the event flag

    PlayerTurnStates()
    {
        std::vector<testsupport::StatusRecordFields> records(kAnchored + 1);
        records[kMovable].enemyEventFlag = 1;
        statusRecords(records);
        dunTurnWorkReset();
        SkillTargetContext::ResetAll();
        chrEveReset(chrEveGetPlayer());
        floorState().floorBits = 0;
    }
    ~PlayerTurnStates() override
    {
        dunTurnWorkReset();
        SkillTargetContext::ResetAll();
        floorState().floorBits = 0;
    }

    // A character standing still: its move target is where it stands.
    static CHR_BASE& standing(CHR_BASE& chr)
    {
        for (int i = 0; i < 3; ++i)
            chr.moveFrom[i] = chr.moveTo[i] = chr.position[i];
        return chr;
    }

    // The skill's hit cells.
    static void hits(std::initializer_list<std::pair<int, int>> cells)
    {
        SkillTargetRecord& record = skillTargetRecord();
        record.hitCount = 0;
        for (const auto& [x, z] : cells) {
            record.hitX[record.hitCount] = x;
            record.hitZ[record.hitCount] = z;
            ++record.hitCount;
        }
    }
};

TEST_F(PlayerTurnStates, KnockBackPushesAMovableTargetAwayUpToItsLimit)
{
    struct Case {
        const char* name;
        std::string_view row; // P the player, 1 the target, 2 a bystander
        int effectKind;
        int chrId;
        int expectedX; // the target's column afterwards
    };
    const Case cases[] = {
        {"kind 45 from beside the player", "#P1.......#", 45, kMovable, 5},
        {"kind 46 from beside the player", "#P1.......#", 46, kMovable, 6},
        {"kind 45 stops before a wall", "#P1.#.....#", 45, kMovable, 3},
        {"kind 46 stops before a bystander", "#P1..2....#", 46, kMovable, 4},
        {"kind 45 from two cells away", "#P.1......#", 45, kMovable, 5},
        {"kind 45 whose first cell is taken stays", "#P2.1.....#", 45, kMovable, 4},
        {"kind 47 puts it behind the player", "#..P1.....#", 47, kMovable, 2},
        {"kind 47 with a wall behind the player stays", "#.#P1.....#", 47, kMovable, 4},
        {"an attack kind moves nobody", "#P1.......#", 1, kMovable, 2},
        {"a target without the event flag stays", "#P1.......#", 45, kAnchored, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor({"###########", c.row, "###########"});
        CHR_BASE& target = standing(*mapGetChrSlot(1));
        target.SetChrId(c.chrId);
        const int startX = target.cellX;
        hits({{target.cellX, target.cellZ}});
        battleGet().SetActive(1);
        dunSkillKnockBack(c.effectKind);
        EXPECT_EQ(target.cellX, c.expectedX);
        EXPECT_EQ(target.cellZ, 1);
        EXPECT_EQ(dunGetCellChr(1, c.expectedX), &target) << "the grid holds it where it stands";
        if (c.expectedX != startX) {
            EXPECT_EQ(dunGetCellChr(1, startX), nullptr);
            EXPECT_EQ(target.GetState(), 22);
        }
        EXPECT_FLOAT_EQ(target.position[0], dunCellToWorld(c.expectedX)) << "snapped to its cell";
        EXPECT_EQ(battleGet().IsActive(), 0);
    }
}

TEST_F(PlayerTurnStates, KnockBackLimitsHoldOnEveryLine)
{
    // A target diagonally beside the player goes along the diagonal.
    floor({"########", "#P.....#", "#.1....#", "#......#", "#......#", "#......#", "#......#", "########"});
    CHR_BASE& target = standing(*mapGetChrSlot(1));
    hits({{2, 2}});
    battleGet().SetActive(1);
    dunSkillKnockBack(46);
    EXPECT_EQ(cellOf(target), std::make_pair(6, 6));
}

TEST_F(PlayerTurnStates, CommandInputRules)
{
    struct Case {
        const char* name;
        unsigned buttons;
        int forcedWait;
        bool hudHidden;
        bool floorBit0;
        int expectedState;
        int expectedAction;
    };
    constexpr unsigned kMenu = 0x8000;
    const Case cases[] = {
        {"nothing pressed", 0, 0, false, false, 28, kActIdle},
        {"a forced wait spends the turn", 0, 2, false, false, 29, kActWait},
        {"the menu button opens the battle menu", kMenu, 0, false, false, 30, kActIdle},
        {"the menu button while the HUD is hidden", kMenu, 0, true, false, 28, kActIdle},
        {"decide and cancel together", kDecide | kCancel, 0, false, false, 28, kActIdle},
        {"decide attacks the front cell", kDecide, 0, false, false, 28, kActAttackMotion},
        {"decide on a floor that forbids attacks", kDecide, 0, false, true, 28, kActIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerWorkReset();
        dunMenuRequestClear();
        battleGet().ClearAll();
        floor({"#####", "#.P.#", "#.1.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        face(p, 0);
        p.SetFloorWork5(c.forcedWait);
        dunMenuRequest().hidden = c.hudHidden ? 1 : 0;
        if (c.floorBit0)
            floorBitSet(0);
        shown.clear();
        pad(0); // every button of the case is pressed on this frame
        pad(c.buttons);
        EXPECT_EQ(dunCommandInput(), c.expectedState);
        EXPECT_EQ(playerGetActionState(), c.expectedAction);
        if (c.forcedWait > 0) {
            EXPECT_EQ(p.GetFloorWork5(), c.forcedWait - 1);
            EXPECT_THAT(shown.lines("log"), ElementsAre("log 638 hero"));
        }
        if (c.expectedState == 30) {
            EXPECT_EQ(dunMenuRequest().state, 1);
        }
        if (c.floorBit0) {
            EXPECT_THAT(shown.lines("se"), ElementsAre("se 3"));
        }
        EXPECT_EQ(battleGet().IsActive(), c.expectedAction == kActAttackMotion);
        floorState().floorBits = 0;
    }
}

TEST_F(PlayerTurnStates, TheLastTurnOfAForcedWaitPlaysTheVoice)
{
    floor({"#####", "#.P.#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    p.SetFloorWork5(1);
    EXPECT_FALSE(dunCountSkipTurn());
    EXPECT_EQ(p.GetFloorWork5(), 0);
    EXPECT_THAT(shown.lines("voice"), ElementsAre(::testing::HasSubstr(" 22 1000")));
    EXPECT_TRUE(dunCountSkipTurn()) << "no wait left: the turn is the player's";
}

TEST_F(PlayerTurnStates, AnArrivalValueLeadsToItsState)
{
    struct Case {
        int arrival;
        int expectedState;
        int valueAfter;
    };
    for (const Case c : {Case{1, 31, 1}, Case{2, 31, 2}, Case{8, 68, 0}}) {
        SCOPED_TRACE(c.arrival);
        playerWorkReset();
        floor({"#####", "#.P.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        p.SetDashing(1);
        p.SetFloorWork3(5, c.arrival);
        pad(0);
        EXPECT_EQ(dunCommandInput(), c.expectedState);
        EXPECT_EQ(p.GetFloorWork3(5), c.valueAfter);
        EXPECT_EQ(p.IsDashing(), 0) << "an arrival stops the dash";
    }
}

TEST_F(PlayerTurnStates, AnUnreservedPulledEnemyComesBesideThePlayerOnItsLine)
{
    struct Case {
        const char* name;
        std::string_view row;
        int expectedX;
    };
    const Case cases[] = {
        {"a free line", "#P....1..#", 2},
        {"the cell beside the player is taken", "#P2...1..#", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor({"##########", c.row, "##########"});
        CHR_BASE& target = *mapGetChrSlot(1);
        target.reservationIndex = -1;
        SkillTargetRecord& record = skillTargetRecord();
        record.active = 1;
        hits({{target.cellX, target.cellZ}});
        skill(7).effectKind = 44;
        loadSkillTable();
        record.skillId = 7;
        dunLoopSetState(29);
        dunTurnFlow();
        EXPECT_EQ(target.cellX, c.expectedX);
        EXPECT_EQ(dunGetCellChr(1, c.expectedX), &target);
        EXPECT_EQ(target.reservationIndex, -1);
        EXPECT_FALSE(SkillTargetContext::IsActive()) << "the pull ends the skill's work";
    }
}

TEST_F(PlayerTurnStates, ASkillEndingInAThreatAreaUnderAFollowersAttackCostsItsDamage)
{
    struct Case {
        const char* name;
        bool marked;
        std::uint64_t hp;
        std::vector<std::string> log;
    };
    // The follower's ring reaches the player; its ATK 50 takes half of the
    // player's 500 hit points, on the marked cell only.
    const Case cases[] = {{"a marked cell", true, 250, {"log 661 2,500,000"}}, {"an unmarked cell", false, 500, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor({"#######", "#..5..#", "#..P..#", "#######"});
        PC_CHR& player = *chrGetPlayer();
        rangeRow(0, 2, {{0, 0}});
        player.SetRangeTable(0);
        player.SetRangeRow(2);
        CHR_BASE& follower = *mapGetChrSlot(5);
        follower.atk = 50;
        follower.SetSpawnKind(2);
        follower.SetRangeTable(1);
        follower.SetSkillId(3);
        if (c.marked)
            dunSetRouteMark(player.cellZ, player.cellX, kChrPlayer);
        skill(7).effectKind = 0;
        loadSkillTable();
        SkillTargetRecord& record = skillTargetRecord();
        record.active = 1;
        record.skillId = 7;
        player.SetCurrentSkill(7);
        playerSetAction(kActShortWait); // the turn is still ending
        playerSetActionCounter(10);
        shown.clear();
        dunLoopSetState(29);
        dunTurnFlow();
        EXPECT_EQ(player.GetHp(), c.hp);
        EXPECT_EQ(shown.lines("log"), c.log);
        EXPECT_FALSE(SkillTargetContext::IsActive());
    }
}

TEST_F(PlayerTurnStates, TheMenuResultLeadsOnOnceTheHudHasClosed)
{
    struct Case {
        const char* name;
        void (*request)(DunMenuRequest&);
        int dungeonKind;
        int expectedState;
        int expectedAction;
    };
    const Case cases[] = {
        {"leave in dungeon kind 1", [](DunMenuRequest& r) { r.leaveRequested = 1; }, 1, 62, kActIdle},
        {"leave in dungeon kind 5", [](DunMenuRequest& r) { r.leaveRequested = 1; }, 5, 62, kActIdle},
        {"leave elsewhere", [](DunMenuRequest& r) { r.leaveRequested = 1; }, 2, 43, kActIdle},
        {"give up", [](DunMenuRequest& r) { r.giveUpRequested = 1; }, 2, 45, kActIdle},
        {"throw an item", [](DunMenuRequest& r) { r.itemUseDecided = 1, r.itemUseKind = 5; }, 2, 29, kActThrow},
        {"an unaffordable skill", [](DunMenuRequest& r) { r.skillDecided = 1, r.skillIndex = 0; }, 2, 29, kActIdle},
        {"nothing chosen", [](DunMenuRequest&) {}, 2, 29, kActIdle},
    };
    skill(9).costWord = 50;
    loadSkillTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerWorkReset();
        dunMenuRequestClear();
        floor({"#####", "#.P.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        p.SetEntry(0, 9, 50, 1, 0);
        p.SetMp(10, 0);
        p.SetOmoi(0, 0);
        runSetDungeonKind(c.dungeonKind);
        DunMenuRequest& hud = dunMenuRequest();
        c.request(hud);
        hud.state = 4; // the menu is still open
        EXPECT_EQ(dunMenuResult(), 30);
        hud.state = 7;
        shown.clear();
        EXPECT_EQ(dunMenuResult(), c.expectedState);
        EXPECT_EQ(playerGetActionState(), c.expectedAction);
        EXPECT_EQ(hud.leaveRequested | hud.giveUpRequested | hud.skillDecided, 0) << "each request is taken once";
        if (std::string_view(c.name) == "an unaffordable skill") {
            EXPECT_THAT(shown.lines("se"), ElementsAre("se 3"));
        }
    }
    runSetDungeonKind(0);
}

TEST_F(PlayerTurnStates, AShortPressOfButtonBOnStairsOpensTheArrivalAndALongOneDoesNot)
{
    struct Case {
        int heldFrames;
        int expectedState;
    };
    // Button B repeats every 3 frames after 18: 240 frames are far past 30
    // repeat ticks.
    for (const Case c : {Case{1, 31}, Case{20, 31}, Case{240, 28}}) {
        SCOPED_TRACE(c.heldFrames);
        playerWorkReset();
        dunTurnWorkReset();
        floor({"#####", "#PS.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        place(p, 2, 1);
        p.SetFloorWork3(5, 0);
        pad(0);
        for (int i = 0; i < c.heldFrames; ++i) {
            pad(controlSchemeButtonB());
            ASSERT_EQ(dunCommandInput(), 28);
        }
        pad(0);
        EXPECT_EQ(dunCommandInput(), c.expectedState);
        EXPECT_EQ(p.GetFloorWork3(5), c.expectedState == 31 ? 1 : 0);
    }
}

} // namespace
