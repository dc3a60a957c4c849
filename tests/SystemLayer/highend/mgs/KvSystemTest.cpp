// The core start task's passes, the layer drawing order and the camera
// drawables, over the script system and the joint system.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KvFixture.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"

using namespace testsupport;

namespace {

// The script system is started after the base fixture and ended before it, in reverse order. If
// its start fails, the fatal assertion leaves SetUp and gtest skips the test body, so vm_ is not
// used while null.
class KvSystemTest : public KvTest {
protected:
    void SetUp() override
    {
        KvTest::SetUp();
        ASSERT_TRUE(stcm2SystemInit({64, 16}));
        vm_ = stcm2GetSystem();
    }
    void TearDown() override
    {
        stcm2SystemTerm();
        KvTest::TearDown();
    }
    Stcm2Vm* vm_ = nullptr;
};

// A record whose time is visible as its x position.
KvdWriter clock(const char* name, std::int32_t layerIndex)
{
    KvdWriter w;
    KvdRecord& r = w.record(name);
    r.flags = kvdStart;
    r.layerIndex = layerIndex;
    r.track(0) = {kvdKey(0, {0}), kvdKey(1000, {1000})};
    return w;
}

// The whole part of the factor is the number of passes, with a minimum of one, and the last pass
// is the one that draws. A factor of 3.7 gives three passes, two of them for catching up; 0.9 and
// 0.0 give just the drawing pass.
TEST_F(KvSystemTest, CatchUpPassesUpdateWithoutDrawingAndOnePassAlwaysRuns)
{
    struct Case {
        float factor;
        float catchUpTime; // a draw layer 5 object only moves in catch-up passes
        bool collected;
    };
    for (const Case& c : {Case{3.7f, 2.0f, true}, Case{2.0f, 1.0f, true}, Case{1.0f, 0.0f, true}, Case{0.9f, 0.0f, true},
                          Case{0.0f, 0.0f, true}}) {
        SCOPED_TRACE(c.factor);
        KvFile* file = load(clock("hidden", 2));
        int o = start(file);
        // The layer index 2 of the record must end up as draw layer 5, because the time check
        // below depends on that layer standing still in the drawing pass.
        ASSERT_EQ(jsGetObject(o)->drawLayer, 5);
        const std::uint32_t waves = jsGetFrameCounter();
        kvCoreStart(vm_, c.factor);
        EXPECT_EQ(kvGetInstance(o)->time, c.catchUpTime);
        // The frame counter advances with the catch-up passes alone: by 2 for a factor of 3.7 and
        // by 0 for 1.0.
        EXPECT_EQ(jsGetFrameCounter() - waves, static_cast<std::uint32_t>(c.catchUpTime));
        EXPECT_EQ(jsGetEnableWord() & kJsDraw, kJsDraw) << "drawing is back on";
        EXPECT_FALSE(stcm2IsCatchUp());
        int count = 0;
        stcm2GetDrawList(vm_, 5, &count);
        EXPECT_EQ(count, 1) << "the script pass ran and collected the object";
        // Without the release, the object would still be in layer 5 for the next case and its
        // count would no longer be 1.
        jsReleaseObject(o);
    }
}

// Records the order in which drawables are prepared.
std::vector<int> g_prepared;
int recordingDrawable(int object, KindSlot*, int command, std::intptr_t, std::intptr_t)
{
    // Other commands reach the drawable too; noting only the prepare command leaves one entry per
    // object.
    if (command == kJsCommandPrepare)
        g_prepared.push_back(object);
    return 0;
}

TEST_F(KvSystemTest, BalloonsAndHazeDrawFirstInTheirLayer)
{
    KvdWriter w;
    for (const char* name : {"plain", "moya", "other", "hokidasi"}) {
        KvdRecord& r = w.record(name);
        r.flags = kvdStart;
    }
    KvFile* file = load(w);
    // The slots below are attached to objects 0 to 3, so the four records must start as exactly
    // these objects, in the order of the names.
    ASSERT_EQ(kvStartData(0, file, 3, nullptr, nullptr, nullptr, -1), 4);
    for (int i = 0; i < 4; ++i)
        jsCreateKindSlot(i, 0, 0, kJsSlotDrawableScreen, JsCallback(recordingDrawable), 0);
    g_prepared.clear();
    // This has to come before the layer is drawn, since the script pass builds the list that
    // kvDrawLayer walks.
    kvCoreStart(vm_, 1.0f);
    kvDrawLayer(vm_, 2);
    // The script pass places objects of one run order last first: the list
    // is 3 2 1 0, and the balloon kinds go before the others.
    EXPECT_EQ(g_prepared, (std::vector<int>{3, 1, 2, 0}));
    EXPECT_TRUE(kvIsBalloonKind(vm_, 3));
    EXPECT_FALSE(kvIsBalloonKind(vm_, 2));
}

// The hook is a plain function without a context pointer, so what it receives is kept in a global.
struct Orbit {
    float eye[3], target[3];
    int calls = 0;
} g_orbit;
void orbitHook(float, const float eye[3], const float target[3], const float[3])
{
    std::copy(eye, eye + 3, g_orbit.eye);
    std::copy(target, target + 3, g_orbit.target);
    ++g_orbit.calls;
}

TEST_F(KvSystemTest, AThreeDCameraRecordPlacesTheSceneCameraAtItsDistance)
{
    KvdWriter w;
    KvdRecord& r = w.record("camera");
    r.flags = kvdStart;
    r.type = 2;
    r.track(0) = {kvdKey(0, {1, 2, 3})};
    r.track(2) = {kvdKey(0, {0, 0, 10})}; // the distance rides in the scale track's z
    GptOrbitCameraHook previous = gptSetOrbitCameraHook(orbitHook);
    // Clearing the record makes the call count below cover this test's frame only.
    g_orbit = {};
    int o = start(load(w));
    frame();
    // The earlier hook is put back before the first assertion, so a failed ASSERT cannot leave
    // this test's hook installed.
    gptSetOrbitCameraHook(previous);
    // The distance must not stretch the joint: its z scale stays 1, and the 10 is carried in the
    // joint's colour z.
    EXPECT_EQ(joint(o, 1).scale[2], 1.0f);
    EXPECT_EQ(joint(o, 1).colour[2], 10.0f);
    ASSERT_EQ(g_orbit.calls, 1);
    EXPECT_NEAR(g_orbit.eye[0], 1.0f, 1e-5f);
    // The position's z is 3. The eye stands the distance behind it, 3 + 10 = 13, and the target
    // one unit in front, 3 - 1 = 2.
    EXPECT_NEAR(g_orbit.eye[2], 13.0f, 1e-5f);
    EXPECT_NEAR(g_orbit.target[2], 2.0f, 1e-5f);
}

TEST_F(KvSystemTest, ATwoDCameraRecordSetsItsFilesViewMatrix)
{
    KvdWriter w;
    w.width = 960;
    w.height = 540;
    KvdRecord& r = w.record("camera");
    r.flags = kvdStart;
    r.type = 3;
    r.track(0) = {kvdKey(0, {0.25f, -0.5f, 0})}; // times the authoring size: (240, -270)
    r.track(2) = {kvdKey(0, {2, 2, 1})};
    KvFile* file = load(w);
    start(file);
    frame();
    const float p[3] = {240, -270, 0};
    // The matrix keeps its translation in elements 12 to 14. For x the sum is 2 × 240 - 480 = 0.
    float q[3];
    // T(-position) then S(2): the camera's own position lands on the origin.
    for (int k = 0; k < 3; ++k)
        q[k] = file->viewMatrix[k] * p[0] + file->viewMatrix[4 + k] * p[1] + file->viewMatrix[8 + k] * p[2] +
               file->viewMatrix[12 + k];
    EXPECT_NEAR(q[0], 0.0f, 1e-3f);
    EXPECT_NEAR(q[1], 0.0f, 1e-3f);
    EXPECT_NEAR(file->viewMatrix[0], 2.0f, 1e-5f);
}

TEST_F(KvSystemTest, CameraHooksReachTheGamesSetter)
{
    // The variable is static so that the lambda can use it without a capture, which it needs to
    // convert to a function pointer.
    static int calls = 0;
    // A call counts only if the record arrives with its 4.0, so the test checks the argument as
    // well as the call.
    kvSetCameraHooks(nullptr, [](const float*, const float*, const float* record) { calls += record[0] == 4.0f; });
    const float position[3] = {}, angles[3] = {}, record[1] = {4.0f};
    kvSetCamera(position, angles, record);
    // With the hooks cleared, the second kvSetCamera must not reach the lambda, so the count stays
    // at 1.
    kvSetCameraHooks(nullptr, nullptr);
    kvSetCamera(position, angles, record);
    EXPECT_EQ(calls, 1);
}

} // namespace
