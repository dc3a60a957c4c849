// The model runtime's database and materials on the CPU: what a build makes
// of a model (draw order, textures, lights, joints), material parameters, UV
// scrolling and the shader-set names of the variants.
#include "SystemLayer/graphics/Ism2Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "support/Ism2ModelWriter.h"
#include "support/Ism2Writer.h"

namespace {

using namespace testsupport;

// Keeps the model bytes beside the database built from them, so the pointer given to the build
// stays valid through the whole test body and the teardown.
class Ism2RuntimeTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test builds a model without
    // the GPU memory manager.
    void SetUp() override { ASSERT_TRUE(createGpuMemManager()); }
    void TearDown() override
    {
        // Runs after a failed ASSERT as well, and in tests where the build itself failed.
        db_.term();
    }

    // Meant for one call a test: a second would free the bytes the first model was built from. The
    // checks are non-fatal, so after a failure the function still returns whatever model() gives,
    // and callers that use the pointer assert it first.
    Ism2RuntimeModel* build(std::vector<std::uint8_t> file)
    {
        // The bytes move into the member first, because preparing and building both work on this
        // buffer and the database outlives the call.
        file_ = std::move(file);
        EXPECT_TRUE(ism2PrepareFile(file_.data(), file_.size()));
        EXPECT_TRUE(db_.init());
        EXPECT_TRUE(db_.build(file_.data(), true));
        return db_.model();
    }

    // Declared before db_ and therefore destroyed after it, since members go in reverse order.
    std::vector<std::uint8_t> file_;
    CIsm2RuntimeDatabase db_;
};

// Shapes of one geometry with these materials: (blend mode, sort order).
Ism2TestModel shapesWith(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& materials)
{
    Ism2TestModel m;
    m.nodes = {{"root", -1, 0}};
    m.meshNode = "root";
    // All squares share one vertex list, so the indices of shape i start at 4 * i. The third
    // material (i = 2) gives shape key 3, material key 202 and indices based at 8.
    for (std::size_t i = 0; i < materials.size(); ++i) {
        for (Ism2TestVertex v : squareVertices())
            m.vertices.push_back(v);
        const auto key = static_cast<std::uint32_t>(200 + i);
        m.shapes.push_back({static_cast<std::uint32_t>(i + 1), key, squareIndices(static_cast<std::uint16_t>(4 * i))});
        // Parameter 55 carries the blend mode and 56 the sort order, both as integers; the list
        // before them is for floats and stays empty.
        m.materials.push_back({key, -1, {{55, {}, {materials[i].first}}, {56, {}, {materials[i].second}}}});
    }
    return m;
}

TEST_F(Ism2RuntimeTest, ShapesDrawOpaqueFirstThenBySortOrder)
{
    // Blend mode 0 counts as opaque; the other modes form one group, so {2, 1} comes before {1, 5}
    // by sort order alone. The two {1, 5} shapes tie and keep their file order, key 1 before key
    // 5.
    Ism2RuntimeModel* model = build(writeIsm2Model(shapesWith({{1, 5}, {0, 9}, {2, 1}, {0, 3}, {1, 5}})));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->geometryCount, 1u);
    std::vector<std::uint32_t> order;
    for (Ism2RuntimeShape* s = model->drawList->head; s != nullptr; s = s->next)
        order.push_back(ism2Word(s->shape, 3));
    // Shape keys: opaque 4 (3) and 2 (9), then blended 3 (1), 1 (5), 5 (5).
    EXPECT_EQ(order, (std::vector<std::uint32_t>{4, 2, 3, 1, 5}));
    // The list only links the shapes, whose array stays in file order: key 5 is drawn last and is
    // also element 4.
    EXPECT_EQ(model->drawList->tail, &model->geometries[0].shapes[4]);
    const Ism2RuntimeShape& first = model->geometries[0].shapes[0];
    EXPECT_EQ(first.indexCount, 6u);
    EXPECT_EQ(static_cast<const std::uint16_t*>(first.indices)[1], 3);
    // The vertex copy holds the positions where the attributes say.
    const auto* vertices = static_cast<const float*>(model->geometries[0].stream->staticCopy);
    EXPECT_EQ(vertices[0], -1.0f);
    EXPECT_EQ(vertices[12 + 0], 1.0f); // the second vertex, 48 bytes on
}

