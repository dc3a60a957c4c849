// The character screens' fixture layouts: the status screen ("status.CL3"),
// the training screen ("parameter.CL3"), the blacksmith ("composition.CL3"),
// the boss information ("vorlanth_Info.CL3"), the shop ("shop.CL3"), the
// item box ("itemset.CL3"), the dungeon's battle item set
// ("itemset_battle.CL3"), the equipment setting ("acc_set.CL3") and the
// companion setting ("devilset.CL3"), each with every part its screen looks
// up by name, in plain rectangles, numbers, patterns and text parts drawn
// from the town's fixture texture. The town's tests, the run driver and the
// sample data use them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/TiLayoutWriter.h"

namespace testsupport {

// GAME archive paths to container bytes.
std::map<std::string, std::vector<std::uint8_t>> characterScreenLayoutFiles();
// The training screen's layout ("parameter.CL3") as a plan (the benchmark).
TiLayoutPlan trainingLayoutPlan();
// The system texts these screens show, each naming its number ("<547 %s %s
// %s>" for a text with arguments).
std::map<int, std::string> characterScreenTexts();

} // namespace testsupport
