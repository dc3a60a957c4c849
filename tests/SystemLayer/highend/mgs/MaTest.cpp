// MA 2D mesh animation on the CPU: file checks, the instance build, the
// phase, forces, patterns, cross-fades, bones and the physics kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "support/MaWriter.h"

using namespace testsupport;

namespace {

// One texture (256 × 128), one group, one 2 × 1 grid layer.
MaPlan onePicture()
{
    // The grid has six vertices, 0 to 5, in two rows of three, and two quads. The tests below
    // damage or extend this plan, and their index numbers depend on that layout.
    MaPlan plan;
    plan.textures = {{256, 128}};
    plan.groups.resize(1);
    plan.groups[0].layers.push_back(maGridLayer(2, 1));
    return plan;
}

// Builds the plan into bytes, opens them and creates an instance for the length of a test. The
// byte buffer ends with the constructor, so the tests rely on the opened file not needing it any
// longer. The instance is destroyed before the file it was made from.
struct Opened {
    MaFile* file = nullptr;
    MaInstance* instance = nullptr;
    explicit Opened(const MaPlan& plan)
    {
        const std::vector<std::uint8_t> bytes = buildMa(plan);
        file = maFileOpen(bytes.data(), bytes.size(), "test");
        instance = maCreateInstance(file);
    }
    ~Opened()
    {
        maDestroyInstance(instance);
        maFileClose(file);
    }
    // A vertex takes five floats: x, y, z and then the texture coordinates u and v.
    const float* vertex(std::uint32_t n) const { return maGetVertexBuffer(instance) + n * 5; }
    const MaDrawCommand& command(std::uint32_t n) const { return maGetDrawCommands(instance)[n]; }
    void update(int frames)
    {
        for (int i = 0; i < frames; ++i)
            maUpdate(instance);
    }
};

TEST(MaFile, RefusesFilesThatNameWhatIsNotThere)
{
    // Each case puts one fault into a plan that is otherwise good, so a refusal can only come from
    // that fault.
    struct Case {
        const char* what;
        std::function<void(MaPlan&)> damage;
    };
    // Most of the indices are the first one out of range, such as texture 1 where there is only
    // texture 0, to catch a limit check that is off by one.
    const Case cases[] = {
        {"group texture past the textures", [](MaPlan& p) { p.groups[0].texture = 1; }},
        {"quad corner past the vertices", [](MaPlan& p) { p.groups[0].layers[0].quads[0][2] = 6; }},
        {"edge end past the vertices", [](MaPlan& p) { p.groups[0].layers[0].edges.push_back({0, 9}); }},
        {"physics kind 6", [](MaPlan& p) { p.groups[0].layers[0].kind = 6; }},
        {"vertex bone past the bones", [](MaPlan& p) { p.groups[0].layers[0].vertices[0].bones = {{0, 1.0f}}; }},
        {"parent past the bones",
         [](MaPlan& p) {
             p.bones.resize(1);
             p.bones[0].parent = 1;
         }},
        {"parents in a loop",
         [](MaPlan& p) {
             // Each parent index is within range by itself; the fault shows only by following the
             // chain from 0 to 1 and back to 0.
             p.bones.resize(2);
             p.bones[0].parent = 1;
             p.bones[1].parent = 0;
         }},
        {"pattern frame jumping past its frames",
         [](MaPlan& p) {
             // The track has a single frame, number 0, so a jump to frame 1 leads just past the
             // end.
             MaPatternFramePlan frame;
             frame.next = 1;
             p.groups[0].layers[0].patterns = {{{{0, {frame}}}}};
         }},
    };
    for (const Case& c : cases) {
        // The plan is built anew for each case, so one case's damage does not carry over into the
        // next.
        MaPlan plan = onePicture();
        c.damage(plan);
        const std::vector<std::uint8_t> bytes = buildMa(plan);
        EXPECT_FALSE(maFileCheck(bytes.data(), bytes.size())) << c.what;
        // Opening has to refuse the same bytes as the check, and it answers with null.
        EXPECT_EQ(maFileOpen(bytes.data(), bytes.size(), "bad"), nullptr) << c.what;
    }

    // Every cut of a good file, and a wrong magic.
    std::vector<std::uint8_t> good = buildMa(onePicture());
    ASSERT_TRUE(maFileCheck(good.data(), good.size()));
    // The cuts fall at 0, 37, 74 and so on, so the empty input and lengths that are not multiples
    // of four are tried as well. The full length, which is valid, is never reached.
    for (std::size_t cut = 0; cut < good.size(); cut += 37)
        EXPECT_FALSE(maFileCheck(good.data(), cut)) << cut;
    // The file passed the check just above, so changing this one byte of the magic is the sole
    // reason for the refusal.
    good[1] = 'B';
    EXPECT_FALSE(maFileCheck(good.data(), good.size()));
}

TEST(MaFile, RefusesMoreVerticesThanSixteenBitIndicesReach)
{
    // Two layers of 40,000 vertices each: 80,000 to draw.
    MaPlan plan;
    plan.textures = {{64, 64}};
    plan.groups.resize(1);
    MaLayerPlan layer;
    layer.vertices.resize(40000);
    // A single layer of 40,000 vertices stays within the 65,536 that a 16-bit index can name, so
    // it must pass. The limit applies to the sum over the layers, because their indices count
    // through one shared vertex buffer.
    plan.groups[0].layers = {layer};
    std::vector<std::uint8_t> bytes = buildMa(plan);
    ASSERT_TRUE(maFileCheck(bytes.data(), bytes.size()));
    plan.groups[0].layers.push_back(layer);
    bytes = buildMa(plan);
    EXPECT_FALSE(maFileCheck(bytes.data(), bytes.size()));
}

TEST(MaInstance, BuildsIndicesPositionsAndDrawCommands)
{
    MaPlan plan = onePicture();
    MaLayerPlan& first = plan.groups[0].layers[0];
    first.scale[0] = 200;
    first.scale[1] = 100;
    first.offset[0] = 10;
    first.offset[1] = 20;
    first.offset[2] = 1;
    first.flags = 0x1;
    first.depthScale = 0.5f;
    // With the scale and offset above, this vertex lands at x = 200 × 0.5 + 10 = 110, y = 100 × 1
    // + 20 = 120 and z = 0.5 × 30 × 2 + 1 = 31.
    first.vertices[4].z = 2; // (0.5, 1)
    MaLayerPlan second = maGridLayer(1, 1);
    plan.groups.push_back({0, 0, {second}});
    Opened o(plan);
    ASSERT_NE(o.instance, nullptr);

    const MaMeasure* m = maGetMeasure(o.instance);
    // The two layers have 6 + 4 = 10 vertices, and their three quads take six indices each, 18 in
    // all.
    EXPECT_EQ(m->layerCount, 2u);
    EXPECT_EQ(m->vertexCount, 10u);
    EXPECT_EQ(m->indexCount, 18u);
    // Quads as triangles 0,1,3 and 1,2,3; the second layer's indices start
    // at its first vertex.
    const std::uint16_t* indices = maGetIndexBuffer(o.instance);
    // The corners of a quad run around its edge. The first quad is 0, 1, 4, 3, which gives the
    // triangles 0 1 3 and 1 4 3.
    const std::vector<std::uint16_t> expected = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4, 6, 7, 8, 7, 9, 8};
    EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 18), expected);
    // Position = scale × vertex + offset, z = depth scale × 30 × z + offset.
    EXPECT_FLOAT_EQ(o.vertex(4)[0], 110);
    EXPECT_FLOAT_EQ(o.vertex(4)[1], 120);
    EXPECT_FLOAT_EQ(o.vertex(4)[2], 31);
    EXPECT_FLOAT_EQ(o.vertex(4)[3], 0.5f);
    EXPECT_FLOAT_EQ(o.vertex(4)[4], 1.0f);
    // The first layer's two quads use 12 indices and its grid 6 vertices, so the second command
    // starts right after them.
    EXPECT_EQ(o.command(1).firstIndex, 12u);
    EXPECT_EQ(o.command(1).firstVertex, 6u);
    EXPECT_EQ(o.command(1).indexCount, 6u);
    EXPECT_EQ(o.command(0).textureCount, 1u);
    EXPECT_FLOAT_EQ(o.command(0).alpha, 1.0f);

    // A null file is answered with a size of 0 and a null instance.
    EXPECT_EQ(maMeasureInstance(nullptr, nullptr, 0, 10), 0u);
    EXPECT_EQ(maCreateInstance(nullptr), nullptr);
    // The slots are numbered 0 to 9, so 10 is the first number without one.
    EXPECT_EQ(maGetForceSlot(o.instance, 10), nullptr);
    EXPECT_NE(maGetForceSlot(o.instance, 9), nullptr);
}

