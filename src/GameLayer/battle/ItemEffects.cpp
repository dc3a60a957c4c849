// The effect codes of items: what one effect block does to one character on
// behalf of the pending action's user, with its text, and the end of a
// character that an item took to 0 hit points.
#include <algorithm>
#include <string>
#include <vector>

#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace battle_rules;

namespace {

// The text is copied into the returned string, so it outlives the local buffer and any later
// change to the item.
std::string itemName(const ItemRecord& item)
{
    char name[128];
    item.FormatName(name, sizeof name);
    return name;
}

// x + x * p / 100 with p value 0 of the user's skill of that ability.
std::int64_t bonus(const CHR_BASE* user, int key, std::int64_t x)
{
    // Without the skill the amount passes unchanged. With x = 50 and p = 20 the result is 50 +
    // 1000 / 100 = 60; the division drops fractions, so 7 with 10 percent stays 7.
    const Ability a = ability(user, key);
    if (!a)
        return x;
    return x + mulSat(x, a.v()) / 100;
}

std::int64_t b53(const CHR_BASE* user, std::int64_t x)
{
    return bonus(user, 53, x);
}

// The two skills compound, 73 first and 53 on its result: 100 with 20 percent and then 10 percent
// becomes 120 and then 132, not 130.
std::int64_t b5373(const CHR_BASE* user, std::int64_t x)
{
    return bonus(user, 53, bonus(user, 73, x));
}

// Limits instead of wrapping: 40000 becomes 32767, where a bare cast would turn it negative.
std::int16_t toValue(std::int64_t x)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(x, INT16_MIN, INT16_MAX));
}

// Signed, so that callers can subtract more than is left and get a negative number instead of a
// huge unsigned one.
std::int64_t hpOf(CHR_BASE* chr)
{
    return static_cast<std::int64_t>(chr->GetHp());
}

// A gain of a hit points (or magic points, texts + 2) and its text: the
// amount shown x 10,000 while the maximum stays above the new value.
void gainText(int textFull, std::int64_t maximum, std::int64_t old, std::int64_t a)
{
    // Reaching the maximum exactly counts as full: 80 + 20 with a maximum of 100 takes textFull +
    // 1. The amount shown is the whole gain, even where part of it exceeds the maximum.
    if (maximum > old + a)
        presentLogLine(textFull, {withCommas(mulSat(a, 10000))});
    else
        presentLogLine(textFull + 1, {withCommas(mulSat(a, 10000))});
}

void healHp(CHR_BASE* t, std::int64_t a)
{
    // The old value is read before the change because gainText compares old plus gain with the
    // maximum.
    const std::int64_t h = hpOf(t);
    t->SetHp(static_cast<std::uint64_t>(h + a), 0);
    gainText(7, static_cast<std::int64_t>(t->GetMaxHp()), h, a);
}

void restoreMp(CHR_BASE* t, std::int64_t a)
{
    const std::int64_t m = t->GetMp();
    // The sum is formed in 64 bits and capped before narrowing, so a very large gain cannot wrap
    // to a negative value.
    t->SetMp(static_cast<std::int32_t>(std::min<std::int64_t>(m + a, INT32_MAX)), 1);
    gainText(9, t->GetMaxMp(), m, a);
}

// Damage by an item: the loss, its record, effect 5 gone, the text, and the
// end of a target left without hit points.
void damage(CHR_BASE* u, CHR_BASE* t, std::int64_t d, int text = 13)
{
    // The loss is stored first, because the defeat test at the end reads the hit points back. That
    // test is signed and uses <= 0, so it also catches a loss larger than what was left.
    t->SetHp(static_cast<std::uint64_t>(hpOf(t) - d), 1);
    t->RecordDamage(d, false);
    t->RemoveEffect(5);
    // A text of 0 keeps the line out; code 37 uses this because it prints its own lines
    // beforehand.
    if (text > 0)
        presentLogLine(text, {d});
    if (static_cast<std::int64_t>(t->GetHp()) <= 0)
        itemKillTarget(u, t, actionGet().item);
}

// A refused effect prints nothing and returns false. The value is limited to 16 bits here, while
// p2 and p3 go through as they stand in the block.
bool addEffect(CHR_BASE* t, int effect, std::int64_t value, const ItemEffectBlock& b, int text,
               std::initializer_list<LogArg> args = {})
{
    if (!t->AddEffect(effect, toValue(value), b.p2, b.p3))
        return false;
    presentLogLine(text, args);
    return true;
}

