// Models through the 3D order of the render environment, compared with
// expected images: textured opaque and blended shapes with a scrolling
// texture, a skinned strip bending at its joint, the blend override, the toon
// outline and a model following another model's joint; the moving ones at two times.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "ModelSceneFixture.h"
#include "SceneTestNodes.h"
#include "SystemLayer/graphics/GeometryStream.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"
#include "support/Ism2ModelWriter.h"

namespace {

using namespace testsupport;

class Ism2ModelImageTest : public ModelSceneTest {
protected:
    void SetUp() override
    {
        ModelSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        checker_ = makeTexture("checker", 2, 2, {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(255, 255, 255)});
        ASSERT_NE(checker_, nullptr);
    }
    void TearDown() override
    {
        for (Ism2Obj*& obj : objects_)
            ism2ObjRelease(&obj);
        releaseTexture(&checker_);
        ModelSceneTest::TearDown();
        expectNoSceneObjectsLeft();
    }

    Ism2Obj* create(const Ism2TestModel& fields, std::uint32_t banks = 0)
    {
        files_.push_back(writeIsm2Model(fields));
        Ism2Obj* obj = ism2ObjCreate(files_.back().data(), files_.back().size(), banks, false);
        EXPECT_NE(obj, nullptr);
        if (obj != nullptr)
            objects_.push_back(obj);
        return obj;
    }

    bool animate(Ism2Obj* obj, const Ism2TestAnimation& animation)
    {
        files_.push_back(writeIsm2Animation(animation));
        return ism2ObjSetAnimation(obj, 0, files_.back().data(), files_.back().size()) &&
               ism2ObjPlayAnimation(obj, 0, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0);
    }

    // The pixel under a point of the 1920 × 1080 screen.
    static const std::uint8_t* at(const testsupport::Image& image, int x, int y)
    {
        return image.pixel(x * kWidth / 1920, y * kHeight / 1080);
    }

    CTexture* checker_ = nullptr;
    std::vector<std::vector<std::uint8_t>> files_;
    std::vector<Ism2Obj*> objects_;
};

// Two squares side by side: the left opaque with the checker scrolling in u
// by half a texture a frame, the right a blended half-transparent white.
Ism2TestModel texturedPair()
{
    Ism2TestModel m;
    for (float dx : {-1.1f, 1.1f})
        for (Ism2TestVertex v : squareVertices()) {
            v.position[0] += dx;
            if (dx > 0)
                v.colour = {255, 255, 255, 128};
            m.vertices.push_back(v);
        }
    m.shapes = {{1, 200, squareIndices(0)}, {2, 201, squareIndices(4)}};
    m.textures = {{7, "checker.tid"}};
    m.materials = {
        {200, 7, {{31, {0}}, {32, {0.5f}}, {33, {0}}, {34, {1}}, {36, {}, {1}}, {37, {}, {0}}, {38, {1}}}},
        {201, 7, {{55, {}, {1}}}},
    };
    m.nodes = {{"root", -1, 0}};
    m.meshNode = "root";
    return m;
}

TEST_F(Ism2ModelImageTest, TexturedOpaqueAndBlendedShapesWithAScrollingTexture)
{
    Ism2Obj* obj = create(texturedPair(), 1);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(ism2ObjGetTextureCount(obj), 1u);
    ASSERT_TRUE(ism2DbSetTextureOnce(obj->database, "checker.png", checker_));
    ASSERT_TRUE(ism2ObjAddToScene(obj));
    // An animation does not move the nodes of a model without joints.
    Ism2TestAnimation spin;
    spin.groups = {{"root", {{1, 4, 1, {{0, 0, 90, 0, 0}, {30, 90, 90, 0, 0}}}}}};
    ASSERT_TRUE(animate(obj, spin));

    const testsupport::Image first = frame();
    EXPECT_TRUE(testsupport::matchesExpectedImage(first, "SystemLayer/graphics", "ism2_textured_pair_first"));
    const testsupport::Image second = frame();
    EXPECT_TRUE(testsupport::matchesExpectedImage(second, "SystemLayer/graphics", "ism2_textured_pair_second"));
    // The scroll moved the opaque square's checker; the blended square kept
    // its place.
    EXPECT_NE(std::vector<std::uint8_t>(at(first, 700, 400), at(first, 700, 400) + 3),
              std::vector<std::uint8_t>(at(second, 700, 400), at(second, 700, 400) + 3));
    EXPECT_EQ(std::vector<std::uint8_t>(at(first, 1250, 540), at(first, 1250, 540) + 3),
              std::vector<std::uint8_t>(at(second, 1250, 540), at(second, 1250, 540) + 3));
}

TEST_F(Ism2ModelImageTest, TheBlendOverrideDrawsEveryShapeAdditivelyInTheBlendedPhase)
{
    Ism2Obj* obj = create(texturedPair());
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(ism2DbSetTextureOnce(obj->database, "checker", checker_) == false); // no dot: must match in full
    ASSERT_TRUE(ism2DbSetTextureOnce(obj->database, "checker.tid", checker_));
    ASSERT_TRUE(ism2ObjSetBlendMode(obj, 2));
    ASSERT_TRUE(ism2ObjAddToScene(obj));
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "SystemLayer/graphics", "ism2_blend_override_add"));
}

