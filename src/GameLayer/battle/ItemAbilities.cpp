/*
 * Scans the ability slots of an item record and turns the codes found there into statistic sums,
 * yes or no answers, percentage rolls and a list of cells to strike. The plain tests share
 * itemHoldsAbility, while the bonus sum, the code 5 value and the attack cells walk the slots
 * themselves because they need more than a yes. Magnitudes are read from the tuning parameters at
 * the moment of the call and truncated, so nothing is cached between calls. Some answers draw from
 * the shared random generator, which makes the moment and number of those draws part of the
 * behaviour.
 */
#include "GameLayer/battle/ItemAbilities.h"

#include <algorithm>
#include <climits>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/item/ItemRecord.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// Sum indices.
enum : int { kMaxHp = 0, kMaxMp = 1, kAll = 2, kAtk = 3, kInt = 4, kDef = 5, kRes = 6, kSpd = 7, kCap = 8 };
constexpr int kSums = 9;

// The bonus codes: which sums a code adds to (one or two, -1 for none) and
// the tuning parameter it adds.
struct BonusCode {
    int code;
    int sumA;
    int sumB;
    int param;
};

// Each code appears once, and the lookup relies on that because it stops at the first match.
// Parameters may be shared, as codes 13 and 54 both add parameter 200. A code without a row adds
// nothing.
constexpr BonusCode kBonusCodes[] = {
    {13, kAll, -1, 200},      {14, kAll, -1, 201},      {15, kAll, -1, 202},      {16, kAll, -1, 203},
    {54, kAll, -1, 200},      {17, kMaxHp, -1, 191},    {18, kMaxHp, -1, 192},    {19, kMaxHp, -1, 193},
    {20, kMaxHp, kMaxMp, 197}, {21, kMaxHp, kMaxMp, 198}, {22, kMaxHp, kMaxMp, 199}, {23, kMaxMp, -1, 194},
    {24, kMaxMp, -1, 195},    {25, kMaxMp, -1, 196},    {26, kSpd, -1, 185},      {27, kSpd, -1, 186},
    {28, kSpd, -1, 187},      {29, kCap, -1, 185},      {30, kCap, -1, 186},      {31, kCap, -1, 187},
    {52, kSpd, kCap, 334},    {32, kAtk, -1, 185},      {33, kAtk, -1, 186},      {34, kAtk, -1, 187},
    {35, kAtk, kInt, 188},    {36, kAtk, kInt, 189},    {37, kAtk, kInt, 190},    {38, kInt, -1, 185},
    {39, kInt, -1, 186},      {40, kInt, -1, 187},      {41, kDef, -1, 185},      {42, kDef, -1, 186},
    {43, kDef, -1, 187},      {44, kDef, kRes, 188},    {45, kDef, kRes, 189},    {46, kDef, kRes, 190},
    {47, kRes, -1, 185},      {48, kRes, -1, 186},      {49, kRes, -1, 187},
};

// Truncation happens for each parameter before any adding, so two slots worth 2.5 give 4, not 5.
std::int64_t truncatedParam(int n)
{
    return truncToInt32(paramGetFloat(n));
}

} // namespace

bool itemHoldsAbility(const ItemRecord* item, int code)
{
    if (!item)
        return false;
    int counted = item->CountAbilities();
    for (int i = 0; i < counted; ++i)
        if (item->GetAbility(i, false) == code)
            return true;
    return false;
}

// Slots stack, so a code held twice adds twice. With codes 35 and 13, parameter 188 at 4 and
// parameter 200 at 2, the ATK sum holds 4 and the shared sum 2: index 3 returns 6, index 0 returns
// 2.
std::int64_t itemSumAbilityBonus(const ItemRecord* item, int index)
{
    if (!item || index < 0 || index >= kSums)
        return 0;
    std::int64_t sums[kSums] = {};
    int counted = item->CountAbilities();
    for (int i = 0; i < counted; ++i) {
        int code = item->GetAbility(i, false);
        for (const BonusCode& bonus : kBonusCodes) {
            if (bonus.code != code)
                continue;
            std::int64_t value = truncatedParam(bonus.param);
            sums[bonus.sumA] += value;
            if (bonus.sumB >= 0)
                sums[bonus.sumB] += value;
            break;
        }
    }
    return sums[index] + sums[kAll];
}

bool itemGuardsEffect(const ItemRecord* item, int effect)
{
    // 0 stands for an effect that no code guards against, and it leaves before a number is drawn.
    int code = effect == 3 ? 9 : effect == 6 ? 10 : effect == 5 ? 11 : 0;
    if (code == 0 || !itemHoldsAbility(item, code))
        return false;
    // The roll is drawn only for an item that holds the code. The comparison is strict: a
    // parameter of 30 guards on rolls 0 to 29, and a parameter of 0 never guards.
    return mgsRandInt(0, 100) < truncatedParam(183);
}

bool itemHasAttackAreaAbility(const ItemRecord* item)
{
    for (int code : {1, 2, 3, 4, 53})
        if (itemHoldsAbility(item, code))
            return true;
    return false;
}

