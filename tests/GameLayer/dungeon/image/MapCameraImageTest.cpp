// A fixture floor (a checker grid of 10 x 10 cells and a few boxes) seen
// through the map camera: the eye, look point and field of view the camera
// hands on become the 3D camera of a gpt pass. Modes 0, 1 at every zoom and
// 2; the sequence camera mid-way through look-at, angle and field-of-view
// tweens; a fade of the sequence's fade commands half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "GptTestFixture.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/window/Fade.h"
#include "support/MapCameraWriter.h"

using namespace testsupport;

namespace {

constexpr float kToRadians = 3.14159f / 180.0f;

struct Box {
    float x, z, height;
    GptColour colour;
};

const Box kBoxes[] = {
    {2.5f, 2.5f, 1.0f, {0.9f, 0.2f, 0.2f, 1}},
    {7.5f, 3.5f, 2.0f, {0.2f, 0.4f, 0.95f, 1}},
    {4.5f, 7.5f, 0.5f, {0.95f, 0.85f, 0.2f, 1}},
};

class MapCameraImage : public GptTest {
protected:
    MapCameraImage() : GptTest(160, 90) {}

    void SetUp() override
    {
        GptTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::vector<std::uint8_t> settings = dungeonSettingsWithCamera(plainCameraEntries());
        ASSERT_TRUE(dunLoadDungeonSettings(settings.data(), static_cast<std::int32_t>(settings.size())));
        *mapCamGet() = CMapCamEx{};
        mapCamGet()->init();
        mapCamSetTarget(5.0f, 0.0f, 5.0f);
        mapCamSetYaw(0.4f);
        runReset();
        progReset();
        fadeResetAll();
        chrEveReset(chrEveGetPlayer());
        chrEveGetRun() = ChrEveRun{};
    }
    void TearDown() override
    {
        fadeResetAll();
        runReset();
        progReset();
        GptTest::TearDown();
    }

    static void quad(const std::array<float, 12>& v, GptColour c)
    {
        const GptVertex corners[4] = {gptVertex(v[0], v[1], v[2], c), gptVertex(v[3], v[4], v[5], c),
                                      gptVertex(v[6], v[7], v[8], c), gptVertex(v[9], v[10], v[11], c)};
        gptDrawPrim(kGptTriangleFan, corners, 2, nullptr);
    }

    static GptColour shade(GptColour c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

    // The floor, then the boxes far to near, each with the faces that turn to the eye.
    static void drawFloor(const float eye[3])
    {
        for (int z = 0; z < 10; ++z)
            for (int x = 0; x < 10; ++x) {
                const float fx = static_cast<float>(x), fz = static_cast<float>(z);
                const GptColour c = (x + z) % 2 == 0 ? GptColour{0.85f, 0.85f, 0.8f, 1} : GptColour{0.3f, 0.35f, 0.3f, 1};
                quad({fx, 0, fz, fx + 1, 0, fz, fx + 1, 0, fz + 1, fx, 0, fz + 1}, c);
            }
        std::vector<Box> boxes(std::begin(kBoxes), std::end(kBoxes));
        auto distance = [&](const Box& b) {
            return (b.x - eye[0]) * (b.x - eye[0]) + (b.z - eye[2]) * (b.z - eye[2]);
        };
        std::sort(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) { return distance(a) > distance(b); });
        for (const Box& b : boxes) {
            const float x0 = b.x - 0.4f, x1 = b.x + 0.4f, z0 = b.z - 0.4f, z1 = b.z + 0.4f, h = b.height;
            if (eye[0] < x0)
                quad({x0, 0, z0, x0, 0, z1, x0, h, z1, x0, h, z0}, shade(b.colour, 0.6f));
            if (eye[0] > x1)
                quad({x1, 0, z0, x1, 0, z1, x1, h, z1, x1, h, z0}, shade(b.colour, 0.7f));
            if (eye[2] < z0)
                quad({x0, 0, z0, x1, 0, z0, x1, h, z0, x0, h, z0}, shade(b.colour, 0.8f));
            if (eye[2] > z1)
                quad({x0, 0, z1, x1, 0, z1, x1, h, z1, x0, h, z1}, shade(b.colour, 0.5f));
            if (eye[1] > h)
                quad({x0, h, z0, x1, h, z0, x1, h, z1, x0, h, z1}, b.colour);
        }
    }

    // The floor through what the map camera handed on last.
    void drawThroughCamera()
    {
        float eye[3], look[3];
        mapCamGetSaved(eye);
        mapCamGetSavedLook(look);
        CMatrixStack* stack = matrixGetStack();
        stack->lookAt(eye[0], eye[1], eye[2], look[0], look[1], look[2], 0, 1, 0);
        stack->perspective(mapCamGetFov() * kToRadians, 16.0f / 9.0f, 0.1f, 100.0f);
        gptSetRenderPass(kGptMode3D, 2);
        gptResetWorldMatrix();
        gptSetPrimShader(kGptBlendMix);
        gptSetCullMode(0);
        drawFloor(eye);
    }

