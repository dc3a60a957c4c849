// Model animation on the CPU: curves, play flags through loops, queues,
// pauses and blends, a two-bone chain's matrices, one animation file on two
// models, and files the binding refuses.
#include "SystemLayer/graphics/Ism2Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "support/Ism2ModelWriter.h"

namespace {

using namespace testsupport;

// The return value tells whether the curve kind exists, and the result goes through the pointer.
// Kinds 0 and 7, just outside the range used here, must return false and leave the output alone.
TEST(Ism2InterpolateTest, EachKindAgainstHandValues)
{
    struct Case {
        std::uint32_t kind;
        float t;
        float expected;
    };
    // Four different values, so that a weight applied to the wrong control value changes the
    // result. The weights need not add up to one: kind 3 at t = 0.5 gives 1.25 x 1 + 0.375 x 2 +
    // 0.5 x 3 + 0.125 x 4 = 4.
    const float control[4] = {1, 2, 3, 4};
    // Cubic weights are the basis rows dotted with (t³, t², t, 1).
    const Case cases[] = {
        {1, 0.25f, 1.25f},           // (1 - t) c0 + t c1
        {2, 0.5f, 2.5f},             // Bézier weights 1/8, 3/8, 3/8, 1/8
        {3, 0.5f, 4.0f},             // rows (2,-2,1,1) ... : 1.25, 0.375, 0.5, 0.125
        {4, 0.5f, 10.75f / 6.0f},    // rows / 6: 0.125, 0.375, 1.125, 1.625
        {5, 0.5f, 1.0f},             // c0 while t < 1
        {5, 1.0f, 2.0f},             // then c1
        {6, 0.5f, 3.625f},           // s = 0.5: 0.0625, 1, 0.1875, 0.25
        {1, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        float value = -99;
        ASSERT_TRUE(ism2Interpolate(c.kind, control, c.t, &value)) << c.kind;
        EXPECT_NEAR(value, c.expected, 1e-5f) << "kind " << c.kind << " t " << c.t;
    }
    // The value -99 lies outside the range of the control values, so a write by a refused call
    // would show.
    float untouched = -99;
    EXPECT_FALSE(ism2Interpolate(0, control, 0.5f, &untouched));
    EXPECT_FALSE(ism2Interpolate(7, control, 0.5f, &untouched));
    EXPECT_EQ(untouched, -99);
}

// A chain root → upper → lower (joints with matrices 1 and 2, lower one unit
// above upper) and the skinned mesh node; the skin's inverse bind matrices
// take lower's bind pose back to its origin. Extra nodes in front shift every
// node index (for the two-model test).
Ism2TestModel chainModel(int extraNodes = 0)
{
    Ism2TestModel m;
    m.skinned = true;
    m.vertices = squareVertices();
    m.shapes = {{1, 200, squareIndices()}};
    m.materials = {{200, -1, {}}};
    for (int i = 0; i < extraNodes; ++i)
        m.nodes.push_back({"extra" + std::to_string(i), -1, -1});
    // Parents are given as positions in the node list, so they move with the extra nodes, while
    // the matrix numbers 0, 1 and 2 do not. With two extra nodes root is node 2, upper 3 and lower
    // 4, and lower still owns matrix 2.
    const int root = extraNodes;
    m.nodes.push_back({"root", -1, 0});
    m.nodes.push_back({"upper", root, 1, true});
    m.nodes.push_back({"lower", root + 1, 2, true, {0, 1, 0}});
    m.nodes.push_back({"mesh", -1, -1});
    m.meshNode = "mesh";
    std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> lowerInverse = identity;
    // Element 13 is the y translation. Lower's bind pose sits at y = 1, so its inverse moves by
    // -1.
    lowerInverse[13] = -1;
    // The position in this list is the matrix number: root, upper, lower.
    m.inverseBind = {identity, identity, lowerInverse};
    return m;
}

// One envelope on "lower": rotation about Z, linear from 0 to 90 degrees
// over frames 0 to 30.
Ism2TestAnimation bendLower(float end = 30)
{
    Ism2TestAnimation a;
    a.end = end;
    // A key is its frame followed by four control values, and the segment after a key is drawn
    // from that key's own values. Key 0 therefore carries both 0 and 90, so frame 15 of 30 gives t
    // = 0.5 and 45 degrees. The last key repeats 90 to hold the end pose.
    a.groups = {{"lower", {{1, 4, 1, {{0, 0, 90, 0, 0}, {end, 90, 90, 0, 0}}}}}};
    return a;
}

// Owns the file blocks and the model databases a test makes. Tests build a model first, then bind
// animations to its slots, play one and update.
class Ism2AnimationTest : public ::testing::Test {
protected:
    // The GPU memory manager is created before a test body can build a model.
    void SetUp() override { ASSERT_TRUE(createGpuMemManager()); }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the databases are shut down while
        // the file blocks they were built from still exist.
        for (auto& db : databases_) {
            db->term();
            delete db;
        }
    }

    // A built model (no shader sets: nothing here draws).
    Ism2RuntimeModel* build(const Ism2TestModel& fields)
    {
        // The block must be writable, because preparation changes it in place. When files_ grows,
        // the inner vectors are moved and keep their buffers, so earlier data() pointers stay
        // valid. A reference such as file does not survive that growth and is used only before the
        // next push_back.
        files_.push_back(writeIsm2Model(fields));
        auto& file = files_.back();
        EXPECT_TRUE(ism2PrepareFile(file.data(), file.size()));
        auto* db = new CIsm2RuntimeDatabase();
        // Registered before the checks: a failed EXPECT does not stop the function, and TearDown
        // still has to release the database.
        databases_.push_back(db);
        EXPECT_TRUE(db->init());
        EXPECT_TRUE(db->build(file.data(), true));
        EXPECT_TRUE(ism2AnimCreate(db->model()));
        // Four slots, so 0 to 3 can be bound and slot 4 is the first one out of range.
        EXPECT_TRUE(ism2AnimCreateBank(db->model(), 4));
        return db->model();
    }

    // Hands the file over as written, without a separate prepare step. The result is returned
    // rather than checked, since some tests expect a refusal.
    bool bind(Ism2RuntimeModel* model, std::uint32_t slot, const Ism2TestAnimation& animation)
    {
        files_.push_back(writeIsm2Animation(animation));
        auto& file = files_.back();
        return ism2AnimBind(model, slot, file.data(), file.size(), 30.0f);
    }

    // Flags are read after each update, so the first entry describes the state one update after
    // the call, not the state at the call.
    std::vector<std::uint32_t> flagsOver(Ism2RuntimeModel* model, int updates)
    {
        std::vector<std::uint32_t> flags;
        for (int i = 0; i < updates; ++i) {
            ism2AnimUpdate(model);
            flags.push_back(ism2AnimGetTrackFlags(model, 0));
        }
        return flags;
    }

    std::vector<std::vector<std::uint8_t>> files_;
    std::vector<CIsm2RuntimeDatabase*> databases_;
};

// The animation is three frames long and an update moves it by one frame, so the third update
// meets the end in all three modes.
TEST_F(Ism2AnimationTest, LoopModesReportTheirEndsThroughThePlayFlags)
{
    struct Case {
        std::int32_t loop;
        std::vector<std::uint32_t> flags;
        std::vector<float> frames;
    };
    // The value 2 means running, and an end code stands for a single update. Once stays on frame 3
    // and then reports 0. Repeat wraps within the same update, so frame 3 is never seen and 0
    // appears instead. Ping-pong does show frame 3, turns back, and reports its other end with
    // 0x230 at frame 0.
    const Case cases[] = {
        {kIsm2LoopOnce, {2, 2, 0x110, 0, 0}, {1, 2, 3, 3, 3}},
        {kIsm2LoopRepeat, {2, 2, 0x120, 2, 2}, {1, 2, 0, 1, 2}},
        {kIsm2LoopPingPong, {2, 2, 0x130, 2, 2, 0x230, 2}, {1, 2, 3, 2, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        // A new model for each mode, because a slot that is already bound refuses a second file.
        Ism2RuntimeModel* model = build(chainModel());
        ASSERT_TRUE(bind(model, 0, bendLower(3)));
        ASSERT_TRUE(ism2AnimPlay(model, 0, c.loop, 0, kIsm2PlayReplace, 0));
        // Playing alone sets the started flag; the running value appears only with the first
        // update.
        EXPECT_EQ(ism2AnimGetTrackFlags(model, 0), kIsm2PlayStarted);
        std::vector<float> frames;
        std::vector<std::uint32_t> flags;
        for (std::size_t i = 0; i < c.flags.size(); ++i) {
            ism2AnimUpdate(model);
            flags.push_back(ism2AnimGetTrackFlags(model, 0));
            frames.push_back(model->animations->current->frame);
        }
        EXPECT_EQ(flags, c.flags) << "loop " << c.loop;
        EXPECT_EQ(frames, c.frames) << "loop " << c.loop;
    }
}

TEST_F(Ism2AnimationTest, PlayingTheSlotThatPlaysChangesNothingAndAFreeSlotFails)
{
    Ism2RuntimeModel* model = build(chainModel());
    ASSERT_TRUE(bind(model, 0, bendLower()));
    ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, 0));
    ism2AnimUpdate(model);
    // The call succeeds, but its loop mode and start frame 12 are dropped: the entry keeps
    // repeating and stays at frame 1.
    EXPECT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopOnce, 0, kIsm2PlayReplace, 12));
    EXPECT_EQ(model->animations->current->loopMode, kIsm2LoopRepeat);
    EXPECT_EQ(model->animations->current->frame, 1);
    // Slot 1 exists but has nothing bound, and slot 9 lies past the bank of four. Both fail in the
    // same way.
    EXPECT_FALSE(ism2AnimPlay(model, 1, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0));
    EXPECT_FALSE(ism2AnimPlay(model, 9, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0));
    // The number here picks a track, not a bank slot. Only one animation plays, so track 1 is
    // empty, and a null model answers the same.
    EXPECT_EQ(ism2AnimGetTrackFlags(model, 1), kIsm2TrackEmpty);
    EXPECT_EQ(ism2AnimGetTrackFlags(nullptr, 0), kIsm2TrackEmpty);
}

