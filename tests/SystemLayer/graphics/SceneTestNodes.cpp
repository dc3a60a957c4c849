/*
 * Gives scene graph tests a check that scene objects are gone, one event log for the whole
 * process, a flat quad node and a camera factory. The quad node notes the phase of each draw call,
 * then draws if its mask holds that phase. Its sort point follows the matrix that placing it sets.
 * The log keeps its entries between tests, so a test that compares it must clear it first.
 */
#include "SceneTestNodes.h"

#include <gtest/gtest.h>

#include "GraphicsTestFixture.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/Shader.h"

void expectNoSceneObjectsLeft()
{
    const SceneObjectCounts counts = sceneObjectCounts();
    EXPECT_EQ(counts.nodes, 0);
    EXPECT_EQ(counts.scenes, 0);
    EXPECT_EQ(counts.orders, 0);
}

std::vector<std::string>& sceneEvents()
{
    static std::vector<std::string> events;
    return events;
}

TestModelNode::TestModelNode(std::array<std::uint8_t, 4> rgba, float half, unsigned phases)
    : rgba_(rgba), half_(half), phases_(phases)
{
    setName("TestModel");
}

void TestModelNode::draw(CScene* scene)
{
    const std::int32_t phase = scene->getPhase();
    phasesSeen.push_back(phase);
    // A mask of 1 draws in phase 0 only, 3 in phases 0 and 1; a skipped phase is still recorded
    // above.
    if ((phases_ & (1u << phase)) == 0)
        return;
    CShaderSet* set = gfxFindShaderSet("draw3dflat");
    if (set == nullptr)
        return;
    // The pointer is used after this, so another holder must keep the set alive.
    set->releaseRef();
    if (!gfxBindShaderSet(set, 1))
        return;
    gfxSetDepthFunc(1);
    gfxSetDepthWrite(true);
    gfxSetCullMode(0);
    const auto quad = flatQuad(-half_, -half_, half_, half_, rgba_);
    std::array<FlatVertex, 4> vertices = quad;
    // Puts the quad in the local plane z = 0, whatever depth flatQuad gave it.
    for (FlatVertex& vertex : vertices)
        vertex.z = 0.0f;
    gfxSetVertexStream(0, vertices.data());
    gfxDraw(kPrimitiveTriangleFan, kIndex16, kQuadFan, 4);
    gfxUnbindShaderSet();
}

void TestModelNode::getSortPoint(float* out)
{
    out[0] = local_[12];
    out[1] = local_[13];
    out[2] = local_[14];
    out[3] = 1.0f;
}

void TestModelNode::place(float x, float y, float z)
{
    float matrix[16];
    mgsMatrixMakeTranslation(matrix, x, y, z);
    setMatrix(matrix, nullptr);
}

CCameraNode* makeCamera(std::array<float, 3> eye, std::array<float, 3> target, float fov, float aspect, float nearZ,
                        float farZ)
{
    CCameraNode* camera = createCameraNode();
    if (camera == nullptr)
        return nullptr;
    camera->setProjectionMode(kProjectionPerspective);
    camera->setPerspective(fov, aspect, nearZ, farZ);
    camera->setLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], 0, 1, 0);
    return camera;
}
