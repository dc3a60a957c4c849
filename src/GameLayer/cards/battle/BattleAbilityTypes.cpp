// Ability types on units (0..286: ten parameter blocks and twenty executors
// of their own) and on players (287..303).
#include <algorithm>
#include <array>

#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

using AbilityExecutor = int (*)(AbilityWork*, AbilityTargetIter*);

// Record parameters are outside input: an amount beyond any value a unit or
// player holds (0..99) changes nothing more, so amounts are kept within it
// before they are added.
constexpr int kAmountLimit = 999;
// Clamping also keeps later negation from overflowing, since -amount then lies within -999..999; a
// parameter of 5000 becomes 999. Ids and costs that are compared or stored don't go through here,
// they are used as they stand in the record.
int amountOf(std::int32_t value) { return std::clamp(value, -kAmountLimit, kAmountLimit); }

// ---- parameter blocks ----------------------------------------------------------------------------

enum class Amount { Param1, Param2, OwnArea, OpponentArea };
// The filters that need an id (HasSkill, Race, Type, Aura) read it from params[0], so their blocks
// take the amount from params[1]. The other blocks leave params[0] free for the amount or use a
// column count.
enum class Filter { None, HasSkill, NoSkill, NoAbility, Race, Type, Aura, Fused };

// A block maps a run of type numbers to the same operations with one source of amount and one unit
// filter. Its range is first..first + plain + 3: the plain operations, then push, pull, row up and
// row down.
struct Block {
    int first;  // first type
    int plain;  // number of plain operations before the four moves
    Amount amount;
    Filter filter;
};

// The ranges must stay gapless and must not overlap, because blockOf takes the first match and the
// dispatch table sends 1..264 here. The first block holds 30 plain operations and 4 moves from
// type 1, so the next starts at 35; the last ends at 239 + 22 + 3 = 264.
constexpr Block kBlocks[10] = {
    {1, 30, Amount::Param1, Filter::None},       {35, 20, Amount::OwnArea, Filter::None},
    {59, 20, Amount::OpponentArea, Filter::None}, {83, 22, Amount::Param2, Filter::HasSkill},
    {109, 22, Amount::Param1, Filter::NoSkill},  {135, 22, Amount::Param1, Filter::NoAbility},
    {161, 22, Amount::Param2, Filter::Race},     {187, 22, Amount::Param2, Filter::Type},
    {213, 22, Amount::Param2, Filter::Aura},     {239, 22, Amount::Param1, Filter::Fused},
};

// Null for a type outside the blocks, such as 0 or 265; blockExec turns that into kAbilityNothing.
const Block* blockOf(int type)
{
    for (const Block& b : kBlocks)
        if (type >= b.first && type < b.first + b.plain + 4)
            return &b;
    return nullptr;
}

// Any side other than 1 counts as player 0, so the result is a valid player index and 1 minus it
// is the opponent.
int battleAbilityTypesOwnerOf(const AbilityWork* work) { return work->side == 1 ? 1 : 0; }

int blockAmount(const AbilityWork* work, const Block& block)
{
    // The fields are taken from the ability owner's view, not by player number, so the column
    // counts below stay right for either player.
    BattleField* own = batGetFieldOf(battleAbilityTypesOwnerOf(work));
    BattleField* other = batGetFieldOf(1 - battleAbilityTypesOwnerOf(work));
    switch (block.amount) {
    case Amount::Param1: return amountOf(work->params[0]);
    case Amount::Param2: return amountOf(work->params[1]);
    case Amount::OwnArea: return batCountNearColumns(own, other);
    case Amount::OpponentArea: return batCountFarColumns(own, other);
    }
    return 0;
}

bool passes(const AbilityWork* work, const Block& block, const BattleUnit* unit)
{
    // Used raw, because for most filters that read it this is an id to match and clamping could
    // turn it into another one.
    const int p1 = work->params[0];
    switch (block.filter) {
    case Filter::None: return true;
    case Filter::HasSkill: return batUnitHasSkill(unit, p1);
    case Filter::NoSkill: return batUnitHasNoSkill(unit);
    case Filter::NoAbility: return batUnitHasNoAbility(unit);
    case Filter::Race: return batIsUnitRace(unit, p1);
    case Filter::Type: return batIsUnitType(unit, p1);
    case Filter::Aura: return batIsUnitAura(unit, p1);
    case Filter::Fused: return batGetUnitFusionCount(unit) > 0;
    }
    return false;
}

