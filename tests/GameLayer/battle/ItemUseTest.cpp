// Item use: the characters each area reaches on drawn floors, the run with
// its adaptive item, saving roll and use-up rules, the effect codes with
// their texts, and the log lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ItemUseFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Tests item use at three depths. The area tests ask only which characters an area number reaches,
// and in which order. The run tests fill the shared action record and execute it, then look at the
// bag, the characters and the recorded output, because a run also decides whether the item is used
// up. Other tests call itemApplyEffect directly with a hand-made effect block, which leaves the
// using up aside. Both ways need the record set first, since the user and the object item are
// taken from it.
struct AreaCase {
    const char* what;
    int area;
    std::vector<std::string_view> rows;
    std::vector<std::string> reached;
};

// The world is already a GoogleTest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class ItemAreas : public ItemUseWorld, public ::testing::WithParamInterface<AreaCase> {};

// The order is part of the contract, because effects are applied in it. Rings start in front of
// the user and turn toward +x: in the area 12 case, around a player on (2, 2), foe3 on (3, 3)
// comes first, then foe1 on (3, 1), foe0 on (1, 1) and foe2 on (1, 3). Rows go centre, +x side, -x
// side, as area 7 shows with foe1, foe2, foe0.
TEST_P(ItemAreas, ReachTheirCharactersInOrder)
{
    const AreaCase& c = GetParam();
    floor(c.rows);
    PC_CHR& p = *chrGetPlayer();
    std::vector<std::string> reached;
    // The 0 before the callback is the facing +z. The callback only notes names, so reaching one
    // character changes nothing for the next.
    itemForEachReached(c.area, &p, nullptr, p.cellX, p.cellZ, 0, [&](CHR_BASE* chr) {
        reached.push_back(chr->GetName());
        return true;
    });
    EXPECT_THAT(reached, ElementsAreArray(c.reached)) << c.what;
}

// The player faces +z: down the rows.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ItemAreas,
    ::testing::Values(
        AreaCase{"22 stops at the first target", 22,
                 {"#######", "#..P..#", "#.....#", "#..0..#", "#..1..#", "#######"}, {"foe0"}},
        AreaCase{"10 reaches two cells", 10,
                 {"#######", "#..P..#", "#..0..#", "#.....#", "#..1..#", "#######"}, {"foe0"}},
        AreaCase{"9 reaches three cells", 9,
                 {"#######", "#..P..#", "#..0..#", "#.....#", "#..1..#", "#..2..#", "#######"},
                 {"foe0", "foe1"}},
        AreaCase{"9 stops at a wall", 9,
                 {"#######", "#..P..#", "#..0..#", "#..#..#", "#..1..#", "#######"}, {"foe0"}},
        AreaCase{"5 passes walls to the floor's edge", 5,
                 {"#######", "#..P..#", "#..0..#", "#..#..#", "#..1..#", "#######"}, {"foe0", "foe1"}},
        AreaCase{"6 in front and behind", 6, {"#######", "#..0..#", "#..P..#", "#..1..#", "#######"},
                 {"foe1", "foe0"}},
        AreaCase{"7 the three cells in front", 7, {"#######", "#..P..#", "#.012.#", "#.345.#", "#######"},
                 {"foe1", "foe2", "foe0"}},
        AreaCase{"8 three columns of three rows, a wall ends its column", 8,
                 {"#######", "#..P..#", "#.0.1.#", "#.#...#", "#.2.3.#", "#######"}, {"foe1", "foe3", "foe0"}},
        AreaCase{"11 the four straight neighbours", 11, {"#####", "#0A1#", "#2P3#", "#.4.#", "#####"},
                 {"foe4", "foe3", "foe2"}},
        AreaCase{"12 the eight neighbours from the facing, the player's supports left out", 12,
                 {"#####", "#0A1#", "#.P.#", "#2.3#", "#####"}, {"foe3", "foe1", "foe0", "foe2"}},
        AreaCase{"24 the user first, then the ring", 24, {"#####", "#0A1#", "#.P.#", "#2.3#", "#####"},
                 {"hero", "foe3", "foe1", "foe0", "foe2"}},
        AreaCase{"23 the ring, then distance 2 unless a wall stands between", 23,
                 {"#######", "#..0..#", "#.....#", "#.1P..#", "#..#..#", "#..2..#", "#######"},
                 {"foe1", "foe0"}},
        AreaCase{"20 the enemies of the user's room", 20, {"#########", "#..0#.1.#", "#.P.#...#", "#########"},
                 {"foe0"}},
        AreaCase{"21 every enemy", 21, {"#########", "#..0#.1.#", "#.P.#...#", "#########"}, {"foe0", "foe1"}},
        AreaCase{"4 the user", 4, {"#####", "#0P.#", "#...#", "#####"}, {"hero"}},
        AreaCase{"other kinds reach nobody", 13, {"#####", "#0P1#", "#...#", "#####"}, {}}),
    [](const ::testing::TestParamInfo<AreaCase>& info) {
        // GoogleTest needs a distinct name for each case, and area 9 is listed twice; the index
        // keeps them apart as Area9_2 and Area9_3.
        return "Area" + std::to_string(info.param.area) + "_" + std::to_string(info.index);
    });

