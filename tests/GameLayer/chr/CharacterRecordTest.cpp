/*
 * Exercises the character record directly: lookup of the static characters, clamping accessors,
 * training, conditions, accessories, turn activation, enmity and the skills tied to progress
 * flags. The tests work on the static player, map slots and supports, and then read the effects
 * back from the character and from the records it reports to, such as the cured list, the progress
 * values, the bag and the storage. Several steps build on the state left by the step before, so
 * their order within a test matters.
 */
#include "CharacterFixture.h"

namespace {

class CharacterRecord : public CharacterWorld {
protected:
    PC_CHR& player = *chrGetPlayer();
};

} // namespace

TEST_F(CharacterRecord, StaticCharactersAndTheirIndices)
{
    // There are six supports, 0 to 5, and an index outside them falls back to support 0. Map slots
    // differ: 110 and -2 give null, while -1 is a request for a free slot.
    EXPECT_EQ(chrGetSupport(6), chrGetSupport(0));
    EXPECT_EQ(chrGetSupport(-1), chrGetSupport(0));
    chrSetCurrentSupport(4);
    EXPECT_EQ(chrGetCurrentSupport(), chrGetSupport(4));
    chrSetCurrentSupport(9);
    EXPECT_EQ(chrGetCurrentSupport(), chrGetSupport(0));
    EXPECT_EQ(chrGetSupportSlot5(), chrGetSupport(5));
    EXPECT_EQ(mapGetChrSlot(110), nullptr);
    EXPECT_EQ(mapGetChrSlot(-2), nullptr);
    mapGetChrSlot(0)->SetActive(1);
    EXPECT_EQ(mapGetChrSlot(-1), mapGetChrSlot(1)); // the first slot not in use
}

TEST_F(CharacterRecord, AccessorsClampAsStored)
{
    CHR_BASE& chr = *mapGetChrSlot(0);
    // An unknown kind becomes 0; it is not pulled to the nearest known one.
    chr.SetKind(7);
    EXPECT_EQ(chr.GetKind(), 0);
    chr.SetKind(3);
    EXPECT_EQ(chr.GetKind(), 3);
    chr.SetBaseMaxHp(0);
    EXPECT_EQ(chr.GetBaseMaxHp(), 1u);
    chr.SetBaseMaxHp(2000000000000ull);
    EXPECT_EQ(chr.GetBaseMaxHp(), 1000000000000ull);
    chr.SetBaseMaxMp(-3);
    EXPECT_EQ(chr.GetBaseMaxMp(), 1);
    // The marks end at index 149: reading past them gives 0 and writing does nothing.
    EXPECT_EQ(chr.GetHitMark(150), 0);
    chr.SetHitMark(150, 1); // ignored
    chr.SetName(std::string(80, 'n').c_str());
    // The name holds 63 characters and its terminator.
    EXPECT_EQ(std::string(chr.GetName()), std::string(63, 'n'));
    // A null name leaves the old one in place, which is why the length is still 63.
    chr.SetName(nullptr);
    EXPECT_EQ(std::strlen(chr.GetName()), 63u);
    chr.AddMaxHpBonus(12000);
    EXPECT_EQ(chr.GetMaxHpBonus(), 9999);
    chr.SetBodySize(0xFFFF);
    EXPECT_EQ(chr.bodySize, 0xFFFFFFFFu); // sign-extended, read back as 16 bits
    EXPECT_EQ(chr.GetBodySize(), 0xFFFF);
    chr.SetCurrentSkill(0xFFFF);
    EXPECT_EQ(chr.currentSkill, 0xFFFF);
    EXPECT_EQ(chr.GetCurrentSkill(), -1);
    // The first argument is the low 32 bits and the second the high ones.
    chr.SetBattleValue(1, 2);
    EXPECT_EQ(chr.GetBattleValue(), (2ull << 32) | 1u);
    chr.cellX = 3;
    chr.cellZ = 4;
    // The part's cell is the character's cell plus this offset, so 4 and -1 give 3 below. Outputs
    // that are not wanted may be null.
    chr.SetPartOffset(1, -1);
    int y = 0;
    chr.GetPartCell(nullptr, &y);
    EXPECT_EQ(y, 3);
}

