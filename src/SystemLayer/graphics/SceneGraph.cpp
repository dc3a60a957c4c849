/*
 * Runs the node trees, the scenes that draw them, the shadow pass and the priority list of orders.
 * A scene's update refreshes its camera, lets nodes compute depth keys from that camera's view
 * matrix and then sorts the root's children; its draw loads the camera's matrices on the matrix
 * stack and walks the tree, with a push and a pop around each node. The order list and the object
 * counts are shared by the whole program, and the list accepts orders only between
 * sceneGraphCreate and sceneGraphRelease.
 */
#include "SystemLayer/graphics/SceneGraph.h"

#include <algorithm>
#include <cstring>

#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/MatrixStack.h"

namespace {

SceneObjectCounts g_counts{};

// The one order list and its "sort before the next render" mark.
struct SceneGraph {
    LinkedList<CRenderSceneOrder> orders;
    // Set by a successful append and cleared after the sort. Changing the priority of an order
    // already on the list does not set it, so that alone causes no new sort.
    bool dirty = false;
};
SceneGraph* g_sceneGraph = nullptr;

// Removes the first occurrence, keeping the others in order; false when absent.
template <class T>
bool removeFirst(std::vector<T*>& items, T* item)
{
    // Compares pointers. A list a, b, a with a removed becomes b, a, so an item added twice needs
    // two removals.
    auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end())
        return false;
    items.erase(found);
    return true;
}

// The item at the index, null out of range.
template <class T>
T* itemAt(const std::vector<T*>& items, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return nullptr;
    return items[static_cast<std::size_t>(index)];
}

} // namespace

// ---- nodes ------------------------------------------------------------------------------

CSceneNodeBase::CSceneNodeBase()
{
    // Neither matrix has an initializer in the class, so both must be set here.
    m4MakeIdentity(local_);
    m4MakeIdentity(inverse_);
    ++g_counts.nodes;
}

CSceneNodeBase::~CSceneNodeBase()
{
    // Neither the parent's list nor the children's parent pointers are touched, and children are
    // not freed. Detach a node before destroying it, and take its children off first if they live
    // on.
    --g_counts.nodes;
}

// A supplied inverse is stored as given, so the caller must make sure it matches the matrix.
// position_ is not derived from the matrix.
void CSceneNodeBase::setMatrix(const float* matrix, const float* inverse)
{
    if (matrix == nullptr)
        return;
    m4Copy(local_, matrix);
    if (inverse != nullptr)
        m4Copy(inverse_, inverse);
    else
        m4Inverse(inverse_, matrix);
}

void CSceneNodeBase::update(CScene* scene, float frameFactor)
{
    for (CSceneNodeBase* child : children_)
        child->update(scene, frameFactor);
    // A node that gives no sort point, or a scene without a camera, keeps
    // key 0, so such nodes stay in insertion order among themselves.
    float point[4] = {0, 0, 0, 0};
    getSortPoint(point);
    CCameraNode* camera = scene != nullptr ? scene->getCamera() : nullptr;
    if (camera == nullptr) {
        depthKey_ = 0.0f;
        return;
    }
    const float* m = camera->getViewMatrix();
    // Only the z of the transformed point is needed, hence the four elements. With m[10] = 1,
    // m[14] = -10 and m[2] = m[6] = 0, the point (0, 0, 4, 1) gives 4 - 10 = -6.
    depthKey_ = point[0] * m[2] + point[1] * m[6] + point[2] * m[10] + point[3] * m[14];
}

void CSceneNodeBase::updateTimed(CScene* scene, std::uint32_t microseconds)
{
    // 16000 microseconds count as one frame: 8000 gives a factor of 0.5 and 32000 gives 2.
    update(scene, static_cast<float>(microseconds) / 16000.0f);
}

