// The pieces of the sample's dialog screens that share one plan of texture:
// colour cells at (16 c, 64), 16 x 16 (cell 0 the plate, cell 1 its rim),
// and the screen's words from row 96, one a row of 26 texels. A screen
// names its images by part; its layout is built from the parts' names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/PartTreeLayout.h"
#include "support/TiLayoutWriter.h"

namespace sampledata {

constexpr int kPlateCell = 0, kRimCell = 1;
constexpr int kWordsTop = 96, kWordHeight = 26;

inline int wordTop(int k) { return kWordsTop + k * kWordHeight; }

// A screen's images by part name, given once the tree is built; `widths`
// holds each word's width in texels.
class PlateImages {
public:
    explicit PlateImages(const std::vector<int>& widths) : widths_(widths) {}

    // A colour cell's middle stretched over (x, y, w, h) of the part.
    static testsupport::TiImagePlan colour(int cell, float x, float y, float w, float h)
    {
        testsupport::TiImagePlan image = testsupport::tiImage(0, 16 * cell + 4, 68, 16 * cell + 12, 76, x, y);
        image.x1 = x + w;
        image.y1 = y + h;
        return image;
    }
    // A framed plate of (w, h): the rim, the plate inset by 4.
    static std::vector<testsupport::TiImagePlan> plate(float w, float h)
    {
        return {colour(kRimCell, 0, 0, w, h), colour(kPlateCell, 4, 4, w - 8, h - 8)};
    }
    // Word k at (x, y), `scale` times its texel size.
    testsupport::TiImagePlan word(int k, float x, float y, float scale) const
    {
        const int width = widths_[static_cast<std::size_t>(k)];
        testsupport::TiImagePlan image = testsupport::tiImage(0, 0, wordTop(k), width, wordTop(k) + kWordHeight, x, y);
        image.x1 = x + scale * static_cast<float>(width);
        image.y1 = y + scale * kWordHeight;
        return image;
    }
    // Word k centred in the span (left, left + w) at y.
    testsupport::TiImagePlan wordCentred(int k, float left, float w, float y, float scale) const
    {
        return word(k, left + (w - wordWidth(k, scale)) / 2.0f, y, scale);
    }
    float wordWidth(int k, float scale) const { return scale * static_cast<float>(widths_[static_cast<std::size_t>(k)]); }

    // Gives each part of the built plan the images named for it, in the
    // plan's part order.
    void attachTo(testsupport::TiLayoutPlan& plan) const
    {
        for (testsupport::TiPartPlan& part : plan.parts) {
            const auto found = byPart.find(part.name);
            if (found == byPart.end())
                continue;
            part.firstImage = static_cast<std::int32_t>(plan.images.size());
            part.imageCount = static_cast<std::int32_t>(found->second.size());
            plan.images.insert(plan.images.end(), found->second.begin(), found->second.end());
        }
    }

    std::map<std::string, std::vector<testsupport::TiImagePlan>> byPart;

private:
    const std::vector<int>& widths_;
};

// A number part of `count` digits `height` high, drawn from the right with
// the texture's first ten images (the digits 0 to 9), each digit half as
// wide as it is high.
inline testsupport::HudNode digitsPart(const std::string& name, float x, float y, int count, float height)
{
    testsupport::HudNode n =
        testsupport::HudLayoutBuilder::node(name, kTiKindNumber, x, y, height / 2.0f * static_cast<float>(count), height);
    testsupport::TiNumberPlan p;
    p.flags = 0x100;
    p.digits = count;
    n.params = testsupport::tiNumberParams(p);
    n.firstImage = 0;
    n.imageCount = 10;
    return n;
}

// A part of images whose images are given by name after the build.
inline testsupport::HudNode imagesPart(PlateImages& images, const std::string& name, float x, float y, float w,
                                       float h, std::vector<testsupport::TiImagePlan> list, std::uint32_t flags = 0)
{
    testsupport::HudNode n = testsupport::HudLayoutBuilder::node(name, kTiKindImages, x, y, w, h);
    n.imageCount = static_cast<std::int32_t>(list.size());
    n.flags = flags;
    images.byPart[name] = std::move(list);
    return n;
}

} // namespace sampledata
