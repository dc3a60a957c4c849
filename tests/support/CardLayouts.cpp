/*
 * Builds small layouts in memory, so that frame tests can run card screens without game data, and
 * one large test picture. Each layout function fills a plan with named parts at fixed rectangles,
 * marks the touchable ones and packs the plan into container bytes. The exported rectangles are
 * the same ones the layouts are built from, so a test that taps by them follows when a button is
 * moved.
 */
#include "support/CardLayouts.h"

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"
#include "support/SystemLayouts.h"
#include "support/TidWriter.h"

namespace testsupport {

// The index ties this table to kChoices and kColours in ringCompleteLayout, so the three must keep
// the same order. Entries 1 to 5 also place the stone counts.
const float kRingChoiceRects[7][4] = {
    {160, 300, 240, 320}, {460, 380, 160, 160}, {660, 380, 160, 160}, {860, 380, 160, 160},
    {1060, 380, 160, 160}, {1260, 380, 160, 160}, {1520, 300, 240, 320},
};

std::vector<std::uint8_t> commerceCheckLayout()
{
    using namespace systemlayouts;
    TiLayoutPlan plan;
    paint(at(plan.part("panel", kRect), 360, 200, 1200, 680), 0.10f, 0.14f, 0.30f);
    text(at(plan.part("Text", kText), 400, 240, 1120, 120), "", kWhite, 40);
    TiPartPlan& cancel = paint(at(plan.part("cancel", kRect), 1360, 780, 160, 80), 0.30f, 0.50f, 0.85f);
    cancel.flags |= kTiDefTouch;
    return container("CommerceCheck", plan);
}

std::vector<std::uint8_t> ringCompleteLayout()
{
    using namespace systemlayouts;
    TiLayoutPlan plan;
    paint(at(plan.part("panel", kRect), 100, 200, 1720, 680), 0.08f, 0.10f, 0.22f);
    static const char* const kChoices[7] = {"CardWaku", "Stone1", "Stone2", "Stone3", "Stone4", "Stone5", "KosP"};
    static const float kColours[7][3] = {{0.55f, 0.40f, 0.20f}, {0.85f, 0.20f, 0.20f}, {0.20f, 0.40f, 0.85f},
                                         {0.20f, 0.75f, 0.30f}, {0.85f, 0.80f, 0.20f}, {0.60f, 0.30f, 0.80f},
                                         {0.85f, 0.60f, 0.20f}};
    for (int i = 0; i < 7; ++i) {
        const float* r = kRingChoiceRects[i];
        TiPartPlan& choice = paint(at(plan.part(kChoices[i], kRect), r[0], r[1], r[2], r[3]), kColours[i][0],
                                   kColours[i][1], kColours[i][2]);
        choice.flags |= kTiDefTouch;
    }
    // The picture sits inside the pack choice with a margin of 20 on each side: 160, 300, 240, 320
    // becomes 180, 320, 200, 280.
    const float* pack = kRingChoiceRects[0];
    at(plan.part("CardCg"), pack[0] + 20, pack[1] + 20, pack[2] - 40, pack[3] - 40);
    // Each count takes its stone's x and starts at 560, 20 below the choice's lower edge at 380 +
    // 160 = 540.
    for (int i = 1; i <= 5; ++i)
        at(plan.part("StoneNum" + std::to_string(i), kNumber), kRingChoiceRects[i][0], 560, 160, 40);
    at(plan.part("KosPNam", kNumber), 1520, 640, 240, 40);
    at(plan.part("Time", kNumber), 860, 240, 200, 40);
    return container("RingComplete", plan);
}

const float kSuperBigHideRect[4] = {1500, 120, 240, 100};
const float kSuperBigHelpRect[4] = {1500, 280, 240, 100};
const float kSuperBigHelpHideRect[4] = {1100, 760, 240, 100};

std::vector<std::uint8_t> superBigViewLayout()
{
    using namespace systemlayouts;
    TiLayoutPlan plan;
    // Flat: a hidden group would still draw its children here.
    paint(at(plan.part("ViewHide", kRect), 1480, 100, 280, 300), 0.12f, 0.12f, 0.16f);
    // paint returns the part by reference, so the touch flag lands on the part inside the plan,
    // not on a copy.
    auto button = [&plan](const char* name, const float* r, float red, float green, float blue) {
        paint(at(plan.part(name, kRect), r[0], r[1], r[2], r[3]), red, green, blue).flags |= kTiDefTouch;
    };
    button("Hide", kSuperBigHideRect, 0.85f, 0.30f, 0.30f);
    button("Help", kSuperBigHelpRect, 0.30f, 0.70f, 0.40f);
    paint(at(plan.part("ViewHelp", kRect), 300, 200, 1100, 700), 0.10f, 0.14f, 0.30f).flags |= kTiDefHidden;
    button("HelpHide", kSuperBigHelpHideRect, 0.30f, 0.50f, 0.85f);
    return container("SuperBigView", plan);
}

std::vector<std::uint8_t> superBigPicture()
{
    constexpr std::uint32_t kWidth = 1097, kHeight = 1536;
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout texture;
    texture.name = "superbig";
    texture.width = kWidth;
    texture.height = kHeight;
    texture.pixels.reserve(std::size_t{kWidth} * kHeight * 4);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // The bars are 40 pixels wide around the middle: columns 528 to 567 about 548, rows
            // 748 to 787 about 768.
            const bool cross = (x >= 528 && x < 568) || (y >= 748 && y < 788);
            // Bit 0 is the right half and bit 1 the lower half, so the pixel at (600, 800) gives 1
            // + 2 = 3, the last colour. Four different quarters make a turned or mirrored picture
            // show.
            const int quarter = (x >= kWidth / 2 ? 1 : 0) + (y >= kHeight / 2 ? 2 : 0);
            static const std::uint8_t kColours[4][3] = {{200, 40, 40}, {40, 160, 60}, {40, 70, 200}, {210, 180, 40}};
            const std::uint8_t* c = cross ? nullptr : kColours[quarter];
            // The bytes go in as alpha, red, green, blue, to match layout.argb; a null colour
            // means the white cross.
            texture.pixels.insert(texture.pixels.end(), {0xFF, c ? c[0] : std::uint8_t{255}, c ? c[1] : std::uint8_t{255},
                                                         c ? c[2] : std::uint8_t{255}});
        }
    layout.textures = {texture};
    return buildTid(layout);
}

std::map<std::string, std::vector<std::uint8_t>> cardLayoutFiles()
{
    return {{"TI_GUI/CommerceCheck.cl3", commerceCheckLayout()}, {"TI_GUI/RingComplete.cl3", ringCompleteLayout()}};
}

} // namespace testsupport
