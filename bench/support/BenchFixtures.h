// Files of the source tree that benchmarks read.
#pragma once

#include <cstdint>
#include <vector>

// The window tests' fixture font (gothic22.ffu); empty when it cannot be read.
std::vector<std::uint8_t> benchFixtureFont();
