// Unit operations: values, tests, changers, removal.
#include "GameLayer/cards/battle/BattleUnit.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/cards/battle/BattleEffects.h"

namespace {

int sumOf(int base, int bonus) { return base + bonus; }

// Popup kinds of damage and Int loss.
constexpr std::uint32_t kPopupDamage = 1, kPopupHeal = 2, kPopupIntLoss = 3, kPopupIntGain = 4;

} // namespace

// ---- capped values -------------------------------------------------------------------------------

const std::uint8_t* batGetUnitCard(const BattleUnit* unit) { return unit != nullptr ? unit->card : nullptr; }

// The cap applies to the sum of base and bonus before any damage is taken off. Base 90 with bonus
// 20 makes 110, cut to 99, so 10 damage leaves 89 and not 100. A null unit gives 0, as in the
// other value getters.
std::int32_t batGetUnitMaxHp(const BattleUnit* unit)
{
    return unit != nullptr ? std::min(sumOf(unit->base.hp, unit->bonus.hp), 99) : 0;
}

// Current HP isn't stored: it is the capped maximum less the damage, so raising the maximum also
// raises current HP. The floor of 0 hides damage beyond the maximum, which stays in the record.
std::int32_t batGetUnitHp(const BattleUnit* unit)
{
    return unit != nullptr ? std::max(batGetUnitMaxHp(unit) - unit->damage, 0) : 0;
}

std::int32_t batGetUnitMaxInt(const BattleUnit* unit)
{
    return unit != nullptr ? std::min(sumOf(unit->base.intel, unit->bonus.intel), 99) : 0;
}

std::int32_t batGetUnitInt(const BattleUnit* unit)
{
    return unit != nullptr ? std::max(batGetUnitMaxInt(unit) - unit->intLoss, 0) : 0;
}

std::int32_t batGetUnitAtk(const BattleUnit* unit)
{
    return unit != nullptr ? std::min(sumOf(unit->base.atk, unit->bonus.atk), 99) : 0;
}

std::int32_t batGetUnitRange(const BattleUnit* unit)
{
    return unit != nullptr ? std::min(sumOf(unit->base.range, unit->bonus.range), 7) : 0;
}

std::int32_t batGetUnitMana(const BattleUnit* unit)
{
    return unit != nullptr ? std::min(sumOf(unit->base.mana, unit->bonus.mana), 20) : 0;
}

// Base and bonus each count once if they have byte5 at all, whatever its value, so the result is
// 0, 1 or 2.
std::int32_t batGetUnitSupportReach(const BattleUnit* unit)
{
    if (unit == nullptr)
        return 0;
    int count = (cardParamHasByte5(&unit->base) ? 1 : 0) + (cardParamHasByte5(&unit->bonus) ? 1 : 0);
    return std::min(count, 7);
}

// With skillsOff neither marching skill counts: a standstill no longer blocks the unit, but an
// early march no longer frees one that has just entered either.
std::int32_t batGetUnitMove(const BattleUnit* unit, bool skillsOff)
{
    if (unit == nullptr)
        return 0;
    // Tested before the entry rule, so a live standstill gives 0 even for a unit that did not
    // enter this turn.
    if (!skillsOff && batUnitHasSkill(unit, kSkillNoMarch))
        return 0;
    if ((unit->state & kUnitEntered) != 0 && (skillsOff || !batUnitHasSkill(unit, kSkillEarlyMarch)))
        return 0;
    return std::min(sumOf(unit->base.byte6, unit->bonus.byte6), 7);
}

// ---- plain getters -----------------------------------------------------------------------------

std::int32_t batGetUnitDamage(const BattleUnit* unit) { return unit != nullptr ? unit->damage : 0; }
std::int32_t batGetUnitAttackWord(const BattleUnit* unit) { return unit != nullptr ? unit->attackWord : 0; }
std::int32_t batGetUnitFusionCount(const BattleUnit* unit) { return unit != nullptr ? unit->fusionCount : 0; }