TEST_F(Ism2AnimationTest, PauseFixedFrameAndSetFrame)
{
    Ism2RuntimeModel* model = build(chainModel());
    ASSERT_TRUE(bind(model, 0, bendLower()));
    ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, 5));
    Ism2RuntimeAnimationBank* entry = model->animations->current;
    EXPECT_EQ(entry->frame, 5);
    ism2AnimUpdate(model);
    ism2AnimSetPaused(model, true);
    // Pausing adds 0x1000 to the running value 2 at once, without waiting for an update.
    EXPECT_EQ(ism2AnimGetTrackFlags(model, 0), 0x1002u);
    EXPECT_EQ(flagsOver(model, 2), (std::vector<std::uint32_t>{0x1002, 0x1002}));
    // Started at 5 and moved once before the pause; the two paused updates add nothing.
    EXPECT_EQ(entry->frame, 6);
    ism2AnimSetPaused(model, false);
    ism2AnimSetFixedFrame(model, true, 20);
    // A fixed frame is not a pause: the track still reports running while the frame stays at 20.
    EXPECT_EQ(flagsOver(model, 2), (std::vector<std::uint32_t>{2, 2}));
    EXPECT_EQ(entry->frame, 20);
    ism2AnimSetFixedFrame(model, false, 0);
    ism2AnimSetFrame(model, 0); // no effect
    EXPECT_EQ(entry->frame, 20);
    ism2AnimSetFrame(model, 99); // capped at the end
    EXPECT_EQ(entry->frame, 30);
    ism2AnimSetSpeed(model, 2);
    ism2AnimSetFrame(model, 10);
    // At speed 2 one update goes from frame 10 to 12.
    ism2AnimUpdate(model);
    EXPECT_EQ(entry->frame, 12);
}

