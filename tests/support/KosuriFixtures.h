// Fixtures of the scratch game: paletted hit maps, the two scratch layouts,
// a card's scratch picture (an MA file of seven layers over a texture, in a
// CL3 package), the 31 effect files and the files a booted game needs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// An 8-bit paletted TID hit map: `indices` (width x height, rows from the
// top) into `palette` (R, G, B, A each).
std::vector<std::uint8_t> kosuriHitMap(std::uint32_t width, std::uint32_t height,
                                       const std::vector<std::uint8_t>& indices,
                                       const std::vector<std::array<std::uint8_t, 4>>& palette);

// The quarters hit map: a 16 x 16 map whose top-left, top-right, bottom-left
// and bottom-right quarters are regions 1, 2, 3 and 4, with a clear (alpha 0)
// row at the bottom.
std::vector<std::uint8_t> kosuriQuartersHitMap();

// Buttons of the scratch layouts (layout units, x, y, width, height; drawn
// turned a quarter turn): "Zoom1" to "Zoom4" one over another, "Hide" and
// "cancel".
extern const float kKosuriZoomRects[4][4];
extern const float kKosuriHideRect[4];
extern const float kKosuriCancelRect[4];

// "/TI_GUI/KosuriPlay.cl3" and "/TI_GUI/KosuriInfinity.cl3": "gauge", "Time",
// the zoom buttons, "Hide" and "cancel".
std::vector<std::uint8_t> kosuriLayout(bool free);

// The MA file of the scratch picture: seven layers over the whole card
// (1632 x 2285 units), texture entry 0 of 64 x 64.
std::vector<std::uint8_t> kosuriPictureMa();
// "/MonsterMA/%s.CL3": that MA picture of seven layers over the whole card
// (1632 x 2285 units) on a 64 x 64 texture of four coloured quarters.
std::vector<std::uint8_t> kosuriPicturePackage();

// The effect table's 31 paths (archive paths without the leading slash),
// each an effect that starts, plays a frame and stops.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> kosuriEffectFiles();

} // namespace testsupport
