// What MA instances draw through their queued command: textured layers with
// their UV offsets and alphas, a cross-fade half way, layers of both shader
// kinds in one instance each drawn as it is alone, and each physics kind
// bent by a poke. 192 × 108 target (10 units a pixel), 2D pass 3.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GptTestFixture.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "support/MaWriter.h"

using namespace testsupport;

namespace {

constexpr const char* kMaFolder = "SystemLayer/highend/mgs/draw";

class MaDrawTest : public GptTest {
protected:
    MaDrawTest() : GptTest(192, 108) {}

    void SetUp() override
    {
        GptTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(maCreateShaderSets(), 1);
        // 64 × 64 in four cells: red, green / blue, white; and 64 × 64
        // stripes of yellow and purple, 8 texels each.
        std::vector<std::uint32_t> cells(64 * 64), stripes(64 * 64);
        const std::uint32_t colours[4] = {rgba(230, 40, 40), rgba(40, 200, 60), rgba(50, 80, 230), rgba(240, 240, 240)};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                cells[static_cast<std::size_t>(y) * 64 + x] = colours[(y / 32) * 2 + x / 32];
                stripes[static_cast<std::size_t>(y) * 64 + x] = (x / 8) % 2 ? rgba(240, 210, 30) : rgba(120, 40, 160);
            }
        textures_[0] = poolTexture("cells", 64, 64, cells);
        textures_[1] = poolTexture("stripes", 64, 64, stripes);
    }
    void TearDown() override
    {
        for (MaInstance* instance : instances_)
            maDestroyInstance(instance);
        for (MaFile* file : files_)
            maFileClose(file);
        maReleaseShaderSets();
        GptTest::TearDown();
    }

    MaInstance* create(const MaPlan& plan)
    {
        const std::vector<std::uint8_t> bytes = buildMa(plan);
        MaFile* file = maFileOpen(bytes.data(), bytes.size(), "draw");
        if (file == nullptr)
            return nullptr;
        files_.push_back(file);
        for (std::uint32_t t = 0; t < maFileTextureCount(file) && t < 2; ++t)
            maFileSetTexture(file, t, textures_[t]);
        instances_.push_back(maCreateInstance(file));
        return instances_.back();
    }
    static MaLayerPlan picture(float x, float y, float width, float height, std::uint32_t columns = 2,
                               std::uint32_t rows = 2)
    {
        MaLayerPlan layer = maGridLayer(columns, rows);
        layer.offset[0] = x;
        layer.offset[1] = y;
        layer.scale[0] = width;
        layer.scale[1] = height;
        return layer;
    }
    Image draw(MaInstance* instance, int updates)
    {
        for (int i = 0; i < updates; ++i)
            maUpdate(instance);
        begin2D();
        EXPECT_EQ(maDraw(instance), 1);
        return replay({3}, {0.1f, 0.1f, 0.15f, 1});
    }

    GptTexture* textures_[2] = {};
    std::vector<MaFile*> files_;
    std::vector<MaInstance*> instances_;
};

TEST_F(MaDrawTest, LayersDrawWithTheirTexturesUVOffsetsAndAlphas)
{
    MaPlan plan;
    plan.textures = {{64, 64}, {64, 64}};
    // The cells at the left; the stripes scrolled by one stripe (an eighth)
    // at the right at half alpha over a copy of the cells; a skipped group
    // that would cover everything.
    MaGroupPlan left{0, 0, {picture(100, 100, 700, 800)}};
    MaLayerPlan striped = picture(900, 300, 900, 600);
    striped.flags = kMaLayerScrollUV;
    striped.scroll[0] = 0.0625f;
    TiAnimBlockPlan half;
    half.channels = maChannels(6, {0});
    half.animations.resize(1);
    half.animations[0].tracks.resize(1);
    half.animations[0].tracks[0].keys = {tiKey(0, 0.5f)};
    striped.animation = half;
    MaGroupPlan right{0, 1, {striped}};
    MaGroupPlan under{0, 0, {picture(1100, 100, 400, 400)}};
    MaGroupPlan skipped{1, 1, {picture(0, 0, 1920, 1080)}};
    plan.groups = {under, right, left, skipped};
    MaInstance* instance = create(plan);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(matchesExpectedImage(draw(instance, 2), kMaFolder, "ma_layers"));
}

TEST_F(MaDrawTest, ACrossFadeHalfWayShowsBothTextures)
{
    // Texture 0 held, then texture 1 at frame 2: after 17 fade frames the
    // weight of the outgoing cells is about a half (1 − 17 × 0.03).
    MaPlan plan;
    plan.textures = {{64, 64}, {64, 64}};
    MaLayerPlan layer = picture(360, 140, 1200, 800);
    TiAnimBlockPlan fade;
    fade.channels = maChannels(6, {0});
    fade.animations.resize(1);
    fade.animations[0].tracks.resize(6);
    fade.animations[0].tracks[5].keys = {tiKey(0, 0.0f), tiKey(2, 1.0f, 0, 0, 0, 0x2)};
    layer.animation = fade;
    plan.groups = {{0, 0, {layer}}};
    MaInstance* instance = create(plan);
    ASSERT_NE(instance, nullptr);
    for (int i = 0; i < 18; ++i)
        maUpdate(instance);
    ASSERT_EQ(maGetDrawCommands(instance)[0].textureCount, 2u);
    EXPECT_NEAR(maGetDrawCommands(instance)[0].crossFade, 0.49f, 1e-4f);
    EXPECT_TRUE(matchesExpectedImage(draw(instance, 0), kMaFolder, "ma_crossfade"));
}

