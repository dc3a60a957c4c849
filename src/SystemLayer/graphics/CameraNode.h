// Cameras and lights: scene nodes that carry a platform object. As in the
// device layer, each has an interface (ICameraNode, ILightNode), an
// implementation that holds the state and does the arithmetic, and a scene
// node wrapper whose node operations are those of CSceneNodeBase and whose
// further operations forward to the implementation.
//
// Camera space is right-handed and looks down negative z. The view-projection
// is perspective × view (view applied first); it is only as current as the
// camera's last update, which a scene runs on its current camera every scene
// update. Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/SceneGraph.h"

enum : std::uint8_t { kProjectionOrthographic = 0, kProjectionPerspective = 1 };

class ICameraNode {
public:
    virtual ~ICameraNode() = default;
    virtual void reserved() = 0;
    virtual void update(float frameFactor) = 0;
    virtual void updateTimed(std::uint32_t microseconds) = 0;
    virtual void setProjectionMode(std::uint8_t mode) = 0;
    // Rebuilds the perspective matrix and the frustum planes.
    virtual void setPerspective(float fov, float aspect, float nearZ, float farZ) = 0;
    virtual void setLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                           float upY, float upZ) = 0;
    // Orthographic mode only: the box with the stored near and far; its planes
    // replace the frustum.
    virtual void setOrtho(float left, float right, float bottom, float top) = 0;
    // Each as setPerspective with one value changed, in either mode.
    virtual void setFov(float value) = 0;
    virtual void setAspect(float value) = 0;
    virtual void setNear(float value) = 0;
    virtual void setFar(float value) = 0;
    virtual float getFov() = 0;
    virtual float getNear() = 0;
    virtual float getFar() = 0;
    virtual const float* getViewMatrix() = 0;
    virtual const float* getProjectionMatrix() = 0; // follows the mode at the time of the call
    virtual const float* getViewProjection() = 0;
    // View-space tests: outside when any plane's distance exceeds the radius (0 for a point).
    virtual bool sphereInFrustum(float x, float y, float z, float radius) = 0;
    virtual bool pointInFrustum(float x, float y, float z) = 0;
    virtual void setExtra(std::int32_t value) = 0;
    virtual void getEye(float* out) = 0;
    virtual void getTarget(float* out) = 0;
    virtual void getDirection(float* out) = 0; // normalised, eye to target
};

class IWin32CameraNode final : public ICameraNode {
public:
    void reserved() override {}
    void update(float frameFactor) override;
    void updateTimed(std::uint32_t microseconds) override;
    void setProjectionMode(std::uint8_t mode) override { mode_ = mode; }
    void setPerspective(float fov, float aspect, float nearZ, float farZ) override;
    void setLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                   float upY, float upZ) override;
    void setOrtho(float left, float right, float bottom, float top) override;
    void setFov(float value) override { setPerspective(value, aspect_, near_, far_); }
    void setAspect(float value) override { setPerspective(fov_, value, near_, far_); }
    void setNear(float value) override { setPerspective(fov_, aspect_, value, far_); }
    void setFar(float value) override { setPerspective(fov_, aspect_, near_, value); }
    float getFov() override { return fov_; }
    float getNear() override { return near_; }
    float getFar() override { return far_; }
    const float* getViewMatrix() override { return view_; }
    const float* getProjectionMatrix() override;
    const float* getViewProjection() override { return viewProjection_; }
    bool sphereInFrustum(float x, float y, float z, float radius) override;
    bool pointInFrustum(float x, float y, float z) override { return sphereInFrustum(x, y, z, 0.0f); }
    void setExtra(std::int32_t value) override { extra_ = value; }
    void getEye(float* out) override;
    void getTarget(float* out) override;
    void getDirection(float* out) override;

    const float* plane(int index) const { return planes_[index]; }
    std::uint8_t projectionMode() const { return mode_; }
    float getAspect() const { return aspect_; }

private:
    float eye_[3] = {};
    float target_[3] = {};
    float up_[3] = {};
    float perspective_[16] = {};
    float orthographic_[16] = {};
    float view_[16] = {};
    float viewProjection_[16] = {};
    float planes_[6][4] = {};
    std::uint8_t mode_ = kProjectionPerspective;
    float fov_ = 0.0f;
    float aspect_ = 1.0f;
    float near_ = 0.0f;
    float far_ = 0.0f;
    std::int32_t extra_ = 0;
};

