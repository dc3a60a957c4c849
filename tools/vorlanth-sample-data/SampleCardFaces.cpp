// The card layer's common pictures in the sample: the card parts sheet that
// every card face is built from (frames by aura colour, stat plates, digit
// strips, race plates, type orbs, range marks, the pulse frame), the card
// backs, the two shine pairs, the default background of the card screens,
// the deck screen's sheet with its buttons, plates and headers in words, the
// duel's two sheets (buttons, panels, the result's plates, digits), and
// the starter cards' pictures with their names in the strip beside the
// picture. Our own shapes and colours throughout.
#include "SampleContent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/PixelCanvas.h"
#include "support/TextureText.h"
#include "support/TidWriter.h"

namespace sampledata {

namespace {

using testsupport::Canvas;
using testsupport::FfuFont;
using testsupport::rgb;

constexpr std::uint32_t kClear = 0x00000000u;
constexpr std::uint32_t kInk = rgb(20, 16, 12);
constexpr std::uint32_t kWhite = rgb(250, 248, 240);
constexpr std::uint32_t kGold = Canvas::kGold;
constexpr std::uint32_t kPanel = Canvas::kPanel;

// The colours of auras 1-4: green, red, blue, yellow.
constexpr std::uint32_t kAuras[4] = {rgb(70, 170, 80), rgb(210, 70, 55), rgb(70, 120, 220), rgb(225, 195, 60)};

std::uint32_t withAlpha(std::uint32_t colour, std::uint8_t alpha)
{
    return (colour & 0x00FFFFFFu) | (std::uint32_t{alpha} << 24);
}

std::uint32_t shaded(std::uint32_t colour, float k)
{
    std::uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = static_cast<float>((colour >> shift) & 0xFF) * k;
        out |= static_cast<std::uint32_t>(std::clamp(c, 0.0f, 255.0f)) << shift;
    }
    return out;
}

// A coverage mask, 0 to 1 a pixel.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> cover;
    float at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : cover[static_cast<std::size_t>(y) * width + x];
    }
};

// The words as the font draws them, one pixel of room around.
Mask wordsMask(const FfuFont& face, const std::string& text)
{
    const int w = face.width(text) + 2, h = face.cellHeight() + 2;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
    face.draw(text, pixels, w, 1, 1, 0x00FFFFFFu);
    Mask m{w, h, std::vector<float>(pixels.size())};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        m.cover[i] = static_cast<float>(pixels[i] & 0xFF) / 255.0f;
    return m;
}

// The mask at k times its size, each pixel the mean of the source under it.
Mask scaledMask(const Mask& source, float k)
{
    Mask m;
    m.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(source.width) * k)));
    m.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(source.height) * k)));
    m.cover.assign(static_cast<std::size_t>(m.width) * m.height, 0.0f);
    constexpr int kSamples = 4;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float sum = 0.0f;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) / k;
                    const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) / k;
                    sum += source.at(static_cast<int>(u), static_cast<int>(v));
                }
            m.cover[static_cast<std::size_t>(y) * m.width + x] = sum / (kSamples * kSamples);
        }
    return m;
}

// Turned a quarter clockwise: the words read from top to bottom.
Mask turnedMask(const Mask& source)
{
    Mask m{source.height, source.width, std::vector<float>(source.cover.size())};
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            m.cover[static_cast<std::size_t>(x) * m.width + (source.height - 1 - y)] = source.at(x, y);
    return m;
}

// Paints the colour over the canvas through the mask at (left, top),
// alpha included, so that words show on clear pixels too.
void paint(Canvas& c, const Mask& m, int left, int top, std::uint32_t colour)
{
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const int px = left + x, py = top + y;
            const float a = m.at(x, y);
            if (a <= 0.0f || px < 0 || py < 0 || px >= c.width || py >= c.height)
                continue;
            std::uint32_t& under = c.pixels[static_cast<std::size_t>(py) * c.width + px];
            std::uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const float o = static_cast<float>((colour >> shift) & 0xFF), u = static_cast<float>((under >> shift) & 0xFF);
                const float ua = static_cast<float>(under >> 24) / 255.0f;
                // Over a clear pixel the colour stands alone.
                const float mixed = ua > 0.0f ? o * a + u * (1.0f - a) : o;
                out |= static_cast<std::uint32_t>(std::clamp(mixed, 0.0f, 255.0f)) << shift;
            }
            const float alpha = a + static_cast<float>(under >> 24) / 255.0f * (1.0f - a);
            out |= static_cast<std::uint32_t>(std::clamp(alpha * 255.0f, 0.0f, 255.0f)) << 24;
            under = out;
        }
}

// The mask grown by one pixel: the outline that keeps words readable on
// any ground.
Mask outlineOf(const Mask& m)
{
    Mask o{m.width + 2, m.height + 2, std::vector<float>(static_cast<std::size_t>(m.width + 2) * (m.height + 2))};
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            float best = 0.0f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    best = std::max(best, m.at(x - 1 + dx, y - 1 + dy));
            o.cover[static_cast<std::size_t>(y) * o.width + x] = std::min(1.0f, best * 1.5f);
        }
    return o;
}

// Words fitted into the rectangle (at most `largest` times the font's size),
// centred, with an outline when one is given (its alpha 0 for none).
void label(Canvas& c, const FfuFont& face, const std::string& text, int left, int top, int right, int bottom,
           std::uint32_t colour, std::uint32_t outline = 0, float largest = 1.0f)
{
    const Mask native = wordsMask(face, text);
    const float room = outline >> 24 ? 2.0f : 0.0f;
    const float k = std::min({largest, (static_cast<float>(right - left) - room) / static_cast<float>(native.width),
                              (static_cast<float>(bottom - top) - room) / static_cast<float>(native.height)});
    const Mask m = k == 1.0f ? native : scaledMask(native, k);
    const int x = left + (right - left - m.width) / 2, y = top + (bottom - top - m.height) / 2;
    if (outline >> 24)
        paint(c, outlineOf(m), x - 1, y - 1, outline);
    paint(c, m, x, y, colour);
}

