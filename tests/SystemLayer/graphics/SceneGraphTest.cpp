// The scene graph without drawing: the order list and its sort, scene
// updates and the depth sort, the child walk, visibility, cameras, lights
// and the shadow draw's bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SceneTestNodes.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/SceneGraph.h"

namespace {

// Exercises the scene classes on the CPU side and reads the outcome from logs, child lists,
// matrices and planes instead of pictures. Test nodes and orders write their calls to
// sceneEvents() and g_orderLog, which outlive a single test and so are cleared before use. Nodes
// added to a scene are locals of the test and are taken off again before the scene is released.
// The matrix stack has to exist before a scene is created, since the scene picks it up then.
constexpr float kSceneGraphPi = 3.14159265f;

// A matrix stack for the scenes; teardown checks that every node, scene and
// order made was destroyed.
class SceneTest : public ::testing::Test {
protected:
    // The event log is shared by all tests in the program, so events left by an earlier one would
    // otherwise break the exact comparisons. The stack comes before any scene, because sceneCreate
    // hands the current stack to the scene it makes.
    void SetUp() override
    {
        sceneEvents().clear();
        ASSERT_TRUE(createMatrixStack());
    }
    // Runs after the test body's locals are gone, so orders and nodes declared there no longer
    // count. The scene graph is released before the stack, and the check for leftovers comes last,
    // or it would count objects that are about to be released. sceneGraphRelease is also reached
    // by tests that never created the graph.
    void TearDown() override
    {
        sceneGraphRelease();
        releaseMatrixStack();
        expectNoSceneObjectsLeft();
    }

    // The tolerance is absolute for each element and allows for rounding in the trigonometry,
    // products and inverses.
    static void expectMatrixNear(const float* actual, const float* expected, float tolerance = 1e-4f)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
};

// ---- orders ---------------------------------------------------------------------------------

std::vector<std::string> g_orderLog;

// An order that logs each call under its name, so a test can compare the whole sequence of updates
// and renders at once. It can also add another order from inside its own update, to test a list
// that grows while it is being walked.
class RecordingOrder : public CRenderSceneOrderBase {
public:
    // priority belongs to the base class, so it is assigned in the body and cannot go in the
    // initialiser list.
    RecordingOrder(const char* name, std::uint32_t p) : name_(name) { priority = p; }
    void update() override
    {
        g_orderLog.push_back(name_ + ".update");
        // The pointer is taken out and cleared before the order is added, so the addition happens
        // in one update only; later frames do not try to add an order that is already on the list.
        if (onUpdate != nullptr) {
            CRenderSceneOrder* added = onUpdate;
            onUpdate = nullptr;
            sceneGraphAddOrder(added);
        }
    }
    void render() override { g_orderLog.push_back(name_ + ".render"); }

    CRenderSceneOrder* onUpdate = nullptr; // added to the list during this order's update

private:
    std::string name_;
};

TEST_F(SceneTest, OrdersRenderInStablePriorityOrderFromTheFrameTheyAreAdded)
{
    EXPECT_FALSE(sceneGraphAddOrder(nullptr)) << "no list yet";
    ASSERT_TRUE(sceneGraphCreate());
    ASSERT_TRUE(sceneGraphCreate()) << "a second call finds the list";

    // Priorities compare unsigned: 0x80000000 is the largest here.
    RecordingOrder a("a", 5), b("b", 0x80000000u), c("c", 5), d("d", 1), late("late", 3);
    // Added out of priority order, with a and c sharing priority 5, so both the sorting and its
    // stability show in the render order.
    for (RecordingOrder* order : {&a, &b, &c, &d})
        ASSERT_TRUE(sceneGraphAddOrder(order));
    EXPECT_FALSE(sceneGraphAddOrder(nullptr));
    EXPECT_FALSE(sceneGraphAddOrder(&a)) << "already on the list";
    // Attached only after the failed additions, so the late order reaches the list through a's
    // update during the first frame and in no other way.
    a.onUpdate = &late;

    g_orderLog.clear();
    sceneGraphUpdate();
    sceneGraphRender();
    // Updates run in list order (the late order is appended, so it updates
    // too); the sort follows, and the late order renders in place this frame.
    EXPECT_EQ(g_orderLog, (std::vector<std::string>{"a.update", "b.update", "c.update", "d.update", "late.update",
                                                    "d.render", "late.render", "a.render", "c.render", "b.render"}));
    // Sorted by priority this is 1, 3, 5, 5, 0x80000000: a stays before c because it was added
    // first. Compared as signed numbers, b's priority would be negative and b would come first.
    EXPECT_EQ(sceneGraphOrders(), (std::vector<CRenderSceneOrder*>{&d, &late, &a, &c, &b}));

    g_orderLog.clear();
    sceneGraphUpdate();
    EXPECT_EQ(g_orderLog.front(), "d.update") << "the next frame walks the sorted list";

    // An order leaves the list when it is destroyed.
    {
        RecordingOrder gone("gone", 2);
        ASSERT_TRUE(sceneGraphAddOrder(&gone));
        EXPECT_EQ(sceneGraphOrders().size(), 6u);
    }
    EXPECT_EQ(sceneGraphOrders().size(), 5u);
}

// ---- scenes and nodes ---------------------------------------------------------------------------------

TEST_F(SceneTest, SceneUpdateSortsTheRootsChildrenNearestFirstAndKeepsEqualsInOrder)
{
    CScene* scene = sceneCreate();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getMatrixStack(), matrixGetStack());
    // The camera stands at the origin looking down negative z, so view-space depth equals world z
    // and the expected keys can be read straight from the sort points.
    CCameraNode* camera = makeCamera({0, 0, 0}, {0, 0, -1});
    scene->setCamera(camera);

