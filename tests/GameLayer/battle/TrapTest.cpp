// Traps stepped frame by frame, treasure boxes opening, the trap choice, the
// floor's random items and item objects on drawn floors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/Traps.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "ItemUseFixture.h"
#include "support/ChrTableWriters.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The trap state is global, so it is emptied before and after each test. Most tests start a trap
// directly with trapStart and step it with runTrap; the box tests go through boxUpdate instead.
class Traps : public ItemUseWorld {
protected:
    Traps()
    {
        trapGet() = TrapState{};
        playerWorkReset();
        // Motion 0 is a known start, so that motion 12 in the trapped box test can come only from
        // the trap.
        getPlayerAvatar()->playMotion(0, 2, 1.0f);
    }
    ~Traps() override { trapGet() = TrapState{}; }

    // A closed box in slot 70 on (x, z) holding the item; trap kind as given.
    CHR_BASE& box(int x, int z, std::uint16_t itemId, int trapKind = 0)
    {
        // The same slot is used on each call, so there is one box at a time. trapKind matters when
        // the box is opened; tests that call trapStart pass the kind there and use the box as the
        // actor.
        CHR_BASE& b = *mapGetChrSlot(70);
        b.SetObjKind(6);
        b.SetActive(1);
        b.SetName("box");
        b.itemRecord.InitFromId(itemId);
        b.dropItemId = itemId;
        b.SetActionWork(trapKind);
        place(b, x, z);
        shown.name(&b, "box");
        return b;
    }

    // Steps the trap until it reports the end; the number of frames it ran.
    static int runTrap()
    {
        // Frames count from 1, so 40 steps that return 0 and a final 1 give 41. The limit turns a
        // trap that never ends into a result of -1 instead of a hang.
        for (int frame = 1; frame <= 500; ++frame)
            if (trapRunStep() == 1)
                return frame;
        return -1;
    }
};

// One row of the loss table: the hit points before and after, the loss kept in lastDamage and the
// line logged. A loss that comes to nothing is still recorded and logged, as 0.
struct LossCase {
    int kind;
    std::uint64_t hp;
    std::uint64_t left;
    std::int64_t recorded;
    const char* text;
};

