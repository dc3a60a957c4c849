/*
 * Changes the player's money through 64-bit sums that cannot wrap, then clamps the result to the
 * permitted range.
 */
#include "GameLayer/item/Wallet.h"

#include <algorithm>

#include "GameLayer/system/AchievementTriggers.h"

namespace {

// a + b without overflow: a sum beyond 64 bits stops at the nearer end.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum;
    // Only operands of the same sign can overflow, so the sign of b tells which end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

std::int64_t clampAmount(std::int64_t n)
{
    return std::clamp<std::int64_t>(n, 0, Wallet::kMax);
}

} // namespace

void Wallet::Add(std::int64_t n)
{
    amount_ = clampAmount(saturatingAdd(amount_, n));
    achTrigger22(static_cast<std::uint64_t>(amount_));
}

void Wallet::Subtract(std::int64_t n)
{
    // INT64_MIN has no positive counterpart, so it is replaced by the largest amount.
    amount_ = clampAmount(n == INT64_MIN ? INT64_MAX : saturatingAdd(amount_, -n));
}

void Wallet::Set(std::int64_t n)
{
    amount_ = clampAmount(n);
}

Wallet* getMoneyCounter()
{
    static Wallet wallet;
    return &wallet;
}

void walletReset()
{
    getMoneyCounter()->Set(0);
}