TEST_F(Ism2RuntimeTest, AModelWithoutMeshNodesHasNothingToDraw)
{
    Ism2TestModel m = shapesWith({{0, 0}});
    // No node has this name, so the geometry is never placed. The build still succeeds, and code
    // walking the draw list must allow for a null one.
    m.meshNode = "nobody";
    Ism2RuntimeModel* model = build(writeIsm2Model(m));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->geometryCount, 0u);
    EXPECT_EQ(model->drawList, nullptr);
    EXPECT_EQ(model->joints, nullptr);
}

TEST_F(Ism2RuntimeTest, TexturesBindByNameOnceOrReplacingAndMarkTheMaterialsDirty)
{
    Ism2TestModel m = shapesWith({{0, 0}});
    m.textures = {{1, "body.tid"}, {2, "face.tid"}};
    build(writeIsm2Model(m));
    // Made-up addresses, compared but never read. The second is still bound when TearDown calls
    // term(), so the test relies on neither binding nor term() dereferencing a texture.
    auto* first = reinterpret_cast<CTexture*>(0x1000);
    auto* second = reinterpret_cast<CTexture*>(0x2000);
    EXPECT_EQ(ism2DbGetTextureCount(&db_), 2u);
    EXPECT_STREQ(ism2DbGetTextureName(&db_, 1), "face.tid");
    EXPECT_EQ(ism2DbGetTextureName(&db_, 2), nullptr);
    // A name without an extension finds nothing and leaves the model unmarked, while "face.png"
    // below does match "face.tid": the extension may differ but not be missing.
    EXPECT_FALSE(ism2DbSetTextureOnce(&db_, "face", first));
    EXPECT_EQ(db_.model()->dirty, 0);
    EXPECT_TRUE(ism2DbSetTextureOnce(&db_, "face.png", first));
    EXPECT_EQ(db_.model()->dirty, 1);
    // The slot is already taken, so the once-only setter refuses and the first texture stays;
    // ism2DbSetTexture below replaces it.
    EXPECT_FALSE(ism2DbSetTextureOnce(&db_, "face.tid", second));
    EXPECT_EQ(db_.model()->textures[1].texture, first);
    EXPECT_TRUE(ism2DbSetTexture(&db_, "face.tid", second));
    EXPECT_EQ(db_.model()->textures[1].texture, second);
}

TEST_F(Ism2RuntimeTest, TheLightTableReadsTheLightNodes)
{
    Ism2RuntimeModel* model = build(buildRigidIsm2(false));
    ASSERT_NE(model->lights, nullptr);
    ASSERT_EQ(model->lights->count, 1u);
    const Ism2RuntimeLight& light = model->lights->lights[0];
    EXPECT_EQ(light.kind, 1u);
    EXPECT_STREQ(light.nodeName, "lamp");
    EXPECT_EQ(light.color[0], 4.0f) << "the last parameter of a key counts";
    EXPECT_EQ(light.color[2], 6.0f);
    // No rotation: the direction is the negated third row of the identity.
    EXPECT_EQ(light.direction[2], -1.0f);
    EXPECT_EQ(light.direction2[2], -1.0f);
}