    RecordingNode far("far"), plainA("plainA"), near("near"), plainB("plainB"), grandchild("grandchild");
    far.hasSortPoint = true;
    far.sortPoint = {0, 0, -10, 1};
    near.hasSortPoint = true;
    // The x and y of 3 and 2 must not matter: the key is the depth -2, not the distance from the
    // camera.
    near.sortPoint = {3, 2, -2, 1};
    for (RecordingNode* node : {&far, &plainA, &near, &plainB})
        scene->addNode(node);
    far.addChild(&grandchild);

    // Update computes the keys first and then sorts the root's children from the largest key to
    // the smallest. Added as far, plainA, near, plainB with keys -10, 0, -2, 0, they become
    // plainA, plainB, near, far.
    scene->update();
    EXPECT_FLOAT_EQ(far.depthKey(), -10.0f);
    EXPECT_FLOAT_EQ(near.depthKey(), -2.0f);
    // Nodes that give no sort point have key 0 and keep their order.
    EXPECT_FLOAT_EQ(plainA.depthKey(), 0.0f);
    EXPECT_EQ(scene->getRootNode()->children(),
              (std::vector<CSceneNodeBase*>{&plainA, &plainB, &near, &far}));
    // The update reaches nodes below the root's children, even though the sort does not.
    EXPECT_EQ(grandchild.updates, 1);
    EXPECT_EQ(far.children().size(), 1u) << "only the root's own children are sorted";

    // Without a camera the key is 0 and nothing is read.
    scene->setCamera(nullptr);
    scene->update();
    EXPECT_FLOAT_EQ(far.depthKey(), 0.0f);
    // A null scene counts as having no camera, so a node can be updated on its own and its old key
    // of -2 is replaced by 0.
    near.update(nullptr, 1.0f);
    EXPECT_FLOAT_EQ(near.depthKey(), 0.0f);

    scene->removeNode(&plainB);
    EXPECT_EQ(plainB.parent(), nullptr);
    // Detaching from the node's side has the same effect on the parent's list as removeNode on the
    // scene.
    near.detach();
    // With all keys 0 after the update without a camera, the previous order was kept, and the two
    // removals leave the rest in place.
    EXPECT_EQ(scene->getRootNode()->children(), (std::vector<CSceneNodeBase*>{&plainA, &far}));
    scene->removeNode(&near); // not a child any more: nothing
    scene->addNode(nullptr);
    EXPECT_EQ(scene->getRootNode()->children().size(), 2u);

    scene->removeNode(&plainA);
    scene->removeNode(&far);
    sceneRelease(&scene);
    EXPECT_EQ(scene, nullptr);
    releaseCameraNode(&camera);
}