// A rounded panel: the rectangle less its corners' outside.
void roundedRect(Canvas& c, int left, int top, int right, int bottom, int radius, std::uint32_t colour)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const int cx = std::clamp(x, left + radius, right - 1 - radius);
            const int cy = std::clamp(y, top + radius, bottom - 1 - radius);
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= 0 && y >= 0 && x < c.width &&
                y < c.height)
                c.pixels[static_cast<std::size_t>(y) * c.width + x] = colour;
        }
}

// A plate: a rounded rim and a darker middle.
void plate(Canvas& c, int left, int top, int right, int bottom, std::uint32_t rim, std::uint32_t middle)
{
    const int radius = std::min(right - left, bottom - top) / 4;
    roundedRect(c, left, top, right, bottom, radius, rim);
    roundedRect(c, left + 2, top + 2, right - 2, bottom - 2, std::max(0, radius - 2), middle);
}

// ---- the card parts sheet ----

// A digit for a figure on a card: the glyph's ink alone (the font's cell
// holds rows above and below it), its strokes thickened by a pixel so that
// they keep their weight when the digit is made small, scaled to fill the
// cell but for a pixel of ink ring around it.
Mask digitMask(const FfuFont& face, int digit, int cell)
{
    const Mask native = wordsMask(face, std::to_string(digit));
    int left = native.width, top = native.height, right = -1, bottom = -1;
    for (int y = 0; y < native.height; ++y)
        for (int x = 0; x < native.width; ++x)
            if (native.at(x, y) > 0.0f) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < left)
        return native;
    Mask bold{right - left + 2, bottom - top + 1, {}};
    bold.cover.resize(static_cast<std::size_t>(bold.width) * bold.height);
    for (int y = 0; y < bold.height; ++y)
        for (int x = 0; x < bold.width; ++x)
            bold.cover[static_cast<std::size_t>(y) * bold.width + x] =
                std::max(native.at(left + x, top + y), native.at(left + x - 1, top + y));
    const float room = static_cast<float>(cell) - 3.0f;
    const float k = std::min(room / static_cast<float>(bold.height), room / static_cast<float>(bold.width));
    return scaledMask(bold, k);
}

// One strip of the digits 0-9 (cells 0-9 of a number strip; the signs
// after them are not drawn, their places belong to other cells here): each
// digit centred in its cell over a one-pixel ring of ink, so that it reads
// on any ground as one figure (the font's outline at a third of its size
// had stood beside the strokes like a second digit).
void digitStrip(Canvas& c, const FfuFont& face, int u, int v, int cell, std::uint32_t colour)
{
    for (int d = 0; d < 10; ++d) {
        const Mask m = digitMask(face, d, cell);
        Mask ring{m.width + 2, m.height + 2, {}};
        ring.cover.resize(static_cast<std::size_t>(ring.width) * ring.height);
        for (int y = 0; y < ring.height; ++y)
            for (int x = 0; x < ring.width; ++x) {
                float best = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        best = std::max(best, m.at(x - 1 + dx, y - 1 + dy));
                ring.cover[static_cast<std::size_t>(y) * ring.width + x] = best;
            }
        const int x = u + d * cell + (cell - m.width) / 2, y = v + (cell - m.height) / 2;
        paint(c, ring, x - 1, y - 1, withAlpha(kInk, 255));
        paint(c, m, x, y, colour);
    }
}

// A card's frame at (u, v) of size w x h in the aura's colour: a rim, a top
// band for the cost gem, the race plate and the type orb, a bottom band with
// the Atk, HP and Int plates, and the picture's window clear. k is the
// frame's scale (1 for medium and small faces, 2 for big ones).
void cardFrame(Canvas& c, int u, int v, int k, std::uint32_t aura)
{
    const int w = 128 * k, h = 179 * k;
    const std::uint32_t dark = shaded(aura, 0.45f), light = shaded(aura, 1.25f);
    c.rect(u, v, u + w, v + h, dark);
    c.frame(u, v, u + w, v + h, 3 * k, light);
    c.frame(u + 3 * k, v + 3 * k, u + w - 3 * k, v + h - 3 * k, k, kInk);
    // The picture's window.
    c.rect(u + 6 * k, v + 28 * k, u + w - 6 * k, v + 156 * k, kClear);
    c.frame(u + 5 * k, v + 27 * k, u + w - 5 * k, v + 157 * k, k, kGold);
    // The cost gem under the mana figure (centred on 16, 8 + 8).
    c.disc(u + 16 * k, v + 16 * k, 13 * k, kGold);
    c.disc(u + 16 * k, v + 16 * k, 11 * k, rgb(40, 70, 160));
    // The stat plates: Atk, HP, Int.
    const int top = v + 159 * k, bottom = v + h - 3 * k;
    plate(c, u + 5 * k, top, u + 44 * k, bottom, rgb(230, 120, 80), rgb(120, 40, 30));
    plate(c, u + 46 * k, top, u + 84 * k, bottom, rgb(120, 220, 120), rgb(30, 100, 40));
    plate(c, u + 88 * k, top, u + 124 * k, bottom, rgb(130, 170, 240), rgb(40, 60, 130));
}

