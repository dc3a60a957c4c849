// Prime sizes for open-addressing tables.
#pragma once

#include <cstdint>

// The smallest prime not below n; 2 for n up to 2.
std::uint32_t nextPrime(std::uint32_t n);