TEST_F(Ism2RuntimeTest, NodeMatricesAreFoundByNameAndAParentJointIsFollowed)
{
    Ism2TestModel m = shapesWith({{0, 0}});
    m.skinned = true;
    // The third field is the matrix index: "hand" owns matrix 129, and -1 gives "unplaced" none,
    // so looking it up fails although the node exists.
    m.nodes = {{"root", -1, 0}, {"hand", 0, 129, true}, {"unplaced", 0, -1, true}};
    build(writeIsm2Model(m));
    ASSERT_NE(db_.model()->joints, nullptr);
    std::uint32_t index = 0;
    EXPECT_TRUE(ism2DbGetNodeMatrixIndex(&db_, "hand", &index));
    EXPECT_EQ(index, 129u);
    EXPECT_FALSE(ism2DbGetNodeMatrixIndex(&db_, "unplaced", &index)) << "no matrix to follow";
    EXPECT_FALSE(ism2DbGetNodeMatrixIndex(&db_, "foot", &index));
    // A matrix is 16 floats, so number 129 starts 2064 floats into the table. It is the highest
    // index a node here uses, and 130 is refused.
    EXPECT_EQ(ism2DbGetNodeMatrix(&db_, 129), db_.model()->joints->nodeMatrices + 16 * 129);
    EXPECT_EQ(ism2DbGetNodeMatrix(&db_, 130), nullptr);

    // This database is initialised but never builds a model: attaching needs a model only on the
    // parent's side.
    CIsm2RuntimeDatabase child;
    ASSERT_TRUE(child.init());
    EXPECT_FALSE(ism2DbAttachToParent(&child, &db_, "foot"));
    EXPECT_EQ(ism2DbGetParentMatrix(&child), nullptr);
    EXPECT_TRUE(ism2DbAttachToParent(&child, &db_, "hand"));
    // The child gets the address inside the parent's table, not a copy, so it sees later changes
    // there and must not use it once the parent's model is gone.
    EXPECT_EQ(ism2DbGetParentMatrix(&child), db_.model()->joints->nodeMatrices + 16 * 129);
    child.term();
}

TEST(Ism2MaterialTest, ParametersFillTheBlockAndRangeListsStopAtThreeFields)
{
    Ism2TestModel m = shapesWith({{0, 0}});
    // Replaces the list made by shapesWith. Key 35 gives u its minimum, maximum and step, and the
    // surplus 77 and 88 are dropped; key 43 gives v only the first two. Key 99 matches no field
    // and must do no harm.
    m.materials[0].parameters = {
        {28, {}, {8}},  {29, {2.5f}},    {53, {}, {1}},      {55, {}, {3}},          {56, {}, {7}},
        {31, {0.25f}},  {35, {0.1f, 0.9f, 0.2f, 77, 88}},   {36, {}, {1}},          {37, {}, {1}},
        {38, {4}},      {43, {0.3f, 0.6f}},                 {46, {2}},              {99, {5}},
    };
    std::vector<std::uint8_t> file = writeIsm2Model(m);
    ASSERT_TRUE(ism2PrepareFile(file.data(), file.size()));
    Ism2MaterialBlock block;
    ism2FillMaterialBlock(file.data(), ism2FindMaterial(file.data(), 200), &block);
    EXPECT_EQ(block.fragmentKind, 8);
    EXPECT_EQ(block.edgeWidth, 2.5f);
    EXPECT_EQ(block.doubleSided, 1);
    EXPECT_EQ(block.blendMode, 3);
    EXPECT_EQ(block.sortOrder, 7u);
    // The single value of key 31 sets both the start and the current value.
    EXPECT_EQ(block.u.start, 0.25f);
    EXPECT_EQ(block.u.value, 0.25f);
    EXPECT_EQ(block.u.enabled, 1);
    EXPECT_EQ(block.u.minimum, 0.1f);
    EXPECT_EQ(block.u.maximum, 0.9f);
    EXPECT_EQ(block.u.step, 0.2f);
    EXPECT_EQ(block.u.period, 4.0f);
    EXPECT_EQ(block.u.wrapMode, 1);
    EXPECT_EQ(block.u.updateMode, 1);
    EXPECT_EQ(block.v.minimum, 0.3f);
    EXPECT_EQ(block.v.maximum, 0.6f);
    EXPECT_EQ(block.v.step, 0.0f) << "a list of two leaves the step";
    EXPECT_EQ(block.v.period, 2.0f);
    // A range and a period alone do not switch an axis on.
    EXPECT_EQ(block.v.enabled, 0);
    EXPECT_EQ(block.ambient[0], 0.8f) << "defaults stay";
    EXPECT_EQ(block.shininess, 0.3f);
    EXPECT_EQ(block.visible, 1);
}