TEST_F(Ism2AnimationTest, AQueuedAnimationTakesTheTrackWhenTheCurrentOneEnds)
{
    Ism2RuntimeModel* model = build(chainModel());
    ASSERT_TRUE(bind(model, 0, bendLower(2)));
    ASSERT_TRUE(bind(model, 1, bendLower(10)));
    ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0));
    ASSERT_TRUE(ism2AnimPlay(model, 1, kIsm2LoopRepeat, 0, kIsm2PlayQueue, 0));
    // Queueing leaves the first animation on the track until it ends.
    EXPECT_EQ(model->animations->current, &model->animations->banks[0]);
    // The second update reaches end frame 2 and hands the track over, so it reports 1 instead of
    // the 0x110 that play-once gives with nothing queued. The third update already runs the queued
    // animation.
    EXPECT_EQ(flagsOver(model, 3), (std::vector<std::uint32_t>{2, 1, 2}));
    EXPECT_EQ(model->animations->current, &model->animations->banks[1]);
    // The entry that gave up the track is cleared, not left in an ended state.
    EXPECT_EQ(model->animations->banks[0].flags, 0u);
    EXPECT_EQ(model->animations->current->loopMode, kIsm2LoopRepeat);
}

TEST_F(Ism2AnimationTest, ABlendFadesTheNextTrackInAndSwapsAtTheEnd)
{
    Ism2RuntimeModel* model = build(chainModel());
    ASSERT_TRUE(bind(model, 0, bendLower(30)));
    ASSERT_TRUE(bind(model, 1, bendLower(10)));
    ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, 15));
    // Blend mode starts the new one at the same relative position.
    ASSERT_TRUE(ism2AnimPlay(model, 1, kIsm2LoopRepeat, 4, kIsm2PlayBlend, 0));
    Ism2RuntimeAnimations* a = model->animations;
    EXPECT_EQ(a->next, &a->banks[1]);
    // Frame 15 of 30 is halfway, so the new animation starts at frame 5 of 10, and the start frame
    // 0 passed to the call is not used.
    EXPECT_EQ(a->banks[1].frame, 5);
    std::vector<float> progress;
    std::vector<std::int32_t> states;
    for (int i = 0; i < 7; ++i) {
        ism2AnimUpdate(model);
        progress.push_back(a->progress);
        states.push_back(a->blendState);
    }
    // A blend over 4 frames adds a quarter per update. Quarters are exact in a float, so the lists
    // can be compared for equality.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1, 0, 0}));
    // Four updates fade in state 2. States 3 and 4 then finish the swap, with progress back at 0
    // in state 4, and the seventh update is idle again.
    EXPECT_EQ(states, (std::vector<std::int32_t>{2, 2, 2, 2, 3, 4, 0}));
    EXPECT_EQ(a->current, &a->banks[1]);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->banks[0].flags, 0u);

    // A blend of one frame or less replaces at once.
    ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopOnce, 1, kIsm2PlayBlend, 0));
    // Slot 0 was cleared by the swap but is still bound, so it can be played again.
    EXPECT_EQ(a->current, &a->banks[0]);
    EXPECT_EQ(a->next, nullptr);
}

