// The banners that end a duel: a framed plate across the middle of the
// board with an emblem and the outcome in words, "Victory!" under a gold
// star, "Defeat" under a cracked grey shield, "Draw" under a pair of even
// scales. Each is an effect package of its own: one record, drawn in the
// window front, that shows the plate, holds it and fades it out, so that
// the duel's end waits on it before the result screen opens. Our own shapes
// and colours.
#include "SampleContent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Cl3Writer.h"
#include "support/KvdWriter.h"
#include "support/TextureText.h"
#include "support/TidWriter.h"
#include "support/TiLayoutWriter.h"

namespace sampledata {

namespace {

using testsupport::kvdCommand;
using testsupport::kvdKey;
using testsupport::tiImage;
using testsupport::TiImagePlan;
using testsupport::TiLayoutPlan;

// Texture pieces: the emblem, 128 x 128 at (0, 0); the plate's colour and
// its rim, 16 x 16 cells at (256, 0) and (288, 0); the title's words at
// (0, 160) and the line under it at (0, 192), 26 rows each.
constexpr int kWidth = 512, kHeight = 256;
constexpr int kEmblem = 128;
constexpr int kPlateCell = 256, kRimCell = 288;
constexpr int kTitleTop = 160, kLineTop = 192, kWordHeight = 26;
constexpr const char* kTexture = "duel_end";

// 0xAABBGGRR.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | g << 8 | b << 16 | 0xFF000000u;
}

enum class Emblem { Star, Shield, Scales };

struct Banner {
    const char* file; // under Effect/
    const char* title;
    const char* line;
    Emblem emblem;
    std::uint32_t plate, rim, titleColour, emblemColour;
};

constexpr Banner kBanners[] = {
    {"0465", "Victory!", "The duel is yours.", Emblem::Star, rgba(24, 34, 70), rgba(235, 195, 80), rgba(250, 215, 100),
     rgba(245, 200, 70)},
    {"0466", "Defeat", "The duel is lost.", Emblem::Shield, rgba(52, 22, 26), rgba(170, 170, 180),
     rgba(225, 225, 232), rgba(150, 150, 160)},
    {"0457", "Draw", "Neither side won.", Emblem::Scales, rgba(30, 40, 44), rgba(160, 200, 190), rgba(215, 240, 230),
     rgba(180, 215, 205)},
};

// True when (x, y) lies inside the polygon (even-odd rule).
bool inside(const std::vector<float>& xy, float x, float y)
{
    bool in = false;
    const std::size_t n = xy.size() / 2;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

// The emblem's coverage at a point of its 128 x 128 cell, 0 or 1.
bool emblemAt(Emblem emblem, float x, float y)
{
    constexpr float c = kEmblem / 2.0f;
    switch (emblem) {
    case Emblem::Star: {
        std::vector<float> star;
        for (int k = 0; k < 10; ++k) {
            const float r = (k % 2 == 0) ? 58.0f : 24.0f;
            const float a = -1.5708f + static_cast<float>(k) * 0.62832f;
            star.push_back(c + r * std::cos(a));
            star.push_back(c + 4.0f + r * std::sin(a));
        }
        return inside(star, x, y);
    }
    case Emblem::Shield: {
        const std::vector<float> shield = {18, 12, 110, 12, 110, 58, 64, 120, 18, 58};
        // The crack: a zigzag band from the top edge down to the middle.
        const std::vector<float> crack = {60, 10, 70, 10, 58, 46, 74, 70, 62, 96, 60, 94, 66, 72, 48, 46};
        return inside(shield, x, y) && !inside(crack, x, y);
    }
    case Emblem::Scales: {
        const bool post = std::abs(x - c) < 4 && y > 16 && y < 108;
        const bool beam = std::abs(y - 26) < 4 && x > 14 && x < 114;
        const bool base = std::abs(y - 110) < 5 && std::abs(x - c) < 30;
        auto pan = [&](float px) {
            const float dx = x - px, dy = y - 62;
            return dy >= 0 && dy <= 18 && dx * dx + dy * dy <= 26.0f * 26.0f;
        };
        auto cord = [&](float px) {
            // Two cords from the beam's end down to the pan's rim.
            for (float side : {-1.0f, 1.0f}) {
                const float t = (y - 26) / 36.0f;
                if (t >= 0 && t <= 1 && std::abs(x - (px + side * 24.0f * t)) < 1.5f)
                    return true;
            }
            return false;
        };
        return post || beam || base || pan(30) || pan(98) || cord(30) || cord(98);
    }
    }
    return false;
}

std::vector<std::uint8_t> bannerTexture(const Banner& banner, const testsupport::FfuFont& face, int* titleWidth,
                                        int* lineWidth)
{
    // Every piece stands on the plate's colour, so that the scaled words
    // and the emblem's smoothed edge blend into the plate.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, banner.plate);
    auto at = [&](int x, int y) -> std::uint32_t& { return pixels[static_cast<std::size_t>(y) * kWidth + x]; };
    // The emblem, four samples a pixel for a soft edge.
    for (int y = 0; y < kEmblem; ++y)
        for (int x = 0; x < kEmblem; ++x) {
            int hits = 0;
            for (float dy : {0.25f, 0.75f})
                for (float dx : {0.25f, 0.75f})
                    hits += emblemAt(banner.emblem, static_cast<float>(x) + dx, static_cast<float>(y) + dy) ? 1 : 0;
            if (hits == 0)
                continue;
            std::uint32_t mixed = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t under = (banner.plate >> shift) & 0xFF, over = (banner.emblemColour >> shift) & 0xFF;
                mixed |= ((under * static_cast<std::uint32_t>(4 - hits) + over * static_cast<std::uint32_t>(hits)) / 4)
                         << shift;
            }
            at(x, y) = mixed;
        }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            at(kRimCell + x, y) = banner.rim;
    *titleWidth = face.width(banner.title);
    *lineWidth = face.width(banner.line);
    face.draw(banner.title, pixels, kWidth, 0, kTitleTop + (kWordHeight - face.cellHeight()) / 2, banner.titleColour);
    face.draw(banner.line, pixels, kWidth, 0, kLineTop + (kWordHeight - face.cellHeight()) / 2, rgba(235, 232, 222));
    return testsupport::buildPixelTid(kTexture, kWidth, kHeight, pixels);
}

// The plate, 1200 x 300 around the middle of the screen (the effect's
// origin): its rim, its face, the emblem at the left, the title four times
// the font's size and the line twice.
TiLayoutPlan bannerLayout(int titleWidth, int lineWidth)
{
    constexpr float kLeft = -600, kTop = -150, kPlateW = 1200, kPlateH = 300, kRim = 8;
    TiLayoutPlan plan;
    plan.textures = {kTexture};
    plan.part("banner").x = kLeft;
    plan.parts[0].y = kTop;
    auto cut = [](int u, int v, int w, int h, float x, float y, float width, float height) {
        TiImagePlan image = tiImage(0, u, v, u + w, v + h, x, y);
        image.x1 = x + width;
        image.y1 = y + height;
        return image;
    };
    // Single colours are cut from the middle of their cells, away from
    // the neighbours that linear filtering would draw in.
    std::vector<TiImagePlan> images = {
        cut(kRimCell + 4, 4, 8, 8, 0, 0, kPlateW, kPlateH),
        cut(kPlateCell + 4, 4, 8, 8, kRim, kRim, kPlateW - 2 * kRim, kPlateH - 2 * kRim),
        cut(0, 0, kEmblem, kEmblem, 48, 38, 224, 224),
    };
    const float textLeft = 320;
    images.push_back(cut(0, kTitleTop, titleWidth, kWordHeight, textLeft, 42, 4.0f * static_cast<float>(titleWidth),
                         4.0f * kWordHeight));
    images.push_back(cut(0, kLineTop, lineWidth, kWordHeight, textLeft + 6, 186,
                         2.0f * static_cast<float>(lineWidth), 2.0f * kWordHeight));
    plan.giveImages(0, images);
    plan.parts[0].width = kPlateW;
    plan.parts[0].height = kPlateH;
    return plan;
}

// One record in the window front: stands from its first frame, holds for
// two and a half seconds and fades out over the next quarter, then the
// effect has stopped.
std::vector<std::uint8_t> bannerAnimation()
{
    testsupport::KvdWriter w;
    testsupport::KvdRecord& r = w.record("banner");
    r.flags = testsupport::kvdStart | testsupport::kvdEndWithTimeline;
    r.layerIndex = 3;
    r.track(4) = {kvdKey(0, {1}), kvdKey(150, {1}), kvdKey(165, {0})};
    r.commands.push_back(kvdCommand(0, 3, {0, 0, -1})); // the layout, every part
    w.resources.push_back({"banner", "fx/duel_end.til", 0, 5});
    return w.build();
}

} // namespace

void addDuelEndBanners(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    const testsupport::FfuFont face(font);
    for (const Banner& banner : kBanners) {
        int titleWidth = 0, lineWidth = 0;
        const std::vector<std::uint8_t> texture = bannerTexture(banner, face, &titleWidth, &lineWidth);
        testsupport::Cl3Writer c;
        const std::uint32_t kv = c.addFile("fx/duel_end.kvd", bannerAnimation());
        const std::uint32_t layout =
            c.addFile("fx/duel_end.til", testsupport::buildTiLayout(bannerLayout(titleWidth, lineWidth)));
        const std::uint32_t picture = c.addFile(std::string("fx/") + kTexture + ".tid", texture);
        c.addLink(kv, layout, 0).addLink(layout, picture, 0);
        game[std::string("Effect/") + banner.file + ".CL3"] = c.build();
    }
}

} // namespace sampledata