TEST(MaInstance, PhaseWrapsEvery280Updates)
{
    Opened o(onePicture());
    // Each update adds 1/280. After 279 the phase is just short of 1, and the 281st update in all
    // leaves it at 1/280 again.
    o.update(279);
    EXPECT_NEAR(maGetPhase(o.instance), 279.0f / 280.0f, 1e-4f);
    o.update(2);
    EXPECT_NEAR(maGetPhase(o.instance), 1.0f / 280.0f, 1e-3f);
}

TEST(MaInstance, ForcesShorterThanAHundredthAreIgnoredAndAllTenCanAct)
{
    Opened o(onePicture());
    for (int n = 0; n < kMaForceSlots; ++n)
        maGetForceSlot(o.instance, n)->force[0] = 0.0099f;
    o.update(1);
    EXPECT_EQ(maGetActiveForceCount(o.instance), 0u);
    // The x part of 0.0099 is still set, so each force is now about 0.0141 long, clearly over the
    // limit of 0.01.
    for (int n = 0; n < kMaForceSlots; ++n)
        maGetForceSlot(o.instance, n)->force[1] = 0.01f;
    o.update(1);
    EXPECT_EQ(maGetActiveForceCount(o.instance), 10u);
}

TEST(MaInstance, SelectingAnAnimationWithoutPatternDropsItUnlessKept)
{
    struct Case {
        std::uint32_t flags;
        std::int32_t select;
        std::int32_t pattern;
    };
    // A pattern of -1 means none. Without flag 0x8, both the empty table of animation 2 and the
    // missing animation 3 drop the pattern. With the flag, pattern 0 stays, even when the
    // selection is -1.
    const Case cases[] = {{0, 1, 1}, {0, 2, -1}, {0x8, 2, 0}, {0, 3, -1}, {0x8, -1, 0}};
    for (const Case& c : cases) {
        MaPlan plan = onePicture();
        MaLayerPlan& layer = plan.groups[0].layers[0];
        layer.flags = c.flags;
        const MaPatternTrackPlan track{0, {MaPatternFramePlan{}}};
        // Animations 0 and 1 have patterns, 2 an empty table.
        layer.patterns = {{{track}}, {{track}}, {}};
        Opened o(plan);
        // A new instance starts with the pattern of animation 0, so the result 0 in the cases
        // below means that the pattern was kept.
        ASSERT_EQ(maGetLayerPattern(o.instance, 0), 0);
        maSetAnimation(o.instance, c.select);
        EXPECT_EQ(maGetLayerPattern(o.instance, 0), c.pattern) << c.flags << " " << c.select;
    }
}