TEST(Ism2MaterialTest, UvScrollingSteppedContinuousClampedAndLooped)
{
    struct Case {
        const char* what;
        Ism2UvAnimation start;
        int frames;
        float value;
        bool enabled;
    };
    // Every case runs in the range 0 to 1 and starts enabled. Update mode 0 steps, 1 moves
    // continuously; wrap mode 0 clamps, 1 loops.
    auto uv = [](float value, float step, float period, std::uint16_t update, std::uint16_t wrap) {
        Ism2UvAnimation a;
        a.value = value, a.step = step, a.period = period, a.updateMode = update, a.wrapMode = wrap;
        a.minimum = 0, a.maximum = 1, a.enabled = 1;
        return a;
    };
    // Stepped with period 2: three frames complete one period, so one step of 0.25. Continuous:
    // 0.5 / 4 = 0.125 a frame, 0.25 after two. Clamped: 0.9 + 0.2 passes 1, giving 1 - 0.2 = 0.8
    // and switching the animation off. Looped: 1.15 becomes 0.15, and -0.15 becomes 0.85.
    const Case cases[] = {
        {"stepped: one step a period", uv(0, 0.25f, 2, 0, 1), 3, 0.25f, true},
        {"continuous: step over the period", uv(0, 0.5f, 4, 1, 1), 2, 0.25f, true},
        {"continuous without period: the whole step", uv(0, 0.25f, 0, 1, 1), 2, 0.5f, true},
        {"clamp past the maximum: one step below it", uv(0.9f, 0.2f, 0, 1, 0), 1, 0.8f, false},
        {"clamp below the minimum", uv(0.2f, -0.5f, 0, 1, 0), 1, 0.0f, false},
        {"loop past the maximum", uv(0.9f, 0.25f, 0, 1, 1), 1, 0.15f, true},
        {"loop below the minimum", uv(0.1f, -0.25f, 0, 1, 1), 1, 0.85f, true},
        {"other update modes hold", uv(0.5f, 0.25f, 0, 2, 1), 3, 0.5f, true},
    };
    for (const Case& c : cases) {
        // Advancing changes the animation in place, so each case works on a copy.
        Ism2UvAnimation a = c.start;
        for (int i = 0; i < c.frames; ++i)
            ism2AdvanceUvAnimation(&a, 1.0f);
        EXPECT_NEAR(a.value, c.value, 1e-6f) << c.what;
        EXPECT_EQ(a.enabled != 0, c.enabled) << c.what;
    }
}

TEST(Ism2MaterialTest, ShaderSetNamesOfTheVariants)
{
    struct Case {
        bool instancing, skinning;
        std::int32_t fragment, blend;
        const char* name;
    };
    // The name is built in a fixed order: instance, skin, fragment kind, blend mode. The first two
    // are left out when false, and fragment kinds 0 and 15 both give "flat".
    const Case cases[] = {
        {false, false, 8, 0, "ism2_default_anone_shaderset"},
        {false, false, 5, 1, "ism2_emission_anormal_shaderset"},
        {false, true, 9, 2, "ism2_skin_layered_aadd_shaderset"},
        {true, false, 11, 3, "ism2_instance_toon_asub_shaderset"},
        {true, true, 13, 4, "ism2_instance_skin_toon_hairhighlight_arevsub_shaderset"},
        {false, false, 15, 0, "ism2_flat_anone_shaderset"},
        {false, false, 0, 0, "ism2_flat_anone_shaderset"},
    };
    for (const Case& c : cases) {
        char name[128];
        ism2ShaderSetName(name, sizeof name, c.instancing, c.skinning, c.fragment, c.blend);
        EXPECT_STREQ(name, c.name);
    }
}

} // namespace