class ItemUse : public ItemUseWorld {};

TEST_F(ItemUse, AnEnemyUserReachesSupportsAndThePlayer)
{
    floor({"#####", "#.A.#", "#P0.#", "#####"});
    CHR_BASE& user = *mapGetChrSlot(0);
    std::vector<std::string> reached;
    // Direction 4 is -z, so the ring starts at the support on (2, 1) and comes to the player on
    // (1, 2) two steps later. The sides depend on the user: here the player and the support are
    // the targets.
    itemForEachReached(12, &user, nullptr, user.cellX, user.cellZ, 4, [&](CHR_BASE* chr) {
        reached.push_back(chr->GetName());
        return true;
    });
    EXPECT_THAT(reached, ElementsAre("ally0", "hero"));
}

TEST_F(ItemUse, AnyItemOnAFallenCompanionBringsBackOneHitPointAndIsUsedUp)
{
    floor({"#####", "#PA.#", "#...#", "#####"});
    SUP_CHR& ally = *chrGetSupport(0);
    // With 0 hit points the companion counts as fallen, and that overrides the item's own effect
    // block: code 1 would otherwise give effect 1, which is checked to be missing below.
    ally.SetHp(0, 0);
    define(kUsed, {.code = 1, .p1 = 5, .p2 = 3, .p3 = 2, .area = 12});
    const int index = bagAdd(kUsed, 2);
    shown.clear();
    EXPECT_TRUE(use(4, index, &ally));
    EXPECT_EQ(ally.GetHp(), 1u);
    EXPECT_FALSE(ally.HasEffect(1));
    EXPECT_EQ(bagCount(kUsed), 1);
    // A support is not flashed as a thrown item's target.
    EXPECT_THAT(shown.lines("effect play"), IsEmpty());
    // Healed hit points are logged ten thousand times larger than they are stored, so the 1 point
    // appears as 10,000.
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 7 10,000"));
    // The run empties the record when it ends, so the same use cannot be executed again.
    EXPECT_EQ(actionGet().kind, kActionNone);
}

TEST_F(ItemUse, ARunWithoutUserOrTargetClearsTheRecordAndAHeldOneWaits)
{
    floor({"#####", "#P..#", "#...#", "#####"});
    define(kUsed, {.code = 41, .area = 4});
    const int index = bagAdd(kUsed);
    // Kind 4 is not held and can be executed at once. Without a user the run fails but still drops
    // the item pointer; extra2 is left as it was set.
    actionSetContext(4, nullptr, itemGetBag()->GetItem(index), index, nullptr, nullptr, 0, 7);
    EXPECT_EQ(actionExecute(), 0);
    EXPECT_EQ(actionGet().item, nullptr);
    EXPECT_EQ(actionGet().extra2, 7);

    actionSetContext(3, chrGetPlayer(), itemGetBag()->GetItem(index), index, nullptr, nullptr, 0, 0);
    EXPECT_EQ(actionGet().kind, kActionHeld);
    // Executing a held record returns 0 and leaves it in place. Only actionReleaseHeld turns it
    // into kActionApply, after which the run goes through.
    EXPECT_EQ(actionExecute(), 0);
    EXPECT_EQ(actionReleaseHeld(), 0);
    EXPECT_EQ(actionGet().kind, kActionApply);
    EXPECT_EQ(actionExecute(), 1);
    EXPECT_EQ(actionExecute(), 0) << "one run consumes the record";
}

// One situation for the adaptive item, code 63. It tests its conditions in a fixed order and acts
// on the first that holds: two enemies around the user, an ailment, damaged items in the bag, then
// low hit points. The rows take these conditions away from the top, so each shows that the later
// ones were waiting behind it.
struct AdaptiveCase {
    const char* what;
    int enemies;      // enemies next to the player
    bool ailment;     // the player has effect 3
    bool damagedItem; // the bag holds a damaged herb
    int hpPercent;
    // What the run returns; the item is used up even where this is false.
    bool happened;
};

class AdaptiveItem : public ItemUseWorld, public ::testing::WithParamInterface<AdaptiveCase> {};

