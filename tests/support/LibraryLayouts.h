// The library room's and the sound test's fixture files: their layouts (every
// part the screens look up by name, at the positions their pointer areas
// use, in plain rectangles, numbers, patterns and text parts drawn from the
// town's fixture texture), the pictures they load (plain colours a picture
// of the screen tells apart) and the system texts they show.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/TiLayoutWriter.h"

namespace testsupport {

// The plans of the CG gallery's and the present dictionary's layouts (their
// texture "town", the town's fixture texture), for drawing them on a block.
TiLayoutPlan eventCgLayoutPlan();
TiLayoutPlan presentDictionaryLayoutPlan();

// GAME archive paths to container bytes.
std::map<std::string, std::vector<std::uint8_t>> libraryLayoutFiles();
// The pictures the screens load for the rows of libraryMasterRows: the
// monster pictures "vorlanth/Texture/enemy/en%02d.tid", 96 x 96, and the
// presents' "vorlanth/Texture/gacha_item/item%03d.tid", 128 x 128, a colour
// each (the help list's backgrounds are the options screen's, which the
// town's pictures show without).
std::map<std::string, std::vector<std::uint8_t>> libraryPictureFiles();
// The event CG gallery's pictures under "EVENT/STILL/PICT/" and its guide
// sheet "vorlanth/Texture/common02.tid" (2048 x 1280) are among them too.
inline constexpr const char* kCgPictureFolder = "EVENT/STILL/PICT/";
// The library's master-table rows: the sound list (13) of records 0 to 14,
// record n (from 1) BGM n named "Track n"; the monster dictionary (16) of
// twelve kinds, 12 to 23 (only kind 12 is not above the number of kinds;
// none is a player character's id), each described "<kind N>"; the present
// list (36) of kLibraryPresents (0 an empty row); the event
// CG table (37) of sixteen CGs (see the writer); the scene music table (46)
// with scene music 2 BGM 40.
std::map<int, std::vector<std::uint8_t>> libraryMasterRows();
inline constexpr std::uint16_t kLibraryPresents[5] = {101, 102, 0, 103, 104};
inline constexpr int kLibraryEnemyKinds[12] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
// The system texts the screens show (703 to 709, 752), each naming its
// number ("<707>").
std::map<int, std::string> librarySystemTexts();

} // namespace testsupport