// A free record reports 0 even if its number field is still filled.
std::int32_t batGetUnitNumber(const BattleUnit* unit)
{
    return unit != nullptr && (unit->flags & kUnitInUse) != 0 ? unit->number : 0;
}

// Either output may be null when the caller needs only one coordinate. A null unit writes 0 and 0,
// which can't be told apart from a real cell at column 0, row 0.
void batGetUnitCell(const BattleUnit* unit, int* column, int* row)
{
    if (column != nullptr)
        *column = unit != nullptr ? unit->column : 0;
    if (row != nullptr)
        *row = unit != nullptr ? unit->row : 0;
}

std::int32_t batGetUnitSkillType(const BattleUnit* unit, std::int32_t i)
{
    return unit != nullptr && i >= 0 && i <= 3 ? unit->skills[i].type : 0;
}

std::int32_t batGetUnitSkillValue(const BattleUnit* unit, std::int32_t i)
{
    return unit != nullptr && i >= 0 && i <= 3 ? unit->skills[i].turns : 0;
}

namespace {
// Player 1's columns are mirrored about column 3, which lies at x 0 for both sides. Column 1 is
// two cells to the left for player 0 and two cells to the right for player 1. The unit must not be
// null; the getters below check that first.
float worldX(const BattleUnit* unit, int column)
{
    return (unit->flags & kUnitOfPlayer1) != 0 ? (3 - column) * kUnitCellSize : (column - 3) * kUnitCellSize;
}
// Rows are not mirrored: row 1 lies at z 0 for both sides, row 0 one cell below it and row 2 one
// cell above.
float worldZ(int row) { return (row - 1) * kUnitCellSize; }
} // namespace

float batGetUnitX(const BattleUnit* unit) { return unit != nullptr ? worldX(unit, unit->column) : 0.0f; }
float batGetUnitPrevX(const BattleUnit* unit) { return unit != nullptr ? worldX(unit, unit->prevColumn) : 0.0f; }
float batGetUnitZ(const BattleUnit* unit) { return unit != nullptr ? worldZ(unit->row) : 0.0f; }
float batGetUnitPrevZ(const BattleUnit* unit) { return unit != nullptr ? worldZ(unit->prevRow) : 0.0f; }

// ---- tests -------------------------------------------------------------------------------------

namespace {
// Given several bits, this is true as soon as one of them is set; the dying test below relies on
// that.
bool stateSet(const BattleUnit* unit, std::uint32_t bit) { return unit != nullptr && (unit->state & bit) != 0; }
} // namespace

// A null unit is not free, so a true result also means there is a record to fill.
bool batIsUnitFree(const BattleUnit* unit) { return unit != nullptr && (unit->flags & kUnitInUse) == 0; }
bool batIsUnitOfPlayer1(const BattleUnit* unit) { return unit != nullptr && (unit->flags & kUnitOfPlayer1) != 0; }
bool batIsUnitType(const BattleUnit* unit, int type)
{
    return unit != nullptr && unit->card != nullptr && dbGetCardRootType(unit->card) == type;
}
bool batIsUnitRace(const BattleUnit* unit, int race)
{
    return unit != nullptr && unit->card != nullptr && dbGetCardRootRace(unit->card) == race;
}
bool batIsUnitAura(const BattleUnit* unit, int aura)
{
    return unit != nullptr && unit->card != nullptr && dbGetCardRootAura(unit->card) == aura;
}

// A slot whose turns have run down to 0 doesn't count here, although it still occupies its place.
bool batUnitHasSkill(const BattleUnit* unit, int type)
{
    if (unit == nullptr)
        return false;
    for (const BattleSkillSlot& slot : unit->skills)
        if (slot.type == type && slot.turns != 0)
            return true;
    return false;
}