// The big faces' emblems of the stick views, over the bottom of the big
// frame (Atk, HP and Int, 82 x 53 at u + 0, 87 and 173 of the aura's frame).
void statEmblems(Canvas& c, const FfuFont& face, int u, std::uint32_t aura)
{
    const struct {
        int du;
        const char* word;
        std::uint32_t rim, middle;
    } emblems[3] = {{0, "ATK", rgb(230, 120, 80), rgb(120, 40, 30)},
                    {87, "HP", rgb(120, 220, 120), rgb(30, 100, 40)},
                    {173, "INT", rgb(130, 170, 240), rgb(40, 60, 130)}};
    for (const auto& e : emblems) {
        plate(c, u + e.du, 969, u + e.du + 82, 1022, e.rim, e.middle);
        c.frame(u + e.du + 4, 969 + 4, u + e.du + 78, 1022 - 4, 1, shaded(aura, 1.2f));
        label(c, face, e.word, u + e.du + 4, 970, u + e.du + 40, 988, e.rim, 0, 0.7f);
    }
}

std::vector<std::uint8_t> cardPartsSheet(const FfuFont& face)
{
    Canvas c(1024, 1024, kClear);
    // Digit strips: big (32) at v 0, 64, 128, 192 and medium (16) at v 32,
    // 96, 160, 224: HP and Int white-green, mana light blue, Atk orange,
    // ability figures violet; the small 8 x 8 strips at (2, 53) and (2, 181).
    const std::uint32_t hp = rgb(225, 255, 220), mana = rgb(200, 225, 255), atk = rgb(255, 210, 170),
                        ability = rgb(235, 200, 255);
    digitStrip(c, face, 0, 0, 32, hp);
    digitStrip(c, face, 0, 32, 16, hp);
    digitStrip(c, face, 0, 64, 32, mana);
    digitStrip(c, face, 0, 96, 16, mana);
    digitStrip(c, face, 0, 128, 32, atk);
    digitStrip(c, face, 0, 160, 16, atk);
    digitStrip(c, face, 0, 192, 32, ability);
    digitStrip(c, face, 0, 224, 16, ability);
    digitStrip(c, face, 2, 53, 8, hp);
    digitStrip(c, face, 2, 181, 8, atk);
    // Range marks 2-5, drawn over the type orb: a light diamond with the
    // reach in it, 32 (big and medium, v 256) and 16 (small, v 288).
    for (int range = 2; range <= 5; ++range) {
        for (int size : {32, 16}) {
            const int u = range * size, v = size == 32 ? 256 : 288, half = size / 2;
            for (int dy = -half; dy < half; ++dy) {
                const int reach = half - std::abs(dy);
                c.rect(u + half - reach, v + half + dy, u + half + reach, v + half + dy + 1,
                       reach < 2 ? rgb(60, 50, 40) : rgb(245, 235, 200));
                c.rect(u + half - reach, v + half + dy, u + half - reach + 1, v + half + dy + 1, rgb(60, 50, 40));
                c.rect(u + half + reach - 1, v + half + dy, u + half + reach, v + half + dy + 1, rgb(60, 50, 40));
            }
            label(c, face, std::to_string(range), u, v, u + size, v + size, rgb(120, 40, 20), 0,
                  static_cast<float>(size) / 28.0f);
        }
    }
    // The pulse frame (0, 320, 32, 32): a white ring of 3 pixels.
    c.frame(0, 320, 32, 352, 3, kWhite);
    // Level marks B (44, 320, 24, 32): a gold star point.
    c.disc(56, 336, 10, kGold);
    // Fusion counters (86, 326, 20, 20): a gold ring.
    c.disc(96, 336, 9, kGold);
    c.disc(96, 336, 5, rgb(120, 80, 20));
    // The mark of cards with bonus values (8, 390, 48, 84): a green ribbon.
    c.rect(8, 390, 56, 474, rgb(60, 160, 90));
    c.rect(20, 456, 44, 474, kClear);
    label(c, face, "+", 8, 390, 56, 440, kWhite, 0, 1.5f);
    // Skill icons, six to a row from (348, 2), 76 x 62 each: numbered plates.
    for (int n = 1; n <= 24; ++n) {
        const int u = (n - 1) % 6 * 80 + 348, v = (n - 1) / 6 * 64 + 2;
        plate(c, u, v, u + 76, v + 62, rgb(200, 180, 120), rgb(70, 50, 30));
        label(c, face, "S" + std::to_string(n), u, v, u + 76, v + 62, kGold);
    }
    // Race plates (880, race x 64 + 8, 144, 52).
    const char* races[] = {"Beast", "Folk", "Spirit", "Dragon", "Undead", "Machine"};
    for (int race = 0; race < 6; ++race) {
        const int v = race * 64 + 8;
        plate(c, 880, v, 1024, v + 52, kGold, kPanel);
        label(c, face, races[race], 884, v, 1020, v + 52, kGold);
    }
    // Type orbs (type x 64 + 450, 530, 62, 62) for types 1-4.
    const std::uint32_t orbs[5] = {0, rgb(200, 120, 60), rgb(90, 160, 90), rgb(90, 130, 210), rgb(170, 100, 200)};
    for (int type = 1; type <= 4; ++type) {
        const int u = type * 64 + 450;
        c.disc(u + 31, 561, 30, kGold);
        c.disc(u + 31, 561, 26, orbs[type]);
        label(c, face, std::to_string(type), u, 530, u + 62, 592, kWhite, withAlpha(kInk, 255), 1.5f);
    }
    // The banner (768, 528, 256, 64) over a card's lower quarter.
    plate(c, 768, 528, 1024, 592, kGold, rgb(150, 30, 40));
    label(c, face, "NEW", 768, 528, 1024, 592, kWhite, 0, 1.5f);
    // Type badges of types 3 (547 / 646) and 4 (515 / 584): small and big.
    for (const auto& [u, v, w, h, word] : {std::tuple{547, 612, 27, 10, "T3"}, std::tuple{515, 612, 27, 10, "T4"},
                                           std::tuple{646, 599, 51, 19, "T3"}, std::tuple{584, 599, 51, 19, "T4"}}) {
        c.rect(u, v, u + w, v + h, rgb(90, 130, 210));
        label(c, face, word, u, v, u + w, v + h, kWhite);
    }
    // Frames by aura: medium and small (aura x 128, 480, 128 x 179), big
    // (aura x 256, 664, 256 x 358) with the stick views' emblems over its
    // bottom; the ability panels (aura x 48 + 512, 624, 48 x 32) and (aura x
    // 80 + 704, 592, 80 x 64).
    for (int aura = 0; aura < 4; ++aura) {
        cardFrame(c, aura * 128, 480, 1, kAuras[aura]);
        cardFrame(c, aura * 256, 664, 2, kAuras[aura]);
        statEmblems(c, face, aura * 256, kAuras[aura]);
        plate(c, aura * 48 + 512, 624, aura * 48 + 560, 656, kAuras[aura], shaded(kAuras[aura], 0.4f));
        plate(c, aura * 80 + 704, 592, aura * 80 + 784, 656, kAuras[aura], shaded(kAuras[aura], 0.4f));
    }
    return c.tid("CardParts");
}