class CCameraNodeBase : public CSceneNodeBase {
public:
    explicit CCameraNodeBase(ICameraNode* native) : native_(native) {}
    ~CCameraNodeBase() override = default;
    ICameraNode* native() const { return native_; }

    // A camera updates its matrices only: no children, no depth key.
    void update(CScene* scene, float frameFactor) override { native_->update(frameFactor); }
    void updateTimed(CScene* scene, std::uint32_t microseconds) override { native_->updateTimed(microseconds); }

    void cameraReserved() { native_->reserved(); }
    void setProjectionMode(std::uint8_t mode) { native_->setProjectionMode(mode); }
    void setPerspective(float fov, float aspect, float nearZ, float farZ) { native_->setPerspective(fov, aspect, nearZ, farZ); }
    void setLookAt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz)
    {
        native_->setLookAt(ex, ey, ez, tx, ty, tz, ux, uy, uz);
    }
    void setOrtho(float left, float right, float bottom, float top) { native_->setOrtho(left, right, bottom, top); }
    void setFov(float value) { native_->setFov(value); }
    void setAspect(float value) { native_->setAspect(value); }
    void setNear(float value) { native_->setNear(value); }
    void setFar(float value) { native_->setFar(value); }
    float getFov() { return native_->getFov(); }
    float getNear() { return native_->getNear(); }
    float getFar() { return native_->getFar(); }
    const float* getViewMatrix() { return native_->getViewMatrix(); }
    const float* getProjectionMatrix() { return native_->getProjectionMatrix(); }
    const float* getViewProjection() { return native_->getViewProjection(); }
    bool sphereInFrustumVec(const float* v, float radius) { return sphereInFrustum(v[0], v[1], v[2], radius); }
    bool sphereInFrustum(float x, float y, float z, float radius) { return native_->sphereInFrustum(x, y, z, radius); }
    bool pointInFrustumVec(const float* v) { return pointInFrustum(v[0], v[1], v[2]); }
    bool pointInFrustum(float x, float y, float z) { return native_->pointInFrustum(x, y, z); }
    void setExtra(std::int32_t value) { native_->setExtra(value); }
    void getEye(float* out) { native_->getEye(out); }
    void getTarget(float* out) { native_->getTarget(out); }
    void getDirection(float* out) { native_->getDirection(out); }

protected:
    ICameraNode* native_;
};

class CCameraNode : public CCameraNodeBase {
public:
    using CCameraNodeBase::CCameraNodeBase;
    ~CCameraNode() override = default;
};

// "CameraNodeGlobalInstances" over "CameraNodeNativeInstance"; null when
// either allocation fails. The caller sets mode, projection and look-at.
CCameraNode* createCameraNode();
// Destroys and frees the node, then its implementation; clears the pointer.
void releaseCameraNode(CCameraNode** camera);

// ---- lights ----------------------------------------------------------------------------

class ILightNode {
public:
    virtual ~ILightNode() = default;
    virtual void update(float frameFactor) = 0;
    virtual void updateTimed(std::uint32_t microseconds) = 0;
    virtual void reserved() = 0;
    virtual void setType(std::int32_t value) = 0;
    virtual std::int32_t getType() = 0;
    virtual void setColor(float r, float g, float b) = 0;
    virtual void setPosition(float x, float y, float z) = 0;  // world space
    virtual void setDirection(float x, float y, float z) = 0; // world space
    // Stored and read by nothing.
    virtual void setSpareFloatA(float value) = 0;
    virtual void setSpareFloatB(float value) = 0;
    virtual void setSpareVector(float x, float y, float z) = 0;
    virtual void setSpareWordA(std::int32_t value) = 0;
    virtual void setSpareWordB(std::int32_t value) = 0;
    // With the camera's view matrix M: position M × (p, 1), direction
    // normalise(M × (d, 0)). Stale until called again.
    virtual void computeViewSpace(CCameraNode* camera) = 0;
    // Perspective mode, looking from the view position along the view
    // direction with up (0, 1, 0).
    virtual void aimCamera(CCameraNode* camera) = 0;
    virtual const float* getPosition() = 0;
    virtual const float* getDirection() = 0;
    virtual const float* getViewPosition() = 0;
    virtual const float* getViewDirection() = 0;
    virtual float distanceTo(float x, float y, float z) = 0;
    virtual void setEnabled(std::uint8_t value) = 0;
    virtual std::uint8_t isEnabled() = 0;
};

