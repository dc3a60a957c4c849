// What KV objects draw: sprites in the screen and background layers with
// balloons first, the centred quad, the trail ribbon and MGP2 models in the
// world, an MGP2 model and a sprite of KV data seen through a 2D camera, and
// a TI layout drawn part by part.
// Frames run as the game runs them (the core start task, then the draw
// tasks), into a 192 x 108 target (10 units a pixel).
#include <gtest/gtest.h>

#include <vector>

#include "GptTestFixture.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvKinds.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "SystemLayer/highend/mgs/KvTime.h"
#include "SystemLayer/highend/mgs/Mgp2.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "support/Cl3Writer.h"
#include "support/KvdWriter.h"
#include "support/Mgp2Writer.h"
#include "support/TiLayoutWriter.h"

using namespace testsupport;

namespace {

constexpr const char* kFolder = "SystemLayer/highend/mgs/draw";

class KvDrawTest : public GptTest {
protected:
    KvDrawTest() : GptTest(192, 108) {}

    void SetUp() override
    {
        GptTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(jsSystemInit({64, 512}));
        ASSERT_TRUE(stcm2SystemInit({64, 16}));
        kvSystemDataCreate();
        kvSoundLinkTableCreate(26);
        kvTimeStepReset(1.0f);
        kvShakeReset();
        vm_ = stcm2GetSystem();
        cells_ = cellTexture();
    }
    void TearDown() override
    {
        for (std::uint32_t i = 0; i < jsObjectCount(); ++i)
            jsReleaseObject(static_cast<int>(i));
        for (KvFile* file : files_)
            kvFileRelease(file);
        for (Mgp2Handle* model : models_)
            mgp2Close(model);
        stcm2SystemTerm();
        jsSystemTerm();
        kvSoundLinkTableRelease();
        kvSystemDataRelease();
        GptTest::TearDown();
    }

    // 64 x 64 in four cells of 32: red, green / blue, white.
    static GptTexture* cellTexture()
    {
        std::vector<std::uint32_t> pixels(64 * 64);
        const std::uint32_t colours[4] = {rgba(230, 40, 40), rgba(40, 200, 60), rgba(50, 80, 230), rgba(240, 240, 240)};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pixels[static_cast<std::size_t>(y) * 64 + x] = colours[(y / 32) * 2 + x / 32];
        return poolTexture("cells", 64, 64, pixels);
    }
    // A sprite of one cell (0 red, 1 green, 2 blue, 3 white).
    KvSpriteParams cell(int which, float x, float y, float w, float h) const
    {
        KvSpriteParams s{};
        s.x = x;
        s.y = y;
        s.width = w;
        s.height = h;
        s.texture = cells_;
        s.u = static_cast<float>((which % 2) * 32);
        s.v = static_cast<float>((which / 2) * 32);
        s.w = 32;
        s.h = 32;
        return s;
    }
    KvFile* load(const KvdWriter& writer)
    {
        std::vector<std::uint8_t> bytes = writer.build();
        files_.push_back(kvFileCreate(bytes.data(), bytes.size(), "draw.KVD"));
        return files_.back();
    }
    Mgp2Handle* model(const Mgp2Writer& writer)
    {
        std::vector<std::uint8_t> bytes = writer.build();
        models_.push_back(mgp2Open(1, bytes.data(), bytes.size()));
        return models_.back();
    }
    // An object of no KV file and no script, in a draw layer (the script
    // pass collects it like KV-driven objects).
    static int object(int layer)
    {
        int o = jsAllocObject(1, nullptr);
        jsGetObject(o)->runState = 1;
        jsSetDrawLayer(o, layer);
        return o;
    }
    // One frame as the game runs it; the passes are replayed after the last.
    Image frames(int n, std::initializer_list<std::int32_t> passes)
    {
        for (int f = 0; f < n; ++f) {
            if (f > 0) {
                gptBeginFrame();
                gptFrameReset();
            }
            kvCoreStart(vm_, 1.0f);
            kvExecBegin3DTaskProc(nullptr, kTaskPhaseExecute, nullptr);
            kvExec3DTaskProc(nullptr, kTaskPhaseExecute, nullptr);
            kvExecBGTaskProc(nullptr, kTaskPhaseExecute, nullptr);
            kvExec2DTaskProc(nullptr, kTaskPhaseExecute, nullptr);
            kvExecWinFrontTaskProc(nullptr, kTaskPhaseExecute, nullptr);
            jsGlobalWaveUpdate();
        }
        return replay(passes, {0.1f, 0.1f, 0.15f, 1});
    }
    static void camera3D()
    {
        CMatrixStack* stack = matrixGetStack();
        stack->lookAt(0, 0, 6, 0, 0, 0, 0, 1, 0);
        stack->perspective(0.8f, 16.0f / 9.0f, 0.1f, 100.0f);
    }

