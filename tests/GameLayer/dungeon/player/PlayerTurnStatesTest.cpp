/*
 * Runs the states of the player's turn one at a time: command input, the menu's result, item use,
 * arrival on stairs and exits, the steps of a skill, and the effects worked off when the turn
 * ends. A test draws a small floor as text, sets the player's work, feeds pad frames where input
 * matters, calls a state function and compares the returned state number with what the call left
 * in the grid, the log and the sounds. Most of this state is global and outlives a test, so the
 * fixture clears the shared parts before and after, and the table-driven tests set up their world
 * anew for every row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/model/ModelTables.h"
#include "PlayerWorld.h"

using ::testing::ElementsAre;

namespace {

// Gives a test a status table in which only kMovable carries the event flag, plus cleared turn
// work, skill context and floor bits. The destructor clears the last three again because they sit
// outside the fixture object and would be carried into whatever test runs next.
class PlayerTurnStates : public PlayerWorld {
protected:
    static constexpr int kMovable = 2;   // an enemy that skills may move
    static constexpr int kAnchored = 4;  // an enemy without the event flag

    PlayerTurnStates()
    {
        // The size kAnchored + 1 = 5 makes both ids valid indices; record 4 keeps its default
        // fields and so serves as the enemy without the flag.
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
        // Both ends of the move take the current position, so a later change of position can only
        // come from the call under test and not from a half-finished step.
        for (int i = 0; i < 3; ++i)
            chr.moveFrom[i] = chr.moveTo[i] = chr.position[i];
        return chr;
    }

    // Skill id written anew with the fields set by set, and the player's
    // turn work and the skill context fresh.
    void freshSkill(int id, const std::function<void(testsupport::SkillRecordFields&)>& set)
    {
        // Emptying the record first drops the fields of an earlier case, so set has to name only
        // what its own case needs. The edit comes before loadSkillTable, as in the other tests
        // that change a skill.
        skill(id) = {};
        set(skill(id));
        loadSkillTable();
        playerWorkReset();
        dunTurnWorkReset();
        SkillTargetContext::ResetAll();
    }

    // The skill's hit cells.
    static void hits(std::initializer_list<std::pair<int, int>> cells)
    {
        // The count doubles as the write index and starts at 0, so a call replaces the old list
        // instead of adding to it. The cells are x, z pairs and must fit the record's arrays.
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
        // A character's place in the string is its column, and the row is always z = 1 because a
        // wall row is put above and below it.
        std::string_view row; // P the player, 1 the target, 2 a bystander
        int effectKind;
        int chrId;
        int expectedX; // the target's column afterwards
        int reservations = 0; // cells the running sequence holds
    };
    // The limit counts from the player and not from where the target stood. With the player on
    // column 1, kind 45 ends on column 5 whether the target starts on 2 or on 3, and kind 46 ends
    // on column 6. The push also needs the cell beside the player to be free: with a bystander on
    // column 2, the target on column 4 stays although column 5 is open.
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
        {"no step toward the player (every reservation taken) stays", "#P1.......#", 46, kMovable, 2,
         kChrEveReservations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for every row, so that only the last one runs with no reservation left; the
        // others get 0.
        chrEveGetPlayer()->reservationCount = c.reservations;
        floor({"###########", c.row, "###########"});
        CHR_BASE& target = standing(*mapGetChrSlot(1));
        target.SetChrId(c.chrId);
        // Kept from before the push, because the rows that expect this same column are the ones in
        // which nothing may move.
        const int startX = target.cellX;
        hits({{target.cellX, target.cellZ}});
        // Switched on by hand, so that finding it off at the end of the round shows the knock back
        // clears it, even in the rows where nobody moves.
        battleGet().SetActive(1);
        dunSkillKnockBack(c.effectKind);
        EXPECT_EQ(target.cellX, c.expectedX);
        EXPECT_EQ(target.cellZ, 1);
        // The grid lookup takes the row first and the column second, the reverse of the x, z order
        // used by hits.
        EXPECT_EQ(dunGetCellChr(1, c.expectedX), &target) << "the grid holds it where it stands";
        // A target that stayed still fills startX, so the empty cell and state 22 can be asked
        // only of one that moved.
        if (c.expectedX != startX) {
            EXPECT_EQ(dunGetCellChr(1, startX), nullptr);
            EXPECT_EQ(target.GetState(), 22);
        }
        EXPECT_FLOAT_EQ(target.position[0], dunCellToWorld(c.expectedX)) << "snapped to its cell";
        EXPECT_EQ(battleGet().IsActive(), 0);
    }
    chrEveGetPlayer()->reservationCount = 0;
}

TEST_F(PlayerTurnStates, KnockBackLimitsHoldOnEveryLine)
{
    // A target diagonally beside the player goes along the diagonal.
    floor({"########", "#P.....#", "#.1....#", "#......#", "#......#", "#......#", "#......#", "########"});
    // The player stands on (1, 1) and the target on (2, 2). Kind 46 again ends five steps from the
    // player, 1 + 5 = 6 on both axes, which is also the last cell before the corner wall.
    CHR_BASE& target = standing(*mapGetChrSlot(1));
    hits({{2, 2}});
    battleGet().SetActive(1);
    dunSkillKnockBack(46);
    EXPECT_EQ(cellOf(target), std::make_pair(6, 6));
}

TEST_F(PlayerTurnStates, CommandInputRules)
{
    // State 28 means the command input goes on, 29 that the turn is spent and 30 that the menu is
    // open. An attack also returns 28, so the action is needed to tell it from doing nothing.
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
        // The menu row leaves a request in state 1 and the attack row leaves a battle active.
        // Without these resets the last row, which expects no battle, would see the one before it.
        playerWorkReset();
        dunMenuRequestClear();
        battleGet().ClearAll();
        floor({"#####", "#.P.#", "#.1.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        // Direction 0 looks toward the next row, so the front cell of the player on (2, 1) is the
        // enemy's (2, 2).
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
        // One call takes one turn off the wait, here from 2 to 1, and reports it in the log.
        if (c.forcedWait > 0) {
            EXPECT_EQ(p.GetFloorWork5(), c.forcedWait - 1);
            EXPECT_THAT(shown.lines("log"), ElementsAre("log 638 hero"));
        }
        if (c.expectedState == 30) {
            EXPECT_EQ(dunMenuRequest().state, 1);
        }
        // A barred attack is answered with sound 3 alone: the action stays idle and no battle is
        // set up.
        if (c.floorBit0) {
            EXPECT_THAT(shown.lines("se"), ElementsAre("se 3"));
        }
        EXPECT_EQ(battleGet().IsActive(), c.expectedAction == kActAttackMotion);
        // Cleared inside the loop so that the ban stays with its own row, whatever order the table
        // has.
        floorState().floorBits = 0;
    }
}

TEST_F(PlayerTurnStates, ARunningQuickTurnHoldsTheCommandInput)
{
    floor({"#####", "#.P.#", "#.1.#", "#####"});
    face(*chrGetPlayer(), 0);
    // This flag alone stands for a view that is still turning; everything else is ready for an
    // attack, as the second half of the test shows.
    dunViewWork().quickActive = 1;
    pad(0);
    pad(kDecide);
    EXPECT_EQ(dunCommandInput(), 28);
    EXPECT_EQ(playerGetActionState(), kActIdle);
    // No new pad frame is fed between the two calls, so the press that was held back is still
    // there and takes effect as soon as the flag drops.
    dunViewWork().quickActive = 0;
    EXPECT_EQ(dunCommandInput(), 28);
    EXPECT_EQ(playerGetActionState(), kActAttackMotion) << "the view stands still again";
    battleGet().ClearAll();
}

TEST_F(PlayerTurnStates, ADragOpensTheSkillListOutsideThePrologue)
{
    struct Case {
        bool prologue;
        float dragged;
        int expectedState;
    };
    // The step that opens the list lies somewhere above 20 and no higher than 40, and with
    // progress flag 0 set even 40 opens nothing.
    for (const Case c : {Case{false, 40.0f, 30}, Case{false, 20.0f, 28}, Case{true, 40.0f, 28}}) {
        SCOPED_TRACE(testing::Message() << "prologue " << c.prologue << ", dragged " << c.dragged);
        playerWorkReset();
        dunMenuRequestClear();
        floor({"#####", "#.P.#", "#####"});
        if (c.prologue)
            progSetFlag(0);
        else
            progClearFlag(0);
        MouseState& pointer = *VxPad_GetPointer();
        // The drag is measured from where button 0 went down, 540 - 500 = 40 in the first case.
        // Only this sideways distance differs between the two cases outside the prologue.
        pointer.dragging = 1;
        pointer.button0PressX = 500.0f;
        pointer.x = 500.0f + c.dragged;
        pointer.y = 300.0f;
        pad(0);
        EXPECT_EQ(dunCommandInput(), c.expectedState);
        // The pointer is shared, so it is put back at once and a drag cannot run on into the next
        // case.
        pointer = MouseState{};
    }
    // The last case leaves the flag set, and later tests expect to be outside the prologue.
    progClearFlag(0);
}

TEST_F(PlayerTurnStates, TheLastTurnOfAForcedWaitPlaysTheVoice)
{
    floor({"#####", "#.P.#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    // A wait of 1 is the edge: the first call brings it to 0 and still returns false, since that
    // turn was spent on it, and only the second call finds 0 and returns true.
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
    // Values 1 and 2 stay in slot 5 because dunArrival still has to read them there and clears the
    // slot itself. Value 8 is used up by the command input.
    for (const Case c : {Case{1, 31, 1}, Case{2, 31, 2}, Case{8, 68, 0}}) {
        SCOPED_TRACE(c.arrival);
        playerWorkReset();
        floor({"#####", "#.P.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        // Set beforehand, so that the 0 found afterwards must come from the arrival.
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
    // The player is on column 1, so the pulled enemy should land on column 2. When a bystander
    // holds that cell it stays on column 6; no other cell is chosen in its place.
    const Case cases[] = {
        {"a free line", "#P....1..#", 2},
        {"the cell beside the player is taken", "#P2...1..#", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor({"##########", c.row, "##########"});
        CHR_BASE& target = *mapGetChrSlot(1);
        // An index of -1 means the enemy holds no reservation. The turn flow then puts it straight
        // into its new cell, and the index must still be -1 afterwards.
        target.reservationIndex = -1;
        SkillTargetRecord& record = skillTargetRecord();
        record.active = 1;
        hits({{target.cellX, target.cellZ}});
        // Kind 44 is the pull. The record names its skill by id, so entry 7 has to be loaded
        // before the turn flow looks it up.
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
        threatenedBy(player, 5);
        // The mark is the only difference between the two rows, so the second one shows that being
        // within the follower's reach costs nothing by itself. Row comes before column here.
        if (c.marked)
            dunSetRouteMark(player.cellZ, player.cellX, kChrPlayer);
        skill(7).effectKind = 0;
        loadSkillTable();
        SkillTargetRecord& record = skillTargetRecord();
        record.active = 1;
        record.skillId = 7;
        player.SetCurrentSkill(7);
        playerSetAction(kActShortWait); // the turn is still ending
        // Ten counts leave the short wait unfinished during the single flow call below, so the
        // damage is seen to come before the turn has fully ended.
        playerSetActionCounter(10);
        shown.clear();
        dunLoopSetState(29);
        dunTurnFlow();
        EXPECT_EQ(player.GetHp(), c.hp);
        EXPECT_EQ(shown.lines("log"), c.log);
        EXPECT_FALSE(SkillTargetContext::IsActive());
    }
}

TEST_F(PlayerTurnStates, ASkillWhoseKindEndsItsWorkAtOnceStillEndsThePlayersTurn)
{
    // A fixed and a share heal, an escape move and a kind that does
    // nothing, each resolved on the frame the turn ends (the player in the
    // skill's last action): the skill ends and the turn with it.
    for (const int kind : {3, 4, 16, 22}) {
        SCOPED_TRACE(kind);
        freshSkill(7, [kind](testsupport::SkillRecordFields& s) {
            s.effectKind = static_cast<std::int16_t>(kind);
            s.values[0] = 10;
        });
        floor({"#####", "#.P.#", "#####"});
        PC_CHR& player = *chrGetPlayer();
        // Starts at 0 so that the 1 read at the end can only have been set by the turn's end.
        player.SetTurnActive(0);
        SkillTargetRecord& record = skillTargetRecord();
        record.active = 1;
        record.skillId = 7;
        player.SetCurrentSkill(7);
        // The skill's last action has to be the current one when the flow runs; the flow is then
        // expected to replace it with kActArrivedEnd.
        playerSetAction(kActSkillWait);
        dunLoopSetState(29);
        dunTurnFlow();
        EXPECT_FALSE(SkillTargetContext::IsActive());
        EXPECT_EQ(player.GetCurrentSkill(), 0);
        EXPECT_EQ(playerGetActionState(), kActArrivedEnd);
        EXPECT_EQ(player.IsTurnActive(), 1) << "the turn is over";
        // One of the kinds is an escape move, so the setting is cleared before the next kind and
        // before later tests.
        dunSetEscapeMove(0);
    }
}

TEST_F(PlayerTurnStates, AnAreaAttackHitsACharacterOnTwoListedCellsOnce)
{
    // The weapon lists the front cell and both front diagonals; the enemy
    // stands on the front cell and, when wide, on the right diagonal too.
    std::uint64_t loss[2] = {};
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        playerWorkReset();
        battleGet().ResetAll();
        floor({"#####", "#.P.#", "#.1.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        p.GetWeapon() = item(kSword, {1});
        CHR_BASE& target = standing(*mapGetChrSlot(1));
        // Row 2, column 3 is entered for the same enemy with the occupant kind of its own cell, so
        // the grid shows one character on two cells.
        if (wide)
            dunSetCellOccupant(2, 3, dunGetCellOccupantKind(2, 2), &target);
        const std::uint64_t hp = target.GetHp();
        // The same seed in both rounds gives both attacks the same rolls. Without it the equal
        // losses checked at the end would say nothing about the number of hits.
        mgsRandTestSeed(7);
        ASSERT_EQ(dunAttackFront(28), 29);
        // The list counts cells and not characters, so the wide enemy is on it twice. Leaving out
        // the second hit is therefore the work of the flow that uses the list up.
        ASSERT_EQ(dunAttackTargets().count, wide ? 2 : 1);
        playerSetAction(kActShortWait); // the turn is still going on
        playerSetActionCounter(10);
        dunLoopSetState(29);
        dunTurnFlow();
        loss[wide] = hp - target.GetHp();
        EXPECT_EQ(dunAttackTargets().count, 0) << "the list is used up";
    }
    // Rules out a pass in which neither attack did any damage, since 0 would equal 0.
    EXPECT_GT(loss[0], 0u);
    EXPECT_EQ(loss[1], loss[0]) << "one hit, as on a single cell";
}

TEST_F(PlayerTurnStates, TheMenuResultLeadsOnOnceTheHudHasClosed)
{
    struct Case {
        const char* name;
        // A plain function that fills in only the fields its row needs, on a request that has just
        // been cleared.
        void (*request)(DunMenuRequest&);
        int dungeonKind;
        int expectedState;
        int expectedAction;
    };
    // Leaving splits by dungeon kind: 1 and 5 lead to state 62, while kind 2 leads to 43. A
    // refused skill and an empty choice both return 29 with the player idle, so the refusal is
    // recognised by its sound.
    const Case cases[] = {
        {"leave in dungeon kind 1", [](DunMenuRequest& r) { r.leaveRequested = 1; }, 1, 62, kActIdle},
        {"leave in dungeon kind 5", [](DunMenuRequest& r) { r.leaveRequested = 1; }, 5, 62, kActIdle},
        {"leave elsewhere", [](DunMenuRequest& r) { r.leaveRequested = 1; }, 2, 43, kActIdle},
        {"give up", [](DunMenuRequest& r) { r.giveUpRequested = 1; }, 2, 45, kActIdle},
        {"suspend", [](DunMenuRequest& r) { r.suspendRequested = 1; }, 2, 44, kActIdle},
        {"throw an item", [](DunMenuRequest& r) { r.itemUseDecided = 1, r.itemUseKind = 5; }, 2, 29, kActThrow},
        {"an unaffordable skill", [](DunMenuRequest& r) { r.skillDecided = 1, r.skillIndex = 0; }, 2, 29, kActIdle},
        {"nothing chosen", [](DunMenuRequest&) {}, 2, 29, kActIdle},
    };
    // The cost of 50 is set against the 10 MP given in the loop, which makes the skill
    // unaffordable.
    skill(9).costWord = 50;
    loadSkillTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerWorkReset();
        dunMenuRequestClear();
        floor({"#####", "#.P.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        // Entry 0 holds skill 9, which is what skillIndex 0 in the request picks out.
        p.SetEntry(0, 9, 50, 1, 0);
        p.SetMp(10, 0);
        p.SetOmoi(0, 0);
        runSetDungeonKind(c.dungeonKind);
        DunMenuRequest& hud = dunMenuRequest();
        c.request(hud);
        // While the menu is open the call must return 30 and leave the request alone; the second
        // call, in state 7, still has to act on it.
        hud.state = 4; // the menu is still open
        EXPECT_EQ(dunMenuResult(), 30);
        hud.state = 7;
        shown.clear();
        EXPECT_EQ(dunMenuResult(), c.expectedState);
        EXPECT_EQ(playerGetActionState(), c.expectedAction);
        // Joining the four flags with a bitwise or gives 0 only if all of them are 0. The decided
        // item use is not among them, because dunItemUse takes that one.
        EXPECT_EQ(hud.leaveRequested | hud.giveUpRequested | hud.suspendRequested | hud.skillDecided, 0)
            << "each request is taken once";
        if (std::string_view(c.name) == "an unaffordable skill") {
            EXPECT_THAT(shown.lines("se"), ElementsAre("se 3"));
        }
    }
    runSetDungeonKind(0);
}

TEST_F(PlayerTurnStates, TheItemUseStateUsesTheChosenItemOnlyWhileThePlayerStandsInItsUse)
{
    struct Case {
        const char* name;
        int action;
        bool sealed;
        bool used;
    } const cases[] = {{"using the item", kActUseItem, false, true},
                       {"sealed", kActUseItem, true, false},
                       {"standing idle", kActIdle, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerWorkReset();
        dunMenuRequestClear();
        floor({"#####", "#.P.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        if (c.sealed) {
            // Effect 9 is what bars the item here. The qualified name calls the base class's
            // AddEffect directly.
            ASSERT_TRUE(p.CHR_STATUS_PARAM::AddEffect(9, 1, 3, 2));
        }
        ItemRecord item{};
        actionSetContext(kActionUse, &p, &item, 0, &p, nullptr, 0, 0);
        playerSetAction(c.action);
        dunMenuRequest().itemUseDecided = 1;
        shown.clear();
        // All three rows return 29 and take the choice, so the log is the only place where a real
        // use differs from a refused one.
        EXPECT_EQ(dunItemUse(), 29);
        EXPECT_EQ(dunMenuRequest().itemUseDecided, 0) << "the choice is taken";
        const std::vector<std::string> log = shown.lines("log");
        // Counting the lines, instead of only looking for one, also catches an item that is used
        // twice.
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) { return line.find("text5") != std::string::npos; }),
                  c.used ? 1 : 0)
            << "the use is logged as it runs";
        // The context was given the address of item, which lives for this round only, so it must
        // not stay set beyond it.
        actionClear();
    }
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
        // Emptied after the player is placed on the stairs, so that an arrival can come only from
        // the button.
        p.SetFloorWork3(5, 0);
        pad(0);
        for (int i = 0; i < c.heldFrames; ++i) {
            pad(controlSchemeButtonB());
            // Nothing opens while the button is down, however short the hold; the choice falls on
            // the frame of release below.
            ASSERT_EQ(dunCommandInput(), 28);
        }
        pad(0);
        EXPECT_EQ(dunCommandInput(), c.expectedState);
        EXPECT_EQ(p.GetFloorWork3(5), c.expectedState == 31 ? 1 : 0);
    }
}

TEST_F(PlayerTurnStates, TheArrivalAsksOnAnExitOnceAndTakesTheStairs)
{
    // Without the question box's layout every question is answered no at
    // once. The stairs lead to the next floor's second arrival point.
    struct Case {
        const char* name;
        std::string_view row;
        int arrival;     // the player's arrival value (0: a short press of B)
        int promptShown; // the exit question was asked on this cell before
        bool turnEnds;
        int next;
    };
    // The same no on the same exit ends the turn when the arrival value was 2 and keeps it when
    // the button asked. An exit that has asked before returns 29 without ending the turn.
    const Case cases[] = {
        {"stairs are taken", "#PS.#", 1, 0, false, 37},
        {"stairs found by a short press of B are taken", "#PS.#", 0, 0, false, 37},
        {"an exit asks, and no ends the turn", "#PX.#", 2, 0, true, 29},
        {"an exit asked by a short press of B keeps the turn", "#PX.#", 0, 0, false, 29},
        {"an exit that asked on this cell asks no more", "#PX.#", 2, 1, false, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerWorkReset();
        dunTurnWorkReset();
        floor({"#####", c.row, "#####"});
        DunCell& cell = *dunGetCellRecord(1, 2);
        cell.param1 = 0xFFFF; // the next floor
        cell.param2 = 1;      // its arrival point
        // Both floor numbers start at 4, so taking the stairs shows as 4 + 1 = 5 and an exit must
        // leave the 4 untouched.
        runSetFloorId(4);
        runSetStartFloorId(4);
        runSetEntryPoint(0);
        PC_CHR& p = *chrGetPlayer();
        place(p, 2, 1);
        p.SetTurnActive(0);
        p.SetFloorWork3(5, c.arrival);
        // Floor work 4 remembers that the question was asked on this cell, which is what keeps it
        // from coming up again.
        p.SetFloorWork4(c.promptShown);
        EXPECT_EQ(dunArrival(), c.next);
        EXPECT_EQ(runGetStartFloorId(), c.next == 37 ? 5 : 4);
        EXPECT_EQ(runGetEntryPoint(), c.next == 37 ? 1 : 0);
        // The letter at index 2 is the cell the player stands on. An exit ends with 1 whether it
        // asked now or earlier, and stairs leave 0.
        EXPECT_EQ(p.GetFloorWork4(), c.row[2] == 'X' ? 1 : 0) << "the question counts as asked";
        EXPECT_EQ(p.IsTurnActive() != 0, c.turnEnds);
        EXPECT_EQ(p.GetFloorWork3(5), 0) << "the arrival is over";
        // Both values of the turn work must be back at 0, or the next arrival would start in the
        // middle of this one.
        EXPECT_EQ(dunTurnWork().arrivalFirst, 0);
        EXPECT_EQ(dunTurnWork().yesNoOpen, 0);
    }
    runSetFloorId(0);
    runSetStartFloorId(0);
}

TEST_F(PlayerTurnStates, TheSkillUseSubStatesFollowThePad)
{
    struct Case {
        const char* name;
        bool directionFirst;
        bool movement;
        std::int16_t offsetZ;
        std::vector<std::string_view> rows;
        std::vector<unsigned> presses; // the buttons of frames 0, 1, ...
        int expectedStep;
        int expectedState;
        std::vector<std::string> expectedLog;
    };
    const std::vector<std::string_view> room = {"#####", "#...#", "#.P.#", "#...#", "#####"};
    // A single cell walled in on all sides: one step ahead from (1, 1) is a wall, so the move is
    // refused.
    const std::vector<std::string_view> pocket = {"###", "#P#", "###"};
    // Step 0 is the direction, 1 the target and 3 the giving up. A refused move logs message 662
    // and stays in step 0; an offset of 100 counts as having none. The rows that give up have an
    // empty frame after the cancel and end in state 29.
    const Case cases[] = {
        {"direction first waits for the direction", true, false, 0, room, {0}, 0, 50, {}},
        {"decide goes on to the target", true, false, 0, room, {0, kDecide}, 1, 50, {}},
        {"a move onto a free cell goes on", true, true, 1, room, {0, kDecide}, 1, 50, {}},
        {"a move onto a wall stays", true, true, 1, pocket, {0, kDecide}, 0, 50, {"log 662"}},
        {"a move without an offset stays", true, true, 100, room, {0, kDecide}, 0, 50, {"log 662"}},
        {"cancel gives the skill up", true, false, 0, room, {0, kCancel, 0}, 3, 29, {}},
        {"cancel in the target goes back to the direction", true, false, 0, room, {0, kDecide, kCancel}, 0, 50, {}},
        {"without a direction the target comes first and cancel gives up", false, false, 0, room, {kCancel, 0}, 3,
         29, {}},
    };
    constexpr int kSkill = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshSkill(kSkill, [&](testsupport::SkillRecordFields& f) {
            f.aimFree170 = c.directionFirst ? 1 : 0;
            f.aimCheck171 = c.movement ? 1 : 0;
            f.placeB180 = c.offsetZ;
        });
        floor(c.rows);
        PC_CHR& p = *chrGetPlayer();
        // Facing direction 0, an offset of 1 means the cell (2, 3) in the room, which is free.
        face(p, 0);
        p.SetCurrentSkill(kSkill);
        SkillTargetContext::SetSkill(kSkill);
        SkillTargetContext::SetTargetCell(p.cellX, p.cellZ);
        SkillTargetContext::Begin(&p);
        playerSetAction(kActSkillStart);
        shown.clear();
        pad(0);
        int state = 0;
        for (std::size_t frame = 0; frame < c.presses.size(); ++frame) {
            pad(c.presses[frame]);
            // The frame number is set by hand before each call and counts up from 0, as it would
            // while the loop stays in one state.
            dunLoopSetFrames(static_cast<int>(frame));
            state = dunSkillUse();
        }
        EXPECT_EQ(dunSkillUseWork().useStep, c.expectedStep);
        EXPECT_EQ(state, c.expectedState);
        EXPECT_EQ(shown.lines("log"), c.expectedLog);
        // Giving up has to undo the whole choice: the player's skill, the action and the context's
        // skill are all reset, with sound 3 as the answer.
        if (state == 29) {
            EXPECT_EQ(p.GetCurrentSkill(), 0);
            EXPECT_EQ(playerGetActionState(), kActIdle);
            EXPECT_EQ(SkillTargetContext::GetSkill(), 0);
            EXPECT_THAT(shown.lines("se"), ElementsAre("se 3"));
        }
    }
}

TEST_F(PlayerTurnStates, ASummonComesDownOnWaterOrFloorOnly)
{
    // Column 1 is floor, 2 is water and 3 is open ground. The grid is 5 by 3, so x = 5, x = -1 and
    // z = 3 lie outside and must be refused as well.
    floor({"#####", "#.~ #", "#####"});
    // The record is fetched by row and then column, so this is the cell x = 3, z = 1 of the list
    // below.
    dunGetCellRecord(1, 3)->terrain = 4; // a class no map file gives
    const struct {
        int x, z;
        bool takes;
        const char* ground;
    } cases[] = {
        {1, 1, true, "floor (3)"},  {2, 1, true, "water (2)"},    {0, 1, false, "wall (1)"},
        {3, 1, false, "class 4"},   {-1, 1, false, "off the grid"}, {5, 1, false, "off the grid"},
        {1, 3, false, "off the grid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dunCellTakesSummon(c.x, c.z), c.takes) << c.ground << " at " << c.x << "," << c.z;
    dunGetCellRecord(1, 3)->terrain = 0;
    EXPECT_FALSE(dunCellTakesSummon(3, 1)) << "open ground of class 0";
}

TEST_F(PlayerTurnStates, TheDirectionChoiceTurnsThePlayerAndKeepsTheTargetOnIt)
{
    skill(11).aimFree170 = 1;
    loadSkillTable();
    floor({"#####", "#...#", "#.P.#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    face(p, 0);
    SkillTargetContext::SetSkill(11);
    SkillTargetContext::Begin(&p);
    // Deliberately away from the player, so that finding the target on the player's own cell
    // afterwards shows that the direction choice put it there.
    SkillTargetContext::SetTargetCell(1, 1);
    pad(0);
    pad(kRight);
    dunLoopSetFrames(0);
    // Turning does not settle the direction, so the state stays 50 until a decision is made.
    EXPECT_EQ(dunSkillUse(), 50);
    EXPECT_FLOAT_EQ(p.facing, dirGetAngle(padDirection(kRight)));
    EXPECT_THAT(shown.lines("se"), ElementsAre("se 2"));
    int x = 0, z = 0;
    SkillTargetContext::GetTargetCell(&x, &z);
    EXPECT_EQ(std::make_pair(x, z), cellOf(p));
    EXPECT_FALSE(SkillTargetContext::IsActive());
}

TEST_F(PlayerTurnStates, ASkillSequenceSpeaksByItsKindAndMovesThePlayerWhenItEnds)
{
    // No sequence file can be read here: each sequence ends at once.
    struct Case {
        const char* name;
        std::uint8_t kind, subKind;
        bool movement;
        std::int16_t offsetZ;
        std::string expectedVoice; // "" none
        std::pair<int, int> expectedCell;
    };
    // Only sub-kinds 1 and 2 of kind 1, and kinds 2 and 3, have a voice. Kind 1/2 and kind 2 share
    // the same one.
    const Case cases[] = {
        {"kind 1/1", 1, 1, false, 0, " 1 1000", {2, 2}},
        {"kind 1/2", 1, 2, false, 0, " 2 1000", {2, 2}},
        {"kind 1 of another sub-kind is silent", 1, 0, false, 0, "", {2, 2}},
        {"kind 2", 2, 0, false, 0, " 2 1000", {2, 2}},
        {"kind 3", 3, 0, false, 0, " 4 1000", {2, 2}},
        {"kind 4 is silent", 4, 0, false, 0, "", {2, 2}},
        {"a movement skill without an offset goes to the target cell", 0, 0, true, 100, "", {3, 1}},
    };
    constexpr int kSkill = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshSkill(kSkill, [&](testsupport::SkillRecordFields& f) {
            f.kind = c.kind;
            f.subKind = c.subKind;
            f.aimCheck171 = c.movement ? 1 : 0;
            f.placeB180 = c.offsetZ;
        });
        floor({"#####", "#...#", "#.P.#", "#...#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        SkillTargetContext::SetSkill(kSkill);
        // Every row gets this target cell, so the rows without movement also show that the player
        // stays on (2, 2).
        SkillTargetContext::SetTargetCell(3, 1);
        shown.clear();
        // The call on frame 0 brings up the skill's name and its voice; the later frames only wait
        // for the end.
        dunLoopSetFrames(0);
        EXPECT_EQ(dunSkillSequence(), 52);
        EXPECT_EQ(skillNamePopup().skillId, kSkill);
        const std::vector<std::string> voices = shown.lines("voice");
        if (c.expectedVoice.empty()) {
            EXPECT_TRUE(voices.empty());
        } else {
            EXPECT_THAT(voices, ElementsAre(::testing::EndsWith(c.expectedVoice)));
        }
        // Counting goes on from 1 because frame 0 was run above. The bound of 10 keeps a sequence
        // that does not end from hanging the test.
        int state = 52, frames = 1;
        for (; state == 52 && frames < 10; ++frames) {
            dunLoopSetFrames(frames);
            state = dunSkillSequence();
        }
        EXPECT_EQ(state, 29) << "a sequence that cannot play ends";
        EXPECT_EQ(runGet().bombFlag, 0);
        EXPECT_EQ(cellOf(p), c.expectedCell);
        // The pair is x, z while the grid wants row and column, hence second before first.
        // Occupant kind 1 is the player.
        EXPECT_EQ(dunGetCellOccupantKind(c.expectedCell.second, c.expectedCell.first), 1);
        EXPECT_FLOAT_EQ(p.position[0], dunCellToWorld(c.expectedCell.first));
        EXPECT_FLOAT_EQ(p.position[1], 0.0f);
        // The move target has to follow the player to the new cell, and the old cell must be given
        // up, or the player would stand in the grid twice.
        if (c.expectedCell != std::make_pair(2, 2)) {
            EXPECT_FLOAT_EQ(p.moveTo[2], dunCellToWorld(c.expectedCell.second));
            EXPECT_EQ(dunGetCellOccupantKind(2, 2), 0) << "the old cell is free";
        }
    }
}

TEST_F(PlayerTurnStates, Skill53PlaysItsMotionThenWaitsFifteenFrames)
{
    // The player's motion 0 (skill 53's) lasts 20 frames.
    std::vector<std::uint8_t> timing(kMotionTimingRecordSize);
    const float speed = 1.0f;
    std::memcpy(timing.data(), &speed, sizeof speed);
    timing[6] = 20;
    ASSERT_TRUE(motionTimingSet(timing.data(), static_cast<std::int32_t>(timing.size())));
    floor({"#####", "#.P.#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    // Starts out facing another way, so that facing direction 0 on the first frame must be the
    // state's doing.
    face(p, 4);
    const int motionFrames = motionTimingGetFrames(0, 0);
    ASSERT_EQ(motionFrames, 20);
    // Stays at -1 until the player is first seen idle, which marks the end of the motion.
    int idleFrom = -1, state = 57, frame = 0;
    for (; state == 57 && frame < motionFrames + 40; ++frame) {
        dunLoopSetFrames(frame);
        state = dunSkill53Motion();
        if (frame == 0) {
            EXPECT_EQ(playerGetActionState(), 12);
            EXPECT_FLOAT_EQ(p.facing, dirGetAngle(0)) << "it faces direction 0";
        }
        if (idleFrom < 0 && playerGetActionState() == kActIdle)
            idleFrom = frame;
    }
    EXPECT_EQ(idleFrom, motionFrames);
    EXPECT_EQ(state, 29);
    // The loop adds 1 after the call that returned 29, so that call ran on frame - 1 = 35: 20
    // frames of motion and 15 of waiting.
    EXPECT_EQ(frame - 1, motionFrames + 15);
    motionTimingClear(0);
}

TEST_F(PlayerTurnStates, DecideAndCancelHeldTogetherOutweighTheTurnButton)
{
    floor({"#####", "#PS.#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    place(p, 1, 1);
    // With -1 meaning no selection, any other value afterwards is the sign that the turn button
    // was taken.
    dunSetSelection(-1);
    pad(0x4000 | 0x1000 | 0x2000);
    EXPECT_EQ(dunCommandInput(), 28);
    EXPECT_EQ(dunGetSelection(), -1) << "no turn in place";
    // The turn button was already down on the frame before, so it acts while held and needs no
    // fresh press once the other two are released.
    pad(0x4000);
    EXPECT_EQ(dunCommandInput(), 28);
    EXPECT_NE(dunGetSelection(), -1) << "the turn button alone turns the player";
}

} // namespace