// Popup kinds of the value changes.
enum : std::uint32_t {
    kPopupAtk = 5, kPopupInt4 = 6, kPopupHp = 7, kPopupInt3 = 8, kPopupRange = 9, kPopupByte5 = 10,
    kPopupMove = 11, kPopupSetOffset = 7, kPopupReset = 19, kPopupSwap = 20, kPopupSkill = 21,
};

// Types 3 and 4 are the ones whose int value can be changed here; the operations on that value
// test for one or the other.
int cardType(const BattleUnit* unit) { return dbGetCardRootType(batGetUnitCard(unit)); }

// A raise or lowering (v signed) of one value by operation 0..6; false when
// the unit's card type does not take it.
bool addValue(BattleUnit* unit, int op, int v, std::uint32_t delay)
{
    CardParam* base = &unit->base;
    switch (op) {
    case 0: cardParamAddAtk(base, v); batAddPopup(unit, kPopupAtk, v, delay); return true;
    case 1:
        // Operations 1 and 3 change the same int value, 1 for card type 4 and 3 for card type 3,
        // each with its own popup kind. On the wrong type nothing changes, no popup appears, and
        // the false result keeps applyPlain from playing a motion.
        if (cardType(unit) != 4)
            return false;
        cardParamAddInt(base, v);
        batAddPopup(unit, kPopupInt4, v, delay);
        return true;
    case 2: cardParamAddHp(base, v); batAddPopup(unit, kPopupHp, v, delay); return true;
    case 3:
        if (cardType(unit) != 3)
            return false;
        cardParamAddInt(base, v);
        batAddPopup(unit, kPopupInt3, v, delay);
        return true;
    case 4: cardParamAddRange(base, v); batAddPopup(unit, kPopupRange, v, delay); return true;
    case 5: cardParamAddByte5(base, v); batAddPopup(unit, kPopupByte5, v, delay); return true;
    case 6: cardParamAddByte6(base, v); batAddPopup(unit, kPopupMove, v, delay); return true;
    default: return false;
    }
}

// A set (value v) by operation 0..6, with the set popups (the change's kind + 7).
bool setValue(BattleUnit* unit, int op, int v, std::uint32_t delay)
{
    CardParam* base = &unit->base;
    switch (op) {
    case 0: cardParamSetAtk(base, v); break;
    case 1:
        if (cardType(unit) != 4)
            return false;
        cardParamSetInt(base, v);
        break;
    case 2: cardParamSetHp(base, v); break;
    case 3:
        if (cardType(unit) != 3)
            return false;
        cardParamSetInt(base, v);
        break;
    case 4: cardParamSetRange(base, v); break;
    case 5: cardParamSetByte5(base, v); break;
    case 6: cardParamSetByte6(base, v); break;
    default: return false;
    }
    // This relies on the change popups being numbered in operation order from kPopupAtk. Operation
    // 4 gives 5 + 7 + 4 = 16, and the highest, operation 6, gives 18, just below kPopupReset.
    batAddPopup(unit, kPopupAtk + kPopupSetOffset + static_cast<std::uint32_t>(op), v, delay);
    return true;
}

// The sign of the final change picks the motion, not the operation: a raise with a negative
// parameter plays the down motion. Zero plays none.
void motionFor(BattleUnit* unit, int v, std::uint32_t up, std::uint32_t down)
{
    if (v > 0)
        batPlayUnitMotion(unit, up);
    else if (v < 0)
        batPlayUnitMotion(unit, down);
}

