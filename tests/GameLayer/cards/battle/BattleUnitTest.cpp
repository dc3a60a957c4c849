// Unit operations: capped values, skills, fusion, the swap, attacks and
// deaths, the march rules and removal to each destination.
#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleUnit.h"

namespace battletest {
namespace {

// Checks unit operations on a started battle by placing units straight on the field and reading
// them back through the getters. Values are the card's base plus a bonus, held under a cap, while
// damage and Int loss are kept apart and subtracted; changes to those two also leave popups, which
// popups() turns into rows that can be compared.
class BattleUnitTest : public BattleTest {
protected:
    // The popups in the pool's list order, as (kind, value, delay).
    std::vector<std::array<std::int64_t, 3>> popups() const
    {
        std::vector<std::array<std::int64_t, 3>> out;
        const BattlePopupPool* pool = batGetPopupPool();
        // The list runs between two sentinel nodes, so the walk starts behind head and stops at
        // tail; the null test covers a pool whose links are not set.
        for (const BattlePopup* p = pool->head.next; p != nullptr && p != &pool->tail; p = p->next)
            out.push_back({p->kind, p->value, p->delay});
        return out;
    }
};

TEST_F(BattleUnitTest, FillingFromACardSetsTheBaseAndSkills)
{
    startBattle();
    BattleUnit unit{};
    // Set before the fill to show that filling keeps the unit's number.
    unit.number = 4;
    const BattleCardEntry entry = entryOf(kFire2);
    ASSERT_TRUE(batSetUnitFromCard(&unit, &entry));
    // The whole flag word is compared: filling marks the unit as in use but gives it no side.
    EXPECT_EQ(unit.flags, kUnitInUse);
    EXPECT_EQ(unit.number, 4);
    EXPECT_EQ(unit.card, dbGetCardRootData(kFire2));
    EXPECT_EQ(unit.entry.attribute, kFire2 + 100);
    EXPECT_EQ(batGetUnitAtk(&unit), 20);
    EXPECT_EQ(batGetUnitMaxInt(&unit), 8);
    EXPECT_EQ(batGetUnitHp(&unit), 20);
    EXPECT_EQ(batGetUnitRange(&unit), 2);
    EXPECT_EQ(batGetUnitMana(&unit), 3);
    EXPECT_EQ(batGetUnitSupportReach(&unit), 1);
    EXPECT_EQ(batGetUnitSkillType(&unit, 0), 5);
    EXPECT_EQ(batGetUnitSkillValue(&unit, 1), 9999) << "an empty id still gets permanent turns";
    // Units have four skill slots, 0 to 3, so slot 4 reads as no skill.
    EXPECT_EQ(batGetUnitSkillType(&unit, 4), 0);
    EXPECT_FALSE(batUnitHasNoSkill(&unit));
    EXPECT_TRUE(batUnitHasNoAbility(&unit));
    EXPECT_TRUE(batIsUnitType(&unit, 3));
    EXPECT_TRUE(batIsUnitRace(&unit, 1));
    EXPECT_TRUE(batIsUnitAura(&unit, 1));

    // A card index with no card leaves the record as it was.
    BattleUnit free{};
    free.number = 7;
    // The fields are id, index and attribute; it is index 77 that finds no card.
    const BattleCardEntry missing{999999, 77, 0};
    EXPECT_FALSE(batSetUnitFromCard(&free, &missing));
    EXPECT_TRUE(batIsUnitFree(&free));
    EXPECT_EQ(free.number, 7);
}

TEST_F(BattleUnitTest, CappedValuesAndTheirPopups)
{
    startBattle();
    BattleUnit* unit = placeUnit(0, kFire2, 1, 2);
    unit->base.hp = 60;
    unit->bonus.hp = 50;
    // 60 + 50 = 110 is capped at 99, and damage is taken from the capped value: 99 - 10 = 89.
    EXPECT_EQ(batGetUnitMaxHp(unit), 99);
    batAddUnitDamage(unit, 10);
    EXPECT_EQ(batGetUnitHp(unit), 89);
    unit->base.range = 5;
    unit->bonus.range = 5;
    // The other caps work alike on base plus bonus: range 10 becomes 7, Atk 110 becomes 99, Mana 3
    // + 30 becomes 20.
    EXPECT_EQ(batGetUnitRange(unit), 7);
    unit->base.atk = 90;
    unit->bonus.atk = 20;
    EXPECT_EQ(batGetUnitAtk(unit), 99);
    unit->bonus.mana = 30;
    EXPECT_EQ(batGetUnitMana(unit), 20);
    unit->bonus.byte5 = 1;
    EXPECT_EQ(batGetUnitSupportReach(unit), 2);

    // Damage 10 healed by 15: damage 0 and a heal popup of 15.
    batAddUnitDamage(unit, -15);
    EXPECT_EQ(batGetUnitDamage(unit), 0);
    // A change of 0 must leave no popup; the list below has no row for it.
    batAddUnitDamage(unit, 0);
    // Int loss on a type 3 card, clamped to the maximum Int.
    batAddUnitIntLoss(unit, 50);
    EXPECT_EQ(batGetUnitInt(unit), 0);
    // The loss was held at the maximum Int of 8, so giving back 3 leaves a loss of 5 and an Int of
    // 3. A stored loss of 50 would still leave 0.
    batAddUnitIntLoss(unit, -3);
    EXPECT_EQ(batGetUnitInt(unit), 3);
    using Row = std::array<std::int64_t, 3>;
    // Kinds 1 to 4 are damage, heal, Int loss and Int gain. The values are positive and show the
    // amount asked for, not the part that took effect: 15 healed against 10 damage, 50 lost of 8
    // Int.
    EXPECT_EQ(popups(), (std::vector<Row>{{1, 10, 0}, {2, 15, 0}, {3, 50, 0}, {4, 3, 0}}));
    float x = 0, y = 0, z = 0;
    // The oldest popup comes first and stands at its unit's cell: column 1 lies two cells of
    // 1.1875 left of the middle, row 2 one cell along z.
    batGetPopupPos(batGetPopupPool()->head.next, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, -2 * 1.1875f);
    EXPECT_FLOAT_EQ(y, 0.75f);
    EXPECT_FLOAT_EQ(z, 1.1875f);

    // Int loss of a card of another type changes nothing and shows nothing.
    BattleUnit* plain = placeUnit(0, kFire1, 0, 0);
    batAddUnitIntLoss(plain, 2);
    EXPECT_EQ(batGetUnitInt(plain), 5);
    EXPECT_EQ(popups().size(), 4u);
}

TEST_F(BattleUnitTest, SkillsReplaceExtendAndShift)
{
    startBattle();
    BattleUnit* unit = placeUnit(0, kFire1, 0, 0);
    batClearUnitSkills(unit);
    EXPECT_TRUE(batUnitHasNoSkill(unit));
    ASSERT_TRUE(batAddUnitSkill(unit, 1, 3));
    ASSERT_TRUE(batAddUnitSkill(unit, 2, 9999));
    // The standstill replaces the early march in its slot, and back.
    EXPECT_TRUE(batAddUnitSkill(unit, 3, 4));
    // The new turns are taken as they are, although 4 is less than the 9999 of the skill replaced.
    EXPECT_EQ(batGetUnitSkillType(unit, 1), 3);
    EXPECT_EQ(batGetUnitSkillValue(unit, 1), 4);
    EXPECT_TRUE(batAddUnitSkill(unit, 2, 2));
    EXPECT_EQ(batGetUnitSkillType(unit, 1), 2);
    // The same type keeps the longer turns.
    EXPECT_FALSE(batAddUnitSkill(unit, 1, 2));
    EXPECT_TRUE(batAddUnitSkill(unit, 1, 9999));
    EXPECT_EQ(batGetUnitSkillValue(unit, 0), 9999);
    ASSERT_TRUE(batAddUnitSkill(unit, 5, 9999));
    EXPECT_FALSE(batAddUnitSkill(unit, 5, 3));
    ASSERT_TRUE(batAddUnitSkill(unit, 6, 1));
    // A fifth skill drops slot 0's.
    EXPECT_TRUE(batAddUnitSkill(unit, 7, 2));
    EXPECT_EQ(batGetUnitSkillType(unit, 0), 2);
    EXPECT_EQ(batGetUnitSkillType(unit, 1), 5);
    EXPECT_EQ(batGetUnitSkillType(unit, 2), 6);
    EXPECT_EQ(batGetUnitSkillType(unit, 3), 7);
    EXPECT_TRUE(batUnitHasSkill(unit, 6));
    batSetUnitSkillTurns(unit, 2, 0);
    EXPECT_FALSE(batUnitHasSkill(unit, 6)) << "turns 0 do not count";
    // Removal closes the gap as well: 2, 5, 6, 7 becomes 2, 6, 7 and an empty slot. Type 6 is
    // still stored although its turns are 0.
    batRemoveUnitSkill(unit, 1);
    EXPECT_EQ(batGetUnitSkillType(unit, 1), 6);
    EXPECT_EQ(batGetUnitSkillType(unit, 2), 7);
    EXPECT_EQ(batGetUnitSkillType(unit, 3), 0);
    // A slot past the last one has to be accepted without harm to the run.
    batRemoveUnitSkill(unit, 4);
}

TEST_F(BattleUnitTest, FusionSwapAttackAndDeath)
{
    startBattle();
    BattleUnit* unit = placeUnit(0, kFire1, 0, 0);
    // With the slots empty, the skill gained by the fusion must land in slot 0.
    batClearUnitSkills(unit);
    batFuseUnitCard(unit, dbGetCardRootData(kFire2));
    batIncUnitFusionCount(unit);
    // Fusion adds the card's values to the base: Atk 10 + 20, Int 5 + 8, HP 10 + 20. The fusion
    // count is raised by its own call, not by the fusion.
    EXPECT_EQ(unit->base.atk, 30);
    EXPECT_EQ(unit->base.intel, 13);
    EXPECT_EQ(unit->base.hp, 30);
    EXPECT_EQ(batGetUnitSkillType(unit, 0), 5);
    EXPECT_EQ(batGetUnitSkillValue(unit, 0), 9999);
    EXPECT_EQ(batGetUnitFusionCount(unit), 1);

    // The swap: Atk takes the current HP, HP the former Atk, damage ends.
    batAddUnitDamage(unit, 5);
    batSwapUnitAtkHp(unit);
    // The current HP is 30 - 5 = 25. The former Atk of 30 becomes the base HP, and the damage must
    // be cleared or it would be subtracted from the new HP too.
    EXPECT_EQ(unit->base.atk, 25);
    EXPECT_EQ(unit->base.hp, 30);
    EXPECT_EQ(batGetUnitDamage(unit), 0);
    // At 0 HP the swap gives Atk 1.
    batAddUnitDamage(unit, 30);
    batSwapUnitAtkHp(unit);
    EXPECT_EQ(unit->base.atk, 1);
    EXPECT_EQ(unit->base.hp, 25);

    BattleUnit* target = placeUnit(1, kWater, 0, 0);
    BattleUnit* weak = placeUnit(1, kFire3, 1, 0);
    weak->base.atk = 0;
    // Attacks add up in the target's attack word until batClearUnitAttack resets both the word and
    // the mark.
    batUnitAttack(unit, target);
    batUnitAttack(weak, target);
    EXPECT_TRUE(batUnitHasAttacked(unit));
    EXPECT_TRUE(batUnitWasAttacked(target));
    EXPECT_EQ(batGetUnitAttackWord(target), 2) << "Atk 1 and an Atk of 0 counted as 1";
    batClearUnitAttack(target);
    EXPECT_FALSE(batUnitWasAttacked(target));
    EXPECT_EQ(batGetUnitAttackWord(target), 0);

    // Death: pending destruction, or HP below 1.
    EXPECT_FALSE(batCheckUnitDeath(target));
    // Handling can be marked just for a unit that is dying. A unit counts as dying and unhandled
    // between the death check and this mark.
    EXPECT_FALSE(batMarkUnitDeathHandled(target));
    batSetUnitDestroyPending(target, true);
    EXPECT_TRUE(batCheckUnitDeath(target));
    EXPECT_TRUE(batIsUnitDyingUnhandled(target));
    EXPECT_TRUE(batMarkUnitDeathHandled(target));
    EXPECT_TRUE(batIsUnitDeathHandled(target));
    EXPECT_FALSE(batIsUnitDyingUnhandled(target));
    batAddUnitDamage(weak, 1);
    EXPECT_TRUE(batCheckUnitDeath(weak));
    // The check itself sets the pending mark for a unit that died of its HP, so both causes end in
    // the same state.
    EXPECT_EQ(weak->state & (kUnitDestroyPending | kUnitDies), kUnitDestroyPending | kUnitDies);
    // The ability system's marks are state bits; the flag word keeps in-use and side.
    batSetUnitAbilityTarget(weak, true);
    EXPECT_TRUE(batIsUnitAbilityTarget(weak));
    EXPECT_EQ(weak->flags, kUnitInUse | kUnitOfPlayer1);
    batSetUnitAbilityTarget(weak, false);
    EXPECT_FALSE(batIsUnitAbilityTarget(weak));
}

TEST_F(BattleUnitTest, MarchRules)
{
    startBattle();
    BattleUnit* unit = placeUnit(0, kWater, 0, 0); // move 2, entered this turn
    batClearUnitSkills(unit);
    struct Case {
        std::uint16_t skill;
        bool entered, skillsOff;
        int move;
    };
    // The columns are skill, entered this turn, skills off and expected move. Skill 2 lets a unit
    // that just entered march, skill 3 holds any unit, and skills off cancels both effects.
    const Case cases[] = {
        {0, true, false, 0}, {2, true, false, 2}, {2, true, true, 0},  {0, false, false, 2},
        {3, false, false, 0}, {3, false, true, 2}, {2, false, false, 2},
    };
    for (const Case& c : cases) {
        batClearUnitSkills(unit);
        if (c.skill != 0)
            batAddUnitSkill(unit, c.skill, 2);
        // The whole state is assigned, so no mark of the previous case remains.
        unit->state = c.entered ? kUnitEntered : 0;
        EXPECT_EQ(batGetUnitMove(unit, c.skillsOff), c.move) << c.skill << " " << c.entered << " " << c.skillsOff;
    }
    unit->state = 0;
    batClearUnitSkills(unit);
    unit->bonus.byte6 = 9;
    // Move 2 + 9 = 11 is capped at 7.
    EXPECT_EQ(batGetUnitMove(unit, false), 7);
}

TEST_F(BattleUnitTest, RemovalSendsTheCardByItsMarks)
{
    startBattle();
    struct Case {
        std::uint32_t marks;
        std::uint32_t kind; // battle kind
        int discard, hand, deck;
    };
    // The discard pile goes before the hand, and the hand before the deck; with no mark the card
    // goes nowhere. In the two network kinds player 1's card is not put back into hand or deck,
    // while the discard pile still receives it.
    const Case cases[] = {
        {0, kBattleKindTry, 0, 0, 0},
        {kUnitLeaves, kBattleKindTry, 1, 0, 0},
        {kUnitDestroyPending | kUnitDeathHandled, kBattleKindTry, 1, 0, 0},
        {kUnitReturnHand | kUnitDeathHandled, kBattleKindTry, 1, 0, 0}, // the discard pile first
        {kUnitReturnHand | kUnitReturnDeck, kBattleKindTry, 0, 1, 0},
        {kUnitReturnDeck, kBattleKindTry, 0, 0, 1},
        {kUnitReturnHand, kBattleKindNetwork4, 0, 0, 0}, // player 1's card in a network battle
        {kUnitReturnDeck, kBattleKindNetwork5, 0, 0, 0},
        {kUnitLeaves, kBattleKindNetwork5, 1, 0, 0},
    };
    for (const Case& c : cases) {
        batSetBattleKind(c.kind, nullptr);
        *batGetDiscard1() = BattleCardList{};
        *batGetHand1() = BattleCardList{};
        *batGetDeck1() = BattleCardList{};
        // The same cell is used in each case, which works because the removal before it freed the
        // cell.
        BattleUnit* unit = placeUnit(1, kWater, 2, 1);
        ASSERT_NE(unit, nullptr);
        unit->state |= c.marks;
        batRemoveUnit(unit);
        EXPECT_TRUE(batIsUnitFree(unit));
        EXPECT_EQ(batGetOwnCellUnit(batGetField1(), 2, 1), nullptr);
        EXPECT_EQ(batGetCardCount(batGetDiscard1()), c.discard) << c.marks << " kind " << c.kind;
        EXPECT_EQ(batGetCardCount(batGetHand1()), c.hand) << c.marks << " kind " << c.kind;
        EXPECT_EQ(batGetCardCount(batGetDeck1()), c.deck) << c.marks << " kind " << c.kind;
        // Picks the list that should have received the card, so that the card can be told by its
        // id and not just counted.
        const BattleCardList* got = c.discard ? batGetDiscard1() : c.hand ? batGetHand1() : batGetDeck1();
        if (c.discard + c.hand + c.deck == 1) {
            EXPECT_EQ(got->cards[0].id, 200001u);
        }
    }
    EXPECT_EQ(batGetCardCount(batGetDiscard0()), 0) << "player 0's lists are untouched";
}

TEST_F(BattleUnitTest, SlidesEaseOutOver24Frames)
{
    startBattle();
    BattleUnit* unit = placeUnit(0, kFire1, 0, 0);
    batStartUnitSlide(unit, 2, 1);
    // The cell changes at once and the old one is kept as the start of the slide; just the drawn
    // position lags behind.
    EXPECT_EQ(unit->prevColumn, 0);
    EXPECT_EQ(unit->column, 2);
    EXPECT_FLOAT_EQ(batGetUnitPrevX(unit), -3 * 1.1875f);
    EXPECT_FLOAT_EQ(batGetUnitX(unit), -1 * 1.1875f);
    // Starts at 1 because the last step, which returns false and ends the loop, is a frame too.
    int frames = 1;
    while (batStepUnitSlides())
        ++frames;
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(unit->state & kUnitSliding, 0u);
    // A slide of player 1's unit mirrors its positions.
    BattleUnit* other = placeUnit(1, kFire1, 0, 2);
    // Columns are mirrored for player 1 but rows are not: column 0 is at +3 cells, and row 2 keeps
    // its z.
    EXPECT_FLOAT_EQ(batGetUnitX(other), 3 * 1.1875f);
    EXPECT_FLOAT_EQ(batGetUnitZ(other), 1.1875f);
    // Cells are numbered by combined column times 3 plus the row; player 1's column 0 is combined
    // column 6, which gives 20, and column 1 gives 5 * 3 + 2 = 17.
    EXPECT_EQ(batCellEffectIndex(other), 6 * 3 + 2);
    EXPECT_EQ(batCellEffectIndex(placeUnit(1, kFire1, 1, 2)), 17);
}

} // namespace
} // namespace battletest
