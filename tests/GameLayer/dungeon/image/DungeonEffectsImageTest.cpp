// What the dungeon's own drawing layers put on the screen: the blob shadows
// of the four layers on a floor (and the vertices they record), the screen
// post effect switched on and off over the same floor, and a KV effect of
// the fixture files played by the effect manager, turned and scaled. Beside
// them, resident packages that never finish loading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/PostFx.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelFixtures.h"
#include "ModelSceneFixture.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "support/EffectFixtures.h"
#include "support/EffectRuntime.h"
#include "SystemLayer/graphics/GptInternal.h"
#include "SystemLayer/graphics/PostEffects.h"

namespace {

class DungeonEffectsImage : public ModelSceneTest {
protected:
    DungeonEffectsImage() : ModelSceneTest(128, 128) {}

    void SetUp() override
    {
        ASSERT_TRUE(modeltest::mountAvatarArchive());
        ModelSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        blobShadowsReset();
        postFxSetEnabled(0);
        postFxSetParams(0.6f, 0.8f);
        // Looking down on the floor around the origin.
        gptSetCameraOrbit(0, 0, 0, -1.3f, 0, 0, 6.0f, 0.9f);
    }
    void TearDown() override
    {
        blobShadowsReset();
        postFxSetEnabled(0);
        postFxSetParams(0.6f, 0.8f);
        ModelSceneTest::TearDown();
    }

    // A round shadow texture: dark, fading to clear near its rim.
    static GptTexture* shadowTexture()
    {
        constexpr int kSide = 32;
        std::vector<std::uint32_t> pixels(kSide * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / (kSide / 2.0f) - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / (kSide / 2.0f) - 1.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float a = r >= 1.0f ? 0.0f : 1.0f - r * r * r * r;
                pixels[static_cast<std::size_t>(y) * kSide + x] = rgba(0, 0, 0, static_cast<std::uint32_t>(a * 230.0f));
            }
        return poolTexture("shadow", kSide, kSide, pixels);
    }

    // A light floor 8 x 8 around the origin, with a white square in its
    // middle for the post effect's bloom.
    static void drawFloor(bool bright)
    {
        gptSetRenderPass(kGptMode3D, -1);
        gptSetWorldMatrix(nullptr);
        gptSetPrimShader(kGptBlendMix);
        gptSetCullMode(0);
        gptSetDepthMode(2, 1);
        const GptColour floor{0.55f, 0.5f, 0.42f, 1};
        const GptVertex ground[4] = {gptVertex(-4, 0, -4, floor), gptVertex(4, 0, -4, floor),
                                     gptVertex(4, 0, 4, floor), gptVertex(-4, 0, 4, floor)};
        gptDrawPrim(kGptTriangleFan, ground, 2, nullptr);
        if (!bright)
            return;
        const GptColour white{1, 1, 1, 1};
        const GptVertex square[4] = {gptVertex(-0.8f, 0.01f, -0.8f, white), gptVertex(0.8f, 0.01f, -0.8f, white),
                                     gptVertex(0.8f, 0.01f, 0.8f, white), gptVertex(-0.8f, 0.01f, 0.8f, white)};
        gptDrawPrim(kGptTriangleFan, square, 2, nullptr);
    }

    // The textured 3D vertices the draw recorded into the open batch.
    struct Recorded {
        float x, y, z, u, v;
        std::uint8_t rgba[4];
    };
    static std::vector<Recorded> recorded()
    {
        const GptBatch& batch = gptContext()->batch;
        std::vector<Recorded> out(batch.vertexCount);
        std::memcpy(out.data(), batch.vertexStart, out.size() * sizeof(Recorded));
        return out;
    }
};

TEST_F(DungeonEffectsImage, ShadowsOfTheFourLayersStackAndALayerFourShadowIsNotDrawn)
{
    blobShadows().texture = shadowTexture();
    ASSERT_NE(blobShadows().texture, nullptr);
    const testsupport::Image image = frame([] {
        drawFloor(false);
        mapAddBlobShadow(-1.4f, 0.0f, 1.2f, 2.4f, 0.5f, 0);
        mapAddBlobShadow(0.4f, 0.0f, 1.0f, 2.0f, 0.8f, 1);
        mapAddBlobShadow(-0.8f, 0.0f, -1.2f, 1.6f, 1.0f, 2);
        mapAddBlobShadow(1.4f, 0.0f, -1.6f, 1.0f, 1.0f, 3);
        mapAddBlobShadow(2.4f, 0.0f, 2.4f, 1.5f, 1.0f, 4); // never drawn
        blobShadowsDraw();
    });
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/dungeon", "blob_shadow_layers"));
    EXPECT_EQ(blobShadows().used, 0) << "the frame's shadows are gone after the draw";
    blobShadowsRelease();
}

TEST_F(DungeonEffectsImage, EachLayerSitsAThousandthAboveTheOneBeforeWhateverTheyHold)
{
    GptTexture* texture = shadowTexture();
    blobShadows().texture = texture;
    struct Case {
        std::vector<int> layers; // one shadow at height 0.5 in each
        std::vector<float> heights;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0.53f, 0.531f, 0.532f, 0.533f}},
        {{2}, {0.532f}},
        {{3, 2, 4}, {0.532f, 0.533f}},
    };
    for (const Case& c : cases) {
        gptBeginFrame();
        gptFrameReset();
        for (int layer : c.layers)
            mapAddBlobShadow(1.0f, 0.5f, 2.0f, 0.4f, 0.5f, layer);
        blobShadowsDraw();
        const std::vector<Recorded> v = recorded();
        ASSERT_EQ(v.size(), 4 * c.heights.size());
        for (std::size_t q = 0; q < c.heights.size(); ++q) {
            const Recorded* quad = &v[4 * q];
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(quad[k].y, c.heights[q], 1e-6f) << "quad " << q;
            // Corners around (1, 2) at half the size, the whole texture, white at the alpha.
            EXPECT_FLOAT_EQ(quad[0].x, 0.8f);
            EXPECT_FLOAT_EQ(quad[0].z, 1.8f);
            EXPECT_FLOAT_EQ(quad[2].x, 1.2f);
            EXPECT_FLOAT_EQ(quad[2].z, 2.2f);
            EXPECT_EQ(quad[0].u, 0.0f);
            EXPECT_EQ(quad[1].u, 1.0f);
            EXPECT_EQ(quad[3].v, 1.0f - quad[0].v) << "the texture top to bottom (rows as the device keeps them)";
            EXPECT_EQ(quad[0].rgba[0], 254);
            EXPECT_EQ(quad[0].rgba[3], 127);
        }
    }
    EXPECT_EQ(gptContext()->state->texture, texture);
    blobShadowsRelease();
}