TEST_F(Ism2AnimationTest, ABlendFromAnAnimationOfNoLengthStartsAtTheBeginning)
{
    Ism2RuntimeModel* model = build(chainModel());
    Ism2TestAnimation still = bendLower(0);
    // With an end of 0 the helper would put both keys on frame 0, so a single key replaces them.
    still.groups[0].envelopes[0].keys = {{0, 0, 0, 0, 0}};
    ASSERT_TRUE(bind(model, 0, still));
    ASSERT_TRUE(bind(model, 1, bendLower(10)));
    ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0));
    ASSERT_TRUE(ism2AnimPlay(model, 1, kIsm2LoopOnce, 8, kIsm2PlayBlend, 0));
    // The relative position would be 0 / 0 here, so the start has to be a plain 0.
    EXPECT_EQ(model->animations->banks[1].frame, 0);
}

// The vertex at (0, 2, 0) bound to lower: lower's joint matrix turns it about
// lower's origin (0, 1, 0).
TEST_F(Ism2AnimationTest, ATwoBoneChainsMatricesFollowTheKeys)
{
    Ism2RuntimeModel* model = build(chainModel());
    ASSERT_NE(model->joints, nullptr);
    ASSERT_TRUE(bind(model, 0, bendLower()));
    ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0));
    ism2AnimSetFixedFrame(model, true, 15); // 45 degrees
    ism2AnimUpdate(model);

    // Matrices lie one after another, 16 floats each, in the order of their matrix numbers; 2 is
    // lower.
    const float* joint = model->joints->jointMatrices + 16 * 2;
    Vec4 moved;
    mgsMatrixTransformXYZW(&moved, joint, 0, 2, 0, 1);
    // The inverse bind matrix takes (0, 2, 0) to (0, 1, 0), the 45 degree turn gives (-0.707,
    // 0.707, 0), and lower's own offset lifts it to (-0.707, 1.707, 0).
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(moved.x, -half, 1e-4f);
    EXPECT_NEAR(moved.y, 1 + half, 1e-4f);
    EXPECT_NEAR(moved.z, 0, 1e-4f);
    // Upper is untouched: its joint matrix is the identity.
    mgsMatrixTransformXYZW(&moved, model->joints->jointMatrices + 16, 0, 2, 0, 1);
    EXPECT_NEAR(moved.x, 0, 1e-5f);
    EXPECT_NEAR(moved.y, 2, 1e-5f);
    // The node matrix of lower places its origin at (0, 1, 0).
    EXPECT_NEAR(model->joints->nodeMatrices[16 * 2 + 13], 1, 1e-5f);
}