TEST_F(SceneTest, ChildWalkDrawsVisibleNodesWalksHiddenOnesAndAlwaysEnds)
{
    CScene* scene = sceneCreate();
    ASSERT_NE(scene, nullptr);
    // The false given to refusing makes its begin report failure.
    RecordingNode hidden("hidden"), shown("shown"), refusing("refusing", false), under("under");
    // kDrawModeNever suppresses only the node's own draw: hidden still begins and ends, and its
    // child shown is drawn in between.
    hidden.setDrawMode(kDrawModeNever);
    shown.setDrawMode(kDrawModeAlways);
    under.setDrawMode(kDrawModeAlways);
    hidden.addChild(&shown);
    refusing.addChild(&under);
    scene->addNode(&hidden);
    scene->addNode(&refusing);

    // No camera: the scene draws nothing and its root is not drawn.
    EXPECT_TRUE(scene->draw());
    EXPECT_TRUE(sceneEvents().empty());
    EXPECT_FALSE(scene->getRootNode()->isDrawn(scene));

    CCameraNode* camera = makeCamera({0, 0, 0}, {0, 0, -1});
    // Adding puts the camera on the scene's list; it becomes the current one only when selected by
    // index.
    scene->addCamera(camera);
    scene->selectCamera(0);
    EXPECT_TRUE(scene->getRootNode()->isDrawn(scene));
    EXPECT_TRUE(scene->draw());
    // A node whose begin fails draws nothing below it but still ends.
    EXPECT_EQ(sceneEvents(), (std::vector<std::string>{"hidden:begin", "shown:begin", "shown:draw", "shown:end",
                                                       "hidden:end", "refusing:begin", "refusing:end"}));
    float top[16], identity[16];
    // Once the walk is over the top of the matrix stack has to be the identity again, also after a
    // node whose begin failed. A begin without its matching end would leave a matrix behind for
    // whatever is drawn next.
    matrixGetTop(top);
    m4MakeIdentity(identity);
    expectMatrixNear(top, identity);

    // Removing the current camera leaves none.
    EXPECT_EQ(scene->getCameraAt(0), camera);
    EXPECT_EQ(scene->getCameraAt(1), nullptr);
    scene->selectCamera(5);
    EXPECT_EQ(scene->getCamera(), camera) << "an index out of range changes nothing";
    // One call takes the camera off the list and also clears it as the current camera, so the
    // scene keeps no pointer to it.
    scene->removeCamera(camera);
    EXPECT_EQ(scene->getCamera(), nullptr);
    EXPECT_EQ(scene->getCameraAt(0), nullptr);

    scene->removeNode(&hidden);
    scene->removeNode(&refusing);
    sceneRelease(&scene);
    releaseCameraNode(&camera);
}

