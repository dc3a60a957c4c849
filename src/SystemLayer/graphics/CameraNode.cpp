/*
 * Does the arithmetic behind cameras and lights, and creates and frees their node pairs. Camera
 * setters rebuild the matrix or planes that depend on their input at once, but the combined
 * view-projection waits for update. setPerspective and setOrtho write the same six planes, so the
 * sphere test follows whichever wrote last, not the current mode. A light keeps world-space
 * values, derives view-space ones from a camera's view matrix and can then aim a camera with them,
 * so computeViewSpace has to run before aimCamera.
 */
#include "SystemLayer/graphics/CameraNode.h"

#include <cmath>
#include <cstring>

#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/DeviceObjects.h"

namespace {

void setPlane(float* plane, float a, float b, float c, float d)
{
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = d;
}

// A side plane through the eye, (a, b, 1, 0) normalised.
void setSidePlane(float* plane, float a, float b)
{
    // With a unit normal, the plane's value is a true distance that sphereInFrustum can compare
    // with a radius. The length is at least 1, so the division is sound even for a = b = 0.
    const float length = std::sqrt(a * a + b * b + 1.0f);
    setPlane(plane, a / length, b / length, 1.0f / length, 0.0f);
}

void copy3(float* out, const float* in)
{
    std::memcpy(out, in, 3 * sizeof(float));
}

// A node and its implementation, allocated together; null (and nothing kept)
// when either allocation fails.
template <class Node, class Native>
Node* createNodePair(const char* nodeLabel, const char* nativeLabel)
{
    void* node = deviceAlloc(sizeof(Node), nodeLabel);
    void* native = deviceAlloc(sizeof(Native), nativeLabel);
    // One of the two may have succeeded, so both pointers go back before the failure is reported.
    if (node == nullptr || native == nullptr) {
        deviceFree(node);
        deviceFree(native);
        return nullptr;
    }
    // The implementation is constructed first because the node's constructor takes its pointer.
    return new (node) Node(new (native) Native);
}

// Destroys and frees the node, then its implementation, and clears the pointer.
template <class Node, class Native>
void releaseNodePair(Node** node)
{
    if (node == nullptr || *node == nullptr)
        return;
    // Read before the node is destroyed, since the node holds the pointer. The cast is unchecked:
    // Native has to be the type the pair was created with.
    auto* native = static_cast<Native*>((*node)->native());
    deviceDelete(*node);
    *node = nullptr;
    // The node's destructor leaves its implementation alone, so it is freed here.
    deviceDelete(native);
}

} // namespace

// ---- cameras --------------------------------------------------------------------------------

void IWin32CameraNode::update(float)
{
    // Perspective × view in the math library's order: the view applies first.
    // The orthographic matrix takes no part.
    m4Mul(viewProjection_, perspective_, view_);
}

// 16000 microseconds make a frame factor of 1, and 8000 make 0.5. The camera's update ignores the
// factor, so its matrices do not depend on the time passed.
void IWin32CameraNode::updateTimed(std::uint32_t microseconds)
{
    update(static_cast<float>(microseconds) / 16000.0f);
}

// Keeps all four values, because setFov and its siblings call back here with three of them and
// setOrtho reuses near and far.
void IWin32CameraNode::setPerspective(float fov, float aspect, float nearZ, float farZ)
{
    fov_ = fov;
    aspect_ = aspect;
    near_ = nearZ;
    far_ = farZ;
    m4MakePerspective(perspective_, fov, aspect, nearZ, farZ);

    // View-space planes; a point is inside when a·x + b·y + c·z + d <= 0 for
    // all six. The horizontal half-angle is taken as h × aspect.
    const float half = fov / 2.0f;
    // tan(π/2 - x) is the cotangent of x, with angles in radians. For a fov of π/2, c is 1 and the
    // top plane is (0, 0.707, 0.707, 0): the point (0, 1, -1) lies on it, and (0, 2, -1) gives
    // 0.707, which is outside.
    const float c = std::tan(1.5707964f - half);
    const float k = std::tan(1.5707964f - half * aspect);
    // The order is far, near, left, right, bottom, top, as in setOrtho. With near 1 and far 100, z
    // = -50 gives -50 and -49, inside both; z = -0.5 gives 0.5 at the near plane, outside.
    setPlane(planes_[0], 0.0f, 0.0f, -1.0f, -farZ);
    setPlane(planes_[1], 0.0f, 0.0f, 1.0f, nearZ);
    setSidePlane(planes_[2], -k, 0.0f);
    setSidePlane(planes_[3], k, 0.0f);
    setSidePlane(planes_[4], 0.0f, -c);
    setSidePlane(planes_[5], 0.0f, c);
}

// Rebuilds the view matrix only. The planes stay valid because they are in view space and do not
// move with the camera.
void IWin32CameraNode::setLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                                 float upX, float upY, float upZ)
{
    eye_[0] = eyeX;
    eye_[1] = eyeY;
    eye_[2] = eyeZ;
    target_[0] = targetX;
    target_[1] = targetY;
    target_[2] = targetZ;
    up_[0] = upX;
    up_[1] = upY;
    up_[2] = upZ;
    m4MakeLookAt(view_, {eyeX, eyeY, eyeZ}, {targetX, targetY, targetZ}, {upX, upY, upZ});
}