// A card's back, w x h: night blue with a gold rim, a lattice and the
// valley's sun in the middle.
std::vector<std::uint8_t> cardBack(const FfuFont& face, int w, int h, const char* name)
{
    const int k = w / 128;
    Canvas c(w, h, rgb(28, 34, 80));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y) % (16 * k) == 0 || (x - y + 4096) % (16 * k) == 0)
                c.pixels[static_cast<std::size_t>(y) * w + x] = rgb(50, 60, 120);
    c.frame(0, 0, w, h, 5 * k, kGold);
    c.frame(8 * k, 8 * k, w - 8 * k, h - 8 * k, k, kGold);
    c.disc(w / 2, h / 2, 30 * k, kGold);
    c.disc(w / 2, h / 2, 26 * k, rgb(200, 90, 40));
    label(c, face, "V", w / 2 - 26 * k, h / 2 - 26 * k, w / 2 + 26 * k, h / 2 + 26 * k, kGold, withAlpha(kInk, 255),
          1.5f * static_cast<float>(k));
    return c.tid(name);
}

// A shine pair: a normal texture whose alpha marks where the shine shows
// (a lattice of diamonds, or of hearts), and a table of colours along u.
std::vector<std::uint8_t> shineNormals(bool hearts)
{
    constexpr int kSize = 64;
    Canvas c(kSize, kSize, kClear);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = static_cast<float>(x % 16) - 7.5f, fy = static_cast<float>(y % 16) - 7.5f;
            bool inside;
            if (hearts) {
                // Two lobes over a point.
                const float ax = std::abs(fx), lobe = (ax - 3.5f) * (ax - 3.5f) + (fy + 2.5f) * (fy + 2.5f);
                inside = lobe < 12.0f || (fy > -2.0f && ax < 7.0f - (fy + 2.0f) * 0.9f);
            } else {
                inside = std::abs(fx) + std::abs(fy) < 7.0f;
            }
            // The normal leans away from the shape's middle.
            const auto nx = static_cast<std::uint8_t>(128 + fx * 12), ny = static_cast<std::uint8_t>(128 + fy * 12);
            c.pixels[static_cast<std::size_t>(y) * kSize + x] = withAlpha(rgb(nx, ny, 230), inside ? 200 : 40);
        }
    return c.tid(hearts ? "Normal_heart" : "Normal_Hed");
}

std::vector<std::uint8_t> shineColours(bool pink)
{
    constexpr int kWidth = 256;
    Canvas c(kWidth, 4, 0);
    for (int x = 0; x < kWidth; ++x) {
        const float t = static_cast<float>(x) / kWidth;
        std::uint32_t colour;
        if (pink) {
            colour = rgb(255, static_cast<std::uint8_t>(120 + 100 * t), static_cast<std::uint8_t>(180 + 60 * t));
        } else {
            // Hue around the wheel.
            const float h = t * 6.0f;
            auto channel = [&](float offset) {
                const float d = std::abs(std::fmod(h + offset, 6.0f) - 3.0f) - 1.0f;
                return static_cast<std::uint8_t>(std::clamp(d, 0.0f, 1.0f) * 255.0f);
            };
            colour = rgb(channel(0.0f), channel(4.0f), channel(2.0f));
        }
        for (int y = 0; y < 4; ++y)
            c.pixels[static_cast<std::size_t>(y) * kWidth + x] = colour;
    }
    return c.tid(pink ? "ColorTbl_Pink" : "ColorTbl_rainbow");
}

// The card screens' default background: dusk over the valley, quiet
// enough for panels and cards to stand out.
std::vector<std::uint8_t> defaultBackground()
{
    constexpr int kW = 480, kH = 272;
    Canvas c(kW, kH, 0);
    for (int y = 0; y < kH; ++y) {
        const float t = static_cast<float>(y) / kH;
        c.rect(0, y, kW, y + 1,
               rgb(static_cast<std::uint8_t>(30 + 40 * t), static_cast<std::uint8_t>(36 + 30 * t),
                   static_cast<std::uint8_t>(70 + 20 * t)));
    }
    for (int x = 0; x < kW; ++x) {
        const int ridge = kH - 50 - static_cast<int>(18 * std::sin(static_cast<float>(x) / 37.0f)) -
                          static_cast<int>(10 * std::sin(static_cast<float>(x) / 13.0f));
        c.rect(x, ridge, x + 1, kH, rgb(34, 52, 48));
    }
    return c.tid("BG_Default");
}

// ---- the deck screen's sheet ----