TEST_F(SceneTest, VisibilityTestsTheBoundingSphereAgainstEveryPlane)
{
    CScene scene;
    // 90 degrees vertically: at z = -5 the view spans ±5 both ways.
    CCameraNode* camera = makeCamera({0, 0, 0}, {0, 0, -1}, kSceneGraphPi / 2, 1.0f, 1.0f, 10.0f);
    // One row for each placement: the draw mode, the sphere's centre and radius, and whether the
    // node should be drawn.
    struct Case {
        const char* what;
        std::int32_t mode;
        float x, y, z, radius;
        bool drawn;
    };
    // The camera sees 45 degrees to each side between depths 1 and 10. A radius of 0 tests the
    // bare centre; a larger one must bring the node back in once the sphere crosses the plane. For
    // "right, reaching in" the centre is 0.5 too far along x, which is 0.5 / √2 = 0.35 from the
    // slanted plane, so a radius of 0.5 reaches inside.
    const Case cases[] = {
        {"inside", kDrawModeFrustum, 0, 0, -5, 0, true},
        {"always, behind the camera", kDrawModeAlways, 0, 0, 5, 0, true},
        {"never, inside", kDrawModeNever, 0, 0, -5, 0, false},
        {"past far", kDrawModeFrustum, 0, 0, -10.5f, 0, false},
        {"past far, reaching in", kDrawModeFrustum, 0, 0, -10.5f, 1, true},
        {"before near", kDrawModeFrustum, 0, 0, -0.5f, 0, false},
        {"left", kDrawModeFrustum, -5.5f, 0, -5, 0, false},
        {"left edge", kDrawModeFrustum, -4.9f, 0, -5, 0, true},
        {"right", kDrawModeFrustum, 5.5f, 0, -5, 0, false},
        {"right, reaching in", kDrawModeFrustum, 5.5f, 0, -5, 0.5f, true},
        {"below", kDrawModeFrustum, 0, -5.5f, -5, 0, false},
        {"above", kDrawModeFrustum, 0, 5.5f, -5, 0, false},
    };
    RecordingNode node("node");
    scene.setCamera(camera);
    for (const Case& c : cases) {
        float matrix[16];
        // The translation puts the sphere's centre at the row's position. The node is never added
        // to the scene, since isDrawn needs only the node's own matrix and the scene's camera.
        mgsMatrixMakeTranslation(matrix, c.x, c.y, c.z);
        node.setMatrix(matrix, nullptr);
        node.setDrawMode(c.mode);
        node.setBoundingRadius(c.radius);
        EXPECT_EQ(node.isDrawn(&scene), c.drawn) << c.what;
    }
    scene.setCamera(nullptr);
    // Even the mode that ignores the planes gives false when the scene has no camera.
    node.setDrawMode(kDrawModeAlways);
    EXPECT_FALSE(node.isDrawn(&scene)) << "no camera";

    // The horizontal half-angle is the vertical one times the aspect (here
    // 22.5 × 2 = 45 degrees), not atan(tan(22.5) × 2) = 39.7 degrees.
    CCameraNode* wide = makeCamera({0, 0, 0}, {0, 0, -1}, kSceneGraphPi / 4, 2.0f, 1.0f, 10.0f);
    scene.setCamera(wide);
    node.setDrawMode(kDrawModeFrustum);
    node.setBoundingRadius(0);
    float matrix[16];
    // At depth 5 an x of 4.9 lies 44.4 degrees off the axis: inside the 45 degree limit, but
    // outside 39.7 degrees, which would end at x = 4.14. The node is drawn only if the half-angle
    // is scaled directly.
    mgsMatrixMakeTranslation(matrix, 4.9f, 0, -5);
    node.setMatrix(matrix, nullptr);
    EXPECT_TRUE(node.isDrawn(&scene));
    releaseCameraNode(&camera);
    releaseCameraNode(&wide);
}

TEST_F(SceneTest, SetMatrixComputesTheInverseWhenNoneIsGiven)
{
    RecordingNode node("node");
    float matrix[16];
    // Rotation, translation and uneven scale together, so a shortcut such as transposing the
    // matrix would not pass for its inverse.
    mgsMatrixSetTRS(matrix, 1, -2, 3, 0.3f, -0.7f, 1.1f, 2, 0.5f, 1.5f);
    node.setMatrix(matrix, nullptr);
    float product[16], identity[16];
    m4Mul(product, node.localMatrix(), node.inverseMatrix());
    m4MakeIdentity(identity);
    expectMatrixNear(product, identity);
    // A given inverse is taken as it is.
    float given[16];
    m4MakeIdentity(given);
    // A 7 on the diagonal makes this deliberately not the inverse of matrix, so reading it back
    // shows that nothing was recomputed.
    given[5] = 7;
    node.setMatrix(matrix, given);
    EXPECT_EQ(node.inverseMatrix()[5], 7);
}

TEST_F(SceneTest, TheActiveLightIsTheLastEnabledOne)
{
    CScene scene;
    CLightNode* lights[3] = {createLightNode(), createLightNode(), createLightNode()};
    for (CLightNode* light : lights) {
        ASSERT_NE(light, nullptr);
        scene.addLight(light);
    }
    EXPECT_EQ(scene.getActiveLight(), nullptr) << "new lights are off";
    lights[0]->setEnabled(1);
    lights[1]->setEnabled(1);
    // lights[2] was added last but is still off, so the search has to pass over it and stop at
    // lights[1].
    EXPECT_EQ(scene.getActiveLight(), lights[1]);
    scene.removeLight(lights[1]);
    EXPECT_EQ(scene.getActiveLight(), lights[0]);
    // Removing a light closes the gap: lights[2] moves from index 2 to index 1, and index 2 is
    // then out of range and gives null.
    EXPECT_EQ(scene.getLightAt(1), lights[2]);
    EXPECT_EQ(scene.getLightAt(2), nullptr);
    EXPECT_EQ(scene.getLightAt(-1), nullptr);
    // Taken by reference because releaseLightNode sets the pointer it is given to null; a copy
    // would leave the array unchanged.
    for (CLightNode*& light : lights)
        releaseLightNode(&light);
    EXPECT_EQ(lights[0], nullptr);
}

