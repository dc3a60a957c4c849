// The event scenes' parts texture as both games' scenes show it: the talk
// window a parchment box with a brown rim (its text is the dark brown of
// colour 43), the speaker's name plate dark with a gold rim (its name is
// white, colour 44), the small talk window alike and the next-line cursor a
// brown arrow. The other pieces keep the plain colours of the tests' texture.
#include "SampleContent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "support/AdvSceneFixture.h"

namespace sampledata {

namespace {

constexpr std::uint32_t kClear = 0x00000000u;
constexpr std::uint32_t kParchment = 0xFFC8E4F0u; // 0xAABBGGRR
constexpr std::uint32_t kRim = 0xFF284060u;
constexpr std::uint32_t kRimLight = 0xFF5AA0C8u;
constexpr std::uint32_t kPlate = 0xFF1E2A3Cu;
constexpr std::uint32_t kGold = 0xFF50C8F0u;

// A box of the texture: its rectangle, which of its corners are rounded
// (left, right) and its rim's width.
struct Box {
    int left, top, right, bottom; // right and bottom outside
    bool roundLeft, roundRight;
    int rim;
    std::uint32_t body, outer, inner;
};

// The colour of (x, y) in the box: clear outside its rounded corners, the
// outer rim, a thin inner line, then the body. Sides without rounding are
// open: the box goes on in the next piece there.
std::uint32_t boxTexel(const Box& b, int x, int y)
{
    const int radius = b.rim * 3;
    const bool atLeft = b.roundLeft && x < b.left + radius, atRight = b.roundRight && x >= b.right - radius;
    const bool atTop = y < b.top + radius, atBottom = y >= b.bottom - radius;
    int edge = std::min(y - b.top, b.bottom - 1 - y);
    if (b.roundLeft)
        edge = std::min(edge, x - b.left);
    if (b.roundRight)
        edge = std::min(edge, b.right - 1 - x);
    if ((atLeft || atRight) && (atTop || atBottom)) {
        const int cx = atLeft ? b.left + radius : b.right - 1 - radius;
        const int cy = atTop ? b.top + radius : b.bottom - 1 - radius;
        const int dx = x - cx, dy = y - cy;
        const int distance = static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
        if (distance > radius)
            return kClear;
        edge = radius - distance;
    }
    if (edge < b.rim)
        return b.outer;
    if (edge < b.rim + b.rim / 2)
        return b.inner;
    return b.body;
}

bool inside(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

std::optional<std::uint32_t> talkParts(std::uint32_t ux, std::uint32_t uy)
{
    const int x = static_cast<int>(ux), y = static_cast<int>(uy);
    // The main talk window: its left piece (0, 630, 1908 x 780) is drawn as
    // high as the window, its right piece (0, 1430, 1908 x 623) 151 lower:
    // a box whose left half stands taller, the speaker's name plate on its
    // shoulder, and whose top steps down to the right half in a curve. The
    // rows between the pieces, which the choices' small copies of the
    // window take in, are clear.
    if (x < 1908 && y >= 626 && y < 2056) {
        if (inside(x, y, 0, 630, 1908, 1410)) {
            // The shoulder: the top edge bends down over the last 300 texels
            // to meet the right half's top.
            const int bend = std::max(0, x - 1608);
            const int top = 630 + 151 * bend * bend / (300 * 300);
            if (y < top)
                return kClear;
            return boxTexel({0, top, 1908, 1405, true, false, 16, kParchment, kRim, kRimLight}, x, y);
        }
        if (inside(x, y, 0, 1430, 1908, 2053))
            return boxTexel({0, 1430, 1908, 2053, false, true, 16, kParchment, kRim, kRimLight}, x, y);
        return kClear;
    }
    // The next-line cursor (1928, 628, 148 x 224): an arrow pointing down.
    if (inside(x, y, 1928, 628, 2076, 852)) {
        const int cx = 2002, top = 700, tip = 800;
        const int half = (tip - y) * 54 / (tip - top);
        if (y >= top && y < tip && std::abs(x - cx) <= half)
            return std::abs(x - cx) > half - 8 || y < top + 8 ? kRim : kRimLight;
        return kClear;
    }
    // The name plate: caps of 230 at 230 and 564, its middle at 464 - 564,
    // 165 rows high.
    if (inside(x, y, 230, 0, 794, 165)) {
        if (x < 460)
            return boxTexel({230, 0, 460, 165, true, false, 10, kPlate, kGold, kPlate}, x, y);
        if (x >= 564)
            return boxTexel({564, 0, 794, 165, false, true, 10, kPlate, kGold, kPlate}, x, y);
        if (x >= 464)
            return boxTexel({464, 0, 564, 165, false, false, 10, kPlate, kGold, kPlate}, x, y);
        return kClear;
    }
    // The small talk window: left piece (34, 158, 478 x 195), right piece
    // (35, 355, 475 x 195), side by side on the screen.
    if (inside(x, y, 34, 158, 512, 353))
        return boxTexel({34, 158, 512, 353, true, false, 8, kParchment, kRim, kRimLight}, x, y);
    if (inside(x, y, 35, 355, 510, 550))
        return boxTexel({35, 355, 510, 550, false, true, 8, kParchment, kRim, kRimLight}, x, y);
    return std::nullopt;
}

} // namespace

void addTalkWindow(ArchiveFiles& game)
{
    const testsupport::AdvSceneFile parts = testsupport::advPartsAtlas(talkParts);
    game[parts.path] = parts.data;
}

} // namespace sampledata
