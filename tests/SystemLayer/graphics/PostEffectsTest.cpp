// The post-effect chain's numbers on read-back: what the bright pass keeps
// and boosts, the tone map's screen blend of the bloom, the size rules of
// its targets, targets that cannot be made, and a chain that is off.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "GraphicsTestFixture.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/graphics/PostEffects.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Texture.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;

class PostEffectsTest : public GraphicsTest {
protected:
    PostEffectsTest() : GraphicsTest(kWidth, kHeight) {}

    void SetUp() override
    {
        GraphicsTest::SetUp();
        if (HasFatalFailure())
            return;
        const RenderTargetDesc desc{kWidth, kHeight, 6, 0, 65538};
        target_ = createRenderTarget(&desc);
        ASSERT_NE(target_, nullptr);
        ASSERT_TRUE(chain().isReady());
    }
    void TearDown() override
    {
        chain().setEnable(0);
        chain().setLevels(0.6f, 0.8f);
        releaseRenderTarget(&target_);
        GraphicsTest::TearDown();
    }

    static SPFX& chain() { return SPFX::instance(); }

    // One colour over the whole target, drawn between begin and end of the
    // chain; the target's picture. `inChain` tells whether begin took the draw.
    testsupport::Image run(std::array<std::uint8_t, 4> colour, bool* inChain = nullptr)
    {
        gfxSetRenderTarget(target_, nullptr, nullptr, 1);
        gfxSetClearColor(0, 0, 0, 0);
        gfxClear(0);
        const bool began = chain().begin(target_->getColorSurface());
        if (inChain != nullptr)
            *inChain = began;
        gfxSetDepthFunc(7);
        gfxSetDepthWrite(false);
        gfxSetCullMode(0);
        CShaderSet* set = gfxFindShaderSet("draw2dflat");
        set->releaseRef();
        EXPECT_TRUE(gfxBindShaderSet(set, 0));
        const auto quad = flatQuad(-1, -1, 1, 1, colour);
        gfxSetVertexStream(0, quad.data());
        gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
        gfxUnbindShaderSet();
        chain().end();
        gfxRestoreRenderTarget();
        return readTarget(target_);
    }

    // The bloom after the blur (blur target A), bottom row first, RGBA floats.
    static std::vector<float> bloom()
    {
        const int w = chain().quarterWidth(), h = chain().quarterHeight();
        std::vector<float> texels(static_cast<std::size_t>(w) * h * 4);
        glBindTexture(GL_TEXTURE_2D, chain().bloomTexture());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }

    // The bloom as the tone map samples it at the centre of pixel (x, y) of
    // the full-size picture (y from the bottom): bilinear, clamped to the edge.
    static std::array<float, 3> bloomAt(const std::vector<float>& texels, int x, int y)
    {
        const int w = chain().quarterWidth(), h = chain().quarterHeight();
        const float u = (x + 0.5f) / kWidth * w - 0.5f, v = (y + 0.5f) / kHeight * h - 0.5f;
        const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
        const float fx = u - x0, fy = v - y0;
        auto texel = [&](int tx, int ty, int c) {
            tx = std::clamp(tx, 0, w - 1);
            ty = std::clamp(ty, 0, h - 1);
            return texels[(static_cast<std::size_t>(ty) * w + tx) * 4 + c];
        };
        std::array<float, 3> value{};
        for (int c = 0; c < 3; ++c)
            value[c] = (texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx) * (1 - fy) +
                       (texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx) * fy;
        return value;
    }

    CRenderTarget* target_ = nullptr;
};

TEST_F(PostEffectsTest, TheBrightPassKeepsBrightPixelsAndBoostsTheirStrictlyLargestChannel)
{
    struct Case {
        const char* what;
        std::array<std::uint8_t, 4> colour;
        float threshold; // the level; the pass compares with min(level × 1.15, 1)
        std::array<float, 3> scale; // of the kept colour; all 0: dark
    };
    const Case cases[] = {
        {"red largest", {242, 128, 51, 255}, 0.8f, {2.65f, 1, 1}},
        {"green largest", {51, 242, 128, 255}, 0.8f, {1, 3, 1}},
        {"blue largest", {51, 51, 242, 255}, 0.8f, {1, 1, 3}},
        {"two equal largest", {242, 242, 26, 255}, 0.8f, {1, 1, 1}},
        {"under 0.92", {230, 128, 26, 255}, 0.8f, {0, 0, 0}},
        {"at 0.929, over 0.92", {237, 0, 0, 255}, 0.8f, {2.65f, 1, 1}},
        {"level 0.9 compares with 1.0", {237, 0, 0, 255}, 0.9f, {0, 0, 0}},
        {"level 0.9, full red", {255, 0, 0, 255}, 0.9f, {2.65f, 1, 1}},
    };
    chain().setEnable(1);
    for (const Case& c : cases) {
        chain().setLevels(0.6f, c.threshold);
        bool inChain = false;
        run(c.colour, &inChain);
        ASSERT_TRUE(inChain) << c.what;
        const std::vector<float> texels = bloom();
        // The blur spreads every channel alike: the bloom in the middle is
        // the kept colour times one gain.
        const std::size_t middle = (static_cast<std::size_t>(chain().quarterHeight() / 2) * chain().quarterWidth() +
                                    chain().quarterWidth() / 2) * 4;
        std::array<float, 3> kept{};
        int largest = 0;
        for (int i = 0; i < 3; ++i) {
            kept[i] = c.colour[i] / 255.0f * c.scale[i];
            if (kept[i] > kept[largest])
                largest = i;
        }
        if (kept[largest] == 0) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(texels[middle + i], 0.0f) << c.what << ", channel " << i;
            continue;
        }
        const float gain = texels[middle + largest] / kept[largest];
        EXPECT_GT(gain, 0.3f) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(texels[middle + i], kept[i] * gain, 2e-3f * gain) << c.what << ", channel " << i;
    }
}

