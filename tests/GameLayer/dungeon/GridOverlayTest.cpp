// The map model holder, the map view window, the grid overlay's state and
// the map icons' loader thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapIcons.h"
#include "GameLayer/dungeon/MapModel.h"
#include "SystemLayer/core/Diagnostics.h"
#include "support/TuningParamTable.h"

namespace {

// A map model that records what reaches it.
class RecordingModel : public CMapMdlBase {
public:
    void release() override { calls += "release "; }
    void frameFirst() override { calls += "first "; }
    void setLook(int set, int look) override { calls += "look " + std::to_string(set) + "," + std::to_string(look) + " "; }
    // The call is logged and then handed to the base class, which keeps the value. Without that
    // second step mapMdlGetShownB would not report the 1 that the forwarding test expects.
    void setShownB(int on) override
    {
        calls += "B" + std::to_string(on) + " ";
        CMapMdlBase::setShownB(on);
    }
    std::string calls;
};

TEST(MapModelHolder, WithoutAModelEveryCallReachesTheDefault)
{
    // With null set, the holder works on its built-in fallback model, so none of the calls below
    // needs a check for a missing model.
    mapMdlSet(nullptr);
    EXPECT_EQ(mapMdlGetShownA(), 0);
    mapMdlFrameFirst();
    mapMdlSetLook(1, 2);
    EXPECT_EQ(mapMdlQueryA(), 1);
    // Show sets both flags together, while ShowB below changes B alone and leaves A at 1.
    mapMdlShow(1);
    EXPECT_EQ(mapMdlGetShownA(), 1);
    EXPECT_EQ(mapMdlGetShownB(), 1);
    mapMdlShowB(0);
    EXPECT_EQ(mapMdlGetShownA(), 1);
    EXPECT_EQ(mapMdlGetShownB(), 0);
    mapMdlReset();
    EXPECT_EQ(mapMdlGetShownA(), 0);
    float x = 0, y = 0, z = 0;
    mapMdlGet()->getColour(0, &x, &y, &z);
    // All three outputs start at 0, so a sum of 3 shows that the default colour was really written
    // to them.
    EXPECT_EQ(x + y + z, 3.0f);
}

TEST(MapModelHolder, ForwardsToTheSetModelUntilReleased)
{
    RecordingModel model;
    mapMdlSet(&model);
    mapMdlFrameFirst();
    mapMdlSetLook(3, 4);
    // The lock lives in the shared holder, not in the model. It is cleared again below so that
    // later look changes get through.
    mapMdlHolder().lookLocked = 1;
    mapMdlSetLook(5, 6); // a locked look is not forwarded
    mapMdlHolder().lookLocked = 0;
    mapMdlShowB(1);
    EXPECT_EQ(mapMdlGetShownB(), 1);
    // The holder keeps a plain pointer to the local model, so it has to let go before the test
    // returns. Release tells the model first and then falls back to the built-in one.
    mapMdlRelease();
    EXPECT_EQ(model.calls, "first look 3,4 B1 release ");
    EXPECT_EQ(mapMdlGet(), &mapMdlHolder().fallback);
    EXPECT_EQ(mapMdlGetShownB(), 0);
}

TEST(MapViewWindow, ResetLimitsAndBlocks)
{
    // These limits differ from the defaults, so the values read after the reset must come from the
    // reset itself.
    mapViewSetLimits(1, 2, 3, 4);
    mapViewWindow().blockA[3] = 7;
    mapViewReset();
    int xMin = 0, xMax = 0, zMin = 0, zMax = 0;
    mapViewGetLimits(&xMin, &xMax, &zMin, &zMax);
    EXPECT_EQ((std::vector<int>{xMin, xMax, zMin, zMax}), (std::vector<int>{-9, 9, -12, 4}));
    EXPECT_EQ(mapViewWindow().valueA, -1);
    mapViewSetLimits(-2, 2, -3, 3);
    mapViewGetLimits(nullptr, &xMax, nullptr, nullptr); // outputs are optional
    EXPECT_EQ(xMax, 2);
    // The first byte starts at 1, so a 0 afterwards proves that the block was copied out.
    std::uint8_t block[16] = {1};
    mapViewGetBlockA(block);
    EXPECT_EQ(block[0], 0);
    mapViewGetBlockB(nullptr);
    MapModelTiming timing;
    mapModelTimingInit(&timing, 5, 6);
    // The two arguments fill the first two values. The other four are fixed starting values, two
    // pairs of 0 and 30.
    EXPECT_EQ((std::vector<int>(timing.values, timing.values + 6)), (std::vector<int>{5, 6, 0, 30, 0, 30}));
}

TEST(GridOverlayState, ThePulseRepeatsEveryThirtySixFrames)
{
    overlayReset();
    struct Case {
        // The expected alphas follow 0.5 + 0.5 x |cos(180° x frame / 36)|. Frame 9 gives 0.5 + 0.5
        // x 0.7071 = 0.853553 and frame 18 gives 0.5, the lowest point.
        int frame;
        float alpha;
    } const cases[] = {{0, 1.0f}, {9, 0.853553f}, {18, 0.5f}, {27, 0.853553f}, {35, 0.998097f}, {36, 1.0f},
                       {54, 0.5f}};
    // The counter carries over from case to case, so the cases must stay in ascending order of
    // frame.
    int frame = 0;
    for (const Case& c : cases) {
        for (; frame < c.frame; ++frame)
            overlayStepFrame();
        overlayPulse();
        EXPECT_NEAR(overlayGetAlpha(), c.alpha, 1e-5) << c.frame;
    }
    overlayReset();
    EXPECT_EQ(overlayGet().frame, 0);
    EXPECT_EQ(overlayGetAlpha(), 1.0f);
    EXPECT_EQ(overlayGet().rangeX, 5);
    EXPECT_EQ(overlayGet().rangeZ, 10);
}

// Asking for the frame is also what advances it: each call while the cursor is shown returns one
// more than the last, and hiding the cursor brings the answer back to 0.
TEST(GridOverlayState, TheCursorFrameCountsOnlyWhileShown)
{
    overlayReset();
    EXPECT_EQ(overlayCursorFrame(), 0);
    overlaySetCursor(1);
    EXPECT_EQ(overlayCursorFrame(), 1);
    EXPECT_EQ(overlayCursorFrame(), 2);
    overlaySetCursor(0);
    EXPECT_EQ(overlayCursorFrame(), 0);
}

TEST(GridOverlayState, ColoursComeFromTheTuningParameters)
{
    // Each colour takes three parameters in a row from 120 on, so colour i starts at 120 + 3 x i:
    // colour 1 at 123, colour 4 at 132. A component is the parameter divided by 255, as in 51 /
    // 255 = 0.2.
    ASSERT_TRUE(testsupport::loadTuningParams({{120, 255}, {121, 51}, {122, 0}, {123, 300}, {124, -5}, {125, 102.9f},
                                                {132, 17}, {133, 34}, {134, 68}}));
    overlayColoursFromParams();
    const OverlayColour* c = overlayGet().colours;
    EXPECT_FLOAT_EQ(c[0].r, 1.0f);
    EXPECT_FLOAT_EQ(c[0].g, 0.2f);
    EXPECT_FLOAT_EQ(c[0].b, 0.0f);
    EXPECT_FLOAT_EQ(c[1].r, 1.0f);          // 300 is limited to 255
    EXPECT_FLOAT_EQ(c[1].g, 0.0f);          // -5 to 0
    EXPECT_FLOAT_EQ(c[1].b, 102.0f / 255); // taken as an integer
    EXPECT_FLOAT_EQ(c[4].b, 68.0f / 255);
    // The parameter table is shared by the whole test program, so it is emptied again for the
    // tests that follow.
    ASSERT_TRUE(testsupport::loadTuningParams({}));
}

TEST(GridOverlayState, KindsPickTheirTextureSlots)
{
    // Several kinds share a slot, for example 4 and 5 use slot 9, and 9, 13 and 20 use slot 13.
    // Slot 20 has no texture name and is also the answer for a kind out of range.
    const int slots[kOverlayKinds] = {0, 1, 6, 7, 9, 9, 10, 18, 12, 13, 14, 15, 16, 13, 8, 17, 2, 3, 5, 4, 13, 17, 10, 19, 20};
    for (int kind = 0; kind < kOverlayKinds; ++kind)
        EXPECT_EQ(overlayKindSlot(kind), slots[kind]) << kind;
    EXPECT_EQ(overlayKindSlot(25), 20);
    EXPECT_EQ(overlayKindSlot(-1), 20);
    EXPECT_STREQ(overlayTextureName(0), "icon_chr_arrow.tid");
    EXPECT_STREQ(overlayTextureName(16), "deadline_R.tid");
    EXPECT_STREQ(overlayTextureName(19), "masu_w.tid");
    EXPECT_EQ(overlayTextureName(20), nullptr);
}

// ---- the icons' loader thread -----------------------------------------------------------------

std::atomic<int> g_gate{0};
// Atomic because the loader thread counts here while the test thread reads.
std::atomic<int> g_started{0};
std::vector<std::string> g_overlayReports;

// Stands in for a slow model load: it counts its call, then holds the loader thread until the test
// opens the gate.
bool blockedLoader(CModel&, const char*, const char*, int)
{
    g_started.fetch_add(1);
    while (g_gate.load() == 0)
        threadSleep(1000);
    return true;
}

// Fails by name and not by call count, so the same model fails however often it is tried.
bool failingSecondLoader(CModel&, const char*, const char* name, int)
{
    return std::string(name) != "obj_sta_01.ism2";
}

class MapIconsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_gate = 0;
        g_started = 0;
        g_overlayReports.clear();
        // The sink is a plain function pointer, so the lambda can capture nothing and writes to a
        // global list instead.
        previousSink_ = diagSetSink([](const char* text) { g_overlayReports.emplace_back(text); });
    }
    void TearDown() override
    {
        // The gate opens first. A loader still waiting on it would otherwise never return, and the
        // release could not finish with its thread.
        g_gate = 1;
        iconRelease();
        iconSetModelLoader(nullptr);
        diagSetSink(previousSink_);
    }
    DiagnosticSink previousSink_ = nullptr;
};

