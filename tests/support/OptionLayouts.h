// The settings screens' fixture layouts: the options screen ("option2.CL3")
// and the add-on list ("add_on.CL3"), with every part their screens look up
// by name, in plain rectangles, patterns, gauges and text parts drawn from the
// town's fixture texture, placed where the screens' pointer zones lie. The
// options layout's animation n shows tab n's group alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/TiLayoutWriter.h"

namespace testsupport {

// GAME archive paths to container bytes.
std::map<std::string, std::vector<std::uint8_t>> optionLayoutFiles();
// The options screen's layout plan on its own (benchmarks build it on a block).
TiLayoutPlan optionLayoutPlan();
// The system texts the two screens show, each naming its number ("<127>").
std::map<int, std::string> optionSystemTexts();

} // namespace testsupport
