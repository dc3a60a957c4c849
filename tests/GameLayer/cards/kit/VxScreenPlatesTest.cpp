// The screen plates on recording graphics: the slide plate's arrival, the
// pack picture's timed changes, the fade plate's 15 frames, the header bar's
// two faces, and the stone counters sold as items.
#include <gtest/gtest.h>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxScreenPlates.h"
#include "GameLayer/cards/facility/ShopFrame.h"
#include "GameLayer/system/database/DataBaseSave.h"

namespace cardkit {
namespace {

// Checks the plates by what they draw: each drawing test gives an object a fake texture, advances
// or draws it, and measures the quads recorded for that texture. Recorded primitives pile up until
// graphics.clear(), so a test that looks at one frame clears just before drawing it. Some objects
// move on in a separate step or update call, while the fade plate moves on in Draw itself, so
// there the number of draws is the clock. The stone test draws nothing and works on the save's
// counters after dbCoreSetup().
class VxScreenPlatesTest : public CardKitDbTest {
protected:
    FakeTexture* loadedFake(const char* name, std::uint32_t w, std::uint32_t h) { return graphics.make(name, w, h); }
    std::vector<Primitive> drawnWith(FakeTexture* texture) const { return quadsOf(texture); }
};

TEST_F(VxScreenPlatesTest, ASlideInStartsFarRightUnseenAndArrivesSlowingOnItsLastStep)
{
    VxSlidePlate plate{};
    FakeTexture* picture = loadedFake("plate", 1024, 1024);
    plate.texture = asTexture(picture);
    plate.SlideIn(15);
    // With lastStep at 0 the strict comparison also holds for the first real step, which moves 8
    // units.
    float lastOffset = 0.0f, lastStep = 0.0f;
    for (int step = 0; step <= 15; ++step) {
        SCOPED_TRACE(step);
        if (step > 0)
            plate.Step();
        graphics.clear();
        plate.Draw(0);
        const std::vector<Primitive> quads = drawnWith(picture);
        ASSERT_EQ(quads.size(), 1u);
        // 448 is the left edge at rest, so offset is the distance still to travel and must end at
        // 0.
        const float offset = quads[0].left() - 448.0f;
        const float alpha = colour(quads[0])[3];
        EXPECT_TRUE(sameBox(texels(quads[0]), {0, 0, 1024, 640}));
        EXPECT_NEAR(quads[0].bottom(), 1112.0f, 1e-3f);
        // Before any Step() the plate already gives one quad, 960 to the right and with alpha 0,
        // so the count of one holds on this pass too.
        if (step == 0) {
            EXPECT_NEAR(offset, 960.0f, 1e-3f);
            EXPECT_NEAR(alpha, 0.0f, 1e-6f);
        } else {
            // Step k of n covers k of the frames' sum 1 + 2 + ... + n of the 960.
            EXPECT_NEAR(lastOffset - offset, step * 960.0f / 120.0f, 1e-3f);
            // The steps grow from 8 units (960 / 120) to 120 (15 * 960 / 120), each longer than
            // the one before.
            EXPECT_GT(lastOffset - offset, lastStep);
            lastStep = lastOffset - offset;
            EXPECT_NEAR(alpha, step / 15.0f, 1e-5f);
        }
        lastOffset = offset;
        // The busy state ends on the very step that lands the plate, so a caller waiting on it
        // loses no extra frame.
        EXPECT_EQ(plate.IsBusy(), step < 15);
    }
    EXPECT_NEAR(lastOffset, 0.0f, 1e-3f);
    EXPECT_EQ(plate.mode, 3);

    plate.FadeOut(4);
    // One step of four takes a quarter of the alpha away, leaving 0.75.
    plate.Step();
    graphics.clear();
    plate.Draw(0);
    ASSERT_EQ(drawnWith(picture).size(), 1u);
    EXPECT_NEAR(colour(drawnWith(picture)[0])[3], 0.75f, 1e-6f);
    // These make four steps in all. The plate then gives no quad at all, rather than one with
    // alpha 0.
    for (int step = 0; step < 3; ++step)
        plate.Step();
    graphics.clear();
    plate.Draw(0);
    EXPECT_TRUE(drawnWith(picture).empty());
    EXPECT_EQ(plate.mode, 0);
}

TEST_F(VxScreenPlatesTest, APackPictureFadesAndZoomsFromItsStartAndSetAlphaCancels)
{
    VxPackPicture picture{};
    picture.Init();
    FakeTexture* pack = loadedFake("pack", 256, 256);
    picture.texture = asTexture(pack);
    picture.SetVisible(true);
    picture.SetPosition(300, 200);
    picture.SetAlpha(0.0f);
    // Both changes run over four updates, so after two of them the alpha is 0.5 and the scale,
    // going from 1 to 2, is 1.5.
    picture.FadeTo(1.0f, 4);
    picture.ZoomTo(2.0f, 4);
    picture.Update();
    picture.FadeTo(0.0f, 2); // ignored: a fade runs
    picture.Update();
    EXPECT_TRUE(picture.IsFading());
    graphics.clear();
    picture.Draw(1);
    std::vector<Primitive> quads = drawnWith(pack);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(colour(quads[0])[3], 0.5f, 1e-6f);
    // The picture is centred on its position: half of 176 x 224 is 88 x 112, and times 1.5 that is
    // 132 x 168.
    EXPECT_TRUE(sameBox(screen(quads[0]), {300 - 132, 200 - 168, 300 + 132, 200 + 168})); // scale 1.5
    EXPECT_TRUE(sameBox(texels(quads[0]), {0, 0, 176, 224}));
    // Setting the alpha ends the fade but leaves the zoom running, so the next two updates still
    // bring the scale to 2.
    picture.SetAlpha(0.25f);
    EXPECT_FALSE(picture.IsFading());
    picture.Update();
    picture.Update();
    EXPECT_FLOAT_EQ(picture.alpha, 0.25f);
    EXPECT_FLOAT_EQ(picture.scale, 2.0f);
    picture.texture = nullptr; // the recorder's
}

TEST_F(VxScreenPlatesTest, TheFadePlateReachesFullAlphaOnItsFifteenthFrameAndStays)
{
    VxFadePlate plate{};
    FakeTexture* keeper = loadedFake("keeper", 1024, 1024);
    plate.texture = asTexture(keeper);
    plate.x = 480;
    plate.y = 0;
    // Mode 2 with a counter of 15 is a fade in about to start. Each Draw counts one frame, so the
    // first draw already shows 1/15.
    plate.mode = 2;
    plate.counter = 15;
    for (int frame = 1; frame <= 17; ++frame) {
        SCOPED_TRACE(frame);
        graphics.clear();
        plate.Draw(0, 0.5f);
        const std::vector<Primitive> quads = drawnWith(keeper);
        ASSERT_EQ(quads.size(), 1u);
        // The alpha passed to Draw multiplies the fade's own, so the plate levels off at 0.5 here
        // and not at 1.
        EXPECT_NEAR(colour(quads[0])[3], 0.5f * (frame >= 15 ? 1.0f : frame / 15.0f), 1e-5f);
        // x is the centre of a quad 1024 wide: 480 - 512 = -32 and 480 + 512 = 992.
        EXPECT_TRUE(sameBox(screen(quads[0]), {-32, 0, 992, 640}));
    }
    EXPECT_EQ(plate.mode, 3);
    // Fading out: 14/15 first, gone on the 15th frame.
    plate.mode = 1;
    plate.counter = 15;
    graphics.clear();
    plate.Draw(0, 1.0f);
    ASSERT_EQ(drawnWith(keeper).size(), 1u);
    EXPECT_NEAR(colour(drawnWith(keeper)[0])[3], 14.0f / 15.0f, 1e-5f);
    // Only the count of draws matters here, so the recording is not cleared between them.
    for (int frame = 2; frame <= 15; ++frame)
        plate.Draw(0, 1.0f);
    EXPECT_EQ(plate.mode, 0);
}

TEST_F(VxScreenPlatesTest, TheHeaderBarShowsItsSelectedOrPlainFace)
{
    FakeTexture* header = loadedFake("header", 512, 128);
    ShopFrame frame{};
    frame.sheet = asTexture(header);
    VxShopDrawHeader(&frame, false, 10, 20, 0, 1);
    VxShopDrawHeader(&frame, true, 10, 80, 0, 1);
    // A null frame must draw nothing, so two quads are expected from three calls.
    VxShopDrawHeader(nullptr, true, 10, 80, 0, 1);
    const std::vector<Primitive> quads = drawnWith(header);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_TRUE(sameBox(screen(quads[0]), {10, 20, 297, 68}));
    // Both faces are 287 x 48 and drawn at their own size. The selected one lies 48 texels lower
    // in the sheet.
    EXPECT_TRUE(sameBox(texels(quads[0]), {161, 0, 448, 48}));
    EXPECT_TRUE(sameBox(texels(quads[1]), {161, 48, 448, 96}));
}

TEST_F(VxScreenPlatesTest, StoneItemsReadAndFillTheirCountersWithRoomNeverBelowZero)
{
    dbCoreSetup();
    EXPECT_FALSE(VxIsStoneItem(37));
    EXPECT_TRUE(VxIsStoneItem(38));
    EXPECT_TRUE(VxIsStoneItem(42));
    EXPECT_FALSE(VxIsStoneItem(43));
    VxStoneAdd(40, 99);
    // Items 38 to 42 stand for counters 0 to 4, so item 40 is counter 2.
    EXPECT_EQ(dbGetStone(2), 99);
    EXPECT_EQ(VxStoneCount(40), 99);
    EXPECT_EQ(VxStoneRoom(40), 0);
    // The save lets a counter pass 99: still no room, not a negative one.
    VxStoneAdd(40, 51);
    EXPECT_EQ(VxStoneCount(40), 150);
    EXPECT_EQ(VxStoneRoom(40), 0);
    EXPECT_EQ(VxStoneRoom(38), 99);
    VxStoneAdd(37, 5); // no stone: nothing changes
    // Room 0 has two meanings: a full counter, or an item that is no stone at all.
    EXPECT_EQ(VxStoneRoom(37), 0);
    EXPECT_EQ(VxStoneCount(37), 0);
    // Item 37 lies just below the first stone, so this also shows that its add did not land in a
    // neighbouring counter.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dbGetStone(i), i == 2 ? 150 : 0);
}

} // namespace
} // namespace cardkit