TEST(MaInstance, PatternFramesStepAndInterpolateTheUVOffset)
{
    MaPlan plan = onePicture();
    MaPatternFramePlan a, b, c;
    a.duration = 2;
    a.value[0] = 0.25f;
    b.duration = 4;
    // With this flag the value moves toward the next frame in equal steps: (1.0 - 0.5) / 4 = 0.125
    // per update.
    b.flags = 1; // toward c
    b.value[0] = 0.5f;
    c.duration = 1;
    // The jump back to frame 0 closes the loop, so the test can also watch a second round.
    c.next = 0;
    c.value[0] = 1.0f;
    plan.groups[0].layers[0].patterns = {{{{0, {a, b, c}}}}};
    Opened o(plan);
    std::vector<float> u;
    for (int i = 0; i < 9; ++i) {
        o.update(1);
        u.push_back(o.command(0).uvOffset[0]);
    }
    // In the first round frame a shows for one update only, as the new instance already counts
    // toward its duration of 2. In the second round it shows for both, at updates 7 and 8, and b
    // follows at 9.
    const std::vector<float> expected = {0.25f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 0.25f, 0.25f, 0.5f};
    for (std::size_t i = 0; i < u.size(); ++i)
        EXPECT_FLOAT_EQ(u[i], expected[i]) << i;
}