TEST_F(CharacterRecord, TrainingStaminaAndHeart)
{
    // The id comes first because gains are tallied in the progress under the character's id.
    player.SetChrId(2);
    player.SetStrength(9990);
    player.AddStrength(20);
    EXPECT_EQ(player.GetStrength(), 9999);
    EXPECT_EQ(progGetCharaValue(2, 0), 20); // the whole gain is reported
    player.SetAgility(5);
    player.AddAgility(-10);
    EXPECT_EQ(player.GetAgility(), -5); // no lower clamp
    player.SetSense(-1);
    EXPECT_EQ(player.GetSense(), 0);

    player.SetStamina(90);
    player.AddStamina(30);
    EXPECT_EQ(player.GetStamina(), 100);
    player.ReduceStamina(130);
    EXPECT_EQ(player.GetStamina(), 0);

    player.SetHeart(-5);
    EXPECT_EQ(player.GetHeart(), 0);
    // Trigger 24 waits for the full 100: a heart of 99 queues nothing, and the one point more
    // queues it.
    player.AddHeart(99);
    EXPECT_EQ(store.queued[24], 0);
    player.AddHeart(1);
    EXPECT_EQ(player.GetHeart(), 100);
    EXPECT_EQ(store.queued[24], 1);
    player.ReduceHeart(130);
    EXPECT_EQ(player.GetHeart(), 0);
    // Any n a script holds: the 16-bit sum or difference, never an overflow.
    player.SetHeart(50);
    // The low 16 bits of INT32_MIN are 0, so nothing is taken off. Those of INT32_MAX are 0xFFFF,
    // which adds -1.
    player.ReduceHeart(INT32_MIN);
    EXPECT_EQ(player.GetHeart(), 50) << "50 + 2^31 keeps 50 in 16 bits";
    player.AddHeart(INT32_MAX);
    EXPECT_EQ(player.GetHeart(), 49) << "50 + 2^31 - 1 is 49 in 16 bits";
}

TEST_F(CharacterRecord, Conditions)
{
    player.SetCondition(3, 5);
    player.SetCondition(3, 9); // already set: the counter stays
    EXPECT_EQ(player.GetConditionCount(3), 5);
    // Conditions 3 and 4 exclude each other, and the one that gives way counts as cured.
    player.SetCondition(4, 2); // ends condition 3 first
    EXPECT_FALSE(player.HasCondition(3));
    EXPECT_TRUE(player.HasCondition(4));
    EXPECT_EQ(runGetCuredCount(), 1);
    EXPECT_EQ(runGetCuredCondition(0), 3);
    // Condition 7 is not accepted: neither its bit nor its counter is stored.
    player.SetCondition(7, 1);
    EXPECT_FALSE(player.HasCondition(7));
    EXPECT_EQ(player.GetConditionCount(7), 0);

    player.SetCondition(1, 1);
    // Condition 4 was set with 2 turns and drops to 1; condition 1 drops from 1 to 0 and joins the
    // cured list as its second entry.
    player.TickConditions(); // condition 1 runs out; 4 has one turn left
    EXPECT_FALSE(player.HasCondition(1));
    EXPECT_TRUE(player.HasCondition(4));
    EXPECT_EQ(runGetCuredCondition(1), 1);
    player.SetCondition(2, 9);
    // The list already holds 3 and 1, so clearing the remaining 4 and 2 appends them at places 2
    // and 3.
    player.ClearConditions(); // 3, 4, 1, 2 in that order, each only when set
    EXPECT_EQ(runGetCuredCount(), 4);
    EXPECT_EQ(runGetCuredCondition(2), 4);
    EXPECT_EQ(runGetCuredCondition(3), 2);
    EXPECT_EQ(player.conditions, 0);
}

