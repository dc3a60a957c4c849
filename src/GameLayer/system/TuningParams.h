// Tuning parameters: up to 1000 numbered floats from the master table that
// nearly every game subsystem reads by number (costs, chances, caps, rates).
#pragma once

#include <cstdint>

inline constexpr int kParamCapacity = 1000;

// Value i; 0.0 for a number outside 0..999 and for one the table did not fill.
float paramGetFloat(int i);

// Master-table handler of the parameter sub-file: its 32-bit floats become
// the table (the count is length / 4). False for a length of 0 or one that
// is not a multiple of 4; the old values then stay. A sub-file of more than
// 1000 values keeps the first 1000 and is reported.
bool paramLoadTable(const void* data, std::int32_t length);

// The number of values the last accepted sub-file gave (at most 1000).
int paramGetCount();