bool CSceneNodeBase::prepareDraw()
{
    // The recursion covers the whole subtree, and drawChildren calls prepareDraw again at each
    // level. With the base methods a child of the root is prepared twice in one draw and a
    // grandchild three times, so an override must tolerate repeats.
    for (CSceneNodeBase* child : children_)
        child->prepareDraw();
    return true;
}

bool CSceneNodeBase::beginDraw(CScene* scene)
{
    CMatrixStack* stack = scene != nullptr ? scene->getMatrixStack() : nullptr;
    if (stack != nullptr) {
        // The push keeps the parent's matrix for the siblings, while the product stays on top for
        // this node's children. endDraw pops under the same stack test, so the two stay paired.
        stack->push();
        stack->multiplyMatrix(local_);
        stack->updateDerived();
    }
    return true;
}

bool CSceneNodeBase::isDrawn(CScene* scene)
{
    // Tested before the draw mode, so without a current camera even a kDrawModeAlways node is not
    // drawn. The flag behind isVisible plays no part here.
    CCameraNode* camera = scene != nullptr ? scene->getCamera() : nullptr;
    if (camera == nullptr)
        return false;
    if (drawMode_ == kDrawModeAlways)
        return true;
    if (drawMode_ == kDrawModeNever)
        return false;
    Vec4 point;
    // The sphere's centre is the translation in elements 12 to 15 of the local matrix, taken into
    // the camera's view space. Any mode other than always or never ends up at this test.
    mgsMatrixTransformXYZW(&point, camera->getViewMatrix(), local_[12], local_[13], local_[14], local_[15]);
    return camera->sphereInFrustum(point.x, point.y, point.z, boundingRadius_);
}

void CSceneNodeBase::drawChildren(CScene* scene)
{
    if (scene == nullptr)
        return;
    // Indexing, not iterators: a draw may add children to a node.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // The size is read again on each pass, so a child appended to this node during the walk is
        // still drawn in it. Removing an earlier or the current child would shift the list and
        // skip the next one.
        CSceneNodeBase* child = children_[i];
        child->prepareDraw();
        if (child->beginDraw(scene)) {
            if (child->isDrawn(scene))
                child->draw(scene);
            child->drawChildren(scene);
        }
        // Runs even when beginDraw answered false, so an override that refuses must still leave
        // the stack ready for this pop.
        child->endDraw(scene);
    }
}

void CSceneNodeBase::endDraw(CScene* scene)
{
    CMatrixStack* stack = scene != nullptr ? scene->getMatrixStack() : nullptr;
    if (stack != nullptr)
        stack->pop();
}

void CSceneNodeBase::addChild(CSceneNodeBase* node)
{
    if (node == nullptr)
        return;
    // The node is not taken out of an earlier parent's list, so detach it before moving it. The
    // list does not own its nodes.
    children_.push_back(node);
    node->setParent(this);
}

void CSceneNodeBase::removeChild(CSceneNodeBase* node)
{
    if (node != nullptr && removeFirst(children_, node))
        node->setParent(nullptr);
}

void CSceneNodeBase::detach()
{
    if (parent_ != nullptr)
        parent_->removeChild(this);
    // Covers a parent set through setParent alone: removeChild then finds nothing in the list and
    // leaves the pointer as it is.
    parent_ = nullptr;
}

void CSceneNodeBase::setPosition(float x, float y, float z)
{
    // Changes position_ only. Drawing in this class uses local_, which setMatrix fills.
    position_[0] = x;
    position_[1] = y;
    position_[2] = z;
    position_[3] = 1.0f;
}

void CSceneNodeBase::setPositionVec(const float* v)
{
    if (v != nullptr)
        setPosition(v[0], v[1], v[2]);
}

void CSceneNodeBase::sortChildren()
{
    // Bubble sort: children swap only on a strictly larger key, so equal keys
    // keep their order.
    const std::size_t count = children_.size();
    // Writing i + 1 < count keeps an empty list out of the loop, where count - 1 would wrap
    // around. Keys 1, 3, 2 become 3, 1, 2 after the first pass and 3, 2, 1 after the second.
    for (std::size_t i = 0; i + 1 < count; ++i)
        for (std::size_t j = count - 1; j > i; --j)
            if (children_[j]->depthKey_ > children_[j - 1]->depthKey_)
                std::swap(children_[j], children_[j - 1]);
}