class IWin32LightNode final : public ILightNode {
public:
    void update(float frameFactor) override {}
    void updateTimed(std::uint32_t microseconds) override;
    void reserved() override {}
    void setType(std::int32_t value) override { type_ = value; }
    std::int32_t getType() override { return type_; }
    void setColor(float r, float g, float b) override;
    void setPosition(float x, float y, float z) override;
    void setDirection(float x, float y, float z) override;
    void setSpareFloatA(float value) override { spareFloats_[0] = value; }
    void setSpareFloatB(float value) override { spareFloats_[1] = value; }
    void setSpareVector(float x, float y, float z) override;
    void setSpareWordA(std::int32_t value) override { spareWords_[0] = value; }
    void setSpareWordB(std::int32_t value) override { spareWords_[1] = value; }
    void computeViewSpace(CCameraNode* camera) override;
    void aimCamera(CCameraNode* camera) override;
    const float* getPosition() override { return position_; }
    const float* getDirection() override { return direction_; }
    const float* getViewPosition() override { return viewPosition_; }
    const float* getViewDirection() override { return viewDirection_; }
    float distanceTo(float x, float y, float z) override;
    void setEnabled(std::uint8_t value) override { enabled_ = value; }
    std::uint8_t isEnabled() override { return enabled_; }

    const float* color() const { return color_; }

private:
    std::int32_t type_ = 0;
    float color_[3] = {};
    float spareFloats_[2] = {};
    float spareVector_[3] = {};
    std::int32_t spareWords_[2] = {};
    float position_[3] = {};
    float direction_[3] = {0, 0, -1};
    float viewPosition_[3] = {};
    float viewDirection_[3] = {};
    std::uint8_t enabled_ = 0;
};

class CLightNodeBase : public CSceneNodeBase {
public:
    explicit CLightNodeBase(ILightNode* native) : native_(native) {}
    ~CLightNodeBase() override = default;
    ILightNode* native() const { return native_; }

    // A light updates nothing of the tree: no children, no depth key.
    void update(CScene* scene, float frameFactor) override { native_->update(frameFactor); }
    void updateTimed(CScene* scene, std::uint32_t microseconds) override { native_->updateTimed(microseconds); }

    void lightReserved() { native_->reserved(); }
    void setType(std::int32_t value) { native_->setType(value); }
    std::int32_t getType() { return native_->getType(); }
    void setColor(float r, float g, float b) { native_->setColor(r, g, b); }
    void setLightPosition(float x, float y, float z) { native_->setPosition(x, y, z); }
    void setLightDirection(float x, float y, float z) { native_->setDirection(x, y, z); }
    void setSpareFloatA(float value) { native_->setSpareFloatA(value); }
    void setSpareFloatB(float value) { native_->setSpareFloatB(value); }
    void setSpareVector(float x, float y, float z) { native_->setSpareVector(x, y, z); }
    void setSpareWordA(std::int32_t value) { native_->setSpareWordA(value); }
    void setSpareWordB(std::int32_t value) { native_->setSpareWordB(value); }
    void setSpareWords(std::int32_t a, std::int32_t b)
    {
        setSpareWordA(a);
        setSpareWordB(b);
    }
    void computeViewSpace(CCameraNode* camera) { native_->computeViewSpace(camera); }
    void aimCamera(CCameraNode* camera) { native_->aimCamera(camera); }
    const float* getLightPosition() { return native_->getPosition(); }
    const float* getLightDirection() { return native_->getDirection(); }
    const float* getViewPosition() { return native_->getViewPosition(); }
    const float* getViewDirection() { return native_->getViewDirection(); }
    float distanceTo(float x, float y, float z) { return native_->distanceTo(x, y, z); }
    void setEnabled(std::uint8_t value) { native_->setEnabled(value); }
    std::uint8_t isEnabled() { return native_->isEnabled(); }

protected:
    ILightNode* native_;
};

class CLightNode : public CLightNodeBase {
public:
    using CLightNodeBase::CLightNodeBase;
    ~CLightNode() override = default;
};

// "LightNodeGlobalInstance" over "LightNodeNativeInstance" with the
// implementation's defaults (disabled, pointing down negative z); null when
// either allocation fails. The owner initialises it.
CLightNode* createLightNode();
// Destroys and frees the node and its implementation; clears the pointer (teardown).
void releaseLightNode(CLightNode** light);