// Code 48: another random item; false when no candidate differs from the old id.
bool transmute(ItemRecord* item)
{
    std::vector<int> candidates;
    for (int id = 1; id < itemGetDefinitionCount(); ++id) {
        const ItemDefinition& def = itemGetDefinition(static_cast<std::uint32_t>(id));
        // Kinds 11 to 16 are kept out as results, and case 48 of applyCode refuses the same range
        // as a source. The two ranges need to change together.
        if ((def.GetKind() < 11 || def.GetKind() > 16) && def.GetSlotByte() < 2)
            candidates.push_back(id);
    }
    const int old = item->id;
    // This also guarantees that the redraw loop below can end: with an empty list, or with the old
    // id as the sole candidate, it would spin forever or index nothing.
    if (std::none_of(candidates.begin(), candidates.end(), [old](int id) { return id != old; }))
        return false;
    int pick = old;
    while (pick == old)
        pick = candidates[static_cast<std::size_t>(mgsRandInt(0, static_cast<int>(candidates.size()) - 1))];
    // Name, damage and mark are saved before Create rewrites the record. The last two are put back
    // afterwards, so the new item keeps the old one's condition, and the text can name both.
    const std::string oldName = itemName(*item);
    const std::uint8_t damaged = item->damaged;
    const std::uint8_t mark = item->mark;
    item->Create(static_cast<std::uint16_t>(pick), true);
    item->damaged = damaged;
    item->mark = mark;
    presentLogLine(60, {oldName, itemName(*item)});
    return true;
}

// Code 15: whether some other cell takes the target; the move itself is the
// character's own update, started by the warp phase.
bool warp(CHR_BASE* t)
{
    if (floorTable().GetNoWarp(runGetFloorId()) != 0)
        return false;
    // The scan stops at the first cell that would take the target. It only proves that a move is
    // possible; the found cell is not stored as a destination.
    for (int z = 0; z < kMapSide; ++z) {
        for (int x = 0; x < kMapSide; ++x) {
            if (x == t->cellX && z == t->cellZ)
                continue;
            if (!dunCellIsPlaceable(x, z) || !mapCanMoveChr(x, z, t->cellX, t->cellZ, *t, 0, 0, 0))
                continue;
            const CMapEveMHouse& room = roomEveMonsterHouse();
            if (t == chrGetPlayer() && room.Contains(t->cellX, t->cellZ) && !room.Contains(x, z))
                dunOpenGates(-1);
            t->moveState = 1;
            presentLogLine(42, {nameOf(t)});
            return true;
        }
    }
    return false;
}

// Moves the target one cell opposite to its own facing, wherever the user stands. The kind test
// relies on the character kinds lying in one unbroken range from player to enemy.
bool pushBack(CHR_BASE* t)
{
    const int kind = t->GetObjKind();
    if (kind < kChrPlayer || kind > kChrEnemy)
        return false;
    int dx = 0;
    int dz = 0;
    dirStep(dirReverse(facingDir(t)), &dx, &dz);
    const int x = t->cellX + dx;
    const int z = t->cellZ + dz;
    if (!mapCanMoveChr(x, z, t->cellX, t->cellZ, *t, 0, 0, 0))
        return false;
    moveChrTo(t, x, z, kind);
    // Touches components 0 and 2 only and leaves component 1 alone. Start and end of the movement
    // are both set to the new position, so no leftover walk pulls the character back.
    for (int i = 0; i < 3; i += 2) {
        t->moveFrom[i] = t->position[i];
        t->moveTo[i] = t->position[i];
    }
    presentLogLine(41);
    return true;
}

// Code 44: one other undamaged bag entry that can be damaged becomes damaged.
bool damageBagItem(int usedIndex)
{
    ItemBox* bag = itemGetBag();
    std::vector<int> candidates;
    for (int i = 0; i < bag->GetLength(); ++i) {
        const ItemRecord* entry = bag->GetItem(i);
        // The used item is skipped by its index, and an id of 0 marks an entry that holds no item.
        if (i != usedIndex && entry->id != 0 && !entry->IsDamaged() && entry->CanBeDamaged())
            candidates.push_back(i);
    }
    if (candidates.empty())
        return false;
    const int n = static_cast<int>(candidates.size());
    // With a single candidate no random number is drawn, so the generator advances only when there
    // is a real choice.
    ItemRecord* chosen = bag->GetItem(candidates[static_cast<std::size_t>(n == 1 ? 0 : mgsRandInt(0, n - 1))]);
    chosen->SetDamaged(true);
    presentLogLine(57, {itemName(*chosen)});
    return true;
}

