// The character record: construction, accessors, the player's conditions
// and equipment, and turn activation.
#include "GameLayer/chr/ChrBase.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/AchievementTriggers.h"

namespace {

// Each out that is given receives its value.
void copyOut(const float* values, float* a, float* b, float* c, float* d = nullptr)
{
    // An element is read only when its out is given. As d defaults to null, a three-value call
    // never touches values[3].
    float* outs[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        if (outs[i])
            *outs[i] = values[i];
}

constexpr std::uint16_t kOmoiKeeperItem = 295; // worn as an accessory, it keeps the omoi of a lost run
constexpr int kOmoiBrokenFlag = 315;

} // namespace

CHR_BASE::CHR_BASE()
{
    // The bases construct themselves (bounds, cleared effects and handles,
    // movement data 0, 1, 1); the own fields start at zero.
    baseMaxHp = 0;
    hasShadow = 0;
    std::fill(std::begin(modelScale), std::end(modelScale), 0.0f);
    std::fill(std::begin(color), std::end(color), 0.0f);
}

void CHR_BASE::SetName(const char* text)
{
    if (!text)
        return;
    // Stops one byte short of the array, and the clearing below leaves zeros behind the text, so
    // the name is terminated even when a long text is cut. The text must not lie inside name,
    // which is cleared before the copy.
    std::size_t length = strnlen(text, kNameSize - 1);
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text, length);
}

void CHR_BASE::SetKind(int value)
{
    // The value is cut to a byte before the test: 4 stays 4, 5 becomes 0, -1 turns into 255 and so
    // becomes 0, and 258 counts as 2.
    kind = static_cast<std::uint8_t>(value) >= 5 ? 0 : static_cast<std::uint8_t>(value);
}

void CHR_BASE::SetRegenBonus(float value)
{
    regenBonus = std::clamp(value, -99.0f, 99.0f);
}

void CHR_BASE::SetBaseMaxHp(std::uint64_t value)
{
    // A maximum of 0 is raised to 1, so after this call the base maximum is at least 1.
    baseMaxHp = value == 0 ? 1 : std::min(value, kMaxBaseHp);
}

void CHR_BASE::SetBaseMaxMp(std::int32_t value)
{
    baseMaxMp = std::clamp(value, 1, 9999);
}

std::uint64_t CHR_BASE::GetChainWork() const
{
    // The low half goes through an unsigned 32-bit value first. A negative half widened directly
    // would fill the upper 32 bits with ones: halves -1 and 0 must give 0xFFFFFFFF.
    return static_cast<std::uint32_t>(chainWork[0]) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(chainWork[1])) << 32;
}

void CHR_BASE::SetChainWork(std::uint64_t v)
{
    chainWork[0] = static_cast<std::int32_t>(v & 0xFFFFFFFFu);
    chainWork[1] = static_cast<std::int32_t>(v >> 32);
}

void CHR_BASE::GetModelScale3(float* x, float* y, float* z) const
{
    copyOut(modelScale, x, y, z);
}

void CHR_BASE::GetModelOffset(float* x, float* y, float* z) const
{
    copyOut(modelOffset, x, y, z);
}

void CHR_BASE::SetModelOffset(float x, float y, float z)
{
    modelOffset[0] = x;
    modelOffset[1] = y;
    modelOffset[2] = z;
}

void CHR_BASE::GetColor(float* r, float* g, float* b, float* a) const
{
    copyOut(color, r, g, b, a);
}

void CHR_BASE::GetModelVector(float* x, float* y, float* z) const
{
    copyOut(modelVector, x, y, z);
}

void CHR_BASE::SetModelVector(float x, float y, float z)
{
    modelVector[0] = x;
    modelVector[1] = y;
    modelVector[2] = z;
}

void CHR_BASE::SetTargetData(const std::uint8_t* block)
{
    // The block must hold at least kTargetDataSize bytes; null keeps the old data.
    if (block)
        std::memcpy(targetData, block, kTargetDataSize);
}