// Looks at the types alone, so a slot with a type but 0 turns still makes this false. For such a
// unit batUnitHasSkill can deny the skill while this test denies that the unit is bare.
bool batUnitHasNoSkill(const BattleUnit* unit)
{
    if (unit == nullptr)
        return false;
    for (const BattleSkillSlot& slot : unit->skills)
        if (slot.type != 0)
            return false;
    return true;
}

// Abilities are read from the card's three places, not from the unit record, so skills gained or
// lost in battle have no effect here.
bool batUnitHasNoAbility(const BattleUnit* unit)
{
    if (unit == nullptr)
        return false;
    for (int i = 0; i < 3; ++i)
        if (dbGetCardRootAbilityId(unit->card, i) != 0)
            return false;
    return true;
}

bool batUnitHasAttacked(const BattleUnit* unit) { return stateSet(unit, kUnitAttacked); }
bool batUnitWasAttacked(const BattleUnit* unit) { return stateSet(unit, kUnitWasAttacked); }
bool batIsUnitDeathHandled(const BattleUnit* unit) { return stateSet(unit, kUnitDeathHandled); }
bool batIsUnitMarkedHand(const BattleUnit* unit) { return stateSet(unit, kUnitReturnHand); }
bool batIsUnitMarkedDeck(const BattleUnit* unit) { return stateSet(unit, kUnitReturnDeck); }

// True only between the death check and the first mark that says where the unit goes; any one of
// the four marks ends it.
bool batIsUnitDyingUnhandled(const BattleUnit* unit)
{
    return stateSet(unit, kUnitDies) &&
           !stateSet(unit, kUnitDeathHandled | kUnitLeaves | kUnitReturnHand | kUnitReturnDeck);
}

bool batIsUnitDestroyPending(const BattleUnit* unit) { return stateSet(unit, kUnitDestroyPending); }
bool batIsUnitAbilityTarget(const BattleUnit* unit) { return stateSet(unit, kUnitAbilityTarget); }

namespace {
void setState(BattleUnit* unit, std::uint32_t bit, bool on)
{
    if (unit == nullptr)
        return;
    if (on)
        unit->state |= bit;
    else
        unit->state &= ~bit;
}
} // namespace

void batSetUnitDestroyPending(BattleUnit* unit, bool on) { setState(unit, kUnitDestroyPending, on); }
void batSetUnitAbilityTarget(BattleUnit* unit, bool on) { setState(unit, kUnitAbilityTarget, on); }

// ---- changers ----------------------------------------------------------------------------------

void batAddUnitDamage(BattleUnit* unit, int n)
{
    if (unit == nullptr)
        return;
    // Damage stops at 0 but has no upper limit here. A unit with 10 HP and 12 damage that is
    // healed by 1 keeps 11 damage and still has 0 HP.
    unit->damage = static_cast<std::int16_t>(std::max(unit->damage + n, 0));
    // The popup shows the requested amount, not the effective one: healing 5 on a unit with 3
    // damage clears the 3 and shows 5. A change of 0 shows nothing.
    if (n > 0)
        batAddPopup(unit, kPopupDamage, n, 0);
    else if (n < 0)
        batAddPopup(unit, kPopupHeal, -n, 0);
}

// Works only on units whose card is of type 3; others are left alone without a popup. Unlike
// damage, the loss is also held to the current maximum, so later gains take effect at once.
void batAddUnitIntLoss(BattleUnit* unit, int n)
{
    if (unit == nullptr || !batIsUnitType(unit, 3))
        return;
    unit->intLoss = static_cast<std::int16_t>(std::clamp(unit->intLoss + n, 0, batGetUnitMaxInt(unit)));
    if (n > 0)
        batAddPopup(unit, kPopupIntLoss, n, 0);
    else if (n < 0)
        batAddPopup(unit, kPopupIntGain, -n, 0);
}