void CSceneNodeBase::setName(const char* name)
{
    if (name == nullptr)
        name = "";
    std::strncpy(name_, name, sizeof name_ - 1);
    // strncpy writes no terminator when the name fills its limit, so names are cut to 255
    // characters and closed here.
    name_[sizeof name_ - 1] = '\0';
}

void CSceneNodeBase::setModulationColor(float r, float g, float b)
{
    color_[0] = r;
    color_[1] = g;
    color_[2] = b;
}

void CSceneNodeBase::getModulationColor(float* rgba) const
{
    // Copies four floats, alpha last, so the caller's array must hold four.
    std::memcpy(rgba, color_, sizeof color_);
}

bool CRootNode::isDrawn(CScene* scene)
{
    return scene != nullptr && scene->getCamera() != nullptr;
}

// ---- scenes --------------------------------------------------------------------------------

CScene::CScene()
{
    ++g_counts.scenes;
}

CScene::~CScene()
{
    // The root is the scene's own; cameras and lights belong to their owners.
    deviceDelete(root_);
    root_ = nullptr;
    --g_counts.scenes;
}

bool CScene::initialize()
{
    // An existing root is kept, so a scene can be initialized again after finalize without losing
    // its tree.
    if (root_ == nullptr) {
        root_ = deviceNew<CRootNode>("SceneRootNodeInstance");
        if (root_ == nullptr)
            return false;
    }
    stack_ = matrixGetStack();
    startTime_ = mgsTimeMicroseconds();
    return stack_ != nullptr;
}

void CScene::finalize()
{
    // With no stack, draw returns true without drawing anything.
    stack_ = nullptr;
}

void CScene::update()
{
    const float factor = gfxGetFrameFactor();
    // The camera goes first because the nodes' depth keys are computed from its view matrix. The
    // sort below reads those keys, so it has to follow the root's update; it orders the root's
    // direct children only.
    if (current_ != nullptr)
        current_->update(this, factor);
    if (root_ != nullptr) {
        root_->update(this, factor);
        root_->sortChildren();
    }
}

void CScene::drawRoot(CSceneNodeBase* root, CScene* scene, bool testVisible)
{
    root->prepareDraw();
    if (root->beginDraw(scene)) {
        // testVisible can hold back the root's own draw, but its children are walked either way. A
        // false beginDraw skips endDraw here, unlike in drawChildren, so a refusing root must
        // leave nothing pushed.
        if (!testVisible || root->isVisible())
            root->draw(scene);
        root->drawChildren(scene);
        root->endDraw(scene);
    }
}

bool CScene::drawScene(CScene* other)
{
    if (other == nullptr || current_ == nullptr || other->getRootNode() == nullptr || other->getMatrixStack() == nullptr)
        return true;
    CMatrixStack* stack = other->getMatrixStack();
    // The matrices come from this scene's camera, but the nodes' isDrawn asks the other scene for
    // its camera. The other scene therefore needs a current camera too, or its base nodes are not
    // drawn.
    stack->setView(current_->getViewMatrix());
    stack->setProjection(current_->getProjectionMatrix());
    drawRoot(other->getRootNode(), other, false);
    return true;
}

bool CScene::draw()
{
    if (root_ == nullptr || current_ == nullptr || stack_ == nullptr)
        return true;
    stack_->setView(current_->getViewMatrix());
    stack_->setProjection(current_->getProjectionMatrix());
    drawRoot(root_, this, false);
    return true;
}

void CScene::addNode(CSceneNodeBase* node)
{
    if (root_ != nullptr)
        root_->addChild(node);
}