TEST_F(Ism2AnimationTest, AMissingInverseBindMatrixIsTheIdentity)
{
    Ism2TestModel fields = chainModel();
    // The list now ends after upper's matrix.
    fields.inverseBind.resize(2); // nothing for matrix 2
    Ism2RuntimeModel* model = build(fields);
    ASSERT_TRUE(bind(model, 0, bendLower()));
    ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0));
    // At frame 0 lower is not turned and its node matrix is only the move to y = 1. A real inverse
    // would cancel that move, so equal matrices show that the identity was used.
    ism2AnimSetFixedFrame(model, true, 0);
    ism2AnimUpdate(model);
    const float* joint = model->joints->jointMatrices + 16 * 2;
    const float* node = model->joints->nodeMatrices + 16 * 2;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(joint[i], node[i]) << i;
}

TEST_F(Ism2AnimationTest, OneAnimationFileDrivesTwoModelsByTheirOwnNodes)
{
    Ism2RuntimeModel* first = build(chainModel());
    Ism2RuntimeModel* second = build(chainModel(2)); // every node index two further on
    // Both models bind the same block, so the second bind must accept what the first one left
    // there. The group names its node "lower", which is node 2 in the first model and node 4 in
    // the second.
    files_.push_back(writeIsm2Animation(bendLower()));
    auto& file = files_.back();
    ASSERT_TRUE(ism2AnimBind(first, 0, file.data(), file.size(), 30));
    ASSERT_TRUE(ism2AnimBind(second, 0, file.data(), file.size(), 30));
    for (Ism2RuntimeModel* model : {first, second}) {
        ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0));
        ism2AnimSetFixedFrame(model, true, 30);
        ism2AnimUpdate(model);
        Vec4 moved;
        // Matrix 2 is lower in both models. At frame 30 the turn is 90 degrees, so (0, 1, 0)
        // becomes (-1, 0, 0) and the offset gives (-1, 1, 0).
        mgsMatrixTransformXYZW(&moved, model->joints->jointMatrices + 16 * 2, 0, 2, 0, 1);
        EXPECT_NEAR(moved.x, -1, 1e-4f);
        EXPECT_NEAR(moved.y, 1, 1e-4f);
    }
}