// Returns whether the slots changed. The cases are tried in order: same type, opposite marching
// skill, empty slot, then pushing out the oldest.
bool batAddUnitSkill(BattleUnit* unit, std::uint16_t type, std::uint16_t turns)
{
    if (unit == nullptr)
        return false;
    int firstEmpty = -1;
    for (int i = 0; i < 4; ++i) {
        BattleSkillSlot& slot = unit->skills[i];
        if (slot.type == type) {
            // A skill the unit already has is only ever lengthened, never stacked: 2 turns over a
            // slot with 3 change nothing and return false, 5 turns replace the 3.
            if (slot.turns >= turns)
                return false;
            slot.turns = turns;
            return true;
        }
        if (slot.type == 0 && firstEmpty < 0)
            firstEmpty = i;
    }
    // The early march and the standstill exclude each other: one replaces the other.
    if (type == kSkillEarlyMarch || type == kSkillNoMarch) {
        const std::uint16_t other = type == kSkillEarlyMarch ? kSkillNoMarch : kSkillEarlyMarch;
        for (BattleSkillSlot& slot : unit->skills)
            if (slot.type == other) {
                // The opposite skill is overwritten in its own slot whatever its remaining turns,
                // so the two never stand side by side through this path.
                slot = {type, turns};
                return true;
            }
    }
    if (firstEmpty >= 0) {
        unit->skills[firstEmpty] = {type, turns};
        return true;
    }
    // With all four slots taken, the first is dropped and the rest move down: A, B, C, D plus E
    // becomes B, C, D, E. The regions overlap, hence memmove.
    std::memmove(&unit->skills[0], &unit->skills[1], sizeof(BattleSkillSlot) * 3);
    unit->skills[3] = {type, turns};
    return true;
}

void batRemoveUnitSkill(BattleUnit* unit, int i)
{
    if (unit == nullptr || i < 0 || i > 3)
        return;
    // Closing the gap keeps the slots in order, which decides what a full list drops next. After
    // removing slot i, the next skill sits at i, so a loop that removes while counting up would
    // skip it.
    for (int k = i; k < 3; ++k)
        unit->skills[k] = unit->skills[k + 1];
    unit->skills[3] = {0, 0};
}

// Sets the turns outright, so unlike batAddUnitSkill it can shorten a skill. Setting 0 switches it
// off for batUnitHasSkill but leaves the slot occupied until batRemoveUnitSkill.
void batSetUnitSkillTurns(BattleUnit* unit, int i, std::uint16_t turns)
{
    if (unit != nullptr && i >= 0 && i <= 3)
        unit->skills[i].turns = turns;
}

void batClearUnitSkills(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    for (BattleSkillSlot& slot : unit->skills)
        slot = {0, 0};
}

void batIncUnitFusionCount(BattleUnit* unit)
{
    if (unit != nullptr)
        ++unit->fusionCount;
}

// The card's attack, Int and HP go into the base values, not the bonus, while damage taken stays.
// The fusion count is not touched; batIncUnitFusionCount does that.
void batFuseUnitCard(BattleUnit* unit, const std::uint8_t* card)
{
    if (unit == nullptr || card == nullptr)
        return;
    cardParamSetAtk(&unit->base, unit->base.atk + dbGetCardRootAtk(card));
    cardParamSetInt(&unit->base, unit->base.intel + dbGetCardRootInt(card));
    cardParamSetHp(&unit->base, unit->base.hp + dbGetCardRootHp(card));
    for (int i = 0; i < 4; ++i) {
        std::uint32_t id = dbGetCardRootSkillId(card, i);
        // Going through batAddUnitSkill means duplicates merge and a full list loses its oldest
        // skill.
        if (id != 0)
            batAddUnitSkill(unit, static_cast<std::uint16_t>(id), kSkillPermanent);
    }
}