TEST_F(DungeonEffectsImage, ThePostEffectBloomsTheBrightSquareOnlyWhileSwitchedOn)
{
    const testsupport::Image off = frame([] { drawFloor(true); });
    EXPECT_TRUE(testsupport::matchesExpectedImage(off, "GameLayer/dungeon", "post_effect_off"));
    postFxSetEnabled(1);
    postFxSetParams(1.6f, 0.5f);
    EXPECT_TRUE(SPFX::instance().isEnabled());
    const testsupport::Image on = frame([] { drawFloor(true); });
    EXPECT_TRUE(testsupport::matchesExpectedImage(on, "GameLayer/dungeon", "post_effect_on"));
    postFxSetEnabled(0);
    const testsupport::Image offAgain = frame([] { drawFloor(true); });
    EXPECT_TRUE(testsupport::matchesExpectedImage(offAgain, "GameLayer/dungeon", "post_effect_off"));
}

TEST_F(DungeonEffectsImage, AKvEffectTurnedAQuarterAndScaledTwiceOverTheFloor)
{
    ASSERT_TRUE(testsupport::effectRuntimeStart());
    ASSERT_TRUE(testsupport::effectRuntimeLoad());
    // The arrow at the floor's middle, turned a quarter about the vertical
    // axis (it points along -z), twice its size; a plain one beside it.
    ASSERT_GE(effectMgr().StartAtPos(testsupport::kFixtureArrow, 0.0f, 0.05f, 0.0f, 0.0f, 1.5707964f, 0.0f, 2.0f, 1.0f),
              0);
    ASSERT_GE(effectMgr().StartAtPos(testsupport::kFixtureArrow, 2.0f, 0.05f, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f), 0);
    for (int f = 0; f < 3; ++f)
        testsupport::effectRuntimeFrame();
    const testsupport::Image image = frame([] {
        drawFloor(false);
        kvExecBegin3DTaskProc(nullptr, kTaskPhaseExecute, nullptr);
        kvExec3DTaskProc(nullptr, kTaskPhaseExecute, nullptr);
    });
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/dungeon", "kv_effect_turned_scaled"));
    testsupport::effectRuntimeStop();
}

std::mutex g_reportLock;
std::vector<std::string> g_reports;

// A package that never finishes loading is given up after the wait limit:
// its entry stays empty, the load ends all the same, and it is reported.
TEST_F(DungeonEffectsImage, PackagesThatNeverFinishLoadingAreGivenUpAtTheWaitLimit)
{
    ASSERT_TRUE(testsupport::effectRuntimeStart());
    const DiagnosticSink previous = diagSetSink([](const char* text) {
        std::lock_guard<std::mutex> hold(g_reportLock);
        g_reports.emplace_back(text);
    });
    efcStartLoadThread();
    // Frames that never run the KV loader's task: no package becomes loaded.
    // Each package is given up after kWaitLimitFrames of these frames.
    int frames = 0;
    for (; frames < 20 * kWaitLimitFrames && !efcIsLoaded(); ++frames) {
        fsoPump();
        modelServeMainThread();
        threadSleep(300);
    }
    ASSERT_TRUE(efcIsLoaded());
    diagSetSink(previous);
    EXPECT_GE(frames, 6 * kWaitLimitFrames) << "each package waits its full count of frames";
    for (int index : {testsupport::kFixtureShort, testsupport::kFixtureArrow, testsupport::kFixtureLong})
        EXPECT_EQ(efcGetResident(index), nullptr) << index;
    EXPECT_EQ(efcGetDataRow(testsupport::kRowTimeline).steps[0].frame, 10) << "the table is in";
    int late = 0;
    for (const std::string& report : g_reports)
        late += report.find("did not load in time") != std::string::npos ? 1 : 0;
    EXPECT_EQ(late, 6) << "each named package but the missing one";
    testsupport::effectRuntimeStop();
}

} // namespace
