// The player's money: one amount kept within 0..9,999,999 after every change.
// There is one wallet for the whole program, made with amount 0 on first use.
#pragma once

#include <cstdint>

class Wallet {
public:
    static constexpr std::int64_t kMax = 9999999;

    std::int64_t GetAmount() const { return amount_; }
    // amount + n, clamped; then the achievement check of the amount held.
    void Add(std::int64_t n);
    // amount - n, clamped.
    void Subtract(std::int64_t n);
    // n, clamped.
    void Set(std::int64_t n);

private:
    std::int64_t amount_ = 0;
};

Wallet* getMoneyCounter();
// Amount 0 (part of the game's full reset).
void walletReset();