// ---- cameras and lights ------------------------------------------------------------------------------

TEST_F(SceneTest, PerspectiveBuildsTheMatrixAndThePlanesAsWritten)
{
    CCameraNode* camera = makeCamera({0, 0, 0}, {0, 0, -1}, kSceneGraphPi / 3, 1.5f, 0.5f, 50.0f);
    auto* native = static_cast<IWin32CameraNode*>(camera->native());
    float expected[16];
    m4MakePerspective(expected, kSceneGraphPi / 3, 1.5f, 0.5f, 50.0f);
    expectMatrixNear(camera->getProjectionMatrix(), expected);
    // Cotangents of the half-angles. Vertically that is 30 degrees, so c is 1.732; horizontally it
    // is 30 × 1.5 = 45 degrees, so k is 1.
    const float c = 1.0f / std::tan(kSceneGraphPi / 6);
    const float k = 1.0f / std::tan(kSceneGraphPi / 6 * 1.5f);
    // Lengths of the side normals before scaling, √2 and 2 here; dividing by them makes the plane
    // values true distances, which the sphere test needs to compare them with a radius.
    const float kn = std::sqrt(k * k + 1), cn = std::sqrt(c * c + 1);
    // The order is far, near, left, right, bottom, top, with the normals pointing out of the view:
    // a point inside gives negative values. At (0, 0, -5) the far plane gives 5 - 50 = -45 and the
    // near plane -5 + 0.5 = -4.5.
    const float planes[6][4] = {{0, 0, -1, -50},       {0, 0, 1, 0.5f},       {-k / kn, 0, 1 / kn, 0},
                                {k / kn, 0, 1 / kn, 0}, {0, -c / cn, 1 / cn, 0}, {0, c / cn, 1 / cn, 0}};
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(native->plane(p)[i], planes[p][i], 1e-4f) << "plane " << p << " value " << i;

    // The view-projection is only as current as the last update.
    camera->setLookAt(1, 2, 3, 1, 2, 0, 0, 1, 0);
    // No update has run on this camera yet, so its view-projection is still all zeros even though
    // the projection and the look-at are set.
    float stale[16] = {};
    expectMatrixNear(camera->getViewProjection(), stale);
    camera->update(nullptr, 1.0f);
    float viewProjection[16];
    // The product is projection times view, in that order.
    m4Mul(viewProjection, expected, camera->getViewMatrix());
    expectMatrixNear(camera->getViewProjection(), viewProjection);

    float eye[3], target[3], direction[3];
    camera->getEye(eye);
    camera->getTarget(target);
    camera->getDirection(direction);
    EXPECT_EQ(eye[2], 3);
    EXPECT_EQ(target[2], 0);
    EXPECT_NEAR(direction[2], -1, 1e-6f);
    EXPECT_TRUE(camera->pointInFrustum(0, 0, -5));
    const float behind[3] = {0, 0, 5};
    EXPECT_FALSE(camera->pointInFrustumVec(behind));
    // The centre is outside, as the line before shows, but a radius of 6 reaches back across the
    // near plane into the view.
    EXPECT_TRUE(camera->sphereInFrustumVec(behind, 6));
    releaseCameraNode(&camera);
}

