#include "GameLayer/battle/ItemAbilities.h"

#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrStandIns.h"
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
    int code = effect == 3 ? 9 : effect == 6 ? 10 : effect == 5 ? 11 : 0;
    if (code == 0 || !itemHoldsAbility(item, code))
        return false;
    return mgsRandInt(0, 100) < truncatedParam(183);
}