void CScene::removeNode(CSceneNodeBase* node)
{
    if (root_ != nullptr)
        root_->removeChild(node);
}

void CScene::addCamera(CCameraNode* camera)
{
    // Adding a camera does not make it current; setCamera or selectCamera does.
    cameras_.push_back(camera);
}

void CScene::removeCamera(CCameraNode* camera)
{
    removeFirst(cameras_, camera);
    // Checked apart from the list, because setCamera can select a camera that was never added.
    if (current_ == camera)
        current_ = nullptr;
}

void CScene::selectCamera(std::int32_t index)
{
    if (CCameraNode* camera = itemAt(cameras_, index))
        current_ = camera;
}

CCameraNode* CScene::getCameraAt(std::int32_t index)
{
    return itemAt(cameras_, index);
}

void CScene::addLight(CLightNode* light)
{
    lights_.push_back(light);
}

void CScene::removeLight(CLightNode* light)
{
    removeFirst(lights_, light);
}

CLightNode* CScene::getLightAt(std::int32_t index)
{
    return itemAt(lights_, index);
}

CLightNode* CScene::getActiveLight()
{
    // Walks backwards, so the enabled light added last wins: with A on, B on and C off the answer
    // is B.
    for (auto light = lights_.rbegin(); light != lights_.rend(); ++light)
        if (*light != nullptr && (*light)->isEnabled() != 0)
            return *light;
    return nullptr;
}

CScene* sceneCreate()
{
    CScene* scene = deviceNew<CScene>("SceneInstance");
    if (scene == nullptr)
        return nullptr;
    // On failure sceneRelease also clears the local pointer, so the return below yields null.
    if (!scene->initialize())
        sceneRelease(&scene);
    return scene;
}

// finalize must run before the delete: CShadowScene releases its light camera there and not in a
// destructor.
void sceneRelease(CScene** scene)
{
    if (scene == nullptr || *scene == nullptr)
        return;
    (*scene)->finalize();
    deviceDelete(*scene);
    *scene = nullptr;
}

// ---- the shadow scene ----------------------------------------------------------------------

bool CShadowScene::initialize()
{
    // The base initialize is not called, so a shadow scene has no root or stack of its own;
    // drawScene borrows those of the scene it is given.
    lightCamera_ = createCameraNode();
    if (lightCamera_ == nullptr)
        return false;
    startTime_ = mgsTimeMicroseconds();
    lightCamera_->setName("3D Light Camera");
    lightCamera_->setProjectionMode(kProjectionPerspective);
    lightCamera_->setPerspective(0.7853982f, 1.0f, 0.01f, 100.0f);
    lightCamera_->setLookAt(0.0f, 0.1f, -0.1f, 0.0f, 0.01f, 0.0f, 0.0f, 1.0f, 0.0f);
    return true;
}

void CShadowScene::finalize()
{
    releaseCameraNode(&lightCamera_);
    CScene::finalize();
}

bool CShadowScene::drawScene(CScene* scene)
{
    if (scene == nullptr || lightCamera_ == nullptr)
        return false;
    // Everything is fetched and checked before the first change, so a false return leaves the
    // scene's camera and stack as they were.
    CLightNode* light = scene->getActiveLight();
    CCameraNode* previous = scene->getCamera();
    CSceneNodeBase* root = scene->getRootNode();
    CMatrixStack* stack = scene->getMatrixStack();
    if (light == nullptr || previous == nullptr || root == nullptr || stack == nullptr)
        return false;

    light->computeViewSpace(previous);
    light->aimCamera(lightCamera_);
    // The light camera's view-projection is what the shadow lookup uses: it
    // must be the one this pass draws with, not one from an older update.
    lightCamera_->update(scene, gfxGetFrameFactor());

    // Nodes ask the scene for its camera in isDrawn, so the swap makes the frustum test use the
    // light's view. There must be no early return before the camera is put back below.
    scene->setCamera(lightCamera_);
    stack->setView(lightCamera_->getViewMatrix());
    stack->setProjection(lightCamera_->getProjectionMatrix());
    stack->updateDerived();
    drawRoot(root, scene, true);
    stack->setLightViewProjection(lightCamera_->getViewProjection());
    // The stack still holds the light's view and projection; CScene::draw loads its own before
    // drawing.
    scene->setCamera(previous);
    return true;
}