// A nine-part frame of 16 x 16 pieces at (0 / 16 / 32, v + 0 / 16 / 32):
// rims in the style's colour, the middle a translucent dark.
void panelPieces(Canvas& c, int v, std::uint32_t rim)
{
    c.rect(0, v, 48, v + 48, withAlpha(rgb(14, 18, 40), 200));
    c.frame(0, v, 48, v + 48, 4, rim);
    c.frame(5, v + 5, 43, v + 43, 1, shaded(rim, 0.6f));
    // The middle column and row repeat their 16 pixels: no rim in them but
    // along the outside.
    c.rect(16, v + 5, 32, v + 43, withAlpha(rgb(14, 18, 40), 200));
    c.rect(5, v + 16, 43, v + 32, withAlpha(rgb(14, 18, 40), 200));
    c.rect(16, v, 32, v + 4, rim);
    c.rect(16, v + 44, 32, v + 48, rim);
    c.rect(0, v + 16, 4, v + 32, rim);
    c.rect(44, v + 16, 48, v + 32, rim);
    c.rect(16, v + 5, 32, v + 6, shaded(rim, 0.6f));
    c.rect(16, v + 42, 32, v + 43, shaded(rim, 0.6f));
    c.rect(5, v + 16, 6, v + 32, shaded(rim, 0.6f));
    c.rect(42, v + 16, 43, v + 32, shaded(rim, 0.6f));
}

// An arrow button, 151 x 190: a plate with a big arrow and its word.
void arrowButton(Canvas& c, const FfuFont& face, int u, int v, bool right, const char* word)
{
    plate(c, u, v, u + 151, v + 190, kGold, kPanel);
    const int cx = u + 75, cy = v + 80;
    for (int dy = -40; dy <= 40; ++dy) {
        const int reach = 40 - std::abs(dy);
        for (int dx = 0; dx <= reach; ++dx) {
            const int x = right ? cx - 20 + dx : cx + 20 - dx;
            c.rect(x, cy + dy, x + 1, cy + dy + 1, kGold);
        }
    }
    c.rect(right ? cx - 50 : cx + 20, cy - 14, right ? cx - 20 : cx + 50, cy + 14, kGold);
    label(c, face, word, u + 8, v + 135, u + 143, v + 180, kGold);
}

std::vector<std::uint8_t> deckSheet(const FfuFont& face)
{
    Canvas c(1024, 1024, kClear);
    // Headers of parts 18-22, 384 x 63 at (0, 64 x (part - 18)).
    const char* headers[] = {"Edit a deck", "A new deck", "Rename a deck", "Delete a deck", "Deck layout"};
    for (int i = 0; i < 5; ++i) {
        const int v = 64 * i;
        c.rect(0, v, 384, v + 63, withAlpha(kPanel, 230));
        c.rect(0, v + 58, 384, v + 62, kGold);
        label(c, face, headers[i], 16, v, 368, v + 58, kGold, 0, 1.4f);
    }
    // Buttons of 128 x 62: finish (also the layout screen's back), the two
    // layout buttons.
    c.button(face, "Done", 384, 0, 128, 62);
    c.button(face, "Deck grid", 384, 64, 128, 62);
    c.button(face, "Stock grid", 384, 128, 128, 62);
    // The round buttons of 64 x 64: sort, card view, mana chart, each word
    // within the square inside the ring.
    for (const auto& [u, v, word] : {std::tuple{832, 256, "Sort"}, std::tuple{704, 192, "View"},
                                     std::tuple{416, 561, "Mana"}}) {
        c.disc(u + 32, v + 32, 31, kGold);
        c.disc(u + 32, v + 32, 28, kPanel);
        label(c, face, word, u + 13, v + 13, u + 51, v + 51, kGold);
    }
    // An empty deck slot (384, 320, 128 x 192).
    c.rect(384, 320, 512, 512, withAlpha(rgb(20, 24, 50), 160));
    c.frame(384, 320, 512, 512, 3, rgb(110, 120, 160));
    label(c, face, "Empty", 384, 320, 512, 512, rgb(150, 160, 200));
    // The panels' frames: style 0 (deck) blue, style 1 (stock) green.
    panelPieces(c, 320, rgb(90, 140, 230));
    panelPieces(c, 368, rgb(90, 190, 110));
    // The arrow button: (4, 567) while the stock is in focus (into the deck,
    // leftwards), (165, 567) while the deck is (out of it, rightwards).
    arrowButton(c, face, 4, 567, false, "Add");
    arrowButton(c, face, 165, 567, true, "Remove");
    // The information windows: the deck's count (drawn at 110 and 180) and
    // the stock's free copies (drawn at 190).
    plate(c, 1, 769, 248, 824, kGold, kPanel);
    label(c, face, "Cards", 8, 769, 100, 824, kGold);
    label(c, face, "/", 154, 769, 178, 824, kGold);
    plate(c, 1, 828, 267, 883, kGold, kPanel);
    label(c, face, "Free copies", 8, 828, 180, 883, kGold);
    // The mana chart: its frame (u 289-399, v 769-879), the item's cost
    // plate, the title bar, the bar, the gauge track and fill, two labels
    // and the type-count strip.
    plate(c, 289, 769, 399, 880, kGold, withAlpha(kPanel, 235));
    plate(c, 5, 898, 75, 941, kGold, rgb(40, 70, 160));
    c.rect(86, 899, 442, 927, kPanel);
    c.frame(86, 899, 442, 927, 2, kGold);
    label(c, face, "Mana chart", 86, 899, 442, 927, kGold);
    c.rect(287, 934, 400, 954, rgb(90, 140, 230));
    c.frame(287, 934, 400, 954, 2, rgb(200, 220, 255));
    c.rect(289, 962, 400, 983, rgb(30, 30, 50));
    c.frame(289, 962, 400, 983, 2, rgb(120, 120, 150));
    c.rect(312, 986, 325, 999, rgb(90, 200, 240));
    c.button(face, "Cost", 360, 963, 72, 24);
    c.button(face, "Cards", 450, 963, 58, 24);
    plate(c, 7, 956, 284, 1022, kGold, kPanel);
    for (int t = 0; t < 4; ++t)
        label(c, face, "T" + std::to_string(t + 1), 12 + t * 68, 958, 12 + t * 68 + 30, 990, kGold);
    return c.tid("deck");
}