TEST_P(AdaptiveItem, ChoosesItsEffectFromTheSituation)
{
    const AdaptiveCase& c = GetParam();
    floor({"#####", "#...#", "#.P.#", "#...#", "#####"});
    // One enemy stands in front and the other on a diagonal, so the count of neighbours has to
    // cover the whole ring to reach two.
    if (c.enemies >= 1)
        foe(0, 2, 3);
    if (c.enemies >= 2)
        foe(1, 3, 1);
    PC_CHR& p = *chrGetPlayer();
    // With a maximum of 100, the percentage of the case is also the number of hit points.
    p.SetBaseMaxHp(100);
    p.SetHp(static_cast<std::uint64_t>(c.hpPercent), 0);
    if (c.ailment) {
        ASSERT_TRUE(p.AddEffect(3, 5, 3, 2));
    }
    // The index is read again only in the branch for a damaged herb, so -1 never reaches the bag.
    const int herb = c.damagedItem ? bagAdd(kHerb, 1, true) : -1;
    define(kUsed, {.code = 63, .p1 = 7, .area = 4});
    const int index = bagAdd(kUsed);
    EXPECT_EQ(use(4, index), c.happened) << c.what;
    // The branches follow the item's own order of choice. In the first case the ailment and the
    // damaged herb are present too, but only the effect on the enemies is checked.
    if (c.enemies >= 2) {
        EXPECT_EQ(mapGetChrSlot(0)->GetEffectTurns(6), 99);
        EXPECT_EQ(mapGetChrSlot(1)->GetEffectTurns(6), 99);
        EXPECT_EQ(mapGetChrSlot(0)->GetEffectClearKey(6), 4);
    } else if (c.ailment) {
        EXPECT_FALSE(p.HasEffect(3));
    } else if (c.damagedItem) {
        EXPECT_FALSE(itemGetBag()->GetItem(herb)->IsDamaged());
    } else {
        // At 30 of 100 hit points the heal fills up to 100; at 31 the condition no longer holds
        // and the 31 must remain.
        EXPECT_EQ(p.GetHp(), c.happened ? 100u : static_cast<std::uint64_t>(c.hpPercent));
    }
    EXPECT_EQ(bagCount(kUsed), 0) << "used up either way";
}

// The last two rows differ by one point and fix the limit as 30 percent inclusive.
INSTANTIATE_TEST_SUITE_P(Situations, AdaptiveItem,
                         ::testing::Values(AdaptiveCase{"two neighbours: status 6 round", 2, true, true, 10, true},
                                           AdaptiveCase{"an ailment is cured", 1, true, true, 10, true},
                                           AdaptiveCase{"damaged items are repaired", 1, false, true, 10, true},
                                           AdaptiveCase{"at 30 % a full heal", 1, false, false, 30, true},
                                           AdaptiveCase{"at 31 % nothing", 1, false, false, 31, false}));

// Three uses of kind 3 that report no effect and end differently: equipment stays, a damaged item
// is refused and stays, and an ordinary item is spent.
TEST_F(ItemUse, ApplyingKeepsEquipmentWithoutEffectAndDamagedItems)
{
    floor({"#####", "#P..#", "#...#", "#####"});
    // Code 46 changes nothing on its target, which makes it the block for a use without effect
    // here and in the tests below.
    define(kSword, {.code = 46, .area = 4}, 1, "sword");
    const int sword = bagAdd(kSword);
    EXPECT_FALSE(use(3, sword));
    EXPECT_EQ(bagCount(kSword), 1);

    // Code 41 would work on the player, so the refusal comes from the damage alone. It has a log
    // text of its own, 172, unlike the text 6 of a use that had no effect.
    define(kKey, {.code = 41, .area = 4}, 5, "key");
    const int broken = bagAdd(kKey, 1, true);
    shown.clear();
    EXPECT_FALSE(use(3, broken));
    EXPECT_EQ(itemGetBag()->GetCount(broken), 1);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 172"));

    define(kUsed, {.code = 46, .area = 4});
    const int plain = bagAdd(kUsed);
    shown.clear();
    EXPECT_FALSE(use(3, plain));
    EXPECT_EQ(bagCount(kUsed), 0);
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 6 tonic"));
}

// The count follows the using up and not the success: the first key works, the second does
// nothing, and both are counted.
TEST_F(ItemUse, KeyItemsUsedUpAreCounted)
{
    floor({"#####", "#P..#", "#...#", "#####"});
    define(kKey, {.code = 41, .area = 4}, 5, "key");
    EXPECT_TRUE(use(4, bagAdd(kKey, 2)));
    EXPECT_EQ(keyItemUseCount(kKey), 1);
    define(kKey, {.code = 46, .area = 4}, 5, "key");
    // The index is looked up again by id because the first use has already taken one key from the
    // bag.
    EXPECT_FALSE(use(3, itemGetBag()->FindById(kKey)));
    EXPECT_EQ(keyItemUseCount(kKey), 2);
    EXPECT_EQ(bagCount(kKey), 0);
}

