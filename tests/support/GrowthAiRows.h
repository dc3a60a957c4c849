// Master-table rows of the growth, town-event and AI modules for tests that
// load them, each with a known record behind a zeroed one (where it has one):
//   14 training menus  2 rows, menu 1 changes stamina by kMenuStaminaChange
//   15 growth rows     2 rows, row 1 raises HP up to kHpBound by kHpGain
//   27 learning A      2 rows, row 1 teaches kSkillA
//   40 learning B      1 row, teaching kSkillB
//   34 town events     2 rows, event 1 starts request event kEventId
//   44 AI conditions   2 rows: row 0 holds with no targets, row 1 needs one
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace testsupport {

struct GrowthAiRows {
    static constexpr std::int16_t kMenuStaminaChange = -12;
    static constexpr std::uint16_t kHpBound = 500;
    static constexpr std::uint16_t kHpGain = 25;
    static constexpr std::uint16_t kSkillA = 301;
    static constexpr std::uint16_t kSkillB = 402;
    static constexpr std::uint16_t kEventId = 77;
};

// The six rows by row number, for testsupport::masterTable.
std::map<int, std::vector<std::uint8_t>> growthAiRows();

} // namespace testsupport
