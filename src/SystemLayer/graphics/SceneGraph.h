// The scene graph: everything a frame shows is produced by a short list of
// render scene orders. An order has two operations, update and render; the
// frame loop runs the update of every order (then sorts the list by priority
// when it changed), the render environment's swap, then the render of every
// order. Orders draw scenes; a scene owns a root node, a list of cameras, a
// list of lights and the matrix stack it draws with; nodes form trees under
// the root.
//
// Node drawing protocol (the child walk): for each child in order
// prepareDraw; if beginDraw, then draw when isDrawn, and in either case the
// child's own children; endDraw whatever beginDraw answered. A hidden node's
// children are still walked. Matrices are the engine's 16-float matrices
// (MatrixStack.h). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "SystemLayer/graphics/LinkedList.h"

class CCameraNode;
class CLightNode;
class CMatrixStack;
class CScene;
class CSceneNodeBase;

// Draw modes of a node.
enum : std::int32_t {
    kDrawModeFrustum = 0, // drawn when its bounding sphere meets the camera's frustum
    kDrawModeAlways = 1,
    kDrawModeNever = 2,
};

class ISceneNode {
public:
    virtual ~ISceneNode() = default;
    // The local matrix (the inverse matrix follows it).
    virtual float* getTransform() = 0;
    // A null inverse is computed.
    virtual void setMatrix(const float* matrix, const float* inverse) = 0;
    virtual void update(CScene* scene, float frameFactor) = 0;
    virtual void updateTimed(CScene* scene, std::uint32_t microseconds) = 0; // frame factor microseconds / 16000
    virtual bool prepareDraw() = 0;
    virtual bool beginDraw(CScene* scene) = 0;
    virtual bool isDrawn(CScene* scene) = 0;
    virtual void draw(CScene* scene) = 0;
    virtual void drawChildren(CScene* scene) = 0;
    virtual void endDraw(CScene* scene) = 0;
    virtual void addChild(CSceneNodeBase* node) = 0;    // null ignored
    virtual void removeChild(CSceneNodeBase* node) = 0; // the first occurrence; the others keep their order
    virtual void reserved() = 0;
    virtual void setParent(CSceneNodeBase* node) = 0;
    virtual void detach() = 0;
    virtual void setPosition(float x, float y, float z) = 0;
    virtual void setPositionVec(const float* v) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() = 0;
};

class CSceneNodeBase : public ISceneNode {
public:
    CSceneNodeBase();
    ~CSceneNodeBase() override;
    CSceneNodeBase(const CSceneNodeBase&) = delete;
    CSceneNodeBase& operator=(const CSceneNodeBase&) = delete;

    float* getTransform() override { return local_; }
    void setMatrix(const float* matrix, const float* inverse) override;
    // The children's updates, then the depth key: the view-space z of the
    // sort point under the scene's current camera.
    void update(CScene* scene, float frameFactor) override;
    void updateTimed(CScene* scene, std::uint32_t microseconds) override;
    bool prepareDraw() override; // the children's; true
    // Push, multiply by the local matrix and update the derived matrices on
    // the scene's stack.
    bool beginDraw(CScene* scene) override;
    bool isDrawn(CScene* scene) override;
    void draw(CScene* scene) override {}
    void drawChildren(CScene* scene) override;
    void endDraw(CScene* scene) override; // pop
    void addChild(CSceneNodeBase* node) override;
    void removeChild(CSceneNodeBase* node) override;
    void reserved() override {}
    void setParent(CSceneNodeBase* node) override { parent_ = node; }
    void detach() override;
    void setPosition(float x, float y, float z) override;
    void setPositionVec(const float* v) override;
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() override { return visible_; }
    // Stable sort of the children, largest depth key (nearest) first.
    virtual void sortChildren();
    // The point (x, y, z, w) whose view depth orders the node; the base
    // leaves it as given.
    virtual void getSortPoint(float* out) {}
    virtual void getPosition(float* out) {}

    const float* localMatrix() const { return local_; }
    const float* inverseMatrix() const { return inverse_; }
    const float* position() const { return position_; }
    CSceneNodeBase* parent() const { return parent_; }
    const std::vector<CSceneNodeBase*>& children() const { return children_; }
    float depthKey() const { return depthKey_; }
    void setName(const char* name);
    const char* getName() const { return name_; }
    void setDrawMode(std::int32_t mode) { drawMode_ = mode; }
    std::int32_t getDrawMode() const { return drawMode_; }
    void setBoundingRadius(float radius) { boundingRadius_ = radius; }
    float getBoundingRadius() const { return boundingRadius_; }
    void setBlendOverride(std::int32_t value) { blendOverride_ = value; }
    std::int32_t getBlendOverride() const { return blendOverride_; }
    void setModulationColor(float r, float g, float b);
    void setModulationAlpha(float alpha) { color_[3] = alpha; }
    void getModulationColor(float* rgba) const; // r, g, b, alpha

protected:
    std::vector<CSceneNodeBase*> children_;
    CSceneNodeBase* parent_ = nullptr;
    alignas(16) float local_[16];
    float inverse_[16];
    float position_[4] = {0, 0, 0, 1};
    char name_[256] = {};
    float depthKey_ = 0.0f;
    float boundingRadius_ = 0.0f;
    std::int32_t drawMode_ = kDrawModeFrustum;
    bool visible_ = false;
    std::uint8_t spare_ = 0;
    std::int32_t blendOverride_ = 0;
    float color_[4] = {1, 1, 1, 1};
};

