// The card view on recording graphics: its pictures and effect loads, the
// timed move, scaling, flip and fade with the delay before them, the small
// and big images cross-fading, and a card whose picture cannot be had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/VxCardView.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "support/ReportCapture.h"

namespace cardkit {
namespace {

std::vector<int> g_cardViewSounds;
bool recordCardViewSound(int n)
{
    g_cardViewSounds.push_back(n);
    return true;
}

class VxCardViewTest : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        if (HasFatalFailure())
            return;
        previousSound_ = vxSetSystemSoundFn(recordCardViewSound);
        g_cardViewSounds.clear();
        testsupport::CardPlan pictured = testsupport::drawnCardPlan();
        pictured.picture = 7;
        testsupport::CardPlan bare = testsupport::drawnCardPlan();
        bare.key = bare.id = 2;
        bare.picture = 0; // no picture: neither path can be built
        installDb({pictured, bare});
        view.Reset();
    }
    void TearDown() override
    {
        view.Release();
        vxSetSystemSoundFn(previousSound_);
        CardKitDbTest::TearDown();
    }

    // The view of card 0 with both pictures loaded (small 128 x 256, big 256 x 512).
    void loadedCard(std::int32_t effectKind = -1)
    {
        view.SetCard(dbGetCardRootData(0), effectKind);
        ASSERT_NE(view.smallTexture, nullptr);
        ASSERT_NE(view.bigTexture, nullptr);
        graphics.finishLoad(view.smallTexture, 128, 256);
        graphics.finishLoad(view.bigTexture, 256, 512);
        view.SetShown(true);
    }
    std::vector<Primitive> drawn()
    {
        graphics.clear();
        view.Draw(3);
        return graphics.prims;
    }
    // The first quad drawn from the texture (a face draws its picture, then
    // the name strip from the same texture), none when nothing was.
    std::vector<Primitive> drawnFrom(GptTexture* texture)
    {
        for (const Primitive& prim : drawn())
            if (prim.texture == windowtest::asFake(texture))
                return {prim};
        return {};
    }

    VxCardView view{};

private:
    VxSystemSoundFn previousSound_ = nullptr;
};

TEST_F(VxCardViewTest, SetCardLoadsBothPicturesAndTheEffectOfItsKind)
{
    graphics.loads.clear();
    view.SetCard(dbGetCardRootData(0), 1);
    ASSERT_EQ(graphics.loads.size(), 2u);
    EXPECT_EQ(graphics.loads[0].first, 2);
    EXPECT_NE(graphics.loads[0].second.find("/CardSmall/"), std::string::npos);
    EXPECT_NE(graphics.loads[1].second.find("/CardBig/"), std::string::npos);
    EXPECT_EQ(view.GetEffectKind(), 1);
    EXPECT_FALSE(view.IsReady());
    graphics.finishLoad(view.smallTexture, 128, 256);
    EXPECT_FALSE(view.IsReady());
    graphics.finishLoad(view.bigTexture, 256, 512);
    // The effect file is not in any archive here: its load was refused, which counts as ended.
    EXPECT_TRUE(view.IsReady());
    EXPECT_TRUE(view.IsSettled());

    // A new card gives the old pictures back.
    FakeTexture* oldSmall = windowtest::asFake(view.smallTexture);
    view.SetCard(dbGetCardRootData(0), -1);
    EXPECT_TRUE(oldSmall->released);
    EXPECT_EQ(view.GetEffectKind(), -1);
}

TEST_F(VxCardViewTest, EffectKindThreeLoadsNothingAndPlaysNoSound)
{
    graphics.loads.clear();
    loadedCard(3);
    EXPECT_EQ(graphics.loads.size(), 2u); // the two pictures only
    EXPECT_TRUE(view.IsReady());
    view.StartEffect();
    EXPECT_TRUE(g_cardViewSounds.empty());
    EXPECT_FALSE(view.IsEffectPlaying());

    // Kinds 0 and 1 play their sounds when started, even when the effect file is missing.
    loadedCard(0);
    view.StartEffect();
    loadedCard(2);
    view.StartEffect();
    EXPECT_EQ(g_cardViewSounds, (std::vector<int>{35, 124}));
}

TEST_F(VxCardViewTest, AFlipNarrowsTheFrontForHalfItsFramesThenWidensTheBack)
{
    loadedCard();
    view.SetPos(400, 200);
    view.FlipTo(1, 30);
    ASSERT_TRUE(view.IsFlipping());
    for (int frame = 1; frame <= 30; ++frame) {
        SCOPED_TRACE(frame);
        view.Update();
        const std::vector<Primitive> front = drawnFrom(view.smallTexture);
        const std::vector<Primitive> back = drawnFrom(asTexture(smallBack));
        const float expected = frame <= 15 ? 128.0f * (1.0f - frame / 15.0f) : 128.0f * (1.0f - (30 - frame) / 15.0f);
        if (frame <= 15) {
            ASSERT_EQ(back.size(), 0u);
            ASSERT_EQ(front.size(), 1u);
            EXPECT_NEAR(front[0].right() - front[0].left(), expected, 1e-3f);
        } else {
            ASSERT_EQ(front.size(), 0u);
            ASSERT_EQ(back.size(), 1u);
            EXPECT_NEAR(back[0].right() - back[0].left(), expected, 1e-3f);
            // The back is the 128 x 180 texels of the common small back, about the card's centre.
            EXPECT_TRUE(sameBox(texels(back[0]), {0, 0, 128, 180}));
            EXPECT_NEAR((back[0].left() + back[0].right()) * 0.5f, 400.0f, 1e-3f);
            EXPECT_NEAR(back[0].bottom() - back[0].top(), 180.0f, 1e-3f);
        }
    }
    EXPECT_FALSE(view.IsFlipping());
    EXPECT_EQ(view.GetFace(), 1);

    // Flipping to the face it shows does nothing.
    view.FlipTo(1, 30);
    EXPECT_FALSE(view.IsFlipping());
    view.FlipTo(0, 30);
    EXPECT_TRUE(view.IsFlipping());
}

