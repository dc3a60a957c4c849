// The event scenes' parts texture as both games' scenes show it: the talk
// window a parchment box with a brown rim (its text is the dark brown of
// colour 43), the speaker's name plate dark with a gold rim (its name is
// white, colour 44), the small talk window alike and the next-line cursor a
// brown arrow. The mode marks say "Skip", "Auto" and "Hidden" on dark
// plates with a gold rim; the backlog's title plate says "Backlog" and its
// voice button "Replay", with a lighter pressed face.
#include "SampleContent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <string>
#include <vector>

#include "support/AdvSceneFixture.h"
#include "support/TextureText.h"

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

// Words of the font blown up to a height, centred in a box: their coverage
// at a texel, read between the font's pixels.
class Stamp {
public:
    Stamp(const testsupport::FfuFont& face, const std::string& text, int left, int top, int right, int bottom,
          float height)
        : width_(face.width(text) + 2), height_(face.cellHeight() + 2),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0)
    {
        face.draw(text, pixels_, width_, 1, 1, 0x00FFFFFFu);
        scale_ = height / static_cast<float>(height_);
        x0_ = static_cast<float>(left + right) / 2.0f - scale_ * static_cast<float>(width_) / 2.0f;
        y0_ = static_cast<float>(top + bottom) / 2.0f - scale_ * static_cast<float>(height_) / 2.0f;
    }

    float cover(int x, int y) const
    {
        const float fx = (static_cast<float>(x) + 0.5f - x0_) / scale_ - 0.5f;
        const float fy = (static_cast<float>(y) + 0.5f - y0_) / scale_ - 0.5f;
        const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        const float ax = fx - static_cast<float>(ix), ay = fy - static_cast<float>(iy);
        return (at(ix, iy) * (1 - ax) + at(ix + 1, iy) * ax) * (1 - ay) +
               (at(ix, iy + 1) * (1 - ax) + at(ix + 1, iy + 1) * ax) * ay;
    }

private:
    float at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return 0.0f;
        return static_cast<float>(pixels_[static_cast<std::size_t>(y) * width_ + x] & 0xFF) / 255.0f;
    }
    int width_, height_;
    std::vector<std::uint32_t> pixels_;
    float scale_ = 1, x0_ = 0, y0_ = 0;
};

std::uint32_t mix(std::uint32_t under, std::uint32_t over, float k)
{
    std::uint32_t out = under & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float a = static_cast<float>((under >> shift) & 0xFF), b = static_cast<float>((over >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(std::clamp(a + (b - a) * k, 0.0f, 255.0f)) << shift;
    }
    return out;
}

// A plate with words: a rounded dark box with a gold rim (lighter when
// pressed), the words in its middle.
struct Plate {
    int left, top, right, bottom; // the box, right and bottom outside
    Stamp words;
    bool pressed;
};

std::vector<Plate>& plates()
{
    static std::vector<Plate> list;
    return list;
}

constexpr std::uint32_t kPlatePressed = 0xFF3C5470u;
constexpr std::uint32_t kWordsWhite = 0xFFF0F4F8u;

std::optional<std::uint32_t> plateTexel(int x, int y)
{
    for (const Plate& p : plates()) {
        if (!inside(x, y, p.left, p.top, p.right, p.bottom))
            continue;
        const std::uint32_t base =
            boxTexel({p.left, p.top, p.right, p.bottom, true, true, 10, p.pressed ? kPlatePressed : kPlate, kGold,
                      p.pressed ? kPlatePressed : kPlate},
                     x, y);
        if (base == kClear)
            return kClear;
        return mix(base, p.pressed ? kGold : kWordsWhite, p.words.cover(x, y));
    }
    return std::nullopt;
}

std::optional<std::uint32_t> talkParts(std::uint32_t ux, std::uint32_t uy)
{
    const int x = static_cast<int>(ux), y = static_cast<int>(uy);
    if (const std::optional<std::uint32_t> plate = plateTexel(x, y))
        return plate;
    if (inside(x, y, 1500, 4, 2012, 452))
        return kClear; // around the voice button's faces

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

void addTalkWindow(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    const testsupport::FfuFont face(font);
    auto plate = [&](const char* text, int left, int top, int width, int height, float wordHeight, bool pressed) {
        plates().push_back({left, top, left + width, top + height,
                            Stamp(face, text, left, top, left + width, top + height, wordHeight), pressed});
    };
    plates().clear();
    // The mode marks (their pieces as the scene cuts them).
    plate("Skip", 860, 4, 623, 220, 150, false);
    plate("Auto", 860, 228, 623, 220, 150, false);
    plate("Hidden", 1930, 900, 625, 220, 150, false);
    // The backlog's title plate. (Its rows' panel and its back button take
    // texels that the small talk window's pieces take too, and keep the
    // pieces' picture.)
    plate("Backlog", 2092, 588, 784, 304, 190, false);
    plates().back().words = Stamp(face, "Backlog", 2092, 630, 2092 + 784, 892, 150); // clear of the screen's top edge
    // The voice button: its face in the top 150 rows of its piece (1500, 4,
    // 512 x 292), whose lower rows the pressed piece (1500, 160) shares;
    // the pressed face lies in the pressed piece's own lower rows.
    plate("Replay", 1500, 4, 512, 150, 110, false);
    plate("Replay", 1500, 300, 512, 150, 110, true);
    const testsupport::AdvSceneFile parts = testsupport::advPartsAtlas(talkParts);
    game[parts.path] = parts.data;
}

} // namespace sampledata
