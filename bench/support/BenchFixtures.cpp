#include "BenchFixtures.h"

#include <fstream>
#include <iterator>
#include <string>

// VORLANTH_WINDOW_FIXTURES is defined for this file alone: the other files
// compile without the source tree's absolute path, so a clone in another
// folder reuses them from the compiler cache.
std::vector<std::uint8_t> benchFixtureFont()
{
    std::ifstream in(std::string(VORLANTH_WINDOW_FIXTURES) + "/gothic22.ffu", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