TEST_F(Traps, HitPointLossesNeverTakeTheLastPoint)
{
    // The expected losses round down: kind 3 takes half, 501 / 2 = 250, and kind 5 a twentieth,
    // 500 / 20 = 25 but 19 / 20 = 0. A player with one point left therefore keeps it.
    const LossCase cases[] = {
        {1, 500, 450, 50, "log 178 50"},
        {1, 1, 1, 0, "log 178 0"},
        {3, 501, 251, 250, "log 182 250"},
        {3, 1, 1, 0, "log 182 0"},
        {5, 500, 475, 25, "log 186 25"},
        {5, 19, 19, 0, "log 186 0"},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + std::to_string(c.hp));
        floor({"#####", "#...#", "#.P.#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        p.SetBaseMaxHp(1000);
        p.SetHp(c.hp, 0);
        face(p, 4); // facing -z: a push goes toward the wall behind, +z
        trapStart(c.kind, &box(1, 1, kHerb));
        // The queued values are drawn in order, so their number must match the rolls of the kind.
        // Kind 1 needs a second one for the length of its effect.
        if (c.kind == 1)
            queue({500, 3}); // the avoid roll, then the turns of effect 3
        else
            queue({500});
        shown.clear();
        // Kind 5 ends as early as the others here because the wall is right behind the player, who
        // is not pushed a single cell.
        EXPECT_EQ(runTrap(), 41);
        EXPECT_EQ(p.GetHp(), c.left);
        EXPECT_EQ(p.lastDamage, c.recorded);
        EXPECT_THAT(shown.lines("log"), ElementsAre(c.text));
        EXPECT_THAT(shown.lines("window"), ElementsAre("window open", "window close 90"));
    }
}

TEST_F(Traps, KindOneStartsItsEffectAndPoison)
{
    floor({"#####", "#...#", "#.P.#", "#####"});
    trapStart(1, &box(1, 1, kHerb));
    queue({500, 3}); // mgsRandInt (1, 10) = 4 turns
    // These are the 40 waiting frames. The trap acts and ends on the next call, the 41st.
    for (int frame = 0; frame < 40; ++frame)
        ASSERT_EQ(trapRunStep(), 0);
    EXPECT_THAT(shown.lines("effect start"), IsEmpty()) << "nothing before frame 40";
    EXPECT_EQ(trapRunStep(), 1);
    EXPECT_THAT(shown.lines("effect start"), ElementsAre("effect start 90 box"));
    EXPECT_THAT(shown.lines("se"), ElementsAre("se 56"));
    EXPECT_EQ(chrGetPlayer()->GetEffectTurns(3), 4);
}

TEST_F(Traps, ResistanceOfThreeHundredAvoidsEveryKind)
{
    for (int kind = 1; kind <= 7; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        floor({"######", "#....#", "#.PA.#", "#.0..#", "######"});
        PC_CHR& p = *chrGetPlayer();
        p.SetRes(300);
        // The herb and the sword give the kinds that take a bag item or a weapon level something
        // to lose, so that avoiding them can be seen.
        bagAdd(kHerb);
        p.GetWeapon().InitFromId(kSword);
        trapStart(kind, &box(1, 1, kHerb));
        // A resistance of 300 gives a chance of 1000, and the roll of 1000 queued below still
        // avoids: the roll may equal the chance.
        EXPECT_EQ(trapGet().avoid, 1000u);
        queue({1000});
        shown.clear();
        EXPECT_EQ(runTrap(), 41);
        EXPECT_EQ(p.GetHp(), 500u);
        EXPECT_EQ(bagCount(kHerb), 1);
        EXPECT_EQ(mapGetChrSlot(0)->GetHp(), 1000u);
        EXPECT_EQ(p.cellZ, 2);
        // Kind 6 reports an avoided trap with the line it also uses when the bag yields nothing,
        // and kinds 4 and 5 name the ally.
        const char* expected = kind == 6 ? "log 188" : kind == 4 || kind == 5 ? "log 191 ally0" : "log 191";
        EXPECT_THAT(shown.lines("log"), ElementsAre(expected));
        // Without this the herbs would add up and the count of 1 would fail from the second kind
        // on.
        itemGetBag()->Clear();
    }
}

TEST_F(Traps, NoResistanceStillAvoidsOnARollOfZero)
{
    floor({"#####", "#...#", "#.P.#", "#####"});
    chrGetPlayer()->SetRes(0);
    trapStart(3, &box(1, 1, kHerb));
    // The other end of the same comparison: with no resistance a roll of 0 still counts as
    // avoided.
    queue({0});
    runTrap();
    EXPECT_EQ(chrGetPlayer()->GetHp(), 500u);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 191"));
}

TEST_F(Traps, PushBackRunsCellByCellAndChangesPlacesWithTheSupport)
{
    floor({"#####", "#...#", "#...#", "#.A.#", "#.P.#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    SUP_CHR& ally = *chrGetSupport(0);
    face(p, 0); // facing +z: pushed toward -z, through the support
    trapStart(5, &box(1, 5, kHerb));
    queue({500});
    // The first 41 calls return 0, and the last of them already pushes the player from z 4 to 3,
    // where the support stood, and moves the support to 4.
    for (int frame = 0; frame <= 40; ++frame)
        ASSERT_EQ(trapRunStep(), 0);
    EXPECT_EQ(p.cellZ, 3);
    EXPECT_EQ(ally.cellZ, 4);
    // dunGetCellChr takes z before x: this is the cell x 2, z 3.
    EXPECT_EQ(dunGetCellChr(3, 2), &p);
    EXPECT_EQ(dunGetCellChr(4, 2), &ally);
    EXPECT_EQ(ally.position[2], dunCellToWorld(4));
    // Two more calls push the player to z 2 and then 1. The next one meets the wall at z 0 and
    // ends the trap.
    EXPECT_EQ(trapRunStep(), 0);
    EXPECT_EQ(trapRunStep(), 0);
    EXPECT_EQ(p.cellZ, 1);
    // The support is set on its new cell at once, while the player gets a goal to move to.
    EXPECT_EQ(p.moveTo[2], dunCellToWorld(1));
    EXPECT_EQ(trapRunStep(), 1) << "the wall stops it";
    EXPECT_EQ(p.GetHp(), 475u);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 186 25"));
}

TEST_F(Traps, TheExplosionTakesFiveFromEnemiesInFrontAndABagItem)
{
    // The 3 x 3 cells around the cell in front hold the player's own cell too.
    floor({"#######", "#..P..#", "#.012.#", "#.....#", "#..3..#", "#######"});
    // The player is on (3, 1) and faces (3, 2), so the area is x 2 to 4 and z 1 to 3. Foes 0 to 2
    // are inside it and foe 3 on (3, 4) is not.
    face(*chrGetPlayer(), 0);
    bagAdd(kHerb);
    trapStart(7, &box(5, 4, kHerb));
    // The first value fails to avoid the trap, the second picks the herb, the one entry in the
    // bag.
    queue({500, 0});
    EXPECT_EQ(runTrap(), 41);
    for (int slot : {0, 1, 2, 3})
        EXPECT_EQ(mapGetChrSlot(slot)->GetHp(), slot == 3 ? 1000u : 995u) << "foe" << slot;
    EXPECT_EQ(mapGetChrSlot(1)->lastDamage, 5);
    // The player loses 50 of 500 points, not the 5 taken from the enemies, although its own cell
    // lies in the area too.
    EXPECT_EQ(chrGetPlayer()->GetHp(), 450u);
    EXPECT_EQ(bagCount(kHerb), 0);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 189 herb"));
}

TEST_F(Traps, BagLossSkipsEquippedItemsAndEndsOnABagOfEmptiedEntries)
{
    floor({"#####", "#...#", "#.P.#", "#####"});
    ItemRecord sword;
    sword.InitFromId(kSword);
    sword.equipped = 1;
    // The equipped sword goes in first, so that the first draw finds it and has to be made again.
    itemGetBag()->Add(sword, false, 1);
    bagAdd(kHerb);
    trapStart(6, &box(1, 1, kHerb));
    queue({500, 0, 1}); // the sword first (kept), then the herb
    runTrap();
    EXPECT_EQ(bagCount(kHerb), 0);
    EXPECT_EQ(bagCount(kSword), 1);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 187 herb"));

    // Entries emptied in place are never found: the draws still end.
    itemGetBag()->Clear();
    const int herb = bagAdd(kHerb, 1);
    bagAdd(kUsed, 1);
    itemGetBag()->RemoveCount(herb, false, 1);
    itemGetBag()->RemoveCount(herb + 1, false, 1);
    // Both entries are empty but still counted, so the draws have indices to pick from and would
    // go on forever if they waited for a filled one.
    ASSERT_EQ(itemGetBag()->GetLength(), 2);
    trapStart(6, &box(1, 1, kHerb));
    shown.clear();
    EXPECT_EQ(runTrap(), 41);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 188"));
}

TEST_F(Traps, TheWeaponLosesALevel)
{
    floor({"#####", "#...#", "#.P.#", "#####"});
    ItemRecord& weapon = chrGetPlayer()->GetWeapon();
    weapon.InitFromId(kSword);
    weapon.SetLevel(4, false);
    trapStart(4, &box(1, 1, kHerb));
    // This kind needs just the avoid roll; the level then goes from 4 to 3.
    queue({500});
    runTrap();
    EXPECT_EQ(weapon.GetLevel(), 3);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 183"));
}

TEST_F(Traps, TheChoiceOfAKind)
{
    setParam(211, 0);
    queue({1, 0});
    EXPECT_EQ(trapPickKind(), 0) << "a roll of 1 against a chance of 0";
    // With this bit set a kind is chosen each time although the chance is still 0. The draws are
    // left random, so just the range of 1 to 7 is checked.
    setModeBit(13);
    for (int i = 0; i < 20; ++i) {
        const int kind = trapPickKind();
        EXPECT_GE(kind, 1);
        EXPECT_LE(kind, 7);
    }
    // A parameter of -1 gives no trap even though the mode bit is still set.
    setParam(211, -1);
    EXPECT_EQ(trapPickKind(), 0);
}

TEST_F(Traps, AnOpenedBoxLaysItsItemAndGoes)
{
    floor({"#####", "#...#", "#.P.#", "#####"});
    CHR_BASE& b = box(1, 1, kHerb);
    // State 99 is the opening of the box, and the timer starts it at its first frame.
    b.SetState(99);
    b.stateTimer = 0;
    for (int frame = 0; frame <= 15; ++frame) {
        boxUpdate(&b);
        // The item already lies on the cell while the box is still there. By frame 15 the box has
        // gone and has freed the cell.
        if (frame == 10) {
            EXPECT_EQ(dunCellObjectActive(1, 1), kHerb);
            EXPECT_TRUE(b.IsActive());
        }
    }
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(dunGetCellOccupantKind(1, 1), 0);
    // Slot 90 is the first of the item slots, so the first object laid on a floor is found there.
    CHR_BASE* object = mapGetChrSlot(90);
    EXPECT_EQ(object->GetObjKind(), 4);
    EXPECT_EQ(object->itemRecord.id, kHerb);
    EXPECT_THAT(shown.lines(), ElementsAre("model box anim 1", "se 46", "effect start 89 box", "model box anim 2 once",
                                           "log 274 herb", "window open", "window close 90", "model box released"));
}

TEST_F(Traps, ATrappedBoxSpringsItsTrapAndLosesItsItem)
{
    floor({"#####", "#...#", "#.P.#", "#####"});
    // With this bit set the kind comes from values[0], so the trap is of kind 3 although the box
    // was made with kind 6.
    setModeBit(14);
    gameModeGet().values[0] = 3;
    CHR_BASE& b = box(1, 1, kHerb, 6);
    b.SetState(99);
    playerSetUseMotion(12, 1);
    for (int frame = 0; frame <= 15; ++frame)
        boxUpdate(&b);
    EXPECT_EQ(trapGet().kind, 3) << "the forced kind";
    EXPECT_EQ(trapGet().actor, &b);
    EXPECT_EQ(playerGetAction(), 18);
    EXPECT_EQ(getPlayerAvatar()->motion(), 12) << "the player plays its use motion";
    // Clearing the item is what keeps the opening from laying the herb, hence the free slot 90
    // below.
    EXPECT_EQ(b.dropItemId, 0u);
    EXPECT_TRUE(dunItemSlotFree(90)) << "nothing laid";
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 332"));
}

TEST_F(Traps, ItemObjectsTakeFreeItemSlots)
{
    floor({"#####", "#...#", "#.P.#", "#####"});
    ItemRecord herb;
    herb.InitFromId(kHerb);
    // A slot of -1 asks for the first free one. The result is the slot used, 0 when a requested
    // slot is taken and -1 when none is left.
    EXPECT_EQ(dunDropItemObject(1, 1, herb, -1, 7, 8), 90);
    EXPECT_EQ(dunDropItemObject(1, 2, herb, 90, 0, 0), 0) << "slot in use";
    EXPECT_EQ(mapGetChrSlot(90)->attackerWork[0], 7);
    EXPECT_EQ(dunCellObjectActive(1, 1), kHerb);
    // A second object on an occupied cell is made but not laid.
    ItemRecord sword;
    sword.InitFromId(kSword);
    EXPECT_EQ(dunDropItemObject(1, 1, sword, -1, 0, 0), 91);
    EXPECT_EQ(dunCellObjectActive(1, 1), kHerb);
    // The item slots run from 90 to 109. Two are in use, so 18 more objects fill them and the next
    // request fails.
    for (int slot = 92; slot < 110; ++slot)
        EXPECT_EQ(dunDropItemObject(1, 3, herb, -1, 0, 0), slot);
    EXPECT_FALSE(dunItemSlotFree(-1));
    EXPECT_EQ(dunDropItemObject(1, 3, herb, -1, 0, 0), -1);
}

TEST_F(Traps, FloorItemsComeFromTheFloorsGroupWithMoneyWithinItsBounds)
{
    std::vector<testsupport::ItemGroupFields> groups(9);
    // The group owns pairs 4 and 5, so the two vectors must reach index 8 and index 5.
    groups[8] = {.firstPair = 4, .pairCount = 2, .moneyMin = 100, .moneyMax = 120};
    std::vector<testsupport::ItemPairFields> pairs(6);
    pairs[4] = {.item = 276, .weight = 500.0f};
    pairs[5] = {.item = kHerb, .weight = 500.0f};
    const std::vector<std::uint8_t> file = testsupport::itemGroupFile(groups, pairs);
    ASSERT_TRUE(groupLoadItemGroups(file.data(), static_cast<std::int32_t>(file.size())));
    ItemRecord item;
    // The weights are 500 and 500. A value of 599 lies beyond the first 500 and so picks the
    // second pair, the herb.
    queue({599});
    EXPECT_EQ(dunPickFloorItem(-1, &item), 1);
    EXPECT_EQ(item.id, kHerb);
    for (int i = 0; i < 30; ++i) {
        // Item 276 is money: the amount is drawn between the group's bounds, both included, and is
        // returned as well as stored in the record. For another item the item's id is returned, as
        // the herb shows below.
        const int amount = dunMakeFloorItem(-1, 276, &item);
        EXPECT_GE(amount, 100);
        EXPECT_LE(amount, 120);
        EXPECT_EQ(item.money, amount);
    }
    EXPECT_EQ(dunMakeFloorItem(-1, kHerb, &item), kHerb);
    EXPECT_EQ(dunDropDamagedFlag(&item), 0);
}

TEST_F(Traps, TheSpeedRowNoticeSpeaksOnlyWhileAGreatBossIsPresent)
{
    // Speeds 0 to 49 belong to the first row and 50 to 999 to the second, so 10 and 20 share a row
    // and 60 is in the other.
    const std::vector<std::uint8_t> rows = testsupport::speedRows(2, {{0, 49, 4, {}}, {50, 999, 9, {}}});
    ASSERT_TRUE(chrLoadSpeedRows(rows.data(), rows.size()));
    floor({"#####", "#P0.#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    p.SetSpd(10);
    // The notice takes its starting row here, so the speed of 10 must be set before.
    dunSpeedNoticeInit();
    p.SetSpd(60);
    dunSpeedNoticeStep();
    chrSetVorlanth(mapGetChrSlot(0));
    dunSpeedNoticeStep();
    EXPECT_THAT(shown.lines("log"), IsEmpty()) << "not enabled yet";
    // The change to 60 was made while the notice was off and is still spoken now. The second step
    // finds the row unchanged and adds nothing.
    dunSpeedNoticeEnable(true);
    dunSpeedNoticeStep();
    dunSpeedNoticeStep();
    p.SetSpd(20);
    dunSpeedNoticeStep();
    chrSetVorlanth(nullptr);
    p.SetSpd(60);
    dunSpeedNoticeStep();
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 867", "log 868")) << "a change without a boss is not spoken";
}

} // namespace
