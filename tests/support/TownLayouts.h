// The town's fixture files: its layouts and the information popups' (every
// part their screens look up by name, plain rectangles, numbers and patterns
// drawn from one small texture carried in each container, texts as text
// parts), the KV animations of its activities (each sets its finished flag
// after a number of frames; the gacha's base animation its flag 1 too), its
// pictures, and the system texts its screens show. The town tests and the
// sample data use them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/PartTreeLayout.h"
#include "support/TiLayoutWriter.h"

namespace testsupport {

using ArchiveFiles = std::map<std::string, std::vector<std::uint8_t>>;

// GAME archive paths to container bytes: "main_menu.CL3", the fever screen's
// four layouts, "senjin.CL3", "traning_result.CL3" and the gacha's three
// popups.
ArchiveFiles townLayoutFiles();
// The same, with words on the icons of the main menu and of the system,
// training, rest and character lists:
// each icon's picture is its entry's name drawn with the .ffu font (the
// sample data's, so that a player reads them), over a dark shade of the
// icon's colour with a border of it. An unreadable font leaves them blank.
ArchiveFiles townLayoutFilesWithWords(const std::vector<std::uint8_t>& font);
// The same with a main menu of the caller's: its plan (whose texture 0 is
// "town") and the texture bound to that name.
ArchiveFiles townLayoutFilesWithWords(const std::vector<std::uint8_t>& font, TiLayoutPlan plan,
                                      const std::vector<std::uint8_t>& texture);
// The information popups: the item, accessory, companion and both skill layouts.
ArchiveFiles infoPopupLayoutFiles();
// Every KV package the town's activities and the training result load, for
// player characters 1 to 11: each sets its global flag 3 `frames` frames
// after it starts.
ArchiveFiles townAnimationFiles(std::int32_t frames);
// The background, the player pictures (characters 1 to 10, 128 x 256), the
// gacha's prize pictures of items 1 to 9 (124 x 139) and the valley hut's
// background: plain colours that a picture of the town
// tells apart.
ArchiveFiles townTextureFiles();
// System texts the town's screens show, each naming its number ("<591 %s %s
// %s>" for a text with arguments) so that tests and pictures show which text
// was taken and with what.
std::map<int, std::string> townSystemTexts();

// The main menu's layout plan on its own (benchmarks build it on a block),
// and its top-level parts as a tree, drawn with the builder.
TiLayoutPlan townMainMenuLayoutPlan();
std::vector<HudNode> townMainMenuParts(HudLayoutBuilder& b);

// The texture every fixture layout of the town draws from: digit k at
// (16k, 0), 16 x 32; colour cell c at (16c, 64), 16 x 16.
std::vector<std::uint8_t> townFixtureTexture();

} // namespace testsupport