TEST_F(MapIconsTest, TheWaitEndsAfterAHundredAndOneChecksButTheIconsStayUntouched)
{
    iconSetModelLoader(blockedLoader);
    iconSetInit();
    iconSetKind(0, 3);
    iconSetVisible(0, 1);
    iconLoadStart();
    for (int call = 1; call <= 101; ++call)
        ASSERT_EQ(iconLoadWait(), 0) << call;
    // An answer of 1 means that waiting is over, not that the models are there. The two checks
    // below show that nothing is loaded and the thread still runs.
    EXPECT_EQ(iconLoadWait(), 1); // the 102nd call
    EXPECT_EQ(iconLoadWait(), 1);
    EXPECT_FALSE(iconsLoaded());
    EXPECT_FALSE(iconLoadJoin());
    iconShowAll(1);
    EXPECT_EQ(iconGet(0)->state, 0); // hidden and untouched while the thread runs

    g_gate = 1;
    // The join does not block. It answers false while the thread runs, so it is polled.
    while (!iconLoadJoin())
        threadSleep(1000);
    EXPECT_TRUE(iconsLoaded());
    iconShowAll(1);
    EXPECT_EQ(iconGet(0)->state, 1);
    // Three models, each loaded twice, make six calls.
    EXPECT_EQ(g_started.load(), 6) << "each model for its icon and for its instance";
    EXPECT_EQ(iconSet().failedModels, 0);
}