TEST(MaInstance, AUVJumpCrossFadesFor34Frames)
{
    // A pattern that jumps once; flag 0x40 turns the jump into a fade.
    MaPlan plan = onePicture();
    MaPatternFramePlan hold, moved;
    hold.duration = 3;
    // The long duration keeps the pattern from jumping again during the 60 updates watched below.
    moved.duration = 1000;
    moved.value[0] = 0.5f;
    MaLayerPlan& layer = plan.groups[0].layers[0];
    layer.flags = kMaLayerUVJumpFades;
    layer.patterns = {{{{0, {hold, moved}}}}};
    Opened o(plan);
    o.update(3); // the jump
    int dual = 0;
    float lastAlpha = 0.0f;
    // The command is read before each update, so the state right after the jump is counted too.
    // Sixty rounds are more than the fade needs, which lets its end be seen.
    for (int i = 0; i < 60; ++i) {
        if (o.command(0).textureCount == 2) {
            ++dual;
            // The second texture layer keeps the offset from before the jump while the fade runs.
            EXPECT_FLOAT_EQ(o.command(0).secondUVOffset[0], 0.0f);
            EXPECT_LE(o.command(0).alpha, 1.0f);
            lastAlpha = o.command(0).alpha;
        }
        o.update(1);
    }
    EXPECT_EQ(dual, 34);
    // The last frame of the fade already has full alpha, so there is no visible step when the
    // second texture goes away.
    EXPECT_FLOAT_EQ(lastAlpha, 1.0f);
    EXPECT_EQ(o.command(0).textureCount, 1u);
}

TEST(MaInstance, ATextureSwitchOfTheLayerAnimationCrossFadesFromTheOldTexture)
{
    MaPlan plan = onePicture();
    plan.textures.push_back({64, 64});
    TiAnimBlockPlan block;
    block.channels = maChannels(6, {0});
    block.animations.resize(1);
    // Only track 5, the one that picks the texture, gets keys; the others stay empty.
    block.animations[0].tracks.resize(6);
    // Texture 0 held until frame 5, then texture 1 with value 0.5: the
    // fade starts at 0.5.
    block.animations[0].tracks[5].keys = {tiKey(0, 0.0f, 0.5f), tiKey(5, 1.0f, 0.5f, 0, 0, 0x2)};
    plan.groups[0].layers[0].animation = block;
    Opened o(plan);
    // After four updates the key at frame 5 is not yet reached, so the old texture must still be
    // drawn alone.
    o.update(4);
    EXPECT_EQ(o.command(0).texture, 0);
    o.update(1);
    // The first fade frame has already taken its step.
    EXPECT_EQ(o.command(0).texture, 1);
    EXPECT_EQ(o.command(0).secondTexture, 0);
    EXPECT_EQ(o.command(0).textureCount, 2u);
    // The fade started at 0.5 and has taken one step of 0.03.
    EXPECT_NEAR(o.command(0).crossFade, 0.47f, 1e-5f);
    // From 0.47, sixteen more steps of 0.03 bring the fade to its end, so 17 updates are just
    // enough with one to spare.
    o.update(17);
    EXPECT_EQ(o.command(0).textureCount, 1u);
    // Once the fade is over, the second texture has caught up with the current one and no longer
    // names the old texture.
    EXPECT_EQ(o.command(0).secondTexture, 1);
}