void CHR_BASE::AddMaxHpBonus(int n)
{
    // Clamped as an int before it is narrowed to 16 bits: 9990 plus 20 gives 9999.
    maxHpBonus = static_cast<std::int16_t>(std::clamp(maxHpBonus + n, -9999, 9999));
}

void CHR_BASE::SetTraining(int j, int v)
{
    if (j >= 0 && j < 6)
        training[j] = std::clamp(v, 0, 9999);
}

void CHR_BASE::AddTraining(int j, int n)
{
    if (j < 0 || j >= 6)
        return;
    // Added in 64 bits so that a large n cannot overflow before the cap.
    training[j] = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(training[j]) + n, 9999));
    // Progress is given n itself, not the part that fitted: from 9990 with n 20, training ends at
    // 9999 while 20 is passed on.
    progAddCharaValue(chrId, j, n);
}

void CHR_BASE::SetStamina(int v)
{
    stamina = std::clamp(v, 0, 100);
}

void CHR_BASE::AddStamina(int n)
{
    // Gains are capped at 100 here and losses stop at 0 in ReduceStamina: 90 plus 20 gives 100, 10
    // less 20 gives 0.
    stamina = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(stamina) + n, 100));
}

void CHR_BASE::ReduceStamina(int n)
{
    stamina = static_cast<std::int32_t>(std::max<std::int64_t>(static_cast<std::int64_t>(stamina) - n, 0));
}

void CHR_BASE::SetOmoiBroken(int v)
{
    omoiBroken = v;
    // The field is kept for every kind of character, but the progress flag follows the player's
    // alone. Any value other than 1 clears the flag.
    if (kind != kChrPlayer)
        return;
    if (v == 1)
        progSetFlag(kOmoiBrokenFlag);
    else
        progClearFlag(kOmoiBrokenFlag);
}

void CHR_BASE::SetHeart(int n)
{
    // The achievement trigger is called each time the value reaches the cap, also when heart was
    // 100 already.
    if (n >= 100) {
        achTrigger24();
        heart = 100;
    } else {
        heart = static_cast<std::int16_t>(std::max(n, 0));
    }
}

// AddHeart and ReduceHeart keep the 16-bit sum or difference; n may be any
// value a script holds, so both are worked out in 64 bits first.
void CHR_BASE::AddHeart(int n)
{
    // The cut to 16 bits comes before the comparison: 90 plus 20 gives 110 and is capped at 100,
    // but 50 plus 65500 wraps to 14 and is stored as 14.
    std::int16_t sum = static_cast<std::int16_t>(static_cast<std::int64_t>(heart) + n);
    if (sum < 100) {
        heart = sum;
    } else {
        achTrigger24();
        heart = 100;
    }
}

void CHR_BASE::ReduceHeart(int n)
{
    std::int16_t difference = static_cast<std::int16_t>(static_cast<std::int64_t>(heart) - n);
    heart = difference < 0 ? std::int16_t{0} : difference;
}

std::uint64_t CHR_BASE::GetBattleValue() const
{
    return static_cast<std::uint32_t>(battleValue[0]) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(battleValue[1])) << 32;
}

void CHR_BASE::SetBattleValue(std::uint32_t lo, std::uint32_t hi)
{
    battleValue[0] = static_cast<std::int32_t>(lo);
    battleValue[1] = static_cast<std::int32_t>(hi);
}

void CHR_BASE::GetPartCell(int* x, int* y) const
{
    // The cell is the character's own cell plus the part's offset; the y out is worked out from
    // cellZ. Either out may be null.
    if (x)
        *x = cellX + partOffset[0];
    if (y)
        *y = cellZ + partOffset[1];
}

void CHR_BASE::SetPartOffset(int x, int y)
{
    partOffset[0] = x;
    partOffset[1] = y;
}

int CHR_BASE::GetStatusByte233() const
{
    return chrGetStatusRecord(chrId).byte233();
}