TEST_F(MaDrawTest, LayersOfEveryKindInOneInstanceDrawAsEachDoesAlone)
{
    // Four layers side by side, in a quarter of the target each: the cells,
    // the stripes scrolled, a cross-fade from the cells to the stripes (the
    // two-texture shader) and the cells at half alpha. Drawn in one instance,
    // each quarter shows what its layer draws in an instance of its own.
    auto fading = [] {
        MaLayerPlan layer = picture(1000, 100, 400, 800);
        TiAnimBlockPlan fade;
        fade.channels = maChannels(6, {0});
        fade.animations.resize(1);
        fade.animations[0].tracks.resize(6);
        fade.animations[0].tracks[5].keys = {tiKey(0, 0.0f), tiKey(2, 1.0f, 0, 0, 0, 0x2)};
        layer.animation = fade;
        return MaGroupPlan{0, 0, {layer}};
    };
    MaLayerPlan striped = picture(520, 100, 400, 800);
    striped.flags = kMaLayerScrollUV;
    striped.scroll[0] = 0.0625f;
    MaLayerPlan faint = picture(1480, 100, 400, 800);
    TiAnimBlockPlan half;
    half.channels = maChannels(6, {0});
    half.animations.resize(1);
    half.animations[0].tracks.resize(1);
    half.animations[0].tracks[0].keys = {tiKey(0, 0.5f)};
    faint.animation = half;
    const std::vector<MaGroupPlan> groups = {
        {0, 0, {picture(40, 100, 400, 800)}}, {0, 1, {striped}}, fading(), {0, 0, {faint}}};

    auto drawn = [&](const std::vector<MaGroupPlan>& chosen) {
        MaPlan plan;
        plan.textures = {{64, 64}, {64, 64}};
        plan.groups = chosen;
        MaInstance* instance = create(plan);
        EXPECT_NE(instance, nullptr);
        if (instance == nullptr)
            return Image{};
        const Image image = draw(instance, 18);
        gptBeginFrame(); // the frame's present: the next draws are a frame of their own
        return image;
    };
    const Image together = drawn(groups);
    ASSERT_EQ(together.width, 192);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Image alone = drawn({groups[g]});
        ASSERT_EQ(alone.width, 192);
        int differing = 0;
        for (int y = 0; y < together.height; ++y)
            for (int x = static_cast<int>(g) * 48; x < static_cast<int>(g + 1) * 48; ++x)
                differing += std::memcmp(together.pixel(x, y), alone.pixel(x, y), 4) != 0 ? 1 : 0;
        EXPECT_EQ(differing, 0) << "layer " << g;
        // The quarter is drawn on, not left to the clear colour.
        EXPECT_NE(std::memcmp(alone.pixel(static_cast<int>(g) * 48 + 24, 50), together.pixel(0, 0), 4), 0) << g;
    }
}

TEST_F(MaDrawTest, EachPhysicsKindBendsUnderAPoke)
{
    // Five columns, kinds 1 to 5 from the left, each a 2 × 4 grid pinned at
    // its top (weight = vertex y); each is poked at its bottom, to the right.
    // The spring mesh (kind 2) slants its top row by more than two pixels,
    // so a change in how its velocity is kept shows in the picture.
    MaPlan plan;
    plan.textures = {{64, 64}};
    plan.groups.resize(1);
    for (int kind = 1; kind <= 5; ++kind) {
        MaLayerPlan layer = picture(150.0f + 340.0f * static_cast<float>(kind - 1), 150, 250, 700, 2, 4);
        layer.kind = kind;
        layer.flags = kMaLayerTakesForces;
        layer.amplitude = 15.0f;
        layer.s = 0.1f;
        layer.d = 0.5f;
        layer.forceLimit = 10;
        for (MaVertexPlan& v : layer.vertices)
            v.weight = v.y;
        if (kind == 2) {
            for (std::uint32_t r = 0; r <= 4; ++r)
                for (std::uint32_t c = 0; c < 2; ++c)
                    layer.edges.push_back({r * 3 + c, r * 3 + c + 1});
            for (std::uint32_t r = 0; r < 4; ++r)
                for (std::uint32_t c = 0; c <= 2; ++c)
                    layer.edges.push_back({r * 3 + c, r * 3 + c + 3});
        }
        if (kind == 3) {
            layer.parameters[0] = layer.parameters[1] = 0.02f;
            layer.parameters[2] = layer.parameters[3] = 0.02f;
        }
        plan.groups[0].layers.push_back(layer);
    }
    MaInstance* instance = create(plan);
    ASSERT_NE(instance, nullptr);
    for (int kind = 1; kind <= 5; ++kind) {
        MaForceSlot* poke = maGetForceSlot(instance, kind - 1);
        poke->force[0] = 0.4f;
        poke->x = 150.0f + 340.0f * static_cast<float>(kind - 1) + 125.0f;
        poke->y = 850;
        poke->radius = 300;
    }
    EXPECT_TRUE(matchesExpectedImage(draw(instance, 12), kMaFolder, "ma_physics"));
}

TEST_F(MaDrawTest, AnInstanceDestroyedUnderItsQueuedDrawIsFreedByTheReplay)
{
    MaPlan plan;
    plan.textures = {{64, 64}};
    plan.groups = {{0, 0, {picture(0, 0, 1920, 1080)}}};
    MaInstance* instance = create(plan);
    ASSERT_NE(instance, nullptr);
    maUpdate(instance);
    begin2D();
    ASSERT_EQ(maDraw(instance), 1);
    maDestroyInstance(instance);
    instances_.clear();
    // The replay neither reads freed memory nor draws the destroyed picture.
    const Image image = replay({3});
    const std::uint8_t* centre = image.pixel(96, 54);
    EXPECT_EQ(centre[0] + centre[1] + centre[2], 0);
}

} // namespace