// The new attack comes from current HP, so damage counts. Without bonuses, attack 5 and HP 8 with
// 2 damage become attack 6 and HP 5.
void batSwapUnitAtkHp(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    const int formerAtk = unit->base.atk;
    // Must come before the base HP is overwritten and the damage cleared, since batGetUnitHp reads
    // both.
    cardParamSetAtk(&unit->base, batGetUnitHp(unit));
    cardParamSetHp(&unit->base, formerAtk);
    // The damage is already part of the new attack; left in place it would be taken off the new HP
    // too.
    unit->damage = 0;
}

void batUnitAttack(BattleUnit* attacker, BattleUnit* target)
{
    if (attacker == nullptr || target == nullptr)
        return;
    attacker->state |= kUnitAttacked;
    target->state |= kUnitWasAttacked;
    // Hits add up until batClearUnitAttack, and an attacker with 0 attack still counts as 1:
    // attackers with 4 and 0 leave 5. HP is not changed here.
    target->attackWord = static_cast<std::uint16_t>(target->attackWord + std::max(batGetUnitAtk(attacker), 1));
}

// A unit already marked for destruction dies whatever its HP. Otherwise 0 HP sets both marks, so
// the pending mark is present on every dying unit and batMarkUnitDeathHandled accepts it. Repeated
// calls keep returning true.
bool batCheckUnitDeath(BattleUnit* unit)
{
    if (unit == nullptr)
        return false;
    if ((unit->state & kUnitDestroyPending) != 0) {
        unit->state |= kUnitDies;
        return true;
    }
    if (batGetUnitHp(unit) < 1) {
        unit->state |= kUnitDestroyPending | kUnitDies;
        return true;
    }
    return false;
}

bool batMarkUnitDeathHandled(BattleUnit* unit)
{
    if (unit == nullptr || (unit->state & kUnitDestroyPending) == 0)
        return false;
    unit->state |= kUnitDeathHandled;
    return true;
}

void batMarkUnitLeave(BattleUnit* unit) { setState(unit, kUnitLeaves, true); }
void batMarkUnitReturnHand(BattleUnit* unit) { setState(unit, kUnitReturnHand, true); }
void batMarkUnitReturnDeck(BattleUnit* unit) { setState(unit, kUnitReturnDeck, true); }

// Drops every mark at once, including the entry mark, so batGetUnitMove no longer holds the unit
// back for having just entered.
void batClearUnitStates(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->state = 0;
}

// Resets only the defender's side of an attack; the unit's own mark for having attacked stays.
void batClearUnitAttack(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    unit->state &= ~kUnitWasAttacked;
    unit->attackWord = 0;
}

// Only ever sets the bit: any other player number leaves the flags as they are. Call it after
// batSetUnitFromCard, which resets the flags.
void batSetUnitSide(BattleUnit* unit, int player)
{
    if (unit != nullptr && player == 1)
        unit->flags |= kUnitOfPlayer1;
}

void batSetUnitNumber(BattleUnit* unit, int n)
{
    if (unit != nullptr)
        unit->number = static_cast<std::uint16_t>(n);
}

void batSetUnitCell(BattleUnit* unit, int column, int row, bool keepPrevious)
{
    if (unit == nullptr)
        return;
    unit->column = static_cast<std::int8_t>(column);
    unit->row = static_cast<std::int8_t>(row);
    // Making both cells equal leaves no distance between the previous and current positions.
    if (!keepPrevious) {
        unit->prevColumn = static_cast<std::uint8_t>(column);
        unit->prevRow = static_cast<std::uint8_t>(row);
    }
}

void batStartUnitSlide(BattleUnit* unit, int column, int row)
{
    if (unit == nullptr)
        return;
    unit->state |= kUnitSliding;
    // The old cell has to be saved before the new one is written, or the slide would start at its
    // own end.
    unit->prevColumn = static_cast<std::uint8_t>(unit->column);
    unit->prevRow = static_cast<std::uint8_t>(unit->row);
    unit->column = static_cast<std::int8_t>(column);
    unit->row = static_cast<std::int8_t>(row);
    unit->slideTimer = 0.0f;
}

