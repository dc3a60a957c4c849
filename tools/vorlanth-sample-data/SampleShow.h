// What the sample's show animations share: a framed plate with an emblem,
// a title and a line, laid over the game by an animation package of its own
// (the day's training, the town's rest, work, talks, daybreak, capsule
// draws and the traveller's reactions to presents), and the small drawing and
// packing helpers under it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/KvdWriter.h"
#include "support/PixelCanvas.h"
#include "support/TextureText.h"
#include "support/TiLayoutWriter.h"

namespace sampledata::show {

// The animation's flag that lets its screen's next step come.
constexpr std::int32_t kNextFlag = 1;
// The animation's flag that tells its screen it has finished.
constexpr std::int32_t kFinishedFlag = 3;
// The records hold their last keys this long: the screen releases them.
constexpr std::int32_t kHold = 3600;
// The rows the words are drawn in, in the textures.
constexpr int kWordHeight = 26;

constexpr std::uint32_t kPlateColour = testsupport::rgb(28, 36, 62), kRimColour = testsupport::rgb(230, 190, 80),
                        kTitleColour = testsupport::rgb(250, 215, 100), kLineColour = testsupport::rgb(235, 232, 222),
                        kNightColour = testsupport::rgb(8, 10, 18);

// A thick line from (x0, y0) to (x1, y1).
void stroke(testsupport::Canvas& c, float x0, float y0, float x1, float y1, int half, std::uint32_t colour);

// An image of the texture's (u, v, w, h) drawn at (x, y) at the size given.
testsupport::TiImagePlan cut(int u, int v, int w, int h, float x, float y, float width, float height);

// An animation package: the animation NAME.kvd, its layout fx/NAME.til and
// the layout's texture fx/NAME.tid.
std::vector<std::uint8_t> package(const std::string& name, const std::vector<std::uint8_t>& animation,
                                  const testsupport::TiLayoutPlan& layout, const std::vector<std::uint8_t>& texture);

// A plate about the animation's origin (the middle of the screen, or where
// the screen places the animation). Its emblem, 128 x 128 texels drawn on
// the plate's colour, stands at its left; the title (three times the font's
// size for a plate 340 high) and the line (twice) to the right of it. All of
// it scales with the plate's height.
struct Plate {
    std::string name; // the package's files
    std::string title, line;
    std::function<void(testsupport::Canvas&)> emblem;
    float left = -550, top = -270, width = 1100, height = 340;
    // The words' own scale for a small plate (the title is three times it,
    // the line twice, the two stood in the plate's middle); 0: they scale
    // with the plate.
    float wordScale = 0;
    // A dark that fills the screen under the plate (a second layer over a
    // screen's own black, which alone lets a trace through: a quad drawn at
    // full alpha covers 254 parts in 255).
    bool dark = true;
    std::uint32_t rimColour = kRimColour, titleColour = kTitleColour;
    // The plate's record's run order (the emblem's is one more): a plate
    // that comes later in its layer is drawn over the ones before it.
    std::int32_t runOrder = 0;
};

// How the plate plays: both its records follow the alpha keys (none: they
// fade in over a fifth of a second and stand); the plate's record and the
// emblem's follow their position keys (offsets; none: they stand), and the
// flags listed are set to 1 at their frames.
struct PlateTiming {
    std::vector<testsupport::KvdKey> plateMoves, emblemMoves;
    std::vector<std::pair<std::int32_t, std::int32_t>> flags; // (frame, flag), in time order
    std::vector<testsupport::KvdKey> fades;
};

std::vector<std::uint8_t> platePackage(const Plate& plate, const PlateTiming& timing, const testsupport::FfuFont& face);

} // namespace sampledata::show