// Plain operation by offset (0..29) with the block's amount.
void applyPlain(BattleUnit* unit, int offset, int amount)
{
    // Offsets 0..7 raise and 8..15 lower, with the operation in offset % 8. Offset 10 with amount
    // 3 gives operation 2 and v = -3, so hp drops by 3 and the loss motion plays.
    if (offset < 16) {
        const int v = offset < 8 ? amount : -amount;
        const int op = offset % 8;
        bool changed;
        if (op == 7) {
            // Operation 7 changes atk, hp and int together. The delays 0, 20 and 40 stagger the
            // three popups so they don't start at once. The last call refuses units whose card
            // type is neither 3 nor 4, which then get atk and hp alone; changed is set anyway
            // because atk and hp were applied.
            addValue(unit, 0, v, 0);
            addValue(unit, 2, v, 20);
            addValue(unit, cardType(unit) == 4 ? 1 : 3, v, 40);
            changed = true;
        } else {
            changed = addValue(unit, op, v, 0);
        }
        if (changed)
            motionFor(unit, v, kMotionAppear, kMotionSkillLoss);
        return;
    }
    // Offsets 16..23 set values instead of adding, in the same operation order, and play no
    // motion. Just the first block reaches them.
    if (offset < 24) {
        const int op = offset - 16;
        if (op == 7) {
            setValue(unit, 0, amount, 0);
            setValue(unit, 2, amount, 20);
            setValue(unit, cardType(unit) == 4 ? 1 : 3, amount, 40);
        } else {
            setValue(unit, op, amount, 0);
        }
        return;
    }
    switch (offset) {
    case 24: case 26: {
        // Offset 24 adds damage and 26 takes it back, so an amount of 2 at offset 26 passes -2 and
        // plays the support motion instead of the hit.
        const int v = offset == 24 ? amount : -amount;
        batAddUnitDamage(unit, v);
        motionFor(unit, v, kMotionHit, kMotionSupport);
        break;
    }
    case 25: case 27: {
        const int v = offset == 25 ? amount : -amount;
        // Int loss is kept for card type 3 alone; other units are left untouched, without a
        // motion.
        if (cardType(unit) != 3)
            break;
        batAddUnitIntLoss(unit, v);
        motionFor(unit, v, kMotionHit, kMotionSupport);
        break;
    }
    case 28:
        batSetUnitBaseParams(unit);
        batAddPopup(unit, kPopupReset, 0, 0);
        break;
    case 29:
        batSwapUnitAtkHp(unit);
        batAddPopup(unit, kPopupSwap, 0, 0);
        break;
    default: break;
    }
}

// Offset of the k-th plain operation of a block: blocks 2 and 3 skip the
// sets (offsets 16..23) and end at 27, the others also skip them.
int plainOffset(const Block& block, int k)
{
    // Example with the block that starts at 83: type 98 is k = 15 and stays at offset 15, type 99
    // is k = 16 and jumps to 24 (damage), and type 104 is k = 21 and lands on 29 (swap). A block
    // with 20 plain operations stops at k = 19, offset 27.
    if (block.plain == 30)
        return k;
    return k < 16 ? k : 24 + (k - 16);
}

using NextFn = int (*)(AbilityWork*, AbilityTargetIter*);
using MoveFn = int (*)(AbilityWork*, AbilityTargetIter*, int);

// Paired by index with kMoves: entry m gives the order in which targets are visited for move m.
// Reordering one array without the other would run a move with the wrong visiting order.
constexpr NextFn kMoveOrders[4] = {batAbilityNextTarget, batAbilityNextTargetBack, batAbilityNextTarget,
                                   batAbilityNextTargetLow};
constexpr MoveFn kMoves[4] = {batAbilityMovePush, batAbilityMovePull, batAbilityMoveRowUp, batAbilityMoveRowDown};

int blockExec(AbilityWork* work, AbilityTargetIter* iter)
{
    const Block* block = blockOf(work->type);
    if (block == nullptr)
        return kAbilityNothing;
    // Taken once before the loop, so units that move or change while the ability runs don't alter
    // the amount for later targets.
    const int amount = blockAmount(work, *block);
    // An empty area makes the whole ability a no-op. A zero from a parameter isn't stopped here,
    // so a set to 0 still works.
    if ((block->amount == Amount::OwnArea || block->amount == Amount::OpponentArea) && amount == 0)
        return kAbilityNothing;
    const int k = work->type - block->first;
    if (k < block->plain) {
        bool hit = false;
        while (batAbilityNextTarget(work, iter) == 1) {
            if (!passes(work, *block, iter->current))
                continue;
            // A unit that passes the filter counts as a hit even when its card type then refuses
            // the operation.
            hit = true;
            applyPlain(iter->current, plainOffset(*block, k), amount);
        }
        return hit ? kAbilityHappened : kAbilityNothing;
    }
    // The last four types of a block give m = 0..3. In the first block, type 31 is k = 30 and m =
    // 0, a push; type 34 is m = 3, a row down.
    const int m = k - block->plain;
    bool moved = false;
    // The filter is tested before the move, so units that fail it stay put. The result is
    // kAbilityMoved only if at least one move call returned more than 0.
    while (kMoveOrders[m](work, iter) == 1)
        if (passes(work, *block, iter->current) && kMoves[m](work, iter, amount) > 0)
            moved = true;
    return moved ? kAbilityMoved : kAbilityNothing;
}