namespace {

constexpr int kWallTerrain = 1;

// Fills the caller's array in place without owning it. The array needs room for kItemAttackCells
// entries, and only the first count_ of them have been written.
class AttackCellList {
public:
    AttackCellList(ItemAttackCell* cells) : cells_(cells) {}

    bool Listed(int x, int z) const
    {
        for (int i = 0; i < count_; ++i)
            if (cells_[i].x == x && cells_[i].z == z)
                return true;
        return false;
    }
    // Keeps the cell when something the plain attack strikes stands on it.
    void Consider(int x, int z)
    {
        // The capacity test has to come before the write below, since it is what keeps the list
        // inside the caller's array.
        if (count_ >= kItemAttackCells || Listed(x, z))
            return;
        // This lookup takes z before x, whereas the list stores x before z.
        const int occupant = dunGetCellOccupantKind(z, x);
        const bool strikes = occupant == 3 || occupant == 5 || occupant == 6 ||
                             (occupant == 2 && chrGetPlayer()->HasEffect(8));
        if (strikes)
            cells_[count_++] = ItemAttackCell{x, z};
    }
    int Count() const { return count_; }

private:
    ItemAttackCell* cells_;
    int count_ = 0;
};

} // namespace

// Without an attacker or a weapon the array stays untouched and the count is 0. Slot order
// matters, because a cell kept for an earlier slot can cut short the line of a later code 2.
void itemWeaponAttackCells(const CHR_BASE* attacker, ItemAttackCell cells[kItemAttackCells], const ItemRecord* weapon,
                           int* count)
{
    AttackCellList list(cells);
    if (attacker && weapon) {
        const int facing = dirFromAngle(attacker->facing);
        const int ux = attacker->cellX;
        const int uz = attacker->cellZ;
        auto ahead = [&](int d, int k, int* x, int* z) {
            *x = ux + dirGetDx(d) * k;
            *z = uz + dirGetDy(d) * k;
        };
        const int counted = weapon->CountAbilities();
        for (int slot = 0; slot < counted; ++slot) {
            int x = 0;
            int z = 0;
            switch (weapon->GetAbility(slot, false)) {
            case 1:
                // Adding 7 modulo 8 steps one direction back without going negative: facing 0
                // gives 0, 7 and 1.
                for (int d : {facing, (facing + 7) % 8, (facing + 1) % 8}) {
                    ahead(d, 1, &x, &z);
                    list.Consider(x, z);
                }
                break;
            case 2:
                for (int k = 1; k <= 3; ++k) {
                    ahead(facing, k, &x, &z);
                    // Both tests look at the cell before it is considered. If an earlier code 1
                    // already kept the front cell, the line ends at k = 1 and adds nothing; an
                    // empty front cell was never listed, so the line goes on.
                    if (list.Listed(x, z) || dunGetTerrainClass(z, x, 0) == kWallTerrain)
                        break;
                    list.Consider(x, z);
                    const int occupant = dunGetCellOccupantKind(z, x);
                    // Kind 2 ends the line even when Consider did not keep it, so nothing behind
                    // that character is reached.
                    if (occupant == 2 || occupant == 3 || occupant == 5 || occupant == 6)
                        break;
                }
                break;
            case 3:
            case 53:
                ahead(facing, 1, &x, &z); // the cell in front
                list.Consider(x, z);
                ahead(dirReverse(facing), 1, &x, &z);
                list.Consider(x, z);
                break;
            case 4:
                // Unlike code 2, neither walls nor occupants end this line: the second cell is
                // considered even when the first is taken.
                for (int k = 1; k <= 2; ++k) {
                    ahead(facing, k, &x, &z);
                    list.Consider(x, z);
                }
                break;
            default:
                break;
            }
        }
    }
    if (count)
        *count = list.Count();
}

bool itemHasAbility7(const ItemRecord* item)
{
    return itemHoldsAbility(item, 7);
}

bool itemHasAbility8(const ItemRecord* item)
{
    return itemHoldsAbility(item, 8);
}

// The first non-zero value is returned at once, so several slots with code 5 do not add up.
int itemAbility5Value(const ItemRecord* item)
{
    if (!item)
        return 0;
    const int counted = item->CountAbilities();
    for (int i = 0; i < counted; ++i) {
        if (item->GetAbility(i, false) != 5)
            continue;
        const int value = static_cast<int>(truncatedParam(171));
        if (value != 0)
            return value;
    }
    return 0;
}

bool itemRollAbility6(const ItemRecord* item)
{
    // Drawn before the ability test on purpose of order: inside the && below it would be skipped
    // for items without code 6, and later draws would shift.
    const int roll = mgsRandInt(0, 100);
    return itemHoldsAbility(item, 6) && roll < truncatedParam(182);
}

int itemAdjustHitChance(const ItemRecord* item, int chance)
{
    if (!itemHoldsAbility(item, 12))
        return chance;
    // The subtraction runs in 64 bits so it cannot overflow, then is limited to the int range. It
    // is not limited to a percentage: 5 lowered by 20 gives -15.
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(chance) - truncatedParam(184), INT32_MIN,
                                                     INT32_MAX));
}

float returnZeroFloat()
{
    return 0.0f;
}