bool changeLevel(ItemRecord* item, int delta, int text)
{
    const int old = item->GetLevel();
    item->SetLevel(itemClampLevel(old, delta), true);
    // The level is read back after clamping, so an item already at its limit returns false and
    // prints nothing. The sign of delta decides which direction counts as a change; a delta of 0
    // never does.
    const bool changed = delta > 0 ? item->GetLevel() > old : item->GetLevel() < old;
    if (changed)
        presentLogLine(text, {itemName(*item)});
    return changed;
}

// Effect 25 goes to the active enemies and then to the active support as well. The return value is
// the outcome of the last attempt, so an active support decides both the result and the text.
bool curseAllEnemies(const ItemEffectBlock& b)
{
    bool last = false;
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->IsActive() && chr->GetObjKind() == kChrEnemy)
            last = chr->AddEffect(25, b.p1, b.p2, b.p3);
    }
    SUP_CHR* support = chrGetCurrentSupport();
    if (support->IsActive())
        last = support->AddEffect(25, b.p1, b.p2, b.p3);
    if (last)
        presentLogLine(72);
    return last;
}

// PlayerOnly needs the player as target. PlayerFirst also needs the caller's first flag, which
// keeps effects on shared things such as the wallet or the minimap from being repeated for further
// targets.
enum class Gate { Any, PlayerOnly, PlayerFirst };

// applyCode does not repeat these checks: codes 45 and 70 to 72 change the player directly,
// whichever target was passed. A new code that works on the player or on shared state has to be
// listed here.
Gate gateOf(int code)
{
    switch (code) {
    case 40: case 41: case 44: case 45: case 48: case 49: case 53: case 56: case 58: case 60: case 70: case 71:
    case 72:
        return Gate::PlayerOnly;
    case 47: case 50: case 52: case 54: case 55: case 57: case 59: case 61:
        return Gate::PlayerFirst;
    default:
        return Gate::Any;
    }
}