TEST_F(CharacterRecord, AccessoriesGoBetweenSlotAndBox)
{
    ItemBox& bag = *itemGetBag();
    ASSERT_TRUE(bag.Add(item(295), false, 1));
    ASSERT_TRUE(bag.Add(item(3), false, 2));
    EXPECT_TRUE(player.CanEquipAccessory(0, 0, bag));
    EXPECT_FALSE(player.CanEquipAccessory(0, 5, bag));
    EXPECT_FALSE(player.EquipAccessory(4, 0, bag));
    // The single item 295 leaves entry 0 empty, so the stack of item 3 moves up from entry 1. That
    // is why the swap below names entry 0 again.
    ASSERT_TRUE(player.EquipAccessory(0, 0, bag));
    EXPECT_EQ(player.GetAccessory(0)->id, 295);
    // The mark follows the worn accessory: 1 while item 295 is on, back to 0 once item 3 replaces
    // it.
    EXPECT_EQ(player.GetOmoiSavedMark(), 1);
    EXPECT_EQ(bag.GetLength(), 1);

    // Swap: the ring comes out of its stack of two, the keeper goes back in.
    ASSERT_TRUE(player.EquipAccessory(0, 0, bag));
    EXPECT_EQ(player.GetAccessory(0)->id, 3);
    EXPECT_EQ(player.GetOmoiSavedMark(), 0);
    EXPECT_EQ(bag.GetCount(0), 1);
    EXPECT_GE(bag.FindById(295), 0);

    // A damaged accessory stays on.
    player.GetAccessory(0)->damaged = 1;
    EXPECT_FALSE(player.CanUnequipAccessory(0, bag));
    EXPECT_FALSE(player.UnequipAccessory(0, bag));
    player.GetAccessory(0)->damaged = 0;
    EXPECT_TRUE(player.UnequipAccessory(0, bag));
    EXPECT_EQ(player.GetAccessory(0)->id, 0);
    // The ring rejoins the one left in the bag, making a stack of two again.
    EXPECT_EQ(bag.GetCount(bag.FindById(3)), 2);
}

TEST_F(CharacterRecord, ASwapIntoAFullBagIsRefusedUnlessItsEntryFrees)
{
    ItemBox& bag = *itemGetBag();
    // A full bag: 24 entries; entry 0 is a stack of two rings, entry 1 one keeper.
    ASSERT_TRUE(bag.Add(item(3), false, 2));
    ASSERT_TRUE(bag.Add(item(295), false, 1));
    // Entries 0 and 1 are taken, so ids from 102 upwards fill the rest. Each id is different, so
    // none of them stacks and the bag really is full.
    for (int i = 2; i < bag.GetCapacity(); ++i)
        ASSERT_TRUE(bag.Add(item(static_cast<std::uint16_t>(100 + i)), false, 1));
    *player.GetAccessory(1) = item(7);

    // The ring leaves a stack behind: there is no room for the old item.
    EXPECT_FALSE(player.EquipAccessory(1, 0, bag));
    // A refused swap must change nothing: the old accessory stays on, the stack keeps both rings
    // and no item is lost.
    EXPECT_EQ(player.GetAccessory(1)->id, 7);
    EXPECT_EQ(bag.GetCount(0), 2);
    EXPECT_EQ(bag.FindById(7), -1);

    // The keeper's entry frees as it leaves: the old item takes it.
    EXPECT_TRUE(player.EquipAccessory(1, 1, bag));
    EXPECT_EQ(player.GetAccessory(1)->id, 295);
    EXPECT_GE(bag.FindById(7), 0);
    EXPECT_EQ(bag.GetLength(), bag.GetCapacity());
}

TEST_F(CharacterRecord, WeaponAbility52GrantsTheLinkedItem)
{
    // Sixty rows, so that the table reaches row 52, the row of the ability number.
    std::vector<testsupport::LinkedItemFields> links(60);
    links[52].itemId = 7;
    std::vector<std::uint8_t> block = testsupport::linkedItems(links);
    ASSERT_TRUE(chrLoadLinkedItems(block.data(), block.size()));
    player.GetWeapon() = item(1, {52, 17});
    player.GrantWeaponAbility52();
    // The granted item goes to the storage and not to the bag.
    EXPECT_EQ(itemGetStorage()->GetCount(itemGetStorage()->FindById(7)), 1);
    EXPECT_EQ(itemGetBag()->FindById(7), -1);
}