// Needs the mode set and near and far stored beforehand. A later setPerspective, setFov,
// setAspect, setNear or setFar puts the perspective planes back, so this has to be called again
// after them.
void IWin32CameraNode::setOrtho(float left, float right, float bottom, float top)
{
    if (mode_ != kProjectionOrthographic)
        return;
    m4MakeOrthographic(orthographic_, left, right, bottom, top, near_, far_);
    // The box itself bounds the view.
    setPlane(planes_[0], 0.0f, 0.0f, -1.0f, -far_);
    setPlane(planes_[1], 0.0f, 0.0f, 1.0f, near_);
    // With left = -10, x = -12 gives 12 - 10 = 2, which is outside.
    setPlane(planes_[2], -1.0f, 0.0f, 0.0f, left);
    setPlane(planes_[3], 1.0f, 0.0f, 0.0f, -right);
    setPlane(planes_[4], 0.0f, -1.0f, 0.0f, bottom);
    setPlane(planes_[5], 0.0f, 1.0f, 0.0f, -top);
}

// The pointer leads into the node itself, so a later setPerspective or setOrtho changes what it
// shows.
const float* IWin32CameraNode::getProjectionMatrix()
{
    return mode_ == kProjectionPerspective ? perspective_ : orthographic_;
}

// Planes are tested one by one, so a sphere just beyond a corner can still count as inside. Before
// any planes are set they are all zero, and every sphere with a radius of 0 or more passes.
bool IWin32CameraNode::sphereInFrustum(float x, float y, float z, float radius)
{
    for (const float* plane : planes_)
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] > radius)
            return false;
    return true;
}

void IWin32CameraNode::getEye(float* out)
{
    copy3(out, eye_);
}

void IWin32CameraNode::getTarget(float* out)
{
    copy3(out, target_);
}

// Computed at each call from the stored points: eye (0, 0, 5) and target (0, 0, 0) give (0, 0,
// -1).
void IWin32CameraNode::getDirection(float* out)
{
    Vec3 direction;
    v3Normalize(&direction, {target_[0] - eye_[0], target_[1] - eye_[1], target_[2] - eye_[2]});
    out[0] = direction.x;
    out[1] = direction.y;
    out[2] = direction.z;
}

CCameraNode* createCameraNode()
{
    return createNodePair<CCameraNode, IWin32CameraNode>("CameraNodeGlobalInstances", "CameraNodeNativeInstance");
}

void releaseCameraNode(CCameraNode** camera)
{
    releaseNodePair<CCameraNode, IWin32CameraNode>(camera);
}

// ---- lights -----------------------------------------------------------------------------------

void IWin32LightNode::updateTimed(std::uint32_t microseconds)
{
    update(static_cast<float>(microseconds) / 16000.0f);
}

void IWin32LightNode::setColor(float r, float g, float b)
{
    color_[0] = r;
    color_[1] = g;
    color_[2] = b;
}

void IWin32LightNode::setPosition(float x, float y, float z)
{
    position_[0] = x;
    position_[1] = y;
    position_[2] = z;
}

// Stored at the length given; only the view-space copy is normalised, in computeViewSpace.
void IWin32LightNode::setDirection(float x, float y, float z)
{
    direction_[0] = x;
    direction_[1] = y;
    direction_[2] = z;
}

void IWin32LightNode::setSpareVector(float x, float y, float z)
{
    spareVector_[0] = x;
    spareVector_[1] = y;
    spareVector_[2] = z;
}

void IWin32LightNode::computeViewSpace(CCameraNode* camera)
{
    if (camera == nullptr)
        return;
    const float* view = camera->getViewMatrix();
    Vec4 point, direction;
    // w = 1 lets the view's translation move the position, while w = 0 below limits the direction
    // to the rotation.
    mgsMatrixTransformXYZW(&point, view, position_[0], position_[1], position_[2], 1.0f);
    mgsMatrixTransformXYZW(&direction, view, direction_[0], direction_[1], direction_[2], 0.0f);
    Vec3 normalised;
    v3Normalize(&normalised, {direction.x, direction.y, direction.z});
    viewPosition_[0] = point.x;
    viewPosition_[1] = point.y;
    viewPosition_[2] = point.z;
    viewDirection_[0] = normalised.x;
    viewDirection_[1] = normalised.y;
    viewDirection_[2] = normalised.z;
}

void IWin32LightNode::aimCamera(CCameraNode* camera)
{
    if (camera == nullptr)
        return;
    camera->setProjectionMode(kProjectionPerspective);
    // The target lies one view direction beyond the eye, as setLookAt takes two points. The
    // camera's fov, aspect, near and far stay as they were.
    camera->setLookAt(viewPosition_[0], viewPosition_[1], viewPosition_[2], viewPosition_[0] + viewDirection_[0],
                      viewPosition_[1] + viewDirection_[1], viewPosition_[2] + viewDirection_[2], 0.0f, 1.0f, 0.0f);
}

// Measures from the world-space position, so the point has to be in world space too.
float IWin32LightNode::distanceTo(float x, float y, float z)
{
    return mgsDistance3D({position_[0], position_[1], position_[2]}, {x, y, z});
}

CLightNode* createLightNode()
{
    return createNodePair<CLightNode, IWin32LightNode>("LightNodeGlobalInstance", "LightNodeNativeInstance");
}

// A second call with the same pointer does nothing, because the first one cleared it.
void releaseLightNode(CLightNode** light)
{
    releaseNodePair<CLightNode, IWin32LightNode>(light);
}