TEST_F(Ism2AnimationTest, KeysOutsideTheRangeUseTheLastKeyAndUnusableEnvelopesWriteNothing)
{
    Ism2RuntimeModel* model = build(chainModel());
    Ism2TestAnimation a = bendLower();
    a.groups[0].envelopes[0].keys = {{10, 5, 7, 0, 0}, {20, 9, 11, 0, 0}};
    a.groups[0].envelopes.push_back({1, 12, 1, {{0, 3, 3, 0, 0}}});  // a kind without slots
    a.groups[0].envelopes.push_back({7, 1, 1, {{0, 3, 3, 0, 0}}});   // no such curve
    // Envelopes that cannot be used do not make the binding fail; they are carried along without
    // effect.
    ASSERT_TRUE(bind(model, 0, a));
    ASSERT_TRUE(ism2AnimPlay(model, 0, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0));
    Ism2RuntimeAnimationEnvelope* envelopes = model->animations->banks[0].envelopes;
    // Frame 5 does not hold the first key's 5: a frame outside all segments falls to the last key
    // on either side.
    for (float frame : {5.0f, 25.0f}) { // before the first key, after the last
        ism2AnimSetFixedFrame(model, true, frame);
        ism2AnimUpdate(model);
        EXPECT_FLOAT_EQ(envelopes[0].values[3], 9) << frame; // the last key's c0 at t = 0
    }
    ism2AnimSetFixedFrame(model, true, 15);
    ism2AnimUpdate(model);
    // Halfway between the keys at 10 and 20, the first key's own pair 5 and 7 gives 6. The second
    // key's 9 plays no part.
    EXPECT_FLOAT_EQ(envelopes[0].values[3], 6);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(envelopes[1].values[i], 0) << i;
        EXPECT_EQ(envelopes[2].values[i], 0) << i;
    }
}

TEST_F(Ism2AnimationTest, BindingRefusesTakenSlotsAndDamagedFiles)
{
    Ism2RuntimeModel* model = build(chainModel());
    ASSERT_TRUE(bind(model, 0, bendLower()));
    EXPECT_FALSE(bind(model, 0, bendLower()));
    // One past the last slot of the bank.
    EXPECT_FALSE(bind(model, 4, bendLower()));
    std::vector<std::uint8_t> cut = writeIsm2Animation(bendLower());
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(ism2AnimBind(model, 1, cut.data(), cut.size(), 30));
    // Long enough for a header, so it is the wrong magic that refuses it.
    std::vector<std::uint8_t> notIsm2(64, 0x41);
    EXPECT_FALSE(ism2AnimBind(model, 1, notIsm2.data(), notIsm2.size(), 30));
    // Shorter than the magic: nothing is read past the block.
    std::vector<std::uint8_t> stub = {'I', 'S', 'M'};
    EXPECT_FALSE(ism2AnimBind(model, 1, stub.data(), stub.size(), 30));
    // None of the failed attempts may leave slot 1 marked as bound.
    EXPECT_EQ(model->animations->banks[1].valid, 0);
    EXPECT_FALSE(ism2AnimCreateBank(model, 2)); // one bank a model
}

} // namespace