// ---- executors of their own ------------------------------------------------------------------------

BattleStatus* ownerStatus(const AbilityWork* work) { return batGetStatusOf(battleAbilityTypesOwnerOf(work)); }

// Every target, order 0; fn answers whether the target counted.
template <typename Fn>
bool eachTarget(AbilityWork* work, AbilityTargetIter* iter, Fn fn)
{
    // The iterator is used up by this loop, so an executor gets one pass over its targets. fn
    // still runs for later targets once one has counted.
    bool any = false;
    while (batAbilityNextTarget(work, iter) == 1)
        if (fn(iter->current))
            any = true;
    return any;
}

// The owner pays params[0] life to apply one plain operation with params[1] to the targets. The
// life must exceed the price, so paying can't bring it to 0: with life 5, a price of 4 leaves 1
// and a price of 5 does nothing.
int paramsOnCastle(AbilityWork* work, AbilityTargetIter* iter, int offset)
{
    BattleStatus* status = ownerStatus(work);
    if (status == nullptr || batGetLife(status) <= work->params[0])
        return kAbilityNothing;
    const int amount = amountOf(work->params[1]);
    const bool hit = eachTarget(work, iter, [&](BattleUnit* unit) {
        applyPlain(unit, offset, amount);
        return true;
    });
    // Paid after the targets were visited, so an ability that found no unit costs no life.
    if (hit)
        batAddLife(status, -amountOf(work->params[0]));
    return hit ? kAbilityHappened : kAbilityNothing;
}

// Offsets 7 and 15 are the combined raise and lowering of atk, hp and int.
int exec265(AbilityWork* w, AbilityTargetIter* it) { return paramsOnCastle(w, it, 7); }
int exec266(AbilityWork* w, AbilityTargetIter* it) { return paramsOnCastle(w, it, 15); }

// Gives the skill in params[0] to each target. The id is cut to 16 bits, and the popup shows that
// cut value.
int addSkill(AbilityWork* w, AbilityTargetIter* it, std::uint16_t turns)
{
    const std::uint16_t type = static_cast<std::uint16_t>(w->params[0]);
    return eachTarget(w, it, [&](BattleUnit* unit) {
               batAddUnitSkill(unit, type, turns);
               batAddPopup(unit, kPopupSkill, type, 0);
               batPlayUnitMotion(unit, kMotionAppear);
               return true;
           })
               ? kAbilityHappened
               : kAbilityNothing;
}

// The two variants differ in duration alone: permanent here, or the number of turns from params[1]
// in exec270.
int exec267(AbilityWork* w, AbilityTargetIter* it) { return addSkill(w, it, kSkillPermanent); }
int exec270(AbilityWork* w, AbilityTargetIter* it) { return addSkill(w, it, static_cast<std::uint16_t>(w->params[1])); }

// A target counts whether or not it had a skill to lose, so the ability reports that it happened
// as soon as there is one target.
int exec268(AbilityWork* w, AbilityTargetIter* it)
{
    return eachTarget(w, it, [](BattleUnit* unit) {
               batRemoveUnitSkill(unit, 0);
               batPlayUnitMotion(unit, kMotionSkillLoss);
               return true;
           })
               ? kAbilityHappened
               : kAbilityNothing;
}

int exec269(AbilityWork* w, AbilityTargetIter* it)
{
    return eachTarget(w, it, [](BattleUnit* unit) {
               batClearUnitSkills(unit);
               batPlayUnitMotion(unit, kMotionSkillLoss);
               return true;
           })
               ? kAbilityHappened
               : kAbilityNothing;
}