// ---- render scene orders and the order list ---------------------------------------------------

CRenderSceneOrder::CRenderSceneOrder()
{
    ++g_counts.orders;
}

CRenderSceneOrder::~CRenderSceneOrder()
{
    // Lets an order be destroyed while still listed; after sceneGraphRelease this does nothing.
    sceneGraphRemoveOrder(this);
    --g_counts.orders;
}

bool sceneGraphCreate()
{
    if (g_sceneGraph != nullptr)
        return true;
    g_sceneGraph = deviceNew<SceneGraph>("SceneGraphInstance");
    return g_sceneGraph != nullptr;
}

bool sceneGraphAddOrder(CRenderSceneOrder* order)
{
    if (g_sceneGraph == nullptr || order == nullptr || !g_sceneGraph->orders.append(order))
        return false;
    g_sceneGraph->dirty = true;
    return true;
}

void sceneGraphUpdate()
{
    if (g_sceneGraph == nullptr)
        return;
    LinkedList<CRenderSceneOrder>& orders = g_sceneGraph->orders;
    // The next link is read after the call, so an order must not remove or destroy itself in its
    // own update. The same holds for render. Updates run before the sort, so a new order is
    // updated in its appended place but rendered in its sorted one.
    for (CRenderSceneOrder* order = orders.first(); order != nullptr; order = orders.next(order))
        order->update();
    if (!g_sceneGraph->dirty)
        return;
    // Bubble sort by ascending priority (unsigned): an order moves behind the
    // next only when its priority is strictly greater, so equals keep their
    // insertion order.
    std::vector<CRenderSceneOrder*> sorted = sceneGraphOrders();
    const std::size_t count = sorted.size();
    for (std::size_t i = 0; i + 1 < count; ++i)
        for (std::size_t j = count - 1; j > i; --j)
            if (sorted[j - 1]->priority > sorted[j]->priority)
                std::swap(sorted[j - 1], sorted[j]);
    // The list is emptied before the same orders are appended again in sorted sequence. Priorities
    // 5, 2, 5, 1 become 1, 2, 5, 5, with the two fives in their old order.
    orders.clear();
    for (CRenderSceneOrder* order : sorted)
        orders.append(order);
    g_sceneGraph->dirty = false;
}

void sceneGraphRender()
{
    if (g_sceneGraph == nullptr)
        return;
    LinkedList<CRenderSceneOrder>& orders = g_sceneGraph->orders;
    for (CRenderSceneOrder* order = orders.first(); order != nullptr; order = orders.next(order))
        order->render();
}

std::vector<CRenderSceneOrder*> sceneGraphOrders()
{
    // The result is a copy: changing it does not affect the list, and it is empty when no list
    // exists.
    std::vector<CRenderSceneOrder*> orders;
    if (g_sceneGraph != nullptr)
        g_sceneGraph->orders.forEach([&](CRenderSceneOrder* order) { orders.push_back(order); });
    return orders;
}

void sceneGraphRemoveOrder(CRenderSceneOrder* order)
{
    // Removal leaves the others in sequence, so the list needs no new sort.
    if (g_sceneGraph != nullptr && order != nullptr && order->isLinked())
        g_sceneGraph->orders.remove(order);
}

void sceneGraphRelease()
{
    deviceDelete(g_sceneGraph);
    // Clearing the pointer turns later updates and renders into no-ops and lets sceneGraphCreate
    // make a new list.
    g_sceneGraph = nullptr;
}

SceneObjectCounts sceneObjectCounts()
{
    return g_counts;
}