TEST_F(MapIconsTest, AModelThatFailsIsGivenUpAndReported)
{
    iconSetModelLoader(failingSecondLoader);
    iconLoadStart();
    while (!iconLoadJoin())
        threadSleep(1000);
    EXPECT_EQ(iconLoadWait(), 1);
    EXPECT_EQ(iconSet().failedModels, 1);
    bool reported = false;
    // Only the model's name is looked for, so the wording of the report may change freely.
    for (const std::string& report : g_overlayReports)
        reported = reported || report.find("obj_sta_01.ism2") != std::string::npos;
    EXPECT_TRUE(reported);
    // Loaded once: a second start does nothing.
    iconLoadStart();
    // A thread value of 0 means that no thread was started.
    EXPECT_EQ(iconSet().thread, 0u);
}

TEST_F(MapIconsTest, IconFieldsAndTheirReset)
{
    CMapIcon* icon = iconGet(4);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(iconGet(10), nullptr);
    icon->setPosition(1, 2, 3);
    icon->setRotation(0.5f);
    iconSetKind(4, 1);
    iconSetVisible(4, 1);
    iconSetColour(4, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(iconGetVisible(4), 1);
    // Valid icon indices run from 0 to 9, and a setter given any other index is ignored.
    iconSetVisible(11, 1); // out of range: nothing
    iconReset();
    // The pointer taken before the reset still refers to the same icon, because the reset writes
    // the fields in place. Kind -1 means no kind.
    EXPECT_EQ(icon->kind, -1);
    EXPECT_EQ(icon->visible, 0);
    EXPECT_EQ(icon->position[2], 0.0f);
    EXPECT_EQ(icon->colour[3], 1.0f);
}

} // namespace
