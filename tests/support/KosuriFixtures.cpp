/*
 * Builds the scratch game's test files in memory. Each function fills a plan or layout structure
 * and hands it to a shared writer, which turns it into bytes. The picture package also calls the
 * MA builder here and links its result to a texture made on the spot. The button rectangles are
 * shared constants, so tests can aim at the same places the layout uses.
 */
#include "support/KosuriFixtures.h"

#include <cstdio>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"
#include "support/Cl3Writer.h"
#include "support/KvEffects.h"
#include "support/MaWriter.h"
#include "support/SystemLayouts.h"
#include "support/TidWriter.h"

namespace testsupport {

std::vector<std::uint8_t> kosuriHitMap(std::uint32_t width, std::uint32_t height,
                                       const std::vector<std::uint8_t>& indices,
                                       const std::vector<std::array<std::uint8_t, 4>>& palette)
{
    TidFileLayout layout;
    TidTextureLayout texture;
    texture.name = "hitmap";
    texture.width = width;
    texture.height = height;
    texture.bits = 8;
    texture.pixels = indices;
    // Short index lists are filled with index 0 and long ones cut, so the pixels always match the
    // stated size. Widening first keeps the product from wrapping at 32 bits.
    texture.pixels.resize(std::size_t{width} * height, 0);
    for (const auto& colour : palette)
        texture.palette.insert(texture.palette.end(), colour.begin(), colour.end());
    // The palette always has 256 entries of four bytes; those not given become all zero, and so
    // have alpha 0.
    texture.palette.resize(256 * 4, 0);
    layout.textures = {texture};
    return buildTid(layout);
}

std::vector<std::uint8_t> kosuriQuartersHitMap()
{
    std::vector<std::uint8_t> indices(16 * 16);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            indices[y * 16 + x] = y == 15 ? 0 : static_cast<std::uint8_t>(1 + (x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0));
    return kosuriHitMap(16, 16, indices,
                        {{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}});
}

const float kKosuriZoomRects[4][4] = {
    {1560, 120, 200, 90}, {1560, 120, 200, 90}, {1560, 120, 200, 90}, {1560, 120, 200, 90}};
const float kKosuriHideRect[4] = {1560, 260, 200, 90};
const float kKosuriCancelRect[4] = {1560, 400, 200, 90};

// The flag changes just the container's name; both layouts have the same parts.
std::vector<std::uint8_t> kosuriLayout(bool free)
{
    using namespace systemlayouts;
    TiLayoutPlan plan;
    paint(at(plan.part("gauge", kRect), 160, 80, 900, 40), 0.85f, 0.75f, 0.20f);
    at(plan.part("Time", kNumber), 1200, 80, 240, 40);
    auto button = [&plan](const std::string& name, const float* r, float red, float green, float blue) {
        paint(at(plan.part(name, kRect), r[0], r[1], r[2], r[3]), red, green, blue).flags |= kTiDefTouch;
    };
    // Red rises from 0.25 to 0.70 in steps of 0.15, so a picture shows which of the overlapping
    // buttons is drawn.
    for (int n = 0; n < 4; ++n)
        button("Zoom" + std::to_string(n + 1), kKosuriZoomRects[n], 0.25f + 0.15f * n, 0.45f, 0.80f);
    button("Hide", kKosuriHideRect, 0.85f, 0.30f, 0.30f);
    button("cancel", kKosuriCancelRect, 0.50f, 0.50f, 0.55f);
    return container(free ? "KosuriInfinity" : "KosuriPlay", plan);
}

std::vector<std::uint8_t> kosuriPictureMa()
{
    MaPlan plan;
    // Must match the size of the texture that kosuriPicturePackage links to this file.
    plan.textures = {{64, 64}};
    MaGroupPlan group;
    for (int n = 0; n < 7; ++n) {
        MaLayerPlan layer = maGridLayer(4, 4);
        layer.scale[0] = 1632.0f;
        layer.scale[1] = 2285.0f;
        group.layers.push_back(layer);
    }
    plan.groups.push_back(group);
    return buildMa(plan);
}

std::vector<std::uint8_t> kosuriPicturePackage()
{
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout texture;
    texture.name = "monster";
    texture.width = texture.height = 64;
    static const std::uint8_t kQuarters[4][3] = {{220, 60, 60}, {60, 180, 80}, {60, 90, 220}, {230, 200, 60}};
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            // The index is 1 for the right half plus 2 for the lower half: x = 40, y = 10 picks
            // entry 1, the green one.
            const std::uint8_t* c = kQuarters[(x >= 32 ? 1 : 0) + (y >= 32 ? 2 : 0)];
            // Bytes go in as A, R, G, B, to agree with layout.argb.
            texture.pixels.insert(texture.pixels.end(), {0xFF, c[0], c[1], c[2]});
        }
    layout.textures = {texture};
    Cl3Writer w;
    const std::uint32_t ma = w.addFile("monster.ma", kosuriPictureMa());
    const std::uint32_t tid = w.addFile("monster.tid", buildTid(layout));
    // The link needs the indices addFile returned, so both files are added first.
    w.addLink(ma, tid, 0);
    return w.build();
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> kosuriEffectFiles()
{
    static const int kNumbers[31] = {201, 226, 225, 227, 202, 203, 204, 229, 220, 221, 222, 228, 223, 224, 230, 207,
                                     208, 209, 219, 210, 211, 212, 213, 214, 232, 206, 215, 231, 216, 217, 218};
    const std::vector<std::uint8_t> effect = blinkEffectPackage();
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (int number : kNumbers) {
        char path[32];
        // Four digits with leading zeros: 201 becomes "Effect/0201.CL3".
        std::snprintf(path, sizeof path, "Effect/%04d.CL3", number);
        files.emplace_back(path, effect);
    }
    return files;
}

} // namespace testsupport