// ---- the duel's sheets ----

// A strip of the digits 0-9 (and, when `signs`, the point, plus and minus
// at cells 10, 12 and 13) in cells of w x h from (u, v).
void numberStrip(Canvas& c, const FfuFont& face, int u, int v, int w, int h, std::uint32_t colour, bool signs)
{
    for (int d = 0; d < 14; ++d) {
        const char* glyphs[14] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "", "+", "-"};
        if (glyphs[d][0] == '\0' || (d >= 10 && !signs))
            continue;
        label(c, face, glyphs[d], u + d * w, v, u + (d + 1) * w, v + h, colour, withAlpha(kInk, 255),
              static_cast<float>(h) / 20.0f);
    }
}

// A picture button's face and its pressed face beside it (w x h each).
void pictureButton(Canvas& c, const FfuFont& face, int u, int v, int pressedU, int pressedV, int w, int h,
                   const char* top, const char* bottom = nullptr, int wordsBottom = 0)
{
    for (const bool pressed : {false, true}) {
        const int x = pressed ? pressedU : u, y = pressed ? pressedV : v;
        const std::uint32_t rim = pressed ? shaded(kGold, 0.6f) : kGold;
        plate(c, x + 2, y + 2, x + w - 2, y + h - 2, rim, pressed ? rgb(30, 20, 12) : kPanel);
        const int split = wordsBottom > 0 ? wordsBottom : (bottom != nullptr ? h / 2 : h);
        label(c, face, top, x + 6, y + 4, x + w - 6, y + split, rim);
        if (bottom != nullptr)
            label(c, face, bottom, x + 6, y + split - 6, x + w - 6, y + h - 4, rim);
    }
}