    Image render()
    {
        drawThroughCamera();
        return replay({2}, {0.1f, 0.1f, 0.15f, 1});
    }

    // Starts the commands and runs display frames of the sequence player and
    // the map camera.
    static void play(const std::vector<ChrEveCommand>& commands, int frames)
    {
        chrEveStart(chrEveGetPlayer(), commands.data(), static_cast<int>(commands.size()), nullptr, 0);
        for (int i = 0; i < frames; ++i) {
            chrEveUpdate(chrEveGetPlayer());
            mapCamGet()->update();
        }
    }

    static ChrEveCommand command(std::int32_t frame, std::uint32_t opcode, std::initializer_list<float> p)
    {
        ChrEveCommand c;
        c.frame = frame;
        c.opcode = opcode;
        std::copy(p.begin(), p.end(), c.p);
        return c;
    }
};

// The command runs at display frame 5 and its channel moves in that frame:
// 14 frames are 10 of 20 updates.
constexpr int kHalfWay = 14;

} // namespace

TEST_F(MapCameraImage, ModeZeroLooksStraightDown)
{
    mapCamGet()->mode = 0;
    mapCamGet()->update();
    EXPECT_TRUE(matchesExpectedImage(render(), "GameLayer/dungeon", "mapcam_mode0"));
}

TEST_F(MapCameraImage, ModeOneAtEveryZoom)
{
    for (int zoom = 0; zoom < 4; ++zoom) {
        gptBeginFrame();
        gptFrameReset();
        mapCamSetZoom(zoom);
        mapCamSelectDistance(1);
        mapCamGet()->update();
        EXPECT_TRUE(matchesExpectedImage(render(), "GameLayer/dungeon", "mapcam_mode1_zoom" + std::to_string(zoom)));
    }
}

TEST_F(MapCameraImage, ModeTwoUsesItsFreeValues)
{
    mapCamGet()->mode = 2;
    mapCamGet()->distance2 = 12.0f;
    mapCamGet()->elevation2 = 50.0f * kToRadians;
    mapCamGet()->update();
    EXPECT_TRUE(matchesExpectedImage(render(), "GameLayer/dungeon", "mapcam_mode2"));
}

TEST_F(MapCameraImage, SequenceLookAtHalfWay)
{
    play({command(0, 7, {2, 0, 8, 20}), command(40, 0, {})}, kHalfWay);
    float target[3];
    mapCamGetTarget(target);
    EXPECT_NEAR(target[0], 3.5f, 1e-4f);
    EXPECT_NEAR(target[2], 6.5f, 1e-4f);
    EXPECT_TRUE(matchesExpectedImage(render(), "GameLayer/dungeon", "mapcam_seq_lookat"));
}

TEST_F(MapCameraImage, SequenceAnglesHalfWayInTheFreeMode)
{
    // Skill animations skipped on a town activity: the sequence camera takes mode 2.
    progSetOption(6, 1);
    runSetDungeonKind(3);
    play({command(0, 20, {30, 90, 0, 20}), command(40, 0, {})}, kHalfWay);
    EXPECT_EQ(mapCamGetMode(), 2);
    EXPECT_NEAR(mapCamGetElevation() / kToRadians, 55.0f, 1e-3f) << "half-way from 80 to 30";
    EXPECT_TRUE(matchesExpectedImage(render(), "GameLayer/dungeon", "mapcam_seq_angles"));
}

TEST_F(MapCameraImage, SequenceFieldOfViewHalfWay)
{
    play({command(0, 24, {20, 20}), command(40, 0, {})}, kHalfWay);
    EXPECT_NEAR(mapCamGetFov(), 35.0f, 1e-3f) << "half-way from 50 to 20";
    EXPECT_TRUE(matchesExpectedImage(render(), "GameLayer/dungeon", "mapcam_seq_fov"));
}

TEST_F(MapCameraImage, SequenceFadeHalfWay)
{
    play({command(0, 31, {1, 0, 0, 255}), command(0, 32, {1, 255, 20}), command(40, 0, {})}, 5);
    // The fade layer advances once a drawn frame: nine frames pass, the tenth is drawn.
    for (int i = 0; i < 9; ++i) {
        begin2D();
        fadeDrawFrame();
        gptBeginFrame();
        gptFrameReset();
    }
    mapCamGet()->update();
    drawThroughCamera();
    begin2D();
    fadeDrawFrame();
    EXPECT_NEAR(fadeGetSlot(1)->current[3], 0.5f, 1e-4f);
    EXPECT_TRUE(matchesExpectedImage(replay({2, 3}, {0.1f, 0.1f, 0.15f, 1}), "GameLayer/dungeon", "mapcam_seq_fade"));
}
