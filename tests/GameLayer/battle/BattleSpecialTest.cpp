// Recovery, message-only and special actions of the battle object, and the
// summoned followers and mines it creates.
#include "BattleFixture.h"

#include <cstring>

#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/item/ItemBox.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

constexpr int kSkill = 60;     // the acting character's current skill
constexpr int kMineEnemy = 40; // the enemy a call or a mine creates

// Most tests give one record, skill 60, an effect kind and let act() run a single recovery,
// message or special action with it. The expected numbers go back to this record: 50 as amount or
// ATK, 4 turns, range row 5 and effect 77.
class Specials : public BattleWorld {
protected:
    Specials()
    {
        testsupport::SkillRecordFields& s = skill(kSkill);
        s.name = "Spell";
        s.turns340 = 4;
        s.values[0] = 50;
        s.values[1] = kMineEnemy;
        s.rangeRow167 = 5;
        s.effect348 = 77;
        loadSkillTable();
        // Two entries more than the mine's number, because the dud sits right behind it at index
        // 41.
        std::vector<testsupport::StatusRecordFields> records(kMineEnemy + 2);
        records[20].bossIndex = 1;        // character 20 is great boss 1
        records[kMineEnemy].byte235 = 1;  // a mine that triggers
        records[kMineEnemy + 1].name = "dud";
        statusRecords(records);
        floorState().floorBits = 0;
    }
    // The floor state outlives the fixture, so a bit set by one test has to be cleared before the
    // next one runs.
    ~Specials() override { floorState().floorBits = 0; }

    // A changed record takes effect through loadSkillTable, so the kind is stored first and the
    // table loaded afterwards.
    void skillKind(int kind)
    {
        skill(kSkill).effectKind = static_cast<std::int16_t>(kind);
        loadSkillTable();
    }

    // One action of the kind by a on t through the protocol.
    static void act(int kind, CHR_BASE& a, CHR_BASE* t)
    {
        a.SetCurrentSkill(kSkill);
        CBattle& b = battleGet();
        b.SetParticipants(&a, t, a.cellX, a.cellZ, t ? t->cellX : 0, t ? t->cellZ : 0);
        b.SetAttackKind(kind);
        // Resolve returns 0 for these actions whether they succeed or not, so the tests must read
        // the outcome from the characters and from the shown lines.
        EXPECT_EQ(b.Resolve(), 0);
        EXPECT_EQ(b.GetHitCount(), 0) << "these actions record no hit";
        b.SetActive(0);
    }

    static std::vector<std::string> window() { return {"window open", "window close 90"}; }
    static std::vector<std::string> then(std::vector<std::string> lines, const std::vector<std::string>& more)
    {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    }

    // Every map slot in use by a character that no summon releases.
    static void fillSlots()
    {
        // Spawn kind 0 matters as much as the active flag: followers carry spawn kind 2, and a
        // summon would release one of its own side and find a free slot.
        for (int i = 0; i < kMapChrSlots; ++i) {
            mapGetChrSlot(i)->SetActive(1);
            mapGetChrSlot(i)->SetSpawnKind(0);
        }
    }
};