TEST_F(ItemUse, TheSavingAbilityKeepsTheItemWithAndWithoutEffect)
{
    floor({"#####", "#P..#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    // The ability saves the item on a roll from 1 to 100 of at most 40. A queued number is added
    // to the lower bound, so 39 becomes 40 and saves, while 40 becomes 41 and does not.
    grant(p, 72, 0, 40);
    define(kUsed, {.code = 41, .area = 4});
    const int index = bagAdd(kUsed, 3);
    queue({39}); // mgsRandInt (1, 100) = 40: saved
    EXPECT_TRUE(use(4, index));
    EXPECT_EQ(bagCount(kUsed), 3);
    queue({40}); // 41: used
    EXPECT_TRUE(use(4, index));
    EXPECT_EQ(bagCount(kUsed), 2);
    // Redefining the id changes what the item already in the bag does, so the same index now tests
    // a use without effect. The roll applies there as well: 1 saves the item, 100 spends it.
    define(kUsed, {.code = 46, .area = 4});
    queue({0});
    EXPECT_FALSE(use(4, index));
    EXPECT_EQ(bagCount(kUsed), 2);
    queue({99});
    EXPECT_FALSE(use(4, index));
    EXPECT_EQ(bagCount(kUsed), 1);
}

TEST_F(ItemUse, LogLinesOfBothKinds)
{
    floor({"#####", "#P..#", "#...#", "#####"});
    define(kUsed, {.code = 41, .area = 4});
    const int index = bagAdd(kUsed);
    // Kind 3 starts out held, and a held record writes no line, so nothing is announced before its
    // release.
    actionSetContext(3, chrGetPlayer(), itemGetBag()->GetItem(index), index, nullptr, nullptr, 0, 0);
    actionLogItemUse();
    EXPECT_THAT(shown.lines(), IsEmpty()) << "held";
    actionReleaseHeld();
    actionLogItemUse();
    // Kind 4 is logged without a release. Its line has its own format and text numbers, and both
    // lines are compared in one list, so their order counts too.
    actionSetContext(4, chrGetPlayer(), itemGetBag()->GetItem(index), index, nullptr, nullptr, 0, 0);
    actionLogItemUse();
    EXPECT_THAT(shown.lines(),
                ElementsAre("log \"%s %s %s %s%s%s!\" hero, text4, text3, text368, tonic, text369", "window open",
                            "window close 60",
                            "log \"%s %s %s%s%s%s\" hero, text5, text368, tonic, text369, text3", "window open",
                            "window close 60"));
}

// A named target replaces the area of the block. The area is 12 and foe1 stands next to both the
// player and foe0, yet it keeps its 1000 hit points.
TEST_F(ItemUse, AThrownItemFlashesItsTargetAndReachesItAlone)
{
    floor({"#####", "#P0.#", "#.1.#", "#####"});
    define(kUsed, {.code = 35, .p1 = 30, .area = 12, .visual = 9});
    const int index = bagAdd(kUsed);
    CHR_BASE& target = *mapGetChrSlot(0);
    shown.clear();
    EXPECT_TRUE(use(4, index, &target));
    EXPECT_EQ(target.GetHp(), 970u);
    EXPECT_EQ(mapGetChrSlot(1)->GetHp(), 1000u);
    // Effect 56 is the flash on the target and comes before the damage; effect 9 is the visual of
    // the block and follows the damage text.
    EXPECT_THAT(shown.lines(), ElementsAre("effect play 56 foe0", "se 0", "voice speaker 1 19 1000", "log 13 30",
                                           "effect play 9 foe0", "window open", "window close 60"));
    // The hit also enters the player, once, in the target's enmity list.
    ASSERT_EQ(target.TARGET_ENMITY::GetCount(), 1);
    EXPECT_EQ(target.TARGET_ENMITY::Get(0), chrGetPlayer());
}

TEST_F(ItemUse, DamageThatFellsKillsWithTheCredit)
{
    floor({"#####", "#P0.#", "#...#", "#####"});
    CHR_BASE& target = *mapGetChrSlot(0);
    // 30 damage against 20 hit points fells the target. lastDamage keeps the full 30, not the 20
    // that were left to take.
    target.SetHp(20, 0);
    define(kUsed, {.code = 35, .p1 = 30, .area = kAreaTarget});
    actionSetContext(4, chrGetPlayer(), itemGetBag()->GetItem(bagAdd(kUsed)), 0, &target, nullptr, 0, 0);
    shown.clear();
    EXPECT_TRUE(actionExecute());
    EXPECT_EQ(target.GetState(), 99);
    EXPECT_EQ(target.lastDamage, 30);
    // Compared with the surviving target of the test before, the second voice line is added by the
    // death.
    EXPECT_THAT(shown.lines("voice"), ElementsAre("voice speaker 1 19 1000", "voice data 2 7 1000"));
}

TEST_F(ItemUse, DrainOnOneselfDoesNothingAndOnAnEnemyMovesHitPoints)
{
    floor({"#####", "#P0.#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    p.SetHp(400, 0);
    const ItemEffectBlock drain{.code = 37, .p1 = 50};
    // A direct call needs no item, only the user in the record, because that is who receives the
    // drained points.
    actionSetContext(4, &p, nullptr, -1, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(itemApplyEffect(drain, &p, true));
    EXPECT_EQ(p.GetHp(), 400u);
    shown.clear();
    EXPECT_TRUE(itemApplyEffect(drain, mapGetChrSlot(0), true));
    EXPECT_EQ(p.GetHp(), 450u);
    EXPECT_EQ(mapGetChrSlot(0)->GetHp(), 950u);
    // The first number of a log line is the text number: text 50, then text 51 with the 50 points
    // lost and the 50 gained.
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 50", "log 51 50, 50"));
}

// The item in use is still in the bag while its effect runs, so it has to be left out of the
// candidates explicitly.
TEST_F(ItemUse, DamagingABagItemNeverPicksTheOneInUse)
{
    floor({"#####", "#P..#", "#...#", "#####"});
    define(kUsed, {.code = 44, .area = 4});
    bagAdd(kHerb);
    const int index = bagAdd(kUsed);
    bagAdd(kSword);
    bagAdd(3);
    // Candidates: the sword and the ring (the herb can never be damaged).
    queue({0});
    // The queued 0 picks the first candidate. The herb and the item in use come before the sword
    // in the bag, so the sword is hit only if both are skipped.
    EXPECT_TRUE(use(4, index));
    EXPECT_FALSE(itemGetBag()->GetItem(0)->IsDamaged());
    // Looked up by id, because the used item has left the bag and the entries behind it may have
    // moved.
    EXPECT_TRUE(itemGetBag()->GetItem(itemGetBag()->FindById(kSword))->IsDamaged());
    // Only the item in use left: nothing to damage.
    itemGetBag()->Clear();
    EXPECT_FALSE(use(4, bagAdd(kUsed)));
}

TEST_F(ItemUse, TransmutationDrawsAnotherItemOrRefusesWithoutOne)
{
    floor({"#####", "#P..#", "#...#", "#####"});
    const ItemEffectBlock transmute{.code = 48};
    ItemRecord object;
    object.InitFromId(kHerb);
    object.SetMark(1);
    // The record holds a pointer to the local item, which is changed in place: the id becomes
    // another one and the mark survives.
    actionSetContext(4, chrGetPlayer(), nullptr, -1, nullptr, &object, 0, 0);
    // Candidates are items of fewer than two base slots that are not of kinds 11..16.
    queue({20});
    EXPECT_TRUE(itemApplyEffect(transmute, chrGetPlayer(), true));
    EXPECT_NE(object.id, kHerb);
    EXPECT_TRUE(object.GetMark());

    // Loading a table of two rows replaces the world's definitions. Row 1 is then the only
    // possible result, and it is the object itself.
    std::vector<testsupport::ItemDefinitionFields> rows(2);
    rows[1].kind = 5;
    std::vector<std::uint8_t> only = testsupport::itemDefinitionFile(rows);
    ASSERT_TRUE(itemLoadDefinitions(only.data(), static_cast<std::int32_t>(only.size())));
    // The record is not set again: a direct call does not clear it, so it still points at this
    // item.
    object.InitFromId(1);
    shown.clear();
    EXPECT_FALSE(itemApplyEffect(transmute, chrGetPlayer(), true)) << "no other candidate";
    EXPECT_EQ(object.id, 1);
}

// Area 4 reaches only the user, so it is the code itself that goes through the enemies and the
// supports. Its result is that of the last one handled and not a sum over all of them.
TEST_F(ItemUse, CursingEveryEnemyReportsTheLastCharacterHandled)
{
    floor({"#####", "#P0A#", "#.1.#", "#####"});
    define(kUsed, {.code = 61, .p1 = 1, .p2 = 3, .p3 = 2, .area = 4});
    EXPECT_TRUE(use(4, bagAdd(kUsed)));
    EXPECT_TRUE(mapGetChrSlot(0)->HasEffect(25));
    EXPECT_TRUE(mapGetChrSlot(1)->HasEffect(25));
    EXPECT_TRUE(chrGetSupport(0)->HasEffect(25));

    // A support that refuses the effect is handled last: the run had no effect.
    for (int slot : {0, 1})
        mapGetChrSlot(slot)->ResetEffects();
    chrGetSupport(0)->ResetEffects();
    // The support now refuses the effect. Both enemies are handled before it, so foe1 is cursed
    // although the run reports no effect and logs text 6.
    chrGetSupport(0)->SetKind(kChrNone);
    shown.clear();
    EXPECT_FALSE(use(4, bagAdd(kUsed)));
    EXPECT_TRUE(mapGetChrSlot(1)->HasEffect(25));
    EXPECT_THAT(shown.lines("log"), ElementsAre("log 6 tonic"));
}

} // namespace

namespace {

// One effect code on one character, with what it shows in the log.
struct CodeCase {
    ItemEffectBlock block;
    char target; // 'P' the player, 'E' the enemy
    bool happened;
    std::vector<std::string> log;
    // Runs on the fresh world just before the record is set, for codes that need something to act
    // on, such as an effect to cure or money to take.
    void (*before)(PC_CHR& player, CHR_BASE& enemy) = nullptr;
    // Independent of happened: code 27 on the player changes nothing but still plays the visual,
    // while on the enemy it plays none.
    bool visual = true; // the block's visual is played
};

class ItemCodes : public ItemUseWorld {
protected:
    // Rebuilds the whole situation for each case, so the table can be reordered or extended. The
    // characters are reset before floor() stands them on the map again, and the hit points are set
    // after that, because placing them sets up their values.
    void check(const CodeCase& c)
    {
        *chrGetPlayer() = PC_CHR();
        *mapGetChrSlot(0) = CHR_BASE();
        itemGetBag()->Clear();
        walletReset();
        minimapReset();
        floor({"#####", "#P0.#", "#...#", "#####"});
        PC_CHR& p = *chrGetPlayer();
        CHR_BASE& e = *mapGetChrSlot(0);
        p.SetHp(400, 0);
        p.SetBaseMaxMp(50);
        p.SetMp(10, 0);
        p.SetStamina(30);
        e.SetHp(600, 0);
        // One case sets a floor bit to block its effect; without this reset the bit would stay set
        // for the cases after it.
        floorState() = FloorState{};
        // A member and not a local, because the record keeps a pointer to it after check()
        // returns.
        object_.InitFromId(kSword);
        if (c.before)
            c.before(p, e);
        actionSetContext(4, &p, nullptr, -1, nullptr, &object_, 0, 0);
        ItemEffectBlock block = c.block;
        // A fixed visual lets the last check find this effect among the other recorded lines.
        block.visual = 9;
        CHR_BASE* t = c.target == 'P' ? static_cast<CHR_BASE*>(&p) : &e;
        shown.clear();
        EXPECT_EQ(itemApplyEffect(block, t, true), c.happened);
        EXPECT_THAT(shown.lines("log"), ElementsAreArray(c.log));
        EXPECT_EQ(shown.lines("effect play 9").size(), c.visual ? 1u : 0u);
    }

    ItemRecord object_;
};

// Codes listed twice show the same call with and without its condition, as code 11 with and
// without an effect to cure. The amounts come from the values set in check(): code 39 with 10
// heals a tenth of the maximum of 500, logged as 500,000, and code 36 with 10 takes 100 from an
// enemy at 600 hit points, so its percentage is of the full 1000. Text 7 is a heal that stops
// short of the maximum, text 8 one that reaches it, and that line shows the whole 200 although
// only 100 were missing.
TEST_F(ItemCodes, ApplyTheirChangeWithTheirText)
{
    const CodeCase cases[] = {
        {{.code = 1, .p1 = 4, .p2 = 3, .p3 = 2}, 'E', true, {"log 29"}},
        {{.code = 3, .p2 = 3, .p3 = 2}, 'E', true, {"log 31"}},
        {{.code = 3, .p2 = 3, .p3 = 2}, 'P', false, {}, nullptr, false},
        {{.code = 5, .p1 = 1, .p2 = 3, .p3 = 2}, 'E', true, {"log 33"}},
        {{.code = 8, .p1 = 1, .p2 = 3, .p3 = 2}, 'E', true, {"log 35"}},
        {{.code = 11}, 'E', true, {"log 38"}, [](PC_CHR&, CHR_BASE& e) { e.AddEffect(3, 1, 3, 2); }},
        {{.code = 11}, 'E', false, {}},
        {{.code = 13}, 'P', true, {"log 40"}, [](PC_CHR& p, CHR_BASE&) { p.AddEffect(3, 1, 3, 2); }},
        {{.code = 16, .p1 = 10, .p2 = 3, .p3 = 2}, 'E', true, {"log 19"}},
        {{.code = 25, .p1 = 10, .p2 = 3, .p3 = 2}, 'E', true, {"log 28"}},
        {{.code = 24, .p1 = 10, .p2 = 3, .p3 = 2}, 'P', false, {}, [](PC_CHR&, CHR_BASE&) { floorBitSet(7); }},
        {{.code = 26, .p1 = 10, .p2 = 3, .p3 = 2}, 'E', true, {"log 43"}},
        {{.code = 27}, 'P', false, {}},
        {{.code = 27}, 'E', false, {}, nullptr, false},
        {{.code = 29, .p1 = 100}, 'P', true, {"log 44"}},
        {{.code = 30, .p1 = 100}, 'P', true, {"log 45"}},
        {{.code = 31}, 'E', true, {"log 46"}},
        {{.code = 35, .p1 = 40}, 'E', true, {"log 13 40"}},
        {{.code = 35, .p1 = 0}, 'E', false, {}},
        {{.code = 36, .p1 = 10}, 'E', true, {"log 13 100"}},
        {{.code = 38, .p1 = 30}, 'P', true, {"log 7 300,000"}},
        {{.code = 38, .p1 = 200}, 'P', true, {"log 8 2,000,000"}},
        {{.code = 39, .p1 = 10}, 'P', true, {"log 7 500,000"}},
        {{.code = 40, .p1 = 1, .p2 = 3, .p3 = 2}, 'P', true, {"log 52 hero"}},
        {{.code = 40, .p1 = 1, .p2 = 3, .p3 = 2}, 'E', false, {}, nullptr, false},
        {{.code = 41}, 'P', true, {"log 53 hero"}},
        {{.code = 42}, 'E', true, {"log 54"}},
        {{.code = 45}, 'P', true, {"log 58 hero"}, [](PC_CHR& p, CHR_BASE&) { p.SetCondition(1, 2); }},
        {{.code = 45}, 'P', false, {}, nullptr, false},
        {{.code = 46}, 'P', false, {}},
        {{.code = 47}, 'P', true, {"log 59"}},
        {{.code = 49}, 'P', true, {"log 61 sword"}},
        {{.code = 54, .p1 = 3}, 'E', false, {}, nullptr, false},
        {{.code = 55, .p1 = 3}, 'P', false, {}, nullptr, true},
        {{.code = 50}, 'P', true, {"log 17 "}},
        {{.code = 52}, 'P', false, {}},
        {{.code = 52}, 'P', true, {"log 62"}, [](PC_CHR&, CHR_BASE&) { minimapGet().work = 1; }},
        {{.code = 56, .p1 = 1, .p2 = 3, .p3 = 2}, 'P', true, {"log 67"}},
        {{.code = 57}, 'P', false, {}},
        {{.code = 57}, 'P', true, {"log 68"}, [](PC_CHR&, CHR_BASE&) { getMoneyCounter()->Set(500); }},
        {{.code = 59}, 'P', true, {"log 70"}, [](PC_CHR&, CHR_BASE&) { minimapBuild(dunGetMap()); }},
        {{.code = 60, .p1 = 1, .p2 = 3, .p3 = 2}, 'P', false, {}},
        {{.code = 63, .p1 = 3}, 'P', true, {"log 74 hero"}, [](PC_CHR&, CHR_BASE&) { bagAdd(kHerb, 1, true); }},
        {{.code = 63, .p1 = 2}, 'P', false, {}, [](PC_CHR&, CHR_BASE&) { bagAdd(kHerb, 1, true); }},
        {{.code = 64}, 'E', false, {}, [](PC_CHR&, CHR_BASE& e) { e.hitMode = 0; }},
        {{.code = 67, .p1 = 5}, 'P', true, {"log 9 50,000"}},
        {{.code = 67, .p1 = 0}, 'P', false, {}},
        {{.code = 68, .p1 = 100}, 'P', true, {"log 10 500,000"}},
        {{.code = 69, .p1 = 10}, 'P', true, {"log 11"}},
        {{.code = 69, .p1 = 30}, 'P', true, {"log 12"}},
        {{.code = 70}, 'P', true, {"log 75"}, [](PC_CHR& p, CHR_BASE&) { p.SetCondition(3, 1); }},
        {{.code = 71}, 'P', true, {"log 76"}, [](PC_CHR& p, CHR_BASE&) {
             // Two conditions are set for this code, where the cases of codes 70 and 72 set one
             // each.
             p.SetCondition(4, 1);
             p.SetCondition(3, 1);
         }},
        {{.code = 72}, 'P', true, {"log 77"}, [](PC_CHR& p, CHR_BASE&) { p.SetCondition(2, 1); }},
        {{.code = 73, .p1 = 5, .p2 = 3, .p3 = 2}, 'P', true, {"log 78"}},
        {{.code = 62}, 'P', false, {}},
        {{.code = 99}, 'E', false, {}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.block.code) + " on " + c.target);
        check(c);
    }
}

TEST_F(ItemCodes, LevelChangesOfTheObjectItemReportWhetherTheyMoved)
{
    floor({"#####", "#P0.#", "#...#", "#####"});
    ItemRecord sword;
    sword.InitFromId(kSword);
    actionSetContext(4, chrGetPlayer(), nullptr, -1, nullptr, &sword, 0, 0);
    EXPECT_TRUE(itemApplyEffect({.code = 54, .p1 = 3}, chrGetPlayer(), true));
    EXPECT_EQ(sword.GetLevel(), 3);
    // Lowering by 5 from level 3 stops at 0 and still counts as a change; only the next call,
    // which starts at 0, reports none.
    EXPECT_TRUE(itemApplyEffect({.code = 55, .p1 = 5}, chrGetPlayer(), true));
    EXPECT_EQ(sword.GetLevel(), 0);
    EXPECT_FALSE(itemApplyEffect({.code = 55, .p1 = 5}, chrGetPlayer(), true)) << "already at 0";
    ItemRecord herb;
    herb.InitFromId(kHerb);
    // The record has to be set again, since it still points at the sword.
    actionSetContext(4, chrGetPlayer(), nullptr, -1, nullptr, &herb, 0, 0);
    EXPECT_FALSE(itemApplyEffect({.code = 54, .p1 = 3}, chrGetPlayer(), true)) << "not equipment";
}

TEST_F(ItemCodes, SomeActOnlyForTheFirstCharacter)
{
    floor({"#####", "#P0.#", "#...#", "#####"});
    actionSetContext(4, chrGetPlayer(), nullptr, -1, nullptr, nullptr, 0, 0);
    // The last argument tells whether this is the first character of the run. A code that acts on
    // the whole dungeon must do so once, however many characters the area reaches.
    EXPECT_FALSE(itemApplyEffect({.code = 47}, chrGetPlayer(), false));
    EXPECT_EQ(dunGetEscapeMove(), 0);
    EXPECT_TRUE(itemApplyEffect({.code = 47}, chrGetPlayer(), true));
    EXPECT_EQ(dunGetEscapeMove(), 1);
}

TEST_F(ItemCodes, HealsAddTheUsersBonusesAndStopAtTheMaximum)
{
    floor({"#####", "#P0.#", "#...#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    // The two bonuses multiply: 40 with 100 percent more is 80, and 50 percent more on that is
    // 120, so 100 becomes 220. Added together they would give only 100 points and end at 200.
    grant(p, 53, 50);
    grant(p, 73, 100);
    p.SetHp(100, 0);
    actionSetContext(4, &p, nullptr, -1, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(itemApplyEffect({.code = 38, .p1 = 40}, &p, true));
    EXPECT_EQ(p.GetHp(), 220u) << "40 doubled, then half again";
    EXPECT_TRUE(itemApplyEffect({.code = 38, .p1 = 400}, &p, true));
    EXPECT_EQ(p.GetHp(), 500u);
    // A heal that cannot raise the hit points counts as no effect, which a caller may not take for
    // an error.
    EXPECT_FALSE(itemApplyEffect({.code = 38, .p1 = 400}, &p, true)) << "already full";
}

TEST_F(ItemCodes, PushBackAndWarp)
{
    // One free cell lies behind the player and the wall after it, so the first push moves by one
    // cell and the second has nowhere to go.
    floor({"#####", "#...#", "#.P.#", "#.0.#", "#####"});
    PC_CHR& p = *chrGetPlayer();
    actionSetContext(4, &p, nullptr, -1, nullptr, nullptr, 0, 0);
    face(p, 0); // facing +z: pushed toward -z
    EXPECT_TRUE(itemApplyEffect({.code = 14}, &p, true));
    EXPECT_EQ(p.cellZ, 1);
    // The map takes z before x. The cell must name the player too, because the grid and the
    // character each keep the position.
    EXPECT_EQ(dunGetCellChr(1, 2), &p);
    EXPECT_FALSE(itemApplyEffect({.code = 14}, &p, true)) << "a wall behind";

    EXPECT_TRUE(itemApplyEffect({.code = 15}, &p, true));
    // Only the started move is checked, not where the warp leads.
    EXPECT_EQ(p.moveState, 1);
}

} // namespace
