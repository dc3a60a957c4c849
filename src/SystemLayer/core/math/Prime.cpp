/*
 * Tests candidates upward from n by trial division with odd divisors up to the square root.
 */
#include "SystemLayer/core/math/Prime.h"

std::uint32_t nextPrime(std::uint32_t n)
{
    if (n <= 2)
        return 2;
    // A 64-bit candidate keeps d * d from wrapping.
    for (std::uint64_t c = n;; ++c) {
        bool prime = c % 2 != 0;
        for (std::uint64_t d = 3; prime && d * d <= c; d += 2)
            prime = c % d != 0;
        if (prime)
            return static_cast<std::uint32_t>(c);
    }
}