// Sends a unit off the field at once, its card where the mark says.
enum class Dest { Deck, Hand, Discard };
void sendOff(BattleUnit* unit, Dest dest)
{
    // The effect and the mark both work on the unit, so they come before batRemoveUnit. The mark
    // must be set first because it decides where the card goes.
    batStartCellEffect(unit, 2, 0, 0, 0);
    switch (dest) {
    case Dest::Deck: batMarkUnitReturnDeck(unit); break;
    case Dest::Hand: batMarkUnitReturnHand(unit); break;
    case Dest::Discard: batMarkUnitLeave(unit); break;
    }
    batRemoveUnit(unit);
}

int sendTargets(AbilityWork* w, AbilityTargetIter* it, Dest dest)
{
    return eachTarget(w, it, [dest](BattleUnit* unit) {
               sendOff(unit, dest);
               return true;
           })
               ? kAbilityHappened
               : kAbilityNothing;
}

// The cells picked in step 2; a cell that holds no unit is passed over.
void sendPicked(AbilityWork* w, Dest dest)
{
    // The count comes from the work record, so the second test keeps the index inside the field's
    // cell count.
    for (int i = 0; i < w->cellCount && i < kBattleCells; ++i)
        if (BattleUnit* unit = batAbilityUnitAtCell(w, w->cells[i]))
            sendOff(unit, dest);
}

int sendRandom(AbilityWork* w, Dest dest)
{
    // Having picked cells is enough to report that it happened, even if the units on them are gone
    // by now and nothing is sent off.
    if (w->cellCount <= 0)
        return kAbilityNothing;
    sendPicked(w, dest);
    return kAbilityHappened;
}

// For each destination there are two variants: one walks the ability's targets, the other uses the
// cells already picked in the work record and so ignores the iterator.
int exec271(AbilityWork* w, AbilityTargetIter* it) { return sendTargets(w, it, Dest::Deck); }
int exec272(AbilityWork* w, AbilityTargetIter*) { return sendRandom(w, Dest::Deck); }
int exec273(AbilityWork* w, AbilityTargetIter* it) { return sendTargets(w, it, Dest::Hand); }
int exec274(AbilityWork* w, AbilityTargetIter*) { return sendRandom(w, Dest::Hand); }
int exec279(AbilityWork* w, AbilityTargetIter* it) { return sendTargets(w, it, Dest::Discard); }
int exec280(AbilityWork* w, AbilityTargetIter*) { return sendRandom(w, Dest::Discard); }

// Returns to hand the targets whose mana cost compares as wanted with params[0]. With a parameter
// of 3, exec275 takes costs of 3 and more, exec276 of 3 and less, and exec277 exactly 3. Units
// that fail the test don't count as targets hit.
template <typename Cmp>
int returnByCost(AbilityWork* w, AbilityTargetIter* it, Cmp cmp)
{
    const int p1 = w->params[0];
    return eachTarget(w, it, [&](BattleUnit* unit) {
               if (!cmp(batGetUnitMana(unit), p1))
                   return false;
               sendOff(unit, Dest::Hand);
               return true;
           })
               ? kAbilityHappened
               : kAbilityNothing;
}

int exec275(AbilityWork* w, AbilityTargetIter* it) { return returnByCost(w, it, [](int m, int p) { return m >= p; }); }
int exec276(AbilityWork* w, AbilityTargetIter* it) { return returnByCost(w, it, [](int m, int p) { return m <= p; }); }
int exec277(AbilityWork* w, AbilityTargetIter* it) { return returnByCost(w, it, [](int m, int p) { return m == p; }); }

// Discards the picked units first, then the targets. It reports that it happened even if neither
// step found a unit.
int exec281(AbilityWork* w, AbilityTargetIter* it)
{
    sendPicked(w, Dest::Discard);
    sendTargets(w, it, Dest::Discard);
    return kAbilityHappened;
}

// True only if a push really moved a unit; targets that were blocked don't count.
bool pushTargets(AbilityWork* w, AbilityTargetIter* it, int n)
{
    bool moved = false;
    while (batAbilityNextTarget(w, it) == 1)
        if (batAbilityMovePush(w, it, n) > 0)
            moved = true;
    return moved;
}

// The price is damage to the owner's whole field: offset 24 of the plain operations on each slot
// in use. It is dealt before the push and doesn't depend on whether anything moves, and the result
// is kAbilityMoved either way.
int exec282(AbilityWork* w, AbilityTargetIter* it)
{
    const int damage = amountOf(w->params[0]);
    for (BattleUnit& unit : batGetFieldOf(battleAbilityTypesOwnerOf(w))->units)
        if ((unit.flags & kUnitInUse) != 0)
            applyPlain(&unit, 24, damage);
    pushTargets(w, it, amountOf(w->params[1]));
    return kAbilityMoved;
}