// The code's change and text; the visual is played by the caller.
bool applyCode(const ItemEffectBlock& b, CHR_BASE* u, CHR_BASE* t)
{
    ActionContext& a = actionGet();
    PC_CHR* player = chrGetPlayer();
    // May be null; the codes that work on a chosen item test it before use.
    ItemRecord* object = a.objectItem;
    const std::int64_t p1 = b.p1;
    switch (b.code) {
    case 1: return addEffect(t, 1, p1, b, 29);
    case 3: {
        // Codes 3 and 4 both give effect 5. Code 3 fixes the value and p2 at 1 on a copy, since
        // the block is const, and takes only p3 from the data.
        ItemEffectBlock fixed = b;
        fixed.p2 = 1;
        return addEffect(t, 5, 1, fixed, 31);
    }
    case 2: return addEffect(t, 2, p1, b, 30);
    case 4: return addEffect(t, 5, p1, b, 32);
    case 5:
    case 6: return addEffect(t, 6, p1, b, 33);
    case 7: return addEffect(t, 3, p1, b, 34);
    case 8: return addEffect(t, 3, p1, b, 35);
    case 9: return addEffect(t, 8, p1, b, 36);
    case 10: return addEffect(t, 9, p1, b, 37);
    case 11:
        // The text appears only when the effect was present and its removal succeeded.
        if (!t->HasEffect(3) || !t->RemoveEffect(3))
            return false;
        presentLogLine(38);
        return true;
    case 12:
        if (!t->HasEffect(8) || !t->RemoveEffect(8))
            return false;
        presentLogLine(39);
        return true;
    case 13: {
        const bool cured = t->CureEffects();
        // The player's conditions are cleared whether or not an effect was cured, but they do not
        // influence the text or the result.
        if (t == player)
            player->ClearConditions();
        if (cured)
            presentLogLine(40);
        return cured;
    }
    case 14: return pushBack(t);
    case 15: return warp(t);
    case 26:
        if (!t->AddDownEffects(b.p1, b.p2, b.p3))
            return false;
        presentLogLine(43);
        return true;
    case 29:
    case 30: {
        // The maximum is read on both sides of the change, so success depends on whether it really
        // moved and not on the amount asked for.
        const std::uint64_t before = t->GetMaxHp();
        t->AddMaxHpBonus(b.code == 29 ? b.p1 : -b.p1);
        const std::uint64_t after = t->GetMaxHp();
        if (after > before)
            t->SetHp(static_cast<std::uint64_t>(hpOf(t) + p1), 0);
        // Caps the hit points at the new maximum in both directions. With 80 of 100 and a raise of
        // 20 the target ends at 100 of 120; with 95 of 100 and a cut of 20 it ends at 80 of 80.
        t->SetHp(std::min(t->GetHp(), after), 0);
        if (after == before)
            return false;
        presentLogLine(b.code == 29 ? 44 : 45);
        return true;
    }
    case 31:
        // A target at 1 or less has nothing to lose here, so the code refuses. It leaves exactly 1
        // and therefore never needs the defeat handling.
        if (t->GetHp() < 2)
            return false;
        t->SetHp(1, 0);
        presentLogLine(46);
        return true;
    case 32: return addEffect(t, 23, p1, b, 47);
    case 33: return addEffect(t, 24, p1, b, 48);
    case 34: return addEffect(t, 21, p1, b, 49);
    case 35:
    case 36: {
        // Code 35 takes p1 as a flat amount, code 36 as a percentage of the maximum. Fractions are
        // dropped: 2 percent of 40 is 0, which the test below refuses.
        const std::int64_t base = b.code == 35 ? p1 : mulSat(static_cast<std::int64_t>(t->GetMaxHp()), p1) / 100;
        const std::int64_t d = b53(u, base);
        if (d < 1)
            return false;
        damage(u, t, d);
        return true;
    }
    case 37:
        // The user would drain itself. This also covers an action without a user, for which
        // itemApplyEffect passes the target as user.
        if (t == u)
            return false;
        // The user gains before the target loses, and the gain is the full p1 even if the target
        // had less left.
        u->SetHp(static_cast<std::uint64_t>(hpOf(u) + p1), 0);
        presentLogLine(50);
        presentLogLine(51, {p1, p1});
        damage(u, t, p1, 0);
        return true;
    case 38:
    case 39: {
        const std::int64_t maximum = static_cast<std::int64_t>(t->GetMaxHp());
        if (hpOf(t) >= maximum)
            return false;
        std::int64_t amount = b5373(u, b.code == 38 ? p1 : mulSat(maximum, p1) / 100);
        // A percentage heal gives at least 1: 3 percent of 30 rounds down to 0 and is raised to 1.
        // The flat code 38 has no such floor.
        if (b.code == 39)
            amount = std::max<std::int64_t>(amount, 1);
        healHp(t, amount);
        return true;
    }
    case 40: return addEffect(t, 4, p1, b, 52, {nameOf(t)});
    case 41: presentLogLine(53, {nameOf(t)}); return true;
    case 42:
        // Goes around damage(), so no loss is recorded and no damage text appears; the defeat
        // handling therefore has to be called here.
        t->SetHp(0, 0);
        presentLogLine(54);
        itemKillTarget(u, t, a.item);
        return true;
    case 43: return addEffect(t, 27, p1, b, 55);
    case 44: return damageBagItem(a.bagIndex);
    case 45:
        player->ClearCondition(1);
        presentLogLine(58, {nameOf(player)});
        return true;
    case 47:
        dunSetEscapeMove(1);
        presentation().msgWindowOpen();
        presentation().msgWindowCloseAfter(90);
        itemGetBag()->ClearMarks();
        presentLogLine(59);
        return true;
    case 48: {
        if (!object || object->IsEquipped())
            return false;
        const int kind = itemGetDefinition(object->id).GetKind();
        if (kind >= 11 && kind <= 16)
            return false;
        return transmute(object);
    }
    case 49:
        if (!object || object->GetMark())
            return false;
        object->SetMark(1);
        presentLogLine(61, {itemName(*object)});
        return true;
    case 50: {
        // Without an item or a first ability the skill number falls back to 0, and the line is
        // still printed.
        const std::uint16_t firstAbility = a.item ? a.item->GetAbility(0, false) : 0;
        const int skill = firstAbility != 0 ? itemAbilitySkill(firstAbility).skill : 0;
        presentLogLine(17, {skillName(skill)});
        return true;
    }
    case 52:
        if (minimapGetWork() == 0)
            return false;
        presentLogLine(62);
        return true;
    case 54:
    case 55:
        if (!object || (object->GetClass() != 1 && object->GetClass() != 2))
            return false;
        // Both codes share changeLevel; code 55 passes the amount negated, which also makes it
        // look for a drop instead of a rise.
        return changeLevel(object, b.code == 54 ? b.p1 : -b.p1, b.code == 54 ? 65 : 66);
    case 56:
        // The avatar is tinted only after the effect has taken hold, so a refusal leaves its
        // colour alone.
        if (!addEffect(t, 22, p1, b, 67))
            return false;
        presentation().avatarSetColor(0.5f, 0.5f, 0.5f, 1.0f);
        return true;
    case 57: {
        Wallet* wallet = getMoneyCounter();
        if (wallet->GetAmount() == 0)
            return false;
        wallet->Set(0);
        presentLogLine(68);
        return true;
    }
    case 58:
        if (dunSummonAround(t->cellX, t->cellZ) < 1)
            return false;
        dunSetItemSummon(1);
        presentLogLine(69);
        return true;
    case 59:
        if (minimapForget() != 1)
            return false;
        presentLogLine(70);
        return true;
    case 60: return addEffect(t, 0, p1, b, 71);
    case 61: return curseAllEnemies(b);
    case 63: {
        if (b.p1 != 3)
            return false;
        bool repaired = false;
        ItemBox* bag = itemGetBag();
        // Goes through the whole bag and repairs all damaged entries, not just the first; one line
        // covers them together.
        for (int i = 0; i < bag->GetLength(); ++i) {
            ItemRecord* entry = bag->GetItem(i);
            if (entry->id != 0 && entry->IsDamaged()) {
                entry->SetDamaged(false);
                repaired = true;
            }
        }
        if (repaired)
            presentLogLine(74, {nameOf(t)});
        return repaired;
    }
    case 64: {
        const std::uint32_t hit = t->hitMode;
        // Hit mode 2 always lands, mode 1 lands on a roll of 92 or less, and other modes miss. The
        // number is drawn for mode 1 alone.
        if (hit != 2 && !(hit == 1 && mgsRandInt(0, 100) <= 92))
            return false;
        CBattle& battle = battleGet();
        // The critical roll comes first because the damage calculation takes its outcome as an
        // argument.
        const bool critical = battle.RollCriticalPlain(u, t);
        damage(u, t, battle.CalcDamageSimple(u, t, critical ? 1 : 0, 0));
        return true;
    }
    case 67:
    case 68: {
        const std::int64_t maximum = t->GetMaxMp();
        if (t->GetMp() >= maximum)
            return false;
        std::int64_t amount = b5373(u, b.code == 67 ? p1 : mulSat(p1, maximum) / 100);
        // Only the percentage code is raised to at least 1; a flat amount that ends at 0 or below
        // is refused instead.
        if (b.code == 68)
            amount = std::max<std::int64_t>(amount, 1);
        else if (amount <= 0)
            return false;
        restoreMp(t, amount);
        return true;
    }
    case 69: return itemDrainStamina(u, t, b, false);
    case 70:
    case 71: {
        const bool had3 = player->HasCondition(3);
        if (had3)
            player->ClearCondition(3);
        // Condition 4 is looked at for code 71 alone. If both conditions were cleared, only text
        // 76 appears, and either one is enough for success.
        const bool had4 = b.code == 71 && player->HasCondition(4);
        if (had4)
            player->ClearCondition(4);
        if (had4)
            presentLogLine(76);
        else if (had3)
            presentLogLine(75);
        return had3 || had4;
    }
    case 72:
        if (!player->HasCondition(2))
            return false;
        player->ClearCondition(2);
        presentLogLine(77);
        return true;
    case 73:
        if (!t->AddUpEffects(toValue(b53(u, p1)), b.p2, b.p3))
            return false;
        presentLogLine(78);
        return true;
    default:
        // Ten codes share one rule: the effect is code - 6 and the text code + 3. Code 16 gives
        // effect 10 with text 19, code 25 gives effect 19 with text 28. A changed effect or text
        // number in this range breaks the arithmetic.
        if (b.code >= 16 && b.code <= 25) {
            const int effect = b.code - 6;
            // Effects 18 and 19 are refused for anyone but an enemy while floor bit 7 is set.
            if ((effect == 18 || effect == 19) && t->GetObjKind() != kChrEnemy && floorBitTest(7))
                return false;
            return addEffect(t, effect, b53(u, p1), b, b.code + 3);
        }
        return false;
    }
}

} // namespace