TEST(MaInstance, BonesMoveWeightedVerticesAroundTheirPivot)
{
    // Bone 0 turns 90° about (100, 0); bone 1, its child, moves 10 in x.
    MaPlan plan;
    plan.textures = {{64, 64}};
    plan.groups.resize(1);
    MaLayerPlan layer;
    // The scale puts a vertex with x = 2 at 200. The pivot of bone 0 is given in these scaled
    // units.
    layer.scale[0] = layer.scale[1] = 100;
    auto vertex = [](float x, float y, std::vector<std::pair<std::uint8_t, float>> bones) {
        MaVertexPlan v;
        v.x = x;
        v.y = y;
        v.bones = std::move(bones);
        return v;
    };
    // The five vertices share one place and differ only in their bones and weights, so a
    // difference in the results comes from the bones alone.
    layer.vertices = {vertex(2, 0, {{0, 1}}), vertex(2, 0, {{0, 0.5f}}), vertex(2, 0, {{1, 1}}),
                      vertex(2, 0, {{0, 1}, {1, 1}}), vertex(2, 0, {})};
    plan.groups[0].layers = {layer};
    TiAnimBlockPlan turn;
    turn.channels = maChannels(3, {2});
    turn.animations.resize(1);
    turn.animations[0].tracks.resize(3);
    // The angle is in radians in the third value of track 1, so the turn is about the z axis.
    turn.animations[0].tracks[1].keys = {tiKey(0, 0, 0, 1.5707964f)};
    // The copy takes over the channel setup. Its rotation keys must be cleared, or the child would
    // turn as well as move.
    TiAnimBlockPlan move = turn;
    move.animations[0].tracks[1].keys.clear();
    move.animations[0].tracks[0].keys = {tiKey(0, 10)};
    plan.bones.resize(2);
    plan.bones[0].animation = turn;
    plan.bones[0].pivot[0] = 100;
    plan.bones[1].animation = move;
    plan.bones[1].parent = 0;
    Opened o(plan);
    ASSERT_NE(o.instance, nullptr);
    o.update(1);
    // (200, 0) turned about (100, 0): (100, 100).
    EXPECT_NEAR(o.vertex(0)[0], 100, 1e-3f);
    EXPECT_NEAR(o.vertex(0)[1], 100, 1e-3f);
    // Half weight: the rest stays where it was.
    EXPECT_NEAR(o.vertex(1)[0], 150, 1e-3f);
    // This is the midpoint between the rest position (200, 0) and the fully turned (100, 100).
    EXPECT_NEAR(o.vertex(1)[1], 50, 1e-3f);
    // The child moves 10 in its parent's turned frame: (100, 110).
    EXPECT_NEAR(o.vertex(2)[0], 100, 1e-3f);
    // The child's move gives (210, 0), which is 110 from the pivot; the parent's turn then swings
    // that distance from x into y.
    EXPECT_NEAR(o.vertex(2)[1], 110, 1e-3f);
    // Weights adding up to 2 are halved.
    EXPECT_NEAR(o.vertex(3)[0], 100, 1e-3f);
    // The result is the mean of the two bones' positions, (100, 100) and (100, 110). Without the
    // division by the weight sum, the vertex would land at twice that.
    EXPECT_NEAR(o.vertex(3)[1], 105, 1e-3f);
    // No bones: unmoved.
    EXPECT_NEAR(o.vertex(4)[0], 200, 1e-3f);
}

TEST(MaInstance, ABreathingBoneScalesWithThePhaseInItsRenderMatrixOnly)
{
    MaPlan plan = onePicture();
    plan.bones.resize(1);
    plan.bones[0].flags = 0x1;
    Opened o(plan);
    o.update(70); // a quarter of the phase: sin = 1
    const float b = 0.05f;
    // The expected scale is 1 + 0.05 + 0.025 = 1.075.
    EXPECT_NEAR(maGetBoneRenderMatrix(o.instance, 0)[0], 1.0f + b + b * 0.5f, 1e-3f);
    // The plain bone matrix must stay unscaled while the render matrix breathes.
    EXPECT_FLOAT_EQ(maGetBoneMatrix(o.instance, 0)[0], 1.0f);
}

// A poke of force (1, 0) at the picture's right edge, on a 4 × 1 grid 200
// wide; the right column has weight 1, the left column 0.
MaPlan pokedLayer(std::int32_t kind)
{
    MaPlan plan;
    plan.textures = {{256, 256}};
    plan.groups.resize(1);
    // The grid has five columns in two rows: vertices 0 to 4 lie along y = 0 and 5 to 9 along y =
    // 200. Vertex 0 is thus on the left edge and vertex 4 on the right.
    MaLayerPlan layer = maGridLayer(4, 1);
    layer.kind = kind;
    layer.scale[0] = layer.scale[1] = 200;
    layer.flags = kMaLayerTakesForces;
    layer.s = 0.5f;
    layer.d = 0.2f;
    layer.forceLimit = 10;
    for (MaVertexPlan& v : layer.vertices)
        v.weight = v.x;
    // This kind is given explicit edges: the pieces of both rows and the columns between them.
    if (kind == 2) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            layer.edges.push_back({i, i + 1});
            layer.edges.push_back({i + 5, i + 6});
            layer.edges.push_back({i, i + 5});
        }
        // The loop covers columns 0 to 3 only, so the edge of the right column is added here.
        layer.edges.push_back({4, 9});
    }
    if (kind == 3) {
        layer.parameters[0] = layer.parameters[1] = 0.01f; // frequencies
    }
    plan.groups[0].layers = {layer};
    return plan;
}