// The battle screen's sheet: its buttons in words, the players' panels, the
// side panels, the deck and hand pictures, the time plate, the hand tray
// and its card slots, the field's cell frames, the result's title, rank,
// money and points plates, and the two digit strips. What no cell names
// stays the night-blue panel colour.
std::vector<std::uint8_t> battleSheet(const FfuFont& face)
{
    Canvas c(1024, 1024, 0xE0603018u);
    // Discard piles (128 x 112, faces at 0,0 and 0,112, pressed beside):
    // the count is drawn at the middle of their lower half.
    pictureButton(c, face, 0, 0, 128, 0, 128, 112, "Discard", nullptr, 48);
    pictureButton(c, face, 0, 112, 128, 112, 128, 112, "Discard", nullptr, 48);
    // End of turn (96 x 96), the detail toggle (160 x 64), items and sort
    // (160 x 112: the count, or the sort's caption, in the lower half).
    pictureButton(c, face, 256, 128, 352, 128, 96, 96, "End", "turn");
    pictureButton(c, face, 0, 224, 160, 224, 160, 64, "Details");
    pictureButton(c, face, 0, 288, 160, 288, 160, 112, "Items", nullptr, 48);
    pictureButton(c, face, 0, 400, 160, 400, 160, 112, "Sort", nullptr, 56);
    // The players' panels (206 x 58): life under a heart at 30 (player 1's
    // at 177), mana under a gem at 88 (121), the aura chain's room beside.
    for (const auto& [u, v, life, mana, rim] :
         {std::tuple{258, 6, 30, 88, rgb(90, 140, 230)}, std::tuple{256, 70, 177, 121, rgb(220, 90, 80)}}) {
        plate(c, u, v, u + 206, v + 58, rim, withAlpha(rgb(16, 20, 44), 235));
        // The discs end above the words' rows (47-58), the numbers drawn
        // over them (rows 14-46) still inside.
        c.disc(u + life, v + 28, 19, rgb(200, 60, 70));
        c.disc(u + life, v + 28, 15, rgb(120, 30, 40));
        c.disc(u + mana, v + 28, 18, rgb(90, 150, 240));
        c.disc(u + mana, v + 28, 14, rgb(30, 50, 120));
        label(c, face, "Life", u + life - 26, v + 47, u + life + 26, v + 58, kWhite, withAlpha(kInk, 255), 0.6f);
        label(c, face, "Mana", u + mana - 26, v + 47, u + mana + 26, v + 58, kWhite, withAlpha(kInk, 255), 0.6f);
    }
    // Aura chains: a row of 48 texels per aura colour, one disc (624-672)
    // and a longer plate (672-752) for chains of two and more.
    for (int aura = 0; aura < 4; ++aura) {
        const int v = 48 * aura;
        c.rect(624, v, 752, v + 48, kClear);
        c.disc(648, v + 24, 20, kAuras[aura]);
        label(c, face, "1", 628, v + 4, 668, v + 44, kWhite, withAlpha(kInk, 255));
        plate(c, 674, v + 6, 750, v + 42, kAuras[aura], shaded(kAuras[aura], 0.45f));
        label(c, face, "Chain", 676, v + 6, 748, v + 42, kWhite);
    }
    // The time plate (470, 0, 154 x 72): the seconds are drawn right of
    // the middle.
    plate(c, 470, 0, 624, 72, kGold, kPanel);
    label(c, face, "Time", 474, 2, 620, 30, kGold);
    // Side panels (126 wide, three pieces each): player 0's blue at 738,
    // rows 448-512; player 1's red at 737, rows 384-448.
    for (const auto& [u, v, rim] : {std::tuple{738, 448, rgb(90, 140, 230)}, std::tuple{737, 384, rgb(220, 90, 80)}}) {
        c.rect(u, v, u + 126, v + 64, withAlpha(rgb(16, 20, 44), 220));
        c.rect(u, v, u + 4, v + 64, rim);
        c.rect(u + 122, v, u + 126, v + 64, rim);
        c.rect(u, v, u + 126, v + 4, rim);
        c.rect(u, v + 60, u + 126, v + 64, rim);
        // The middle piece repeats: its rows carry only the sides.
        c.rect(u + 4, v + 22, u + 122, v + 42, withAlpha(rgb(16, 20, 44), 220));
    }
    // Deck pictures (107 x 80; player 0 at rows 432-512, player 1 at 352-432)
    // and the hand picture (627, 288, 107 x 64): a stack of backs under its
    // word; the count is drawn over the stack's middle and its lower half,
    // so the word stands at the top, below the six rows of player 0's deck
    // that the end-of-turn button covers.
    for (const auto& [v, h, word] : {std::tuple{432, 80, "Deck"}, std::tuple{352, 80, "Deck"}, std::tuple{288, 64, "Hand"}}) {
        c.rect(627, v, 734, v + h, kClear);
        for (int i = 2; i >= 0; --i) {
            const int x = 640 + i * 6, y = v + 24 + i * 3;
            c.rect(x, y, x + 70, y + h - 31, rgb(28, 34, 80));
            c.frame(x, y, x + 70, y + h - 31, 2, kGold);
        }
        label(c, face, word, 627, v + 7, 734, v + 23, kGold, withAlpha(kInk, 255));
    }
    // The hand's tray (x 330-613, rows 291-507: the left end, a middle
    // column of 465-479 that is stretched, the right end).
    c.rect(330, 291, 614, 507, withAlpha(rgb(24, 18, 40), 225));
    c.rect(330, 291, 614, 297, kGold);
    c.rect(330, 291, 336, 507, kGold);
    c.rect(608, 291, 614, 507, kGold);
    // The hand's card slots (480, 96, 144 x 192) and its scroll bar: the
    // track (336, 259 - 384, 269), the caps (322-324) and the thumb (336,
    // 276 - 384, 286).
    c.rect(480, 96, 624, 288, kClear);
    c.frame(484, 100, 620, 284, 2, rgb(110, 100, 150));
    c.rect(322, 259, 384, 269, rgb(40, 36, 60));
    c.rect(322, 259, 324, 269, kGold);
    c.rect(336, 276, 384, 286, kGold);
    // The field's cell frames (96 x 96 at u 920): player 0's columns (rows
    // 186), player 1's (296) and the middle column (408): a rim and a clear
    // middle, so the stage shows through.
    for (const auto& [v, rim] : {std::tuple{186, rgb(110, 160, 255)}, std::tuple{296, rgb(255, 120, 110)},
                                 std::tuple{408, rgb(230, 230, 200)}}) {
        c.rect(920, v, 1016, v + 96, withAlpha(rim, 40));
        c.frame(920, v, 1016, v + 96, 3, withAlpha(rim, 230));
    }
    // The result: its title (0, 512, 384 x 64), the rank's title (620, 516,
    // 88 x 38) and pictures (920 - 102 x rank, 556, 100 x 64; rank 4 best),
    // the money and points plates (4, 708 and 4, 764, 676 x 52: the base at
    // 300, the factor at 431 and the amount at 657 are drawn right-aligned).
    c.rect(0, 512, 384, 576, withAlpha(kPanel, 235));
    c.rect(0, 570, 384, 576, kGold);
    label(c, face, "Duel result", 16, 512, 368, 570, kGold, 0, 1.5f);
    plate(c, 620, 516, 708, 554, kGold, kPanel);
    label(c, face, "Rank", 620, 516, 708, 554, kGold);
    const char* ranks[5] = {"D", "C", "B", "A", "S"};
    for (int rank = 0; rank < 5; ++rank) {
        const int u = 920 - 102 * rank;
        plate(c, u, 556, u + 100, 620, kGold, rank == 4 ? rgb(150, 30, 40) : kPanel);
        label(c, face, ranks[rank], u, 556, u + 100, 620, kGold, withAlpha(kInk, 255), 2.5f);
    }
    for (const auto& [v, word] : {std::tuple{708, "Money"}, std::tuple{764, "Points"}}) {
        plate(c, 4, v, 680, v + 52, kGold, kPanel);
        label(c, face, word, 12, v, 180, v + 52, kGold);
        label(c, face, "x", 306, v, 336, v + 52, kGold);
        label(c, face, "=", 440, v, 470, v + 52, kGold);
    }
    // The digits: 24 x 32 at (784, 0) (counts and life) and at (512, 624)
    // (the result's, with the point for the factor), on clear cells, so that
    // a count drawn over a panel leaves the panel's word beside it readable.
    c.rect(784, 0, 784 + 10 * 24, 32, kClear);
    numberStrip(c, face, 784, 0, 24, 32, kWhite, false);
    c.rect(512, 624, 512 + 14 * 24, 656, kClear);
    numberStrip(c, face, 512, 624, 24, 32, kWhite, true);
    return c.tid("battle");
}