TEST_F(VxCardViewTest, ADelayHoldsAMoveSetInTheSameFrame)
{
    loadedCard();
    view.SetPos(100, 100);
    view.Delay(10);
    view.MoveTo(250, 400, 15);
    for (int frame = 1; frame <= 10; ++frame)
        view.Update();
    std::vector<Primitive> front = drawnFrom(view.smallTexture);
    ASSERT_EQ(front.size(), 1u);
    EXPECT_NEAR(front[0].left(), 100.0f - 64.0f, 1e-3f); // not moved yet
    view.Update();                                       // the 11th: the move's first frame
    front = drawnFrom(view.smallTexture);
    ASSERT_EQ(front.size(), 1u);
    EXPECT_NEAR(front[0].left(), 100.0f + 150.0f / 15.0f - 64.0f, 1e-3f);
    // A second move while one runs is ignored; the first ends on its own target.
    view.MoveTo(0, 0, 2);
    for (int frame = 2; frame <= 15; ++frame)
        view.Update();
    EXPECT_FALSE(view.IsMoving());
    EXPECT_FLOAT_EQ(view.GetX(), 250.0f);
    EXPECT_FLOAT_EQ(view.GetY(), 400.0f);
}

TEST_F(VxCardViewTest, GrowingToTwiceItsSizeCrossFadesToTheBigPicture)
{
    loadedCard();
    view.SetPos(480, 272);
    view.SetAlpha(0.8f);
    view.ScaleTo(2.0f, 15, kVxCardSmallImage | kVxCardBigImage);
    float lastBigAlpha = -1.0f;
    for (int frame = 1; frame <= 15; ++frame) {
        SCOPED_TRACE(frame);
        view.Update();
        const float s = 1.0f + frame / 15.0f;
        const std::vector<Primitive> small = drawnFrom(view.smallTexture);
        const std::vector<Primitive> big = drawnFrom(view.bigTexture);
        ASSERT_EQ(big.size(), 1u);
        const float bigAlpha = colour(big[0])[3];
        EXPECT_NEAR(bigAlpha, std::min((s - 1.0f) * 0.8f, 1.0f), 1e-4f);
        EXPECT_GT(bigAlpha, lastBigAlpha);
        lastBigAlpha = bigAlpha;
        EXPECT_NEAR(big[0].right() - big[0].left(), 128.0f * s, 1e-3f);
        EXPECT_NEAR(big[0].bottom() - big[0].top(), 180.0f * s, 1e-3f);
        // The small picture goes once the card is at scale 2.
        EXPECT_EQ(small.size(), frame < 15 ? 1u : 0u);
    }
    EXPECT_FLOAT_EQ(view.GetWidth(), 256.0f);
    EXPECT_FLOAT_EQ(view.GetHeight(), 360.0f);
}

TEST_F(VxCardViewTest, AFadeIsNotRestartedAndSetAlphaStopsIt)
{
    loadedCard();
    view.FadeTo(0.0f, 4);
    view.Update();
    view.FadeTo(1.0f, 100); // ignored
    view.Update();
    std::vector<Primitive> front = drawnFrom(view.smallTexture);
    ASSERT_EQ(front.size(), 1u);
    EXPECT_NEAR(colour(front[0])[3], 0.5f, 1e-4f);
    view.SetAlpha(0.25f);
    EXPECT_FALSE(view.IsFading());
    front = drawnFrom(view.smallTexture);
    ASSERT_EQ(front.size(), 1u);
    EXPECT_NEAR(colour(front[0])[3], 0.25f, 1e-4f);
}

// A card whose picture cannot be had never becomes ready, but its loads
// end: the owner hears so once and the view shows its back.
TEST_F(VxCardViewTest, AMissingPictureSettlesOnceAndShowsTheBack)
{
    testsupport::ReportCapture reports;
    view.SetCard(dbGetCardRootData(1), -1); // no picture code
    view.SetShown(true);
    view.SetPos(200, 200);
    EXPECT_EQ(view.smallTexture, nullptr);
    EXPECT_FALSE(view.IsReady());
    EXPECT_TRUE(view.IsSettled());
    EXPECT_TRUE(view.IsSettled());
    std::vector<Primitive> back = drawnFrom(asTexture(smallBack));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0].right() - back[0].left(), 128.0f, 1e-3f);

    // A picture whose load failed: the same, once its load has ended.
    view.SetCard(dbGetCardRootData(0), -1);
    view.SetShown(true);
    EXPECT_FALSE(view.IsSettled());
    graphics.finishLoad(view.bigTexture, 256, 512);
    windowtest::asFake(view.smallTexture)->failed = true;
    EXPECT_FALSE(view.IsReady());
    EXPECT_TRUE(view.IsSettled());
    back = drawnFrom(asTexture(smallBack));
    EXPECT_EQ(back.size(), 1u);
    // Once for each card.
    const std::string& text = reports.text();
    const std::string line = "VxCardView::IsSettled : Card Picture Missing !!\n";
    const std::size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos);
    const std::size_t second = text.find(line, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.find(line, second + 1), std::string::npos);
}

} // namespace
} // namespace cardkit