TEST(MaPhysics, APokeMovesTheFreeEdgeAndThePinnedEdgeStays)
{
    for (std::int32_t kind : {1, 2, 3, 4, 5}) {
        Opened o(pokedLayer(kind));
        MaForceSlot* poke = maGetForceSlot(o.instance, 0);
        poke->force[0] = 1.0f;
        poke->x = 200;
        poke->y = 100;
        // The farthest corner is about 224 from the poke, so the radius of 400 covers the whole
        // picture.
        poke->radius = 400;
        o.update(10);
        EXPECT_GT(o.vertex(4)[0], 200.5f) << "kind " << kind;       // right edge pushed right
        EXPECT_NEAR(o.vertex(0)[0], 0.0f, 1e-3f) << "kind " << kind; // weight 0 pinned
        // Released, every kind settles back.
        poke->force[0] = 0.0f;
        // The force is gone but the motion is not, so the layer gets 600 updates to swing out
        // before it is compared with its rest position.
        o.update(600);
        EXPECT_NEAR(o.vertex(4)[0], 200.0f, 1.0f) << "kind " << kind;
    }
    // Kind 0 follows its positions only.
    Opened rigid(pokedLayer(0));
    maGetForceSlot(rigid.instance, 0)->force[0] = 1.0f;
    // The radius covers the picture, so the layer's kind, and not its distance from the force, is
    // what keeps it still.
    maGetForceSlot(rigid.instance, 0)->radius = 1000;
    rigid.update(5);
    EXPECT_FLOAT_EQ(rigid.vertex(4)[0], 200.0f);
}

TEST(MaPhysics, ForcesOutsideTheirRadiusOrOnALayerThatTakesNoneDoNothing)
{
    struct Case {
        std::uint32_t flags;
        float x, radius;
        bool moves;
    };
    // The first poke sits exactly on vertex 4 at (200, 0). The second is 300 left of the picture,
    // far beyond its radius of 50. The third is placed like the first, but the layer lacks the
    // flag.
    const Case cases[] = {{kMaLayerTakesForces, 200, 50, true}, {kMaLayerTakesForces, -300, 50, false},
                          {0, 200, 50, false}};
    for (const Case& c : cases) {
        MaPlan plan = pokedLayer(4);
        plan.groups[0].layers[0].flags = c.flags;
        Opened o(plan);
        MaForceSlot* poke = maGetForceSlot(o.instance, 0);
        poke->force[1] = 1.0f;
        poke->x = c.x;
        poke->y = 0;
        poke->radius = c.radius;
        o.update(5);
        // Vertex 4 rests at y = 0 and the force points along y, so a y above 0.01 means that the
        // force acted.
        EXPECT_EQ(o.vertex(4)[1] > 0.01f, c.moves) << c.flags << " " << c.x;
    }
}

TEST(MaPhysics, KindFiveTakesTheInstanceStiffnessAndDamping)
{
    // Stiffness 1 (mass 100000) barely moves; the factor 0 makes it mass
    // 1000, the spring's pull soon matching the push.
    auto displacement = [](float stiffnessFactor) {
        MaPlan plan = pokedLayer(5);
        plan.groups[0].layers[0].s = 1.0f;
        Opened o(plan);
        // The factor is set before the first update, so it holds for the entire motion that is
        // measured.
        maSetStiffness(o.instance, stiffnessFactor);
        MaForceSlot* poke = maGetForceSlot(o.instance, 0);
        poke->force[0] = 1.0f;
        poke->x = 200;
        poke->radius = 1000;
        o.update(4);
        return o.vertex(4)[0] - 200.0f;
    };
    // Only the ratio is tested: under the same push, the layer with factor 0 must move more than
    // five times as far as the one with factor 1.
    EXPECT_GT(displacement(0.0f), 5 * displacement(1.0f));
}

} // namespace
