#include "SampleShow.h"

#include <algorithm>
#include <cmath>

#include "support/Cl3Writer.h"

namespace sampledata::show {

using testsupport::Canvas;
using testsupport::kvdCommand;
using testsupport::kvdKey;

void stroke(Canvas& c, float x0, float y0, float x1, float y1, int half, std::uint32_t colour)
{
    const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const int x = static_cast<int>(x0 + (x1 - x0) * t), y = static_cast<int>(y0 + (y1 - y0) * t);
        c.rect(x - half, y - half, x + half + 1, y + half + 1, colour);
    }
}

testsupport::TiImagePlan cut(int u, int v, int w, int h, float x, float y, float width, float height)
{
    testsupport::TiImagePlan image = testsupport::tiImage(0, u, v, u + w, v + h, x, y);
    image.x1 = x + width;
    image.y1 = y + height;
    return image;
}

std::vector<std::uint8_t> package(const std::string& name, const std::vector<std::uint8_t>& animation,
                                  const testsupport::TiLayoutPlan& layout, const std::vector<std::uint8_t>& texture)
{
    testsupport::Cl3Writer c;
    const std::uint32_t kv = c.addFile(name + ".kvd", animation);
    const std::uint32_t til = c.addFile("fx/" + name + ".til", testsupport::buildTiLayout(layout));
    const std::uint32_t picture = c.addFile("fx/" + name + ".tid", texture);
    c.addLink(kv, til, 0).addLink(til, picture, 0);
    return c.build();
}

namespace {

// Texture: the emblem, 128 x 128 at (0, 0); the plate's colour, its rim and
// the screen's dark, 16 x 16 cells at (128, 0), (160, 0) and (192, 0); the
// title at (0, 128) and the line at (0, 160). At least 256 wide, wider when
// the words need it.
constexpr int kTextureHeight = 192;
constexpr int kEmblem = 128, kPlateCell = 128, kRimCell = 160, kNightCell = 192, kTitleTop = 128, kLineTop = 160;

std::vector<std::uint8_t> plateTexture(const Plate& plate, const testsupport::FfuFont& face, int* titleWidth,
                                       int* lineWidth)
{
    *titleWidth = face.width(plate.title);
    *lineWidth = face.width(plate.line);
    const int width = std::max(256, (std::max(*titleWidth, *lineWidth) + 63) / 64 * 64);
    // Every piece stands on the plate's colour, so that the scaled words and
    // the emblem's edges blend into the plate.
    Canvas c(width, kTextureHeight, kPlateColour);
    if (plate.emblem)
        plate.emblem(c);
    // The emblem's last row and whatever it drew past it stay the plate's:
    // the words are cut from the rows below it, and linear filtering draws a
    // trace of a neighbour in.
    c.rect(0, kEmblem - 1, width, kTextureHeight, kPlateColour);
    c.rect(kRimCell, 0, kRimCell + 16, 16, plate.rimColour);
    c.rect(kNightCell, 0, kNightCell + 16, 16, kNightColour);
    face.draw(plate.title, c.pixels, width, 0, kTitleTop + (kWordHeight - face.cellHeight()) / 2, plate.titleColour);
    face.draw(plate.line, c.pixels, width, 0, kLineTop + (kWordHeight - face.cellHeight()) / 2, kLineColour);
    return c.tid(plate.name);
}

// Two parts: the plate with its words (on the dark, if any) and the emblem,
// which a record of its own moves. Single colours are cut from the middle
// of their cells, away from the neighbours that linear filtering would draw in.
testsupport::TiLayoutPlan plateLayout(const Plate& plate, int titleWidth, int lineWidth)
{
    const float s = plate.height / 340.0f, left = plate.left, top = plate.top, rim = 8 * s;
    testsupport::TiLayoutPlan plan;
    plan.textures = {plate.name};
    plan.part("plate");
    plan.part("emblem");
    std::vector<testsupport::TiImagePlan> images;
    if (plate.dark)
        images.push_back(cut(kNightCell + 4, 4, 8, 8, -960, -540, 1920, 1080));
    images.push_back(cut(kRimCell + 4, 4, 8, 8, left, top, plate.width, plate.height));
    images.push_back(
        cut(kPlateCell + 4, 4, 8, 8, left + rim, top + rim, plate.width - 2 * rim, plate.height - 2 * rim));
    const float words = plate.wordScale > 0 ? plate.wordScale : s;
    const float titleY = plate.wordScale > 0 ? top + (plate.height - 150 * words) / 2 : top + 70 * s;
    const float lineY = plate.wordScale > 0 ? titleY + 98 * words : top + 190 * s;
    images.push_back(cut(0, kTitleTop, titleWidth, kWordHeight, left + 360 * s, titleY,
                         3.0f * words * static_cast<float>(titleWidth), 3.0f * words * kWordHeight));
    images.push_back(cut(0, kLineTop, lineWidth, kWordHeight, left + 364 * s, lineY,
                         2.0f * words * static_cast<float>(lineWidth), 2.0f * words * kWordHeight));
    plan.giveImages(0, images);
    plan.giveImages(1, {cut(1, 1, kEmblem - 2, kEmblem - 2, left + 50 * s, top + 44 * s, 252 * s, 252 * s)});
    return plan;
}

std::vector<std::uint8_t> plateAnimation(const Plate& plate, const PlateTiming& timing)
{
    testsupport::KvdWriter w;
    const auto fadeIn = [&timing] {
        return timing.fades.empty() ? std::vector{kvdKey(0, {0}), kvdKey(12, {1}), kvdKey(kHold, {1})} : timing.fades;
    };
    testsupport::KvdRecord& record = w.record("plate");
    record.flags = testsupport::kvdStart;
    record.layerIndex = 3;
    record.runOrder = plate.runOrder;
    record.track(4) = fadeIn();
    if (!timing.plateMoves.empty())
        record.track(0) = timing.plateMoves;
    record.commands.push_back(kvdCommand(0, 3, {0, 0, 0})); // the layout's plate
    for (const auto& [frame, flag] : timing.flags)
        record.commands.push_back(kvdCommand(frame, 14, {0, 1, flag, 1}));
    testsupport::KvdRecord& emblem = w.record("emblem");
    emblem.flags = testsupport::kvdStart;
    emblem.layerIndex = 3;
    emblem.runOrder = plate.runOrder + 1;
    emblem.track(4) = fadeIn();
    if (!timing.emblemMoves.empty())
        emblem.track(0) = timing.emblemMoves;
    emblem.commands.push_back(kvdCommand(0, 3, {0, 0, 1})); // the layout's emblem
    w.resources.push_back({plate.name, "fx/" + plate.name + ".til", 0, 5});
    return w.build();
}

} // namespace

std::vector<std::uint8_t> platePackage(const Plate& plate, const PlateTiming& timing, const testsupport::FfuFont& face)
{
    int titleWidth = 0, lineWidth = 0;
    const std::vector<std::uint8_t> texture = plateTexture(plate, face, &titleWidth, &lineWidth);
    return package(plate.name, plateAnimation(plate, timing), plateLayout(plate, titleWidth, lineWidth), texture);
}

} // namespace sampledata::show