bool itemApplyEffect(const ItemEffectBlock& block, CHR_BASE* t, bool first)
{
    if (!t)
        return false;
    CHR_BASE* u = actionGet().user;
    // Runs before any of the refusals below, so an enemy gets this call even when the effect then
    // does nothing.
    if (t->GetObjKind() == kChrEnemy && u)
        t->Add(u);
    // The voice depends on who is targeted, not on success: it has already been started when the
    // gates and refusals are checked.
    if (u && u == chrGetPlayer()) {
        int cue = -1;
        switch (t->GetObjKind()) {
        case kChrPlayer: cue = 16; break;
        case kChrSupport: cue = 17; break;
        case kChrEnemy: cue = runGetDungeonKind() == 1 && chrIsVorlanthEnemy(t) ? 18 : 19; break;
        default: break;
        }
        if (cue >= 0)
            characterVoice(u, cue);
    }
    const Gate gate = gateOf(block.code);
    if (gate != Gate::Any && t->GetObjKind() != kChrPlayer)
        return false;
    if (gate == Gate::PlayerFirst && !first)
        return false;
    // Codes whose refusal shows nothing on the character.
    bool quietRefusal = false;
    switch (block.code) {
    // These cases leave before the visual. An ordinary refusal inside applyCode still plays it, so
    // this switch decides what the player sees, not only what happens.
    case 3: quietRefusal = t->GetObjKind() != kChrEnemy; break;
    case 27:
    // applyCode has no case for 27 and 28, so on the player they play their visual and still
    // return false.
    case 28: quietRefusal = t->GetObjKind() != kChrPlayer; break;
    case 42: quietRefusal = t->GetObjKind() == kChrEnemy && chrIsVorlanth(t->GetChrId()); break;
    case 45: quietRefusal = !chrGetPlayer()->HasCondition(1); break;
    default: break;
    }
    if (quietRefusal)
        return false;
    // The target stands in for a missing user, so the code below can use the user without a null
    // test.
    const bool happened = applyCode(block, u ? u : t, t);
    // A failed code 48 is the one refusal from applyCode that also suppresses the visual.
    if (!happened && block.code == 48)
        return false;
    if (block.visual > 0)
        presentation().efcPlayOnChr(block.visual, t);
    return happened;
}