// Fills a record anew: bonus, damage, states, cell and side are all zeroed, and only the number
// survives. Side and cell must therefore be set afterwards.
bool batSetUnitFromCard(BattleUnit* unit, const BattleCardEntry* entry)
{
    if (unit == nullptr || entry == nullptr)
        return false;
    // The card is looked up first, so a card the table does not hold leaves
    // the record free: a unit never stands without its card.
    const std::uint8_t* card = dbGetCardRootData(entry->index);
    if (card == nullptr)
        return false;
    const std::uint16_t number = unit->number;
    // The model has to be released before the memset, which wipes the only pointer to it held in
    // this record.
    if (unit->model != nullptr)
        batReleaseUnitModel(unit->model);
    std::memset(unit, 0, sizeof(*unit));
    unit->flags = kUnitInUse;
    batSetUnitNumber(unit, number);
    unit->card = card;
    // The entry is read after the record was zeroed, so it must not point into this same unit.
    unit->entry = *entry;
    batSetUnitBaseParams(unit);
    return true;
}

// Restores base values and all four skill slots from the card, discarding fusion gains and added
// skills, but leaves bonus and damage alone.
void batSetUnitBaseParams(BattleUnit* unit)
{
    if (unit == nullptr || unit->card == nullptr)
        return;
    const CardParam* p = dbGetCardRootParam(unit->card);
    if (p == nullptr)
        return;
    cardParamSetAtk(&unit->base, p->atk);
    cardParamSetInt(&unit->base, p->intel);
    cardParamSetHp(&unit->base, p->hp);
    cardParamSetRange(&unit->base, p->range);
    cardParamSetByte5(&unit->base, p->byte5);
    cardParamSetByte6(&unit->base, p->byte6);
    cardParamSetMana(&unit->base, p->mana);
    // A place without a skill gets type 0 with permanent turns; emptiness is judged by the type,
    // so batAddUnitSkill can still use it.
    for (int i = 0; i < 4; ++i)
        unit->skills[i] = {static_cast<std::uint16_t>(dbGetCardRootSkillId(unit->card, i)), kSkillPermanent};
}

// Zeroing also clears the number and the in-use flag, so the record is free afterwards.
void batClearUnit(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    if (unit->model != nullptr)
        batReleaseUnitModel(unit->model);
    std::memset(unit, 0, sizeof(*unit));
}

void batRemoveUnit(BattleUnit* unit)
{
    if (unit == nullptr || (unit->flags & kUnitInUse) == 0)
        return;
    const int owner = (unit->flags & kUnitOfPlayer1) != 0 ? 1 : 0;
    BattlePlayerData* player = batGetPlayerData(owner);
    BattleField* field = batGetField(player);
    // The grid is stored column by column, so a cell's index is column times the row count plus
    // row. A unit outside the field clears no cell but is still removed.
    if (field != nullptr && unit->column >= 0 && unit->column < kBattleColumns && unit->row >= 0 &&
        unit->row < kBattleRows)
        field->grid[unit->column * kBattleRows + unit->row] = 0;
    // In a network battle player 1's card is not put back into hand or deck here; the discard pile
    // gets it either way.
    const bool keepsCard = owner == 1 && batIsNetworkBattle();
    // A handled death or a leave wins over the hand and deck marks. With no mark at all, the card
    // goes to none of the three piles.
    if ((unit->state & (kUnitDeathHandled | kUnitLeaves)) != 0)
        batAddCard(batGetDiscard(player), &unit->entry);
    else if (batIsUnitMarkedHand(unit)) {
        if (!keepsCard)
            batInsertHandCard(batGetHand(player), &unit->entry);
    } else if (batIsUnitMarkedDeck(unit)) {
        if (!keepsCard)
            batReturnDeckCard(batGetDeck(player), &unit->entry, true);
    }
    // Must come last, since the entry handed to the piles lives inside the record.
    batClearUnit(unit);
}
