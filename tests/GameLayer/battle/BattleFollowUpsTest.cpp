/*
 * Checks what the battle object does around a blow: choosing and laying down drops, pushing
 * characters over cells, counters and a split by a target that survived, the effects of an enemy's
 * death, and the wear of a great boss's body parts. The tests build a scene from fixture tables
 * and characters, call the battle steps directly and read the result back from characters, cells,
 * run state or the recorder. Where a chance must go one way, a queued draw, a roll passed as an
 * argument or a rate of 0 or 100 settles it. Calls within a test share their characters, so a
 * later expectation can rest on what an earlier call left behind.
 */
#include "BattleFixture.h"

#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "support/AiRuleWriters.h"
#include "support/FloorTableWriter.h"
#include "support/ItemTableWriter.h"
#include "GameLayer/model/ModelTables.h"
#include "support/SlotTableWriter.h"

using ::testing::Contains;

namespace {

class FollowUps : public BattleWorld {
protected:
    FollowUps()
    {
        setParam(49, 2);
        setParam(53, 3);
        setParam(284, 10);
        setParam(95, 10);
    }

    // Floor 1: item group 3, drop rows as given; treasure rows and item groups.
    void floorWithDrops(const std::vector<std::int32_t>& dropRows, const testsupport::TreasureRowFields& row5)
    {
        // The three tables refer to each other by index: the floor record names its treasure rows
        // in dropRows and item group 3 in itemRow. A second call loads all three anew, which lets
        // one test try a failing row and then a sure one.
        testsupport::FloorRecordPlan floor;
        floor.id = 1;
        floor.itemRow = 3;
        floor.dropRows = dropRows;
        floors_ = testsupport::floorTableFile({floor});
        ASSERT_TRUE(dunLoadFloorTable(floors_.data(), static_cast<std::int32_t>(floors_.size())));
        runSetFloorId(1);
        // Rows not set here keep their defaults, so a drop list of {5} reaches just the row the
        // caller chose.
        std::vector<testsupport::TreasureRowFields> rows(200);
        rows[5] = row5;
        treasure_ = testsupport::treasureFile(rows);
        ASSERT_TRUE(groupLoadTreasureTable(treasure_.data(), static_cast<std::int32_t>(treasure_.size())));
        std::vector<testsupport::ItemGroupFields> groups(4);
        // The last two numbers bound the money amount, and four groups are needed for index 3 to
        // exist.
        groups[3] = {0, 1, 10, 20};
        groups_ = testsupport::itemGroupFile(groups, {{276, 1000}});
        ASSERT_TRUE(groupLoadItemGroups(groups_.data(), static_cast<std::int32_t>(groups_.size())));
    }

private:
    // Members, so that the table bytes outlive the helper that loads them.
    std::vector<std::uint8_t> floors_, treasure_, groups_;
};

TEST_F(FollowUps, TreasureSearchFallsBackToTheItemGroupWithAMoneyAmount)
{
    testsupport::TreasureRowFields failing; // every slot's chance 0
    floorWithDrops({5}, failing);
    CHR_BASE& box = *mapGetChrSlot(70);
    box.SetObjKind(6);
    // The amount is drawn within bounds, so twenty tries test the range and not one lucky value.
    for (int i = 0; i < 20; ++i) {
        ItemRecord out;
        battleGet().ChooseDropItem(&out, &box, 3);
        ASSERT_EQ(out.id, 276);
        EXPECT_GE(out.money, 10);
        EXPECT_LE(out.money, 20);
    }
    testsupport::TreasureRowFields sure;
    // Slot 0 keeps its chance of 0, so the search has to get past a failing slot before it finds
    // item 42.
    sure.slots[1] = {42, 100};
    floorWithDrops({5}, sure);
    ItemRecord out;
    battleGet().ChooseDropItem(&out, &box, 3);
    EXPECT_EQ(out.id, 42);
}

TEST_F(FollowUps, EnemyDropsByRateAndTheSpecialItem)
{
    testsupport::StatusRecordFields plain;
    testsupport::StatusRecordFields dropper;
    dropper.dropAllowed = 1;
    dropper.dropRate = 30;
    dropper.rareItem = 42;
    dropper.specialItem = 50;
    // Records go by character id and foe makes character 2 by default, so the third record governs
    // this enemy.
    statusRecords({plain, plain, dropper});
    CHR_BASE& e = foe(0, 5, 5);
    CBattle& b = battleGet();
    // The second argument is the first roll and must be below the rate of 30: 29 gives the rare
    // item, while 30 fails and leads to a second roll from the queue.
    EXPECT_EQ(b.DecideEnemyDrop(&e, 29), 2);
    EXPECT_EQ(e.dropItemId, 42u);
    e.dropItemId = 0;
    queue({9});
    EXPECT_EQ(b.DecideEnemyDrop(&e, 30), 1) << "a second roll below 10";
    queue({10});
    EXPECT_EQ(b.DecideEnemyDrop(&e, 30), 0);
    // A kill by skill 511 in dungeon kind 3 gives the special item once.
    runSetDungeonKind(3);
    // The roll of 30 fails the rate again, so item 50 comes from this flag. The call clears it,
    // which is what limits the item to once.
    e.SetSpecialDrop(1);
    queue({50});
    EXPECT_EQ(b.DecideEnemyDrop(&e, 30), 4);
    EXPECT_EQ(e.dropItemId, 50u);
    EXPECT_EQ(e.GetSpecialDrop(), 0);
    EXPECT_EQ(progGetValue1058(), 459);
    // The drop is laid on the enemy's cell as an item object.
    e.dropItemId = 0;
    // DropItem decides the drop itself: the queued 0 is below 30, so the cleared id becomes 42
    // again before the item is laid down.
    queue({0});
    b.DropItem(&e);
    EXPECT_EQ(e.dropItemId, 42u);
    EXPECT_EQ(mapGetChrSlot(90)->GetObjKind(), 4);
    EXPECT_EQ(mapGetChrSlot(90)->itemRecord.id, 42);
    EXPECT_EQ(dunGetCellRecord(5, 5)->itemId, 42);
}

TEST_F(FollowUps, Displacements)
{
    PC_CHR& p = hero(2, 5);
    CHR_BASE& t = foe(0, 3, 5);
    CBattle& b = battleGet();
    // Along the line from the attacker, two cells.
    b.KnockBackLine(&p, &t, 2);
    // The player at x 2 strikes a target at x 3, so the line runs along +x and ends at 3 + 2 = 5.
    EXPECT_EQ(t.cellX, 5);
    EXPECT_EQ(t.CChr::knockback.pending, 1);
    EXPECT_EQ(t.CChr::knockback.originX, 3);
    // Cell lookups take z before x: (5, 3) is x 3 in row 5, the cell the target left. Occupancy
    // has to move together with the character's own cell.
    EXPECT_EQ(dunGetCellChr(5, 5), &t);
    EXPECT_EQ(dunGetCellChr(5, 3), nullptr);
    // A wall stops it.
    place(t, 9, 5);
    // Three cells from x 9 would be x 12, but the last open cell is 10.
    b.KnockBackLine(&p, &t, 3);
    EXPECT_EQ(t.cellX, 10);
    // Ability 42 holds it unless a great boss strikes.
    place(t, 3, 5);
    grant(t, 42);
    b.KnockBackLine(&p, &t, 2);
    EXPECT_EQ(t.cellX, 3);
    EXPECT_EQ(t.CChr::knockback.pending, 0);
    // Pushed aside opposite its facing, or the next free direction.
    CHR_BASE& u = foe(1, 5, 8);
    face(u, 0);
    b.PushAside(&p, &u);
    EXPECT_EQ(u.cellX, 5);
    EXPECT_EQ(u.cellZ, 7);
    // Direction 4, opposite to facing 0, lowers z. From (5, 7) it leads to (5, 6), which this
    // enemy now occupies.
    foe(2, 5, 6);
    b.PushAside(&p, &u);
    EXPECT_EQ(u.cellX, 4);
    EXPECT_EQ(u.cellZ, 6) << "direction 4 is taken: direction 5";
    // Toward the attacker: the first free cell after it.
    CHR_BASE& v = foe(3, 7, 2);
    p.SetMoveKind(3);
    place(p, 2, 2);
    // Move kind 3 pulls: the target at x 7 is drawn to x 3, beside the attacker at x 2. The goal
    // is read from the knockback record.
    b.KnockBackByKind(&p, &v);
    EXPECT_EQ(v.CChr::knockback.destX, 3);
    EXPECT_EQ(v.CChr::knockback.destZ, 2);
    // A line knock-back without a start cell does not move.
    p.SetMoveKind(2);
    p.SetAreaMode(2);
    EXPECT_EQ(b.KnockBackByKind(&p, &v), 0);
}

TEST_F(FollowUps, CountersOfASurvivor)
{
    PC_CHR& p = hero(5, 5, 20, 20, 1000);
    CHR_BASE& e = foe(0, 5, 4, 30, 1, 1000);
    CBattle& b = battleGet();
    // The player's counter of ability 60: half of its own strike (260 / 2).
    grant(p, 60);
    // The first argument is the attacker, the second the survivor who answers. The counter of 130
    // leaves the enemy 1000 - 130 = 870.
    b.SurvivorCounters(&e, &p, 100);
    EXPECT_EQ(e.GetHp(), 870u);
    EXPECT_THAT(shown.lines("log"), Contains("log 813 hero, foe0, 130"));
    EXPECT_THAT(shown.lines("counter"), Contains("counter player"));
    // Retaliation of ability 105: the enemy's own strike on the attacker.
    grant(e, 105);
    // Drops the lines of the first counter, so that they cannot satisfy the next log check.
    shown.clear();
    queue({99});
    b.SurvivorCounters(&p, &e, 100);
    EXPECT_EQ(p.GetHp(), 720u);
    EXPECT_THAT(shown.lines("log"), Contains("log 813 foe0, hero, 2,800,000"));
    // Thorns of ability 106 on a support: exactly 1.
    e.RemoveSkill(kAbilitySkillBase + 105);
    grant(e, 106, 50);
    SUP_CHR& s = ally(0, 4, 4, 300);
    b.SurvivorCounters(&s, &e, 100);
    EXPECT_EQ(s.GetHp(), 299u);
}

TEST_F(FollowUps, SplitCopiesTheEnemyOnceNextToIt)
{
    testsupport::StatusRecordFields plain;
    plain.hpLow = 1000;
    statusRecords({plain, plain, plain});
    PC_CHR& p = hero(5, 3);
    CHR_BASE& e = foe(0, 5, 4, 30, 1, 1000);
    // Below the maximum of 1000, so that the copy's 600 proves it takes over the current hit
    // points and not the full value.
    e.SetHp(600, 0);
    grant(e, 95);
    battleGet().SurvivorCounters(&p, &e, 100);
    CHR_BASE& copy = *mapGetChrSlot(1);
    ASSERT_EQ(copy.IsActive(), 1);
    // The block round (5, 4) begins at its corner (4, 3), which is free.
    EXPECT_EQ(copy.cellX, 4);
    EXPECT_EQ(copy.cellZ, 3) << "the first placeable cell of the block, column by column";
    EXPECT_EQ(copy.GetHp(), 600u);
    EXPECT_EQ(copy.GetState(), 18);
    // Both lose the ability, so neither can split again through it.
    EXPECT_FALSE(e.HasSkill(kAbilitySkillBase + 95));
    EXPECT_FALSE(copy.HasSkill(kAbilitySkillBase + 95));
    EXPECT_EQ(battleActSlotGet(0)->chrSlots[0], 1);
}

TEST_F(FollowUps, DeathCurseAndBlastReachTheParty)
{
    PC_CHR& p = hero(5, 5, 20, 20, 1000);
    CHR_BASE& e = foe(0, 5, 4);
    // Row 3 is the ring of neighbours, so the player on (5, 5) is within reach of the enemy on (5,
    // 4) for both skills.
    abilitySkill(96).rangeRow167 = 3;
    abilitySkill(96).turns162 = 2;
    abilitySkill(96).clearKey344 = 3;
    abilitySkill(104).rangeRow167 = 3;
    grant(e, 96, 5, 100); // effect 3 always
    grant(e, 104, 50);    // half the maximum
    // The enemy still has its hit points here: the call takes the death as given. The blast costs
    // the player 1000 x 50 / 100 = 500.
    battleGet().DeathFollowUps(&p, &e);
    EXPECT_TRUE(p.HasEffect(3));
    EXPECT_EQ(p.GetHp(), 500u);
    EXPECT_THAT(shown.lines("log"), Contains("log 831 foe0"));
    EXPECT_THAT(shown.lines("log"), Contains("log 827 foe0"));
}

TEST_F(FollowUps, ABrokenBossPartEndsTheActionOfThePartHoldingItAndIsListedWhileItsModelHangs)
{
    testsupport::StatusRecordFields plain;
    testsupport::StatusRecordFields boss;
    boss.bossIndex = 1;
    std::vector<testsupport::StatusRecordFields> records(21, plain);
    records[20] = boss;
    statusRecords(records);
    // Entry 0 of the boss's area is its own cell, entry 1 the next one along +x. The same index
    // picks the entry in the slot record.
    rangeRow(0, 0, {{0, 0}, {1, 0}});
    testsupport::SlotTablePlan slots; // area entry 1 of boss 1 is part 2
    slots.records.resize(2);
    slots.records[1].entries[1] = {1, 2};
    const std::vector<std::uint8_t> slotBytes = testsupport::writeSlotTable(slots);
    ASSERT_TRUE(modelTablesLoadSlotTable(slotBytes.data(), static_cast<std::int32_t>(slotBytes.size())));
    PC_CHR& p = hero(5, 4);
    CHR_BASE& e = foe(0, 5, 5, 30, 1, 1000, 20);
    e.SetRangeTable(0);
    e.SetRangeRow(0);
    // Linked parts acting: one holds body part 2, one part 3, a grown one none.
    CHR_BASE* previous = &e;
    const int bodyParts[3] = {2, 3, -1};
    CHR_BASE* linked[3] = {};
    for (int i = 0; i < 3; ++i) {
        CHR_BASE& part = foe(1 + i, 2 + i, 9, 30, 1, 1000, 20);
        // Each part is linked both ways, to its parent and from it, and so joins the end of a
        // chain that starts at the boss.
        part.SetParentPart(previous);
        previous->SetNextPart(&part);
        part.SetEnemyWork(2, bodyParts[i]);
        part.SetActKind(1);
        part.SetState(6);
        part.SetActionPhase(2);
        linked[i] = previous = &part;
    }
    // Part 2 takes two breaks to reach 0; part 3 is not struck.
    runGet().head.SetPartValue(2, 2);
    runGet().head.SetPartValue(3, 1);
    runSetDungeonKind(1);
    // Action flag 5 stands while part 2 is broken.
    testsupport::BossRulePlan rules;
    rules.actions = {testsupport::BossActionFields{"a", 5, 0, 0, 1}};
    rules.flags = {testsupport::BossFlagFields{5, {{0, 0, 2, 0, 0, 0, 0, 0}}}};
    const std::vector<std::uint8_t> bossBytes =
        testsupport::vorlanthData({testsupport::VorlanthDataFields{}, rules.fields()});
    ASSERT_TRUE(chrLoadVorlanthData(bossBytes.data(), bossBytes.size()));
    chrSetVorlanth(&e);
    aiLoadRules(&e);
    EXPECT_EQ(bossGetActionFlag(5), 0);
    CBattle& b = battleGet();
    // The blow lands on (6, 5), offset (1, 0) from the boss on (5, 5): area entry 1, hence part 2.
    // The struck cell reaches the next calls only through the participants, so these must be set
    // first.
    b.SetParticipants(&p, &e, 5, 4, 6, 5);
    EXPECT_EQ(b.GetHitBossPart(&p, &e), 2);
    b.BreakBossPart(&p, &e);
    EXPECT_EQ(runGet().head.GetPartValue(2), 1);
    EXPECT_EQ(linked[0]->GetState(), 6) << "a worn part is still listed";
    b.BreakBossPart(&p, &e);
    EXPECT_EQ(runGet().head.GetPartValue(2), 0);
    EXPECT_EQ(linked[0]->GetState(), 3) << "the part holding the broken part ends its action";
    EXPECT_EQ(linked[0]->GetActionPhase(), 0);
    EXPECT_EQ(linked[1]->GetState(), 6) << "part 3 is whole";
    EXPECT_EQ(linked[2]->GetState(), 6) << "a part holding no body part stays listed";
    EXPECT_EQ(b.GetBrokenPartCount(), 0) << "no model of part 2 hangs on the boss";
    int chrId = 0;
    int state = -1;
    progGetPartySlot(2, &chrId, &state);
    EXPECT_EQ(chrId, 1);
    EXPECT_EQ(bossGetActionFlag(5), 1) << "the action flags are worked out again without the part";
    // Put back to acting, so that a second ending would show as state 3.
    linked[0]->SetState(6);
    b.BreakBossPart(&p, &e);
    EXPECT_EQ(linked[0]->GetState(), 6) << "a broken part wears no further and ends nothing again";
    b.SetParticipants(&p, &e, 5, 4, 5, 5);
    EXPECT_EQ(b.GetHitBossPart(&p, &e), -1) << "entry 0 names no part";
}

} // namespace