TEST_F(SceneTest, OrthographicBoxFollowsTheModeAndTheStoredNearAndFar)
{
    CCameraNode* camera = makeCamera({0, 0, 0}, {0, 0, -1}, kSceneGraphPi / 2, 1.0f, 1.0f, 10.0f);
    auto* native = static_cast<IWin32CameraNode*>(camera->native());
    float perspective[16];
    // Copied because getProjectionMatrix returns a pointer; comparing through the pointer could
    // end up comparing the matrix with itself. leftPlane keeps a plain value for the same reason.
    std::copy_n(camera->getProjectionMatrix(), 16, perspective);
    const float* planeBefore = native->plane(2);
    const float leftPlane = planeBefore[0];

    // In perspective mode the box changes nothing.
    camera->setOrtho(-2, 2, -1, 1);
    expectMatrixNear(camera->getProjectionMatrix(), perspective);
    EXPECT_EQ(native->plane(2)[0], leftPlane);

    // The mode has to be set before the box. The earlier setOrtho was ignored, so the same box is
    // given again here.
    camera->setProjectionMode(kProjectionOrthographic);
    camera->setOrtho(-2, 2, -1, 1);
    float box[16];
    // setOrtho takes only the four sides; the depths 1 and 10 come from the near and far the
    // camera already stores.
    m4MakeOrthographic(box, -2, 2, -1, 1, 1, 10);
    expectMatrixNear(camera->getProjectionMatrix(), box);
    // At depth 5 the 90 degree perspective would reach x = 5, so rejecting 2.5 shows that the
    // box's side at 2 is in force.
    EXPECT_FALSE(camera->pointInFrustum(2.5f, 0, -5)) << "the box bounds the view";
    EXPECT_TRUE(camera->pointInFrustum(1.5f, 0.5f, -1.8f));

    // Near and far rebuild the (unused) perspective matrix and the planes,
    // not the box; the next box takes them.
    camera->setNear(2);
    camera->setFar(20);
    expectMatrixNear(camera->getProjectionMatrix(), box);
    // Plane 0 is the far plane, and its last value is the far distance negated.
    EXPECT_EQ(native->plane(0)[3], -20);
    EXPECT_FALSE(camera->pointInFrustum(1.5f, 0.5f, -1.8f)) << "the perspective planes, nearer than 2";
    // Giving the same sides again picks up the new near and far, 2 and 20, and makes the matrix
    // and the stored depths agree again.
    camera->setOrtho(-2, 2, -1, 1);
    m4MakeOrthographic(box, -2, 2, -1, 1, 2, 20);
    expectMatrixNear(camera->getProjectionMatrix(), box);

    // The projection follows the mode when it is asked for.
    camera->setProjectionMode(kProjectionPerspective);
    float widerPerspective[16];
    m4MakePerspective(widerPerspective, kSceneGraphPi / 2, 1.0f, 2, 20);
    // Built from the near and far that were set while the camera was orthographic, so they were
    // kept for this mode too.
    expectMatrixNear(camera->getProjectionMatrix(), widerPerspective);
    EXPECT_FLOAT_EQ(camera->getNear(), 2);
    EXPECT_FLOAT_EQ(camera->getFar(), 20);
    EXPECT_FLOAT_EQ(camera->getFov(), kSceneGraphPi / 2);
    releaseCameraNode(&camera);
}

TEST_F(SceneTest, LightsWorkInTheViewSpaceOfTheCameraTheyWereLastGiven)
{
    CLightNode* light = createLightNode();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->isEnabled(), 0);
    EXPECT_EQ(light->getLightDirection()[2], -1) << "a new light points down negative z";
    light->setLightPosition(1, 2, 3);
    // Length 2 on purpose, so that the check on the view direction shows it being normalised.
    light->setLightDirection(0, 0, -2);
    EXPECT_FLOAT_EQ(light->distanceTo(1, 2, 7), 4);

    // A camera at (0, 0, 10) looking down -x: its x axis is world -z, its z
    // axis world +x.
    CCameraNode* camera = makeCamera({0, 0, 10}, {-1, 0, 10});
    // Relative to the camera the light is at (1, 2, -7). View x is world -z, giving 7; y stays 2;
    // view z is world x, giving 1. The direction (0, 0, -2) turns into (2, 0, 0) in the same way
    // and is normalised to (1, 0, 0).
    light->computeViewSpace(camera);
    EXPECT_NEAR(light->getViewPosition()[0], 7, 1e-5f);
    EXPECT_NEAR(light->getViewPosition()[1], 2, 1e-5f);
    EXPECT_NEAR(light->getViewPosition()[2], 1, 1e-5f);
    EXPECT_NEAR(light->getViewDirection()[0], 1, 1e-5f) << "normalised";
    EXPECT_NEAR(light->getViewDirection()[2], 0, 1e-5f);

    // Stale until computed again.
    light->setLightPosition(0, 0, 0);
    EXPECT_NEAR(light->getViewPosition()[0], 7, 1e-5f);

    CCameraNode* aimed = createCameraNode();
    // Starts in the other mode so that the switch to perspective made by aimCamera can be seen at
    // the end.
    aimed->setProjectionMode(kProjectionOrthographic);
    // Uses the stored view-space values: the eye goes to the view position, x = 7, and the target
    // one direction further on, 7 + 1 = 8. The light's move to the origin has no effect, because
    // computeViewSpace was not called again.
    light->aimCamera(aimed);
    float eye[3], target[3];
    aimed->getEye(eye);
    aimed->getTarget(target);
    EXPECT_NEAR(eye[0], 7, 1e-5f);
    EXPECT_NEAR(target[0], 8, 1e-5f);
    EXPECT_EQ(static_cast<IWin32CameraNode*>(aimed->native())->projectionMode(), kProjectionPerspective);
    releaseCameraNode(&aimed);
    releaseCameraNode(&camera);
    releaseLightNode(&light);
}

