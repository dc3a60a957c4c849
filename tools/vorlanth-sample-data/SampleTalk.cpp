// The event scenes' parts texture as both games' scenes show it: the talk
// window a parchment box with a brown rim (its text is the dark brown of
// colour 43), the speaker's name plate dark with a gold rim (its name is
// white, colour 44) and the next-line cursor a brown arrow. The mode marks
// say "Skip", "Auto" and "Hidden" on dark plates with a gold rim; the
// choices' bars are dark with a gold rim, the cursor's bar lighter. The
// backlog's rows are dark panels with a gold rim and a line under the
// speaker's name, its title plate says "Backlog", its back button is a tab
// in the screen's corner saying "Back" and its voice button "Replay", the
// buttons with a lighter pressed face.
//
// The card game's shops cut their talk band and name tag from the same
// texture, at texels that the backlog's pieces take too (and that the small
// talk window, the one a scene can set at the top of the screen, would take:
// the sample's scenes speak in the main talk window only, so it has no
// texels here). So the pieces are drawn to serve both: the name tag is the
// foot of the backlog's row panel, boxed by a gold line across the panel and
// a short one near its right end; the talk band is a dark strip, a gold line
// and parchment, which the back button's faces hold at those texels (the
// dark body of its face, the gold top and parchment of its pressed face).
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
// The backlog's rows: a dark blue panel from row kRowTop to kRowBottom of
// their 608; the card shops' name tag is its foot, from kTagTop down.
constexpr std::uint32_t kRowPanel = 0xFF402816u;
constexpr int kRowTop = 40, kTagTop = 448, kRowBottom = 512;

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

// Words straight on a piece (the back button's tab): their colour over the
// piece's texel by their coverage.
struct Words {
    Stamp stamp;
    std::uint32_t colour;
};

std::vector<Words>& tabWords()
{
    static std::vector<Words> list;
    return list;
}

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

// The backlog's row panel: its caps (8 and 124, 104 wide) and its middle
// (116, 8 wide), 608 rows high, are one box rounded at both ends over rows
// kRowTop-kRowBottom: the speaker's name stands in its top rows over a gold
// line, the line's text under it. Its foot holds the card shops' name tag
// (1, 448, 160 x 64: caps 1-107 and 125-160, its middle 107-125): the
// panel's left rim and bottom rim, a gold line across the panel at the
// tag's top and a short one at its right end box it in.
std::uint32_t rowPanelTexel(int x, int y)
{
    if (!inside(x, y, 8, kRowTop, 228, kRowBottom))
        return kClear;
    const std::uint32_t texel =
        boxTexel({8, kRowTop, 228, kRowBottom, true, true, 8, kRowPanel, kGold, kRowPanel}, x, y);
    if (texel != kRowPanel)
        return texel;
    const bool nameLine = y >= kRowTop + 136 && y < kRowTop + 140 && x >= 30 && x < 206;
    const bool tagTop = y >= kTagTop && y < kTagTop + 8;
    const bool tagEnd = y >= kTagTop && x >= 152 && x < 160;
    return nameLine || tagTop || tagEnd ? kGold : kRowPanel;
}

// The card shops' talk band (324, 336 to 512, 512): its columns are all
// alike (the band stretches and mirrors them across the screen), a dark
// strip over a gold line over parchment.
std::uint32_t talkBandTexel(int y)
{
    if (y < 396)
        return kPlate;
    return y < 412 ? kGold : kParchment;
}

// The backlog's back button: a tab in the screen's bottom left corner
// (rounded at its top right, open to the screen's edges), dark with a gold
// rim (232, 176, 620 x 220), and pressed parchment with a gold rim (232,
// 400); the talk band's texels lie inside both faces.
std::uint32_t backTabTexel(int x, int y)
{
    if (inside(x, y, 324, 336, 512, 512))
        return talkBandTexel(y);
    const bool pressed = y >= 400;
    const int top = pressed ? 400 : 176;
    const std::uint32_t body = pressed ? kParchment : kPlate;
    std::uint32_t texel = boxTexel({200, top, 852, top + 420, false, true, 12, body, kGold, body}, x, y);
    if (texel != kClear)
        for (const Words& w : tabWords())
            texel = mix(texel, w.colour, w.stamp.cover(x, y));
    return texel;
}

// A choice's bar: its left cap (2072, 408 or 520 wide, the middle's
// texels 2520-2544 inside it) and its right cap (2840, 520 wide), each as
// high as the bar's rows (16-260 and, for the cursor's taller bar, 284-556).
std::optional<std::uint32_t> choiceBarTexel(int x, int y)
{
    const bool cursor = y >= 284;
    const int top = cursor ? 284 : 16, bottom = cursor ? 556 : 260;
    if (y < top || y >= bottom)
        return std::nullopt;
    const std::uint32_t body = cursor ? kPlatePressed : kPlate;
    if (x >= 2072 && x < 2592)
        return boxTexel({2072, top, 2592, bottom, true, false, cursor ? 12 : 8, body, kGold, body}, x, y);
    if (x >= 2840 && x < 3360)
        return boxTexel({2840, top, 3360, bottom, false, true, cursor ? 12 : 8, body, kGold, body}, x, y);
    return std::nullopt;
}

std::optional<std::uint32_t> talkParts(std::uint32_t ux, std::uint32_t uy)
{
    const int x = static_cast<int>(ux), y = static_cast<int>(uy);
    if (const std::optional<std::uint32_t> plate = plateTexel(x, y))
        return plate;
    if (inside(x, y, 1500, 4, 2012, 452) || inside(x, y, 2092, 588, 2876, 892))
        return kClear; // around the voice button's faces and the backlog's title
    if (x >= 2072 && y < 588)
        if (const std::optional<std::uint32_t> bar = choiceBarTexel(x, y))
            return bar;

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
    if (inside(x, y, 0, 0, 228, 626))
        return rowPanelTexel(x, y);
    if (inside(x, y, 232, 176, 852, 620))
        return backTabTexel(x, y);
    if (inside(x, y, 0, 0, 860, 626))
        return kClear;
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
    // The backlog's title plate, drawn at the screen's top left corner: the
    // plate stands clear of the screen's edges, and of the voice buttons of
    // rows scrolled up under it, inside its piece (2092, 588, 784 x 304).
    plate("Backlog", 2092 + 48, 588 + 56, 560, 200, 130, false);
    // The back button's words: on its face above the talk band's texels
    // (from row 336), on its pressed face below them (to row 512), so that
    // the pressed words sink.
    tabWords().clear();
    tabWords().push_back({Stamp(face, "Back", 232, 196, 852, 336, 110), kWordsWhite});
    tabWords().push_back({Stamp(face, "Back", 232, 512, 852, 612, 96), kRim});
    // The voice button: its face in the top 150 rows of its piece (1500, 4,
    // 512 x 292), whose lower rows the pressed piece (1500, 160) shares;
    // the pressed face lies in the pressed piece's own lower rows.
    plate("Replay", 1500, 4, 512, 150, 110, false);
    plate("Replay", 1500, 300, 512, 150, 110, true);
    const testsupport::AdvSceneFile parts = testsupport::advPartsAtlas(talkParts, 3360);
    game[parts.path] = parts.data;
}

} // namespace sampledata