// The duel's number sheet: five rows of 51 x 62 digits (damage, healing,
// Int lost, Int regained, plain), the turn label, the place and fusion
// tags, the stat icons of the value pop-ups, the up and down signs and the
// reset and swap labels.
std::vector<std::uint8_t> numberSheet(const FfuFont& face)
{
    Canvas c(512, 512, kClear);
    const std::uint32_t rows[5] = {rgb(255, 110, 90), rgb(130, 240, 130), rgb(210, 150, 255), rgb(140, 190, 255),
                                   kWhite};
    for (int row = 0; row < 5; ++row)
        numberStrip(c, face, 0, row * 62, 51, 62, rows[row], false);
    label(c, face, "Turn", 180, 310, 283, 350, kGold, withAlpha(kInk, 255), 1.5f);
    plate(c, 82, 353, 190, 383, kGold, kPanel);
    label(c, face, "Place", 82, 353, 190, 383, kGold);
    plate(c, 194, 353, 302, 383, kGold, kPanel);
    label(c, face, "Fusion", 194, 353, 302, 383, kGold);
    // Stat icons 5-11, 112 x 34. The swap label's side pieces are cut from
    // the Atk and HP icons' words (27-93 and 267-311 on v 444-469).
    const char* stats[7] = {"ATK", "INT", "HP", "INT", "Range", "Val 5", "Val 6"};
    for (int n = 5; n <= 11; ++n) {
        const int u = n <= 8 ? 114 * n - 568 : 114 * n - 1024, v = n <= 8 ? 440 : 476;
        plate(c, u, v, u + 112, v + 34, kGold, kPanel);
        if (n == 5)
            label(c, face, stats[0], 27, 444, 93, 469, kWhite);
        else if (n == 7)
            label(c, face, stats[2], 267, 444, 311, 469, kWhite);
        else
            label(c, face, stats[n - 5], u, v, u + 112, v + 34, kWhite);
    }
    label(c, face, "Up", 8, 314, 53, 343, rgb(130, 240, 130), withAlpha(kInk, 255));
    label(c, face, "Down", 73, 313, 160, 343, rgb(255, 110, 90), withAlpha(kInk, 255));
    for (const auto& [u, up] : {std::tuple{4, true}, std::tuple{36, false}}) {
        for (int dy = 0; dy < 17; ++dy) {
            const int y = up ? 352 + dy : 386 - 1 - dy;
            c.rect(u + 12 - dy * 12 / 17, y, u + 13 + dy * 12 / 17, y + 1, up ? rgb(130, 240, 130) : rgb(255, 110, 90));
        }
        c.rect(u + 8, up ? 369 : 352, u + 17, up ? 386 : 369, up ? rgb(130, 240, 130) : rgb(255, 110, 90));
    }
    plate(c, 345, 481, 485, 506, kGold, kPanel);
    label(c, face, "Reset", 345, 481, 485, 506, kWhite);
    // The swap label's middle: a gold disc between the two words.
    c.disc(472, 456, 14, kGold);
    label(c, face, "<>", 459, 441, 486, 472, kInk);
    return c.tid("number");
}

// ---- the starter cards' pictures ----

// A picture of k times 128 x 256 texels: the card's sky, a hill, the
// creature's emblem (a disc of its aura's colour) in the part the face shows
// (the top 0.628), and under it the name strip the face draws down its left
// edge, the card's name turned to read downwards.
std::vector<std::uint8_t> cardPicture(const FfuFont& face, const SampleCardLook& look, int k)
{
    const int w = 128 * k, h = 256 * k;
    Canvas c(w, h, look.sky);
    for (int y = 96 * k; y < 162 * k; ++y)
        c.rect(0, y, w, y + 1, rgb(60, static_cast<std::uint8_t>(110 + (y - 96 * k) / k), 60));
    c.disc(64 * k, 84 * k, 44 * k, rgb(250, 245, 230));
    c.disc(64 * k, 84 * k, 36 * k, kAuras[(look.aura + 3) % 4]);
    c.disc((52 + static_cast<int>(look.mark % 3) * 12) * k, 72 * k, 8 * k, rgb(250, 245, 230));
    // The name strip: u 0 to 20 k, v from 162 k down.
    const int stripTop = 162 * k, stripWidth = 20 * k;
    c.rect(0, stripTop, stripWidth, h, rgb(30, 24, 18));
    c.rect(stripWidth - k, stripTop, stripWidth, h, kGold);
    const Mask native = wordsMask(face, look.name);
    const float fit = std::min(static_cast<float>(h - stripTop - 6 * k) / static_cast<float>(native.width),
                               static_cast<float>(stripWidth - 3 * k) / static_cast<float>(native.height));
    const Mask turned = turnedMask(scaledMask(native, std::min(fit, static_cast<float>(k))));
    paint(c, turned, (stripWidth - k - turned.width) / 2, stripTop + 3 * k, kWhite);
    return c.tid(k == 1 ? "small" : "big");
}

} // namespace

std::vector<std::uint8_t> smallCardPicture(const std::vector<std::uint8_t>& font, const SampleCardLook& look)
{
    return cardPicture(FfuFont(font), look, 1);
}

std::vector<std::uint8_t> bigCardPicture(const std::vector<std::uint8_t>& font, const SampleCardLook& look)
{
    return cardPicture(FfuFont(font), look, 2);
}

void addCardFaces(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    const FfuFont face(font);
    game["OnMemory/CardParts.tid"] = cardPartsSheet(face);
    game["CardSmall/BackCardSmall.tid"] = cardBack(face, 128, 180, "BackCardSmall");
    game["CardBig/BackCardBig.tid"] = cardBack(face, 256, 360, "BackCardBig");
    game["OnMemory/Normal_Hed.tid"] = shineNormals(false);
    game["OnMemory/ColorTbl_rainbow.tid"] = shineColours(false);
    game["OnMemory/Normal_heart.tid"] = shineNormals(true);
    game["OnMemory/ColorTbl_Pink.tid"] = shineColours(true);
    game["BG_Default/BG_Default.tid"] = defaultBackground();
    game["DeckPart/deck.tid"] = deckSheet(face);
    game["BattlePart/battle.tid"] = battleSheet(face);
    game["BattlePart/number.tid"] = numberSheet(face);
}

} // namespace sampledata