// Pays life for a push with the same limit as paramsOnCastle: the life must exceed the price. The
// price is taken last, so a push that moves nobody is free.
int exec283(AbilityWork* w, AbilityTargetIter* it)
{
    BattleStatus* status = ownerStatus(w);
    if (status == nullptr || batGetLife(status) <= w->params[0])
        return kAbilityNothing;
    if (!pushTargets(w, it, amountOf(w->params[1])))
        return kAbilityNothing;
    batAddLife(status, -amountOf(w->params[0]));
    return kAbilityMoved;
}

// Here the picked units are the price: they are discarded before the targets are pushed, which
// frees their cells first.
int exec284(AbilityWork* w, AbilityTargetIter* it)
{
    sendPicked(w, Dest::Discard);
    pushTargets(w, it, amountOf(w->params[1]));
    return kAbilityMoved;
}

// AbilityDispatchTable: one executor per unit type 0..286.
using DispatchTable = std::array<AbilityExecutor, kAbilityUnitTypes>;

DispatchTable buildDispatch()
{
    DispatchTable t{};
    // The fallback goes into all slots first, so a type without an executor prints a message and
    // does nothing instead of calling a null pointer. Types 0, 278, 285 and 286 stay on it.
    t.fill(batProcAbiUnitExecNon);
    for (int type = 1; type <= 264; ++type)
        t[type] = blockExec;
    t[265] = exec265, t[266] = exec266, t[267] = exec267, t[268] = exec268, t[269] = exec269;
    t[270] = exec270, t[271] = exec271, t[272] = exec272, t[273] = exec273, t[274] = exec274;
    t[275] = exec275, t[276] = exec276, t[277] = exec277, t[279] = exec279, t[280] = exec280;
    t[281] = exec281, t[282] = exec282, t[283] = exec283, t[284] = exec284;
    return t;
}

const DispatchTable& AbilityDispatchTable()
{
    // Built on the first call and kept, so later calls just return the reference.
    static const DispatchTable table = buildDispatch();
    return table;
}

// ---- player types --------------------------------------------------------------------------------

constexpr int kSoundManaGain = 37;

// Sound and display come with a real gain only; a zero or negative amount still reaches
// batAddMana, but silently. Plain losses call batAddMana directly.
void gainMana(int p, int amount)
{
    BattleStatus* status = batGetStatusOf(p);
    if (status == nullptr)
        return;
    batAddMana(status, amount);
    if (amount > 0) {
        batPlaySE(kSoundManaGain);
        batShowManaChange(p, amount);
    }
}

// Moves the aura chain within 0..2 and keeps the last aura in step: a chain of 0 has last aura 0,
// and a chain leaving 0 gets a random one. From 1, a delta of 3 ends at 2 and keeps the aura; from
// 2, a delta of -5 ends at 0 and clears it.
void changeChain(BattleStatus* status, int delta)
{
    const int old = batGetAuraChain(status);
    const int chain = std::clamp(old + delta, 0, 2);
    // Without this return, a call that changes nothing would still write the aura, for example
    // clearing it on a chain already at 0.
    if (chain == old)
        return;
    if (chain == 0)
        batSetLastAura(status, 0);
    else if (old == 0)
        batSetLastAura(status, mgsRandInt(1, 4));
    batSetAuraChain(status, chain);
}

} // namespace

int batProcAbiUnitExecNon(AbilityWork* work, AbilityTargetIter*)
{
    diagPrint("batProcAbiUnitExecNon : ability not make ! (type:%u)\n", work != nullptr ? static_cast<unsigned>(work->type) : 0u);
    return kAbilityNothing;
}

int batProcAbiUnitExec(AbilityWork* work)
{
    // The range test guards the table index below, which std::array's operator[] doesn't check.
    if (work == nullptr || work->type < 0 || work->type >= kAbilityUnitTypes || batGetMainData() == nullptr)
        return kAbilityNothing;
    const char* name = dbGetAbilityName(work->ability);
    diagPrint("batProcAbiUnitExec : %s\n", name != nullptr ? name : "");
    AbilityTargetIter iter = batAbilityTargetIter(work);
    return AbilityDispatchTable()[static_cast<std::size_t>(work->type)](work, &iter);
}