int CHR_BASE::GetStatusByte236() const
{
    return chrGetStatusRecord(chrId).byte236();
}

int CHR_BASE::GetAttackType() const
{
    return chrGetStatusRecord(chrId).attackType();
}

void CHR_BASE::SetTurnActive(int a)
{
    // The chain values are cleared only while turnFlag is set, and the flag is dropped with them.
    // Activating again before it is set anew therefore keeps what the chain has gathered since.
    if (a == 1 && turnFlag != 0) {
        chainCounter = 0;
        SetChainWork(0);
        turnFlag = 0;
    }
    // A character on hold regains MP on activation, before the new turn state is stored.
    if (a == 1 && hold != 0)
        RegenMpByAbility70();
    turnState = a;
}

void PC_CHR::SetTurnActive(int a)
{
    // The extra action is handled before the dash test. With dashState at 1 the activation is
    // turned down: turnState becomes 0 and the base method is skipped, so there is no chain
    // clearing and no MP gain.
    if (a == 1) {
        ::playerExtraAction();
        if (dashState == 1) {
            turnState = 0;
            return;
        }
    }
    CHR_BASE::SetTurnActive(a);
}

// ---- the player's conditions ----------------------------------------------------

bool PC_CHR::HasCondition(int n) const
{
    // The range test comes first, so the shift is never made with a negative or too large n.
    return n >= 0 && n < kConditions && (conditions >> n & 1) != 0;
}

int PC_CHR::GetConditionCount(int n) const
{
    return n >= 0 && n < kConditions ? conditionCounters[n] : 0;
}

void PC_CHR::SetCondition(int n, int count)
{
    // A condition already held is not renewed: its counter runs on and the new count is ignored.
    if (n < 0 || n >= kConditions || HasCondition(n))
        return;
    // Condition 4 replaces condition 3, which is then recorded as cured. Setting 3 does not remove
    // 4.
    if (n == 4)
        ClearCondition(3);
    conditions = static_cast<std::uint8_t>(conditions | 1u << n);
    conditionCounters[n] = static_cast<std::uint8_t>(count);
}

void PC_CHR::ClearCondition(int n)
{
    // Keeps a condition that is not held from being recorded as cured.
    if (!HasCondition(n))
        return;
    conditions = static_cast<std::uint8_t>(conditions & ~(1u << n));
    conditionCounters[n] = 0;
    runAddCuredCondition(n);
}

void PC_CHR::ClearConditions()
{
    // This is also the order in which the cures are recorded. Condition 0 is not in the list and
    // stays.
    for (int n : {3, 4, 1, 2})
        ClearCondition(n);
}

void PC_CHR::TickConditions()
{
    for (int n = 0; n < kConditions; ++n) {
        // The value before the step decides: a condition set with count 3 goes 3, 2, 1 and is
        // cleared on the third tick.
        std::uint8_t before = conditionCounters[n];
        conditionCounters[n] = static_cast<std::uint8_t>(before - 1);
        if (before == 1)
            ClearCondition(n);
    }
}

// ---- the player's equipment ---------------------------------------------------------

void PC_CHR::CopyWeapon(ItemRecord* out) const
{
    if (out)
        *out = weapon;
}

ItemRecord* PC_CHR::GetAccessory(int i)
{
    return i >= 0 && i < kAccessories ? &accessories[i] : nullptr;
}

const ItemRecord* PC_CHR::GetAccessory(int i) const
{
    return i >= 0 && i < kAccessories ? &accessories[i] : nullptr;
}

bool PC_CHR::CanUnequipAccessory(int i, ItemBox& box)
{
    ItemRecord* slot = GetAccessory(i);
    // A damaged accessory cannot be taken off; it stays in its slot.
    if (!slot || slot->IsDamaged())
        return false;
    return box.CanAdd(*slot, 1);
}