    Stcm2Vm* vm_ = nullptr;
    GptTexture* cells_ = nullptr;
    std::vector<KvFile*> files_;
    std::vector<Mgp2Handle*> models_;
};

TEST_F(KvDrawTest, SpritesInTheScreenAndBackgroundLayersWithBalloonsFirst)
{
    // Background (layer 3): a wide red band; screen (layer 1): a green
    // square on it. Sprites of plain objects are offsets from the centre.
    int back = object(3);
    kvAttachSprite(back, 0, cell(0, -900, -200, 1800, 400));
    int front = object(1);
    kvAttachSprite(front, 0, cell(1, -800, -150, 300, 300));
    jsGetObject(front)->joints[0].alpha = 0.8f;

    // Two KV objects in layer 1: "moya" is placed after "plain" in the draw
    // list but drawn first, so the white square lies on the blue one.
    KvdWriter w;
    w.record("moya").flags = kvdStart;
    w.record("plain").flags = kvdStart;
    KvFile* file = load(w);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(kvStartData(0, file, 2, nullptr, nullptr, nullptr, -1), 2);
    const int moya = 2, plain = 3;
    kvAttachSprite(moya, 0, cell(2, 100, -150, 300, 300));
    kvAttachSprite(plain, 0, cell(3, 250, -50, 300, 300));
    jsSetDrawLayer(moya, 1);
    jsSetDrawLayer(plain, 1);
    // Render flags 0: blended by alpha instead of added, so the order shows.
    jsGetObject(moya)->joints[0].renderFlags = 0;
    jsGetObject(plain)->joints[0].renderFlags = 0;

    EXPECT_TRUE(matchesExpectedImage(frames(1, {0, 3}), kFolder, "kv_layers"));
}

TEST_F(KvDrawTest, QuadTrailAndModelInTheWorld)
{
    camera3D();
    // A textured quad (the white cell) at the left, scaled to 1.5.
    int quad = object(2);
    kvAttachQuad(quad, 0, cells_, 0.5f, 0.5f, 0.5f, 0.5f);
    jsSetJointValue(&jsGetObject(quad)->joints[0], kJsPosition, -2.5f, 0.8f, 0);
    jsSetJointValue(&jsGetObject(quad)->joints[0], kJsScale, 1.5f, 1.5f, 1);

    // A ribbon of 8 segments following an object that moves right and up;
    // each segment closes half the gap a frame.
    int trail = object(2);
    jsSetJointValue(&jsGetObject(trail)->joints[0], kJsPosition, -1.5f, -1.5f, 0);
    const float edgeStart[3] = {0, -0.2f, 0}, edgeEnd[3] = {0, 0.2f, 0};
    kvAttachTrail(trail, 0, cells_, 2.0f, 8, edgeStart, edgeEnd, -1);
    const float speed[3] = {0.25f, 0.12f, 0};
    kvAttachVelocity(trail, 0, kJsPosition, speed, speed, 1);

    // An MGP2 model: a green triangle with a vertex of half alpha, tinted
    // by the joint's colour.
    Mgp2Writer m;
    m.vertices = {{1.0f, -0.5f, 0}, {2.6f, -0.5f, 0}, {1.8f, 1.2f, 0}};
    m.vertexAlphas = {1, 1, 0.4f};
    Mgp2Polygon& p = m.polygon({0, 1, 2});
    for (auto& c : p.colours)
        c = {0.2f, 1.0f, 0.3f};
    m.part(0, 1).blend = 1;
    int ring = object(2);
    kvAttachMgp2(ring, 0, model(m), false);

    EXPECT_TRUE(matchesExpectedImage(frames(8, {2}), kFolder, "kv_world"));
}

TEST_F(KvDrawTest, ATwoDCameraMovesAndScalesWhatItsFileDraws)
{
    // The file's camera sits at (200, 100) with scale 1.5 and a small turn;
    // a sprite object and an MGP2 model of the same file draw through it.
    KvdWriter w;
    w.width = 1920;
    w.height = 1080;
    KvdRecord& camera = w.record("camera");
    camera.flags = kvdStart;
    camera.type = 3;
    camera.layerIndex = 3;
    camera.track(0) = {kvdKey(0, {200.0f / 1920.0f, 100.0f / 1080.0f, 0})};
    camera.track(1) = {kvdKey(0, {0, 0, 0.1f})};
    camera.track(2) = {kvdKey(0, {1.5f, 1.5f, 1})};
    KvdRecord& shape = w.record("shape");
    shape.flags = kvdStart;
    shape.layerIndex = 3;
    shape.commands.push_back(kvdCommand(0, 3, {0, 1, 0}));
    w.resources.push_back({"m", "m.mgp", 0, 1});
    KvFile* file = load(w);
    ASSERT_NE(file, nullptr);

    Mgp2Writer m;
    m.vertices = {{-100, -100, 0}, {300, -100, 0}, {-100, 200, 0}, {300, 200, 0}};
    m.polygon({0, 1, 2});
    m.polygon({1, 3, 2});
    for (Mgp2Polygon& polygon : m.polygons)
        for (auto& c : polygon.colours)
            c = {0.9f, 0.6f, 0.1f};
    m.part(0, 2).blend = 1;
    kvFileBindResource(file, 0, model(m));

    ASSERT_EQ(kvStartData(0, file, 2, nullptr, nullptr, nullptr, -1), 2);
    kvAttachSprite(1, 0, cell(2, 300, 150, 200, 200));
    // Both objects draw in the window front (layer 6); the camera sets the
    // file's view in the first frame, which the second frame draws through.
    EXPECT_TRUE(matchesExpectedImage(frames(2, {4}), kFolder, "kv_screen_camera"));
}

TEST_F(KvDrawTest, ATiLayoutDrawsItsPartsImageByImageAboveAnAlphaOfAHundredth)
{
    // A top-level part of two cells side by side and a child part (named
    // "sign.badge": drawn under the cut name) with an additive green cell;
    // a second part drawn only when message 2 selects it.
    TiLayoutPlan plan;
    plan.textures = {"cells.tid"};
    auto cellImage = [](int cell, float x, float y, float size, std::int32_t blend = 0) {
        TiImagePlan i = tiImage(0, (cell % 2) * 32, (cell / 2) * 32, (cell % 2) * 32 + 32, (cell / 2) * 32 + 32, x, y);
        i.x1 = x + size;
        i.y1 = y + size;
        i.blend = blend;
        return i;
    };
    TiPartPlan& sign = plan.part("sign");
    sign.x = -900;
    sign.y = -450;
    plan.part("sign.badge", kTiGroupKind, 0).y = 320;
    TiPartPlan& other = plan.part("other");
    other.x = 500;
    other.y = -450;
    plan.giveImages(0, {cellImage(0, 0, 0, 300), cellImage(3, 320, 0, 300)});
    plan.giveImages(1, {cellImage(1, 150, 0, 300, 1)});
    plan.giveImages(2, {cellImage(2, 0, 0, 400)});
    Cl3Writer container;
    container.addFile("ui/sign.til", buildTiLayout(plan));
    const std::vector<std::uint8_t> bytes = container.build();
    Cl3UploadHandle* upload = uploadCl3(bytes.data(), bytes.size(), 0);
    ASSERT_NE(upload, nullptr);
    const void* layout = uploadFindRecordOfType(upload, kUploadTypeLayout, 0)->object;

    int all = object(1);
    ASSERT_GE(kvAttachLayout(all, 0, layout), 0);
    // Three objects showing only the part "other" (message 2 selects it),
    // at alphas 1, 0.05 (nothing drawn) and 0.06, from the right.
    const float alphas[3] = {1.0f, 0.05f, 0.06f};
    for (int i = 0; i < 3; ++i) {
        int shown = object(1);
        ASSERT_GE(kvAttachLayout(shown, 0, layout), 0);
        jsCallKindSlot(shown, 0, 0, kKvMessage2, 2, 0);
        jsSetJointValue(&jsGetObject(shown)->joints[0], kJsPosition, -300.0f - 400.0f * static_cast<float>(i), 550, 0);
        jsGetObject(shown)->joints[0].alpha = alphas[i];
    }

    const Image image = frames(1, {3});
    const std::uint8_t* faint = image.pixel(96, 84);
    const std::uint8_t* barely = image.pixel(56, 84);
    const std::uint8_t* background = image.pixel(96, 106);
    EXPECT_EQ(faint[2], background[2]);
    EXPECT_GT(barely[2], background[2] + 5);
    EXPECT_TRUE(matchesExpectedImage(image, kFolder, "kv_layout"));
    for (std::uint32_t i = 0; i < jsObjectCount(); ++i)
        jsReleaseObject(static_cast<int>(i));
    uploadCl3Release(upload);
}

} // namespace