// The skinned strip textured by the checker, its normals leaning outwards
// so the outline has a direction to grow in, with the faces turned round
// for the outline after the front faces.
Ism2TestModel strip(std::int32_t fragmentKind = 0)
{
    Ism2TestModel m = skinnedStrip();
    for (Ism2TestVertex& v : m.vertices)
        v.normal = {v.position[0], v.position[1] * 0.5f, 0.5f};
    const std::vector<std::uint16_t> front = m.shapes[0].indices;
    std::vector<std::uint16_t> indices = front;
    for (std::size_t i = 0; i < front.size(); i += 3)
        indices.insert(indices.end(), {front[i], front[i + 2], front[i + 1]});
    m.shapes = {{1, 200, indices}};
    m.textures = {{7, "checker.tid"}};
    m.materials = {{200, 7, {{28, {}, {static_cast<std::uint32_t>(fragmentKind)}}, {29, {12}}}}};
    return m;
}

TEST_F(Ism2ModelImageTest, ASkinnedStripBendsAtItsJoint)
{
    Ism2Obj* obj = create(strip(), 1);
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(ism2DbSetTextureOnce(obj->database, "checker.tid", checker_));
    ASSERT_TRUE(ism2ObjAddToScene(obj));
    ASSERT_TRUE(animate(obj, bendLower()));
    ASSERT_TRUE(ism2ObjSetFixedFrame(obj, true, 0));
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "SystemLayer/graphics", "ism2_strip_straight"));
    ASSERT_TRUE(ism2ObjSetFixedFrame(obj, true, 30));
    const testsupport::Image bent = frame();
    EXPECT_TRUE(testsupport::matchesExpectedImage(bent, "SystemLayer/graphics", "ism2_strip_bent"));
    EXPECT_EQ(ism2ObjGetTrackFlags(obj, 0), static_cast<std::uint32_t>(kIsm2PlayOnceEnded));
}

TEST_F(Ism2ModelImageTest, AModelsVerticesAndIndicesAreUploadedOnceAndDrawnFromThere)
{
    Ism2Obj* obj = create(strip(), 1);
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(ism2DbSetTextureOnce(obj->database, "checker.tid", checker_));
    ASSERT_TRUE(ism2ObjAddToScene(obj));
    ASSERT_TRUE(animate(obj, bendLower()));
    geometryResetStats();
    frame();
    const GeometryStats first = geometryStats();
    ASSERT_TRUE(ism2ObjSetFixedFrame(obj, true, 30));
    frame();
    const GeometryStats second = geometryStats();
    // The strip's vertex block, its skin block and its indices: three
    // records uploaded by the first frame, none by the second, and no model
    // data read from client memory.
    EXPECT_EQ(first.staticUploads, 3u);
    EXPECT_EQ(second.staticUploads, 3u);
    EXPECT_EQ(second.staticDraws, 2 * first.staticDraws);
    EXPECT_GT(first.staticDraws, 0u);
    EXPECT_EQ(second.clientDraws, 0u);
}

TEST_F(Ism2ModelImageTest, AToonShapeOfASkinnedGeometryHasAnOutline)
{
    Ism2Obj* obj = create(strip(2), 1);
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(ism2DbSetTextureOnce(obj->database, "checker.tid", checker_));
    ASSERT_TRUE(ism2ObjAddToScene(obj));
    ASSERT_TRUE(animate(obj, bendLower()));
    ASSERT_TRUE(ism2ObjSetFixedFrame(obj, true, 15));
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "SystemLayer/graphics", "ism2_toon_outline"));
}

TEST_F(Ism2ModelImageTest, AModelAttachedToAJointFollowsIt)
{
    Ism2Obj* body = create(strip(), 1);
    Ism2TestModel small;
    small.vertices = squareVertices(0.25f);
    small.shapes = {{1, 200, squareIndices()}};
    small.materials = {{200, 7, {}}};
    small.textures = {{7, "checker.tid"}};
    small.nodes = {{"root", -1, 0}};
    small.meshNode = "root";
    Ism2Obj* held = create(small);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(ism2DbSetTextureOnce(body->database, "checker.tid", checker_));
    ASSERT_TRUE(ism2DbSetTextureOnce(held->database, "checker.tid", checker_));
    EXPECT_FALSE(ism2ObjAttachToJoint(body, held, "elbow"));
    EXPECT_EQ(held->node->parent(), nullptr);
    ASSERT_TRUE(ism2ObjAttachToJoint(body, held, "lower"));
    ASSERT_TRUE(ism2ObjSetPosition(held, 0, 1.25f, 0.1f));
    ASSERT_TRUE(ism2ObjAddToScene(body));
    ASSERT_TRUE(animate(body, bendLower()));
    ASSERT_TRUE(ism2ObjSetFixedFrame(body, true, 0));
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "SystemLayer/graphics", "ism2_attached_straight"));
    ASSERT_TRUE(ism2ObjSetFixedFrame(body, true, 30));
    EXPECT_TRUE(testsupport::matchesExpectedImage(frame(), "SystemLayer/graphics", "ism2_attached_bent"));
    EXPECT_TRUE(ism2ObjDetachFrom(body, held));
}

} // namespace