bool PC_CHR::UnequipAccessory(int i, ItemBox& box)
{
    ItemRecord* slot = GetAccessory(i);
    if (!slot || slot->IsDamaged())
        return false;
    ItemRecord copy = *slot;
    // The slot is emptied only after the box has taken the copy, so a full box does not cost the
    // player the item.
    if (box.Add(copy, false, 1)) {
        slot->Reset();
        // Tested on the copy, since the slot has just been reset.
        if (copy.id == kOmoiKeeperItem)
            omoiSavedMark = 0;
    }
    return true;
}

bool PC_CHR::CanEquipAccessory(int i, int index, ItemBox& box)
{
    const ItemRecord* slot = GetAccessory(i);
    const ItemRecord* held = box.GetItem(index);
    if (!slot || !held || held->id == 0)
        return false;
    // An empty slot takes anything; a filled one can be swapped only when its item is undamaged.
    return slot->id == 0 || !slot->IsDamaged();
}

bool PC_CHR::EquipAccessory(int i, int index, ItemBox& box)
{
    ItemRecord* slot = GetAccessory(i);
    const ItemRecord* held = box.GetItem(index);
    if (!slot || !held || held->id == 0)
        return false;
    // Copied so that the item and its id are still at hand after RemoveCount has changed the box.
    ItemRecord incoming = *held;
    if (slot->id == 0) {
        *slot = incoming;
        box.RemoveCount(index, true, 1);
        if (incoming.id == kOmoiKeeperItem)
            omoiSavedMark = 1;
        return true;
    }
    // A swap gives the old item back to the box: refused when the box could
    // not take it, even after the incoming item leaves its entry, instead of
    // losing it.
    ItemRecord old = *slot;
    // With a count of 1 the incoming item's entry comes free, so a full box can still swap; with a
    // count of 3 the entry stays and the swap is refused.
    if (!box.CanAdd(old, 1) && box.GetCount(index) != 1)
        return false;
    // Cleared for the old item before it is set for the new one, so swapping one keeper item for
    // another ends with the mark at 1.
    if (old.id == kOmoiKeeperItem)
        omoiSavedMark = 0;
    slot->Reset();
    *slot = incoming;
    if (incoming.id == kOmoiKeeperItem)
        omoiSavedMark = 1;
    // Must come before the Add below: in a full box the old item needs the entry freed here.
    box.RemoveCount(index, true, 1);
    box.Add(old, false, 1);
    return true;
}

void PC_CHR::ClearAccessories()
{
    // The items are discarded, damaged ones included; nothing goes back to a box.
    for (ItemRecord& accessory : accessories)
        if (accessory.id != 0)
            accessory.Reset();
}

void PC_CHR::GrantWeaponAbility52()
{
    // Each slot holding ability 52 grants one linked item, so two such slots give two. The storage
    // is tried first, then the bag; with no room in either, that item is not granted.
    for (int i = 0; i < ItemRecord::kAbilitySlots; ++i) {
        if (weapon.GetAbility(i, false) != 52)
            continue;
        std::uint16_t id = *getLinkedItemIdPtr(52);
        if (itemGetStorage()->CanAddById(id, 1))
            itemGetStorage()->AddById(id, true, 1);
        else if (itemGetBag()->CanAddById(id, 1))
            itemGetBag()->AddById(id, true, 1);
    }
}

void PC_CHR::PushMoveHistory(int v)
{
    // Shifted from the oldest end so that nothing is overwritten too early: 1, 2, 3 with a new 9
    // becomes 9, 1, 2.
    moveHistory[2] = moveHistory[1];
    moveHistory[1] = moveHistory[0];
    moveHistory[0] = v;
}

void PC_CHR::RecomputeStatGrade(int i)
{
    if (i < 0 || i >= 8)
        return;
    // Grades are indexed 0 to 7 while growthRow is given 1 to 8. The result is stored, so call
    // this again whenever the value behind grade i changes.
    statGrade[i] = growthRow(i + 1, GetStoredForGrade(i)).grade;
}