// Applies a player type directly to the players' status. It returns kAbilityNothing in all cases,
// so the caller can't tell from the result whether something changed.
int batProcAbiPlayerExec(AbilityWork* work)
{
    if (work == nullptr || batGetMainData() == nullptr)
        return kAbilityNothing;
    const std::uint32_t flags = batAbilityWorkTargetFlags(work);
    const int owner = battleAbilityTypesOwnerOf(work), opponent = 1 - owner;
    // Types 293..295 treat owner and opponent differently and need both flags; with just one they
    // do nothing.
    const bool both = (flags & kAbilityTargetOwn) != 0 && (flags & kAbilityTargetOpponent) != 0;
    const int p1 = amountOf(work->params[0]), p2 = amountOf(work->params[1]);
    // The flagged players: the owner with flag 0x1, the opponent with 0x2.
    int flagged[2];
    int count = 0;
    if ((flags & kAbilityTargetOwn) != 0)
        flagged[count++] = owner;
    if ((flags & kAbilityTargetOpponent) != 0)
        flagged[count++] = opponent;
    // Runs fn on the flagged players, owner first, and skips a player without a status.
    auto each = [&](auto fn) {
        for (int i = 0; i < count; ++i)
            if (BattleStatus* status = batGetStatusOf(flagged[i]))
                fn(flagged[i], status);
    };
    BattleResultData* result = batGetResultData();
    switch (work->type) {
    // Two passes, so that with both players flagged both lives have changed before either is
    // checked for having run out.
    case 287: each([&](int, BattleStatus* s) { batAddLife(s, p1); }); each([](int, BattleStatus* s) { batCheckLifeOut(s); }); break;
    case 288: each([&](int, BattleStatus* s) { batAddLife(s, -p1); }); each([](int, BattleStatus* s) { batCheckLifeOut(s); }); break;
    case 289: each([](int, BattleStatus* s) { batCheckLifeOut(s); }); break;
    case 290: each([&](int p, BattleStatus*) { gainMana(p, p1); }); break;
    case 291: each([&](int, BattleStatus* s) { batAddMana(s, -p1); }); break;
    case 292: each([&](int, BattleStatus* s) { batSetMana(s, p1); }); break;
    case 293:
        if (both) {
            gainMana(owner, p1);
            batAddMana(batGetStatusOf(opponent), -p2);
        }
        break;
    case 294:
        if (both) {
            gainMana(owner, p1);
            gainMana(opponent, p2);
        }
        break;
    case 295:
        if (both) {
            batAddMana(batGetStatusOf(owner), -p1);
            batAddMana(batGetStatusOf(opponent), -p2);
        }
        break;
    case 296: each([&](int, BattleStatus* s) { changeChain(s, p1); }); break;
    case 297: each([&](int, BattleStatus* s) { changeChain(s, -p1); }); break;
    case 298: each([](int, BattleStatus* s) { changeChain(s, 0); }); break;
    case 299:
        // The last aura is replaced, while the chain is only raised from 0 to 1; a chain of 2
        // stays at 2.
        each([&](int, BattleStatus* s) {
            batSetLastAura(s, p1);
            if (batGetAuraChain(s) == 0)
                batSetAuraChain(s, 1);
        });
        break;
    case 300: case 301: case 302:
        // Result bonuses go to player 0 alone, and only when the ability targets its owner. The
        // parameter is a percentage taken without the 999 limit: 50 gives 0.5. Type 300 sets
        // money, 301 points and 302 both.
        if (owner == 0 && (flags & kAbilityTargetOwn) != 0 && result != nullptr) {
            const float bonus = static_cast<float>(work->params[0]) / 100.0f;
            if (work->type != 301)
                result->abilityMoneyBonus = bonus;
            if (work->type != 300)
                result->abilityPointsBonus = bonus;
        }
        break;
    case 303: each([&](int, BattleStatus* s) { batSetAbilityMark(s, p1); }); break;
    default: diagPrint("batProcAbiPlayerExec : type error ! (%u)\n", static_cast<unsigned>(work->type)); break;
    }
    return kAbilityNothing;
}