TEST_F(PostEffectsTest, TheToneMapScreenBlendsTheExposedBloomOverTheScene)
{
    const std::array<std::uint8_t, 4> colour = {242, 128, 51, 255};
    for (float luminance : {0.6f, 0.25f}) {
        chain().setEnable(1);
        chain().setLevels(luminance, 0.8f);
        const testsupport::Image picture = run(colour);
        const std::vector<float> texels = bloom();
        // Inside pixels (FXAA leaves a flat picture as it is; the border
        // reads the clamp's black).
        for (auto [x, y] : {std::pair{32, 18}, std::pair{10, 7}, std::pair{50, 27}}) {
            const std::array<float, 3> b = bloomAt(texels, x, y);
            const std::uint8_t* pixel = picture.pixel(x, kHeight - 1 - y);
            for (int c = 0; c < 3; ++c) {
                const float scene = colour[c] / 255.0f;
                float light = 1.0f - std::exp(-b[c] * (luminance * 0.8f) * 2.0f);
                light = std::pow(light, 1.0f / 0.8f);
                const float expected = std::min(scene + light - scene * light, 1.0f);
                EXPECT_NEAR(pixel[c], expected * 255.0f, 1.5f)
                    << "luminance " << luminance << ", pixel " << x << "," << y << ", channel " << c;
            }
        }
    }
    // A luminance level of 0 leaves the anti-aliased scene alone.
    chain().setLevels(0.0f, 0.8f);
    const testsupport::Image plain = run(colour);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(plain.pixel(32, 18)[c], colour[c], 1) << "channel " << c;
}

TEST_F(PostEffectsTest, TargetsFollowTheSurfaceSizeEvenWhileTheChainIsOff)
{
    struct Case {
        std::uint32_t width, height;
        std::int32_t quarterWidth, quarterHeight;
    };
    for (const Case& c : {Case{1366, 768, 341, 192}, Case{1920, 1080, 480, 270}, Case{kWidth, kHeight, 16, 9}}) {
        const RenderTargetDesc desc{c.width, c.height, 6, 0, 0};
        CRenderTarget* target = createRenderTarget(&desc);
        ASSERT_NE(target, nullptr);
        EXPECT_FALSE(chain().begin(target->getColorSurface())) << "off";
        EXPECT_EQ(chain().width(), static_cast<std::int32_t>(c.width));
        EXPECT_EQ(chain().height(), static_cast<std::int32_t>(c.height));
        EXPECT_EQ(chain().quarterWidth(), c.quarterWidth);
        EXPECT_EQ(chain().quarterHeight(), c.quarterHeight);
        releaseRenderTarget(&target);
    }
    EXPECT_FALSE(chain().begin(nullptr));
}

TEST_F(PostEffectsTest, AChainThatIsOffLeavesTheDrawingAsItIs)
{
    bool inChain = true;
    const testsupport::Image picture = run({242, 128, 51, 255}, &inChain);
    EXPECT_FALSE(inChain);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(picture.pixel(x, y)[0], 242) << x << "," << y;
    // Switched on, the same drawing goes through the chain (and its border
    // pixels read the clamp's black through FXAA).
    chain().setEnable(1);
    const testsupport::Image through = run({242, 128, 51, 255}, &inChain);
    EXPECT_TRUE(inChain);
    EXPECT_NE(through.pixel(32, 18)[1], 128) << "the bloom adds light";
}

// A surface that only tells its size: the chain reads nothing else of it.
class SizeOnlySurface final : public ISurface {
public:
    SizeOnlySurface(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
    bool initialize(SurfaceDesc*) override { return true; }
    void finalize() override {}
    const char* getName() override { return "size only"; }
    void* lockPixels(std::int32_t) override { return nullptr; }
    void unlockPixels() override {}
    void* lockPalette() override { return nullptr; }
    void unlockPalette() override {}
    void setDeleteStagingAfterUpload(bool) override {}
    std::uint32_t getWidth() override { return width_; }
    std::uint32_t getHeight() override { return height_; }
    std::uint32_t getRowLength() override { return width_; }
    float getInvWidth() override { return 1.0f / static_cast<float>(width_); }
    float getInvHeight() override { return 1.0f / static_cast<float>(height_); }

private:
    std::uint32_t width_, height_;
};

std::vector<std::string>& reports()
{
    static std::vector<std::string> texts;
    return texts;
}

TEST_F(PostEffectsTest, TargetsThatCannotBeMadeAreReportedAndLeaveTheChainOff)
{
    const DiagnosticSink previous = diagSetSink([](const char* text) { reports().emplace_back(text); });
    chain().setEnable(1);
    // Wider than any texture OpenGL will make.
    SizeOnlySurface tooWide(1u << 20, 4);
    CSurface surface(&tooWide);
    EXPECT_FALSE(chain().begin(&surface)) << "the draws stay in the framebuffer already bound";
    chain().end();
    glError(); // what OpenGL said of the sizes
    diagSetSink(previous);
    EXPECT_EQ(chain().width(), 0);
    EXPECT_EQ(chain().objects().framebuffers[0], 0u) << "nothing of the failed targets is kept";
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].find("incomplete"), std::string::npos) << reports()[0];

    // The next usable size brings the chain back.
    bool inChain = false;
    run({242, 128, 51, 255}, &inChain);
    EXPECT_TRUE(inChain);
}

} // namespace