TEST_F(CharacterRecord, TurnActivation)
{
    CHR_BASE& chr = *mapGetChrSlot(3);
    chr.SetTurnFlag(1);
    chr.SetChainCounter(4);
    chr.SetChainWork(99);
    chr.SetTurnActive(0); // only activation ends the chain
    EXPECT_EQ(chr.GetChainCounter(), 4);
    chr.SetTurnActive(1);
    EXPECT_EQ(chr.GetChainCounter(), 0);
    EXPECT_EQ(chr.GetChainWork(), 0u);
    EXPECT_EQ(chr.GetTurnFlag(), 0);
    EXPECT_EQ(chr.IsTurnActive(), 1);

    // The player's extra action keeps its turn closed and spends one action.
    player.SetExtraActions(2);
    // Activation takes one of the two extra actions and sets the dash state and the hold instead
    // of opening the turn. With none left, the next activation opens it and ends the dash.
    player.SetTurnActive(1);
    EXPECT_EQ(player.IsTurnActive(), 0);
    EXPECT_EQ(player.GetExtraActions(), 1);
    EXPECT_EQ(player.GetDashState(), 1);
    EXPECT_EQ(player.hold, 1);
    player.SetExtraActions(0);
    player.SetTurnActive(1);
    EXPECT_EQ(player.IsTurnActive(), 1);
    EXPECT_EQ(player.GetDashState(), 0);
}

TEST_F(CharacterRecord, EnmityIsRemovedFromEveryCharacterInUse)
{
    // The foe's own slot is not set active: it is removed as a target from the others' lists
    // whether or not it is in use itself.
    CHR_BASE& foe = *mapGetChrSlot(7);
    CHR_BASE& active = *mapGetChrSlot(8);
    CHR_BASE& idle = *mapGetChrSlot(9);
    SUP_CHR& present = *chrGetSupport(1);
    SUP_CHR& absent = *chrGetSupport(2);
    active.SetActive(1);
    present.SetActive(1);
    // The foe sits between two other targets, so its removal must close the gap: support 3 moves
    // from place 2 to place 1 and the count drops from 3 to 2.
    for (TARGET_ENMITY* list : std::initializer_list<TARGET_ENMITY*>{&player, &active, &idle, &present, &absent}) {
        list->Add(chrGetGhost());
        list->Add(&foe);
        list->Add(chrGetSupport(3));
    }
    enmityRemoveEverywhere(&foe);
    for (TARGET_ENMITY* list : std::initializer_list<TARGET_ENMITY*>{&player, &active, &present}) {
        EXPECT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->Get(1), chrGetSupport(3));
    }
    for (TARGET_ENMITY* list : std::initializer_list<TARGET_ENMITY*>{&idle, &absent})
        EXPECT_EQ(list->Get(1), &foe); // slots not in use keep their lists
}

TEST_F(CharacterRecord, FlagSkillsFollowTheirFlags)
{
    // These parameters name the skills: flag 496 brings skill 41 and flag 464 brings skill 42.
    // Skill 40 stays out here, as neither flag grants it.
    setParam(335, 40);
    setParam(336, 41);
    setParam(337, 42);
    player.SetCapacity(10);
    player.AddSkill(50);
    progSetFlag(496);
    player.SyncFlagSkills();
    EXPECT_TRUE(player.HasSkill(41));
    EXPECT_FALSE(player.HasSkill(40));
    // Skill 41 arrived after 50 but stands before it.
    EXPECT_EQ(player.CHR_SKILL::entries[0].id, 41); // sorted
    EXPECT_EQ(player.CHR_SKILL::entries[1].id, 50);

    progSetFlag(464);
    player.SyncFlagSkills();
    EXPECT_TRUE(player.HasSkill(42));

    // Losing the third skill takes its items from the bag and the storage.
    ASSERT_TRUE(itemGetBag()->Add(item(280), false, 3));
    ASSERT_TRUE(itemGetBag()->Add(item(3), false, 1));
    ASSERT_TRUE(itemGetStorage()->Add(item(294), false, 1));
    ItemRecord raised = item(280);
    // Raised to level 4, this one differs from the plain stack of item 280, yet it has to go as
    // well, since the items are taken by id.
    raised.SetLevel(4, false);
    ASSERT_TRUE(itemGetBag()->Add(raised, false, 1));
    progClearFlag(464);
    progClearFlag(496);
    player.SyncFlagSkills();
    EXPECT_FALSE(player.HasSkill(42));
    EXPECT_FALSE(player.HasSkill(41));
    EXPECT_EQ(itemGetBag()->FindById(280), -1);
    EXPECT_EQ(itemGetStorage()->FindById(294), -1);
    // Just item 3 remains, which does not belong to the lost skill.
    EXPECT_EQ(itemGetBag()->GetLength(), 1);
    EXPECT_EQ(player.CHR_SKILL::entries[0].id, 50);
}