// The root of a scene's tree: drawn exactly when the scene has a current camera.
class CRootNode : public CSceneNodeBase {
public:
    bool isDrawn(CScene* scene) override;
};

class CScene {
public:
    CScene();
    virtual ~CScene(); // frees the root and the two arrays (not the cameras or lights)
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // The root node, the global matrix stack and the start time; false when
    // the root cannot be made or there is no matrix stack.
    virtual bool initialize();
    virtual void finalize(); // forgets the matrix stack
    // The current camera's update, then the root's update and child sort.
    virtual void update();
    // Draws another scene's root on that scene's stack with this scene's camera.
    virtual bool drawScene(CScene* other);
    virtual bool draw();
    virtual void addNode(CSceneNodeBase* node);
    virtual void removeNode(CSceneNodeBase* node);
    virtual CRootNode* getRootNode() { return root_; }
    virtual void addCamera(CCameraNode* camera);
    virtual void removeCamera(CCameraNode* camera); // clears the current camera when it was this one
    virtual void setCamera(CCameraNode* camera) { current_ = camera; }
    virtual void selectCamera(std::int32_t index); // an index out of range changes nothing
    virtual CCameraNode* getCamera() { return current_; }
    virtual CCameraNode* getCameraAt(std::int32_t index);
    virtual void addLight(CLightNode* light);
    virtual void removeLight(CLightNode* light);
    virtual CLightNode* getLightAt(std::int32_t index);
    // The last light of the array that is enabled; null when none is.
    virtual CLightNode* getActiveLight();
    virtual CMatrixStack* getMatrixStack() { return stack_; }
    virtual void setPhase(std::int32_t phase) { phase_ = phase; }
    virtual std::int32_t getPhase() { return phase_; }

    std::uint64_t startTime() const { return startTime_; }

protected:
    // prepareDraw, then beginDraw / draw / children / endDraw of the root.
    static void drawRoot(CSceneNodeBase* root, CScene* scene, bool testVisible);

    CRootNode* root_ = nullptr;
    std::vector<CCameraNode*> cameras_;
    CCameraNode* current_ = nullptr;
    std::vector<CLightNode*> lights_;
    CMatrixStack* stack_ = nullptr;
    std::uint64_t startTime_ = 0;
    std::int32_t phase_ = 0;
};

// Draws other scenes from their active light into the bound shadow-map target.
class CShadowScene : public CScene {
public:
    // The light camera "3D Light Camera" (perspective, a quarter of pi, aspect
    // 1, near 0.01, far 100); false only when it cannot be made.
    bool initialize() override;
    void finalize() override; // releases the light camera
    // The shadow draw of one scene from its active light; false when the
    // light, the scene's camera, root or stack is missing.
    bool drawScene(CScene* scene) override;
    bool draw() override { return true; }

    CCameraNode* lightCamera() const { return lightCamera_; }

private:
    CCameraNode* lightCamera_ = nullptr;
};

// "SceneInstance", initialized; null when it cannot be made or initialized.
CScene* sceneCreate();
// Finalizes, destroys and frees a scene and clears the pointer (teardown).
void sceneRelease(CScene** scene);

// ---- render scene orders --------------------------------------------------------

class CRenderSceneOrder : public Link<CRenderSceneOrder> {
public:
    CRenderSceneOrder();
    ~CRenderSceneOrder() override;
    virtual void update() {}
    virtual void render() {}

    std::uint32_t priority = 0;
};

class CRenderSceneOrderBase : public CRenderSceneOrder {};

// Start-up, after the matrix stack: the one order list ("SceneGraphInstance").
// True when it exists already; false only when it cannot be allocated.
bool sceneGraphCreate();
// Appends the order and marks the list for sorting; false for a null order
// or before sceneGraphCreate.
bool sceneGraphAddOrder(CRenderSceneOrder* order);
// Every order's update in list order, then, when orders were added, the
// stable sort by ascending priority.
void sceneGraphUpdate();
// Every order's render in list order.
void sceneGraphRender();
// The orders in list order (tests).
std::vector<CRenderSceneOrder*> sceneGraphOrders();
// Teardown (the game keeps its orders for the life of the process): takes an
// order off the list, and frees the list with every order still on it unhooked.
void sceneGraphRemoveOrder(CRenderSceneOrder* order);
void sceneGraphRelease();

// Live nodes, scenes and orders (tests check that teardown left none).
struct SceneObjectCounts {
    std::int32_t nodes;
    std::int32_t scenes;
    std::int32_t orders;
};
SceneObjectCounts sceneObjectCounts();