TEST_F(Specials, AnEnemyHealerHealsFifteenPercentUpToTheMaximumInSixtyFourBits)
{
    struct Case {
        const char* name;
        std::uint64_t max, hp;
        int ability71;
        std::uint64_t healed;
        // Ability 71 enlarges the healing by its percentage: 15 % of 1000 is 150, and 20 % more is
        // 180. In the capped case the log still reports 150 although only 50 points fit.
        std::int64_t amount;
    } cases[] = {
        {"below the maximum", 1000, 100, 0, 250, 150},
        {"capped at the maximum", 1000, 950, 0, 1000, 150},
        {"ability 71 adds its share", 1000, 100, 20, 280, 180},
        // 15 % of 2,000,000 is 300,000: taken as 16 bits it would be 37,856.
        {"no wrap above 32767", 2000000, 1, 0, 300001, 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHR_BASE& healer = foe(0, 3, 3);
        healer.SetAiProgram(2);
        // Clearing comes before the grant, so that ability 71 from one case can't raise the
        // healing of another.
        healer.ClearAll();
        if (c.ability71)
            grant(healer, 71, c.ability71);
        CHR_BASE& patient = foe(1, 4, 3, 30, 1, c.max);
        patient.SetHp(c.hp, 0);
        shown.clear();
        act(kBattleRecovery, healer, &patient);
        EXPECT_EQ(patient.GetHp(), c.healed);
        EXPECT_EQ(shown.lines(), then({"log 286 foe0, foe1, " + std::to_string(c.amount)}, window()));
    }
}

TEST_F(Specials, AHealerOnItsPatientsCellPlaysTheSkillsEffect)
{
    CHR_BASE& healer = foe(0, 3, 3);
    healer.SetAiProgram(2);
    CHR_BASE& patient = foe(1, 4, 3, 30, 1, 1000);
    // The cell is overwritten after placing, as foe() put the two on different cells. Sharing one
    // is what adds the effect line, with the number 77 from the skill record.
    patient.cellX = 3;
    act(kBattleRecovery, healer, &patient);
    EXPECT_THAT(shown.lines(), ElementsAreArray(then({"effect play 77 foe1", "log 286 foe0, foe1, 150"}, window())));
}

TEST_F(Specials, ThePlayersRecoveryHealsThePlayerWhateverTheTarget)
{
    struct Case {
        const char* name;
        int kind, value, ability71;
        std::uint64_t hp;
        std::uint64_t healed;
        std::string text;
    } cases[] = {
        {"fixed", 3, 50, 0, 100, 150, "log 143 Spell, 50"},
        {"fixed with ability 71", 3, 50, 100, 100, 200, "log 143 Spell, 100"},
        {"percent of the maximum", 4, 10, 0, 100, 150, "log 143 Spell, 50"},
        {"more than is missing", 3, 50, 0, 480, 500, "log 144 Spell"},
        {"nothing missing", 4, 10, 0, 500, 500, "log 145 Spell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skillKind(c.kind);
        skill(kSkill).values[0] = static_cast<std::int16_t>(c.value);
        loadSkillTable();
        PC_CHR& p = hero(3, 3, 20, 20, 500);
        p.ClearAll();
        if (c.ability71)
            grant(p, 71, c.ability71);
        p.SetHp(c.hp, 0);
        CHR_BASE& e = foe(0, 3, 4, 30, 1, 1000);
        // At 10 of 1000 hit points the chosen enemy has plenty to heal, so an unchanged 10 shows
        // that the target is ignored.
        e.SetHp(10, 0);
        shown.clear();
        act(kBattleRecovery, p, &e);
        EXPECT_EQ(p.GetHp(), c.healed);
        EXPECT_EQ(e.GetHp(), 10u) << "the chosen target is not healed";
        EXPECT_EQ(shown.lines(), then({"skill effects 60 player player", c.text}, window()));
    }

    // Kind 5 shows nothing at all, not even the skill effects or the window, and the action
    // accepts a null target.
    skillKind(5);
    shown.clear();
    act(kBattleRecovery, *chrGetPlayer(), nullptr);
    EXPECT_THAT(shown.lines(), IsEmpty()) << "other kinds of effect heal nothing";
}

TEST_F(Specials, AMessageActionWritesItsTextOnly)
{
    PC_CHR& p = hero(3, 3);
    act(kBattleMessage, p, nullptr);
    EXPECT_EQ(shown.lines(), then({"log 292"}, window()));
}

TEST_F(Specials, ThePlayersSpecialSkillsByKind)
{
    struct Case {
        const char* name;
        int kind;
        int targetKind; // 0 none, 1 an enemy, 2 a support, 3 the great boss
        bool floorBit7;
        std::string text; // "" for none
        int effectOnUser, effectOnTarget;
    } cases[] = {
        {"6", 6, 1, false, "log 140 Spell, 4", 23, 0},
        {"7", 7, 1, false, "log 133 Spell, 4", 24, 0},
        {"8", 8, 1, false, "log 134 Spell", 27, 0},
        {"9", 9, 1, false, "log 135 Spell, hero", 10, 0},
        {"10", 10, 1, false, "log 136 Spell, hero", 14, 0},
        {"11", 11, 1, false, "log 137 Spell, hero", 12, 0},
        {"12", 12, 1, false, "log 138 Spell, hero", 16, 0},
        {"13", 13, 1, false, "log 139 Spell, hero", 18, 0},
        {"13 on a floor with bit 7", 13, 1, true, "log 148 Spell", 0, 0},
        {"32 on an enemy", 32, 1, false, "log 141 Spell, foe0", 0, 6},
        {"32 on a support", 32, 2, false, "", 0, 0},
        {"32 without a target", 32, 0, false, "log 148 Spell", 0, 0},
        {"14", 14, 1, false, "", 0, 0},
        {"31", 31, 1, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skillKind(c.kind);
        PC_CHR& p = hero(3, 3);
        // The same characters are used from case to case, so effects of the earlier case are
        // removed before the new action.
        p.ResetEffects();
        CHR_BASE* t = nullptr;
        if (c.targetKind == 1)
            t = &foe(0, 3, 4);
        else if (c.targetKind == 2)
            t = &ally(0, 3, 4);
        if (t)
            t->ResetEffects();
        floorState().floorBits = c.floorBit7 ? 0x80 : 0;
        shown.clear();
        act(kBattleSpecial, p, t);

        // Expected lines are built in the order of display: the ailment's voice, the text, the
        // skill effects and then the window, which is missing when there is no text.
        std::vector<std::string> expected;
        if (c.effectOnTarget)
            expected.push_back("voice data 2 21 1000"); // the enemy's voice for a new ailment
        if (!c.text.empty())
            expected.push_back(c.text);
        expected.push_back("skill effects 60 player " + std::string(t ? (c.targetKind == 1 ? "foe0" : "support0") : "none"));
        if (!c.text.empty())
            expected = then(expected, window());
        EXPECT_EQ(shown.lines(), expected);
        if (c.effectOnUser) {
            EXPECT_TRUE(p.HasEffect(c.effectOnUser));
            EXPECT_EQ(p.GetEffectValue(c.effectOnUser), 50);
        }
        if (c.effectOnTarget) {
            EXPECT_TRUE(t->HasEffect(c.effectOnTarget));
        }
    }
}

TEST_F(Specials, InstantDefeatSparesGreatBossesAndCharacters121To125)
{
    skillKind(15);
    struct Case {
        int chrId;
        bool falls;
    } cases[] = {{2, true}, {20, false}, {121, false}, {125, false}, {126, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chrId);
        PC_CHR& p = hero(3, 3);
        CHR_BASE& e = foe(0, 3, 4, 30, 1, 1000, c.chrId);
        // State 2 and attackHit 10 are set beforehand so that a fall can be told from a refusal:
        // the fall moves the state to 14 and clears attackHit, while a refusal leaves the state
        // alone.
        e.SetState(2);
        e.attackHit = 10;
        shown.clear();
        act(kBattleSpecial, p, &e);
        if (c.falls) {
            EXPECT_EQ(e.GetHp(), 0u);
            EXPECT_EQ(e.GetState(), 14);
            EXPECT_EQ(e.attackHit, 0);
            EXPECT_EQ(shown.lines("log"), std::vector<std::string>{"log 142 Spell, foe0"});
        } else {
            EXPECT_EQ(e.GetHp(), 1000u);
            EXPECT_EQ(e.GetState(), 2);
            EXPECT_EQ(shown.lines("log"), std::vector<std::string>{"log 148 Spell"});
        }
    }
}

TEST_F(Specials, EnemyProgramsSixAndNineAgainstTheAccessoryGuard)
{
    // Parameter 183 is the accessory's chance to guard: at 50, a roll of 10 guards and a roll of
    // 60 doesn't.
    setParam(183, 50);
    const std::string kAilmentVoice = "voice speaker 1 21 1000"; // the player's voice for a new ailment
    struct Case {
        const char* name;
        int program;
        int guardCode; // on the equipped accessory, 0 for none
        int guardRoll; // the accessory's roll when it guards
        bool supportTarget;
        std::vector<std::string> lines;
    } cases[] = {
        {"6 lands", 6, 0, 0, false,
         {"log 281 foe0", kAilmentVoice, "effect+ 3 player", "log 282 hero", "skill effects 168 foe0 player"}},
        {"6 guarded", 6, 9, 10, false, {"log 281 foe0", "skill effects 168 foe0 player"}},
        {"6 past the guard's roll", 6, 9, 60, false,
         {"log 281 foe0", kAilmentVoice, "effect+ 3 player", "log 282 hero", "skill effects 168 foe0 player"}},
        {"6 on a support that resists it", 6, 0, 0, true,
         {"log 281 foe0", "log 283 ally0", "skill effects 168 foe0 support0"}},
        {"9 lands", 9, 0, 0, false,
         {"effect play 91 foe0", kAilmentVoice, "effect+ 5 player", "log 285 hero", "skill effects 174 foe0 player"}},
        {"9 guarded", 9, 11, 10, false, {"effect play 91 foe0", "log 284 hero", "skill effects 174 foe0 player"}},
        {"9 the other guard does not count", 9, 9, 10, false,
         {"effect play 91 foe0", kAilmentVoice, "effect+ 5 player", "log 285 hero", "skill effects 174 foe0 player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skillKind(0);
        PC_CHR& p = hero(3, 3);
        p.ResetEffects();
        // An accessory from the case before could still guard, and the new one must become bag
        // entry 0 for the lines that equip it.
        itemGetBag()->Clear();
        if (c.guardCode) {
            itemGetBag()->Add(item(3, {static_cast<std::uint16_t>(c.guardCode)}), false, 1);
            itemGetBag()->GetItem(0)->equipped = 1;
        }
        CHR_BASE* t = &p;
        if (c.supportTarget) {
            SUP_CHR& s = ally(0, 3, 2);
            s.ClearAll();
            s.AddSkill(85); // keeps effect 3 away
            t = &s;
        }
        CHR_BASE& e = foe(0, 3, 4);
        e.SetAiProgram(c.program);
        // Code 9 answers to program 6 and code 11 to program 9. Only then is a roll queued, so
        // that no unused value is left for a later case.
        if (c.guardCode == (c.program == 6 ? 9 : 11))
            queue({c.guardRoll});
        shown.clear();
        act(kBattleSpecial, e, t);
        EXPECT_EQ(shown.lines(), then(c.lines, then({"skill effects 60 foe0 " + std::string(c.supportTarget ? "support0" : "player")}, window())));
    }
}

TEST_F(Specials, ASummonReplacesTheEarlierFollowerOfItsSide)
{
    skillKind(42);
    PC_CHR& p = hero(6, 6);
    CHR_BASE& summoner = foe(0, 3, 3);
    // An earlier follower of the enemies' side and one of the supports'.
    CHR_BASE& old = *mapGetChrSlot(5);
    old.SetActive(1);
    old.SetKind(kChrEnemy);
    old.SetSpawnKind(2);
    old.SetTurnCount(3);
    CHR_BASE& supportFollower = *mapGetChrSlot(6);
    supportFollower.SetActive(1);
    supportFollower.SetKind(kChrSupport);
    supportFollower.SetSpawnKind(2);
    // Followers mark the cell ahead of them (row 5 of range table 1).
    rangeRow(1, 5, {{0, 1}});
    old.SetRangeTable(1);
    old.SetSkillId(5);
    old.cellX = 8;
    old.cellZ = 8;
    // The marks have to exist before the summon, otherwise their absence afterwards would prove
    // nothing. dunTestRouteMark takes the row first, so (9, 8) is z 9, x 8, one cell ahead of the
    // old follower at (8, 8).
    bossMarkArea(&old, 1);
    ASSERT_TRUE(dunTestRouteMark(9, 8, kChrPlayer));

    act(kBattleSpecial, summoner, &p);
    EXPECT_EQ(old.IsActive(), 0);
    EXPECT_EQ(old.GetTurnCount(), 0);
    EXPECT_EQ(supportFollower.IsActive(), 1) << "the other side's follower stays";
    EXPECT_FALSE(dunTestRouteMark(9, 8, kChrPlayer)) << "the released follower's marks are gone";

    // The first free slot (1) holds the new follower on the target's cell.
    CHR_BASE& follower = *mapGetChrSlot(1);
    EXPECT_EQ(follower.IsActive(), 1);
    EXPECT_EQ(follower.GetKind(), kChrEnemy);
    EXPECT_EQ(follower.cellX, 6);
    EXPECT_EQ(follower.cellZ, 6);
    EXPECT_EQ(follower.GetRangeTable(), 1);
    EXPECT_EQ(follower.GetSkillId(), 5);
    EXPECT_EQ(follower.GetSpawnKind(), 2);
    EXPECT_EQ(follower.GetTurnCount(), 0);
    EXPECT_EQ(follower.GetTurnLimit(), 8) << "twice the skill's turns";
    EXPECT_EQ(follower.GetAtk(), 50);
    EXPECT_EQ(dunGetCellChr(6, 6), &p) << "a follower takes no cell";
    EXPECT_TRUE(dunTestRouteMark(7, 6, kChrPlayer)) << "an enemy follower marks its row for the party";
    EXPECT_TRUE(dunTestRouteMark(7, 6, kChrSupport));
    EXPECT_FALSE(dunTestRouteMark(7, 6, kChrEnemy));
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 665 foe0"));

    // Summoning again leaves one follower of the side.
    act(kBattleSpecial, summoner, &p);
    // A count of 1 means that the second summon released the follower created by the first, which
    // carries the same kind and spawn kind.
    int followers = 0;
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        followers += chr->IsActive() && chr->GetKind() == kChrEnemy && chr->GetSpawnKind() == 2;
    }
    EXPECT_EQ(followers, 1);

    // fillSlots also sets the present follower's spawn kind to 0, so the summon has nothing to
    // release and no slot comes free.
    fillSlots();
    shown.clear();
    act(kBattleSpecial, summoner, &p);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log empty")) << "no free slot";
}

TEST_F(Specials, ACallPlacesAMineOnTheWayBackWithActionSlotZero)
{
    skillKind(43);
    PC_CHR& p = hero(6, 2);
    CHR_BASE& caller = foe(0, 2, 2);
    // From the player's cell toward the caller: the first try lands on the
    // player's own cell, the second (1, 0) negated on (5, 2).
    queue({0, 0, 0, 1, 0, 1});
    // Read in threes, the queue gives 0, 0, 0 for the hero's occupied cell (6, 2), then 1, 0 and a
    // final 1 for the negation: 6 - 1 = 5, so the mine lands on (5, 2).
    act(kBattleSpecial, caller, &p);

    CHR_BASE& mine = *mapGetChrSlot(1);
    ASSERT_EQ(mine.IsActive(), 1);
    EXPECT_EQ(mine.GetChrId(), kMineEnemy);
    EXPECT_EQ(mine.cellX, 5);
    EXPECT_EQ(mine.cellZ, 2);
    EXPECT_EQ(dunGetCellChr(2, 5), &mine);
    EXPECT_EQ(mine.IsMine(), 1);
    EXPECT_EQ(mine.GetActionWork(), 1);
    EXPECT_EQ(mine.GetState(), 18);
    EXPECT_EQ(mine.GetKind(), kChrEnemy);
    EXPECT_EQ(mine.GetAtk(), 50);
    EXPECT_EQ(mine.turnState, 1);
    // An enemy's call uses action slot 0 and sets resetAfter to 1, whereas PlaceMine takes slots
    // from 1 on and leaves it at 0. chrSlots holds the mine's map slot, here 1, not its character
    // number.
    const BattleActSlot* slot0 = battleActSlotGet(0);
    EXPECT_FALSE(battleActSlotIsIdle(slot0));
    EXPECT_EQ(slot0->chrSlots[0], 1);
    EXPECT_EQ(slot0->resetAfter, 1);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 816 foe0"));

    struct Case {
        const char* name;
        int callerX;
        int freeFrom;
    } failures[] = {{"on the target's cell: no steps", 6, kMapChrSlots}, {"no free enemy slot", 2, 50}};
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        // foe() rebuilds slot 0; the other slots are wiped here, the first mine included, and then
        // marked as used up to freeFrom.
        for (int i = 1; i < kMapChrSlots; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
        CHR_BASE& again = foe(0, c.callerX, 2);
        for (int i = 1; i < c.freeFrom; ++i)
            mapGetChrSlot(i)->SetActive(1);
        shown.clear();
        act(kBattleSpecial, again, &p);
        EXPECT_THAT(shown.lines("log"), ElementsAre("log empty"));
    }
}

TEST_F(Specials, APullBringsTheTargetNextToThePuller)
{
    skillKind(44);
    struct Case {
        const char* name;
        bool blockFirst;  // an ally on the cell in front of the puller
        bool markOnLine;  // a block mark on the straight line to it
        int x, z;
    } cases[] = {
        {"the cell toward the target", false, false, 3, 2},
        {"an ally in the way: the first free cell around", true, false, 1, 1},
        {"a block mark on the line: the first clear cell around", false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pull before has moved the hero and changed which cells are taken, so the map, the
        // room and then the characters are set up anew.
        dunMapReset();
        buildRoom();
        PC_CHR& p = hero(6, 2);
        CHR_BASE& puller = foe(0, 2, 2);
        if (c.blockFirst)
            ally(0, 3, 2);
        // The row comes first here too: the mark is at z 2, x 4, halfway between the puller and
        // the hero.
        if (c.markOnLine)
            dunSetBlockMark(2, 4, 0);
        shown.clear();
        act(kBattleSpecial, puller, &p);
        EXPECT_EQ(p.cellX, c.x);
        EXPECT_EQ(p.cellZ, c.z);
        EXPECT_FLOAT_EQ(p.position[0], dunCellToWorld(c.x));
        EXPECT_EQ(dunGetCellChr(c.z, c.x), &p);
        EXPECT_EQ(dunGetCellChr(2, 6), nullptr);
        EXPECT_THAT(shown.lines("log"), ElementsAre("log 817 hero, foe0"));
    }

    // A puller walled in on every side has nowhere to put the target.
    dunMapReset();
    // The puller stands alone in a one-cell room at (1, 1) with walls on all eight sides, the hero
    // beyond a wall at (4, 1). Both are placed after the new grid is built.
    std::vector<std::uint8_t> pocket =
        testsupport::mapFile(testsupport::asciiMap({"#######", "#.#...#", "#######"}));
    ASSERT_TRUE(dunBuildGridFromMapFile(pocket.data(), pocket.size(), 1.0f));
    PC_CHR& p = hero(4, 1);
    CHR_BASE& walled = foe(0, 1, 1);
    shown.clear();
    act(kBattleSpecial, walled, &p);
    EXPECT_EQ(p.cellX, 4);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log empty"));
}

TEST_F(Specials, SummonFollowerReleasesTheSupportsFollowersFirst)
{
    rangeRow(1, 5, {{0, 1}});
    // The old follower belongs to the supports, the side SummonFollower works for. It sits in slot
    // 3, so the new one takes slot 0, the first free slot, and not the one just released.
    CHR_BASE& old = *mapGetChrSlot(3);
    old.SetActive(1);
    old.SetKind(kChrSupport);
    old.SetSpawnKind(2);

    EXPECT_EQ(battleGet().SummonFollower(4, 5, kSkill), 1);
    EXPECT_EQ(old.IsActive(), 0);
    CHR_BASE& follower = *mapGetChrSlot(0);
    EXPECT_EQ(follower.IsActive(), 1);
    EXPECT_EQ(follower.GetKind(), kChrSupport);
    EXPECT_EQ(follower.cellX, 4);
    EXPECT_EQ(follower.cellZ, 5);
    EXPECT_EQ(follower.GetSkillId(), 5);
    EXPECT_EQ(follower.GetSpawnKind(), 2);
    EXPECT_EQ(follower.GetTurnLimit(), 4) << "the skill's turns, not doubled";
    EXPECT_EQ(follower.GetAtk(), 50);
    // From (4, 5) the cell ahead is z 6, x 4, and the row comes first in the call.
    EXPECT_TRUE(dunTestRouteMark(6, 4, kChrEnemy)) << "a support's follower marks its row for the enemies";
    EXPECT_FALSE(dunTestRouteMark(6, 4, kChrPlayer));

    fillSlots();
    EXPECT_EQ(battleGet().SummonFollower(4, 5, kSkill), 0);
}

TEST_F(Specials, APlacedMineReplacesTheEarlierOneOfItsKind)
{
    EXPECT_EQ(battleGet().PlaceMine(4, 4, kSkill), 1);
    CHR_BASE& first = *mapGetChrSlot(0);
    EXPECT_EQ(first.GetChrId(), kMineEnemy);
    EXPECT_EQ(first.GetKind(), kChrSupport);
    EXPECT_EQ(first.IsMine(), 1) << "status byte 235 of the mine's enemy is set";
    EXPECT_EQ(first.GetActionWork(), 1);
    EXPECT_EQ(first.GetState(), 18);
    EXPECT_EQ(first.GetSkillId(), 3);
    EXPECT_EQ(first.GetAtk(), 50);
    EXPECT_EQ(first.GetSlotIndex(), 1);
    EXPECT_EQ(dunGetCellChr(4, 4), &first);
    EXPECT_FALSE(battleActSlotIsIdle(battleActSlotGet(1)));
    EXPECT_EQ(battleActSlotGet(1)->chrSlots[0], 0);
    EXPECT_EQ(battleActSlotGet(1)->resetAfter, 0);

    // Both mines come from enemy 40, so placing the second fells the first. The fallen one still
    // holds map slot 0 and action slot 1 at this point, which is why the second gets map slot 1
    // and action slot 2.
    EXPECT_EQ(battleGet().PlaceMine(6, 4, kSkill), 1);
    EXPECT_EQ(first.GetState(), 99) << "the earlier mine falls";
    EXPECT_EQ(first.GetHp(), 0u);
    CHR_BASE& second = *mapGetChrSlot(1);
    EXPECT_EQ(second.cellX, 6);
    EXPECT_EQ(second.GetSlotIndex(), 2);

    // With every action slot busy the mine keeps -1 and slot 0 takes it.
    for (int i = 1; i <= 4; ++i)
        battleActSlotSet(battleActSlotGet(i), 0, 0, 0);
    // Enemy 41 has status byte 235 unset, so IsMine is 0. The mine notes -1 as its own action
    // slot, yet slot 0 carries its map slot, 2.
    skill(kSkill).values[1] = kMineEnemy + 1; // a mine that does not trigger
    loadSkillTable();
    EXPECT_EQ(battleGet().PlaceMine(8, 4, kSkill), 1);
    CHR_BASE& third = *mapGetChrSlot(2);
    EXPECT_EQ(third.IsMine(), 0);
    EXPECT_EQ(third.GetSlotIndex(), -1);
    EXPECT_EQ(battleActSlotGet(0)->chrSlots[0], 2);

    struct Case {
        const char* name;
        int x, z;
    } refused[] = {{"x of -1", -1, 4}, {"z of -1", 4, -1}, {"a wall", 0, 4}, {"an occupied cell", 8, 4}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(battleGet().PlaceMine(c.x, c.z, kSkill), 0);
    }
    fillSlots();
    EXPECT_EQ(battleGet().PlaceMine(5, 5, kSkill), 0) << "no free enemy slot";
}

} // namespace