TEST_F(SceneTest, ShadowDrawLooksFromTheActiveLightAndRestoresTheCamera)
{
    CShadowScene shadow;
    ASSERT_TRUE(shadow.initialize());
    EXPECT_STREQ(shadow.lightCamera()->getName(), "3D Light Camera");
    CScene* scene = sceneCreate();
    ASSERT_NE(scene, nullptr);
    CCameraNode* camera = makeCamera({0, 0, 0}, {0, 0, -1});
    RecordingNode node("model");
    // Always drawn, so the result does not depend on whether the node falls inside the light
    // camera's view.
    node.setDrawMode(kDrawModeAlways);
    scene->addNode(&node);
    scene->setCamera(camera);
    CLightNode* light = createLightNode();
    scene->addLight(light);
    light->setLightPosition(5, 0, -5);
    light->setLightDirection(-1, 0, 0);

    // Both refusals must come before anything is drawn, so camerasSeen stays empty until the light
    // is on and the camera is set.
    EXPECT_FALSE(shadow.drawScene(scene)) << "no enabled light";
    EXPECT_TRUE(node.camerasSeen.empty());
    light->setEnabled(1);
    scene->setCamera(nullptr);
    EXPECT_FALSE(shadow.drawScene(scene)) << "no camera to place the light";
    scene->setCamera(camera);

    ASSERT_TRUE(shadow.drawScene(scene));
    // Exactly one entry: the pass drew the node once, with the light's camera in place of the
    // scene's own.
    ASSERT_EQ(node.camerasSeen.size(), 1u);
    EXPECT_EQ(node.camerasSeen[0], shadow.lightCamera()) << "drawn from the light";
    EXPECT_EQ(scene->getCamera(), camera) << "restored";
    float eye[3];
    shadow.lightCamera()->getEye(eye);
    // The scene camera at the origin looks down negative z, so its view space equals world space
    // and the light's x of 5 carries over unchanged to the light camera's eye.
    EXPECT_NEAR(eye[0], 5, 1e-5f);
    // The light's view-projection is the one the pass drew with.
    float lightViewProjection[16], drawnWith[16];
    // The two matrices are read from separate slots of the stack. They must agree, since a lookup
    // in the shadow picture works only with the same transform the picture was drawn with.
    matrixGet(kMatrixLightViewProjection, lightViewProjection);
    matrixGet(kMatrixViewProjection, drawnWith);
    expectMatrixNear(lightViewProjection, drawnWith);
    float expected[16];
    m4Mul(expected, shadow.lightCamera()->getProjectionMatrix(), shadow.lightCamera()->getViewMatrix());
    expectMatrixNear(lightViewProjection, expected);

    shadow.finalize();
    EXPECT_EQ(shadow.lightCamera(), nullptr);
    scene->removeNode(&node);
    sceneRelease(&scene);
    releaseCameraNode(&camera);
    releaseLightNode(&light);
}

// ---- the render environment before its set-up ----------------------------------------------------

TEST_F(SceneTest, TheRenderEnvironmentAnswersNothingBeforeItsSetUp)
{
    EXPECT_EQ(getRenderEnv3DCamera(), nullptr);
    EXPECT_EQ(renderEnvGetShadowTarget(), nullptr);
    RecordingNode node("node");
    // With no environment set up there is no scene to take the node, so the call must return
    // without giving it a parent.
    renderEnvAddNode(&node);
    renderEnvRequestScreenShot(nullptr, nullptr);
    renderEnvSwap();
    EXPECT_EQ(node.parent(), nullptr);
    EXPECT_EQ(renderEnvParts().bufferIndex, 1) << "the record exists and swaps its index";
    // The fixture's teardown does not release the render environment, so the test that touched it
    // does so itself.
    renderEnvRelease();
}

} // namespace