bool itemDrainStamina(CHR_BASE* user, CHR_BASE* target, const ItemEffectBlock& block, bool print, int* textNumber)
{
    if (!target)
        return false;
    const int s = target->GetStamina();
    const std::int64_t a = b5373(user, block.p1);
    // Neither an empty stamina nor a drain of 0 or less counts as an effect, and textNumber is
    // left unwritten.
    if (s <= 0 || a <= 0)
        return false;
    const std::int64_t left = s - a;
    // The remainder is limited to 0 to 100, but the text is chosen from the unlimited value: 30
    // drained by 45 leaves -15, stored as 0 with text 12. Landing exactly on 0 also takes text 12.
    target->SetStamina(static_cast<int>(std::clamp<std::int64_t>(left, 0, 100)));
    const int text = left > 0 ? 11 : 12;
    // With print set the number is handed back through textNumber, if given, and nothing is logged
    // here; otherwise the line is logged at once.
    if (print) {
        if (textNumber)
            *textNumber = text;
    } else {
        presentLogLine(text);
    }
    return true;
}

void itemKillTarget(CHR_BASE* user, CHR_BASE* target, ItemRecord*)
{
    if (!target)
        return;
    // Defeat is carried by state 99 with its timer restarted; the character is not removed here.
    target->SetState(99);
    target->stateTimer = 0;
    target->lastCritical = 0;
    battleGet().DropItem(target);
    // Only the voices depend on the player being the user. The drop above and the achievement
    // report below happen for any user, including none.
    if (user && user == chrGetPlayer()) {
        if (target->GetObjKind() == kChrSupport)
            presentation().voice(VoiceSource::SupportSpeaker, target->GetChrId(), 7, 1000);
        else if (target->GetObjKind() == kChrEnemy)
            dataVoice(target, 7);
    }
    achOnCharacterDefeated(target);
}
